/*
 * Checks the two kinds of attribute list and the bytes they are stored as. A raw list keeps
 * insertion order and duplicates, while an indexed list sorts by identifier and refuses
 * duplicates. Typed tests run the shared behaviour on both kinds, and the rest cover what is
 * particular to one: order, iterators, failed imports, sharing between copies and failing
 * allocations. One fixed nested state serves as the expected output, as input and as the starting
 * point for damaged states.
 */
#include "Samples.h"
#include "support/ImportSwap.h"
#include "support/Sweep.h"

using testing::ElementsAre;

namespace
{

AttributeBytes Setting(long feature, long value = 0)
{
    return {Feature(feature), Integer(value)};
}

// Made with Python's struct module.
ByteBuffer NestedState()
{
    // The state of the list built in IsStoredInTheOrderOfItsIdentifiers, so the two must change
    // together. It holds a list within a list, which takes DecodeEverything through two levels of
    // recursion.
    return Hex("4142494C 4142524C 02FFFFFFFF 030001000000"
               "02B5010000 0B00 00 2B000000 4142524C 02AD000000 080028880400"
               "0600000000 0B00 00 10000000 4142524C 0301007800 0200 0501007900"
               "0301006100 050001  07030001000000 040001007A00  07020002000000 0A0101000000FF");
}

// Walks the list for its side effects: the results are dropped, and what counts is that each
// element is decoded, printed and written again. An exception from a bad element goes straight to
// the caller.
void DecodeEverything(const AttributeBytesList& list)
{
    for (const AttributeBytes& element : ElementsOf(list))
    {
        element.GetDumpDisplayString(true);
        element.GetAttributeBytesState();
        if (element.GetAttributeBytesValue().IsList())
        {
            // The nested list is copied out because its content is not checked until its elements
            // are read; the recursion ends at lists without list values.
            AttributeBytesRawList nested;
            element.GetAttributeBytesValue().GetListValue().GetValue(nested);
            DecodeEverything(nested);
        }
    }
}

template <class List>
class AnyAttributeList : public testing::Test
{
};
using Lists = testing::Types<AttributeBytesRawList, AttributeBytesIndexedList>;
// Has to come before the typed tests, which are instantiated for the types registered here.
TYPED_TEST_SUITE(AnyAttributeList, Lists);

TYPED_TEST(AnyAttributeList, KnowsItsLength)
{
    TypeParam list;
    // The checks come before the addition, so length is the number of elements already in the
    // list. It also serves as the identifier, which keeps identifiers distinct for the indexed
    // list.
    for (const long length : {0, 1, 2})
    {
        EXPECT_EQ(list.IsEmpty(), length == 0);
        EXPECT_EQ(list.LengthIsExactlyOne(), length == 1);
        list.AddAttributeBytes(AttributeBytesSharedPtr(new AttributeBytes(Setting(length))));
    }
    list.DeleteAllAttributeBytes();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_THROW(list.AddAttributeBytes(AttributeBytesSharedPtr()), ExceptionInvalidArgument);
}

TYPED_TEST(AnyAttributeList, RefusesAnIteratorAtTheEndOrOfTheOtherKind)
{
    const auto list = ListOf<TypeParam>({Setting(1)});
    const auto iterator = list.GetIterator();
    EXPECT_EQ(list.GetNextAttributeBytes(*iterator), Setting(1));
    EXPECT_THROW(list.GetNextAttributeBytes(*iterator), ExceptionIndexOutOfBounds);
    EXPECT_FALSE(list.IsValid(*iterator));

    // The list kind that is not under test. The iterator already stands at its end, yet the
    // mismatch is what gets reported, so the kind is checked before the position.
    const std::conditional_t<std::is_same_v<TypeParam, AttributeBytesRawList>, AttributeBytesIndexedList,
                             AttributeBytesRawList>
        other;
    EXPECT_THROW(other.IsValid(*iterator), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(other.GetNextAttributeBytes(*iterator), ExceptionAttributeValueTypeMismatch);
}

TYPED_TEST(AnyAttributeList, ImportsFromEitherKindAndFromItself)
{
    auto list = ListOf<TypeParam>({Setting(9)});
    // An import replaces the content, so 9 disappears. The source is an indexed list and hands
    // over 1 before 2, whatever the order of insertion, so a raw target receives them sorted too.
    list.ImportFromOtherList(Indexed({Setting(2), Setting(1)}));
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(1), Setting(2)));
    list.ImportFromOtherList(Raw({Setting(3), Setting(4)}));
    // Source and target are one list here; clearing the target before reading the source would
    // lose both elements.
    list.ImportFromOtherList(list);
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(3), Setting(4)));
}

TEST(RawList, KeepsOrderAndDuplicates)
{
    const auto list = Raw({Setting(2, 7), Setting(1), Setting(1)});
    const ByteBuffer state = Hex("4142524C 0202000000 030007000000 0201000000 030000000000 0201000000 030000000000");
    EXPECT_EQ(list.GetAttributeBytesRawListState(), state);
    EXPECT_THAT(ElementsOf(AttributeBytesRawList(state)), ElementsAre(Setting(2, 7), Setting(1), Setting(1)));
    EXPECT_TRUE(list == AttributeBytesRawList(state));
    // The same three elements in another order make a different raw list.
    EXPECT_FALSE(list == Raw({Setting(1), Setting(1), Setting(2, 7)}));
    EXPECT_EQ(AttributeBytesRawList().GetAttributeBytesRawListState(), Bytes("ABRL"));
}

TEST(RawList, AnIteratorAtTheEndGoesOnWhenTheListGrows)
{
    auto list = Raw({Setting(1)});
    auto iterator = list.GetRawListIterator();
    list.GetNextAttributeBytesFromRawListIterator(iterator);
    // The iterator was at the end; the new element lies at its position and becomes the next one
    // read.
    list.AddAttributeBytes(Setting(2));
    EXPECT_EQ(*list.GetNextAttributeBytesFromRawListIterator(iterator), Setting(2));

    // The iterator has passed two elements, so it stands beyond the end of the new list with one.
    list = Raw({Setting(1)});
    EXPECT_THROW(list.GetNextAttributeBytesFromRawListIterator(iterator), ExceptionIndexOutOfBounds);
}

TEST(RawList, ImportChecksOnlyTheMagicNumber)
{
    auto list = Raw({Setting(1)});
    EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("ABR")), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_THROW(list.ImportAttributeBytesRawListState(Bytes("ABIL")), ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(1)));

    // The byte after the magic number is no valid element, but the import succeeds and the fault
    // appears at the first read. The iterator still counts as valid afterwards, so IsValid does
    // not promise a readable element.
    list.ImportAttributeBytesRawListState(Bytes("ABRL?"));
    const auto iterator = list.GetIterator();
    EXPECT_THROW(list.GetNextAttributeBytes(*iterator), ExceptionUnhandledSyntax);
    EXPECT_TRUE(list.IsValid(*iterator));
}

TEST(RawList, ATextTooLongForItsCountChangesNothing)
{
    // One character more than 32767, the largest signed 16-bit number. Mid(1) below drops one
    // character and gives the longest text that is accepted.
    const CVString tooLong(L'x', 32768);
    const AttributeBytes elements[] = {
        {AttributeBytesNewFeatureId(tooLong), Integer(0)},
        {AttributeBytesNewCapabilityId(tooLong, 1), Integer(0)},
        {Feature(2), Option(AttributeBytesNewValueId(tooLong))},
        {Feature(2), AttributeBytesStringValue(tooLong, true)},
    };
    const AttributeBytes longest(Feature(1), AttributeBytesStringValue(tooLong.Mid(1), true));
    auto list = Raw({longest});
    for (const AttributeBytes& element : elements)
    {
        EXPECT_THROW(list.AddAttributeBytes(element), ExceptionInvalidArgument);
        // Setting(0) sorts ahead of the faulty element, so an import that changed the target as it
        // went would leave it behind or lose the long text.
        EXPECT_THROW(list.ImportFromIndexedList(Indexed({Setting(0), element})), ExceptionInvalidArgument);
    }
    EXPECT_THAT(ElementsOf(list), ElementsAre(longest));
}

TEST(IndexedList, IsStoredInTheOrderOfItsIdentifiers)
{
    // Inserted out of order. Numbered features come first, then named ones, then capabilities. For
    // capabilities the first number decides: (1, 3) goes before (2, 2) although 3 is greater than
    // 2.
    const auto list = Indexed({
        {AttributeBytesCapabilityId(2, 2), AttributeBytesDataBlobValue(Hex("FF"), false)},
        {AttributeBytesNewFeatureId(L"a"), AttributeBytesBooleanValue(true, true)},
        {Feature(437), Collection({{Feature(173), AttributeBytesDimensionValue(Millimetres(297), true)},
                                   {Item(0), Collection({{AttributeBytesNewFeatureId(L"x"),
                                                          Option(AttributeBytesNewValueId(L"y"))}})}})},
        {AttributeBytesCapabilityId(1, 3), AttributeBytesStringValue(L"z", true)},
        Setting(-1, 1),
    });
    EXPECT_EQ(StateOf(list), NestedState());
    EXPECT_EQ(ElementsOf(AttributeBytesIndexedList(NestedState())), ElementsOf(list));
    EXPECT_EQ(StateOf({}), Bytes("ABILABRL"));
}

TEST(IndexedList, ExtremeNumbersStayWithinTheirKind)
{
    std::vector<AttributeBytes> ascending;
    // Takes identifiers of different types and makes one element from each, in the order given.
    const auto append = [&](const auto&... ids) { (ascending.emplace_back(ids, Integer(0)), ...); };
    append(Feature(LONG_MIN), Feature(LONG_MAX), AttributeBytesNewFeatureId(), AttributeBytesNewValueId(L"z"),
           Item(LONG_MIN), Item(LONG_MAX), AttributeBytesCapabilityId(LONG_MIN, 0));

    AttributeBytesIndexedList list;
    // Inserted from last to first, so the ascending result is the work of the list. The extremes
    // would expose a comparison that overflows or lets Feature(LONG_MAX) run past a named feature.
    for (auto element = ascending.rbegin(); element != ascending.rend(); ++element)
        list.AddAttributeBytes(*element);
    EXPECT_EQ(ElementsOf(list), ascending);
}

TEST(IndexedList, SurvivesAnyDamageToANestedState)
{
    // Constructing the list is not enough, since a nested list with broken content is accepted
    // until it is read.
    Sweep(NestedState(), [](const ByteBuffer& state) { DecodeEverything(AttributeBytesIndexedList(state)); });
}

TEST(IndexedList, AFailedImportKeepsWhatCameBeforeTheFault)
{
    auto list = Indexed({Setting(9)});
    // A wrong first magic number, a wrong second one and a cut-off second one are each found
    // before the old content is given up, so 9 remains.
    EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("ABRLABRL")),
                 ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("ABILABIL")),
                 ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_THROW(list.ImportAttributeBytesIndexedListState(Bytes("ABILAB")), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(9)));

    // A fault among the elements is not rolled back. The old 9 is gone, 2 and the first 1 are
    // taken, the second 1 throws, and 3 is never reached.
    EXPECT_THROW(list.ImportFromRawList(Raw({Setting(2), Setting(1, 5), Setting(1, 6), Setting(3)})),
                 ExceptionDuplicateAttributeId);
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(1, 5), Setting(2)));
}

TEST(IndexedList, ACopySharesElementsButNotChanges)
{
    auto list = Indexed({Setting(1), Setting(2)});
    const AttributeBytesIndexedList copy = list;
    EXPECT_EQ(copy.GetAttributeBytesPtr(Feature(1)), list.GetAttributeBytesPtr(Feature(1)));

    // Replaces the element in this list instead of changing the shared one; otherwise the copy
    // would see 5 as well.
    list.SetAttributeBytes(Feature(1), Integer(5));
    list.SetAttributeBytes(Feature(0), Integer(6));
    list.DeleteAttributesBytes(Feature(2));
    // Deleting an identifier that is no longer there does nothing.
    list.DeleteAttributesBytes(Feature(2));
    EXPECT_THAT(ElementsOf(list), ElementsAre(Setting(0, 6), Setting(1, 5)));
    EXPECT_EQ(list.GetAttributeBytesPtr(Feature(2)), nullptr);
    EXPECT_THROW(list.GetAttributeBytesRef(Feature(2)), ExceptionFeatureNotFound);
    EXPECT_THAT(ElementsOf(copy), ElementsAre(Setting(1), Setting(2)));
}

TEST(IndexedList, AnElementIsReplacedFromItselfOrNotAtAll)
{
    const AttributeBytes expected(AttributeBytesNewFeatureId(L"name"), AttributeBytesDataBlobValue(Hex("0102"), true));
    auto list = Indexed({expected});
    // Lets a later allocation fail on each pass and stops after a pass that made fewer than
    // failing allocations. If the call needs three, passes 1 to 3 fail and pass 4 completes with
    // made at 3, which ends the loop.
    for (size_t failing = 1, made = 1; made >= failing - 1; ++failing)
    {
        {
            // Lives in its own block, so that the check below can allocate freely.
            const Allocations allocations(failing);
            const AttributeBytes& held = list.GetAttributeBytesRef(expected.GetAttributeBytesId());
            try
            {
                // Both arguments refer into the element being replaced, so it must not be released
                // before they have been copied.
                list.SetAttributeBytes(held.GetAttributeBytesId(), held.GetAttributeBytesValue());
            }
            catch (const std::bad_alloc&)
            {
            }
            made = allocations.Count();
        }
        ASSERT_THAT(ElementsOf(list), ElementsAre(expected)) << failing;
    }
}

TEST(IndexedList, CannotBeSteppedPastItsEnd)
{
    const auto list = Indexed({Setting(1), Setting(2), Setting(3)});
    auto iterator = list.GetIndexedListIterator();
    EXPECT_EQ(list.GetNextAttributeBytesFromIndexedListIterator(iterator), Setting(1));
    // Reading through a reference does not move the iterator, unlike the call above; hence the
    // separate Increment.
    EXPECT_EQ(list.GetAttributeBytesRef(iterator), Setting(2));
    list.Increment(iterator);
    EXPECT_EQ(list.GetAttributeBytesRefFromIndexedListIterator(iterator), Setting(3));
    list.IncrementIndexedListIterator(iterator);

    // Both ways of stepping refuse at the end and leave the iterator there, so the later checks
    // still see the end.
    EXPECT_THROW(list.Increment(iterator), ExceptionIndexOutOfBounds);
    EXPECT_THROW(list.IncrementIndexedListIterator(iterator), ExceptionIndexOutOfBounds);
    EXPECT_THROW(list.GetAttributeBytesRef(iterator), ExceptionIndexOutOfBounds);
    EXPECT_FALSE(list.IsValidIndexedListIterator(iterator));
}

} // namespace
