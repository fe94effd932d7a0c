#include "support/Files.h"
#include "support/ImportSwap.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/win32/Unique.h"
#include "utilities/xmlparser/VpifParseException.h"
#include "utilities/xmlparser/XmlOutputCallback.h"
#include "XmlTestDocuments.h"

#include <algorithm>
#include <comdef.h>
#include <thread>

namespace
{

CVString CurrentDirectory()
{
    wchar_t text[32768] = {};
    ::GetCurrentDirectoryW(std::size(text), text);
    return text;
}

// Puts the process's current directory back after a test that moves it.
class CurrentDirectoryKeeper
{
public:
    ~CurrentDirectoryKeeper() { ::SetCurrentDirectoryW(m_csSaved); }

private:
    CVString m_csSaved = CurrentDirectory();
};

int ParseBytes(MicrosoftXmlParser& parser, std::string_view text)
{
    ByteBuffer bytes = Bytes(text);
    return ParseCode([&] { parser.parse(bytes.data(), static_cast<unsigned long>(bytes.size())); });
}

TEST(MicrosoftXmlParser, ParsesABufferAndAFile)
{
    const TempFolder folder;
    WriteBytes(folder / L"doc.xml", Bytes("<?xml version=\"1.0\"?>\r\n<r a=\"1\"><b>text</b></r>\r\n"));
    MicrosoftXmlParser parser(folder / L"doc.xml", false);
    EXPECT_TRUE(parser.parse(folder / L"doc.xml"));
    EXPECT_EQ(RootOf(parser)->getNodeName(), L"r");

    // A missing file, an empty file and an empty buffer leave the document as it was.
    EXPECT_FALSE(parser.parse(folder / L"missing.xml"));
    WriteBytes(folder / L"empty.xml", {});
    EXPECT_TRUE(parser.parse(folder / L"empty.xml"));
    unsigned char unused = '<';
    parser.parse(&unused, 0);
    parser.parse(nullptr, 10);
    EXPECT_EQ(RootOf(parser)->FindNamedChildElementNode(L"b")->GetTextValue(), L"text");

    // Documents handed out see later parses.
    const std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    EXPECT_EQ(ParseBytes(parser, "<other/>"), -1);
    EXPECT_EQ(document->getDocumentElement()->getNode()->getNodeName(), L"other");
}

TEST(MicrosoftXmlParser, AMalformedDocumentIsReportedAsRejected)
{
    for (const bool validate : {false, true})
    {
        const CurrentDirectoryKeeper keeper;
        const TempFolder folder;
        MicrosoftXmlParser parser(folder / L"doc.xml", validate);
        for (const char* text : {"<r>", "<r></s>", "not xml at all", "<r a=1/>", "<r/><r/>", "<r>&undefined;</r>"})
        {
            const CVString before = CurrentDirectory();
            EXPECT_EQ(ParseBytes(parser, text), VpifParseException::ERROR_REPORTED_DURING_PARSE) << text;
            EXPECT_EQ(CurrentDirectory(), before) << text;
        }
    }
}

TEST(MicrosoftXmlParser, ADocumentThatBreaksItsTypeFailsOnlyWhenValidating)
{
    const CurrentDirectoryKeeper keeper;
    const TempFolder folder;
    WriteBytes(folder / L"policy.dtd", Bytes("<!ELEMENT r (a)>\n<!ELEMENT a EMPTY>\n"));
    const std::string_view good = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"policy.dtd\"><r><a/></r>";
    const std::string_view bad = "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"policy.dtd\"><r><b/></r>";
    const std::string_view badInside = "<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><b/></r>";

    const CVString elsewhere = CurrentDirectory();
    MicrosoftXmlParser lenient(folder / L"doc.xml", false);
    MicrosoftXmlParser strict(folder / L"doc.xml", true);
    EXPECT_EQ(ParseBytes(lenient, bad), -1);
    EXPECT_EQ(ParseBytes(lenient, badInside), -1);
    EXPECT_EQ(ParseBytes(strict, good), -1);
    EXPECT_EQ(RootOf(strict)->GetNumberOfElementNodes(L"a"), 1u);
    EXPECT_EQ(ParseBytes(strict, bad), VpifParseException::ERROR_REPORTED_DURING_PARSE);
    EXPECT_EQ(ParseBytes(strict, badInside), VpifParseException::ERROR_REPORTED_DURING_PARSE);
    EXPECT_EQ(CurrentDirectory(), elsewhere);

    // Without a backslash the identifier names no folder, and the directory stays where it is.
    MicrosoftXmlParser bare(L"doc.xml", true);
    EXPECT_EQ(ParseBytes(bare, "<r/>"), -1);
    EXPECT_EQ(CurrentDirectory(), elsewhere);
}

TEST(MicrosoftXmlParser, PutsALongCurrentDirectoryBack)
{
    const CurrentDirectoryKeeper keeper;
    const TempFolder folder;
    CVString deep = folder.Path();
    while (deep.GetLength() <= MAX_PATH + 40)
        deep += L"\\a-rather-long-folder-name";
    MakeFolder(deep);
    if (!::SetCurrentDirectoryW(deep))
        GTEST_SKIP() << "the system refuses a current directory this long";

    MicrosoftXmlParser parser(folder / L"doc.xml", true);
    EXPECT_EQ(ParseBytes(parser, "<r/>"), -1);
    EXPECT_EQ(CurrentDirectory(), deep);
    EXPECT_EQ(ParseBytes(parser, "<r>"), VpifParseException::ERROR_REPORTED_DURING_PARSE);
    EXPECT_EQ(CurrentDirectory(), deep);
    ::SetCurrentDirectoryW(folder.Path());
}

TEST(MicrosoftXmlParser, LeavesAThreadInTheMultithreadedApartmentAsItWas)
{
    std::thread([] {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            const auto parser = ParsedText("<r/>");
            EXPECT_EQ(RootOf(*parser)->getNodeName(), L"r");
        }
        // Still initialised once: the parser did not undo the thread's own initialisation.
        EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        ::CoUninitialize();
        ::CoUninitialize();
    }).join();
}

TEST(MicrosoftXmlParser, ReportsWhyCOMCannotServeIt)
{
    std::thread([] {
        {
            const auto refused = SWAP_IMPORT(CoInitializeEx, [](void*, DWORD) { return E_OUTOFMEMORY; });
            EXPECT_TRUE(Thrown<ExceptionOutOfMemory>([] { MicrosoftXmlParser(L"xxx", false); }));
        }
        {
            const auto refused = SWAP_IMPORT(CoInitializeEx, [](void*, DWORD) { return E_UNEXPECTED; });
            const auto thrown = Thrown<VpifParseException>([] { MicrosoftXmlParser(L"xxx", false); });
            ASSERT_TRUE(thrown);
            EXPECT_EQ(thrown->GetCode(), VpifParseException::COM_INITIALIZATION_FAILURE);
        }
        // Nothing was left initialised: the thread may still choose its apartment.
        EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        ::CoUninitialize();
    }).join();

    {
        const auto missing = SWAP_IMPORT(CoCreateInstance, [](const CLSID&, IUnknown*, DWORD, const IID&, void** out) {
            *out = nullptr;
            return REGDB_E_CLASSNOTREG;
        });
        const auto thrown = Thrown<_com_error>([] { MicrosoftXmlParser(L"xxx", false); });
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->Error(), REGDB_E_CLASSNOTREG);
    }

    // A service without the document's interface gives a parser without a document.
    const auto lacking = SWAP_IMPORT(CoCreateInstance, [](const CLSID&, IUnknown*, DWORD, const IID&, void** out) {
        *out = nullptr;
        return E_NOINTERFACE;
    });
    MicrosoftXmlParser parser(L"xxx", false);
    EXPECT_EQ(ParseBytes(parser, "<r/>"), VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);
    const auto document = parser.getDocument();
    const auto thrown = Thrown<_com_error>([&] { document->getDocumentElement(); });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->Error(), E_POINTER);
}

TEST(MicrosoftXmlParser, SavesTheDocumentWithoutAFinalLineBreak)
{
    const TempFolder folder;
    const auto parser = ParsedText("<?xml version=\"1.0\"?>\r\n<r><a x=\"1\">t</a><b/></r>\r\n");
    ASSERT_TRUE(parser->SaveXmlToFile(folder / L"saved.xml"));
    const ByteBuffer saved = ReadBytes(folder / L"saved.xml");
    ASSERT_GE(saved.size(), 2u);
    EXPECT_NE(CVString(reinterpret_cast<const char*>(saved.data()) + saved.size() - 2, 2), L"\r\n");
    // Nothing but the document: the last byte that is not a line break closes the root.
    size_t end = saved.size();
    while (end > 0 && (saved[end - 1] == '\n' || saved[end - 1] == '\r'))
        --end;
    ASSERT_GT(end, 0u);
    EXPECT_EQ(saved[end - 1], '>');

    MicrosoftXmlParser again(L"xxx", false);
    ASSERT_TRUE(again.parse(folder / L"saved.xml"));
    const auto root = RootOf(again);
    CVString value;
    EXPECT_TRUE(root->FindNamedChildElementNode(L"a")->GetAttribute(L"x", value));
    EXPECT_EQ(value, L"1");
    EXPECT_EQ(root->GetNumberOfElementNodes(nullptr), 2u);

    // The sink gets the same bytes.
    ByteBuffer sunk;
    XmlOutputByteBufferCallback sink(sunk);
    parser->convertToXmlStream(sink);
    EXPECT_EQ(sunk, saved);
}

TEST(MicrosoftXmlParser, WritesTheStreamNotTheLargerBlockBehindIt)
{
    // Windows may give a stream a block larger than what was written to it; here it is larger by a page of X.
    constexpr size_t knSlack = 4096;
    std::vector<win32::Unique<HGLOBAL, ::GlobalFree>> blocks;
    const auto larger = SWAP_IMPORT(GetHGlobalFromStream, [&](IStream* stream, HGLOBAL* block) {
        HGLOBAL real = nullptr;
        const HRESULT result = ::GetHGlobalFromStream(stream, &real);
        if (FAILED(result))
            return result;
        const size_t size = ::GlobalSize(real);
        HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size + knSlack);
        auto* const target = static_cast<unsigned char*>(::GlobalLock(copy));
        const auto* const source = static_cast<const unsigned char*>(::GlobalLock(real));
        std::copy(source, source + size, target);
        std::fill(target + size, target + size + knSlack, 'X');
        ::GlobalUnlock(real);
        ::GlobalUnlock(copy);
        blocks.emplace_back(copy);
        *block = copy;
        return S_OK;
    });

    const TempFolder folder;
    const auto parser = ParsedText("<r><a/></r>");
    ASSERT_TRUE(parser->SaveXmlToFile(folder / L"saved.xml"));
    ByteBuffer sunk;
    XmlOutputByteBufferCallback sink(sunk);
    parser->convertToXmlStream(sink);
    for (const ByteBuffer& written : {ReadBytes(folder / L"saved.xml"), sunk})
    {
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(std::count(written.begin(), written.end(), 'X'), 0);
    }
    EXPECT_EQ(blocks.size(), 2u);
}

TEST(MicrosoftXmlParser, FormatsAComErrorWithAndWithoutItsInformation)
{
    _com_error bare(E_POINTER);
    EXPECT_EQ(MicrosoftXmlParser::formatCOMExceptionDisplayString(bare),
              CVString::FormatString(L"_com_error - Code=0x80004003. Message='%s'. Source=''. Description=''",
                                     bare.ErrorMessage()));

    ICreateErrorInfo* creator = nullptr;
    ASSERT_EQ(::CreateErrorInfo(&creator), S_OK);
    creator->SetSource(const_cast<wchar_t*>(L"the source"));
    creator->SetDescription(const_cast<wchar_t*>(L"what went wrong"));
    IErrorInfo* information = nullptr;
    creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&information));
    creator->Release();
    _com_error described(E_FAIL, information, false);
    EXPECT_THAT(CVString(MicrosoftXmlParser::formatCOMExceptionDisplayString(described)).GetLpcwstr(),
                testing::EndsWith(L"Source='the source'. Description='what went wrong'"));
}

} // namespace
