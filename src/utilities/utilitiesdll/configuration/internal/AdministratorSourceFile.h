#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <windows.h>

class LowRightsStorage;

// The names under which one of the administrator's source files is followed in the user's low-rights storage.
struct AdministratorSourceNames
{
    const wchar_t* m_pszSection;
    // Seconds since 1970 of the last look at the file.
    const wchar_t* m_pszLastCheckTime;
    // The file's last-write time and size when it was last read.
    const wchar_t* m_pszTimeLow;
    const wchar_t* m_pszTimeHigh;
    const wchar_t* m_pszSizeLow;
    const wchar_t* m_pszSizeHigh;
    // The encrypted copy, a blob with the extension ".vcache" in the storage's data folder.
    const wchar_t* m_pszCopy;
};

// What tells one state of a file from another: its last-write time and its size, zero where they cannot be read.
struct AdministratorSourceStamp
{
    FILETIME m_ftTime{};
    long long m_llSize = 0;

    bool operator==(const AdministratorSourceStamp& other) const;
};

// One of the administrator's files, usually on a share, that is looked at again only when the expiration time has
// passed (or the user logged on anew), and read again only when its stamp differs from the one recorded when it was
// last read. In between, the encrypted copy serves.
//
// Every operation accepts a null storage: nothing is kept then, every look is due and the file always counts as
// changed. Nothing here throws, except reading the source file itself.
class AdministratorSourceFile
{
public:
    // In which order the expiration and the logon are judged.
    enum class LogonTest
    {
        // Only when the time has not passed, so that a look that is due anyway leaves the logon unrecorded.
        Last,
        // On every call, before the time.
        First,
    };

    explicit constexpr AdministratorSourceFile(const AdministratorSourceNames& names) : m_oNames(names) {}

    // Whether a look at the file is due. The timeout is the one that was judged, in minutes; 0 when none was.
    bool IsTimeToLook(LowRightsStorage* storage, LogonTest order, long& timeoutMinutes) const;
    void NoteLook(LowRightsStorage* storage) const;
    void ForgetLook(LowRightsStorage* storage) const;

    static AdministratorSourceStamp StampOf(const CVString& path);
    // Whether the file exists and holds at least one byte.
    static bool HasContent(const CVString& path);

    // All zero when nothing is recorded.
    AdministratorSourceStamp Recorded(LowRightsStorage* storage) const;
    // Whether both halves of a recorded time are non-zero, that is, a file had been read.
    bool HasRecordedTime(LowRightsStorage* storage) const;
    void Record(LowRightsStorage* storage, const AdministratorSourceStamp& stamp) const;
    void ForgetStamp(LowRightsStorage* storage) const;

    // Empty when missing, damaged or unreadable.
    ByteBuffer LoadCopy(LowRightsStorage* storage) const;
    // When the copy cannot be written, the earlier one is deleted, so that it never passes for the new one.
    bool StoreCopy(LowRightsStorage* storage, const ByteBuffer& bytes) const;
    void DeleteCopy(LowRightsStorage* storage) const;

    // Reads the file unless its stamp equals the recorded one and useCopy() accepts the copy. A file that is read
    // goes to take(bytes), and only then is its stamp recorded. A read that throws (a file that an editor holds) or a
    // take that throws leaves the earlier stamp and unmakes the look, so that the next call reads again; the
    // exception reaches the caller. True when the file was read.
    template <class UseCopy, class Take>
    bool Refresh(LowRightsStorage* storage, const CVString& path, bool mustRead, UseCopy&& useCopy, Take&& take) const
    {
        const AdministratorSourceStamp stamp = StampOf(path);
        if (!mustRead && Recorded(storage) == stamp && useCopy())
            return false;
        try
        {
            take(ReadSource(path));
        }
        catch (...)
        {
            ForgetLook(storage);
            throw;
        }
        Record(storage, stamp);
        return true;
    }

    static ByteBuffer ReadSource(const CVString& path);

private:
    AdministratorSourceNames m_oNames;
};

// The machine's "CacheExpirationInMinutes", 1440 when absent.
long GetAdministratorSourceTimeout();
long long GetCurrentTimeInSecondsSince1970();
// A source file's bytes as UTF-16LE text, which ends at its first 0 unit.
CVString AdministratorSourceText(const ByteBuffer& bytes);

// The user's storage "PrivateConfiguration" that holds what is kept of the administrator's files, in the folder when
// one is given. Null when it cannot be made.
std::unique_ptr<LowRightsStorage> MakeConfigurationStorage(const CVString& printerName, const CVString& folder);
