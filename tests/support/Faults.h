#pragma once

// Proves a storing operation against faults: the library's n-th allocation, or its n-th write to a file, the registry
// or the printer data, fails, for n = 1, 2, ... until the operation runs without meeting one.
//
//     const StoringOperation cache{.restore = ..., .store = ..., .read = ..., .oldValue = ..., .newValue = ...};
//     FailEachCallInTurn(Fault::Allocation, cache);

#include "support/ImportSwap.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <exception>
#include <functional>
#include <optional>
#include <vector>

enum class Fault
{
    // operator new and new[], also their nothrow forms, HeapAlloc, LocalAlloc and GlobalAlloc.
    Allocation,
    // WriteFile, which writes half the bytes first; CreateFileW and NtCreateFile for writing; RegCreateKeyExW,
    // RegSetValueExW; SetPrinterDataExW; WritePrivateProfileStringW, WritePrivateProfileStructW and
    // WritePrivateProfileSectionW.
    Write,
};

// For the length of a scope, the library's calls of that kind are counted, and the n-th fails as the system or the
// runtime reports such a failure. One at a time.
class InjectedFault
{
public:
    InjectedFault(Fault kind, size_t failing);
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;
    ~InjectedFault();

    // Whether the failing call was made.
    bool Happened() const;

private:
    std::vector<ImportSwap> m_voSwaps;
};

// What an operation said about its own store.
enum class Reported
{
    Stored,
    Failed,
    // The operation reports nothing.
    Silent,
};

struct StoringOperation
{
    // Stores the old value. Nothing fails meanwhile.
    std::function<void()> restore;
    // Stores the new value.
    std::function<Reported()> store;
    // Whether an exception that store throws is one that it documents. Null: it throws none.
    bool (*documented)(std::exception_ptr) = nullptr;
    // What a fresh reader finds, on a thread of its own; nothing for a value that is absent or damaged. It throws
    // nothing: a damaged value is one that it could not read.
    std::function<std::optional<ByteBuffer>()> read;
    ByteBuffer oldValue;
    ByteBuffer newValue;
};

// Whether the exception is of one of those types.
template <class First, class... Others>
bool IsOneOf(std::exception_ptr exception)
{
    try
    {
        std::rethrow_exception(exception);
    }
    catch (const First&)
    {
        return true;
    }
    catch (...)
    {
        if constexpr (sizeof...(Others) == 0)
            return false;
        else
            return IsOneOf<Others...>(exception);
    }
}

// Runs the operation with the n-th call of that kind failing, n = 1, 2, ..., each time from the old value, until a
// run meets no fault. A run must then report the store, which the reader sees. Every other run ends with a failure
// that the operation documents, or a success that the reader sees; leaves the handles, the thread's token and the
// locks as they were; and the reader finds the old value, the new one or none. Returns the number of runs.
size_t FailEachCallInTurn(Fault kind, const StoringOperation& operation);
