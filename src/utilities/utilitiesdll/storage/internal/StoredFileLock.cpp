#include "utilities/utilitiesdll/storage/internal/StoredFileLock.h"

#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace
{

constexpr wchar_t kszNameFormat[] = L"Global\\LowRightsStorage_%08lX_%d";
// A storage object uses its value file and a blob or two at a time; a few more serve several objects in turn.
constexpr size_t kuKeptMutexes = 8;

// A path's hash and length, since the path itself may be longer than a mutex's name can be. Two files that share a
// name only take turns needlessly.
CVString LockName(const CVString& path)
{
    const CVString full = win32::FullPath(path).value_or(path);
    // Folded as the file system compares names, whatever the caller's locale.
    std::vector<wchar_t> folded(full.GetLength() + 1, L'\0');
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full, full.GetLength(), folded.data(),
                                       static_cast<int>(folded.size()), nullptr, nullptr, 0);
    const CVString key = length > 0 ? CVString(folded.data(), length) : full;
    return CVString::FormatString(kszNameFormat, Hash32::GetHash32(key), key.GetLength());
}

struct KeptMutex
{
    CVString name;
    win32::SharedHandle mutex;
};

struct KeptMutexes
{
    StaticLibCriticalResource lock;
    // The one used last first. Shared, so that reordering them cannot fail.
    std::deque<std::shared_ptr<const KeptMutex>> kept;
};

// The mutex of that name, kept open among those used last, so that a call need not make it anew. A failure keeps
// every mutex that was kept.
win32::SharedHandle MutexNamed(const CVString& name)
{
    static KeptMutexes s_oMutexes;
    const OwnedStaticLibCriticalResource lock(s_oMutexes.lock);
    auto& kept = s_oMutexes.kept;
    const auto found = std::ranges::find_if(kept, [&](const auto& each) { return each->name == name; });
    if (found != kept.end())
    {
        std::rotate(kept.begin(), found, std::next(found));
        return kept.front()->mutex;
    }
    win32::UniqueHandle made = MakeSharedMutex(name);
    if (!made)
        return {};
    kept.push_front(std::make_shared<const KeptMutex>(KeptMutex{name, win32::Share(std::move(made))}));
    if (kept.size() > kuKeptMutexes)
        kept.pop_back();
    return kept.front()->mutex;
}

} // namespace

StoredFileLock::StoredFileLock(const CVString& path)
{
    if (path.IsEmpty())
        return;
    m_pMutex = MutexNamed(LockName(path));
    m_bTaken = TakeSharedMutex(m_pMutex.get());
}

StoredFileLock::~StoredFileLock()
{
    const win32::LastErrorKeeper keeper;
    if (m_bTaken)
        ::ReleaseMutex(m_pMutex.get());
}
