// Base64, URIs and e-mail addresses. base64_test.py compares the encoder with the openssl command.

#include "support/ChildProcess.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

constexpr wchar_t kchGuard = L'#';

// Writes one line for each flag and each length of the input's start, ended by "|".
CHILD_ROUTINE(EncodeEveryLengthAsBase64)
{
    const ByteBuffer input = ReadBytes(arguments[0]);
    ByteBuffer lines;
    for (unsigned long flags = 0; flags <= 3; ++flags)
    {
        for (int length = 0; length <= std::ssize(input); ++length)
        {
            const int required = VorlaUtilities::Base64EncodeGetRequiredLength(length, flags);
            std::wstring out(required + 8, kchGuard);
            int written = required;
            ASSERT_EQ(VorlaUtilities::Base64Encode(input.data(), length, out.data(), &written, flags), 1);
            EXPECT_LE(written, required);
            EXPECT_EQ(out.find_first_not_of(kchGuard, written), out.npos);

            const CVString text(out.data(), written);
            EXPECT_EQ(text.Base64DecodeAsBinaryData(), ByteBuffer(input.data(), length));
            lines.appendAscii(text + L'|');
        }
    }
    WriteBytes(arguments[1], lines);
}

TEST(Base64, EncodesOnlyIntoTheRequiredRoom)
{
    EXPECT_EQ(VorlaUtilities::Base64EncodeGetRequiredLength(3, 0), 6);
    EXPECT_EQ(VorlaUtilities::Base64EncodeGetRequiredLength(57, 0), 80);
    EXPECT_EQ(VorlaUtilities::Base64EncodeGetRequiredLength(1, 3), 4);
    EXPECT_EQ(VorlaUtilities::Base64EncodeGetRequiredLength(-9, 0), 0);
    EXPECT_GT(VorlaUtilities::Base64EncodeGetRequiredLength(INT_MAX / 4, 0), INT_MAX / 4);
    EXPECT_THROW(VorlaUtilities::Base64EncodeGetRequiredLength(INT_MAX / 4 + 1, 0), ExceptionInvalidArgument);

    const ByteBuffer data = Bytes("abc");
    wchar_t out[8]{};
    int room = 5;
    EXPECT_EQ(VorlaUtilities::Base64Encode(data.data(), 3, out, &room, 0), 0);
    EXPECT_EQ(VorlaUtilities::Base64Encode(data.data(), -1, out, &room, 0), 0);
    EXPECT_EQ(VorlaUtilities::Base64Encode(nullptr, 0, out, &room, 0), 0);
    EXPECT_EQ(room, 5);
    EXPECT_STREQ(out, L"");
}

TEST(Base64, DecodesPastForeignCharactersAndCountsWhatDoesNotFit)
{
    EXPECT_EQ(CVString(L"Y=W \u0159\r\nJj*Z").Base64DecodeAsBinaryData(), Bytes("abc"));
    EXPECT_EQ(CVString(L"YQ\0Jj", 5).Base64DecodeAsBinaryData(), Bytes("a"));

    ByteBuffer out = Bytes("####");
    int room = 3;
    EXPECT_EQ(VorlaUtilities::Base64Decode(L"YWJjZA==", 8, out.data(), &room), 0);
    EXPECT_EQ(room, 4);
    EXPECT_EQ(out, Bytes("abc#"));
    EXPECT_EQ(VorlaUtilities::Base64Decode(L"YWJjZA==", 3, nullptr, &room), 0);
    EXPECT_EQ(room, 2);
    // Only a lack of room is a failure.
    EXPECT_EQ(VorlaUtilities::Base64Decode(L"YQ", -1, out.data(), &room), 1);
    EXPECT_EQ(room, 0);
    room = 5;
    EXPECT_EQ(VorlaUtilities::Base64Decode(nullptr, 4, out.data(), &room), 1);
    EXPECT_EQ(room, 0);
    EXPECT_EQ(VorlaUtilities::Base64Decode(L"YQ", 2, out.data(), nullptr), 0);
    EXPECT_EQ(out, Bytes("abc#"));
}

TEST(Base64, CarriesTextAsItsUnits)
{
    const CVString encoded = CVString(L"a\u20AC").Base64EncodeUnicodeString();
    EXPECT_EQ(ByteBuffer(encoded), ByteBuffer(L"YQCsIA=="));
    EXPECT_EQ(CVString::Base64EncodeBinaryData({}), L"");

    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"YQCsIA==", "6100 AC20"}, {L"YQAAAA==", "6100"}, {L"YQBi", "6100 6200"}, {L"YQAA", "6100"}, {L"", ""}};
    for (const auto& [text, units] : cases)
        EXPECT_EQ(ByteBuffer(CVString(text).Base64DecodeAsUnicodeString()), Hex(units));
}

TEST(EncodeURI, EscapesEachUtf8ByteOutsideTheFewPlainOnes)
{
    EXPECT_EQ(VorlaUtilities::EncodeURI(L"a~b=c d-Z._9"), L"a~b=c%20d-Z._9");
    EXPECT_EQ(VorlaUtilities::EncodeURI(L"\n%/\u00E9\U0001F600"), L"%0A%25%2F%C3%A9%F0%9F%98%80");
    EXPECT_EQ(VorlaUtilities::EncodeURI(L""), L"");
}

TEST(EmailAddress, IsJudgedByItsForm)
{
    for (const CVString valid :
         {L"a@b.c", L".a+b@c.d", L"a@b.", L"\"a@b\"@c.d", L"\"a\\ b\"@c.d", L"a.\"(\".b@c.d", L"\"a\\\"@c.d"})
        EXPECT_TRUE(VorlaUtilities::IsEmailAddressValid(valid)) << valid;
    for (const CVString invalid :
         {L"",        L"a.b",        L"@b.c",       L"a.@b.c", L"a@",         L"a@b",           L"a@.b",
          L"a@b..c",  L"a@b@c.d",    L"a b@c.d",    L"a;@c.d", L"\u00E9@b.c", L"a@b.\x7F",      L"\"a b\"@c.d",
          L"\"a@c.d", L"\"a\"b@c.d", L"a\"b\"@c.d", L"\"a\\",  L"\"a\"",      L"\"a\\\"b\"@c.d"})
        EXPECT_FALSE(VorlaUtilities::IsEmailAddressValid(invalid)) << invalid;
    EXPECT_FALSE(VorlaUtilities::IsEmailAddressValid(nullptr));
}

} // namespace
