// A printer's entry in the directory.

#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"
#include "environment/security/User.h"
#include "environment/system/DriverLoadedContext.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

namespace
{

bool MayPublish()
{
    try
    {
        return DriverLoadedContext().IsSpoolerContext() || User().IsThreadRunningAsAdmin();
    }
    catch (const ExceptionUserFailure&)
    {
        return false;
    }
}

} // namespace

bool Printer::RepublishInformation(HANDLE printer)
{
    if (!IsValidHandle(printer) || !MayPublish())
        return false;

    // Writing the settings back makes the spooler refresh the data from which it publishes.
    auto* const settings = ReadInfo<PRINTER_INFO_5W>(printer);
    if (!settings || !WriteInfo(printer, *settings))
        return false;

    auto* const entry = ReadInfo<PRINTER_INFO_7W>(printer);
    if (!entry)
        return false;
    if (!(entry->dwAction & DSPRINT_PUBLISH))
        return true;
    *entry = {.pszObjectGUID = nullptr, .dwAction = DSPRINT_UPDATE};
    return WriteInfo(printer, *entry);
}

bool Printer::RepublishInformation(const wchar_t* name)
{
    return MayPublish() &&
           OnNamedPrinter(name, PrinterAccess::All, [&](HANDLE printer) { return RepublishInformation(printer); });
}

bool Printer::RepublishInformation()
{
    return RepublishInformation(m_hPrinter);
}
