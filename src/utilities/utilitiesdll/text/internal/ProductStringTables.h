#pragma once

// Which text the user interface shows for a feature or value of the data model, product by product.
//
// The driver's maker supplies two kinds of data here: the product unique ids of each product list
// (kDriverProductLists), and the text ids that are not known yet (kuLeftToMaker). Until then a list holds no product
// and a text left to the maker is the empty text. The order of the rows and of the steps is the order of the rules:
// the first row that decides ends the search.

#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace productstrings
{

using DataModelIds::tagValueEnum;

// A text that the driver's maker supplies.
inline constexpr unsigned int kuLeftToMaker = 0;
// The row gives a text only to the products of its lists.
inline constexpr unsigned int kuOnlyListed = 0xFFFFFFFF;

inline constexpr tagValueEnum kFamilyM = DataModelIds::VE_CONTROLLER_FAMILY_M;
inline constexpr tagValueEnum kFamilyE = DataModelIds::VE_CONTROLLER_FAMILY_E;
inline constexpr tagValueEnum kFamilyD = DataModelIds::VE_CONTROLLER_FAMILY_D;
inline constexpr tagValueEnum kFamilyG = DataModelIds::VE_CONTROLLER_FAMILY_G;
inline constexpr tagValueEnum kFamilyY = DataModelIds::VE_CONTROLLER_FAMILY_Y;
inline constexpr tagValueEnum kFamilyN = DataModelIds::VE_CONTROLLER_FAMILY_N;

// Family Y up to this platform version has rules of its own.
inline constexpr double kdLastEarlyPlatformY = 1.2;

// The product lists, by what they choose. The number is how many products the list is for.
enum ProductListId : int
{
    kNoList = -1,

    kFeature263,      // 2: text 1188 in place of 1874
    kFeature756,      // 6: text 1402 in place of 3133
    kFamilyMProductA, // 1: the first texts of 6381, 6386 and 6391 for family M
    kFamilyMProductB, // 1: the first text of 6820 for family M
    kGroupMembers,    // 2: products of the group
    kGroupExclusions, // 6: never of the group by a blank "VBDS_SUPPORT"
    // 1 to 6 each: the listed products' text of a group value.
    kGroup6803,
    kGroup6807,
    kGroup6809,
    kGroup6814First,
    kGroup6814Second,
    kGroup6820,
    kGroup6822First,
    kGroup6822Second,
    kGroup6830,
    kGroup6832,
    kGroup6833,
    kGroup6853,
    kGroup6856,
    kGroup6860First,
    kGroup6860Second,
    kGroup6877First,
    kGroup6877Second,
    kGroup6878,
    kGroup6885,
    kGroup6886,
    kGroup6887,
    kGroup10146,
    kGroup10147,
    kGroup10148,
    kGroup10149,
    kGroup10294,
    kGroup10296,
    kOutsideGroup6881, // 4: text 1701 for 6881 outside the group
    kModels5470,       // 4: texts 789 and 1320 for 5470 and 5471
    kEarlyProductA,    // 1: texts of 6381, 6403 and 6415
    kEarlyProductB,    // 1: texts of 6408 and 9440
    kFamilyG6382,      // the first texts of 6382, 6389 and 6390 for family G without VCPT
    kFamilyG6389,
    kFamilyG6390,
    kFamilyD6386, // the first texts of 6386 and 8641 for family D without VCPT
    kFamilyD8641,
    kFamilyD5686,  // 2: texts 396 and 2991 for 5686 and 5688 in family D
    kProducts6509, // 2: text 2795 for 6509
    kFamilyG6012,  // 4: text 3841 for 6012 and 6043 in family G
    kFamilyM7153,  // 2: text 4085 for 7153 and 10406 in family M
    kFamilyG7158,  // 5: the second texts of 7158 and 7159 in family G
    // The listed products' text of a value of the general table.
    kGeneral5472,
    kGeneral6015,
    kGeneral6045,
    kGeneral6075,
    kGeneral6868,
    kGeneral7151First,
    kGeneral7151Second,
    kGeneral7157,
    kGeneral7621,
    kGeneral7787,
    kGeneral7788,
    kGeneral7789,
    kGeneral7790,
    kGeneral7798,
    kGeneral7822,
    kGeneral7952,
    kGeneral7953,
    kGeneral7954,
    kGeneral8260First,
    kGeneral8260Second,
    kGeneral8888,
    kGeneral9700,
    kGeneral10424First,
    kGeneral10424Second,
    kGeneral11059,

    kProductListCount
};

// Product unique ids, compared exactly.
struct ProductLists
{
    std::array<std::span<const wchar_t* const>, kProductListCount> products{};

    bool Holds(ProductListId list, const CVString& product) const
    {
        return list != kNoList &&
               std::ranges::any_of(products[list], [&](const wchar_t* listed) { return product == listed; });
    }
};

// The driver's product lists.
inline constexpr ProductLists kDriverProductLists{};

struct ListedText
{
    ProductListId list = kNoList;
    unsigned int textId = kuLeftToMaker;
};

// One feature or value: for the families named (all when none is), the text of the first list that holds the
// product, else textId.
struct TextRule
{
    std::int32_t number;
    std::array<tagValueEnum, 3> families{};
    unsigned int textId = kuLeftToMaker;
    ListedText first{};
    ListedText second{};
};

inline constexpr TextRule kaoFeatureRules[] = {
    {36, {}, 3066},   {332, {}, 3066},
    {635, {}, 3066},  {46, {}, 3555},
    {115, {}, 4041},  {143, {}, 4041},
    {193, {}, 3521},  {263, {}, 1874, {kFeature263, 1188}},
    {619, {}, 3025},  {756, {}, 3133, {kFeature756, 1402}},
    {1050, {}, 4584},
};

// Family M, in place of the group rules.
inline constexpr TextRule kaoFamilyMRules[] = {
    {6381, {}, 674, {kFamilyMProductA, 889}},
    {6386, {}, 3006, {kFamilyMProductA, 2415}},
    {6389, {}, 3006},
    {6391, {}, 534, {kFamilyMProductA, 791}},
    {6405, {}, 1920},
    {6807, {}, 1578},
    {6809, {}, 2770},
    {6814, {}, 4211},
    {6820, {}, 650, {kFamilyMProductB, 2133}},
    {6830, {}, 1620},
    {6832, {}, 2585},
    {6838, {}, 1491},
    {6856, {}, 3628},
    {6860, {}, 3378},
    {6877, {}, 2941},
    {6878, {}, 2125},
};

inline constexpr TextRule kaoGroupRules[] = {
    {6803, {}, kuLeftToMaker, {kGroup6803}},
    {6807, {}, kuLeftToMaker, {kGroup6807}},
    {6809, {}, kuLeftToMaker, {kGroup6809}},
    {6814, {}, kuLeftToMaker, {kGroup6814First}, {kGroup6814Second}},
    {6820, {}, kuLeftToMaker, {kGroup6820}},
    {6822, {}, kuLeftToMaker, {kGroup6822First}, {kGroup6822Second}},
    {6830, {}, kuLeftToMaker, {kGroup6830}},
    {6832, {}, kuLeftToMaker, {kGroup6832}},
    {6833, {}, kuLeftToMaker, {kGroup6833}},
    {6851, {}, 3243},
    {6853, {}, kuLeftToMaker, {kGroup6853}},
    {6856, {}, kuLeftToMaker, {kGroup6856}},
    {6857, {}, 2028},
    {6859, {}, 3804},
    {6860, {}, kuLeftToMaker, {kGroup6860First}, {kGroup6860Second}},
    {6861, {}, 1732},
    {6863, {}, 3654},
    {6873, {}, 535},
    {6874, {}, 3721},
    {6877, {}, kuLeftToMaker, {kGroup6877First}, {kGroup6877Second}},
    {6878, {}, kuLeftToMaker, {kGroup6878}},
    {6885, {}, kuLeftToMaker, {kGroup6885}},
    {6886, {}, kuLeftToMaker, {kGroup6886}},
    {6887, {}, kuLeftToMaker, {kGroup6887}},
    {10146, {}, kuLeftToMaker, {kGroup10146}},
    {10147, {}, kuLeftToMaker, {kGroup10147}},
    {10148, {}, kuLeftToMaker, {kGroup10148}},
    {10149, {}, kuLeftToMaker, {kGroup10149}},
    {10294, {}, kuLeftToMaker, {kGroup10294}},
    {10296, {}, kuLeftToMaker, {kGroup10296}},
};

inline constexpr TextRule kaoOutsideGroupRules[] = {
    {6881, {}, kuOnlyListed, {kOutsideGroup6881, 1701}},
};

inline constexpr TextRule kaoModelRules[] = {
    {5470, {}, kuOnlyListed, {kModels5470, 789}},
    {5471, {}, kuOnlyListed, {kModels5470, 1320}},
    {5474, {kFamilyE, kFamilyG}, 4022},
    {5472, {kFamilyM, kFamilyE, kFamilyG}, 3256},
};

// Platform rules: the first table whose condition holds.
inline constexpr TextRule kaoEarlyFamilyYRules[] = {
    {6382, {}, 3733},
    {6384, {}, 1981},
    {6405, {}, 2904},
};

inline constexpr TextRule kaoFamilyERules[] = {
    {6384, {}, 1981},
    {6405, {}, 2904},
};

inline constexpr TextRule kaoEarlyProductARules[] = {
    {6381, {}, 3158},
    {6403, {}, 1199},
    {6415, {}, 3593},
};

inline constexpr TextRule kaoEarlyProductBRules[] = {
    {6408, {}, 208},
    {9440, {}, 1017},
};

inline constexpr TextRule kaoFamilyGWithoutVcptRules[] = {
    {6381, {}, 281},
    {6382, {}, 3968, {kFamilyG6382, 281}},
    {6386, {}, 1199},
    {6389, {}, 3799, {kFamilyG6389, 3968}},
    {6390, {}, 2768, {kFamilyG6390, 2037}},
    {6391, {}, 534},
    {6404, {}, 727},
    {6405, {}, 3375},
    {6408, {}, 3158},
    {9440, {}, 3593},
};

inline constexpr TextRule kaoFamilyDWithoutVcptRules[] = {
    {6380, {}, 2346}, {6386, {}, 3799, {kFamilyD6386, 3006}},
    {6390, {}, 2768}, {6403, {}, 2341},
    {6404, {}, 2428}, {6411, {}, 1815},
    {6412, {}, 451},  {6413, {}, 2907},
    {6419, {}, 1834}, {6420, {}, 1807},
    {6421, {}, 1619}, {6422, {}, 4435},
    {6423, {}, 4409}, {8641, {}, 2091, {kFamilyD8641, 2780}},
};

inline constexpr TextRule kaoTrayListRules[] = {
    {5686, {kFamilyD}, 1502, {kFamilyD5686, 396}},
    {5686, {}, 1502},
    {5688, {kFamilyD}, 2992, {kFamilyD5686, 2991}},
    {5688, {}, 2992},
};

inline constexpr TextRule kaoFamilyRules[] = {
    {8411, {kFamilyM}, 4045},
    {8412, {kFamilyM}, 2621},
    {8411, {kFamilyY, kFamilyN}, 2264},
    {8412, {kFamilyY, kFamilyN}, 3358},
    {6506, {kFamilyY}, 1395},
    {6509, {kFamilyY, kFamilyG}, 2795},
    {6509, {}, kuOnlyListed, {kProducts6509, 2795}},
};

// Values that name a paper feeder and tray: four values for each feeder, for its trays 1 to 4.
inline constexpr struct FeederValues
{
    tagValueEnum first;
    unsigned int firstFeeder;
    unsigned int feeders;
} kaoFeederValues[] = {
    {DataModelIds::VE_FEEDER_1_TRAY_1, 1, 2},
    {DataModelIds::VE_FEEDER_3_TRAY_1, 3, 1},
    {DataModelIds::VE_FEEDER_4_TRAY_1, 4, 5},
};
inline constexpr unsigned int kuTraysPerFeeder = 4;
inline constexpr unsigned int kuFeederTrayFormatTextId = 4491;

// Values that have no text whatever the product.
inline constexpr std::int32_t knFirstValueWithoutText = 10650;
inline constexpr std::int32_t knLastValueWithoutText = 10799;

// One row per value of the general table, apart from those that depend on the family alone or with a list. The maker
// adds the remaining fixed texts here.
inline constexpr TextRule kaoGeneralRules[] = {
    {5001, {}, 1260},
    {5420, {}, 1204},
    {5470, {}, 369},
    {5471, {}, 3455},
    {5472, {}, kuLeftToMaker, {kGeneral5472}},
    {5474, {}, 3979},
    {6010, {kFamilyE, kFamilyG}, 3354},
    {6010, {}, 3748},
    {6012, {kFamilyE}, 1576},
    {6012, {kFamilyG}, 1576, {kFamilyG6012, 3841}},
    {6012, {}, 3841},
    {6015, {}, kuLeftToMaker, {kGeneral6015}},
    {6043, {kFamilyE}, 1576},
    {6043, {kFamilyG}, 1576, {kFamilyG6012, 3841}},
    {6043, {}, 3841},
    {6045, {}, kuLeftToMaker, {kGeneral6045}},
    {6061, {kFamilyE, kFamilyG}, 4202},
    {6061, {}, 3892},
    {6063, {kFamilyE, kFamilyG}, 2381},
    {6063, {}, 4230},
    {6075, {}, kuLeftToMaker, {kGeneral6075}},
    {6088, {kFamilyE, kFamilyG}, 4202},
    {6088, {}, 3892},
    {6089, {kFamilyE, kFamilyG}, 2381},
    {6089, {}, 4230},
    {6405, {}, 1776},
    {6509, {}, 2239},
    {6529, {}, 1395},
    {6859, {}, 1116},
    {6868, {}, kuLeftToMaker, {kGeneral6868}},
    {6881, {}, 3599},
    {7151, {}, kuLeftToMaker, {kGeneral7151First}, {kGeneral7151Second}},
    {7153, {kFamilyM}, 4155, {kFamilyM7153, 4085}},
    {7153, {}, 4085},
    {7157, {}, kuLeftToMaker, {kGeneral7157}},
    {7158, {kFamilyG}, 4197, {kFamilyG7158, 2745}},
    {7158, {}, 2745},
    {7159, {kFamilyG}, 2978, {kFamilyG7158, 127}},
    {7159, {}, 127},
    {7621, {}, kuLeftToMaker, {kGeneral7621}},
    {7622, {kFamilyD}, 3612},
    {7622, {}, 2718},
    {7787, {}, kuLeftToMaker, {kGeneral7787}},
    {7788, {}, kuLeftToMaker, {kGeneral7788}},
    {7789, {}, kuLeftToMaker, {kGeneral7789}},
    {7790, {}, kuLeftToMaker, {kGeneral7790}},
    {7798, {}, kuLeftToMaker, {kGeneral7798}},
    {7822, {}, kuLeftToMaker, {kGeneral7822}},
    {7899, {kFamilyM}, 1995},
    {7899, {}, 2829},
    {7952, {}, kuLeftToMaker, {kGeneral7952}},
    {7953, {}, kuLeftToMaker, {kGeneral7953}},
    {7954, {}, kuLeftToMaker, {kGeneral7954}},
    {8260, {}, kuLeftToMaker, {kGeneral8260First}, {kGeneral8260Second}},
    {8888, {}, kuLeftToMaker, {kGeneral8888}},
    {9700, {}, kuLeftToMaker, {kGeneral9700}},
    {10406, {kFamilyM}, 4155, {kFamilyM7153, 4085}},
    {10406, {}, 4085},
    {10415, {kFamilyM}, 3480},
    {10415, {}, 4020},
    {10424, {}, kuLeftToMaker, {kGeneral10424First}, {kGeneral10424Second}},
    {11059, {}, kuLeftToMaker, {kGeneral11059}},
    {11213, {}, 3855},
};

} // namespace productstrings
