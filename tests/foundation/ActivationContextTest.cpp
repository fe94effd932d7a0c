#include "utilities/utilitiesdll/foundation/ActivationContext.h"

#include "support/Test.h"

namespace
{

TEST(ActivationContext, TheLibrarysManifestRedirectsTheCommonControls)
{
    HANDLE cache = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(CreateMyActivationContext(::GetModuleHandleW(nullptr), &cache));
    const HANDLE context = GetMyActivationContext(::GetModuleHandleW(L"q4utilQN.dll"), &cache);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetMyActivationContext(nullptr, &cache), context);

    ULONG_PTR cookie = 0;
    ACTCTX_SECTION_KEYED_DATA found{.cbSize = sizeof(found)};
    ::ActivateActCtx(context, &cookie);
    EXPECT_TRUE(
        ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &found));
    ::DeactivateActCtx(0, cookie);
    ::ReleaseActCtx(context);
}

} // namespace
