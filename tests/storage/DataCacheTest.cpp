#include "utilities/utilitiesdll/storage/DataCache.h"

#include "environment/security/ResourceAccessControl.h"
#include "support/Cabinets.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Sweep.h"
#include "support/Test.h"
#include "support/TestPrinter.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <cstring>

namespace
{

constexpr DWORD kdwSeed = 0x1234;
// From Python: zlib.crc32 of the key path in UTF-16 with its terminator, from the complemented seed.
constexpr DWORD kdwKeyCrc = 0xFC24B67C;
const CVString kcsKeyPath = LR"(Test\Cache)";
const CVString kcsValuesKey = LR"(Software\Vorla\PrinterDriver\V5.0\Test\Cache)";

ByteBuffer Repeated(unsigned char byte, size_t count)
{
    ByteBuffer bytes;
    bytes.resize(count, byte);
    return bytes;
}

ByteBuffer Stored(HKEY root, const wchar_t* name)
{
    const auto value = ReadRegistry(root, kcsValuesKey, name);
    return value ? value->bytes : ByteBuffer();
}

ByteBuffer Trimmed(const ByteBuffer& bytes, size_t trailer)
{
    return ByteBuffer(bytes.begin(), bytes.end() - static_cast<long>(std::min(trailer, bytes.size())));
}

bool EndsWith(const ByteBuffer& bytes, std::string_view text)
{
    return bytes.size() >= text.size() &&
           std::memcmp(bytes.data() + bytes.size() - text.size(), text.data(), text.size()) == 0;
}

CVString PrinterFolder(const IsolatedCommonData& common, const TestPrinter& printer)
{
    return common.LowIntegrityBase() + L'\\' + ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner() + L'\\' +
           printer.Name();
}

TEST(DataCache, FramesRegistryValuesWithTimeAndACrcBoundToTheKey)
{
    const IsolatedRegistry registry;
    DataCache cache(HKEY_CURRENT_USER, kcsKeyPath + L'\\', kdwSeed, false);
    EXPECT_EQ(cache.GetCurrentCRC(), kdwKeyCrc);
    EXPECT_FALSE(cache.IsReadOnly());

    FILETIME before{};
    ::GetSystemTimeAsFileTime(&before);
    EXPECT_TRUE(cache.SetCachedValue(L"one", 1L, false));
    const ByteBuffer stored = Stored(HKEY_CURRENT_USER, L"one");
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(Trimmed(stored, 12), Hex("01000000"));
    EXPECT_EQ(ByteBuffer(stored.begin() + 12, stored.end()), Hex("8D5A9AE2")); // Python's CRC, little-endian
    FILETIME written{};
    std::memcpy(&written, stored.data() + 4, sizeof(written));
    EXPECT_GE(::CompareFileTime(&written, &before), 0);

    FILETIME time{};
    EXPECT_EQ(cache.GetCachedLongValue(L"one", 7, &time), 1);
    EXPECT_EQ(::CompareFileTime(&time, &written), 0);
    EXPECT_EQ(cache.GetCachedLongValue(L"missing", 7, nullptr), 7);

    // Another seed, or one changed byte, and the value is gone.
    EXPECT_EQ(DataCache(HKEY_CURRENT_USER, kcsKeyPath, kdwSeed + 1, false).GetCachedLongValue(L"one", 7, nullptr), 7);
    for (size_t at = 0; at < stored.size(); ++at)
    {
        ByteBuffer damaged = stored;
        damaged[at] ^= 0x01;
        WriteRegistry(HKEY_CURRENT_USER, kcsValuesKey, L"one", RegBinary(damaged));
        const long read = cache.GetCachedLongValue(L"one", 7, &time);
        EXPECT_TRUE(read == 7 || (at >= 4 && at < 12 && read == 1)) << at; // the time is not guarded
    }

    // Fewer than 12 bytes are handed over as they are.
    WriteRegistry(HKEY_CURRENT_USER, kcsValuesKey, L"short", RegBinary(Bytes("eleven byte")));
    ByteBuffer out;
    cache.GetCachedBytesValue(L"short", out, nullptr, false);
    EXPECT_EQ(out, Bytes("eleven byte"));

    EXPECT_TRUE(cache.SetCachedValue(L"text", CVString(L"\u00E4 text"), false));
    EXPECT_TRUE(cache.SetCachedValue(L"flag", true, false));
    EXPECT_EQ(cache.GetCachedStringValue(L"text", L"d", nullptr), L"\u00E4 text");
    EXPECT_TRUE(cache.GetCachedBoolValue(L"flag", false, nullptr));
    cache.DeleteCache(L"text", false);
    EXPECT_FALSE(cache.DoesCacheExist(L"text", false));
    EXPECT_TRUE(cache.DoesCacheExist(L"flag", false));
    cache.DeleteCache(L"flag", true);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kcsValuesKey));
}

// A literal or a pointer converts to bool more readily than to CVString: taken so, a key path would make a printer
// cache of the root, and a text would be stored as the bool true.
TEST(DataCache, TakesALiteralOrAPointerForTheKeyPathAndForAText)
{
    const IsolatedRegistry registry;
    wchar_t path[] = LR"(Test\Cache\)";
    const wchar_t* const constantPath = path;
    DataCache literal(HKEY_CURRENT_USER, LR"(Test\Cache\)", kdwSeed, false);
    DataCache buffer(HKEY_CURRENT_USER, path, kdwSeed, false);
    DataCache pointer(HKEY_CURRENT_USER, constantPath, kdwSeed, false);
    const struct
    {
        const wchar_t* name;
        DataCache& cache;
        long number;
        ByteBuffer stored;
    } cases[] = {
        {L"literal", literal, 1, Hex("01000000")},
        {L"buffer", buffer, 2, Hex("02000000")},
        {L"pointer", pointer, 3, Hex("03000000")},
    };
    for (const auto& [name, cache, number, stored] : cases)
    {
        EXPECT_FALSE(cache.IsReadOnly()) << name;
        EXPECT_EQ(cache.GetCurrentCRC(), kdwKeyCrc) << name;
        EXPECT_TRUE(cache.SetCachedValue(name, number, false)) << name;
        const auto raw = ReadRegistry(HKEY_CURRENT_USER, kcsValuesKey, name);
        ASSERT_TRUE(raw) << name;
        EXPECT_EQ(raw->type, static_cast<DWORD>(REG_BINARY)) << name;
        EXPECT_EQ(Trimmed(raw->bytes, 12), stored) << name;
        EXPECT_EQ(cache.GetCachedLongValue(name, 7, nullptr), number) << name;
    }

    wchar_t text[] = L"\u00E4 text";
    EXPECT_TRUE(literal.SetCachedValue(L"text", L"\u00E4 text", false));
    EXPECT_TRUE(literal.SetCachedValue(L"buffered", text, false));
    for (const wchar_t* name : {L"text", L"buffered"})
    {
        EXPECT_EQ(Trimmed(Stored(HKEY_CURRENT_USER, name), 12), Hex("E4002000 74006500 78007400")) << name;
        EXPECT_EQ(literal.GetCachedStringValue(name, L"d", nullptr), L"\u00E4 text") << name;
    }
}

TEST(DataCache, CompressesOnlyLargeValuesThatShrink)
{
    const IsolatedRegistry registry;
    DataCache cache(HKEY_CURRENT_USER, kcsKeyPath, kdwSeed, true);
    ByteBuffer noise;
    for (unsigned value = 1; noise.size() < 257; value = value * 1103515245 + 12345)
        noise.push_back(static_cast<unsigned char>(value >> 16));
    const struct
    {
        const wchar_t* name;
        ByteBuffer bytes;
        bool compressed;
    } cases[] = {
        {L"zeros", Repeated(0, 300), true},
        {L"limit", Repeated(0, 256), false},
        {L"noise", noise, false},
        // Plain bytes that look like a state would come back expanded.
        {L"lookalike", Bytes("small COM5"), true},
        {L"lookalike4", ByteBuffer(Repeated('x', 300)).append(ByteBuffer(Bytes("COMP"))), true},
    };
    for (const auto& [name, bytes, compressed] : cases)
    {
        ASSERT_TRUE(cache.SetCachedValue(name, bytes, false)) << name;
        const ByteBuffer payload = Trimmed(Stored(HKEY_CURRENT_USER, name), 12);
        EXPECT_EQ(EndsWith(payload, "COM5"), compressed) << name;
        EXPECT_EQ(payload == bytes, !compressed) << name;
        ByteBuffer out;
        cache.GetCachedBytesValue(name, out, nullptr, false);
        EXPECT_EQ(out, bytes) << name;
    }

    const ByteBuffer zeros = Stored(HKEY_CURRENT_USER, L"zeros");
    Sweep(zeros, [&](const ByteBuffer& stored) {
        WriteRegistry(HKEY_CURRENT_USER, kcsValuesKey, L"swept", RegBinary(stored));
        ByteBuffer out;
        cache.GetCachedBytesValue(L"swept", out, nullptr, false);
    });

    // Damage behind a CRC that holds, as anyone who knows the key path can make it.
    const ByteBuffer time(zeros.end() - 12, zeros.end() - 4);
    Sweep(Trimmed(zeros, 12), [&](const ByteBuffer& payload) {
        ByteBuffer stored = payload;
        stored.append(time).append(StoredCrc32(payload, ~kdwKeyCrc));
        WriteRegistry(HKEY_CURRENT_USER, kcsValuesKey, L"swept", RegBinary(stored));
        ByteBuffer out;
        cache.GetCachedBytesValue(L"swept", out, nullptr, false);
        // What is no sound state is handed over as it is.
        if (out != payload && !out.empty() && out != Repeated(0, 300))
        {
            EXPECT_EQ(SoundCabinetContent(CabinetOfState(payload)), out) << testing::PrintToString(payload);
        }
    });
}

TEST(DataCache, RefusesWhatItMustNotStore)
{
    const IsolatedRegistry registry;
    DataCache cache(HKEY_CURRENT_USER, kcsKeyPath, kdwSeed, false);
    EXPECT_FALSE(cache.SetCachedValue(L"empty", ByteBuffer(), false));
    EXPECT_FALSE(cache.SetCachedValue(nullptr, 1L, false));
    EXPECT_FALSE(DataCache().SetCachedValue(L"default", 1L, false));
    {
        const auto refused =
            SWAP_IMPORT(RegSetValueExW, [](auto...) { return static_cast<LSTATUS>(ERROR_ACCESS_DENIED); });
        EXPECT_FALSE(cache.SetCachedValue(L"refused", 1L, false));
    }
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kcsValuesKey) &&
                 ReadRegistry(HKEY_CURRENT_USER, kcsValuesKey, L"refused"));

    // The machine's values are read, never written.
    const ByteBuffer framed = Hex("01000000 0000000000000000 8D5A9AE2");
    WriteRegistry(HKEY_LOCAL_MACHINE, kcsValuesKey, L"machine", RegBinary(framed));
    DataCache machine(HKEY_LOCAL_MACHINE, kcsKeyPath, kdwSeed, true);
    EXPECT_TRUE(machine.IsReadOnly());
    EXPECT_EQ(machine.GetCachedLongValue(L"machine", 7, nullptr), 1);
    EXPECT_FALSE(machine.SetCachedValue(L"machine", 2L, false));
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, L"machine"), framed);
}

TEST(DataCache, KeepsAPrinterCachesValuesScrambledInFilesOfTheLowRightsStorage)
{
    const IsolatedCommonData common;
    const TestPrinter printer;
    DataCache cache(printer.Handle(), CVString(L"Sub"), false, kdwSeed, true);
    EXPECT_FALSE(cache.IsReadOnly());
    ASSERT_TRUE(cache.SetCachedValue(L"zeros", Repeated(0, 300), false));
    const CVString file = PrinterFolder(common, printer) + L"\\Sub\\zeros.cache";
    const ByteBuffer stored = ReadBytes(file);
    EXPECT_EQ(stored.size(), 312u); // never compressed
    EXPECT_NE(Trimmed(stored, 12), Repeated(0, 300));
    EXPECT_TRUE(cache.DoesCacheExist(L"zeros", false));
    ByteBuffer out;
    cache.GetCachedBytesValue(L"zeros", out, nullptr, false);
    EXPECT_EQ(out, Repeated(0, 300));

    ByteBuffer damaged = stored;
    damaged[100] ^= 0x40;
    WriteBytes(file, damaged);
    out = Bytes("untouched");
    cache.GetCachedBytesValue(L"zeros", out, nullptr, false);
    EXPECT_TRUE(out.empty());

    cache.DeleteCache(L"zeros", false);
    EXPECT_FALSE(cache.DoesCacheExist(L"zeros", false));
    out = Bytes("untouched");
    cache.GetCachedBytesValue(L"zeros", out, nullptr, false);
    EXPECT_EQ(out, Bytes("untouched"));

    // Without a key path, the printer's name is the key.
    DataCache unnamed(printer.Handle(), true, kdwSeed, false);
    EXPECT_TRUE(unnamed.SetCachedValue(L"v", 5L, false));
    EXPECT_TRUE(Exists(PrinterFolder(common, printer) + L"\\PrinterPorts\\v.cache"));
}

TEST(DataCache, KeepsNothingForAPrinterWhoseNameCannotBeRead)
{
    const IsolatedCommonData common;
    const TestPrinter printer;
    ASSERT_TRUE(DataCache(printer.Handle(), CVString(L"Sub"), false, kdwSeed, false).SetCachedValue(L"v", 5L, false));

    // Any two such printers would otherwise share one folder, and each read the other's values.
    {
        const auto nameless = SWAP_IMPORT(GetPrinterW, [](HANDLE, DWORD, BYTE*, DWORD, DWORD*) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        });
        for (const bool ports : {false, true})
        {
            DataCache cache(printer.Handle(), CVString(L"Sub"), ports, kdwSeed, false);
            EXPECT_TRUE(cache.IsReadOnly());
            EXPECT_FALSE(cache.SetCachedValue(L"w", 6L, false));
            EXPECT_FALSE(cache.DoesCacheExist(L"v", false));
            EXPECT_EQ(cache.GetCachedLongValue(L"v", -1, nullptr), -1);
            cache.DeleteCache(L"v", true);
        }
    }
    EXPECT_TRUE(Exists(PrinterFolder(common, printer) + L"\\Sub\\v.cache"));
}

CHILD_ROUTINE(StoreCachedValue)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(::OpenPrinterW(const_cast<wchar_t*>(arguments[0].GetLpcwstr()), &printer, nullptr));
    EXPECT_TRUE(DataCache(printer, CVString(L"Shared"), false, kdwSeed, false).SetCachedValue(L"n", 42L, false));
    ::ClosePrinter(printer);
}

TEST(DataCache, HandsValuesToAnotherProcess)
{
    const IsolatedCommonData common;
    const TestPrinter printer;
    RunInChild(StoreCachedValue, {.arguments = {printer.Name()}});
    DataCache cache(printer.Handle(), CVString(L"Shared"), false, kdwSeed, false);
    EXPECT_EQ(cache.GetCachedLongValue(L"n", 7, nullptr), 42);
    EXPECT_EQ(DataCache(printer.Handle(), CVString(L"Shared"), false, 0, false).GetCachedLongValue(L"n", 7, nullptr),
              7);
}

} // namespace
