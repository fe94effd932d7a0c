#include "utilities/debuggingandexceptions/ProcmonDiagnostics.h"

#include "environment/print/Printer.h"
#include "environment/system/DriverLoadedContext.h"
#include "utilities/debuggingandexceptions/internal/DriverSwitch.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <iterator>

namespace
{

constexpr const wchar_t* kapszEventNames[] = {
    L"IDMStart", L"IDMEnd",     L"DCChg",     L"BIDIRcvd", L"DCPChg",     L"PRCONFIGChg", L"DMMrg",
    L"DMC1H",    L"DMC1M",      L"DMC2H",     L"DMC2M",    L"PTPCCH",     L"PTPCCM",      L"_STARTDOC_",
    L"_ENDDOC_", L"_STARTXPS_", L"DOCPROPUI", L"PRPROPUI", L"DEVICECAPS", L"DEVCAPSDM",   L"PAGEDUMP",
};

constexpr const wchar_t kszCounterSection[] = L"Diagnostics";
constexpr const wchar_t kszStorageFileName[] = L"Diagnostics";
constexpr const wchar_t kszStorageExtension[] = L".data";

struct EventSection
{
    _ProcmonDiagnosticCounterEnum event;
    const wchar_t* section;
};

// Records of every other event share the counters' section.
constexpr EventSection kaoRecordSections[] = {
    {PDCE_IDMStart, L"DataModel"},
    {PDCE_DEVICECAPS, L"DeviceCapability"},
    {PDCE_DEVCAPSDM, L"DataModelDevCaps"},
    {PDCE_PAGEDUMP, L"PageInformation"},
};

constexpr DWORD kdwCounterWrap = 1000;
constexpr const wchar_t kszMarkerKey[] = L"Software\\Vorla";
constexpr const wchar_t kszMarkerFolder[] = L"VorlaPrintDiag";
constexpr const wchar_t kszSwitchKey[] = L"ProcessMonitor";
constexpr const wchar_t kszSwitchValue[] = L"DiagnosticMessages";

const wchar_t* RecordSection(_ProcmonDiagnosticCounterEnum event)
{
    for (const EventSection& row : kaoRecordSections)
    {
        if (row.event == event)
            return row.section;
    }
    return kszCounterSection;
}

// A line break in a key or a value would add keys and sections to the file.
CVString OnOneLine(CVString text)
{
    text.Replace(L'\r', L' ');
    text.Replace(L'\n', L' ');
    return text;
}

// The monitor records the query of a value that does not exist; its name is the trace.
std::unique_ptr<RegistryKey> OpenMarkerKey()
{
    long status = 0;
    return RegistryKey::CreateRegistryKey(RegistryKey(HKEY_LOCAL_MACHINE, false), kszMarkerKey, KEY_READ, status,
                                          false);
}

CVString LocalTimeText()
{
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    ::GetSystemTime(&utc);
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    return CVString::FormatString(L"%02d/%02d/%04d:%02d:%02d:%02d:%04d", local.wMonth, local.wDay, local.wYear,
                                  local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
}

// The printer's counters and records, in the current user's low-rights area. Handle -1 stands for no printer.
class DiagnosticStorage
{
public:
    explicit DiagnosticStorage(HANDLE printer)
        : m_csPrinterName(NameOf(printer)), m_oStorage(printer, m_csPrinterName, kszMarkerFolder, kszStorageFileName,
                                                       nullptr, kszStorageExtension, nullptr)
    {
    }

    const CVString& PrinterName() const { return m_csPrinterName; }
    LowRightsStorage* operator->() { return &m_oStorage; }

private:
    static CVString NameOf(HANDLE printer)
    {
        CVString name;
        if (VorlaUtilities::IsValidHandle(printer))
            Printer(printer).GetPrinterName(name);
        return name;
    }

    CVString m_csPrinterName;
    LowRightsStorage m_oStorage;
};

DWORD IncrementCounter(HANDLE printer, const CVString& counterName)
{
    DiagnosticStorage storage(printer);
    const CVString name = OnOneLine(counterName);
    const DWORD next = (static_cast<DWORD>(storage->GetLongValue(kszCounterSection, name, 0)) + 1) % kdwCounterWrap;
    if (!storage->SetLongValue(kszCounterSection, name, static_cast<long>(next)))
        return kdwProcmonCounterNotStored;

    const auto marker = OpenMarkerKey();
    if (!marker)
        return next;
    const CVString trace = CVString::FormatString(L"%s\\%s\\%s=%ld", storage.PrinterName().GetLpcwstr(),
                                                  kszMarkerFolder, name.GetLpcwstr(), static_cast<long>(next));
    return static_cast<DWORD>(marker->GetLongValue(trace, static_cast<long>(next)));
}

} // namespace

const wchar_t* GetProcmonDiagnosticCounterName(_ProcmonDiagnosticCounterEnum event)
{
    const auto index = static_cast<size_t>(event);
    return index < std::size(kapszEventNames) ? kapszEventNames[index] : nullptr;
}

DWORD IncrementNamedProcmonDiagnosticCounter(HANDLE printer, const wchar_t* counterName)
{
    if (!counterName)
        return kdwProcmonCounterNotStored;
    try
    {
        return IncrementCounter(printer, counterName);
    }
    catch (...)
    {
        return kdwProcmonCounterNotStored;
    }
}

DWORD IncrementProcmonDiagnosticCounter(HANDLE printer, _ProcmonDiagnosticCounterEnum event)
{
    return IncrementNamedProcmonDiagnosticCounter(printer, GetProcmonDiagnosticCounterName(event));
}

DWORD IncrementDeviceCapabilitiesProcmonDiagnosticCounter(HANDLE printer, unsigned short n)
{
    const CVString name =
        CVString::FormatString(L"%s%ld", GetProcmonDiagnosticCounterName(PDCE_DEVICECAPS), static_cast<long>(n));
    return IncrementNamedProcmonDiagnosticCounter(printer, name);
}

DWORD IncrementDeviceCapabilitiesDatamodelProcmonDiagnosticCounter(HANDLE printer, unsigned short n)
{
    const CVString name =
        CVString::FormatString(L"%s%ld", GetProcmonDiagnosticCounterName(PDCE_DEVCAPSDM), static_cast<long>(n));
    return IncrementNamedProcmonDiagnosticCounter(printer, name);
}

bool ProcmonDiagnosticMessagesEnabled()
{
    return ReadDriverSwitch(HKEY_LOCAL_MACHINE, kszSwitchKey, kszSwitchValue);
}

bool ProcmonDiagnosticMessage(HANDLE printer, _ProcmonDiagnosticCounterEnum event, CVString& text, bool reset)
{
    return WriteProcmonDiagnosticRecord(printer, event, text, reset);
}

bool WriteProcmonDiagnosticRecord(HANDLE printer, _ProcmonDiagnosticCounterEnum event, CVString& text, bool reset)
{
    const wchar_t* eventName = GetProcmonDiagnosticCounterName(event);
    if (!eventName)
        return false;
    bool stored = false;
    try
    {
        DiagnosticStorage storage(printer);
        const wchar_t* section = RecordSection(event);
        long count = 0;
        if (reset)
            storage->DeleteKeyAndSubkeys(section);
        else
            count = static_cast<long>(storage->GetCountOfSubKeys(section));

        const bool spooler = DriverLoadedContext().IsSpoolerContext();
        const CVString record = CVString::FormatString(L"%s|Context: %s|Time: %s", OnOneLine(text).GetLpcwstr(),
                                                       spooler ? L"Spooler" : L"User", LocalTimeText().GetLpcwstr());
        const CVString key = CVString::FormatString(L"%s_%ld", eventName, count + 1);
        stored = storage->SetStringValue(section, key, record);

        if (const auto marker = OpenMarkerKey())
        {
            CVString trace = CVString::FormatString(L"%s\\%s\\%s=%s", storage.PrinterName().GetLpcwstr(),
                                                    kszMarkerFolder, key.GetLpcwstr(), record.GetLpcwstr());
            VorlaUtilities::MakeStringCompatibleWithFilenameCompatible(trace);
            marker->GetStringValue(trace, trace);
        }
    }
    catch (...)
    {
        // What was stored stays stored.
    }
    return stored;
}
