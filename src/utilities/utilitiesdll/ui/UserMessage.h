#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <exception>
#include <windows.h>

// A message box that cannot block a service unseen: in a process that may have no desktop it loses its owner and goes
// to the interactive user as a service notification. The severity decides the icon, whatever the flags say, and a box
// without an owner is task-modal. Ids name texts of the calling thread's language module.
class Q4UTIL_API UserMessage
{
public:
    // Any other number shows as an error.
    enum MessageSeverityEnum : int
    {
        MSE_INFORMATION = 1,
        MSE_WARNING = 2,
        MSE_ERROR = 3,
        MSE_QUESTION = 4,
    };

    explicit UserMessage(HWND owner = nullptr);
    UserMessage(HWND owner, const CVString& title, const CVString& message, unsigned int flags,
                MessageSeverityEnum severity);
    UserMessage(const CVString& title, const CVString& message, unsigned int flags, MessageSeverityEnum severity);
    UserMessage(HWND owner, unsigned int titleId, unsigned int messageId, unsigned int flags,
                MessageSeverityEnum severity);
    // This form alone binds an unbound thread to the English module first.
    UserMessage(unsigned int titleId, unsigned int messageId, unsigned int flags, MessageSeverityEnum severity);
    virtual ~UserMessage();

    void SetOwningWindow(HWND owner);
    void SetTitle(const CVString& title);
    void SetTitle(unsigned int titleId);
    void SetMessage(const CVString& message);
    void SetMessage(unsigned int messageId);
    void SetMessageSeverity(MessageSeverityEnum severity);
    void SetMessageBoxFlags(unsigned int flags);
    // Ends the message, and each one set later, with the exception's identifier. The exception is not copied: it must
    // live for as long as messages are set.
    void SetAssociatedException(const std::exception& exception);

    // Return the result of MessageBoxW. The arguments are kept, as by the setters.
    int Display() const;
    int Display(const CVString& title, const CVString& message, unsigned int flags, MessageSeverityEnum severity);
    int Display(unsigned int titleId, unsigned int messageId, unsigned int flags, MessageSeverityEnum severity);
    int Display(HWND owner, unsigned int titleId, unsigned int messageId, unsigned int flags,
                MessageSeverityEnum severity);

protected:
    UserMessage(const UserMessage& other);
    UserMessage& operator=(const UserMessage& other);

    static CVString ModifyMessageWithExceptionInfo(const CVString& text, const std::exception* exception);

private:
    void DoCommonConstruction();
    void ModifyFlagsWithSeverityInfo();
    void ModifyFlagsWithWindowInfo();

    HWND m_hOwner;
    CVString m_csTitle;
    CVString m_csMessage;
    unsigned int m_uFlags;
    MessageSeverityEnum m_eSeverity;
    const std::exception* m_poException = nullptr;
};
