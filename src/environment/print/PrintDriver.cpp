// The spooler's records of a driver, and the folders that drivers lie in.

#include "environment/print/PrintDriver.h"

#include "environment/print/internal/DriverRecord.h"
#include "environment/print/internal/Enumerate.h"
#include "environment/print/Printer.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr wchar_t kszBuildVersion[] = L"5.528.11.0N 2017.02.22";
constexpr wchar_t kszVersion3Folder[] = L"\\3";
constexpr wchar_t kszDataFolder[] = L"\\Vorla";

template <class Record>
Record CopyOfRecord(const ByteBuffer& buffer)
{
    Record record{};
    if (buffer.size() >= sizeof(record))
        std::memcpy(&record, buffer.data(), sizeof(record));
    return record;
}

CVString AskForDriverDirectoryRoot(const wchar_t* server)
{
    const auto answer = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetPrinterDriverDirectoryW(const_cast<wchar_t*>(server), nullptr, 1, data, size, needed);
    });
    const CVString directory = answer ? answer->AsText() : CVString();
    // Callers load modules from this folder and delete below it, so it must never be a guess.
    if (directory.IsEmpty())
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetPrinterDriverDirectoryRoot");
    return directory + kszVersion3Folder;
}

} // namespace

StaticLibCriticalResource PrintDriver::m_StaticLibCriticalResource;
ThreadSafeGenericCache<CVString, unsigned long long> PrintDriver::m_CapabilityCaches(m_StaticLibCriticalResource,
                                                                                     L"PrinterDriverCapabilityCache",
                                                                                     CacheSettings{});

PrintDriver::PrintDriver() = default;
PrintDriver::~PrintDriver() = default;

void* PrintDriver::GetDriverInfo(HANDLE printer, DWORD level)
{
    if (!Printer::IsValidHandle(printer))
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDriverInfo");
    m_dwInfoLevel = kdwNoLevel;
    m_oInfo.clear();

    bool partlyFilled = false;
    auto record = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        const bool filled = ::GetPrinterDriverW(printer, nullptr, level, data, size, needed);
        partlyFilled = !filled && data && ::GetLastError() == ERROR_INVALID_DATA;
        // The texts lie at the far end of the buffer, whatever size is reported.
        if (data && (filled || partlyFilled))
            *needed = size;
        return filled || partlyFilled;
    });
    if (!record)
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDriverInfo");

    m_oInfo = std::move(record->Bytes());
    m_dwInfoLevel = level;
    if (partlyFilled)
        RepairDriverRecord(m_oInfo, level);
    return GetDriverInfoPtr();
}

void* PrintDriver::GetDriverInfo(const wchar_t* name, DWORD level)
{
    return GetDriverInfo(Printer().CreateHandle(name), level);
}

void* PrintDriver::GetDriverInfoPtr()
{
    return m_oInfo.empty() ? nullptr : m_oInfo.data();
}

DWORD PrintDriver::GetDriverInfoSize() const
{
    return static_cast<DWORD>(m_oInfo.size());
}

DWORD PrintDriver::GetDriverInfoLevel() const
{
    return m_dwInfoLevel;
}

DRIVER_INFO_2W PrintDriver::ReadLevel2(HANDLE printer)
{
    GetDriverInfo(printer, 2);
    return CopyOfRecord<DRIVER_INFO_2W>(m_oInfo);
}

DRIVER_INFO_3W PrintDriver::ReadLevel3(HANDLE printer)
{
    GetDriverInfo(printer, 3);
    return CopyOfRecord<DRIVER_INFO_3W>(m_oInfo);
}

std::vector<CVString> PrintDriver::ReadDependentPaths(HANDLE printer)
{
    const wchar_t* list = ReadLevel3(printer).pDependentFiles;
    std::vector<CVString> paths = win32::BoundedTextList(list, BytesLeftAt(m_oInfo, list));
    std::ranges::for_each(paths, &CVString::MakeLower);
    return paths;
}

CVString PrintDriver::GetDriverName(HANDLE printer)
try
{
    GetDriverInfo(printer, 1);
    return CopyOfRecord<DRIVER_INFO_1W>(m_oInfo).pName;
}
catch (const ExceptionPrintDriverFailure&)
{
    return {};
}

CVString PrintDriver::GetDriverName(const wchar_t* name)
{
    return GetDriverName(Printer().CreateHandle(name));
}

CVString PrintDriver::GetDriverPathFromHandle(HANDLE printer)
{
    const CVString module = ReadLevel3(printer).pDriverPath;
    const int separator = module.ReverseFind(L'\\');
    if (separator < 0)
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDriverPathFromHandle");
    return module.Left(separator);
}

CVString PrintDriver::GetDriverPathFromName(const wchar_t* name)
{
    return GetDriverPathFromHandle(Printer().CreateHandle(name));
}

std::vector<CVString> PrintDriver::GetDriverDependentFiles(HANDLE printer)
try
{
    std::vector<CVString> files = ReadDependentPaths(printer);
    std::ranges::transform(files, files.begin(), VorlaUtilities::getFileNameFromFullPath);
    return files;
}
catch (const ExceptionPrintDriverFailure&)
{
    Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDriverDependentFiles");
}

std::vector<CVString> PrintDriver::GetDriverDependentFiles(const wchar_t* name)
{
    return GetDriverDependentFiles(Printer().CreateHandle(name));
}

CVString PrintDriver::GetDisplayableDriverVersion()
{
    return kszBuildVersion;
}

CVString PrintDriver::GetDisplayableDriverVersion(HANDLE printer)
{
    if (!Printer::IsValidHandle(printer))
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDisplayableDriverVersion");
    return OperatingSystem().GetDisplayableFileVersion(GetDriverFiles(printer, FT_UiPlugIn, {}));
}

CVString PrintDriver::GetDisplayableDriverVersion(const wchar_t* name)
{
    return GetDisplayableDriverVersion(Printer().CreateHandle(name));
}

bool PrintDriver::EnumeratePrinterDrivers(DWORD level, ByteBuffer& out, DWORD* count, const wchar_t* environment)
{
    return EnumerateRecords(out, count, [&](BYTE* data, DWORD size, DWORD* needed, DWORD* found) {
        return ::EnumPrinterDriversW(nullptr, const_cast<wchar_t*>(environment), level, data, size, needed, found);
    });
}

void PrintDriver::BackupDriverStore(HANDLE)
{
    Raise<ExceptionPrintDriverFailure>(L"PrintDriver::BackupDriverStore");
}

void PrintDriver::BackupDriverStore(const wchar_t*)
{
    BackupDriverStore(INVALID_HANDLE_VALUE);
}

void PrintDriver::RestoreDriverStore(HANDLE)
{
    Raise<ExceptionPrintDriverFailure>(L"PrintDriver::RestoreDriverStore");
}

void PrintDriver::RestoreDriverStore(const wchar_t*)
{
    RestoreDriverStore(INVALID_HANDLE_VALUE);
}

CVString PrintDriver::GetPrinterDriverDirectoryRoot(CVString server)
{
    // Nothing is shared, and a slow server must not hold up the threads that ask for capabilities.
    if (!server.IsBlank())
        return AskForDriverDirectoryRoot(server);

    const OwnedStaticLibCriticalResource lock(m_StaticLibCriticalResource);
    static CVString s_csLocalRoot;
    if (s_csLocalRoot.IsEmpty())
        s_csLocalRoot = AskForDriverDirectoryRoot(nullptr);
    return s_csLocalRoot;
}

CVString PrintDriver::GetVorlaDriverDataFilePath(CVString server)
{
    return GetPrinterDriverDirectoryRoot(server) + kszDataFolder;
}

CVString PrintDriver::GetVorlaDriverDataFilePathFromHandle(HANDLE)
{
    return GetVorlaDriverDataFilePath({});
}

CVString PrintDriver::GetVorlaDriverDataFilePathFromName(const wchar_t* name)
{
    return GetVorlaDriverDataFilePathFromHandle(Printer().CreateHandle(name));
}
