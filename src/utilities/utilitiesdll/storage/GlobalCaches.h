#pragma once

#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/attributebytes/AttributeBytesTypedIds.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/SharedPtr.h"
#include "utilities/utilitiesdll/storage/GenericCache.h"

#include <memory>
#include <utility>
#include <vector>
#include <windows.h>

// The four caches that the driver's modules share. Each thread has a set of its own, which never evicts and is freed
// when the thread ends. Lists and property bags share their elements with the cache, so they stay on that thread.
namespace GlobalCaches
{

using PropertyBag = std::vector<SharedPtr<std::pair<unsigned short, SharedPtr<ByteBuffer>>>>;
// The size of the pattern, and its bytes.
using Halftone = std::pair<SIZE, ByteBuffer>;

using VDevmodePropertyBagCache = GenericCache<unsigned long, PropertyBag>;
using VDevmodeAttributeBytesIndexedListCache =
    MultipleCache<AttributeBytesNameSpacesId, unsigned long, AttributeBytesIndexedList>;
using DeviceSettingsManagerCache = GenericCache<unsigned long, AttributeBytesIndexedList>;
using PCLHalftonesCache = GenericCache<CVString, Halftone>;

// The cached bag itself, or null. It lasts as long as the thread; an addition for the same key replaces its content.
Q4UTIL_API const PropertyBag* CheckVDevmodePropertyBagCache(unsigned long key);
Q4UTIL_API void AddVDevmodePropertyBagCacheEntry(unsigned long key, const PropertyBag& bag);

Q4UTIL_API bool CheckVDevmodeAttributeBytesIndexedListCache(const AttributeBytesNameSpacesId& nameSpace,
                                                            unsigned long key, AttributeBytesIndexedList& out);
Q4UTIL_API void AddVDevmodeAttributeBytesIndexedListCacheEntry(const CVString& name,
                                                               const AttributeBytesNameSpacesId& nameSpace,
                                                               unsigned long key,
                                                               const AttributeBytesIndexedList& list);

Q4UTIL_API bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(unsigned long key,
                                                                         AttributeBytesIndexedList& out);
Q4UTIL_API void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(unsigned long key,
                                                                            const AttributeBytesIndexedList& list);

Q4UTIL_API bool CheckPCLHalftonesCache(const CVString& key, Halftone& out);
Q4UTIL_API void AddPCLHalftonesCacheEntry(const CVString& key, const Halftone& halftone);

// A diagnostic hook; does nothing.
Q4UTIL_API void DumpCacheStatistics(const wchar_t* title);

// New, empty caches, for the per-thread storage to own.
Q4UTIL_API std::unique_ptr<VDevmodePropertyBagCache> CreateVDevmodePropertyBagCache();
Q4UTIL_API std::unique_ptr<VDevmodeAttributeBytesIndexedListCache> CreateVDevmodeAttributeBytesIndexedListCache();
Q4UTIL_API std::unique_ptr<DeviceSettingsManagerCache> CreateDeviceSettingsManagerCache();
Q4UTIL_API std::unique_ptr<PCLHalftonesCache> CreatePCLHalftonesCache();

} // namespace GlobalCaches
