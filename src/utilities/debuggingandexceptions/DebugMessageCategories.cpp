/*
 * Translates between category names and 64-bit masks through two maps that are built together from
 * one table of names. Each public lookup first calls EnsureMappingsAreInitialized, which fills the
 * maps once; after that they stay unchanged and are read without a lock. The mask-to-name map
 * borrows its strings from the name-to-mask map, so the two must be filled and cleared as a pair.
 */
#include "utilities/debuggingandexceptions/DebugMessageCategories.h"

#include "utilities/debuggingandexceptions/DebugMessageManager.h"

#include <strsafe.h>

namespace
{

constexpr unsigned long long kullAllCategories = ~0ULL;

// In the order of their bits, from bit 0.
constexpr const wchar_t* kapszCategoryNames[] = {
    L"errors",
    L"msgbeep",
    L"tracemsg",
    L"vmsg",
    L"perf",
    L"psrdll",
    L"pclrdll",
    L"uicomdll",
    L"guidll",
    L"coredll",
    L"utildll",
    L"wftudll",
    L"wfiddll",
    L"wfwudll",
    L"renutildll",
    L"commdll",
    L"lanfax",
    L"apwdll",
    L"opbreg",
    L"multiplexer",
    L"instmanager",
    L"ptpcdll",
    L"xpsfilterdlls",
    L"vdrvrinstlr",
    L"datamodel",
    L"devmode",
    L"utils",
    L"dictinfra",
    L"observer",
    L"xmlparse",
    L"criticalsec",
    L"constraint",
    L"devintfc",
    L"vjobtracker",
    L"flow",
    L"registry",
    L"attrbytes",
    L"errinfra",
    L"thread",
    L"entry",
    L"xlators",
    L"specpage",
    L"attributes",
    L"attrdump",
    L"attradv",
    L"compress",
    L"xmlconstraint",
    L"transactions",
    L"transactors",
    L"bctestbed",
    L"wftapodll",
    L"asynch_http",
    L"proc_threads",
    L"namedpaper",
    L"featchangedbg",
    L"cbrs",
    L"constraintverbose",
    L"vbds",
    L"trayhandler",
    L"pclxlemitter",
    L"cjpeg",
    L"constraintexecutioncontext",
};
// A name's position is its bit, so inserting or removing one anywhere but at the end shifts the
// mask of each name after it.
static_assert(std::size(kapszCategoryNames) == 62);

} // namespace

StaticLibCriticalResource DebugMessageManager::m_scDebugMessageFacilityResource;

std::map<CVString, unsigned long long> DebugMessageCategoryHelper::m_smapCategoryNamesToBitMask;
std::map<unsigned long long, const CVString*> DebugMessageCategoryHelper::m_smapCategoryBitMaskToNamesPtr;
CVString DebugMessageCategoryHelper::m_scsEmptyString;
volatile bool DebugMessageCategoryHelper::m_sfMapsInitialized = false;

void DebugMessageCategoryHelper::EnsureMappingsAreInitialized()
{
    // This acquire load pairs with the release store in InitializeCategoryMappings: a thread that
    // sees true also sees both maps complete. The flag is tested again under the lock because
    // another thread may have filled them meanwhile.
    if (__atomic_load_n(&m_sfMapsInitialized, __ATOMIC_ACQUIRE))
        return;
    volatile StaticLibCriticalResource& lock = DebugMessageManager::GetCriticalResourceRef();
    lock.acquireOwnership();
    try
    {
        if (!m_sfMapsInitialized)
            InitializeCategoryMappings();
    }
    catch (...)
    {
        // Out of memory: the next call tries again.
        m_smapCategoryNamesToBitMask.clear();
        m_smapCategoryBitMaskToNamesPtr.clear();
    }
    // The handler swallows the exception, so the release is reached after a failed fill too.
    lock.releaseOwnership();
}

void DebugMessageCategoryHelper::InitializeCategoryMappings()
{
    m_smapCategoryNamesToBitMask.emplace(L"all", kullAllCategories);
    for (size_t bit = 0; bit < std::size(kapszCategoryNames); ++bit)
        m_smapCategoryNamesToBitMask.emplace(kapszCategoryNames[bit], 1ULL << bit);
    // Map nodes do not move, so the addresses of these keys stay valid until the name map is
    // cleared.
    for (const auto& [name, mask] : m_smapCategoryNamesToBitMask)
        m_smapCategoryBitMaskToNamesPtr.emplace(mask, &name);
    __atomic_store_n(&m_sfMapsInitialized, true, __ATOMIC_RELEASE);
}

const CVString& DebugMessageCategoryHelper::GetCategoryString(unsigned long long mask)
{
    EnsureMappingsAreInitialized();
    // lower_bound gives the first mask not below the one asked for, hence the equality test: mask
    // 3 lands on 4, tracemsg, and gets the empty string.
    const auto found = m_smapCategoryBitMaskToNamesPtr.lower_bound(mask);
    if (found == m_smapCategoryBitMaskToNamesPtr.end() || found->first != mask)
        return m_scsEmptyString;
    return *found->second;
}

unsigned long long DebugMessageCategoryHelper::GetCategoryFromString(const CVString& name)
{
    EnsureMappingsAreInitialized();
    const auto found = m_smapCategoryNamesToBitMask.find(name);
    return found == m_smapCategoryNamesToBitMask.end() ? 0 : found->second;
}

void DebugMessageCategoryHelper::AddCategoryStringsToBuffer(const DebugMessageCategories& set, wchar_t* buffer,
                                                            size_t capacity)
{
    EnsureMappingsAreInitialized();
    // The text is appended, so the buffer must already hold a terminated string. A set with mask 5
    // adds "[ errors tracemsg ] ".
    const auto append = [&](const wchar_t* text) { ::StringCchCatW(buffer, capacity, text); };
    append(L"[");
    for (const auto& [name, mask] : m_smapCategoryNamesToBitMask)
    {
        // "all" overlaps any non-empty set and would otherwise be listed each time.
        if (mask == kullAllCategories || (mask & set.GetMask()) == 0)
            continue;
        append(L" ");
        append(name);
    }
    append(L" ] ");
}
