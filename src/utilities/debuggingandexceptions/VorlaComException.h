#pragma once

#include "utilities/debuggingandexceptions/VorlaException.h"

// A failed COM call, with its HRESULT.
class Q4UTIL_API VorlaComException : public VorlaException
{
public:
    VorlaComException(const CVString& message, const CVString& file, int line, const CVString& function,
                      const ExecutionContextStack* stack, long result);

    long GetHresult() const;
    // The line that the developer description adds: the HRESULT and the system's text for it.
    static CVString GetAdditionalExceptionDescription(const VorlaComException* exception);

private:
    CVString GetExceptionTypeByNumericCode() const override;

    long m_lResult;
};

Q4UTIL_API VorlaComException GetVorlaComException(const CVString& message, const CVString& file, int line,
                                                  const CVString& function, const ExecutionContextStack* stack,
                                                  long result);
