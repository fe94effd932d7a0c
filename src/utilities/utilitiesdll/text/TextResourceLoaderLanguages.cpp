// Finding the module of a language.

#include "utilities/compression/CCabFileMpt.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/text/internal/Languages.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"
#include "utilities/utilitiesdll/win32/Folder.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszEnglishMainModule[] = L"Vorla\\Language Data\\V5.0\\en-us\\q4txtQN.dll";

constexpr LANGID kwChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kwChineseSingapore = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE);

// English first, the others in the system's order.
std::vector<CVString> ListLanguageFolders(const CVString& languageFolder)
{
    std::vector<CVString> languages;
    for (const win32::FolderEntry& entry : win32::FolderListing(languageFolder))
    {
        if (entry.IsFolder())
            languages.insert(entry.name == kszEnglish ? languages.begin() : languages.end(), entry.name);
    }
    return languages;
}

} // namespace

bool TextResourceLoader::InitializeFromDesignatedStartingPath(const CVString& startFolder, const CVString& fileName,
                                                              bool force)
{
    if (!force && IsThisThreadBound())
        return true;
    const CVString wanted = ModulePath(startFolder, GetCurrentUserUILanguage(), fileName);
    return Initialize(
        SimpleFile::DoesFileExist(wanted) ? wanted : ModulePathInFirstLanguage(startFolder, fileName, wanted), force);
}

bool TextResourceLoader::InitializeEnglishFromCurrentModulePath()
{
    return IsThisThreadBound() || Initialize(VorlaUtilities::getModulePath() + kszEnglishMainModule, false);
}

CVString TextResourceLoader::ModulePathInFirstLanguage(const CVString& languageFolder, const CVString& fileName,
                                                       const CVString& fallback)
{
    const std::vector<CVString> languages = ListLanguageFolders(languageFolder);
    return languages.empty() ? fallback : ModulePath(languageFolder, languages.front(), fileName);
}

void TextResourceLoader::DetermineInstalledLanguageList(const CVString& languageFolder, const CVString& fileName,
                                                        std::vector<CVString>& languages)
{
    for (const win32::FolderEntry& entry : win32::FolderListing(languageFolder))
    {
        if (entry.IsFolder() && SimpleFile::DoesFileExist(ModulePath(languageFolder, entry.name, fileName)))
            languages.push_back(entry.name);
    }
}

bool TextResourceLoader::UnpackLanguagesCabFile(const CVString& cabinetPath, const CVString& targetFolder)
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    int status = 0;
    return CCabFileMpt().ExtractCabFile(cabinetPath, targetFolder, status, CAB_OVERWRITE_IF_TIME_DIFFERS) != 0;
}

CVString TextResourceLoader::GetCurrentUserUILanguage()
{
    const LANGID id = ::GetUserDefaultUILanguage();
    if (LOBYTE(id) == LANG_CHINESE)
        return id == kwChinesePrc || id == kwChineseSingapore ? kszSimplifiedChinese : kszTraditionalChinese;
    const Language* language = std::ranges::find(kaoLanguages, LOBYTE(id), &Language::primaryId);
    return language == std::end(kaoLanguages) ? kszEnglish : language->code;
}
