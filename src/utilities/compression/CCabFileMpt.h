#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// What becomes of a file that is already there.
enum _CAB_OverwriteFlags : int
{
    CAB_OVERWRITE_NEVER = 0,
    // Only the minute and the second are compared, so that time zones do not matter.
    CAB_OVERWRITE_IF_TIME_DIFFERS = 1,
    CAB_OVERWRITE_ALWAYS = 2,
};

// Unpacks a cabinet file into a folder, making sub-folders as needed. Calls on different threads are independent.
class Q4UTIL_API CCabFileMpt
{
public:
    // The status of an extraction is one of these, or the system's error when the cabinet could not be gone through
    // or a file could not be written.
    static constexpr int knStatusExtracted = 0;
    // A file's folder cannot be made, its path is too long, or its name leads out of the target folder.
    static constexpr int knStatusBadTarget = 5501;
    static constexpr int knStatusNothingExtracted = 5502;
    // A success: the last file stayed because its time matched.
    static constexpr int knStatusUpToDate = 5503;

    CCabFileMpt() = default;
    CCabFileMpt(const CCabFileMpt&) = default;
    CCabFileMpt& operator=(const CCabFileMpt&) = default;
    virtual ~CCabFileMpt();

    // Extracts every file; in the spooler, under the spooler's own identity. Returns 1 for success, else 0, and throws
    // nothing. Files extracted before a failure stay.
    int ExtractCabFile(const CVString& cabinetPath, const CVString& targetFolder, int& status,
                       _CAB_OverwriteFlags overwrite) const;
    // Extracts the first file whose target path contains the filter, in any case, under the caller's identity. It
    // aborts the walk at the file after that one, and so returns 1 only when there is none.
    int ExtractCabFile(const CVString& cabinetPath, const CVString& targetFolder, const CVString& filter, int& status,
                       _CAB_OverwriteFlags overwrite) const;

    // Makes the folder that would hold that file. 0 on failure, and for a path without a folder.
    static int CreateDirectoryW(const CVString& filePath);
};
