#include "utilities/utilitiesdll/ui/JobTicketUserMessage.h"

#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

namespace
{

constexpr unsigned int kuCannotOpenText = 751;
constexpr unsigned int kuCannotReadText = 1385;
constexpr unsigned int kuCannotWriteText = 1873;
constexpr unsigned int kuMalformedText = 2431;
constexpr unsigned int kuOtherFailureText = 2472;
constexpr unsigned int kuCannotCreateText = 2499;

} // namespace

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned int titleId, const CVString& titleSuffix,
                                           unsigned int messageId)
    : UserMessage(owner)
{
    SetJobTicketTitle(titleId, titleSuffix);
    SetMessage(messageId);
}

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned int titleId, const CVString& titleSuffix,
                                           const std::exception& exception)
    : JobTicketUserMessage(owner, titleId, titleSuffix, GetMessageIdFromException(exception))
{
    SetAssociatedException(exception);
}

JobTicketUserMessage::JobTicketUserMessage(const JobTicketUserMessage& other) = default;

JobTicketUserMessage& JobTicketUserMessage::operator=(const JobTicketUserMessage& other) = default;

JobTicketUserMessage::~JobTicketUserMessage() = default;

std::unique_ptr<UserMessage> JobTicketUserMessage::Clone() const
{
    return std::make_unique<JobTicketUserMessage>(*this);
}

void JobTicketUserMessage::SetJobTicketTitle(unsigned int titleId, const CVString& suffix)
{
    SetTitle(TextResourceLoader::LoadStringW(titleId) + suffix);
}

unsigned int JobTicketUserMessage::GetMessageIdFromException(const std::exception& exception)
{
    if (const auto* parse = dynamic_cast<const VpifParseException*>(&exception))
        return GetMessageIdFromVpifParseCode(parse->GetCode());
    if (dynamic_cast<const ExceptionCreateFileForWriting*>(&exception))
        return kuCannotCreateText;
    if (dynamic_cast<const ExceptionWriteFile*>(&exception))
        return kuCannotWriteText;
    if (dynamic_cast<const ExceptionCreateFileForReading*>(&exception))
        return kuCannotOpenText;
    if (dynamic_cast<const ExceptionReadFile*>(&exception))
        return kuCannotReadText;
    return kuOtherFailureText;
}

unsigned int JobTicketUserMessage::GetMessageIdFromVpifParseCode(VpifParseException::ExceptionCode code)
{
    switch (code)
    {
        using enum VpifParseException::ExceptionCode;
    case XMLEXCEPTION_RAISED_DURING_PARSE:
    case ERROR_REPORTED_DURING_PARSE:
        return kuMalformedText;
    case XMLEXCEPTION_RAISED_DURING_XML_GENERATION:
    case HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS:
    case DOMEXCEPTION_DURING_NODE_CREATION:
    case NO_CATEGORY_FOR_VPIF_ATTRIBUTE:
    case WRITEFILE_FAILED:
        return kuCannotWriteText;
    case DOMEXCEPTION_DURING_NODE_CONVERSION:
    case READFILE_FAILED:
    case FAILED_ALLOCATION_OF_XML_FILE_BUFFER:
    case FAILED_GETFILESIZE_DURING_READ:
        return kuCannotReadText;
    case FAILED_CREATFILE_DURING_READ:
    case PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT:
        return kuCannotOpenText;
    case FAILED_CREATFILE_DURING_WRITE:
        return kuCannotCreateText;
    default:
        return kuOtherFailureText;
    }
}
