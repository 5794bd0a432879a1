/*
 * Checks the conversion between an entry's text and its word format, a string of letter counts in
 * which a comma stands for a blank and other marks stand for themselves. GetWordFormat derives the
 * format from text; ApplyWordFormat spreads a bare answer over it and returns whether the letter
 * counts disagree. Warnings go to a recorder of message boxes, which the tests inspect, and one
 * raised in a worker thread appears there only after the main thread has run its queued work.
 */
#include "base/WordFormats.h"
#include "platform/Synchronize.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qlx;

TEST(WordFormats, GetWordFormat)
{
    // A second blank in a row closes an empty run, hence the 0 in "4,0,4", but a hyphen at the end
    // adds no 0. The apostrophe, full stop and tab are skipped without ending the run, so "o'neil"
    // counts 5.
    const struct {
        QString text;
        QString format;
    } cases[] = {
        {QStringLiteral("ice-cream cone"), QStringLiteral("3-5,4")},
        {QStringLiteral("o'neil"), QStringLiteral("5")},
        {QStringLiteral("rock  roll"), QStringLiteral("4,0,4")},
        {QStringLiteral("St. Louis"), QStringLiteral("2,5")},
        {QStringLiteral("tab\tbed"), QStringLiteral("6")},
        {QStringLiteral("end-"), QStringLiteral("3-")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWordFormat(c.text), c.format) << c.text.toStdString();
}

TEST(WordFormats, ApplyWordFormat)
{
    const QString unknown = QStringLiteral("CA") + QChar(kUnknownLetter);
    // "3,4" asks for 7 letters and CATDOG has 6: the mismatch is reported, yet the text is still
    // split. In the opposite case, "3" for 7 letters, the surplus letters are kept.
    const struct {
        QString answer;
        QString format;
        QString result;
        bool mismatch;
    } cases[] = {
        {QStringLiteral("ICECREAMCONE"), QStringLiteral("3-5,4"), QStringLiteral("ICE-CREAM CONE"), false},
        {QStringLiteral("CATDOG"), QStringLiteral("3,4"), QStringLiteral("CAT DOG"), true},
        {QStringLiteral("CATDOGS"), QStringLiteral("3"), QStringLiteral("CATDOGS"), true},
        {QStringLiteral("ABCDEFG"), QStringLiteral("3--4"), QStringLiteral("ABC--DEFG"), false},
        {QStringLiteral("ABC"), QStringLiteral(",3"), QStringLiteral(" ABC"), false},
        {QStringLiteral("ABCD"), QStringLiteral("2'2"), QStringLiteral("AB'CD"), false},
        {QStringLiteral("ABCD"), QString(), QStringLiteral("ABCD"), false},
        {unknown, QStringLiteral("3"), QStringLiteral("CA?"), false},
        {QStringLiteral("AB"), QStringLiteral(",,"), QStringLiteral("  AB"), false}, // no letters used
    };
    for (const auto& c : cases) {
        // The old content shows that the result is replaced, also when the format is empty.
        QString result = QStringLiteral("old");
        EXPECT_EQ(ApplyWordFormat(c.answer, c.format, false, result), c.mismatch) << c.format.toStdString();
        EXPECT_EQ(result, c.result) << c.format.toStdString();
    }
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
}

TEST(WordFormats, MismatchEmptiesOrWarnsOnce)
{
    QString result;
    // With the last argument true a mismatch empties the result, and no box appears although the
    // third argument asks for a warning.
    EXPECT_TRUE(ApplyWordFormat(QStringLiteral("CATDOG"), QStringLiteral("3,4"), true, result, true));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());

    EXPECT_TRUE(ApplyWordFormat(QStringLiteral("CATDOG"), QStringLiteral("3,4,5"), true, result));
    // The second comma still writes its blank after the letters have run out.
    EXPECT_EQ(result, QStringLiteral("CAT DOG "));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    const MsgBoxRequest& box = test::MsgBoxes().Asked()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Formato de palabra"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("La longitud del formato no es considerada")));
    // The flags combine several settings, so the icon bits are masked out before the comparison.
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(box.flags & MB_TASKMODAL, MB_TASKMODAL);
}

TEST(WordFormats, MismatchIsPerCallAcrossThreads)
{
    // Two threads format at once, one always mismatching and one never: each
    // sees only its own verdict, and the warnings reach the main thread.
    std::atomic<int> wrong{0};
    // Only the first round asks for a warning, which is why exactly one box is expected at the
    // end.
    std::thread bad([&] {
        for (int i = 0; i < 3000; ++i) {
            QString r;
            if (!ApplyWordFormat(QStringLiteral("CATDOG"), QStringLiteral("3,4"), i == 0, r)
                || r != QStringLiteral("CAT DOG"))
                ++wrong;
        }
    });
    std::thread good([&] {
        for (int i = 0; i < 3000; ++i) {
            QString r;
            if (ApplyWordFormat(QStringLiteral("ICECREAMCONE"), QStringLiteral("3-5,4"), true, r)
                || r != QStringLiteral("ICE-CREAM CONE"))
                ++wrong;
        }
    });
    // Both threads use the local counter by reference, so they must end before it is read or goes
    // out of scope.
    bad.join();
    good.join();
    EXPECT_EQ(wrong.load(), 0);
    // The worker's warning waits for the main thread.
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    // Each call runs work queued for the main thread; the loop ends once a call reports that
    // nothing was left.
    while (CheckSynchronize(0)) { }
    EXPECT_EQ(test::MsgBoxes().Asked().size(), 1u);
}

TEST(WordFormats, BlanksAndQuestionMarks)
{
    const QString withBlank = QStringLiteral("ca") + QChar(kUnknownLetter) + QStringLiteral("s");
    // Text with an unknown letter is also put in upper case, while text without one comes back
    // unchanged, letter case included.
    EXPECT_EQ(BlanksToQuestionMarks(withBlank), QStringLiteral("CA?S"));
    EXPECT_EQ(BlanksToQuestionMarks(QStringLiteral("cats")), QStringLiteral("cats"));
    EXPECT_EQ(QuestionMarksToBlanks(QStringLiteral("CA?S")),
              QStringLiteral("CA") + QChar(kUnknownLetter) + QStringLiteral("S"));
}
