#pragma once

#include "utilities/debuggingandexceptions/Exceptions.h"

#include <source_location>

// The place that an exception names. A function's name alone converts to one, with the real file and line.
class RaiseSite
{
public:
    constexpr RaiseSite(const wchar_t* function, std::source_location where = std::source_location::current())
        : RaiseSite(function, where.file_name(), static_cast<int>(where.line()))
    {
    }

    // For a line, or a file and a line, that users know from their reports and that therefore must not move.
    constexpr RaiseSite(const wchar_t* function, int line, std::source_location where = std::source_location::current())
        : RaiseSite(function, where.file_name(), line)
    {
    }

    constexpr RaiseSite(const wchar_t* function, const char* file, int line)
        : m_pszFunction(function), m_pszFile(file), m_nLine(line)
    {
    }

    CVString Function() const { return m_pszFunction; }
    // Relative to the project, with backslashes.
    CVString File() const;
    int Line() const { return m_nLine; }

private:
    const wchar_t* m_pszFunction;
    const char* m_pszFile;
    int m_nLine;
};

const ExecutionContextStack* ContextsOfThisThread();

// Throws an exception of the family with the calling thread's contexts. Extra is what the class takes beyond the
// common five arguments, such as an HRESULT. The last error does not survive it.
//
//     Raise<ExceptionPrinterFailure>(L"Printer::CreateHandle");
template <class Exception, class... Extra>
[[noreturn]] void Raise(const RaiseSite& site, const CVString& message = {}, Extra... extra)
{
    throw Exception(message, site.File(), site.Line(), site.Function(), ContextsOfThisThread(), extra...);
}

// Raise for a failure of the per-thread storage, where the contexts are kept.
template <class Exception>
[[noreturn]] void RaiseWithoutContext(const RaiseSite& site)
{
    throw Exception({}, site.File(), site.Line(), site.Function(), nullptr);
}
