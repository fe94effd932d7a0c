#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <map>
#include <vector>
#include <windows.h>
#include <winspool.h>

// One printer of the spooler: a handle, the information last read, and the printer-data value last read or written.
//
// Most operations come in up to three forms: on a given handle, on a printer's name (through a handle that is closed
// again at once), and on the held handle. Unless it says otherwise, an operation reports failure by null, false or the
// empty text, and leaves the reason as the last error. An object belongs to one thread at a time.
class Q4UTIL_API Printer
{
public:
    // The information level while the buffer holds no record, and the data type while it holds no value.
    enum : DWORD
    {
        kdwNone = 0xFFFFFFFF
    };

    // The printer-data key of the forms that take none.
    static constexpr wchar_t kszDriverDataKey[] = L"PrinterDriverData";

    // ---- Handles

    Printer();
    // Borrows the handle.
    explicit Printer(HANDLE printer);
    // Opens the printer; when that fails, the object holds no valid handle.
    Printer(const wchar_t* name, bool allAccess);
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    // Keeps the last error.
    virtual ~Printer();

    // Open a handle, which replaces the held one and is owned. On failure they throw ExceptionPrinterFailure and the
    // object is unchanged. The forms on a handle open its printer anew; it must not be the one that the object owns.
    HANDLE CreateHandle(const wchar_t* name, PRINTER_DEFAULTSW* defaults);
    HANDLE CreateHandle(const wchar_t* name);
    HANDLE CreateHandle(HANDLE other, PRINTER_DEFAULTSW* defaults);
    HANDLE CreateAllAccessHandle(const wchar_t* name);
    HANDLE CreateAllAccessHandle(HANDLE other);
    // With all access where that is granted, else with the default access.
    HANDLE CreateGreatestAccessHandleAllowed(const wchar_t* name);
    // As CreateHandle, but a failure gives INVALID_HANDLE_VALUE.
    HANDLE TryToCreateHandle(const wchar_t* name, PRINTER_DEFAULTSW* defaults);

    // INVALID_HANDLE_VALUE when none is held. With relinquish, closing it is from now on up to the caller.
    HANDLE GetPrinterHandle(bool relinquish = false);
    void SetPrinterHandle(HANDLE printer, bool own);
    // Returns whether the object owned a handle. One that the spooler will not close stays held and owned.
    bool ClosePrinterHandleIfOwned();
    bool IsValidHandle() const;
    static bool IsValidHandle(HANDLE printer);
    // Whether the printer's driver lists this library among its files, and so is of the family. If not, details names
    // printer, driver and product; an invalid handle leaves it alone. A driver that cannot be read is reported.
    static bool TestPrinterHandle(HANDLE printer, CVString& details);

    // ---- Printer information

    // The PRINTER_INFO record of that level. It lasts until this object next reads information, as nearly all of the
    // operations of this section do. Levels 5 and 9 are made from level 2 where the spooler lacks them. When the held
    // printer is an Internet printer, a refused read or write is tried once more as the logged-in user.
    void* GetPrinterInfo(HANDLE printer, DWORD level);
    void* GetPrinterInfo(const wchar_t* name, DWORD level);
    void* GetPrinterInfo(DWORD level);
    // The level of that record; 0 before the first.
    DWORD GetPrinterInfoLevel() const;
    // The record may be the one that GetPrinterInfo returned.
    bool SetPrinterInfo(HANDLE printer, DWORD level, BYTE* info, DWORD command);
    bool SetPrinterInfo(const wchar_t* name, DWORD level, BYTE* info, DWORD command);
    bool SetPrinterInfo(DWORD level, BYTE* info, DWORD command);

    bool GetPrinterName(HANDLE printer, CVString& name);
    bool GetPrinterName(CVString& name);
    bool GetPrintDriverName(HANDLE printer, CVString& name);
    bool GetPrintDriverName(CVString& name);
    bool GetShareName(HANDLE printer, CVString& name);
    bool GetShareName(CVString& name);
    bool GetPrinterNameInStandardFormForUseAsRegKey(CVString& keyName);
    // Empty for a local printer.
    CVString GetServerName(HANDLE printer);
    CVString GetServerName();

    // Whether the printer is shared by another machine.
    bool IsRemotePrinterConnection(HANDLE printer);
    bool IsRemotePrinterConnection(const wchar_t* name);
    bool IsRemotePrinterConnection();
    // Whether the name holds "\\http:" or "\\https:". Leaves a level-4 record with the name in lower case.
    bool IsIppPrinter();
    // Whether this is the name under which the spooler renders for a remote printer on the client.
    static bool IsHiddenGuidPrinter(const wchar_t* name);
    bool IsMSSeparatorPageSelected();

    // A DEVMODEW with its private part; the user's falls back to the system's. Throw ExceptionPrinterFailure when
    // there is none or its sizes are wrong.
    static ByteBuffer GetRawSystemDefaultDevmode(HANDLE printer);
    static ByteBuffer GetRawUserDefaultDevmode(HANDLE printer);
    // The number of trays, 0 on failure. Each name takes 24 units and need not be terminated.
    DWORD GetSupportedTrays(const CVString& printerName, std::vector<unsigned short>& bins, ByteBuffer& binNames);
    // Makes the driver build its capability caches. Without a device name, the handle's printer is meant.
    static void EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(HANDLE printer, const wchar_t* deviceName);

    // Refreshes the directory's entry, if the printer has one. Only for the spooler and for administrators.
    bool RepublishInformation(HANDLE printer);
    bool RepublishInformation(const wchar_t* name);
    bool RepublishInformation();
    // Whether the printer can be opened once more, with the default access.
    bool TestWritePermissionToPrinterDataFolder(HANDLE printer);
    bool TestWritePermissionToPrinterDataFolder();

    // ---- The port, which the process remembers by printer name until it is told of a change

    bool GetPrinterPort(HANDLE printer, CVString& port);
    bool GetPrinterPort(CVString& port);
    bool UpdatePortCacheAsPortChanged(HANDLE printer);
    bool UpdatePortCacheAsPortChanged();

    // ---- Enumeration. The records point into their own buffer, so a copy of it is of no use.

    static bool EnumeratePrinters(DWORD flags, DWORD level, ByteBuffer& out, DWORD* count);
    // The number of PRINTER_INFO_2W records.
    static int EnumLocalPrinters(ByteBuffer& out);
    // The number of PRINTER_INFO_4W records.
    static int EnumLocalAndNetworkPrinters(ByteBuffer& out);
    // Whether several local printers use the driver of exactly that name.
    static bool IsPrintDriverInstalledMultipleTimes(const CVString& driverName);

    // ---- The identity that the installer stored in the held printer's data

    // Three or four characters, or empty.
    CVString GetPrinterProductUniqueIdFromIniFile() const;
    // Whether this is the mobile edition of the driver.
    bool IsVorlaPeregrixDriver() const;
    // Two or more characters, or empty.
    CVString GetPrinterModelIdFromIniFile() const;
    // 1 unless another is stored.
    DWORD GetPrinterModelVersion() const;

    // ---- The mandatory wrappers: every module's only road to printer data
    //
    // They behave as the spooler's calls of those names, return a Win32 code and throw nothing. For a mirrored printer
    // they also keep a copy in HKEY_LOCAL_MACHINE, which answers for a value, or a key's values, that the spooler
    // lacks.

    static DWORD GetPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD* type,
                                                  BYTE* data, DWORD size, DWORD* needed);
    static DWORD SetPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type,
                                                  const BYTE* data, DWORD size);
    // A listing from the mirror is packed without alignment, and leaves needed 0 when it succeeds.
    static DWORD EnumPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, BYTE* buffer, DWORD size,
                                                   DWORD* needed, DWORD* count);
    static DWORD DeletePrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value);

    // The mirror's key below HKEY_LOCAL_MACHINE.
    static CVString GetRegPathForMirroredPrinterData(HANDLE printer);
    static bool IsPrinterDataMirrored(const CVString& mirrorPath);
    // Returns whether the printer is mirrored afterwards, which "PreventInitOfMirroring" in its mirror can forbid.
    static bool SetFlagToEnablePrinterDriverDataMirroring(HANDLE printer, bool enable);

    // ---- Printer data through the object's buffer, by way of the wrappers

    // The value's bytes, without an added terminator, which last until this object next reads, writes or deletes data.
    // A value of no bytes reads as null.
    void* Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* key, const wchar_t* value);
    void* Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* name, const wchar_t* key, const wchar_t* value);
    void* Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* key, const wchar_t* value);
    void* Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* value);
    void* Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* name, const wchar_t* value);
    void* Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* value);
    bool Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* value, ByteBuffer& out);
    bool Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* value, ByteBuffer& out);
    // The value as text; the buffer is left with a terminator appended.
    CVString GetPrinterDataString(const wchar_t* key, const wchar_t* value);

    // What the buffer holds; the pointer is null while it is empty.
    void* GetPrinterDataPtr();
    DWORD GetPrinterDataSize() const;
    DWORD GetPrinterDataType() const;

    // Leave the value in the buffer. The data may lie in the buffer itself.
    bool Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* name, const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* key, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* name, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool Corvalt_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* value, DWORD type, const void* data, DWORD size);
    // Store a REG_SZ, and leave the buffer alone.
    bool SetPrinterDataString(HANDLE printer, const wchar_t* value, const CVString& text);
    bool SetPrinterDataString(const wchar_t* value, const CVString& text);
    // Stores four zero bytes, and empties the buffer.
    bool ZeroOutPrinterData(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type);

    // Empty the buffer.
    bool Corvalt_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* key, const wchar_t* value);
    bool Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const wchar_t* value);
    bool Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* name, const wchar_t* value);
    bool Corvalt_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        const wchar_t* value);

    // The names of a key's values.
    void Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE printer, const CVString& key, std::vector<CVString>& names);
    void Corvalt_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const CVString& key, std::vector<CVString>& names);
    // The names of a key's sub-keys in the spooler; the mirror is not asked.
    void EnumPrinterKeyW(HANDLE printer, const CVString& key, std::vector<CVString>& subKeys);

    // ---- Framed values: the payload's CRC-32, little-endian, then the payload

    bool SetCrc32PrinterData(HANDLE printer, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool SetCrc32PrinterData(const wchar_t* name, const wchar_t* value, DWORD type, const void* data, DWORD size);
    bool SetCrc32PrinterData(const wchar_t* value, DWORD type, const void* data, DWORD size);
    // The payload, in the buffer. A wrong CRC gives null and empties the buffer.
    void* GetCrc32PrinterData(HANDLE printer, const wchar_t* value);
    void* GetCrc32PrinterData(const wchar_t* name, const wchar_t* value);
    void* GetCrc32PrinterData(const wchar_t* value);
    void* GetCrc32PrinterDataPtr();
    DWORD GetCrc32PrinterDataSize() const;

    // ---- Flags that tell the modules which keep merged device modes and print-ticket provider data to rebuild them

    // Marks the merged device modes in memory as stale, in the held printer's low-rights storage. False when the
    // flag could not be stored.
    bool Invalidate1stLevelDevmodeCache();
    // Marks both levels of merged device modes stale and, only when that was stored, the print-ticket provider
    // caches too.
    bool InvalidateAllDevmodeAndPrintTicketProviderCaches();

protected:
    // Reads a value into the buffer, starting with its present size; gives up on a value that is still growing after
    // six calls. The buffer ends with the size last reported. Returns the last call's code.
    DWORD CallGetPrinterDataExWithRetries(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD* type,
                                          ByteBuffer& buffer);

private:
    // GetPrinterInfo and SetPrinterInfo at the level that belongs to the record, and one text of such a record.
    template <class Record>
    Record* ReadInfo(HANDLE printer);
    template <class Record>
    bool WriteInfo(HANDLE printer, Record& info);
    template <class Record>
    bool ReadInfoText(HANDLE printer, wchar_t* Record::*field, CVString& text);

    void* FetchInfo(HANDLE printer, DWORD level, DWORD size);
    void* ConvertInfoFromLevel2(HANDLE printer, DWORD level);
    // The caller holds the port cache's lock.
    CVString ReadAndCachePort(HANDLE printer, const CVString& name);

    // Any argument may point into the data buffer, which therefore changes last.
    void* ReadData(HANDLE printer, const wchar_t* key, const wchar_t* value);
    bool WriteData(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type, ByteBuffer data);
    bool DeleteData(HANDLE printer, const wchar_t* key, const wchar_t* value);
    static std::vector<CVString> ListData(HANDLE printer, const wchar_t* key);
    void ClearPrinterData();

    static std::map<CVString, CVString> m_PortCaches;
    static CriticalResource m_scPortCachesResource;

    HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
    bool m_bOwnsHandle = false;
    DWORD m_dwInfoLevel = 0;
    ByteBuffer m_oInfo;
    bool m_bRetryingGetInfo = false;
    bool m_bRetryingSetInfo = false;
    DWORD m_dwDataType = kdwNone;
    ByteBuffer m_oData;
};
