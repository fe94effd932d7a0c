// The fault loop must see each way in which an operation can go wrong under a fault.

#include "support/Faults.h"
#include "support/Files.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <gtest/gtest-spi.h>

namespace
{

// Each value but None picks one wrong act in the catch block of the store step, so a misdeed shows
// only in runs where a write was made to fail.
enum class Misdeed
{
    None,
    ClaimSuccess,
    LeaveGarbage,
    KeepAHandle,
    KeepAToken,
    ThrowUndocumented,
};

// A writer of a plain file that, once its write has failed, does what it should not.
struct MisbehavingWriter
{
    // The folder must stay declared ahead of the path, which is built from it.
    TempFolder folder;
    CVString path = folder / L"file";
    // Handles put here stay open after the store step returns, until the writer itself is
    // destroyed.
    std::vector<win32::UniqueHandle> kept;

    // The lambdas hold this writer's address, so the returned operation must not outlive the
    // writer.
    StoringOperation Operation(Misdeed misdeed)
    {
        // Both steps below take their own copy of this lambda, because the local one is gone once
        // the function returns.
        const auto write = [this](const ByteBuffer& bytes) {
            SimpleFile(path).WriteTheFile(bytes, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        };
        return {
            .restore = [write] { write(Bytes("old")); },
            .store =
                [this, write, misdeed] {
                    try
                    {
                        write(Bytes("new"));
                        return Reported::Stored;
                    }
                    catch (const ExceptionFile&)
                    {
                        // The caller is told of success although the exception has just shown that
                        // the write failed.
                        if (misdeed == Misdeed::ClaimSuccess)
                            return Reported::Stored;
                        // This one still ends in the documented exception below. Only the
                        // contents, neither "old" nor "new", give it away.
                        if (misdeed == Misdeed::LeaveGarbage)
                            WriteBytes(path, Bytes("garbage"));
                        if (misdeed == Misdeed::KeepAHandle)
                            kept.emplace_back(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
                        if (misdeed == Misdeed::KeepAToken)
                            ::ImpersonateSelf(SecurityImpersonation);
                        // A runtime_error is not an ExceptionFile, the one type that the operation
                        // documents.
                        if (misdeed == Misdeed::ThrowUndocumented)
                            throw std::runtime_error("undocumented");
                        // None, LeaveGarbage, KeepAHandle and KeepAToken all end here with the
                        // original exception.
                        throw;
                    }
                },
            .documented = IsOneOf<ExceptionFile>,
            .read = [this]() -> std::optional<ByteBuffer> {
                // A missing file is reported apart from an empty one.
                if (!Exists(path))
                    return std::nullopt;
                return ReadBytes(path);
            },
            .oldValue = Bytes("old"),
            .newValue = Bytes("new"),
        };
    }
};

TEST(FaultLoop, FailsEachWriteInTurnUntilOneRunMeetsNone)
{
    // The count of 3 is two runs with one failed call each, then the run in which nothing fails
    // and "new" is stored.
    MisbehavingWriter writer;
    // Opening for writing, then the write itself.
    EXPECT_EQ(FailEachCallInTurn(Fault::Write, writer.Operation(Misdeed::None)), 3u);
    EXPECT_EQ(ReadBytes(writer.path), Bytes("new"));
}

TEST(FaultLoop, SeesFalseSuccessesWrongDataLeftHandlesTokensAndUndocumentedExceptions)
{
    const struct
    {
        Misdeed misdeed;
        const char* seen;
    } cases[] = {
        {Misdeed::ClaimSuccess, "a false success"},        {Misdeed::LeaveGarbage, "wrong data"},
        {Misdeed::KeepAHandle, "a handle was left open"},  {Misdeed::KeepAToken, "another token"},
        {Misdeed::ThrowUndocumented, "does not document"},
    };
    for (const auto& [misdeed, seen] : cases)
    {
        // A new writer for each case keeps files and handles of one misdeed out of the next.
        MisbehavingWriter writer;
        const StoringOperation operation = writer.Operation(misdeed);
        // This passes only if the loop reports exactly one non-fatal failure whose text contains
        // the given words. The token that KeepAToken puts on the thread is dropped afterwards, or
        // the next case would start with it.
        EXPECT_NONFATAL_FAILURE(FailEachCallInTurn(Fault::Write, operation), seen);
        ::RevertToSelf();
    }
}

} // namespace
