#include "utilities/compression/CabFileObjectManager.h"

#include "utilities/compression/CabFile.h"

#include <algorithm>

CriticalResource CabFileObjectManager::s_oResource(L"CabFileObjectManager");
std::vector<CabFileObjectManager::Holder> CabFileObjectManager::s_voEntries;
int CabFileObjectManager::s_nReferences = 0;

CabFileObjectManager::CabFileObjectManager()
{
    AddReference();
}

CabFileObjectManager::~CabFileObjectManager()
{
    Release();
}

void CabFileObjectManager::AddReference()
{
    const OwnedCriticalResource lock(s_oResource);
    ++s_nReferences;
}

void CabFileObjectManager::Release()
{
    const OwnedCriticalResource lock(s_oResource);
    if (--s_nReferences == 0)
        s_voEntries.clear();
}

void CabFileObjectManager::RegisterFile(CabAbstractFile* file, bool owned) const
{
    Holder entry(file, {owned});
    const OwnedCriticalResource lock(s_oResource);
    s_voEntries.push_back(std::move(entry));
}

void CabFileObjectManager::UnregisterFile(const CabAbstractFile* file) const
{
    const OwnedCriticalResource lock(s_oResource);
    std::erase_if(s_voEntries, [&](const Holder& entry) { return entry.get() == file; });
}

template <class Predicate>
CabAbstractFile* CabFileObjectManager::FindFile(Predicate matches)
{
    const OwnedCriticalResource lock(s_oResource);
    const auto found = std::ranges::find_if(s_voEntries, matches);
    return found == s_voEntries.end() ? nullptr : found->get();
}

CabAbstractFile* CabFileObjectManager::FindFileByName(const CVString& name) const
{
    return FindFile([&](const Holder& entry) { return entry->GetName() == name; });
}

CabFileObjectManager::Holder CabFileObjectManager::FindOrCreateFileByName(const char* name,
                                                                          CVString* sharedErrorText) const
{
    const CVString wideName(name);
    if (CabAbstractFile* listed = FindFileByName(wideName))
        return {listed, {.owned = false}};
    return {new CabFile(wideName, sharedErrorText), {.owned = true}};
}

CabFileObjectManager::Holder CabFileObjectManager::FindOrCreateFileByHandle(INT_PTR handle,
                                                                            CVString* sharedErrorText) const
{
    if (CabAbstractFile* listed = FindFile([&](const Holder& entry) { return entry->FindOpenFileInstance(handle); }))
        return {listed, {.owned = false}};
    Holder onDisk(new CabFile({}, sharedErrorText), {.owned = true});
    onDisk->AddOpenFileInstance(CabOpenFileInstance(handle));
    return onDisk;
}

void CabFileObjectManager::Dump() const
{
    const OwnedCriticalResource lock(s_oResource);
    for (const Holder& entry : s_voEntries)
        entry->Dump();
}
