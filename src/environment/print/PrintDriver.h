#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/storage/GenericCache.h"

#include <vector>
#include <windows.h>
#include <winspool.h>

// The driver that is installed for a printer: its records, its files, its stored features and its capabilities.
//
// An operation that needs the driver's record throws ExceptionPrintDriverFailure when the spooler gives none. The
// forms on a printer's name open a handle that is closed again at once, and throw ExceptionPrinterFailure when that
// fails. An object keeps the capabilities it has found, so it serves one printer, and one thread at a time.
class Q4UTIL_API PrintDriver
{
public:
    // The capability word. Installers store it with a printer, so the values cannot change.
    enum : unsigned long long
    {
        kullUnidrv = 0x1,
        kullPScript = 0x2,
        kullXpsWithPScriptUi = 0x4,
        kullXpsWithUnidrvUi = 0x8,
        kullBaseDriverTypeMask = 0xF,

        kullUnidrvCore1296 = 0x10, // file version 0.3.1296.4 or later
        kullCore5252 = 0x20,       // file version 0.3.5252.0 or later, or any XPS core

        kullPdlPclXl = 0x40,
        kullPdlHpgl2 = 0x80,
        kullPdlRaster = 0x100,
        kullPdlPostScript = 0x200,
        kullPdlXps = 0x400,
        kullPdlPdf = 0x80000,
        kullPdlMask = 0x807C0,

        kullColor = 0x800,
        kullMonochrome = 0x1000,
        kullColorModeMask = 0x1800,

        kullNotInbox = 0x2000,
        kullInbox = 0x4000, // ships with Windows
        kullInboxMask = 0x6000,

        kullPrintProcessorNotInstalled = 0x8000,
        kullPrintProcessorInstalled = 0x10000,
        kullPrintProcessorMask = 0x18000,

        kullLanguageValid = 1ULL << 47, // the bits above this one hold a LANGID
    };

    // How far the installer has come with a printer's driver. The printer data holds it as text.
    enum InstallationState : WORD
    {
        kwNotInstalled = 0x1,
        kwPhase1Started = 0x2,
        kwPhase1Done = 0x4,
        kwPhase2ADone = 0x8,
        kwPhase2BDone = 0x10,
        kwInstalled = 0x20,
    };

    // Other modules ask by these numbers.
    enum FileType : int
    {
        FT_DataFile = 0,
        FT_PclXlRenderer = 1,
        FT_PostScriptRenderer = 2,
        FT_Pcl5Renderer = 3, // one module renders both kinds of PCL
        FT_RasterRenderer = 4,
        FT_UiPlugIn = 5,
        FT_Core = 6,
        FT_Gui = 7,
        FT_InstalledWorkflow = 8, // whichever of the workflow modules the driver lists first
        FT_WorkflowTu = 9,
        FT_WorkflowWu = 10,
        FT_Watermark = 11,
        FT_Communications = 12,
        FT_Bidi = 13,
        FT_SplProgram = 14,
        FT_JobTrackerProgram = 15,
        FT_PrintProcessor = 16,
        FT_PrintModule = 17,
        FT_Fsu02Program = 18,
        FT_FpbProgram = 19,
        FT_Fpd02Module = 20,
        FT_Fsu01Program = 21,
        FT_Fpb01Program = 22,
        FT_IniFile = 23,
        FT_CfgFile = 24,
        FT_BinaryDataFile = 25,
        FT_ProductResources = 26,
        FT_ProductCabinet = 27,
        FT_LanguageCabinet = 28,
        FT_DtdCabinet = 29,
        FT_JarCabinet = 30,
        FT_JavaClassPath = 31, // no path, but a class path and the class to run
        FT_ConfigModule = 32,
        FT_XpsProgram = 33,
    };

    PrintDriver();
    PrintDriver(const PrintDriver&) = delete;
    PrintDriver& operator=(const PrintDriver&) = delete;
    virtual ~PrintDriver();

    // ---- Driver information

    // The DRIVER_INFO record of that level. It lasts until this object next reads one, as the operations on the
    // driver's name and files do. A record that the spooler calls invalid is returned too, made safe to read and with
    // "??" over the start of its name.
    void* GetDriverInfo(HANDLE printer, DWORD level);
    void* GetDriverInfo(const wchar_t* name, DWORD level);
    // Null, 0 and 0xFFFFFFFF while no record is held.
    void* GetDriverInfoPtr();
    DWORD GetDriverInfoSize() const;
    DWORD GetDriverInfoLevel() const;

    // Empty when there is no record.
    CVString GetDriverName(HANDLE printer);
    CVString GetDriverName(const wchar_t* name);
    // The folder of the driver's module, without a trailing backslash.
    CVString GetDriverPathFromHandle(HANDLE printer);
    CVString GetDriverPathFromName(const wchar_t* name);
    // File names in lower case, without folders.
    std::vector<CVString> GetDriverDependentFiles(HANDLE printer);
    std::vector<CVString> GetDriverDependentFiles(const wchar_t* name);

    // The version and date of this build.
    static CVString GetDisplayableDriverVersion();
    // The file version of the installed FT_UiPlugIn, or question marks in its place.
    CVString GetDisplayableDriverVersion(HANDLE printer);
    CVString GetDisplayableDriverVersion(const wchar_t* name);

    // The LANGID of the printer's text module, 0 when its file does not tell; this object remembers a found one.
    unsigned long long GetDriverLanguage(HANDLE printer);
    // That language's English name, or "Unknown" when the system has none for it.
    CVString GetDriverLanguageString(HANDLE printer);

    // This machine's drivers. The records point into their own buffer, so a copy of it is of no use.
    static bool EnumeratePrinterDrivers(DWORD level, ByteBuffer& out, DWORD* count, const wchar_t* environment);

    // Not available: they throw ExceptionPrintDriverFailure.
    static void BackupDriverStore(HANDLE printer);
    static void BackupDriverStore(const wchar_t* name);
    static void RestoreDriverStore(HANDLE printer);
    static void RestoreDriverStore(const wchar_t* name);

    // ---- Folders, without a trailing backslash. They throw ExceptionPrintDriverFailure when the spooler does not
    // tell.

    // Where version 3 drivers lie. A blank server is this machine, whose answer the process remembers.
    static CVString GetPrinterDriverDirectoryRoot(CVString server);
    // The family's data folder in there.
    static CVString GetVorlaDriverDataFilePath(CVString server);
    // This machine's, wherever the printer is.
    static CVString GetVorlaDriverDataFilePathFromHandle(HANDLE printer);
    static CVString GetVorlaDriverDataFilePathFromName(const wchar_t* name);

    // ---- Files

    // The full path of a file of the driver, which need not exist; empty for an unknown type and for a file that this
    // driver does not name. The product id is for the two product files; an empty one is taken from the data file's
    // name.
    CVString GetDriverFiles(HANDLE printer, FileType type, CVString productId);
    CVString GetDriverFiles(const wchar_t* name, FileType type, CVString productId);
    // The name is given even when the time cannot be read. The low half of a time is never 0 unless the high one is.
    bool GetProductDataCabFileNameAndFileTime(HANDLE printer, CVString& fileName, FILETIME* time);

    // Installs a driver package through the system's printer user interface. Throws nothing; false also for an argument
    // that holds a double quote, and on a system that OperatingSystem has no name for.
    static bool AddPrintDriver(CVString infFileName, CVString model, CVString infFolder);

    // ---- Installation state: one of InstallationState

    // Stores the state for the printer: a state that is not one of them is stored as kwNotInstalled. A printer of
    // another machine keeps it in this machine's registry, any other in its printer data, written as the spooler
    // itself where that is who calls. Returns 1 when the printer data took it (or the registry was asked to), else 0.
    // Throws ExceptionPrintDriverFailure, and what Printer throws.
    static int SetInstallationState(HANDLE printer, WORD state);
    // What the printer data says of a printer of this machine; for another machine's printer kwInstalled when the
    // product cabinet has been unpacked here, else kwNotInstalled. kwNotInstalled for a text that names no state and
    // on any failure. Throws nothing.
    WORD GetInstallationStateFromHandle(HANDLE printer);
    // Whether the printer's product cabinet has been unpacked on this machine. An exception is reported, and gives
    // false.
    bool HasProductCabBeenExtracted(HANDLE printer);

    // ---- Capabilities
    //
    // The process remembers them by driver name and never reads them anew, apart from the colour mode, which a new
    // object reads again. None of these disturbs the record held, except IsWcsSupported.

    // The bits of the mask that are set. The masks of the base driver type, the PDL, the colour mode and the inbox
    // group are worked out on demand; any other gives only what is already known.
    unsigned long long GetDriverCapability(HANDLE printer, unsigned long long mask);
    unsigned long long GetDriverCapability(const wchar_t* name, unsigned long long mask);
    // The whole word, with those four groups in it.
    unsigned long long GetCapabilities(HANDLE printer);
    unsigned long long GetCapabilities(const wchar_t* name);
    // All that the core driver tells, so also version and PDL bits; never cached. Throws ExceptionPrintDriverFailure
    // for an XPS driver with a foreign configuration module.
    unsigned long long GetBaseDriverTypeFromDriverInfo2(HANDLE printer);
    unsigned long long GetBaseDriverTypeFromDriverInfo2(const wchar_t* name);
    // One of the two print-processor bits.
    unsigned long long GetPrintProcessorInstalledFromHandle(HANDLE printer);
    unsigned long long GetPrintProcessorInstalledFromName(const wchar_t* name);
    // Whether this is a colour driver with the family's plug-in for the Windows Color System, on a system that has it.
    bool IsWcsSupported(HANDLE printer);
    bool IsWcsSupported(const wchar_t* name);

    // ---- Device features: printer data of one type, by default under "PrinterDriverData"
    //
    // A value that is missing or of another type reads as empty or 0.

    static CVString GetDeviceFeatureValueStringEx(HANDLE printer, const wchar_t* key, const wchar_t* value);
    // The key comes first here, unlike everywhere else.
    static CVString GetDeviceFeatureValueStringEx(const wchar_t* key, const wchar_t* name, const wchar_t* value);
    static CVString GetDeviceFeatureValueString(HANDLE printer, const wchar_t* value);
    // Empty also for a printer that cannot be opened.
    static CVString GetDeviceFeatureValueString(const wchar_t* name, const wchar_t* value);

    static std::vector<CVString> GetDeviceFeatureValueStringsEx(HANDLE printer, const wchar_t* key,
                                                                const wchar_t* value);
    static std::vector<CVString> GetDeviceFeatureValueStringsEx(const wchar_t* name, const wchar_t* key,
                                                                const wchar_t* value);
    static std::vector<CVString> GetDeviceFeatureValueStrings(HANDLE printer, const wchar_t* value);
    static std::vector<CVString> GetDeviceFeatureValueStrings(const wchar_t* name, const wchar_t* value);

    static DWORD GetDeviceFeatureValueDWORDEx(HANDLE printer, const wchar_t* key, const wchar_t* value);
    static DWORD GetDeviceFeatureValueDWORDEx(const wchar_t* name, const wchar_t* key, const wchar_t* value);
    static DWORD GetDeviceFeatureValueDWORD(HANDLE printer, const wchar_t* value);
    static DWORD GetDeviceFeatureValueDWORD(const wchar_t* name, const wchar_t* value);

    // Beware: true when the number is 0, and so also when it is missing.
    static bool GetDeviceFeatureValueBOOLEx(HANDLE printer, const wchar_t* key, const wchar_t* value);
    static bool GetDeviceFeatureValueBOOLEx(const wchar_t* name, const wchar_t* key, const wchar_t* value);
    static bool GetDeviceFeatureValueBOOL(HANDLE printer, const wchar_t* value);
    static bool GetDeviceFeatureValueBOOL(const wchar_t* name, const wchar_t* value);

protected:
    // The data file's name, less its first character, the three before its first dot and all that follows them.
    CVString GetProductUniqueIdUsedInTheDriverFilenames(HANDLE printer);

private:
    static constexpr DWORD kdwNoLevel = 0xFFFFFFFF;

    // Copies of the record, whose texts lie in this object's buffer. What the spooler did not fill is null.
    DRIVER_INFO_2W ReadLevel2(HANDLE printer);
    DRIVER_INFO_3W ReadLevel3(HANDLE printer);
    // Full paths in lower case.
    std::vector<CVString> ReadDependentPaths(HANDLE printer);

    // Each rule adds what it finds to the word, and returns it.
    unsigned long long ApplyGroupRule(HANDLE printer, unsigned long long mask);
    unsigned long long GetPDLTypeFromHandle(HANDLE printer);
    unsigned long long GetColorModeFromHandle(HANDLE printer);
    unsigned long long GetInboxModeFromHandle(HANDLE printer);
    unsigned long long AddCapabilities(unsigned long long bits);

    // Guards the capability cache and the remembered driver directory.
    static StaticLibCriticalResource m_StaticLibCriticalResource;
    static ThreadSafeGenericCache<CVString, unsigned long long> m_CapabilityCaches;

    unsigned long long m_ullCapabilities = 0;
    DWORD m_dwInfoLevel = kdwNoLevel;
    ByteBuffer m_oInfo;
};
