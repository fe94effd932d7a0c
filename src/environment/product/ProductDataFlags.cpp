// The yes/no answers about the identified model.

#include "environment/print/PrintDriver.h"
#include "environment/product/ProductData.h"

#include <algorithm>

// How a flag reads its key's value.
struct ProductData::FlagRule
{
    enum Reading
    {
        FIRST_LETTER_Y, // first character, lower-cased, is 'y'
        EXACTLY,        // the value is exactly the text
        LOWER_CASED,    // the lower-cased value is the text
    };

    InfoType type;
    Reading reading;
    const wchar_t* text;
    bool whenAbsent;
};

namespace
{

constexpr wchar_t kchYes = L'y';
constexpr wchar_t kchNo = L'n';
constexpr wchar_t kszYes[] = L"YES";
constexpr wchar_t kszLowerYes[] = L"yes";
constexpr wchar_t kszColor[] = L"color";
constexpr wchar_t kszMonochrome[] = L"monochrome";
// The edition of the driver that serves every model.
constexpr wchar_t kszUniversalProductId[] = L"TAPO";

constexpr wchar_t kszFaxPrompts[] = L"fax";
constexpr wchar_t kszColorPrompts[] = L"color";
constexpr wchar_t kszVsaPrompts[] = L"VSA";
constexpr wchar_t kszVnaPrompts[] = L"VNA";
constexpr wchar_t kszCode9Prompts[] = L"CODE9";
constexpr wchar_t kszVbdsPrompts[] = L"VBDS";

// The languages that "ALLOWMEDIATYPEINTRAYS" may list, in the order in which the driver's own is picked.
struct TrayLanguage
{
    unsigned long long bit;
    const wchar_t* name;
};
constexpr TrayLanguage koTrayLanguages[] = {
    {PrintDriver::kullPdlPostScript, L"ps"}, {PrintDriver::kullPdlHpgl2, L"pcl5"}, {PrintDriver::kullPdlPclXl, L"pcl6"},
    {PrintDriver::kullPdlXps, L"xps"},       {PrintDriver::kullPdlPdf, L"pdf"},
};

// Finishing values and the flags of DetermineFinishingCapabilities that they set.
enum FinishingEffect : unsigned
{
    kF1 = 1 << 0,
    kF2 = 1 << 1,
    kF3 = 1 << 2,
    kF4 = 1 << 3,
    kF5 = 1 << 4,
    kF6 = 1 << 5,
    // f1, unless a family G model lacks the production finisher.
    kF1WithFinisher = 1 << 6,
};

struct FinishingValues
{
    int first;
    int last;
    unsigned effects;
};

constexpr FinishingValues koFinishingValues[] = {
    {6252, 6252, kF1},
    {6254, 6254, kF3 | kF2},
    {6255, 6257, kF3 | kF1WithFinisher},
    {6258, 6258, kF3 | kF2},
    {6259, 6265, kF3 | kF1WithFinisher},
    {6266, 6266, kF2},
    {6267, 6269, kF1WithFinisher},
    {6270, 6272, kF5 | kF2},
    {6273, 6274, kF4},
    {6275, 6276, kF6},
    {6281, 6284, kF6},
    {6285, 6286, kF3 | kF2},
    {6291, 6294, kF3 | kF1WithFinisher},
    {6295, 6295, kF3 | kF2},
    {6296, 6298, kF3 | kF1WithFinisher},
    {6299, 6299, kF5 | kF2},
};

unsigned FinishingEffectsOf(int value)
{
    const auto found = std::ranges::find_if(koFinishingValues, [value](const FinishingValues& range) {
        return value >= range.first && value <= range.last;
    });
    return found == std::end(koFinishingValues) ? 0 : found->effects;
}

CVString Lowered(CVString text)
{
    text.MakeLower();
    return text;
}

wchar_t FirstLetter(const CVString& value)
{
    return Lowered(value).GetAt(0);
}

} // namespace

bool ProductData::AnswerFlag(const FlagRule& rule)
{
    CVString value;
    if (!GetInfo(rule.type, value))
        return rule.whenAbsent;
    switch (rule.reading)
    {
    case FlagRule::FIRST_LETTER_Y:
        return FirstLetter(value) == kchYes;
    case FlagRule::EXACTLY:
        return value == rule.text;
    case FlagRule::LOWER_CASED:
        return Lowered(value) == rule.text;
    }
    return rule.whenAbsent;
}

bool ProductData::SupportsDeviceFonts()
{
    return AnswerFlag({IT_DEVICE_FONTS, FlagRule::FIRST_LETTER_Y, nullptr, true});
}

bool ProductData::SupportsSmartUsbPrinting()
{
    return AnswerFlag({IT_SMART_USB, FlagRule::FIRST_LETTER_Y, nullptr, true});
}

bool ProductData::IsFaxCapable()
{
    return AnswerFlag({IT_LAN_FAX, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::DoesPCLSupport4MMMargins()
{
    return AnswerFlag({IT_PCL4MM_MARGINS, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::SupportsCloudPrinting()
{
    return AnswerFlag({IT_CLOUD_PRINTING, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::SupportsDeviceAddressBook()
{
    return AnswerFlag({IT_DEVICE_ADDRESS_BOOK, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsPcl5VcptCmdReorderRequired()
{
    return AnswerFlag({IT_PCL5_VCPT_CMD_REORDER, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsHideAccountType()
{
    return AnswerFlag({IT_HIDE_ACCOUNT_TYPE, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsMediaLefOnly()
{
    return AnswerFlag({IT_LEF_ONLY_TWO_STAPLE, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsShowEnvelopeWarning()
{
    return AnswerFlag({IT_SHOW_WARNING_DIALOG, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsHideGroupAccount()
{
    return AnswerFlag({IT_HIDE_GROUP_ACCOUNT, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::UsesPartnerAPI()
{
    return AnswerFlag({IT_USES_PARTNER_API, FlagRule::FIRST_LETTER_Y, nullptr, false});
}

bool ProductData::IsSEFOnlyProduct()
{
    return AnswerFlag({IT_SEF_PRODUCT, FlagRule::EXACTLY, kszYes, false});
}

bool ProductData::GetFinisherType()
{
    return AnswerFlag({IT_SUPPORTS_PRODUCTION_FINISHER, FlagRule::EXACTLY, kszYes, false});
}

bool ProductData::IsJobTrackerTroubleshootingSupported()
{
    return AnswerFlag({IT_SUPPORTS_JOB_TRACKER_TROUBLESHOOTING, FlagRule::EXACTLY, kszYes, false});
}

bool ProductData::IsModelRequireDriverCollation()
{
    return AnswerFlag({IT_MODEL_REQ_DRV_COLLATE, FlagRule::EXACTLY, kszYes, false});
}

bool ProductData::IsDriverCollationSupported()
{
    return AnswerFlag({IT_DRIVER_COLLATION, FlagRule::LOWER_CASED, kszLowerYes, false});
}

bool ProductData::IsColorCapable()
{
    return AnswerFlag({IT_COLOR_CAPABLE, FlagRule::LOWER_CASED, kszColor, false});
}

bool ProductData::AllowColorChangeOnDoc()
{
    if (CVString color; GetInfo(IT_COLOR_CAPABLE, color) && Lowered(color) == kszMonochrome)
        return false;
    if (CVString allowed; GetInfo(IT_ALLOW_COLOR_CHANGE_ON_DOC, allowed))
        return FirstLetter(allowed) == kchYes;
    if (GetControllerFamily(true) == DataModelIds::VE_CONTROLLER_FAMILY_G)
        return true;
    return GetPrinterProductUniqueId() == kszUniversalProductId;
}

bool ProductData::IsMediaTypeInTraysAllowed()
{
    if (IsVCPTSupported())
        return true;
    CVString allowed;
    if (!GetInfo(IT_ALLOW_MEDIA_TYPE_IN_TRAYS, allowed))
        return false;
    if (const wchar_t letter = FirstLetter(allowed); letter == kchYes || letter == kchNo)
        return letter == kchYes;
    // Otherwise the value lists the languages in which media types may be chosen per tray.
    const unsigned long long pdls = PrintDriver().GetDriverCapability(HeldHandle(), PrintDriver::kullPdlMask);
    const auto own = std::ranges::find_if(koTrayLanguages,
                                          [pdls](const TrayLanguage& language) { return (pdls & language.bit) != 0; });
    return own == std::end(koTrayLanguages) || Lowered(allowed).Find(own->name) >= 0;
}

bool ProductData::DoesDriverSupportPCL5CustomHalftoning()
{
    if ((GetSupportedPDLS() & PrintDriver::kullPdlHpgl2) == 0)
        return false;
    CVString halftoning;
    if (!GetInfo(IT_CUSTOM_HALFTONING, halftoning))
        return false;
    if (const wchar_t letter = FirstLetter(halftoning); letter == kchYes || letter == kchNo)
        return letter == kchYes;
    // Otherwise the value names the colour mode for which it is offered.
    CVString color;
    const bool colorModel = GetInfo(IT_COLOR_CAPABLE, color) && Lowered(color) == kszColor;
    return Lowered(halftoning) == (colorModel ? kszColor : kszMonochrome);
}

bool ProductData::RequiresFinisherForStapling()
{
    return GetControllerFamily(true) == DataModelIds::VE_CONTROLLER_FAMILY_G && !GetFinisherType();
}

void ProductData::DetermineFinishingCapabilities(const std::vector<DataModelIds::tagValueEnum>& values, bool& f1,
                                                 bool& f2, bool& f3, bool& f4, bool& f5, bool& f6)
{
    bool* const flags[] = {&f1, &f2, &f3, &f4, &f5, &f6};
    for (const DataModelIds::tagValueEnum value : values)
    {
        unsigned effects = FinishingEffectsOf(value);
        if ((effects & kF1WithFinisher) != 0 && !RequiresFinisherForStapling())
            effects |= kF1;
        for (size_t flag = 0; flag < std::size(flags); ++flag)
        {
            if ((effects & (1u << flag)) != 0)
                *flags[flag] = true;
        }
    }
}

bool ProductData::GetTypeOfAccountingPromptsAllowed(CVString kind)
{
    CVString prompts;
    if (!GetInfo(IT_ACCOUNTING_PROMPTS, prompts) || FirstLetter(prompts) == kchNo)
        return false;
    return Lowered(prompts).Find(Lowered(kind)) >= 0;
}

bool ProductData::IsFaxAccountingPromptAllowed()
{
    return IsFaxCapable() && GetTypeOfAccountingPromptsAllowed(kszFaxPrompts);
}

bool ProductData::IsColorAccountingPromptAllowed()
{
    return IsColorCapable() && GetTypeOfAccountingPromptsAllowed(kszColorPrompts);
}

bool ProductData::IsVSACode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(kszVsaPrompts);
}

bool ProductData::IsVNACode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(kszVnaPrompts);
}

bool ProductData::IsCode9Allowed()
{
    return GetTypeOfAccountingPromptsAllowed(kszCode9Prompts);
}

bool ProductData::IsVBDSPromptingAllowed()
{
    return GetTypeOfAccountingPromptsAllowed(kszVbdsPrompts);
}

bool ProductData::IsAnyCode9Allowed()
{
    return IsVSACode9Allowed() || IsVNACode9Allowed() || IsCode9Allowed();
}
