/*
 * Stores where and why an exception was raised, and turns that into a long text for developers and
 * a short identifier for users. GetExceptionDescription is the centre: it takes DescribeOrigin for
 * exceptions of this family and what() for others, while the family's own what() calls it and
 * keeps the result in a buffer of the object. Failures while a description is built are swallowed
 * on the way, so that reporting an error does not raise a new one.
 */
#include "utilities/debuggingandexceptions/VorlaException.h"

#include "utilities/debuggingandexceptions/VorlaComException.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Compiler.h"

#include <algorithm>

namespace
{

// Counts the terminating zero.
constexpr size_t kuWhatBytes = 2048;

} // namespace

VorlaException::VorlaException(const CVString& message, const CVString& file, int line, const CVString& function,
                               const ExecutionContextStack* stack)
    : m_csFile(file), m_nLine(line), m_csFunction(function), m_csMessage(message),
      m_oStack(stack ? *stack : ExecutionContextStack())
{
}

// The unique_ptr behind what() cannot be copied, so the copy starts without a buffer and makes its
// own when it is asked.
VorlaException::VorlaException(const VorlaException& other)
    : VorlaException(other.m_csMessage, other.m_csFile, other.m_nLine, other.m_csFunction, &other.m_oStack)
{
}

// The buffer of what() is left alone: a pointer handed out earlier stays valid, and its text
// changes only at the next what() call.
VorlaException& VorlaException::operator=(const VorlaException& other) // NOLINT(bugprone-unhandled-self-assignment)
{
    m_oStack = other.m_oStack;
    m_csFile = other.m_csFile;
    m_nLine = other.m_nLine;
    m_csFunction = other.m_csFunction;
    m_csMessage = other.m_csMessage;
    return *this;
}

VorlaException::~VorlaException() = default;

const char* VorlaException::what() const noexcept
try
{
    // Allocated once and then reused, so a returned pointer lives as long as the object, but a
    // second call rewrites the text behind it.
    if (!m_pszWhat)
        m_pszWhat = std::make_unique<char[]>(kuWhatBytes);
    // The size is taken to include the terminating zero: 11 bytes copy 10 and 5000 bytes copy
    // 2047, and the zero is written after them.
    const std::vector<char> text = GetExceptionDescription(*this).GetAsMultiByte(CP_ACP);
    *std::copy_n(text.data(), std::min(text.size(), kuWhatBytes) - 1, m_pszWhat.get()) = 0;
    return m_pszWhat.get();
}
catch (...)
{
    // A literal needs no allocation, so this answer still works when memory has run out.
    return "";
}

void VorlaException::Dump() const {}

CVString VorlaException::GetExceptionLocationFileName() const
{
    return m_csFile;
}

unsigned int VorlaException::GetExceptionLocationLineNumber() const
{
    return m_nLine;
}

CVString VorlaException::GetExceptionLocationFunctionName() const
{
    return m_csFunction;
}

CVString VorlaException::GetExceptionMesage() const
{
    return m_csMessage;
}

const ExecutionContextStack& VorlaException::GetExecutionContextStack() const
{
    return m_oStack;
}

CVString VorlaException::GetExceptionType() const
{
    // typeid on the dereferenced object names the derived class, not this base.
    return win32::ReadableTypeName(typeid(*this));
}

CVString VorlaException::GetExceptionIdentifierForUserDisplay() const
{
    return GetExceptionTypeByNumericCode() +
           VorlaUtilities::SafeFormatString(L":%04u", GetExceptionLocationLineNumber());
}

bool VorlaException::IsVorlaException(const std::exception& exception)
{
    return dynamic_cast<const VorlaException*>(&exception) != nullptr;
}

CVString VorlaException::GetExceptionIdentifierForUserDisplay(const std::exception& exception)
{
    const auto* own = dynamic_cast<const VorlaException*>(&exception);
    return own ? own->GetExceptionIdentifierForUserDisplay() : CVString(L"000:000:000");
}

CVString VorlaException::GetExceptionDescription(const std::exception& exception)
{
    // what() of our own exceptions is this very description, so it is no fallback for them.
    CVString details;
    if (const auto* own = dynamic_cast<const VorlaException*>(&exception))
        details = own->DescribeOrigin();
    else if (const CVString text = exception.what(); !text.IsEmpty())
        details = L"\r\n\r\n\t" + text + L"\r\n";

    // Reached when DescribeOrigin gave up or when a foreign exception has an empty what().
    if (details.IsEmpty())
        details = L"\r\n\r\n\tNo additional information available.\r\n";
    return L"Object of " + win32::ReadableTypeName(typeid(exception)) + details;
}

// Empty when it cannot be built: the contexts are other modules' code, and may throw anything.
CVString VorlaException::DescribeOrigin() const
try
{
    CVString text = L" thrown from:\r\n\r\n" +
                    GetLocationAndMessageDescription(m_csMessage, m_csFile, m_nLine, m_csFunction, &m_oStack);
    if (const auto* com = dynamic_cast<const VorlaComException*>(this))
        text += L"\n\t" + VorlaComException::GetAdditionalExceptionDescription(com) + L"\n\n";
    return text;
}
catch (...)
{
    // GetExceptionDescription replaces the empty text with its "No additional information" line,
    // so the type name is still reported.
    return {};
}

CVString VorlaException::GetLocationAndMessageDescription(const CVString& message, const CVString& file, int line,
                                                          const CVString& function, const ExecutionContextStack* stack)
{
    // The backslash stays with the folder: for "src\a\b.cpp" the last one is at 5, so the name
    // starts at 6 and the parts are "src\a\" and "b.cpp". Forward slashes are not recognised;
    // RaiseSite::File converts them beforehand.
    const int nameStart = file.ReverseFind(L'\\') + 1;
    CVString text = VorlaUtilities::SafeFormatString(L"Path:\t%s\r\nFile:\t%s\r\nMethod:\t%s()\r\nLine:\t%u\r\n",
                                                     file.Left(nameStart).GetLpcwstr(),
                                                     file.Mid(nameStart).GetLpcwstr(), function.GetLpcwstr(), line);
    if (stack)
        text += stack->GetMultiLineDisplayString(true);
    if (!message.IsEmpty())
        text += L"\r\nDetails:\r\n\t" + message + L"\r\n";
    return text;
}

bool VorlaException::AllowForExceptionDebug(const CVString&, const CVString&, const CVString&, int, const CVString&,
                                            bool, const ExecutionContextStack*, const DebugMessageCategories&)
{
    return false;
}

bool VorlaException::ProcessFailedAssertion(const CVString&, const CVString&, const CVString&, bool, const CVString&,
                                            const CVString&, int, const CVString&, bool, const ExecutionContextStack*,
                                            const DebugMessageCategories&)
{
    return false;
}
