#pragma once

// What the contexts of compression and of decompression share.

#include "utilities/compression/CabAbstractFile.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <new>

namespace cabinet
{

// The action's result, or failure when it throws: nothing may unwind through the cabinet interface.
template <class Action>
auto Contained(Action&& action, decltype(action()) failure = CabAbstractFile::knFailure) noexcept
{
    try
    {
        return action();
    }
    catch (...)
    {
        return failure;
    }
}

inline void* Allocate(ULONG size)
{
    return Contained([&] { return ::operator new(size); }, nullptr);
}

inline void Free(void* block)
{
    ::operator delete(block);
}

// A step that failed throws; one that succeeded has nothing to report.
inline void EndStep(bool succeeded, CVString& errorText, const RaiseSite& site)
{
    if (!succeeded)
        Raise<ExceptionCompression>(site);
    errorText.Empty();
}

} // namespace cabinet
