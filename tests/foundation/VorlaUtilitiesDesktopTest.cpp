#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

TEST(DiagnosticNames, NameKnownCodesAndSaySoOfTheOthers)
{
    const std::pair<unsigned long, CVString> capabilities[] = {{1, L"DC_FIELDS"},
                                                               {8, L"Unknown capability"},
                                                               {15, L"Unknown capability"},
                                                               {19, L"DC_BINADJUST (Win9x only.)"},
                                                               {35, L"DC_MEDIATYPES"},
                                                               {0xFFED, L"VRL_DC_BINS_MAPPING_STATUS"},
                                                               {0xFFEE, L"Unknown capability"},
                                                               {0xFFFF, L"VRL_DC_GETOPTION"}};
    for (const auto& [index, name] : capabilities)
        EXPECT_EQ(name, VorlaUtilities::DeviceCapabilitiesString(index));
    EXPECT_STREQ(VorlaUtilities::DocumentEventString(13), L"DOCUMENTEVENT_STARTDOCPOST");
    EXPECT_STREQ(VorlaUtilities::DocumentEventString(-1), L"Unknown Document Event");
    EXPECT_STREQ(VorlaUtilities::XpsDocumentEventString(3), L"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE");
    EXPECT_STREQ(VorlaUtilities::XpsDocumentEventString(15), L"Unknown XPS Document Event");
    EXPECT_EQ(VorlaUtilities::GetDisplayableFileVersion(0x0005'0001'FFFF'0003), L"5.1.65535.3");
}

TEST(DiagnosticNames, ListDevmodeFieldsEightToALine)
{
    const auto names = [](DWORD fields) {
        const DEVMODEW mode{.dmFields = fields};
        return VorlaUtilities::DevmodeDmFieldString(&mode);
    };
    EXPECT_EQ(VorlaUtilities::DevmodeDmFieldString(nullptr), L"Undefined");
    EXPECT_EQ(names(0xC0000000), L"");
    EXPECT_EQ(names(0x20000101), L"DM_ORIENTATION|DM_COPIES|DM_DISPLAYFIXEDOUTPUT");
    EXPECT_EQ(names(0x1FF), L"DM_ORIENTATION|DM_PAPERSIZE|DM_PAPERLENGTH|DM_PAPERWIDTH|DM_SCALE|DM_POSITION|DM_NUP|"
                            L"DM_DISPLAYORIENTATION\n|DM_COPIES");
    EXPECT_EQ(names(MAXDWORD).Tokenize(L'|').size(), 30u);
}

using Window = win32::Unique<HWND, ::DestroyWindow>;

Window MakeWindow(DWORD style, const RECT& place, HWND parent = nullptr)
{
    return Window(::CreateWindowW(L"STATIC", L"", style, place.left, place.top, place.right - place.left,
                                  place.bottom - place.top, parent, nullptr, nullptr, nullptr));
}

TEST(ClipboardAlone, GetsTheTextOrTheCallerIsToldAndItIsClosedEitherWay)
{
    const Window owner = MakeWindow(WS_POPUP, {});
    EXPECT_EQ(VorlaUtilities::PutStringOnClipboard(L"caf\u00E9", owner.Get()), 1);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const HANDLE text = ::GetClipboardData(CF_UNICODETEXT);
    EXPECT_STREQ(static_cast<const wchar_t*>(::GlobalLock(text)), L"caf\u00E9");
    ::GlobalUnlock(text);
    ::CloseClipboard();

    int freed = 0;
    const auto frees = SWAP_IMPORT(GlobalFree, [&](HGLOBAL memory) { return ++freed, ::GlobalFree(memory); });
    const auto failsAndCloses = [&](const ImportSwap&) {
        return VorlaUtilities::PutStringOnClipboard(L"text", owner.Get()) == 0 && !::GetOpenClipboardWindow();
    };
    EXPECT_TRUE(failsAndCloses(SWAP_IMPORT(EmptyClipboard, [] { return FALSE; })));
    EXPECT_TRUE(failsAndCloses(SWAP_IMPORT(GlobalAlloc, [](UINT, SIZE_T) { return nullptr; })));
    EXPECT_TRUE(failsAndCloses(SWAP_IMPORT(SetClipboardData, [](UINT, HANDLE) { return nullptr; })));
    EXPECT_EQ(freed, 1);
}

TEST(DrawTransparentBmp, DrawsAtTheTargetAndLeavesOneColourOut)
{
    using Bitmap = win32::Unique<HBITMAP, ::DeleteObject>;
    const Window window = MakeWindow(WS_POPUP, {100, 200, 106, 203});
    const Window target = MakeWindow(WS_CHILD, {1, 1, 5, 3}, window.Get());
    const DWORD redAndGreen[] = {0xFF0000, 0x00FF00};
    const Bitmap picture(::CreateBitmap(2, 1, 1, 32, redAndGreen));

    for (const int stretch : {0, 1})
    {
        const DWORD black[6 * 3]{};
        const Bitmap canvas(::CreateBitmap(6, 3, 1, 32, black));
        const win32::Unique<HDC, ::DeleteDC> dc(::CreateCompatibleDC(nullptr));
        ::SelectObject(dc.Get(), canvas.Get());
        VorlaUtilities::DrawTransparentBmp(dc.Get(), window.Get(), picture.Get(), target.Get(), RGB(0, 255, 0),
                                           stretch);

        std::string drawn;
        for (int pixel = 0; pixel < 6 * 3; ++pixel)
            drawn += ::GetPixel(dc.Get(), pixel % 6, pixel / 6) == RGB(0, 0, 0) ? '.' : '#';
        EXPECT_EQ(drawn, stretch ? ".......##....##..." : ".......#..........");
    }
}

} // namespace
