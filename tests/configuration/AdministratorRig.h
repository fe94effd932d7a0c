#pragma once

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <vector>

// The machine's configuration key, an administrator's repository folder and the user's storage of what is kept of
// its files, all of them the test's own.
class AdministratorRig
{
public:
    AdministratorRig();

    const TempFolder& Repository() const { return m_oRepository; }
    const CVString& PrinterName() const { return m_csPrinter; }

    void SetRepository(const CVString& path);
    void SetTimeoutMinutes(DWORD minutes);

    // A file whose last-write time is the one given, so that two files can share a stamp.
    static void WriteFile(const CVString& path, const ByteBuffer& bytes, ULONGLONG time = kullSomeTime);
    static constexpr ULONGLONG kullSomeTime = 0x01DA'0000'1234'5678;

    // The user's storage "PrivateConfiguration", as the library keeps it.
    LowRightsStorage Storage() const;
    // Makes the last look at a file long past.
    void Expire(const wchar_t* section, const wchar_t* lastCheckValue) const;
    // The plain content of an encrypted copy; empty when there is none.
    ByteBuffer Copy(const wchar_t* name) const;
    // No copy for no bytes.
    void ReplaceCopy(const wchar_t* name, const ByteBuffer& bytes) const;

private:
    IsolatedRegistry m_oRegistry;
    IsolatedCommonData m_oCommon;
    TempFolder m_oRepository;
    CVString m_csPrinter = UniqueName(L"Admin");
};

// Records every file that the library opens while it lives.
class OpenedFiles
{
public:
    OpenedFiles();

    bool Opened(const CVString& path) const;

private:
    std::vector<CVString> m_vPaths;
    ImportSwap m_oSwap;
};

// Runs the action while another handle holds the file open without sharing it, as an editor may.
template <class Action>
void WhileLocked(const CVString& path, Action&& action)
{
    const HANDLE locked = ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    action();
    ::CloseHandle(locked);
}

// A UTF-16LE text's bytes, without a terminator.
ByteBuffer Utf16(const CVString& text);
