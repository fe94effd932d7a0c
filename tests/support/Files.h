#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// Files as the system sees them, without the library in between. Failures throw.

// A new, empty folder that is removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // Without a trailing backslash.
    const CVString& Path() const { return m_csPath; }
    CVString operator/(const CVString& relativePath) const { return m_csPath + L'\\' + relativePath; }

private:
    CVString m_csPath;
};

bool Exists(const CVString& path);
// These three make the folders on the way.
void MakeFolder(const CVString& path);
void WriteBytes(const CVString& path, const ByteBuffer& bytes);
void CopyTo(const CVString& source, const CVString& target);
ByteBuffer ReadBytes(const CVString& path);
// The names of the entries in a folder, in the system's order; none for a folder that does not exist.
std::vector<CVString> NamesIn(const CVString& folder);
// True also for a folder that does not exist.
bool HoldsNothing(const CVString& folder);
// Removes a file or a folder, if there is one, without following links.
void RemoveTree(const CVString& path);

// Makes link a reparse point that leads to the folder target.
void LinkFolder(const CVString& link, const CVString& target);
// Makes link a link to the file target, which need not exist. The system opens the target through it, and shows no
// reparse point, neither by its handle nor by its path.
void LinkFile(const CVString& link, const CVString& target);

// Another user of a folder that everyone may change, who renames an entry away and puts a link in its place: for a
// folder a link to the folder target, for a file a hard link to the file target, or a link to it. What cannot be
// renamed stays.
class Intruder
{
public:
    enum class FileLink
    {
        Hard,
        Symbolic,
    };

    Intruder(CVString folderTarget, CVString fileTarget, FileLink fileLink = FileLink::Hard);

    // Tries each entry that exists, in turn.
    void TryToTakeOver(const std::vector<CVString>& entries);
    // What was taken over, each entry once.
    const std::vector<CVString>& Taken() const { return m_vcsTaken; }

private:
    CVString m_csFolderTarget;
    CVString m_csFileTarget;
    FileLink m_eFileLink;
    std::vector<CVString> m_vcsTaken;
};

// Runs a program of the host system and returns its exit code. HostPath gives it the name of a file.
int RunHostCommand(const std::vector<CVString>& arguments);
CVString HostPath(const CVString& path);

// The folder of the built library, without a trailing backslash.
CVString LibraryFolder();
// Where the build put a fixture: the FILE argument of its q4util_add_fixture.
CVString FixturePath(const CVString& relativePath);
