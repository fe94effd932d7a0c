#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <windows.h>

// An entry of a version resource's table of languages.
struct Translation
{
    LANGID language;
    WORD codePage;
};

inline constexpr wchar_t kszTranslations[] = L"\\VarFileInfo\\Translation";

// The bytes of a value of a version resource; nothing when it is missing. The length that the system gives, in units
// of that size, is the file's own claim, so it is cut to what lies inside the block.
inline std::optional<std::span<const BYTE>> FindInVersionResource(std::span<const BYTE> block, const wchar_t* name,
                                                                  size_t unitSize = 1)
{
    void* value = nullptr;
    UINT units = 0;
    if (!::VerQueryValueW(block.data(), name, &value, &units) || !value)
        return std::nullopt;
    const auto offset = static_cast<size_t>(static_cast<const BYTE*>(value) - block.data());
    if (offset > block.size())
        return std::nullopt;
    return block.subspan(offset, std::min(units * unitSize, block.size() - offset));
}
