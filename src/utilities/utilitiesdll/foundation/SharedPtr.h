#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Where shared pointers get their bookkeeping blocks: the pool of the calling thread.
class Q4UTIL_API SharedPtrBlocks
{
public:
    static constexpr size_t kuBlockSize = 16;

    static void* Take();
    static void Return(void* block) noexcept;
};

// Compares the objects behind two shared pointers with their own operators.
template <class T>
struct SharedPtrCompare
{
    static bool IsEqual(const T& left, const T& right) { return left == right; }
    static bool LessThan(const T& left, const T& right) { return left < right; }
};

// Compares the objects of a polymorphic family with their virtual IsEqual and LessThan.
template <class T>
struct SharedPtrVirtualCompare
{
    static bool IsEqual(const T& left, const T& right) { return left.IsEqual(right); }
    static bool LessThan(const T& left, const T& right) { return left.LessThan(right); }
};

// A reference-counted pointer that makes no heap call. The count is not atomic: all copies of one pointer are used by
// one thread at a time. Like every use of the thread's storage, making or ending one clears the last error.
template <class T, class Compare = SharedPtrCompare<T>>
class SharedPtr
{
public:
    SharedPtr() : SharedPtr(nullptr, true) {}
    // With owns, the last release deletes the object; so does a failure to make the pointer.
    explicit SharedPtr(T* object, bool owns = true) : m_poInfo(NewInfo(object, owns)) {}
    SharedPtr(const SharedPtr& other) noexcept : m_poInfo(other.m_poInfo) { ++m_poInfo->m_uCount; }
    ~SharedPtr() { Unshare(); }

    SharedPtr& operator=(const SharedPtr& other) noexcept // NOLINT(bugprone-unhandled-self-assignment)
    {
        // Shared before the old object goes, which may be the owner of other.
        SharedPtr shared(other);
        std::swap(m_poInfo, shared.m_poInfo);
        return *this;
    }

    // Does nothing, whatever owns says, for the object that is held already.
    void Reset(T* object, bool owns = true)
    {
        if (object != Get())
            *this = SharedPtr(object, owns);
    }

    // Lets the object outlive the last release.
    T* ReleaseOwnership()
    {
        m_poInfo->m_bOwns = false;
        return Get();
    }

    bool IsUnshared() const { return m_poInfo->m_uCount <= 1; }
    T* Get() const { return m_poInfo->m_poObject; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Compare the objects. Null equals only null, and is less than any object.
    bool operator==(const SharedPtr& other) const
    {
        return Get() && other.Get() ? Compare::IsEqual(**this, *other) : Get() == other.Get();
    }

    bool operator<(const SharedPtr& other) const
    {
        return Get() && other.Get() ? Compare::LessThan(**this, *other) : other.Get() != nullptr;
    }

private:
    struct SharedPtrInfoStruct
    {
        T* m_poObject;
        unsigned int m_uCount;
        bool m_bOwns;
    };
    static_assert(sizeof(SharedPtrInfoStruct) == SharedPtrBlocks::kuBlockSize);

    static SharedPtrInfoStruct* NewInfo(T* object, bool owns)
    {
        std::unique_ptr<T> owner(owns ? object : nullptr);
        void* block = SharedPtrBlocks::Take();
        return new (block) SharedPtrInfoStruct{owns ? owner.release() : object, 1, owns};
    }

    void Unshare() noexcept
    {
        if (--m_poInfo->m_uCount != 0)
            return;
        if (m_poInfo->m_bOwns)
            delete m_poInfo->m_poObject;
        SharedPtrBlocks::Return(std::exchange(m_poInfo, nullptr));
    }

    SharedPtrInfoStruct* m_poInfo;
};
