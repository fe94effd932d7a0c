#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/debuggingandexceptions/RegistryMultiValueOperations.h"
#include "utilities/registry/RegistryKey.h"

namespace
{

constexpr const wchar_t kszKey[] = L"Software\\BindingTest";

struct Members
{
    bool flag = false;
    long number = 7;
    long long wide = 9;
    CVString text = L"before";
};

class RegistryValueBinding : public testing::Test
{
protected:
    RegistryValueBinding()
        : m_oKey(RegistryKey::CreateRegistryKey(RegistryKey(HKEY_CURRENT_USER, false), kszKey, KEY_ALL_ACCESS, false))
    {
        m_oValues.AddBoolValue(L"Flag", &m_oMembers.flag);
        m_oValues.AddLongValue(L"Number", &m_oMembers.number);
        m_oValues.AddLong64Value(L"Wide", &m_oMembers.wide);
        m_oValues.AddStringValue(L"Text", &m_oMembers.text);
    }

    void Store(const wchar_t* name, const RawValue& value) { WriteRegistry(HKEY_CURRENT_USER, kszKey, name, value); }
    void StoreAll()
    {
        Store(L"Flag", RegBinary(Hex("02 00")));
        Store(L"Number", RegDword(0x12345678));
        Store(L"Wide", RegQword(0x1122334455667788));
        Store(L"Text", RegText(L"after"));
    }

    IsolatedRegistry m_oRegistry;
    RegistryKey m_oKey;
    Members m_oMembers;
    RegistryMultiValueOperations m_oValues;
};

TEST_F(RegistryValueBinding, OneQueryFillsEveryMember)
{
    StoreAll();
    EXPECT_TRUE(m_oValues.QueryValues(m_oKey, true));
    EXPECT_TRUE(m_oMembers.flag);
    EXPECT_EQ(m_oMembers.number, 0x12345678);
    EXPECT_EQ(m_oMembers.wide, 0x1122334455667788);
    EXPECT_EQ(m_oMembers.text, L"after");
}

TEST_F(RegistryValueBinding, AValueOfAnotherTypeKeepsItsMember)
{
    StoreAll();
    Store(L"Flag", RegDword(1));
    Store(L"Number", RegText(L"5"));
    Store(L"Wide", RegDword(3));
    Store(L"Text", RegBinary(Bytes("abc")));
    EXPECT_TRUE(m_oValues.QueryValues(m_oKey, true));
    EXPECT_FALSE(m_oMembers.flag);
    EXPECT_EQ(m_oMembers.number, 7);
    EXPECT_EQ(m_oMembers.wide, 9);
    EXPECT_EQ(m_oMembers.text, L"before");
}

TEST_F(RegistryValueBinding, TextsEndAtTheirDataWhateverItHolds)
{
    const struct
    {
        ByteBuffer bytes;
        const wchar_t* text;
    } cases[] = {
        {{}, L""},
        {Hex("61 00 62 00"), L"ab"},            // no terminator
        {Hex("61 00 62 00 63"), L"ab"},         // an odd byte
        {Hex("61 00 00 00 62 00 00 00"), L"a"}, // the first zero ends it
    };
    StoreAll();
    for (const auto& row : cases)
    {
        Store(L"Text", {REG_SZ, row.bytes});
        m_oMembers.text = L"before";
        EXPECT_TRUE(m_oValues.QueryValues(m_oKey, true));
        EXPECT_EQ(m_oMembers.text, row.text) << testing::PrintToString(row.bytes);
    }
}

TEST_F(RegistryValueBinding, ShortDataThrowsAndLeavesTheLaterMembers)
{
    StoreAll();
    Store(L"Number", {REG_DWORD, Hex("01 02")});
    EXPECT_TRUE(Thrown<ExceptionNotEnoughBytesForDesiredDataType>([&] { m_oValues.QueryValues(m_oKey, false); }));
    EXPECT_TRUE(m_oMembers.flag);
    EXPECT_EQ(m_oMembers.wide, 9);
    EXPECT_EQ(m_oMembers.text, L"before");
}

TEST_F(RegistryValueBinding, AMissingValueFailsTheWholeQuery)
{
    Store(L"Flag", RegBinary(Hex("01")));
    Store(L"Number", RegDword(1));
    Store(L"Text", RegText(L"after"));
    EXPECT_FALSE(m_oValues.QueryValues(m_oKey, false));
    EXPECT_FALSE(m_oMembers.flag);
    EXPECT_EQ(m_oMembers.text, L"before");
    EXPECT_TRUE(Thrown<ExceptionRegistryRequest>([&] { m_oValues.QueryValues(m_oKey, true); }));
}

TEST_F(RegistryValueBinding, WritesEachValueWithItsTypeAndOnlyTheMissingOnesWhenAsked)
{
    Store(L"Number", RegDword(99));
    m_oValues.WriteMissingValues(m_oKey);
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Number"), RegDword(99));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Flag"), RegBinary(Hex("00")));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Wide"), RegQword(9));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Text"), RegText(L"before"));

    m_oMembers.flag = true;
    m_oValues.WriteValues(m_oKey);
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Number"), RegDword(7));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Flag"), RegBinary(Hex("01")));
}

TEST_F(RegistryValueBinding, WritingIntoAReadOnlyKeyThrows)
{
    RegistryKey reader;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(reader, RegistryKey(HKEY_CURRENT_USER, false), kszKey, KEY_READ));
    EXPECT_TRUE(Thrown<ExceptionRegistryRequest>([&] { m_oValues.WriteValues(reader); }));
}

TEST(RegistryValueBindingLimits, NothingBoundQueriesNothing)
{
    RegistryMultiValueOperations values;
    EXPECT_TRUE(values.QueryValues(RegistryKey(), true));
    bool* none = nullptr;
    values.AddBoolValue(L"Flag", none);
    EXPECT_FALSE(values.HasBindings());
}

TEST(RegistryValueBindingLimits, TheHundredAndFirstValueIsRefusedAndTheOthersStillWork)
{
    const IsolatedRegistry registry;
    RegistryKey key =
        RegistryKey::CreateRegistryKey(RegistryKey(HKEY_CURRENT_USER, false), kszKey, KEY_ALL_ACCESS, false);
    RegistryMultiValueOperations values;
    std::vector<long> numbers(RegistryMultiValueOperations::knMaxValues + 1);
    for (size_t index = 0; index < RegistryMultiValueOperations::knMaxValues; ++index)
        values.AddLongValue(CVString::FormatString(L"N%zu", index), &numbers[index]);
    EXPECT_TRUE(Thrown<ExceptionIndexOutOfBounds>([&] { values.AddLongValue(L"Extra", &numbers.back()); }));

    values.WriteValues(key);
    EXPECT_FALSE(ReadRegistry(HKEY_CURRENT_USER, kszKey, L"Extra"));
    WriteRegistry(HKEY_CURRENT_USER, kszKey, L"N99", RegDword(5));
    WriteRegistry(HKEY_CURRENT_USER, kszKey, L"N0", RegDword(4));
    EXPECT_TRUE(values.QueryValues(key, true));
    EXPECT_EQ(numbers[0], 4);
    EXPECT_EQ(numbers[99], 5);
}

} // namespace
