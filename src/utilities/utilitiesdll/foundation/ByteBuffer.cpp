#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

namespace
{

static_assert(std::endian::native == std::endian::little, "values are stored as they lie in memory");

// Users quote these places in their reports, so they do not follow the source.
constexpr char kszFile[] = "bytebuffer";
constexpr RaiseSite koLongSite{L"ByteBuffer::WalkBufferToGetLong", kszFile, 668};
constexpr RaiseSite koLong64Site{L"ByteBuffer::WalkBufferToGetLong64", kszFile, 700};
constexpr RaiseSite koIntSite{L"ByteBuffer::WalkBufferToGetInt", kszFile, 729};
constexpr RaiseSite koShortSite{L"ByteBuffer::WalkBufferToGetShort", kszFile, 756};
constexpr RaiseSite koWordSite{L"ByteBuffer::WalkBufferToGetWord", kszFile, 783};
constexpr RaiseSite koByteSite{L"ByteBuffer::WalkBufferToGetByte", kszFile, 810};
constexpr RaiseSite koCountedStringSite{L"ByteBuffer::WalkBufferToGetCountedString", kszFile, 850};
constexpr RaiseSite koCountedBytesSite{L"ByteBuffer::WalkBufferToGetCountedBytes", kszFile, 878};
constexpr RaiseSite koTime64Site{L"ByteBuffer::WalkBufferToGetTime64", kszFile, 906};

constexpr int knNibbleBits = 4;
constexpr unsigned char kbyNibbleMask = 0x0F;

// Passes over count bytes and returns where they start. A negative count never fits.
const unsigned char* Take(unsigned char*& cursor, unsigned int& remaining, long long count, const RaiseSite& site)
{
    if (count < 0 || count > remaining)
        Raise<ExceptionNotEnoughBytesForDesiredDataType>(site);
    remaining -= static_cast<unsigned int>(count);
    return std::exchange(cursor, cursor + count);
}

template <class Value>
Value Read(unsigned char*& cursor, unsigned int& remaining, const RaiseSite& site)
{
    Value value;
    std::memcpy(&value, Take(cursor, remaining, sizeof(value), site), sizeof(value));
    return value;
}

template <class Value>
ByteBuffer Written(Value value)
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(&value), sizeof(value));
}

template <class Reader>
auto ReadFirst(const ByteBuffer& buffer, Reader reader)
{
    auto [cursor, remaining] = buffer.StartWalk();
    return reader(cursor, remaining);
}

// The bytes need not be aligned.
CVString TextOf(const unsigned char* bytes, int units)
{
    CVString text;
    std::copy_n(bytes, units * sizeof(wchar_t), reinterpret_cast<unsigned char*>(text.GetBufferSetLength(units)));
    return text;
}

bool LiesInside(const ByteBuffer& buffer, const unsigned char* bytes)
{
    return std::less_equal()(buffer.data(), bytes) && std::less()(bytes, buffer.data() + buffer.size());
}

} // namespace

ByteBuffer::ByteBuffer(const unsigned char* bytes, unsigned long count) : vector(bytes, bytes + count) {}

ByteBuffer::ByteBuffer(const_iterator first, const_iterator last) : vector(first, last) {}

ByteBuffer::ByteBuffer(const CVString& text)
{
    append(text);
}

ByteBuffer& ByteBuffer::setWithLpbyte(const unsigned char* bytes, unsigned long count)
{
    if (LiesInside(*this, bytes))
        return *this = ByteBuffer(bytes, count);
    assign(bytes, bytes + count);
    return *this;
}

ByteBuffer ByteBuffer::createFromLongValue(long value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromIntValue(int value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromLong64Value(long long value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromTime64Value(const long long& secondsSince1970)
{
    return Written(secondsSince1970);
}

ByteBuffer ByteBuffer::createFromShortValue(short value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromWordValue(unsigned short value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromByteValue(unsigned char value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createFromBoolValue(bool value)
{
    return Written(value);
}

ByteBuffer ByteBuffer::createCountedStringFormatFromString(const CVString& text)
{
    if (text.GetLength() > SHRT_MAX)
        Raise<ExceptionInvalidArgument>(L"ByteBuffer::createCountedStringFormatFromString");
    ByteBuffer counted = createFromShortValue(static_cast<short>(text.GetLength()));
    counted.append(text);
    return counted;
}

ByteBuffer ByteBuffer::createCountedBytesFormat(const ByteBuffer& bytes)
{
    ByteBuffer counted = createFromLongValue(static_cast<long>(bytes.size()));
    counted.append(bytes);
    return counted;
}

ByteBuffer ByteBuffer::createFromHexBinaryString(const CVString& text)
{
    ByteBuffer bytes;
    ConvertHexBinaryStringToByteBuffer(text, bytes);
    return bytes;
}

long ByteBuffer::getAsLongValue() const
{
    return ReadFirst(*this, WalkBufferToGetLong);
}

int ByteBuffer::getAsIntValue() const
{
    return ReadFirst(*this, WalkBufferToGetInt);
}

long long ByteBuffer::getAsLong64Value() const
{
    return ReadFirst(*this, WalkBufferToGetLong64);
}

long long ByteBuffer::getAsTime64Value() const
{
    return ReadFirst(*this, WalkBufferToGetTime64);
}

short ByteBuffer::getAsShortValue() const
{
    return ReadFirst(*this, WalkBufferToGetShort);
}

unsigned short ByteBuffer::getAsWordValue() const
{
    return ReadFirst(*this, WalkBufferToGetWord);
}

unsigned char ByteBuffer::getAsByteValue() const
{
    return ReadFirst(*this, WalkBufferToGetByte);
}

bool ByteBuffer::getAsBoolValue() const
{
    return ReadFirst(*this, WalkBufferToGetBool);
}

CVString ByteBuffer::getAsStringValueFromCountedStringFormat() const
{
    return ReadFirst(*this, WalkBufferToGetCountedString);
}

CVString ByteBuffer::getAsStringValue() const
{
    CVString text = TextOf(data(), static_cast<int>(size() / sizeof(wchar_t)));
    if (!text.IsEmpty() && text[text.GetLength() - 1] == 0)
        text.ReleaseBuffer(text.GetLength() - 1);
    return text;
}

CVString ByteBuffer::getAsStringValueFromAnsiBuffer() const
{
    return CVString(reinterpret_cast<const char*>(data()), static_cast<int>(size()));
}

ByteBuffer& ByteBuffer::appendLpbyte(const unsigned char* bytes, unsigned long count)
{
    if (LiesInside(*this, bytes))
        return append(ByteBuffer(bytes, count));
    insert(end(), bytes, bytes + count);
    return *this;
}

ByteBuffer& ByteBuffer::append(const ByteBuffer& other)
{
    return appendLpbyte(other.data(), static_cast<unsigned long>(other.size()));
}

ByteBuffer& ByteBuffer::append(const CVString& text)
{
    return appendLpbyte(reinterpret_cast<const unsigned char*>(text.GetLpcwstr()), text.GetLength() * sizeof(wchar_t));
}

ByteBuffer& ByteBuffer::appendAscii(const CVString& text)
{
    const std::vector<char> ansi = text.GetAsMultiByte(CP_ACP);
    insert(end(), ansi.begin(), ansi.end() - 1);
    return *this;
}

ByteBuffer& ByteBuffer::appendByte(unsigned char value)
{
    push_back(value);
    return *this;
}

ByteBuffer& ByteBuffer::appendNullByte()
{
    return appendByte(0);
}

ByteBuffer& ByteBuffer::appendNullChar()
{
    insert(end(), sizeof(wchar_t), 0);
    return *this;
}

bool ByteBuffer::persistToByteStream(ByteBuffer& out) const
{
    if (size() > USHRT_MAX)
        return false;
    out.append(createFromWordValue(static_cast<unsigned short>(size())).append(*this));
    return true;
}

bool ByteBuffer::persistToByteStream(unsigned char*& cursor) const
{
    ByteBuffer block;
    if (!persistToByteStream(block))
        return false;
    cursor = std::ranges::copy(block, cursor).out;
    return true;
}

ByteBuffer& ByteBuffer::initializeFromByteStream(unsigned char*& cursor)
{
    unsigned int unbounded = UINT_MAX;
    return initializeFromByteStream(cursor, unbounded);
}

ByteBuffer& ByteBuffer::initializeFromByteStream(unsigned char*& cursor, unsigned int& remaining)
{
    const unsigned short count = WalkBufferToGetWord(cursor, remaining);
    return setWithLpbyte(Take(cursor, remaining, count, L"ByteBuffer::initializeFromByteStream"), count);
}

unsigned char* ByteBuffer::copyAsLpbyte(unsigned long& size) const
{
    auto* copy = new unsigned char[std::max<size_t>(this->size(), 1)]();
    std::ranges::copy(*this, copy);
    size = static_cast<unsigned long>(this->size());
    return copy;
}

long ByteBuffer::WalkBufferToGetLong(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<long>(cursor, remaining, koLongSite);
}

long long ByteBuffer::WalkBufferToGetLong64(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<long long>(cursor, remaining, koLong64Site);
}

int ByteBuffer::WalkBufferToGetInt(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<int>(cursor, remaining, koIntSite);
}

short ByteBuffer::WalkBufferToGetShort(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<short>(cursor, remaining, koShortSite);
}

unsigned short ByteBuffer::WalkBufferToGetWord(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<unsigned short>(cursor, remaining, koWordSite);
}

unsigned char ByteBuffer::WalkBufferToGetByte(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<unsigned char>(cursor, remaining, koByteSite);
}

bool ByteBuffer::WalkBufferToGetBool(unsigned char*& cursor, unsigned int& remaining)
{
    return WalkBufferToGetByte(cursor, remaining) != 0;
}

CVString ByteBuffer::WalkBufferToGetCountedString(unsigned char*& cursor, unsigned int& remaining)
{
    const int units = WalkBufferToGetShort(cursor, remaining);
    return TextOf(Take(cursor, remaining, units * static_cast<int>(sizeof(wchar_t)), koCountedStringSite), units);
}

void ByteBuffer::WalkBufferToGetCountedBytes(unsigned char*& cursor, unsigned int& remaining, ByteBuffer& out)
{
    const long count = WalkBufferToGetLong(cursor, remaining);
    out.setWithLpbyte(Take(cursor, remaining, count, koCountedBytesSite), count);
}

long long ByteBuffer::WalkBufferToGetTime64(unsigned char*& cursor, unsigned int& remaining)
{
    return Read<long long>(cursor, remaining, koTime64Site);
}

CVString ByteBuffer::ConvertByteBufferToHexBinaryString(const ByteBuffer& bytes)
{
    CVString text;
    wchar_t* digit = text.GetBufferSetLength(static_cast<int>(2 * bytes.size()));
    for (const unsigned char byte : bytes)
    {
        ConvertValueToSingleHexChar(byte >> knNibbleBits, *digit++, false);
        ConvertValueToSingleHexChar(byte & kbyNibbleMask, *digit++, false);
    }
    return text;
}

CVString ByteBuffer::getAsHexBinaryString() const
{
    return ConvertByteBufferToHexBinaryString(*this);
}

CVString ByteBuffer::GetDumpDisplayString() const
{
    return getAsHexBinaryString();
}

bool ByteBuffer::ConvertHexBinaryStringToByteBuffer(const CVString& text, ByteBuffer& out, bool)
{
    const int padding = text.GetLength() % 2;
    out.assign((text.GetLength() + padding) / 2, 0);
    for (int index = 0; index < text.GetLength(); ++index)
    {
        unsigned char nibble = 0;
        if (!ConvertSingleHexCharToValue(text[index], nibble))
        {
            out.clear();
            return false;
        }
        unsigned char& byte = out[(index + padding) / 2];
        byte = static_cast<unsigned char>(byte << knNibbleBits | nibble);
    }
    return true;
}

bool ByteBuffer::ConvertValueToSingleHexChar(unsigned char value, wchar_t& digit, bool lowerCase, bool)
{
    const bool valid = value <= kbyNibbleMask;
    digit = (lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF")[valid ? value : 0];
    return valid;
}

bool ByteBuffer::ConvertSingleHexCharToValue(wchar_t digit, unsigned char& value, bool)
{
    constexpr int knValueOfA = 10;
    int found = -1;
    if (digit >= L'0' && digit <= L'9')
        found = digit - L'0';
    else if (digit >= L'A' && digit <= L'F')
        found = digit - L'A' + knValueOfA;
    else if (digit >= L'a' && digit <= L'f')
        found = digit - L'a' + knValueOfA;
    value = static_cast<unsigned char>(std::max(found, 0));
    return found >= 0;
}

void ByteBuffer::dumpAsCharacters() const {}
