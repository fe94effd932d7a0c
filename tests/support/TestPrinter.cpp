#include "support/TestPrinter.h"

#include "support/Files.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <stdexcept>
#include <string>

namespace
{

constexpr DWORD kdwDriverVersion = 3;
constexpr wchar_t kszDevices[] = L"devices";

void Require(DWORD code, const char* call)
{
    if (code != ERROR_SUCCESS)
        throw std::runtime_error(std::string(call) + " failed: error " + std::to_string(code));
}

void RequireTrue(bool succeeded, const char* call)
{
    if (!succeeded)
        Require(::GetLastError() ? ::GetLastError() : ERROR_GEN_FAILURE, call);
}

wchar_t* Field(const CVString& text)
{
    return text.IsEmpty() ? nullptr : text.GetLpwstrForReadingOnly();
}

// Every program of the prefix rewrites the one win.ini, and two that do it at once lose one of the entries: so the
// tests take turns.
void SetDevicesEntry(const CVString& printer, const wchar_t* entry)
{
    const win32::UniqueHandle turn(::CreateMutexW(nullptr, FALSE, L"q4-test-win.ini"));
    ::WaitForSingleObject(turn.Get(), INFINITE);
    ::WriteProfileStringW(kszDevices, printer, entry);
    ::ReleaseMutex(turn.Get());
}

} // namespace

TestDriver::TestDriver(const DriverOptions& options) : m_csName(options.name)
{
    ByteBuffer dependentFiles;
    for (const CVString& file : options.dependentFiles)
        dependentFiles.append(file).appendNullChar();
    dependentFiles.appendNullChar().appendNullChar();

    DRIVER_INFO_3W info{.cVersion = kdwDriverVersion,
                        .pName = Field(options.name),
                        .pDriverPath = Field(options.driverFile),
                        .pDataFile = Field(options.dataFile),
                        .pConfigFile = Field(options.configFile),
                        .pHelpFile = Field(options.helpFile),
                        .pDependentFiles = reinterpret_cast<wchar_t*>(dependentFiles.data())};
    RequireTrue(::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_ALL_FILES),
                "AddPrinterDriverExW");
    if (!options.configModule.IsEmpty())
        CopyTo(options.configModule, PathOf(options.configFile));
}

TestDriver::~TestDriver()
{
    ::DeletePrinterDriverExW(nullptr, nullptr, Field(m_csName), 0, 0);
}

TestPrinter::TestPrinter(const PrinterOptions& options)
    : m_oDriver(options.sharedDriver ? *options.sharedDriver : m_oOwnDriver.emplace(options.driver)),
      m_csName(options.name)
{
    wchar_t dataType[] = L"RAW";
    PRINTER_INFO_2W info{.pPrinterName = Field(options.name),
                         .pShareName = Field(options.shareName),
                         .pPortName = Field(options.port),
                         .pDriverName = Field(m_oDriver.Name()),
                         .pSepFile = Field(options.separatorFile),
                         .pPrintProcessor = Field(options.printProcessor),
                         .pDatatype = dataType,
                         .Attributes = options.attributes};
    m_hPrinter.Reset(::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
    RequireTrue(static_cast<bool>(m_hPrinter), "AddPrinterW");
    // CreateDCW looks for the printer in this section, which does not follow an isolated registry.
    SetDevicesEntry(m_csName, L"wineps.drv," + options.port);
}

TestPrinter::~TestPrinter()
{
    SetDevicesEntry(m_csName, nullptr);
    ::DeletePrinter(Handle());
}

CVString TestPrinter::RegistryPath() const
{
    return L"System\\CurrentControlSet\\Control\\Print\\Printers\\" + m_csName;
}

void TestPrinter::SetPort(const CVString& port) const
{
    Require(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, RegistryPath(), L"Port", REG_SZ, port.GetLpcwstr(),
                              (port.GetLength() + 1) * sizeof(wchar_t)),
            "RegSetKeyValueW");
}

void TestPrinter::SetData(const wchar_t* value, const ByteBuffer& bytes, DWORD type, const wchar_t* key) const
{
    Require(::SetPrinterDataExW(Handle(), key, value, type, const_cast<BYTE*>(bytes.data()), bytes.size()),
            "SetPrinterDataExW");
}

void TestPrinter::SetText(const wchar_t* value, const CVString& text, const wchar_t* key) const
{
    SetData(value, ByteBuffer(text).appendNullChar(), REG_SZ, key);
}

void TestPrinter::SetNumber(const wchar_t* value, DWORD number, const wchar_t* key) const
{
    SetData(value, {reinterpret_cast<const BYTE*>(&number), sizeof(number)}, REG_DWORD, key);
}

std::optional<ByteBuffer> TestPrinter::Data(const wchar_t* value, const wchar_t* key, DWORD* type) const
{
    const auto fetched = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        // Without a buffer, Wine asks for more room even for a value of no bytes.
        BYTE none = 0;
        return ::GetPrinterDataExW(Handle(), key, value, type, data ? data : &none, size, needed) == ERROR_SUCCESS;
    });
    return fetched ? std::optional(fetched->Bytes()) : std::nullopt;
}

DWORD TestPrinter::DeleteData(const wchar_t* value, const wchar_t* key) const
{
    return ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RegistryPath() + L'\\' + key, value);
}
