#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <vector>
#include <windows.h>

class VMutex;

// A plain-text event log in the user's temporary folder. Events are queued while the log is open and appended to the
// file when it is closed, under a named mutex of the file's name, so that each process's events land as one block.
// The file is in the system's ANSI code page with CR LF line ends:
//
//     ---------------------------------------------------------------
//     <text> logged at  3/07/2016  01:05:09 PM
//     ---------------------------------------------------------------
//     [an empty line, when asked]
//
// The hour is on a 12-hour clock on which both midnight and noon are 00. No operation throws or reports an error.
// An object is used by one thread at a time.
class Q4UTIL_API Logger
{
public:
    Logger();
    Logger(CVString& fileName, CVString& header, bool overwrite);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    // Closes the log, which writes it.
    virtual ~Logger();

    // Closes an open log first. A blank name opens nothing, and so does a path that does not fit MAX_PATH or a
    // temporary folder that is unknown. The header is the first event.
    void OpenFile(CVString& fileName, CVString& header, bool overwrite);
    // Queues an event; nothing when no log is open or the text is blank.
    void LogNewEvent(CVString& text, bool blankLineAfter);
    // Queues a line, also while no log is open; a text that does not end with a line feed gets "\r\n", in the
    // caller's string too. Nothing for a blank text.
    void LogMessage(CVString& text);
    void NewLine();
    // Queues "Closing file...", appends everything queued to the file and closes it. A mutex that another process
    // holds for more than about ten seconds costs the events, not the closing.
    void CloseLogFile();

    // The bool value of that name below the current user's versioned "Logging" key; false when unreadable.
    static bool IsLoggingEnabledW(CVString& valueName);

private:
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    bool FlushLoggedEvents();
    VMutex* GetMutexPtr();

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    CVString m_csFileName;
    std::unique_ptr<VMutex> m_poMutex;
    std::vector<CVString> m_vcsPendingLines;
};
