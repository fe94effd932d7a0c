#pragma once

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <algorithm>
#include <memory>
#include <span>

// What the classes of the attribute encoding share.
namespace attributebytes
{

// One row of a family's table of type codes. Create is null for a code without a class.
template <class Family>
struct TypeRow
{
    int code;
    const wchar_t* name;
    std::unique_ptr<Family> (*create)();
};

template <class Family, class Member>
constexpr TypeRow<Family> RowOf(const wchar_t* name)
{
    return {Member::keType, name, []() -> std::unique_ptr<Family> { return std::make_unique<Member>(); }};
}

template <class Family>
const wchar_t* NameOfType(std::span<const TypeRow<Family>> table, int code)
{
    const auto row = std::ranges::find(table, code, &TypeRow<Family>::code);
    return row != table.end() ? row->name : L"UNKNOWN!";
}

template <class Family>
std::unique_ptr<Family> CreateOfType(std::span<const TypeRow<Family>> table, int code, const RaiseSite& site)
{
    const auto row = std::ranges::find(table, code, &TypeRow<Family>::code);
    if (row == table.end() || !row->create)
        Raise<ExceptionUnhandledSyntax>(site);
    return row->create();
}

// An identifier or a value as the class that the caller expects it to be.
template <class Wanted, class Given>
Wanted& CheckedCast(Given& object, const RaiseSite& site)
{
    auto* wanted = dynamic_cast<Wanted*>(&object);
    if (!wanted)
        Raise<ExceptionAttributeValueTypeMismatch>(site);
    return *wanted;
}

// Hands an object over to its owner, who may hold it already.
template <class Object>
void Adopt(std::unique_ptr<Object>& owner, std::unique_ptr<Object> object, const RaiseSite& site)
{
    if (!object)
        Raise<ExceptionInvalidArgument>(site);
    if (object == owner)
        static_cast<void>(owner.release());
    owner = std::move(object);
}

inline unsigned int CopyState(const ByteBuffer& state, unsigned char* destination, unsigned int capacity,
                              const RaiseSite& site)
{
    if (state.size() > capacity)
        Raise<ExceptionNotEnoughBytesForDesiredDataType>(site);
    std::ranges::copy(state, destination);
    return static_cast<unsigned int>(state.size());
}

// The state of a list or a table: a magic number, then its body.
inline ByteBuffer WithMagic(long magic, const ByteBuffer& body)
{
    ByteBuffer state = ByteBuffer::createFromLongValue(magic);
    state.append(body);
    return state;
}

// The walk over the body of such a state.
inline ByteBuffer::Walk AfterMagic(long magic, const ByteBuffer& state, const RaiseSite& site)
{
    ByteBuffer::Walk walk = state.StartWalk();
    if (ByteBuffer::WalkBufferToGetLong(walk.cursor, walk.remaining) != magic)
        Raise<ExceptionMissingOrBadAttributeBytesFormat>(site);
    return walk;
}

} // namespace attributebytes
