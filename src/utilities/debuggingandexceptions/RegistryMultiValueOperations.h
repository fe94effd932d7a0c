#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>
#include <windows.h>

class RegistryKey;

// One registry value bound to a member of its owner. The member is not owned. After a query, ReadValue converts the
// queried data when the value has the binding's type and leaves the member alone otherwise.
class Q4UTIL_API RegistryDataMap
{
public:
    RegistryDataMap(const CVString& name, VALENTW* entry) : m_csValueName(name), m_poEntry(entry) {}
    RegistryDataMap(const RegistryDataMap&) = delete;
    RegistryDataMap& operator=(const RegistryDataMap&) = delete;
    virtual ~RegistryDataMap() = default;

    // Writes the member under the value name. Throws ExceptionRegistryRequest.
    virtual void WriteValue(RegistryKey& key) = 0;
    // Throws ExceptionNotEnoughBytesForDesiredDataType when the value has the right type but too few bytes.
    virtual void ReadValue() = 0;
    virtual void Dump() {}

    const CVString& GetValueName() const { return m_csValueName; }

protected:
    // The queried bytes of the value when it has this type; false otherwise.
    bool QueriedBytes(DWORD type, ByteBuffer& bytes) const;

    CVString m_csValueName;
    VALENTW* m_poEntry;
};

// REG_BINARY; the first byte is not zero.
class Q4UTIL_API RegistryBoolDataMap : public RegistryDataMap
{
public:
    RegistryBoolDataMap(const CVString& name, VALENTW* entry, bool* member)
        : RegistryDataMap(name, entry), m_pbMember(member)
    {
    }
    void WriteValue(RegistryKey& key) override;
    void ReadValue() override;

private:
    bool* m_pbMember;
};

// REG_DWORD.
class Q4UTIL_API RegistryLongDataMap : public RegistryDataMap
{
public:
    RegistryLongDataMap(const CVString& name, VALENTW* entry, long* member)
        : RegistryDataMap(name, entry), m_plMember(member)
    {
    }
    void WriteValue(RegistryKey& key) override;
    void ReadValue() override;

private:
    long* m_plMember;
};

// REG_QWORD.
class Q4UTIL_API RegistryLong64DataMap : public RegistryDataMap
{
public:
    RegistryLong64DataMap(const CVString& name, VALENTW* entry, long long* member)
        : RegistryDataMap(name, entry), m_pllMember(member)
    {
    }
    void WriteValue(RegistryKey& key) override;
    void ReadValue() override;

private:
    long long* m_pllMember;
};

// REG_SZ; the text up to its first zero unit, within the data. A trailing odd byte is not part of the text.
class Q4UTIL_API RegistryStringDataMap : public RegistryDataMap
{
public:
    RegistryStringDataMap(const CVString& name, VALENTW* entry, CVString* member)
        : RegistryDataMap(name, entry), m_pcsMember(member)
    {
    }
    void WriteValue(RegistryKey& key) override;
    void ReadValue() override;

private:
    CVString* m_pcsMember;
};

// Binds members to the values of one registry key, reads them all with one query and writes them back. At most
// knMaxValues values can be bound. The owner serialises every use.
class Q4UTIL_API RegistryMultiValueOperations
{
public:
    static constexpr size_t knMaxValues = 100;

    RegistryMultiValueOperations();
    RegistryMultiValueOperations(const RegistryMultiValueOperations&) = delete;
    RegistryMultiValueOperations& operator=(const RegistryMultiValueOperations&) = delete;
    ~RegistryMultiValueOperations();

    virtual void Dump() {}

    // A null member binds nothing. A value beyond the limit throws ExceptionIndexOutOfBounds and binds nothing.
    void AddBoolValue(const CVString& name, bool* member);
    void AddLongValue(const CVString& name, long* member);
    void AddLong64Value(const CVString& name, long long* member);
    void AddStringValue(const CVString& name, CVString* member);

    // Appends the name and a zeroed entry that points at its characters, as every Add does before it binds. Throws
    // ExceptionIndexOutOfBounds beyond the limit.
    VALENTW* AddValueEntry(const CVString& name);

    bool HasBindings() const { return !m_vpoBindings.empty(); }

    // One query of every bound value; when it succeeds, each binding reads its value, in order of binding. A value
    // that is missing fails the whole query and leaves every member alone. With nothing bound, true. Throws
    // ExceptionRegistryRequest as RegistryKey::QueryMultipleValues does, and ExceptionNotEnoughBytesForDesiredDataType.
    bool QueryValues(const RegistryKey& key, bool throwOnFailure);
    // Every bound value, in order of binding. Throws ExceptionRegistryRequest.
    void WriteValues(RegistryKey& key);
    // The bound values that the key does not hold yet.
    void WriteMissingValues(RegistryKey& key);

private:
    template <class Binding, class Member>
    void Bind(const CVString& name, Member* member);

    ByteBuffer m_oQueryBuffer;
    std::vector<CVString> m_vcsValueNames;
    std::vector<VALENTW> m_voValueEntries;
    std::vector<RegistryDataMap*> m_vpoBindings;
};
