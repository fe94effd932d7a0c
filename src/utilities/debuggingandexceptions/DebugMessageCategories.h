#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <cstddef>
#include <map>

// A set of debug-message categories: one bit per category.
class Q4UTIL_API DebugMessageCategories
{
public:
    constexpr explicit DebugMessageCategories(unsigned long long mask = 0) : m_ullMask(mask) {}

    constexpr unsigned long long GetMask() const { return m_ullMask; }
    constexpr DebugMessageCategories operator~() const { return DebugMessageCategories(~m_ullMask); }
    constexpr DebugMessageCategories operator&(const DebugMessageCategories& other) const
    {
        return DebugMessageCategories(m_ullMask & other.m_ullMask);
    }
    constexpr bool operator==(const DebugMessageCategories&) const = default;

private:
    unsigned long long m_ullMask;
};

// The names of the categories and their masks. "all" has every bit; the other names have one bit each, and bits 62
// and 63 have no name of their own. Names are compared case-sensitively. Any thread may call; the tables are filled
// on the first call, under DebugMessageManager's facility lock.
class Q4UTIL_API DebugMessageCategoryHelper
{
public:
    // The name whose mask is exactly this one; otherwise the empty string.
    static const CVString& GetCategoryString(unsigned long long mask);
    // 0 for a name that the table does not hold.
    static unsigned long long GetCategoryFromString(const CVString& name);
    // Appends "[", " <name>" for each single-bit name that the set touches, in name order, then " ] ". The text is cut
    // to the capacity, in characters with the terminator, as StringCchCatW cuts it.
    static void AddCategoryStringsToBuffer(const DebugMessageCategories& set, wchar_t* buffer, size_t capacity);

private:
    static void EnsureMappingsAreInitialized();
    static void InitializeCategoryMappings();

    static std::map<CVString, unsigned long long> m_smapCategoryNamesToBitMask;
    static std::map<unsigned long long, const CVString*> m_smapCategoryBitMaskToNamesPtr;
    static CVString m_scsEmptyString;
    static volatile bool m_sfMapsInitialized;
};
