#include "utilities/utilitiesdll/storage/UTF8Ini.h"

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <windows.h>

namespace
{

constexpr unsigned long kulWholeText = static_cast<unsigned long>(-1);
// A section's entries leave the last unit of the buffer free, the list of names the last two.
constexpr unsigned long kulSectionReserve = 1;
constexpr unsigned long kulNamesReserve = 2;

// The text with its terminator, or nothing when it has no UTF-8 form.
std::vector<char> InUtf8(const wchar_t* text)
{
    const ByteBuffer bytes = VorlaUtilities::UTF8_Encode(text, kulWholeText);
    return {bytes.begin(), bytes.end()};
}

std::vector<char> InAnsi(const wchar_t* text)
{
    return CVString(text).GetAsMultiByte(CP_ACP);
}

bool Converts(const wchar_t* text)
{
    return !VorlaUtilities::UTF8_Encode(text, kulWholeText).empty();
}

// Copies the list of UTF-8 entries in the first count bytes of list into out as UTF-16, with room for capacity units,
// and closes it.
void CopyList(const std::vector<char>& list, unsigned long count, wchar_t* out, unsigned long capacity)
{
    unsigned long written = 0;
    for (unsigned long walked = 0; walked < count && written < capacity;)
    {
        const char* entry = list.data() + walked;
        const size_t length = strnlen(entry, count - walked);
        const bool terminated = walked + length < count;
        const ByteBuffer units = VorlaUtilities::UTF8_Decode(entry, static_cast<unsigned long>(length + terminated));
        const auto copied =
            std::min<unsigned long>(static_cast<unsigned long>(units.size() / sizeof(wchar_t)), capacity - written);
        if (copied == 0)
            break;
        std::memcpy(out + written, units.data(), copied * sizeof(wchar_t));
        written += copied;
        walked += static_cast<unsigned long>(length + terminated);
    }
    out[written] = L'\0';
}

template <class Read>
unsigned long ReadList(wchar_t* out, unsigned long size, unsigned long reserve, Read&& read)
{
    out[0] = L'\0';
    if (size > 1)
        out[1] = L'\0';
    std::vector<char> list(2 * static_cast<size_t>(size), '\0');
    const unsigned long count = read(list.data(), size);
    if (count == 0 || list[0] == '\0')
        return count;
    CopyList(list, std::min<unsigned long>(count, size), out, size > reserve ? size - reserve : 0);
    return count;
}

} // namespace

UTF8Ini::~UTF8Ini() = default;

unsigned UTF8Ini::GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int defaultValue,
                                        const wchar_t* file) const
{
    if (!section || !key || !file || !Converts(section) || !Converts(key))
        return static_cast<unsigned>(defaultValue);
    return ::GetPrivateProfileIntW(section, key, defaultValue, file);
}

int UTF8Ini::GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                      wchar_t* out, unsigned long size, const wchar_t* file) const
{
    if (!section || !key || !out || !file || size == 0)
        return 0;
    out[0] = L'\0';
    return static_cast<int>(
        ::GetPrivateProfileStringW(section, key, defaultValue ? defaultValue : L"", out, size, file));
}

bool UTF8Ini::GetPrivateProfileStructW(const wchar_t* section, const wchar_t* key, void* out, unsigned size,
                                       const wchar_t* file) const
{
    if (!section || !key || !out || !file || size == 0)
        return false;
    std::memset(out, 0, std::min<unsigned>(size, sizeof(wchar_t)));
    return ::GetPrivateProfileStructW(section, key, out, size, file) == TRUE;
}

unsigned long UTF8Ini::GetPrivateProfileSectionW(const wchar_t* section, wchar_t* out, unsigned long size,
                                                 const wchar_t* file) const
{
    if (!section || !out || !file || size == 0)
        return 0;
    out[0] = L'\0';
    const std::vector<char> name = InUtf8(section);
    if (name.empty())
        return 0;
    const std::vector<char> path = InAnsi(file);
    return ReadList(out, size, kulSectionReserve, [&](char* list, unsigned long room) {
        return ::GetPrivateProfileSectionA(name.data(), list, room, path.data());
    });
}

unsigned long UTF8Ini::GetPrivateProfileSectionNamesW(wchar_t* out, unsigned long size, const wchar_t* file) const
{
    if (!out || !file || size == 0)
        return 0;
    const std::vector<char> path = InAnsi(file);
    return ReadList(out, size, kulNamesReserve, [&](char* list, unsigned long room) {
        return ::GetPrivateProfileSectionNamesA(list, room, path.data());
    });
}

bool UTF8Ini::WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                         const wchar_t* file) const
{
    if (!section || !file)
        return false;
    return ::WritePrivateProfileStringW(section, key, value, file) == TRUE;
}

bool UTF8Ini::WritePrivateProfileInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file) const
{
    return WritePrivateProfileStringW(section, key, CVString::FormatString(L"%d", value), file);
}

bool UTF8Ini::WritePrivateProfileStructW(const wchar_t* section, const wchar_t* key, void* data, unsigned size,
                                         const wchar_t* file) const
{
    if (!section || !key || !data || !file || size == 0)
        return false;
    return ::WritePrivateProfileStructW(section, key, data, size, file) == TRUE;
}

bool UTF8Ini::WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* text, const wchar_t* file) const
{
    if (!section || !file)
        return false;
    const std::vector<char> name = InUtf8(section);
    if (name.empty())
        return false;
    // The platform reads a list up to its double NUL.
    std::vector<char> entry = text ? InUtf8(text) : std::vector<char>();
    if (text && entry.empty())
        return false;
    if (text)
        entry.push_back('\0');
    return ::WritePrivateProfileSectionA(name.data(), text ? entry.data() : nullptr, InAnsi(file).data()) == TRUE;
}
