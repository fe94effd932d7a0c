#include "utilities/utilitiesdll/ui/DialogConversion.h"

namespace
{

// Long enough to give the factors to five decimals.
constexpr LONG klYardstick = 100000;

LONG ToUnits(LONG pixels, double pixelsPerUnit)
{
    return pixelsPerUnit == 0 ? 0 : static_cast<LONG>(pixels / pixelsPerUnit);
}

} // namespace

DialogConversion::~DialogConversion() = default;

void DialogConversion::initDialogConversions(HWND dialog)
{
    if (m_hDialog && ::IsWindow(m_hDialog))
        return;
    m_hDialog = dialog;
    const SIZE pixels = dialogUnitsToPixels(SIZE{klYardstick, klYardstick});
    m_dPixelsPerUnitX = static_cast<double>(pixels.cx) / klYardstick;
    m_dPixelsPerUnitY = static_cast<double>(pixels.cy) / klYardstick;
}

RECT DialogConversion::dialogUnitsToPixels(const RECT& units) const
{
    RECT pixels = units;
    ::MapDialogRect(m_hDialog, &pixels);
    return pixels;
}

SIZE DialogConversion::dialogUnitsToPixels(const SIZE& units) const
{
    const RECT pixels = dialogUnitsToPixels(RECT{0, 0, units.cx, units.cy});
    return {pixels.right, pixels.bottom};
}

RECT DialogConversion::pixelsToDialogUnits(const RECT& pixels) const
{
    const SIZE start = pixelsToDialogUnits(SIZE{pixels.left, pixels.top});
    const SIZE end = pixelsToDialogUnits(SIZE{pixels.right, pixels.bottom});
    return {start.cx, start.cy, end.cx, end.cy};
}

SIZE DialogConversion::pixelsToDialogUnits(const SIZE& pixels) const
{
    return {ToUnits(pixels.cx, m_dPixelsPerUnitX), ToUnits(pixels.cy, m_dPixelsPerUnitY)};
}
