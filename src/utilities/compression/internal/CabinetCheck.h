#pragma once

// The system's decompressor trusts the cabinets it is given, and damaged ones can take the process down with it.
// Stored cabinets come from files and registry values that other, less trusted, processes can write, so each is
// checked whole before the system sees it.

#include "utilities/compression/CabAbstractFile.h"

#include <windows.h>

namespace cabinet
{

// The checksum of the cabinet format over some bytes, continuing from an earlier sum.
DWORD Checksum(const unsigned char* bytes, size_t size, DWORD sum);

// What the check found a cabinet to be.
enum class Verdict
{
    Sound,
    // Laid out soundly, but its data blocks claim more plain bytes than the reader takes. None of them has been read
    // or expanded.
    TooLarge,
    Damaged,
};

// Whether the cabinet that the open file holds from its first byte is one that the system's compressor could have
// written for this library, and holds no more than that many plain bytes. Sound is the first and only cabinet of its
// set, without reserved areas, within the bytes present, whose folders are MSZIP and whose data blocks lie as the
// compressor writes them: each folder's run of blocks starts where the file table or the run before it ends, and the
// last ends with the cabinet. Every block stays within the format's limits, carries a matching checksum and expands
// with zlib to exactly its stated size, and the blocks of a folder add up to the files in it. The headers of the
// blocks are read first, so that their plain bytes are known before any block is expanded; then each block's data is
// read once, in order. Its position is left anywhere. Throws what the file's operations throw.
Verdict CheckCabinet(CabAbstractFile& file, INT_PTR handle, unsigned long long largestPlainSize);

} // namespace cabinet
