// openssl_test.py has the openssl command read what the wrapper writes, and the reverse.

#include "utilities/utilitiesdll/crypto/OpenSSL.h"

#include "support/ChildProcess.h"
#include "support/Encryption.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <winspool.h>

namespace
{

constexpr wchar_t kszPassPhrase[] = L"pass phrase";
// 40 bytes are two blocks of 16 and 8 bytes more, which padding fills up to 48 bytes of
// ciphertext.
constexpr char kszPlain[] = "Forty bytes, so two blocks and a half...";
constexpr BYTE kabySalt[] = {1, 2, 3, 4, 5, 6, 7, 8};

// Both by "openssl enc -aes-256-cbc -md sha256".
ByteBuffer Salted()
{
    // The header is 8 bytes of text and the 8 bytes of kabySalt; with 48 bytes of ciphertext that
    // makes 64.
    return Bytes("Salted__")
        .append(
            Hex("0102030405060708 "
                "88FC9EA62F36E543C6C6E9FCBF05A4BAE7F87BE4DE0DEBA859286AD0E143313AEDDD540F4C8AE19330F322FF396DB941"));
}

ByteBuffer Unsalted()
{
    return Hex("1761AA3FD9B33D4D91742BE1E5AC92205CA0869CDAA61A1D39CA67F39A601DFAA87F17189201B59E1D7EE4A70CC2650D");
}

OpenSSL WithFixedSalt()
{
    return OpenSSL(kabySalt, sizeof(kabySalt), 1);
}

ByteBuffer Encrypted(OpenSSL& cipher, ByteBuffer bytes = Bytes(kszPlain))
{
    EXPECT_TRUE(cipher.EncryptByteBuffer(bytes, bytes, kszPassPhrase, true));
    return bytes;
}

// Replaces or, with null, hides one export of the module.
template <class Function>
ImportSwap SwapExport(std::string name, Function* replacement)
{
    // The replacement outlives this call, so it captures the name and the pointer by value. Other
    // exports are looked up as usual.
    return SWAP_IMPORT(GetProcAddress, [=](HMODULE module, const char* wanted) {
        return name == wanted ? std::bit_cast<FARPROC>(replacement) : ::GetProcAddress(module, wanted);
    });
}

CHILD_ROUTINE(EncryptOrDecryptAFile)
{
    const CryptoModuleInPlace module;
    ByteBuffer bytes = ReadBytes(arguments[1]);
    // With letters outside ASCII, one of them outside Latin-1, a difference in how the two sides
    // encode the pass phrase shows up as a failed decryption.
    const CVString passPhrase = L"caf\u00E9 \u4E2D";
    EXPECT_TRUE(arguments[0] == L"encrypt" ? OpenSSL().EncryptByteBuffer(bytes, bytes, passPhrase, true)
                                           : OpenSSL().DecryptByteBuffer(bytes, bytes, passPhrase, true));
    WriteBytes(arguments[1], bytes);
}

class OpenSSLTest : public testing::Test
{
protected:
    // Comes before the cipher, so it is set up first and taken down last.
    CryptoModuleInPlace m_oModule;
    OpenSSL m_oCipher;
    // Starts with content, so that a call that has to empty or replace it cannot pass by leaving
    // it alone.
    ByteBuffer m_oOut = Bytes("stale");
};

TEST_F(OpenSSLTest, GivesTheKnownAnswersForTextsAndSingleSteps)
{
    EXPECT_EQ(WithFixedSalt().EncryptString(kszPassPhrase, kszPlain), Salted());
    EXPECT_EQ(m_oCipher.DecryptString(kszPassPhrase, Salted()), Bytes(kszPlain));
    EXPECT_EQ(m_oCipher.DecryptString(kszPassPhrase, Unsalted()), Bytes(kszPlain)) << "the salt is forgotten";
    EXPECT_EQ(OpenSSL(false).EncryptString(kszPassPhrase, kszPlain), Unsalted());
    EXPECT_NE(OpenSSL(false, true, 2).EncryptString(kszPassPhrase, kszPlain), Unsalted());

    const ByteBuffer passPhrase = Bytes("pass phrase");
    EXPECT_FALSE(m_oCipher.AES_Encrypt(Bytes(kszPlain), m_oOut, true, true)) << "no key yet";
    ASSERT_TRUE(m_oCipher.AES_Initialize(passPhrase.data(), passPhrase.size(), false, false));
    // Both messages come out the same, so finishing one takes the cipher back to its starting
    // vector; CBC chaining carried over would change the second.
    for (int message = 0; message < 2; ++message)
        EXPECT_EQ(m_oCipher.AES_Encrypt(Bytes(kszPlain), true, true), Unsalted());
    ASSERT_TRUE(m_oCipher.AES_Initialize(passPhrase.data(), passPhrase.size(), true, false));
    EXPECT_EQ(m_oCipher.AES_Decrypt(Unsalted(), true, true), Bytes(kszPlain));
    // AES_Initialize does not load the library by itself, as EncryptByteBuffer does for a fresh
    // object, so it must fail from here on.
    m_oCipher.UnloadLibrary();
    EXPECT_FALSE(m_oCipher.AES_Initialize(passPhrase.data(), passPhrase.size(), true, false));
}

TEST_F(OpenSSLTest, PiecesOfAnySizeGiveWhatOnePieceGives)
{
    const auto inPieces = [&](const ByteBuffer& whole, int firstSize, int size, auto process) {
        ByteBuffer joined;
        const int total = whole.size();
        // The count takes its next value after done has moved on, so the last piece is what is
        // left: 40 bytes in pieces of 17 go as 17, 17 and 6.
        for (int done = 0, count = firstSize; done < total; done += count, count = std::min(size, total - done))
        {
            EXPECT_TRUE(process(&whole[done], count, done + count == total)) << done << " in pieces of " << size;
            joined.append(m_oOut);
        }
        return joined;
    };
    for (const int size : {1, 7, 16, 17})
    {
        // Each size needs a new object, since an object writes its salt header once and a second
        // message would come out without it.
        OpenSSL cipher = WithFixedSalt();
        const auto encrypt = [&](const BYTE* data, int count, bool last) {
            return cipher.EncryptByteBuffer(data, count, m_oOut, kszPassPhrase, last);
        };
        const auto decrypt = [&](const BYTE* data, int count, bool last) {
            return m_oCipher.DecryptByteBuffer(data, count, m_oOut, Bytes("pass phrase"), last);
        };
        EXPECT_EQ(inPieces(Bytes(kszPlain), size, size, encrypt), Salted());
        // The first piece has at least 15 + 1 bytes, enough for the whole header.
        EXPECT_EQ(inPieces(Salted(), 15 + size, size, decrypt), Bytes(kszPlain));
    }
}

TEST_F(OpenSSLTest, DrawsANewSaltEachTimeButWritesOneHeaderUnlessAskedAgain)
{
    const ByteBuffer first = Encrypted(m_oCipher);
    EXPECT_EQ(first.size(), 16u + 48);
    EXPECT_EQ(Encrypted(m_oCipher).size(), 48u);
    m_oCipher.SetEmitSaltWithEncryptedData(true);
    const ByteBuffer third = Encrypted(m_oCipher);
    EXPECT_NE(third, first);
    EXPECT_EQ(OpenSSL().DecryptString(kszPassPhrase, third), Bytes(kszPlain));

    // Three bytes are given; zeros fill up the rest of the eight.
    m_oCipher.SetSalt(kabySalt, 3);
    m_oCipher.GetSaltValueUsedForEncryption(m_oOut);
    EXPECT_EQ(m_oOut, Hex("01 02 03 00 00 00 00 00"));
}

TEST_F(OpenSSLTest, GoesOnWithoutSaltWhenTheChosenGeneratorFails)
{
    // The unary plus turns the lambda into a plain function pointer, from which SwapExport can
    // deduce its type; this works for a lambda without captures.
    const auto failing = SwapExport(
        "RAND_pseudo_bytes", +[](BYTE*, int) { return 0; });
    m_oCipher.UsePseudoRandom(true);
    EXPECT_EQ(Encrypted(m_oCipher), Unsalted());
}

TEST_F(OpenSSLTest, AnEmptyPassPhraseStillDerivesAKey)
{
    EXPECT_EQ(OpenSSL(false).EncryptString(L"", L"x"), Hex("DF24912DAF5DE4B3BF48BBF199585337"));
}

TEST_F(OpenSSLTest, FailsForNoDataAnEmptyMessageOrAWrongPassPhrase)
{
    EXPECT_FALSE(m_oCipher.EncryptByteBuffer(ByteBuffer(), m_oOut, kszPassPhrase, true));
    EXPECT_FALSE(m_oCipher.EncryptByteBuffer(kabySalt, -1, m_oOut, kszPassPhrase, true));
    ByteBuffer empty;
    // Zero bytes with the last flag set make a valid empty message: 16 bytes of header and one
    // block that is all padding, 32 in all.
    EXPECT_TRUE(m_oCipher.EncryptByteBuffer(kabySalt, 0, empty, kszPassPhrase, true));
    EXPECT_EQ(empty.size(), 32u);

    // A message that decrypts to nothing, a header one byte short and a wrong pass phrase all
    // count as failures. The wrong pass phrase has to come last, because the error text checked
    // after the loop is the one it leaves.
    for (const auto& [data, passPhrase] : {std::pair<ByteBuffer, CVString>{empty, kszPassPhrase},
                                           {Bytes("Salted__1234567"), kszPassPhrase},
                                           {Salted(), L"wrong"}})
    {
        m_oOut = Bytes("stale");
        EXPECT_FALSE(m_oCipher.DecryptByteBuffer(data, m_oOut, passPhrase, true));
        EXPECT_EQ(m_oOut, ByteBuffer());
    }
    EXPECT_GE(m_oCipher.GetOpenSSLErrorString().Find(L"bad decrypt"), 0);
    // Asking with true also forgets the error, so the next call finds none.
    EXPECT_NE(m_oCipher.GetError(true), 0u);
    EXPECT_EQ(m_oCipher.GetError(false), 0u);
}

TEST_F(OpenSSLTest, ACopyFinishesTheMessageAndEveryLoadIsFreedOnce)
{
    int frees = 0;
    const auto counting = SWAP_IMPORT(FreeLibrary, [&](HMODULE module) { return ++frees, ::FreeLibrary(module); });
    const ByteBuffer plain = Bytes(kszPlain);
    ByteBuffer joined;
    // This is the first of two loads; the assignment below has to free it when m_oCipher takes
    // over the other one.
    ASSERT_TRUE(m_oCipher.InitializeLibrary());
    {
        OpenSSL source = WithFixedSalt();
        // 20 bytes are one block and 4 bytes that wait in the cipher's context, so the copy must
        // take that context over. Later 4 + 20 bytes and 8 of padding make the last two blocks.
        ASSERT_TRUE(source.EncryptByteBuffer(plain.data(), 20, joined, kszPassPhrase, false));
        OpenSSL copy(source);
        EXPECT_FALSE(source.AES_Encrypt(plain, m_oOut, false, true));
        m_oCipher = copy;
    }
    EXPECT_EQ(frees, 1);
    EXPECT_TRUE(m_oCipher.EncryptByteBuffer(&plain[20], 20, m_oOut, kszPassPhrase, true));
    EXPECT_EQ(joined.append(m_oOut), Salted());
    m_oCipher.UnloadLibrary();
    EXPECT_EQ(frees, 2);
}

TEST_F(OpenSSLTest, RefusesAnOldOrIncompleteModule)
{
    for (const char* name : {"SSLeay", "FINGERPRINT_premain", "EVP_DecryptUpdate", "EVP_CIPHER_CTX_key_length"})
    {
        // The type is spelled out since nullptr leaves nothing to deduce it from. The object below
        // is a fresh one for each name, so it has to look the exports up again.
        const auto hidden = SwapExport<void>(name, nullptr);
        EXPECT_FALSE(OpenSSL().EncryptByteBuffer(Bytes(kszPlain), m_oOut, kszPassPhrase, true)) << name;
    }
    static unsigned long s_ulRelease;
    const auto release = SwapExport(
        "SSLeay", +[] { return s_ulRelease; });
    // This number is refused and the one above it accepted, which pins the limit exactly.
    s_ulRelease = 0x100020AE;
    EXPECT_FALSE(OpenSSL().InitializeLibrary());
    ++s_ulRelease;
    EXPECT_TRUE(OpenSSL().InitializeLibrary());
}

TEST_F(OpenSSLTest, TriesFipsModeAndSwitchesItOffAfterAFailure)
{
    static std::vector<int> s_vnRequests;
    static int s_nAnswer;
    const auto mode = SwapExport(
        "FIPS_mode_set", +[](int on) { return s_vnRequests.push_back(on), s_nAnswer; });
    EXPECT_FALSE(m_oCipher.EnableFIPS()) << "not bound";
    // This loads the module while the answer is still 0: FIPS mode is asked for and refused, then
    // switched off. The call below adds the last 1.
    Encrypted(m_oCipher);
    s_nAnswer = 1;
    EXPECT_TRUE(m_oCipher.EnableFIPS());
    EXPECT_THAT(s_vnRequests, testing::ElementsAre(1, 0, 1));
}

TEST_F(OpenSSLTest, TheSelfTestIgnoresTheSettingsAndNoticesABrokenCipher)
{
    OpenSSL unusual(kabySalt, 3, 5);
    EXPECT_TRUE(unusual.SelfTest());
    EXPECT_TRUE(unusual.SelfTest());
    // Reports success and 16 bytes but writes none, so the self-test has to compare the result and
    // not rely on the return value. It also has to look the exports up again, as its earlier runs
    // found the real ones.
    const auto broken = SwapExport(
        "EVP_EncryptFinal_ex", +[](void*, BYTE*, int* count) { return *count = 16, 1; });
    EXPECT_FALSE(unusual.SelfTest());
}

TEST(CryptoModule, IsMissedWithTheErrorOfTheLoad)
{
    OpenSSL cipher;
    EXPECT_EQ(cipher.EncryptString(kszPassPhrase, L"text"), ByteBuffer());
    EXPECT_EQ(cipher.GetModule(), nullptr);
    EXPECT_EQ(cipher.GetError(false), unsigned{ERROR_MOD_NOT_FOUND});
    EXPECT_EQ(cipher.GetOpenSSLErrorString(), VorlaUtilities::FormatLastErrorDisplayString(ERROR_MOD_NOT_FOUND, false));
}

TEST(CryptoModule, IsSoughtBesideTheLibraryAndThenInTheDriverDirectory)
{
    const auto directory =
        SWAP_IMPORT(GetPrinterDriverDirectoryW, [](auto, auto, DWORD, BYTE* out, DWORD size, DWORD* needed) {
            // Follows the real function: the needed size in bytes is given in any case, and the
            // text is copied if the buffer can hold it, so a caller may ask for the size first.
            const ByteBuffer text = ByteBuffer(CryptoModuleInPlace::DriverDirectory()).appendNullChar();
            *needed = text.size();
            return size >= *needed && std::ranges::copy(text, out).out;
        });
    std::vector<CVString> tried;
    const auto loads = SWAP_IMPORT(LoadLibraryExW, [&](const wchar_t* path, HANDLE, DWORD flags) {
        return ::LoadLibraryExW(tried.emplace_back(path), nullptr, flags);
    });
    EXPECT_TRUE(OpenSSL().SelfTest());
    EXPECT_THAT(tried, testing::ElementsAre(LibraryFolder() + L"\\q4encrQN.dll", CryptoModuleInPlace::Path()));
}

} // namespace
