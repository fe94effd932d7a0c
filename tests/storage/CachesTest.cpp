#include "support/Test.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"
#include "utilities/utilitiesdll/storage/GenericCache.h"
#include "utilities/utilitiesdll/storage/GlobalCaches.h"

#include <cctype>
#include <thread>

using namespace GlobalCaches;

namespace
{

AttributeBytesIndexedList ListOfOne()
{
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(2, true)));
    return list;
}

PropertyBag BagOf(unsigned short number)
{
    return {PropertyBag::value_type(new std::pair(number, SharedPtr<ByteBuffer>(new ByteBuffer)))};
}

} // namespace

TEST(GenericCache, EvictsByMerit)
{
    const struct
    {
        CacheSettings settings;
        std::string steps; // a capital adds that key, a small letter looks it up
        std::string left;
    } cases[] = {
        {{true, 0, 0}, "AB", ""},       {{false, 1, 1}, "ABC", "ABC"},
        {{true, 1, 0}, "ABC", "ABC"},   {{true, 2, 1}, "BAC", "AC"},
        {{true, 2, 1}, "ABaC", "AC"},   {{true, 2, 1}, "ABAC", "AC"}, // replacing is a use
        {{true, 2, 1}, "ABabC", "BC"},                                // the new entry stays, whatever its merit
        {{true, 2, 1}, "ABaabC", "AC"},                               // hits outweigh age
        {{true, 3, 2}, "ABCaD", "AD"},  {{true, 3, 3}, "ABCaD", "D"},
        {{true, 2, 9}, "ABC", "C"},     {{true, 2, 1, 0, 0, 0}, "BAC", "BC"}, // equal merits go in key order
    };
    for (const auto& [settings, steps, expected] : cases)
    {
        GenericCache<int, int> cache(L"test", settings);
        for (const char step : steps)
        {
            if (std::isupper(step))
                cache.AddCacheEntry(step, 0);
            else
                cache.CheckCache(std::toupper(step));
        }
        std::string left = "ABCD";
        std::erase_if(left, [&](char key) { return !cache.CheckCache(key); });
        EXPECT_EQ(left, expected) << steps;
    }
}

TEST(ThreadSafeGenericCache, ServesSeveralThreads)
{
    constexpr int knKeys = 20000;
    StaticLibCriticalResource resource;
    ThreadSafeGenericCache<int, int> cache(resource, L"test", {});
    const auto fill = [&](int first) {
        for (int key = first; key < knKeys; key += 2)
            cache.AddCacheEntry(key, -key);
    };
    std::thread other(fill, 1);
    fill(0);
    other.join();

    for (int key = 0, value = 0; key < knKeys; ++key)
        ASSERT_TRUE(cache.CheckCache(key, value) && value == -key) << key;
}

TEST(GlobalCaches, KeepTheirEntriesApart)
{
    const AttributeBytesNameSpacesId nameSpace(1);
    AttributeBytesIndexedList list;
    AddVDevmodeAttributeBytesIndexedListCacheEntry(L"test", nameSpace, 7, ListOfOne());
    AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(8, {});
    EXPECT_FALSE(CheckVDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId(2), 7, list));
    EXPECT_FALSE(CheckVDevmodeAttributeBytesIndexedListCache(nameSpace, 8, list));
    EXPECT_TRUE(CheckVDevmodeAttributeBytesIndexedListCache(nameSpace, 7, list));
    EXPECT_FALSE(CheckDeviceSettingsManagerAttributeBytesIndexedListCache(7, list));
    EXPECT_TRUE(list.LengthIsExactlyOne());
    EXPECT_TRUE(CheckDeviceSettingsManagerAttributeBytesIndexedListCache(8, list));
    EXPECT_TRUE(list.IsEmpty());

    Halftone halftone;
    AddPCLHalftonesCacheEntry(L"fine", {{2, 1}, Hex("0102")});
    EXPECT_FALSE(CheckPCLHalftonesCache(L"Fine", halftone));
    EXPECT_TRUE(CheckPCLHalftonesCache(L"fine", halftone));
    EXPECT_EQ(halftone.first.cx, 2);
    EXPECT_EQ(halftone.second, Hex("0102"));
}

TEST(GlobalCaches, APropertyBagStaysInPlace)
{
    AddVDevmodePropertyBagCacheEntry(0, BagOf(1));
    const PropertyBag* cached = CheckVDevmodePropertyBagCache(0);
    for (unsigned long key = 0; key < 1000; ++key)
        AddVDevmodePropertyBagCacheEntry(key, BagOf(2));

    ASSERT_EQ(CheckVDevmodePropertyBagCache(0), cached);
    EXPECT_EQ(cached->at(0)->first, 2);
}

TEST(GlobalCaches, BelongToOneThreadAndEndWithIt)
{
    const PropertyBag bag = BagOf(1);
    AddVDevmodePropertyBagCacheEntry(1, {});
    std::thread([&] {
        EXPECT_EQ(CheckVDevmodePropertyBagCache(1), nullptr);
        AddVDevmodePropertyBagCacheEntry(2, bag);
        EXPECT_FALSE(bag[0].IsUnshared());
    }).join();

    EXPECT_TRUE(bag[0].IsUnshared());
    EXPECT_EQ(CheckVDevmodePropertyBagCache(2), nullptr);
}

TEST(GlobalCaches, AreRefusedAfterTheCleanUp)
{
    AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(1, ListOfOne());
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
    EXPECT_THROW(CheckVDevmodePropertyBagCache(1), ExceptionAccessPriorToInitialization);

    using Storage = UtilitiesDllPerThreadStorage;
    const struct
    {
        void* (*getter)();
        const wchar_t* function;
        unsigned int line;
    } sites[] = {
        {Storage::GetVDevmodePropertyBagCache, L"UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache", 662},
        {Storage::GetVDevmodeAttributeBytesIndexedListCache,
         L"UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache", 692},
        {Storage::GetDeviceSettingsManagerCache, L"UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache", 722},
        {Storage::GetPCLHalftonesCache, L"UtilitiesDllPerThreadStorage::GetPCLHalftonesCache", 751},
    };
    for (const auto& [getter, function, line] : sites)
    {
        const auto exception = Thrown<ExceptionAccessPriorToInitialization>(getter);
        ASSERT_TRUE(exception);
        EXPECT_EQ(exception->GetExceptionLocationFunctionName(), function);
        EXPECT_EQ(exception->GetExceptionLocationFileName(), L"utilitiesdllperthreadstorage");
        EXPECT_EQ(exception->GetExceptionLocationLineNumber(), line);
    }
    UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach();

    AttributeBytesIndexedList list;
    EXPECT_FALSE(CheckDeviceSettingsManagerAttributeBytesIndexedListCache(1, list));
}
