// The library's entry point, and every static whose order of construction matters.
//
// The statics below are built from top to bottom before DllMain runs, and destroyed from bottom to top at unload.
// A static in any other file must not need them while it is built or destroyed, unless it is built on first use:
// it is then built after all of these and so destroyed before them.

#include "utilities/debuggingandexceptions/internal/DiagnosticTimer.h"
#include "utilities/debuggingandexceptions/TestAutomationSupport.h"
#include "utilities/utilitiesdll/foundation/internal/MemoryPoolManager.h"
#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <system_error>

namespace
{

// Allocates the thread-local slot at load; at unload, destroys the storage of every thread that is left.
struct PerThreadStorageLifetime
{
    PerThreadStorageLifetime() { UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach(); }
    ~PerThreadStorageLifetime() { UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach(); }
};

// The C++ runtime leaks memory, handles and a thread-local slot each time it is unloaded, so it stays for good.
// It is found by an address inside it, because the host may have loaded another copy under the same name.
void PinRuntime()
{
    HMODULE runtime = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<const wchar_t*>(&std::generic_category()), &runtime);
}

} // namespace

// The pool manager's shutdown records the closing of a test run under this lock, so it outlives the manager.
StaticLibCriticalResource TestAutomationSupport::m_soTestAutomationCriticalResource;

StaticLibCriticalResource MemoryPoolManager::s_oResource;
MemoryPoolManager MemoryPoolManager::s_oInstance;

StaticLibCriticalResource UtilitiesDllPerThreadStorage::m_soAllocatedObjectsVectorResource;
std::vector<UtilitiesDllPerThreadStorage*> UtilitiesDllPerThreadStorage::m_vpoAllocatedObjects;
FixedBlockSizeMemoryPool UtilitiesDllPerThreadStorage::m_soSharedPtrMemoryPoolForNewThreads = MakeSharedPtrMemoryPool();
static PerThreadStorageLifetime s_oPerThreadStorageLifetime;

StaticLibCriticalResource DiagnosticTimer::s_oResource;
static DiagnosticTimer s_oDiagnosticTimer;

CriticalResource TextResourceLoader::m_soResourceLoaderResource(L"TextResourceLoaderResource");
std::map<unsigned long, SharedPtr<ResourceLoader>> TextResourceLoader::m_oLoadedDlls;
std::map<unsigned long, CVString> TextResourceLoader::m_oLoadedLanguages;
std::map<CVString, SharedPtr<ResourceLoader>> TextResourceLoader::m_oLoadedDllsByPath;
std::map<CVString, CVString> TextResourceLoader::m_oLoadedLanguagesByPath;
std::map<CVString, CVString> TextResourceLoader::m_omappingOfRegistrationLanguageAbbreviations;
std::map<CVString, CVString> TextResourceLoader::m_omappingOfHyperlinkLanguageCodes;
std::map<CVString, CVString> TextResourceLoader::m_omappingOfLanguage128Codes;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        win32::SetThisModule(module);
        PinRuntime();
    }
    else if (reason == DLL_THREAD_DETACH)
    {
        UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(false);
    }
    return TRUE;
}
