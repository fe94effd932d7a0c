#pragma once

#include "utilities/utilitiesdll/Export.h"

// The page set-up of the active document of an Office application that is already running; neither ever starts
// one. Each initialises the calling thread for COM (apartment-threaded) for the length of the call unless it is in
// an apartment already, and throws nothing.

// Word's paper-size code, page width and height as Word reports them, and whether the orientation is portrait. True
// when all four were read; the outputs are written as far as the reads got, in the order width, height, orientation,
// paper size. False, with nothing done, when any pointer is null.
Q4UTIL_API bool GetWordPageSizeAndOrientation(int* paperSize, double* pageWidth, double* pageHeight, bool* portrait);

// Whether PowerPoint's slides are portrait. False when that cannot be read or portrait is null.
Q4UTIL_API bool GetPowerPointOrientation(bool* portrait);
