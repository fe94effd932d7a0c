#include "support/Faults.h"

#include "support/Impersonation.h"
#include "support/Test.h"

#include <atomic>
#include <bit>
#include <new>
#include <span>
#include <sstream>
#include <string>
#include <typeinfo>
#include <windows.h>
#include <winspool.h>
#include <winternl.h>

namespace
{

// One fault at a time, so the stand-ins share one plan.
struct Plan
{
    std::atomic<size_t> calls = 0;
    size_t failing = 0;
    std::atomic<bool> happened = false;
};

Plan s_oPlan;

bool FailsNow()
{
    if (++s_oPlan.calls != s_oPlan.failing)
        return false;
    s_oPlan.happened = true;
    return true;
}

// ---- Allocations

void* New(size_t size)
{
    if (FailsNow())
        throw std::bad_alloc();
    return ::operator new(size);
}

void* NewArray(size_t size)
{
    if (FailsNow())
        throw std::bad_alloc();
    return ::operator new[](size);
}

void* NewOrNull(size_t size, const std::nothrow_t& nothrow) noexcept
{
    return FailsNow() ? nullptr : ::operator new(size, nothrow);
}

void* NewArrayOrNull(size_t size, const std::nothrow_t& nothrow) noexcept
{
    return FailsNow() ? nullptr : ::operator new[](size, nothrow);
}

// Without HEAP_GENERATE_EXCEPTIONS, as the library asks.
LPVOID WINAPI FailingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    return FailsNow() ? nullptr : ::HeapAlloc(heap, flags, size);
}

HLOCAL WINAPI FailingLocalAlloc(UINT flags, SIZE_T size)
{
    if (!FailsNow())
        return ::LocalAlloc(flags, size);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T size)
{
    if (!FailsNow())
        return ::GlobalAlloc(flags, size);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// ---- Writes

// A full disk takes what fits and refuses the rest, so half the bytes reach the file.
BOOL WINAPI FailingWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!FailsNow())
        return ::WriteFile(file, bytes, count, written, overlapped);
    DWORD half = 0;
    ::WriteFile(file, bytes, count / 2, &half, overlapped);
    if (written)
        *written = half;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

constexpr DWORD kdwWritingAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr auto klAccessDenied = static_cast<NTSTATUS>(0xC0000022);

HANDLE WINAPI FailingCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE model)
{
    if (!(access & kdwWritingAccess) || !FailsNow())
        return ::CreateFileW(path, access, share, security, disposition, flags, model);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

// A file that is made inside a held folder, by handle.
NTSTATUS NTAPI FailingNtCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                   PIO_STATUS_BLOCK status, PLARGE_INTEGER size, ULONG fileAttributes, ULONG share,
                                   ULONG disposition, ULONG options, PVOID extended, ULONG extendedLength)
{
    if (!(access & kdwWritingAccess) || !FailsNow())
        return ::NtCreateFile(handle, access, attributes, status, size, fileAttributes, share, disposition, options,
                              extended, extendedLength);
    return klAccessDenied;
}

LSTATUS WINAPI FailingRegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR type, DWORD options,
                                      REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD created)
{
    if (FailsNow())
        return ERROR_ACCESS_DENIED;
    return ::RegCreateKeyExW(root, path, reserved, type, options, access, security, key, created);
}

LSTATUS WINAPI FailingRegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    return FailsNow() ? ERROR_NO_SYSTEM_RESOURCES : ::RegSetValueExW(key, name, reserved, type, data, size);
}

DWORD WINAPI FailingSetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size)
{
    return FailsNow() ? ERROR_NOT_ENOUGH_MEMORY : ::SetPrinterDataExW(printer, key, value, type, data, size);
}

BOOL WINAPI FailingWritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file)
{
    if (!FailsNow())
        return ::WritePrivateProfileStringW(section, key, text, file);
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI FailingWritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID bytes, UINT size, LPCWSTR file)
{
    if (!FailsNow())
        return ::WritePrivateProfileStructW(section, key, bytes, size, file);
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI FailingWritePrivateProfileSectionW(LPCWSTR section, LPCWSTR text, LPCWSTR file)
{
    if (!FailsNow())
        return ::WritePrivateProfileSectionW(section, text, file);
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

struct StandIn
{
    const char* name;
    void* function;
};

template <class Function>
StandIn Named(const char* name, Function* function)
{
    return {name, std::bit_cast<void*>(function)};
}

// The names of operator new and new[], then those of their nothrow forms.
const StandIn kaAllocations[] = {
    Named("_Znwy", &New),
    Named("_Znay", &NewArray),
    Named("_ZnwyRKSt9nothrow_t", &NewOrNull),
    Named("_ZnayRKSt9nothrow_t", &NewArrayOrNull),
    Named("HeapAlloc", &FailingHeapAlloc),
    Named("LocalAlloc", &FailingLocalAlloc),
    Named("GlobalAlloc", &FailingGlobalAlloc),
};

const StandIn kaWrites[] = {
    Named("WriteFile", &FailingWriteFile),
    Named("CreateFileW", &FailingCreateFileW),
    Named("NtCreateFile", &FailingNtCreateFile),
    Named("RegCreateKeyExW", &FailingRegCreateKeyExW),
    Named("RegSetValueExW", &FailingRegSetValueExW),
    Named("SetPrinterDataExW", &FailingSetPrinterDataExW),
    Named("WritePrivateProfileStringW", &FailingWritePrivateProfileStringW),
    Named("WritePrivateProfileStructW", &FailingWritePrivateProfileStructW),
    Named("WritePrivateProfileSectionW", &FailingWritePrivateProfileSectionW),
};

// ---- The loop

// Longer than any read takes; a reader still waiting then is stuck on a lock that a run left held.
constexpr DWORD kdwHangGuardMilliseconds = 60'000;
constexpr size_t kuMostRuns = 20'000;

std::string Described(std::exception_ptr exception)
{
    try
    {
        std::rethrow_exception(exception);
    }
    catch (const std::exception& caught)
    {
        return typeid(caught).name() + std::string(": ") + caught.what();
    }
    catch (...)
    {
        return "an exception of no standard type";
    }
}

struct Reading
{
    const std::function<std::optional<ByteBuffer>()>* read;
    std::optional<ByteBuffer> found;
    // What the reader threw, if it did.
    std::string thrown;
};

DWORD WINAPI ReadOnThread(void* parameter)
{
    auto* reading = static_cast<Reading*>(parameter);
    try
    {
        reading->found = (*reading->read)();
    }
    catch (...)
    {
        reading->thrown = Described(std::current_exception());
    }
    return 0;
}

// What the reader finds on another thread, which waits for any lock that the calling thread still holds; nothing
// when it is stuck.
std::optional<Reading> ReadElsewhere(const StoringOperation& operation)
{
    // Kept alive with the reader, which may be stuck for good.
    auto* reading = new Reading{&operation.read, std::nullopt, {}};
    const win32::UniqueHandle thread(::CreateThread(nullptr, 0, ReadOnThread, reading, 0, nullptr));
    if (!thread || ::WaitForSingleObject(thread.Get(), kdwHangGuardMilliseconds) != WAIT_OBJECT_0)
        return std::nullopt;
    std::optional<Reading> done(std::move(*reading));
    delete reading;
    return done;
}

std::string Shown(const std::optional<ByteBuffer>& value)
{
    if (!value)
        return "absent or damaged";
    std::ostringstream text;
    PrintTo(*value, &text);
    return text.str();
}

} // namespace

InjectedFault::InjectedFault(Fault kind, size_t failing)
{
    s_oPlan.calls = 0;
    s_oPlan.failing = failing;
    s_oPlan.happened = false;
    for (const auto& [name, function] :
         kind == Fault::Allocation ? std::span<const StandIn>(kaAllocations) : std::span<const StandIn>(kaWrites))
        m_voSwaps.emplace_back(name, function);
}

InjectedFault::~InjectedFault()
{
    m_voSwaps.clear();
    s_oPlan.failing = 0;
}

bool InjectedFault::Happened() const
{
    return s_oPlan.happened;
}

namespace
{

struct Run
{
    Reported reported = Reported::Failed;
    bool happened = false;
    std::string undocumented;
};

// The operation once, with that call failing.
Run StoreWithFault(Fault kind, size_t failing, const StoringOperation& operation)
{
    Run run;
    const InjectedFault fault(kind, failing);
    try
    {
        run.reported = operation.store();
    }
    catch (...)
    {
        const std::exception_ptr thrown = std::current_exception();
        if (!operation.documented || !operation.documented(thrown))
            run.undocumented = Described(thrown);
    }
    run.happened = fault.Happened();
    return run;
}

// What is wrong with a run, or nothing. The last run, which met no fault, must have stored.
std::optional<std::string> DefectOf(const Run& run, const StoringOperation& operation, int handles,
                                    unsigned long long token)
{
    if (!run.undocumented.empty())
        return "an exception that the operation does not document: " + run.undocumented;
    if (OpenHandleCount() != handles)
        return std::string("a handle was left open");
    if (ThreadTokenId() != token)
        return std::string("the thread was left with another token");
    const auto reading = ReadElsewhere(operation);
    if (!reading)
        return std::string("the reader waited in vain: a lock was left held");
    if (!reading->thrown.empty())
        return "the reader threw " + reading->thrown;
    const std::optional<ByteBuffer>& found = reading->found;
    if (!run.happened && run.reported == Reported::Failed)
        return "a run without a fault failed: " + Shown(found);
    if ((!run.happened || run.reported == Reported::Stored) && found != operation.newValue)
        return "a false success: " + Shown(found);
    if (found && *found != operation.oldValue && *found != operation.newValue)
        return "wrong data: " + Shown(found);
    return std::nullopt;
}

} // namespace

size_t FailEachCallInTurn(Fault kind, const StoringOperation& operation)
{
    for (size_t failing = 1; failing <= kuMostRuns; ++failing)
    {
        operation.restore();
        const int handles = OpenHandleCount();
        const unsigned long long token = ThreadTokenId();
        const Run run = StoreWithFault(kind, failing, operation);
        if (const auto defect = DefectOf(run, operation, handles, token))
        {
            ADD_FAILURE() << *defect << ", with " << (kind == Fault::Allocation ? "allocation " : "write ") << failing
                          << " failing";
            return failing;
        }
        if (!run.happened)
            return failing;
    }
    ADD_FAILURE() << "the operation met a fault in every run";
    return kuMostRuns;
}
