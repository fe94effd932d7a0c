#pragma once

#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "environment/product/MappingData.h"
#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

struct PDLCommandEntry;

// What the driver knows about the device model behind one printer: which of the package's models it is, that model's
// record, and the data files, flags and printer-language commands that follow from it.
//
// Model records are kept for the whole process, by printer name, and shared by every object of that printer. An
// object without a valid printer handle is transient and works on the records kept under "Transient". One lock,
// re-entrant and process-wide, guards those records and each object's identity; an object is otherwise used by one
// thread at a time. Lookups that find nothing answer with their result for an absent key and throw nothing, unless an
// operation says otherwise.
class Q4UTIL_API ProductData
{
public:
    // How the model argument of Initialize is read. Stored with callers' settings: the numbers cannot change.
    enum _ModelType : std::int32_t
    {
        MT_PRODUCT_UNIQUE_ID = 0,  // the product unique id itself; no lookup
        MT_MODEL_NAME = 1,         // a model name, with fallbacks
        MT_SYS_OBJECT_ID = 2,      // an SNMP sysObjectId, with fallbacks by model name
        MT_NONE = 3,               // nothing is identified
        MT_STORED_MODEL_ID = 4,    // the printer's stored model id (the fallback, for a transient object)
        MT_STORED_PRODUCT_ID = 5,  // the printer's stored product unique id; no lookup
        MT_MODEL_NAME_ONLY = 6,    // a model name, no fallback
        MT_SYS_OBJECT_ID_ONLY = 7, // an SNMP sysObjectId, no fallback
        MT_USB_PRODUCT_ID = 8,     // the record's "USB_PRODUCT_ID"
    };

    // The record keys that other modules ask for by number. "Path" types name data files (GetPath), the others
    // values (GetInfo); the model name and the product unique id are values that every object has.
    enum InfoType : std::int32_t
    {
        IT_AUTO = 0, // path
        IT_CONTROLLER_FAMILY = 1,
        IT_CONTROLLER_FAMILY_ALT = 2,
        IT_HLK = 3, // path
        IT_MODEL_NAME = 4,
        IT_PDL = 5,     // path: the PDL command file
        IT_PMM = 6,     // path
        IT_FAMPATH = 7, // path and value
        IT_PRODUCT_UNIQUE_ID = 8,
        IT_PSCOUT = 9, // path
        IT_VCAP = 10,  // path
        IT_COMPANY_NAME = 11,
        IT_SEF_PRODUCT = 12,
        IT_PLATFORM_VERSION = 13,
        IT_COLOR_CAPABLE = 14,
        IT_RATED_SPEED = 15,
        IT_MARG = 16, // path
        IT_PRINTER_LANG = 17,
        IT_TONER_TYPE = 18,
        IT_PRODUCT_NAME = 19,
        IT_PCL6_LANG_LEVEL_LOW = 20,
        IT_PCL6_LANG_LEVEL_HIGH = 21,
        IT_ALLOW_COLOR_CHANGE_ON_DOC = 22,
        IT_UNUSED = 23,    // names no key
        IT_HALFTONES = 24, // path
        IT_ALLOW_MEDIA_TYPE_IN_TRAYS = 25,
        IT_XML_CONSTRAINT = 26, // path
        IT_USES_PARTNER_API = 27,
        IT_VCPT_SUPPORT = 28,
        IT_FDB = 29, // path
        IT_CUSTOM_HALFTONING = 30,
        IT_ACCOUNTING_PROMPTS = 31,
        IT_DEVICE_FONTS = 32,
        IT_SMART_USB = 33,
        IT_LAN_FAX = 34,
        IT_PCL4MM_MARGINS = 35,
        IT_CLOUD_PRINTING = 36,
        IT_DEVICE_ADDRESS_BOOK = 37,
        IT_VCPT_PARTIAL_SUPPORT = 38,
        IT_SUPPORTS_PRODUCTION_FINISHER = 39,
        IT_SUPPORTS_JOB_TRACKER_TROUBLESHOOTING = 40,
        IT_MODEL_REQ_DRV_COLLATE = 41,
        IT_PCL5_VCPT_CMD_REORDER = 42,
        IT_HIDE_ACCOUNT_TYPE = 43,
        IT_LEF_ONLY_TWO_STAPLE = 44,
        IT_SHOW_WARNING_DIALOG = 45,
        IT_HIDE_GROUP_ACCOUNT = 46,
        IT_DRIVER_COLLATION = 47,
    };

    // The language of a PDL instruction, from its PDL element.
    enum PdlType : std::int32_t
    {
        PDL_PCL = 0, // also "PJL"
        PDL_PCL5 = 1,
        PDL_PCL6 = 2,
        PDL_PS = 3,
        PDL_OTHER = 5,
    };

    // How fully a model takes the print-job attributes of the VCPT interface.
    enum PrintVcptAttributesEnum : std::int32_t
    {
        PVA_FULL_SUPPORT = 1,
        PVA_INSERTS_EXCEPTIONS = 2,
        PVA_COVERS_INSERTS_EXCEPTIONS = 3,
        PVA_COVERS_INSERTS_EXCEPTIONS_JOBORDERCOUNT = 4,
        PVA_INSERTS_EXCEPTIONS_JOBORDERCOUNT = 5,
        PVA_COVERS_INSERTS_EXCEPTIONS_CAC = 6,
        PVA_NONE = 7,
    };

    // One ampersand command of PDL instructions, such as "&esc;", and how its bytes are made.
    struct AMPCMD
    {
        enum Kind : std::int32_t
        {
            K_NUMBER = 0,        // a number: its low byte, then the rest shifted down 8 bits, until it is 0
            K_BYTE = 1,          // the low byte of the value
            K_WORD = 2,          // the low 16 bits, little-endian
            K_DWORD = 3,         // the 32 bits, little-endian
            K_ORIGIN = 4,        // the position block's origin x and y, 16 bits each
            K_PHYSICAL_AREA = 5, // the position block's physical area x and y, 16 bits each
        };
        static constexpr int knNameLength = 32;

        wchar_t name[knNameLength]; // from '&' to ';', zero-terminated
        std::int32_t value;
        bool takesNumber; // "&amp;#27" writes the number 27
        std::int32_t kind;
    };

    // Written by no one and read by no one here; other modules link to it.
    static const bool bDefaultValueFalse;

    // ---- The object and the identification of its model

    // No printer, not initialised; nothing is looked up.
    ProductData();
    // Then Initialize, whose result is not kept: ask IsValidated.
    ProductData(HANDLE printer, CVString model, _ModelType type, CVString fallback);
    // CopyFromAnother(other, false, false).
    ProductData(const ProductData& other);
    // Never closes a handle that it does not own.
    virtual ~ProductData();

    // Identifies the model behind the printer, which stays the caller's. Starts over each time: the former model,
    // product key and cached PDL data are dropped first. False, with the object unvalidated, when the printer has
    // no stored product unique id (unless the object is transient) or no record matches. An ExceptionPrinterFailure
    // while the records are searched gives false; other exceptions pass.
    bool Initialize(HANDLE printer, CVString model, _ModelType type, CVString fallback);
    // Adopt the first of the printer's records that matches, loading them from "VProductData" when this process has
    // none yet. They do not clear an earlier validation. An empty USB id matches nothing.
    bool ValidateModelInfo(CVString& text, bool byModelName);
    bool ValidateUsbProductId(CVString& usbId);

    // Takes other's identity and DCP map, and other's printer: the same handle, or with reopenHandle a handle of its
    // own to the same printer (the greatest access allowed, or the default). The cached PDL data is dropped; the last
    // information key stays. A copy from itself changes nothing. Opening a handle may throw ExceptionPrinterFailure.
    void CopyFromAnother(const ProductData& other, bool reopenHandle, bool greatestAccess);
    ProductData& operator=(const ProductData& other);

    // INVALID_HANDLE_VALUE when none is held.
    HANDLE GetAssociatedPrinterHandle() const;
    bool IsInitialized() const { return m_bInitialized; }
    bool IsValidated() const { return m_bValidated; }
    // As Initialize found it: true for a transient object and a printer that is not another machine's.
    bool GetIsPrinterLocal() const { return m_bPrinterIsLocal; }
    // Asks the spooler anew.
    bool IsPrinterLocalPrinter() const;
    // Empty when it cannot be read.
    CVString GetPrinterName() const;
    // Empty for a printer of this machine.
    CVString GetServerName() const;
    // The current record's; empty before a model is identified.
    CVString GetModelName() const;
    CVString GetPrinterProductUniqueId() const;
    static bool AllowMonochromeDevmode() { return true; }

    // ---- Map files and the printer-data value "VProductData"

    // Walks a DCP folder (blank: the versioned public DCP folder), records the content version of every sub-folder
    // in this object's DCP map and adds the records of every map file to the printer's; with writeToPrinter, then
    // stores the printer's records in "VProductData". A folder that cannot be listed adds nothing. Writing may throw
    // ExceptionPrinterFailure when the printer cannot be opened; records too long for the value leave the value as it
    // was. Links inside the folder are not followed.
    void UpdateRegistryMappings(CVString folder, bool writeToPrinter);
    // Loads the printer's records from "VProductData" when this process has none, or always with force. The value is
    // read once the product cabinet has been unpacked on this machine. Without the value a printer of this machine
    // has its product cabinet unpacked, which gives the records (and, in the spooler, the value); otherwise the
    // records stay as they were. What the unpack throws passes. A value that does not uncompress, or ends early, throws
    // (ExceptionNotEnoughBytesForDesiredDataType for a short block) and leaves the printer without records.
    void UpdateCachedMapData(bool force);
    // The content of folder\DCPVersion.txt, not trimmed; "" when it is missing.
    static CVString GetDCPContentVersionFromPath(CVString& folder);
    // The same for a sub-folder of the versioned public DCP folder; "" for one that would leave it.
    CVString GetDCPContentVersion(CVString& subFolder) const;
    // Sub-folder name to content version, "5.528.11.1" where a folder tells none.
    std::map<CVString, CVString> GetDCPMap() const;

    // ---- Folders of the product data

    // The folder into which the product cabinet is unpacked, with "\V5.0" when versioned. For a printer's object:
    // <driver data folder>\Product Data\Public\DCPs\<product key>.
    CVString GetPublicDCPFolderPath(bool versioned) const;
    // The model's folder in the versioned public DCP folder; "" when the product unique id would leave it.
    CVString GetPrinterModelProductDataFolder() const;
    // <the user's roaming application data>\Vorla\<product key>.
    CVString GetVorlaAppDataFolderPath() const;
    // Whether the versioned public DCP folder exists.
    bool HasProductCabBeenExtracted() const;
    static bool HasProductCabBeenExtracted(HANDLE printer);

    // ---- Unpacking the product package. Each holds the lock; exceptions of the driver, the printer and the
    // cabinet pass to the caller.

    // Why a caller unpacks. These force the write of "VProductData"; kReasonReplaceFileValues also removes the
    // older per-file values. The library itself passes kReasonNone.
    static constexpr int kReasonNone = 0;
    static constexpr int kReasonInitialize = 3;
    static constexpr int kReasonReplaceFileValues = 10500;
    static constexpr int kReasonRefresh = 10504;

    // Unpacks a cabinet (empty: the driver's product cabinet) into a folder (empty: the unversioned public DCP
    // folder), then the cabinets nested in it, moves a PostScript driver's colour profiles to the system's colour
    // folder and makes the folder's records the printer's, in place of those it had when the folder has any. The
    // records are stored in "VProductData" when a cabinet is named, the reason forces it, or the spooler unpacks for
    // a printer of this machine. False for a printer that is not of the family (before anything is done unless a
    // cabinet is named), and when a cabinet could not be unpacked; the later steps run all the same. The bool is not
    // used.
    bool UnpackProductCabFile(int reason, CVString cabinet, CVString destination, bool unused);
    // Makes the object transient for good and the folder the one of every transient object in the process, then
    // unpacks the cabinet there and adds the records of its "V5.0" folder. Nested cabinets stay as they are; nothing
    // is stored. False when the cabinet could not be unpacked.
    bool UnpackProductCabFile(CVString cabinet, CVString destination);
    // The driver's DTD cabinet into <driver data folder>\DTDs, its JAR cabinet into the driver's folder. True when
    // the driver has none; false when it could not be unpacked. The int is not used.
    bool UnpackDtdCabFile(int unused);
    bool UnpackJarCabFile(int unused);

    // ---- Copies to and from a print server's "print$" share. server is "\\name". They throw nothing: any failure
    // gives false or "".

    // The model's folder from the server into this machine's, made first. The server's folder of another
    // architecture serves when that of this one is missing.
    bool CopyDCPContentFromPrintServer(CVString& server);
    // The server's versioned public DCP folder, of another architecture when that of this one is missing.
    CVString GetDCPServerRootPath(CVString& server);
    // What is inside from into to, which is made first. False when either is empty.
    bool CopyDCPContentFromServerPath(CVString& from, CVString& to);
    // The sub-folder of the versioned public DCP folder into the same place of every architecture folder that the
    // server's share has. True when there was at least one and every copy worked. A sub-folder that would leave the
    // folder gives false.
    bool PushDCPContentToPrintServer(CVString& server, CVString& subFolder);

    // ---- Information keys and capability flags of the identified model

    // The full path of the model's data file of that key, in the versioned public DCP folder. False without a
    // product key, for a type that names no file, for a missing key and for a value that would leave the folder (a
    // ".." component, a ':' or a leading separator).
    bool GetPath(InfoType type, CVString& path);
    bool GetPath(CVString key, CVString& path);
    // The value of a value type; false, and value empty, when the key is missing; false, value untouched, for a type
    // that names no value.
    bool GetInfo(InfoType type, CVString& value);
    // The value of any key; takes no lock.
    CVString GetInfo(CVString key) const;

    CVString GetUserFriendlyProductName();
    int GetRatedSpeed();
    // 0 when absent, and for a text of more than 19 bytes in the ANSI code page.
    double GetPlatformVersion();
    DataModelIds::tagValueEnum GetCompanyName();
    static DataModelIds::tagValueEnum GetControllerFamilyValue(CVString code);
    // 5001 without "CONTROLLERFAMILY"; an unknown family falls back to "CONTROLLERFAMILY_ALT", then to 8434. The bool
    // is not used.
    DataModelIds::tagValueEnum GetControllerFamily(bool unused = true);
    // The PDL bits of PrintDriver's capability word for "PRINTERLANG"; remembered once not 0.
    unsigned long long GetSupportedPDLS();
    static PrintVcptAttributesEnum GetPrintVcptAttributesType(const CVString& text);
    bool IsVCPTSupported();
    bool IsAcceptableMinimumVCPTLevel(double minimum);
    // Sets flags to true for finishing values 6252 to 6299; never clears one.
    void DetermineFinishingCapabilities(const std::vector<DataModelIds::tagValueEnum>& values, bool& f1, bool& f2,
                                        bool& f3, bool& f4, bool& f5, bool& f6);
    // Stores "vColor", "VPCL6LangLevelLow" and "VPCL6LangLevelHigh" where the record has them, and
    // "vUPDCurrentModel", as REG_SZ printer data.
    void UpdateRegistryWithProductDataValues();

    // First letter 'y'; true when absent.
    bool SupportsDeviceFonts();
    bool SupportsSmartUsbPrinting();
    // First letter 'y'; false when absent.
    bool IsFaxCapable();
    bool DoesPCLSupport4MMMargins();
    bool SupportsCloudPrinting();
    bool SupportsDeviceAddressBook();
    bool IsPcl5VcptCmdReorderRequired();
    bool IsHideAccountType();
    bool IsMediaLefOnly();
    bool IsShowEnvelopeWarning();
    bool IsHideGroupAccount();
    bool UsesPartnerAPI();
    // Exactly "YES".
    bool IsSEFOnlyProduct();
    bool GetFinisherType();
    bool IsJobTrackerTroubleshootingSupported();
    bool IsModelRequireDriverCollation();
    // "yes", ignoring case.
    bool IsDriverCollationSupported();
    // "color", ignoring case.
    bool IsColorCapable();

    bool AllowColorChangeOnDoc();
    // May throw ExceptionPrintDriverFailure when the driver's languages are needed and cannot be read.
    bool IsMediaTypeInTraysAllowed();
    bool DoesDriverSupportPCL5CustomHalftoning();

    bool IsFaxAccountingPromptAllowed();
    bool IsColorAccountingPromptAllowed();
    bool IsVSACode9Allowed();
    bool IsVNACode9Allowed();
    bool IsCode9Allowed();
    bool IsVBDSPromptingAllowed();
    bool IsAnyCode9Allowed();

    // ---- Data files and PDL commands

    // The raw bytes of the model's data file of that type. A missing file has the driver's product cabinet unpacked
    // once (which may throw as the unpack does), then is looked for again. False when there is no path, when the file
    // is still missing or the unpack fails, and when it cannot be read.
    bool LoadFile(InfoType type, ByteBuffer& out);
    // The bytes of the first instruction for that feature, option and language whose qualifier is empty or equal to
    // the given one. The PDL command file is read into this object on first use (with appendLineEnd as that first
    // call gives it) and kept. positions may point to four int32 (origin x, y, physical area x, y); an instruction
    // that needs them while it is null gives false. False leaves out untouched.
    bool GetPDLCommand(CVString feature, CVString option, PdlType language, ByteBuffer& out, void* positions,
                       CVString qualifier, bool appendLineEnd);
    // The same search in what has been read already.
    bool FindPDLInstruction(CVString feature, CVString option, PdlType language, CVString qualifier, ByteBuffer& out,
                            void* positions);

    // ---- Any model of the printer's package, by model name or sysObjectId

    // "" for an empty or blank id, or one without '.'.
    CVString GetModelFromSysObjectId(CVString& id);
    bool GetSysObjectIdsFromModel(CVString& model, std::vector<CVString>& ids);
    // 5001 for a model that no record names; a record without families is 8434.
    DataModelIds::tagValueEnum GetPrinterControllerFromModel(CVString& model);
    DataModelIds::tagValueEnum GetPrinterControllerFromSysObjectId(CVString& id);
    // 5970 colour, 5971 not; 5001 for a model that no record names.
    DataModelIds::tagValueEnum GetPrinterColorModeSupportedFromModel(CVString& model);
    DataModelIds::tagValueEnum GetPrinterColorModeSupportedFromSysObjectId(CVString& id);
    unsigned long long GetPrinterPDLsSupportedFromModel(CVString& model);
    unsigned long long GetPrinterPDLsSupportedFromSysObjectId(CVString& id);
    // Replaces what models held, in record order; false when none.
    bool GetSupportedModelsFromController(DataModelIds::tagValueEnum family, std::vector<CVString>& models);
    // Adds the models that speak the one language of pdl, then removes every name of a driver edition that serves
    // all models, also names that models held before.
    void EnumerateInstalledDriverModels(std::set<CVString>& models, unsigned long long pdl);

    // ---- Clean-up of what deleted printers and drivers left behind. Callers are the printer-event handlers and
    // other housekeeping; each call works out anew what is still installed. Links to folders are never listed or
    // entered: only the link itself may be removed. So too for registry links: keys are opened one level at a time,
    // and a link met there is deleted as a link, never followed.

    // The registry roots whose per-printer keys are cleaned. Stored by callers: the numbers cannot change.
    enum CleanupTarget : std::int32_t
    {
        CT_DEFAULT_USER = 0,            // HKEY_USERS\.default, as the spooler itself
        CT_CURRENT_USER = 1,            // as the caller
        CT_LOCAL_MACHINE = 2,           // as the spooler itself
        CT_TERMINAL_SERVER_INSTALL = 3, // the terminal server's install key, as the spooler itself
    };
    // Key name of each installed printer, and whether its driver keeps its per-user data in low-rights storage. No
    // two names are equal ignoring case.
    using InstalledPrinters = std::vector<std::pair<CVString, bool>>;

    // The product-data folder names ("q4...") of the installed drivers of the family. False when the drivers cannot
    // be listed.
    static bool EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CVString>& folders);
    // Deletes the "q4" folders of the product-data folder that no installed driver uses, then the product-data folder
    // when it is empty. False when the drivers or the folder cannot be listed, and on a reported exception.
    static bool DeleteOrphanedProductDataFolders();
    // Local printers and connections. False, and the list empty, when the spooler does not list them.
    static bool EnumeratePerPrinterRegKeysForInstalledPrinters(InstalledPrinters& printers);
    // Deletes one printer's folders and keys in the shared low-integrity storage of every owner. True when an owner's
    // key could be opened for writing; false for an empty key name, and for one that holds a separator or consists
    // of dots and blanks only.
    static bool GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(CVString& keyName);
    // The current user's per-printer keys and the shared low-integrity storage. True when every step succeeded.
    static bool GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix();
    // The clean-up after a printer event (its PRINTER_EVENT_* code, or kReasonReplaceFileValues): the machine's side,
    // then the user's. A call made while the same side is running elsewhere in the process skips that side; nothing
    // is done for an empty printer text. Always true.
    static bool GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(CVString& printer, int reason);

protected:
    // Each reports an exception and then answers false. A target without a root gives false.
    //
    // Deletes the sub-keys of the base path that name no installed printer and look like a printer's. The shared
    // low-integrity key is never taken for one, whatever any user has put into it.
    static bool DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target);
    // Deletes the PtPc cache folders of printers that are not installed, while holding the family's cache mutex.
    static bool DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder(CleanupTarget target);
    // Keeps an owner's printer key only for an installed printer whose driver does not use low-rights storage.
    static bool DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(InstalledPrinters& printers);
    // Keeps an owner's printer folder for an installed low-rights printer that still has its machine key, and the
    // private configuration; for the deleting reasons, the whole base folder goes with the last low-rights printer.
    // The list is not changed.
    static bool DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(CVString& printer, int reason,
                                                                          InstalledPrinters& printers);

private:
    static void AddEnumeratedPrinter(InstalledPrinters& printers, CVString& printerName);
    // The records' owner: "Transient", or the printer's name at the time of the call.
    CVString OwnerName() const;
    HANDLE HeldHandle() const;
    // The type-dependent step of Initialize; the caller holds the lock.
    void IdentifyModel(const CVString& model, _ModelType type, const CVString& fallback, const CVString& storedId);
    CVString GetMappingFromRegistry(const wchar_t* key) const;

    void ParseMapFile(CVString path);
    void WalkDcpFolder(const CVString& folder);
    // The compressed "VProductData" of the owner's records; false when a text is too long for the value. The caller
    // holds the lock.
    bool BuildProductMappingsValue(ByteBuffer& out) const;
    void WriteProductMappingsValue();
    ByteBuffer ReadProductMappingsValue();

    CVString GetProductDataFolderWithoutVersion(bool localForm) const;
    // Walks the versioned public DCP folder; what it finds replaces the owner's records. The caller holds the lock.
    void ReplaceRecordsFromPublicDcpFolder();
    // Stores the owner's records after an unpack for a printer, and removes the older per-file values when asked.
    void StoreUnpackedRecords(bool removeFileValues);
    // Both true only when every nested cabinet was unpacked; a cabinet is deleted only after that.
    static bool UnpackCabFilesInAllDirectoriesRecursively(CVString folder, bool deleteAfter);
    static bool MoveIccAndIcmProfilesToColorFolderRecursively(CVString folder);
    bool UnpackDriverCabinet(PrintDriver::FileType type, const CVString& folder);
    // This machine's versioned public DCP folder as a server shares it, with tail appended, in the architecture
    // folder that the server has; "" when there is none.
    CVString FindServerPath(const CVString& server, const CVString& tail) const;

    bool GetMapFilePathFromRegistry(const wchar_t* key, CVString& path, bool unused = false) const;
    static unsigned long long GetSupportedPDLS(CVString& text);
    struct FlagRule;
    bool AnswerFlag(const FlagRule& rule);
    bool GetTypeOfAccountingPromptsAllowed(CVString kind);
    bool RequiresFinisherForStapling();

    // Hands the owner's records to visit in order, under the lock, until it returns true; they are loaded first (for a
    // transient object only on request).
    void VisitRecords(const std::function<bool(const MappingData&)>& visit, bool loadForTransient = false);
    // A copy of the first of the owner's records that the test accepts.
    std::optional<MappingData> FindRecord(const std::function<bool(const MappingData&)>& test);
    static DataModelIds::tagValueEnum GetControllerFromMappingData(const MappingData& record);
    static DataModelIds::tagValueEnum GetColorModeFromMappingData(const MappingData& record);

    void ReadPdlCommandFile(bool appendLineEnd);
    // Whether the file could be read into out; none when it does not exist.
    static std::optional<bool> ReadDataFile(const CVString& path, ByteBuffer& out);
    // Finds the next FeatureSet block at or after position and moves position past it.
    static bool GetPDLXMLFeature(std::wstring_view text, size_t& position, std::wstring_view& block);
    static PdlType GetPDLType(const CVString& text);
    // Appends the bytes of an instruction; false when it needs positions that are not given.
    static bool ConvertAmpCommands(const CVString& text, ByteBuffer& out, void* positions);
    static void OutputPDLCommand(ByteBuffer& out, const CVString& text);
    static bool OutputAMPValue(ByteBuffer& out, const AMPCMD* row, void* positions);

    static CriticalResource m_CriticalStaticResource;
    // Printer name or "Transient" -> record header -> record data text: what "VProductData" stores.
    static std::map<CVString, std::map<CVString, CVString>> m_productMappings;
    // Printer name or "Transient" -> the records that lookups search, in order.
    static std::map<CVString, std::vector<MappingData>> m_oProductMappings;
    // The folder of the last transient unpack.
    static CVString m_sTransientPath;

    std::vector<PDLCommandEntry> m_voPdlCommands;
    mutable Printer m_oPrinter; // its reads go through buffers of its own
    CVString m_csProductUniqueId;
    CVString m_csProductKey;
    _ModelType m_eModelType = MT_NONE;
    bool m_bPrinterIsLocal = false;
    bool m_bInitialized = false;
    bool m_bValidated = false;
    MappingData m_oCurrentRecord;
    CVString m_csLastInfoKey;
    std::map<CVString, CVString> m_oDCPMap;
    unsigned long long m_ullPdlMask = 0;
    bool m_bTransient = false;
};

// One instruction of the PDL command file.
struct PDLCommandEntry
{
    CVString m_csFeature;
    CVString m_csOption;
    ProductData::PdlType m_eLanguage = ProductData::PDL_OTHER;
    CVString m_csQualifier; // empty: answers every qualifier
    CVString m_csInstruction;
};
