#include "Samples.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <climits>

// Every kind of identifier and value, with nested lists, against the state that struct_states.py builds with
// Python's struct module.

namespace
{

// Inserted out of their order: the state lists them by identifier. The nested lists keep the order of insertion.
AttributeBytesIndexedList EverySetting()
{
    const AttributeBytesRawList innermost = Raw({{Item(0), Option(Feature(9))}});
    const AttributeBytesRawList nested =
        Raw({{Feature(2), Integer(7)}, {Feature(1), AttributeBytesListValue(200, innermost)}});
    return Indexed({
        {AttributeBytesNameSpacesId(3), AttributeBytesListValue(0, nested)},
        {AttributeBytesNewCapabilityId(L"ab", -1), AttributeBytesDataBlobValue(Hex("00FF10"), true)},
        {AttributeBytesCapabilityId(172, 3),
         AttributeBytesRangeOfDimensionValue(Millimetres(2), {1.0, Dimension::DUE_INCHES}, true)},
        {AttributeBytesCapabilityId(1, 5), AttributeBytesResolutionValue(600, 1200, 1, true)},
        {Item(1), Option(AttributeBytesNewValueId(L"Sepia"))},
        {Item(0), Option(AttributeBytesValueId(5970))},
        {AttributeBytesNewValueId(), AttributeBytesRangeValue(-1, 99, true)},
        {AttributeBytesValueId(5970), AttributeBytesBooleanValue(true, false)},
        {AttributeBytesNewFeatureId(L"\uFFFF"), AttributeBytesOptionValue()},
        {AttributeBytesNewFeatureId(L"a"), Integer(LONG_MAX)},
        {AttributeBytesNewFeatureId(L"Z"), Integer(LONG_MIN)},
        {AttributeBytesNewFeatureId(L"Fa\u00DF"), AttributeBytesStringValue(L"\u20ACuro", true)},
        {Feature(172), AttributeBytesDimensionValue(Millimetres(21), true)},
        {Feature(7), AttributeBytesDateTimeValue(TimeAt(1500120000), false)},
        {Feature(0), AttributeBytesDateTimeValue(TimeAt(0), true)},
        {Feature(-5), Integer(-255, false)},
    });
}

// The elements of the list and of every list nested in it, depth first.
std::vector<AttributeBytes> Flattened(const AttributeBytesList& list)
{
    std::vector<AttributeBytes> all;
    for (const AttributeBytes& element : ElementsOf(list))
    {
        all.push_back(element);
        if (!element.GetAttributeBytesValue().IsList())
            continue;
        AttributeBytesRawList nested;
        element.GetAttributeBytesValue().GetListValue().GetValue(nested);
        const std::vector<AttributeBytes> inner = Flattened(nested);
        all.insert(all.end(), inner.begin(), inner.end());
    }
    return all;
}

} // namespace

// Reads the state that Python made, then writes the same settings for Python to compare.
CHILD_ROUTINE(ReadAndWriteEverySetting)
{
    const AttributeBytesIndexedList expected = EverySetting();
    const AttributeBytesIndexedList read(ReadBytes(arguments[0]));
    EXPECT_EQ(Flattened(read), Flattened(expected));
    EXPECT_EQ(Flattened(read).size(), 19u);
    WriteBytes(arguments[1], StateOf(expected));
}
