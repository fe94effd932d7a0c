#include "environment/print/DeviceSettingsManager.h"

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/TestPrinter.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/PersistentAttributes.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

namespace
{

constexpr wchar_t kszStored[] = L"VrlDeviceSettings";
constexpr long klFeature = 860;

AttributeBytesRawList ListWith(long number)
{
    AttributeBytesRawList list;
    list.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(klFeature), AttributeBytesIntegerValue(number, true)));
    return list;
}

ByteBuffer StateWith(long nameSpace, const AttributeBytesRawList& list)
{
    AttributeBytesNameSpaces nameSpaces;
    nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(nameSpace), list);
    return PersistentAttributes(nameSpaces).GetPersistentAttributesState();
}

struct DeviceSettings : testing::Test
{
    TestPrinter installed;
    Printer printer{installed.Handle()};
    DeviceSettingsManager settings{printer};
};

CHILD_ROUTINE(AddOneToADeviceSetting)
{
    Printer printer(arguments[0], true);
    DeviceSettingsManager settings(printer);
    const AttributeBytesIntegerValue next(settings.GetIntegerValueFromAttributeBytes(klFeature) + 1, true);
    settings.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(klFeature), next);
    settings.SaveUpdatedAttributeBytesIndexedList();
}

TEST_F(DeviceSettings, AreSharedBetweenProcessesOnEachLoad)
{
    settings.SaveUpdatedAttributeBytesIndexedList();
    EXPECT_TRUE(settings.IsAttributeBytesListEmpty());
    EXPECT_FALSE(installed.Data(kszStored)) << "no list was held";

    settings.SaveUpdatedDeviceSettingsFromDataModel(ListWith(41));
    DWORD type = 0;
    EXPECT_EQ(installed.Data(kszStored, TestPrinter::kszDriverData, &type), StateWith(1, ListWith(41)));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(settings.GetIntegerValueFromAttributeBytes(klFeature), 41);

    RunInChild(AddOneToADeviceSetting, {.arguments = {installed.Name()}});
    EXPECT_EQ(settings.GetIntegerValueFromAttributeBytes(klFeature), 41);
    EXPECT_EQ(DeviceSettingsManager(printer).GetIntegerValueFromAttributeBytes(klFeature), 42);

    const auto refusing = SWAP_IMPORT(SetPrinterDataExW, [](auto...) { return ERROR_ACCESS_DENIED; });
    settings.SaveUpdatedDeviceSettingsFromDataModel(ListWith(0));
    EXPECT_EQ(settings.GetIntegerValueFromAttributeBytes(klFeature), 42);
}

TEST_F(DeviceSettings, IgnoreOtherNameSpaces)
{
    installed.SetData(kszStored, StateWith(2, ListWith(1)));
    EXPECT_TRUE(settings.IsAttributeBytesListEmpty());
}

TEST_F(DeviceSettings, ThatAreDamagedAreNeverReplacedByNone)
{
    AttributeBytesRawList twice = ListWith(1);
    twice.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(klFeature), AttributeBytesIntegerValue(2, true)));
    for (const ByteBuffer& damaged : {Bytes("this is not a state of anything at all"), StateWith(1, twice)})
    {
        installed.SetData(kszStored, damaged);
        EXPECT_THROW(settings.GetAttributeBytesIndexedListRef(), VorlaException);
        EXPECT_THROW(settings.GetAttributeBytesIndexedListRef(), VorlaException);
        settings.SaveUpdatedAttributeBytesIndexedList();
        EXPECT_EQ(installed.Data(kszStored), damaged);
    }
}

TEST_F(DeviceSettings, ComeWithTheCrcOfTheirBytes)
{
    ByteBuffer bytes;
    DWORD crc = 0;
    installed.SetData(kszStored, Bytes("abc"));
    EXPECT_TRUE(settings.GetDeviceSettingsDataFromStorage(bytes, crc));
    EXPECT_TRUE(bytes == Bytes("abc") && crc == 0x352441C2);

    installed.DeleteData(kszStored);
    EXPECT_FALSE(settings.GetDeviceSettingsDataFromStorage(bytes, crc));
    EXPECT_TRUE(bytes.empty() && crc == 0);
}

// An explicit instantiation may name a private member.
bool ReadStoredCrc(const DeviceSettingsManager& settings, DWORD& crc);

template <auto member>
struct StoredCrcReader
{
    friend bool ReadStoredCrc(const DeviceSettingsManager& settings, DWORD& crc) { return (settings.*member)(crc); }
};
template struct StoredCrcReader<&DeviceSettingsManager::GetDeviceSettingsCrcOnly>;

TEST_F(DeviceSettings, HaveAStoredCrcOnlyWhenItIsFourBytesOrMore)
{
    DWORD crc = 0;
    installed.SetData(L"VrlDeviceSettingsCrc", Hex("010203"));
    EXPECT_FALSE(ReadStoredCrc(settings, crc));
    installed.SetData(L"VrlDeviceSettingsCrc", Hex("0102030405"));
    EXPECT_TRUE(ReadStoredCrc(settings, crc) && crc == 0x04030201);
}

} // namespace
