#include "utilities/utilitiesdll/foundation/HorspoolMatch.h"

#include "support/Test.h"

#include <random>

TEST(HorspoolMatch, AgreesWithAPlainSearch)
{
    std::minstd_rand random; // NOLINT(cert-msc51-cpp): the same cases in every run
    const auto randomBytes = [&](size_t count) {
        std::string bytes;
        while (bytes.size() < count)
            bytes += "\x00\x61\xff"[random() % 3];
        return bytes;
    };
    for (int round = 0; round < 2000; ++round)
    {
        const std::string pattern = randomBytes(1 + random() % 4);
        const std::string data = randomBytes(random() % 24);
        const HorspoolMatch match(pattern.data(), static_cast<int>(pattern.size()));
        for (int start = 0; start <= std::ssize(data) + 1; ++start)
            ASSERT_EQ(match.Search(Bytes(data), start), static_cast<int>(data.find(pattern, start))) << round;
    }
}

TEST(HorspoolMatch, FindsNothingWithoutAPatternOrData)
{
    const ByteBuffer data = Bytes("abc");
    EXPECT_EQ(HorspoolMatch(nullptr, 1).Search(data, 0), -1);
    EXPECT_EQ(HorspoolMatch("a", 0).Search(data, 0), -1);
    EXPECT_EQ(HorspoolMatch("a", -1).Search(data, 0), -1);
    EXPECT_EQ(HorspoolMatch("b", 1).Search(data, -1), -1);
    EXPECT_EQ(HorspoolMatch("a", 1).Search(nullptr, 3, 0), -1);
}
