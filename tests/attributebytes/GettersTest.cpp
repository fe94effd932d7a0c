/*
 * Checks what typed getters return and report for a stored value, and what they fall back to when
 * it is unspecified, of another type or absent. Settings supplies a list with these cases, and
 * ExpectGetter runs a member function or lambda over them, with a flag and without one. Lambdas
 * turn getters with output parameters into ones that return a value, so that an output left alone
 * can be told from one that was reset. Tests whose outcome does not fit that pattern build their
 * own lists.
 */
#include "Samples.h"
#include "support/ImportSwap.h"
#include "utilities/attributebytes/AttributeBytesReader.h"

#include <ctime>

using namespace DataModelIds;
using testing::ElementsAre;
using testing::Pair;

namespace
{

// The identifiers of the four cases. klAbsent is not put in the list, so it stands for a lookup
// that finds nothing.
constexpr long klSpecified = 1;
constexpr long klUnspecified = 2;
constexpr long klOtherType = 3;
constexpr long klAbsent = 4;

class Settings : public AttributeBytesReader
{
public:
    // Holds the value once specified and once not, beside a value that no getter reads.
    explicit Settings(const AttributeBytesValue& value)
    {
        // The clone keeps the concrete type of the value, so this element differs from the
        // specified one in its flag alone and a getter that ignores the flag is caught.
        const auto unspecified = value.Clone();
        unspecified->SetIsSpecified(false);
        list = Indexed({{Feature(klSpecified), value},
                        {Feature(klUnspecified), *unspecified},
                        {Feature(klOtherType), AttributeBytesResolutionValue(1, 2, 3, true)}});
    }

    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override { return list; }
    // Reading has to go through the const overload; a getter that asks for a changeable list fails
    // here.
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { throw std::logic_error("only reading"); }
    void Dump() const override {}

    AttributeBytesIndexedList list;
};

// Needs a value that is itself specified, since klSpecified stores it as given. Both results must
// have one type, as Result is deduced from each of them.
template <class Getter, class Result>
void ExpectGetter(const AttributeBytesValue& value, Getter getter, const Result& specified, const Result& otherwise)
{
    const Settings settings(value);
    for (const long feature : {klSpecified, klUnspecified, klOtherType, klAbsent})
    {
        SCOPED_TRACE(testing::Message() << value.GetTypeDebugDisplayString() << ", feature " << feature);
        const Result& expected = feature == klSpecified ? specified : otherwise;
        // Starts as the opposite of what is expected, false for klSpecified and true for the
        // others, so a getter that leaves the flag unwritten fails.
        bool flag = feature != klSpecified;
        EXPECT_TRUE(std::invoke(getter, settings, Feature(feature), &flag) == expected);
        EXPECT_EQ(flag, feature == klSpecified);
        // The flag is optional: passing null must not change the result.
        EXPECT_TRUE(std::invoke(getter, settings, Feature(feature), nullptr) == expected);
    }
}

AttributeBytesDimensionValue Length(double millimetres)
{
    return {Millimetres(millimetres), true};
}

TEST(TypedGetters, GiveTheValueOnlyWhenItIsSpecifiedAndOfTheirType)
{
    ExpectGetter(Integer(-7), &Settings::GetIntegerValueFromAttributeBytes, -7, 0);
    ExpectGetter(AttributeBytesBooleanValue(true, true), &Settings::GetBooleanValueFromAttributeBytes, true, false);
    ExpectGetter(AttributeBytesStringValue(L"text", true), &Settings::GetStringValueFromAttributeBytes,
                 CVString(L"text"), CVString());
    ExpectGetter(Length(3), &Settings::GetDimensionValueFromAttributeBytes, Millimetres(3), Dimension());
    ExpectGetter(AttributeBytesDataBlobValue(Hex("01"), true), &Settings::GetDataBlobValueFromAttributeBytes, Hex("01"),
                 ByteBuffer());

    const auto range = [](const Settings& settings, const Feature& id, bool* flag) {
        // The 9s are there to be overwritten: without a usable range the getter sets both bounds
        // to 0.
        std::pair bounds(9L, 9L);
        settings.list.GetRangeOfIntegerValue(id, bounds.first, bounds.second, flag);
        return bounds;
    };
    ExpectGetter(AttributeBytesRangeValue(1, 2, true), range, std::pair(1L, 2L), std::pair(0L, 0L));

    const auto blob = [](const Settings& settings, const Feature& id, bool* flag) {
        // Unlike the range, this output is not reset: EEEE survives when there is no blob to read,
        // whereas the getter that returns a buffer gives an empty one.
        ByteBuffer out = Hex("EEEE");
        settings.list.GetDataBlobValue(id, out, flag);
        return out;
    };
    ExpectGetter(AttributeBytesDataBlobValue(Hex("01"), true), blob, Hex("01"), Hex("EEEE"));

    // The fallback is a time that is not before start, so it cannot be compared with a constant
    // and is mapped to -1. The stored 1000 lies long before start and passes unchanged. start is
    // captured once, before the first getter runs.
    const auto timeUpToNow = [start = std::time(nullptr)](const Settings& settings, const Feature& id, bool* flag) {
        const long long time = settings.GetDateTimeValueFromAttributeBytes(id, flag).GetAsTime64();
        return time >= start ? -1 : time;
    };
    ExpectGetter(AttributeBytesDateTimeValue(TimeAt(1000), true), timeUpToNow, 1000LL, -1LL);
}

TEST(TypedGetters, ReadAnOptionByNumberOrByName)
{
    const auto byNumber = Option(AttributeBytesValueId(VE_COLOR));
    const auto byName = Option(AttributeBytesNewValueId(L"Sepia"));

    const auto number = [](const Settings& settings, const Feature& id, bool* flag) {
        return settings.GetOptionValueFromAttributeBytes(id, flag);
    };
    ExpectGetter(byNumber, number, VE_COLOR, VE_NO_VALUE);
    // A named option has no number, so the result is VE_NO_VALUE in all four cases; the flag,
    // still true for klSpecified, is what tells it from a missing option.
    ExpectGetter(byName, number, VE_NO_VALUE, VE_NO_VALUE);

    const auto withDefault = [](const Settings& settings, const Feature& id, bool* flag) {
        return settings.GetOptionValueFromAttributeBytes(id, VE_MONOCHROME, flag);
    };
    ExpectGetter(byNumber, withDefault, VE_COLOR, VE_MONOCHROME);
    // The default also stands in for a name, so getting VE_MONOCHROME back does not mean that the
    // option is missing.
    ExpectGetter(byName, withDefault, VE_MONOCHROME, VE_MONOCHROME);

    ExpectGetter(byNumber, &Settings::GetNewValueIdFromAttributeBytes, CVString(), CVString());
    ExpectGetter(byName, &Settings::GetNewValueIdFromAttributeBytes, CVString(L"Sepia"), CVString());

    using Choice = std::pair<tagValueEnum, CVString>;
    const auto either = [](const Settings& settings, const Feature& id, bool* flag) {
        // The text shows whether the getter wrote the name: it does so for a named option and
        // leaves it alone for a numbered or missing one.
        Choice choice({}, L"untouched");
        choice.first = settings.list.GetOptionValueOrNewId(id, choice.second, flag);
        return choice;
    };
    const Choice none(VE_NO_VALUE, L"untouched");
    ExpectGetter(byNumber, either, Choice(VE_COLOR, L"untouched"), none);
    ExpectGetter(byName, either, Choice(VE_GIVEN_BY_NAME, L"Sepia"), none);
    // An option can also hold a feature identifier. Its number equals VE_COLOR here but is not
    // taken for a value, though the flag is still true for klSpecified.
    ExpectGetter(Option(Feature(VE_COLOR)), either, none, none);
}

TEST(TypedGetters, NumbersAndOptionsCostNoAllocation)
{
    const auto list = Indexed({{Feature(1), Integer(5)}, {Feature(2), Option(AttributeBytesValueId(VE_COLOR))}});
    // Made after the list, so that the allocations of building it are not counted.
    const Allocations allocations;
    EXPECT_EQ(list.GetIntegerValue(1), 5);
    EXPECT_EQ(list.GetOptionValue(2), VE_COLOR);
    EXPECT_EQ(allocations.Count(), 0u);
}

TEST(TypedGetters, TheReaderTellsTypeAndFlagApart)
{
    const Settings settings(Integer(1));
    EXPECT_FALSE(settings.IsAttributeBytesListEmpty());
    EXPECT_TRUE(settings.IsSpecifiedInAttributeBytes(klOtherType));
    EXPECT_FALSE(settings.IsSpecifiedInAttributeBytes(klUnspecified));
    EXPECT_FALSE(settings.IsSpecifiedInAttributeBytes(klAbsent));
    // An unspecified element still reports its stored type; ABVTE_UNSPECIFIED is the answer for an
    // element that does not exist.
    EXPECT_EQ(settings.GetValueTypeFromAttributeBytes(klUnspecified), AttributeBytesValue::ABVTE_INTEGER);
    EXPECT_EQ(settings.GetValueTypeFromAttributeBytes(klAbsent), AttributeBytesValue::ABVTE_UNSPECIFIED);
}

TEST(TypedGetters, ACollectionReplacesOutEvenWhenThatIsItsOwnList)
{
    const AttributeBytes inner(Feature(7), Integer(8));
    Settings settings(Collection({inner}));
    // Here the list is source and output at once. A lookup that fails must leave it alone, which
    // the count of three confirms.
    for (const long feature : {klUnspecified, klOtherType, klAbsent})
        EXPECT_FALSE(settings.GetCollectionFromAttributeBytes(feature, settings.list));
    EXPECT_EQ(settings.list.GetNumberOfAttributeBytes(), 3u);

    // The collection belongs to an element of the list that it replaces, so it must stay readable
    // until the replacement is complete.
    EXPECT_TRUE(settings.GetCollectionFromAttributeBytes(klSpecified, settings.list));
    EXPECT_THAT(ElementsOf(settings.list), ElementsAre(inner));

    // The stray byte after the magic number is accepted here and found when the elements are read.
    // The 2 is the identifier Item(2), not a position, as the list holds just two elements.
    settings.list.SetAttributeBytes(Item(2), AttributeBytesListValue(0, AttributeBytesRawList(Bytes("ABRL?"))));
    AttributeBytesIndexedList out;
    EXPECT_THROW(settings.GetCollectionFromAttributeBytesByIndex(2, out), ExceptionUnhandledSyntax);
}

TEST(TypedGetters, APaperSizeIsSpecifiedWhenItsSecondDimensionIs)
{
    const AttributeBytes first(Feature(172), Length(210));
    const AttributeBytes second(Feature(173), Length(297));
    const auto size = [](const Settings& settings, const Feature& id, bool* flag) {
        // One millimetre differs from both the stored sides and an empty Dimension, so a side left
        // alone can be told from a side reset because its feature is missing.
        std::pair sides(Millimetres(1), Millimetres(1));
        settings.GetPaperSizesFromAttributeBytes(id, sides.first, sides.second, flag);
        return sides;
    };
    const std::pair untouched(Millimetres(1), Millimetres(1));
    ExpectGetter(Collection({first, second}), size, std::pair(Millimetres(210), Millimetres(297)), untouched);
    ExpectGetter(Collection({second}), size, std::pair(Dimension(), Millimetres(297)), untouched);

    // Checked outside ExpectGetter, which demands a true flag for klSpecified. With the first side
    // alone, 210 is still delivered, the second side is reset and the flag is cleared.
    bool flag = true;
    EXPECT_TRUE(size(Settings(Collection({first})), klSpecified, &flag) == std::pair(Millimetres(210), Dimension()));
    EXPECT_FALSE(flag);
}

TEST(TypedGetters, ItemsAreReadByTheirIndex)
{
    const auto list = Indexed({
        {Item(0), Option(AttributeBytesNewValueId(L"Sepia"))},
        {Item(1), Option(AttributeBytesValueId(VE_COLOR))},
        {Item(2), Option(Feature(FE_JOB_NAME), false)},
        {Item(3), Option(Feature(FE_LANGUAGE))},
        {Item(5), AttributeBytesRangeValue(3, 4, true)},
        {Item(6), Option(Feature(FE_MEDIA_TYPE))}, // beyond the number of elements
    });
    const auto none = Pair(VE_NO_VALUE, CVString());
    // Six elements mean that indexes 0 to 5 are tried. Indexes 2 and 3 hold features, 4 is missing
    // and 5 is a range; these give an empty pair, so positions in the result still match the
    // indexes.
    EXPECT_THAT(list.GetListOfValues(), ElementsAre(Pair(VE_GIVEN_BY_NAME, CVString(L"Sepia")),
                                                    Pair(VE_COLOR, CVString()), none, none, none, none));
    // Gaps are left out here: Item(2) is unspecified and Item(6) lies past the last index tried,
    // which leaves Item(3).
    EXPECT_THAT(list.GetListOfFeatures(), ElementsAre(FE_LANGUAGE));
    EXPECT_EQ(list.GetOptionValueByIndex(1), VE_COLOR);

    std::pair bounds(0L, 0L);
    list.GetRangeOfIntegerValueByIndex(5, bounds.first, bounds.second);
    EXPECT_THAT(bounds, Pair(3, 4));
}

} // namespace
