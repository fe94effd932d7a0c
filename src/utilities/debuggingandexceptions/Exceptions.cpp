#include "utilities/debuggingandexceptions/Exceptions.h"

ExceptionFile::ExceptionFile(const CVString& message, const CVString& file, int line, const CVString& function,
                             const ExecutionContextStack* stack)
    : VorlaException(message, file, line, function, stack)
{
}

#define Q4UTIL_DEFINE_EXCEPTION(Name, Base, code)                                                                      \
    Name::Name(const CVString& message, const CVString& file, int line, const CVString& function,                      \
               const ExecutionContextStack* stack)                                                                     \
        : Base(message, file, line, function, stack)                                                                   \
    {                                                                                                                  \
    }                                                                                                                  \
    CVString Name::GetExceptionTypeByNumericCode() const                                                               \
    {                                                                                                                  \
        return code;                                                                                                   \
    }                                                                                                                  \
    Name Get##Name(const CVString& message, const CVString& file, int line, const CVString& function,                  \
                   const ExecutionContextStack* stack)                                                                 \
    {                                                                                                                  \
        return {message, file, line, function, stack};                                                                 \
    }

Q4UTIL_TYPED_EXCEPTIONS(Q4UTIL_DEFINE_EXCEPTION)
