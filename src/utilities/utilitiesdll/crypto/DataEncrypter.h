#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

// Binds data to the current user, or merely scrambles it. May be used from any thread.
class Q4UTIL_API DataEncrypter
{
public:
    DataEncrypter();
    virtual ~DataEncrypter();

    // Through the data protection API. Throw ExceptionDataEncrypterFailure, as for a blob of another user.
    static ByteBuffer EncryptBytes(const ByteBuffer& bytes);
    static ByteBuffer DecryptBytes(const ByteBuffer& blob);
    static ByteBuffer EncryptString(const CVString& text);
    static CVString DecryptString(const ByteBuffer& blob);

    // The scramblers have fixed keys, so they keep nothing secret. Each is its own inverse and keeps the length.

    // One byte for each unit, whose high byte is lost. To unscramble, pass each byte as a unit.
    static ByteBuffer EncryptStringWithVorlaSimple1(const CVString& text);
    static ByteBuffer DecryptStringWithVorlaSimple1(const CVString& scrambled);
    static ByteBuffer ObfuscateData(const ByteBuffer& bytes);
    static ByteBuffer DeObfuscateData(const ByteBuffer& scrambled);

    // What is mixed into every protection. Set once, by the first object or protection, and valid until the library
    // is unloaded.
    static DATA_BLOB m_dbEntropy;
};
