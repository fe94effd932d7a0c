#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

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
// True also for a folder that does not exist.
bool HoldsNothing(const CVString& folder);
// Removes a file or a folder, if there is one, without following links.
void RemoveTree(const CVString& path);

// Makes link a reparse point that leads to the folder target.
void LinkFolder(const CVString& link, const CVString& target);

// Runs a program of the host system and returns its exit code. HostPath gives it the name of a file.
int RunHostCommand(const std::vector<CVString>& arguments);
CVString HostPath(const CVString& path);

// The folder of the built library, without a trailing backslash.
CVString LibraryFolder();
// Where the build put a fixture: the FILE argument of its q4util_add_fixture.
CVString FixturePath(const CVString& relativePath);
