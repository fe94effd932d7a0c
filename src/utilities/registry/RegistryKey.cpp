// RegistryKey: ownership, opening, sub-keys and enumeration.

#include "utilities/registry/RegistryKey.h"

#include "environment/security/ThreadTokenManager.h"
#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/internal/KeysWithoutLinks.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <shlwapi.h>

namespace
{

// More than the longest name that a key can have.
constexpr DWORD kdwNameUnits = 2 * MAX_PATH;

using NameReader = LSTATUS (*)(HKEY key, DWORD index, wchar_t* name, DWORD* units);

LSTATUS ReadKeyName(HKEY key, DWORD index, wchar_t* name, DWORD* units)
{
    return ::RegEnumKeyExW(key, index, name, units, nullptr, nullptr, nullptr, nullptr);
}

// Type and data are not asked for, so that both readers share one signature and ListNames can
// serve keys and values.
LSTATUS ReadValueName(HKEY key, DWORD index, wchar_t* name, DWORD* units)
{
    return ::RegEnumValueW(key, index, name, units, nullptr, nullptr, nullptr, nullptr);
}

// The names up to the first that cannot be read.
struct Listing
{
    std::vector<CVString> names;
    bool complete = false;
};

Listing ListNames(HKEY key, NameReader read)
{
    Listing listing;
    // A null key skips the loop and leaves the listing incomplete, so it counts as a failure and
    // not as an empty key.
    for (DWORD index = 0; key; ++index)
    {
        wchar_t name[kdwNameUnits];
        // Must be set anew in each round: the call takes the buffer's size here and replaces it
        // with the length of the name found.
        DWORD units = kdwNameUnits;
        if (const LSTATUS status = read(key, index, name, &units); status != ERROR_SUCCESS)
        {
            // Running out of items is the normal end. With any other status the names read so far
            // remain, but the listing is marked as partial.
            listing.complete = status == ERROR_NO_MORE_ITEMS;
            break;
        }
        listing.names.emplace_back(name, static_cast<int>(units));
    }
    return listing;
}

// All or nothing: after a failure the caller's vector is empty, never partly filled.
bool ListAllNames(HKEY key, NameReader read, std::vector<CVString>& names)
{
    names.clear();
    Listing listing = ListNames(key, read);
    if (listing.complete)
        names = std::move(listing.names);
    return listing.complete;
}

std::unique_ptr<RegistryKey> Adopt(LSTATUS status, HKEY key)
{
    if (status != ERROR_SUCCESS)
        return nullptr;
    // The local object owns the handle while make_unique allocates, so an exception there still
    // closes it. Copying then moves the ownership into the new object, and the destructor of the
    // local one closes nothing.
    RegistryKey owner(key, true);
    return std::make_unique<RegistryKey>(owner);
}

} // namespace

RegistryKey::RegistryKey(HKEY key, bool owns) : m_hKey(key), m_bOwnsKey(owns)
{
    // The predefined handle is cached for the whole process, so it names the process account's hive.
    HKEY hive = nullptr;
    // While impersonating, the hive of the thread's user is opened instead. That handle is kept in
    // both members, so Close releases it even if owns is false. If it cannot be opened, the
    // predefined handle stays in use.
    if (key == HKEY_CURRENT_USER && ThreadTokenManager::IsThisThreadImpersonating() &&
        ::RegOpenCurrentUser(MAXIMUM_ALLOWED, &hive) == ERROR_SUCCESS)
        m_hKey = m_hUserHive = hive;
}

// Copying hands over ownership, which is why the source is not const. The source keeps the
// handle's value but only borrows it from then on, so it must not be used after the new owner is
// gone.
RegistryKey::RegistryKey(RegistryKey& source) noexcept
{
    *this = source;
}

RegistryKey::RegistryKey(RegistryKey&& source) noexcept : RegistryKey(source) {}

RegistryKey& RegistryKey::operator=(RegistryKey& source) noexcept
{
    // A source that only borrows this object's handle, as this object itself does, has nothing to hand over.
    if (m_hKey == source.m_hKey && (m_bOwnsKey || m_hUserHive))
        return *this;
    // The old handle is released before it is overwritten. The check above matters here: if this
    // object owns a handle that the source borrows, closing it first would leave a dead handle to
    // store.
    Close();
    m_hKey = source.m_hKey;
    m_bOwnsKey = std::exchange(source.m_bOwnsKey, false);
    // Travels with m_hKey, which holds the same handle in that case; otherwise both objects would
    // close it.
    m_hUserHive = std::exchange(source.m_hUserHive, nullptr);
    return *this;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& source) noexcept
{
    // A named rvalue reference is an lvalue, so this calls the overload above and not itself.
    return *this = source;
}

RegistryKey::~RegistryKey()
{
    Close();
}

void RegistryKey::Close() noexcept
{
    // The temporary takes the handle and closes it. The members keep their old values, so the
    // object must be overwritten or destroyed right afterwards, as assignment and destructor do.
    if (m_bOwnsKey || m_hUserHive)
        win32::UniqueKey(m_hKey).Reset();
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(const RegistryKey& parent, const CVString& subKey,
                                                            unsigned long access, long& status, bool volatileKey)
{
    const DWORD options = volatileKey ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
    HKEY key = nullptr;
    // Opens the key if it already exists; the volatile option then has no effect, as it applies
    // only to a key made by this call.
    status = ::RegCreateKeyExW(parent.m_hKey, subKey, 0, nullptr, options, access, nullptr, &key, nullptr);
    return Adopt(status, key);
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(const RegistryKey& parent, const CVString& subKey,
                                                            unsigned long access, CVString& errorText, bool volatileKey)
{
    errorText.Empty();
    long status = ERROR_SUCCESS;
    auto key = CreateRegistryKey(parent, subKey, access, status, volatileKey);
    if (!key)
    {
        // The status is passed on explicitly because registry functions return their error and do
        // not set the last error.
        errorText.Format(L"RegCreateKeyEx(%s) failed! %s", subKey.GetLpcwstr(),
                         VorlaUtilities::FormatLastErrorDisplayString(status, true).GetLpcwstr());
    }
    return key;
}

RegistryKey RegistryKey::CreateRegistryKey(const RegistryKey& parent, const CVString& subKey, unsigned long access,
                                           bool volatileKey)
{
    long status = ERROR_SUCCESS;
    const auto key = CreateRegistryKey(parent, subKey, access, status, volatileKey);
    if (!key)
        Raise<ExceptionRegistryRequest>(L"RegistryKey::CreateRegistryKey");
    // The returned object takes the ownership from *key before the unique_ptr destroys it, so the
    // handle stays open for the caller.
    return *key;
}

bool RegistryKey::OpenRegistryKey(std::unique_ptr<RegistryKey>& out, const RegistryKey& parent, const CVString& subKey,
                                  unsigned long access, long& status, bool /*unused*/)
{
    HKEY key = nullptr;
    status = ::RegOpenKeyExW(parent.m_hKey, subKey, 0, access, &key);
    // Replaces whatever key out held before, also on failure, when it becomes null.
    out = Adopt(status, key);
    return out != nullptr;
}

bool RegistryKey::OpenRegistryKey(RegistryKey& target, const RegistryKey& parent, const CVString& subKey,
                                  unsigned long access)
{
    std::unique_ptr<RegistryKey> key;
    long status = ERROR_SUCCESS;
    if (!OpenRegistryKey(key, parent, subKey, access, status))
        return false;
    // Reached only on success, so a failed call leaves the target with the key it had.
    target = *key;
    return true;
}

bool RegistryKey::DoesThreadHavePermissiontoWriteToHkcu()
{
    long status = ERROR_SUCCESS;
    // Only the status matters; the returned key is dropped and closed at once. An error other than
    // a denied access still answers true.
    CreateRegistryKey(RegistryKey(HKEY_CURRENT_USER, false), L"Software", KEY_WRITE, status, false);
    return status != ERROR_ACCESS_DENIED;
}

bool RegistryKey::IsHkcuRegistryHiveHkuDotDefault()
{
    try
    {
        const CVString path = User(L"PrinterDriver").BuildRegistryPath(L"", true, false);
        const RegistryKey key = CreateRegistryKey(RegistryKey(HKEY_CURRENT_USER, false), path, KEY_READ, false);
        // The answer rests on a stored "Hive" value, not on a look at the hive itself. The call
        // above makes the key when it is absent, and a missing value then reads as empty and
        // answers false.
        return key.GetStringValue(L"Hive", L"") == L".default";
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

bool RegistryKey::EnumKeyNames(std::vector<CVString>& names) const
{
    // A key without sub-keys answers false here, whereas EnumValueNames answers true for a key
    // without values.
    return ListAllNames(m_hKey, ReadKeyName, names) && !names.empty();
}

bool RegistryKey::EnumValueNames(std::vector<CVString>& names) const
{
    return ListAllNames(m_hKey, ReadValueName, names);
}

int RegistryKey::GetCountOfSubKeys() const
{
    // Counts by listing, so after an error midway it gives the number read up to then, and 0 for a
    // null key.
    return static_cast<int>(ListNames(m_hKey, ReadKeyName).names.size());
}

int RegistryKey::GetCountOfValues() const
{
    return static_cast<int>(ListNames(m_hKey, ReadValueName).names.size());
}

bool RegistryKey::AnySubKeysExist() const
{
    wchar_t name[kdwNameUnits];
    DWORD units = kdwNameUnits;
    // Reading index 0 is enough, as any sub-key would fill it. Failures also answer false.
    return m_hKey && ReadKeyName(m_hKey, 0, name, &units) == ERROR_SUCCESS;
}

long RegistryKey::DeleteKey(const CVString& subKey)
{
    return DeleteBelow(subKey, registry::DeleteKeyWithoutLinks);
}

long RegistryKey::DeleteKeyAndSubkeys(const CVString& subKey)
{
    return DeleteBelow(subKey, registry::DeleteTreeWithoutLinks);
}

// Splits the path into parent and last name, as the deletion works on a name directly below an
// open key. "A\B\C" has its last backslash at 3, so "A\B" is opened and "C" deleted. If the parent
// cannot be opened, nothing is deleted and the status of the opening is returned.
long RegistryKey::DeleteBelow(const CVString& subKey, long (*deletion)(HKEY parent, const CVString& name)) const
{
    const int last = subKey.ReverseFind(L'\\');
    LSTATUS status = ERROR_SUCCESS;
    const win32::UniqueKey parent = registry::OpenBelowRoot(m_hKey, subKey.Left(last), KEY_QUERY_VALUE, false, status);
    return parent ? deletion(parent.Get(), subKey.Mid(last + 1)) : status;
}

long RegistryKey::CopyKeyAndSubkeysFrom(HKEY source, const CVString& subKey)
{
    // The contents of the source's sub-key land directly in this key; no key named after subKey is
    // made.
    return ::SHCopyKeyW(source, subKey, m_hKey, 0);
}
