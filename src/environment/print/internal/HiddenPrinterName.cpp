#include "environment/print/internal/HiddenPrinterName.h"

#include "environment/print/Printer.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

namespace
{

constexpr wchar_t kszDirectoryKey[] = L"DsSpooler";
constexpr wchar_t kszUncName[] = L"UNCName";

CVString WithoutDomain(const CVString& uncName)
{
    const int domain = uncName.Find(L'.');
    const int printer = uncName.ReverseFind(L'\\');
    return domain >= 0 && domain < printer ? uncName.Left(domain) + uncName.Mid(printer) : uncName;
}

} // namespace

CVString ResolveHiddenPrinterName(const CVString& name, HANDLE printer)
{
    if (!Printer::IsHiddenGuidPrinter(name) || !Printer::IsValidHandle(printer) ||
        !OperatingSystem::IsOsVersionVistaOrLater())
        return name;

    // The one read that passes the mandatory wrapper by: the mirror to which that falls back is found by this name.
    const auto stored = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetPrinterDataExW(printer, kszDirectoryKey, kszUncName, nullptr, data, size, needed) == ERROR_SUCCESS;
    });
    const CVString uncName = stored ? stored->AsText() : CVString();
    return uncName.IsEmpty() ? name : WithoutDomain(uncName);
}
