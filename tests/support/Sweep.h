#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <functional>

// Gives a parser damaged copies of a valid sample: every truncation, the sample with each byte changed in several
// ways, and then a seeded random pass of inputs that each take several damages at once (fields of 1, 2 or 4 bytes in
// either byte order set to 0, 1, one more or less, the type's limits or the input's size, changed bytes, pieces of the
// sample spliced in or cut out, truncation, growth). The parser may return or throw an exception of the library;
// anything else, or an allocation of more than 4 MB, fails the test. A failure or a crash names the random input, to
// be given again alone through the environment of the test program:
//
//   Q4_TEST_SWEEP_SEED    the seed of the random pass (a number; a fixed one by default)
//   Q4_TEST_SWEEP_COUNT   how many random inputs every sweep gives, in place of its own count
//   Q4_TEST_SWEEP_INPUT   gives only this random input, which is printed first
//
// Each sweep prints how its random inputs ended. A reader that takes milliseconds for an input is given fewer, so
// that the suite stays quick; scripts/sweep gives the readers of cabinets many more.
constexpr size_t kuSweepRandomInputs = 2000;
constexpr size_t kuSlowSweepRandomInputs = 500;

void Sweep(const ByteBuffer& sample, size_t randomInputs, const std::function<void(const ByteBuffer&)>& parse);
inline void Sweep(const ByteBuffer& sample, const std::function<void(const ByteBuffer&)>& parse)
{
    Sweep(sample, kuSweepRandomInputs, parse);
}
