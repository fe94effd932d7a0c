/*
 * Keeps a stack of contexts for each family and turns it into report text. A lifetime object
 * pushes its context when constructed and pops when destroyed, so the stack mirrors the nesting of
 * scopes. Unless a stack is passed in, the lifetime takes it from UtilitiesDllPerThreadStorage.
 * The stacks take no lock themselves, and the formatting templates serve both families.
 */
#include "utilities/utilitiesdll/foundation/ExecutionContextStack.h"

#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

constexpr wchar_t kszNoContext[] = L"<No Context>";

// One line for each context, outermost first, each indented two blanks more than the one before. A lifetime given no
// context holds its place on the stack, and is reported as none rather than read.
template <class Contexts, class Describe>
CVString IndentedLines(const Contexts& contexts, CVString indent, Describe describe)
{
    CVString lines;
    for (const auto& context : contexts)
    {
        // Grows before each line, so with an empty start the outermost context has two blanks and
        // the next four. The parameter is a copy, and the caller's string stays as it was.
        indent += L"  ";
        lines += indent + (context.Get() ? describe(*context) : CVString(kszNoContext)) + L"\r\n";
    }
    return lines;
}

template <class Contexts>
CVString Report(const wchar_t* title, const Contexts& contexts, bool withMessages)
{
    // The thread shown is the one that asks for the report. The depth includes places held by null
    // contexts, and the cast makes the size match %ld.
    return VorlaUtilities::SafeFormatString(L"%s (Thread=0x%04lx) (%ld levels deep):\r\n", title,
                                            ::GetCurrentThreadId(), static_cast<long>(contexts.size())) +
           IndentedLines(contexts, {}, [=](const auto& context) { return context.GetDumpDisplayString(withMessages); });
}

template <class Contexts>
CVString MostRecent(const Contexts& contexts, bool withMessage)
{
    // The order of the tests matters: back() may not be called on an empty container, and the
    // pointer there may be null.
    return contexts.empty() || !contexts.back().Get() ? CVString(kszNoContext)
                                                      : contexts.back()->GetDumpDisplayString(withMessage);
}

} // namespace

void ExecutionContextStack::PushContext(ContextPtr context)
{
    m_voContexts.push_back(context);
}

void ExecutionContextStack::PopContext(ContextPtr)
{
    // The argument is ignored and the newest entry goes, so lifetimes on one stack must end in the
    // reverse order of their start. Popping an empty stack does nothing.
    if (!m_voContexts.empty())
        m_voContexts.pop_back();
}

CVString ExecutionContextStack::GetMultiLineDisplayString(bool withMessages) const
{
    return Report(L"Execution context", m_voContexts, withMessages);
}

CVString ExecutionContextStack::GetMostRecentContextDisplayString(bool withMessage) const
{
    return MostRecent(m_voContexts, withMessage);
}

void ExecutionContextStack::Dump(bool) const {}

void ExecutionContextStack::Dump(const CVString&, const CVString&, bool, unsigned long long) const {}

ExecutionContextLifetime::ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context)
    : ExecutionContextLifetime(UtilitiesDllPerThreadStorage::GetExecutionContextStack(), std::move(context))
{
}

ExecutionContextLifetime::ExecutionContextLifetime(ExecutionContextStack& stack,
                                                   std::unique_ptr<ExecutionContextBase> context)
    : m_poStack(&stack), m_oContext(context.release(), true)
{
    // Pushed even when null, so that the pop in the destructor removes this entry and not one of
    // an outer scope. Just a pointer to the stack is kept, so the stack must outlive this object.
    m_poStack->PushContext(m_oContext);
}

ExecutionContextLifetime::~ExecutionContextLifetime()
{
    // Runs during exception unwinding too, so a report of what was active at a throw has to be
    // made before the scopes unwind.
    m_poStack->PopContext(m_oContext);
}

void ExecutionContextLifetime::Dump(bool) const {}

void ConstraintExecutionContextStack::PushContext(ContextPtr context)
{
    m_voContexts.push_back(context);
}

void ConstraintExecutionContextStack::PopContext(ContextPtr)
{
    // Removes the newest entry whatever was passed, as in the general stack.
    if (!m_voContexts.empty())
        m_voContexts.pop_back();
}

CVString ConstraintExecutionContextStack::GetMultiLineDisplayString(bool withMessages) const
{
    return Report(L"Constraint Execution context", m_voContexts, withMessages);
}

CVString ConstraintExecutionContextStack::GetMostRecentContextDisplayString(bool withMessage) const
{
    return MostRecent(m_voContexts, withMessage);
}

int ConstraintExecutionContextStack::GetMostRecentContext() const
{
    // Looks at the top entry alone: a null context there gives CECIE_NOT_SPECIFIED even if outer
    // ones have identifiers.
    return m_voContexts.empty() || !m_voContexts.back().Get() ? CECIE_NOT_SPECIFIED : m_voContexts.back()->GetContext();
}

CVString ConstraintExecutionContextStack::GetStackString() const
{
    // Each context is asked about its own identifier, with the prefix, so blank messages are left
    // out.
    const auto describe = [](const auto& context) { return context.GetContextAndMessage(context.GetContext(), true); };
    // The lines start at four tabs plus the growing blanks. The text opens with a line break and
    // ends in three tabs, which are present even for an empty stack.
    return L"\r\n" + IndentedLines(m_voContexts, L"\t\t\t\t", describe) + L"\t\t\t";
}

void ConstraintExecutionContextStack::Dump(bool) const {}

void ConstraintExecutionContextStack::Dump(const CVString&, const CVString&, bool, unsigned long long) const {}

ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(
    std::unique_ptr<ConstraintExecutionContextBase> context)
    : ConstraintExecutionContextLifetime(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack(),
                                         std::move(context))
{
}

ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(
    ConstraintExecutionContextStack& stack, std::unique_ptr<ConstraintExecutionContextBase> context)
    : m_poStack(&stack), m_oContext(context.release(), true)
{
    // A null context takes its place here as well, to keep pushes and pops paired.
    m_poStack->PushContext(m_oContext);
}

ConstraintExecutionContextLifetime::~ConstraintExecutionContextLifetime()
{
    m_poStack->PopContext(m_oContext);
}

void ConstraintExecutionContextLifetime::Dump(bool) const {}
