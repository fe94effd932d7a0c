#include "support/IsolatedSpooler.h"

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Test.h"

#include <winspool.h>

namespace
{

constexpr wchar_t kszVariable[] = L"Q4_TEST_SPOOLER";

UINT WINAPI GetPrivateSystemDirectory(wchar_t* path, UINT units)
{
    return ::GetEnvironmentVariableW(kszVariable, path, units);
}

bool IsIsolated()
{
    return GetPrivateSystemDirectory(nullptr, 0) != 0;
}

CVString DriverDirectory()
{
    wchar_t path[MAX_PATH]{};
    DWORD needed = 0;
    EXPECT_TRUE(
        ::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(path), sizeof(path), &needed));
    return path;
}

constexpr wchar_t kszBackEnd[] = L"localspl.dll";

ImportSwap RedirectBackEnd()
{
    ::LoadLibraryW(kszBackEnd);
    return {"GetSystemDirectoryW", std::bit_cast<void*>(&GetPrivateSystemDirectory), {}, kszBackEnd};
}

// The system's print processor is built in, and found only at its place in the system's folder, which the private
// folder that the back end looks in does not have. A job reaches its port only when the back end is given that one.
HMODULE WINAPI LoadPrintProcessor(const wchar_t* path)
{
    constexpr wchar_t kszProcessor[] = L"\\spool\\prtprocs\\x64\\winprint.dll";
    const HMODULE module = ::LoadLibraryW(path);
    const CVString file = CVString(path).Right(std::size(kszProcessor) - 1);
    if (module || file.CompareNoCase(kszProcessor) != 0)
        return module;
    wchar_t system[MAX_PATH]{};
    ::GetSystemDirectoryW(system, MAX_PATH);
    return ::LoadLibraryW(system + CVString(kszProcessor));
}

ImportSwap FindPrintProcessor()
{
    return {"LoadLibraryW", std::bit_cast<void*>(&LoadPrintProcessor), {}, kszBackEnd};
}

void EnterWhatANewPrefixHas()
{
    const CVString print = L"System\\CurrentControlSet\\Control\\Print\\";
    const CVString ports = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
    const struct
    {
        CVString key;
        CVString name;
        CVString text;
    } values[] = {
        {print + L"Environments\\Windows x64\\Print Processors\\winprint", L"Driver", L"winprint.dll"},
        {print + L"Monitors\\Local Port", L"Driver", L"localspl.dll"},
        {ports, L"FILE:", L""},
        {ports, L"LPT1:", L""},
        {ports, L"LPT2:", L""},
    };
    for (const auto& [key, name, text] : values)
    {
        const DWORD size = (text.GetLength() + 1) * sizeof(wchar_t);
        EXPECT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, REG_SZ, text.GetLpcwstr(), size), ERROR_SUCCESS);
    }
}

} // namespace

struct IsolatedSpooler::State
{
    State()
    {
        if (!IsolatedRegistry::IsActive())
            registry.emplace();
        EnterWhatANewPrefixHas();
        ::SetEnvironmentVariableW(kszVariable, systemFolder.Path());
    }

    ~State() { ::SetEnvironmentVariableW(kszVariable, nullptr); }

    std::optional<IsolatedRegistry> registry;
    TempFolder systemFolder;
    ImportSwap redirection = RedirectBackEnd();
    ImportSwap printProcessor = FindPrintProcessor();
};

IsolatedSpooler::IsolatedSpooler()
{
    static std::weak_ptr<State> s_pShared;
    if (!IsIsolated())
    {
        s_pShared = m_pState = std::make_shared<State>();
        MakeFolder(DriverFolder());
        // Where jobs are spooled.
        MakeFolder(m_pState->systemFolder / L"spool\\PRINTERS");
    }
    m_pState = s_pShared.lock();
}

CVString IsolatedSpooler::DriverFolder() const
{
    return DriverDirectory() + L"\\3";
}

CVString IsolatedSpooler::SystemFolder() const
{
    wchar_t path[MAX_PATH]{};
    GetPrivateSystemDirectory(path, MAX_PATH);
    return path;
}

void IsolatedSpooler::JoinParent()
{
    if (IsIsolated())
    {
        static const ImportSwap s_oRedirection = RedirectBackEnd();
        static const ImportSwap s_oPrintProcessor = FindPrintProcessor();
    }
}
