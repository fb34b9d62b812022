#include "InsertionFixture.h"

#include <thread>

namespace veskaro::test {
namespace {

using Kind = DirectInputOutcome::Kind;

class CurrentTextInputTest : public InsertionTest { };

TEST_F(CurrentTextInputTest, EmptyTextIsRefusedAtOnceWithoutDiagnostic)
{
    field();
    int queries = 0;
    desktop.workspace.onFrontmostQuery = [&] { ++queries; };
    auto delivery = insert("");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].message, "入力する文章がありません。");
    EXPECT_EQ(delivery.at, 0);
    EXPECT_FALSE(delivery.diagnostic);
    EXPECT_EQ(queries, 0);
}

TEST_F(CurrentTextInputTest, WithoutAFieldAttemptsRunEveryRetryIntervalAndGiveUpOnceAtTheDeadline)
{
    std::vector<double> attempts;
    double start = desktop.clock.uptime();
    desktop.workspace.onFrontmostQuery = [&] { attempts.push_back(desktop.clock.uptime() - start); };
    auto delivery = insert("text");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::blocked);
    EXPECT_EQ(delivery.outcomes[0].message, "前面のアプリを取得できません。");
    EXPECT_EQ(delivery.diagnostic, "前面のアプリを取得できません。");
    EXPECT_NEAR(delivery.at, 1.2, 1e-9);
    ASSERT_EQ(attempts.size(), 10u);
    for (std::size_t i = 0; i < attempts.size(); ++i)
        EXPECT_NEAR(attempts[i], 0.12 * i, 1e-9);
    desktop.clock.advance(5);
    EXPECT_EQ(attempts.size(), 10u);
}

TEST_F(CurrentTextInputTest, TheLastAttemptWaitsOnlyForWhatIsLeftOfTheWindow)
{
    std::vector<double> attempts;
    double start = desktop.clock.uptime();
    desktop.workspace.onFrontmostQuery = [&] {
        attempts.push_back(desktop.clock.uptime() - start);
        if (attempts.size() == 1)
            desktop.clock.elapse(0.03); // a slow first capture puts every later attempt off the 0.12 s grid
    };
    auto delivery = insert("text");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].message, "前面のアプリを取得できません。");
    EXPECT_NEAR(attempts.back(), 1.11, 1e-9);
    EXPECT_NEAR(delivery.at, 1.2, 1e-9);
}

TEST_F(CurrentTextInputTest, FieldAppearingWithinTheWindowGetsTheText)
{
    desktop.clock.main().asyncAfter(0.5, [&] { field(); });
    auto delivery = insert("late");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_GT(delivery.at, 0.5);
}

TEST_F(CurrentTextInputTest, UncertainIsDeliveredOnceAndNeverInsertedAgain)
{
    auto f = field();
    f->settable.erase("AXSelectedText");
    f->reflectDelay = 10.0;
    auto delivery = insert("ab");
    desktop.clock.advance(15);
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(desktop.keyboard.typed(), u"a");
}

TEST_F(CurrentTextInputTest, OutcomesAfterTheDeadlineAreStillDelivered)
{
    auto f = field(u"", { 0, 0 }, "com.google.chrome");
    f->reflectDelay = 1.5;
    auto delivery = insert("x");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_GT(delivery.at, 1.2);
}

TEST_F(CurrentTextInputTest, CallFromAnotherThreadCompletesOnTheMainThread)
{
    field();
    std::vector<DirectInputOutcome> outcomes;
    bool onMain = false;
    std::thread caller([&] {
        CurrentTextInput::insert("abc", [&](DirectInputOutcome outcome) {
            onMain = platform::isMainThread();
            outcomes.push_back(outcome);
        });
    });
    caller.join();
    desktop.clock.waitUntil([&] { return !outcomes.empty(); });
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(diagnosticField(CurrentTextInput::lastOperationDiagnostic(), "outcome"), "inserted(receipt)");
}

} // namespace
} // namespace veskaro::test
