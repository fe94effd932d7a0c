#include "Bench.h"
#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "utilities/xmlparser/MicrosoftXmlParser.h"

#include <msxml2.h>
#include <string>

namespace
{

constexpr CLSID kclsidDomDocument30 = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
constexpr IID kiidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

const CVString kcsModel = L"Vorla C5500 PS";
const CVString kcsQueue = L"Floor2-East";

// Features of four entries each, of which the queue pattern applies.
ByteBuffer PolicyOf(int features)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CommonConfiguration>";
    for (int feature = 0; feature < features; ++feature)
    {
        const std::string number = std::to_string(feature);
        text += "<Feature Name=\"Feature" + number + "\">" +
                "<Model Name=\"*\"><Setting Name=\"ModelAny\"/></Model>"
                "<Model Name=\"Vorla C55*\"><Setting Name=\"Model\" Behavior=\"EnforcedSetting\"/></Model>"
                "<Queue Name=\"Floor3*\"><Setting Name=\"Elsewhere\"/></Queue>"
                "<Queue Name=\"FLOOR2-*\"><Setting Name=\"Setting" +
                number + "\"/></Queue></Feature>";
    }
    text += "</CommonConfiguration>";
    return ByteBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size()));
}

double SecondsToParse(int features)
{
    ByteBuffer policy = PolicyOf(features);
    return Seconds([&] {
        MicrosoftXmlParser parser(L"xxx", false);
        parser.parse(policy.data(), static_cast<unsigned long>(policy.size()));
        ByteBuffer reduced;
        XMLConfigFileParser(kcsModel, kcsQueue).Parse(*parser.getDocument()->getDocumentElement()->getNode(), reduced);
        Use(&reduced);
    });
}

void VisitEachNode(IXMLDOMNode* node, long& visited)
{
    IXMLDOMNode* child = nullptr;
    node->get_firstChild(&child);
    while (child)
    {
        ++visited;
        BSTR name = nullptr;
        child->get_nodeName(&name);
        ::SysFreeString(name);
        IXMLDOMNamedNodeMap* attributes = nullptr;
        if (child->get_attributes(&attributes) == S_OK && attributes)
        {
            long count = 0;
            attributes->get_length(&count);
            visited += count;
            attributes->Release();
        }
        VisitEachNode(child, visited);
        IXMLDOMNode* next = nullptr;
        child->get_nextSibling(&next);
        child->Release();
        child = next;
    }
}

// Loading the document into the service's own DOM and visiting every node, as anyone would who called it directly.
double SecondsToLoadAndVisit(int features)
{
    const ByteBuffer policy = PolicyOf(features);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double seconds = Seconds([&] {
        IXMLDOMDocument* document = nullptr;
        ::CoCreateInstance(kclsidDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kiidXmlDomDocument,
                           reinterpret_cast<void**>(&document));
        HGLOBAL block = ::GlobalAlloc(GMEM_FIXED, policy.size());
        std::copy(policy.begin(), policy.end(), static_cast<unsigned char*>(block));
        IStream* stream = nullptr;
        ::CreateStreamOnHGlobal(block, TRUE, &stream);
        document->put_async(VARIANT_FALSE);
        VARIANT source;
        V_VT(&source) = VT_UNKNOWN;
        V_UNKNOWN(&source) = stream;
        VARIANT_BOOL success = VARIANT_FALSE;
        document->load(source, &success);
        long visited = 0;
        VisitEachNode(document, visited);
        Use(&visited);
        stream->Release();
        document->Release();
    });
    ::CoUninitialize();
    return seconds;
}

constexpr int knFeatures = 1000;

const Row koScaling("Parsing a policy: 10,000 features, times 1,000", AtMost(15),
                    [] { return TenfoldCost(knFeatures, SecondsToParse); });

const Row koService("Parsing a policy of 10,000 features, times loading it and visiting its nodes", AtMost(5),
                    [] { return SecondsToParse(10 * knFeatures) / SecondsToLoadAndVisit(10 * knFeatures); });

} // namespace
