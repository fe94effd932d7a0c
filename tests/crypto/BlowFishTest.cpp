/*
 * Checks that a cipher object encrypts and decrypts whole eight-byte blocks in place, each on its
 * own, and that a copy has a key of its own.
 */
#include "utilities/utilitiesdll/crypto/BlowFish.h"

#include "support/Test.h"

namespace
{

ByteBuffer Encrypted(const BlowFish& cipher, ByteBuffer bytes = Bytes("12345678"))
{
    EXPECT_TRUE(cipher.EncryptData(bytes));
    return bytes;
}

TEST(BlowFish, GivesThePublishedVectorsForEachBlockAlone)
{
    const struct
    {
        const char *key, *plain, *encrypted;
    } cases[] = {{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                 {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                 {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
                 {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
                 {"0123456789ABCDEF", "1111111111111111 1111111111111111", "61F9C3802281B096 61F9C3802281B096"}};
    BlowFish cipher;
    for (const auto& [key, plain, encrypted] : cases)
    {
        // One object takes the keys in turn, so nothing of the previous key may linger. The last
        // case turns two equal blocks into two equal results, which chaining would make differ.
        cipher.SetPassword(Hex(key));
        ByteBuffer bytes = Encrypted(cipher, Hex(plain));
        EXPECT_EQ(bytes, Hex(encrypted));
        EXPECT_TRUE(cipher.DecryptData(bytes));
        EXPECT_EQ(bytes, Hex(plain));
    }
}

TEST(BlowFish, TakesOnlyWholeBlocks)
{
    // A block and a half: the call must fail before it changes the first eight bytes.
    ByteBuffer bytes = Bytes("twelve bytes");
    EXPECT_FALSE(BlowFish().EncryptData(bytes));
    EXPECT_FALSE(BlowFish().DecryptData(bytes));
    EXPECT_EQ(bytes, Bytes("twelve bytes"));
    EXPECT_TRUE(BlowFish().EncryptData(nullptr, 0));
}

TEST(BlowFish, ACopyKeepsTheKeyThatItsSourceForgets)
{
    BlowFish source;
    source.SetPassword(Bytes("key"));
    const ByteBuffer keyed = Encrypted(source);
    const BlowFish copy(source);
    // An empty password takes the key away; the source then encrypts like an object that never had
    // one.
    source.SetPassword(ByteBuffer());

    EXPECT_FALSE(source.HasPassword());
    EXPECT_EQ(Encrypted(source), Encrypted(BlowFish()));
    EXPECT_TRUE(copy.HasPassword());
    EXPECT_EQ(Encrypted(copy), keyed);
}

} // namespace
