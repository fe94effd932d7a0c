#pragma once

// An execution context says what the driver was doing: an identifier, the place in the code and an optional message.
// Exceptions print the contexts of the thread that raised them. There are two unrelated families with the same
// behaviour: general contexts, and constraint contexts for the steps that add and evaluate constraint sets.

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/ExecutionContextIds.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"

#include <memory>

// The fields of a context of either family.
struct ExecutionContextRecord
{
    bool operator==(const ExecutionContextRecord&) const = default;
    // By identifier, file and line only.
    bool operator<(const ExecutionContextRecord& other) const;
    CVString Location() const;
    CVString Describe(const CVString& name, bool withMessage) const;

    int m_nId;
    CVString m_csFile;
    CVString m_csFunction;
    int m_nLine;
    bool m_bLocationEmbeddedInMessage;
    CVString m_csMessage;
};

class Q4UTIL_API ExecutionContextBase
{
public:
    // With locationEmbeddedInMessage the message already says where, and displays leave the location out.
    ExecutionContextBase(int id, const CVString& file, const CVString& function, int line,
                         bool locationEmbeddedInMessage, const CVString& message);

    virtual ~ExecutionContextBase();
    virtual std::unique_ptr<ExecutionContextBase> Clone() const = 0;
    virtual bool IsEqual(const ExecutionContextBase& other) const = 0;
    // Orders by identifier, file and line.
    virtual bool LessThan(const ExecutionContextBase& other) const = 0;
    // The context's line in a stack report.
    virtual CVString GetDumpDisplayString(bool withMessage) const = 0;
    virtual void Dump(bool withMessage) const = 0;

    int GetExecutionContextIdType() const { return m_oRecord.m_nId; }
    const CVString& GetFileWhereConstructed() const { return m_oRecord.m_csFile; }
    const CVString& GetFunctionWhereConstructed() const { return m_oRecord.m_csFunction; }
    unsigned int GetLineNumWhereConstructed() const { return m_oRecord.m_nLine; }
    bool IsLocationEmbeddedInMsg() const { return m_oRecord.m_bLocationEmbeddedInMessage; }
    const CVString& GetMessageW() const { return m_oRecord.m_csMessage; }

    // The name of an identifier, with or without "ECIE_"; empty for an unknown one.
    static CVString GetDebugDisplayString(int id, bool withPrefix, bool unused = true);
    CVString GetContextDebugDisplayString(bool withPrefix) const;
    // The function and line, led by the file when the function is not a member of a class.
    CVString GetSingleLineLocationString() const;

protected:
    ExecutionContextBase(const ExecutionContextBase&) = default;
    ExecutionContextBase& operator=(const ExecutionContextBase&) = default;
    bool operator==(const ExecutionContextBase& other) const;
    bool operator<(const ExecutionContextBase& other) const;
    static bool AssertValidContextIdType(int id);

    ExecutionContextRecord m_oRecord;

private:
    static CriticalResource m_soStringMapResource;
};

class Q4UTIL_API BasicExecutionContext : public ExecutionContextBase
{
public:
    using ExecutionContextBase::ExecutionContextBase;

    std::unique_ptr<ExecutionContextBase> Clone() const override;
    bool IsEqual(const ExecutionContextBase& other) const override;
    bool LessThan(const ExecutionContextBase& other) const override;
    CVString GetDumpDisplayString(bool withMessage) const override;
    void Dump(bool withMessage) const override;

    bool operator==(const BasicExecutionContext& other) const;
    bool operator<(const BasicExecutionContext& other) const;
};

// As ExecutionContextBase, with the "CECIE_" identifiers.
class Q4UTIL_API ConstraintExecutionContextBase
{
public:
    ConstraintExecutionContextBase(int id, const CVString& file, const CVString& function, int line,
                                   bool locationEmbeddedInMessage, const CVString& message);
    // A context without a location.
    ConstraintExecutionContextBase(int id, const CVString& message);

    virtual ~ConstraintExecutionContextBase();
    virtual std::unique_ptr<ConstraintExecutionContextBase> Clone() const = 0;
    virtual bool IsEqual(const ConstraintExecutionContextBase& other) const = 0;
    virtual bool LessThan(const ConstraintExecutionContextBase& other) const = 0;
    virtual CVString GetDumpDisplayString(bool withMessage) const = 0;
    virtual void Dump(bool withMessage) const = 0;

    int GetConstraintExecutionContextIdType() const { return m_oRecord.m_nId; }
    int GetContext() const { return m_oRecord.m_nId; }
    const CVString& GetFileWhereConstructed() const { return m_oRecord.m_csFile; }
    const CVString& GetFunctionWhereConstructed() const { return m_oRecord.m_csFunction; }
    unsigned int GetLineNumWhereConstructed() const { return m_oRecord.m_nLine; }
    bool IsLocationEmbeddedInMsg() const { return m_oRecord.m_bLocationEmbeddedInMessage; }
    bool HasMessage() const { return !m_oRecord.m_csMessage.IsEmpty(); }
    const CVString& GetMessageW() const { return m_oRecord.m_csMessage; }

    static CVString GetDebugDisplayString(int id, bool withPrefix, bool unused = true);
    CVString GetContextDebugDisplayString(bool withPrefix) const;
    CVString GetSingleLineLocationString() const;
    // The name of the identifier with this context's message as a comment; empty for an unknown identifier.
    CVString GetContextAndMessage(int id, bool withPrefix, bool unused = true) const;

protected:
    ConstraintExecutionContextBase(const ConstraintExecutionContextBase&) = default;
    ConstraintExecutionContextBase& operator=(const ConstraintExecutionContextBase&) = default;
    bool operator==(const ConstraintExecutionContextBase& other) const;
    bool operator<(const ConstraintExecutionContextBase& other) const;
    static bool AssertValidContextIdType(int id);

    ExecutionContextRecord m_oRecord;

private:
    static CriticalResource m_soStringMapResource;
};

class Q4UTIL_API BasicConstraintExecutionContext : public ConstraintExecutionContextBase
{
public:
    using ConstraintExecutionContextBase::ConstraintExecutionContextBase;

    std::unique_ptr<ConstraintExecutionContextBase> Clone() const override;
    bool IsEqual(const ConstraintExecutionContextBase& other) const override;
    bool LessThan(const ConstraintExecutionContextBase& other) const override;
    CVString GetDumpDisplayString(bool withMessage) const override;
    void Dump(bool withMessage) const override;

    bool operator==(const BasicConstraintExecutionContext& other) const;
    bool operator<(const BasicConstraintExecutionContext& other) const;
};

using ExecutionContextBaseCompare = SharedPtrVirtualCompare<ExecutionContextBase>;
using ConstraintExecutionContextBaseCompare = SharedPtrVirtualCompare<ConstraintExecutionContextBase>;
