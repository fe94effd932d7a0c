#pragma once

#include <span>
#include <type_traits>

// The ELF hash of a run of bytes or of text units, each unit taken whole. Stored keys and cache checksums depend on it.
template <class Unit>
unsigned long ElfHash(std::span<const Unit> units)
{
    static_assert(std::is_integral_v<Unit>);
    constexpr int knBitsPerStep = 4;
    constexpr unsigned long kulTopBits = 0xF0000000;
    constexpr int knFoldDistance = 24;

    unsigned long hash = 0;
    for (const Unit unit : units)
    {
        hash = (hash << knBitsPerStep) + static_cast<unsigned long>(unit);
        hash = (hash ^ ((hash & kulTopBits) >> knFoldDistance)) & ~kulTopBits;
    }
    return hash;
}
