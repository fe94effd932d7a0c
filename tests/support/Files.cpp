#include "support/Files.h"

#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace
{

void Require(bool succeeded, const CVString& path)
{
    if (!succeeded)
        throw std::runtime_error("error " + std::to_string(::GetLastError()) + " on " + testing::PrintToString(path));
}

CVString ParentOf(const CVString& path)
{
    return path.Left(path.ReverseFind(L'\\'));
}

template <class Function>
Function* HostBridge(const wchar_t* module, const char* name)
{
    Function* function = win32::FindFunction<Function>(::GetModuleHandleW(module), name);
    Require(function, name);
    return function;
}

} // namespace

TempFolder::TempFolder()
{
    wchar_t parent[MAX_PATH]{};
    ::GetTempPathW(MAX_PATH, parent);
    m_csPath = parent + UniqueName(L"q4");
    MakeFolder(m_csPath);
}

TempFolder::~TempFolder()
{
    RemoveTree(m_csPath);
}

bool Exists(const CVString& path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolder(const CVString& path)
{
    if (path.IsEmpty() || Exists(path))
        return;
    MakeFolder(ParentOf(path));
    Require(::CreateDirectoryW(path, nullptr) || Exists(path), path);
}

void WriteBytes(const CVString& path, const ByteBuffer& bytes)
{
    MakeFolder(ParentOf(path));
    const win32::UniqueHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    Require(file && (bytes.empty() || ::WriteFile(file.Get(), bytes.data(), bytes.size(), &written, nullptr)), path);
}

void CopyTo(const CVString& source, const CVString& target)
{
    MakeFolder(ParentOf(target));
    Require(::CopyFileW(source, target, FALSE), source);
}

ByteBuffer ReadBytes(const CVString& path)
{
    const win32::UniqueHandle file(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    Require(static_cast<bool>(file), path);
    ByteBuffer bytes;
    bytes.resize(::GetFileSize(file.Get(), nullptr));
    DWORD read = 0;
    Require(bytes.empty() || ::ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr), path);
    return bytes;
}

std::vector<CVString> NamesIn(const CVString& folder)
{
    std::vector<CVString> names;
    WIN32_FIND_DATAW found;
    const win32::UniqueFind search(::FindFirstFileW(folder + L"\\*", &found));
    if (!search)
        return names;
    do
        if (found.cFileName != CVString(L".") && found.cFileName != CVString(L".."))
            names.emplace_back(found.cFileName);
    while (::FindNextFileW(search.Get(), &found));
    return names;
}

bool HoldsNothing(const CVString& folder)
{
    return NamesIn(folder).empty();
}

void RemoveTree(const CVString& path)
{
    // Wine cannot remove a link itself.
    if (Exists(path))
        RunHostCommand({L"rm", L"-rf", HostPath(path)});
}

void LinkFolder(const CVString& link, const CVString& target)
{
    LinkFile(link, target);
}

void LinkFile(const CVString& link, const CVString& target)
{
    MakeFolder(ParentOf(link));
    // A target that does not exist has no host name of its own: its folder's is used.
    const int name = target.ReverseFind(L'\\');
    const CVString hostTarget =
        Exists(target) ? HostPath(target) : HostPath(target.Left(name)) + L'/' + target.Mid(name + 1);
    Require(RunHostCommand({L"ln", L"-s", hostTarget, HostPath(link)}) == 0, link);
}

Intruder::Intruder(CVString folderTarget, CVString fileTarget, FileLink fileLink)
    : m_csFolderTarget(std::move(folderTarget)), m_csFileTarget(std::move(fileTarget)), m_eFileLink(fileLink)
{
}

void Intruder::TryToTakeOver(const std::vector<CVString>& entries)
{
    for (const CVString& entry : entries)
    {
        const DWORD attributes = ::GetFileAttributesW(entry);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !::MoveFileW(entry, entry + L".taken"))
            continue;
        m_vcsTaken.push_back(entry);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            LinkFolder(entry, m_csFolderTarget);
        else if (m_eFileLink == FileLink::Symbolic)
            LinkFile(entry, m_csFileTarget);
        else
            Require(::CreateHardLinkW(entry, m_csFileTarget, nullptr), entry);
    }
}

int RunHostCommand(const std::vector<CVString>& arguments)
{
    std::vector<std::vector<char>> texts;
    std::vector<char*> pointers;
    for (const CVString& argument : arguments)
        pointers.push_back(texts.emplace_back(argument.GetAsMultiByte(CP_UTF8)).data());
    pointers.push_back(nullptr);
    return HostBridge<LONG(char* const*, int)>(L"ntdll.dll", "__wine_unix_spawnvp")(pointers.data(), TRUE);
}

CVString HostPath(const CVString& path)
{
    char* name = HostBridge<char*(const wchar_t*)>(L"kernel32.dll", "wine_get_unix_file_name")(path);
    Require(name, path);
    CVString result;
    const int room = ::lstrlenA(name) + 1;
    ::MultiByteToWideChar(CP_UTF8, 0, name, -1, result.GetBuffer(room), room);
    result.ReleaseBuffer();
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

CVString LibraryFolder()
{
    wchar_t path[MAX_PATH]{};
    ::GetModuleFileNameW(::GetModuleHandleW(L"q4utilQN.dll"), path, MAX_PATH);
    return ParentOf(path);
}

CVString FixturePath(const CVString& relativePath)
{
    // Through the environment, because a child may be running a copy of the library.
    wchar_t inherited[MAX_PATH]{};
    CVString path = ::GetEnvironmentVariableW(L"Q4_TEST_FIXTURES", inherited, MAX_PATH)
                        ? CVString(inherited)
                        : LibraryFolder() + L"\\fixtures";
    if (!relativePath.IsEmpty())
        path += L'\\' + relativePath;
    path.Replace(L'/', L'\\');
    return path;
}
