#include "Bench.h"
#include "environment/print/PrintDriver.h"
#include "support/TestPrinter.h"

namespace
{

const Row koSecondQuery("A second capability query on one object, times the first", AtMost(1.0 / 20), [] {
    // Every group has an answer: one that found nothing is worked out anew.
    const TestPrinter installed({.driver = {.driverFile = L"unidrv.dll"}});
    installed.SetText(L"vPDL", L"PCLXL");
    installed.SetText(L"vColor", L"color");
    installed.SetText(L"vInbox", L"no");
    const HANDLE printer = installed.Handle();
    // What the process remembers of the driver is there for both.
    PrintDriver answered;
    answered.GetCapabilities(printer);

    const double first = Seconds([&] {
        const unsigned long long capabilities = PrintDriver().GetCapabilities(printer);
        Use(&capabilities);
    });
    const double second = Seconds([&] {
        const unsigned long long capabilities = answered.GetCapabilities(printer);
        Use(&capabilities);
    });
    return second / first;
});

} // namespace
