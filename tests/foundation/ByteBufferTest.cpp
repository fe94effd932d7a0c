#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include "support/ImportSwap.h"
#include "support/Sweep.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <set>

namespace
{

using TooShort = ExceptionNotEnoughBytesForDesiredDataType;

// Python: struct.pack("<iqqhHB?", -2, 0x0102030405060708, 1500000000, -3, 0xFFFE, 7, True), then the three blocks.
constexpr char kszRecord[] = "feffffff0807060504030201002f685900000000fdfffeff070102004100ac200300000001020302000809";

// Reads the record's fields and writes them again.
ByteBuffer Rewritten(const ByteBuffer& record)
{
    auto [cursor, remaining] = record.StartWalk();
    ByteBuffer out = ByteBuffer::createFromLongValue(ByteBuffer::WalkBufferToGetLong(cursor, remaining));
    out.append(ByteBuffer::createFromLong64Value(ByteBuffer::WalkBufferToGetLong64(cursor, remaining)));
    out.append(ByteBuffer::createFromTime64Value(ByteBuffer::WalkBufferToGetTime64(cursor, remaining)));
    out.append(ByteBuffer::createFromShortValue(ByteBuffer::WalkBufferToGetShort(cursor, remaining)));
    out.append(ByteBuffer::createFromWordValue(ByteBuffer::WalkBufferToGetWord(cursor, remaining)));
    out.append(ByteBuffer::createFromByteValue(ByteBuffer::WalkBufferToGetByte(cursor, remaining)));
    out.append(ByteBuffer::createFromBoolValue(ByteBuffer::WalkBufferToGetBool(cursor, remaining)));
    out.append(
        ByteBuffer::createCountedStringFormatFromString(ByteBuffer::WalkBufferToGetCountedString(cursor, remaining)));
    ByteBuffer block;
    ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining, block);
    out.append(ByteBuffer::createCountedBytesFormat(block));
    block.initializeFromByteStream(cursor, remaining).persistToByteStream(out);
    return out;
}

TEST(ByteBuffer, WritesAndReadsTheStoredEncodings)
{
    ByteBuffer record = ByteBuffer::createFromIntValue(-2);
    for (const ByteBuffer& field :
         {ByteBuffer::createFromLong64Value(0x0102030405060708), ByteBuffer::createFromTime64Value(1'500'000'000),
          ByteBuffer::createFromShortValue(-3), ByteBuffer::createFromWordValue(0xFFFE),
          ByteBuffer::createFromByteValue(7), ByteBuffer::createFromBoolValue(true),
          ByteBuffer::createCountedStringFormatFromString(L"A\x20AC"),
          ByteBuffer::createCountedBytesFormat(Hex("010203"))})
        record.append(field);
    Hex("0809").persistToByteStream(record);

    EXPECT_EQ(record, Hex(kszRecord));
    EXPECT_EQ(Rewritten(record), record);
    EXPECT_EQ(record.getAsIntValue(), -2);
}

TEST(ByteBuffer, EveryTruncationRaisesFromItsKnownLine)
{
    const ByteBuffer record = Hex(kszRecord);
    std::set<unsigned int> lines;
    for (size_t size = 0; size < record.size(); ++size)
    {
        const auto exception = Thrown<TooShort>([&] { Rewritten(ByteBuffer(record.data(), size)); });
        if (exception && exception->GetExceptionLocationFileName() == L"bytebuffer")
            lines.insert(exception->GetExceptionLocationLineNumber());
    }
    EXPECT_THAT(lines, testing::ElementsAre(668, 700, 756, 783, 810, 850, 878, 906));
    Sweep(record, Rewritten);
}

TEST(ByteBuffer, ACountThatDoesNotFitRaisesBeforeAllocating)
{
    const Allocations allocations;
    for (const char* count : {"FFFFFF7F 00", "FFFFFFFF 00"})
    {
        const ByteBuffer bytes = Hex(count);
        auto walk = bytes.StartWalk();
        ByteBuffer out;
        EXPECT_THROW(ByteBuffer::WalkBufferToGetCountedBytes(walk.cursor, walk.remaining, out), TooShort);
        EXPECT_EQ(walk.cursor, bytes.data() + 4);
        EXPECT_EQ(walk.remaining, 1u);
    }
    EXPECT_LT(allocations.Largest(), 1000u);

    ByteBuffer negative = Hex("0080");
    negative.resize(70'000);
    EXPECT_THROW(negative.getAsStringValueFromCountedStringFormat(), TooShort);
}

TEST(ByteBuffer, RefusesWhatACountCannotHold)
{
    EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(CVString(L'x', 32767)).size(), 65536u);
    EXPECT_THROW(ByteBuffer::createCountedStringFormatFromString(CVString(L'x', 32768)), ExceptionInvalidArgument);

    ByteBuffer block;
    block.resize(65536);
    ByteBuffer out;
    unsigned char* cursor = nullptr;
    EXPECT_FALSE(block.persistToByteStream(out) || block.persistToByteStream(cursor));
    EXPECT_TRUE(out.empty());

    block.pop_back();
    out.resize(65537);
    EXPECT_TRUE(block.persistToByteStream(cursor = out.data()));
    EXPECT_EQ(cursor, out.data() + out.size());
    EXPECT_EQ(ByteBuffer().initializeFromByteStream(cursor = out.data()), block);
}

TEST(ByteBuffer, ASourceMayLieInsideTheBuffer)
{
    ByteBuffer bytes = Hex("01020304");
    EXPECT_EQ(bytes.append(bytes), Hex("01020304 01020304"));
    EXPECT_EQ(bytes.appendLpbyte(bytes.data() + 1, 2), Hex("01020304 01020304 0203"));
    EXPECT_EQ(bytes.setWithLpbyte(bytes.data() + 7, 2), Hex("0402"));
    bytes.persistToByteStream(bytes);
    EXPECT_EQ(bytes, Hex("0402 0200 0402"));
}

TEST(ByteBuffer, TextLosesOneTerminatorAtMost)
{
    EXPECT_EQ(Hex("4100 4200 0000").getAsStringValue().GetLength(), 2);
    EXPECT_EQ(Hex("4100 0000 0000").getAsStringValue().GetLength(), 2);
    EXPECT_EQ(Hex("4100 42").getAsStringValue(), L"A");
    EXPECT_EQ(Hex("41").getAsStringValue().GetLength(), 0);
    EXPECT_EQ(Hex("8000").getAsStringValueFromAnsiBuffer().GetLength(), 2);
    EXPECT_EQ(ByteBuffer(L"A").appendNullChar().appendAscii(L"\x20AC").appendNullByte(), Hex("4100 0000 80 00"));
}

TEST(ByteBuffer, HexadecimalTextIsAllOrNothing)
{
    EXPECT_EQ(Hex("0ABCF9").getAsHexBinaryString(), L"0ABCF9");
    EXPECT_EQ(ByteBuffer::createFromHexBinaryString(L"abC"), Hex("0ABC"));
    for (const wchar_t* text : {L"000G", L":0", L"0`", L"\x0141"})
    {
        ByteBuffer out = Hex("01");
        EXPECT_FALSE(ByteBuffer::ConvertHexBinaryStringToByteBuffer(text, out));
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
