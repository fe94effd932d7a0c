#include "environment/security/internal/HeldLowIntegrityBase.h"

#include "utilities/utilitiesdll/foundation/CriticalResource.h"

namespace HeldLowIntegrityBase
{

namespace
{

struct Held
{
    CVString common;
    win32::PinnedFolders folders;
};

struct Cache
{
    StaticLibCriticalResource lock;
    std::weak_ptr<void> keepers;
    std::optional<Held> held;
};

Cache& TheCache()
{
    static Cache s_oCache;
    return s_oCache;
}

} // namespace

std::shared_ptr<const void> Keep()
{
    Cache& cache = TheCache();
    const OwnedStaticLibCriticalResource lock(cache.lock);
    if (std::shared_ptr<void> keeper = cache.keepers.lock())
        return keeper;
    std::shared_ptr<void> keeper(&cache, [](Cache* last) {
        const OwnedStaticLibCriticalResource held(last->lock);
        // Unless another keeper has come meanwhile.
        if (last->keepers.expired())
            last->held.reset();
    });
    cache.keepers = keeper;
    return keeper;
}

std::optional<win32::PinnedFolders> Find(const CVString& common)
{
    Cache& cache = TheCache();
    std::optional<win32::PinnedFolders> found;
    {
        const OwnedStaticLibCriticalResource lock(cache.lock);
        if (cache.held && cache.held->common.CompareNoCase(common) == 0)
            found = cache.held->folders;
    }
    // Checked outside the lock: the copy holds the folders by itself.
    if (!found || found->IsUnchanged())
        return found;
    const OwnedStaticLibCriticalResource lock(cache.lock);
    // Unless another thread has held them anew meanwhile.
    if (cache.held && cache.held->folders.Handle() == found->Handle())
        cache.held.reset();
    return std::nullopt;
}

void Offer(const CVString& common, const win32::PinnedFolders& base)
{
    if (!base)
        return;
    Cache& cache = TheCache();
    const OwnedStaticLibCriticalResource lock(cache.lock);
    if (!cache.keepers.expired())
        cache.held = Held{common, base};
}

void LetGo()
{
    Cache& cache = TheCache();
    const OwnedStaticLibCriticalResource lock(cache.lock);
    cache.held.reset();
}

} // namespace HeldLowIntegrityBase
