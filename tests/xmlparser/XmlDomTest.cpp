/*
 * Exercises the DOM node, element and attribute map classes on small documents parsed from memory.
 * Each test takes the root from the parser, reads or rearranges the tree, and checks names,
 * counts, text or the tree's printed shape. A search that finds nothing is expected to return an
 * object whose isValid is false, not a null pointer, which lets the tests chain calls. The parser
 * is declared first in each test, so it is destroyed after the objects taken from it.
 */
#include "XmlTestDocuments.h"

#include <comdef.h>

namespace
{

// A node of another implementation, which the service's nodes must not take.
class ForeignNode : public XmlDomNode
{
public:
    unsigned int getChildNodeCount() override { return 0; }
    CVString getNodeName() override { return L"foreign"; }
    CVString getNodeValue() override { return {}; }
    void setNodeValue(const CVString&) override {}
    std::unique_ptr<XmlDomNode> getFirstChild() override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> getNextSibling() override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() override { return nullptr; }
    // It claims to be a valid element, so a refusal must rest on its type and not on a check for
    // empty nodes.
    bool isElementNode() override { return true; }
    bool isValid() override { return true; }
    CVString getDisplayText() override { return {}; }
    bool isTextNode() override { return false; }
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode&) override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode&) override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> cloneNode(bool) override { return createEmptyNode(); }
    std::unique_ptr<XmlDomNode> createEmptyNode() override { return std::make_unique<MicrosoftDomNode>(); }
};

// The names of the node's children, with the names of their children in brackets.
CVString Shape(XmlDomNode& node)
{
    // For <r><a/><b>t</b></r> the result for r is "a b(#t)": the node's own name is left out, and
    // a child that is not an element shows its value after a #.
    CVString shape;
    // The end of the list is an invalid node, not null, so isValid ends the loop.
    for (auto child = node.getFirstChild(); child->isValid(); child = child->getNextSibling())
    {
        shape += child->isElementNode() ? child->getNodeName() : L"#" + child->getNodeValue();
        if (child->getChildNodeCount() > 0)
            shape += L"(" + Shape(*child) + L")";
        shape += L" ";
    }
    // Each level leaves a blank after its last child. Trimming at every level also keeps that
    // blank from standing before a closing bracket.
    shape.TrimRight();
    return shape;
}

TEST(XmlDomNode, FindsChildElementsByTheirWholeName)
{
    const auto parser = ParsedText("<r><!--c--><Item/><item id=\"1\"/>text<item id=\"2\"/></r>");
    const auto root = RootOf(*parser);
    CVString id;
    // The first match in document order wins, and Item is passed over because case counts.
    EXPECT_TRUE(root->FindNamedChildElementNode(L"item")->GetAttribute(L"id", id));
    EXPECT_EQ(id, L"1");
    // These differ by case, a leading or trailing blank, or a missing letter; the last is the DOM
    // name of the comment, which is no element.
    for (const wchar_t* absent : {L"ITEM", L" item", L"item ", L"ite", L"#comment"})
        EXPECT_FALSE(root->FindNamedChildElementNode(absent)->isValid()) << absent;
    EXPECT_EQ(root->GetNumberOfElementNodes(L"item"), 2u);
    // A null name counts every child element: Item and two of item. The comment and the text are
    // left out.
    EXPECT_EQ(root->GetNumberOfElementNodes(nullptr), 3u);
}

TEST(XmlDomNode, SearchesAndCountsBelowTheChildren)
{
    // The search does not look below a matching element; the count does.
    const auto parser = ParsedText("<r><A id=\"1\"><A id=\"inner\"/></A><x><y><A id=\"2\"/></y></x><A id=\"3\"/></r>");
    const auto root = RootOf(*parser);
    // Occurrences count from zero in document order. The inner A lies below a match and takes no
    // number, so occurrence 1 is the one under y and occurrence 3 does not exist.
    const struct
    {
        int occurrence;
        const wchar_t* id;
    } kaCases[] = {{0, L"1"}, {1, L"2"}, {2, L"3"}, {3, nullptr}};
    for (const auto& each : kaCases)
    {
        const auto found = root->FindNamedChildElementNodeRecursive(L"A", each.occurrence);
        CVString id;
        EXPECT_EQ(found->isValid(), each.id != nullptr) << each.occurrence;
        if (each.id)
        {
            EXPECT_TRUE(found->GetAttribute(L"id", id) && id == each.id) << each.occurrence;
        }
    }
    // The count includes the inner A, giving 4. With x and y added, the null name gives 6; the
    // root itself is not counted.
    EXPECT_EQ(root->GetNumberOfElementNodesRecursive(L"A"), 4u);
    EXPECT_EQ(root->GetNumberOfElementNodesRecursive(nullptr), 6u);
}

TEST(XmlDomNode, WalksADocumentFarDeeperThanAStackWouldAllow)
{
    constexpr int knDepth = 30000;
    const auto parser = ParsedText("<r/>");
    const auto document = parser->getDocument();
    std::unique_ptr<XmlDomElement> bottom = document->getDocumentElement();
    for (int level = 0; level < knDepth; ++level)
    {
        auto child = document->createElement(level == knDepth - 1 ? L"bottom" : L"level");
        // The returned element becomes the next parent, so each pass goes one level deeper. The
        // last pass, level 29999, adds the only element named bottom.
        bottom = bottom->appendElementChild(*child);
    }
    const auto root = RootOf(*parser);
    // One element per level without the root gives exactly knDepth. A walk that recursed once per
    // level would risk running out of stack here.
    EXPECT_EQ(root->GetNumberOfElementNodesRecursive(nullptr), static_cast<unsigned int>(knDepth));
    EXPECT_TRUE(root->FindNamedChildElementNodeRecursive(L"bottom", 0)->isValid());
}

TEST(XmlDomNode, ReadsAndWritesTextAndNumbers)
{
    const auto parser = ParsedText("<r><n><!--c--> -42x</n><c><![CDATA[7]]></c><e/></r>");
    const auto root = RootOf(*parser);
    const auto number = root->FindNamedChildElementNode(L"n");
    // The comment before the text is skipped, then the leading blank, and reading stops at the x:
    // " -42x" gives -42.
    EXPECT_EQ(number->GetLongValue(), -42);
    long value = 123456;
    EXPECT_TRUE(number->SetLongValue(value));
    EXPECT_EQ(number->GetTextValue(), L"123456");

    // A CDATA section does not count as text here, so the 7 is not returned.
    EXPECT_EQ(root->FindNamedChildElementNode(L"c")->GetTextValue(), L"");
    const auto empty = root->FindNamedChildElementNode(L"e");
    // Setting text needs a text node that is already there. An empty element returns false and
    // gains no child, and its number reads as 0.
    EXPECT_FALSE(empty->SetTextValue(L"x"));
    EXPECT_EQ(empty->getChildNodeCount(), 0u);
    EXPECT_EQ(empty->GetLongValue(), 0);
}

TEST(XmlDomNode, ReadsAttributesThroughTheMap)
{
    const auto parser = ParsedText("<r b=\"2\" a=\"&lt;1&gt;\">text</r>");
    const auto root = RootOf(*parser);
    const auto map = root->getAttributes();
    EXPECT_EQ(map->getLength(), 2u);
    EXPECT_TRUE(map->hasItems());
    // Values come back with their entities resolved.
    EXPECT_EQ(map->getNamedItemValue(L"a"), L"<1>");
    EXPECT_EQ(map->getNamedItemValue(L"  "), L"");
    EXPECT_EQ(map->getNamedItemValue(L"missing"), L"");
    EXPECT_FALSE(map->getNamedItem(L"missing")->isValid());
    // The cast gives the largest unsigned value, and 2 is the first index past the end; both yield
    // an empty name instead of an exception.
    EXPECT_EQ(map->getItemName(static_cast<unsigned int>(-1)), L"");
    EXPECT_EQ(map->getItemName(2), L"");
    CVString name;
    CVString value;
    EXPECT_TRUE(map->getItemNameAndValue(0, name, value));
    // The index follows the order in the source, so b is 0 and a is 1.
    EXPECT_EQ(name + L"=" + value, L"b=2");
    EXPECT_EQ(map->getItemValue(1), L"<1>");
    EXPECT_FALSE(map->getItemNameAndValue(5, name, value));

    // A text has no attributes: its empty map answers the harmless questions and throws on a lookup.
    const auto text = root->getFirstChild();
    ASSERT_TRUE(text->isTextNode());
    const auto none = text->getAttributes();
    EXPECT_EQ(none->getLength(), 0u);
    EXPECT_FALSE(none->hasItems());
    EXPECT_EQ(none->getNamedItemValue(L"a"), L"");
    CVString kept = L"kept";
    // The output argument starts with a known value to show that the failed lookup leaves it
    // alone.
    const auto thrown = Thrown<_com_error>([&] { text->GetAttribute(L"a", kept); });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->Error(), E_POINTER);
    EXPECT_EQ(kept, L"kept");
}

TEST(XmlDomNode, EmptyObjectsAnswerAndThrowAsPromised)
{
    // A default-made node has no DOM node behind it. Validity and display text can still be asked
    // for, while reading the name throws E_POINTER.
    MicrosoftDomNode empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.getDisplayText(), L"");
    const auto thrown = Thrown<_com_error>([&] { empty.getNodeName(); });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->Error(), E_POINTER);
    MicrosoftDomElement emptyElement;
    EXPECT_FALSE(emptyElement.isValid());
    EXPECT_FALSE(emptyElement.getNode()->isValid());
    // The temporaries of this chain die in reverse order at the end of the statement, so the
    // parser still goes last.
    EXPECT_FALSE(ParsedText("<r/>")->getDocument()->getDocumentElement()->getNode()->getNextSibling()->isValid());
}

TEST(XmlDomNode, BuildsAndRearrangesTrees)
{
    const auto parser = ParsedText("<r><a/><b>t</b></r>");
    const auto document = parser->getDocument();
    const auto root = RootOf(*parser);

    ForeignNode foreign;
    EXPECT_FALSE(root->appendChild(foreign)->isValid());
    EXPECT_FALSE(root->removeChild(foreign)->isValid());
    // This call returns nothing, so only the unchanged shape below shows that the foreign node,
    // and then the empty one, was ignored.
    root->insertNodeBetweenThisAndItsChildren(foreign);
    MicrosoftDomNode empty;
    root->insertNodeBetweenThisAndItsChildren(empty);
    EXPECT_EQ(Shape(*root), L"a b(#t)");

    const auto wrapper = document->createElement(L"w");
    const auto wrapperNode = wrapper->getNode();
    // The new node takes over all children of the root and becomes its only child.
    root->insertNodeBetweenThisAndItsChildren(*wrapperNode);
    EXPECT_EQ(Shape(*root), L"w(a b(#t))");

    // A parent that is already a child keeps its place at the front of its new children.
    const auto b = wrapperNode->FindNamedChildElementNode(L"b");
    // Here b has the text t and its sibling a moves in behind it, so a b(#t) becomes b(#t a).
    wrapperNode->insertNodeBetweenThisAndItsChildren(*b);
    EXPECT_EQ(Shape(*root), L"w(b(#t a))");

    const auto leaf = wrapperNode->FindNamedChildElementNodeRecursive(L"a", 0);
    const auto lone = document->createElement(L"lone")->getNode();
    // With no children to move, the call amounts to a plain append.
    leaf->insertNodeBetweenThisAndItsChildren(*lone);
    EXPECT_EQ(Shape(*root), L"w(b(#t a(lone)))");

    const auto clone = wrapperNode->cloneNode(true);
    // Shape omits the node's own name, so the copy of w shows only what lies below it.
    EXPECT_EQ(Shape(*clone), L"b(#t a(lone))");
    EXPECT_EQ(wrapperNode->cloneNode(false)->getChildNodeCount(), 0u);
    // The removed node is returned and remains usable outside the tree.
    const auto removed = root->removeChild(*wrapperNode);
    EXPECT_EQ(removed->getNodeName(), L"w");
    EXPECT_EQ(root->getChildNodeCount(), 0u);

    const auto element = document->createElement(L"e");
    // Markup characters go in unescaped and are read back the same; escaping matters only in
    // serialised text.
    element->setAttribute(L"k", L"v & w");
    element->appendTextChild(*document->createTextNode(L"x < y"));
    const auto appended = document->getDocumentElement()->appendElementChild(*element);
    CVString value;
    EXPECT_TRUE(appended->getNode()->GetAttribute(L"k", value));
    EXPECT_EQ(value, L"v & w");
    // Both root and the document element refer to the same node, so the append made through one is
    // visible through the other. The root was emptied above, so e stands alone.
    EXPECT_EQ(Shape(*root), L"e(#x < y)");
}

} // namespace
