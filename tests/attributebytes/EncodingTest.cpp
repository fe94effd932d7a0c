/*
 * Checks the byte form, the dump text and the ordering of attribute identifiers and values, and of
 * the elements that pair the two. Tables set each sample object beside its expected bytes in hex
 * and its expected dump; the tests write the object, compare, and read the bytes back through
 * Decoded. ExpectAscending compares whole lists of objects pair by pair, and ExpectRaisedAt checks
 * where an exception says it was raised. The checks on times run again in a child process for each
 * time zone.
 */
#include "Samples.h"
#include "support/ChildProcess.h"

#include <cmath>

using testing::EndsWith;

namespace
{

// The states were made with Python's struct module.
template <class Family>
struct Sample
{
    // A shared pointer, because a vector built from an initializer list copies its elements, which
    // a unique pointer would not allow.
    std::shared_ptr<Family> object;
    const char* state;
    CVString dump;
};

// A state opens with a type byte, 02 to 09. Numbers follow with the low byte first, so 172 is
// AC000000 and 70000, which is 0x11170, is 70110100. Names follow as a 16-bit count of units and
// then the units, so AB is 0200 4100 4200.
std::vector<Sample<AttributeBytesId>> EveryKindOfId()
{
    // The two capability kinds write the 16-bit type before the feature, the reverse of their
    // constructor's arguments: 1A00 is type 26 and AC000000 is feature 172. The name %s would come
    // out garbled if a dump used the name as a format.
    return {
        {Feature(172).Clone(), "02 AC000000", L"ABIDE_FEATURE AttributeBytes Id: 172 (0xac)"},
        {AttributeBytesNewFeatureId(L"AB").Clone(), "03 020041004200", L"ABIDE_NEWFEATURE AttributeBytes Id: AB"},
        {AttributeBytesValueId(-2).Clone(), "04 FEFFFFFF", L"ABIDE_VALUE AttributeBytes Id: -2 (0xfffffffe)"},
        {AttributeBytesNewValueId(L"%s").Clone(), "05 020025007300", L"ABIDE_NEWVALUE AttributeBytes Id: %s"},
        {Item(70000).Clone(), "06 70110100", L"ABIDE_LISTOFVALUESITEM AttributeBytes Id: index 70000"},
        {AttributeBytesCapabilityId(172, 26).Clone(), "07 1A00 AC000000",
         L"ABIDE_CAPABILITY AttributeBytes Id: feature 172 (0xac), type 26 (0x1a)"},
        {AttributeBytesNewCapabilityId(L"\u20AC", 26).Clone(), "08 1A00 0100AC20",
         L"ABIDE_NEWCAPABILITY AttributeBytes Id: feature \u20AC, type 26 (0x1a)"},
        {AttributeBytesNameSpacesId(3).Clone(), "09 03000000", L"ABIDE_NAMESPACE AttributeBytes Id: 3"},
    };
}

// The second byte is a flag that runs against its name in the dump: 00 is specified and 01 is
// unspecified. What follows depends on the type: a string has a 16-bit count of units, a blob a
// 32-bit count of bytes, and a time 64 bits of seconds.
std::vector<Sample<AttributeBytesValue>> EveryKindOfValue()
{
    // Lengths are stored in thousandths of a millimetre without their unit: 2 mm is 2000, or
    // D0070000, and 1 inch is 25400, or 38630000. A resolution writes the feed value, its second
    // argument, first. The string keeps all three units in its state although the dump stops at
    // the zero. The list gives its type, C8, and then 0F000000 for the 15 bytes after it: 4
    // opening bytes, 5 of identifier and 6 of value.
    return {
        {Option(AttributeBytesValueId(5970)).Clone(), "0200 04 52170000",
         L"ABVTE_OPTION value <specified>: Value=ABIDE_VALUE AttributeBytes Id: 5970 (0x1752)"},
        {Integer(-255, false).Clone(), "0301 01FFFFFF", L"ABVTE_INTEGER value <unspecified>: Value=-255 (0xffffff01)"},
        {AttributeBytesStringValue(CVString(L"a\0b", 3), true).Clone(), "0400 0300610000006200",
         L"ABVTE_STRING value <specified>: Value='a'"},
        {AttributeBytesBooleanValue(true, false).Clone(), "0501 01", L"ABVTE_BOOLEAN value <unspecified>: Value=TRUE"},
        {AttributeBytesRangeValue(-1, 99, true).Clone(), "0600 FFFFFFFF 63000000",
         L"ABVTE_RANGE value <specified>: Low Value=-1 High Value=99"},
        {AttributeBytesRangeOfDimensionValue(Millimetres(2), {1.0, Dimension::DUE_INCHES}, true).Clone(),
         "0700 D0070000 38630000", L"ABVTE_RANGEOFDIMENSION value <specified>: [2.00 [MMs], 1.00 [Inches]]"},
        {AttributeBytesDimensionValue(Millimetres(21), true).Clone(), "0800 08520000",
         L"ABVTE_DIMENSION value <specified>: Value=21.00 [MMs]"},
        {AttributeBytesResolutionValue(600, 1200, 1, true).Clone(), "0900 B0040000 58020000 0100",
         L"ABVTE_RESOLUTION value <specified>: Cross-Feed Value=600, Feed Value=1200, Units Value=1"},
        {AttributeBytesDataBlobValue(Hex("4100 4200"), true).Clone(), "0A00 04000000 41004200",
         L"ABVTE_DATABLOB value <specified>: Value=4 bytes, 'AB'"},
        {AttributeBytesListValue(200, Raw({{Feature(1), Integer(2)}})).Clone(),
         "0B00 C8 0F000000 4142524C 0201000000030002000000",
         L"ABVTE_LIST value <specified>: Value is a list (of type 200 / 0xc8)"},
        {AttributeBytesDateTimeValue(TimeAt(5'000'000'000), true).Clone(), "0C00 00F2052A01000000",
         L"ABVTE_DATETIME value <specified>: Value='" + TimeAt(5'000'000'000).GetDumpDisplayString(true) + L"'"},
    };
}

// Reads the state, and expects the reader to stop exactly at its end.
template <class Reader>
auto Decoded(ByteBuffer state, Reader reader)
{
    // One byte more than the state shows a reader that goes too far as well as one that stops
    // short: exactly this byte must remain, with the cursor on it.
    state.appendByte(0xEE);
    auto [cursor, remaining] = state.StartWalk();
    auto object = reader(cursor, remaining);
    EXPECT_EQ(remaining, 1u);
    EXPECT_EQ(cursor, &state.back());
    return object;
}

std::unique_ptr<AttributeBytesValue> DecodedValue(const ByteBuffer& state)
{
    return Decoded(state, AttributeBytesValue::WalkBufferToGetTypeAndCreateValue);
}

template <class First, class... Rest>
void ExpectAscending(const First& first, const Rest&... rest)
{
    // Cloning brings the arguments to one pointer type, so different kinds can be mixed in a call.
    // Each object is compared with every other in both directions and with itself; 20 identifiers
    // give 400 pairs.
    const std::shared_ptr<typename decltype(first.Clone())::element_type> all[] = {first.Clone(), rest.Clone()...};
    for (size_t left = 0; left < std::size(all); ++left)
    {
        for (size_t right = 0; right < std::size(all); ++right)
        {
            EXPECT_EQ(all[left]->LessThan(*all[right]), left < right) << left << " < " << right;
            EXPECT_EQ(all[left]->IsEqual(*all[right]), left == right) << left << " == " << right;
        }
    }
}

// An exception records where it was raised, so moving a raising statement within its own source
// means updating the position expected here.
template <class Exception, class Action>
void ExpectRaisedAt(const wchar_t* function, unsigned int line, Action&& action)
{
    const auto exception = Thrown<Exception>(action);
    // Leaves this helper when nothing was thrown, before the missing exception is used; the
    // calling test itself goes on.
    ASSERT_TRUE(exception) << CVString(function);
    EXPECT_EQ(exception->GetExceptionLocationFunctionName(), function);
    EXPECT_EQ(exception->GetExceptionLocationLineNumber(), line);
}

TEST(AttributeIds, EveryKindIsWrittenReadAndDescribed)
{
    for (const auto& [id, state, dump] : EveryKindOfId())
    {
        SCOPED_TRACE(state);
        EXPECT_EQ(id->GetTypeAndIdentifierState(), Hex(state));
        EXPECT_EQ(id->GetDumpDisplayString(false), dump);
        EXPECT_TRUE(Decoded(Hex(state), AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier)->IsEqual(*id));
    }
}

TEST(AttributeIds, AreOrderedByTypeAndThenByContent)
{
    using Name = AttributeBytesNewFeatureId;
    using Capability = AttributeBytesCapabilityId;
    using NewCapability = AttributeBytesNewCapabilityId;
    // The type decides first, so Feature(172) precedes even an empty name. Numbers compare as
    // signed. Names compare by unsigned code units: ABC precedes ab because 0x41 is below 0x61,
    // and 0x8000 comes last. Capabilities compare the feature before the type, so (1, 5) precedes
    // (2, 3), although their states hold the type first.
    ExpectAscending(Feature(-1), Feature(0), Feature(172), Name(), Name(L"ABC"), Name(L"ab"), Name(L"abc"),
                    Name(L"\u8000"), AttributeBytesValueId(-5), AttributeBytesValueId(172),
                    AttributeBytesNewValueId(L"ab"), Item(0), Capability(-1, 9), Capability(1, -3), Capability(1, 5),
                    Capability(2, 3), NewCapability(L"a", -1), NewCapability(L"a", 5), NewCapability(L"b", 3),
                    AttributeBytesNameSpacesId(0));
}

TEST(AttributeIds, NamesCompareUpToTheirFirstZeroUnit)
{
    const AttributeBytesNewFeatureId one(CVString(L"a\0b", 3));
    const AttributeBytesNewFeatureId other(CVString(L"a\0c", 3));
    EXPECT_TRUE(one.IsEqual(other));
    EXPECT_FALSE(one.LessThan(other));
    // The state still carries all three units, so two identifiers can be equal while their bytes
    // differ.
    EXPECT_EQ(other.GetTypeAndIdentifierState(), Hex("03 0300 610000006300"));
}

TEST(AttributeValues, EveryKindIsWrittenReadAndDescribed)
{
    for (const auto& [value, state, dump] : EveryKindOfValue())
    {
        SCOPED_TRACE(state);
        EXPECT_EQ(value->GetTypeAndValueState(), Hex(state));
        EXPECT_EQ(value->GetDumpDisplayString(false), dump);
        EXPECT_EQ(value->IsList(), value->GetAttributeBytesValueType() == AttributeBytesValue::ABVTE_LIST);

        const auto decoded = DecodedValue(Hex(state));
        EXPECT_TRUE(decoded->IsEqual(*value));
        // Writing the decoded value again also catches a difference that IsEqual does not look at.
        EXPECT_EQ(decoded->GetTypeAndValueState(), Hex(state));

        // Now the two differ in the flag alone. That makes them unequal, yet neither is less than
        // the other, so the ordering ignores the flag.
        decoded->SetIsSpecified(!value->IsSpecified());
        EXPECT_FALSE(decoded->IsEqual(*value));
        EXPECT_FALSE(decoded->LessThan(*value) || value->LessThan(*decoded));
    }
}

TEST(AttributeValues, AreOrderedByTypeAndThenByContent)
{
    const auto lengths = [](double low, double high) {
        return AttributeBytesRangeOfDimensionValue(Millimetres(low), Millimetres(high), true);
    };
    const auto blob = [](const char* digits) { return AttributeBytesDataBlobValue(Hex(digits), true); };
    // Options follow the type of the identifier they hold, so Feature(9) precedes value 1. Ranges
    // compare the low end and then the high end. Lengths compare by size whatever their unit: 25
    // mm is 25000 and precedes 1 inch, 25400. Resolutions compare the feed value first, so (900,
    // 300) precedes (300, 600). Blobs compare as unsigned bytes, and a blob precedes any longer
    // one that begins with it.
    ExpectAscending(
        Option(Feature(9)), Option(AttributeBytesValueId(1)), AttributeBytesOptionValue(), Integer(-1),
        AttributeBytesIntegerValue(), AttributeBytesStringValue(), AttributeBytesStringValue(L"B", true),
        AttributeBytesStringValue(L"a", true), AttributeBytesBooleanValue(), AttributeBytesBooleanValue(true, true),
        AttributeBytesRangeValue(-1, 9, true), AttributeBytesRangeValue(), AttributeBytesRangeValue(0, 1, true),
        lengths(1, 9), lengths(2, 3), lengths(2, 4), AttributeBytesDimensionValue(Millimetres(25), true),
        AttributeBytesDimensionValue({1.0, Dimension::DUE_INCHES}, true),
        AttributeBytesResolutionValue(900, 300, 0, true), AttributeBytesResolutionValue(300, 600, 0, true),
        AttributeBytesResolutionValue(600, 600, 0, true), blob(""), blob("01"), blob("01FF"), blob("80"),
        AttributeBytesListValue(), AttributeBytesDateTimeValue(TimeAt(1), true), AttributeBytesDateTimeValue());
}

TEST(AttributeValues, UnitsOfResolutionAndListsCountForEqualityOnly)
{
    // The pairs differ in the units, in the elements of a list and in the type of a list. Because
    // neither side is less, a std::set ordered by LessThan would keep just one of each pair.
    const std::pair<std::shared_ptr<AttributeBytesValue>, std::shared_ptr<AttributeBytesValue>> pairs[] = {
        {AttributeBytesResolutionValue(6, 6, 1, true).Clone(), AttributeBytesResolutionValue(6, 6, 2, true).Clone()},
        {Collection({}).Clone(), Collection({{Feature(1), Integer(1)}}).Clone()},
        {Collection({}).Clone(), AttributeBytesListValue(1, {}).Clone()},
    };
    for (const auto& [one, other] : pairs)
        EXPECT_FALSE(one->IsEqual(*other) || one->LessThan(*other) || other->LessThan(*one));
}

TEST(AttributeValues, AnyFlagOrBooleanOtherThanZeroIsWrittenBackAsOne)
{
    // The flag 02 is read as unspecified and the content 07 as true; each is written back as 01.
    EXPECT_EQ(DecodedValue(Hex("05 02 07"))->GetTypeAndValueState(), Hex("05 01 01"));
}

TEST(AttributeValues, LengthsAreRoundedAndHeldWithin32Bits)
{
    // Halves round away from zero. 2147483646.6 reaches LONG_MAX by rounding alone, while 3e9 and
    // -3e9 lie outside a 32-bit long and are held at its ends. NAN needs a case of its own, since
    // it compares false with both limits and converting it to an integer is undefined in C++.
    const std::pair<double, long> cases[] = {
        {0.4, 0},        {0.5, 1},         {-0.5, -1},           {2147483646.6, LONG_MAX},
        {3e9, LONG_MAX}, {-3e9, LONG_MIN}, {INFINITY, LONG_MAX}, {NAN, 0},
    };
    for (const auto& [thousandths, stored] : cases)
    {
        const AttributeBytesDimensionValue value({thousandths, Dimension::DUE_1000THS_OF_MMS}, true);
        EXPECT_EQ(value.GetTypeAndValueState(), Hex("08 00").append(ByteBuffer::createFromLongValue(stored)))
            << thousandths;
    }
}

TEST(AttributeValues, ALongBlobIsDescribedWithoutItsText)
{
    // The limit lies between the two sizes: with 79 bytes the quoted text, empty here, is still
    // printed, and with 80 the count stands alone.
    ByteBuffer bytes;
    bytes.resize(79);
    EXPECT_EQ(AttributeBytesDataBlobValue(bytes, true).GetDumpDisplayString(true),
              L"ABVTE_DATABLOB value <specified>: Value=79 bytes, ''");
    bytes.resize(80);
    EXPECT_EQ(AttributeBytesDataBlobValue(bytes, true).GetDumpDisplayString(true),
              L"ABVTE_DATABLOB value <specified>: Value=80 bytes");
}

// Builds the state of a time: type 0C, the flag byte, then the seconds since the epoch in eight
// bytes.
ByteBuffer TimeState(const char* flag, long long seconds)
{
    return Hex("0C").append(Hex(flag)).append(ByteBuffer::createFromLong64Value(seconds));
}

TEST(AttributeValues, AStoredTimeOutsideTheCalendarIsNotSpecified)
{
    // The last second of the year 3000 in UTC, which is also the last that the Microsoft C
    // runtime's 64-bit time functions accept.
    constexpr long long kllEndOf3000 = 32'535'215'999;
    EXPECT_EQ(DecodedValue(TimeState("00", kllEndOf3000))->GetTypeAndValueState(), TimeState("00", kllEndOf3000));
    // Such a time is not refused on reading. It becomes an unspecified value of 0 seconds, even
    // though the flag read was 00. The first two cases lie one second outside either end of the
    // range.
    for (const long long seconds : {-1LL, kllEndOf3000 + 1, LLONG_MAX, LLONG_MIN})
        EXPECT_EQ(DecodedValue(TimeState("00", seconds))->GetTypeAndValueState(), TimeState("01", 0)) << seconds;
}

CHILD_ROUTINE(StoreAndReadTimes)
{
    // The epoch, January, July, and in turn the hour that Berlin, Sydney and St John's skip in 2017.
    for (const long long seconds : {0LL, 1484481600LL, 1500120000LL, 1490495400LL, 1506825000LL, 1489285800LL})
    {
        // 1490495400 is 02:30 UTC on 26 March 2017, a clock time that did not exist in Berlin that
        // day. Code that took UTC fields for local ones would therefore shift it.
        EXPECT_EQ(DecodedValue(TimeState("00", seconds))->GetTypeAndValueState(), TimeState("00", seconds)) << seconds;

        // The same instant, as written in this zone and read back from that text.
        const UtcTime local(TimeAt(seconds).GetAsIso8601String());
        EXPECT_EQ(AttributeBytesDateTimeValue(local, true).GetTypeAndValueState(), TimeState("00", seconds))
            << local.GetDumpDisplayString(true);
    }
}

TEST(AttributeValues, TimesDoNotShiftInAnyZone)
{
    // The C runtime keeps one time zone for the whole process, so each zone gets a child of its
    // own. Sydney has its summer time around January, and St John's is not a whole number of hours
    // from UTC.
    for (const wchar_t* zone : {L"UTC", L"Europe/Berlin", L"Australia/Sydney", L"America/St_Johns"})
        RunInChild(StoreAndReadTimes, {.timeZone = zone});
}

TEST(AttributeElements, StateIsTheIdentifierAndThenTheValue)
{
    const AttributeBytes element(Feature(172), Integer(5));
    EXPECT_EQ(element.GetAttributeBytesState(), Hex("02 AC000000 03 00 05000000"));
    // The two bytes after the value are left unread, so bytes that follow an element do not make
    // its state invalid.
    EXPECT_EQ(AttributeBytes(Hex("02 AC000000 03 00 05000000 FFFF")), element);
    EXPECT_EQ(element.GetDumpDisplayString(true), L"ID=ABIDE_FEATURE AttributeBytes Id: 172 (0xac) "
                                                  L"value=ABVTE_INTEGER value <specified>: Value=5 (0x5)");

    // Equality and order both look at the identifier alone in one case and differ in the other:
    // values 5 and 6 under identifier 172 are unequal but neither is less, while 173 comes after
    // 172 although its value is lower.
    const AttributeBytes changed(Feature(172), Integer(6));
    EXPECT_FALSE(element == changed || element < changed || changed < element);
    EXPECT_TRUE(changed < AttributeBytes(Feature(173), Integer(0)));
}

TEST(AttributeElements, CopiesAreDeep)
{
    AttributeBytesOptionValue option = Option(AttributeBytesValueId(7), false);
    AttributeBytesOptionValue assigned;
    assigned = option;
    const AttributeBytes element(Feature(1), option);
    AttributeBytes copy(Feature(2), Integer(2));
    copy = element;

    // The cast holds because the option was built with a value identifier. The source now has 8,
    // and both the assigned option and the element must still have 7.
    static_cast<AttributeBytesValueId&>(option.GetValue()).SetValueId(8);
    EXPECT_TRUE(assigned.IsEqual(Option(AttributeBytesValueId(7), false)));
    EXPECT_EQ(copy, AttributeBytes(Feature(1), assigned));
    // Changes the flag through the copy; the element it was assigned from must stay unspecified.
    copy.GetAttributeBytesValue().SetIsSpecified(true);
    EXPECT_EQ(element, AttributeBytes(Feature(1), assigned));
}

TEST(AttributeElements, AlwaysKeepBothHalves)
{
    AttributeBytes element(Feature(1), Integer(1));
    // Hands the element the identifier that it already owns. The setter has to notice this, or it
    // would delete the object and keep a pointer to it.
    element.SetAttributeBytesId(std::unique_ptr<AttributeBytesId>(&element.GetAttributeBytesId()));
    // The argument is again the element's own value, so it must not be destroyed before it has
    // been copied.
    element.SetAttributeBytesValue(element.GetAttributeBytesValue());
    EXPECT_THROW(element.SetAttributeBytesValue(nullptr), ExceptionInvalidArgument);
    EXPECT_THROW(element.ImportAttributeBytesState({}), ExceptionNotEnoughBytesForDesiredDataType);
    // Identifier 9 can be read in full, but the integer has two of its four bytes. The comparison
    // at the end shows that the new identifier was not taken over without its value.
    EXPECT_THROW(element.ImportAttributeBytesState(Hex("02 09000000 03 00 0900")),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(element, AttributeBytes(Feature(1), Integer(1)));
}

TEST(AttributeElements, DamageIsNamed)
{
    // Identifier types run from 02 to 09, so these are the two values below that range and the one
    // just above it.
    for (const char* state : {"00", "01", "0A"})
        ExpectRaisedAt<ExceptionUnhandledSyntax>(L"AttributeBytesIdFactory::CreateAttributeBytesId", 60,
                                                 [&] { AttributeBytes{Hex(state)}; });
    // Value types run from 02 to 0C, which puts 0D just beyond the last; the same number, 13, has
    // no name further down.
    for (const char* state : {"00", "01", "0D"})
        ExpectRaisedAt<ExceptionUnhandledSyntax>(L"AttributeBytesValueFactory::CreateAttributeBytesValue", 66,
                                                 [&] { DecodedValue(Hex(state)); });
    // The list announces six bytes after its length, and four follow.
    EXPECT_THROW(DecodedValue(Hex("0B00 00 06000000 4142524C")), ExceptionNotEnoughBytesForDesiredDataType);
    // Here the length is right, but the third opening byte is 49 where a list's state has 52.
    EXPECT_THROW(DecodedValue(Hex("0B00 00 04000000 4142494C")), ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_EQ(AttributeBytesId::GetDebugDisplayString(AttributeBytesId::ABIDE_UNSPECIFIED), L"ABIDE_UNSPECIFIED");
    EXPECT_EQ(AttributeBytesValue::GetDebugDisplayString(AttributeBytesValue::AttributeBytesValueEnum{13}),
              L"UNKNOWN!");
}

TEST(AttributeElements, ConversionsAreGuarded)
{
    const AttributeBytesListValue list;
    // The same address shows that the list is returned itself and not as a copy.
    EXPECT_EQ(&list.GetListValue(), &list);
    EXPECT_EQ(Option(AttributeBytesValueId(4)).GetValueIdValue().GetValueId(), 4);
    EXPECT_EQ(Option(Feature(5)).GetFeatureIdValue().GetFeatureId(), 5);

    using Mismatch = ExceptionAttributeValueTypeMismatch;
    ExpectRaisedAt<Mismatch>(L"AttributeBytesValue::GetListValue", 117, [] { Integer(1).GetListValue(); });
    // An option made without an identifier holds neither a value nor a feature identifier, so both
    // getters refuse it.
    ExpectRaisedAt<Mismatch>(L"AttributeBytesOptionValue::GetValueIdValue", 104,
                             [] { AttributeBytesOptionValue().GetValueIdValue(); });
    ExpectRaisedAt<Mismatch>(L"AttributeBytesOptionValue::GetFeatureIdValue", 120,
                             [] { AttributeBytesOptionValue().GetFeatureIdValue(); });
}

TEST(AttributeElements, AStateIsCopiedOutOnlyWhenItFits)
{
    using NoRoom = ExceptionNotEnoughBytesForDesiredDataType;
    ByteBuffer room = Hex("EEEEEEEEEEEE");
    // The room is one byte short each time: 4 for a state of five bytes and 5 for one of six. The
    // buffer must keep its EE bytes, so the size is checked before anything is written.
    ExpectRaisedAt<NoRoom>(L"AttributeBytesId::GetTypeAndIdentifierState", 75,
                           [&] { Feature(1).GetTypeAndIdentifierState(room.data(), 4); });
    ExpectRaisedAt<NoRoom>(L"AttributeBytesValue::GetTypeAndValueState", 88,
                           [&] { Integer(2).GetTypeAndValueState(room.data(), 5); });
    EXPECT_EQ(room, Hex("EEEEEEEEEEEE"));

    // Room of exactly the right size is enough. The result is the number of bytes written, and the
    // sixth byte, beyond the five, stays EE.
    EXPECT_EQ(Feature(1).GetTypeAndIdentifierState(room.data(), 5), 5u);
    EXPECT_EQ(room, Hex("02 01000000 EE"));
    EXPECT_EQ(Integer(2).GetTypeAndValueState(room.data(), 6), 6u);
    EXPECT_EQ(room, Hex("03 00 02000000"));
}

} // namespace
