// CVString: the buffer and its sharing, construction, assignment and concatenation.

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <new>

namespace
{

constexpr long klLocked = -1;
constexpr int kanCapacityClasses[] = {6, 12, 16, 20, 24, 32, 64, 128, 256, 512};

// Writable, because GetBuffer(0) hands out its terminator.
constinit struct
{
    CVStringData header{klLocked, 0, 0};
    wchar_t terminator = 0;
} s_oEmpty;

int CapacityFor(int length)
{
    const int* found = std::ranges::lower_bound(kanCapacityClasses, length);
    return found == std::end(kanCapacityClasses) ? length : *found;
}

} // namespace

void CVString::Init()
{
    m_pchData = &s_oEmpty.terminator;
}

void CVString::AllocBuffer(int length)
{
    if (length <= 0)
        return Init();

    const int capacity = CapacityFor(length);
    void* block = ::operator new(sizeof(CVStringData) + (static_cast<size_t>(capacity) + 1) * sizeof(wchar_t));
    m_pchData = (new (block) CVStringData{1, length, capacity})->data();
    m_pchData[length] = 0;
}

void CVString::FreeData(CVStringData* data)
{
    ::operator delete(data);
}

void CVString::Release(CVStringData* data)
{
    if (data != &s_oEmpty.header && ::InterlockedDecrement(&data->m_lReferences) <= 0)
        FreeData(data);
}

void CVString::Release()
{
    Release(GetData());
    Init();
}

int CVString::CheckedLength(long long length)
{
    if (length >= INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(length);
}

int CVString::SafeStrlen(const wchar_t* text)
{
    return text ? CheckedLength(static_cast<long long>(std::wcslen(text))) : 0;
}

bool CVString::CanWriteInPlace(int length) const
{
    return GetData()->m_lReferences <= 1 && length <= GetAllocLength();
}

void CVString::SetLength(int length)
{
    if (GetData() == &s_oEmpty.header)
        return;
    GetData()->m_nLength = length;
    m_pchData[length] = 0;
}

void CVString::Reallocate(int capacity)
{
    CVString moved;
    AllocCopy(moved, GetLength(), 0, capacity - GetLength());
    moved.SetLength(GetLength());
    std::swap(m_pchData, moved.m_pchData);
}

void CVString::AllocCopy(CVString& target, int count, int first, int extra) const
{
    target.AllocBuffer(count + extra);
    std::copy_n(m_pchData + first, count, target.m_pchData);
}

CVString::CVString() noexcept
{
    Init();
}

CVString::CVString(const CVString& other) : m_pchData(other.m_pchData)
{
    if (GetData()->m_lReferences >= 0)
    {
        ::InterlockedIncrement(&GetData()->m_lReferences);
        return;
    }
    Init();
    if (!other.IsEmpty())
        *this = other.m_pchData;
}

CVString::CVString(const wchar_t* text) : CVString(text, SafeStrlen(text)) {}

CVString::CVString(const wchar_t* units, int count)
{
    AllocBuffer(count);
    std::copy_n(units, GetLength(), m_pchData);
}

CVString::CVString(wchar_t unit, int repeat)
{
    AllocBuffer(repeat);
    std::fill_n(m_pchData, GetLength(), unit);
}

CVString::CVString(const char* text) : CVString(text, text ? ::lstrlenA(text) : 0) {}

CVString::CVString(const char* bytes, int count)
{
    // No code page makes more than one unit of a byte.
    AllocBuffer(count);
    if (count > 0)
        SetLength(::MultiByteToWideChar(CP_ACP, 0, bytes, count, m_pchData, count));
}

CVString::~CVString()
{
    Release(GetData());
}

CVString& CVString::operator=(const CVString& other) // NOLINT(bugprone-unhandled-self-assignment): by buffer
{
    if (m_pchData == other.m_pchData)
        return *this;

    const bool locked = GetData()->m_lReferences < 0 && GetData() != &s_oEmpty.header;
    if (locked || other.GetData()->m_lReferences < 0)
    {
        AssignCopy(other.GetLength(), other.m_pchData);
        return *this;
    }
    CVString shared(other);
    std::swap(m_pchData, shared.m_pchData);
    return *this;
}

CVString& CVString::operator=(const wchar_t* text)
{
    AssignCopy(SafeStrlen(text), text);
    return *this;
}

CVString& CVString::operator=(wchar_t unit)
{
    AssignCopy(1, &unit);
    return *this;
}

CVString& CVString::operator=(const char* text)
{
    *this = CVString(text).GetLpcwstr();
    return *this;
}

void CVString::AssignCopy(int count, const wchar_t* units)
{
    if (!CanWriteInPlace(count))
    {
        CVString copy(units, count);
        std::swap(m_pchData, copy.m_pchData);
        return;
    }
    if (count > 0)
        std::wmemmove(m_pchData, units, count);
    SetLength(std::max(count, 0));
}

void CVString::AllocBeforeWrite(int length)
{
    if (CanWriteInPlace(length))
        return;
    Release();
    AllocBuffer(length);
}

void CVString::CopyBeforeWrite()
{
    if (GetData()->m_lReferences > 1)
        Reallocate(GetLength());
}

void CVString::Empty()
{
    if (IsEmpty())
        return;
    if (GetData()->m_lReferences < 0)
        SetLength(0);
    else
        Release();
}

void CVString::SetAt(int index, wchar_t unit)
{
    CopyBeforeWrite();
    m_pchData[index] = unit;
}

wchar_t* CVString::GetBuffer(int minimumLength)
{
    if (!CanWriteInPlace(minimumLength))
        Reallocate(std::max(minimumLength, GetLength()));
    return m_pchData;
}

wchar_t* CVString::GetBufferSetLength(int length)
{
    GetBuffer(length);
    SetLength(length);
    return m_pchData;
}

void CVString::ReleaseBuffer(int length)
{
    CopyBeforeWrite();
    SetLength(length == -1 ? static_cast<int>(wcsnlen(m_pchData, GetAllocLength())) : length);
}

void CVString::FreeExtra()
{
    if (GetLength() != GetAllocLength())
        Reallocate(GetLength());
}

wchar_t* CVString::LockBuffer()
{
    GetBuffer(0);
    if (GetData() != &s_oEmpty.header)
        GetData()->m_lReferences = klLocked;
    return m_pchData;
}

void CVString::UnlockBuffer()
{
    if (GetData() != &s_oEmpty.header && GetData()->m_lReferences == klLocked)
        GetData()->m_lReferences = 1;
}

void CVString::ConcatCopy(int leftCount, const wchar_t* left, int rightCount, const wchar_t* right)
{
    AllocBuffer(CheckedLength(static_cast<long long>(leftCount) + rightCount));
    std::copy_n(right, rightCount, std::copy_n(left, leftCount, m_pchData));
}

CVString CVString::Joined(int leftCount, const wchar_t* left, int rightCount, const wchar_t* right)
{
    CVString joined;
    joined.ConcatCopy(leftCount, left, rightCount, right);
    return joined;
}

void CVString::ConcatInPlace(int count, const wchar_t* units)
{
    if (count <= 0)
        return;

    const int length = CheckedLength(static_cast<long long>(GetLength()) + count);
    if (CanWriteInPlace(length))
    {
        std::wmemmove(m_pchData + GetLength(), units, count);
        SetLength(length);
        return;
    }
    CVString joined = Joined(GetLength(), m_pchData, count, units);
    std::swap(m_pchData, joined.m_pchData);
}

CVString& CVString::operator+=(const CVString& other)
{
    ConcatInPlace(other.GetLength(), other.m_pchData);
    return *this;
}

CVString& CVString::operator+=(const wchar_t* text)
{
    ConcatInPlace(SafeStrlen(text), text);
    return *this;
}

CVString& CVString::operator+=(wchar_t unit)
{
    ConcatInPlace(1, &unit);
    return *this;
}

CVString operator+(const CVString& left, const CVString& right)
{
    return CVString::Joined(left.GetLength(), left, right.GetLength(), right);
}

CVString operator+(const CVString& left, const wchar_t* right)
{
    return CVString::Joined(left.GetLength(), left, CVString::SafeStrlen(right), right);
}

CVString operator+(const wchar_t* left, const CVString& right)
{
    return CVString::Joined(CVString::SafeStrlen(left), left, right.GetLength(), right);
}

CVString operator+(const CVString& left, wchar_t right)
{
    return CVString::Joined(left.GetLength(), left, 1, &right);
}

CVString operator+(wchar_t left, const CVString& right)
{
    return CVString::Joined(1, &left, right.GetLength(), right);
}
