#include "utilities/debuggingandexceptions/RegistryMultiValueOperations.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/RegistryKey.h"

#include <cstring>
#include <memory>

bool RegistryDataMap::QueriedBytes(DWORD type, ByteBuffer& bytes) const
{
    if (m_poEntry->ve_type != type)
        return false;
    // The query packs the data of all values without alignment.
    const auto* data = reinterpret_cast<const unsigned char*>(m_poEntry->ve_valueptr);
    bytes.assign(data, data + (data ? m_poEntry->ve_valuelen : 0));
    return true;
}

void RegistryBoolDataMap::WriteValue(RegistryKey& key)
{
    key.SetBooleanValue(m_csValueName, *m_pbMember);
}

void RegistryBoolDataMap::ReadValue()
{
    if (ByteBuffer bytes; QueriedBytes(REG_BINARY, bytes))
        *m_pbMember = bytes.getAsBoolValue();
}

void RegistryLongDataMap::WriteValue(RegistryKey& key)
{
    key.SetLongValue(m_csValueName, *m_plMember);
}

void RegistryLongDataMap::ReadValue()
{
    if (ByteBuffer bytes; QueriedBytes(REG_DWORD, bytes))
        *m_plMember = bytes.getAsLongValue();
}

void RegistryLong64DataMap::WriteValue(RegistryKey& key)
{
    key.SetLong64Value(m_csValueName, *m_pllMember);
}

void RegistryLong64DataMap::ReadValue()
{
    if (ByteBuffer bytes; QueriedBytes(REG_QWORD, bytes))
        *m_pllMember = bytes.getAsLong64Value();
}

void RegistryStringDataMap::WriteValue(RegistryKey& key)
{
    key.SetStringValue(m_csValueName, *m_pcsMember);
}

void RegistryStringDataMap::ReadValue()
{
    ByteBuffer bytes;
    if (!QueriedBytes(REG_SZ, bytes))
        return;
    const size_t units = bytes.size() / sizeof(wchar_t);
    std::vector<wchar_t> text(units);
    if (units != 0)
        std::memcpy(text.data(), bytes.data(), units * sizeof(wchar_t));
    size_t length = 0;
    while (length < units && text[length] != L'\0')
        ++length;
    *m_pcsMember = CVString(text.data(), static_cast<int>(length));
}

RegistryMultiValueOperations::RegistryMultiValueOperations()
{
    m_voValueEntries.reserve(knMaxValues);
    m_vcsValueNames.reserve(knMaxValues);
    m_vpoBindings.reserve(knMaxValues);
}

RegistryMultiValueOperations::~RegistryMultiValueOperations()
{
    for (RegistryDataMap* binding : m_vpoBindings)
        delete binding;
}

VALENTW* RegistryMultiValueOperations::AddValueEntry(const CVString& name)
{
    // The bindings point at the entries, and the entries at the names: neither may ever move.
    if (m_voValueEntries.size() >= knMaxValues)
        Raise<ExceptionIndexOutOfBounds>(L"RegistryMultiValueOperations::AddValueEntry");
    m_vcsValueNames.push_back(name);
    VALENTW& entry = m_voValueEntries.emplace_back();
    entry.ve_valuename = m_vcsValueNames.back().GetLpwstrForReadingOnly();
    return &entry;
}

template <class Binding, class Member>
void RegistryMultiValueOperations::Bind(const CVString& name, Member* member)
{
    if (!member)
        return;
    VALENTW* entry = AddValueEntry(name);
    try
    {
        // Within the reserved room, so only the binding itself can fail to be made.
        m_vpoBindings.push_back(new Binding(name, entry, member));
    }
    catch (...)
    {
        m_voValueEntries.pop_back();
        m_vcsValueNames.pop_back();
        throw;
    }
}

void RegistryMultiValueOperations::AddBoolValue(const CVString& name, bool* member)
{
    Bind<RegistryBoolDataMap>(name, member);
}

void RegistryMultiValueOperations::AddLongValue(const CVString& name, long* member)
{
    Bind<RegistryLongDataMap>(name, member);
}

void RegistryMultiValueOperations::AddLong64Value(const CVString& name, long long* member)
{
    Bind<RegistryLong64DataMap>(name, member);
}

void RegistryMultiValueOperations::AddStringValue(const CVString& name, CVString* member)
{
    Bind<RegistryStringDataMap>(name, member);
}

bool RegistryMultiValueOperations::QueryValues(const RegistryKey& key, bool throwOnFailure)
{
    if (m_vpoBindings.empty())
        return true;
    if (!key.QueryMultipleValues(m_voValueEntries, m_oQueryBuffer, throwOnFailure))
        return false;
    for (RegistryDataMap* binding : m_vpoBindings)
        binding->ReadValue();
    return true;
}

void RegistryMultiValueOperations::WriteValues(RegistryKey& key)
{
    for (RegistryDataMap* binding : m_vpoBindings)
        binding->WriteValue(key);
}

void RegistryMultiValueOperations::WriteMissingValues(RegistryKey& key)
{
    for (RegistryDataMap* binding : m_vpoBindings)
    {
        if (!key.DoesValueExist(binding->GetValueName()))
            binding->WriteValue(key);
    }
}
