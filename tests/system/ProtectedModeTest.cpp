#include "environment/system/OperatingSystem.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"
#include "system/FakeWindows.h"

namespace
{

constexpr wchar_t kszTestKey[] = L"Software\\Vorla\\PrinterDriver\\V5.0\\IEProtectedModeTest";

int s_nQuestions = 0;

template <HRESULT Result, BOOL Answer>
ImportSwap BrowserAnswering()
{
    return Provide(
        "IEIsProtectedModeProcess", +[](BOOL* isProtected) {
            ++s_nQuestions;
            *isProtected = Answer;
            return Result;
        });
}

ImportSwap RefusingNewKeys()
{
    return SWAP_IMPORT(RegCreateKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
}

class ProtectedMode : public testing::Test
{
    const IsolatedRegistry m_oRegistry;
};

TEST_F(ProtectedMode, IsAskedOfTheBrowserOnceAndOnlyWhenItMatters)
{
    if (RerunInChild())
        return;
    const auto browser = BrowserAnswering<S_OK, TRUE>();
    {
        const auto refused = RefusingNewKeys();
        EXPECT_FALSE(OperatingSystem::IsOkToWriteToHkcu());
        EXPECT_EQ(s_nQuestions, 0);
    }
    EXPECT_FALSE(OperatingSystem::IsOkToWriteToHkcu());
    EXPECT_TRUE(OperatingSystem::IsIeProtectedModeProcess());
    EXPECT_EQ(s_nQuestions, 1);
}

TEST_F(ProtectedMode, IsOffWithoutABrowser)
{
    if (RerunInChild())
        return;
    const auto browser = Withhold("IEIsProtectedModeProcess");
    EXPECT_TRUE(OperatingSystem::IsOkToWriteToHkcu());
}

CHILD_ROUTINE(ProbeWithoutAnAnswer)
{
    const auto browser = BrowserAnswering<E_NOTIMPL, FALSE>();
    const bool refused = arguments[0] == L"refused";
    {
        const auto registry = refused ? std::optional(RefusingNewKeys()) : std::nullopt;
        EXPECT_EQ(OperatingSystem::IsIeProtectedModeProcess(), refused);
    }
    EXPECT_EQ(OperatingSystem::IsOkToWriteToHkcu(), !refused);
}

TEST_F(ProtectedMode, IsTriedOutInSplWow64AndNowhereElse)
{
    RunInChild(ProbeWithoutAnAnswer, {.arguments = {L"allowed"}});
    RunInChild(ProbeWithoutAnAnswer, {.programName = L"splwow64.exe", .arguments = {L"refused"}});
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kszTestKey));
    RunInChild(ProbeWithoutAnAnswer, {.programName = L"splwow64.exe", .arguments = {L"allowed"}});
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kszTestKey));
}

} // namespace
