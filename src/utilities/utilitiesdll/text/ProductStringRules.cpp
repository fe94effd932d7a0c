// The order in which the rules of the product texts are asked.

#include "utilities/utilitiesdll/text/internal/ProductStringTables.h"
#include "utilities/utilitiesdll/text/ProductStringLoader.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <optional>

namespace
{

using namespace productstrings;
using Facts = ProductStringLoader::ProductFacts;
using Rules = std::span<const TextRule>;

// What every rule looks at, read once for a call.
struct Product
{
    tagValueEnum family;
    CVString id;
    const ProductLists& lists;

    bool IsIn(ProductListId list) const { return lists.Holds(list, id); }
};

bool IsOfFamily(const TextRule& rule, tagValueEnum family)
{
    return rule.families[0] == 0 || std::ranges::count(rule.families, family) != 0;
}

// The text id of the first row that decides; nothing when none does.
std::optional<unsigned int> Decide(Rules rules, std::int32_t number, const Product& product)
{
    for (const TextRule& rule : rules)
    {
        if (rule.number != number || !IsOfFamily(rule, product.family))
            continue;
        if (product.IsIn(rule.first.list))
            return rule.first.textId;
        if (product.IsIn(rule.second.list))
            return rule.second.textId;
        if (rule.textId != kuOnlyListed)
            return rule.textId;
    }
    return std::nullopt;
}

bool IsOfTheGroup(const Product& product, const Facts& facts)
{
    return product.IsIn(kGroupMembers) || (facts.BdsSupport().IsBlank() && !product.IsIn(kGroupExclusions));
}

// The first that applies decides.
Rules PlatformRules(const Product& product, const Facts& facts)
{
    if (product.family == kFamilyY && facts.PlatformVersion() <= kdLastEarlyPlatformY)
        return kaoEarlyFamilyYRules;
    if (product.family == kFamilyE)
        return kaoFamilyERules;
    if (product.IsIn(kEarlyProductA))
        return kaoEarlyProductARules;
    if (product.IsIn(kEarlyProductB))
        return kaoEarlyProductBRules;
    if (product.family == kFamilyG && !facts.IsVcptSupported())
        return kaoFamilyGWithoutVcptRules;
    if (product.family == kFamilyD && !facts.IsVcptSupported())
        return kaoFamilyDWithoutVcptRules;
    return {};
}

std::optional<unsigned int> TextIdOfProductRules(tagValueEnum value, const Product& product, const Facts& facts)
{
    const Rules firstRules = product.family == kFamilyM     ? Rules(kaoFamilyMRules)
                             : IsOfTheGroup(product, facts) ? Rules(kaoGroupRules)
                                                            : Rules(kaoOutsideGroupRules);
    if (const auto text = Decide(firstRules, value, product))
        return text;
    if (const auto text = Decide(kaoModelRules, value, product))
        return text;
    if (const auto text = Decide(PlatformRules(product, facts), value, product))
        return text;
    if (const auto text = Decide(kaoTrayListRules, value, product))
        return text;
    return Decide(kaoFamilyRules, value, product);
}

const FeederValues* FeederValuesOf(tagValueEnum value)
{
    for (const FeederValues& feeders : kaoFeederValues)
    {
        if (value >= feeders.first && value < feeders.first + static_cast<int>(feeders.feeders * kuTraysPerFeeder))
            return &feeders;
    }
    return nullptr;
}

CVString Text(std::optional<unsigned int> id)
{
    return id && *id != kuLeftToMaker ? TextResourceLoader::LoadStringW(*id) : CVString();
}

} // namespace

CVString ProductStringLoader::StringForFeature(DataModelIds::tagFeatureEnum feature, const ProductFacts& facts,
                                               const ProductLists& lists)
{
    return Text(Decide(kaoFeatureRules, feature, {DataModelIds::VE_NO_VALUE, facts.ProductUniqueId(), lists}));
}

CVString ProductStringLoader::StringForValue(DataModelIds::tagValueEnum value, const ProductFacts& facts,
                                             const ProductLists& lists)
{
    const Product product{facts.ControllerFamily(), facts.ProductUniqueId(), lists};
    if (const auto text = TextIdOfProductRules(value, product, facts))
        return Text(text);
    if (const FeederValues* feeders = FeederValuesOf(value))
    {
        const unsigned int index = value - feeders->first;
        return GetFeederTrayString(feeders->firstFeeder + index / kuTraysPerFeeder, index % kuTraysPerFeeder + 1);
    }
    if (value >= knFirstValueWithoutText && value <= knLastValueWithoutText)
        return {};
    return Text(Decide(kaoGeneralRules, value, product));
}
