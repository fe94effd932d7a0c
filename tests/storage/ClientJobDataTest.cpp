#include "utilities/utilitiesdll/storage/ClientJobDataReaderWriter.h"

#include "support/ImportSwap.h"
#include "support/Sweep.h"
#include "support/Test.h"

#include <cstring>
#include <string>

namespace
{

constexpr DWORD kdwJob = 7;
HANDLE const khPrinter = reinterpret_cast<HANDLE>(0x1234);

// Wine's spooler keeps no parameter text and cannot set a level-2 job, so the test is the spooler, as documented.
class ClientJobDataTest : public testing::Test
{
protected:
    struct Written
    {
        DWORD level = 0;
        DWORD command = 0;
        DWORD position = 0;
        std::wstring parameters;
        std::wstring document;
        int count = 0;
    };

    std::wstring m_sParameters;
    Written m_oWritten;

    ImportSwap m_oGetJob =
        SWAP_IMPORT(GetJobW, [this](HANDLE printer, DWORD job, DWORD level, BYTE* data, DWORD size, DWORD* needed) {
            if (printer != khPrinter || job != kdwJob || level != 2)
            {
                ::SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            const std::wstring document = L"Report";
            const DWORD strings =
                static_cast<DWORD>((document.size() + 1 + m_sParameters.size() + 1) * sizeof(wchar_t));
            *needed = sizeof(JOB_INFO_2W) + strings;
            if (size < *needed)
            {
                ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            JOB_INFO_2W information{};
            information.JobId = job;
            information.Position = 3;
            auto* text = reinterpret_cast<wchar_t*>(data + sizeof(JOB_INFO_2W));
            std::memcpy(text, document.c_str(), (document.size() + 1) * sizeof(wchar_t));
            information.pDocument = text;
            text += document.size() + 1;
            std::memcpy(text, m_sParameters.c_str(), (m_sParameters.size() + 1) * sizeof(wchar_t));
            information.pParameters = text;
            std::memcpy(data, &information, sizeof(information));
            return TRUE;
        });
    ImportSwap m_oSetJob =
        SWAP_IMPORT(SetJobW, [this](HANDLE printer, DWORD job, DWORD level, BYTE* data, DWORD command) {
            if (printer != khPrinter || job != kdwJob)
                return FALSE;
            const auto* information = reinterpret_cast<const JOB_INFO_2W*>(data);
            m_oWritten = {level,
                          command,
                          information->Position,
                          information->pParameters,
                          information->pDocument,
                          m_oWritten.count + 1};
            m_sParameters = information->pParameters;
            return TRUE;
        });
};

// Exposes the encoding.
class Encoding : public ClientJobDataReaderWriter
{
public:
    Encoding() : ClientJobDataReaderWriter(nullptr, 0) {}
    using ClientJobDataReaderWriter::EncodeCharsDisallowedInValues;
    using ClientJobDataReaderWriter::RestoreCharsDisallowedInValues;
};

TEST_F(ClientJobDataTest, KeepsTextsWithTheSyntaxAndAnyWhiteSpaceThroughCommitAndRead)
{
    const CVString value = L"a=b; c\u3000d\u2010\u2020\u2030\t\u00A0e";
    {
        ClientJobDataReaderWriter writer(khPrinter, kdwJob);
        writer.AddToParameterList(1, value);
        writer.AddToParameterList(2, 42L);
        writer.AddToParameterList(3, CVString::Base64EncodeBinaryData(Hex("00 FF 3D 3B")));
        writer.CommitAdditions();
    }
    EXPECT_EQ(m_oWritten.count, 1);
    EXPECT_EQ(m_oWritten.level, 2u);
    EXPECT_EQ(m_oWritten.command, 0u);
    EXPECT_EQ(m_oWritten.position, static_cast<DWORD>(JOB_POSITION_UNSPECIFIED));
    EXPECT_EQ(m_oWritten.document, L"Report");
    const std::wstring written = m_oWritten.parameters;
    EXPECT_TRUE(written.starts_with(L"S3=")) << written.size();
    EXPECT_NE(written.find(L";L2=42;S1="), std::wstring::npos);
    const std::wstring encoded = written.substr(written.find(L"S1=") + 3);
    EXPECT_EQ(encoded.size(), static_cast<size_t>(value.GetLength()) + 1);
    for (size_t index = 0; index + 1 < encoded.size(); ++index)
        EXPECT_GE(encoded[index], 0x100) << index;

    ClientJobDataReaderWriter reader(khPrinter, kdwJob);
    CVString text;
    EXPECT_TRUE(reader.GetStringFromParameterList(1, text));
    EXPECT_EQ(text, value);
    long number = 0;
    EXPECT_TRUE(reader.GetLongFromParameterList(2, number));
    EXPECT_EQ(number, 42);
    ByteBuffer bytes;
    EXPECT_TRUE(reader.GetByteBufferFromParameterList(3, bytes));
    EXPECT_EQ(bytes, Hex("00 FF 3D 3B"));
}

TEST_F(ClientJobDataTest, FindsTheNewestItemOfAnIdAndRemovesWholeItems)
{
    m_sParameters = L"L1 = 5 ;L15=x;L5=-12z;Sx=;L8=word;L9=99999999999;L10=3";
    ClientJobDataReaderWriter job(khPrinter, kdwJob);
    long number = 1;
    const struct
    {
        int id;
        bool found;
        long value;
    } lookups[] = {{1, true, 5}, {5, true, -12}, {8, true, 0}, {9, true, LONG_MAX}, {10, false, 0}, {2, false, 0}};
    for (const auto& [id, found, value] : lookups)
    {
        EXPECT_EQ(job.GetLongFromParameterList(id, number), found) << id;
        EXPECT_EQ(number, value) << id;
    }

    job.AddToParameterList(7, 3L);
    job.AddToParameterList(7, 4L);
    EXPECT_TRUE(job.GetLongFromParameterList(7, number));
    EXPECT_EQ(number, 4);
    EXPECT_TRUE(job.RemoveFromParameterList(7));
    EXPECT_TRUE(job.GetLongFromParameterList(7, number));
    EXPECT_EQ(number, 3);

    EXPECT_TRUE(job.RemoveFromParameterList(5));
    EXPECT_FALSE(job.RemoveFromParameterList(10)); // no ";" follows
    EXPECT_FALSE(job.RemoveFromParameterList(6));
    job.AddToParameterList(-1, CVString(L"minus"));
    job.CommitAdditions();
    EXPECT_EQ(m_oWritten.parameters, L"S4294967295=" +
                                         std::wstring(Encoding().EncodeCharsDisallowedInValues(L"minus")) +
                                         L";L7=3;L1=5;L15=x;Sx=;L8=word;L9=99999999999;L10=3");
    CVString text;
    EXPECT_TRUE(job.GetStringFromParameterList(-1, text));
    EXPECT_EQ(text, L"minus");
}

TEST_F(ClientJobDataTest, EncodesEachUnitAwayFromTheSyntax)
{
    Encoding encoding;
    const CVString plain = L"A=;\u00E9\u4E2D\uF012";
    const CVString encoded = encoding.EncodeCharsDisallowedInValues(plain);
    EXPECT_EQ(encoded, CVString(L"\uF014\uF0D3\uF0B3\uF09E\u4ED2\uF021"));
    // A unit of the marker's high byte loses it; all others come back.
    EXPECT_EQ(encoding.RestoreCharsDisallowedInValues(encoded), L"A=;\u00E9\u4E2D\u0012");
}

TEST_F(ClientJobDataTest, ReadsAndWritesNothingForAJobThatCannotBeRead)
{
    m_sParameters = L"L1=5;";
    ClientJobDataReaderWriter job(khPrinter, kdwJob + 1);
    long number = 9;
    EXPECT_FALSE(job.GetLongFromParameterList(1, number));
    EXPECT_EQ(number, 0);
    ByteBuffer bytes = Bytes("untouched");
    EXPECT_FALSE(job.GetByteBufferFromParameterList(1, bytes));
    EXPECT_EQ(bytes, Bytes("untouched"));
    job.AddToParameterList(1, 6L);
    job.CommitAdditions();
    EXPECT_EQ(m_oWritten.count, 0);
}

TEST_F(ClientJobDataTest, ReadsAnyDamagedParameterText)
{
    m_sParameters =
        L"S3=" + std::wstring(Encoding().EncodeCharsDisallowedInValues(L"a=b;")) + L";L2=-42;S1=" +
        std::wstring(Encoding().EncodeCharsDisallowedInValues(CVString::Base64EncodeBinaryData(Hex("00 FF 3D 3B")))) +
        L";";
    const ByteBuffer units(CVString(m_sParameters.c_str()));
    Sweep(units, [&](const ByteBuffer& damaged) {
        m_sParameters.assign(reinterpret_cast<const wchar_t*>(damaged.data()), damaged.size() / sizeof(wchar_t));
        ClientJobDataReaderWriter job(khPrinter, kdwJob);
        for (const int id : {1, 2, 3})
        {
            CVString text;
            long number = 0;
            ByteBuffer bytes;
            job.GetStringFromParameterList(id, text);
            job.GetLongFromParameterList(id, number);
            job.GetByteBufferFromParameterList(id, bytes);
            EXPECT_LE(static_cast<size_t>(text.GetLength()), m_sParameters.size()) << id;
            EXPECT_LE(bytes.size(), damaged.size()) << id;
        }
        job.RemoveFromParameterList(2);
    });
}

} // namespace
