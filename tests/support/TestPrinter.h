#pragma once

// Drivers and printers that are really installed, in an IsolatedSpooler, and removed at the end. A test sees only its
// own, and so do its child processes: hand them Name(). Failures throw.
//
//     const TestPrinter printer({.port = L"FILE:", .driver = {.dependentFiles = {L"q4utilQN.dll"}}});
//     printer.SetText(L"vProdUID", L"KQ07");
//
// CreateDCW works once the driver's data file is there and not empty. A name with a backslash is refused, so a remote,
// hidden or Internet printer needs a stand-in for GetPrinterW. SetDefaultPrinterW writes the isolated registry, but
// GetDefaultPrinterW reads the real one.

#include "support/IsolatedSpooler.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <optional>
#include <vector>
#include <winspool.h>

// The files are bare names. They need not exist; to supply one, write it to TestDriver::PathOf.
struct DriverOptions
{
    CVString name = UniqueName(L"driver");
    CVString driverFile = L"render.dll";
    CVString configFile = L"config.dll";
    CVString dataFile = L"data.ini";
    CVString helpFile;
    std::vector<CVString> dependentFiles;
    // A module that is copied to configFile before a printer is added, usually a FixturePath. The spooler asks its
    // DrvDocumentPropertySheets for the default DEVMODEW, and its DrvDeviceCapabilities for DeviceCapabilitiesW.
    CVString configModule;
};

class TestDriver
{
public:
    explicit TestDriver(const DriverOptions& options = {});
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;
    ~TestDriver();

    const CVString& Name() const { return m_csName; }
    // The driver directory and "\3", which all drivers of the test share.
    CVString Folder() const { return m_oSpooler.DriverFolder(); }
    CVString PathOf(const CVString& relativePath) const { return Folder() + L'\\' + relativePath; }

private:
    IsolatedSpooler m_oSpooler;
    CVString m_csName;
};

struct PrinterOptions
{
    CVString name = UniqueName(L"printer");
    CVString port = L"LPT1:"; // any text
    CVString shareName;
    CVString separatorFile;
    CVString printProcessor = L"WinPrint";
    DWORD attributes = 0;
    DriverOptions driver;
    const TestDriver* sharedDriver = nullptr; // used in place of a driver of its own
};

class TestPrinter
{
public:
    static constexpr wchar_t kszDriverData[] = L"PrinterDriverData";

    explicit TestPrinter(const PrinterOptions& options = {});
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;
    ~TestPrinter();

    const CVString& Name() const { return m_csName; }
    HANDLE Handle() const { return m_hPrinter.Get(); }
    const TestDriver& Driver() const { return m_oDriver; }
    // The printer's key below HKEY_LOCAL_MACHINE. Its values ("Port", "Attributes", "Default DevMode") are what
    // GetPrinterW reports, and its sub-keys are the printer data.
    CVString RegistryPath() const;
    void SetPort(const CVString& port) const;

    // Printer data, without the library in between.
    void SetData(const wchar_t* value, const ByteBuffer& bytes, DWORD type = REG_BINARY,
                 const wchar_t* key = kszDriverData) const;
    void SetText(const wchar_t* value, const CVString& text, const wchar_t* key = kszDriverData) const;
    void SetNumber(const wchar_t* value, DWORD number, const wchar_t* key = kszDriverData) const;
    // Nothing for a missing value.
    std::optional<ByteBuffer> Data(const wchar_t* value, const wchar_t* key = kszDriverData,
                                   DWORD* type = nullptr) const;
    // Returns the Win32 code, so that it can stand in for DeletePrinterDataExW, which Wine lacks.
    DWORD DeleteData(const wchar_t* value, const wchar_t* key = kszDriverData) const;

private:
    std::optional<TestDriver> m_oOwnDriver;
    const TestDriver& m_oDriver;
    CVString m_csName;
    win32::Unique<HANDLE, ::ClosePrinter> m_hPrinter;
};
