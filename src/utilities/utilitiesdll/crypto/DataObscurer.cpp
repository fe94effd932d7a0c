/*
 * Swaps the two nibbles within each byte of a unit and XORs them with the key's low four bits,
 * unless the unit is, or would become, one that must stay. The string form takes the key from the
 * position, so a unit is restored only at the same index modulo 16.
 */
#include "utilities/utilitiesdll/crypto/DataObscurer.h"

namespace
{

// Part of a stored format.
constexpr int knPositionOffset = 11;

constexpr int knNibbleBits = 4;
constexpr unsigned int kuKeyMask = 0xF;
constexpr unsigned int kuLowNibbles = 0x0F0F;
constexpr unsigned int kuEveryNibble = 0x1111;

bool MustStay(unsigned int unit)
{
    return unit == 0 || unit == '"';
}

template <class Unit>
Unit Obscure(Unit unit, int key)
{
    const unsigned int swapped = ((unit & kuLowNibbles) << knNibbleBits) | ((unit >> knNibbleBits) & kuLowNibbles);
    const auto obscured = static_cast<Unit>(swapped ^ ((key & kuKeyMask) * kuEveryNibble));
    // Keeping the unit when its result must stay lets a second call bring everything back. With
    // key 11, 'A' (0x41) swaps to 0x14 and becomes 0xAF; 0xAF swaps to 0xFA and becomes 0x41
    // again.
    return MustStay(unit) || MustStay(obscured) ? unit : obscured;
}

} // namespace

DataObscurer::~DataObscurer() = default;

char DataObscurer::ObscureUnobscureChar(char character, int key)
{
    return static_cast<char>(Obscure(static_cast<unsigned char>(character), key));
}

unsigned short DataObscurer::ObscureUnobscureWchar(unsigned short unit, int key)
{
    return Obscure(unit, key);
}

CVString DataObscurer::ObscureUnobscureCVString(CVString text)
{
    for (int index = 0; index < text.GetLength(); ++index)
        text.SetAt(index, ObscureUnobscureWchar(text[index], index + knPositionOffset));
    return text;
}
