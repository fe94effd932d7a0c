// The handle that a Printer holds.

#include "environment/print/Printer.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Scope.h"

namespace
{

constexpr PRINTER_DEFAULTSW koAllAccess{.DesiredAccess = PRINTER_ALL_ACCESS};

} // namespace

Printer::Printer() = default;

Printer::Printer(HANDLE printer) : m_hPrinter(printer) {}

Printer::Printer(const wchar_t* name, bool allAccess) : m_hPrinter(nullptr)
{
    PRINTER_DEFAULTSW defaults = koAllAccess;
    TryToCreateHandle(name, allAccess ? &defaults : nullptr);
}

Printer::~Printer()
{
    const win32::LastErrorKeeper keeper;
    ClosePrinterHandleIfOwned();
}

HANDLE Printer::CreateHandle(const wchar_t* name, PRINTER_DEFAULTSW* defaults)
{
    if (!IsValidHandle(TryToCreateHandle(name, defaults)))
        Raise<ExceptionPrinterFailure>(L"Printer::CreateHandle");
    return m_hPrinter;
}

HANDLE Printer::CreateHandle(const wchar_t* name)
{
    return CreateHandle(name, nullptr);
}

HANDLE Printer::CreateHandle(HANDLE other, PRINTER_DEFAULTSW* defaults)
{
    CVString name;
    if ((m_bOwnsHandle && other == m_hPrinter) || !GetPrinterName(other, name))
        Raise<ExceptionPrinterFailure>(L"Printer::CreateHandle");
    return CreateHandle(name, defaults);
}

HANDLE Printer::CreateAllAccessHandle(const wchar_t* name)
{
    PRINTER_DEFAULTSW defaults = koAllAccess;
    return CreateHandle(name, &defaults);
}

HANDLE Printer::CreateAllAccessHandle(HANDLE other)
{
    PRINTER_DEFAULTSW defaults = koAllAccess;
    return CreateHandle(other, &defaults);
}

HANDLE Printer::CreateGreatestAccessHandleAllowed(const wchar_t* name)
{
    PRINTER_DEFAULTSW defaults = koAllAccess;
    if (!IsValidHandle(TryToCreateHandle(name, &defaults)) && !IsValidHandle(TryToCreateHandle(name, nullptr)))
        Raise<ExceptionPrinterFailure>(L"Printer::CreateGreatestAccessHandleAllowed");
    return m_hPrinter;
}

HANDLE Printer::TryToCreateHandle(const wchar_t* name, PRINTER_DEFAULTSW* defaults)
{
    HANDLE opened = nullptr;
    if (!::OpenPrinterW(const_cast<wchar_t*>(name), &opened, defaults))
        return INVALID_HANDLE_VALUE;
    SetPrinterHandle(opened, true);
    return opened;
}

HANDLE Printer::GetPrinterHandle(bool relinquish)
{
    if (relinquish)
        m_bOwnsHandle = false;
    return IsValidHandle() ? m_hPrinter : INVALID_HANDLE_VALUE;
}

void Printer::SetPrinterHandle(HANDLE printer, bool own)
{
    // Closing the very handle that is handed in would leave the object with a dead one.
    if (printer != m_hPrinter)
        ClosePrinterHandleIfOwned();
    m_hPrinter = printer;
    m_bOwnsHandle = own;
}

bool Printer::ClosePrinterHandleIfOwned()
{
    const bool owned = m_bOwnsHandle;
    if (owned && IsValidHandle() && ::ClosePrinter(m_hPrinter))
    {
        m_hPrinter = INVALID_HANDLE_VALUE;
        m_bOwnsHandle = false;
    }
    return owned;
}

bool Printer::IsValidHandle() const
{
    return IsValidHandle(m_hPrinter);
}

bool Printer::IsValidHandle(HANDLE printer)
{
    return VorlaUtilities::IsValidHandle(printer);
}

bool Printer::TestWritePermissionToPrinterDataFolder(HANDLE printer)
{
    CVString name;
    return GetPrinterName(printer, name) && Printer(name, false).IsValidHandle();
}

bool Printer::TestWritePermissionToPrinterDataFolder()
{
    return TestWritePermissionToPrinterDataFolder(m_hPrinter);
}
