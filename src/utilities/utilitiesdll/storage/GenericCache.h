#pragma once

#include "utilities/utilitiesdll/foundation/CriticalResource.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <map>
#include <utility>

// Times are ticks of the cache's clock, which counts new keys.
struct CacheEntryStatsType
{
    int m_nInsertedAt;
    int m_nLastUsedAt;
    int m_nHits;
};

template <class Key, class Value>
using CacheMap = std::map<Key, std::pair<Value, CacheEntryStatsType>>;

// How large a cache may grow, and which entries go when it is full. The default never evicts.
struct CacheSettings
{
    bool m_bLimitOn = false;
    int m_nMaximumEntries = 0;
    // How many entries one trim removes; when it equals the maximum, all but the newest.
    int m_nEvictionCount = 0;
    // An entry's merit is the sum of its hits and its two ages by these weights. The lowest merit goes first.
    int m_nHitsWeight = 4;
    int m_nAgeSinceInsertionWeight = -1;
    int m_nAgeSinceLastUseWeight = -3;

    // A cache that is off misses every lookup and ignores every addition.
    bool IsOff() const { return m_bLimitOn && m_nMaximumEntries == 0; }
};

// Keeps computed values by key, for one thread at a time.
template <class Key, class Value, class Map = CacheMap<Key, Value>>
class GenericCache
{
public:
    // The name documents the call; it is not kept.
    GenericCache(const CVString& /*name*/, const CacheSettings& settings) : m_oSettings(settings) {}

    // The stored value itself, which stays in place until it is evicted; null for a miss.
    const Value* CheckCache(const Key& key)
    {
        const auto found = m_oEntries.find(key);
        if (found == m_oEntries.end())
            return nullptr;
        auto& [value, stats] = found->second;
        RecordUse(stats);
        return &value;
    }

    // A miss leaves out as it is.
    bool CheckCache(const Key& key, Value& out)
    {
        const Value* value = CheckCache(key);
        if (value)
            out = *value;
        return value != nullptr;
    }

    // Replacing a value counts as a use of it. Only a new key can cause a trim.
    void AddCacheEntry(const Key& key, const Value& value)
    {
        if (m_oSettings.IsOff())
            return;

        if (const auto found = m_oEntries.find(key); found != m_oEntries.end())
        {
            auto& [stored, stats] = found->second;
            stored = Value(value); // copied first, so that a failure leaves no half of a value to be found
            RecordUse(stats);
            return;
        }

        const auto added = m_oEntries.try_emplace(key, value, CacheEntryStatsType{m_nClock, m_nClock, 0}).first;
        if (m_oSettings.m_bLimitOn && std::ssize(m_oEntries) > m_oSettings.m_nMaximumEntries)
            TrimCache(m_oSettings.m_nEvictionCount, added->first);
        m_nClock = Wrapped(m_nClock + 1ULL);
    }

    // Evicts that many entries, but never the one to keep. Of equal merits, the smaller key goes first.
    void TrimCache(int count, const Key& keep)
    {
        if (count == 0)
            return;

        const auto kept = m_oEntries.find(keep);
        std::multimap<int, typename Map::iterator> byMerit;
        for (auto entry = m_oEntries.begin(); entry != m_oEntries.end(); ++entry)
        {
            if (entry != kept)
                byMerit.emplace(Merit(entry->second.second), entry);
        }
        for (auto next = byMerit.begin(); next != byMerit.end() && (count > 0 || EvictsAll()); ++next, --count)
            m_oEntries.erase(next->second);
    }

private:
    // Counts and merits wrap around at 32 bits; unsigned arithmetic makes that well defined.
    static int Wrapped(unsigned long long number) { return static_cast<int>(number); }

    bool EvictsAll() const { return m_oSettings.m_nMaximumEntries == m_oSettings.m_nEvictionCount; }

    void RecordUse(CacheEntryStatsType& stats) const
    {
        if (!m_oSettings.m_bLimitOn && !EvictsAll())
            return;
        stats.m_nLastUsedAt = m_nClock;
        stats.m_nHits = Wrapped(stats.m_nHits + 1ULL);
    }

    int Merit(const CacheEntryStatsType& stats) const
    {
        const unsigned long long now = m_nClock;
        const unsigned long long hits = stats.m_nHits;
        return Wrapped((now - stats.m_nLastUsedAt) * m_oSettings.m_nAgeSinceLastUseWeight +
                       (now - stats.m_nInsertedAt) * m_oSettings.m_nAgeSinceInsertionWeight +
                       hits * m_oSettings.m_nHitsWeight);
    }

    CacheSettings m_oSettings;
    int m_nClock = 0;
    Map m_oEntries;
};

// One GenericCache for each name space, all with the same settings.
template <class NameSpace, class Key, class Value, class Map = CacheMap<Key, Value>>
class MultipleCache
{
public:
    explicit MultipleCache(const CacheSettings& settings) : m_oSettings(settings) {}

    bool CheckCache(const NameSpace& nameSpace, const Key& key, Value& out)
    {
        const auto found = m_oCaches.find(nameSpace);
        return found != m_oCaches.end() && found->second.CheckCache(key, out);
    }

    // The name documents the call; it is not kept.
    void AddCacheEntry(const CVString& name, const NameSpace& nameSpace, const Key& key, const Value& value)
    {
        if (!m_oSettings.IsOff())
            m_oCaches.try_emplace(nameSpace, name, m_oSettings).first->second.AddCacheEntry(key, value);
    }

private:
    CacheSettings m_oSettings;
    std::map<NameSpace, GenericCache<Key, Value, Map>> m_oCaches;
};

// A GenericCache for all threads. Each operation holds the resource, which must outlive the cache; so two threads may
// both miss a key and both add it.
template <class Key, class Value, class Map = CacheMap<Key, Value>>
class ThreadSafeGenericCache
{
public:
    ThreadSafeGenericCache(volatile StaticLibCriticalResource& resource, const CVString& name,
                           const CacheSettings& settings)
        : m_oResource(resource), m_oCache(name, settings)
    {
    }

    bool CheckCache(const Key& key, Value& out)
    {
        const OwnedStaticLibCriticalResource lock(m_oResource);
        return m_oCache.CheckCache(key, out);
    }

    void AddCacheEntry(const Key& key, const Value& value)
    {
        const OwnedStaticLibCriticalResource lock(m_oResource);
        m_oCache.AddCacheEntry(key, value);
    }

private:
    volatile StaticLibCriticalResource& m_oResource;
    GenericCache<Key, Value, Map> m_oCache;
};
