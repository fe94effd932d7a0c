#include "utilities/utilitiesdll/configuration/XMLConfigFileManager.h"

#include "AdministratorRig.h"
#include "environment/security/User.h"
#include "PolicyRecords.h"
#include "support/MessageBoxes.h"
#include "support/Registry.h"
#include "support/TestPrinter.h"
#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "utilities/utilitiesdll/storage/DataCache.h"

#include <objbase.h>

#include <string>

namespace
{

using Source = DefaultsConfigurationManager::CommonDefaultsSource;

constexpr wchar_t kszConfigurationKey[] = L"Software\\Vorla\\PrinterDriver\\V5.0\\Configuration";
constexpr wchar_t kszMobile[] = L"Vorla Peregrix Driver";
constexpr ULONGLONG kullEdited = AdministratorRig::kullSomeTime + 10'000'000;

using Records = PolicyRecords;

Records RecordsOf(const ByteBuffer& reduced)
{
    std::vector<ConfigDataStruct> records;
    if (!reduced.empty())
        XMLConfigFileParser::ReadReducedDocument(reduced, records, true);
    return Plain(records);
}

// One Duplex feature: the given setting for ModelA, the mobile edition and queue Q9, Off for any other model.
ByteBuffer Policy(const std::string& setting)
{
    return Bytes("<?xml version=\"1.0\"?><ConfigurationPolicy><Feature Name=\"Duplex\">"
                 "<Queue Name=\"Q9\"><Setting Name=\"Queue" +
                 setting +
                 "\"/></Queue>"
                 "<Model Name=\"model?\"><Setting Name=\"Never\"/></Model>"
                 "<Model Name=\"ModelA\"><Setting Name=\"" +
                 setting +
                 "\" Behavior=\"EnforcedSetting\"/></Model>"
                 "<Model Name=\"Vorla Peregrix*\"><Setting Name=\"Mobile" +
                 setting +
                 "\"/></Model>"
                 "<Model Name=\"*\"><Setting Name=\"Off\"/></Model>"
                 "</Feature></ConfigurationPolicy>");
}

class ConfigurationPolicyCache : public testing::Test
{
protected:
    CVString CommonFile() const { return m_oRig.Repository() / L"CommonConfiguration.xml"; }
    const CVString& Queue() const { return m_oRig.PrinterName(); }

    // Through a manager of its own, as every module makes one.
    Records Policy(const CVString& model, bool checkForNewFile = true, ByteBuffer output = ByteBuffer())
    {
        XMLConfigFileManager manager(Queue());
        const bool found = manager.GetCommonConfigurationData(output, model, Queue(), checkForNewFile);
        EXPECT_EQ(found, !output.empty());
        return RecordsOf(output);
    }

    Source Mobile(ByteBuffer& output) { return XMLConfigFileManager(Queue()).GetGrxConfigData(output, Queue()); }

    void Expire() const { m_oRig.Expire(L"PrivateConfiguration", L"LastFileUpdateCheckTime"); }

    DataCache Cache() const { return DataCache(HKEY_CURRENT_USER, CVString(L"XMLConfiguration"), 0xFFFFFFFF, true); }

    AdministratorRig m_oRig;
    const Records m_oOnForA = {{L"Duplex", L"On", L"EnforcedSetting"}};
    const Records m_oOff = {{L"Duplex", L"Off", L"Default"}};
};

TEST_F(ConfigurationPolicyCache, ParsesOnlyWhenTheFileTheModelOrTheQueueChanged)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
    DataCache cache = Cache();
    EXPECT_EQ(cache.GetCachedStringValue(L"Model", L"", nullptr), L"ModelA");
    EXPECT_EQ(cache.GetCachedStringValue(L"Queue", L"", nullptr), Queue());
    EXPECT_EQ(static_cast<DWORD>(cache.GetCachedLongValue(L"TimeLow", 0, nullptr)),
              static_cast<DWORD>(AdministratorRig::kullSomeTime));
    EXPECT_EQ(static_cast<DWORD>(cache.GetCachedLongValue(L"TimeHigh", 0, nullptr)),
              static_cast<DWORD>(AdministratorRig::kullSomeTime >> 32));

    // A cache hit: what the cache holds comes back, whatever the file says.
    ByteBuffer marked;
    XMLConfigFileParser::WriteReducedDocument({{L"Marked", L"Yes", L"Default"}}, marked);
    ASSERT_TRUE(cache.SetCachedValue(L"Data", marked, false));
    EXPECT_EQ(Policy(L"ModelA"), (Records{{L"Marked", L"Yes", L"Default"}}));

    EXPECT_EQ(Policy(L"ModelB"), m_oOff);
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);

    // An edit is seen after the expiration time.
    AdministratorRig::WriteFile(CommonFile(), ::Policy("Auto"), kullEdited);
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), (Records{{L"Duplex", L"Auto", L"EnforcedSetting"}}));

    // Removal clears the cache.
    RemoveTree(CommonFile());
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), Records());
    ByteBuffer data;
    Cache().GetCachedBytesValue(L"Data", data, nullptr, false);
    EXPECT_TRUE(data.empty());
}

TEST_F(ConfigurationPolicyCache, AResultIsStampedWithTheTimeOfTheBytesItWasMadeFrom)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
    // Not yet seen: the copy of the first file is parsed for another model.
    AdministratorRig::WriteFile(CommonFile(), ::Policy("Auto"), kullEdited);
    EXPECT_EQ(Policy(L"ModelB"), m_oOff);
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);

    // Another module takes up the edit; the result kept was made from the older bytes.
    Expire();
    ByteBuffer bytes;
    ASSERT_EQ(DefaultsConfigurationManager().GetCommonFeatureDefaults(Queue(), bytes, true),
              DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_EQ(Policy(L"ModelA"), (Records{{L"Duplex", L"Auto", L"EnforcedSetting"}}));
}

TEST_F(ConfigurationPolicyCache, NeverHandsOutWhatTheBufferHeldOrAResultLeftByAFailedWrite)
{
    AdministratorRig::WriteFile(CommonFile(), Bytes("<ConfigurationPolicy><Feature Name=\"Duplex\">"
                                                    "<Model Name=\"ModelA\"><Setting Name=\"On\"/></Model>"
                                                    "</Feature></ConfigurationPolicy>"));
    const ByteBuffer junk = Bytes("junk");
    EXPECT_EQ(Policy(L"ModelB", true, junk), Records());
    EXPECT_EQ(Policy(L"ModelB", true, junk), Records());
    EXPECT_EQ(Policy(L"ModelA"), (Records{{L"Duplex", L"On", L"Default"}}));

    // The data cannot be written: the stamp stays away, so the earlier model's result is never taken for this one.
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"), kullEdited);
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
    {
        const auto refuse = SWAP_IMPORT(
            RegSetValueExW,
            [](HKEY key, const wchar_t* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) -> LSTATUS {
                if (name && std::wstring_view(name) == L"Data")
                    return ERROR_ACCESS_DENIED;
                return ::RegSetValueExW(key, name, reserved, type, data, size);
            });
        EXPECT_EQ(Policy(L"ModelB"), m_oOff);
    }
    EXPECT_EQ(Cache().GetCachedLongValue(L"TimeLow", 0, nullptr), 0);
    EXPECT_EQ(Policy(L"ModelB"), m_oOff);
}

TEST_F(ConfigurationPolicyCache, APolicyThatCannotBeWrittenOutIsNotKeptAsNoPolicy)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    {
        // Streams over the caller's bytes, which hold documents read, still work; those for output do not.
        const auto refused = SWAP_IMPORT(CreateStreamOnHGlobal, [](HGLOBAL block, BOOL release, IStream** stream) {
            if (block)
                return ::CreateStreamOnHGlobal(block, release, stream);
            *stream = nullptr;
            return E_OUTOFMEMORY;
        });
        EXPECT_EQ(Policy(L"ModelA"), Records());
    }
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
}

TEST_F(ConfigurationPolicyCache, AParseFailureIsShownOnlyWhenAskedAndWhereSomeoneMaySeeIt)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);

    // Without the switch, quietly.
    AdministratorRig::WriteFile(CommonFile(), Bytes("<ConfigurationPolicy><Feature"), kullEdited);
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), Records());
    ByteBuffer data;
    Cache().GetCachedBytesValue(L"Data", data, nullptr, false);
    EXPECT_TRUE(data.empty());

    WriteRegistry(HKEY_LOCAL_MACHINE, kszConfigurationKey, L"ShowParseErrors", RegBinary(Hex("01")));
    const struct
    {
        const char* document;
        const wchar_t* text;
    } cases[] = {
        {"<ConfigurationPolicy><Feature", L"Unknown error parsing Configuration File"},
        {"<ConfigurationPolicy><Features Name=\"Duplex\"/></ConfigurationPolicy>", L""},
    };
    ULONGLONG time = kullEdited;
    for (const auto& [document, text] : cases)
    {
        AdministratorRig::WriteFile(CommonFile(), Bytes(document), time += 10'000'000);
        Expire();
        const MessageBoxes boxes;
        EXPECT_EQ(Policy(L"ModelA"), Records());
        ASSERT_EQ(boxes.Shown().size(), 1u) << document;
        EXPECT_EQ(boxes.Shown()[0].title, L"Configuration File Parse Error");
        EXPECT_EQ(boxes.Shown()[0].text, text);
        EXPECT_EQ(boxes.Shown()[0].owner, nullptr);
    }

    // A service shows nothing: a box there would wait for ever.
    const auto servicesSession =
        SWAP_IMPORT(ProcessIdToSessionId, [](DWORD, DWORD* session) { return *session = 0, TRUE; });
    AdministratorRig::WriteFile(CommonFile(), Bytes("<ConfigurationPolicy><Feature"), time + 10'000'000);
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), Records());
}

TEST_F(ConfigurationPolicyCache, AnEmptiedFileLeavesNoPolicy)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    EXPECT_EQ(Policy(L"ModelA"), m_oOnForA);
    AdministratorRig::WriteFile(CommonFile(), ByteBuffer(), kullEdited);
    Expire();
    EXPECT_EQ(Policy(L"ModelA"), Records());
    EXPECT_EQ(Policy(L"ModelA"), Records());
    EXPECT_EQ(Policy(L"ModelA", false), Records());
}

TEST_F(ConfigurationPolicyCache, TheMobileEditionKeepsOnePolicyAndTakesUpEveryEdit)
{
    ByteBuffer output = Bytes("junk");
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::NoCommonDefaults);
    EXPECT_TRUE(output.empty());

    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::CommonDefaultsFromFile);
    const Records mobileOn = {{L"Duplex", L"MobileOn", L"Default"}};
    EXPECT_EQ(RecordsOf(output), mobileOn);
    const LowRightsStorage store(Queue(), nullptr, L"GrxConfiguration", nullptr, nullptr);
    EXPECT_EQ(LowRightsStorage(store).GetEncryptedLowRightsDataValuesFromFile(L"GrxConfigFile", ByteBuffer(), 0,
                                                                              nullptr, L".vcache"),
              output);
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(RecordsOf(output), mobileOn);

    // An edit not yet seen leaves the policy as it is; once seen, it is parsed.
    AdministratorRig::WriteFile(CommonFile(), ::Policy("Auto"), kullEdited);
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(RecordsOf(output), mobileOn);
    Expire();
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_EQ(RecordsOf(output), (Records{{L"Duplex", L"MobileAuto", L"Default"}}));

    // An edit that leaves the mobile policy as it was.
    ByteBuffer spaced = ::Policy("Auto");
    spaced.append(Bytes(" "));
    AdministratorRig::WriteFile(CommonFile(), spaced, kullEdited + 10'000'000);
    Expire();
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::CommonDefaultsFromCache);

    EXPECT_TRUE(LowRightsStorage(store).DeleteLowRightsData(L"GrxConfigFile", nullptr, L".vcache"));
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::NoCommonDefaults);

    RemoveTree(CommonFile());
    Expire();
    EXPECT_EQ(Mobile(output), DefaultsConfigurationManager::NoCommonDefaults);
    EXPECT_EQ(LowRightsStorage(store).GetLongValue(nullptr, L"GrxConfigTimeStampLow", -1), -1);
}

TEST_F(ConfigurationPolicyCache, TakesAPrinterNameInABufferForAName)
{
    // As a devmode or a system call hands it over; it would convert to a printer's handle. Only the printer's count of
    // parsed files tells them apart.
    const TestPrinter printer;
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    const wchar_t* const text = printer.Name();
    std::vector<wchar_t> name(text, text + printer.Name().GetLength() + 1);
    ByteBuffer output;
    EXPECT_TRUE(XMLConfigFileManager(name.data()).GetCommonConfigurationData(output, L"ModelA", Queue(), true));
    wchar_t count[8]{};
    ::GetPrivateProfileStringW(L"Diagnostics", L"PRCONFIGChg", L"<none>", count, std::size(count),
                               User::GetCurrentUsersLowIntegrityFolderPath(false, false) + L'\\' + printer.Name() +
                                   L"\\VorlaPrintDiag\\Diagnostics.data");
    EXPECT_STREQ(count, L"1");
}

TEST_F(ConfigurationPolicyCache, AManagerWithoutAPrinterStillParses)
{
    AdministratorRig::WriteFile(CommonFile(), ::Policy("On"));
    XMLConfigFileManager manager(INVALID_HANDLE_VALUE);
    XMLConfigFileManager moved(manager);
    ByteBuffer output;
    EXPECT_TRUE(moved.GetCommonConfigurationData(output, L"ModelA", Queue(), true));
    EXPECT_EQ(RecordsOf(output), m_oOnForA);
}

} // namespace
