#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <array>
#include <atomic>
#include <vector>
#include <windows.h>

// Facts about the running Windows, and operations on its modules, files and folders.
//
// The static members may be called from any thread, and none changes the current directory. An object remembers its
// answers and is used by one thread at a time. Failures show in the result unless a comment names an exception.
class Q4UTIL_API OperatingSystem
{
public:
    // Callers compare and switch on these numbers. "64" is about the system, never about the calling process.
    enum OperatingSystemType
    {
        OS_Unknown = 0, // as an argument: the running system
        OS_Win2000 = 3,
        OS_WinXP32 = 4,
        OS_WinXP64 = 5,
        OS_WinServer2003_32 = 6,
        OS_WinServer2003_64 = 7,
        OS_Vista32 = 8,
        OS_Vista64 = 9,
        OS_Win7_32 = 10,
        OS_Win7_64 = 11,
        OS_WinServer2008_32 = 12,
        OS_WinServer2008_64 = 13,
        OS_WinServer2008_R2_32 = 14,
        OS_WinServer2008_R2_64 = 15,
        OS_Win8_32 = 16,
        OS_Win8_64 = 17,
        OS_WinServer2012_32 = 18,
        OS_WinServer2012_64 = 19,
        OS_Win8_1_64 = 20,
        OS_Win8_1_32 = 21,
        OS_Win10_64 = 22,
        OS_Win10_32 = 23,
        OS_WinServer2012_R2_64 = 24,
        OS_WinServer2012_R2_32 = 25,
        OS_WinServer2016_32 = 26,
        OS_WinServer2016_64 = 27,
        OS_Newer = 28, // also Windows 10 in a process that declares itself compatible with it
        OS_Other = 29,
    };

    // An answer that is worked out on the first request.
    enum TriValueType
    {
        TV_Unknown = 0,
        TV_No = 1,
        TV_Yes = 2,
    };

    OperatingSystem();
    OperatingSystem(const OperatingSystem&) = delete;
    OperatingSystem& operator=(const OperatingSystem&) = delete;
    virtual ~OperatingSystem();

    // ---- Version and edition
    //
    // Windows 8.1 and later report 6.2 to a process that does not declare itself compatible with them; hence the
    // difference between the reported and the true version. A test is false when the version cannot be read.

    // Decided once per process; never OS_Unknown.
    static OperatingSystemType GetCurrentOS();
    static CVString GetOSEnumAsString(OperatingSystemType type = OS_Unknown);
    // Looks for the type's text, case-sensitively, anywhere in a list of the supported or of the unsupported systems.
    static bool IsOSSupported(CVString list, bool listsSupported, OperatingSystemType type = OS_Unknown);
    // True on a 64-bit system, whatever the calling process is.
    static bool Is64BitProcess();
    static bool IsServerOS(bool whenUnknown);
    // "Windows 6.1, build 7601 (64 bit) with Service Pack 1"
    static CVString GetDisplayableOsVersion();

    // By the reported version.
    static bool IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor);
    static bool IsOsVersionWinXPorOnwards(); // Windows 2000 counts
    static bool IsOsVersionXPSP3OrLater();
    static bool IsOsVersionXP64BitSP2(); // any system from XP on that has Service Pack 2
    static bool IsOsVersionVistaOrLater();
    static bool IsOsVersionWin7OrLater();
    static bool IsOsVersionWin8OrLater();
    // Searches the name of the service pack, case-sensitively.
    static bool CSDVersionContainsString(const CVString& text);

    // By the true version. Each is true for later systems too, and for workstations and servers alike.
    static bool IsOsVersionGreaterThanOrEqualWin81(DWORD major, DWORD minor);
    static bool IsOsVersionWin81();
    static bool IsOsVersionWin10();
    static bool IsOsVersionWinServer2016();

    // ---- The user's settings. An object never refreshes an answer.

    // True in the Americas, and when the country cannot be read.
    bool UseEnglishPaperSizes();
    // True also when the setting cannot be read.
    bool IsMetricCountry();
    bool IsHighContrastAccessibilityEnabled();
    // Reports an exception to the user and answers false.
    bool IsUiThemeEnabled();
    // The user's language and the ANSI code page at the time of construction.
    LANGID GetLanguagePage() const { return m_wLanguage; }
    WORD GetCodePage() const { return m_wCodePage; }

    // ---- Internet Explorer and write permissions

    // True when all four parts were found; the others are 0. May pass on ExceptionRegistryRequest.
    bool GetInternetExplorerVersion(WORD& major, WORD& minor, WORD& build, WORD& subBuild);
    // True when the calling thread may not write to its user's registry hive.
    static bool IsThreadWithLowPermissions();
    // True in a browser's protected-mode process, and in a splwow64.exe that is as restricted. Decided once.
    static bool IsIeProtectedModeProcess();
    // True when the thread may write to its user's hive and the process is not in protected mode.
    static bool IsOkToWriteToHkcu();

    // ---- The session and the host process

    // 0 for the console, 1 for ICA, 2 for RDP; -1 when the system does not tell.
    static int GetTerminalServicesClientProtocol();
    // -1 when the system does not tell.
    static int GetTerminalServicesSessionId();
    // The console counts.
    static bool IsTerminalServicesOrCitrixSession();
    static bool IsRdpTerminalServicesConsoleSession();
    static bool IsIcaCitrixSession();
    static bool IsRdpTerminalServicesSession();
    static bool IsCitrixCpsvcProcess();

    // ---- Modules. An object holds one module and counts its uses; the destructor gives up the object's own.

    // Gives up the object's use of the held module, then loads and holds another. With throwOnFailure, throws
    // ExceptionOperatingSystemFailure when the old one is still in use or the new one does not load. Without, returns
    // null for a failed load, and an old module that is still in use stays loaded.
    HINSTANCE LoadModule(const CVString& path, bool throwOnFailure = true);
    // Gives up one use of the held module and frees it with the last. Any other module is freed at once.
    void UnloadModule(HINSTANCE module);
    void UnloadModule();
    // Counts one more use and returns the held module, or null.
    HINSTANCE GetCurrentModule();
    // Counts one use less, but never frees.
    void ReleaseModule();

    // The path, or only the file name, of a module; null names the process's executable.
    static CVString GetNameOfModule(HINSTANCE module, bool fullPath);
    // The same for the held module.
    CVString GetNameOfModule(bool fullPath) const;
    // The module's folder, without a trailing backslash.
    static CVString GetModulePath(HINSTANCE module);

    // ---- Version resources
    //
    // An object answers for the first file whose resource it could read, whichever file is named later: use one
    // object for each file. Only GetFileVersionBlock reads anew.

    // The raw resource, valid until the next call or the object's end; null when the file has none.
    void* GetFileVersionBlock(const CVString& path);
    // The same bytes with their length; empty when none are held.
    const std::vector<BYTE>& GetHeldVersionBlock() const { return m_vbyVersionBlock; }
    // Four 16-bit parts, the major one highest; 0 and false when there is no version.
    bool GetFileVersion(const CVString& path, unsigned long long& version);
    bool GetFileVersion(HINSTANCE module, unsigned long long& version);
    // Of the process's executable.
    bool GetFileVersion(unsigned long long& version);
    // The language of the first translation. Throws ExceptionOperatingSystemFailure when there is none.
    unsigned int GetFileLanguage(const CVString& path);
    unsigned int GetFileLanguage(HINSTANCE module);
    // Four dotted numbers, or question marks in their place.
    CVString GetDisplayableFileVersion(const CVString& path);
    CVString GetDisplayableFileVersion(HINSTANCE module);

    // ---- Files

    // True for a folder too.
    static bool FileExists(const CVString& path);
    // True whenever the file cannot be opened for exclusive writing, so also when it is missing.
    static bool IsFileInUse(const CVString& path);
    static bool GetFileCreationTime(const CVString& path, FILETIME* time);
    static bool GetFileModifiedTime(const CVString& path, FILETIME* time);
    static bool GetFileSize(const CVString& path, LARGE_INTEGER* size);
    static bool DeleteFileW(const CVString& path);
    // Sets or clears both attributes and keeps the others.
    static void SetFileReadonlyHidden(const CVString& path, bool readOnlyAndHidden);
    static bool FileIsReadOnly(const CVString& path);

    // ---- Folders

    // True when the folder exists afterwards. Missing ancestors are made for a drive or network path only.
    static bool CreateDirectoryW(const CVString& path);

    // These two delete read-only files too. They never enter a link to a folder, not even the one passed in, but
    // remove the link itself.
    //
    // Deletes the matching files of a tree, and the folders that are empty afterwards. What resists is left behind;
    // false only when the folder cannot be listed or the pattern is invalid. "." and ".." are left alone. It walks by
    // path, so a link put in after a check is not seen: a tree that other users may change goes with
    // DeleteDirectoryRecursively.
    static bool DeleteDirectory(const CVString& folder, const CVString& pattern);
    // Deletes a folder with its files, and with descend its sub-folders; otherwise they stay, and the folder with
    // them. 1 when done or the folder cannot be listed; 0 at the first entry that resists, for a path as short as a
    // drive's root, and for the root of a drive or a share or a path that leads to one; -1 when only the emptied
    // folder resists.
    //
    // Safe on a tree that other users may change: every folder from the root of the path down, and each folder of
    // the tree while it is walked, is held so that it cannot be renamed or replaced, and is checked only then. A link
    // above the tree gives 0 and deletes nothing. A file with more than one name is neither changed nor deleted,
    // which gives 0.
    static int DeleteDirectoryRecursively(CVString folder, bool descend);

    // Through the shell, without any window or question.
    //
    // The links to folders inside the tree are removed first, and false, with the shell never asked, when one of
    // them cannot be; a link passed in is removed alone. The shell walks by path, so a link put in later is not seen:
    // a tree that other users may change goes with DeleteDirectoryRecursively.
    static bool DeleteDirectoryUsingShell(const CVString& folder);
    static bool CopyFileOrDirectoryUsingShell(const CVString& source, const CVString& target);
    // Copies what is inside the source folder.
    static bool CopyDirectoryUsingShell(const CVString& source, const CVString& target);

    // Deletes the folder from another process about two seconds from now, once the caller has let go of it: a
    // module carried as a resource is written under a new name of its own into the caller's own folder inside the
    // temporary folder, "LateDeletion-" and the string form of the caller's account, and started through
    // rundll32.exe; it then deletes the folder, its own file and its host. That folder is made with rights for the
    // caller's account, the system and administrators alone; one that is there already must be a folder, no link, and
    // owned by the caller's account, or nothing is written. The folder to delete is passed in the ANSI code page, so
    // one that is empty, holds "*" or "?", has no exact ANSI form or takes more than 518 bytes in it is refused. True
    // once the module is written in full and started; whether the deletion worked is not known.
    static bool DeleteDirUsingSelfDeletingDll(CVString& folder);

    // ---- Paths and names. Empty on failure.

    // Ends with a backslash, unlike the other folders.
    static CVString GetTempPathW();
    static CVString GetWindowsDirectoryW();
    static CVString GetSystemDirectoryW();
    static CVString GetCurrentDirectoryW();
    static CVString GetColorDirectoryPath();
    static CVString GetComputerNameW();

    // Folder, prefix, a new GUID and ".tmp", joined as they are; no file is made. Only when no GUID can be had, the
    // system's name for the unique number, which makes the file for 0.
    static CVString GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, UINT unique);
    // The same in the temporary folder.
    static CVString GetTempFileNameW(const wchar_t* prefix, UINT unique);

    // An empty path stays empty.
    static void MakeSurePathEndsWithBackslash(CVString& path);
    // Removes one at most.
    static void RemoveTrailingBackslashIfPresent(CVString& path);

    // ---- Windows

    // Brings a window to the foreground even while another process has it; returns whether the system agreed.
    static int SetForegroundWindowAcrossProcesses(HWND window, int makeTopmost);

private:
    void GetInternetExplorerVersion();
    const void* FindVersionValue(const CVString& path, const wchar_t* name, size_t minimumSize);

    static std::atomic<OperatingSystemType> m_eOS;
    static std::atomic<TriValueType> m_b64bitOS;

    // The lock guards the other two. The path is blank until protected mode has been probed.
    static StaticLibCriticalResource m_StaticLibCriticalResource;
    static CVString m_csDLLPath;
    static bool m_bInProtectedModeProcess;

    std::array<WORD, 4> m_awExplorerVersion{};
    bool m_bExplorerVersionLookedUp = false;
    bool m_bExplorerVersionValid = false;
    TriValueType m_eEnglishPaperSizes = TV_Unknown;
    TriValueType m_eMetricCountry = TV_Unknown;
    TriValueType m_eHighContrast = TV_Unknown;
    TriValueType m_eThemeActive = TV_Unknown;
    HINSTANCE m_hModule = nullptr;
    unsigned int m_uLoadCount = 0;
    LANGID m_wLanguage;
    WORD m_wCodePage;
    std::vector<BYTE> m_vbyVersionBlock;
};
