/*
 * Implements both context families on top of one shared record, which compares and formats the
 * fields. Each family has a table of identifiers and names, and a map filled from it on demand
 * that turns an identifier into text. For a dump, the context looks up its name without the prefix
 * and hands it to the record, which appends the message and the location. The families differ in
 * their tables and locks, and the constraint family can also join a name and a message as a
 * comment.
 */
#include "utilities/utilitiesdll/foundation/ExecutionContext.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <map>
#include <span>

namespace
{

struct IdRecord
{
    const wchar_t* name;
    int id;
};

// Makes one table row from an enumerator. The empty wide literal joins with the stringised name to
// make it wide, and the trailing comma lets the identifier lists expand into consecutive rows.
#define Q4UTIL_RECORD(name) {L"" #name, name},
constexpr IdRecord ExecutionContextIdTable[] = {Q4UTIL_RECORD(ECIE_NOT_SPECIFIED)
                                                    Q4UTIL_EXECUTION_CONTEXT_IDS(Q4UTIL_RECORD)};
constexpr IdRecord ConstraintExecutionContextIdTable[] = {Q4UTIL_RECORD(CECIE_NOT_SPECIFIED)
                                                              Q4UTIL_CONSTRAINT_EXECUTION_CONTEXT_IDS(Q4UTIL_RECORD)};

// The names of one family as strings that can be shared, made on the first lookup.
class NameMap
{
public:
    // Keeps a view of the table and a reference to the lock, so both must outlive the map. The two
    // maps in this file use static objects for them.
    NameMap(std::span<const IdRecord> table, CriticalResource& resource) : m_oTable(table), m_oResource(resource) {}

    CVString Find(int id, bool withPrefix)
    {
        // Held for the filling as well as the search, since the first lookups may come from
        // several threads at once.
        const OwnedCriticalResource lock(m_oResource);
        // Starts at the row after those already stored. The first call therefore walks the whole
        // table, and later ones find nothing left when the identifiers are distinct. If an
        // insertion throws, the next lookup resumes at the row that failed.
        for (const IdRecord& missing : m_oTable.subspan(m_oNames.size()))
            m_oNames.emplace(missing.id, missing.name);

        const auto found = m_oNames.find(id);
        if (found == m_oNames.end())
            return {};
        const CVString& name = found->second;
        // Cuts after the first underscore: in "ECIE_NOT_SPECIFIED" it is at index 4, so the text
        // from index 5, "NOT_SPECIFIED", is returned.
        return withPrefix ? name : name.Mid(name.Find(L'_') + 1);
    }

private:
    std::span<const IdRecord> m_oTable;
    CriticalResource& m_oResource;
    std::map<int, CVString> m_oNames;
};

} // namespace

bool ExecutionContextRecord::operator<(const ExecutionContextRecord& other) const
{
    // Function, message and the location flag take no part in the order, though equality compares
    // them. Two records can thus be unequal while neither is less, and an ordered set using this
    // order would keep just one of them.
    if (m_nId != other.m_nId)
        return m_nId < other.m_nId;
    if (m_csFile != other.m_csFile)
        return m_csFile < other.m_csFile;
    // Compared as unsigned, the type in which the line is handed out, so a negative line would
    // sort after the others.
    return static_cast<unsigned int>(m_nLine) < static_cast<unsigned int>(other.m_nLine);
}

CVString ExecutionContextRecord::Location() const
{
    const CVString place = VorlaUtilities::SafeFormatString(L"%s line %ld", m_csFunction.GetLpcwstr(), m_nLine);
    return m_csFunction.Find(L"::") >= 0 ? place : m_csFile + L", " + place;
}

CVString ExecutionContextRecord::Describe(const CVString& name, bool withMessage) const
{
    // Builds "name: message (location)". The message part is dropped when it is empty or not
    // wanted. When the location is embedded in the message, it is left out here even if the
    // message itself is not shown.
    CVString text = name;
    if (withMessage && !m_csMessage.IsEmpty())
        text += L": " + m_csMessage;
    if (!m_bLocationEmbeddedInMessage)
        text += L" (" + Location() + L')';
    return text;
}

// Guards the name map of this family alone; the constraint family has its own, so lookups in one
// do not wait for the other. It must be constructed before the first name lookup, which locks it.
CriticalResource ExecutionContextBase::m_soStringMapResource(L"ExecutionContextIdStringMapResource");

ExecutionContextBase::ExecutionContextBase(int id, const CVString& file, const CVString& function, int line,
                                           bool locationEmbeddedInMessage, const CVString& message)
    : m_oRecord{id, file, function, line, locationEmbeddedInMessage, message}
{
}

ExecutionContextBase::~ExecutionContextBase() = default;

CVString ExecutionContextBase::GetDebugDisplayString(int id, bool withPrefix, bool)
{
    // The language makes the construction of a local static thread-safe, but not its later use;
    // that is what the resource passed in is for.
    static NameMap s_oNames(ExecutionContextIdTable, m_soStringMapResource);
    return s_oNames.Find(id, withPrefix);
}

CVString ExecutionContextBase::GetContextDebugDisplayString(bool withPrefix) const
{
    return GetDebugDisplayString(m_oRecord.m_nId, withPrefix);
}

CVString ExecutionContextBase::GetSingleLineLocationString() const
{
    return m_oRecord.Location();
}

bool ExecutionContextBase::operator==(const ExecutionContextBase& other) const
{
    return m_oRecord == other.m_oRecord;
}

bool ExecutionContextBase::operator<(const ExecutionContextBase& other) const
{
    return m_oRecord < other.m_oRecord;
}

bool ExecutionContextBase::AssertValidContextIdType(int id)
{
    // ECIE_NO_MORE_ENUMS is the end marker and not itself valid. The result is just returned;
    // nothing is raised for a bad identifier.
    return id >= ECIE_NOT_SPECIFIED && id < ECIE_NO_MORE_ENUMS;
}

std::unique_ptr<ExecutionContextBase> BasicExecutionContext::Clone() const
{
    // The copy constructor of the base is protected, so code that holds a base reference copies
    // through this method and gets the full derived object.
    return std::make_unique<BasicExecutionContext>(*this);
}

bool BasicExecutionContext::IsEqual(const ExecutionContextBase& other) const
{
    // The cast gives null for a context of another class, which then counts as unequal even if its
    // fields match.
    const auto* basic = dynamic_cast<const BasicExecutionContext*>(&other);
    return basic && *this == *basic;
}

bool BasicExecutionContext::LessThan(const ExecutionContextBase& other) const
{
    // Unlike IsEqual, this does not look at the class of the other context, so contexts of
    // different classes can be sorted together. The base operator is named because the one in this
    // class hides it and takes a BasicExecutionContext.
    return ExecutionContextBase::operator<(other);
}

CVString BasicExecutionContext::GetDumpDisplayString(bool withMessage) const
{
    return m_oRecord.Describe(GetContextDebugDisplayString(false), withMessage);
}

void BasicExecutionContext::Dump(bool) const {}

bool BasicExecutionContext::operator==(const BasicExecutionContext& other) const
{
    return ExecutionContextBase::operator==(other);
}

bool BasicExecutionContext::operator<(const BasicExecutionContext& other) const
{
    return ExecutionContextBase::operator<(other);
}

CriticalResource ConstraintExecutionContextBase::m_soStringMapResource(
    L"ConstraintExecutionContextIdStringMapResource");

ConstraintExecutionContextBase::ConstraintExecutionContextBase(int id, const CVString& file, const CVString& function,
                                                               int line, bool locationEmbeddedInMessage,
                                                               const CVString& message)
    : m_oRecord{id, file, function, line, locationEmbeddedInMessage, message}
{
}

ConstraintExecutionContextBase::ConstraintExecutionContextBase(int id, const CVString& message)
    : ConstraintExecutionContextBase(id, {}, {}, 0, false, message)
{
}

ConstraintExecutionContextBase::~ConstraintExecutionContextBase() = default;

CVString ConstraintExecutionContextBase::GetDebugDisplayString(int id, bool withPrefix, bool)
{
    // A separate map over the constraint table, filled in the same way under this family's own
    // resource.
    static NameMap s_oNames(ConstraintExecutionContextIdTable, m_soStringMapResource);
    return s_oNames.Find(id, withPrefix);
}

CVString ConstraintExecutionContextBase::GetContextDebugDisplayString(bool withPrefix) const
{
    return GetDebugDisplayString(m_oRecord.m_nId, withPrefix);
}

CVString ConstraintExecutionContextBase::GetSingleLineLocationString() const
{
    return m_oRecord.Location();
}

CVString ConstraintExecutionContextBase::GetContextAndMessage(int id, bool withPrefix, bool) const
{
    const CVString name = GetDebugDisplayString(id, withPrefix);
    // With the prefix, a message of blanks alone does not count as a comment; without it, any
    // non-empty message does. The message is this object's own, even when the identifier passed in
    // is a different one.
    const bool commented = withPrefix ? !GetMessageW().IsBlank() : HasMessage();
    // An unknown identifier has an empty name, which is returned alone so that a comment never
    // appears without one.
    return commented && !name.IsEmpty() ? name + L"::COMMENT:: " + GetMessageW() : name;
}

bool ConstraintExecutionContextBase::operator==(const ConstraintExecutionContextBase& other) const
{
    return m_oRecord == other.m_oRecord;
}

bool ConstraintExecutionContextBase::operator<(const ConstraintExecutionContextBase& other) const
{
    return m_oRecord < other.m_oRecord;
}

bool ConstraintExecutionContextBase::AssertValidContextIdType(int id)
{
    // The same half-open range as in the general family, with CECIE_NO_MORE_ENUMS as the excluded
    // end.
    return id >= CECIE_NOT_SPECIFIED && id < CECIE_NO_MORE_ENUMS;
}

std::unique_ptr<ConstraintExecutionContextBase> BasicConstraintExecutionContext::Clone() const
{
    return std::make_unique<BasicConstraintExecutionContext>(*this);
}

bool BasicConstraintExecutionContext::IsEqual(const ConstraintExecutionContextBase& other) const
{
    // As in BasicExecutionContext: another class gives null and so is unequal, whereas LessThan
    // compares the records whatever the class.
    const auto* basic = dynamic_cast<const BasicConstraintExecutionContext*>(&other);
    return basic && *this == *basic;
}

bool BasicConstraintExecutionContext::LessThan(const ConstraintExecutionContextBase& other) const
{
    return ConstraintExecutionContextBase::operator<(other);
}

CVString BasicConstraintExecutionContext::GetDumpDisplayString(bool withMessage) const
{
    return m_oRecord.Describe(GetContextDebugDisplayString(false), withMessage);
}

void BasicConstraintExecutionContext::Dump(bool) const {}

bool BasicConstraintExecutionContext::operator==(const BasicConstraintExecutionContext& other) const
{
    return ConstraintExecutionContextBase::operator==(other);
}

bool BasicConstraintExecutionContext::operator<(const BasicConstraintExecutionContext& other) const
{
    return ConstraintExecutionContextBase::operator<(other);
}
