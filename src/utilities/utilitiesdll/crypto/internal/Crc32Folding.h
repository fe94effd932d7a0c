#pragma once

// The CRC-32 register moved over long runs by carry-less multiplication, where the processor has it.

#include <cstddef>
#include <cstdint>

namespace crc32
{

// The bytes that one folding step takes: four lanes of 16 side by side.
constexpr size_t kuFoldStepBytes = 64;

// The register after the bytes, from crc, as AddBytes gives it: whole steps are folded where the processor can, and
// the tables take the rest. For a run of one step or more; any thread.
uint32_t AddLongRun(uint32_t crc, const unsigned char* bytes, size_t length);

} // namespace crc32
