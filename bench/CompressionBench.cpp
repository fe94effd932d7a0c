#include "Bench.h"
#include "support/Cabinets.h"
#include "support/ImportSwap.h"
#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <fci.h>
#include <fdi.h>
#include <malloc.h>
#include <random>
#include <stdexcept>

namespace
{

// About halves under compression.
ByteBuffer TwentyMegabytes()
{
    std::minstd_rand next;
    ByteBuffer bytes;
    bytes.resize(20 << 20);
    std::ranges::generate(bytes, [&] { return 'a' + next() % 16; });
    return bytes;
}

void RoundTrip(const ByteBuffer& plain)
{
    CabCompressedBuffer buffer;
    buffer.Store(plain);
    ByteBuffer restored;
    buffer.GetOriginalData(restored);
    if (restored != plain)
        throw std::runtime_error("the round trip changed the data");
}

// The least that FCI and FDI can work on: a file is a vector, named by one letter, and a handle is a pointer.
namespace bare
{

ByteBuffer s_aoFiles[CHAR_MAX];
char s_chNextTemp;

struct Cursor
{
    ByteBuffer& bytes;
    size_t position = 0;
};

const auto Allocate = [](ULONG size) { return std::malloc(size); };
const auto Free = [](void* block) { std::free(block); };
const auto Nothing = [](auto...) { return 0; };
const auto Open = [](char* name, auto...) { return reinterpret_cast<INT_PTR>(new Cursor{s_aoFiles[+*name]}); };

const auto Close = [](INT_PTR handle, auto...) {
    delete reinterpret_cast<Cursor*>(handle);
    return 0;
};

const auto Read = [](INT_PTR handle, void* buffer, UINT count, auto...) {
    auto& [bytes, position] = *reinterpret_cast<Cursor*>(handle);
    count = std::min<size_t>(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + std::exchange(position, position + count), count);
    return count;
};

const auto Write = [](INT_PTR handle, void* buffer, UINT count, auto...) {
    auto& [bytes, position] = *reinterpret_cast<Cursor*>(handle);
    bytes.resize(std::max(bytes.size(), position + count));
    std::memcpy(bytes.data() + std::exchange(position, position + count), buffer, count);
    return count;
};

const auto Seek = [](INT_PTR handle, long offset, int origin, auto...) -> long {
    auto& [bytes, position] = *reinterpret_cast<Cursor*>(handle);
    return position = offset + (origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position : bytes.size());
};

// Packs the file "p" into "c", and unpacks that into "r".
void RoundTrip()
{
    char plain[] = "p";
    s_chNextTemp = 'A';
    const auto temp = [](char* name, int, void*) -> BOOL { return name[0] = s_chNextTemp++, name[1] = 0, TRUE; };
    const auto status = [](UINT type, ULONG, ULONG size, void*) -> long { return type == statusCabinet ? size : 0; };
    ERF error{};
    CCAB parameters{.cb = CB_MAX_DISK, .cbFolderThresh = CB_MAX_DISK, .szCab = "c"};
    const HFCI fci = ::FCICreate(&error, Nothing, Allocate, Free, Open, Read, Write, Close, Seek, Nothing, temp,
                                 &parameters, nullptr);
    ::FCIAddFile(fci, plain, plain, FALSE, Nothing, status, Open, tcompTYPE_MSZIP);
    ::FCIFlushCabinet(fci, FALSE, Nothing, status);
    ::FCIDestroy(fci);

    const auto notify = [](FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification) -> INT_PTR {
        char restored[] = "r";
        return type == fdintCOPY_FILE ? Open(restored) : type == fdintCLOSE_FILE_INFO && !Close(notification->hf);
    };
    const HFDI fdi = ::FDICreate(Allocate, Free, Open, Read, Write, Close, Seek, cpu80386, &error);
    ::FDICopy(fdi, parameters.szCab, parameters.szCabPath, 0, notify, nullptr, nullptr);
    ::FDIDestroy(fdi);

    if (s_aoFiles['r'] != s_aoFiles['p'])
        throw std::runtime_error("the bare round trip changed the data");
    for (ByteBuffer& file : s_aoFiles)
    {
        if (&file != &s_aoFiles['p'])
            file = ByteBuffer();
    }
}

} // namespace bare

const Row koTime("Compressing and restoring 20 MB, checks included, times the bare FCI and FDI calls", AtMost(1.1), [] {
    const ByteBuffer& plain = bare::s_aoFiles['p'] = TwentyMegabytes();
    return TimesAsLong([&] { RoundTrip(plain); }, bare::RoundTrip);
});

const Row koHeap("Compressing and restoring 20 MB: peak heap, times the data", AtMost(4), [] {
    const ByteBuffer plain = TwentyMegabytes();
    long long held = 0;
    long long peak = 0;
    const auto allocate = [&](size_t size) {
        peak = std::max(peak, held += size);
        return ::operator new(size);
    };
    const auto release = [&](void* block) {
        held -= block ? _msize(block) : 0;
        ::operator delete(block);
    };
    // Operator new, and operator delete without and with a size.
    const auto counted = SwapImport("_Znwy", std::type_identity<void* (*)(size_t)>(), allocate);
    const auto freed = SwapImport("_ZdlPv", std::type_identity<void (*)(void*)>(), release);
    const auto freedWithSize = SwapImport("_ZdlPvy", std::type_identity<void (*)(void*, size_t)>(),
                                          [&](void* block, size_t) { release(block); });
    RoundTrip(plain);
    return static_cast<double>(peak) / plain.size();
});

// Of random bytes, which do not compress, so that the cabinet is about as large as they are.
ByteBuffer CabinetOfRandomBytes(size_t size)
{
    std::minstd_rand next;
    ByteBuffer plain;
    plain.resize(size);
    std::ranges::generate(plain, [&] { return static_cast<unsigned char>(next()); });
    ByteBuffer cabinet;
    CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), cabinet);
    return cabinet;
}

// A sound cabinet of about that many bytes: its tables and its blocks' headers come on top of the data.
ByteBuffer SoundCabinetOfSize(size_t size)
{
    const size_t overhead = CabinetOfRandomBytes(size).size() - size;
    return CabinetOfRandomBytes(size - overhead);
}

void ExpectRefused(const ByteBuffer& cabinet)
{
    ByteBuffer out;
    try
    {
        CabCompressedBuffer::UncompressBuffer(cabinet, out);
    }
    catch (const ExceptionCompression&)
    {
        return;
    }
    throw std::runtime_error("a crafted cabinet was restored");
}

void Restore(const ByteBuffer& cabinet)
{
    ByteBuffer out;
    CabCompressedBuffer::UncompressBuffer(cabinet, out);
    Use(&out);
}

const Row koSharedBlocks(
    "A cabinet of 16,384 folders that share one run of 64 blocks, refused, times restoring a sound one of its size",
    AtMost(2), [] {
        const ByteBuffer crafted = CraftedCabinet(64, std::vector<CraftedFolder>(16384, {0, 64}));
        const ByteBuffer sound = SoundCabinetOfSize(crafted.size());
        return TimesAsLong([&] { ExpectRefused(crafted); }, [&] { Restore(sound); });
    });

} // namespace
