#include "environment/system/OperatingSystem.h"
#include "FakeWindows.h"
#include "support/ChildProcess.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"

#include <map>
#include <wtsapi32.h>

namespace
{

using OS = OperatingSystem;

CHILD_ROUTINE(ExpectSystem)
{
    EXPECT_EQ(OS::GetOSEnumAsString(OS::OS_Unknown), arguments[0]);
    EXPECT_TRUE(OS::Is64BitProcess());
}

TEST(OperatingSystemVersion, ClassifiesTheRunningSystem)
{
    // Windows 7 is the prefix's own version; asked for "win7" by name, Wine reports a server. Windows 10 reports 6.2
    // to the test program, which does not declare itself compatible with it.
    const std::pair<CVString, CVString> systems[] = {{L"", L"Win7_64"},
                                                     {L"win81", L"Win8_1_64"},
                                                     {L"win10", L"Win10_64"},
                                                     {L"winxp64", L"WinXP64"},
                                                     {L"win2003", L"WinServer2003_64"}};
    for (const auto& [version, text] : systems)
        RunInChild(ExpectSystem, {.windowsVersion = version, .arguments = {text}});
}

struct System
{
    int reported; // ten times the major version, plus the minor one
    int actual;
    BYTE product;
    bool is64Bit;
    int type;
    const wchar_t* text;
};

constexpr System kaoSystems[] = {
    {0, 0, VER_NT_WORKSTATION, true, 29, L"Other"},
    {40, 40, VER_NT_WORKSTATION, false, 29, L"Other"},
    {50, 50, VER_NT_SERVER, false, 3, L"Win2000"},
    {51, 51, VER_NT_WORKSTATION, false, 4, L"WinXP32"},
    {52, 52, VER_NT_WORKSTATION, false, 29, L"Other"},
    {53, 53, VER_NT_SERVER, true, 29, L"Other"},
    {60, 60, VER_NT_WORKSTATION, false, 8, L"Vista32"},
    {60, 60, VER_NT_DOMAIN_CONTROLLER, true, 13, L"WinServer2008_64"},
    {61, 61, VER_NT_SERVER, false, 14, L"WinServer2008_R2_32"},
    {62, 62, VER_NT_SERVER, true, 19, L"WinServer2012_64"},
    {63, 62, VER_NT_WORKSTATION, false, 16, L"Win8_32"},
    {62, 63, VER_NT_WORKSTATION, false, 21, L"Win8_1_32"},
    {62, 63, VER_NT_SERVER, true, 24, L"WinServer2012_R2_64"},
    {63, 100, VER_NT_WORKSTATION, true, 22, L"Win10_64"},
    {62, 100, VER_NT_SERVER, false, 26, L"WinServer2016_32"},
    {64, 64, VER_NT_WORKSTATION, true, 28, L"Newer"},
    {100, 100, VER_NT_WORKSTATION, true, 28, L"Newer"},
};

CHILD_ROUTINE(ClassifyAFakeSystem)
{
    static const System& system = kaoSystems[_wtoi(arguments[0])];
    {
        const auto version = ReportVersion(system.reported / 10, system.reported % 10, system.product);
        const auto processor =
            ReportProcessor(system.is64Bit ? PROCESSOR_ARCHITECTURE_IA64 : PROCESSOR_ARCHITECTURE_INTEL);
        const auto actual = Provide(
            "RtlGetVersion", +[](OSVERSIONINFOW* answer) {
                answer->dwMajorVersion = system.actual / 10;
                answer->dwMinorVersion = system.actual % 10;
                return 0L;
            });
        EXPECT_EQ(OS::GetCurrentOS(), system.type);
        EXPECT_EQ(OS::IsOsVersionWin81(), system.actual >= 63);
        EXPECT_EQ(OS::IsOsVersionWin10(), system.actual >= 100);
        EXPECT_EQ(OS::IsOsVersionWinServer2016(), system.actual >= 100);
    }
    EXPECT_EQ(OS::GetOSEnumAsString(OS::OS_Unknown), system.text) << "the first answer stays";
}

TEST(OperatingSystemVersion, ClassifiesByVersionEditionAndProcessor)
{
    for (size_t row = 0; row < std::size(kaoSystems); ++row)
        RunInChild(ClassifyAFakeSystem, {.arguments = {std::to_wstring(row).c_str()}});
}

TEST(OperatingSystemVersion, SearchesAListOfSystems)
{
    const CVString list = L"Win7_64;Win8_1_64 vista32";
    EXPECT_TRUE(OS::IsOSSupported(list, true, OS::OS_Win7_64));
    EXPECT_FALSE(OS::IsOSSupported(list, false, OS::OS_Win7_64));
    EXPECT_FALSE(OS::IsOSSupported(list, true, OS::OS_Win8_64));
    EXPECT_TRUE(OS::IsOSSupported(list, false, OS::OS_Vista32));
    EXPECT_EQ(OS::GetOSEnumAsString(static_cast<OS::OperatingSystemType>(1)), L"Other");
}

TEST(OperatingSystemVersion, TestsTheReportedVersionAndServicePack)
{
    const std::pair<const char*, bool (*)()> tests[] = {{"xp ", OS::IsOsVersionWinXPorOnwards},
                                                        {"sp2 ", OS::IsOsVersionXP64BitSP2},
                                                        {"sp3 ", OS::IsOsVersionXPSP3OrLater},
                                                        {"vista ", OS::IsOsVersionVistaOrLater},
                                                        {"7 ", OS::IsOsVersionWin7OrLater},
                                                        {"8 ", OS::IsOsVersionWin8OrLater},
                                                        {"server ", [] { return OS::IsServerOS(true); }}};
    const std::tuple<DWORD, DWORD, BYTE, const wchar_t*, std::string> systems[] = {
        {0, 0, VER_NT_WORKSTATION, L"", "server "},
        {5, 0, VER_NT_WORKSTATION, L"Service Pack 3", "xp "},
        {5, 1, VER_NT_WORKSTATION, L"Service Pack 3, v.1", "xp sp3 "},
        {5, 2, VER_NT_WORKSTATION, L"Service Pack 2", "xp sp2 "},
        {5, 2, VER_NT_DOMAIN_CONTROLLER, L"", "xp sp3 server "},
        {6, 0, VER_NT_WORKSTATION, L"service pack 2", "xp sp3 vista "},
        {6, 1, VER_NT_SERVER, L"", "xp sp3 vista 7 server "},
        {10, 0, VER_NT_WORKSTATION, L"", "xp sp3 vista 7 8 "}};
    for (const auto& [major, minor, product, servicePack, expected] : systems)
    {
        const auto version = ReportVersion(major, minor, product, servicePack);
        std::string passed;
        for (const auto& [name, test] : tests)
            passed += test() ? name : "";
        EXPECT_EQ(passed, expected) << major << '.' << minor;
    }
}

TEST(OperatingSystemVersion, DisplaysTheServicePackOnlyWhenThereIsOne)
{
    {
        const auto version = ReportVersion(5, 2, VER_NT_SERVER, L"Service Pack 2");
        EXPECT_EQ(OS::GetDisplayableOsVersion(), L"Windows 5.2, build 2600 (64 bit) with Service Pack 2");
    }
    const auto version = ReportVersion(6, 2);
    EXPECT_EQ(OS::GetDisplayableOsVersion(), L"Windows 6.2, build 2600 (64 bit)");
}

TEST(OperatingSystemSettings, PaperAndUnitsFollowTheUserAndAreRememberedPerObject)
{
    std::map<LCTYPE, const wchar_t*> settings;
    const auto locale = SWAP_IMPORT(GetLocaleInfoW, [&](LCID, LCTYPE what, wchar_t* text, int) {
        return settings.contains(what) ? std::wcslen(std::wcscpy(text, settings[what])) + 1 : 0;
    });
    OS unreadable;
    EXPECT_TRUE(unreadable.UseEnglishPaperSizes());
    EXPECT_TRUE(unreadable.IsMetricCountry());

    const std::pair<const wchar_t*, bool> countries[] = {{L"2", true},   {L"3", false},  {L"49", false},
                                                         {L"50", true},  {L"59", true},  {L"60", false},
                                                         {L"500", true}, {L"599", true}, {L"600", false}};
    for (const auto& [code, english] : countries)
    {
        settings[LOCALE_ICOUNTRY] = code;
        EXPECT_EQ(OS().UseEnglishPaperSizes(), english) << code;
    }
    settings[LOCALE_IMEASURE] = L"1";
    EXPECT_FALSE(OS().IsMetricCountry());
    EXPECT_TRUE(unreadable.UseEnglishPaperSizes());
    EXPECT_TRUE(unreadable.IsMetricCountry());
}

TEST(OperatingSystemSettings, ReadsAGermanLocale)
{
    if (RerunInChild({.locale = L"de_DE"}))
        return;
    OS system;
    EXPECT_FALSE(system.UseEnglishPaperSizes());
    EXPECT_TRUE(system.IsMetricCountry());
    EXPECT_EQ(system.GetLanguagePage(), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    EXPECT_EQ(system.GetCodePage(), 1252);
}

TEST(OperatingSystemSettings, SeesHighContrastAndThemes)
{
    static BOOL s_bOn = FALSE;
    const auto themes = Provide(
        "IsThemeActive", +[] { return s_bOn; });
    const auto contrast = SWAP_IMPORT(SystemParametersInfoW, [](UINT, UINT, void* record, UINT) {
        static_cast<HIGHCONTRASTW*>(record)->dwFlags = HCF_AVAILABLE | (s_bOn ? HCF_HIGHCONTRASTON : 0);
        return static_cast<HIGHCONTRASTW*>(record)->cbSize == sizeof(HIGHCONTRASTW);
    });
    for (const bool on : {false, true})
    {
        s_bOn = on;
        EXPECT_EQ(OS().IsUiThemeEnabled(), on);
        EXPECT_EQ(OS().IsHighContrastAccessibilityEnabled(), on);
    }
}

TEST(OperatingSystemSettings, SplitsTheInternetExplorerVersion)
{
    using Answer = std::tuple<bool, WORD, WORD, WORD, WORD>;
    const auto ask = [](OS&& system) {
        auto [valid, major, minor, build, subBuild] = Answer(false, 7, 7, 7, 7);
        valid = system.GetInternetExplorerVersion(major, minor, build, subBuild);
        return Answer(valid, major, minor, build, subBuild);
    };
    const IsolatedRegistry registry;
    EXPECT_EQ(ask(OS()), Answer(false, 0, 0, 0, 0));

    const std::pair<CVString, Answer> versions[] = {{L"9.11.9600.18860", {true, 9, 11, 9600, 18860}},
                                                    {L"8.1", {false, 8, 1, 0, 0}},
                                                    {L".1..2.3.4.5", {true, 1, 2, 3, 4}}};
    for (const auto& [text, expected] : versions)
    {
        WriteRegistry(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", L"Version", RegText(text));
        EXPECT_EQ(ask(OS()), expected) << text;
    }
}

TEST(OperatingSystemSettings, AThreadThatMayNotWriteItsHiveHasLowPermissions)
{
    EXPECT_FALSE(OS::IsThreadWithLowPermissions());
    const auto denied = SWAP_IMPORT(RegCreateKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
    EXPECT_TRUE(OS::IsThreadWithLowPermissions());
}

TEST(OperatingSystemSession, TrustsOnlyAnAnswerOfTheRightSize)
{
    DWORD answer = 0;
    DWORD answerSize = 0;
    int outstanding = 0;
    const auto release = SWAP_IMPORT(WTSFreeMemory, [&](void*) { --outstanding; });
    const auto query =
        SWAP_IMPORT(WTSQuerySessionInformationW, [&](HANDLE, DWORD, WTS_INFO_CLASS, wchar_t** data, DWORD* size) {
            *data = reinterpret_cast<wchar_t*>(&answer);
            *size = answerSize;
            return ++outstanding;
        });

    answerSize = sizeof(USHORT);
    for (answer = 0; answer <= 2; ++answer)
    {
        EXPECT_TRUE(OS::IsTerminalServicesOrCitrixSession());
        EXPECT_EQ(OS::IsRdpTerminalServicesConsoleSession(), answer == 0);
        EXPECT_EQ(OS::IsIcaCitrixSession(), answer == 1);
        EXPECT_EQ(OS::IsRdpTerminalServicesSession(), answer == 2);
    }
    EXPECT_EQ(OS::GetTerminalServicesSessionId(), -1);

    answerSize = sizeof(DWORD);
    answer = 70000;
    EXPECT_EQ(OS::GetTerminalServicesSessionId(), 70000);
    EXPECT_EQ(OS::GetTerminalServicesClientProtocol(), -1);
    EXPECT_FALSE(OS::IsTerminalServicesOrCitrixSession());
    EXPECT_EQ(outstanding, 0);
}

TEST(OperatingSystemSession, KnowsTheCitrixPrintServiceByName)
{
    const bool inParent = RerunInChild({.programName = L"CpSvc.exe"});
    EXPECT_EQ(OS::IsCitrixCpsvcProcess(), !inParent);
}

TEST(OperatingSystemWindows, BorrowsTheForegroundThreadsInputAndGivesItBack)
{
    constexpr DWORD kdwOtherThread = 0x7770;
    const HWND window = ::CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    std::string calls;
    const auto holder = SWAP_IMPORT(GetWindowThreadProcessId, [](auto...) { return kdwOtherThread; });
    const auto attach = SWAP_IMPORT(AttachThreadInput, [&](DWORD from, DWORD to, BOOL on) {
        calls += on ? "attach " : "detach";
        return from == ::GetCurrentThreadId() && to == kdwOtherThread;
    });
    const auto foreground = SWAP_IMPORT(SetForegroundWindow, [&](HWND raised) {
        calls += "raise ";
        return raised == window;
    });
    for (const bool topmost : {false, true})
    {
        calls.clear();
        EXPECT_TRUE(OS::SetForegroundWindowAcrossProcesses(window, topmost));
        EXPECT_EQ(calls, "attach raise detach");
        EXPECT_EQ((::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
    }
    ::DestroyWindow(window);
}

} // namespace
