#pragma once

#include <atomic>
#include <bit>
#include <memory>
#include <type_traits>
#include <utility>

// The slot of the loaded module importer that holds the address of the function name; throws std::logic_error when
// the module does not import it.
void** FindImportSlot(const wchar_t* importer, const char* name);

// Replaces one function that the library imports, for the length of a scope. The test program's own imports stay as
// they are, so a stand-in can call the real function.
//
//     const auto full = SWAP_IMPORT(WriteFile, [&](HANDLE, const void*, DWORD, DWORD*, OVERLAPPED*) { ... });
//
// One stand-in expression serves one swap at a time.
class [[nodiscard]] ImportSwap
{
public:
    ImportSwap(const char* name, void* replacement, std::shared_ptr<void> keptAlive = {},
               const wchar_t* importer = L"q4utilQN.dll");
    ImportSwap(ImportSwap&& other) noexcept;
    ~ImportSwap();

private:
    void** m_ppSlot;
    void* m_pPrevious = nullptr;
    std::shared_ptr<void> m_pKeptAlive;
};

template <class StandIn, class Result, class... Arguments>
ImportSwap SwapImport(const char* name, std::type_identity<Result (*)(Arguments...)>, StandIn standIn)
{
    static StandIn* s_poCurrent = nullptr;
    const auto kept = std::make_shared<StandIn>(std::move(standIn));
    s_poCurrent = kept.get();
    Result (*const call)(Arguments...) = [](Arguments... arguments) {
        return static_cast<Result>((*s_poCurrent)(arguments...));
    };
    return {name, std::bit_cast<void*>(call), kept};
}

#define SWAP_IMPORT(Function, ...) SwapImport(#Function, std::type_identity<decltype(&::Function)>(), __VA_ARGS__)

// Counts the library's calls of operator new while it lives, and can make one of them throw std::bad_alloc. The
// largest allocation also takes in those of the C runtime (malloc, calloc, realloc), which are neither counted nor
// made to fail.
class Allocations
{
public:
    // The first allocation is number 1.
    explicit Allocations(size_t failing = 0);

    size_t Count() const { return m_uCount; }
    size_t Largest() const { return m_uLargest; }

private:
    std::atomic<size_t> m_uCount = 0;
    std::atomic<size_t> m_uLargest = 0;
    ImportSwap m_oNew;
    ImportSwap m_oNewArray;
    ImportSwap m_oMalloc;
    ImportSwap m_oCalloc;
    ImportSwap m_oRealloc;
};
