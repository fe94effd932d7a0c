/*
 * Stores the settings that derived parsers read through the protected getters.
 */
#include "utilities/xmlparser/VorlaXmlParser.h"

VorlaXmlParser::VorlaXmlParser(const CVString& systemId, bool validateOnParse)
    : m_csSystemId(systemId), m_bValidateOnParse(validateOnParse)
{
}

VorlaXmlParser::~VorlaXmlParser() = default;
