#include "utilities/utilitiesdll/ui/UserMessage.h"

#include "utilities/debuggingandexceptions/VorlaException.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

namespace
{

constexpr unsigned int kuIconBits = MB_ICONINFORMATION | MB_ICONWARNING | MB_ICONQUESTION | MB_ICONERROR;

unsigned int IconOf(UserMessage::MessageSeverityEnum severity)
{
    switch (severity)
    {
    case UserMessage::MSE_INFORMATION:
        return MB_ICONINFORMATION;
    case UserMessage::MSE_WARNING:
        return MB_ICONWARNING;
    case UserMessage::MSE_QUESTION:
        return MB_ICONQUESTION;
    default:
        return MB_ICONERROR;
    }
}

} // namespace

UserMessage::UserMessage(HWND owner) : UserMessage(owner, CVString(), CVString(), MB_OK, MSE_ERROR) {}

UserMessage::UserMessage(HWND owner, const CVString& title, const CVString& message, unsigned int flags,
                         MessageSeverityEnum severity)
    : m_hOwner(owner), m_csTitle(title), m_csMessage(message), m_uFlags(flags), m_eSeverity(severity)
{
    DoCommonConstruction();
}

UserMessage::UserMessage(const CVString& title, const CVString& message, unsigned int flags,
                         MessageSeverityEnum severity)
    : UserMessage(nullptr, title, message, flags, severity)
{
}

UserMessage::UserMessage(HWND owner, unsigned int titleId, unsigned int messageId, unsigned int flags,
                         MessageSeverityEnum severity)
    : UserMessage(owner, TextResourceLoader::LoadStringW(titleId), TextResourceLoader::LoadStringW(messageId), flags,
                  severity)
{
}

UserMessage::UserMessage(unsigned int titleId, unsigned int messageId, unsigned int flags, MessageSeverityEnum severity)
    : UserMessage(CVString(), CVString(), flags, severity)
{
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    SetTitle(titleId);
    SetMessage(messageId);
}

UserMessage::UserMessage(const UserMessage& other)
    : UserMessage(other.m_hOwner, other.m_csTitle, other.m_csMessage, other.m_uFlags, other.m_eSeverity)
{
    m_poException = other.m_poException;
}

UserMessage& UserMessage::operator=(const UserMessage& other) = default;

UserMessage::~UserMessage() = default;

void UserMessage::SetOwningWindow(HWND owner)
{
    m_hOwner = owner;
    ModifyFlagsWithWindowInfo();
}

void UserMessage::SetTitle(const CVString& title)
{
    m_csTitle = title;
}

void UserMessage::SetTitle(unsigned int titleId)
{
    SetTitle(TextResourceLoader::LoadStringW(titleId));
}

void UserMessage::SetMessage(const CVString& message)
{
    m_csMessage = ModifyMessageWithExceptionInfo(message, m_poException);
}

void UserMessage::SetMessage(unsigned int messageId)
{
    SetMessage(TextResourceLoader::LoadStringW(messageId));
}

void UserMessage::SetMessageSeverity(MessageSeverityEnum severity)
{
    m_eSeverity = severity;
    ModifyFlagsWithSeverityInfo();
}

void UserMessage::SetMessageBoxFlags(unsigned int flags)
{
    m_uFlags = flags;
    ModifyFlagsWithSeverityInfo();
    ModifyFlagsWithWindowInfo();
}

void UserMessage::SetAssociatedException(const std::exception& exception)
{
    m_poException = &exception;
    SetMessage(m_csMessage);
}

int UserMessage::Display() const
{
    return ::MessageBoxW(m_hOwner, m_csMessage, m_csTitle, m_uFlags);
}

int UserMessage::Display(const CVString& title, const CVString& message, unsigned int flags,
                         MessageSeverityEnum severity)
{
    SetTitle(title);
    SetMessage(message);
    SetMessageBoxFlags(flags);
    SetMessageSeverity(severity);
    return Display();
}

int UserMessage::Display(unsigned int titleId, unsigned int messageId, unsigned int flags, MessageSeverityEnum severity)
{
    return Display(TextResourceLoader::LoadStringW(titleId), TextResourceLoader::LoadStringW(messageId), flags,
                   severity);
}

int UserMessage::Display(HWND owner, unsigned int titleId, unsigned int messageId, unsigned int flags,
                         MessageSeverityEnum severity)
{
    SetOwningWindow(owner);
    return Display(titleId, messageId, flags, severity);
}

CVString UserMessage::ModifyMessageWithExceptionInfo(const CVString& text, const std::exception* exception)
{
    return exception ? text + L"\r\n\r\n" + VorlaException::GetExceptionIdentifierForUserDisplay(*exception) : text;
}

void UserMessage::DoCommonConstruction()
{
    ModifyFlagsWithSeverityInfo();
    ModifyFlagsWithWindowInfo();
}

void UserMessage::ModifyFlagsWithSeverityInfo()
{
    m_uFlags = (m_uFlags & ~kuIconBits) | IconOf(m_eSeverity);
}

void UserMessage::ModifyFlagsWithWindowInfo()
{
    if (VorlaUtilities::MayBeANonInteractiveProcess())
    {
        m_uFlags |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
        m_hOwner = nullptr;
    }
    m_uFlags = m_hOwner ? m_uFlags & ~MB_TASKMODAL : m_uFlags | MB_TASKMODAL;
}
