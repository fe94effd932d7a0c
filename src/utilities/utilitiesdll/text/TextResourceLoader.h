#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"
#include "utilities/utilitiesdll/text/ResourceLoader.h"

#include <concepts>
#include <map>
#include <vector>
#include <windows.h>

// Gives each thread the texts of the language module that it is bound to.
//
// A module lies in a folder named by its language code ("en-us", "de"). It is loaded once for each spelling of its
// path, and stays until the library unloads. A binding is kept by thread id and outlives its thread. All operations
// may be called from any thread.
class Q4UTIL_API TextResourceLoader
{
public:
    // ---- Binding the calling thread. Each returns whether it is bound afterwards. Without force, a thread that is
    // bound stays as it is; a forced binding that fails leaves it unbound, but with its former language.

    static bool Initialize(const CVString& modulePath, bool force);
    // The printer's module (GenerateTextDllFilePath); a bound thread without force asks nothing of the printer. What
    // the printer's classes throw passes to the caller.
    static bool Initialize(void* printer, bool force);
    // A path in a buffer of wchar_t, which would otherwise convert to a printer's handle; a null pointer constant still
    // does.
    template <std::same_as<wchar_t> Char>
    static bool Initialize(Char* modulePath, bool force)
    {
        return Initialize(CVString(modulePath), force);
    }
    // The module of that name in the folder of the user's language or, lacking it, in the first language folder.
    static bool InitializeFromDesignatedStartingPath(const CVString& startFolder, const CVString& fileName, bool force);
    // Replaces the thread's binding by that of the lowest thread id; false when no thread is bound.
    static bool InitializeByUsingFirstAvailableThreadData();
    // The English main module below this library's own folder, without force.
    static bool InitializeEnglishFromCurrentModulePath();

    // ---- Languages and their files

    // The module of the printer's language device setting, in the printer's language data folder below the driver
    // data folder. When there is none, the printer's language cabinet is unpacked; when there still is none, the path
    // is in the first language folder there ("en-us" before the others), and without any it is the first path
    // found. What the printer's classes throw passes to the caller.
    static CVString GenerateTextDllFilePath(void* printer);
    // By the printer's "vResDll", which is compared exactly; empty for any other.
    static CVString GetCompanySpecificLanguageDllFileName(void* printer);

    // Appends the name of each subfolder that holds a file of that name.
    static void DetermineInstalledLanguageList(const CVString& languageFolder, const CVString& fileName,
                                               std::vector<CVString>& languages);
    // The same in the printer's language data folder, for the printer's module.
    static void DetermineInstalledLanguageList(void* printer, std::vector<CVString>& languages);
    // Unpacks the printer's language cabinet into the driver data folder, as the one below does.
    static bool UnpackLanguagesCabFile(void* printer);
    // Replaces the files whose time differs from the cabinet's; no thread binds meanwhile. False when that fails.
    static bool UnpackLanguagesCabFile(const CVString& cabinetPath, const CVString& targetFolder);
    // The code of the user's interface language; "en-us" for one that the driver does not have.
    static CVString GetCurrentUserUILanguage();

    // ---- The texts of the calling thread. An unbound thread has none.

    // Empty when there is no such text.
    static CVString LoadStringW(unsigned long long id);
    // As ResourceLoader::LoadStringW; E_FAIL and an empty buffer for an unbound thread.
    static HRESULT LoadStringW(unsigned long long id, wchar_t* buffer, unsigned long bufferBytes);
    // The text whose id the string starts with, in decimal digits.
    static CVString LoadStringFromResourceIdString(const CVString& id);
    static HINSTANCE GetInstance();
    static CVString GetCurrentLanguage();
    static bool IsRightToLeftLanguage();

    // ---- What the driver's modules call the languages, by language code

    // The language's name in the calling thread's texts; empty for a code that is not a language of the driver (the
    // case counts) and for an unbound thread.
    static CVString GetTranslatedStringForLanguage(const CVString& code);
    // Each holds all languages of the driver; filled on first use and never changed afterwards, so they may be read
    // without a lock.
    static const std::map<CVString, CVString>& GetRegistrationLanguageAbbreviations();
    static const std::map<CVString, CVString>& GetHyperlinkLangCodes();
    static const std::map<CVString, CVString>& GetLanguage128Codes();
    // The hyperlink word of the calling thread's language; empty when it has none of the driver's languages.
    static CVString GetHyperlinkLanguageCodes();

private:
    static bool IsThisThreadBound();
    // Null when unbound. A module that has been loaded never goes, so the pointer outlasts the lock.
    static const ResourceLoader* LoaderOfThisThread();
    static bool LoadLanguageModule(const CVString& modulePath);
    static CVString ModulePathInFirstLanguage(const CVString& languageFolder, const CVString& fileName,
                                              const CVString& fallback);

    // Guards the maps, and the counts of the shared pointers in them.
    static CriticalResource m_soResourceLoaderResource;
    static std::map<unsigned long, SharedPtr<ResourceLoader>> m_oLoadedDlls;
    static std::map<unsigned long, CVString> m_oLoadedLanguages;
    static std::map<CVString, SharedPtr<ResourceLoader>> m_oLoadedDllsByPath;
    static std::map<CVString, CVString> m_oLoadedLanguagesByPath;
    static std::map<CVString, CVString> m_omappingOfRegistrationLanguageAbbreviations;
    static std::map<CVString, CVString> m_omappingOfHyperlinkLanguageCodes;
    static std::map<CVString, CVString> m_omappingOfLanguage128Codes;
};
