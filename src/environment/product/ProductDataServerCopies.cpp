// Copies of the unpacked product data to and from a print server's "print$" share.

#include "environment/product/internal/ProductPaths.h"
#include "environment/product/ProductData.h"
#include "environment/system/OperatingSystem.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{

// The drivers' folder of this machine, which a server shares as "print$".
constexpr wchar_t kszDriversComponent[] = L"\\DRIVERS\\";
constexpr int knDriversComponentLength = 9;
constexpr wchar_t kszShareFormat[] = L"%s\\print$\\%s%s";

// The architecture folders of the share. A server of another architecture keeps its drivers in the folder of its
// own, so that of this machine is tried first, then the others in this order.
struct ArchitectureFallback
{
    const wchar_t* architecture;
    const wchar_t* others[2];
};
constexpr ArchitectureFallback kaoFallbacks[] = {
    {L"W32X86", {L"x64", L"IA64"}},
    {L"x64", {L"W32X86", L"IA64"}},
    {L"IA64", {L"W32X86", L"x64"}},
};
// The order in which a push looks for the share's folders.
constexpr const wchar_t* kaszPushArchitectures[] = {L"w32x86", L"x64", L"ia64"};

// A path below the drivers' folder: its first component, the architecture folder, and the rest, which begins with a
// backslash.
struct DriversRelativePath
{
    CVString architecture;
    CVString tail;
};

std::optional<DriversRelativePath> SplitBelowDriversFolder(const CVString& path)
{
    const int drivers = path.FindNoCase(kszDriversComponent);
    if (drivers < 0)
        return std::nullopt;
    const CVString below = path.Mid(drivers + knDriversComponentLength);
    const int separator = below.Find(L'\\');
    if (separator <= 0)
        return std::nullopt;
    return DriversRelativePath{below.Left(separator), below.Mid(separator)};
}

CVString SharePath(const CVString& server, const wchar_t* architecture, const CVString& tail)
{
    return CVString::FormatString(kszShareFormat, server.GetLpcwstr(), architecture, tail.GetLpcwstr());
}

bool CopyInto(const CVString& from, const CVString& to)
{
    if (!OperatingSystem::FileExists(to))
        OperatingSystem::CreateDirectoryW(to);
    return OperatingSystem::CopyDirectoryUsingShell(from, to);
}

} // namespace

CVString ProductData::FindServerPath(const CVString& server, const CVString& tail) const
{
    const auto below = SplitBelowDriversFolder(GetPublicDCPFolderPath(true));
    if (!below)
        return {};
    const CVString rest = below->tail + tail;
    const ArchitectureFallback* fallback = std::ranges::find_if(kaoFallbacks, [&](const ArchitectureFallback& each) {
        return below->architecture.CompareNoCase(each.architecture) == 0;
    });
    if (fallback == std::end(kaoFallbacks))
        return SharePath(server, below->architecture, rest);

    std::vector<const wchar_t*> candidates{below->architecture};
    candidates.insert(candidates.end(), std::begin(fallback->others), std::end(fallback->others));
    for (const wchar_t* architecture : candidates)
    {
        CVString path = SharePath(server, architecture, rest);
        if (OperatingSystem::FileExists(path))
            return path;
    }
    return {};
}

CVString ProductData::GetDCPServerRootPath(CVString& server)
try
{
    return FindServerPath(server, {});
}
catch (...)
{
    return {};
}

bool ProductData::CopyDCPContentFromPrintServer(CVString& server)
try
{
    const CVString model = GetPrinterProductUniqueId();
    if (!product::IsSinglePathComponent(model))
        return false;
    const CVString from = FindServerPath(server, L'\\' + model);
    return !from.IsEmpty() && CopyInto(from, GetPrinterModelProductDataFolder());
}
catch (...)
{
    return false;
}

bool ProductData::CopyDCPContentFromServerPath(CVString& from, CVString& to)
try
{
    return !from.IsEmpty() && !to.IsEmpty() && CopyInto(from, to);
}
catch (...)
{
    return false;
}

bool ProductData::PushDCPContentToPrintServer(CVString& server, CVString& subFolder)
try
{
    if (!product::IsRelativePathBelow(subFolder))
        return false;
    const CVString folder = GetPublicDCPFolderPath(true);
    const auto below = SplitBelowDriversFolder(folder);
    if (!below)
        return false;
    const CVString tail = below->tail + L'\\' + subFolder;

    std::vector<CVString> targets;
    for (const wchar_t* architecture : kaszPushArchitectures)
    {
        if (OperatingSystem::FileExists(SharePath(server, architecture, {})))
            targets.push_back(SharePath(server, architecture, tail));
    }
    const CVString source = folder + L'\\' + subFolder;
    bool copied = !targets.empty();
    for (const CVString& target : targets)
        copied = CopyInto(source, target) && copied;
    return copied;
}
catch (...)
{
    // Nothing, or not everything, has been copied.
    return false;
}
