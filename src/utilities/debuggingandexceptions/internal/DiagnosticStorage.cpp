/*
 * Keeps diagnostic values of one printer in an INI file, using the private-profile functions of
 * Windows. The constructor works out the path once, and an empty path marks its failure, which the
 * later operations test before they use the file. Writes go through SetStringValue and
 * PrepareFile, which makes the folders and the file when needed; reading and deleting do not call
 * it. Nothing is cached, so each read goes back to the profile functions.
 */
#include "utilities/debuggingandexceptions/internal/DiagnosticStorage.h"

#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include <vector>

namespace
{

constexpr const wchar_t kszFolderName[] = L"VorlaPrintDiag";
constexpr const wchar_t kszFileName[] = L"Diagnostics.data";
constexpr BYTE kabUtf16Mark[] = {0xFF, 0xFE};
constexpr DWORD kdwFirstSectionBuffer = 256;
// GetPrivateProfileSectionW answers the buffer's size minus 2 when the section did not fit.
constexpr DWORD kdwTooSmallMargin = 2;

// Puts exactly one backslash between the parts: "C:\a" and "C:\a\" both give "C:\a\b" with "b". An
// empty part adds nothing, so without a folder name no doubled separator appears.
CVString Joined(const CVString& base, const CVString& part)
{
    if (part.IsEmpty())
        return base;
    if (base.IsEmpty() || base[base.GetLength() - 1] == L'\\')
        return base + part;
    return base + L'\\' + part;
}

} // namespace

DiagnosticStorage::DiagnosticStorage(HANDLE printer)
{
    try
    {
        const HANDLE handle = VorlaUtilities::IsValidHandle(printer) ? printer : nullptr;
        if (handle)
            Printer().GetPrinterName(handle, m_csPrinterName);
        const CVString printerFolder = VorlaUtilities::ConvertPrinterNameToFilenameCompatible(m_csPrinterName, handle);
        // The path is only put together here; PrepareFile asks for the base folder again, with
        // true, when it has to be made.
        m_csFolder =
            Joined(Joined(User::GetCurrentUsersLowIntegrityFolderPath(false, false), printerFolder), kszFolderName);
        m_csIniFilePath = Joined(m_csFolder, kszFileName);
    }
    catch (...)
    {
        // Without a path every operation fails.
        m_csIniFilePath.Empty();
    }
}

bool DiagnosticStorage::PrepareFile() const
{
    if (m_csIniFilePath.IsEmpty())
        return false;
    if (SimpleFile::DoesFileExist(m_csIniFilePath))
        return true;
    // The base folder is made with the rights that low-integrity processes need.
    User::GetCurrentUsersLowIntegrityFolderPath(true, false);
    if (!OperatingSystem::CreateDirectoryW(m_csFolder))
        return false;
    const HANDLE file = ::CreateFileW(m_csIniFilePath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Another process may have created the file since the check above. CREATE_NEW then fails
    // without touching its contents, and the file counts as ready. The error must be read before
    // any other call can change it.
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_EXISTS;
    DWORD written = 0;
    // WritePrivateProfileStringW writes Unicode only into a file that already begins with this
    // mark; a file that it creates itself would be ANSI and lose characters outside the code page.
    const bool marked = ::WriteFile(file, kabUtf16Mark, sizeof(kabUtf16Mark), &written, nullptr);
    ::CloseHandle(file);
    return marked;
}

long DiagnosticStorage::GetLongValue(const wchar_t* section, const wchar_t* key, long fallback) const
{
    if (m_csIniFilePath.IsEmpty())
        return fallback;
    // The function returns an unsigned number. The cast restores the sign, so a stored "-1" comes
    // back as -1 and not as 4294967295.
    return static_cast<long>(::GetPrivateProfileIntW(section, key, fallback, m_csIniFilePath));
}

bool DiagnosticStorage::SetLongValue(const wchar_t* section, const wchar_t* key, long value) const
{
    return SetStringValue(section, key, CVString::FormatString(L"%d", static_cast<int>(value)));
}

bool DiagnosticStorage::SetStringValue(const wchar_t* section, const wchar_t* key, const CVString& value) const
{
    try
    {
        return PrepareFile() && ::WritePrivateProfileStringW(section, key, value, m_csIniFilePath);
    }
    catch (...)
    {
        return false;
    }
}

int DiagnosticStorage::GetCountOfSubKeys(const wchar_t* section) const
{
    if (m_csIniFilePath.IsEmpty())
        return 0;
    try
    {
        std::vector<wchar_t> buffer(kdwFirstSectionBuffer);
        DWORD length = 0;
        // A result of 254 for the 256-unit buffer means truncation, so the section is read again
        // from the start with 512, 1024 and so on until it fits.
        while ((length = ::GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     m_csIniFilePath)) == buffer.size() - kdwTooSmallMargin)
            buffer.assign(buffer.size() * 2, L'\0');
        int count = 0;
        // Entries lie one after another, each ended by a zero. "a=1" and "b=2" give length 8; the
        // position goes 0, 4, 8 and the count is 2.
        for (DWORD at = 0; at < length && buffer[at] != L'\0'; at += static_cast<DWORD>(wcslen(&buffer[at])) + 1)
            ++count;
        return count;
    }
    catch (...)
    {
        return 0;
    }
}

bool DiagnosticStorage::DeleteKeyAndSubkeys(const wchar_t* section) const
{
    if (m_csIniFilePath.IsEmpty())
        return false;
    if (!SimpleFile::DoesFileExist(m_csIniFilePath))
        return true;
    // A null key name makes the function remove the whole section.
    return ::WritePrivateProfileStringW(section, nullptr, nullptr, m_csIniFilePath);
}
