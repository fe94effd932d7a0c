#include "environment/product/MappingData.h"

#include "support/Test.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(MappingData, SplitsTheHeaderIntoModelAndTrimmedIds)
{
    struct Case
    {
        const wchar_t* header;
        const wchar_t* model;
        std::vector<CVString> ids;
    };
    const Case cases[] = {
        {L"Alpha 5, 1.2.3.4.5", L"Alpha 5", {L"1.2.3.4.5"}},
        {L"Alpha 5 ,1.2.3.4.5", L"Alpha 5 ", {L"1.2.3.4.5"}},
        {L"Alpha 5", L"Alpha 5", {}},
        {L"Gamma,, 1.9 ,", L"Gamma", {L"", L"1.9", L""}},
    };
    for (const Case& test : cases)
    {
        const MappingData record(test.header, L"X=1;");
        std::vector<CVString> ids{L"stale"};
        record.GetSysObjectIds(ids);
        EXPECT_EQ(record.GetModel(), test.model) << test.header;
        EXPECT_THAT(ids, ElementsAreArray(test.ids)) << test.header;
    }
}

TEST(MappingData, FindsAValueByAnUnanchoredKey)
{
    struct Case
    {
        const wchar_t* data;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"HALFTONES=h.xml;PDL=p.xml;", L"PDL", L"p.xml"},
        {L"APDLB=a;PDL=b;", L"PDL", L"a"},
        {L"CONTROLLERFAMILY_ALT=G;CONTROLLERFAMILY=M;", L"CONTROLLERFAMILY", L"G"},
        {L"PCL4MMMARGINS=yes;MARG=m.xml;", L"MARG", L"yes"},
        {L"A=1;B=last", L"B", L"last"},
        {L"A= spaced ;", L"A", L" spaced "},
        {L"A=1;", L"Z", L""},
        {L"KEYONLY;", L"KEYONLY", L""},
        {L"   ", L"A", L""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MappingData(L"M", test.data).GetData(test.key), test.value) << test.data << " " << test.key;

    MappingData record;
    CVString data = L"K=v;";
    record.SetMapData(data);
    EXPECT_EQ(record.GetData(L"K"), L"v");
    record.Clear();
    EXPECT_EQ(record.GetData(L"K"), L"");
    EXPECT_EQ(record.GetModel(), L"");
}

TEST(MappingData, MatchesModelsWordByWordWithoutTheCompanyName)
{
    struct Case
    {
        const wchar_t* record;
        const wchar_t* name;
        bool matches;
    };
    const Case cases[] = {
        {L"Alpha 5", L"Vorla Alpha 5", true},  {L"Vorla Alpha 5", L"Alpha 5", true},
        {L"Alpha 5", L"Alpha 5", true},        {L"Alpha 5", L"Alpha  5", false},
        {L"Alpha 5", L"alpha 5", false},       {L"Alpha 5", L"Alpha 5 Plus", false},
        {L"Alpha 5", L"VORLA Alpha 5", false}, {L"Alpha 5 ", L"Alpha 5", false},
    };
    for (const Case& test : cases)
    {
        CVString name = test.name;
        EXPECT_EQ(MappingData(test.record, {}).MatchesModel(name), test.matches) << test.record << " / " << test.name;
    }
}

TEST(MappingData, MatchesADeviceIdThatBeginsWithOneOfItsIds)
{
    struct Case
    {
        const wchar_t* header;
        const wchar_t* id;
        bool matches;
    };
    const Case cases[] = {
        {L"M, 1.2.3.4.5", L"1.2.3.4.5.7", true},
        {L"M, 1.2.3.4.5", L"1.2.3.4.5", true},
        {L"M, 1.2.3.4.5", L"1.2.3.4.50", false},
        {L"M, 1.2.3.4.5", L"9.1.2.3.4.5", false},
        {L"M, 1.2.3.4.5", L"1.2.3", false},
        {L"M, 7.7, 1.2.3", L"1.2.3.9", true},
        // An empty id of the record takes nothing, not every id that begins with a dot.
        {L"M,", L".1.2", false},
        {L"M, , 1.2", L".1.2", false},
        {L"M", L"1.2", false},
    };
    for (const Case& test : cases)
    {
        CVString id = test.id;
        EXPECT_EQ(MappingData(test.header, {}).MatchesSysObjectId(id), test.matches) << test.header << " / " << test.id;
    }
}
