#pragma once

#include "environment/print/PrintDriver.h"
#include "environment/product/ProductData.h"

#include <array>

// The record key behind each ProductData::InfoType, and how it is asked for.
namespace product
{

struct InfoKey
{
    const wchar_t* key; // null: the model name, the product unique id, or nothing
    bool isPath;
    bool isValue;
};

inline constexpr std::array<InfoKey, ProductData::IT_DRIVER_COLLATION + 1> koInfoKeys{{
    {L"AUTO", true, false},
    {L"CONTROLLERFAMILY", false, true},
    {L"CONTROLLERFAMILY_ALT", false, true},
    {L"HLK", true, false},
    {nullptr, false, true}, // the model name
    {L"PDL", true, false},
    {L"PMM", true, false},
    {L"FAMPATH", true, true},
    {nullptr, false, true}, // the product unique id
    {L"PSCOUT", true, false},
    {L"VCAP", true, false},
    {L"COMPANYNAME", false, true},
    {L"SEFPRODUCT", false, true},
    {L"PLATFORMVERSION", false, true},
    {L"COLORCAPABLE", false, true},
    {L"RATEDSPEED", false, true},
    {L"MARG", true, false},
    {L"PRINTERLANG", false, true},
    {L"TONERTYPE", false, true},
    {L"PRODUCTNAME", false, true},
    {L"PCL6LANGLEVELLOW", false, true},
    {L"PCL6LANGLEVELHIGH", false, true},
    {L"ALLOWCOLORCHANGEONDOC", false, true},
    {nullptr, false, false},
    {L"HALFTONES", true, false},
    {L"ALLOWMEDIATYPEINTRAYS", false, true},
    {L"XMLCONSTRAINT", true, false},
    {L"USESPARTNERAPI", false, true},
    {L"VCPT_SUPPORT", false, true},
    {L"FDB", true, false},
    {L"CUSTOMHALFTONING", false, true},
    {L"ACCOUNTINGPROMPTS", false, true},
    {L"DEVICEFONTS", false, true},
    {L"SMARTUSB", false, true},
    {L"LANFAX", false, true},
    {L"PCL4MMMARGINS", false, true},
    {L"CLOUDPRINTING", false, true},
    {L"DEVICEADDRESSBOOK", false, true},
    {L"VCPTPARTIALSUPPORT", false, true},
    {L"SUPPORTSPRODUCTIONFINISHER", false, true},
    {L"SUPPORTSJOBTRACKERTROUBLESHOOTING", false, true},
    {L"MODELREQDRVCOLLATE", false, true},
    {L"PCL5VCPTCMDREORDER", false, true},
    {L"HIDEACCOUNTTYPE", false, true},
    {L"LEFONLYTWOSTAPLE", false, true},
    {L"SHOWWARNINGDIALOG", false, true},
    {L"HIDEGROUPACCOUNT", false, true},
    {L"DRIVERCOLLATION", false, true},
}};

// Null for a number outside the table.
inline const InfoKey* FindInfoKey(ProductData::InfoType type)
{
    return type >= 0 && type < static_cast<int>(koInfoKeys.size()) ? &koInfoKeys[type] : nullptr;
}

} // namespace product

namespace product
{

// The words of "PRINTERLANG" values, lower-cased, and their PDL bits.
struct PdlWord
{
    const wchar_t* word;
    unsigned long long bit;
};

inline constexpr std::array<PdlWord, 6> koPdlWords{{
    {L"pscript", PrintDriver::kullPdlPostScript},
    {L"pcl5", PrintDriver::kullPdlHpgl2},
    {L"pcl6", PrintDriver::kullPdlPclXl},
    {L"vraster", PrintDriver::kullPdlRaster},
    {L"xps", PrintDriver::kullPdlXps},
    {L"pdf", PrintDriver::kullPdlPdf},
}};

} // namespace product
