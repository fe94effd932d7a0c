#include "utilities/utilitiesdll/storage/GlobalCaches.h"

#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"

namespace GlobalCaches
{
namespace
{

using Storage = UtilitiesDllPerThreadStorage;

constexpr CacheSettings koNeverEvicts;

VDevmodePropertyBagCache& PropertyBags()
{
    return *static_cast<VDevmodePropertyBagCache*>(Storage::GetVDevmodePropertyBagCache());
}

VDevmodeAttributeBytesIndexedListCache& DevmodeLists()
{
    return *static_cast<VDevmodeAttributeBytesIndexedListCache*>(Storage::GetVDevmodeAttributeBytesIndexedListCache());
}

DeviceSettingsManagerCache& DeviceSettings()
{
    return *static_cast<DeviceSettingsManagerCache*>(Storage::GetDeviceSettingsManagerCache());
}

PCLHalftonesCache& Halftones()
{
    return *static_cast<PCLHalftonesCache*>(Storage::GetPCLHalftonesCache());
}

} // namespace

const PropertyBag* CheckVDevmodePropertyBagCache(unsigned long key)
{
    return PropertyBags().CheckCache(key);
}

void AddVDevmodePropertyBagCacheEntry(unsigned long key, const PropertyBag& bag)
{
    PropertyBags().AddCacheEntry(key, bag);
}

bool CheckVDevmodeAttributeBytesIndexedListCache(const AttributeBytesNameSpacesId& nameSpace, unsigned long key,
                                                 AttributeBytesIndexedList& out)
{
    return DevmodeLists().CheckCache(nameSpace, key, out);
}

void AddVDevmodeAttributeBytesIndexedListCacheEntry(const CVString& name, const AttributeBytesNameSpacesId& nameSpace,
                                                    unsigned long key, const AttributeBytesIndexedList& list)
{
    DevmodeLists().AddCacheEntry(name, nameSpace, key, list);
}

bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(unsigned long key, AttributeBytesIndexedList& out)
{
    return DeviceSettings().CheckCache(key, out);
}

void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(unsigned long key,
                                                                 const AttributeBytesIndexedList& list)
{
    DeviceSettings().AddCacheEntry(key, list);
}

bool CheckPCLHalftonesCache(const CVString& key, Halftone& out)
{
    return Halftones().CheckCache(key, out);
}

void AddPCLHalftonesCacheEntry(const CVString& key, const Halftone& halftone)
{
    Halftones().AddCacheEntry(key, halftone);
}

void DumpCacheStatistics(const wchar_t*) {}

std::unique_ptr<VDevmodePropertyBagCache> CreateVDevmodePropertyBagCache()
{
    return std::make_unique<VDevmodePropertyBagCache>(L"VDevmodePropertyBagCache", koNeverEvicts);
}

std::unique_ptr<VDevmodeAttributeBytesIndexedListCache> CreateVDevmodeAttributeBytesIndexedListCache()
{
    return std::make_unique<VDevmodeAttributeBytesIndexedListCache>(koNeverEvicts);
}

std::unique_ptr<DeviceSettingsManagerCache> CreateDeviceSettingsManagerCache()
{
    return std::make_unique<DeviceSettingsManagerCache>(L"DeviceSettingsManager Cache", koNeverEvicts);
}

std::unique_ptr<PCLHalftonesCache> CreatePCLHalftonesCache()
{
    return std::make_unique<PCLHalftonesCache>(L"PCL Halftones Cache", koNeverEvicts);
}

} // namespace GlobalCaches
