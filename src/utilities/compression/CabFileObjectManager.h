#pragma once

#include "utilities/compression/CabAbstractFile.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"

// A reference to the one table in which the callbacks of the cabinet interface find the file behind a name or a
// handle. The table is emptied when its last reference goes.
//
// The table is safe from any thread, but its files are not, and names may clash: only one piece of cabinet work may
// run in the process at a time.
class Q4UTIL_API CabFileObjectManager
{
public:
    // A file that is deleted with its holder only if the holder owns it.
    struct Disposer
    {
        bool owned = false;

        void operator()(CabAbstractFile* file) const
        {
            if (owned)
                delete file;
        }
    };
    using Holder = std::unique_ptr<CabAbstractFile, Disposer>;

    CabFileObjectManager();
    CabFileObjectManager(const CabFileObjectManager&) = delete;
    CabFileObjectManager& operator=(const CabFileObjectManager&) = delete;
    ~CabFileObjectManager();

    static void AddReference();
    static void Release();

    // An owned file is the table's from now on, even if this throws.
    void RegisterFile(CabAbstractFile* file, bool owned) const;
    // Takes a file off the table, and deletes it if it is owned. Does nothing for any other.
    void UnregisterFile(const CabAbstractFile* file) const;

    // The first file of exactly that name, or null.
    CabAbstractFile* FindFileByName(const CVString& name) const;
    // What the table does not know is on disk, and gets a CabFile for as long as the holder lives.
    Holder FindOrCreateFileByName(const char* name, CVString* sharedErrorText) const;
    Holder FindOrCreateFileByHandle(INT_PTR handle, CVString* sharedErrorText) const;

    // A diagnostic hook; shows nothing.
    void Dump() const;

private:
    template <class Predicate>
    static CabAbstractFile* FindFile(Predicate matches);

    static CriticalResource s_oResource;
    static std::vector<Holder> s_voEntries;
    static int s_nReferences;
};
