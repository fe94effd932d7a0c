#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

// System routines that the driver's installer and dialogs share: processes, privileges, a restart prompt, texts that
// fit their controls, files and folders copied under a version policy, special folders and version texts.
//
// An object holds nothing and costs nothing; make one and call it on any thread. Nothing throws: every failure shows
// in the answer. Paths and command lines handed to Windows are at most MAX_PATH - 1 characters.
class Q4UTIL_API MiscRoutines
{
public:
    enum WaitTypeEnum
    {
        WTE_NoWait = 0, // so is any value other than the two below
        WTE_InputIdle = 1,
        WTE_ProcessEnd = 2,
    };

    // When a copy may replace what is at its destination.
    enum OverwriteFilesEnum
    {
        OFE_Always = 0,
        OFE_Never = 1, // only where there is nothing yet
        OFE_IfNewer = 2,
        OFE_IfNewerOrSame = 3,
    };

    // How a first version compares with a second.
    enum VersionEnum
    {
        VE_CannotCompare = 0,
        VE_FirstNewer = 1,
        VE_FirstOlder = 2,
        VE_Same = 3,
    };

    // ---- Processes and privileges

    // Whether a process runs whose executable's file name is exeName, ignoring case; the first one's id goes to
    // processId.
    bool VrlFindProcess(CVString exeName, DWORD* processId);
    // Ends the first process of that name: at once, or by closing its windows and terminating it only when it has not
    // ended after the wait. 0 when none was found, it could not be ended or the wait failed; 1 when it closed; 2 when
    // it was terminated. With repeatWhileFound, tries again while one of that name runs, 49 times at most, and
    // answers for the last attempt.
    int VrlKillProcess(CVString exeName, DWORD waitMilliseconds, bool terminateAtOnce, bool repeatWhileFound);
    // Enables the privilege in the process's token, if it may; silent.
    void SetTokenPrivs(CVString privilege);
    // The window enumeration of VrlKillProcess: posts WM_CLOSE to each window of the process whose id processId
    // carries. Always goes on.
    static BOOL CALLBACK TerminateAppEnum(HWND window, LPARAM processId);
    // Starts a program, with inherited handles, and waits as asked. A blank application or command line is passed as
    // none; a longer one than Windows is given is refused. Hide shows the program's window hidden, unless startup is
    // given, which then is used as it is. When process is given, the caller owns the process handle that it receives,
    // and null when the start failed. Answers whether the program started.
    bool LaunchBinary(CVString application, CVString commandLine, WaitTypeEnum wait, HANDLE* process,
                      STARTUPINFOW* startup, int hide);

    // ---- The user

    // Asks, in a message box, whether to restart Windows, and on yes asks Windows to restart. Empty texts are replaced
    // by the bound language module's texts 2767 and 163.
    void VrlRebootDlg(CVString message, CVString title);
    // Shortens text with an ellipsis where the control's width cannot hold it. When it must, true; then text becomes
    // the short form and, with fillToolInfo, tooltipText the full one (with stripAmpersands, "&&" as "&" and other
    // "&" dropped) and toolInfo a tool of parent for control that shows it: tooltipText must outlive the tool. With
    // setControlText the control shows the result either way.
    bool FormatStringToFitControlSize(HWND parent, HWND control, CVString& text, CVString& tooltipText,
                                      bool setControlText, bool fillToolInfo, TOOLINFOW* toolInfo,
                                      bool stripAmpersands);

    // ---- Files and folders

    // The file can be opened for reading.
    bool DoesThisFileExist(CVString path);
    // A file or a folder.
    bool DoesThisFileOrFolderExist(CVString path);
    // A Windows or MS-DOS program.
    bool IsFileValidExe(CVString path);
    // The path of a shell special folder.
    bool GetCSIDLPath(CVString& path, int csidl);
    // Deletes a folder's files and, with recurse, its sub-folders; links are removed, never entered. With
    // scheduleAtReboot a file that resists is deleted at the next start of Windows. With keepFolder the emptied
    // folder stays, and the answer is whether everything in it went; otherwise whether the folder has gone. It walks
    // by path, so a link put in after a check is not seen: a tree that other users may change goes with
    // OperatingSystem::DeleteDirectoryRecursively.
    bool DeleteDir(CVString folder, bool recurse, bool scheduleAtReboot, bool keepFolder);
    // Copies a file, or with isFolder a folder's content, under the policy; passAlong is not consulted. True when a
    // file was copied; a folder copy, a declined copy and a failure answer false. Nothing is touched when source and
    // destination are the same or the source lies inside the destination folder.
    bool VCopyFile(CVString source, CVString destination, OverwriteFilesEnum policy, bool passAlong, bool isFolder);
    // Copies the entries of a folder that match the pattern, each with VCopyFile. cleanDestination first deletes the
    // destination's own files; createFolders makes missing folders. False when the destination does not exist
    // afterwards, when source and destination are the same folder, or when a copy failed; a declined one did not.
    bool VCopyFileDir(CVString source, CVString destination, CVString pattern, bool createFolders,
                      bool cleanDestination, OverwriteFilesEnum policy, bool passAlong);

    // ---- Versions

    // One to four dotted numbers as four 16-bit fields, the first highest; a part above 65535 carries into the next
    // field up. Missing parts count 0. False, and 0, for a blank text or more than four parts.
    bool GetULLVersionFromStringVersion(CVString text, unsigned long long& version);
    VersionEnum CompareFileVersionStrings(CVString first, CVString second);
};
