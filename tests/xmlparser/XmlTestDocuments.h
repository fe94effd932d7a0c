#pragma once

#include "support/Test.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <objbase.h>

#include <string_view>

// Parses the text with a parser that does not validate. Objects taken from the parser must go before it does.
inline std::unique_ptr<MicrosoftXmlParser> ParsedText(std::string_view text, const CVString& systemId = L"xxx",
                                                      bool validate = false)
{
    auto parser = std::make_unique<MicrosoftXmlParser>(systemId, validate);
    ByteBuffer bytes = Bytes(text);
    parser->parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return parser;
}

inline std::unique_ptr<XmlDomNode> RootOf(MicrosoftXmlParser& parser)
{
    return parser.getDocument()->getDocumentElement()->getNode();
}

// The code of the parse exception that the action throws; -1 when it throws none.
template <class Action>
int ParseCode(Action&& action)
{
    try
    {
        action();
    }
    catch (const VpifParseException& exception)
    {
        return exception.GetCode();
    }
    return -1;
}
