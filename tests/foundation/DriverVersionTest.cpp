#include "utilities/utilitiesdll/foundation/DriverVersion.h"

#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

TEST(DriverVersion, IsStoredAsFourWords)
{
    EXPECT_EQ(gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer(), Hex("9815 4c04 0000 0000"));

    const ByteBuffer stored = Hex("0100 0200 0300 04ff  01 02 03 04 05 06 07");
    ByteBuffer::Walk walk = stored.StartWalk();
    const auto read = [&] { return DriverVersion::WalkBufferToGetDriverVersion(walk.cursor, walk.remaining); };
    EXPECT_EQ(read(), DriverVersion(1, 2, 3, 0xff04));
    EXPECT_THROW(read(), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(walk.cursor, stored.data() + 8);
    EXPECT_EQ(walk.remaining, 7U);
}

TEST(DriverVersion, SplitsAndJoinsTheDoubleWordsOfAFileVersion)
{
    const DriverVersion version(static_cast<long>(0x80051234), 0x00060007L);
    unsigned short words[4] = {};
    version.GetWordComponents(words[0], words[1], words[2], words[3]);
    EXPECT_THAT(words, testing::ElementsAre(0x8005, 0x1234, 6, 7));

    long longs[2] = {};
    version.GetLongComponents(longs[0], longs[1]);
    EXPECT_THAT(longs, testing::ElementsAre(static_cast<long>(0x80051234), 0x00060007));
}

TEST(DriverVersion, OrdersAndDisplays)
{
    EXPECT_TRUE(DriverVersion(1, 2, 3, 4) < DriverVersion(1, 2, 4, 0));
    EXPECT_FALSE(DriverVersion(0x100, 0, 0, 0) < DriverVersion(1, 2, 3, 4));
    EXPECT_FALSE(DriverVersion() < DriverVersion());
    EXPECT_EQ(DriverVersion(5528, 1102, 304, 499).GetDumpDisplayString(),
              L"5.528.11.2.3.4.4 [5528, 1102, 304, 499 (0x1598, 0x44e, 0x130, 0x1f3)]");
}
