// How far the installation of a printer's driver has come.

#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "environment/product/ProductData.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszInstallCompleted[] = L"vInstallCompleted";
constexpr wchar_t kszNotInstalled[] = L"No";
constexpr wchar_t kszInstalled[] = L"yes";

constexpr struct StateText
{
    WORD state;
    const wchar_t* text;
} kaoWrittenTexts[] = {
    {PrintDriver::kwNotInstalled, kszNotInstalled}, {PrintDriver::kwPhase1Started, L"Phase1Started"},
    {PrintDriver::kwPhase1Done, L"Phase1Done"},     {PrintDriver::kwPhase2ADone, L"Phase2ADone"},
    {PrintDriver::kwPhase2BDone, L"Phase2BDone"},   {PrintDriver::kwInstalled, kszInstalled},
};

// Lower case, tested in this order: the first that the stored text holds decides. Older installers wrote
// "phase2cdone" for a finished installation.
constexpr StateText kaoReadTexts[] = {
    {PrintDriver::kwNotInstalled, L"no"},         {PrintDriver::kwPhase1Started, L"phase1started"},
    {PrintDriver::kwPhase1Done, L"phase1done"},   {PrintDriver::kwPhase2ADone, L"phase2adone"},
    {PrintDriver::kwPhase2BDone, L"phase2bdone"}, {PrintDriver::kwInstalled, L"phase2cdone"},
    {PrintDriver::kwInstalled, L"yes"},
};

CVString TextOfState(WORD state)
{
    const StateText* written = std::ranges::find(kaoWrittenTexts, state, &StateText::state);
    return written == std::end(kaoWrittenTexts) ? kszNotInstalled : written->text;
}

WORD StateOfText(CVString text)
{
    text.MakeLower();
    const StateText* read =
        std::ranges::find_if(kaoReadTexts, [&](const StateText& each) { return text.Find(each.text) >= 0; });
    return read == std::end(kaoReadTexts) ? WORD{PrintDriver::kwNotInstalled} : read->state;
}

bool StoreAsPrinterData(HANDLE printer, const CVString& text)
{
    RevertToPrinterSelfWrapper identity;
    identity.RemoveImpersonationTokenOnlyIfInSpooler();
    const DWORD bytes = static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t));
    return Printer(printer)
        .Corvalt_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            printer, Printer::kszDriverDataKey, kszInstallCompleted, REG_SZ, static_cast<const wchar_t*>(text), bytes);
}

} // namespace

int PrintDriver::SetInstallationState(HANDLE printer, WORD state)
{
    try
    {
        const CVString text = TextOfState(state);
        const User user(L"PrinterDriver");
        Printer wrapped(printer);
        CVString name;
        wrapped.GetPrinterName(printer, name);
        const CVString keyName = VorlaUtilities::ConvertPrinterNameToRegistryKey(name, printer);
        if (!wrapped.IsRemotePrinterConnection(printer))
            return StoreAsPrinterData(printer, text) ? 1 : 0;
        user.StoreDataStringInHklmRegistry(keyName, kszInstallCompleted, false, text, true);
        return 1;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::SetInstallationState");
    }
}

bool PrintDriver::HasProductCabBeenExtracted(HANDLE printer)
{
    return CatchAndReport(L"PrintDriver::HasProductCabBeenExtracted", false,
                          [&] { return ProductData::HasProductCabBeenExtracted(printer); });
}

WORD PrintDriver::GetInstallationStateFromHandle(HANDLE printer)
{
    try
    {
        // The state stored for another machine's printer is not read back: its unpacked package tells.
        if (Printer(printer).IsRemotePrinterConnection(printer))
            return StateOfText(HasProductCabBeenExtracted(printer) ? kszInstalled : L"");
        return StateOfText(GetDeviceFeatureValueString(printer, kszInstallCompleted));
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return kwNotInstalled;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return kwNotInstalled;
    }
}
