#include "utilities/registry/RegistryKey.h"

#include "environment/security/User.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

constexpr wchar_t kszKey[] = L"Software\\Key";

bool IsOpen(HKEY key)
{
    DWORD flags = 0;
    return ::GetHandleInformation(key, &flags);
}

template <class Action>
CVString RaisingFunction(Action action)
{
    const auto exception = Thrown<ExceptionRegistryRequest>(action);
    return exception ? exception->GetExceptionLocationFunctionName() : CVString();
}

class RegistryKeyTest : public testing::Test
{
protected:
    RegistryKey Open(REGSAM access = KEY_ALL_ACCESS) const
    {
        return RegistryKey::CreateRegistryKey(m_oUser, kszKey, access, false);
    }

    std::vector<CVString> ValueNames() const
    {
        std::vector<CVString> names;
        EXPECT_TRUE(m_oKey.EnumValueNames(names));
        return names;
    }

    static void Write(const CVString& name, const RawValue& value)
    {
        WriteRegistry(HKEY_CURRENT_USER, kszKey, name, value);
    }

    static std::optional<RawValue> Read(const CVString& name) { return ReadRegistry(HKEY_CURRENT_USER, kszKey, name); }

    IsolatedRegistry m_oRegistry;
    RegistryKey m_oUser{HKEY_CURRENT_USER, false};
    RegistryKey m_oKey = Open();
};

TEST_F(RegistryKeyTest, WritesTheTypesAndBytesThatTheSystemReadsBack)
{
    m_oKey.SetBooleanValue(L"bool", true);
    m_oKey.SetLongValue(L"long", -2);
    m_oKey.SetLong64Value(L"long64", 0x0102030405060708);
    m_oKey.SetStringValue(L"text", L"abc");
    m_oKey.SetBytesValue(L"bytes", Hex("00 FF 01"));
    m_oKey.SetValue(L"none", REG_NONE, {});

    EXPECT_EQ(Read(L"bool"), (RawValue{REG_BINARY, Hex("01")}));
    EXPECT_EQ(Read(L"long"), (RawValue{REG_DWORD, Hex("FE FF FF FF")}));
    EXPECT_EQ(Read(L"long64"), (RawValue{REG_QWORD, Hex("08 07 06 05 04 03 02 01")}));
    EXPECT_EQ(Read(L"text"), (RawValue{REG_SZ, Hex("6100 6200 6300 0000")}));
    EXPECT_EQ(Read(L"bytes"), (RawValue{REG_BINARY, Hex("00 FF 01")}));
    EXPECT_EQ(Read(L"none"), (RawValue{REG_NONE, {}}));
    EXPECT_EQ(RaisingFunction([&] { Open(KEY_READ).SetLongValue(L"long", 1); }), L"RegistryKey::SetValue");
}

TEST_F(RegistryKeyTest, ReadsTheStartOfTheBytesWhateverTheirType)
{
    Write(L"number", RegQword(0x1'0000'0100));
    EXPECT_EQ(m_oKey.GetLong64Value(L"number", 7), 0x1'0000'0100);
    EXPECT_EQ(m_oKey.GetLongValue(L"number", 7), 0x100);
    EXPECT_FALSE(m_oKey.GetBooleanValue(L"number", true));

    Write(L"text", RegText(L"abc"));
    EXPECT_EQ(m_oKey.GetStringValue(L"text", L"default").GetLength(), 3);
    Write(L"unterminated", {REG_SZ, Hex("6100 6200")});
    EXPECT_EQ(m_oKey.GetStringValue(L"unterminated", L"default"), L"ab");

    ByteBuffer bytes;
    unsigned long type = 0;
    EXPECT_TRUE(m_oKey.GetValue(L"text", bytes, &type));
    EXPECT_EQ((RawValue{type, bytes}), RegText(L"abc"));

    Write(L"short", RegBinary(Hex("01")));
    EXPECT_THROW(m_oKey.GetLongValue(L"short", 7), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST_F(RegistryKeyTest, TellsEmptyMissingAndDeniedValuesApart)
{
    Write(L"empty", {REG_DWORD, {}});
    EXPECT_EQ(m_oKey.GetLongValue(L"empty", 7), 7);
    EXPECT_EQ(m_oKey.GetLong64Value(L"empty", 7), 7);
    EXPECT_TRUE(m_oKey.GetBooleanValue(L"empty", true));
    EXPECT_EQ(m_oKey.GetStringValue(L"empty", L"default"), L"");
    EXPECT_THAT(m_oKey.GetBytesValue(L"empty", Hex("01")), IsEmpty());

    EXPECT_FALSE(m_oKey.DoesValueExist(L"missing"));
    EXPECT_EQ(m_oKey.GetStringValue(L"missing", L"default"), L"default");
    EXPECT_EQ(m_oKey.GetBytesValue(L"missing", Hex("01")), Hex("01"));

    const RegistryKey denied = Open(KEY_SET_VALUE);
    ByteBuffer bytes = Hex("01");
    EXPECT_FALSE(denied.GetValue(L"empty", bytes));
    EXPECT_THAT(bytes, IsEmpty());
    EXPECT_TRUE(denied.DoesValueExist(L"missing"));
    EXPECT_EQ(RegistryKey().GetLongValue(L"empty", 7), 7);

    ASSERT_EQ(m_oUser.DeleteKey(kszKey), ERROR_SUCCESS);
    EXPECT_EQ(RaisingFunction([&] { m_oKey.GetValue(L"empty", bytes); }), L"RegistryKey::GetValue");
}

TEST_F(RegistryKeyTest, AValueThatChangesWhileItIsReadIsGivenAsItEndsUp)
{
    using Outcome = std::optional<ByteBuffer>;
    for (const Outcome& after : {Outcome(), Outcome(Hex("")), Outcome(Hex("09")), Outcome(Hex("090807060504"))})
    {
        Write(L"value", RegBinary(Hex("01 02 03 04")));
        const auto racing =
            SWAP_IMPORT(RegQueryValueExW, [&](HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
                const LSTATUS status = ::RegQueryValueExW(key, name, nullptr, type, data, size);
                after ? Write(name, RegBinary(*after)) : void(::RegDeleteValueW(key, name));
                return status;
            });
        ByteBuffer bytes;
        EXPECT_EQ(m_oKey.GetValue(L"value", bytes), after.has_value());
        EXPECT_EQ(bytes, after.value_or(ByteBuffer()));
    }
}

TEST_F(RegistryKeyTest, QueriesSeveralValuesOrNone)
{
    Write(L"a", RegDword(5));
    Write(L"b", RegText(L"text"));
    wchar_t names[][2] = {L"a", L"b", L"c"};
    std::vector<VALENTW> entries = {{names[0]}, {names[1]}};
    ByteBuffer buffer;
    ASSERT_TRUE(m_oKey.QueryMultipleValues(entries, buffer, true));
    const auto valueOf = [](const VALENTW& entry) {
        return RawValue{entry.ve_type, ByteBuffer(reinterpret_cast<BYTE*>(entry.ve_valueptr), entry.ve_valuelen)};
    };
    EXPECT_EQ(valueOf(entries[0]), RegDword(5));
    EXPECT_EQ(valueOf(entries[1]), RegText(L"text"));

    entries.push_back({names[2]});
    EXPECT_FALSE(m_oKey.QueryMultipleValues(entries, buffer, false));
    EXPECT_EQ(RaisingFunction([&] { m_oKey.QueryMultipleValues(entries, buffer, true); }),
              L"RegistryKey::QueryMultipleValues");
}

TEST_F(RegistryKeyTest, RenamesAValueAndNeverLosesIt)
{
    const RawValue value{REG_EXPAND_SZ, RegText(L"%x%").bytes};
    for (const auto& [from, to] : {std::pair{L"Mode", L"Other"}, {L"Mode", L"MODE"}, {L"\u00E9", L"\u00C9"}})
    {
        Write(from, value);
        {
            const auto failing =
                SWAP_IMPORT(RegSetValueExW, [&](HKEY key, LPCWSTR name, DWORD, DWORD type, auto* data, DWORD size) {
                    return CVString(name) == to ? ERROR_DISK_FULL : ::RegSetValueExW(key, name, 0, type, data, size);
                });
            EXPECT_FALSE(m_oKey.RenameValue(from, to));
            EXPECT_THAT(ValueNames(), ElementsAre(CVString(from)));
        }
        EXPECT_TRUE(m_oKey.RenameValue(from, to));
        EXPECT_THAT(ValueNames(), ElementsAre(CVString(to)));
        EXPECT_EQ(Read(to), value);
        EXPECT_EQ(m_oKey.DeleteValue(to), ERROR_SUCCESS);
    }
    EXPECT_FALSE(m_oKey.RenameValue(L"missing", L"Other"));
    EXPECT_THAT(ValueNames(), IsEmpty());
}

TEST_F(RegistryKeyTest, EnumeratesCopiesAndDeletesSubKeys)
{
    std::vector<CVString> names = {L"stale"};
    EXPECT_FALSE(m_oKey.EnumKeyNames(names));
    EXPECT_THAT(names, IsEmpty());
    EXPECT_FALSE(m_oKey.AnySubKeysExist());
    EXPECT_FALSE(RegistryKey().EnumValueNames(names));

    const CVString longest(L'k', 255);
    WriteRegistry(HKEY_LOCAL_MACHINE, L"Source", L"top", RegDword(1));
    WriteRegistry(HKEY_LOCAL_MACHINE, L"Source\\Tree\\Leaf", L"deep", RegDword(2));
    MakeKey(HKEY_LOCAL_MACHINE, L"Source\\" + longest);
    ASSERT_EQ(m_oKey.CopyKeyAndSubkeysFrom(HKEY_LOCAL_MACHINE, L"Source"), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegistry(m_oKey.GetKey(), L"Tree\\Leaf", L"deep"), RegDword(2));
    EXPECT_TRUE(m_oKey.EnumKeyNames(names));
    EXPECT_THAT(names, UnorderedElementsAre(CVString(L"Tree"), longest));
    EXPECT_TRUE(m_oKey.AnySubKeysExist());
    EXPECT_EQ(m_oKey.GetCountOfSubKeys(), 2);
    EXPECT_EQ(m_oKey.GetCountOfValues(), 1);

    EXPECT_NE(m_oKey.DeleteKey(L"Tree"), ERROR_SUCCESS);
    EXPECT_EQ(m_oKey.DeleteKeyAndSubkeys(L"Tree"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(m_oKey.GetKey(), L"Tree"));

    Write(CVString(L'v', 600), RegDword(3));
    EXPECT_FALSE(m_oKey.EnumValueNames(names)) << "a list with a gap is no list";
    EXPECT_THAT(names, IsEmpty());
}

TEST_F(RegistryKeyTest, DeletesALinkAsALinkAndNothingThatItLeadsTo)
{
    const TargetKey target;
    const CVString key = CVString(kszKey) + L'\\';
    WriteRegistry(HKEY_CURRENT_USER, key + L"Tree\\Branch\\Leaf", L"deep", RegDword(1));
    const KeyLink inTree(HKEY_CURRENT_USER, key + L"Tree\\Branch\\Link", target.Path());
    const KeyLink alone(HKEY_CURRENT_USER, key + L"Alone", target.Path());
    const KeyLink treeAlone(HKEY_CURRENT_USER, key + L"TreeAlone", target.Path());
    EXPECT_EQ(m_oKey.DeleteKey(L"Alone"), ERROR_SUCCESS);
    EXPECT_FALSE(alone.Exists());
    EXPECT_EQ(m_oKey.DeleteKeyAndSubkeys(L"TreeAlone"), ERROR_SUCCESS);
    EXPECT_FALSE(treeAlone.Exists());
    EXPECT_EQ(m_oKey.DeleteKeyAndSubkeys(L"Tree"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key + L"Tree"));

    // Below the shared key, where every user may make links, none on the way is followed: through this one, the
    // path would name the target's sub-key.
    HKEY root = nullptr;
    CVString shared;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, shared);
    const CVString owner = shared + L'\\' + UniqueName(L"owner");
    const KeyLink onTheWay(HKEY_LOCAL_MACHINE, owner, target.Path());
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(machine.DeleteKey(owner + L"\\sub"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(machine.DeleteKeyAndSubkeys(owner + L"\\sub"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(target.IsUntouched());

    // Elsewhere the keys on the way are the caller's, reached as the system reaches them, its own links included.
    const KeyLink system(HKEY_CURRENT_USER, key + L"System", target.Path());
    EXPECT_EQ(m_oKey.DeleteKey(L"System\\sub"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, target.Path() + L"\\sub"));
}

TEST_F(RegistryKeyTest, ReportsAFailedOpenOrCreateInEachForm)
{
    long status = 0;
    std::unique_ptr<RegistryKey> opened;
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(opened, m_oUser, kszKey, KEY_READ, status, false));
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(opened, *opened, L"missing", KEY_READ, status, false));
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opened, nullptr);
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(m_oKey, m_oUser, L"missing", KEY_READ));
    EXPECT_TRUE(IsOpen(m_oKey.GetKey()));

    CVString error = L"stale";
    const auto parent = RegistryKey::CreateRegistryKey(m_oKey, L"Volatile", KEY_ALL_ACCESS, error, true);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(RegistryKey::CreateRegistryKey(*parent, L"Lasting", KEY_READ, error, false), nullptr);
    EXPECT_EQ(error, L"RegCreateKeyEx(Lasting) failed! " +
                         VorlaUtilities::FormatLastErrorDisplayString(ERROR_CHILD_MUST_BE_VOLATILE, true));
    EXPECT_EQ(RaisingFunction([&] { RegistryKey::CreateRegistryKey(*parent, L"Lasting", KEY_READ, false); }),
              L"RegistryKey::CreateRegistryKey");
}

TEST_F(RegistryKeyTest, OwnershipFollowsTheLatestCopy)
{
    RegistryKey target = Open();
    const HKEY replaced = target.GetKey();
    {
        RegistryKey source = Open();
        RegistryKey copy(source);
        target = copy;
        EXPECT_FALSE(IsOpen(replaced));
        target = source;
        EXPECT_EQ(source.GetKey(), target.GetKey());
    }
    const HKEY handle = target.GetKey();
    EXPECT_TRUE(IsOpen(handle));
    target = RegistryKey();
    EXPECT_FALSE(IsOpen(handle));
    EXPECT_FALSE(target.IsKeyValid());
}

TEST_F(RegistryKeyTest, AnImpersonatingThreadReachesItsUsersHive)
{
    const win32::UniqueKey hive = MakeKey(HKEY_LOCAL_MACHINE, L"OtherUser");
    LSTATUS refusal = ERROR_SUCCESS;
    const auto otherUser = SWAP_IMPORT(RegOpenCurrentUser, [&](REGSAM access, HKEY* key) {
        return refusal ? refusal : ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"OtherUser", 0, access, key);
    });
    int closes = 0;
    const auto counting = SWAP_IMPORT(RegCloseKey, [&](HKEY key) { return ++closes, ::RegCloseKey(key); });
    EXPECT_EQ(RegistryKey(HKEY_CURRENT_USER, false).GetKey(), HKEY_CURRENT_USER);

    ASSERT_TRUE(::ImpersonateSelf(SecurityImpersonation));
    const win32::ScopeExit revert(::RevertToSelf);
    for (const bool owns : {false, true})
    {
        closes = 0;
        RegistryKey(HKEY_CURRENT_USER, owns).SetLongValue(L"owns", owns);
        EXPECT_EQ(ReadRegistry(hive.Get(), L"", L"owns"), RegDword(owns));
        EXPECT_EQ(closes, 1);
    }
    EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, false).GetKey(), HKEY_LOCAL_MACHINE);
    refusal = ERROR_ACCESS_DENIED;
    EXPECT_EQ(RegistryKey(HKEY_CURRENT_USER, false).GetKey(), HKEY_CURRENT_USER);
}

TEST_F(RegistryKeyTest, OnlyADenialMeansThatTheUsersHiveCannotBeWritten)
{
    EXPECT_TRUE(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu());
    for (const LSTATUS status : {ERROR_ACCESS_DENIED, ERROR_KEY_DELETED})
    {
        const auto failing = SWAP_IMPORT(RegCreateKeyExW, [&](auto...) { return status; });
        EXPECT_EQ(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu(), status != ERROR_ACCESS_DENIED);
    }
}

TEST_F(RegistryKeyTest, KnowsTheDefaultHiveByItsExactMark)
{
    const CVString key = L"Software\\Vorla\\PrinterDriver\\V5.0";
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key));
    WriteRegistry(HKEY_CURRENT_USER, key, L"Hive", RegText(L".DEFAULT"));
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
    WriteRegistry(HKEY_CURRENT_USER, key, L"Hive", RegText(L".default"));
    EXPECT_TRUE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());

    const auto failing = SWAP_IMPORT(RegCreateKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
    EXPECT_FALSE(RegistryKey::IsHkcuRegistryHiveHkuDotDefault());
}

} // namespace
