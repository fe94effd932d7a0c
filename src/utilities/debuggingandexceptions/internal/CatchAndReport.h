#pragma once

#include "utilities/debuggingandexceptions/internal/Raise.h"

// Reports the exception that is being handled through VorlaException::DisplayExceptionMessage. With quiet, only a
// lack of memory is shown. Call it from a catch block.
void ReportCurrentException(const RaiseSite& catcher, bool quiet = false, const CVString& furtherText = {}) noexcept;

// The outer edge of an operation that lets no exception escape: the action's result, or failure once whatever it
// threw has been reported.
template <class Result, class Action>
Result CatchAndReport(const RaiseSite& catcher, Result failure, Action&& action, bool quiet = false)
{
    try
    {
        return action();
    }
    catch (...)
    {
        ReportCurrentException(catcher, quiet);
        return failure;
    }
}
