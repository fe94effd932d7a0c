/*
 * Adds a failed COM call's HRESULT to the message, place and contexts that the base class keeps.
 * VorlaException::DescribeOrigin finds this class by dynamic_cast and appends the line built here,
 * so the HRESULT reaches GetExceptionDescription and, through it, what().
 */
#include "utilities/debuggingandexceptions/VorlaComException.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/SystemMessage.h"

VorlaComException::VorlaComException(const CVString& message, const CVString& file, int line, const CVString& function,
                                     const ExecutionContextStack* stack, long result)
    : VorlaException(message, file, line, function, stack), m_lResult(result)
{
}

long VorlaComException::GetHresult() const
{
    return m_lResult;
}

CVString VorlaComException::GetAdditionalExceptionDescription(const VorlaComException* exception)
{
    const long result = exception->GetHresult();
    // long has 32 bits on Windows, so a negative result prints as eight hex digits, such as
    // 0x80004005.
    return VorlaUtilities::SafeFormatString(L"COM Error HRESULT = 0x%x (%s).", result,
                                            win32::ComErrorMessage(result).GetLpcwstr());
}

CVString VorlaComException::GetExceptionTypeByNumericCode() const
{
    return L"071:000";
}

VorlaComException GetVorlaComException(const CVString& message, const CVString& file, int line,
                                       const CVString& function, const ExecutionContextStack* stack, long result)
{
    return {message, file, line, function, stack, result};
}
