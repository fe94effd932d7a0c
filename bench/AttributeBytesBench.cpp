#include "Bench.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/PersistentAttributes.h"

#include <map>

namespace
{

constexpr int knSettings = 1000;
constexpr int knElements = 10'000;

// Even features hold integers, odd ones options.
AttributeBytesRawList RawListOf(int count)
{
    AttributeBytesRawList list;
    for (long feature = 0; feature < count; feature += 2)
    {
        list.AddAttributeBytes({AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(feature, true)});
        list.AddAttributeBytes(
            {AttributeBytesFeatureId(feature + 1), AttributeBytesOptionValue(AttributeBytesValueId(feature), true)});
    }
    return list;
}

double SecondsToAppend(int count)
{
    return Seconds([&] {
        const AttributeBytesRawList list = RawListOf(count);
        Use(&list);
    });
}

double SecondsToIterate(int count)
{
    const AttributeBytesRawList list = RawListOf(count);
    return Seconds([&] {
        for (auto iterator = list.GetRawListIterator(); list.IsValidRawListIterator(iterator);)
            list.GetNextAttributeBytesFromRawListIterator(iterator);
    });
}

double SecondsToIndex(int count)
{
    const AttributeBytesRawList list = RawListOf(count);
    return Seconds([&] { AttributeBytesIndexedList().ImportFromRawList(list); });
}

// Looks every setting up once, in a scattered order.
template <class Lookup>
double SecondsToLookUp(Lookup lookup)
{
    constexpr int knStride = 377;
    return Seconds([&] {
        int sum = 0;
        for (int step = 0; step < knSettings; ++step)
            sum += lookup(step * knStride % knSettings);
        Use(&sum);
    });
}

double GetterAgainstMap()
{
    AttributeBytesIndexedList list;
    list.ImportFromRawList(RawListOf(knSettings));
    std::map<int, int> map;
    for (int key = 0; key < knSettings; ++key)
        map[key] = key;

    return SecondsToLookUp([&](int key) { return key % 2 ? list.GetOptionValue(key) : list.GetIntegerValue(key); }) /
           SecondsToLookUp([&](int key) { return map.find(key)->second; });
}

double PassingAlongAgainstParsing()
{
    AttributeBytesNameSpaces table;
    table.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, RawListOf(knSettings));
    const ByteBuffer blob = PersistentAttributes(table).GetPersistentAttributesState();

    const double passing = Seconds([&] {
        const PersistentAttributes stored(blob, true);
        const PersistentAttributes copy(stored); // NOLINT(performance-unnecessary-copy-initialization)
        Use(&copy);
    });
    return passing / Seconds([&] { PersistentAttributes(blob, false); });
}

const Row koAppend("Attribute list: appending ten times the elements", AtMost(20),
                   [] { return TenfoldCost(knElements, SecondsToAppend); });
const Row koIterate("Attribute list: iterating ten times the elements", AtMost(20),
                    [] { return TenfoldCost(knElements, SecondsToIterate); });
const Row koIndex("Attribute list: indexing ten times the elements", AtMost(20),
                  [] { return TenfoldCost(knElements, SecondsToIndex); });
const Row koGetter("Attribute list: a typed getter against std::map::find", AtMost(6), GetterAgainstMap);
const Row koStoreOnly("Attribute container: store-only import and copy against an eager import", AtMost(0.1),
                      PassingAlongAgainstParsing);

} // namespace
