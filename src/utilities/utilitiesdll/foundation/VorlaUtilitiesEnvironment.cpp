// VorlaUtilities: expansion of environment variables.

#include "environment/system/DriverLoadedContext.h"
#include "environment/system/VProcess.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <cwchar>
#include <map>
#include <userenv.h>

namespace
{

using Variables = std::map<unsigned long, CVString>;

// A reference is a name with both of its percent signs.
unsigned long KeyOf(CVString reference)
{
    reference.MakeUpper();
    return Hash32::GetHash32(reference);
}

Variables Parse(const wchar_t* block)
{
    Variables variables;
    for (; block && *block; block += std::wcslen(block) + 1)
    {
        const CVString entry = block;
        // Entries without a name, such as "=C:=C:\x", hold the drives' current directories.
        if (const CVString name = entry.SpanExcluding(L"="); !name.IsEmpty())
            variables[KeyOf(L'%' + name + L'%')] = entry.Mid(name.GetLength() + 1);
    }
    return variables;
}

Variables ReadEnvironment()
{
    VProcess process;
    const HANDLE user = DriverLoadedContext().IsSpoolerContext() ? process.GetTokenForLoggedInUser() : nullptr;
    if (!VorlaUtilities::IsValidHandle(user))
        return Parse(win32::Unique<wchar_t*, ::FreeEnvironmentStringsW>(::GetEnvironmentStringsW()).Get());

    win32::Unique<void*, ::DestroyEnvironmentBlock> block;
    if (!::CreateEnvironmentBlock(block.Put(), user, FALSE))
        return {};
    return Parse(static_cast<const wchar_t*>(block.Get()));
}

// Null while the environment cannot be read. Once filled the cache never changes, so it is read without the lock.
const Variables* CachedVariables()
{
    static StaticLibCriticalResource s_oResource;
    static Variables s_oVariables;
    const OwnedStaticLibCriticalResource owned(s_oResource);
    if (s_oVariables.empty())
        s_oVariables = ReadEnvironment();
    return s_oVariables.empty() ? nullptr : &s_oVariables;
}

void AppendExpanded(const CVString& text, const Variables& variables, CVString& out)
{
    int copied = 0;
    int opening = text.Find(L'%');
    while (opening >= 0)
    {
        const int closing = text.Find(L'%', opening + 1);
        if (closing < 0)
            break;
        const auto variable = variables.find(KeyOf(text.Mid(opening, closing - opening + 1)));
        if (variable == variables.end())
        {
            opening = closing;
            continue;
        }
        out += text.Mid(copied, opening - copied) + variable->second;
        copied = closing + 1;
        opening = text.Find(L'%', copied);
    }
    out += text.Mid(copied);
}

} // namespace

CVString VorlaUtilities::ResolveEnvironmentVariables(const CVString& text)
{
    CVString resolved;
    try
    {
        const Variables* const variables = text.GetLength() > 1 && text.Find(L'%') >= 0 ? CachedVariables() : nullptr;
        if (!variables)
            return text;
        AppendExpanded(text, *variables, resolved);
    }
    catch (...)
    {
        ReportCurrentException(L"VorlaUtilities::ResolveEnvironmentVariables");
    }
    return resolved;
}
