#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/xmlparser/XmlDom.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace
{

constexpr wchar_t kszFeature[] = L"Feature";
constexpr wchar_t kszSetting[] = L"Setting";
constexpr wchar_t kszName[] = L"Name";
constexpr wchar_t kszBehavior[] = L"Behavior";
constexpr wchar_t kszDefaultBehavior[] = L"Default";
constexpr wchar_t kszAnyPrinter[] = L"*";
constexpr wchar_t kWildcard = L'*';

// The candidates of one feature, in the order in which they win.
enum Slot
{
    kQueuePattern,
    kQueueAny,
    kModelPattern,
    kModelAny,
    kSlotCount
};

struct Candidate
{
    CVString setting;
    CVString behavior;
};

[[noreturn]] void Fail(const RaiseSite& site)
{
    Raise<ExceptionXMLConfigurationFileParseFailed>(site);
}

// The attribute's value; nothing when it is absent.
std::optional<CVString> AttributeOf(XmlDomNode& node, const wchar_t* name)
{
    const std::unique_ptr<XmlDomNode> item = node.getAttributes()->getNamedItem(name);
    return item->isValid() ? std::optional(item->getNodeValue()) : std::nullopt;
}

// The value of a "Name" that must be there.
CVString RequiredName(XmlDomNode& node, const RaiseSite& site)
{
    std::optional<CVString> name = AttributeOf(node, kszName);
    if (!name)
        Fail(site);
    return *name;
}

// Calls the action with each child of the node that has the name "Feature" and a "Name", and fails at any other.
template <class Action>
void ForEachFeature(XmlDomNode& root, const RaiseSite& site, Action&& action)
{
    for (auto child = root.getFirstChild(); child->isValid(); child = child->getNextSibling())
    {
        if (child->getNodeName() != kszFeature)
            Fail(site);
        action(*child, RequiredName(*child, site));
    }
}

} // namespace

XMLConfigFileParser::XMLConfigFileParser(const CVString& modelName, const CVString& queueName)
    : m_csModelName(modelName), m_csQueueName(queueName)
{
}

void XMLConfigFileParser::Parse(XmlDomNode& root, ByteBuffer& output)
{
    ForEachFeature(root, L"XMLConfigFileParser::Parse",
                   [&](XmlDomNode& feature, const CVString& name) { ParseFeatureData(feature, name); });
    WriteOutput(output);
}

void XMLConfigFileParser::ParseFeatureData(XmlDomNode& feature, const CVString& featureName)
{
    static constexpr wchar_t kszFunction[] = L"XMLConfigFileParser::ParseFeatureData";
    const struct
    {
        const wchar_t* element;
        const CVString& printerName;
        Slot pattern;
        Slot any;
    } kinds[] = {{L"Queue", m_csQueueName, kQueuePattern, kQueueAny},
                 {L"Model", m_csModelName, kModelPattern, kModelAny}};

    std::array<Candidate, kSlotCount> slots;
    for (auto entry = feature.getFirstChild(); entry->isValid(); entry = entry->getNextSibling())
    {
        const CVString element = entry->getNodeName();
        const auto kind = std::ranges::find_if(kinds, [&](const auto& each) { return element == each.element; });
        if (kind == std::end(kinds))
            Fail(kszFunction);
        const CVString pattern = RequiredName(*entry, kszFunction);
        const bool any = pattern == kszAnyPrinter;
        if (!any && !Match(kind->printerName, pattern, true))
            continue;
        Candidate& slot = slots[any ? kind->any : kind->pattern];
        // The first entry of a kind wins; an entry offered to a taken slot is not looked at further.
        if (slot.setting.IsBlank())
            ExtractSettingAndBehavior(*entry, slot.setting, slot.behavior);
    }

    const auto chosen = std::ranges::find_if(slots, [](const Candidate& slot) { return !slot.setting.IsEmpty(); });
    if (chosen != slots.end())
        m_vChosen.push_back({featureName, chosen->setting, chosen->behavior});
}

void XMLConfigFileParser::ExtractSettingAndBehavior(XmlDomNode& entry, CVString& setting, CVString& behavior)
{
    static constexpr wchar_t kszFunction[] = L"XMLConfigFileParser::ExtractSettingAndBehavior";
    const std::unique_ptr<XmlDomNode> child = entry.getFirstChild();
    if (!child->isValid() || child->getNodeName() != kszSetting)
        Fail(kszFunction);
    setting = RequiredName(*child, kszFunction);
    behavior = AttributeOf(*child, kszBehavior).value_or(kszDefaultBehavior);
}

bool XMLConfigFileParser::Match(const CVString& value, const CVString& pattern, bool ignoreCase) const
{
    CVString text = value;
    CVString wanted = pattern;
    if (ignoreCase)
    {
        text.MakeUpper();
        wanted.MakeUpper();
    }
    if (wanted.Find(kWildcard) < 0)
        return text == wanted;

    const std::vector<CVString> pieces = wanted.Tokenize(kWildcard);
    const CVString& first = pieces.front();
    const CVString& last = pieces.back();
    if (text.Left(first.GetLength()) != first)
        return false;
    if (!last.IsEmpty() && (text.GetLength() < last.GetLength() || text.Right(last.GetLength()) != last))
        return false;
    int position = 0;
    for (const CVString& piece : pieces)
    {
        if (piece.IsEmpty())
            continue;
        const int found = text.Find(piece, position);
        if (found < 0)
            return false;
        position = found + piece.GetLength();
    }
    return true;
}

void XMLConfigFileParser::ParseCachedData(XmlDomNode& root, std::vector<ConfigDataStruct>& records,
                                          bool keepEmptySettings)
{
    ForEachFeature(root, L"XMLConfigFileParser::ParseCachedData", [&](XmlDomNode& feature, const CVString& name) {
        ConfigDataStruct record{name};
        ExtractSettingAndBehavior(feature, record.m_csSetting, record.m_csBehavior);
        if (keepEmptySettings || !record.m_csSetting.IsEmpty())
            records.push_back(record);
    });
}
