// Reading and writing the spooler's PRINTER_INFO records.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"
#include "environment/security/SetThreadTokenWrapper.h"
#include "environment/security/ThreadTokenManager.h"
#include "environment/system/VProcess.h"
#include "utilities/utilitiesdll/win32/Scope.h"

namespace
{

constexpr int knReadAttempts = 2;

bool LacksConvertibleLevel(DWORD level, DWORD error)
{
    return (level == kdwInfoLevel<PRINTER_INFO_5W> && error == ERROR_INVALID_LEVEL) ||
           (level == kdwInfoLevel<PRINTER_INFO_9W> && error == ERROR_NOT_SUPPORTED);
}

// An Internet printer's server knows the user who connected to it, but not the account of a service.
bool MayServeLoggedInUser(HANDLE held)
{
    const win32::LastErrorKeeper keeper;
    // Another object reads the name, since the record being written may lie in the asking object's buffer.
    return Printer(held).IsIppPrinter() && !ThreadTokenManager::IsThisThreadImpersonating();
}

// Repeats a call that the held printer refused, unless this is that repetition or it would be of no use. The last
// error is that of the last call made.
template <class Call>
std::invoke_result_t<Call> RetryAsLoggedInUser(HANDLE held, bool& retrying, Call&& call)
{
    if (retrying || !MayServeLoggedInUser(held))
        return {};

    DWORD error = ERROR_SUCCESS;
    std::invoke_result_t<Call> result{};
    {
        retrying = true;
        const win32::ScopeExit done([&] { retrying = false; });
        VProcess process;
        const SetThreadTokenWrapper user(process.GetTokenForLoggedInUser());
        result = call();
        error = ::GetLastError();
    }
    ::SetLastError(error);
    return result;
}

} // namespace

void* Printer::GetPrinterInfo(HANDLE printer, DWORD level)
{
    if (!IsValidHandle(printer))
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!m_oInfo.empty())
    {
        m_dwInfoLevel = kdwNone;
        m_oInfo.clear();
    }

    DWORD needed = 0;
    if (::GetPrinterW(printer, level, nullptr, 0, &needed) || needed != 0)
        return FetchInfo(printer, level, needed);
    if (LacksConvertibleLevel(level, ::GetLastError()))
        return ConvertInfoFromLevel2(printer, level);
    // Whether to retry is itself decided from level 4.
    if (level == kdwInfoLevel<PRINTER_INFO_4W>)
        return nullptr;
    return RetryAsLoggedInUser(m_hPrinter, m_bRetryingGetInfo, [&] { return GetPrinterInfo(printer, level); });
}

void* Printer::FetchInfo(HANDLE printer, DWORD level, DWORD size)
{
    m_dwInfoLevel = kdwNone;
    for (int attempt = 0; attempt < knReadAttempts; ++attempt)
    {
        m_oInfo.assign(size, 0);
        DWORD needed = 0;
        if (::GetPrinterW(printer, level, m_oInfo.data(), size, &needed))
        {
            ::SetLastError(ERROR_SUCCESS);
            m_dwInfoLevel = level;
            return m_oInfo.empty() ? nullptr : m_oInfo.data();
        }
        // A failure that names no size is not about the size: asking again with none would only hide its error.
        if (needed != 0)
            size = needed;
    }
    m_oInfo.clear();
    return nullptr;
}

void* Printer::ConvertInfoFromLevel2(HANDLE printer, DWORD level)
{
    constexpr DWORD kdwSourceLevel = kdwInfoLevel<PRINTER_INFO_2W>;
    DWORD needed = 0;
    ::GetPrinterW(printer, kdwSourceLevel, nullptr, 0, &needed);
    void* const record = needed != 0 ? FetchInfo(printer, kdwSourceLevel, needed) : nullptr;
    if (!record)
        return nullptr;

    const PRINTER_INFO_2W source = *static_cast<PRINTER_INFO_2W*>(record);
    m_dwInfoLevel = level;
    if (level == kdwInfoLevel<PRINTER_INFO_9W>)
        return new (record) PRINTER_INFO_9W{source.pDevMode};
    return new (record) PRINTER_INFO_5W{
        .pPrinterName = source.pPrinterName, .pPortName = source.pPortName, .Attributes = source.Attributes};
}

void* Printer::GetPrinterInfo(const wchar_t* name, DWORD level)
{
    return OnNamedPrinter(name, PrinterAccess::Default, [&](HANDLE printer) { return GetPrinterInfo(printer, level); });
}

void* Printer::GetPrinterInfo(DWORD level)
{
    return GetPrinterInfo(m_hPrinter, level);
}

DWORD Printer::GetPrinterInfoLevel() const
{
    return m_dwInfoLevel;
}

bool Printer::SetPrinterInfo(HANDLE printer, DWORD level, BYTE* info, DWORD command)
{
    if (!IsValidHandle(printer))
    {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (::SetPrinterW(printer, level, info, command))
        return true;
    if (::GetLastError() == ERROR_IO_PENDING)
        return false;
    return RetryAsLoggedInUser(m_hPrinter, m_bRetryingSetInfo,
                               [&] { return SetPrinterInfo(printer, level, info, command); });
}

bool Printer::SetPrinterInfo(const wchar_t* name, DWORD level, BYTE* info, DWORD command)
{
    return OnNamedPrinter(name, PrinterAccess::All,
                          [&](HANDLE printer) { return SetPrinterInfo(printer, level, info, command); });
}

bool Printer::SetPrinterInfo(DWORD level, BYTE* info, DWORD command)
{
    return SetPrinterInfo(m_hPrinter, level, info, command);
}
