#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/ui/UserMessage.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <memory>

// The error box for a job ticket or another XML document that could not be read or written. Its title is a text
// followed directly by a suffix.
class Q4UTIL_API JobTicketUserMessage : public UserMessage
{
public:
    JobTicketUserMessage(HWND owner, unsigned int titleId, const CVString& titleSuffix, unsigned int messageId);
    // The exception chooses the message, and is associated with it.
    JobTicketUserMessage(HWND owner, unsigned int titleId, const CVString& titleSuffix,
                         const std::exception& exception);
    JobTicketUserMessage(const JobTicketUserMessage& other);
    JobTicketUserMessage& operator=(const JobTicketUserMessage& other);
    ~JobTicketUserMessage() override;

    std::unique_ptr<UserMessage> Clone() const;

private:
    void SetJobTicketTitle(unsigned int titleId, const CVString& suffix);
    static unsigned int GetMessageIdFromException(const std::exception& exception);
    static unsigned int GetMessageIdFromVpifParseCode(VpifParseException::ExceptionCode code);
};
