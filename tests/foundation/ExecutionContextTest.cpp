#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/ExecutionContextStack.h"
#include "utilities/utilitiesdll/foundation/UtilitiesDllPerThreadStorage.h"

namespace
{

static_assert(ECIE_PRINTER_EVENT == 31510 && ECIE_THREAD_DLL_MANAGER == 31612 &&
              CECIE_ADD_UI_COMMON_CONSTRAINTS == 31508);

TEST(ExecutionContext, NamesItsIdentifiers)
{
    EXPECT_EQ(ExecutionContextBase::GetDebugDisplayString(31500, false), L"NOT_SPECIFIED");
    EXPECT_EQ(ExecutionContextBase::GetDebugDisplayString(31652, true), L"ECIE_NO_MORE_ENUMS");
    EXPECT_EQ(ExecutionContextBase::GetDebugDisplayString(31653, true), L"");
    EXPECT_EQ(ConstraintExecutionContextBase::GetDebugDisplayString(31514, false), L"NO_MORE_ENUMS");
    EXPECT_EQ(ConstraintExecutionContextBase::GetDebugDisplayString(31515, false), L"");
}

TEST(ExecutionContext, ShowsItsLocationUnlessTheMessageDoes)
{
    const auto dump = [](const wchar_t* function, bool embedded, bool withMessage) {
        return BasicExecutionContext(ECIE_GENERATE_VPIF, L"c:\\a.cpp", function, 7, embedded, L"100%s")
            .GetDumpDisplayString(withMessage);
    };
    EXPECT_EQ(dump(L"A::B", false, true), L"GENERATE_VPIF: 100%s (A::B line 7)");
    EXPECT_EQ(dump(L"Free", false, false), L"GENERATE_VPIF (c:\\a.cpp, Free line 7)");
    EXPECT_EQ(dump(L"A::B", true, true), L"GENERATE_VPIF: 100%s");
    EXPECT_EQ(dump(L"A::B", true, false), L"GENERATE_VPIF");
}

// A context of another module's making, with the same fields as a basic one.
class ForeignContext : public ExecutionContextBase
{
public:
    using ExecutionContextBase::ExecutionContextBase;

    std::unique_ptr<ExecutionContextBase> Clone() const override { return std::make_unique<ForeignContext>(*this); }
    bool IsEqual(const ExecutionContextBase&) const override { return false; }
    bool LessThan(const ExecutionContextBase& other) const override { return *this < other; }
    CVString GetDumpDisplayString(bool) const override { return {}; }
    void Dump(bool) const override {}
};

TEST(ExecutionContext, OrdersByPlaceButIsEqualOnlyInEveryField)
{
    const BasicExecutionContext context(1, L"a", L"f", 5, false, L"one");
    const BasicExecutionContext otherMessage(1, L"a", L"f", 5, false, L"two");
    EXPECT_TRUE(context.IsEqual(*context.Clone()));
    EXPECT_FALSE(context.IsEqual(ForeignContext(1, L"a", L"f", 5, false, L"one")));
    EXPECT_TRUE(context.LessThan(ForeignContext(1, L"a", L"f", 6, false, L"one")));
    EXPECT_FALSE(context.IsEqual(otherMessage) || context.LessThan(otherMessage) || otherMessage.LessThan(context));
    EXPECT_TRUE(context.LessThan(BasicExecutionContext(1, L"a", L"f", -1, false, L"")));
    EXPECT_TRUE(context.LessThan(BasicExecutionContext(1, L"b", L"f", 1, false, L"")));
    EXPECT_FALSE(context.LessThan(BasicExecutionContext(-1, L"b", L"f", 9, false, L"")));
}

TEST(ExecutionContext, ConstraintScopesLeaveATrail)
{
    const ConstraintExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
    {
        const ConstraintExecutionContextLifetime outer(
            std::make_unique<BasicConstraintExecutionContext>(31501, L"why"));
        const ConstraintExecutionContextLifetime inner(std::make_unique<BasicConstraintExecutionContext>(31505, L"  "));
        ConstraintExecutionContextStack separate;
        const ConstraintExecutionContextLifetime elsewhere(
            separate, std::make_unique<BasicConstraintExecutionContext>(31502, L""));

        EXPECT_EQ(stack.GetMostRecentContext(), 31505);
        EXPECT_EQ(stack.GetStackString(), L"\r\n\t\t\t\t  CECIE_ADD_DI_COMMON_CONSTRAINTS::COMMENT:: why"
                                          L"\r\n\t\t\t\t    CECIE_ADD_DI_XPS_CONSTRAINTS\r\n\t\t\t");
        EXPECT_EQ(separate.GetMostRecentContextDisplayString(true), L"ADD_DI_LUMO_CONSTRAINTS (,  line 0)");
    }
    EXPECT_EQ(stack.GetMostRecentContext(), CECIE_NOT_SPECIFIED);
    EXPECT_EQ(stack.GetMostRecentContextDisplayString(true), L"<No Context>");
    EXPECT_EQ(BasicConstraintExecutionContext(0, L" ").GetContextAndMessage(31500, false),
              L"NOT_SPECIFIED::COMMENT::  ");
}

TEST(ExecutionContext, ALifetimeWithoutAContextIsReportedAsNone)
{
    ExecutionContextStack stack;
    const ExecutionContextLifetime outer(
        stack, std::make_unique<BasicExecutionContext>(ECIE_GENERATE_VPIF, L"", L"f", 3, true, L""));
    {
        const ExecutionContextLifetime none(stack, nullptr);
        EXPECT_EQ(stack.GetMostRecentContextDisplayString(true), L"<No Context>");
        EXPECT_THAT(stack.GetMultiLineDisplayString(true).GetLpcwstr(),
                    testing::EndsWith(L"(2 levels deep):\r\n  GENERATE_VPIF\r\n    <No Context>\r\n"));
    }
    EXPECT_NE(stack.GetMostRecentContextDisplayString(true), L"<No Context>");

    ConstraintExecutionContextStack constraints;
    const ConstraintExecutionContextLifetime none(constraints, nullptr);
    EXPECT_EQ(constraints.GetMostRecentContext(), CECIE_NOT_SPECIFIED);
    EXPECT_EQ(constraints.GetStackString(), L"\r\n\t\t\t\t  <No Context>\r\n\t\t\t");
}

} // namespace
