#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// A growable vector of bytes with the library's stored encodings: little-endian integers without alignment, and
// text as UTF-16 units.
//
//   counted string   16-bit signed count of units, then the units
//   counted bytes    32-bit count, then the bytes
//   stream block     16-bit unsigned count, then the bytes
//
// A source may lie inside the buffer itself.
class Q4UTIL_API ByteBuffer : public std::vector<unsigned char>
{
public:
    ByteBuffer() = default;
    ByteBuffer(const unsigned char* bytes, unsigned long count);
    ByteBuffer(const_iterator first, const_iterator last);
    // The text's units, without a terminator.
    explicit ByteBuffer(const CVString& text);

    ByteBuffer& setWithLpbyte(const unsigned char* bytes, unsigned long count);

    static ByteBuffer createFromLongValue(long value);
    static ByteBuffer createFromIntValue(int value);
    static ByteBuffer createFromLong64Value(long long value);
    static ByteBuffer createFromTime64Value(const long long& secondsSince1970);
    static ByteBuffer createFromShortValue(short value);
    static ByteBuffer createFromWordValue(unsigned short value);
    static ByteBuffer createFromByteValue(unsigned char value);
    static ByteBuffer createFromBoolValue(bool value);
    // Throws ExceptionInvalidArgument for more than 32767 units.
    static ByteBuffer createCountedStringFormatFromString(const CVString& text);
    static ByteBuffer createCountedBytesFormat(const ByteBuffer& bytes);
    // Empty for a text that is not hexadecimal.
    static ByteBuffer createFromHexBinaryString(const CVString& text);

    // The value at the start of the buffer. Throw ExceptionNotEnoughBytesForDesiredDataType when it is too short.
    long getAsLongValue() const;
    int getAsIntValue() const;
    long long getAsLong64Value() const;
    long long getAsTime64Value() const;
    short getAsShortValue() const;
    unsigned short getAsWordValue() const;
    unsigned char getAsByteValue() const;
    bool getAsBoolValue() const;
    CVString getAsStringValueFromCountedStringFormat() const;

    // All whole units, less one final 0 unit.
    CVString getAsStringValue() const;
    // All bytes as ANSI text; a final 0 byte becomes a 0 unit.
    CVString getAsStringValueFromAnsiBuffer() const;

    // No appender adds a terminator, apart from the two that add nothing else.
    ByteBuffer& appendLpbyte(const unsigned char* bytes, unsigned long count);
    ByteBuffer& append(const ByteBuffer& other);
    ByteBuffer& append(const CVString& text);
    ByteBuffer& appendAscii(const CVString& text);
    ByteBuffer& appendByte(unsigned char value);
    ByteBuffer& appendNullByte();
    ByteBuffer& appendNullChar();

    // Write the buffer as a stream block; false, with nothing written, for more than 65535 bytes.
    bool persistToByteStream(ByteBuffer& out) const;
    bool persistToByteStream(unsigned char*& cursor) const;
    // Reads a stream block that the caller knows to be complete. For stored bytes use the bounded form.
    ByteBuffer& initializeFromByteStream(unsigned char*& cursor);
    // Reads a stream block in the manner of the cursor readers below.
    ByteBuffer& initializeFromByteStream(unsigned char*& cursor, unsigned int& remaining);
    // A copy for the caller to delete[]; never null.
    unsigned char* copyAsLpbyte(unsigned long& size) const;

    // The cursor readers advance cursor and remaining together and never write through the cursor. When too little
    // remains they throw ExceptionNotEnoughBytesForDesiredDataType, having passed at most a count.
    static long WalkBufferToGetLong(unsigned char*& cursor, unsigned int& remaining);
    static long long WalkBufferToGetLong64(unsigned char*& cursor, unsigned int& remaining);
    static int WalkBufferToGetInt(unsigned char*& cursor, unsigned int& remaining);
    static short WalkBufferToGetShort(unsigned char*& cursor, unsigned int& remaining);
    static unsigned short WalkBufferToGetWord(unsigned char*& cursor, unsigned int& remaining);
    static unsigned char WalkBufferToGetByte(unsigned char*& cursor, unsigned int& remaining);
    static bool WalkBufferToGetBool(unsigned char*& cursor, unsigned int& remaining);
    static CVString WalkBufferToGetCountedString(unsigned char*& cursor, unsigned int& remaining);
    static void WalkBufferToGetCountedBytes(unsigned char*& cursor, unsigned int& remaining, ByteBuffer& out);
    static long long WalkBufferToGetTime64(unsigned char*& cursor, unsigned int& remaining);

    // Where a walk over the whole buffer starts:  auto [cursor, remaining] = buffer.StartWalk();
    struct Walk
    {
        unsigned char* cursor;
        unsigned int remaining;
    };
    Walk StartWalk() const { return {const_cast<unsigned char*>(data()), static_cast<unsigned int>(size())}; }

    // Two upper-case digits for each byte.
    static CVString ConvertByteBufferToHexBinaryString(const ByteBuffer& bytes);
    CVString getAsHexBinaryString() const;
    CVString GetDumpDisplayString() const;
    // An odd number of digits reads as if led by "0". False, with out empty, for any other character.
    static bool ConvertHexBinaryStringToByteBuffer(const CVString& text, ByteBuffer& out, bool unused = false);
    static bool ConvertValueToSingleHexChar(unsigned char value, wchar_t& digit, bool lowerCase, bool unused = false);
    static bool ConvertSingleHexCharToValue(wchar_t digit, unsigned char& value, bool unused = false);

    // A diagnostic hook; does nothing.
    void dumpAsCharacters() const;
};
