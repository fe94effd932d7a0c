/*
 * Turns the numeric code of a parse exception into the texts shown for it. The name table is
 * generated from the same macro list as the enumerators, so a code is the index of its own name.
 */
#include "utilities/xmlparser/VpifParseException.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <iterator>

#define Q4UTIL_NAME(name) L"" #name,
static constexpr const wchar_t* kaszCodeNames[] = {Q4UTIL_PARSE_EXCEPTION_CODES(Q4UTIL_NAME)};

VpifParseException::VpifParseException(const CVString& message, const CVString& file, int line,
                                       const CVString& function, const ExecutionContextStack* stack, short code)
    : VorlaException(message, file, line, function, stack), m_eCode(static_cast<ExceptionCode>(code))
{
}

VpifParseException::ExceptionCode VpifParseException::GetCode() const
{
    return m_eCode;
}

CVString VpifParseException::GetCodeString() const
{
    // The constructor casts whatever short it is given, so both bounds are tested before the table
    // is read.
    return m_eCode >= 0 && m_eCode < std::ssize(kaszCodeNames) ? kaszCodeNames[m_eCode] : L"<Unknown code!!!>";
}

CVString VpifParseException::GetExceptionTypeByNumericCode() const
{
    // Pads the code to three digits: code 3 gives 001:003.
    return VorlaUtilities::SafeFormatString(L"001:%03d", static_cast<int>(m_eCode));
}

VpifParseException GetVpifParseException(const CVString& message, const CVString& file, int line,
                                         const CVString& function, const ExecutionContextStack* stack, short code)
{
    return {message, file, line, function, stack, code};
}
