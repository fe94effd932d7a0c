#include "utilities/compression/internal/CabinetCheck.h"

#include "utilities/compression/internal/CabinetLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fci.h>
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

    bool Seek(DWORD offset)
    {
        int error = 0;
        m_dwPosition = offset;
        return offset <= m_dwEnd &&
               m_oFile.SeekCabFile(m_hHandle, static_cast<long>(offset), SEEK_SET, &error) == static_cast<long>(offset);
    }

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

bool SkipName(CabinetReader& reader)
{
    for (int length = 0; length < CB_MAX_FILENAME; ++length)
    {
        char unit = 0;
        if (!reader.Read(unit))
            return false;
        if (unit == '\0')
            return length != 0;
    }
    return false;
}

bool ReadFiles(CabinetReader& reader, const Header& header, std::vector<FolderCheck>& folders)
{
    if (!reader.Seek(header.coffFiles))
        return false;
    for (WORD index = 0; index < header.cFiles; ++index)
    {
        File file{.cbFile = 0, .date = 0, .time = 0};
        // The folder indexes above the count stand for files continued from or into another cabinet.
        if (!reader.Read(file) || !SkipName(reader) || file.iFolder >= folders.size())
            return false;
        FolderCheck& folder = folders[file.iFolder];
        folder.filesEnd = std::max(folder.filesEnd, 0ULL + file.uoffFolderStart + file.cbFile);
    }
    return true;
}

DWORD BlockChecksum(const DataBlock& block, const std::vector<unsigned char>& data)
{
    // The sum goes on over the two sizes, which follow it in the block's header.
    static_assert(offsetof(DataBlock, cbUncomp) == offsetof(DataBlock, cbData) + sizeof(block.cbData));
    const DWORD sum = Checksum(data.data(), data.size(), 0);
    return Checksum(reinterpret_cast<const unsigned char*>(&block.cbData),
                    sizeof(block.cbData) + sizeof(block.cbUncomp), sum);
}

bool HasSoundBlocks(CabinetReader& reader, const FolderCheck& folder, MszipCheck& mszip)
{
    if (!reader.Seek(folder.record.coffCabStart))
        return false;
    mszip.StartFolder();
    unsigned long long expanded = 0;
    std::vector<unsigned char> data;
    for (WORD index = 0; index < folder.record.cCFData; ++index)
    {
        DataBlock block{.cbData = 0, .cbUncomp = 0};
        if (!reader.Read(block) || block.cbUncomp == 0 || block.cbUncomp > CB_MAX_CHUNK ||
            block.cbData > kdwLargestPackedBlock)
            return false;
        data.resize(block.cbData);
        if (!reader.Read(data.data(), block.cbData) || block.csum != BlockChecksum(block, data) ||
            !mszip.Expands(data, block.cbUncomp))
            return false;
        expanded += block.cbUncomp;
    }
    return expanded == folder.filesEnd;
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

bool IsSoundCabinet(CabAbstractFile& file, INT_PTR handle)
{
    CabinetReader reader(file, handle);
    Header header{.cbCabinet = 0, .coffFiles = 0};
    if (!reader.Measure() || !reader.Read(header) || !IsSoundHeader(header, reader.End()))
        return false;
    reader.Limit(header.cbCabinet);

    std::vector<FolderCheck> folders(header.cFolders);
    for (FolderCheck& folder : folders)
    {
        if (!reader.Read(folder.record) || folder.record.typeCompress != tcompTYPE_MSZIP)
            return false;
    }
    if (!ReadFiles(reader, header, folders))
        return false;

    MszipCheck mszip;
    return std::ranges::all_of(folders,
                               [&](const FolderCheck& folder) { return HasSoundBlocks(reader, folder, mszip); });
}

} // namespace cabinet
