#include "environment/system/MiscRoutines.h"

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/Texts.h"

#include <shlobj.h>

namespace
{

using MR = MiscRoutines;

TEST(MiscRoutines, PacksDottedVersionsIntoFourFields)
{
    const struct
    {
        const wchar_t* text;
        bool valid;
        unsigned long long packed;
    } cases[] = {
        {L"1.2.3.4", true, 0x0001000200030004},
        {L"3.5", true, 0x0003000500000000},
        {L"7", true, 0x0007000000000000},
        {L"65535.65535.65535.65535", true, 0xFFFFFFFFFFFFFFFF},
        {L"1.65536", true, 0x0002000000000000}, // carries into the field above
        {L"1..2", true, 0x0001000000020000},
        {L"1.2.3.4.5", false, 0},
        {L"", false, 0},
        {L"  ", false, 0},
    };
    for (const auto& row : cases)
    {
        unsigned long long packed = 99;
        EXPECT_EQ(MR().GetULLVersionFromStringVersion(row.text, packed), row.valid) << row.text;
        EXPECT_EQ(packed, row.packed) << row.text;
    }

    const struct
    {
        const wchar_t* first;
        const wchar_t* second;
        MR::VersionEnum order;
    } comparisons[] = {
        {L"2.0.0.0", L"1.9.9.9", MR::VE_FirstNewer}, {L"1.2", L"1.2.0.1", MR::VE_FirstOlder},
        {L"1.2", L"1.2.0.0", MR::VE_Same},           {L"", L"1.2", MR::VE_CannotCompare},
        {L"1.2", L" ", MR::VE_CannotCompare},        {L"1.2.3.4.5", L"1", MR::VE_CannotCompare},
    };
    for (const auto& row : comparisons)
        EXPECT_EQ(MR().CompareFileVersionStrings(row.first, row.second), row.order) << row.first << " " << row.second;
}

TEST(MiscRoutines, AsksBeforeRestartingWindows)
{
    struct Box
    {
        CVString text;
        CVString title;
        UINT style;
    };
    std::vector<Box> boxes;
    int answer = IDNO;
    std::vector<std::pair<UINT, DWORD>> restarts;
    const auto asking =
        SWAP_IMPORT(MessageBoxW, [&](HWND owner, const wchar_t* text, const wchar_t* title, UINT style) {
            EXPECT_EQ(owner, nullptr);
            boxes.push_back({text, title, style});
            return answer;
        });
    const auto restarting = SWAP_IMPORT(ExitWindowsEx, [&](UINT flags, DWORD reason) {
        restarts.emplace_back(flags, reason);
        return TRUE;
    });

    BindTexts(Texts::Ids);
    MR().VrlRebootDlg(L"", L"");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"2767");
    EXPECT_EQ(boxes[0].title, L"163");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(restarts.empty());

    answer = IDYES;
    BindTexts(Texts::Hebrew);
    MR().VrlRebootDlg(L"Restart now?", L"Setup");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, L"Restart now?");
    EXPECT_EQ(boxes[1].title, L"Setup");
    EXPECT_EQ(boxes[1].style, static_cast<UINT>(MB_YESNO | MB_RTLREADING));
    EXPECT_THAT(restarts, testing::ElementsAre(std::pair<UINT, DWORD>(EWX_REBOOT, 0)));
}

class FittedText : public testing::Test
{
protected:
    FittedText()
    {
        m_hParent = ::CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
        m_hControl = ::CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 80, 20, m_hParent, nullptr, nullptr, nullptr);
    }
    ~FittedText() override { ::DestroyWindow(m_hParent); }

    CVString ControlText() const
    {
        CVString text;
        text.GetWindowTextW(m_hControl);
        return text;
    }

    HWND m_hParent;
    HWND m_hControl;
};

TEST_F(FittedText, LeavesATextThatFitsAsItIs)
{
    CVString text = L"Fits";
    CVString tooltip = L"untouched";
    TOOLINFOW tool{};
    EXPECT_FALSE(MR().FormatStringToFitControlSize(m_hParent, m_hControl, text, tooltip, true, true, &tool, true));
    EXPECT_EQ(text, L"Fits");
    EXPECT_EQ(tooltip, L"untouched");
    EXPECT_EQ(tool.cbSize, 0u);
    EXPECT_EQ(ControlText(), L"Fits");
}

TEST_F(FittedText, ShortensALongTextAndPutsTheWholeInATooltip)
{
    const CVString longText = L"A text that is far too long for eighty pixels, FAQ&&A, &File, a&&&b";
    CVString text = longText;
    CVString tooltip;
    TOOLINFOW tool{};
    EXPECT_TRUE(MR().FormatStringToFitControlSize(m_hParent, m_hControl, text, tooltip, true, true, &tool, true));
    EXPECT_LT(text.GetLength(), longText.GetLength());
    EXPECT_EQ(text.Right(3), L"...");
    EXPECT_EQ(ControlText(), text);
    EXPECT_EQ(tooltip, L"A text that is far too long for eighty pixels, FAQ&A, File, a&b");
    EXPECT_EQ(tool.cbSize, static_cast<UINT>(TTTOOLINFOW_V2_SIZE));
    EXPECT_EQ(tool.uFlags, static_cast<UINT>(TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS));
    EXPECT_EQ(tool.hwnd, m_hParent);
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(m_hControl));
    EXPECT_EQ(tool.lpszText, tooltip.GetLpcwstr());

    // Without stripping, and without a record to fill, the tooltip's text is the text as it was.
    text = longText;
    EXPECT_TRUE(MR().FormatStringToFitControlSize(m_hParent, m_hControl, text, tooltip, false, true, nullptr, false));
    EXPECT_EQ(tooltip, longText);
    EXPECT_EQ(ControlText().Right(3), L"...");
}

TEST(MiscRoutines, TellsFilesFoldersProgramsAndSpecialFolders)
{
    const TempFolder folder;
    WriteBytes(folder / L"file.txt", Bytes("text"));
    EXPECT_TRUE(MR().DoesThisFileExist(folder / L"file.txt"));
    EXPECT_FALSE(MR().DoesThisFileExist(folder.Path()));
    EXPECT_FALSE(MR().DoesThisFileExist(folder / L"missing"));
    EXPECT_TRUE(MR().DoesThisFileOrFolderExist(folder.Path()));
    EXPECT_TRUE(MR().DoesThisFileOrFolderExist(folder / L"file.txt"));
    EXPECT_FALSE(MR().DoesThisFileOrFolderExist(folder / L"missing"));

    wchar_t windows[MAX_PATH]{};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_TRUE(MR().IsFileValidExe(CVString(windows) + L"\\system32\\cmd.exe"));
    EXPECT_FALSE(MR().IsFileValidExe(folder / L"file.txt"));

    CVString path = L"unchanged";
    EXPECT_TRUE(MR().GetCSIDLPath(path, CSIDL_WINDOWS));
    EXPECT_EQ(path.CompareNoCase(windows), 0) << path;
    path = L"unchanged";
    EXPECT_FALSE(MR().GetCSIDLPath(path, 0x7F));
    EXPECT_EQ(path, L"unchanged");
}

} // namespace
