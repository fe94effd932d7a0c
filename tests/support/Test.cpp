#include "support/Test.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <string>

static std::atomic<int> s_nExpectedFaults = 0;

std::ostream& operator<<(std::ostream& out, const CVString& text)
{
    return out << testing::PrintToString(std::wstring(text, text.GetLength()));
}

void PrintTo(const CVString& text, std::ostream* out)
{
    *out << text;
}

void PrintTo(const ByteBuffer& bytes, std::ostream* out)
{
    constexpr int knShownDigits = 512;
    *out << bytes.size() << " bytes " << bytes.getAsHexBinaryString().Left(knShownDigits).GetAsMultiByte(CP_ACP).data();
}

ByteBuffer Hex(std::string_view digits)
{
    std::string packed(digits);
    std::erase(packed, ' ');
    ByteBuffer bytes;
    for (size_t index = 0; index < packed.size(); index += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(packed.substr(index, 2), nullptr, 16)));
    return bytes;
}

ByteBuffer Bytes(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned long>(text.size())};
}

ByteBuffer StoredCrc32(const ByteBuffer& bytes, DWORD previous)
{
    using Crc32 = DWORD(WINAPI*)(DWORD previous, const BYTE* bytes, INT count);
    static const auto s_pfnCrc32 =
        std::bit_cast<Crc32>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlComputeCrc32"));
    const DWORD crc = s_pfnCrc32(previous, bytes.data(), static_cast<INT>(bytes.size()));
    return {reinterpret_cast<const unsigned char*>(&crc), sizeof(crc)};
}

CVString UniqueName(const wchar_t* stem)
{
    // Process ids are soon used again, and a test that crashed leaves its things behind.
    static std::atomic<int> s_nMade = 0;
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return CVString::FormatString(L"%s-%lx-%lx-%d", stem, ::GetCurrentProcessId(), now.dwLowDateTime, ++s_nMade);
}

int OpenHandleCount()
{
    // Wine's GetProcessHandleCount always answers 0.
    constexpr ULONG_PTR kuHandleStep = 4;
    constexpr ULONG_PTR kuHighestHandle = 0x2000;
    int count = 0;
    for (ULONG_PTR handle = kuHandleStep; handle <= kuHighestHandle; handle += kuHandleStep)
    {
        DWORD flags = 0;
        count += ::GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) ? 1 : 0;
    }
    return count;
}

ExpectedFault::ExpectedFault()
{
    ++s_nExpectedFaults;
}

ExpectedFault::~ExpectedFault()
{
    --s_nExpectedFaults;
}

bool ExpectedFault::IsActive()
{
    return s_nExpectedFaults > 0;
}

// Written before the crash that reads it, and never freed.
static char s_szCrashNote[256] = "";

CrashNote::~CrashNote()
{
    s_szCrashNote[0] = '\0';
}

void CrashNote::Set(std::string_view text)
{
    const size_t length = std::min(text.size(), sizeof(s_szCrashNote) - 1);
    std::copy_n(text.data(), length, s_szCrashNote);
    s_szCrashNote[length] = '\0';
}

const char* CrashNote::Current()
{
    return s_szCrashNote;
}
