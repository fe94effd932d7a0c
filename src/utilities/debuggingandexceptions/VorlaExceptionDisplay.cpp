// The message box for an exception.

#include "environment/system/DriverLoadedContext.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/debuggingandexceptions/VorlaException.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"
#include "utilities/utilitiesdll/ui/UserMessage.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <new>

namespace
{

constexpr unsigned int kuDriverTitleText = 962;
constexpr unsigned int kuOutOfMemoryText = 775;

// The two paragraphs of a box.
struct TextIds
{
    unsigned int problem;
    unsigned int advice;
};

// Each pair is problem, then advice. Foreign and general failures share the problem text 766 and
// differ only in the advice.
constexpr TextIds koForeignTexts{766, 3782};
constexpr TextIds koParseTexts{2200, 324};
constexpr TextIds koReadTexts{2951, 2172};
constexpr TextIds koGeneralTexts{766, 2878};

constexpr int knLongestWindowTitle = 254;

// True when the object is of at least one of the kinds or derived from it. A null pointer matches
// none, because dynamic_cast of null yields null.
template <class... Kinds>
bool IsOneOf(const std::exception* exception)
{
    return (dynamic_cast<const Kinds*>(exception) || ...);
}

// The family test comes first, so the parse and read texts can only be chosen for classes derived
// from VorlaException. A null exception passes all the tests and ends with the general texts.
TextIds TextsFor(const std::exception* exception)
{
    if (exception && !VorlaException::IsVorlaException(*exception))
        return koForeignTexts;
    if (IsOneOf<VpifParseException>(exception))
        return koParseTexts;
    if (IsOneOf<ExceptionCreateFileForReading, ExceptionReadFile>(exception))
        return koReadTexts;
    return koGeneralTexts;
}

bool IsUnattended()
{
    return VorlaUtilities::MayBeANonInteractiveProcess() || DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext();
}

// Decides whether there will be a box, and only then binds the thread: a report that nobody sees must not keep the
// thread from being bound to its printer's language later.
bool PrepareBox(bool showAlways, bool quiet, const std::exception* exception)
{
    // Lack of memory overrides everything, then quiet wins over showAlways: an ordinary exception
    // with both set stays silent. showAlways only lifts the check for an unattended process, which
    // is skipped when the answer is already known.
    const bool shown = IsOneOf<std::bad_alloc>(exception) || (!quiet && (showAlways || !IsUnattended()));
    try
    {
        // An exception other than bad_alloc passes through to the caller's catch-all, and then
        // there is no box.
        if (shown)
            TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    }
    catch (const std::bad_alloc&)
    {
        // The box is shown with whatever texts the thread has.
    }
    return shown;
}

CVString TitleOf(HWND window)
{
    // Stays empty for a null window, which makes GetCustomerTitleString go on to its next
    // candidate.
    CVString title;
    if (window)
        title.GetWindowTextW(window);
    return title.Left(knLongestWindowTitle);
}

} // namespace

void VorlaException::DisplayExceptionMessage(bool showAlways, bool quiet, const std::exception* exception,
                                             const CVString&, int, const CVString&, const ExecutionContextStack*,
                                             HWND owner, const CVString& title, const CVString&) noexcept
try
{
    if (!PrepareBox(showAlways, quiet, exception))
        return;
    // Leaves before any text is joined below, since that would need the memory that has just run
    // out. Only resource ids are handed over here.
    if (IsOneOf<std::bad_alloc>(exception))
    {
        UserMessage(owner, kuDriverTitleText, kuOutOfMemoryText, MB_OK, UserMessage::MSE_ERROR).Display();
        return;
    }

    TextIds ids{};
    GetCustomerMessageIDsForException(exception, ids.problem, ids.advice);
    const CVString text =
        TextResourceLoader::LoadStringW(ids.problem) + L"\r\n\r\n" + TextResourceLoader::LoadStringW(ids.advice);
    UserMessage box(owner, GetCustomerTitleString(owner, title), text, MB_OK, UserMessage::MSE_ERROR);
    // Null means that what was caught is no std::exception, so there is no object to attach.
    if (exception)
        box.SetAssociatedException(*exception);
    box.Display();
}
catch (...)
{
    // The caller is in its last catch block, so a box that cannot be built is skipped.
}

void VorlaException::DisplayExceptionMessage(bool showAlways, bool quiet, const std::exception* exception,
                                             const CVString& file, int line, const CVString& function,
                                             const ExecutionContextStack* stack, HWND owner, unsigned int titleId,
                                             const CVString& furtherText) noexcept
try
{
    // The check has to precede the loading of the title: it binds the thread to a language, and a
    // silent report should load no text at all. The overload called here runs the same check
    // again.
    if (PrepareBox(showAlways, quiet, exception))
        DisplayExceptionMessage(showAlways, quiet, exception, file, line, function, stack, owner,
                                GetCustomerTitleString(owner, titleId), furtherText);
}
catch (...)
{
    // As above.
}

CVString VorlaException::GetCustomerTitleString(HWND owner, const CVString& title)
{
    CVString chosen = TitleOf(owner);
    // An owner without a parent gives a null window and so an empty title, and the search moves on
    // to the caller's title.
    if (chosen.IsEmpty() && owner)
        chosen = TitleOf(::GetParent(owner));
    if (chosen.IsEmpty())
        chosen = title;
    return chosen.IsEmpty() ? TextResourceLoader::LoadStringW(kuDriverTitleText) : chosen;
}

CVString VorlaException::GetCustomerTitleString(HWND owner, unsigned int titleId)
{
    // The resource is loaded even if the caption of a window is chosen in the end.
    return GetCustomerTitleString(owner, TextResourceLoader::LoadStringW(titleId));
}

void VorlaException::GetCustomerMessageIDsForException(const std::exception* exception, unsigned int& problemId,
                                                       unsigned int& adviceId)
{
    const TextIds ids = TextsFor(exception);
    problemId = ids.problem;
    adviceId = ids.advice;
}
