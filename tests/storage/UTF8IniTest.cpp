/*
 * Checks UTF8Ini, which offers the calls for Windows profile files with wide strings while the
 * file itself holds UTF-8. Files are written as raw bytes and read through the class, or the other
 * way round with the platform's own calls as the witness. The lists of entries and section names
 * need most care: each item ends with a NUL and one more NUL closes the list, even where it is cut
 * short. A buffer filled with a marker shows any unit written beyond the size that was passed.
 */
#include "utilities/utilitiesdll/storage/UTF8Ini.h"

#include "support/Files.h"
#include "support/Test.h"

#include <array>
#include <string>

namespace
{

// The bytes of an 8-bit text with its NULs.
template <size_t Size>
std::wstring List(const wchar_t (&units)[Size])
{
    // Size includes the NUL that the compiler adds to the literal, so it is taken off; the NULs
    // written inside the literal stay.
    return std::wstring(units, Size - 1);
}

class UTF8IniTest : public testing::Test
{
protected:
    void Write(std::string_view content) const { WriteBytes(m_csPath, Bytes(content)); }

    // The whole buffer, so that a unit written beyond the list shows.
    std::wstring Out() const { return std::wstring(m_aOut.data(), m_aOut.size()); }

    TempFolder m_oFolder;
    CVString m_csPath = m_oFolder / L"values.ini";
    UTF8Ini m_oIni;
    // Each unit starts as #, which none of the expected lists contain, so an untouched unit can be
    // told from a written NUL.
    std::array<wchar_t, 16> m_aOut = Sentinels();

    static std::array<wchar_t, 16> Sentinels()
    {
        std::array<wchar_t, 16> units;
        units.fill(L'#');
        return units;
    }
};

TEST_F(UTF8IniTest, RefusesMissingArgumentsWithoutAskingThePlatform)
{
    // The stored 7 differs from the default 5, so the result tells whether the file was read at
    // all.
    Write("[s]\r\nk=7\r\n");
    unsigned char bytes[4] = {1, 2, 3, 4};
    const wchar_t* f = m_csPath;
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(L"s", L"k", 5, nullptr), 5u);
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(nullptr, L"k", 5, f), 5u);
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(L"s", L"k", 5, f), 7u);

    // With a size of zero there is no room even for a closing NUL, so the buffer must stay as it
    // was.
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(L"s", L"k", L"d", m_aOut.data(), 0, f), 0);
    EXPECT_EQ(m_aOut[0], L'#');
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(L"s", nullptr, L"d", m_aOut.data(), 16, f), 0);
    EXPECT_FALSE(m_oIni.GetPrivateProfileStructW(L"s", L"k", bytes, 0, f));
    EXPECT_FALSE(m_oIni.GetPrivateProfileStructW(L"s", L"k", nullptr, 4, f));
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionW(L"s", m_aOut.data(), 0, f), 0u);
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionNamesW(m_aOut.data(), 16, nullptr), 0u);
    EXPECT_EQ(m_aOut[0], L'#');

    EXPECT_FALSE(m_oIni.WritePrivateProfileStringW(nullptr, L"k", L"v", f));
    EXPECT_FALSE(m_oIni.WritePrivateProfileInt(L"s", L"k", 1, nullptr));
    EXPECT_FALSE(m_oIni.WritePrivateProfileStructW(L"s", L"k", bytes, 0, f));
    // None of the refused writes may have changed a byte of the file.
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("[s]\r\nk=7\r\n"));
}

TEST_F(UTF8IniTest, ReadsASectionAsAClosedListOfUtf8Entries)
{
    // UTF-8 without a mark, as the 8-bit calls see it.
    Write("[s]\r\na=1\r\nb=2\r\n[\xC3\x84]\r\nk=\xE4\xB8\xAD\r\n");
    // The count includes the NUL behind each entry but not the one that closes the list: 4 for a=1
    // and 4 for b=2 give 8.
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionW(L"s", m_aOut.data(), 16, m_csPath), 8u);
    EXPECT_EQ(Out().substr(0, 10), List(L"a=1\0b=2\0\0#"));

    m_aOut = Sentinels();
    // The count is in UTF-8 bytes and not in units of the buffer: k= takes two, the character
    // three and its NUL one, which makes 6, while only five units are written with the closing
    // NUL.
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionW(L"\u00C4", m_aOut.data(), 16, m_csPath), 6u);
    EXPECT_EQ(Out().substr(0, 5), List(L"k=\u4E2D\0\0"));

    m_aOut = Sentinels();
    const std::array<wchar_t, 16> before = m_aOut;
    char raw[2] = {};
    // What a size of one returns is left to the platform: its answer for the same file is the
    // expected value.
    const DWORD platform = ::GetPrivateProfileSectionA("s", raw, 1, m_csPath.GetAsMultiByte(CP_ACP).data());
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionW(L"s", m_aOut.data(), 1, m_csPath), platform);
    EXPECT_EQ(m_aOut[0], L'\0');
    EXPECT_TRUE(std::equal(m_aOut.begin() + 1, m_aOut.end(), before.begin() + 1));
}

TEST_F(UTF8IniTest, ClosesAListThatDoesNotFitWithinItsSize)
{
    Write("[first]\r\nkey=value\r\n[second]\r\n[third]\r\n");
    // The entry needs eleven units with both NULs, so each of these sizes cuts it.
    for (const unsigned long size : {1ul, 2ul, 3ul, 6ul, 9ul})
    {
        m_aOut = Sentinels();
        const unsigned long count = m_oIni.GetPrivateProfileSectionW(L"first", m_aOut.data(), size, m_csPath);
        // A list that was cut reports its size less 2, for the two NULs at its end. Sizes of 1 and
        // 2 have no room for text, so their count is left open.
        EXPECT_TRUE(size <= 2 || count == size - 2) << size << ": " << count;
        m_aOut = Sentinels();
        m_oIni.GetPrivateProfileSectionNamesW(m_aOut.data(), size, m_csPath);
        const std::wstring out = Out();
        // A NUL must lie within the given size, so that a caller who looks for the end of the list
        // stays inside the buffer.
        EXPECT_NE(out.substr(0, size).find(L'\0'), std::wstring::npos) << size;
        EXPECT_EQ(out.substr(size), std::wstring(16 - size, L'#')) << size;
    }
    m_aOut = Sentinels();
    // The three names need 6, 7 and 6 units and a closing NUL, 20 in all, so a buffer of 16 cuts
    // them too and the count is 14.
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionNamesW(m_aOut.data(), 16, m_csPath), 16u - 2);
}

TEST_F(UTF8IniTest, WritesKeysNumbersStructuresAndSections)
{
    const wchar_t* f = m_csPath;
    EXPECT_TRUE(m_oIni.WritePrivateProfileInt(L"s", L"n", -5, f));
    EXPECT_TRUE(m_oIni.WritePrivateProfileStringW(L"s", L"t", L"text", f));
    // The zero in the middle would end the data early if it were handled as text.
    unsigned char bytes[3] = {0xAB, 0x00, 0x01};
    EXPECT_TRUE(m_oIni.WritePrivateProfileStructW(L"s", L"b", bytes, 3, f));
    wchar_t text[16] = {};
    ::GetPrivateProfileStringW(L"s", L"n", L"", text, 16, f);
    EXPECT_STREQ(text, L"-5");
    // The text is -5, but the call returns an unsigned number, so the value comes back as
    // 4294967291.
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(L"s", L"n", 0, f), static_cast<unsigned>(-5));
    unsigned char read[3] = {};
    EXPECT_TRUE(m_oIni.GetPrivateProfileStructW(L"s", L"b", read, 3, f));
    EXPECT_EQ(ByteBuffer(read, 3), ByteBuffer(bytes, 3));

    // Only the first entry of a text is written, and nothing that lies behind it.
    EXPECT_TRUE(m_oIni.WritePrivateProfileSectionW(L"w", L"k=\u00E4", f));
    // Reads the section with the 8-bit call to see the stored bytes: the one wide character became
    // the two bytes C3 A4, which makes five with k= and the NUL.
    char raw[64] = {};
    const DWORD count = ::GetPrivateProfileSectionA("w", raw, sizeof(raw), CVString(f).GetAsMultiByte(CP_ACP).data());
    EXPECT_EQ(std::string(raw, count), std::string("k=\xC3\xA4\0", 5));
    // A null text removes the section's entries, and a null key below removes the whole section s.
    // After both no section name is left.
    EXPECT_TRUE(m_oIni.WritePrivateProfileSectionW(L"w", nullptr, f));
    EXPECT_EQ(::GetPrivateProfileSectionW(L"w", text, 16, f), 0u);
    EXPECT_TRUE(m_oIni.WritePrivateProfileStringW(L"s", nullptr, nullptr, f));
    EXPECT_EQ(::GetPrivateProfileSectionNamesW(text, 16, f), 0u);
}

} // namespace
