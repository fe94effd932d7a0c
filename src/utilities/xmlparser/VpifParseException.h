#pragma once

#include "utilities/debuggingandexceptions/VorlaException.h"

// The causes of a parse exception, numbered from 0. Users see the numbers, so the order never changes.
// clang-format off
#define Q4UTIL_PARSE_EXCEPTION_CODES(X) \
    X(ILLEGAL_VPIFPARSE_EXCEPTION_CODE) \
    X(XMLEXCEPTION_RAISED_DURING_PARSE) \
    X(ERROR_REPORTED_DURING_PARSE) \
    X(XMLEXCEPTION_RAISED_DURING_XML_GENERATION) \
    X(HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS) \
    X(DOMEXCEPTION_DURING_NODE_CONVERSION) \
    X(DOMEXCEPTION_DURING_NODE_CREATION) \
    X(NO_CATEGORY_FOR_VPIF_ATTRIBUTE) \
    X(NO_XML_SOURCE_BUFFER_SPECIFIED) \
    X(NO_XML_OUTPUT_RECEIVER_SPECIFIED) \
    X(REQUIRED_DTD_NOT_SPECIFIED) \
    X(TYPE_OF_XML_DATA_NOT_SPECIFIED) \
    X(READFILE_FAILED) \
    X(FAILED_ALLOCATION_OF_XML_FILE_BUFFER) \
    X(FAILED_GETFILESIZE_DURING_READ) \
    X(FAILED_CREATFILE_DURING_READ) \
    X(FILE_TO_READ_NOT_SPECIFIED) \
    X(FAILED_CREATFILE_DURING_WRITE) \
    X(FILE_TO_WRITE_NOT_SPECIFIED) \
    X(WRITEFILE_FAILED) \
    X(ATTEMPT_TO_INIT_VPXML_AFTER_TERMINATION) \
    X(MULTIPLE_TERMINATION_OF_VPXML) \
    X(XMLEXCEPTION_DURING_VPXML_INITIALIZATION) \
    X(NULL_DOMDOC_OBJECT_RETURNED) \
    X(COM_INITIALIZATION_FAILURE) \
    X(PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT) \
    X(NO_CATEGORY_FOR_VCAP_ATTRIBUTE)
// clang-format on

// The exception of the XML layer and of the modules that parse or generate documents with it.
class Q4UTIL_API VpifParseException : public VorlaException
{
public:
    enum ExceptionCode : int
    {
#define Q4UTIL_ENUMERATOR(name) name,
        Q4UTIL_PARSE_EXCEPTION_CODES(Q4UTIL_ENUMERATOR)
#undef Q4UTIL_ENUMERATOR
    };

    VpifParseException(const CVString& message, const CVString& file, int line, const CVString& function,
                       const ExecutionContextStack* stack, short code);

    ExceptionCode GetCode() const;
    // The enumerator's name; "<Unknown code!!!>" for any other number.
    CVString GetCodeString() const;

protected:
    // "001:" and the code.
    CVString GetExceptionTypeByNumericCode() const override;

private:
    ExceptionCode m_eCode;
};

Q4UTIL_API VpifParseException GetVpifParseException(const CVString& message, const CVString& file, int line,
                                                    const CVString& function, const ExecutionContextStack* stack,
                                                    short code);
