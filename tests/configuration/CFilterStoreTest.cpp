#include "utilities/utilitiesdll/configuration/CFilterStore.h"
#include "support/Sweep.h"
#include "support/TestPrinter.h"

#include <cstring>

namespace
{

// {1234ABCD-0001-0002-0A0B-0C0D0E0F1011}
constexpr GUID koWatermark = {0x1234ABCD, 0x0001, 0x0002, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}};
// {00ABCDEF-FEDC-BA98-FFEE-DDCCBBAA9988}
constexpr GUID koBooklet = {0x00ABCDEF, 0xFEDC, 0xBA98, {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88}};
constexpr unsigned short kusImposition = 30000;
constexpr unsigned short kusPreprocessing = 0;
// A copy, since the library exports no storage for the class's constants.
constexpr unsigned long kulNone = CTargetFilter::kulNoPackedValue;

// The UTF-16LE bytes of a literal whose strings each end in "\0"; its own terminator ends the list.
template <size_t Units>
ByteBuffer MultiString(const wchar_t (&units)[Units])
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(units), Units * sizeof(wchar_t));
}

CTargetFilter Found(CFilterStore& store, const GUID& clsid)
{
    CTargetFilter filter;
    EXPECT_TRUE(store.GetTargetFilter(clsid, filter));
    return filter;
}

bool SameClass(const GUID& left, const GUID& right)
{
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

TEST(CFilterStore, StoresExactlyTheFiltersThatReadBack)
{
    const TestPrinter printer;
    CFilterStore store(printer.Handle());
    CVString watermark = L"Watermark";
    CVString booklet = L"Booklet \u00E9";
    CVString passing = L"Passing, not stored";
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 7, koWatermark, watermark, false));
    EXPECT_TRUE(store.AddTargetFilter(kusPreprocessing, 0xFFFF, koBooklet, booklet, false));
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 8, koWatermark, passing, true));
    CTargetFilter noClass(kusImposition << 16, GUID(), L"no class", false);
    EXPECT_TRUE(store.AddTargetFilter(noClass));
    CTargetFilter noStage(CTargetFilter::kulNoPackedValue, koBooklet, L"no stage", false);
    EXPECT_TRUE(store.AddTargetFilter(noStage));
    ASSERT_TRUE(store.SaveFilterStore());

    DWORD type = 0;
    EXPECT_EQ(printer.Data(CFilterStore::kszValueName, TestPrinter::kszDriverData, &type),
              MultiString(L"Watermark,1234ABCD-0001-0002-0A0B0C0D0E0F1011,IMPOSITION.7\0"
                          L"Booklet \u00E9,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,PREPROCESSING.65535\0"));
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));

    CFilterStore reader;
    EXPECT_TRUE(reader.GetFilterStore(printer.Handle()));
    EXPECT_EQ(reader.Size(), 2);
    const CTargetFilter read = Found(reader, koWatermark);
    EXPECT_EQ(read.m_csName, L"Watermark");
    EXPECT_EQ(read.m_ulPackedValue, 30000ul << 16 | 7);
    EXPECT_FALSE(read.m_bTransient);
    EXPECT_EQ(Found(reader, koBooklet).m_csName, booklet);

    ASSERT_TRUE(reader.DeleteFilterStore());
    EXPECT_TRUE(reader.Empty());
    EXPECT_EQ(printer.Data(CFilterStore::kszValueName), Hex("0000"));
    EXPECT_FALSE(reader.GetFilterStore());
    CTargetFilter none;
    EXPECT_FALSE(reader.GetTargetFilter(koWatermark, none));
}

TEST(CFilterStore, LoadsOnlyTheWellFormedStrings)
{
    const TestPrinter printer;
    printer.SetData(CFilterStore::kszValueName,
                    MultiString(L"Watermark,1234ABCD-0001-0002-0A0B0C0D0E0F1011,imposition.7\0"
                                L"Unknown,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,FINISHING.1\0"
                                L"NoPriority,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,IMPOSITION\0"
                                L"TwoPoints,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,IMPOSITION.1.5\0"
                                L"Short,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA998,IMPOSITION.1\0"
                                L"Long,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA99880,IMPOSITION.1\0"
                                L"Dashes,00ABCDEF0-FEDC-BA9-FFEEDDCCBBAA9988,IMPOSITION.1\0"
                                L"ShortFourth,00ABCDEF-FEDC-BA98-FF-EEDDCCBBAA998,IMPOSITION.1\0"
                                L"NoDashes,00ABCDEF0FEDC0BA980FFEEDDCCBBAA9988,IMPOSITION.1\0"
                                L"NotHex,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA99GG,IMPOSITION.1\0"
                                L"Signed,-0ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,IMPOSITION.1\0"
                                L"TwoFields,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988\0"
                                L"Four,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,IMPOSITION.1,x\0"
                                L"Watermark,1234ABCD-0001-0002-0A0B0C0D0E0F1011,IMPOSITION.7\0"
                                L"Wrapped,00abcdef-fedc-ba98-ffeeddccbbaa9988,postprocessing.65538\0"),
                    REG_MULTI_SZ);
    CFilterStore store(printer.Handle());
    EXPECT_TRUE(store.GetFilterStore());
    EXPECT_EQ(store.GetNumFilters(), 2ul);
    EXPECT_EQ(Found(store, koWatermark).m_ulPackedValue, 30000ul << 16 | 7);
    const CTargetFilter wrapped = Found(store, koBooklet);
    EXPECT_EQ(wrapped.m_csName, L"Wrapped");
    EXPECT_EQ(wrapped.m_ulPackedValue, 50000ul << 16 | 2);

    // Reading again adds nothing: every record is listed already.
    EXPECT_FALSE(store.GetFilterStore());
    ASSERT_TRUE(store.SaveFilterStore());
    EXPECT_EQ(printer.Data(CFilterStore::kszValueName),
              MultiString(L"Watermark,1234ABCD-0001-0002-0A0B0C0D0E0F1011,IMPOSITION.7\0"
                          L"Wrapped,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,POSTPROCESSING.2\0"));
}

TEST(CFilterStore, RefusesDuplicatesAndRecordsThatWouldNotReadBack)
{
    CFilterStore store;
    CVString name = L"Watermark";
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 7, koWatermark, name, false));
    EXPECT_FALSE(store.AddTargetFilter(kusImposition, 7, koWatermark, name, true));
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 8, koWatermark, name, false));

    CVString comma = L"a,b";
    CVString zero(L"a\0b", 3);
    CVString plain = L"plain";
    EXPECT_FALSE(store.AddTargetFilter(kusImposition, 1, koBooklet, comma, false));
    EXPECT_FALSE(store.AddTargetFilter(kusImposition, 1, koBooklet, zero, false));
    EXPECT_FALSE(store.AddTargetFilter(12345, 1, koBooklet, plain, false));
    // Such records are kept when they are never stored.
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 1, koBooklet, comma, true));
    EXPECT_TRUE(store.AddTargetFilter(12345, 1, GUID(), plain, false));
    EXPECT_EQ(store.Size(), 4);

    // Without a printer nothing is read or written.
    EXPECT_FALSE(store.SaveFilterStore());
    EXPECT_FALSE(store.DeleteFilterStore());
    EXPECT_FALSE(store.GetFilterStore());
    EXPECT_FALSE(store.GetFilterStore(nullptr));
}

TEST(CFilterStore, FindsAClassAmongTheFirstFiltersInStageOrder)
{
    CFilterStore store;
    CVString name = L"filter";
    // Ten filters of other classes, all of earlier stages, are added after the booklet filter.
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 1, koBooklet, name, false));
    EXPECT_TRUE(store.AddTargetFilter(kusImposition, 5, koWatermark, name, false));
    CTargetFilter found;
    ASSERT_TRUE(store.GetTargetFilter(koWatermark, found));
    EXPECT_EQ(found.m_ulPackedValue, 30000ul << 16 | 5);
    EXPECT_TRUE(SameClass(found.m_oClsid, koWatermark));
    EXPECT_FALSE(store.GetTargetFilter(GUID(), found));
    EXPECT_EQ(found.m_ulPackedValue, kulNone);
    EXPECT_TRUE(found.m_csName.IsEmpty());

    for (unsigned short priority = 0; priority < CFilterStore::kusPositions; ++priority)
    {
        GUID other = koWatermark;
        other.Data1 = priority;
        EXPECT_TRUE(store.AddTargetFilter(kusPreprocessing, priority, other, name, false));
    }
    EXPECT_FALSE(store.GetTargetFilter(koBooklet, found));
    GUID last = koWatermark;
    last.Data1 = CFilterStore::kusPositions - 1;
    EXPECT_TRUE(store.GetTargetFilter(last, found));

    store.Clear();
    EXPECT_TRUE(store.Empty());
    EXPECT_FALSE(store.GetTargetFilter(last, found));
}

TEST(CFilterStore, LoadsAnyDamagedValueWithinItsBytes)
{
    const TestPrinter printer;
    Sweep(MultiString(L"Watermark,1234ABCD-0001-0002-0A0B0C0D0E0F1011,IMPOSITION.7\0"
                      L"Booklet,00ABCDEF-FEDC-BA98-FFEEDDCCBBAA9988,PREPROCESSING.65535\0"),
          [&](const ByteBuffer& value) {
              printer.SetData(CFilterStore::kszValueName, value, REG_MULTI_SZ);
              CFilterStore store(printer.Handle());
              store.GetFilterStore();
              // A record takes 49 units at least (class, shortest stage, priority, two commas and a point), and all
              // but the last one more to end it.
              EXPECT_LE(store.GetNumFilters() * 50 * sizeof(wchar_t), value.size() + sizeof(wchar_t));
          });
}

TEST(CTargetFilter, OrdersByThePackedValueAsUnsigned)
{
    const CTargetFilter none;
    EXPECT_EQ(none.m_ulPackedValue, kulNone);
    EXPECT_TRUE(none.m_bTransient);
    const CTargetFilter early(1, koWatermark, L"a", false);
    EXPECT_TRUE(early < none);
    EXPECT_FALSE(none < early);
}

} // namespace
