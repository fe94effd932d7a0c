#include "support/ImportSwap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace
{

void* Overwrite(void** slot, void* function)
{
    DWORD protection = 0;
    ::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection);
    void* previous = ::InterlockedExchangePointer(slot, function);
    ::VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return previous;
}

using Allocator = std::type_identity<void* (*)(size_t)>;

} // namespace

void** FindImportSlot(const wchar_t* importer, const char* name)
{
    auto* const base = reinterpret_cast<BYTE*>(::GetModuleHandleW(importer));
    const auto* headers =
        reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const DWORD table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;

    for (const auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + table); module->Name; ++module)
    {
        const auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        for (auto** slot = reinterpret_cast<void**>(base + module->FirstThunk); entry->u1.Ordinal; ++entry, ++slot)
        {
            if (IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal))
                continue;
            const auto* import = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + entry->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(import->Name), name) == 0)
                return slot;
        }
    }
    throw std::logic_error(std::string("the library does not import ") + name);
}

ImportSwap::ImportSwap(const char* name, void* replacement, std::shared_ptr<void> keptAlive, const wchar_t* importer)
    : m_ppSlot(FindImportSlot(importer, name)), m_pPrevious(Overwrite(m_ppSlot, replacement)),
      m_pKeptAlive(std::move(keptAlive))
{
}

ImportSwap::ImportSwap(ImportSwap&& other) noexcept
    : m_ppSlot(std::exchange(other.m_ppSlot, nullptr)), m_pPrevious(other.m_pPrevious),
      m_pKeptAlive(std::move(other.m_pKeptAlive))
{
}

ImportSwap::~ImportSwap()
{
    if (m_ppSlot)
        Overwrite(m_ppSlot, m_pPrevious);
}

static auto Counting(std::atomic<size_t>& count, std::atomic<size_t>& largest, size_t failing)
{
    return [&count, &largest, failing](size_t size) {
        largest = std::max(largest.load(), size);
        if (++count == failing)
            throw std::bad_alloc();
        return ::operator new(size);
    };
}

// The first two names are those of operator new and operator new[].
Allocations::Allocations(size_t failing)
    : m_oNew(SwapImport("_Znwy", Allocator(), Counting(m_uCount, m_uLargest, failing))),
      m_oNewArray(
          SwapImport("_Znay", Allocator(),
                     [allocate = Counting(m_uCount, m_uLargest, failing)](size_t size) { return allocate(size); })),
      m_oMalloc(SwapImport("malloc", Allocator(),
                           [this](size_t size) {
                               m_uLargest = std::max(m_uLargest.load(), size);
                               return std::malloc(size);
                           })),
      m_oCalloc(SwapImport("calloc", std::type_identity<void* (*)(size_t, size_t)>(),
                           [this](size_t count, size_t size) {
                               m_uLargest = std::max(m_uLargest.load(), count * size);
                               return std::calloc(count, size);
                           })),
      m_oRealloc(
          SwapImport("realloc", std::type_identity<void* (*)(void*, size_t)>(), [this](void* block, size_t size) {
              m_uLargest = std::max(m_uLargest.load(), size);
              return std::realloc(block, size);
          }))
{
}
