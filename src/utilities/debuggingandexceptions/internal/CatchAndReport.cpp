#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"

namespace
{

// Null when it is no standard exception. The object lives as long as the catch block that is handling it.
const std::exception* CurrentException() noexcept
{
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        return &exception;
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

void ReportCurrentException(const RaiseSite& catcher, bool quiet, const CVString& furtherText) noexcept
{
    CVString file;
    CVString function;
    const ExecutionContextStack* stack = nullptr;
    try
    {
        file = catcher.File();
        function = catcher.Function();
        stack = ContextsOfThisThread();
    }
    catch (...)
    {
        // The failure is worth reporting even without its place.
    }
    VorlaException::DisplayExceptionMessage(false, quiet, CurrentException(), file, catcher.Line(), function, stack,
                                            nullptr, CVString(), furtherText);
}
