#pragma once

#include "support/ImportSwap.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// Lets the library find the crypto module, a bridge to the real libcrypto, for the length of a scope.
class CryptoModuleInPlace
{
public:
    CryptoModuleInPlace();

    // A printer driver directory that holds the module, and the module in it.
    static CVString DriverDirectory();
    static CVString Path();

private:
    ImportSwap m_oLoad;
};

// Stores the prefix of the files' pass phrases as an installer does. Use it within an IsolatedRegistry, where it
// also makes the data protection API work.
void SetFileEncryptionPrefix(const CVString& prefix);

// Both of the above, which is all that AES-encrypted files need. Scrambled files need neither.
class FileEncryptionInPlace
{
public:
    static constexpr wchar_t kszPrefix[] = L"a-prefix-for-tests-only-01234567";

    FileEncryptionInPlace() { SetFileEncryptionPrefix(kszPrefix); }

private:
    CryptoModuleInPlace m_oModule;
};
