#include "utilities/compression/internal/CabinetCheck.h"

#include "utilities/compression/internal/CabinetLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fci.h>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include <zlib.h>

namespace cabinet
{

namespace
{

// A block may grow beyond its plain size when its data does not compress; the format allows this much.
constexpr DWORD kdwLargestPackedBlock = CB_MAX_CHUNK + 6144;
constexpr unsigned char kabyMszipSignature[] = {'C', 'K'};
// Raw deflate data, with the format's 32 KB of history.
constexpr int knRawDeflateWindowBits = -15;

// Reads through the file's handle, never beyond the end that it was given.
class CabinetReader
{
public:
    CabinetReader(CabAbstractFile& file, INT_PTR handle) : m_oFile(file), m_hHandle(handle) {}

    // Takes the end of the file for the end, and goes back to the start.
    bool Measure()
    {
        int error = 0;
        const long end = m_oFile.SeekCabFile(m_hHandle, 0, SEEK_END, &error);
        m_dwEnd = end < 0 ? 0 : static_cast<DWORD>(end);
        return end >= 0 && Seek(0);
    }

    DWORD End() const { return m_dwEnd; }
    void Limit(DWORD end) { m_dwEnd = std::min(end, m_dwEnd); }
    DWORD Position() const { return m_dwPosition; }

    bool Seek(DWORD offset)
    {
        int error = 0;
        m_dwPosition = offset;
        return offset <= m_dwEnd &&
               m_oFile.SeekCabFile(m_hHandle, static_cast<long>(offset), SEEK_SET, &error) == static_cast<long>(offset);
    }

    bool Skip(DWORD count) { return count <= m_dwEnd - m_dwPosition && Seek(m_dwPosition + count); }

    bool Read(void* buffer, DWORD count)
    {
        if (count > m_dwEnd - m_dwPosition)
            return false;
        auto* next = static_cast<unsigned char*>(buffer);
        for (DWORD left = count; left != 0;)
        {
            int error = 0;
            const int read = m_oFile.ReadCabFile(m_hHandle, next, left, &error);
            if (read <= 0 || static_cast<DWORD>(read) > left)
                return false;
            next += read;
            left -= read;
        }
        m_dwPosition += count;
        return true;
    }

    template <class Record>
    bool Read(Record& record)
    {
        return Read(&record, sizeof(record));
    }

private:
    CabAbstractFile& m_oFile;
    const INT_PTR m_hHandle;
    DWORD m_dwEnd = 0;
    DWORD m_dwPosition = 0;
};

// Expands the blocks of one folder after another with zlib, which keeps to its buffers whatever the data says.
class MszipCheck
{
public:
    MszipCheck() : m_bReady(inflateInit2(&m_oStream, knRawDeflateWindowBits) == Z_OK) {}
    MszipCheck(const MszipCheck&) = delete;
    MszipCheck& operator=(const MszipCheck&) = delete;
    ~MszipCheck()
    {
        if (m_bReady)
            inflateEnd(&m_oStream);
    }

    // The first block of a folder has no history.
    void StartFolder() { m_bFolderStarts = true; }

    // Whether the block's data is the signature and deflate data that expands to exactly that many bytes.
    bool Expands(std::vector<unsigned char>& data, DWORD size)
    {
        constexpr size_t kuSignatureSize = sizeof(kabyMszipSignature);
        if (!m_bReady || data.size() < kuSignatureSize ||
            !std::equal(std::begin(kabyMszipSignature), std::end(kabyMszipSignature), data.begin()))
            return false;
        // Each block starts anew, and may refer back into what the blocks before it in the folder expanded to: the
        // stream's window keeps that.
        if ((std::exchange(m_bFolderStarts, false) ? inflateReset(&m_oStream) : inflateResetKeep(&m_oStream)) != Z_OK)
            return false;

        // One byte more than a block may hold shows data that goes on.
        m_oPlain.resize(CB_MAX_CHUNK + 1);
        m_oStream.next_in = data.data() + kuSignatureSize;
        m_oStream.avail_in = static_cast<uInt>(data.size() - kuSignatureSize);
        m_oStream.next_out = m_oPlain.data();
        m_oStream.avail_out = static_cast<uInt>(m_oPlain.size());
        const int status = inflate(&m_oStream, Z_SYNC_FLUSH);
        const bool ended =
            status == Z_STREAM_END || ((status == Z_OK || status == Z_BUF_ERROR) && m_oStream.avail_in == 0);
        return ended && m_oPlain.size() - m_oStream.avail_out == size;
    }

private:
    z_stream m_oStream{};
    const bool m_bReady;
    bool m_bFolderStarts = true;
    std::vector<unsigned char> m_oPlain;
};

// What the tables say of one folder.
struct FolderCheck
{
    Folder record{.coffCabStart = 0, .typeCompress = 0};
    // Where the last of its files ends.
    unsigned long long filesEnd = 0;
};

bool IsSoundHeader(const Header& header, DWORD present)
{
    const Header written{.cbCabinet = 0, .coffFiles = 0};
    const DWORD tablesEnd = sizeof(Header) + DWORD{header.cFolders} * sizeof(Folder);
    return std::memcmp(header.signature, written.signature, sizeof(written.signature)) == 0 &&
           header.reserved1 == written.reserved1 && header.reserved2 == written.reserved2 &&
           header.reserved3 == written.reserved3 && header.versionMinor == written.versionMinor &&
           header.versionMajor == written.versionMajor && header.flags == written.flags && header.cFolders != 0 &&
           header.cFiles != 0 && header.cbCabinet <= present && header.coffFiles >= tablesEnd &&
           header.coffFiles < header.cbCabinet;
}

// Each table is read whole, so that a cabinet of many folders or files costs a few reads, as a sound one of its
// size does.
bool ReadFolders(CabinetReader& reader, std::vector<FolderCheck>& folders)
{
    std::vector<Folder> records(folders.size());
    if (!reader.Read(records.data(), static_cast<DWORD>(records.size() * sizeof(Folder))))
        return false;
    for (size_t index = 0; index < records.size(); ++index)
        folders[index].record = records[index];
    return std::ranges::all_of(records, [](const Folder& folder) { return folder.typeCompress == tcompTYPE_MSZIP; });
}

// The length of the name that starts the bytes; none when it is empty or has no terminator within the format's limit.
std::optional<size_t> NameLength(std::span<const unsigned char> bytes)
{
    const auto name = bytes.first(std::min<size_t>(bytes.size(), CB_MAX_FILENAME));
    const auto terminator = std::ranges::find(name, '\0');
    if (terminator == name.end() || terminator == name.begin())
        return std::nullopt;
    return static_cast<size_t>(terminator - name.begin());
}

// The file table ends where the first folder's data begins.
bool ReadFiles(CabinetReader& reader, const Header& header, std::vector<FolderCheck>& folders)
{
    const DWORD tableEnd = folders.front().record.coffCabStart;
    if (tableEnd < header.coffFiles || tableEnd > reader.End() || !reader.Seek(header.coffFiles))
        return false;
    std::vector<unsigned char> table(tableEnd - header.coffFiles);
    if (!reader.Read(table.data(), static_cast<DWORD>(table.size())))
        return false;

    std::span<const unsigned char> rest(table);
    for (WORD index = 0; index < header.cFiles; ++index)
    {
        File file{.cbFile = 0, .date = 0, .time = 0};
        if (rest.size() < sizeof(file))
            return false;
        std::memcpy(&file, rest.data(), sizeof(file));
        rest = rest.subspan(sizeof(file));
        const std::optional<size_t> name = NameLength(rest);
        // The folder indexes above the count stand for files continued from or into another cabinet.
        if (!name || file.iFolder >= folders.size())
            return false;
        rest = rest.subspan(*name + 1);
        FolderCheck& folder = folders[file.iFolder];
        folder.filesEnd = std::max(folder.filesEnd, 0ULL + file.uoffFolderStart + file.cbFile);
    }
    return rest.empty();
}

bool IsSoundBlockHeader(const DataBlock& block)
{
    return block.cbUncomp != 0 && block.cbUncomp <= CB_MAX_CHUNK && block.cbData <= kdwLargestPackedBlock;
}

// Reads the headers of the data blocks without their data, and takes them as FCI lays them out: the first folder's
// run right after the file table, each later one where the one before it ends, and the last ending with the cabinet.
// So no block belongs to two folders, and what follows costs no more than the bytes.
bool ReadBlockHeaders(CabinetReader& reader, const Header& header, const std::vector<FolderCheck>& folders,
                      std::vector<DataBlock>& blocks)
{
    for (const FolderCheck& folder : folders)
    {
        if (folder.record.coffCabStart != reader.Position())
            return false;
        unsigned long long plain = 0;
        for (WORD index = 0; index < folder.record.cCFData; ++index)
        {
            DataBlock block{.cbData = 0, .cbUncomp = 0};
            if (!reader.Read(block) || !IsSoundBlockHeader(block) || !reader.Skip(block.cbData))
                return false;
            plain += block.cbUncomp;
            blocks.push_back(block);
        }
        if (plain != folder.filesEnd)
            return false;
    }
    return reader.Position() == header.cbCabinet;
}

DWORD BlockChecksum(const DataBlock& block, const std::vector<unsigned char>& data)
{
    // The sum goes on over the two sizes, which follow it in the block's header.
    static_assert(offsetof(DataBlock, cbUncomp) == offsetof(DataBlock, cbData) + sizeof(block.cbData));
    const DWORD sum = Checksum(data.data(), data.size(), 0);
    return Checksum(reinterpret_cast<const unsigned char*>(&block.cbData),
                    sizeof(block.cbData) + sizeof(block.cbUncomp), sum);
}

// Reads the data of the blocks whose headers were read, in one pass from the first, and expands each.
bool BlocksExpand(CabinetReader& reader, const std::vector<FolderCheck>& folders, std::span<const DataBlock> blocks)
{
    if (!reader.Seek(folders.front().record.coffCabStart))
        return false;
    MszipCheck mszip;
    std::vector<unsigned char> data;
    for (const FolderCheck& folder : folders)
    {
        mszip.StartFolder();
        for (const DataBlock& block : blocks.first(folder.record.cCFData))
        {
            data.resize(block.cbData);
            if (!reader.Skip(sizeof(block)) || !reader.Read(data.data(), block.cbData) ||
                block.csum != BlockChecksum(block, data) || !mszip.Expands(data, block.cbUncomp))
                return false;
        }
        blocks = blocks.subspan(folder.record.cCFData);
    }
    return true;
}

} // namespace

DWORD Checksum(const unsigned char* bytes, size_t size, DWORD sum)
{
    size_t index = 0;
    // Whole words are little-endian, as this processor's are.
    for (; index + sizeof(DWORD) <= size; index += sizeof(DWORD))
    {
        DWORD word = 0;
        std::memcpy(&word, bytes + index, sizeof(word));
        sum ^= word;
    }
    // The last one to three bytes count from the most significant end, the first of them highest.
    DWORD tail = 0;
    for (; index < size; ++index)
        tail = tail << 8 | bytes[index];
    return sum ^ tail;
}

Verdict CheckCabinet(CabAbstractFile& file, INT_PTR handle, unsigned long long largestPlainSize)
{
    CabinetReader reader(file, handle);
    Header header{.cbCabinet = 0, .coffFiles = 0};
    if (!reader.Measure() || !reader.Read(header) || !IsSoundHeader(header, reader.End()))
        return Verdict::Damaged;
    reader.Limit(header.cbCabinet);

    std::vector<FolderCheck> folders(header.cFolders);
    std::vector<DataBlock> blocks;
    if (!ReadFolders(reader, folders) || !ReadFiles(reader, header, folders) ||
        !ReadBlockHeaders(reader, header, folders, blocks))
        return Verdict::Damaged;

    // Each folder's blocks add up to its files, so this is what they hold, known before any of them is expanded.
    unsigned long long plain = 0;
    for (const FolderCheck& folder : folders)
        plain += folder.filesEnd;
    if (plain > largestPlainSize)
        return Verdict::TooLarge;
    return BlocksExpand(reader, folders, blocks) ? Verdict::Sound : Verdict::Damaged;
}

} // namespace cabinet
