#include "utilities/debuggingandexceptions/Logger.h"

#include "utilities/debuggingandexceptions/internal/DriverSwitch.h"
#include "utilities/utilitiesdll/foundation/internal/SharedMutex.h"
#include "utilities/utilitiesdll/foundation/VMutex.h"
#include "utilities/utilitiesdll/win32/Accounts.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

namespace
{

constexpr const wchar_t kszSeparator[] = L"---------------------------------------------------------------\r\n";
constexpr const wchar_t kszLineEnd[] = L"\r\n";
constexpr const wchar_t kszClosing[] = L"Closing file...";
constexpr const wchar_t kszLoggingKey[] = L"Logging";
constexpr WORD kwNoon = 12;

CVString EventLine(const CVString& text)
{
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    ::GetSystemTime(&utc);
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    const bool morning = local.wHour < kwNoon;
    return CVString::FormatString(L"%s logged at %2d/%02d/%d  %02d:%02d:%02d %s\r\n", text.GetLpcwstr(), local.wMonth,
                                  local.wDay, local.wYear, morning ? local.wHour : local.wHour - kwNoon, local.wMinute,
                                  local.wSecond, morning ? L"AM" : L"PM");
}

// The log file's path, or empty when it would not be the file named: a cut path could name another one.
CVString LogPath(const CVString& fileName)
{
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH)
        return {};
    CVString path = CVString(folder) + fileName;
    return path.GetLength() < MAX_PATH ? path : CVString();
}

// The log file, opened or made inside its held folder. The temporary folder of a service is shared, and any user may
// have put a link or a file of their own at that name first: a log that is a link, a file with another name, or owned
// by another account than the caller's, SYSTEM or the Administrators, is not opened.
HANDLE OpenLogFile(const CVString& path, const CVString& fileName, bool overwrite)
{
    const int name = path.ReverseFind(L'\\');
    const win32::PinnedFolders folder(path.Left(path.GetLength() - fileName.GetLength()), path.Left(name), false);
    win32::UniqueHandle file = folder.OpenFile(path.Mid(name + 1), true, GENERIC_WRITE | READ_CONTROL);
    if (!file || !win32::IsOwnedByCallerOrSystem(file.Get()))
        return INVALID_HANDLE_VALUE;
    if (overwrite && (::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
                      !::SetEndOfFile(file.Get())))
        return INVALID_HANDLE_VALUE;
    return file.Release();
}

} // namespace

Logger::Logger() = default;

Logger::Logger(CVString& fileName, CVString& header, bool overwrite)
{
    OpenFile(fileName, header, overwrite);
}

Logger::~Logger()
{
    CloseLogFile();
}

void Logger::OpenFile(CVString& fileName, CVString& header, bool overwrite)
{
    CloseLogFile();
    try
    {
        m_csFileName = fileName;
        if (m_csFileName.IsBlank())
            return;
        const CVString path = LogPath(m_csFileName);
        if (path.IsEmpty())
            return;
        m_hFile = OpenLogFile(path, m_csFileName, overwrite);
        if (IsOpen())
            LogNewEvent(header, false);
    }
    catch (...)
    {
        // A log that could not be begun stays closed or keeps what it queued.
    }
}

void Logger::LogNewEvent(CVString& text, bool blankLineAfter)
{
    if (!IsOpen() || text.IsBlank())
        return;
    try
    {
        CVString lines[] = {kszSeparator, EventLine(text), kszSeparator, kszLineEnd};
        for (CVString& line : lines)
        {
            if (&line != &lines[std::size(lines) - 1] || blankLineAfter)
                LogMessage(line);
        }
    }
    catch (...)
    {
        // The event is lost; the log goes on.
    }
}

void Logger::LogMessage(CVString& text)
{
    if (text.IsBlank())
        return;
    try
    {
        if (text[text.GetLength() - 1] != L'\n')
            text += kszLineEnd;
        m_vcsPendingLines.push_back(text);
    }
    catch (...)
    {
        // The line is lost; the log goes on.
    }
}

void Logger::NewLine()
{
    CVString line = kszLineEnd;
    LogMessage(line);
}

void Logger::CloseLogFile()
{
    if (IsOpen())
    {
        CVString closing = kszClosing;
        LogNewEvent(closing, true);
        FlushLoggedEvents();
        ::FlushFileBuffers(m_hFile);
        ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    m_poMutex.reset();
    m_csFileName.Empty();
}

VMutex* Logger::GetMutexPtr()
{
    if (!m_poMutex && !m_csFileName.IsBlank())
        m_poMutex = std::make_unique<VMutex>(m_csFileName);
    return m_poMutex.get();
}

bool Logger::FlushLoggedEvents()
{
    try
    {
        VMutex* mutex = GetMutexPtr();
        if (!IsOpen() || !mutex)
            return false;
        // An abandoned mutex is owned all the same: the process that left it has no block to finish.
        if (!TakeSharedMutex(*mutex, kulLongSharedMutexWaitMilliseconds))
            return false;

        ::FlushFileBuffers(m_hFile);
        ::SetFilePointer(m_hFile, 0, nullptr, FILE_END);
        for (const CVString& line : m_vcsPendingLines)
        {
            const std::vector<char> bytes = line.GetAsMultiByte(CP_ACP);
            const DWORD size = static_cast<DWORD>(strnlen(bytes.data(), bytes.size()));
            DWORD written = 0;
            ::WriteFile(m_hFile, bytes.data(), size, &written, nullptr);
        }
        // Written lines are done with, so that a reopened log does not write them again.
        m_vcsPendingLines.clear();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool Logger::IsLoggingEnabledW(CVString& valueName)
{
    return !valueName.IsBlank() && ReadDriverSwitch(HKEY_CURRENT_USER, kszLoggingKey, valueName);
}
