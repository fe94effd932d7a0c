#include "environment/system/OfficePageQueries.h"

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"

#include <objbase.h>
#include <oleauto.h>
#include <string>
#include <vector>

namespace
{

// An automation object whose properties are fixed values or further objects.
class FakeObject : public IDispatch
{
public:
    FakeObject& With(const wchar_t* name, VARIANT value)
    {
        m_voProperties.emplace_back(name, value);
        return *this;
    }
    FakeObject& With(const wchar_t* name, FakeObject* child)
    {
        return With(name, VARIANT{.vt = VT_DISPATCH, .pdispVal = child});
    }
    FakeObject& WithLong(const wchar_t* name, long number) { return With(name, VARIANT{.vt = VT_I4, .lVal = number}); }
    FakeObject& WithFloat(const wchar_t* name, float number)
    {
        return With(name, VARIANT{.vt = VT_R4, .fltVal = number});
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (id != IID_IUnknown && id != IID_IDispatch)
            return *out = nullptr, E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nReferences; }
    // Objects live until the process ends.
    ULONG STDMETHODCALLTYPE Release() override { return --m_nReferences; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        for (size_t index = 0; count == 1 && index < m_voProperties.size(); ++index)
        {
            if (_wcsicmp(m_voProperties[index].first.c_str(), names[0]) == 0)
                return *ids = static_cast<DISPID>(index + 1), S_OK;
        }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        if (!(flags & DISPATCH_PROPERTYGET) || parameters->cArgs || id < 1 ||
            id > static_cast<DISPID>(m_voProperties.size()) || !result)
            return DISP_E_MEMBERNOTFOUND;
        return ::VariantCopy(result, &m_voProperties[id - 1].second);
    }

private:
    LONG m_nReferences = 1;
    std::vector<std::pair<std::wstring, VARIANT>> m_voProperties;
};

FakeObject* Chain(std::initializer_list<const wchar_t*> path, FakeObject* last)
{
    FakeObject* object = last;
    for (auto step = std::rbegin(path); step != std::rend(path); ++step)
        object = &(new FakeObject)->With(*step, object);
    return object;
}

// The application that a scenario of the child presents.
FakeObject* Application(const CVString& scenario)
{
    auto* page = new FakeObject;
    if (scenario == L"word")
        page->WithFloat(L"PageWidth", 612.5f)
            .WithFloat(L"PageHeight", 792.25f)
            .WithLong(L"Orientation", 1)
            .WithLong(L"PaperSize", 7);
    if (scenario == L"word-portrait-text")
        page->WithFloat(L"PageWidth", 595.3f)
            .With(L"PageHeight", VARIANT{.vt = VT_BSTR, .bstrVal = ::SysAllocString(L"841.9")})
            .WithLong(L"Orientation", 0)
            .With(L"PaperSize", VARIANT{.vt = VT_BSTR, .bstrVal = ::SysAllocString(L"A4")});
    if (scenario == L"word-no-document")
        return &(new FakeObject)->With(L"ActiveDocument", VARIANT{.vt = VT_DISPATCH, .pdispVal = nullptr});
    if (scenario == L"word-sections-number")
        return &(new FakeObject)->With(L"ActiveDocument", &(new FakeObject)->WithLong(L"Sections", 1));
    if (scenario.Find(L"word") == 0)
        return Chain({L"ActiveDocument", L"Sections", L"First", L"PageSetup"}, page);

    page->WithLong(L"SlideOrientation", scenario == L"slides-vertical" ? 2 : 1);
    return Chain({L"ActivePresentation", L"PageSetup"}, page);
}

// Arguments: the class, the ready and done events, the scenario.
CHILD_ROUTINE(RunFakeOffice)
{
    ASSERT_EQ(::CoInitialize(nullptr), S_OK);
    CLSID type{};
    ASSERT_EQ(::CLSIDFromString(arguments[0], &type), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(::RegisterActiveObject(Application(arguments[3]), type, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    const win32::UniqueHandle done(::CreateEventW(nullptr, FALSE, FALSE, arguments[2]));
    NamedEvent(arguments[1]).Set();
    const HANDLE waited = done.Get();
    while (::MsgWaitForMultipleObjects(1, &waited, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
    }
    ::RevokeActiveObject(cookie, nullptr);
    ::CoUninitialize();
}

CVString Text(const CLSID& type)
{
    wchar_t text[64]{};
    ::StringFromGUID2(type, text, 64);
    return text;
}

// Office in another process, known under a class of its own; without a scenario nothing runs.
class FakeOffice
{
public:
    explicit FakeOffice(const CVString& scenario = {}, HRESULT lookup = S_OK) : m_hrLookup(lookup)
    {
        ::CoCreateGuid(&m_oType);
        if (scenario.IsEmpty())
            return;
        const NamedEvent ready(m_csReady);
        m_oChild.emplace(RunFakeOffice, ChildOptions{.arguments = {Text(m_oType), m_csReady, m_csDone, scenario}});
        EXPECT_TRUE(ready.Wait());
    }

    ~FakeOffice()
    {
        if (!m_oChild)
            return;
        m_oDone.Set();
        EXPECT_EQ(m_oChild->Wait(), 0u);
    }

    std::vector<CVString> asked;

private:
    CLSID m_oType{};
    HRESULT m_hrLookup;
    CVString m_csReady = UniqueName(L"office-ready");
    CVString m_csDone = UniqueName(L"office-done");
    NamedEvent m_oDone{m_csDone};
    std::optional<ChildProcess> m_oChild;
    ImportSwap m_oLookup = SWAP_IMPORT(CLSIDFromProgID, [this](const wchar_t* progId, CLSID* type) {
        asked.emplace_back(progId);
        *type = m_oType;
        return m_hrLookup;
    });
};

struct WordPage
{
    int paperSize = -1;
    double width = -1;
    double height = -1;
    bool portrait = true;

    bool Read() { return GetWordPageSizeAndOrientation(&paperSize, &width, &height, &portrait); }
};

bool IsInNoApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return ::CoGetApartmentType(&type, &qualifier) == CO_E_NOTINITIALIZED;
}

TEST(OfficePageQueries, ReadsWordsPageFromTheRunningInstance)
{
    {
        FakeOffice word(L"word");
        WordPage page;
        EXPECT_TRUE(page.Read());
        EXPECT_EQ(page.width, 612.5);
        EXPECT_EQ(page.height, 792.25);
        EXPECT_FALSE(page.portrait);
        EXPECT_EQ(page.paperSize, 7);
        EXPECT_THAT(word.asked, testing::ElementsAre(CVString(L"Word.Application")));
        EXPECT_TRUE(IsInNoApartment());
    }

    // A number that comes as text is converted; a text that is no number stops the reads there.
    FakeOffice word(L"word-portrait-text");
    WordPage page;
    EXPECT_FALSE(page.Read());
    EXPECT_EQ(page.width, static_cast<double>(595.3f));
    EXPECT_EQ(page.height, 841.9);
    EXPECT_TRUE(page.portrait);
    EXPECT_EQ(page.paperSize, -1);
}

TEST(OfficePageQueries, AnswersFalseAndWritesNothingWithoutAWholePathOfObjects)
{
    for (const wchar_t* scenario : {L"", L"word-no-document", L"word-sections-number", L"slides-vertical"})
    {
        FakeOffice word(scenario);
        WordPage page;
        page.portrait = false;
        EXPECT_FALSE(page.Read()) << scenario;
        EXPECT_EQ(page.width, -1);
        EXPECT_EQ(page.height, -1);
        EXPECT_FALSE(page.portrait);
        EXPECT_EQ(page.paperSize, -1);
    }
    // Word's class must be found exactly.
    FakeOffice word(L"word", S_FALSE);
    EXPECT_FALSE(WordPage().Read());
}

TEST(OfficePageQueries, ReadsTheSlideOrientationOfPowerPoint)
{
    for (const auto& [scenario, portrait] : {std::pair{L"slides-vertical", true}, {L"slides-horizontal", false}})
    {
        FakeOffice powerPoint(scenario, S_FALSE);
        bool read = !portrait;
        EXPECT_TRUE(GetPowerPointOrientation(&read));
        EXPECT_EQ(read, portrait);
        EXPECT_THAT(powerPoint.asked, testing::ElementsAre(CVString(L"PowerPoint.Application")));
    }
    FakeOffice word(L"word");
    bool read = true;
    EXPECT_FALSE(GetPowerPointOrientation(&read));
    EXPECT_TRUE(read);
    EXPECT_FALSE(GetPowerPointOrientation(nullptr));
}

TEST(OfficePageQueries, WorksInAMultithreadedApartmentAndLeavesItAsItWas)
{
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
        FakeOffice powerPoint(L"slides-vertical");
        bool portrait = false;
        EXPECT_TRUE(GetPowerPointOrientation(&portrait));
        EXPECT_TRUE(portrait);
    }
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    EXPECT_EQ(::CoGetApartmentType(&type, &qualifier), S_OK);
    EXPECT_EQ(type, APTTYPE_MTA);
    ::CoUninitialize();
}

// The activation messages that a window was sent, as "<message> <wParam>".
std::vector<CVString> s_vActivations;

LRESULT CALLBACK RecordActivation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE || message == WM_ACTIVATEAPP)
        s_vActivations.push_back(
            CVString::FormatString(L"%s %d", message == WM_ACTIVATE ? L"activate" : L"app", static_cast<int>(wParam)));
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(OfficePageQueries, TheForegroundWindowsParentStepsBackForTheQueryAndThenReturns)
{
    const WNDCLASSW type{.lpfnWndProc = RecordActivation, .lpszClassName = L"OfficeQueryParent"};
    ::RegisterClassW(&type);
    const HWND parent =
        ::CreateWindowW(type.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND child = ::CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && child);
    const auto foreground = SWAP_IMPORT(GetForegroundWindow, [&] { return child; });

    const std::vector<CVString> expected{L"activate 0", L"app 0", L"app 1"};
    for (const wchar_t* scenario : {L"word", L""})
    {
        s_vActivations.clear();
        FakeOffice word(scenario);
        WordPage page;
        EXPECT_EQ(page.Read(), *scenario != L'\0');
        EXPECT_EQ(s_vActivations, expected) << scenario;
    }
    s_vActivations.clear();
    FakeOffice powerPoint(L"slides-vertical");
    bool portrait = false;
    EXPECT_TRUE(GetPowerPointOrientation(&portrait));
    EXPECT_EQ(s_vActivations, expected);
    ::DestroyWindow(parent);
}

TEST(OfficePageQueries, ANullOutputStopsBeforeAnyMessageOrCall)
{
    int windows = 0;
    const auto foreground = SWAP_IMPORT(GetForegroundWindow, [&] { return ++windows, static_cast<HWND>(nullptr); });
    FakeOffice word(L"word");
    int paperSize = 0;
    double width = 0;
    double height = 0;
    bool portrait = false;
    EXPECT_FALSE(GetWordPageSizeAndOrientation(nullptr, &width, &height, &portrait));
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, nullptr, &height, &portrait));
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, &width, nullptr, &portrait));
    EXPECT_FALSE(GetWordPageSizeAndOrientation(&paperSize, &width, &height, nullptr));
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(word.asked.empty());
    EXPECT_TRUE(GetWordPageSizeAndOrientation(&paperSize, &width, &height, &portrait));
    EXPECT_EQ(windows, 1);
}

} // namespace
