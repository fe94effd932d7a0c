// MiscRoutines: dotted version texts.

#include "environment/system/MiscRoutines.h"

#include <vector>

namespace
{

constexpr size_t kuMostParts = 4;
constexpr unsigned long long kullFieldBase = 0x10000;

} // namespace

bool MiscRoutines::GetULLVersionFromStringVersion(CVString text, unsigned long long& version)
{
    version = 0;
    if (text.IsBlank())
        return false;
    const std::vector<CVString> parts = text.Tokenize(L'.');
    if (parts.empty() || parts.size() > kuMostParts)
        return false;

    unsigned long long packed = 0;
    for (size_t index = 0; index < kuMostParts; ++index)
    {
        // A part above 65535 carries into the field above, as stored versions have always been packed.
        const unsigned long part = index < parts.size() ? static_cast<unsigned long>(_wtol(parts[index])) : 0;
        packed = packed * kullFieldBase + part;
    }
    version = packed;
    return true;
}

MiscRoutines::VersionEnum MiscRoutines::CompareFileVersionStrings(CVString first, CVString second)
{
    unsigned long long firstVersion = 0;
    unsigned long long secondVersion = 0;
    if (!GetULLVersionFromStringVersion(first, firstVersion) || !GetULLVersionFromStringVersion(second, secondVersion))
        return VE_CannotCompare;
    if (firstVersion == secondVersion)
        return VE_Same;
    return firstVersion > secondVersion ? VE_FirstNewer : VE_FirstOlder;
}
