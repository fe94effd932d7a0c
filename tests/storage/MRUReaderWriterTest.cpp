/*
 * Exercises the lists of recently used strings that MRUReaderWriter keeps in the registry, one
 * list for each feature of a printer. The fixture ties its object to one printer path before each
 * test, and Entries reads the media type list back through the same object. Where the stored form
 * matters, the tests also go round the object and read or write the key and its MRU values
 * directly. An object that was never initialised, or a feature without a list, must leave both the
 * registry and the caller's vector alone.
 */
#include "utilities/utilitiesdll/storage/MRUReaderWriter.h"

#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Sweep.h"
#include "support/Test.h"

namespace
{

using namespace DataModelIds;

// The printer path \\host\Office becomes a single key name: a backslash would part keys in a
// registry path, so a backtick takes the place of each one.
const CVString kcsListKey = LR"(Software\Vorla\PrinterDriver\V5.0\``host`Office\MediaType)";

class MRUReaderWriterTest : public testing::Test
{
protected:
    MRUReaderWriterTest() { m_oLists.Initialize(LR"(\\host\Office)", nullptr); }

    std::vector<CVString> Entries()
    {
        std::vector<CVString> entries;
        m_oLists.GetMostRecentlyUsedStrings(FE_MEDIA_TYPE, entries);
        return entries;
    }

    // Declared before the lists, so it is built first and destroyed last.
    IsolatedRegistry m_oRegistry;
    MRUReaderWriter m_oLists;
};

TEST_F(MRUReaderWriterTest, MovesAKnownValueToTheFrontWithoutDuplicatingIt)
{
    // The list grows as A, then B A, then a B A. The last A moves from the end to the front and
    // gives A a B. Case counts, so a and A are two entries.
    for (const wchar_t* value : {L"A", L"B", L"a", L"A"})
        m_oLists.UpdateMostRecentlyUsedValues(FE_MEDIA_TYPE, value);
    EXPECT_EQ(Entries(), (std::vector<CVString>{L"A", L"a", L"B"}));
    // Plain decimal names, whatever the language.
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsListKey, L"MRU0"), RegText(L"A"));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsListKey, L"MRU1"), RegText(L"a"));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, kcsListKey, L"MRU2"), RegText(L"B"));

    // Copies share the printer; other lists are apart.
    MRUReaderWriter copy = m_oLists;
    copy.UpdateMostRecentlyUsedValues(FE_MEDIA_COLOR, L"Red");
    // Reading appends to the vector and does not clear it, so the entry already there stays in
    // front.
    std::vector<CVString> colours{L"kept"};
    m_oLists.GetMostRecentlyUsedStrings(FE_MEDIA_COLOR, colours);
    EXPECT_EQ(colours, (std::vector<CVString>{L"kept", L"Red"}));

    m_oLists.ClearMostRecentlyUsedValues(FE_MEDIA_TYPE);
    EXPECT_TRUE(Entries().empty());
    // Clearing removes the whole key of the list, not just its values.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kcsListKey));
}

TEST_F(MRUReaderWriterTest, DropsTheOldestOfTenAndSkipsGaps)
{
    // Eleven values, v0 to v10, go into a list that holds ten, so v0 falls out and v1 becomes the
    // oldest.
    for (int index = 0; index < 11; ++index)
        m_oLists.UpdateMostRecentlyUsedValues(FE_MEDIA_TYPE, CVString::FormatString(L"v%d", index));
    const std::vector<CVString> entries = Entries();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), L"v10");
    EXPECT_EQ(entries.back(), L"v1");

    // An empty value in the middle is skipped and does not end the list: the nine others still
    // come back.
    WriteRegistry(HKEY_CURRENT_USER, kcsListKey, L"MRU3", RegText(L""));
    EXPECT_EQ(Entries().size(), 9u);
}

TEST_F(MRUReaderWriterTest, DoesNothingWithoutAListOrBeforeInitialisation)
{
    m_oLists.UpdateMostRecentlyUsedValues(static_cast<tagFeatureEnum>(0), L"x");
    std::vector<CVString> out{L"kept"};
    m_oLists.GetMostRecentlyUsedStrings(static_cast<tagFeatureEnum>(0), out);
    m_oLists.ClearMostRecentlyUsedValues(static_cast<tagFeatureEnum>(0));

    MRUReaderWriter uninitialised;
    uninitialised.UpdateMostRecentlyUsedValues(FE_JOB_NAME, L"x");
    uninitialised.GetMostRecentlyUsedStrings(FE_MEDIA_TYPE, out);
    // Now the list holds an entry, so the read below would add y to the output if the
    // uninitialised object reached the registry.
    m_oLists.UpdateMostRecentlyUsedValues(FE_MEDIA_TYPE, L"y");
    uninitialised.GetMostRecentlyUsedStrings(FE_MEDIA_TYPE, out);
    EXPECT_EQ(out, std::vector<CVString>{L"kept"});
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, LR"(Software\Vorla\PrinterDriver\V5.0\``host`Office\JobName)"));
}

TEST_F(MRUReaderWriterTest, ReadsAnyDamagedTextWithinItsBytes)
{
    // The sweep feeds in altered forms of the stored bytes. An entry longer than the stored bytes
    // divided by the size of a wchar_t would mean that the reader ran past the end of the value.
    Sweep(RegText(L"Glossy \u00E9").bytes, [&](const ByteBuffer& text) {
        WriteRegistry(HKEY_CURRENT_USER, kcsListKey, L"MRU0", {REG_SZ, text});
        for (const CVString& entry : Entries())
            EXPECT_LE(static_cast<size_t>(entry.GetLength()), text.size() / sizeof(wchar_t));
    });
}

} // namespace
