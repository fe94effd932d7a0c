#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <atomic>
#include <windows.h>

// A small busy dialog with a caption, an optional message line and a progress bar that keeps moving. It runs on a
// thread of its own, or modally on the caller's. One object serves one dialog at a time and is driven by one thread;
// only a modal run is advanced and stopped by another.
class Q4UTIL_API CActivityIndicator
{
public:
    enum OptionsEnum : unsigned int
    {
        OE_COVER_OWNER = 0x1, // or the desktop, when there is no owner
        OE_SYSTEM_MENU = 0x2,
        OE_TOPMOST_AT_FIRST_TICK = 0x4,
    };

    CActivityIndicator(HWND owner, unsigned int options);
    // Starts at once, as StartActivity does.
    CActivityIndicator(HWND owner, const CVString& title, const CVString& message, unsigned int intervalMilliseconds,
                       unsigned int range, unsigned int options);
    // A copy takes the settings and is idle; assignment stops the target's dialog.
    CActivityIndicator(const CActivityIndicator& other);
    CActivityIndicator& operator=(const CActivityIndicator& other);
    ~CActivityIndicator();

    // Both stop a running dialog first. An empty message leaves the line out. With an interval the bar moves by itself
    // in growing steps; without one, by one position for each NextActivity.
    void StartActivity(const CVString& title, const CVString& message, unsigned int intervalMilliseconds,
                       unsigned int range);
    // Returns IDCLOSE when StopActivity ended the dialog, IDCANCEL when anything else did, and -1 when it failed to
    // appear. This dialog is never mirrored.
    INT_PTR StartModalActivityWindow(const CVString& title, const CVString& message, unsigned int intervalMilliseconds,
                                     unsigned int range);
    // Ends the dialog, even one that is still coming up, and waits for its thread.
    void StopActivity();

    void NextActivity();
    // An empty message leaves the line as it is.
    void UpdateActivityMessage(const CVString& message);

    static INT_PTR CALLBACK WndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    int WndProcHandler(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Texts
    {
        CVString title;
        CVString message;
    };

    Texts GetTexts() const;
    void Configure(const Texts& texts, unsigned int intervalMilliseconds, unsigned int range);
    void PrepareRun(bool mirrored);
    INT_PTR RunDialog(HWND parent);
    static unsigned int __stdcall DialogThread(void* indicator);

    void OnInitDialog(HWND dialog);
    void Place(HWND dialog) const;
    void OnTick(HWND dialog);
    void Close(HWND dialog, INT_PTR result);
    void Forget(HWND dialog);

    // Guards the texts, and is never held while a message is sent.
    mutable CriticalResource m_oTextsResource{L"CActivityIndicator"};
    Texts m_oTexts;
    unsigned int m_uTicks = 0;
    HANDLE m_hThread = nullptr;
    HCURSOR m_hWaitCursor;
    HANDLE m_hReadyEvent;
    std::atomic<HWND> m_hDialog = nullptr;
    std::atomic<bool> m_bStopRequested = false;
    unsigned int m_uInterval = 0;
    unsigned int m_uRange = 0;
    HWND m_hOwner;
    unsigned int m_uOptions;
    WORD m_wTemplate = 0;
    bool m_bPositioned = false;
    bool m_bFirstTickDone = false;
};
