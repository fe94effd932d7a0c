#include "utilities/debuggingandexceptions/DebugMessageCategories.h"
#include "support/Test.h"

#include <thread>
#include <vector>

namespace
{

CVString Listed(unsigned long long mask, size_t capacity = 1024)
{
    std::vector<wchar_t> buffer(capacity, L'\0');
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(mask), buffer.data(), capacity);
    return buffer.data();
}

TEST(DebugMessageCategories, MapNamesToTheirBitsExactly)
{
    const struct
    {
        const wchar_t* name;
        unsigned long long mask;
    } cases[] = {
        {L"errors", 1ULL << 0},
        {L"perf", 1ULL << 4},
        {L"wftapodll", 1ULL << 50},
        {L"constraintexecutioncontext", 1ULL << 61},
        {L"all", ~0ULL},
        {L"Perf", 0},
        {L"", 0},
        {L"perf ", 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(row.name), row.mask) << row.name;
}

TEST(DebugMessageCategories, NameOnlyMasksOfOneCategory)
{
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryString(8), L"vmsg");
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryString(1ULL << 61), L"constraintexecutioncontext");
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryString(~0ULL), L"all");
    for (const unsigned long long nameless : {3ULL, 0ULL, 1ULL << 62, 1ULL << 63})
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryString(nameless), L"") << nameless;
}

TEST(DebugMessageCategories, EveryBitBelow62HasOneNameThatLeadsBack)
{
    for (int bit = 0; bit < 62; ++bit)
    {
        const CVString& name = DebugMessageCategoryHelper::GetCategoryString(1ULL << bit);
        EXPECT_FALSE(name.IsEmpty()) << bit;
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(name), 1ULL << bit) << name;
    }
}

TEST(DebugMessageCategories, ListTheNamesOfASetInNameOrder)
{
    EXPECT_EQ(Listed((1ULL << 0) | (1ULL << 4), 64), L"[ errors perf ] ");
    EXPECT_EQ(Listed(0), L"[ ] ");
    const CVString all = Listed(~0ULL, 2048);
    EXPECT_EQ(all.Left(34), L"[ apwdll asynch_http attradv attrb");
    EXPECT_LT(all.Find(L" all "), 0);
    EXPECT_EQ(all.Right(17), L" xpsfilterdlls ] ");
    // 62 names, each after a blank, and the closing blank.
    int blanks = 0;
    for (int at = 0; at < all.GetLength(); ++at)
        blanks += all[at] == L' ' ? 1 : 0;
    EXPECT_EQ(blanks, 62 + 2);
}

TEST(DebugMessageCategories, ListingIsCutAtTheCapacityAndAppendsToWhatIsThere)
{
    EXPECT_EQ(Listed(1ULL << 0, 4), L"[ e");
    wchar_t buffer[16] = L"msg:";
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(1ULL << 3), buffer, 16);
    EXPECT_EQ(CVString(buffer), L"msg:[ vmsg ] ");
    wchar_t full[4] = L"abc";
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(1), full, 4);
    EXPECT_EQ(CVString(full), L"abc");
}

TEST(DebugMessageCategories, SetsComplementAndIntersect)
{
    const DebugMessageCategories set(0b1010);
    EXPECT_EQ((~set).GetMask(), ~0b1010ULL);
    EXPECT_EQ((set & DebugMessageCategories(0b0110)).GetMask(), 0b0010ULL);
}

TEST(DebugMessageCategories, FirstCallsFromManyThreadsAgree)
{
    std::vector<std::thread> threads;
    std::vector<unsigned long long> masks(8);
    for (size_t index = 0; index < masks.size(); ++index)
        threads.emplace_back(
            [&, index] { masks[index] = DebugMessageCategoryHelper::GetCategoryFromString(L"cjpeg"); });
    for (std::thread& thread : threads)
        thread.join();
    for (const unsigned long long mask : masks)
        EXPECT_EQ(mask, 1ULL << 60);
}

} // namespace
