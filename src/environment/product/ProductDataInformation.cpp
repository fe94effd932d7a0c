// The identified model's properties, by number or by key.

#include "environment/product/internal/InfoKeys.h"
#include "environment/product/internal/ProductPaths.h"
#include "environment/product/ProductData.h"
#include "utilities/utilitiesdll/foundation/Number.h"

#include <algorithm>
#include <cstdlib>

namespace
{

using DataModelIds::tagValueEnum;

template <class Value>
struct Code
{
    const wchar_t* text;
    Value value;
};

constexpr Code<tagValueEnum> koCompanies[] = {
    {L"VC", DataModelIds::VE_COMPANY_VC},
    {L"QZ", DataModelIds::VE_COMPANY_QZ},
    {L"JD", DataModelIds::VE_COMPANY_JD},
    {L"KW", DataModelIds::VE_COMPANY_KW},
};
constexpr tagValueEnum keUnknownCompany = DataModelIds::VE_COMPANY_VC;

constexpr Code<tagValueEnum> koControllerFamilies[] = {
    {L"M", DataModelIds::VE_CONTROLLER_FAMILY_M}, {L"E", DataModelIds::VE_CONTROLLER_FAMILY_E},
    {L"D", DataModelIds::VE_CONTROLLER_FAMILY_D}, {L"G", DataModelIds::VE_CONTROLLER_FAMILY_G},
    {L"Y", DataModelIds::VE_CONTROLLER_FAMILY_Y}, {L"N", DataModelIds::VE_CONTROLLER_FAMILY_N},
};
// The family of a model whose main family is unknown and whose alternative is missing or unknown.
constexpr tagValueEnum keFallbackControllerFamily = DataModelIds::VE_CONTROLLER_FAMILY_Y;

constexpr Code<ProductData::PrintVcptAttributesEnum> koVcptAttributes[] = {
    {L"full-support", ProductData::PVA_FULL_SUPPORT},
    {L"inserts-exceptions", ProductData::PVA_INSERTS_EXCEPTIONS},
    {L"covers-inserts-exceptions", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS},
    {L"covers-inserts-exceptions-jobordercount", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS_JOBORDERCOUNT},
    {L"inserts-exceptions-jobordercount", ProductData::PVA_INSERTS_EXCEPTIONS_JOBORDERCOUNT},
    {L"covers-inserts-exceptions-cac", ProductData::PVA_COVERS_INSERTS_EXCEPTIONS_CAC},
};

// What PLATFORMVERSION has always been read into, terminator included.
constexpr size_t knPlatformVersionBytes = 20;

// The printer-data strings that other modules read, and the keys they copy.
struct CopiedValue
{
    const wchar_t* valueName;
    ProductData::InfoType type;
};
constexpr CopiedValue koCopiedValues[] = {
    {L"vColor", ProductData::IT_COLOR_CAPABLE},
    {L"VPCL6LangLevelLow", ProductData::IT_PCL6_LANG_LEVEL_LOW},
    {L"VPCL6LangLevelHigh", ProductData::IT_PCL6_LANG_LEVEL_HIGH},
};
constexpr wchar_t kszCurrentModelValue[] = L"vUPDCurrentModel";

template <class Value, size_t Count>
const Code<Value>* FindCode(const Code<Value> (&codes)[Count], const CVString& text, bool ignoreCase = false)
{
    const auto found = std::ranges::find_if(codes, [&](const Code<Value>& code) {
        return ignoreCase ? text.CompareNoCase(code.text) == 0 : text == code.text;
    });
    return found == std::end(codes) ? nullptr : found;
}

} // namespace

bool ProductData::GetMapFilePathFromRegistry(const wchar_t* key, CVString& path, bool) const
{
    const CVString value = GetMappingFromRegistry(key);
    // Record values can come from a server's printer data; the spooler must not be led out of the folder.
    if (value.IsEmpty() || !product::IsRelativePathBelow(value))
        return false;
    path = CVString::FormatString(L"%s\\%s", GetPublicDCPFolderPath(true).GetLpcwstr(), value.GetLpcwstr());
    return true;
}

bool ProductData::GetPath(InfoType type, CVString& path)
{
    const product::InfoKey* key = product::FindInfoKey(type);
    if (!key || !key->isPath)
        return false;
    return GetPath(CVString(key->key), path);
}

bool ProductData::GetPath(CVString key, CVString& path)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    if (m_csProductKey.IsEmpty())
        return false;
    m_csLastInfoKey = key;
    return GetMapFilePathFromRegistry(key, path);
}

bool ProductData::GetInfo(InfoType type, CVString& value)
{
    const OwnedCriticalResource lock(m_CriticalStaticResource);
    if (type == IT_MODEL_NAME)
    {
        value = m_oCurrentRecord.GetModel();
        return true;
    }
    if (type == IT_PRODUCT_UNIQUE_ID)
    {
        value = m_csProductUniqueId;
        return true;
    }
    const product::InfoKey* key = product::FindInfoKey(type);
    if (!key || !key->isValue)
        return false;
    m_csLastInfoKey = key->key;
    value = GetMappingFromRegistry(key->key);
    return !value.IsEmpty();
}

CVString ProductData::GetInfo(CVString key) const
{
    return m_oCurrentRecord.GetData(key);
}

CVString ProductData::GetUserFriendlyProductName()
{
    CVString name;
    GetInfo(IT_PRODUCT_NAME, name);
    return name;
}

int ProductData::GetRatedSpeed()
{
    CVString speed;
    return GetInfo(IT_RATED_SPEED, speed) ? _wtoi(speed) : 0;
}

double ProductData::GetPlatformVersion()
{
    CVString version;
    if (!GetInfo(IT_PLATFORM_VERSION, version))
        return 0;
    const std::vector<char> ansi = version.GetAsMultiByte(CP_ACP);
    if (ansi.empty() || ansi.size() > knPlatformVersionBytes)
        return 0;
    return Number(CVString(ansi.data()), false).GetDoubleValue();
}

DataModelIds::tagValueEnum ProductData::GetCompanyName()
{
    CVString company;
    if (!GetInfo(IT_COMPANY_NAME, company))
        return DataModelIds::VE_NO_VALUE;
    const auto* code = FindCode(koCompanies, company);
    return code ? code->value : keUnknownCompany;
}

DataModelIds::tagValueEnum ProductData::GetControllerFamilyValue(CVString code)
{
    const auto* family = FindCode(koControllerFamilies, code);
    return family ? family->value : DataModelIds::VE_NO_VALUE;
}

DataModelIds::tagValueEnum ProductData::GetControllerFamily(bool)
{
    CVString code;
    if (!GetInfo(IT_CONTROLLER_FAMILY, code))
        return DataModelIds::VE_NO_VALUE;
    if (const tagValueEnum family = GetControllerFamilyValue(code); family != DataModelIds::VE_NO_VALUE)
        return family;
    if (!GetInfo(IT_CONTROLLER_FAMILY_ALT, code))
        return keFallbackControllerFamily;
    const tagValueEnum family = GetControllerFamilyValue(code);
    return family != DataModelIds::VE_NO_VALUE ? family : keFallbackControllerFamily;
}

DataModelIds::tagValueEnum ProductData::GetControllerFromMappingData(const MappingData& record)
{
    if (const tagValueEnum family =
            GetControllerFamilyValue(record.GetData(product::koInfoKeys[IT_CONTROLLER_FAMILY].key));
        family != DataModelIds::VE_NO_VALUE)
        return family;
    const tagValueEnum family =
        GetControllerFamilyValue(record.GetData(product::koInfoKeys[IT_CONTROLLER_FAMILY_ALT].key));
    return family != DataModelIds::VE_NO_VALUE ? family : keFallbackControllerFamily;
}

unsigned long long ProductData::GetSupportedPDLS()
{
    if (m_ullPdlMask != 0)
        return m_ullPdlMask;
    CVString languages;
    if (GetInfo(IT_PRINTER_LANG, languages))
    {
        languages.MakeLower();
        m_ullPdlMask = GetSupportedPDLS(languages);
    }
    return m_ullPdlMask;
}

unsigned long long ProductData::GetSupportedPDLS(CVString& text)
{
    unsigned long long pdls = 0;
    for (const product::PdlWord& word : product::koPdlWords)
    {
        if (text.Find(word.word) >= 0)
            pdls |= word.bit;
    }
    return pdls;
}

ProductData::PrintVcptAttributesEnum ProductData::GetPrintVcptAttributesType(const CVString& text)
{
    const auto* code = FindCode(koVcptAttributes, text, true);
    return code ? code->value : PVA_NONE;
}

bool ProductData::IsVCPTSupported()
{
    CVString level;
    return GetInfo(IT_VCPT_SUPPORT, level);
}

bool ProductData::IsAcceptableMinimumVCPTLevel(double minimum)
{
    CVString level;
    return GetInfo(IT_VCPT_SUPPORT, level) && Number(level, false).GetDoubleValue() >= minimum;
}

void ProductData::UpdateRegistryWithProductDataValues()
{
    for (const CopiedValue& copied : koCopiedValues)
    {
        if (CVString value; GetInfo(copied.type, value))
            m_oPrinter.SetPrinterDataString(HeldHandle(), copied.valueName, value);
    }
    m_oPrinter.SetPrinterDataString(HeldHandle(), kszCurrentModelValue, GetModelName());
}
