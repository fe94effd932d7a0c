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

// Whether the cabinet that the open file holds from its first byte is one that the system's compressor could have
// written for this library: the first and only cabinet of its set, without reserved areas, within the bytes present,
// whose folders are MSZIP and whose every data block stays within the format's limits, carries a matching checksum
// and expands with zlib to exactly its stated size, the blocks of a folder adding up to the files in it. The file is
// read once to the end of the cabinet, a block at a time; its position is left anywhere. Throws what the file's
// operations throw.
bool IsSoundCabinet(CabAbstractFile& file, INT_PTR handle);

} // namespace cabinet
