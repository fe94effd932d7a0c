/*
 * Makes cabinets for tests and judges them without relying on the library's own reader.
 * MakeCabinet packs real files with gcab, while CraftedCabinet lays out the bytes by hand, so that
 * folders can point at any blocks, even shared ones. For the opposite direction,
 * SoundCabinetContent accepts a cabinet only if each data block has a checksum and cabextract
 * succeeds on it. CabinetOfState cuts the cabinet out of a compressed state for that check.
 */
#include "support/Cabinets.h"

#include "support/Files.h"
#include "support/Test.h"
#include "utilities/compression/CabCompressedBuffer.h"

#include <algorithm>
#include <stdexcept>

// Writes the entries into a temporary folder, packs them in the given order and copies the result
// to the path. A failure of the host's command is thrown as a runtime_error.
void MakeCabinet(const CVString& path, const std::vector<CabinetEntry>& entries)
{
    const TempFolder folder;
    // The shell takes the argument after the script as $0, here the folder, and the names after it
    // as $@. The fixed time and time zone keep the file times in the cabinet the same on each run
    // and machine.
    const CVString script = LR"(cd "$0/files" && export TZ=UTC && touch -d "2001-02-03 04:05:06" -- "$@" &&
                                gcab -cz ../made.cab "$@")";
    std::vector<CVString> command{L"sh", L"-c", script, HostPath(folder.Path())};
    for (const CabinetEntry& entry : entries)
    {
        WriteBytes(folder / (L"files\\" + entry.name), entry.content);
        // The host's shell needs slashes between the parts of a name, whereas the files were
        // written with backslashes.
        command.emplace_back(entry.name).Replace(L'\\', L'/');
    }
    if (RunHostCommand(command) != 0)
        throw std::runtime_error("gcab failed");
    CopyTo(folder / L"made.cab", path);
}

namespace
{

// The offsets of the cabinet format's fields that lead to the data blocks, for a cabinet without reserved areas.
constexpr size_t kuFolderCountAt = 26;
constexpr size_t kuFoldersAt = 36;
constexpr size_t kuFolderSize = 8;
constexpr size_t kuBlockHeaderSize = 8;

// Starts with the last byte, which is the highest: 34 12 gives 0x12 and then 0x1234. The range is
// not checked here, so callers must know that it lies within the bytes.
unsigned long LittleEndianAt(const ByteBuffer& bytes, size_t at, size_t size)
{
    unsigned long value = 0;
    for (size_t index = size; index-- > 0;)
        value = value << 8 | bytes[at + index];
    return value;
}

// The one data block of the cabinet that the library makes of 32 KB of zeros.
const ByteBuffer& ZeroBlock()
{
    // Compressed once, on the first call, and shared from then on.
    static const ByteBuffer s_oBlock = [] {
        ByteBuffer zeros;
        zeros.resize(0x8000);
        ByteBuffer cabinet;
        CabCompressedBuffer::CompressBuffer(zeros.data(), zeros.size(), cabinet);
        // The first folder entry begins with the offset of its data. As there is a single block,
        // everything from that offset to the end is the block with its header.
        return ByteBuffer(cabinet.begin() + LittleEndianAt(cabinet, kuFoldersAt, 4), cabinet.end());
    }();
    return s_oBlock;
}

} // namespace

// Writes the lowest byte first and returns the same buffer, so calls can be chained. Size must not
// exceed 4, as a 32-bit value cannot be shifted by 32 bits or more.
ByteBuffer& AppendLittleEndian(ByteBuffer& bytes, unsigned long value, size_t size)
{
    for (size_t index = 0; index < size; ++index)
        bytes.appendByte(static_cast<unsigned char>(value >> 8 * index));
    return bytes;
}

// Lays out the header, one entry for each folder, one file for each folder and then the blocks.
// The folders' ranges are not checked against the number of blocks, so several can use the same
// block and a small cabinet can declare a large content.
ByteBuffer CraftedCabinet(size_t blocks, const std::vector<CraftedFolder>& folders)
{
    constexpr size_t kuHeaderSize = 36;
    constexpr size_t kuFileSize = 16;
    constexpr char kszName[] = "//Uncompressed-Data//";
    // One folder takes 8 bytes for its entry, 16 for its file and 22 for the name with its NUL, so
    // its first block lies at 36 + 46 = 82.
    const size_t firstBlock = kuHeaderSize + folders.size() * (kuFolderSize + kuFileSize + sizeof(kszName));
    const size_t size = firstBlock + blocks * CraftedBlockSize();

    ByteBuffer cabinet = Hex("4D534346 00000000");
    AppendLittleEndian(cabinet, size, 4);
    cabinet.append(Hex("00000000"));
    AppendLittleEndian(cabinet, kuHeaderSize + folders.size() * kuFolderSize, 4);
    cabinet.append(Hex("00000000 0301"));
    // The number of folders and then the number of files, which are equal because each folder has
    // one file.
    AppendLittleEndian(cabinet, folders.size(), 2);
    AppendLittleEndian(cabinet, folders.size(), 2);
    cabinet.append(Hex("0000 0000 0000"));
    for (const CraftedFolder& folder : folders)
    {
        AppendLittleEndian(cabinet, firstBlock + folder.firstBlock * CraftedBlockSize(), 4);
        AppendLittleEndian(cabinet, folder.blockCount, 2);
        cabinet.append(Hex("0100"));
    }
    for (size_t index = 0; index < folders.size(); ++index)
    {
        // Each block unpacks to 32768 bytes, so a folder of three blocks declares a file of 98304.
        AppendLittleEndian(cabinet, folders[index].blockCount * 0x8000, 4);
        cabinet.append(Hex("00000000"));
        AppendLittleEndian(cabinet, index, 2);
        cabinet.append(Hex("6C22 BA59 0000")).append(Bytes(kszName)).appendNullByte();
    }
    for (size_t index = 0; index < blocks; ++index)
        cabinet.append(ZeroBlock());
    return cabinet;
}

size_t CraftedBlockSize()
{
    return ZeroBlock().size();
}

// Follows each folder's chain of blocks. In the cabinet format a checksum of 0 means that none was
// recorded, so damage in such a block could go unnoticed. Any header that would reach past the end
// gives false; a cabinet without folders passes.
bool EveryBlockHasAChecksum(const ByteBuffer& cabinet)
{
    if (cabinet.size() < kuFoldersAt)
        return false;
    const size_t folders = LittleEndianAt(cabinet, kuFolderCountAt, 2);
    for (size_t folder = 0; folder < folders; ++folder)
    {
        const size_t entry = kuFoldersAt + folder * kuFolderSize;
        if (entry + kuFolderSize > cabinet.size())
            return false;
        size_t block = LittleEndianAt(cabinet, entry, 4);
        for (size_t count = LittleEndianAt(cabinet, entry + 4, 2); count > 0; --count)
        {
            if (block + kuBlockHeaderSize > cabinet.size() || LittleEndianAt(cabinet, block, 4) == 0)
                return false;
            // The word at offset 4 of the header is the compressed size, which leads to the next
            // block.
            block += kuBlockHeaderSize + LittleEndianAt(cabinet, block + 4, 2);
        }
    }
    return true;
}

std::optional<ByteBuffer> SoundCabinetContent(const ByteBuffer& cabinet)
{
    const TempFolder folder;
    WriteBytes(folder / L"in.cab", cabinet);
    // The checksums are looked at first, so cabextract does not run for a cabinet that lacks one.
    if (!EveryBlockHasAChecksum(cabinet) ||
        RunHostCommand({L"sh", L"-c", LR"(cabextract -q -p "$0" > "$1")", HostPath(folder / L"in.cab"),
                        HostPath(folder / L"out")}) != 0)
        return std::nullopt;
    return ReadBytes(folder / L"out");
}

ByteBuffer CabinetOfState(const ByteBuffer& state)
{
    constexpr long long kllFooterSize = 13;
    // A state shorter than the footer gives an empty cabinet; without the minimum the end would
    // lie before the beginning.
    return {state.begin(), state.end() - std::min(kllFooterSize, std::ssize(state))};
}
