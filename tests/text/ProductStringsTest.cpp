#include "support/Test.h"
#include "support/Texts.h"
#include "utilities/utilitiesdll/text/internal/ProductStringTables.h"
#include "utilities/utilitiesdll/text/ProductStringLoader.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

namespace
{

using namespace DataModelIds;
using namespace productstrings;

// The rules without a product data object.
struct Rules : ProductStringLoader
{
    using ProductStringLoader::StringForFeature;
    using ProductStringLoader::StringForValue;
};

struct Product
{
    tagValueEnum family = VE_NO_VALUE;
    const wchar_t* id = L"";
    const wchar_t* bdsSupport = L"yes"; // not of the group unless listed
    double platformVersion = 0;
    bool vcpt = false;
};

class Facts : public ProductStringLoader::ProductFacts
{
public:
    explicit Facts(const Product& product) : m_oProduct(product) {}
    tagValueEnum ControllerFamily() const override { return m_oProduct.family; }
    CVString ProductUniqueId() const override { return m_oProduct.id; }
    CVString BdsSupport() const override { return m_oProduct.bdsSupport; }
    double PlatformVersion() const override { return m_oProduct.platformVersion; }
    bool IsVcptSupported() const override { return m_oProduct.vcpt; }

private:
    Product m_oProduct;
};

// Each list holds the product "L" followed by its own number, and the product "ANY".
struct FilledLists
{
    std::vector<std::array<CVString, 2>> ids;
    std::vector<std::array<const wchar_t*, 2>> pointers;
    ProductLists lists;

    FilledLists() : ids(kProductListCount), pointers(kProductListCount)
    {
        for (int list = 0; list < kProductListCount; ++list)
        {
            ids[list] = {CVString::FormatString(L"L%d", list), L"ANY"};
            pointers[list] = {ids[list][0], ids[list][1]};
            lists.products[list] = pointers[list];
        }
    }
};

CVString Listed(ProductListId list)
{
    return CVString::FormatString(L"L%d", list);
}

struct ProductStrings : testing::Test
{
    FilledLists filled;

    ProductStrings() { BindTexts(Texts::English); }

    CVString Value(std::int32_t value, const Product& product) const
    {
        return Rules::StringForValue(tagValueEnum{value}, Facts(product), filled.lists);
    }
};

struct ValueCase
{
    std::int32_t value;
    Product product;
    CVString listed; // the product's id
    const wchar_t* text;
};

TEST_F(ProductStrings, FollowTheRulesInTheirOrder)
{
    const auto M = kFamilyM, E = kFamilyE, D = kFamilyD, G = kFamilyG, Y = kFamilyY, N = kFamilyN;
    const ValueCase cases[] = {
        {5001, {}, L"", L"1260"},
        {6859, {.family = M, .bdsSupport = L""}, L"", L"1116"},
        {6859, {.family = D, .bdsSupport = L""}, L"", L"3804"},
        {6859, {.family = D, .bdsSupport = L" "}, L"", L"3804"},
        {6859, {.family = D}, Listed(kGroupMembers), L"3804"},
        {6859, {.family = D, .bdsSupport = L""}, Listed(kGroupExclusions), L"1116"},
        {6859, {.family = D}, L"", L"1116"},
        {6803, {.bdsSupport = L""}, L"", L""},
        {6803, {.bdsSupport = L""}, Listed(kGroup6803), L""},
        {6881, {}, Listed(kOutsideGroup6881), L"1701"},
        {6881, {}, L"", L"3599"},
        {6881, {}, Listed(kGroupMembers), L"3599"},
        {6881, {.family = M}, Listed(kOutsideGroup6881), L"3599"},
        {6381, {.family = M}, Listed(kFamilyMProductA), L"889"},
        {6381, {.family = M}, L"", L"674"},
        {6820, {.family = M}, Listed(kFamilyMProductB), L"2133"},
        {6820, {.family = M}, Listed(kFamilyMProductA), L"650"},
        {5470, {}, Listed(kModels5470), L"789"},
        {5471, {}, Listed(kModels5470), L"1320"},
        {5470, {}, L"", L"369"},
        {5474, {.family = E}, L"", L"4022"},
        {5474, {.family = D}, L"", L"3979"},
        {5472, {.family = M}, L"", L"3256"},
        {5472, {.family = D}, Listed(kGeneral5472), L""},
        {6405, {.family = M}, L"", L"1920"},
        {6405, {.family = E}, L"", L"2904"},
        {6405, {.family = Y, .platformVersion = 1.2}, L"", L"2904"},
        {6405, {.family = Y, .platformVersion = 1.21}, L"", L"1776"},
        {6405, {.family = G}, L"", L"3375"},
        {6405, {.family = G, .vcpt = true}, L"", L"1776"},
        {6405, {.family = G}, Listed(kEarlyProductA), L"1776"},
        {6405, {.family = D}, L"", L"1776"},
        {6381, {.family = G}, Listed(kEarlyProductA), L"3158"},
        {6408, {.family = G}, Listed(kEarlyProductB), L"208"},
        {6381, {.family = E}, Listed(kEarlyProductA), L""},
        {6381, {.family = Y, .platformVersion = 1.25}, Listed(kEarlyProductA), L"3158"},
        {6408, {.family = G}, L"", L"3158"},
        {6382, {.family = Y, .platformVersion = 1}, L"", L"3733"},
        {6382, {.family = G}, Listed(kFamilyG6382), L"281"},
        {6382, {.family = G}, L"", L"3968"},
        {6386, {.family = M}, Listed(kFamilyMProductA), L"2415"},
        {6386, {.family = G}, L"", L"1199"},
        {6386, {.family = D}, Listed(kFamilyD6386), L"3006"},
        {6386, {.family = D}, L"", L"3799"},
        {6386, {.family = D, .vcpt = true}, L"", L""},
        {8641, {.family = D}, Listed(kFamilyD8641), L"2780"},
        {5686, {.family = D}, Listed(kFamilyD5686), L"396"},
        {5688, {.family = D}, Listed(kFamilyD5686), L"2991"},
        {5686, {.family = G}, Listed(kFamilyD5686), L"1502"},
        {5688, {}, L"", L"2992"},
        {8411, {.family = M}, L"", L"4045"},
        {8412, {.family = N}, L"", L"3358"},
        {8411, {.family = D}, L"", L""},
        {6509, {.family = Y}, L"", L"2795"},
        {6509, {.family = D}, Listed(kProducts6509), L"2795"},
        {6509, {.family = D}, L"", L"2239"},
        {6506, {.family = Y}, L"", L"1395"},
        {6010, {.family = G}, L"", L"3354"},
        {6010, {}, L"", L"3748"},
        {6012, {.family = E}, Listed(kFamilyG6012), L"1576"},
        {6043, {.family = G}, Listed(kFamilyG6012), L"3841"},
        {6043, {.family = G}, L"", L"1576"},
        {6012, {.family = D}, L"", L"3841"},
        {7153, {.family = M}, Listed(kFamilyM7153), L"4085"},
        {10406, {.family = M}, L"", L"4155"},
        {7153, {.family = D}, L"", L"4085"},
        {7158, {.family = G}, L"", L"4197"},
        {7159, {.family = G}, Listed(kFamilyG7158), L"127"},
        {7158, {.family = E}, L"", L"2745"},
        {7622, {.family = D}, L"", L"3612"},
        {7899, {.family = M}, L"", L"1995"},
        {10415, {}, L"", L"4020"},
        {7151, {}, Listed(kGeneral7151Second), L""},
        {10650, {}, L"", L""},
        {10799, {}, L"", L""},
        {11213, {}, L"", L"3855"},
        {11214, {}, L"", L""},
        {999, {}, L"", L""},
    };
    for (const ValueCase& each : cases)
    {
        Product product = each.product;
        product.id = each.listed;
        EXPECT_EQ(Value(each.value, product), each.text) << each.value << " " << each.listed;
    }
}

TEST_F(ProductStrings, NameFeedersAndTrays)
{
    const std::tuple<std::int32_t, const wchar_t*> cases[] = {
        {9450, L"Feeder 1, tray 1"},
        {9453, L"Feeder 1, tray 4"},
        {9456, L"Feeder 2, tray 3"},
        {10997, L"Feeder 3, tray 1"},
        {11000, L"Feeder 3, tray 4"},
        {11067, L"Feeder 4, tray 1"},
        {11072, L"Feeder 5, tray 2"},
        {11086, L"Feeder 8, tray 4"},
        {11087, L""},
        {9458, L""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Value(value, {}), text) << value;
}

TEST_F(ProductStrings, NameFeaturesByProduct)
{
    const std::tuple<std::int32_t, CVString, const wchar_t*> cases[] = {
        {36, L"", L"3066"},  {635, L"", L"3066"},    {143, L"", L"4041"}, {263, Listed(kFeature263), L"1188"},
        {263, L"", L"1874"}, {756, L"ANY", L"1402"}, {756, L"", L"3133"}, {1050, L"", L"4584"},
        {999, L"", L""},
    };
    for (const auto& [feature, id, text] : cases)
    {
        Product product;
        product.id = id;
        EXPECT_EQ(Rules::StringForFeature(tagFeatureEnum{feature}, Facts(product), filled.lists), text) << feature;
    }
}

TEST_F(ProductStrings, ComeFromTheThreadsModuleAndNeedNoListsOrProduct)
{
    const ProductLists none = kDriverProductLists;
    EXPECT_EQ(Rules::StringForValue(tagValueEnum{6381}, Facts({.family = kFamilyM, .id = L"ANY"}), none), L"674");
    BindTexts(Texts::German);
    EXPECT_EQ(Rules::StringForValue(tagValueEnum{3792}, Facts({}), none), L"");
    EXPECT_EQ(Rules::StringForValue(VE_NO_VALUE, Facts({}), none), L"1260");
    EXPECT_FALSE(TextResourceLoader::Initialize(CVString(L"C:\\missing.dll"), true));
    EXPECT_EQ(Rules::StringForValue(VE_NO_VALUE, Facts({}), none), L"");
}

} // namespace
