#include "support/IsolatedCommonData.h"

#include <shlobj.h>

namespace
{

constexpr wchar_t kszVariable[] = L"Q4_TEST_COMMON_DATA";

CVString PathInUse()
{
    wchar_t path[MAX_PATH]{};
    ::GetEnvironmentVariableW(kszVariable, path, MAX_PATH);
    return path;
}

HRESULT WINAPI GetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, wchar_t* path)
{
    if ((csidl & ~CSIDL_FLAG_MASK) != CSIDL_COMMON_APPDATA)
        return ::SHGetFolderPathW(owner, csidl, token, flags, path);
    return ::GetEnvironmentVariableW(kszVariable, path, MAX_PATH) ? S_OK : E_FAIL;
}

ImportSwap RedirectLookUp()
{
    return {"SHGetFolderPathW", std::bit_cast<void*>(&GetFolderPath)};
}

} // namespace

IsolatedCommonData::IsolatedCommonData() : m_csOuterPath(PathInUse()), m_oFolderLookUp(RedirectLookUp())
{
    ::SetEnvironmentVariableW(kszVariable, Path());
}

IsolatedCommonData::~IsolatedCommonData()
{
    ::SetEnvironmentVariableW(kszVariable, m_csOuterPath.IsEmpty() ? nullptr : m_csOuterPath.GetLpcwstr());
}

void IsolatedCommonData::JoinParent()
{
    if (!PathInUse().IsEmpty())
        static const ImportSwap s_oFolderLookUp = RedirectLookUp();
}
