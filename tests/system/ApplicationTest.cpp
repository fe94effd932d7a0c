#include "environment/system/Application.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "system/FakeWindows.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

using Window = win32::Unique<HWND, ::DestroyWindow>;

Window MakeWindow(HWND parent = nullptr, const wchar_t* className = L"STATIC", INT_PTR id = 0)
{
    return Window(::CreateWindowW(className, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 1, 1, parent,
                                  reinterpret_cast<HMENU>(id), nullptr, nullptr));
}

ImportSwap InForeground(HWND window)
{
    return SWAP_IMPORT(GetForegroundWindow, [window] { return window; });
}

ImportSwap WithCommandLine(const CVString& text)
{
    return SWAP_IMPORT(GetCommandLineW, [text] { return text.GetLpwstrForReadingOnly(); });
}

ImportSwap WithExecutable(const CVString& path)
{
    return SWAP_IMPORT(GetModuleFileNameW,
                       [path](HMODULE, wchar_t* out, DWORD room) { return ::lstrlenW(::lstrcpynW(out, path, room)); });
}

TEST(Application, FindsTheExecutableOrWhatRundll32Runs)
{
    const struct
    {
        CVString module, commandLine, executable, applicationOrDll;
    } cases[] = {
        {L"C:\\My.Exe.Tools\\Tool.EXE", L"x", L"c:\\my.exe.tools\\tool.exe", L"c:\\my.exe.tools\\tool.exe"},
        {L"C:\\Tool.exe.tmp", L"x", L"c:\\tool.exe", L"c:\\tool.exe"},
        {L"C:\\Saver.scr", L" \"C:\\Host.exe\" b.exe", L"c:\\host.exe", L"c:\\host.exe"},
        {L"C:\\Saver.scr", L"\"Saver.scr\" /S ", L"saver.scr /s", L"saver.scr /s"},
        {L"C:\\RunDll32.exe", L"C:\\RunDll32.exe PrintUI.dll,Entry /p", L"c:\\rundll32.exe", L"printui.dll,entry /p"},
        {L"C:\\RunDll32.exe", L"rundll32 printui.dll,Entry", L"c:\\rundll32.exe", L"c:\\rundll32.exe"},
        {L"C:\\RunDll32.exe", L"rundll32.exe", L"c:\\rundll32.exe", L""},
    };
    for (const auto& row : cases)
    {
        const ImportSwap swaps[] = {WithExecutable(row.module), WithCommandLine(row.commandLine)};
        EXPECT_EQ(Application().GetCallingApplicationPathAndFilename(), row.executable);
        EXPECT_EQ(Application().GetCallingApplicationOrDllPathAndFilename(), row.applicationOrDll);
    }
}

TEST(Application, DerivesNamesAndKnowsSomeApplications)
{
    EXPECT_FALSE(Application::IsCallingApplicationTheBoundsCheckerTestApp());
    const auto executable = WithExecutable(L"C:\\v1.0\\Test It.exe");
    EXPECT_EQ(Application().GetCallingApplicationFilename(), L"test it.exe");
    EXPECT_EQ(Application().GetCallingApplicationFilenameWithoutExtension(), L"test it");
    EXPECT_TRUE(Application::IsCallingApplicationTheBoundsCheckerTestApp());

    EXPECT_TRUE(Application::IsApplicationFromAdobeAcrobatFamily(L"AcroRd64.exe"));
    EXPECT_FALSE(Application::IsApplicationFromAdobeAcrobatFamily(L"c:\\acrobat.exe"));
    EXPECT_TRUE(Application::IsApplicationMicrosoftWord(L"WINWORD.EXE"));
    EXPECT_TRUE(Application().IsMsBinderTempSpoolFile(L"C:\\Temp\\OBD1234.TMP"));
    EXPECT_FALSE(Application().IsMsBinderTempSpoolFile(L"c:\\temp\\bd1234.tmp"));

    EXPECT_FALSE(Application::IsCallingApplicationUsingPhotoWizDll());
    const TempFolder folder;
    CopyTo(FixturePath(L"spoolss\\spoolss.dll"), folder / L"photowiz.dll");
    const win32::UniqueModule wizard(::LoadLibraryW(folder / L"photowiz.dll"));
    EXPECT_TRUE(Application::DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml());
}

CHILD_ROUTINE(NameTheDll)
{
    // Only the quotation mark after the name is skipped, so the space stays.
    EXPECT_EQ(Application().GetCallingApplicationFilename(), L" \"--routine\" \"namethedll\" \"printui.dll,entry\"");
    EXPECT_EQ(Application().GetCallingApplicationOrDllVersionString(), L"");
}

TEST(Application, IsTheCommandLineInARealRundll32)
{
    RunInChild(NameTheDll, {.programName = L"rundll32.exe", .arguments = {L"PrintUI.dll,Entry"}});
}

CHILD_ROUTINE(BeAClient)
{
    NamedEvent(arguments[0]).Set();
    ::Sleep(INFINITE);
}

TEST(Application, IsTheClientInSplWow64)
{
    if (RerunInChild({.programName = L"splwow64.exe"}))
        return;
    const Window own = MakeWindow();
    const auto foreground = InForeground(own.Get());
    EXPECT_EQ(Application().GetCallingApplicationOrDllPathAndFilename(), L"explorer.exe");

    static DWORD s_dwClient = 0;
    for (const auto& [program, expected] :
         {std::pair{L"Editor.exe", L"editor.exe"}, {L"rundll32.exe", L"rundll32.exe"}})
    {
        const CVString name = UniqueName(L"started");
        const NamedEvent started(name);
        const ChildProcess client(BeAClient, {.programName = program, .arguments = {name}});
        ASSERT_TRUE(started.Wait());
        s_dwClient = ::GetProcessId(client.Handle());
        {
            const auto reported = Provide(
                "GetPrintExecutionData", +[](DWORD* contextAndClient) {
                    contextAndClient[1] = s_dwClient;
                    return TRUE;
                });
            EXPECT_EQ(Application().GetCallingApplicationFilename(), expected);
        }

        // Unreported, it is whoever owns the window behind the driver's own dialog.
        const Window dialog = MakeWindow(own.Get());
        const auto dialogInFront = SWAP_IMPORT(GetForegroundWindow, [&] { return dialog.Get(); });
        const auto owners = SWAP_IMPORT(GetWindowThreadProcessId, [&](HWND window, DWORD* process) {
            return *process = window == own.Get() ? s_dwClient : ::GetCurrentProcessId();
        });
        EXPECT_EQ(Application().GetCallingApplicationFilename(), expected);
    }
}

// One node of a version resource. The length of a text counts units, that of anything else bytes.
ByteBuffer Node(const CVString& key, const ByteBuffer& value, bool isText, const std::vector<ByteBuffer>& children = {})
{
    ByteBuffer node = Hex("0000");
    const auto align = [&] { node.resize((node.size() + 3) & ~size_t{3}); };
    node.append(ByteBuffer::createFromWordValue(value.size() / (isText ? 2 : 1)));
    node.append(ByteBuffer::createFromWordValue(isText)).append(key).appendNullChar();
    align();
    node.append(value);
    for (const ByteBuffer& child : children)
    {
        align();
        node.append(child);
    }
    std::ranges::copy(ByteBuffer::createFromWordValue(node.size()), node.begin());
    return node;
}

// A text that tells where it was found.
ByteBuffer Table(const CVString& translation, const CVString& name)
{
    return Node(translation, {}, true, {Node(name, ByteBuffer(translation + name).appendNullChar(), true)});
}

// Gives version 5.1.2.3, with those translations and tables, to every file whose name ends in ".exe".
class VersionResource
{
public:
    VersionResource(const char* translations, const std::vector<ByteBuffer>& tables)
    {
        const VS_FIXEDFILEINFO fixed{static_cast<DWORD>(VS_FFI_SIGNATURE), VS_FFI_STRUCVERSION, 0x5'0001, 0x2'0003};
        m_oBlock = Node(L"VS_VERSION_INFO", {reinterpret_cast<const BYTE*>(&fixed), sizeof(fixed)}, false,
                        {Node(L"StringFileInfo", {}, true, tables),
                         Node(L"VarFileInfo", {}, true, {Node(L"Translation", Hex(translations), false)})});
    }

private:
    ByteBuffer m_oBlock;
    ImportSwap m_oSize = SWAP_IMPORT(GetFileVersionInfoSizeW, [this](const wchar_t* path, DWORD*) {
        return CVString(path).Right(4) == L".exe" ? m_oBlock.size() : 0;
    });
    ImportSwap m_oRead = SWAP_IMPORT(GetFileVersionInfoW, [this](const wchar_t*, DWORD, DWORD, void* out) {
        std::ranges::copy(m_oBlock, static_cast<BYTE*>(out));
        return TRUE;
    });
};

TEST(Application, DescribesAFileInTheNearestLanguage)
{
    const std::vector<ByteBuffer> tables{Table(L"040704B0", L"InternalName"), Table(L"080904B0", L"ProductName"),
                                         Table(L"0C0904B0", L"ProductName"), Table(L"040904B0", L"FileDescription")};
    const std::pair<const char*, CVString> cases[] = {
        {"0704B004 0C04B004", L"040704B0InternalName"},
        {"0704B004 0908B004 0904B004", L"080904B0ProductName"},
        {"0908B004 090CB004", L"080904B0ProductName"},
        {"0908B004 090CB004 0904B004", L"040904B0FileDescription"},
    };
    for (const auto& [translations, expected] : cases)
    {
        const VersionResource resource(translations, tables);
        EXPECT_EQ(Application().GetCallingApplicationDescription(L"any.exe"), expected) << translations;
    }

    EXPECT_EQ(Application().GetCallingApplicationDescription(), L"") << "the test program has no version";
    const VersionResource resource("0704B004", {tables[0], Table(L"040904E4", L"FileDescription")});
    EXPECT_EQ(Application().GetCallingApplicationDescription(L"unversioned.txt"), L"040904E4FileDescription");
    CVString name;
    CVString version;
    EXPECT_TRUE(Application::GetApplicationNameAndVersionForVpif(name, version));
    EXPECT_EQ(name + L' ' + version, L"system_tests.exe 5.1.2.3");
}

TEST(Application, ThrowsWhenAVersionResourceNamesNothing)
{
    const auto line = [](const wchar_t* path, const char* translations) {
        const VersionResource resource(translations, {Table(L"040704B0", L"Comments")});
        const auto failure =
            Thrown<ExceptionApplicationFailure>([&] { Application().GetCallingApplicationDescription(path); });
        return failure.value().GetExceptionLocationLineNumber();
    };
    EXPECT_EQ(line(L"", "0704B004"), 347u);
    EXPECT_EQ(line(L"any.exe", ""), 393u);
    EXPECT_EQ(line(L"any.exe", "0704"), 393u);
    EXPECT_EQ(line(L"any.exe", "0704B004"), 439u);
}

TEST(Application, TellsTheSystemsPrinterWindowsApart)
{
    const WNDCLASSW directUi{.lpfnWndProc = ::DefWindowProcW, .lpszClassName = L"DirectUIHWND"};
    ::RegisterClassW(&directUi);
    const struct
    {
        std::vector<int> items;
        const wchar_t* pageClass;
        std::vector<int> pageItems;
        std::string answers; // for the explorer, then for the console without and with the flag
    } cases[] = {
        {{}, L"STATIC", {}, "110"},
        {{2, 9, 12327, 12323, 12324, 12325}, L"STATIC", {}, "310"},
        {{2, 9, 12327, 12323, 12324}, L"STATIC", {}, "110"},
        {{}, L"DirectUIHWND", {1145, 4507, 3014, 4629, 3003, 3223}, "300"},
        {{9000, 9001}, L"STATIC", {1145, 4507, 3014, 4629, 3003, 3223}, "000"},
        {{9000, 9001}, L"STATIC", {}, "111"},
        {{}, L"STATIC", {3000, 3001, 4632, 4640, 4641, 3007}, "111"},
    };
    const auto answer = [](const wchar_t* name, bool flag) {
        return std::to_string(Application::GetDriverDefaultsContext(name, flag));
    };
    for (const auto& row : cases)
    {
        const Window window = MakeWindow();
        const HWND page = MakeWindow(window.Get(), row.pageClass).Release();
        for (const int id : row.items)
            MakeWindow(window.Get(), L"STATIC", id).Release();
        for (const int id : row.pageItems)
            MakeWindow(page, L"STATIC", id).Release();
        const auto foreground = InForeground(window.Get());
        EXPECT_EQ(answer(L"explorer.exe", true) + answer(L"mmc.exe", false) + answer(L"mmc.exe", true), row.answers);
    }
    const auto none = InForeground(nullptr);
    EXPECT_EQ(answer(L"mmc.exe", true) + answer(L"cpsvc.exe", true) + answer(L"MMC.exe", true), "112");
    EXPECT_EQ(Application::GetDriverDefaultsContext(true), 2);
}

} // namespace
