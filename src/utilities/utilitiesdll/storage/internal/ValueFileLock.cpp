#include "utilities/utilitiesdll/storage/internal/ValueFileLock.h"

#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/internal/SharedMutexWait.h"
#include "utilities/utilitiesdll/win32/Folder.h"

#include <vector>

namespace
{

constexpr wchar_t kszNameFormat[] = L"Global\\LowRightsStorage_%08lX_%d";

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

} // namespace

ValueFileLock::ValueFileLock(const CVString& path)
{
    if (path.IsEmpty())
        return;
    TakeSharedMutex(m_oMutex.emplace(LockName(path)));
}
