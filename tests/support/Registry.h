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

// A key of the test's own below HKEY_LOCAL_MACHINE, holding one value and one sub-key with a value, for a planted link
// to lead to; deleted with its tree when the object goes.
class TargetKey
{
public:
    explicit TargetKey(const CVString& subKey = L"sub");
    TargetKey(const TargetKey&) = delete;
    TargetKey& operator=(const TargetKey&) = delete;
    ~TargetKey();

    const CVString& Path() const { return m_csPath; }
    // Whether it holds exactly what it was made with: nothing deleted, nothing written.
    bool IsUntouched() const;

private:
    CVString m_csPath;
    CVString m_csSubKey;
};

// A link key, as any user may make one where users may create keys, at root\key and leading to the target's key;
// the link itself is deleted, as a link, when the object goes.
class KeyLink
{
public:
    KeyLink(HKEY root, const CVString& key, const CVString& targetPath);
    KeyLink(const KeyLink&) = delete;
    KeyLink& operator=(const KeyLink&) = delete;
    ~KeyLink();

    // Whether the link itself is still there.
    bool Exists() const;

private:
    HKEY m_hRoot;
    CVString m_csKey;
};
