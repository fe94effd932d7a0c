#include "environment/print/CExtEscape.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/TestPrinter.h"

#include <algorithm>
#include <cstring>
#include <functional>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

constexpr DWORD kdwBlock = CExtEscape::kdwBlockPayloadBytes;

// A device context that exists only to be told apart from none.
HDC const khdcStandIn = reinterpret_cast<HDC>(0x1234);

// Records the payload of every escape that reaches GDI, as its count says.
struct Escapes
{
    std::vector<ByteBuffer> blocks;
    ImportSwap swap = SWAP_IMPORT(Escape, [this](HDC dc, int escape, int size, const char* in, void* out) {
        EXPECT_TRUE(dc == khdcStandIn && escape == PASSTHROUGH && size == 0 && out == nullptr);
        WORD count = 0;
        std::memcpy(&count, in, sizeof(count));
        blocks.emplace_back(reinterpret_cast<const BYTE*>(in) + sizeof(count), count);
        return 1;
    });
};

ByteBuffer Pattern(size_t size)
{
    ByteBuffer bytes;
    for (size_t at = 0; at < size; ++at)
        bytes.push_back(static_cast<BYTE>(at * 7 + at / 251));
    return bytes;
}

TEST(CExtEscape, SendsFullBlocksAtOnceAndTheRestWhenFlushed)
{
    const Escapes escapes;
    ByteBuffer payload = Pattern(2 * kdwBlock + 1);
    {
        CExtEscape escape(khdcStandIn);
        EXPECT_TRUE(escape.SendBlockToBuffer(payload.data(), 2 * kdwBlock));
        ASSERT_EQ(escapes.blocks.size(), 2u);
        EXPECT_EQ(escapes.blocks[0], ByteBuffer(payload.data(), kdwBlock));
        EXPECT_EQ(escapes.blocks[1], ByteBuffer(payload.data() + kdwBlock, kdwBlock));

        escape.FlushBuffer();
        EXPECT_EQ(escapes.blocks.size(), 2u) << "an empty block is not sent";
        EXPECT_TRUE(escape.SendBlockToBuffer(payload.data() + 2 * kdwBlock, 1) &&
                    escape.SendBlockToBuffer(payload.data(), 0));
        EXPECT_EQ(escapes.blocks.size(), 2u);
        escape.FlushBuffer();
        EXPECT_THAT(escapes.blocks.back(), ElementsAre(payload.back()));

        EXPECT_TRUE(escape.SendString("ab") && escape.SendString("cd"));
        EXPECT_FALSE(escape.SendBlockToBuffer(nullptr, 1) || escape.SendString(nullptr));
    }
    EXPECT_EQ(escapes.blocks.back(), Bytes("abcd")) << "the destructor sends what is pending";

    CExtEscape none(nullptr);
    EXPECT_FALSE(none.SendString("x"));
    none.SetHDC(khdcStandIn);
    EXPECT_TRUE(none.SendString("x"));
    none.SetHDC(nullptr);
    none.FlushBuffer();
    EXPECT_EQ(escapes.blocks.back(), Bytes("abcd")) << "nothing is sent without a device context";
}

TEST(CExtEscape, FormatsTextsOfAnyLengthButSendsNothingThatCannotBeFormatted)
{
    const Escapes escapes;
    const std::string longText(1000, 'x');
    {
        CExtEscape escape(khdcStandIn);
        escape.SendFormattedString(const_cast<char*>("%d-%s;"), 12, "ab");
        escape.SendFormattedString(const_cast<char*>("%s"), longText.c_str());
        // No character of the C locale: every size fails, so trying larger ones would never end.
        escape.SendFormattedString(const_cast<char*>("<%ls>"), L"\u4E2D");
        escape.SendFormattedString(nullptr);
    }
    ASSERT_EQ(escapes.blocks.size(), 1u);
    EXPECT_EQ(escapes.blocks[0], Bytes("12-ab;" + longText));
}

// The spooler writes the job of a printer DC to this file.
CVString PrintedFile(const CVString& output, const std::function<void(HDC)>& print)
{
    const TestPrinter printer;
    WriteBytes(printer.Driver().PathOf(L"data.ini"), Bytes("not empty"));
    const HDC dc = ::CreateDCW(nullptr, printer.Name(), nullptr, nullptr);
    EXPECT_TRUE(dc);
    const DOCINFOW document{.cbSize = sizeof(DOCINFOW), .lpszDocName = L"passed through", .lpszOutput = output};
    EXPECT_GT(::StartDocW(dc, &document), 0);
    print(dc);
    EXPECT_GT(::EndDoc(dc), 0);
    ::DeleteDC(dc);
    return output;
}

// A printer DC is found through win.ini, which every program of the prefix rewrites when it adds or deletes a
// printer; one that does so at the same moment can take the entry away. So this runs while nothing else does.
TEST(CExtEscapeAlone, PassesAPayloadOfSeveralBlocksThroughAPrinterUnchanged)
{
    const TempFolder folder;
    ByteBuffer payload = Pattern(2 * kdwBlock + 100);
    PrintedFile(folder / L"job.prn", [&](HDC dc) {
        CExtEscape escape(dc);
        escape.SendBlockToBuffer(payload.data(), payload.size());
    });
    const ByteBuffer printed = ReadBytes(folder / L"job.prn");
    EXPECT_FALSE(std::ranges::search(printed, payload).empty()) << printed.size() << " bytes printed";
}

} // namespace
