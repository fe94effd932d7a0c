#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <cwchar>
#include <optional>
#include <utility>
#include <windows.h>

namespace win32
{

// The text at the start of a block of bytes, up to its terminator or, lacking one, the block's last whole unit.
inline CVString BoundedText(const void* bytes, size_t size)
{
    const auto* text = static_cast<const wchar_t*>(bytes);
    return size < sizeof(wchar_t) ? CVString()
                                  : CVString(text, static_cast<int>(wcsnlen(text, size / sizeof(wchar_t))));
}

// The text of a fixed-size field of a system record, which need not be terminated.
template <size_t Units>
CVString BoundedText(const wchar_t (&field)[Units])
{
    return BoundedText(field, sizeof(field));
}

// The texts of a list that an empty text ends or, lacking one, the block's last whole unit.
inline std::vector<CVString> BoundedTextList(const void* bytes, size_t size)
{
    std::vector<CVString> texts;
    for (size_t offset = 0; offset < size; offset += (texts.back().GetLength() + 1) * sizeof(wchar_t))
    {
        const CVString text = BoundedText(static_cast<const BYTE*>(bytes) + offset, size - offset);
        if (text.IsEmpty())
            break;
        texts.push_back(text);
    }
    return texts;
}

// What a system call wrote. Records often point into their own block, so it moves but is never copied.
class Fetched
{
public:
    explicit Fetched(ByteBuffer bytes) : m_oBytes(std::move(bytes)) {}
    Fetched(Fetched&&) = default;
    Fetched& operator=(Fetched&&) = default;

    ByteBuffer& Bytes() { return m_oBytes; }
    const ByteBuffer& Bytes() const { return m_oBytes; }
    CVString AsText() const { return BoundedText(m_oBytes.data(), m_oBytes.size()); }

    // The first record; null when the block is too short for one.
    template <class Record>
    const Record* As() const
    {
        return m_oBytes.size() < sizeof(Record) ? nullptr : reinterpret_cast<const Record*>(m_oBytes.data());
    }

    template <class Record>
    Record* As()
    {
        return const_cast<Record*>(std::as_const(*this).As<Record>());
    }

private:
    ByteBuffer m_oBytes;
};

inline constexpr int knDefaultFetchAttempts = 16;
// For a call whose answer is not expected to change between the two.
inline constexpr int knSizeQueryAndOneRead = 2;

// Asks a call for the size of its answer, then for the answer, and again for as long as the size grows.
//
// The call has the form bool(BYTE* data, DWORD size, DWORD* needed), with sizes in bytes; data is null at first.
// The result is empty, with the call's last error, when it fails without asking for more room or the attempts run out.
template <class Call>
std::optional<Fetched> FetchGrowing(Call&& call, int attempts = knDefaultFetchAttempts)
{
    ByteBuffer bytes;
    for (;;)
    {
        const auto size = static_cast<DWORD>(bytes.size());
        DWORD needed = 0;
        if (call(size ? bytes.data() : nullptr, size, &needed))
        {
            if (needed != 0 && needed < size)
                bytes.resize(needed);
            if (needed <= size)
                return Fetched(std::move(bytes));
        }
        if (needed <= size || --attempts <= 0)
            return std::nullopt;
        bytes.assign(needed, 0);
    }
}

// The same for a call that returns the length of its text or, when that does not fit, the room it needs, as
// GetCurrentDirectoryW and GetFullPathNameW do: DWORD(wchar_t* text, DWORD units). Empty when the call returns 0.
template <class Call>
std::optional<CVString> FetchText(Call&& call)
{
    const auto text = FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        const DWORD room = size / sizeof(wchar_t);
        const DWORD units = call(reinterpret_cast<wchar_t*>(data), room);
        *needed = units * sizeof(wchar_t);
        return units != 0 && units < room;
    });
    return text ? std::optional(text->AsText()) : std::nullopt;
}

} // namespace win32
