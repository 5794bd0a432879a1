// Across the tests: a test waits for a condition, never for a duration. A
// budget of a few seconds for something to happen holds on a quiet machine
// and fails now and then on a loaded two-core one, where CI runs; a test
// that times the program fails there too. Every wait is bounded only by the
// shared patience, far above what any case needs, and a time limit of the
// program is set by the test through a setting or an injected value.

#include "TestSupport.h"
#include "tests/shell/SourceFiles.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace qlx::test;

namespace {

// A number of milliseconds of a second or more: a budget, where a shorter
// one is the step of a loop that looks again.
bool Budget(const QString& digits)
{
    return digits.toLongLong() >= 1000;
}

// The ways a test can give something a fixed time to happen, or time the
// program, found on one line (with the line after it, where a call goes on).
QStringList TimedWaits(const QString& line, const QString& next)
{
    static const QRegularExpression waitFor(QStringLiteral(R"(\bqWaitFor\((?!Window))"));
    static const QRegularExpression lastNumber(QStringLiteral(R"(,\s*(\d+)\s*\)\s*[;)])"));
    static const QRegularExpression processWait(QStringLiteral(
        R"(\bwaitFor(?:Finished|Started|ReadyRead|Connected|Disconnected|BytesWritten|NewConnection)\(\s*(\d+)\s*\))"));
    static const QRegularExpression elapsed(QStringLiteral(R"(\belapsed\(\)\s*[<>]=?\s*(\d+))"));
    static const QRegularExpression deadline(QStringLiteral(R"(\bQDeadlineTimer\s*\w*\s*[({]\s*(\d+))"));
    static const QRegularExpression clock(
        QStringLiteral(R"(_clock::now\(\)\s*\+\s*std::chrono::(?:milliseconds|seconds)\(\s*(\d+))"));
    static const QRegularExpression timed(QStringLiteral(
        R"(\b(?:EXPECT|ASSERT)_(?:LT|LE)\([^;]*\belapsed\(\)|\b(?:EXPECT|ASSERT)_(?:LT|LE)\(\s*\w*[Ww]aited\b)"));
    QStringList found;
    if (waitFor.match(line).hasMatch()) {
        const QRegularExpressionMatch m = lastNumber.match(line + u' ' + next.trimmed());
        if (m.hasMatch() && Budget(m.captured(1)))
            found << QStringLiteral("a condition given a fixed time");
    }
    if (const QRegularExpressionMatch m = processWait.match(line); m.hasMatch() && Budget(m.captured(1)))
        found << QStringLiteral("a program given a fixed time");
    if (const QRegularExpressionMatch m = elapsed.match(line); m.hasMatch() && Budget(m.captured(1)))
        found << QStringLiteral("a loop given a fixed time");
    if (const QRegularExpressionMatch m = deadline.match(line); m.hasMatch() && Budget(m.captured(1)))
        found << QStringLiteral("a deadline of a fixed time");
    if (const QRegularExpressionMatch m = clock.match(line); m.hasMatch())
        found << QStringLiteral("a deadline of a fixed time");
    if (timed.match(line).hasMatch())
        found << QStringLiteral("the program timed");
    return found;
}

// A loop that looks a fixed number of times with a pause between looks: a
// budget in another form.
bool CountedLook(const QStringList& lines, int i)
{
    static const QRegularExpression counted(QStringLiteral(R"(\bfor \(int \w+ = 0; \w+ < (\d+) && [^;]+; \+\+\w+\))"));
    static const QRegularExpression pause(
        QStringLiteral(R"(\b(?:msleep|sleep_for|usleep|qWait|processEvents)\(|CheckSynchronize\(\s*[1-9])"));
    const QRegularExpressionMatch m = counted.match(lines[i]);
    if (!m.hasMatch())
        return false;
    for (int k = i; k < std::min(int(lines.size()), i + 3); ++k)
        if (pause.match(lines[k]).hasMatch())
            return true;
    return false;
}

} // namespace

TEST(TestWaits, EveryWaitIsForAConditionWithinTheSharedPatience)
{
    int waits = 0;
    QStringList faults;
    for (const auto& [path, lines] : SourcesUnder(SourceRoot(), {QStringLiteral("tests")})) {
        // This check's own patterns, and the fuzzers, which bound each
        // input's run on purpose.
        if (path.endsWith(QLatin1String("TestWaitsTest.cpp")) || path.startsWith(QLatin1String("tests/fuzz/")))
            continue;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.contains(QLatin1String("kPatienceMs")) || line.contains(QLatin1String("Patiently(")))
                ++waits;
            QStringList found = TimedWaits(line, i + 1 < lines.size() ? lines[i + 1] : QString());
            if (CountedLook(lines, i))
                found << QStringLiteral("a look repeated a fixed number of times");
            for (const QString& what : found)
                faults << path + u':' + QString::number(i + 1) + QStringLiteral(": ") + what + QStringLiteral(": ")
                        + line.trimmed();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The scan read the tests.
    EXPECT_GT(waits, 50) << "the tests were not found under " << SourceRoot().toStdString();
}

// The check finds each form of a timed wait, and passes the same waits
// bounded by the shared patience.
TEST(TestWaits, TheCheckFindsEachFormOfABudget)
{
    struct Case {
        const char* line;
        const char* next;
        bool timed;
    };
    const Case cases[] = {
        {"EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));", "", true},
        {"ASSERT_TRUE(QTest::qWaitFor([&] { return r->Ready(); },", "5000));", true},
        {"EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, qlx::test::kPatienceMs));", "", false},
        {"ASSERT_TRUE(p.waitForFinished(20000));", "", true},
        {"ASSERT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));", "", false},
        {"if (child.waitForReadyRead(100))", "", false},
        {"while (!done && t.elapsed() < 30000)", "", true},
        {"if (t.elapsed() > 10000) {", "", true},
        {"if (quiet.elapsed() > 400)", "", false},
        {"QDeadlineTimer deadline(10000);", "", true},
        {"const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);", "", true},
        {"EXPECT_LT(clock.elapsed(), 10000);", "", true},
        {"EXPECT_LT(waited, 2000);", "", true},
        // A least time the program must take holds however loaded the
        // machine is.
        {"EXPECT_GE(clock.elapsed(), 60);", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TimedWaits(QString::fromUtf8(c.line), QString::fromUtf8(c.next)).isEmpty(), c.timed) << c.line;
    const QStringList counted = {QStringLiteral("    for (int i = 0; i < 100 && !ran; ++i)"),
                                 QStringLiteral("        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);")};
    EXPECT_TRUE(CountedLook(counted, 0));
    const QStringList walked = {QStringLiteral("    for (int i = 0; i < 25 && pos != corner; ++i) {"),
                                QStringLiteral("        Press(w->Control, leg.key);")};
    EXPECT_FALSE(CountedLook(walked, 0)) << "a bounded walk of keys waits for nothing";
}
