/*
 * Checks files whose payload is protected in one of several ways before it goes into a frame of
 * eight bytes with a CRC. The fixture names one path, and As makes a new object for it with the
 * wanted protection, so what is written with one protection can be read with another. SFWE_NONE is
 * the tool for this: it shows the protected bytes as they lie in the frame, or puts crafted ones
 * into a valid frame. AES also needs a prefix from the registry and depends on the name of the
 * file.
 */
#include "utilities/utilitiesdll/storage/SimpleFileWithEncryption.h"

#include "support/Encryption.h"
#include "support/Files.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Sweep.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/crypto/DataEncrypter.h"

namespace
{

using File = SimpleFileWithEncryption;

// The buffer starts with other content, so a read that only appended to it would show.
ByteBuffer Read(File file, unsigned long limit = 0)
{
    ByteBuffer bytes = Bytes("stale");
    file.ReadTheFile(bytes, limit);
    return bytes;
}

class EncryptedFile : public testing::Test
{
protected:
    File As(File::_SimpleFileWithEncryptionEnum protection) const { return File(m_csPath, protection); }

    IsolatedRegistry m_oRegistry;
    FileEncryptionInPlace m_oEncryption;
    TempFolder m_oFolder;
    CVString m_csPath = m_oFolder / L"file";
    ByteBuffer m_oData = Hex("01 02 03 04 05");
};

TEST_F(EncryptedFile, FramesTheProtectedBytes)
{
    As(File::SFWE_OBFUSCATED).WriteTheFile(m_oData);
    EXPECT_EQ(ReadBytes(m_csPath), Hex("68172817 00000000 D693396898"));
    // The limit counts the five bytes of the payload, not the thirteen of the file.
    EXPECT_EQ(Read(As(File::SFWE_OBFUSCATED), 5), Hex("01 02 03 04 05"));
    EXPECT_THROW(Read(As(File::SFWE_OBFUSCATED), 4), ExceptionReadFile);

    // A value outside the enumeration stores the bytes as they are, but still in a frame. The last
    // read below therefore gets past the CRC and fails only when it tries to decrypt.
    const auto unknown = static_cast<File::_SimpleFileWithEncryptionEnum>(9);
    As(unknown).WriteTheFile(m_oData);
    EXPECT_EQ(ReadBytes(m_csPath), Hex("F4990B47 00000000 0102030405"));
    EXPECT_EQ(Read(As(unknown)), m_oData);
    EXPECT_THROW(Read(As(File::SFWE_DATA_PROTECTION)), ExceptionDataEncrypterFailure);

    File file = As(File::SFWE_DATA_PROTECTION);
    // The call goes through the base class, and the payload must still come out encrypted;
    // DecryptBytes on the raw payload proves it.
    static_cast<SimpleFile&>(file).WriteTheFile(m_oData);
    EXPECT_EQ(DataEncrypter::DecryptBytes(Read(As(File::SFWE_NONE))), m_oData);
    EXPECT_EQ(Read(file), m_oData);
}

TEST_F(EncryptedFile, TakesANewSaltForEveryWrite)
{
    As(File::SFWE_AES).WriteTheFile(m_oData);
    const ByteBuffer first = ReadBytes(m_csPath);
    // Eight bytes of frame, sixteen for the Salted__ mark and its eight-byte salt, and one AES
    // block, as five bytes are padded to sixteen.
    EXPECT_EQ(first.size(), 8u + 16 + 16);
    As(File::SFWE_AES).WriteTheFile(m_oData);
    // The same data under the same name gives other bytes, which only a new salt explains.
    EXPECT_NE(ReadBytes(m_csPath), first);
    EXPECT_EQ(Read(As(File::SFWE_AES)), m_oData);
}

// The payloads are the openssl command's. The CRC of the first name is two letters; that of the second is not.
TEST_F(EncryptedFile, ThePassPhraseIsThePrefixAndTheCrcOfThePath)
{
    // The pass phrase depends on the path as the caller gives it. Bare names keep it the same on
    // each run, which the changing path of a temporary folder would not.
    ASSERT_TRUE(::SetCurrentDirectoryW(m_oFolder.Path()));
    // Windows does not delete a folder that is the current directory of a process. As a local,
    // this guard runs before the fixture removes the folder.
    const win32::ScopeExit leave([] { ::SetCurrentDirectoryW(LibraryFolder()); });
    const std::pair<const wchar_t*, const char*> cases[] = {{L"51222815", "A1AE87918C5EE99BE65465A022FCE609"},
                                                            {L"file", "3CF36E38A6B3A8E13A8F4DB9D05287DE"}};
    for (const auto& [name, encrypted] : cases)
    {
        // Builds a payload with a fixed salt by hand and lets SFWE_NONE put a valid frame round
        // it.
        File(name, File::SFWE_NONE).WriteTheFile(Bytes("Salted__12345678").append(Hex(encrypted)));
        EXPECT_EQ(Read(File(name, File::SFWE_AES)), m_oData);
    }
    // Identical bytes under another name have another pass phrase, so a copied or renamed file can
    // no longer be read.
    CopyTo(m_oFolder / cases[0].first, m_oFolder / L"copy");
    EXPECT_THROW(Read(File(L"copy", File::SFWE_AES)), ExceptionReadFile);
}

TEST_F(EncryptedFile, WithoutAPrefixNothingIsReadOrWritten)
{
    const CVString key = L"Software\\Vorla\\PrinterDriver\\V5.0";
    // The steps build on each other: the key is gone, then it exists without the value, then the
    // value holds the prefix as bare text, and last the prefix is empty.
    const std::function<void()> ways[] = {
        [&] { ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key); }, [&] { MakeKey(HKEY_LOCAL_MACHINE, key); },
        [&] { WriteRegistry(HKEY_LOCAL_MACHINE, key, L"FileEncryptionPrefix", RegText(m_oEncryption.kszPrefix)); },
        [&] { SetFileEncryptionPrefix(L""); }};
    // Has to come before the first loss of the prefix, as no later write succeeds.
    As(File::SFWE_AES).WriteTheFile(m_oData);
    const ByteBuffer stored = ReadBytes(m_csPath);
    for (const auto& losePrefix : ways)
    {
        losePrefix();
        EXPECT_THROW(Read(As(File::SFWE_AES)), ExceptionReadFile);
        EXPECT_THROW(As(File::SFWE_AES).WriteTheFile(m_oData), ExceptionWriteFile);
        // The refused write must not have touched the file that was there.
        EXPECT_EQ(ReadBytes(m_csPath), stored);
    }
}

TEST_F(EncryptedFile, RefusesEmptyDataAndRanges)
{
    WriteBytes(m_csPath, m_oData);
    // SFWE_DATA_PROTECTION is missing from this list because it does accept empty data, as the end
    // of the test shows; there it is the reading back that fails.
    for (const auto protection : {File::SFWE_NONE, File::SFWE_AES, File::SFWE_OBFUSCATED})
        EXPECT_THROW(As(protection).WriteTheFile(ByteBuffer()), ExceptionWriteFile);
    EXPECT_THROW(As(File::SFWE_NONE).WriteToTheFile(0, 0, 1, &m_oData[1]), ExceptionWriteFile);
    EXPECT_THROW(As(File::SFWE_NONE).ReadFromTheFile(0, 0, 1, m_oData), ExceptionReadFile);
    EXPECT_EQ(ReadBytes(m_csPath), Hex("01 02 03 04 05"));

    As(File::SFWE_DATA_PROTECTION).WriteTheFile(ByteBuffer());
    EXPECT_THROW(Read(As(File::SFWE_DATA_PROTECTION)), ExceptionReadFile);
}

TEST_F(EncryptedFile, SurvivesAnyDamageBehindAValidFrame)
{
    As(File::SFWE_AES).WriteTheFile(m_oData);
    // Takes the encrypted payload out of its frame, damages it and frames it again with a matching
    // CRC, so the damage reaches the decryption. The bytes that come out are not compared with
    // anything.
    Sweep(Read(As(File::SFWE_NONE)), kuSlowSweepRandomInputs, [&](const ByteBuffer& payload) {
        As(File::SFWE_NONE).WriteTheFile(payload);
        Read(As(File::SFWE_AES));
    });
}

} // namespace
