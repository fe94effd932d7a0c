#include "environment/print/CForms.h"
#include "SpoolerStandIns.h"
#include "support/ChildProcess.h"

#include <cstring>
#include <cwchar>

namespace
{

using Form = CForms::_VRL_FORM_INFO;

// The printer's forms as the spooler gives them, at the level that a system of today offers.
std::vector<FORM_INFO_2W> RawForms(HANDLE printer, ByteBuffer& storage)
{
    DWORD needed = 0;
    DWORD count = 0;
    ::EnumFormsW(printer, 2, nullptr, 0, &needed, &count);
    storage.assign(needed, 0);
    EXPECT_TRUE(::EnumFormsW(printer, 2, storage.data(), needed, &needed, &count));
    const auto* first = reinterpret_cast<const FORM_INFO_2W*>(storage.data());
    return {first, first + count};
}

TEST(CForms, HoldTheSpoolersFormsInItsOrder)
{
    const TestPrinter printer;
    ByteBuffer storage;
    const std::vector<FORM_INFO_2W> raw = RawForms(printer.Handle(), storage);
    ASSERT_GT(raw.size(), 10u);

    CForms forms(printer.Handle(), true);
    EXPECT_EQ(forms.GetNumForms(), raw.size());
    EXPECT_EQ(forms.GetPrinterFormsDBSize(), raw.size() * sizeof(Form));
    for (WORD index = 1; index <= raw.size(); ++index)
    {
        const FORM_INFO_2W& expected = raw[index - 1];
        const Form* form = forms.GetFormW(index);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->wIndex, index);
        EXPECT_EQ(CVString(form->szName), CVString(expected.pName).Left(63));
        EXPECT_EQ(CVString(form->szKeyword), CVString(expected.pKeyword ? expected.pKeyword : ""));
        EXPECT_EQ(form->dwFlags, expected.Flags);
        EXPECT_TRUE(form->Size.cx == expected.Size.cx && form->Size.cy == expected.Size.cy);
        EXPECT_EQ(std::memcmp(&form->ImageableArea, &expected.ImageableArea, sizeof(RECTL)), 0);
    }
    EXPECT_EQ(forms.GetFormW(WORD(0)), nullptr);
    EXPECT_EQ(forms.GetFormW(static_cast<WORD>(raw.size() + 1)), nullptr);

    // A lookup by name sorts the records by name, and one by index sorts them back.
    for (const FORM_INFO_2W& expected : raw)
    {
        const Form* form = forms.GetFormW(expected.pName);
        ASSERT_TRUE(form) << CVString(expected.pName);
        EXPECT_EQ(std::wcscmp(form->szName, expected.pName), 0);
        EXPECT_EQ(forms.GetFormW(form->wIndex)->wIndex, &expected - raw.data() + 1);
    }
    CVString shouted = raw[0].pName;
    shouted.MakeUpper();
    EXPECT_EQ(forms.GetFormW(shouted), nullptr) << "names are told apart by letter case";
    EXPECT_TRUE(forms.DoesFormExist(raw[0].pName) && !forms.DoesFormExist(L"no such form"));

    forms.CleanUp();
    EXPECT_TRUE(forms.GetNumForms() == 0 && forms.GetPrinterFormsDBSize() == 0 && !forms.GetFormW(raw[0].pName));
    EXPECT_TRUE(forms.DoesFormExist(printer.Handle(), raw[0].pName)) << "the forms are read on demand";
    EXPECT_EQ(CForms(printer.Name(), true).GetNumForms(), raw.size());
    EXPECT_EQ(CForms(printer.Name(), false).GetNumForms(), 0u);
    EXPECT_EQ(CForms(L"no such printer", true).GetNumForms(), 0u);
    EXPECT_EQ(CForms().EnumPrinterForms(), 0u);
}

CHILD_ROUTINE(ReadFormsAsOnWindowsXp)
{
    std::vector<DWORD> levels;
    const auto enumerating = SWAP_IMPORT(EnumFormsW, [&](HANDLE printer, DWORD level, auto... rest) {
        levels.push_back(level);
        return ::EnumFormsW(printer, level, rest...);
    });
    CForms forms(arguments[0].GetLpcwstr(), true);
    EXPECT_THAT(levels, testing::Each(1u));
    ASSERT_GT(forms.GetNumForms(), 10u);
    for (WORD index = 1; index <= forms.GetNumForms(); ++index)
        EXPECT_STREQ(forms.GetFormW(index)->szKeyword, L"");
}

TEST(CForms, HaveNoKeywordsOnSystemsBeforeVista)
{
    const TestPrinter printer;
    RunInChild(ReadFormsAsOnWindowsXp, {.windowsVersion = L"winxp64", .arguments = {printer.Name()}});
}

TEST(CForms, KeepAsManyFormsAsTheirCountCanHold)
{
    const TestPrinter printer;
    constexpr DWORD kdwListed = 65537;
    static wchar_t s_szName[] = L"Letter";
    const auto many =
        SWAP_IMPORT(EnumFormsW, [](HANDLE, DWORD level, BYTE* out, DWORD size, DWORD* needed, DWORD* returned) {
            EXPECT_EQ(level, 2u);
            *needed = kdwListed * sizeof(FORM_INFO_2W);
            if (size < *needed)
                return FailWith(ERROR_INSUFFICIENT_BUFFER);
            auto* forms = reinterpret_cast<FORM_INFO_2W*>(out);
            std::fill_n(forms, kdwListed, FORM_INFO_2W{.pName = s_szName, .Size = {1, 2}});
            *returned = kdwListed;
            return TRUE;
        });
    CForms forms(printer.Handle(), true);
    EXPECT_EQ(forms.GetNumForms(), 65535u);
    EXPECT_EQ(forms.GetPrinterFormsDBSize(), 65535u * sizeof(Form));
    EXPECT_EQ(forms.GetFormW(WORD(65535))->Size.cy, 2);
}

TEST(CForms, KeepTheErrorOfAFormThatTheSpoolerRefuses)
{
    const TestPrinter printer;
    std::vector<CVString> calls;
    const auto adding = SWAP_IMPORT(AddFormW, [&](HANDLE, DWORD level, BYTE* form) {
        calls.push_back(L"add " + CVString(reinterpret_cast<FORM_INFO_1W*>(form)->pName));
        return level == 1 ? TRUE : FailWith(ERROR_INVALID_LEVEL);
    });
    const auto setting = SWAP_IMPORT(SetFormW, [&](HANDLE held, LPWSTR name, DWORD level, BYTE*) {
        calls.push_back(L"set " + CVString(name));
        return held != INVALID_HANDLE_VALUE && level == 1 ? TRUE : FailWith(ERROR_INVALID_HANDLE);
    });

    wchar_t name[] = L"Custom";
    FORM_INFO_1W form{.pName = name, .Size = {100000, 200000}};
    CForms forms(printer.Handle(), false);
    EXPECT_TRUE(forms.AddFormW(&form) && forms.SetFormW(&form) && forms.SetFormW(printer.Handle(), L"Other", &form));
    EXPECT_EQ(forms.GetFormsError(), 0u);

    CForms unopened(L"no such printer", false);
    EXPECT_FALSE(unopened.SetFormW(&form));
    EXPECT_EQ(unopened.GetFormsError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(::GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_THAT(calls, testing::ElementsAre(L"add Custom", L"set Custom", L"set Other", L"set Custom"));
}

} // namespace
