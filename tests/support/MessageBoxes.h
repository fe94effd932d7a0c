#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>
#include <windows.h>

// Reads and answers the real message boxes of the calling thread for the length of a scope. Outside such a scope a
// box on the main thread is dismissed and fails the test.
class MessageBoxes
{
public:
    static constexpr int knUnexpected = 0;

    struct Box
    {
        CVString title;
        CVString text;
        HWND owner;
    };

    explicit MessageBoxes(int answer = IDOK);
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    ~MessageBoxes();

    const std::vector<Box>& Shown() const { return m_voShown; }

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);

    int m_nAnswer;
    MessageBoxes* m_poOuter;
    HHOOK m_hHook = nullptr;
    mutable std::vector<Box> m_voShown;
};
