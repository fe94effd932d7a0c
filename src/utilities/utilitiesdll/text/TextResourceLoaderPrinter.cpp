// Finding a printer's language module.

#include "environment/print/DeviceSettingsManager.h"
#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "utilities/attributebytes/AttributeBytesTypedIds.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/text/internal/Languages.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszLanguageDataFolder[] = L"Language Data";
constexpr wchar_t kszLanguageDataVersion[] = L"V5.0";

// By the printer's "vResDll".
constexpr struct ModuleFile
{
    const wchar_t* kind;
    const wchar_t* fileName;
} kaoModuleFiles[] = {
    {L"QZ", L"q4ftxtQN.dll"},
    {L"D", L"q4dtxtQN.dll"},
    {L"S", L"q4stxtQN.dll"},
    {L"V", L"q4txtQN.dll"},
};

// Where the language cabinet unpacks to: its entries start with the version folder.
CVString LanguageDataRoot(HANDLE printer)
{
    return PrintDriver::GetVorlaDriverDataFilePathFromHandle(printer) + L'\\' + kszLanguageDataFolder;
}

CVString GetLanguageDataFolderPath(HANDLE printer)
{
    return LanguageDataRoot(printer) + L'\\' + kszLanguageDataVersion;
}

// Empty for a setting that names no language; such a folder normally does not exist.
CVString LanguageOfDeviceSetting(HANDLE printer)
{
    using namespace DataModelIds;

    Printer borrowed(printer);
    const DeviceSettingsManager settings(borrowed);
    const tagValueEnum setting =
        settings.GetAttributeBytesIndexedListRef().GetOptionValue(AttributeBytesFeatureId(FE_LANGUAGE));
    if (setting == VE_NO_VALUE || setting == VE_LANGUAGE_OF_USER)
        return TextResourceLoader::GetCurrentUserUILanguage();
    if (setting == VE_LANGUAGE_RESOURCE_IDS)
        return kszResourceIdsFolder;
    const Language* language = std::ranges::find(kaoLanguages, setting, &Language::deviceSetting);
    return language == std::end(kaoLanguages) ? CVString() : CVString(language->code);
}

} // namespace

bool TextResourceLoader::Initialize(void* printer, bool force)
{
    if (!force && IsThisThreadBound())
        return true;
    return Initialize(GenerateTextDllFilePath(printer), force);
}

CVString TextResourceLoader::GenerateTextDllFilePath(void* printer)
{
    const CVString folder = GetLanguageDataFolderPath(printer);
    const CVString fileName = GetCompanySpecificLanguageDllFileName(printer);
    const CVString wanted = ModulePath(folder, LanguageOfDeviceSetting(printer), fileName);
    if (SimpleFile::DoesFileExist(wanted))
        return wanted;
    // A failed unpacking may still have brought some languages.
    UnpackLanguagesCabFile(printer);
    return SimpleFile::DoesFileExist(wanted) ? wanted : ModulePathInFirstLanguage(folder, fileName, wanted);
}

CVString TextResourceLoader::GetCompanySpecificLanguageDllFileName(void* printer)
{
    const CVString kind = Printer(printer).GetPrinterDataString(Printer::kszDriverDataKey, L"vResDll");
    const ModuleFile* file =
        std::ranges::find_if(kaoModuleFiles, [&](const ModuleFile& each) { return kind == each.kind; });
    return file == std::end(kaoModuleFiles) ? CVString() : CVString(file->fileName);
}

void TextResourceLoader::DetermineInstalledLanguageList(void* printer, std::vector<CVString>& languages)
{
    DetermineInstalledLanguageList(GetLanguageDataFolderPath(printer), GetCompanySpecificLanguageDllFileName(printer),
                                   languages);
}

bool TextResourceLoader::UnpackLanguagesCabFile(void* printer)
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    return UnpackLanguagesCabFile(PrintDriver().GetDriverFiles(printer, PrintDriver::FT_LanguageCabinet, {}),
                                  LanguageDataRoot(printer));
}
