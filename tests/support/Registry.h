#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <iosfwd>
#include <optional>

// The registry as the system sees it, without the library in between. Failures to write throw.
//
//     WriteRegistry(HKEY_CURRENT_USER, key, L"Copies", RegDword(2));
//     EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, key, L"Name"), RegText(L"abc"));

struct RawValue
{
    DWORD type;
    ByteBuffer bytes;

    bool operator==(const RawValue&) const = default;
};

void PrintTo(const RawValue& value, std::ostream* out);

RawValue RegText(const CVString& text); // with its terminator
RawValue RegDword(DWORD number);
RawValue RegQword(unsigned long long number);
RawValue RegBinary(const ByteBuffer& bytes);

bool KeyExists(HKEY root, const CVString& key);
// These two make the keys on the way.
win32::UniqueKey MakeKey(HKEY root, const CVString& key);
void WriteRegistry(HKEY root, const CVString& key, const CVString& name, const RawValue& value);
// Nothing when the key or the value is missing.
std::optional<RawValue> ReadRegistry(HKEY root, const CVString& key, const CVString& name);
