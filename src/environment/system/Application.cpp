// Application: which program the work is done for.

#include "environment/system/Application.h"

#include "environment/system/DriverLoadedContext.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VProcess.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/internal/Trimmed.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

constexpr RaiseSite koNameAndVersionCatcher(L"Application::GetApplicationNameAndVersionForVpif", 50);

constexpr wchar_t kszExtension[] = L".exe";
constexpr int knExtensionLength = std::size(kszExtension) - 1;
constexpr wchar_t kszWow64Host[] = L"splwow64.exe";
constexpr wchar_t kszDllHost[] = L"rundll32.exe";

CVString Lowered(CVString text)
{
    text.MakeLower();
    return text;
}

CVString Normalized(CVString text)
{
    text.Remove(L'"');
    return Lowered(Trimmed(text));
}

bool IsNamed(const CVString& path, const wchar_t* fileName)
{
    return VorlaUtilities::getFileNameFromFullPath(path) == fileName;
}

// 0 when there is none.
DWORD ForegroundProcess()
{
    const HWND window = ::GetForegroundWindow();
    const HWND parent = ::GetParent(window);
    DWORD process = 0;
    ::GetWindowThreadProcessId(parent ? parent : window, &process);
    return process;
}

CVString ClientOfWow64Host()
{
    const DWORD reported =
        OperatingSystem::IsOsVersionWin7OrLater() ? DriverLoadedContext().GetProcessIdOfCallingApplication() : 0;
    const CVString client = Lowered(VProcess::GetProcessExecutableName(reported ? reported : ForegroundProcess()));
    return IsNamed(client, kszWow64Host) ? CVString(L"explorer.exe") : client;
}

} // namespace

Application::~Application() = default;

CVString Application::GetCallingApplicationPathAndFilename() const
{
    CVString path = Normalized(OperatingSystem().GetNameOfModule(true));
    if (path.Right(knExtensionLength) == kszExtension)
        return path;
    if (path.Find(kszExtension) < 0)
        path = Normalized(::GetCommandLineW());
    const int extension = path.Find(kszExtension);
    return extension < 0 ? path : path.Left(extension + knExtensionLength);
}

CVString Application::GetCallingApplicationOrDllPathAndFilename() const
{
    CVString path = GetCallingApplicationPathAndFilename();
    if (IsNamed(path, kszWow64Host))
        path = ClientOfWow64Host();
    if (!IsNamed(path, kszDllHost))
        return path;

    // The space or quotation mark after the name is skipped with it.
    const CVString commandLine = Lowered(::GetCommandLineW());
    const int host = commandLine.Find(kszDllHost);
    return host < 0 ? path : commandLine.Mid(host + ::lstrlenW(kszDllHost) + 1);
}

CVString Application::GetCallingApplicationFilename() const
{
    return VorlaUtilities::getFileNameFromFullPath(GetCallingApplicationOrDllPathAndFilename());
}

CVString Application::GetCallingApplicationFilenameWithoutExtension() const
{
    return VorlaUtilities::GetNameWithoutExtension(
        VorlaUtilities::getFileNameFromFullPath(GetCallingApplicationPathAndFilename()));
}

CVString Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces() const
{
    return VorlaUtilities::GetNameWithoutExtensionOrSpaces(GetCallingApplicationFilename());
}

CVString Application::GetCallingApplicationOrDllVersionString() const
{
    unsigned long long version = 0;
    if (!OperatingSystem().GetFileVersion(GetCallingApplicationOrDllPathAndFilename(), version))
        return {};
    return VorlaUtilities::GetDisplayableFileVersion(version);
}

bool Application::GetApplicationNameAndVersionForVpif(CVString& name, CVString& version)
{
    name.Empty();
    version.Empty();
    try
    {
        const Application application;
        name = application.GetCallingApplicationFilename();
        version = Trimmed(application.GetCallingApplicationOrDllVersionString());
        return true;
    }
    catch (const VorlaException& exception)
    {
        const RaiseSite& site = koNameAndVersionCatcher;
        VorlaException::DisplayExceptionMessage(false, true, &exception, site.File(), site.Line(), site.Function(),
                                                ContextsOfThisThread(), nullptr, CVString(),
                                                L"An exception occurred while getting application name or version.");
        return false;
    }
}

bool Application::IsApplicationFromAdobeAcrobatFamily(CVString name)
{
    name.MakeLower();
    return name == L"acrobat.exe" || name == L"acrord32.exe" || name == L"acrord64.exe";
}

bool Application::IsApplicationMicrosoftWord(CVString name)
{
    return name.CompareNoCase(L"winword.exe") == 0;
}

bool Application::IsCallingApplicationUsingPhotoWizDll()
{
    return ::GetModuleHandleW(L"photowiz.dll") != nullptr;
}

bool Application::DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml()
{
    return IsCallingApplicationUsingPhotoWizDll();
}

bool Application::IsCallingApplicationTheBoundsCheckerTestApp()
{
    return Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces() == L"testit";
}

bool Application::IsMsBinderTempSpoolFile(CVString path) const
{
    path.MakeLower();
    return path.Find(L".tmp") >= 0 && path.Find(L"\\obd") >= 0;
}
