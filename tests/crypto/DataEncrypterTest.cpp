// The scrambled bytes and the entropy here are a stored format: they must never be changed to make a test pass.

#include "utilities/utilitiesdll/crypto/DataEncrypter.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/crypto/DataObscurer.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

ByteBuffer StoredEntropy()
{
    return Hex("7200 3700 4B00 7100 3200 B3 5A00 6D00 3400 7800 5700 5E 6300 3900 4800 7400 3600 6500");
}

TEST(DataEncrypter, TheEntropyOutlivesEveryObject)
{
    // The comma expression copies the blob's pointer while the temporary exists; the temporary is
    // gone at the end of the statement.
    const DATA_BLOB first = (DataEncrypter(), DataEncrypter::m_dbEntropy);
    // The entropy is 34 bytes long too, so this text may land in its memory if that was freed, and
    // the comparison below would then fail.
    const ByteBuffer reusesFreedMemory = Bytes(std::string(34, 'x'));
    const DataEncrypter second;
    EXPECT_EQ(DataEncrypter::m_dbEntropy.pbData, first.pbData);
    EXPECT_EQ(ByteBuffer(first.pbData, first.cbData), StoredEntropy());
}

TEST(DataEncrypter, MakesBlobsThatTheSystemOpensWithTheEntropy)
{
    ByteBuffer blob = DataEncrypter::EncryptString(L"ab");
    ByteBuffer entropyBytes = StoredEntropy();
    DATA_BLOB input{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB entropy{static_cast<DWORD>(entropyBytes.size()), entropyBytes.data()};
    DATA_BLOB plain{};
    win32::UniqueLocal<wchar_t> description;
    ASSERT_TRUE(::CryptUnprotectData(&input, description.Put(), &entropy, nullptr, nullptr, 0, &plain));
    // The system allocates the plain bytes with LocalAlloc, so the caller has to free them.
    const win32::UniqueLocal<BYTE> owner(plain.pbData);
    EXPECT_EQ(ByteBuffer(plain.pbData, plain.cbData), Hex("6100 6200"));
    EXPECT_STREQ(description.Get(), L"KDR");

    EXPECT_EQ(DataEncrypter::DecryptString(blob), L"ab");
    EXPECT_EQ(DataEncrypter::DecryptBytes(DataEncrypter::EncryptBytes({})), ByteBuffer());
}

TEST(DataEncrypter, RaisesWhatTheSystemRefuses)
{
    ByteBuffer damaged = DataEncrypter::EncryptBytes(Bytes("secret"));
    damaged.back() ^= 1;
    EXPECT_THROW(DataEncrypter::DecryptBytes(damaged), ExceptionDataEncrypterFailure);
    EXPECT_THROW(DataEncrypter::DecryptBytes({}), ExceptionDataEncrypterFailure);
    const auto failing = SWAP_IMPORT(CryptProtectData, [](auto...) { return FALSE; });
    EXPECT_THROW(DataEncrypter::EncryptString(L"secret"), ExceptionDataEncrypterFailure);
}

TEST(DataEncrypter, ScramblesWordsWithARunningKeyAndTheTailWithTheTable)
{
    // Whole four-byte words go first; the one to three bytes left use the table from its start. In
    // the last case 00 00 02 becomes 9D 37 E0, since 0x02 ^ 0xE2 = 0xE0.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"01", "9C"}, {"00000000", "D7913A6C"}, {"01000000 00000000 000002", "D6913A6C 80B999A7 9D37E0"}};
    for (const auto& [plain, scrambled] : cases)
    {
        EXPECT_EQ(DataEncrypter::ObfuscateData(Hex(plain)), Hex(scrambled));
        EXPECT_EQ(DataEncrypter::DeObfuscateData(Hex(scrambled)), Hex(plain));
    }
}

TEST(DataEncrypter, ScramblesTextOfAnyLengthWithTheTableRepeated)
{
    const ByteBuffer table = Hex("9D37E258C16B14AF83D6 2C75B84EF30961CA973D E8521BA47FDC268B45F0");
    // Each character gives one byte, from its low half: U+0100 counts as zero, so 60 of them show
    // the 30-byte table twice.
    EXPECT_EQ(DataEncrypter::EncryptStringWithVorlaSimple1(CVString(L'\u0100', 60)), ByteBuffer(table).append(table));
    // 0x56 ^ 0x37 = 0x61. The explicit length of 2 keeps the leading null character from ending
    // the text.
    EXPECT_EQ(DataEncrypter::DecryptStringWithVorlaSimple1(CVString(L"\0\x56", 2)), Hex("9D 61"));
}

TEST(DataObscurer, GivesTheStoredForms)
{
    EXPECT_EQ(DataObscurer::ObscureUnobscureChar('a', 19), '\x25');
    EXPECT_EQ(DataObscurer::ObscureUnobscureWchar(0x1234, 1), 0x3052);
    EXPECT_EQ(DataObscurer::ObscureUnobscureCVString(L"a\"b"), L"\uBBAD\"\xDDFB");
}

TEST(DataObscurer, IsItsOwnInverseAndNeitherMakesNorChangesAZeroOrAQuote)
{
    const auto holds = [](auto obscure, auto unit, int key) {
        // Zero and the quote must map to themselves, and no other unit may map to them; a zero
        // made from another unit would cut a null-terminated text short.
        const auto obscured = obscure(unit, key);
        return obscure(obscured, key) == unit && (obscured == 0) == (unit == 0) && (obscured == '"') == (unit == '"');
    };
    for (int key = -1; key < 16; ++key)
    {
        // The counter is an int, as an unsigned short could never pass USHRT_MAX and the loop
        // would not end. The cast to char goes through its 256 values 256 times for each key.
        for (int unit = 0; unit <= USHRT_MAX; ++unit)
        {
            ASSERT_TRUE(holds(DataObscurer::ObscureUnobscureWchar, static_cast<unsigned short>(unit), key)) << unit;
            ASSERT_TRUE(holds(DataObscurer::ObscureUnobscureChar, static_cast<char>(unit), key)) << unit;
        }
    }
}

} // namespace
