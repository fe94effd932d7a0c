#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>

namespace
{

bool DriverListsThisLibrary(HANDLE printer)
try
{
    CVString library = VorlaUtilities::getFileNameFromFullPath(VorlaUtilities::getModuleName());
    library.MakeLower();
    return std::ranges::any_of(PrintDriver().GetDriverDependentFiles(printer),
                               [&](const CVString& file) { return file.Find(library) >= 0; });
}
catch (const VorlaException&)
{
    ReportCurrentException(L"Printer::TestPrinterHandle", false,
                           L"Printer::TestPrinterHandle() caught an exception and will return false. Another assertion "
                           L"will probaly follow.  Please save screen shots of both.");
    return false;
}

CVString DescribeHandle(HANDLE handle)
try
{
    Printer printer(handle);
    CVString name;
    printer.GetPrinterName(name);
    const CVString driver = PrintDriver().GetDriverName(handle);
    const CVString product = printer.GetPrinterProductUniqueIdFromIniFile();
    return CVString::FormatString(
        L"Details: The handle reports the printer name=%s, driver name=%s, product UID from PrinterDriverData=%s",
        name.GetLpcwstr(), driver.GetLpcwstr(), product.IsEmpty() ? L"(not found)" : product.GetLpcwstr());
}
catch (const VorlaException& exception)
{
    return L"Details: Details not available - an exception occured while gathering them: " +
           exception.GetExceptionMesage();
}

} // namespace

bool Printer::TestPrinterHandle(HANDLE printer, CVString& details)
{
    if (!IsValidHandle(printer))
        return false;
    if (DriverListsThisLibrary(printer))
        return true;
    details = DescribeHandle(printer);
    return false;
}
