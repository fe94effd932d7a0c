#include "utilities/utilitiesdll/win32/Compiler.h"

#include "utilities/utilitiesdll/win32/Unique.h"

#include <cstdlib>
#include <cxxabi.h>

extern "C"
{
    int q4GuardedCall(void (*function)(void*), void* argument);
    extern char q4GuardedCallResume[];

    // Sees only exceptions that pass through q4GuardedCall's frame; a memory fault resumes there with the result 0.
    EXCEPTION_DISPOSITION q4GuardedCallHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*,
                                               DISPATCHER_CONTEXT* dispatcher)
    {
        if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR)
        {
            CONTEXT scratch{};
            ::RtlUnwindEx(frame, q4GuardedCallResume, record, nullptr, &scratch, dispatcher->HistoryTable);
        }
        return ExceptionContinueSearch;
    }
}

// The compiler has no __try, so the frame that names the handler is written by hand.
asm(R"(
    .text
    .globl q4GuardedCall
    .globl q4GuardedCallResume
    .seh_proc q4GuardedCall
q4GuardedCall:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_handler q4GuardedCallHandler, @except
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    movl $1, %eax
q4GuardedCallResume:
    nop
    addq $40, %rsp
    ret
    .seh_endproc
)");

namespace win32
{

CVString ReadableTypeName(const std::type_info& type)
{
    const Unique<char*, std::free> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr));
    return name ? name.Get() : type.name();
}

bool CallSurvivingFault(void (*function)(void*), void* argument)
{
    return q4GuardedCall(function, argument) != 0;
}

} // namespace win32
