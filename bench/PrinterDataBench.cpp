#include "Bench.h"
#include "environment/print/Printer.h"
#include "support/TestPrinter.h"

namespace
{

const Row koRead("Reading a printer-data value, times one GetPrinterDataExW", AtMost(2.5), [] {
    const TestPrinter installed;
    installed.SetText(L"value", L"a text of an ordinary length");
    Printer printer(installed.Handle());
    return TimesAsLong(
        [&] {
            Use(printer.Corvalt_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                L"value"));
        },
        [&] {
            BYTE bytes[100];
            DWORD needed = 0;
            ::GetPrinterDataExW(installed.Handle(), TestPrinter::kszDriverData, L"value", nullptr, bytes, sizeof(bytes),
                                &needed);
        });
});

} // namespace
