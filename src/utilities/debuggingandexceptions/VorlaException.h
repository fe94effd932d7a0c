#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/ExecutionContextStack.h"

#include <exception>
#include <memory>

class DebugMessageCategories;

// The base of every exception of the driver family: a message, the place of the raise and a copy of the raising
// thread's execution contexts. One object is used by one thread at a time.
class Q4UTIL_API VorlaException : public std::exception
{
public:
    // A null stack is kept as an empty one.
    VorlaException(const CVString& message, const CVString& file, int line, const CVString& function,
                   const ExecutionContextStack* stack);
    ~VorlaException() override;

    // GetExceptionDescription in the ANSI code page, cut to 2047 bytes; empty when memory runs out.
    const char* what() const noexcept override;
    // A diagnostic hook; does nothing.
    virtual void Dump() const;
    // The class's group and sub-code, such as "054:000".
    virtual CVString GetExceptionTypeByNumericCode() const = 0;

    CVString GetExceptionLocationFileName() const;
    unsigned int GetExceptionLocationLineNumber() const;
    CVString GetExceptionLocationFunctionName() const;
    CVString GetExceptionMesage() const;
    const ExecutionContextStack& GetExecutionContextStack() const;
    // The name of the object's class.
    CVString GetExceptionType() const;
    // The type code and the line, such as "054:000:0116".
    CVString GetExceptionIdentifierForUserDisplay() const;

    static bool IsVorlaException(const std::exception& exception);
    // "000:000:000" for an exception from outside the family.
    static CVString GetExceptionIdentifierForUserDisplay(const std::exception& exception);
    // For developers: what was thrown, from where, in which contexts and with which details.
    static CVString GetExceptionDescription(const std::exception& exception);

    // Tells the user of a failure in a message box; the exception is null when what was caught is no std::exception.
    // Nothing is shown when quiet, nor, unless showAlways, in a service or where nobody may be there to answer; only a
    // lack of memory is always shown. The caption is that of the owner or its parent, else the title, else the
    // driver's own. The catcher's place and the further text are not shown.
    static void DisplayExceptionMessage(bool showAlways, bool quiet, const std::exception* exception,
                                        const CVString& file, int line, const CVString& function,
                                        const ExecutionContextStack* stack, HWND owner, const CVString& title,
                                        const CVString& furtherText) noexcept;
    static void DisplayExceptionMessage(bool showAlways, bool quiet, const std::exception* exception,
                                        const CVString& file, int line, const CVString& function,
                                        const ExecutionContextStack* stack, HWND owner, unsigned int titleId,
                                        const CVString& furtherText) noexcept;

    // Diagnostic hooks; they do nothing and return false.
    static bool AllowForExceptionDebug(const CVString& type, const CVString& message, const CVString& file, int line,
                                       const CVString& function, bool quiet, const ExecutionContextStack* stack,
                                       const DebugMessageCategories& categories);
    static bool ProcessFailedAssertion(const CVString& title, const CVString& expression, const CVString& format,
                                       bool hasMessage, const CVString& message, const CVString& file, int line,
                                       const CVString& function, bool quiet, const ExecutionContextStack* stack,
                                       const DebugMessageCategories& categories);

protected:
    // Neither shares the text that what() returned.
    VorlaException(const VorlaException& other);
    VorlaException& operator=(const VorlaException& other);

    static CVString GetLocationAndMessageDescription(const CVString& message, const CVString& file, int line,
                                                     const CVString& function, const ExecutionContextStack* stack);

private:
    static CVString GetCustomerTitleString(HWND owner, const CVString& title);
    static CVString GetCustomerTitleString(HWND owner, unsigned int titleId);
    static void GetCustomerMessageIDsForException(const std::exception* exception, unsigned int& problemId,
                                                  unsigned int& adviceId);

    CVString DescribeOrigin() const;

    CVString m_csFile;
    int m_nLine;
    CVString m_csFunction;
    CVString m_csMessage;
    ExecutionContextStack m_oStack;
    mutable std::unique_ptr<char[]> m_pszWhat;
};
