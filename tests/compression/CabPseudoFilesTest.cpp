#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/compression/CabBufferAsFile.h"
#include "utilities/compression/CabCompressionContext.h"
#include "utilities/compression/CabDecompressionContext.h"
#include "utilities/compression/CabFile.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <fcntl.h>

namespace
{

class CabPseudoFiles : public testing::Test
{
protected:
    ByteBuffer Read(CabAbstractFile& file, INT_PTR handle, unsigned int count)
    {
        unsigned char bytes[100];
        return ByteBuffer(bytes, std::max(file.ReadCabFile(handle, bytes, count, &m_nError), 0));
    }

    int m_nError = 0;
    ByteBuffer m_oContent = Bytes("0123456789");
    CabBufferAsFile m_oFile{L"folder\\name", m_oContent};
    const INT_PTR m_hFile = m_oFile.OpenCabFile(0, 0, &m_nError);
};

void Compress(CabAbstractFile& source, CabAbstractFile& cabinet)
{
    CabCompressionContext context(source, cabinet);
    context.OpenCabinetContext();
    context.AddFile();
    context.FlushFolder();
    context.FlushCabinet();
}

} // namespace

TEST_F(CabPseudoFiles, EachHandleHasItsOwnPosition)
{
    const INT_PTR second = m_oFile.OpenCabFile(0, 0, &m_nError);
    EXPECT_EQ(Read(m_oFile, m_hFile, 9), Bytes("012345678"));
    EXPECT_EQ(Read(m_oFile, second, 2), Bytes("01"));
    EXPECT_EQ(Read(m_oFile, m_hFile, 9), Bytes("9"));
    EXPECT_EQ(Read(m_oFile, m_hFile, 9), Bytes(""));
    EXPECT_EQ(m_oFile.SeekCabFile(second, 3, SEEK_CUR, &m_nError), 5);

    EXPECT_EQ(m_oFile.CloseCabFile(second, &m_nError), 0);
    EXPECT_THROW(Read(m_oFile, second, 1), ExceptionFileOperationCompression);
}

TEST_F(CabPseudoFiles, AWriteEnlargesTheBufferAndEndsWhatCanBeRead)
{
    EXPECT_EQ(m_oFile.SeekCabFile(m_hFile, 1, SEEK_END, &m_nError), 11);
    EXPECT_EQ(Read(m_oFile, m_hFile, 1), Bytes(""));
    EXPECT_EQ(m_oFile.WriteCabFile(m_hFile, "xy", 2, &m_nError), 2);
    m_oFile.SeekCabFile(m_hFile, 0, SEEK_SET, &m_nError);
    m_oFile.WriteCabFile(m_hFile, "ab", 2, &m_nError);

    EXPECT_EQ(m_oContent, Bytes({"ab23456789\0xy", 13}));
    EXPECT_EQ(Read(m_oFile, m_oFile.OpenCabFile(0, 0, &m_nError), 100), Bytes("ab"));
    EXPECT_EQ(m_oFile.SeekCabFile(m_hFile, 0, SEEK_END, &m_nError), 13);
}

TEST_F(CabPseudoFiles, WhatDoesNotFitFailsAndChangesNothing)
{
    for (const auto& [offset, origin] : {std::pair{-1L, SEEK_SET}, {LONG_MAX, SEEK_END}, {0L, 3}})
    {
        m_nError = 0;
        EXPECT_EQ(m_oFile.SeekCabFile(m_hFile, offset, origin, &m_nError), -1);
        EXPECT_EQ(m_nError, EBADF);
    }
    EXPECT_GE(m_oFile.GetErrorText().Find(L", -1, 0x0): illegal seek position results! "), 0);
    {
        const Allocations failing(1);
        EXPECT_EQ(m_oFile.WriteCabFile(m_hFile, "abcdefghijk", 11, &m_nError), -1);
    }
    EXPECT_EQ(Read(m_oFile, m_hFile, 100), Bytes("0123456789"));
    m_oFile.SeekCabFile(m_hFile, LONG_MAX, SEEK_SET, &m_nError);
    EXPECT_EQ(m_oFile.WriteCabFile(m_hFile, "a", 1, &m_nError), -1);

    CabBufferAsFile fixed(L"fixed", m_oContent.data(), 5);
    EXPECT_EQ(fixed.WriteCabFile(fixed.OpenCabFile(0, 0, &m_nError), "abcdef", 6, &m_nError), -1);
    EXPECT_EQ(m_oContent, Bytes("0123456789"));

    EXPECT_EQ(CabBufferAsFile(L"nothing", nullptr, 0).OpenCabFile(0, 0, &m_nError), -1);
    EXPECT_EQ(m_nError, ENOENT);
}

TEST_F(CabPseudoFiles, TheTableKeepsATemporaryFileUntilItsLastReferenceGoes)
{
    char name[CB_MAX_FILENAME];
    EXPECT_EQ(m_oFile.GetTempCabFile(name, 5), nullptr);
    {
        const CabFileObjectManager files;
        CabAbstractFile* temporary = m_oFile.GetTempCabFile(name, sizeof(name)).release();
        CabFileObjectManager().RegisterFile(temporary, true);
        EXPECT_EQ(files.FindOrCreateFileByName(name, nullptr).get(), temporary);
        EXPECT_EQ(files.FindOrCreateFileByHandle(temporary->OpenCabFile(0, 0, &m_nError), nullptr).get(), temporary);
    }
    EXPECT_TRUE(dynamic_cast<CabFile*>(CabFileObjectManager().FindOrCreateFileByName(name, nullptr).get()));
}

TEST_F(CabPseudoFiles, AContextWorksOnDiskFilesToo)
{
    const TempFolder folder;
    WriteBytes(folder / L"a.txt", m_oContent);
    CabFile source(folder / L"a.txt", nullptr);
    CabFile cabinet(folder / L"a.cab", nullptr);
    Compress(source, cabinet);

    ByteBuffer unpacked;
    CabBufferAsFile target(L"a.txt", unpacked);
    {
        CabDecompressionContext context(cabinet, target);
        context.OpenCabinetContext();
        context.ValidateCabinet();
        context.DecompressCabinetFile();
    }
    EXPECT_EQ(unpacked, m_oContent);

    ASSERT_NE(cabinet.OpenCabFile(_O_RDONLY, 0, &m_nError), -1);
    EXPECT_EQ(cabinet.DeleteCabFile(&m_nError), 0);
    EXPECT_EQ(cabinet.OpenCabFile(_O_RDONLY, 0, &m_nError), -1);
    EXPECT_EQ(m_nError, ENOENT);
    EXPECT_GE(cabinet.GetErrorText().Find(L"for the file '" + cabinet.GetName() + L"'! errno=2 "), 0);

    char name[MAX_PATH];
    const auto temporary = cabinet.GetTempCabFile(name, sizeof(name));
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->GetNameWithoutPath().Left(3), L"FCI");
    EXPECT_FALSE(Exists(name));
    EXPECT_EQ(cabinet.GetTempCabFile(name, temporary->GetName().GetLength()), nullptr);
}

TEST_F(CabPseudoFiles, AContextDescribesItsFailureAndLeavesNothingInTheTable)
{
    const CabFileObjectManager files;
    CabBufferAsFile missing(L"missing", nullptr, 0);
    {
        CabCompressionContext context(missing, m_oFile);
        context.OpenCabinetContext();
        EXPECT_EQ(context.GetErrorDescription(), L"None");
        EXPECT_THROW(context.AddFile(), ExceptionCompression);
        EXPECT_EQ(context.GetErrorDescription().SpanExcluding(L"="),
                  L"1: FCIERR_OPEN_SRC (Failure opening file to be stored in cabinet) (err type");
        EXPECT_GE(context.GetErrorText().Find(L"There's no buffer specified"), 0);
    }
    EXPECT_EQ(files.FindFileByName(L"missing"), nullptr);

    CabDecompressionContext context(missing, m_oFile);
    context.OpenCabinetContext();
    EXPECT_THROW(context.ValidateCabinet(), ExceptionFileOperationCompression);
    EXPECT_EQ(context.GetErrorTypeString(11), L"FDIERROR_USER_ABORT (FDI aborted)");
    EXPECT_EQ(context.GetErrorTypeString(12), L"Unknown FDIERROR_XXX value");

    CabContext::AnsiName name;
    EXPECT_THROW(CabContext::GetPathAndNameFromFileObject(CabFile(CVString(L'n', 256), nullptr), name),
                 ExceptionFileOperationCompression);
}

TEST_F(CabPseudoFiles, AnEmptySourceIsSurvived)
{
    // Wine cannot flush such a cabinet, and seeks on the handle -1 on its way out.
    ByteBuffer nothing;
    CabBufferAsFile source(L"nothing", nothing);
    try
    {
        Compress(source, m_oFile);
    }
    catch (const ExceptionCompression&)
    {
    }
    EXPECT_EQ(CabFileObjectManager().FindFileByName(L"nothing"), nullptr);
}
