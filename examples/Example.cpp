// A small client of the library: installs a scratch printer, keeps its device settings and a cached value, reads both
// back, prints what it found, and removes the printer again.

#include "environment/print/DeviceSettingsManager.h"
#include "environment/print/Printer.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/storage/DataCache.h"

#include <cstdio>
#include <windows.h>
#include <winspool.h>

namespace
{

constexpr DWORD kdwCacheSeed = 0x5EED;
constexpr int knLanguage = 49;

// A driver and a printer of that name, which the spooler keeps until the object ends. The driver's files need not
// exist for the spooler to take it.
class ScratchPrinter
{
public:
    explicit ScratchPrinter(const wchar_t* name) : m_pszName(name)
    {
        DRIVER_INFO_3W driver{.cVersion = 3,
                              .pName = const_cast<wchar_t*>(name),
                              .pDriverPath = const_cast<wchar_t*>(L"render.dll"),
                              .pDataFile = const_cast<wchar_t*>(L"data.ini"),
                              .pConfigFile = const_cast<wchar_t*>(L"config.dll")};
        if (!::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_ALL_FILES))
            return;
        PRINTER_INFO_2W printer{.pPrinterName = const_cast<wchar_t*>(name),
                                .pPortName = const_cast<wchar_t*>(L"FILE:"),
                                .pDriverName = const_cast<wchar_t*>(name),
                                .pPrintProcessor = const_cast<wchar_t*>(L"WinPrint"),
                                .pDatatype = const_cast<wchar_t*>(L"RAW")};
        m_hPrinter = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    }

    ~ScratchPrinter()
    {
        if (m_hPrinter)
        {
            ::DeletePrinter(m_hPrinter);
            ::ClosePrinter(m_hPrinter);
        }
        ::DeletePrinterDriverExW(nullptr, nullptr, const_cast<wchar_t*>(m_pszName), 0, 0);
    }

    HANDLE Handle() const { return m_hPrinter; }

private:
    const wchar_t* m_pszName;
    HANDLE m_hPrinter = nullptr;
};

} // namespace

int main()
{
    const ScratchPrinter scratch(L"Example printer");
    if (!scratch.Handle())
    {
        std::printf("The spooler refused the scratch printer (error %lu).\n", ::GetLastError());
        return 1;
    }

    // Device settings: one setting stored in the printer's data, then read back through a fresh manager.
    Printer printer(scratch.Handle());
    AttributeBytesRawList settings;
    settings.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(DataModelIds::FE_LANGUAGE),
                                              AttributeBytesIntegerValue(knLanguage, true)));
    DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(settings);
    const int language = DeviceSettingsManager(printer).GetIntegerValueFromAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FE_LANGUAGE));
    std::printf("Device setting \"language\": %d\n", language);

    // A cached value in the user's storage for this printer, stamped with the time it was written.
    DataCache cache(scratch.Handle(), CVString(L"Example"), false, kdwCacheSeed, false);
    cache.SetCachedValue(L"Greeting", CVString(L"Hello from the cache"), false);
    FILETIME written{};
    const CVString greeting = cache.GetCachedStringValue(L"Greeting", L"(nothing cached)", &written);
    SYSTEMTIME time{};
    ::FileTimeToSystemTime(&written, &time);
    std::printf("Cached value \"Greeting\": %ls (written %04u-%02u-%02u %02u:%02u UTC)\n", greeting.GetLpcwstr(),
                time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    cache.DeleteCache(L"Greeting", false);

    return language == knLanguage && !cache.DoesCacheExist(L"Greeting", false) ? 0 : 1;
}
