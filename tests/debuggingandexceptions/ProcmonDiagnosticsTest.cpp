#include "utilities/debuggingandexceptions/ProcmonDiagnostics.h"
#include "environment/security/User.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "support/TestPrinter.h"

#include <optional>
#include <vector>

namespace
{

constexpr DWORD kdwNotStored = 4294967295;

// The storage of one printer (none for an empty name), read with the system's own INI calls.
class Diagnostics
{
public:
    explicit Diagnostics(const CVString& printerFolder = {})
    {
        CVString folder = User::GetCurrentUsersLowIntegrityFolderPath(false, false);
        if (!printerFolder.IsEmpty())
            folder += L'\\' + printerFolder;
        m_csFolder = folder + L"\\VorlaPrintDiag";
        m_csPath = m_csFolder + L"\\Diagnostics.data";
    }

    CVString Value(const wchar_t* section, const wchar_t* key) const
    {
        wchar_t text[1024]{};
        ::GetPrivateProfileStringW(section, key, L"<none>", text, std::size(text), m_csPath);
        return text;
    }
    void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) const
    {
        MakeFolder(m_csFolder);
        ASSERT_TRUE(::WritePrivateProfileStringW(section, key, value, m_csPath));
    }
    std::vector<CVString> Sections() const
    {
        wchar_t names[4096]{};
        ::GetPrivateProfileSectionNamesW(names, std::size(names), m_csPath);
        std::vector<CVString> sections;
        for (const wchar_t* name = names; *name; name += wcslen(name) + 1)
            sections.emplace_back(name);
        return sections;
    }

private:
    CVString m_csFolder;
    CVString m_csPath;
};

// The names of the values that the library asks the registry for while it lives.
class QueriedValues
{
public:
    QueriedValues()
        : m_oSwap(SWAP_IMPORT(
              RegQueryValueExW,
              [this](HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) -> LSTATUS {
                  m_vcsNames.emplace_back(name ? name : L"");
                  return ::RegQueryValueExW(key, name, reserved, type, data, size);
              }))
    {
    }
    bool Has(const CVString& name) const { return std::ranges::find(m_vcsNames, name) != m_vcsNames.end(); }
    const std::vector<CVString>& Names() const { return m_vcsNames; }

private:
    std::vector<CVString> m_vcsNames;
    ImportSwap m_oSwap;
};

ImportSwap FixSystemTime()
{
    return SWAP_IMPORT(GetSystemTime, [](SYSTEMTIME* time) {
        *time = SYSTEMTIME{.wYear = 2016,
                           .wMonth = 3,
                           .wDayOfWeek = 1,
                           .wDay = 7,
                           .wHour = 13,
                           .wMinute = 5,
                           .wSecond = 9,
                           .wMilliseconds = 45};
    });
}

class ProcmonDiagnostics : public testing::Test
{
protected:
    IsolatedRegistry m_oRegistry;
    IsolatedCommonData m_oCommonData;
};

TEST_F(ProcmonDiagnostics, CountersRunUpToNineHundredNinetyNineAndQueryTheirMarker)
{
    const Diagnostics storage;
    storage.Set(L"Diagnostics", L"DMC1H", L"998");
    EXPECT_EQ(IncrementProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, PDCE_DMC1H), 999u);
    {
        const QueriedValues queried;
        EXPECT_EQ(IncrementProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, PDCE_DMC1H), 0u);
        EXPECT_TRUE(queried.Has(L"\\VorlaPrintDiag\\DMC1H=0")) << testing::PrintToString(queried.Names());
    }
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DMC1H"), L"0");
    EXPECT_EQ(IncrementProcmonDiagnosticCounter(nullptr, PDCE_DMC1H), 1u);
}

TEST_F(ProcmonDiagnostics, NamesTheCountersOfEventsAndOfDeviceCapabilities)
{
    const Diagnostics storage;
    EXPECT_EQ(IncrementDeviceCapabilitiesProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, 7), 1u);
    EXPECT_EQ(IncrementDeviceCapabilitiesDatamodelProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, 65535), 1u);
    EXPECT_EQ(IncrementNamedProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, L"Mine\r\n[Injected]"), 1u);
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DEVICECAPS7"), L"1");
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DEVCAPSDM65535"), L"1");
    EXPECT_EQ(storage.Value(L"Diagnostics", L"Mine  [Injected]"), L"1");
    EXPECT_EQ(storage.Sections(), std::vector<CVString>{L"Diagnostics"});

    EXPECT_EQ(IncrementProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, static_cast<_ProcmonDiagnosticCounterEnum>(21)),
              kdwNotStored);
    EXPECT_EQ(IncrementNamedProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, nullptr), kdwNotStored);
    EXPECT_EQ(GetProcmonDiagnosticCounterName(PDCE_STARTXPS), CVString(L"_STARTXPS_"));
    EXPECT_EQ(GetProcmonDiagnosticCounterName(static_cast<_ProcmonDiagnosticCounterEnum>(-1)), nullptr);
}

TEST_F(ProcmonDiagnostics, RecordsGoToTheirEventsSectionInOrder)
{
    const Diagnostics storage;
    const auto time = FixSystemTime();
    IncrementProcmonDiagnosticCounter(INVALID_HANDLE_VALUE, PDCE_DMC1H);
    CVString text = L"first";
    EXPECT_TRUE(ProcmonDiagnosticMessage(INVALID_HANDLE_VALUE, PDCE_DMC1H, text, true));
    // A reset of an event that shares the counters' section takes the counters with it.
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DMC1H"), L"<none>");
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DMC1H_1"), L"first|Context: User|Time: 03/07/2016:13:05:09:0045");

    text = L"two\r\nlines";
    EXPECT_TRUE(WriteProcmonDiagnosticRecord(INVALID_HANDLE_VALUE, PDCE_DMC1H, text, false));
    EXPECT_EQ(text, L"two\r\nlines");
    EXPECT_EQ(storage.Value(L"Diagnostics", L"DMC1H_2").SpanExcluding(L"|"), L"two  lines");

    const struct
    {
        _ProcmonDiagnosticCounterEnum event;
        const wchar_t* section;
        const wchar_t* key;
    } sections[] = {
        {PDCE_IDMStart, L"DataModel", L"IDMStart_1"},
        {PDCE_DEVICECAPS, L"DeviceCapability", L"DEVICECAPS_1"},
        {PDCE_DEVCAPSDM, L"DataModelDevCaps", L"DEVCAPSDM_1"},
        {PDCE_PAGEDUMP, L"PageInformation", L"PAGEDUMP_1"},
        // Numbered after every key of the section, the two records above among them.
        {PDCE_ENDDOC, L"Diagnostics", L"_ENDDOC__3"},
    };
    for (const auto& row : sections)
    {
        text = L"page";
        EXPECT_TRUE(WriteProcmonDiagnosticRecord(INVALID_HANDLE_VALUE, row.event, text, false));
        EXPECT_EQ(storage.Value(row.section, row.key).SpanExcluding(L"|"), L"page") << row.key;
    }
    text = L"none";
    EXPECT_FALSE(WriteProcmonDiagnosticRecord(INVALID_HANDLE_VALUE, static_cast<_ProcmonDiagnosticCounterEnum>(21),
                                              text, false));
}

TEST_F(ProcmonDiagnostics, RecordsOfTheSpoolerSaySo)
{
    if (RerunInChild({.programName = L"spoolsv.exe"}))
        return;
    const auto time = FixSystemTime();
    CVString text = L"spooled";
    EXPECT_TRUE(ProcmonDiagnosticMessage(INVALID_HANDLE_VALUE, PDCE_STARTDOC, text, true));
    EXPECT_EQ(Diagnostics().Value(L"Diagnostics", L"_STARTDOC__1"),
              L"spooled|Context: Spooler|Time: 03/07/2016:13:05:09:0045");
}

TEST_F(ProcmonDiagnostics, KeepsEachPrintersTracesInItsOwnFolder)
{
    const TestPrinter printer;
    EXPECT_EQ(IncrementNamedProcmonDiagnosticCounter(printer.Handle(), L"Opened"), 1u);
    EXPECT_EQ(Diagnostics(printer.Name()).Value(L"Diagnostics", L"Opened"), L"1");
    EXPECT_EQ(Diagnostics().Value(L"Diagnostics", L"Opened"), L"<none>");
}

TEST_F(ProcmonDiagnostics, AreSwitchedOnForTheMachine)
{
    EXPECT_FALSE(ProcmonDiagnosticMessagesEnabled());
    const CVString key = L"Software\\Vorla\\PrinterDriver\\V5.0\\ProcessMonitor";
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"DiagnosticMessages", RegBinary(Hex("01")));
    EXPECT_TRUE(ProcmonDiagnosticMessagesEnabled());
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"DiagnosticMessages", RegBinary(Hex("00")));
    EXPECT_FALSE(ProcmonDiagnosticMessagesEnabled());
}

TEST(DiagnosticTimer, NeverRunsBackwards)
{
    unsigned long long previous = ReadDiagnosticTimerTicks();
    for (int reading = 0; reading < 1000; ++reading)
    {
        const unsigned long long now = ReadDiagnosticTimerTicks();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(DiagnosticTimer, ConvertsSystemTimesToFileTimes)
{
    EXPECT_EQ(SystemTimeTo64BitFileTime(SYSTEMTIME{}), 0u);
    const SYSTEMTIME time{
        .wYear = 2016, .wMonth = 3, .wDay = 7, .wHour = 13, .wMinute = 5, .wSecond = 9, .wMilliseconds = 45};
    EXPECT_EQ(SystemTimeTo64BitFileTime(time), 131018295090450000u);
    SYSTEMTIME invalid = time;
    invalid.wMonth = 13;
    EXPECT_EQ(SystemTimeTo64BitFileTime(invalid), 0u);
}

} // namespace
