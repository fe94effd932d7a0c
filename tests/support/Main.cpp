// The entry point of every test program.

#include "support/ChildProcess.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/IsolatedSpooler.h"
#include "support/MessageBoxes.h"
#include "support/Test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

constexpr USHORT kusLargestStack = 32;

void PrintPlace(const void* address)
{
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<const char*>(address), &module))
        ::GetModuleFileNameA(module, name, MAX_PATH);
    std::printf(
        "%s+0x%llX\n", name,
        static_cast<unsigned long long>(static_cast<const char*>(address) - reinterpret_cast<const char*>(module)));
}

LONG WINAPI EndRun(EXCEPTION_POINTERS* pointers)
{
    const void* address = pointers->ExceptionRecord->ExceptionAddress;
    std::printf("Crash %08lX at ", pointers->ExceptionRecord->ExceptionCode);
    PrintPlace(address);
    // The handler runs on the stack of the crash, below it: the callers follow the crash's own frame.
    void* frames[kusLargestStack] = {};
    void** const end = frames + ::RtlCaptureStackBackTrace(0, kusLargestStack, frames, nullptr);
    for (void** caller = std::find(frames, end, address); caller < end && ++caller < end;)
    {
        std::printf("  called from ");
        PrintPlace(*caller);
    }
    if (*CrashNote::Current())
        std::printf("Crashed on %s\n", CrashNote::Current());
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), EXIT_FAILURE);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Wine swallows a crash inside a window procedure and exits with 0, so crashes are caught before any handler.
LONG WINAPI EndRunOnCrash(EXCEPTION_POINTERS* pointers)
{
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    const bool crash = (code == EXCEPTION_ACCESS_VIOLATION && !ExpectedFault::IsActive()) ||
                       code == EXCEPTION_ILLEGAL_INSTRUCTION || code == EXCEPTION_INT_DIVIDE_BY_ZERO;
    return crash ? EndRun(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::AddVectoredExceptionHandler(TRUE, EndRunOnCrash);
    ::SetUnhandledExceptionFilter(EndRun);

    // The C runtime would read TZ by rules of its own, and disagree with the system about the zone.
    _putenv("TZ=");
    _tzset();

    testing::InitGoogleMock(&argc, argv);
    IsolatedRegistry::JoinParent();
    IsolatedSpooler::JoinParent();
    IsolatedCommonData::JoinParent();
    const MessageBoxes unexpected(MessageBoxes::knUnexpected);
    if (const auto result = ChildRoutine::RunIfAsked())
        return *result;
    return RUN_ALL_TESTS();
}
