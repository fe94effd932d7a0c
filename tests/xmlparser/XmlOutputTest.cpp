#include "SaxReaderStandIn.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "utilities/xmlparser/VpifParseException.h"
#include "utilities/xmlparser/XmlOutputCallback.h"
#include "XmlTestDocuments.h"

#include <stdexcept>

namespace
{

// Fails on the first output, either with the parser's own exception type or with a foreign one, so
// that both routes out of the conversion can be compared.
class ThrowingSink : public XmlOutputCallback
{
public:
    ThrowingSink(bool legible, bool parseException) : XmlOutputCallback(legible), m_bParseException(parseException) {}

    void HandleOutput(unsigned char* const, unsigned long) override
    {
        if (m_bParseException)
            throw GetVpifParseException(L"from the sink", L"sink.cpp", 7, L"Sink", nullptr,
                                        VpifParseException::HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS);
        throw std::runtime_error("sink");
    }

private:
    bool m_bParseException;
};

class CountingSink : public XmlOutputByteBufferCallback
{
public:
    using XmlOutputByteBufferCallback::XmlOutputByteBufferCallback;

    void HandleOutput(unsigned char* const bytes, unsigned long count) override
    {
        // Counting comes before the base class appends the bytes, so the tests can check both the
        // content and that it arrived in one piece.
        ++m_nOutputs;
        XmlOutputByteBufferCallback::HandleOutput(bytes, count);
    }
    void DoProcessingAtEndOfXmlOutput() override { ++m_nEnds; }

    int m_nOutputs = 0;
    int m_nEnds = 0;
};

// COM stays up on the thread for the stand-in reader while the parser comes and goes.
class ComThread
{
public:
    ComThread() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComThread() { ::CoUninitialize(); }
};

// The blanks in front of the tag on its line.
size_t Indent(const std::string& text, const char* tag)
{
    const size_t start = text.find(tag);
    // Without an earlier line break rfind returns npos, and adding 1 wraps to 0, the start of the
    // text.
    const size_t lineStart = text.rfind('\n', start) + 1;
    // For "\n\t\t<b/>" the tag is at 3 and its line starts at 1, giving 2. A tag with something
    // other than blanks before it on its line gives 0, the same as no indent.
    return text.find_first_not_of(" \t", lineStart) == start ? start - lineStart : 0;
}

// Two levels below the root, so that the indent of b can be compared with that of a.
constexpr std::string_view kszNested = "<r><a k=\"1\"><b/></a><c/></r>";

TEST(XmlOutput, TheLegibleFormIsIndentedUtf8WithAFullDeclaration)
{
    const ComThread com;
    const ForgivingSaxReader reader;
    const auto parser = ParsedText(kszNested);
    // The five bytes already in the buffer must survive, which shows that the sink appends.
    ByteBuffer bytes = Bytes("kept:");
    CountingSink sink(bytes);
    sink.SetXmlStreamLegibility(true);
    parser->convertToXmlStream(sink);
    EXPECT_EQ(sink.m_nOutputs, 1);
    EXPECT_EQ(sink.m_nEnds, 1);

    const std::string text(bytes.begin(), bytes.end());
    EXPECT_THAT(text, testing::StartsWith("kept:<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_GT(Indent(text, "<a "), 0u);
    EXPECT_GT(Indent(text, "<b/>"), Indent(text, "<a "));
    EXPECT_THAT(text, testing::Not(testing::EndsWith("\r\n")));

    MicrosoftXmlParser again(L"xxx", false);
    // Parsing starts after the five-byte prefix, which is not XML. The three elements found are a,
    // b and c.
    again.parse(bytes.data() + 5, static_cast<unsigned long>(bytes.size() - 5));
    EXPECT_EQ(RootOf(again)->GetNumberOfElementNodesRecursive(nullptr), 3u);
}

TEST(XmlOutput, ThePlainFormIsTheServicesOwnAndIsAppended)
{
    const auto parser = ParsedText(kszNested);
    ByteBuffer bytes = Bytes("kept:");
    CountingSink sink(bytes);
    parser->convertToXmlStream(sink);
    EXPECT_EQ(sink.m_nOutputs, 1);
    EXPECT_EQ(sink.m_nEnds, 1);
    const std::string text(bytes.begin(), bytes.end());
    // The text begins right at <r>, so no declaration is added. Only the start is compared; the
    // next check rules out a closing line break.
    EXPECT_THAT(text, testing::StartsWith("kept:<r><a k=\"1\"><b/></a><c/></r>"));
    EXPECT_THAT(text, testing::Not(testing::EndsWith("\r\n")));
}

TEST(XmlOutput, ASinksFailureComesBackAsAGenerationFailureUnlessItIsAParseException)
{
    const ComThread com;
    const ForgivingSaxReader reader;
    const auto parser = ParsedText(kszNested);
    // Both forms must treat failures alike. The same parser serves all four conversions, so it
    // must also remain usable after a failed one.
    for (const bool legible : {false, true})
    {
        ThrowingSink own(legible, true);
        // The sink's parse exception arrives with its own code and message, not wrapped in
        // another.
        const auto passed = Thrown<VpifParseException>([&] { parser->convertToXmlStream(own); });
        ASSERT_TRUE(passed);
        EXPECT_EQ(passed->GetCode(), VpifParseException::HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS);
        EXPECT_EQ(passed->GetExceptionMesage(), L"from the sink");

        ThrowingSink other(legible, false);
        // ParseCode gives -1 when nothing is thrown, so a swallowed failure fails this check too.
        EXPECT_EQ(ParseCode([&] { parser->convertToXmlStream(other); }),
                  VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    }
}

// Writes a tree with markup and text beyond ASCII to the first file through the parser, and to the second through a
// sink; then an element-only tree in the legible form to the third. The script reads them back with ElementTree.
CHILD_ROUTINE(SaveMarkedUpTree)
{
    const ComThread com;
    const ForgivingSaxReader reader;
    const auto parser = ParsedText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root/>");
    const auto document = parser->getDocument();
    const auto root = document->getDocumentElement();
    const auto item = document->createElement(L"item");
    item->setAttribute(L"markup", L"<a href=\"x\">&amp; 'quoted'</a>");
    // The characters take two, three and four bytes in UTF-8. The last one lies beyond U+FFFF and
    // is a surrogate pair in a Windows wide string.
    item->setAttribute(L"text", L"Gr\u00FC\u00DFe \u2013 \u6771\u4EAC \U0001F600");
    item->appendTextChild(*document->createTextNode(L"1 < 2 && 3 > 2 \u00E9\u00E8 \u20AC"));
    root->appendElementChild(*item);
    const auto empty = document->createElement(L"empty");
    root->appendElementChild(*empty);

    // A failed save ends the routine here, before the other two files are written.
    ASSERT_TRUE(parser->SaveXmlToFile(arguments[0]));
    ByteBuffer sunk;
    XmlOutputByteBufferCallback sink(sunk);
    // The same tree goes out a second time, now through the sink, so the two ways of writing can
    // be compared.
    parser->convertToXmlStream(sink);
    WriteBytes(arguments[1], sunk);

    const auto elements = ParsedText("<root/>");
    const auto elementDocument = elements->getDocument();
    const auto nested = elementDocument->createElement(L"item");
    nested->setAttribute(L"markup", L"<&>\"'");
    nested->setAttribute(L"text", L"\u00FC\u6771\U0001F600");
    // Later children must go to the returned element, as with placed here, to end up below the
    // item in the tree.
    const auto placed = elementDocument->getDocumentElement()->appendElementChild(*nested);
    placed->appendElementChild(*elementDocument->createElement(L"leaf"));
    ByteBuffer legible;
    XmlOutputByteBufferCallback legibleSink(legible);
    // Legibility is off unless it is switched on, and it must be set before the conversion.
    legibleSink.SetXmlStreamLegibility(true);
    elements->convertToXmlStream(legibleSink);
    WriteBytes(arguments[2], legible);
}

} // namespace
