#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/storage/UTF8Ini.h"

#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

class Printer;

// Storage in the file system that the current user's processes may write at any integrity level, optionally per
// printer:
//
//   storage folder   <user's low-integrity folder>[\<printer as a file name>]\<folder>
//   data folder      <storage folder>[\<sub folder>]
//   INI file         <data folder>\<file name, else sub folder, else printer><extension, else ".data">
//   blob file        <data folder>[\<sub folder of the call>]\<name><extension of the call>
//
// Typed values live in sections and keys of the INI file (section "Data" when none is given); blobs in files of
// their own, plain, compressed within a CRC frame, or scrambled within one.
//
// Whether the disk may be written is probed once per process, by the first object, and every object follows that
// answer, unless the probe was only kept from its folders by another holding them for a moment: then that object is
// read-only, and the next one probes again. A read-only object refuses every write and deletion of values and files.
// Nothing throws: readers give the caller's default, writers false. Destruction removes the INI file and the data
// folder when nothing is left in them; an INI file that cannot be read then is kept.
// An object is used by one thread at a time. The objects of every process of the machine take turns on an INI file
// and on a blob: each read, write, listing and deletion of one, and the destructor's check and removal together, waits
// at most a few seconds for its turn, since any user may hold it up, and then goes on.
class Q4UTIL_API LowRightsStorage
{
public:
    enum _StatusCheckEnum : int
    {
        SCE_NOT_PROBED = 0,
        SCE_READ_ONLY = 1,
        SCE_WRITABLE = 2,
    };

    // The printer's name is the one given, else the handle's. The HKEY is not used.
    LowRightsStorage(HANDLE printer, const wchar_t* printerName, const wchar_t* folder, const wchar_t* subFolder,
                     const wchar_t* extension, HKEY unused);
    LowRightsStorage(HANDLE printer, const wchar_t* printerName, const wchar_t* folder, const wchar_t* fileName,
                     const wchar_t* subFolder, const wchar_t* extension, HKEY unused);
    // Not per printer; the printer only names the INI file when there is neither file name nor sub folder.
    LowRightsStorage(HANDLE printer, const wchar_t* folder, const wchar_t* subFolder, const wchar_t* extension,
                     HKEY unused);
    LowRightsStorage(const wchar_t* printerName, const wchar_t* folder, const wchar_t* subFolder,
                     const wchar_t* extension, HKEY unused);
    LowRightsStorage(const LowRightsStorage& other);
    LowRightsStorage& operator=(const LowRightsStorage& other);
    ~LowRightsStorage();

    void Dump() const;

    // ---- Typed values. A value, key or section with a line break is refused, and so is a write without a key.

    bool GetBooleanValue(const wchar_t* section, const wchar_t* key, bool defaultValue);
    long GetLongValue(const wchar_t* section, const wchar_t* key, long defaultValue);
    // Stored as the 16 hexadecimal digits of its little-endian bytes.
    long long GetLong64Value(const wchar_t* section, const wchar_t* key, long long defaultValue);
    // At most 259 characters; an empty text gives the default.
    CVString GetStringValue(const wchar_t* section, const wchar_t* key, const CVString& defaultValue);
    // The key holds the bytes, the key with "Size" appended their count.
    ByteBuffer GetBytesValue(const wchar_t* section, const wchar_t* key, const ByteBuffer& defaultValue);

    bool SetBooleanValue(const wchar_t* section, const wchar_t* key, bool value);
    bool SetLongValue(const wchar_t* section, const wchar_t* key, long value);
    bool SetLong64Value(const wchar_t* section, const wchar_t* key, long long value);
    bool SetStringValue(const wchar_t* section, const wchar_t* key, const CVString& value);
    // False for no bytes, after storing the count 0.
    bool SetBytesValue(const wchar_t* section, const wchar_t* key, const ByteBuffer& value);

    // True when there is no INI file. Deleting the last key of a section deletes the section.
    bool DeleteValue(const wchar_t* section, const wchar_t* key);
    bool DeleteKey(const wchar_t* section);
    // Also deletes the sections that the section's keys name; false when those keys cannot be listed.
    bool DeleteKeyAndSubkeys(const wchar_t* section);

    // Append the section names, or a section's key names; true when names is then not empty.
    bool EnumKeyNames(std::vector<CVString>& names);
    // Of the INI file of that name in the storage folder.
    bool EnumKeyNames(const wchar_t* fileName, std::vector<CVString>& names);
    unsigned long GetCountOfKeys();
    bool EnumSubKeyNames(const wchar_t* section, std::vector<CVString>& names);
    unsigned long GetCountOfSubKeys(const wchar_t* section);

    // ---- Blobs. A limit of 0 is none.

    ByteBuffer GetLowRightsDataValuesFromFile(const wchar_t* name, const ByteBuffer& defaultValue, bool compressed,
                                              unsigned long maxSize, const wchar_t* subFolder,
                                              const wchar_t* extension);
    ByteBuffer GetLowRightsDataValues(const wchar_t* name, const ByteBuffer& defaultValue, bool compressed,
                                      unsigned long maxSize, const wchar_t* subFolder, const wchar_t* extension);
    // Exactly count bytes from offset; the share mode is CreateFileW's.
    ByteBuffer GetLowRightsDataValuesFromFile(const wchar_t* name, unsigned long shareMode, unsigned long offset,
                                              unsigned long count, const ByteBuffer& defaultValue,
                                              const wchar_t* subFolder, const wchar_t* extension);
    // Scrambled within a CRC frame.
    ByteBuffer GetEncryptedLowRightsDataValuesFromFile(const wchar_t* name, const ByteBuffer& defaultValue,
                                                       unsigned long maxSize, const wchar_t* subFolder,
                                                       const wchar_t* extension);

    bool SetLowRightsDataValuesToFile(const wchar_t* name, const ByteBuffer& bytes, bool compressed,
                                      const wchar_t* subFolder, const wchar_t* extension);
    bool SetLowRightsDataValues(const wchar_t* name, const ByteBuffer& bytes, bool compressed, const wchar_t* subFolder,
                                const wchar_t* extension);
    // The first count bytes go to offset, the rest of the file stays; false when bytes has fewer.
    bool SetLowRightsDataValuesToFile(const wchar_t* name, unsigned long shareMode, unsigned long offset,
                                      unsigned long count, const ByteBuffer& bytes, const wchar_t* subFolder,
                                      const wchar_t* extension);
    bool SetEncryptedLowRightsDataValuesToFile(const wchar_t* name, ByteBuffer& bytes, const wchar_t* subFolder,
                                               const wchar_t* extension);

    // Whether the file of that name, extension included, is in the data folder. The first argument is not used.
    bool DoesLowRightsDataExist(const wchar_t* unused, const wchar_t* fileName);
    // The file name with the extension appended; true when it existed and is deleted. The second is not used.
    bool DeleteLowRightsData(const wchar_t* name, const wchar_t* unused, const wchar_t* extension);
    // The INI file.
    bool DeleteLowRightsData();
    // The same, but true also when read-only or failing.
    bool DeleteLowRightsStorage();
    // The storage folder or the data folder; without recursive, only when it holds no file. Also when read-only.
    bool DeleteLowRightsStorageFolder(bool storageFolder, bool recursive);
    // The data folder, with "\" and the name when there is one.
    CVString GetStoragePath(const wchar_t* name) const;
    CVString GetPrinterNameForRegAndFile() const;

    // ---- State. True also when the answer cannot be had.

    bool IsDiskReadOnly();
    bool IsReadOnly();
    // Always true: no operation of an object writes to the registry.
    bool IsRegistryReadOnly();

    // ---- Printers

    // Base and part joined by a backslash, unless the part begins with '.' or the base is empty or ends with one.
    static CVString MakeStoragePath(const wchar_t* base, const wchar_t* part);
    // Mark the printer as one whose driver keeps its data here, by its "VLRSVersion" printer data.
    static void SetLowRightsDriverFlag(HANDLE printer);
    static void SetLowRightsDriverFlag(Printer& printer);
    static bool IsLowRightsDriver(CVString& printerName);
    // Copy the printer's folder of printer ports from the spooler's area to the current user's, unless the user has
    // one already. The copy is filled beside and then put in place whole: a reader finds all of it or none.
    static bool CopyLowRightsStoragePrinterDataFromSystemUser(HANDLE printer);
    // Delete the printer's keys below the current user's and the spooler's low-integrity keys, as the spooler itself.
    static bool CleanUpLowAreaFromHKLM(HANDLE printer);

private:
    void InitializeObject(HANDLE printer, bool perPrinter, const wchar_t* printerName, const wchar_t* folder,
                          const wchar_t* fileName, const wchar_t* subFolder, const wchar_t* extension);
    bool DeleteLowRightsStorageSpecifiedFolder(const CVString& folder, bool recursive);
    // Runs write while the INI file and its folders are held and checked: folders and file are made when missing if
    // create is set. False, without write, when read-only or when any of them is a link, or the file has another
    // name; without create, true when there is no file.
    bool WriteIniFile(bool create, const std::function<bool()>& write);
    // Deletes the INI file when it holds nothing but blanks and the headers of sections without keys; true when it is
    // deleted. It is held once, with the right to delete it, then read and deleted through that one handle, so that the
    // file found without keys is the one that goes. A file that cannot be held or read is kept: it may hold keys.
    bool DeleteIniFileWithoutKeys();
    CVString BlobPath(const wchar_t* name, const wchar_t* subFolder, const wchar_t* extension) const;

    CVString m_csPrinterNameForRegAndFile;
    CVString m_csStorageFolder;
    CVString m_csDataFolder;
    UTF8Ini m_oIniFile;
    CVString m_csIniFilePath;
    bool m_bDiskReadOnly = true;
    bool m_bRegistryReadOnly = true;
    // Keeps the shared folders above the storage's held for the process while the object lives, so that each call
    // goes on from them.
    std::shared_ptr<const void> m_pSharedFoldersKept;

    static _StatusCheckEnum m_eDiskStatusCheck;
    static _StatusCheckEnum m_eRegistryStatusCheck;
    static CriticalResource m_CriticalStaticResource;
};
