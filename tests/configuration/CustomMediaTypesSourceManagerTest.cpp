#include "utilities/utilitiesdll/configuration/CustomMediaTypesSourceManager.h"

#include "AdministratorRig.h"
#include "support/Sweep.h"
#include "utilities/debuggingandexceptions/VorlaException.h"

#include <string_view>

namespace
{

using namespace std::literals;

constexpr wchar_t kszSection[] = L"CustomMediaTypesSource";
constexpr wchar_t kszLastCheck[] = L"CustomMediaTypesSourceLastUpdateCheckTime";
constexpr wchar_t kszCopy[] = L"CustomMediaTypesSource";
constexpr wchar_t kszHeader[] = L"Id\tName\tA\tB\tOrder\tVisible\n";

// Python: struct.pack('<i', id) + name.encode('utf-16-le') + b'\0\0' + struct.pack('<Bi', visible, order) + key...
constexpr char kszSatinGlossyCache[] =
    "02000000 53006100740069006E000000 00 01000000"
    "63007500730074006F006D002D006D0065006400690061002D0074007900700065002D0032000000"
    "01000000 47006C006F007300730079000000 01 02000000"
    "63007500730074006F006D002D006D0065006400690061002D0074007900700065002D0031000000"
    "FFFFFFFF 0000 00 FFFFFFFF 0000";
constexpr char kszEndEntryAlone[] = "FFFFFFFF 0000 00 FFFFFFFF 0000";

struct Type
{
    int id;
    CVString name;
    bool visible;
    int order;

    bool operator==(const Type&) const = default;
};

void PrintTo(const Type& type, std::ostream* out)
{
    *out << type.id << ' ' << type.name << ' ' << type.visible << ' ' << type.order;
}

std::vector<Type> Simple(const std::vector<_CustomMediaType>& types)
{
    std::vector<Type> simple;
    for (const _CustomMediaType& type : types)
    {
        simple.push_back({type.m_iId, type.m_csName, type.m_bVisible, type.m_iOrder});
        CVString key;
        key.Format(L"custom-media-type-%d", type.m_iId);
        EXPECT_EQ(type.m_csKey, key);
    }
    return simple;
}

class CustomMediaTypes : public testing::Test
{
protected:
    CVString Source() const { return m_oRig.Repository() / L"media.txt"; }

    void WriteSource(const CVString& lines, const CVString& path) const
    {
        ByteBuffer bytes = Utf16(kszHeader);
        bytes.append(Utf16(lines));
        AdministratorRig::WriteFile(path, bytes);
    }
    void WriteSource(const CVString& lines) const { WriteSource(lines, Source()); }

    CustomMediaTypesSourceManager Read(bool force = false) const { return Read(Source(), force); }
    CustomMediaTypesSourceManager Read(const CVString& path, bool force = false) const
    {
        return CustomMediaTypesSourceManager(m_oRig.PrinterName(), path, force);
    }

    AdministratorRig m_oRig;
};

TEST_F(CustomMediaTypes, ReadsSortsAndCachesTheAdministratorsTypes)
{
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n2\tSatin\tx\tx\t1\t0\n1\tOther\tx\tx\t0\t1\n");
    CustomMediaTypesSourceManager first = Read();
    const std::vector<Type> all = {{2, L"Satin", false, 1}, {1, L"Glossy", true, 2}};
    EXPECT_EQ(Simple(first.GetCustomMediaTypes()), all);
    EXPECT_EQ(Simple(first.GetCustomMediaTypesVisible()), std::vector<Type>{all[1]});
    EXPECT_EQ(first.GetNumberOfCustomTypes(), 2);
    EXPECT_EQ(first.GetNumberOfCustomTypesVisible(), 1);
    EXPECT_TRUE(first.HasCustomMediaTypes());
    EXPECT_TRUE(first.HasCustomMediaTypesVisible());
    EXPECT_TRUE(first.HasCustomMediaTypesChanged());
    EXPECT_EQ(m_oRig.Copy(kszCopy), Hex(kszSatinGlossyCache));

    // Within the expiration time the cache serves, and the file is not touched.
    {
        const OpenedFiles opened;
        CustomMediaTypesSourceManager second = Read();
        EXPECT_EQ(Simple(second.GetCustomMediaTypes()), all);
        EXPECT_FALSE(second.HasCustomMediaTypesChanged());
        EXPECT_FALSE(opened.Opened(Source()));
    }
    // After it, an unchanged file is not read, unless forced.
    m_oRig.Expire(kszSection, kszLastCheck);
    EXPECT_FALSE(Read().HasCustomMediaTypesChanged());
    CustomMediaTypesSourceManager forced = Read(true);
    EXPECT_TRUE(forced.HasCustomMediaTypesChanged());
    EXPECT_EQ(Simple(forced.GetCustomMediaTypes()), all);

    // The copy moves the storage and keeps the lists.
    CustomMediaTypesSourceManager copy(forced);
    EXPECT_EQ(Simple(copy.GetCustomMediaTypes()), all);
    EXPECT_TRUE(copy.HasCustomMediaTypesChanged());
}

TEST_F(CustomMediaTypes, TakesOnlyLinesThatMeetTheRules)
{
    const struct
    {
        std::wstring_view lines;
        std::vector<Type> all;
    } cases[] = {
        {L"0\tA\tx\tx\t1\t1\n151\tB\tx\tx\t1\t1\nabc\tC\tx\tx\t1\t1\n", {}},
        {L"0x0A\tTen\tx\tx\t1\t1\n2.5\tThree\tx\tx\t2\t1\n", {{10, L"Ten", true, 1}, {3, L"Three", true, 2}}},
        {L"1\tHidden\tx\tx\t1\t0\r\n2\tShown\tx\tx\t1\t1\r\n", {{1, L"Hidden", false, 1}, {2, L"Shown", true, 1}}},
        {L"1\tBond\tx\tx\t4\t1\n2\tA4 Heavy\tx\tx\t4\t1\n", {{2, L"A4 Heavy", true, 4}, {1, L"Bond", true, 4}}},
        {L"1\tShort\tx\tx\t1\n   \n\n3\tExtra\tx\tx\t-1\t1\tmore\n", {{3, L"Extra", true, -1}}},
        {L"1\tTwo\tx\tx\t1.5\t1\n2\tOne\tx\tx\t0.49\t1\n", {{2, L"One", true, 0}, {1, L"Two", true, 2}}},
        // The text ends at its first 0 unit.
        {L"1\tCut\tx\tx\t1\t1\n2\tGo\0"
         L"ne\tx\tx\t0\t1\n"sv,
         {{1, L"Cut", true, 1}}},
    };
    for (const auto& [lines, all] : cases)
    {
        const CVString text(lines.data(), static_cast<int>(lines.size()));
        WriteSource(text);
        ASSERT_EQ(ReadBytes(Source()).size(), (std::size(kszHeader) - 1 + lines.size()) * sizeof(wchar_t));
        EXPECT_EQ(Simple(Read(true).GetCustomMediaTypes()), all) << text;
    }

    // A file of 8-bit text holds no line break when read as UTF-16.
    AdministratorRig::WriteFile(Source(), Bytes("Id\tName\n1\tA\tx\tx\t1\t1\n"));
    EXPECT_FALSE(Read(true).HasCustomMediaTypes());
}

TEST_F(CustomMediaTypes, AReadingWithoutTypesReplacesTheCache)
{
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n2\tSatin\tx\tx\t1\t0\n");
    EXPECT_TRUE(Read().HasCustomMediaTypes());
    WriteSource(L"0\tGone\tx\tx\t2\t1\n");
    EXPECT_FALSE(Read(true).HasCustomMediaTypes());
    EXPECT_EQ(m_oRig.Copy(kszCopy), Hex(kszEndEntryAlone));
    EXPECT_FALSE(Read().HasCustomMediaTypes());

    // A file that is gone takes the cache and the stamp with it.
    RemoveTree(Source());
    EXPECT_FALSE(Read(true).HasCustomMediaTypes());
    EXPECT_TRUE(m_oRig.Copy(kszCopy).empty());
    EXPECT_EQ(m_oRig.Storage().GetLongValue(kszSection, L"CustomMediaTypesSourceTimeStampLow", -1), -1);
}

TEST_F(CustomMediaTypes, TwoPathsWithTheSameStampGiveTheirOwnLists)
{
    const CVString other = m_oRig.Repository() / L"other.txt";
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n");
    WriteSource(L"1\tMattes\tx\tx\t2\t1\n", other);
    EXPECT_EQ(Simple(Read().GetCustomMediaTypes()), (std::vector<Type>{{1, L"Glossy", true, 2}}));
    CustomMediaTypesSourceManager second = Read(other);
    EXPECT_EQ(Simple(second.GetCustomMediaTypes()), (std::vector<Type>{{1, L"Mattes", true, 2}}));
    EXPECT_TRUE(second.HasCustomMediaTypesChanged());
    // Letter case does not make a path another.
    CVString upper = other;
    upper.MakeUpper();
    EXPECT_FALSE(Read(upper).HasCustomMediaTypesChanged());
}

TEST_F(CustomMediaTypes, NeverServesAnOldListForAFileItCouldNotRead)
{
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n");
    EXPECT_TRUE(Read().HasCustomMediaTypes());
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n2\tSatin\tx\tx\t1\t0\n");
    m_oRig.Expire(kszSection, kszLastCheck);
    WhileLocked(Source(), [&] { EXPECT_THROW(Read(), VorlaException); });
    EXPECT_EQ(Read().GetNumberOfCustomTypes(), 2);

    // A lost cache of an unchanged file: the file is read again at the next look.
    EXPECT_TRUE(m_oRig.Storage().DeleteLowRightsData(kszCopy, nullptr, L".vcache"));
    m_oRig.Expire(kszSection, kszLastCheck);
    CustomMediaTypesSourceManager again = Read();
    EXPECT_EQ(again.GetNumberOfCustomTypes(), 2);
    EXPECT_TRUE(again.HasCustomMediaTypesChanged());
}

TEST_F(CustomMediaTypes, ADamagedCacheNeverReadsPastItsEnd)
{
    WriteSource(L"1\tGlossy\tx\tx\t2\t1\n2\tSatin\tx\tx\t1\t0\n");
    ASSERT_TRUE(Read().HasCustomMediaTypes());
    Sweep(Hex(kszSatinGlossyCache), kuSlowSweepRandomInputs, [&](const ByteBuffer& cache) {
        m_oRig.ReplaceCopy(kszCopy, cache);
        CustomMediaTypesSourceManager manager = Read();
        EXPECT_FALSE(manager.HasCustomMediaTypesChanged());
        // A type takes 13 bytes at least: id, an empty name, visibility, order and an empty key.
        EXPECT_LE(manager.GetNumberOfCustomTypes(), std::max<long long>(3, std::ssize(cache) / 13));
        EXPECT_LE(manager.GetNumberOfCustomTypesVisible(), manager.GetNumberOfCustomTypes());
    });
}

TEST(CustomMediaTypesWithoutSource, HasNoTypes)
{
    const AdministratorRig rig;
    CustomMediaTypesSourceManager none(rig.PrinterName(), L"", true);
    EXPECT_FALSE(none.HasCustomMediaTypes());
    EXPECT_FALSE(none.HasCustomMediaTypesChanged());
    CustomMediaTypesSourceManager missing(rig.PrinterName(), rig.Repository() / L"missing.txt", false);
    EXPECT_FALSE(missing.HasCustomMediaTypes());
}

} // namespace
