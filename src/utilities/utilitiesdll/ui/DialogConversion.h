#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <windows.h>

// Converts between the dialog units of one dialog and pixels.
class Q4UTIL_API DialogConversion
{
public:
    DialogConversion() = default;
    DialogConversion(const DialogConversion&) = default;
    DialogConversion& operator=(const DialogConversion&) = default;
    virtual ~DialogConversion();

    // Does nothing while the dialog of an earlier call still exists.
    void initDialogConversions(HWND dialog);

    RECT dialogUnitsToPixels(const RECT& units) const;
    SIZE dialogUnitsToPixels(const SIZE& units) const;
    // Truncate towards zero. Everything is 0 before initialisation.
    RECT pixelsToDialogUnits(const RECT& pixels) const;
    SIZE pixelsToDialogUnits(const SIZE& pixels) const;

private:
    HWND m_hDialog = nullptr;
    double m_dPixelsPerUnitX = 0;
    double m_dPixelsPerUnitY = 0;
};
