#include "utilities/debuggingandexceptions/Logger.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"

#include <aclapi.h>
#include <functional>
#include <string>

namespace
{

constexpr const char kszSeparator[] = "---------------------------------------------------------------\r\n";
constexpr int knEventsPerProcess = 100;

CVString TempPath(const CVString& name)
{
    wchar_t folder[MAX_PATH + 1]{};
    ::GetTempPathW(MAX_PATH + 1, folder);
    return CVString(folder) + name;
}

// A log file of the test's own, removed at the end.
struct LogFile
{
    CVString name = UniqueName(L"events") + L".log";
    CVString path = TempPath(name);

    ~LogFile() { ::DeleteFileW(path); }
    std::string Text() const
    {
        const ByteBuffer bytes = Exists(path) ? ReadBytes(path) : ByteBuffer();
        return std::string(bytes.begin(), bytes.end());
    }
};

std::string Event(const std::string& line, bool blankLineAfter = false)
{
    return kszSeparator + line + "\r\n" + kszSeparator + (blankLineAfter ? "\r\n" : "");
}

ImportSwap FixSystemTime(WORD hour, WORD minute, WORD second)
{
    return SWAP_IMPORT(GetSystemTime, [=](SYSTEMTIME* time) {
        *time = SYSTEMTIME{.wYear = 2016,
                           .wMonth = 3,
                           .wDayOfWeek = 1,
                           .wDay = 7,
                           .wHour = hour,
                           .wMinute = minute,
                           .wSecond = second};
    });
}

TEST(Logger, WritesItsEventsWhenClosed)
{
    LogFile file;
    const auto time = FixSystemTime(13, 5, 9);
    CVString header = L"Header";
    Logger logger(file.name, header, false);
    CVString text = L"Something";
    logger.LogNewEvent(text, true);
    EXPECT_EQ(file.Text(), "");
    logger.CloseLogFile();
    const std::string at = " logged at  3/07/2016  01:05:09 PM";
    EXPECT_EQ(file.Text(), Event("Header" + at) + Event("Something" + at, true) + Event("Closing file..." + at, true));
}

TEST(Logger, PrintsTheHourOnATwelveHourClockThatStartsAtZero)
{
    const struct
    {
        WORD hour;
        WORD minute;
        const char* shown;
    } cases[] = {
        {0, 30, "00:30:00 AM"},
        {11, 59, "11:59:00 AM"},
        {12, 0, "00:00:00 PM"},
        {23, 1, "11:01:00 PM"},
    };
    for (const auto& row : cases)
    {
        LogFile file;
        const auto time = FixSystemTime(row.hour, row.minute, 0);
        CVString header = L"H";
        Logger(file.name, header, true);
        EXPECT_NE(file.Text().find(std::string("H logged at  3/07/2016  ") + row.shown + "\r\n"), std::string::npos)
            << row.shown;
    }
}

TEST(Logger, EndsEachLineAndQueuesAlsoWhileClosed)
{
    LogFile file;
    Logger logger;
    CVString early = L"early\r";
    logger.LogMessage(early);
    EXPECT_EQ(early, L"early\r\r\n");
    CVString ended = L"ended\n";
    logger.LogMessage(ended);
    EXPECT_EQ(ended, L"ended\n");
    CVString blank = L"   ";
    logger.LogMessage(blank);
    EXPECT_EQ(blank, L"   ");
    logger.NewLine();

    CVString header = L" ";
    logger.OpenFile(file.name, header, true);
    logger.CloseLogFile();
    const std::string text = file.Text();
    EXPECT_EQ(text.substr(0, 16), "early\r\r\nended\n\r\n");
    EXPECT_EQ(text.find("\r\n   "), std::string::npos);
}

TEST(Logger, AppendsOrOverwritesAndNeverWritesALineTwice)
{
    LogFile file;
    Logger logger;
    CVString header = L"First";
    logger.OpenFile(file.name, header, true);
    logger.CloseLogFile();
    header = L"Second";
    logger.OpenFile(file.name, header, false);
    logger.CloseLogFile();
    std::string text = file.Text();
    EXPECT_EQ(text.find("First"), text.rfind("First"));
    EXPECT_LT(text.find("First"), text.find("Second"));

    header = L"Third";
    logger.OpenFile(file.name, header, true);
    logger.CloseLogFile();
    text = file.Text();
    EXPECT_EQ(text.find("Second"), std::string::npos);
    EXPECT_NE(text.find("Third"), std::string::npos);
}

TEST(Logger, OpensNothingThatItCannotNameWhole)
{
    CVString blank = L"  ";
    CVString header = L"Header";
    Logger unnamed(blank, header, true);
    CVString text = L"Event";
    unnamed.LogNewEvent(text, false);
    unnamed.CloseLogFile();

    // Cut at the length of a path, the name would be another file's.
    CVString tooLong = UniqueName(L"long") + CVString(L'x', MAX_PATH);
    const CVString cut = TempPath(tooLong).Left(MAX_PATH - 1);
    Logger(tooLong, header, true);
    EXPECT_FALSE(Exists(cut));

    LogFile file;
    const auto noTemp = SWAP_IMPORT(GetTempPathW, [](DWORD, wchar_t*) -> DWORD { return 0; });
    Logger(file.name, header, true);
    EXPECT_FALSE(Exists(file.name));
    EXPECT_FALSE(Exists(file.path));
}

// The temporary folder of a service is shared: any user may put a link there, or a file of their own, first.
TEST(Logger, WritesNothingThroughALinkNorIntoAnotherAccountsFile)
{
    const TempFolder outside;
    const CVString target = outside / L"target.txt";
    WriteBytes(target, Bytes("kept"));
    const std::function<void(const CVString&)> plant[] = {
        [&](const CVString& path) { LinkFile(path, target); },
        [&](const CVString& path) { ASSERT_TRUE(::CreateHardLinkW(path, target, nullptr)); },
        [&](const CVString& path) { LinkFile(path, outside / L"missing.txt"); },
    };
    for (const auto& make : plant)
    {
        LogFile file;
        make(file.path);
        CVString header = L"Header";
        Logger(file.name, header, true);
        Logger(file.name, header, false);
        EXPECT_EQ(ReadBytes(target), Bytes("kept"));
        EXPECT_THAT(NamesIn(outside.Path()), testing::ElementsAre(L"target.txt"));
        RemoveTree(file.path);
    }

    LogFile file;
    WriteBytes(file.path, Bytes("theirs"));
    {
        // A file that another account owns; the SID of the world stands for that account.
        const auto owner = SWAP_IMPORT(GetSecurityInfo, [](HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID* sid,
                                                           PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR* descriptor) {
            SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
            PSID everyone = nullptr;
            ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
            *descriptor = ::LocalAlloc(LPTR, ::GetLengthSid(everyone));
            ::CopySid(::GetLengthSid(everyone), *descriptor, everyone);
            ::FreeSid(everyone);
            *sid = *descriptor;
            return static_cast<DWORD>(ERROR_SUCCESS);
        });
        CVString header = L"Header";
        Logger(file.name, header, true);
    }
    EXPECT_EQ(ReadBytes(file.path), Bytes("theirs"));
    CVString header = L"Mine";
    Logger(file.name, header, true);
    EXPECT_NE(file.Text().find("Mine"), std::string::npos);
}

CHILD_ROUTINE(AbandonMutex)
{
    VMutex mutex(arguments[0]);
    ASSERT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    ::ExitProcess(0);
}

TEST(Logger, TakesAnAbandonedMutexAndClosesWithoutTheEventsWhenItGetsNone)
{
    LogFile file;
    CVString header = L"Kept";
    {
        // The logger makes its mutex only when it closes: held here, the mutex outlives the child that leaves it.
        const VMutex held(file.name);
        Logger logger(file.name, header, true);
        RunInChild(AbandonMutex, {.arguments = {file.name}});
    }
    EXPECT_NE(file.Text().find("Kept logged"), std::string::npos);

    const auto busy = SWAP_IMPORT(WaitForSingleObject, [](HANDLE, DWORD) -> DWORD { return WAIT_TIMEOUT; });
    header = L"Lost";
    {
        Logger logger(file.name, header, true);
    }
    EXPECT_EQ(file.Text(), "");
    EXPECT_TRUE(::DeleteFileW(file.path));
}

// Fills a log of events, and closes it once the parent says so.
CHILD_ROUTINE(LogAndCloseOnSignal)
{
    CVString name = arguments[0];
    CVString header = arguments[1] + L" begins";
    Logger logger(name, header, false);
    for (int index = 0; index < knEventsPerProcess; ++index)
    {
        CVString text = CVString::FormatString(L"%s %d", arguments[1].GetLpcwstr(), index);
        logger.LogNewEvent(text, false);
    }
    NamedEvent(arguments[2]).Set();
    ASSERT_TRUE(NamedEvent(arguments[3]).Wait());
    logger.CloseLogFile();
}

TEST(Logger, ProcessesThatCloseLogsOfOneNameAtOnceWriteOneBlockEach)
{
    LogFile file;
    const CVString go = UniqueName(L"go");
    // Manual reset, so that one signal lets both go.
    const win32::UniqueHandle start(::CreateEventW(nullptr, TRUE, FALSE, go));
    // Made before the children, whose signal would otherwise go to an event that dies with their handle.
    const CVString readyName = UniqueName(L"readyA");
    const NamedEvent firstReady(readyName);
    const NamedEvent secondReady(readyName + L"B");
    ChildProcess first(LogAndCloseOnSignal, {.arguments = {file.name, L"A", readyName, go}});
    ChildProcess second(LogAndCloseOnSignal, {.arguments = {file.name, L"B", readyName + L"B", go}});
    ASSERT_TRUE(firstReady.Wait());
    ASSERT_TRUE(secondReady.Wait());
    ::SetEvent(start.Get());
    EXPECT_EQ(first.Wait(), 0u);
    EXPECT_EQ(second.Wait(), 0u);

    // The owner of each event line, in the order of the file.
    std::string owners;
    const std::string text = file.Text();
    for (size_t at = text.find(" logged at "); at != std::string::npos; at = text.find(" logged at ", at + 1))
    {
        const size_t line = text.rfind('\n', at) + 1;
        owners += text[line] == 'C' ? '.' : text[line];
    }
    const std::string a = "A" + std::string(knEventsPerProcess, 'A') + ".";
    const std::string b = "B" + std::string(knEventsPerProcess, 'B') + ".";
    EXPECT_TRUE(owners == a + b || owners == b + a) << owners;
}

TEST(Logger, IsEnabledByTheUsersLoggingValue)
{
    const IsolatedRegistry registry;
    const CVString key = L"Software\\Vorla\\PrinterDriver\\V5.0\\Logging";
    WriteRegistry(HKEY_CURRENT_USER, key, L"On", RegBinary(Hex("01")));
    WriteRegistry(HKEY_CURRENT_USER, key, L"Off", RegBinary(Hex("00")));
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"Machine", RegBinary(Hex("01")));
    for (const auto& [name, enabled] :
         {std::pair{L"On", true}, {L"Off", false}, {L"Missing", false}, {L"Machine", false}, {L"  ", false}})
    {
        CVString value = name;
        EXPECT_EQ(Logger::IsLoggingEnabledW(value), enabled) << value;
    }
}

} // namespace
