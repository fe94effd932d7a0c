#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <optional>
#include <vector>

struct CabinetEntry
{
    CVString name; // L"sub\\b.txt"
    ByteBuffer content;
};

// Has gcab write a compressed cabinet of those files, in that order, making the folders on the way. Failures throw.
// Every entry is dated 3 February 2001, 04:05:06, so a second version of a file counts as up to date only when the
// first has been given that minute and second.
void MakeCabinet(const CVString& path, const std::vector<CabinetEntry>& entries);

// Appends the lowest bytes of the value, as many as the size says, the least significant first, as the cabinet format
// stores its integers.
ByteBuffer& AppendLittleEndian(ByteBuffer& bytes, unsigned long value, size_t size);

// A folder of a crafted cabinet: the run of data blocks that it claims, by their places among the blocks.
struct CraftedFolder
{
    size_t firstBlock;
    size_t blockCount;
};

// A cabinet of that many data blocks, each 32 KB of zeros as the library's compressor packs and signs them, one after
// the other right after the tables. Each folder claims its run of them, which may be shared with another, overlap
// one, leave a gap or reach beyond the last block, and holds one file as large as its run, with the name that the
// library gives its one file.
ByteBuffer CraftedCabinet(size_t blocks, const std::vector<CraftedFolder>& folders);
// The bytes of each of its data blocks, header included.
size_t CraftedBlockSize();

// FCI writes a checksum for every data block, so a block without one is damage.
bool EveryBlockHasAChecksum(const ByteBuffer& cabinet);

// What cabextract unpacks from a cabinet, its files one after the other, when every data block carries a checksum as
// FCI writes them; nothing for a cabinet that it or that rule finds damaged. Damage that leaves every checksum whole
// makes a sound cabinet of other bytes, which a sweep of a reader of cabinets asks about here.
std::optional<ByteBuffer> SoundCabinetContent(const ByteBuffer& cabinet);
// The compressed data of a compressed-buffer state of today's footer: the cabinet, when the state is one.
ByteBuffer CabinetOfState(const ByteBuffer& state);
