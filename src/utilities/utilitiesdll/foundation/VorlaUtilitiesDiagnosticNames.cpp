// VorlaUtilities: the names of the system's codes, for debug output.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <span>

namespace
{

struct Name
{
    unsigned long code;
    const wchar_t* text;
};

#define Q4UTIL_NAMED(constant)                                                                                         \
    Name                                                                                                               \
    {                                                                                                                  \
        constant, L"" #constant                                                                                        \
    }

constexpr Name kaoCapabilities[] = {
    Q4UTIL_NAMED(DC_FIELDS),
    Q4UTIL_NAMED(DC_PAPERS),
    Q4UTIL_NAMED(DC_PAPERSIZE),
    Q4UTIL_NAMED(DC_MINEXTENT),
    Q4UTIL_NAMED(DC_MAXEXTENT),
    Q4UTIL_NAMED(DC_BINS),
    Q4UTIL_NAMED(DC_DUPLEX),
    Q4UTIL_NAMED(DC_VERSION),
    Q4UTIL_NAMED(DC_BINNAMES),
    Q4UTIL_NAMED(DC_ENUMRESOLUTIONS),
    Q4UTIL_NAMED(DC_FILEDEPENDENCIES),
    Q4UTIL_NAMED(DC_PAPERNAMES),
    Q4UTIL_NAMED(DC_ORIENTATION),
    Q4UTIL_NAMED(DC_COPIES),
    {DC_BINADJUST, L"DC_BINADJUST (Win9x only.)"},
    Q4UTIL_NAMED(DC_EMF_COMPLIANT),
    Q4UTIL_NAMED(DC_DATATYPE_PRODUCED),
    Q4UTIL_NAMED(DC_COLLATE),
    Q4UTIL_NAMED(DC_MANUFACTURER),
    Q4UTIL_NAMED(DC_MODEL),
    Q4UTIL_NAMED(DC_PERSONALITY),
    Q4UTIL_NAMED(DC_PRINTRATE),
    Q4UTIL_NAMED(DC_PRINTRATEUNIT),
    Q4UTIL_NAMED(DC_PRINTERMEM),
    Q4UTIL_NAMED(DC_MEDIAREADY),
    Q4UTIL_NAMED(DC_STAPLE),
    Q4UTIL_NAMED(DC_PRINTRATEPPM),
    Q4UTIL_NAMED(DC_COLORDEVICE),
    Q4UTIL_NAMED(DC_NUP),
    Q4UTIL_NAMED(DC_MEDIATYPENAMES),
    Q4UTIL_NAMED(DC_MEDIATYPES),
    // The driver's own.
    {0xFFED, L"VRL_DC_BINS_MAPPING_STATUS"},
    {0xFFF0, L"VRL_DC_BINNAMES_INTERNAL"},
    {0xFFF1, L"VRL_DC_BINS_INTERNAL"},
    {0xFFF4, L"VRL_DC_FORMSDATABASE"},
    {0xFFF5, L"VRL_DC_PAPER_DATABASE"},
    {0xFFF6, L"VRL_DC_BINNAMES_MULTI_SZ"},
    {0xFFF7, L"VRL_DC_ENUMRESOLUTIONS"},
    {0xFFF8, L"VRL_DC_MEDIAREADY_MULTI_SZ"},
    {0xFFF9, L"VRL_DC_PAPERNAMES_MULTI_SZ"},
    {0xFFFA, L"VRL_DC_COLORDEVICE"},
    {0xFFFB, L"VRL_DC_BINVALUEENUMPAIRS"},
    {0xFFFC, L"VRL_DC_BINVALUEENUMS"},
    {0xFFFD, L"VRL_DC_DEVICECOLLATE"},
    {0xFFFE, L"VRL_DC_OPTIONS"},
    {0xFFFF, L"VRL_DC_GETOPTION"},
};

constexpr Name kaoDocumentEvents[] = {
    {1, L"DOCUMENTEVENT_CREATEDCPRE"},   {2, L"DOCUMENTEVENT_CREATEDCPOST"}, {3, L"DOCUMENTEVENT_RESETDCPRE"},
    {4, L"DOCUMENTEVENT_RESETDCPOST"},   {5, L"DOCUMENTEVENT_STARTDOCPRE"},  {6, L"DOCUMENTEVENT_STARTPAGE"},
    {7, L"DOCUMENTEVENT_ENDPAGE"},       {8, L"DOCUMENTEVENT_ENDDOCPRE"},    {9, L"DOCUMENTEVENT_ABORTDOC"},
    {10, L"DOCUMENTEVENT_DELETEDC"},     {11, L"DOCUMENTEVENT_ESCAPE"},      {12, L"DOCUMENTEVENT_ENDDOCPOST"},
    {13, L"DOCUMENTEVENT_STARTDOCPOST"}, {14, L"DOCUMENTEVENT_QUERYFILTER"},
};

constexpr Name kaoXpsDocumentEvents[] = {
    {1, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE"},
    {2, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE"},
    {3, L"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE"}, // The system's spelling.
    {4, L"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST"},
    {5, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST"},
    {6, L"DOCUMENTEVENT_XPS_CANCELJOB"},
    {7, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE"},
    {8, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE"},
    {9, L"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE"},
    {10, L"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST"},
    {11, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST"},
    {12, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST"},
    {13, L"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST"},
    {14, L"DOCUMENTEVENT_QUERYFILTER"},
};

constexpr Name kaoDevmodeFields[] = {
    Q4UTIL_NAMED(DM_ORIENTATION),
    Q4UTIL_NAMED(DM_PAPERSIZE),
    Q4UTIL_NAMED(DM_PAPERLENGTH),
    Q4UTIL_NAMED(DM_PAPERWIDTH),
    Q4UTIL_NAMED(DM_SCALE),
    Q4UTIL_NAMED(DM_POSITION),
    Q4UTIL_NAMED(DM_NUP),
    Q4UTIL_NAMED(DM_DISPLAYORIENTATION),
    Q4UTIL_NAMED(DM_COPIES),
    Q4UTIL_NAMED(DM_DEFAULTSOURCE),
    Q4UTIL_NAMED(DM_PRINTQUALITY),
    Q4UTIL_NAMED(DM_COLOR),
    Q4UTIL_NAMED(DM_DUPLEX),
    Q4UTIL_NAMED(DM_YRESOLUTION),
    Q4UTIL_NAMED(DM_TTOPTION),
    Q4UTIL_NAMED(DM_COLLATE),
    Q4UTIL_NAMED(DM_FORMNAME),
    Q4UTIL_NAMED(DM_LOGPIXELS),
    Q4UTIL_NAMED(DM_BITSPERPEL),
    Q4UTIL_NAMED(DM_PELSWIDTH),
    Q4UTIL_NAMED(DM_PELSHEIGHT),
    Q4UTIL_NAMED(DM_DISPLAYFLAGS),
    Q4UTIL_NAMED(DM_DISPLAYFREQUENCY),
    Q4UTIL_NAMED(DM_ICMMETHOD),
    Q4UTIL_NAMED(DM_ICMINTENT),
    Q4UTIL_NAMED(DM_MEDIATYPE),
    Q4UTIL_NAMED(DM_DITHERTYPE),
    Q4UTIL_NAMED(DM_PANNINGWIDTH),
    Q4UTIL_NAMED(DM_PANNINGHEIGHT),
    Q4UTIL_NAMED(DM_DISPLAYFIXEDOUTPUT),
};

const wchar_t* NameOf(unsigned long code, std::span<const Name> names, const wchar_t* unknown)
{
    const auto found = std::ranges::find(names, code, &Name::code);
    return found == names.end() ? unknown : found->text;
}

} // namespace

const wchar_t* VorlaUtilities::DeviceCapabilitiesString(unsigned long index)
{
    return NameOf(index, kaoCapabilities, L"Unknown capability");
}

const wchar_t* VorlaUtilities::DocumentEventString(int event)
{
    return NameOf(event, kaoDocumentEvents, L"Unknown Document Event");
}

const wchar_t* VorlaUtilities::XpsDocumentEventString(int event)
{
    return NameOf(event, kaoXpsDocumentEvents, L"Unknown XPS Document Event");
}

CVString VorlaUtilities::DevmodeDmFieldString(const DEVMODEW* mode)
{
    constexpr int knNamesPerLine = 8;
    if (!mode)
        return L"Undefined";

    CVString text;
    int count = 0;
    for (const Name& field : kaoDevmodeFields)
    {
        if (!(mode->dmFields & field.code))
            continue;
        if (count > 0)
            text += L'|';
        text += field.text;
        if (++count % knNamesPerLine == 0)
            text += L'\n';
    }
    return text;
}

const wchar_t* VorlaUtilities::DevmodeModeString(unsigned long /*mode*/)
{
    return L"";
}

const wchar_t* VorlaUtilities::HkeyString(HKEY /*key*/)
{
    return L"";
}

CVString VorlaUtilities::GetDisplayableFileVersion(unsigned long long version)
{
    const ULARGE_INTEGER parts{.QuadPart = version};
    return formatString(L"%d.%d.%d.%d", HIWORD(parts.HighPart), LOWORD(parts.HighPart), HIWORD(parts.LowPart),
                        LOWORD(parts.LowPart));
}
