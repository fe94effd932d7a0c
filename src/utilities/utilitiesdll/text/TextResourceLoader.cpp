// Which module a thread is bound to, and its texts. The statics are defined in UtilitiesDll.cpp.

#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <cstdlib>

bool TextResourceLoader::Initialize(const CVString& modulePath, bool force)
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    if (!force && IsThisThreadBound())
        return true;

    const DWORD thread = ::GetCurrentThreadId();
    m_oLoadedDlls.erase(thread);
    if (!m_oLoadedDllsByPath.contains(modulePath) && !LoadLanguageModule(modulePath))
        return false;
    m_oLoadedLanguages[thread] = m_oLoadedLanguagesByPath.at(modulePath);
    m_oLoadedDlls.emplace(thread, m_oLoadedDllsByPath.at(modulePath));
    return true;
}

bool TextResourceLoader::LoadLanguageModule(const CVString& modulePath)
{
    const SharedPtr<ResourceLoader> loader(new ResourceLoader);
    if (!loader->LoadDll(modulePath))
        return false;

    constexpr size_t kuPiecesWithFolder = 3; // the root, the language folder and the file
    const std::vector<CVString> pieces = modulePath.Tokenize(L'\\');
    m_oLoadedLanguagesByPath[modulePath] =
        pieces.size() >= kuPiecesWithFolder ? pieces[pieces.size() - 2] : GetCurrentLanguage();
    m_oLoadedDllsByPath.emplace(modulePath, loader);
    return true;
}

bool TextResourceLoader::InitializeByUsingFirstAvailableThreadData()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    if (m_oLoadedDlls.empty())
        return false;

    // One thread gives both: a lower id may still have a language although it has lost its module.
    const auto& [first, loader] = *m_oLoadedDlls.begin();
    const DWORD thread = ::GetCurrentThreadId();
    m_oLoadedLanguages.insert_or_assign(thread, m_oLoadedLanguages.at(first));
    m_oLoadedDlls.insert_or_assign(thread, loader);
    return true;
}

bool TextResourceLoader::IsThisThreadBound()
{
    return LoaderOfThisThread() != nullptr;
}

const ResourceLoader* TextResourceLoader::LoaderOfThisThread()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    const auto entry = m_oLoadedDlls.find(::GetCurrentThreadId());
    return entry == m_oLoadedDlls.end() ? nullptr : entry->second.Get();
}

CVString TextResourceLoader::LoadStringW(unsigned long long id)
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    const ResourceLoader* loader = LoaderOfThisThread();
    return loader ? loader->LoadStringW(static_cast<unsigned int>(id)) : CVString();
}

HRESULT TextResourceLoader::LoadStringW(unsigned long long id, wchar_t* buffer, unsigned long bufferBytes)
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    if (const ResourceLoader* loader = LoaderOfThisThread())
        return loader->LoadStringW(static_cast<unsigned int>(id), buffer, bufferBytes);
    if (buffer && bufferBytes >= sizeof(wchar_t))
        *buffer = 0;
    return E_FAIL;
}

CVString TextResourceLoader::LoadStringFromResourceIdString(const CVString& id)
{
    return LoadStringW(_wtoi(id));
}

HINSTANCE TextResourceLoader::GetInstance()
{
    const ResourceLoader* loader = LoaderOfThisThread();
    return loader ? loader->GetInstance() : nullptr;
}

CVString TextResourceLoader::GetCurrentLanguage()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    const auto entry = m_oLoadedLanguages.find(::GetCurrentThreadId());
    return entry == m_oLoadedLanguages.end() ? CVString() : entry->second;
}

bool TextResourceLoader::IsRightToLeftLanguage()
{
    const CVString language = GetCurrentLanguage();
    return language.CompareNoCase(L"he") == 0 || language.CompareNoCase(L"ar") == 0;
}
