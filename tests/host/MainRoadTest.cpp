#include "environment/print/DeviceSettingsManager.h"
#include "environment/print/Printer.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "support/TestPrinter.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/storage/DataCache.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <array>
#include <memory>
#include <thread>

namespace
{

constexpr int knThreads = 8;
constexpr int knTurns = 25;
constexpr long klFeature = 860;
constexpr wchar_t kszKey[] = L"PrinterDriverData";

// What one thread found wrong, or nothing.
using Findings = std::vector<CVString>;

void Check(Findings& findings, bool condition, const CVString& what)
{
    if (!condition)
        findings.push_back(what);
}

AttributeBytesRawList ListWith(long number)
{
    AttributeBytesRawList list;
    list.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(klFeature), AttributeBytesIntegerValue(number, true)));
    return list;
}

DWORD ReadNumber(HANDLE printer, const CVString& name)
{
    DWORD number = 0;
    DWORD type = 0;
    DWORD needed = 0;
    Printer::GetPrinterDataExMandatoryWrapper(printer, kszKey, name, &type, reinterpret_cast<BYTE*>(&number),
                                              sizeof(number), &needed);
    return number;
}

// One turn of the main road. The shared printer holds every thread's printer data, cached and low-rights values under
// names of the thread's own; a printer's device settings are one whole, so each thread has a printer for them.
void TakeTheRoad(Findings& findings, const CVString& shared, const CVString& own, const CVString& name, long number)
{
    Printer printer(shared, true);
    const HANDLE handle = printer.GetPrinterHandle();
    const DWORD written = static_cast<DWORD>(number);
    Check(findings,
          Printer::SetPrinterDataExMandatoryWrapper(handle, kszKey, name, REG_DWORD,
                                                    reinterpret_cast<const BYTE*>(&written),
                                                    sizeof(written)) == ERROR_SUCCESS,
          L"writing printer data");
    Check(findings, ReadNumber(handle, name) == written, L"reading printer data");

    Printer ownPrinter(own, true);
    DeviceSettingsManager(ownPrinter).SaveUpdatedDeviceSettingsFromDataModel(ListWith(number));
    Check(findings, DeviceSettingsManager(ownPrinter).GetIntegerValueFromAttributeBytes(klFeature) == number,
          L"device settings");

    DataCache cache(handle, false, 0, true);
    Check(findings, cache.SetCachedValue(name, number, false), L"storing a cached value");
    Check(findings, cache.GetCachedLongValue(name, -1, nullptr) == number, L"reading a cached value");

    LowRightsStorage storage(shared, L"Road", nullptr, nullptr, nullptr);
    Check(findings, storage.SetLongValue(name, L"number", number), L"storing a low-rights value");
    Check(findings, storage.GetLongValue(name, L"number", -1) == number, L"reading a low-rights value");

    const CVString message = CVString::FormatString(L"%s at %ld", name.GetLpcwstr(), number);
    try
    {
        const ExecutionContextLifetime context(
            std::make_unique<BasicExecutionContext>(ECIE_PRINTER_EVENT, L"", L"", 0, true, message));
        ByteBuffer().getAsLongValue();
        findings.push_back(L"raising an exception");
    }
    catch (const VorlaException& exception)
    {
        Check(findings, CVString(exception.what()).Find(message) >= 0, L"the exception's own context");
    }
}

TEST(MainRoad, EightThreadsEachReadBackWhatTheyWrote)
{
    const IsolatedCommonData common;
    const TestPrinter shared;
    std::vector<std::unique_ptr<TestPrinter>> own;
    for (int thread = 0; thread < knThreads; ++thread)
        own.push_back(std::make_unique<TestPrinter>(PrinterOptions{.sharedDriver = &shared.Driver()}));

    std::array<Findings, knThreads> findings;
    // The runtime's own latch loses a wake-up now and then on this platform; an event does not.
    const win32::UniqueHandle start(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < knThreads; ++thread)
    {
        threads.emplace_back([&, thread] {
            ::WaitForSingleObject(start.Get(), INFINITE);
            const CVString name = CVString::FormatString(L"road%d", thread);
            for (int turn = 0; turn < knTurns && findings[thread].empty(); ++turn)
                TakeTheRoad(findings[thread], shared.Name(), own[thread]->Name(), name, thread * 1000 + turn);
        });
    }
    ::SetEvent(start.Get());
    for (std::thread& thread : threads)
        thread.join();

    for (int thread = 0; thread < knThreads; ++thread)
        EXPECT_THAT(findings[thread], testing::IsEmpty()) << "thread " << thread;
}

} // namespace
