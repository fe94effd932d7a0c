// Any model of the printer's package, by model name or by the sysObjectId that a device reports.

#include "environment/product/internal/InfoKeys.h"
#include "environment/product/ProductData.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr wchar_t kchIdSeparator = L'.';
constexpr wchar_t kszColor[] = L"color";

// Names of driver editions that serve every model; they are no device models.
constexpr const wchar_t* kaszEditionNames[] = {
    L"Vorla Panora", L"Vorla KPD", L"vdrv-walkup", L"vdrv-upd-fallback-vcpt", L"Peregrix",
};

CVString LoweredData(const MappingData& record, ProductData::InfoType type)
{
    CVString value = record.GetData(product::koInfoKeys[type].key);
    value.MakeLower();
    return value;
}

bool IsBlankArgument(const CVString& text)
{
    return text.IsEmpty() || text.IsBlank();
}

} // namespace

DataModelIds::tagValueEnum ProductData::GetColorModeFromMappingData(const MappingData& record)
{
    return LoweredData(record, IT_COLOR_CAPABLE) == kszColor ? DataModelIds::VE_COLOR : DataModelIds::VE_MONOCHROME;
}

CVString ProductData::GetModelFromSysObjectId(CVString& id)
{
    if (IsBlankArgument(id) || id.Find(kchIdSeparator) < 0)
        return {};
    const auto record = FindRecord([&id](const MappingData& candidate) { return candidate.MatchesSysObjectId(id); });
    return record ? record->GetModel() : CVString();
}

bool ProductData::GetSysObjectIdsFromModel(CVString& model, std::vector<CVString>& ids)
{
    ids.clear();
    if (IsBlankArgument(model))
        return false;
    const auto record = FindRecord([&model](const MappingData& candidate) { return candidate.MatchesModel(model); });
    if (!record)
        return false;
    record->GetSysObjectIds(ids);
    return true;
}

DataModelIds::tagValueEnum ProductData::GetPrinterControllerFromModel(CVString& model)
{
    if (IsBlankArgument(model))
        return DataModelIds::VE_NO_VALUE;
    const auto record = FindRecord([&model](const MappingData& candidate) { return candidate.MatchesModel(model); });
    return record ? GetControllerFromMappingData(*record) : DataModelIds::VE_NO_VALUE;
}

DataModelIds::tagValueEnum ProductData::GetPrinterControllerFromSysObjectId(CVString& id)
{
    CVString model = GetModelFromSysObjectId(id);
    return GetPrinterControllerFromModel(model);
}

DataModelIds::tagValueEnum ProductData::GetPrinterColorModeSupportedFromModel(CVString& model)
{
    if (IsBlankArgument(model))
        return DataModelIds::VE_NO_VALUE;
    const auto record = FindRecord([&model](const MappingData& candidate) { return candidate.MatchesModel(model); });
    return record ? GetColorModeFromMappingData(*record) : DataModelIds::VE_NO_VALUE;
}

DataModelIds::tagValueEnum ProductData::GetPrinterColorModeSupportedFromSysObjectId(CVString& id)
{
    CVString model = GetModelFromSysObjectId(id);
    return GetPrinterColorModeSupportedFromModel(model);
}

unsigned long long ProductData::GetPrinterPDLsSupportedFromModel(CVString& model)
{
    if (IsBlankArgument(model))
        return 0;
    const auto record = FindRecord([&model](const MappingData& candidate) { return candidate.MatchesModel(model); });
    if (!record)
        return 0;
    CVString languages = LoweredData(*record, IT_PRINTER_LANG);
    return GetSupportedPDLS(languages);
}

unsigned long long ProductData::GetPrinterPDLsSupportedFromSysObjectId(CVString& id)
{
    CVString model = GetModelFromSysObjectId(id);
    return GetPrinterPDLsSupportedFromModel(model);
}

bool ProductData::GetSupportedModelsFromController(DataModelIds::tagValueEnum family, std::vector<CVString>& models)
{
    models.clear();
    if (family == DataModelIds::VE_NO_VALUE)
        return false;
    VisitRecords([&](const MappingData& record) {
        if (GetControllerFromMappingData(record) == family)
            models.push_back(record.GetModel());
        return false;
    });
    return !models.empty();
}

void ProductData::EnumerateInstalledDriverModels(std::set<CVString>& models, unsigned long long pdl)
{
    const auto word = std::ranges::find_if(product::koPdlWords,
                                           [pdl](const product::PdlWord& candidate) { return candidate.bit == pdl; });
    if (word != std::end(product::koPdlWords))
    {
        VisitRecords(
            [&](const MappingData& record) {
                if (LoweredData(record, IT_PRINTER_LANG).Find(word->word) >= 0)
                    models.insert(record.GetModel());
                return false;
            },
            true);
    }
    std::erase_if(models, [](const CVString& model) {
        return std::ranges::any_of(kaszEditionNames, [&model](const wchar_t* name) { return model.Find(name) >= 0; });
    });
}
