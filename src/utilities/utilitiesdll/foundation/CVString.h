#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <cstdarg>
#include <vector>
#include <windows.h>

class ByteBuffer;

// The header in front of a string's characters.
struct CVStringData
{
    long m_lReferences; // -1 for a locked buffer and for the shared empty representation
    int m_nLength;
    int m_nAllocLength;

    wchar_t* data() { return reinterpret_cast<wchar_t*>(this + 1); }
};

// A reference-counted, copy-on-write string of UTF-16 code units, the size of one pointer.
//
// Copies of one string may live on different threads; one object is used by one thread at a time. 8-bit text is in
// the ANSI code page. A text may hold 0 units, but searching, comparing, case mapping, trimming, tokenizing and
// hashing stop at the first. Any argument may point into the string itself. Allocation failures throw std::bad_alloc.
class Q4UTIL_API CVString
{
public:
    CVString() noexcept;
    CVString(const CVString& other);
    CVString(const wchar_t* text);
    CVString(const wchar_t* units, int count);
    CVString(wchar_t unit, int repeat);
    CVString(const char* text);
    CVString(const char* bytes, int count);
    ~CVString();

    CVString& operator=(const CVString& other);
    CVString& operator=(const wchar_t* text);
    CVString& operator=(wchar_t unit);
    CVString& operator=(const char* text);
    void AssignCopy(int count, const wchar_t* units);
    void Empty();

    // Reading. Indexes are not checked.
    int GetLength() const { return GetData()->m_nLength; }
    int GetAllocLength() const { return GetData()->m_nAllocLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    const wchar_t* GetLpcwstr() const { return m_pchData; }
    wchar_t* GetLpwstrForReadingOnly() const { return m_pchData; }
    operator const wchar_t*() const { return m_pchData; }
    wchar_t GetAt(int index) const { return m_pchData[index]; }
    const wchar_t& operator[](int index) const { return m_pchData[index]; }

    // Writing in place. GetBuffer keeps the text and gives room for at least that many units and a terminator;
    // ReleaseBuffer then sets the length, which -1 takes from the first 0 unit.
    void SetAt(int index, wchar_t unit);
    wchar_t* GetBuffer(int minimumLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int length = -1);
    void FreeExtra();
    // Gives the string a buffer of its own, with its text.
    void CopyBeforeWrite();
    // Gives the string a buffer of its own with room for that many units; the text is not kept.
    void AllocBeforeWrite(int length);
    // A locked buffer is never shared with a copy.
    wchar_t* LockBuffer();
    void UnlockBuffer();

    // Ordinal comparison: the difference of the first units that differ.
    int Compare(const wchar_t* other) const;
    int compare(const wchar_t* other) const { return Compare(other); }
    int CompareNoCase(const wchar_t* other) const;
    bool operator==(const wchar_t* other) const { return Compare(other) == 0; }
    bool operator==(const CVString& other) const { return Compare(other) == 0; }
    bool operator!=(const wchar_t* other) const { return Compare(other) != 0; }
    bool operator!=(const CVString& other) const { return Compare(other) != 0; }
    bool operator<(const wchar_t* other) const { return Compare(other) < 0; }
    bool operator<(const CVString& other) const { return Compare(other) < 0; }
    unsigned long long GetHashValue() const;

    // Searching: the index of the match, or -1.
    int Find(wchar_t unit, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int FindNoCase(wchar_t unit, int start = 0) const;
    int FindNoCase(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t unit) const;

    // Pieces. Positions and counts are cut to what the string has.
    CVString Mid(int first, int count) const;
    CVString Mid(int first) const;
    CVString Left(int count) const;
    CVString Right(int count) const;
    CVString SpanIncluding(const wchar_t* set) const;
    CVString SpanExcluding(const wchar_t* set) const;

    // Case mapping follows the C runtime's locale.
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimRight();
    void TrimRight(wchar_t unit);
    void TrimRight(const wchar_t* set);
    void TrimLeft();
    void TrimLeft(wchar_t unit);
    void TrimLeft(const wchar_t* set);

    // Returns the length before the deletion.
    int Delete(int index, int count = 1);
    // Return the new length.
    int Insert(int index, wchar_t unit);
    int Insert(int index, const wchar_t* text);
    // Return how many were replaced or removed. Matches do not overlap.
    int Replace(wchar_t oldUnit, wchar_t newUnit);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int ReplaceNoCase(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t unit);
    // Removes the listed units; returns the new length.
    int Filter(const CVString& removed);
    // Keeps only ASCII letters, ASCII digits (each when asked) and the listed units; returns the new length.
    int Filter(bool letters, bool digits, const CVString& allowed);

    CVString& operator+=(const CVString& other);
    CVString& operator+=(const wchar_t* text);
    CVString& operator+=(wchar_t unit);
    friend Q4UTIL_API CVString operator+(const CVString& left, const CVString& right);
    friend Q4UTIL_API CVString operator+(const CVString& left, const wchar_t* right);
    friend Q4UTIL_API CVString operator+(const wchar_t* left, const CVString& right);
    friend Q4UTIL_API CVString operator+(const CVString& left, wchar_t right);
    friend Q4UTIL_API CVString operator+(wchar_t left, const CVString& right);

    // Returns the bytes written with the terminator, or 0 on failure. The output is always terminated.
    int GetAsMultiByte(char* out, size_t outBytes) const;
    // The text in that code page, terminator included.
    std::vector<char> GetAsMultiByte(unsigned int codePage) const;

    // printf formatting by the C runtime's wide rules: %s takes wide text, %S and %hs 8-bit text.
    void FormatV(const wchar_t* format, va_list arguments);
    void Format(const wchar_t* format, ...);
    void Format(HINSTANCE module, UINT formatId, ...);
    static CVString FormatString(const wchar_t* format, ...);
    // Formatting with the inserts %1, %2 and so on. A failure throws a char* that describes it.
    void FormatMessageW(const wchar_t* format, ...);
    void FormatMessageW(HINSTANCE module, UINT formatId, ...);

    // Loads a string resource of any length; a missing one empties the string and returns FALSE.
    BOOL LoadStringW(HINSTANCE module, UINT id);
    int GetWindowTextW(HWND window);
    BOOL SetWindowTextW(HWND window) const;

    // Only spaces, or empty.
    BOOL IsBlank() const;
    // Only ASCII digits, and not empty.
    BOOL IsContainNumericCharsOnly() const;
    // Every piece between separators, empty ones included; so there is always at least one.
    std::vector<CVString> Tokenize(wchar_t separator) const;
    // The words between runs of white space; one empty piece when there are none.
    std::vector<CVString> TokenizeUsingWhitespace() const;

    // Base64 with padding and line breaks, as VorlaUtilities makes and reads it. Units go low byte first; decoding
    // them drops one final 0 unit.
    CVString Base64EncodeUnicodeString() const;
    CVString Base64DecodeAsUnicodeString() const;
    static CVString Base64EncodeBinaryData(const ByteBuffer& bytes);
    ByteBuffer Base64DecodeAsBinaryData() const;

protected:
    CVStringData* GetData() const { return reinterpret_cast<CVStringData*>(m_pchData) - 1; }
    // Init, AllocBuffer and ConcatCopy point the string elsewhere without releasing what it held.
    void Init();
    void AllocBuffer(int length);
    void ConcatCopy(int leftCount, const wchar_t* left, int rightCount, const wchar_t* right);
    void AllocCopy(CVString& target, int count, int first, int extra) const;
    void ConcatInPlace(int count, const wchar_t* units);
    void Release();
    static void Release(CVStringData* data);
    static void FreeData(CVStringData* data);
    static int SafeStrlen(const wchar_t* text);

private:
    using Search = const wchar_t* (*)(const wchar_t* text, const wchar_t* wanted);

    static int CheckedLength(long long length);
    static CVString Joined(int leftCount, const wchar_t* left, int rightCount, const wchar_t* right);
    bool CanWriteInPlace(int length) const;
    void SetLength(int length);
    void Reallocate(int capacity);
    int IndexOf(const wchar_t* match) const;
    int InsertUnits(int index, int count, const wchar_t* units);
    std::vector<int> FindAll(const wchar_t* wanted, Search search) const;
    int ReplaceMatches(const wchar_t* oldText, const wchar_t* newText, Search search);
    bool FormatMessageV(const wchar_t* format, va_list arguments);

    wchar_t* m_pchData;
};
