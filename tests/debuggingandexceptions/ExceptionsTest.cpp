#include "utilities/debuggingandexceptions/Exceptions.h"

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/VorlaComException.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <cstring>
#include <set>

using testing::EndsWith;
using testing::HasSubstr;

namespace
{

std::unique_ptr<ExecutionContextBase> Context(int id, const wchar_t* message)
{
    return std::make_unique<BasicExecutionContext>(id, L"file", L"A::B", 3, false, message);
}

void FailInsideThreeContexts()
{
    const ExecutionContextLifetime outer(Context(ECIE_PRINTER_EVENT, L""));
    const ExecutionContextLifetime middle(Context(ECIE_UPGRADE_PRINTER, L"old"));
    const ExecutionContextLifetime inner(Context(ECIE_IMPORT_VCAP, L""));
    ByteBuffer().getAsLongValue();
}

TEST(Exceptions, OneFromTheLibraryReportsItsContextsAfterTheirScopesHaveEnded)
{
    EXPECT_THROW(FailInsideThreeContexts(), VorlaException);
    EXPECT_THROW(FailInsideThreeContexts(), std::exception);
    const auto exception = Thrown<ExceptionNotEnoughBytesForDesiredDataType>(FailInsideThreeContexts);
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->GetExceptionIdentifierForUserDisplay(), L"003:000:0668");
    EXPECT_EQ(CVString(exception->what()),
              CVString::FormatString(
                  L"Object of ExceptionNotEnoughBytesForDesiredDataType thrown from:\r\n\r\n"
                  L"Path:\t\r\nFile:\tbytebuffer\r\nMethod:\tByteBuffer::WalkBufferToGetLong()\r\nLine:\t668\r\n"
                  L"Execution context (Thread=0x%04lx) (3 levels deep):\r\n"
                  L"  PRINTER_EVENT (A::B line 3)\r\n"
                  L"    UPGRADE_PRINTER: old (A::B line 3)\r\n"
                  L"      IMPORT_VCAP (A::B line 3)\r\n",
                  ::GetCurrentThreadId()));
}

TEST(Exceptions, OneFromTheLibraryIsCaughtByItsMiddleClass)
{
    const auto readMissingFile = [] {
        ByteBuffer bytes;
        SimpleFile(L"C:\\no such folder\\no such file").ReadTheFile(bytes);
    };
    EXPECT_THROW(readMissingFile(), ExceptionCreateFileForReading);
    EXPECT_THROW(readMissingFile(), ExceptionFile);
    EXPECT_THROW(readMissingFile(), VorlaException);
    EXPECT_THROW(readMissingFile(), std::exception);
}

TEST(Exceptions, ARaiseNamesItsSourceRelativeToTheProject)
{
    const auto exception = Thrown<ExceptionInvalidArgument>(
        [] { ByteBuffer::createCountedStringFormatFromString(CVString(L'x', 40'000)); });
    EXPECT_THAT(exception->what(),
                HasSubstr("Path:\tsrc\\utilities\\utilitiesdll\\foundation\\\r\nFile:\tByteBuffer.cpp\r\n"));
}

TEST(Exceptions, EachClassHasItsOwnCodeAndIsCaughtByItsMiddleClass)
{
    std::set<CVString> codes;
    const auto check = [&](const VorlaException& exception) {
        const CVString code = exception.GetExceptionTypeByNumericCode();
        codes.insert(code);
        EXPECT_EQ(code.Left(3) == L"024", dynamic_cast<const ExceptionCommunicationsFailure*>(&exception) != nullptr);
        EXPECT_EQ(code.Left(3) == L"065", dynamic_cast<const ExceptionFile*>(&exception) != nullptr);
    };
#define CHECK(Name, Base, code) check(Get##Name({}, {}, 0, {}, nullptr));
    Q4UTIL_TYPED_EXCEPTIONS(CHECK)
    EXPECT_EQ(codes.size(), 92u);
    EXPECT_EQ(GetExceptionWSD({}, {}, 12, {}, nullptr).GetExceptionIdentifierForUserDisplay(), L"024:010:0012");
}

TEST(Exceptions, WhatIsCutToItsBufferNeverSharedAndNeverThrows)
{
    ExceptionReadFile exception(L"100%s%n", L"file", 1, L"f", nullptr);
    const char* text = exception.what();
    EXPECT_THAT(text, EndsWith("(0 levels deep):\r\n\r\nDetails:\r\n\t100%s%n\r\n"));

    const ExceptionReadFile large(CVString(L'x', 5000), L"file", 1, L"f", nullptr);
    EXPECT_EQ(std::strlen(large.what()), 2047u);
    exception = large;
    EXPECT_EQ(exception.what(), text);
    EXPECT_STREQ(text, large.what());

    const ExceptionReadFile fresh(large);
    const Allocations failing(1);
    EXPECT_STREQ(fresh.what(), "");
}

TEST(Exceptions, ForeignOnesAreDescribedToo)
{
    EXPECT_EQ(VorlaException::GetExceptionDescription(std::runtime_error("why")),
              L"Object of std::runtime_error\r\n\r\n\twhy\r\n");
    EXPECT_EQ(VorlaException::GetExceptionDescription(std::logic_error("")),
              L"Object of std::logic_error\r\n\r\n\tNo additional information available.\r\n");
    EXPECT_EQ(VorlaException::GetExceptionIdentifierForUserDisplay(std::bad_alloc()), L"000:000:000");
}

TEST(Exceptions, AComFailureAddsItsResult)
{
    const auto describe = [](unsigned long result) -> std::string {
        return GetVorlaComException({}, {}, 40, {}, nullptr, static_cast<long>(result)).what();
    };
    EXPECT_THAT(describe(0x80040205), EndsWith("\n\tCOM Error HRESULT = 0x80040205 (IDispatch error #5).\n\n"));
    EXPECT_THAT(describe(0xA0040205), EndsWith("(Unknown error 0xA0040205).\n\n"));

    char system[256]{};
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, E_OUTOFMEMORY, 0, system, 256, nullptr);
    EXPECT_THAT(describe(E_OUTOFMEMORY), EndsWith("0x8007000e (" + std::string(system, length - 2) + ").\n\n"));
}

TEST(Exceptions, AParseFailureCarriesItsCode)
{
    const auto make = [](short code) { return GetVpifParseException({}, {}, 215, {}, nullptr, code); };
    EXPECT_EQ(make(2).GetExceptionIdentifierForUserDisplay(), L"001:002:0215");
    EXPECT_EQ(make(-1).GetExceptionIdentifierForUserDisplay(), L"001:-01:0215");
    EXPECT_EQ(make(26).GetCodeString(), L"NO_CATEGORY_FOR_VCAP_ATTRIBUTE");
    EXPECT_EQ(make(27).GetCodeString(), L"<Unknown code!!!>");
    EXPECT_EQ(make(-1).GetCodeString(), L"<Unknown code!!!>");
}

} // namespace
