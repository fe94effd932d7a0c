#include "support/IsolatedRegistry.h"

#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <shlwapi.h>

namespace
{

constexpr wchar_t kszVariable[] = L"Q4_TEST_REGISTRY";
// Each isolated registry is a key of its own right below this one of the real HKEY_CURRENT_USER, which nobody
// deletes. Two tests that share no parent of their own cannot delete a key that the other is walking through.
constexpr wchar_t kszIsolatedRegistriesParent[] = L"Software";
constexpr wchar_t kszIsolatedRegistryStem[] = L"q4utilTests";

CVString KeyInUse()
{
    wchar_t key[MAX_PATH]{};
    ::GetEnvironmentVariableW(kszVariable, key, MAX_PATH);
    return key;
}

// Points the two hives below that key of the real HKEY_CURRENT_USER; the empty name gives the real ones back.
void Use(const CVString& key)
{
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::SetEnvironmentVariableW(kszVariable, key.IsEmpty() ? nullptr : key.GetLpcwstr());
    if (key.IsEmpty())
        return;

    win32::UniqueKey machine;
    win32::UniqueKey user;
    EXPECT_EQ(::RegCreateKeyW(HKEY_CURRENT_USER, key + L"\\Machine", machine.Put()), ERROR_SUCCESS);
    EXPECT_EQ(::RegCreateKeyW(HKEY_CURRENT_USER, key + L"\\User", user.Put()), ERROR_SUCCESS);
    EXPECT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine.Get()), ERROR_SUCCESS);
    EXPECT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, user.Get()), ERROR_SUCCESS);
}

} // namespace

IsolatedRegistry::IsolatedRegistry()
    : m_csKey(CVString(kszIsolatedRegistriesParent) + L'\\' + UniqueName(kszIsolatedRegistryStem)),
      m_csOuterKey(KeyInUse())
{
    Use(m_csKey);
}

IsolatedRegistry::~IsolatedRegistry()
{
    Use({});
    ::SHDeleteKeyW(HKEY_CURRENT_USER, m_csKey);
    Use(m_csOuterKey);
}

bool IsolatedRegistry::IsActive()
{
    return !KeyInUse().IsEmpty();
}

void IsolatedRegistry::JoinParent()
{
    if (const CVString key = KeyInUse(); !key.IsEmpty())
        Use(key);
}
