// OpenSSL: the known-answer test.

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/crypto/OpenSSL.h"

namespace
{

// A sentence, repeated to 330 bytes and encrypted by the openssl command. The pass phrase protects nothing else.
constexpr wchar_t kszTestPassPhrase[] = L"Known answer 7f3K!q9#Zr2+Lx5&Wd8";
constexpr wchar_t kszKnownAnswer[] =
    L"53616C7465645F5F5C1E9A47D203B86F0203B2346D87DFFF1AF652A2099BB38070AC0BC6C24FE5E64A9C42529ACE504D"
    L"4A0036678C74558E600DA40C6E8CD6A48D038D19FBFC7D5FBBC9E343EB8A966A1B93A975B7955D019DD223269C90975D"
    L"C3B468727842B438071A2ADD78F73DF2F416ACE77CDCBBE8D42EAD614EFFA661B7083CB9DC35CA88AE797E0B82DF940E"
    L"62812E319314E198F7F4C3CA57AA3F3FBE519093E6A704921D95238A0153136194B2E8EDEEB70696D3712654F8946167"
    L"1D9D378A5AA50B4B63179DCD9FCC4D8E4412DF78BCA90E9BABEA4E38E33B2A9C16C42D29C8E214AF589A4694054B36C2"
    L"4201028B32AC14B7F7CA8CFB58E4F1C7346C93D7FE7BBD28063F7A43A241B72088224346C27B171407EDB0D325AE7A7E"
    L"E09CB75EF07102AB2B2B1F2DC1442E842CAF3F8F4A3C77580B1B95267E38D711583A973E1769435CA79E19F9C72C300F"
    L"D537FD79E40505CA77E58480A274E0A8";
// The salt follows the 8 bytes of the header's mark.
constexpr size_t kuSaltOffset = 8;

bool ReproducesKnownAnswer(OpenSSL& cipher)
{
    const ByteBuffer known = ByteBuffer::createFromHexBinaryString(kszKnownAnswer);
    // The salt comes from the header here, and the cleanup after this last piece forgets it again.
    const ByteBuffer plain = cipher.DecryptString(kszTestPassPhrase, known);
    // Sets the known salt again and so prevents a random one, which would change the whole output.
    // SetSalt uses only the first 8 of the bytes offered.
    cipher.SetSalt(&known[kuSaltOffset], static_cast<int>(known.size() - kuSaltOffset));
    ByteBuffer again;
    // The 330 bytes are padded to 336 and follow a 16-byte header, so all 352 bytes must match. If
    // the decryption failed, plain is empty and is refused as no data.
    return cipher.EncryptByteBuffer(plain, again, kszTestPassPhrase, true) && again == known;
}

} // namespace

bool OpenSSL::SelfTest()
{
    OpenSSL fresh;
    if (CatchAndReport(L"OpenSSL::SelfTest", false, [&] { return ReproducesKnownAnswer(fresh); }))
        return true;
    // Copied before the temporary object goes, so that GetError on this object tells of the
    // failure.
    m_oError = fresh.m_oError;
    return false;
}
