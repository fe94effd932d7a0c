// User: typed values in the registry.

#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/internal/KeysWithoutLinks.h"
#include "utilities/registry/RegistryKey.h"

namespace
{

constexpr RaiseSite koEnumKeyNamesFailed(L"User::EnumUserKeyNames", 595);
constexpr RaiseSite koEnumValueNamesFailed(L"User::EnumUserValueNames", 629);

// One operation's access to a key of a user's area. While it lasts, a spooler thread that works below
// HKEY_LOCAL_MACHINE does so as the spooler's own account.
class KeyVisit
{
public:
    KeyVisit(const User& user, HKEY root, const CVString& subKey, bool versioned, bool spoolersArea = false)
    {
        // The identity changes before the path is built, so the spooler keeps the low-integrity data of all its
        // clients under its own name. Stored data depends on it.
        if (root == HKEY_LOCAL_MACHINE)
            m_oSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
        m_csPath = user.BuildRegistryPath(subKey, versioned, spoolersArea);
        m_oRoot = RegistryKey(root, false);
    }

    // What the action reads from the key; the fallback when there is no key or the registry fails.
    template <class Result, class Action>
    Result Read(const Result& fallback, Action action)
    {
        try
        {
            return Open() ? action(m_oKey) : fallback;
        }
        catch (const ExceptionRegistryRequest&)
        {
            return fallback;
        }
    }

    template <class Result, class Getter>
    Result Get(Getter getter, const CVString& valueName, const Result& fallback)
    {
        return Read(fallback, [&](const RegistryKey& key) { return (key.*getter)(valueName, fallback); });
    }

    // Calls a member of the key, which is created when missing; false when the registry fails.
    template <class Member, class... Arguments>
    bool Write(Member member, const Arguments&... arguments)
    {
        try
        {
            if (!Open(KEY_WRITE, true))
                return false;
            (m_oKey.*member)(arguments...);
            return true;
        }
        catch (const ExceptionRegistryRequest&)
        {
            return false;
        }
    }

    template <class Lister>
    void List(Lister lister, std::vector<CVString>& names, const RaiseSite& failure)
    {
        names.clear();
        try
        {
            if (Open())
                (m_oKey.*lister)(names);
        }
        catch (const ExceptionRegistryRequest&)
        {
            Raise<ExceptionUserFailure>(failure);
        }
    }

    void DeleteKey() { m_oRoot.DeleteKey(m_csPath); }

private:
    // Every user may write below the shared low-integrity key, and may have made a link there to any key of the
    // machine: below it each level is opened, or made, and checked on its own, and a link makes the operation fail.
    bool Open(REGSAM access = KEY_READ, bool create = false)
    {
        LSTATUS status = ERROR_SUCCESS;
        win32::UniqueKey key = registry::OpenBelowRoot(m_oRoot.GetKey(), m_csPath, access, create, status);
        if (!key)
            return false;
        m_oKey = RegistryKey(key.Release(), true);
        return true;
    }

    RevertToPrinterSelfWrapper m_oSpooler;
    CVString m_csPath;
    RegistryKey m_oRoot;
    RegistryKey m_oKey;
};

} // namespace

void User::StoreUserDataStringInRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/,
                                         const CVString& value, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Write(&RegistryKey::SetStringValue, valueName, value);
}

void User::StoreUserDataLongInRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/, long value,
                                       bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Write(&RegistryKey::SetLongValue, valueName, value);
}

void User::StoreUserDataBooleanInRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/,
                                          bool value, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Write(&RegistryKey::SetBooleanValue, valueName, value);
}

void User::StoreUserDataBytesInRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/,
                                        const ByteBuffer& value, bool versioned) const
{
    TryStoreUserDataBytesInRegistry(subKey, valueName, value, versioned);
}

bool User::TryStoreUserDataBytesInRegistry(const CVString& subKey, const CVString& valueName, const ByteBuffer& value,
                                           bool versioned) const
{
    return KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Write(&RegistryKey::SetBytesValue, valueName, value);
}

CVString User::GetUserDataStringFromRegistry(const CVString& subKey, const CVString& valueName,
                                             const CVString& defaultValue, bool versioned) const
{
    return KeyVisit(*this, m_hCurrentRoot, subKey, versioned)
        .Get(&RegistryKey::GetStringValue, valueName, defaultValue);
}

long User::GetUserDataLongFromRegistry(const CVString& subKey, const CVString& valueName, long defaultValue,
                                       bool versioned) const
{
    return KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Get(&RegistryKey::GetLongValue, valueName, defaultValue);
}

bool User::GetUserDataBooleanFromRegistry(const CVString& subKey, const CVString& valueName, bool defaultValue,
                                          bool versioned) const
{
    return KeyVisit(*this, m_hCurrentRoot, subKey, versioned)
        .Get(&RegistryKey::GetBooleanValue, valueName, defaultValue);
}

ByteBuffer User::GetUserDataBytesFromRegistry(const CVString& subKey, const CVString& valueName,
                                              const ByteBuffer& defaultValue, bool versioned, bool spoolersArea) const
{
    return KeyVisit(*this, m_hCurrentRoot, subKey, versioned, spoolersArea)
        .Get(&RegistryKey::GetBytesValue, valueName, defaultValue);
}

bool User::DoesUserDataExistInRegistry(const CVString& subKey, const CVString& valueName, bool versioned,
                                       bool spoolersArea) const
{
    KeyVisit visit(*this, m_hCurrentRoot, subKey, versioned, spoolersArea);
    return visit.Read(false, [&](const RegistryKey& key) { return key.DoesValueExist(valueName); });
}

void User::StoreDataStringInHklmRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/,
                                         const CVString& value, bool versioned) const
{
    KeyVisit(*this, HKEY_LOCAL_MACHINE, subKey, versioned).Write(&RegistryKey::SetStringValue, valueName, value);
}

void User::StoreDataLongInHklmRegistry(const CVString& subKey, const CVString& valueName, bool /*unused*/, long value,
                                       bool versioned) const
{
    KeyVisit(*this, HKEY_LOCAL_MACHINE, subKey, versioned).Write(&RegistryKey::SetLongValue, valueName, value);
}

CVString User::GetDataStringFromHklmRegistry(const CVString& subKey, const CVString& valueName,
                                             const CVString& defaultValue, bool versioned) const
{
    return KeyVisit(*this, HKEY_LOCAL_MACHINE, subKey, versioned)
        .Get(&RegistryKey::GetStringValue, valueName, defaultValue);
}

long User::GetDataLongFromHklmRegistry(const CVString& subKey, const CVString& valueName, long defaultValue,
                                       bool versioned) const
{
    return KeyVisit(*this, HKEY_LOCAL_MACHINE, subKey, versioned)
        .Get(&RegistryKey::GetLongValue, valueName, defaultValue);
}

void User::DeleteUserDataInRegistry(const CVString& subKey, const CVString& valueName, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).Write(&RegistryKey::DeleteValue, valueName);
}

void User::DeleteUserKeyInRegistry(const CVString& subKey, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).DeleteKey();
}

void User::EnumUserKeyNames(const CVString& subKey, std::vector<CVString>& names, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned).List(&RegistryKey::EnumKeyNames, names, koEnumKeyNamesFailed);
}

void User::EnumUserValueNames(const CVString& subKey, std::vector<CVString>& names, bool versioned) const
{
    KeyVisit(*this, m_hCurrentRoot, subKey, versioned)
        .List(&RegistryKey::EnumValueNames, names, koEnumValueNamesFailed);
}
