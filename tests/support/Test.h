#pragma once

// What every test includes: GoogleTest, and readable output for the library's value types.

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string_view>

std::ostream& operator<<(std::ostream& out, const CVString& text);
void PrintTo(const CVString& text, std::ostream* out);
void PrintTo(const ByteBuffer& bytes, std::ostream* out);

// Bytes from hexadecimal digits; blanks are for the reader.
ByteBuffer Hex(std::string_view digits);
// The bytes of an 8-bit text, without a terminator.
ByteBuffer Bytes(std::string_view text);

// A CRC-32 as the library's formats store it: the four bytes of the register, least significant first. Previous
// means what it does for Python's zlib.crc32. Made by the system's own implementation.
ByteBuffer StoredCrc32(const ByteBuffer& bytes, DWORD previous = 0);

// A name that no other test, in this process or another, is using now.
CVString UniqueName(const wchar_t* stem);

// The number of handles that the process has open.
int OpenHandleCount();

// The exception that the action throws; a failure, and nothing, when it throws none.
template <class Exception, class Action>
std::optional<Exception> Thrown(Action&& action)
{
    try
    {
        action();
    }
    catch (const Exception& exception)
    {
        return exception;
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

// Any access violation fails the run, since Wine swallows those inside window procedures. Within this scope one is
// provoked on purpose.
class ExpectedFault
{
public:
    ExpectedFault();
    ~ExpectedFault();

    static bool IsActive();
};

// A crash ends the process before GoogleTest prints anything, so the rig's report of one adds the note that is set at
// the time: what the test was giving the library. One thread at a time sets it.
class CrashNote
{
public:
    CrashNote() = default;
    CrashNote(const CrashNote&) = delete;
    CrashNote& operator=(const CrashNote&) = delete;
    ~CrashNote();

    // Long texts are cut.
    void Set(std::string_view text);
    // Empty when no note is set.
    static const char* Current();
};
