#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ExecutionContext.h"

#include <memory>
#include <vector>

// The contexts that a thread is in, outermost first. A copy shares the contexts and keeps them alive; a stack and its
// copies are used by one thread at a time.
class Q4UTIL_API ExecutionContextStack
{
public:
    using ContextPtr = SharedPtr<ExecutionContextBase, ExecutionContextBaseCompare>;

    void PushContext(ContextPtr context);
    // Removes the innermost context, if there is one, whichever the argument names.
    void PopContext(ContextPtr context);

    // A header naming the calling thread and the depth, then one indented line for each context.
    CVString GetMultiLineDisplayString(bool withMessages) const;
    CVString GetMostRecentContextDisplayString(bool withMessage) const;

    // Diagnostic hooks; they do nothing.
    void Dump(bool withMessages) const;
    void Dump(const CVString& title, const CVString& prefix, bool withMessages, unsigned long long categories) const;

private:
    std::vector<ContextPtr> m_voContexts;
};

// Keeps a context on a stack, by default the calling thread's, for the length of a scope.
class Q4UTIL_API ExecutionContextLifetime
{
public:
    explicit ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context);
    ExecutionContextLifetime(ExecutionContextStack& stack, std::unique_ptr<ExecutionContextBase> context);
    ExecutionContextLifetime(const ExecutionContextLifetime&) = delete;
    ExecutionContextLifetime& operator=(const ExecutionContextLifetime&) = delete;
    ~ExecutionContextLifetime();

    void Dump(bool withMessage) const;

private:
    ExecutionContextStack* m_poStack;
    ExecutionContextStack::ContextPtr m_oContext;
};

// As ExecutionContextStack, for constraint contexts.
class Q4UTIL_API ConstraintExecutionContextStack
{
public:
    using ContextPtr = SharedPtr<ConstraintExecutionContextBase, ConstraintExecutionContextBaseCompare>;

    void PushContext(ContextPtr context);
    void PopContext(ContextPtr context);

    CVString GetMultiLineDisplayString(bool withMessages) const;
    CVString GetMostRecentContextDisplayString(bool withMessage) const;
    // The innermost identifier; CECIE_NOT_SPECIFIED for an empty stack.
    int GetMostRecentContext() const;
    // The names and comments of the contexts, indented to stand inside a constraint's own report.
    CVString GetStackString() const;

    void Dump(bool withMessages) const;
    void Dump(const CVString& title, const CVString& prefix, bool withMessages, unsigned long long categories) const;

private:
    std::vector<ContextPtr> m_voContexts;
};

// As ExecutionContextLifetime, for constraint contexts.
class Q4UTIL_API ConstraintExecutionContextLifetime
{
public:
    explicit ConstraintExecutionContextLifetime(std::unique_ptr<ConstraintExecutionContextBase> context);
    ConstraintExecutionContextLifetime(ConstraintExecutionContextStack& stack,
                                       std::unique_ptr<ConstraintExecutionContextBase> context);
    ConstraintExecutionContextLifetime(const ConstraintExecutionContextLifetime&) = delete;
    ConstraintExecutionContextLifetime& operator=(const ConstraintExecutionContextLifetime&) = delete;
    ~ConstraintExecutionContextLifetime();

    void Dump(bool withMessage) const;

private:
    ConstraintExecutionContextStack* m_poStack;
    ConstraintExecutionContextStack::ContextPtr m_oContext;
};
