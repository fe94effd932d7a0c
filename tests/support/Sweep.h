#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <functional>

// Gives a parser every truncation of a valid sample, and the sample with each byte changed in several ways. The
// parser may return or throw an exception of the library; anything else, or a huge allocation, fails the test.
void Sweep(const ByteBuffer& sample, const std::function<void(const ByteBuffer&)>& parse);
