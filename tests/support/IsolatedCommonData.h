#pragma once

#include "support/Files.h"
#include "support/ImportSwap.h"

// Gives the library, in this process and in the child processes it starts meanwhile, an empty common application-data
// folder for the length of a scope. The low-integrity folders lie below it.
class IsolatedCommonData
{
public:
    IsolatedCommonData();
    ~IsolatedCommonData();

    // Both without a trailing backslash. The low-integrity base folder does not exist at first.
    const CVString& Path() const { return m_oFolder.Path(); }
    CVString LowIntegrityBase() const { return m_oFolder / L"Vorla\\PrinterDriver\\V5.0\\Low2"; }
    CVString operator/(const CVString& relativePath) const { return m_oFolder / relativePath; }

    // In a child process, takes up the parent's isolated folder if it has one.
    static void JoinParent();

private:
    TempFolder m_oFolder;
    CVString m_csOuterPath;
    ImportSwap m_oFolderLookUp;
};
