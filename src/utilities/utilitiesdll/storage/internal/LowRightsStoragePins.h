#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <functional>

// Holds every folder from the low-integrity base folder down to the storage's folder, each made when missing if
// create is set, and on to the folder that holds the file, which are never made: a name may lead into a folder of
// its own.
win32::PinnedFolders PinFolderOf(const CVString& file, const CVString& folder, bool create);

// A file below the low-integrity base folder, held with every folder above it (see PinFolderOf), and made first in
// its held folder when create is set and it is missing. Nothing is read, written or deleted through a link, a folder
// or a file with another name.
class PinnedFile
{
public:
    PinnedFile(const CVString& file, const CVString& folder, bool create, DWORD access = 0,
               DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE);
    // Made first by make, given the held folders and the file's name, when it is missing; the folders are made.
    using Maker = std::function<bool(const win32::PinnedFolders& folder, const CVString& name)>;
    PinnedFile(const CVString& file, const CVString& folder, const Maker& make);

    // Whether the file is held and its path leads to it, as it did when it was held; a call that goes by the path
    // follows at once.
    explicit operator bool() const { return m_bReached; }
    // Whether the file, or a folder on its way, is missing and was not to be made.
    bool IsMissing() const { return m_bMissing; }
    HANDLE Handle() const { return m_hFile.Get(); }

private:
    void Open(bool create, DWORD access, DWORD share, const Maker& make);

    win32::PinnedFolders m_oFolders;
    CVString m_csName;
    win32::UniqueHandle m_hFile;
    bool m_bReached = false;
    bool m_bMissing = false;
};
