/*
 * Checks how a table of settings, keyed by name space, is turned into a persistent blob and back.
 * A blob is a 16-byte header followed by the compressed table and its footer. The helpers build
 * one from either end, TableWith and Settings from values, BlobOf and TableStateOf from raw bytes,
 * so that damage can be put into one chosen layer. Tests mostly read through SettingsIn, which
 * asks for one name space. ExpectRefused and ExpectUnreadable also check that a failed import
 * leaves the container's old contents in place.
 */
#include "utilities/attributebytes/PersistentAttributes.h"
#include "Samples.h"
#include "support/Cabinets.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Sweep.h"
#include "utilities/compression/CabCompressedBuffer.h"

#include <algorithm>
#include <fci.h>
#include <fdi.h>

namespace
{

using NameSpace = AttributeBytesNameSpacesId;

// Written by version 1.2.3.4, with feature 860 set to 5 in name space 1. Made with Python's struct and zlib.
const char kszHeader[] = "10000000 01000720 0100020003000400";
// The table is 47 bytes long, the 2F recorded in the footer of kszTableAsZlibState. Inside it,
// 0F000000 is the little-endian length of the nested list: 4 bytes of ABRL, 5 for feature 860
// (35C) and 6 for its value, 15 together. Changing an element means correcting both lengths.
const char kszTable[] = "41424E53 0100020003000400 4142494C 4142524C 0901000000 0B00 00 0F000000"
                        "4142524C 025C030000 030005000000";
const char kszTableAsZlibState[] = "789C7374F20B66646062606660617074F2F471740AF2E164646060E06660E00752203E530C3303"
                                   "50012B900B00916F0516 FFFFFFFF 0000002F 434F4D34";

AttributeBytesRawList Settings(long value)
{
    return Raw({{Feature(860), Integer(value)}});
}

AttributeBytesNameSpaces TableWith(long value)
{
    AttributeBytesNameSpaces table;
    table.SetNameSpaceAttributes(NameSpace(1), Settings(value));
    return table;
}

ByteBuffer BlobOf(const ByteBuffer& table)
{
    return Hex(kszHeader).append(CabCompressedBuffer::CreateWithUncompressedData(table)->GetCompressedBufferState());
}

ByteBuffer TableStateOf(const AttributeBytesRawList& elements)
{
    return Bytes("ABNS")
        .append(Hex("0100020003000400"))
        .append(Bytes("ABIL"))
        .append(elements.GetAttributeBytesRawListState());
}

ByteBuffer WithRecordedSize(ByteBuffer blob, const char* bigEndianSize)
{
    // The blob ends with a 4-byte big-endian size and a 4-byte signature, so the size starts 8
    // bytes before the end. The blob comes in by value, and the caller's stays sound for the next
    // size.
    std::ranges::copy(Hex(bigEndianSize), blob.end() - 8);
    return blob;
}

AttributeBytesRawList SettingsIn(const PersistentAttributes& container)
{
    // The list starts with -1, a value that no test here stores, so a read that leaves it
    // untouched cannot pass for a result. A container without this name space must empty the list,
    // where the table's own GetNameSpaceAttributes throws.
    AttributeBytesRawList list = Settings(-1);
    container.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace, list);
    return list;
}

TEST(NameSpaces, AreUniqueAndOrderedByNumber)
{
    AttributeBytesNameSpaces table;
    table.SetNameSpaceAttributes(NameSpace(3), Settings(3));
    table.SetNameSpaceAttributes(NameSpace(2), Settings(0));
    table.SetNameSpaceAttributes(NameSpace(2), Settings(2));
    table.SetNameSpaceAttributes(NameSpace(1), Settings(1));
    table.DeleteNameSpaceAttributes(NameSpace(1));

    AttributeBytesRawList list;
    ASSERT_EQ(table.GetNumberOfNameSpaces(), 2u);
    for (const unsigned int index : {0, 1})
    {
        table.GetNameSpaceByIndex(index, list);
        EXPECT_TRUE(list == Settings(index + 2));
    }
    table.GetNameSpaceAttributes(PersistentAttributes::GetDataModelDevicePropNameSpaceId(), list);
    EXPECT_TRUE(list == Settings(2));
    EXPECT_THROW(table.GetNameSpaceByIndex(2, list), ExceptionIndexOutOfBounds);
    EXPECT_THROW(table.GetNameSpaceAttributes(NameSpace(1), list), ExceptionFeatureNotFound);
}

TEST(NameSpaces, ReportTheWritersVersionAndWriteTheirOwn)
{
    DriverVersion writer;
    ByteBuffer state;
    AttributeBytesNameSpaces(Hex(kszTable), &writer).GetAttributeBytesNameSpacesState(state);
    EXPECT_TRUE(writer == DriverVersion(1, 2, 3, 4));

    ByteBuffer expected = Hex(kszTable);
    std::ranges::copy(Hex("98154C0400000000"), expected.begin() + 4);
    EXPECT_EQ(state, expected);
    EXPECT_THROW(AttributeBytesNameSpaces(Bytes("ABNS1234567")), ExceptionNotEnoughBytesForDesiredDataType);
}

TEST(NameSpaces, AnImportedValueThatIsNoListIsRefused)
{
    const AttributeBytesNameSpaces table(TableStateOf(Raw({{NameSpace(1), Integer(1)}})));
    AttributeBytesRawList list;
    EXPECT_THROW(table.GetNameSpaceByIndex(0, list), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(table.GetNameSpaceAttributes(NameSpace(1), list), ExceptionAttributeValueTypeMismatch);
}

CHILD_ROUTINE(WriteBlob)
{
    AttributeBytesNameSpaces table;
    for (const auto& [id, count] : {std::pair(&PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), 2),
                                    std::pair(&PersistentAttributes::GetDataModelDocPropNameSpaceId(), 5000)})
    {
        AttributeBytesRawList list;
        for (long feature = 0; feature < count; ++feature)
            list.AddAttributeBytes({Feature(feature), Integer(7 * feature)});
        table.SetNameSpaceAttributes(*id, list);
    }
    WriteBytes(arguments[0], PersistentAttributes(table).GetPersistentAttributesState());
}

TEST(PersistentAttributes, StartsAsTheBlobOfAnEmptyTable)
{
    const PersistentAttributes container;
    const ByteBuffer blob = container.GetPersistentAttributesState();
    ByteBuffer table(blob.begin() + 16, blob.end());
    ASSERT_TRUE(CabCompressedBuffer::TryToUncompressStateData(table));
    EXPECT_EQ(table, Hex("41424E53 98154C0400000000 4142494C 4142524C"));
    EXPECT_EQ(container.GetPersistentAttributesStateSize(), blob.size());
    EXPECT_TRUE(container.GetAttributeBytesNameSpaces().IsEmpty());
    EXPECT_TRUE(SettingsIn(container).IsEmpty());
}

TEST(PersistentAttributes, ReadsTheBlobOfAnOlderWriterAndKeepsItAsItIs)
{
    const ByteBuffer blob = Hex(kszHeader).append(Hex(kszTableAsZlibState));
    for (const bool storeOnly : {false, true})
    {
        PersistentAttributes container(TableWith(9));
        DriverVersion writer;
        EXPECT_TRUE(container.ImportPersistentAttributesState(blob, writer, storeOnly, true));
        EXPECT_TRUE(writer == DriverVersion(1, 2, 3, 4));
        EXPECT_TRUE(SettingsIn(container) == Settings(5));
        EXPECT_EQ(container.GetPersistentAttributesState(), blob);

        // Setting a table, even the container's own, builds a new blob. The version read back from
        // it is therefore that of the current build and no longer 1.2.3.4.
        container.SetAttributeBytesNameSpaces(container.GetAttributeBytesNameSpaces());
        EXPECT_TRUE(SettingsIn(PersistentAttributes(container.GetPersistentAttributesState(), storeOnly, &writer)) ==
                    Settings(5));
        EXPECT_TRUE(writer == gkoCurrentBuildDriverVersion);
    }
}

TEST(PersistentAttributes, IsDecompressedOnlyWhenReadAndThenOnce)
{
    const ByteBuffer blob = BlobOf(Hex(kszTable));
    int decompressions = 0;
    const auto counted = SWAP_IMPORT(FDICreate, [&](auto... arguments) {
        ++decompressions;
        return ::FDICreate(arguments...);
    });

    // Storing, assigning and dumping with false leave the table packed. The first read expands it
    // and the result stays with the container, so the copy made from assigned afterwards brings
    // the table along and the count stays at 1.
    const PersistentAttributes stored(blob, true);
    PersistentAttributes assigned(TableWith(9));
    assigned = stored;
    PersistentAttributes::DumpStateData(blob, false);
    EXPECT_EQ(decompressions, 0);

    EXPECT_TRUE(SettingsIn(assigned) == Settings(5));
    EXPECT_TRUE(SettingsIn(PersistentAttributes(assigned)) == Settings(5));
    EXPECT_EQ(decompressions, 1);
}

template <class Exception>
void ExpectRefused(const ByteBuffer& blob, bool isContainerFault)
{
    PersistentAttributes container(TableWith(9));
    const ByteBuffer before = container.GetPersistentAttributesState();
    DriverVersion writer;
    // The last argument chooses how a fault in the container (header, footer or size) is told:
    // true throws, false returns false. A fault in the table's own contents throws either way,
    // which is what isContainerFault tells apart. The starting value 9 and the saved state then
    // show that none of the attempts changed anything.
    EXPECT_THROW(container.ImportPersistentAttributesState(blob, writer, false, true), Exception);
    if (isContainerFault)
        EXPECT_FALSE(container.ImportPersistentAttributesState(blob, writer, false, false));
    else
        EXPECT_THROW(container.ImportPersistentAttributesState(blob, writer, false, false), Exception);
    EXPECT_THROW(PersistentAttributes::DumpStateData(blob, true), Exception);
    EXPECT_EQ(container.GetPersistentAttributesState(), before);
    EXPECT_TRUE(SettingsIn(container) == Settings(9));
}

// Damage behind a sound header also passes a store-only import, and then fails every read.
template <class Exception>
void ExpectUnreadable(const ByteBuffer& blob, bool isContainerFault)
{
    ExpectRefused<Exception>(blob, isContainerFault);
    const PersistentAttributes stored(blob, true);
    EXPECT_THROW(SettingsIn(stored), Exception);
    // The second read matters too: a failed expansion must not leave an empty table behind that
    // the next read would take for the result.
    EXPECT_THROW(SettingsIn(stored), Exception);
    EXPECT_THROW(stored.GetAttributeBytesNameSpaces(), Exception);
}

TEST(PersistentAttributes, RefusesAnyOtherHeader)
{
    // The first header is 15 bytes, one short of the 16 needed; the other two are whole but differ
    // in one byte of the first or the second number. A store-only construction must refuse them as
    // well, as it puts off the table but not the header.
    for (const char* header : {"10000000 01000720 01000200030004", "11000000 01000720 0100020003000400",
                               "10000000 02000720 0100020003000400"})
    {
        ExpectRefused<ExceptionMissingOrBadPersistentAttributesFormat>(Hex(header), true);
        EXPECT_THROW(PersistentAttributes(Hex(header), true), ExceptionMissingOrBadPersistentAttributesFormat);
    }
}

TEST(PersistentAttributes, DamageFailsEveryReadAndReplacesNothing)
{
    const AttributeBytes nameSpace(NameSpace(1), Collection({}));
    ExpectUnreadable<ExceptionMissingOrBadCompressedBufferFooter>(Hex(kszHeader), true);
    ExpectUnreadable<ExceptionMissingOrBadAttributeBytesFormat>(BlobOf(Bytes("ABILABRL")), false);
    ExpectUnreadable<ExceptionDuplicateAttributeId>(BlobOf(TableStateOf(Raw({nameSpace, nameSpace}))), false);
}

TEST(PersistentAttributes, TheRecordedSizeIsCheckedButNotTrusted)
{
    const ByteBuffer blob = BlobOf(Hex(kszTable));
    const Allocations allocations;
    // The true size is 47, or 2F, so 2E and 30 are off by one, and 80000000 is negative when read
    // as a signed number. The limit on the largest allocation shows that 7FFFFFFF, almost 2 GB, is
    // not reserved on the footer's word.
    for (const char* size : {"00000000", "0000002E", "00000030", "7FFFFFFF", "80000000"})
    {
        SCOPED_TRACE(size);
        ExpectUnreadable<ExceptionMissingOrBadPersistentAttributesFormat>(WithRecordedSize(blob, size), true);
    }
    EXPECT_LT(allocations.Largest(), 1024u * 1024);

    EXPECT_TRUE(PersistentAttributes(BlobOf({}), true).GetAttributeBytesNameSpaces().IsEmpty());
}

TEST(PersistentAttributes, AFailedCompressionKeepsBlobAndTable)
{
    PersistentAttributes container(TableWith(1));
    const ByteBuffer before = container.GetPersistentAttributesState();
    {
        // Packing can fail, so it must be finished before the container gives up its old blob.
        // Here no compression context can be made, and both the blob and the readable table must
        // still be those of value 1.
        const auto failing = SWAP_IMPORT(FCICreate, [](auto...) { return HFCI(); });
        EXPECT_THROW(container.SetAttributeBytesNameSpaces(TableWith(2)), VorlaException);
    }
    EXPECT_EQ(container.GetPersistentAttributesState(), before);
    EXPECT_TRUE(SettingsIn(container) == Settings(1));
}

TEST(PersistentAttributes, SurvivesAnyDamageToItsTable)
{
    // Each damaged table is packed anew, so the header, the footer and the checksums fit and the
    // damage gets as far as the code that reads the table. ElementsOf then walks the list to its
    // end.
    Sweep(Hex(kszTable), [](const ByteBuffer& table) { ElementsOf(SettingsIn(PersistentAttributes(BlobOf(table)))); });
}

TEST(PersistentAttributes, ADamagedBlobIsRefusedOrGivesItsSettings)
{
    for (const ByteBuffer& sound : {BlobOf(Hex(kszTable)), Hex(kszHeader).append(Hex(kszTableAsZlibState))})
    {
        Sweep(sound, [](const ByteBuffer& blob) {
            const AttributeBytesRawList settings = SettingsIn(PersistentAttributes(blob));
            if (settings == Settings(5) || settings.IsEmpty())
                return;
            // Then the blob holds another table that is sound, behind checksums that the damage left whole.
            const std::optional<ByteBuffer> table =
                SoundCabinetContent(CabinetOfState(ByteBuffer(blob.begin() + 16, blob.end())));
            EXPECT_TRUE(table && *table != Hex(kszTable)) << testing::PrintToString(blob);
        });
    }
}

} // namespace
