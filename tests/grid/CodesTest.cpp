// The grid's letters as a whole: letter codes of coded puzzles, hidden
// letters, accidental words and the per-slot toggles.

#include "EditFakes.h"
#include "TestSupport.h"

#include "base/Random.h"
#include "grid/Grid.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListList.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace qlx;
using qlx::test::EditGrid;

namespace {

const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The code's letters in number order; empty when it is no permutation of the
// alphabet numbered 1, 2, 3 …
QString CodeLetters(const TGrid& g)
{
    QString t;
    std::set<QChar> seen;
    for (qsizetype i = 0; i < g.Kind().WorkoutSolution.size(); ++i) {
        const QString& pair = g.Kind().WorkoutSolution[i];
        // An entry is its number, '=' and exactly one character: "10=J" has '=' at index 2 and
        // size 4. The prefix test comes first, so '=' is known to be there when its index is used.
        if (!pair.startsWith(QString::number(i + 1) + QLatin1Char('=')) || pair.size() != pair.indexOf('=') + 2)
            return {};
        t += pair.back();
        seen.insert(pair.back());
    }
    // The set folds repeated letters: "1=A", "2=A" leaves one letter against an alphabet of two,
    // and the caller gets an empty string.
    return int(seen.size()) == g.Kind().AlphabetW.size() ? t : QString();
}

} // namespace

TEST(LetterCode, SeededCodesArePermutationsThatAvoidTheBlackList)
{
    EditGrid e(1, 1);
    e->Kind().AlphabetW = kAlphabet;
    // One-letter entries are in every code and cannot be avoided.
    e.host.blackList = QStringList{QStringLiteral("A"), QStringLiteral(" ab "), QStringLiteral("ba")};
    for (uint32_t seed : {1u, 7u, 12345u, 0xDEADBEEFu}) {
        // Reseeding before each draw makes the code depend on the seed alone, so a failure can be
        // repeated from the seed it prints.
        GlobalRandom().SetSeed(seed);
        e->GenerateWorkoutSolution();
        const QString t = CodeLetters(*e.grid);
        // This has to stop the test, since an empty string would pass both checks below without
        // showing anything.
        ASSERT_EQ(t.size(), 26) << seed;
        // The entry is written " ab ", so this also shows that spaces around it and its case make
        // no difference.
        EXPECT_FALSE(t.contains(QStringLiteral("AB"))) << seed;
        EXPECT_FALSE(t.contains(QStringLiteral("BA"))) << seed;
    }
    // Every letter can be drawn first, the last one of the alphabet too.
    std::set<QChar> firsts;
    GlobalRandom().SetSeed(99);
    // If the draws are even, one given letter stays away from the front in all 400 with a chance
    // of (25/26)^400, about 1.5 in ten million. The fixed seed makes the outcome the same on every
    // run.
    for (int i = 0; i < 400; ++i) {
        e->GenerateWorkoutSolution();
        firsts.insert(CodeLetters(*e.grid).front());
    }
    EXPECT_EQ(firsts.size(), 26u);
}

TEST(LetterCode, ABlackListEveryCodeSpellsStillEnds)
{
    EditGrid e(1, 1);
    e->Kind().AlphabetW = QStringLiteral("AB");
    // Two letters have just two orders and both are listed here, so a generator that redrew until
    // it found a clean code would never return.
    e.host.blackList = QStringList{QStringLiteral("AB"), QStringLiteral("BA")};
    e->GenerateWorkoutSolution();
    EXPECT_EQ(CodeLetters(*e.grid).size(), 2); // the last draw stands
    e->Kind().AlphabetW.clear();
    // The code of the earlier draw must not survive: without an alphabet the solution is emptied.
    e->GenerateWorkoutSolution();
    EXPECT_TRUE(e->Kind().WorkoutSolution.isEmpty());
}

TEST(LetterCode, OldCodeAsLettersAndItsRefusals)
{
    EditGrid e(1, 1);
    e->Kind().AlphabetW = QStringLiteral("ABC");
    e->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    e->SetOldWorkoutSolution(QStringLiteral("CAB"));
    EXPECT_EQ(e->Kind().WorkoutSolution, (QStringList{"1=C", "2=A", "3=B"}));
    EXPECT_EQ(e->GetOldWorkoutSolution(), QStringLiteral("CAB"));
    const QStringList bad[] = {
        {"1=C", "3=A", "2=B"}, // out of order
        {"1=CA", "2=A", "3=B"}, // two characters
        {"1=C", "2=A", "3=X"}, // not in the alphabet
        {"1=C", "2=A"}, // too few
    };
    // A code that breaks one rule gives an empty string as a whole, never the letters read up to
    // the bad entry. The codes are assigned directly, since SetOldWorkoutSolution numbers the
    // letters itself.
    for (const QStringList& code : bad) {
        e->Kind().WorkoutSolution = code;
        EXPECT_TRUE(e->GetOldWorkoutSolution().isEmpty()) << code.join(',').toStdString();
    }
    // The valid code is put back first, so the numbering method is the one thing left that can
    // make the answer empty.
    e->Kind().WorkoutSolution = QStringList{"1=C", "2=A", "3=B"};
    e->ClueSettings().Numbering = TNumberingMethod::Normal;
    EXPECT_TRUE(e->GetOldWorkoutSolution().isEmpty());
}

TEST(LetterCode, SequentialAliasContinuesWithTheRestOfTheAlphabet)
{
    EditGrid e(2, 3, {"CAT", "TA#"});
    e->Kind().AlphabetW = kAlphabet;
    QStringList pairs;
    e->GetSeqCodeSolution(pairs);
    // Letters are numbered at their first appearance in reading order. The second row holds just T
    // and A, which have their numbers already, so the list ends at 3; the alias then appends B, D,
    // E and so on in alphabet order.
    EXPECT_EQ(pairs, (QStringList{"1=C", "2=A", "3=T"}));
    EXPECT_EQ(e->GetSeqCodeWorkoutAlias(), QStringLiteral("CATBDEFGHIJKLMNOPQRSUVWXYZ"));
}

TEST(HiddenLetters, UncoveredSquaresSpellTheMessage)
{
    EditGrid e(2, 3, {"CAT", "XYZ"});
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {1, 1};
    k->EndP = {3, 1};
    e->KeyWords.push_back(std::move(k));
    // The call does more than read: it also selects the uncovered squares and marks them bold, as
    // the next checks show. A covered square such as 2,1 stays unmarked.
    EXPECT_EQ(e->GetHiddenLetters(true, true), QStringLiteral("XYZ"));
    EXPECT_TRUE(e->GetSq(2, 2)->Selected());
    EXPECT_EQ(e->GetSq(2, 2)->TempBold(), 1);
    EXPECT_EQ(e->GetSq(2, 1)->TempBold(), 0);
    // Just the letters go into the uncovered squares, in upper case and reading order. The message
    // is remembered apart from them, trimmed but with its punctuation.
    e->SetHiddenLetters(QStringLiteral(" o-k, y!"));
    EXPECT_EQ(e.Rows()[1], QStringLiteral("OKY"));
    EXPECT_EQ(e->WordSearch().lastHiddenWord, QStringLiteral("o-k, y!"));
    // The squares still spell the letters of the remembered message, so it comes back as it was
    // typed.
    EXPECT_EQ(e->GetHiddenLetters2(), QStringLiteral("o-k, y!"));
    // Too few letters: the rest keep theirs and the message stays.
    e->SetHiddenLetters(QStringLiteral("U"));
    EXPECT_EQ(e.Rows()[1], QStringLiteral("UKY"));
    EXPECT_EQ(e->WordSearch().lastHiddenWord, QStringLiteral("o-k, y!"));
    // The remembered message would need OKY, but the squares read UKY, so the plain letters are
    // returned instead.
    EXPECT_EQ(e->GetHiddenLetters2(), QStringLiteral("UKY"));
}

TEST(HiddenLetters, UnCircledSquaresCountsTheLetterSquaresNoKeywordCovers)
{
    EditGrid e(3, 3, {"CAT", "XYZ", "Q#R"});
    EXPECT_EQ(e->UnCircledSquares(), 8); // no keyword: every letter square, not the block
    auto across = std::make_unique<TKeyWord>();
    across->StartP = {1, 1};
    across->EndP = {3, 1};
    e->KeyWords.push_back(std::move(across));
    // The row covers C, A and T: 8 - 3 = 5.
    EXPECT_EQ(e->UnCircledSquares(), 5);
    // A diagonal shares its first square with the row: counted once.
    auto diagonal = std::make_unique<TKeyWord>();
    diagonal->StartP = {1, 1};
    diagonal->EndP = {3, 3};
    e->KeyWords.push_back(std::move(diagonal));
    // The diagonal runs over C, Y and R. C is covered already, so two squares go: 5 - 2 = 3,
    // leaving X, Z and Q.
    EXPECT_EQ(e->UnCircledSquares(), 3);
    EXPECT_EQ(e->GetHiddenLetters2(), QStringLiteral("XZQ"));
}

namespace {

// A word list written by the test, open under the name "Test".
struct ListFixture {
    // Owns the list. The tests hand the host a plain pointer to this member, so they declare the
    // fixture before the grid, and it is destroyed after it.
    TWordListNameList lists;
    explicit ListFixture(const std::vector<TScoredWord>& words)
    {
        const QString path = QDir(qlx::test::TempDir()).filePath(QStringLiteral("accidental.lst"));
        // The file has to exist before the TWordList below is constructed on its path.
        TWordList::MakeNew(path, QStringLiteral("test"), kCharsetUTF8);
        auto list = std::make_unique<TWordList>(path);
        list->SetEquiv(eqAccents, TPunctOptions{puncBasic, {}});
        list->WriteWords(words);
        lists.Add(QStringLiteral("Test"), std::move(list));
    }
};

// As text (readable in a failure): the word, its first and last squares.
std::vector<std::string> Found(const std::vector<TGrid::TAccidentalWord>& words)
{
    std::vector<std::string> out;
    for (const auto& w : words)
        out.push_back(QStringLiteral("%1 %2,%3-%4,%5")
                          .arg(w.Word)
                          .arg(w.StartP.x())
                          .arg(w.StartP.y())
                          .arg(w.EndP.x())
                          .arg(w.EndP.y())
                          .toStdString());
    // Sorting frees the comparisons from the order in which a search walks the grid. Duplicates
    // are kept, so a word reported twice still fails.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(Accidental, BlackListedWordBackwardsAlongADiagonal)
{
    EditGrid e(3, 3, {"TXX", "XOX", "XXP"});
    e.host.blackList = QStringList{QStringLiteral("pot")};
    std::vector<TGrid::TAccidentalWord> words;
    EXPECT_TRUE(e->CalcAccidental(true, QString(), &words, 0));
    // The diagonal reads TOP downwards, so POT starts at the P in 3,3. The entry is lower case,
    // but the word is reported as the grid spells it.
    EXPECT_EQ(Found(words), (std::vector<std::string>{"POT 3,3-1,1"}));
    e.host.blackList = QStringList{QStringLiteral("cat")};
    EXPECT_FALSE(e->CalcAccidental(true, QString(), &words, 0));
    // The vector still held POT from the search before, so a search must clear it even when it
    // finds nothing.
    EXPECT_TRUE(words.empty());
}

TEST(Accidental, WordListWordsUpToAScore)
{
    // With the limit 50, pot (10) and ox (5) count and top (80) does not. The O in the middle has
    // an X on six of its eight sides, the other two being T and P, which gives OX six times.
    ListFixture f({{QStringLiteral("pot"), 10}, {QStringLiteral("top"), 80}, {QStringLiteral("ox"), 5}});
    EditGrid e(3, 3, {"TXX", "XOX", "XXP"});
    e.host.openLists = &f.lists;
    std::vector<TGrid::TAccidentalWord> words;
    EXPECT_TRUE(e->CalcAccidental(false, QStringLiteral("Test"), &words, 50));
    // TOP scores above the maximum: no accident.
    EXPECT_EQ(Found(words),
              (std::vector<std::string>{"OX 2,2-1,2", "OX 2,2-1,3", "OX 2,2-2,1", "OX 2,2-2,3", "OX 2,2-3,1",
                                        "OX 2,2-3,2", "POT 3,3-1,1"}));
    // An unknown list is told and nothing is searched.
    EXPECT_FALSE(e->CalcAccidental(false, QStringLiteral("Nope"), &words, 50));
    const auto& asked = qlx::test::MsgBoxes().Asked();
    // Stops the test when no message came, since asked[0] would then read past the end.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("No se puede abrir la lista de palabras para la corrección ortográfica."));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Ortografía"));
}

TEST(Accidental, KeptListsFollowChangesOfTheListAndTheScore)
{
    ListFixture f({{QStringLiteral("pot"), 10}, {QStringLiteral("top"), 80}});
    EditGrid e(3, 3, {"TXX", "XOX", "XXP"});
    e.host.openLists = &f.lists;
    std::vector<TGrid::TAccidentalWord> words;
    // One search with its limit, after an optional change to the list. Changes stay in force for
    // the steps that follow, so the order of the table matters.
    struct Step {
        int maxScore;
        std::function<void()> change;
        std::vector<std::string> found;
    };
    // Each row would fail if the words prepared for an earlier search were reused wrongly. In the
    // last one TOP scores 0 and passes the limit of 50; with its old score of 80 it would be
    // missing.
    const std::vector<Step> steps = {
        {50, {}, {"POT 3,3-1,1"}},
        {50, {}, {"POT 3,3-1,1"}}, // the same search again
        {100, {}, {"POT 3,3-1,1", "TOP 1,1-3,3"}}, // a higher score limit
        {100,
         [&] {
             f.lists.GetList(0)->WriteWords(
                 {{QStringLiteral("pot"), 10}, {QStringLiteral("top"), 80}, {QStringLiteral("ox"), 5}});
         },
         {"OX 2,2-1,2", "OX 2,2-1,3", "OX 2,2-2,1", "OX 2,2-2,3", "OX 2,2-3,1", "OX 2,2-3,2", "POT 3,3-1,1",
          "TOP 1,1-3,3"}}, // the list changed
        {100,
         [&] { f.lists.GetList(0)->ChangeWordScore(QStringLiteral("top"), 0); },
         {"OX 2,2-1,2", "OX 2,2-1,3", "OX 2,2-2,1", "OX 2,2-2,3", "OX 2,2-3,1", "OX 2,2-3,2", "POT 3,3-1,1",
          "TOP 1,1-3,3"}},
        {50,
         {},
         {"OX 2,2-1,2", "OX 2,2-1,3", "OX 2,2-2,1", "OX 2,2-2,3", "OX 2,2-3,1", "OX 2,2-3,2", "POT 3,3-1,1",
          "TOP 1,1-3,3"}}, // TOP now scores 0
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Most steps change nothing, and calling an empty std::function throws.
        if (steps[i].change)
            steps[i].change();
        e->CalcAccidental(false, QStringLiteral("Test"), &words, steps[i].maxScore);
        EXPECT_EQ(Found(words), steps[i].found);
    }
    // A black-list search in between and back: the list's words again.
    e.host.blackList = QStringList{QStringLiteral("xox")};
    e->CalcAccidental(true, QString(), &words, 0);
    // XOX lies on the middle row, the middle column and the diagonal from 3,1 to 1,3. It reads the
    // same backwards, so each line counts twice: 3 * 2 = 6.
    EXPECT_EQ(Found(words).size(), 6u); // across, down and on a diagonal, both ways
    e->CalcAccidental(false, QStringLiteral("Test"), &words, 50);
    EXPECT_EQ(Found(words), steps.back().found);
}

TEST(Accidental, WordSearchSkipsTheKeywordItselfAndFindsASecondOccurrence)
{
    EditGrid e(3, 4, {"CATX", "XXXX", "TACX"});
    e->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {1, 1};
    k->EndP = {3, 1};
    e->KeyWords.push_back(std::move(k));
    std::vector<TGrid::TAccidentalWord> words;
    EXPECT_TRUE(e->CalcAccidental(true, QString(), &words, 0));
    // No black list is set: in a word search the keywords themselves are looked for. The keyword's
    // own squares in the first row are not an accident, but the third row holds TAC, which is CAT
    // from column 3 back to column 1.
    EXPECT_EQ(Found(words), (std::vector<std::string>{"CAT 3,3-1,3"}));
}

TEST(Accidental, RunsLongerThanAnyWordAreSearchedSafely)
{
    // 30 squares of two letters: a 60-letter run.
    EditGrid e(1, 30);
    for (int x = 1; x <= 30; ++x)
        e->GetSq(x, 1)->SetLetterText(QStringLiteral("AB"));
    e->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {1, 1};
    k->EndP = {1, 1};
    e->KeyWords.push_back(std::move(k));
    e.host.blackList = QStringList{QStringLiteral("abab")};
    std::vector<TGrid::TAccidentalWord> words;
    EXPECT_TRUE(e->CalcAccidental(true, QString(), &words, 0));
    for (const auto& w : words)
        EXPECT_EQ(w.Word, QStringLiteral("ABAB"));
    // Thirty squares in a row have 29 neighbouring pairs. Each square's text is read forwards in
    // either direction, so a pair gives ABAB both ways: 29 * 2 = 58. The keyword AB fills one
    // square and is not reported from the others, since a run needs two.
    EXPECT_EQ(words.size(), 29u * 2); // every pair of neighbours, both ways
}

namespace {

// Every run in every direction, each read to the grid's edge and looked up
// length by length: what the pruned search must find.
std::vector<std::string> BruteForceAccidental(TGrid& g, TWordList* list, const QStringList& black, int maxScore)
{
    // One lookup list per key length, made when a run first reaches that length and then reused
    // for the whole grid.
    std::map<qsizetype, std::unique_ptr<TWideAutoWordList>> byLength;
    // Opened once around all the lookups and closed again below; the loops in between have no
    // early return.
    if (list)
        list->OpenForRead();
    std::vector<TGrid::TAccidentalWord> words;
    // Each line is walked both ways, since a word may read backwards.
    static constexpr QPoint kDirections[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const QPoint& d : kDirections)
        for (int x = 1; x <= g.xmax(); ++x)
            for (int y = 1; y <= g.ymax(); ++y) {
                QString t;
                // IsInGrid is asked before SqAt, so a run that reaches the edge ends without
                // fetching a square outside. A block or an empty square ends it too.
                for (QPoint p(x, y); g.IsInGrid(p) && g.SqAt(p)->IsNonBlankLetter(); p += d) {
                    t += g.SqAt(p)->LetterText();
                    // The key follows the list's own rules for punctuation and equal letters, or
                    // plain upper case for a black list. It is the key's length that selects the
                    // lookup list, as it may differ from that of the text.
                    const QString key = list ? list->UnPunctEquiv(t) : t.toUpper();
                    // A run is tested from its second square on. A word list
                    // holds no longer words; a black list may.
                    if (p == QPoint(x, y) || t.size() < 2 || key.isEmpty() || (list && key.size() > lst::MaxLen))
                        continue;
                    auto& c = byLength[key.size()];
                    if (!c)
                        c = list
                            ? TWideAutoWordList::Create(int(key.size()), list, -maxScore, false, true)
                            : TWideAutoWordList::CreateFromList(int(key.size()), black, false, false, eqCase, true);
                    if (c->HasKey(key))
                        words.push_back({t, QPoint(x, y), p});
                }
            }
    if (list)
        list->CloseForRead();
    return Found(words);
}

} // namespace

TEST(Accidental, PrunedSearchFindsWhatReadingEveryRunFinds)
{
    // Five letters are few enough for random squares to form listed words often, and Á beside A
    // brings the list's accent rules into play.
    const QString letters = QStringLiteral("ABOÁS");
    // Words and grids all come from this one seeded generator, so an added or removed draw changes
    // everything after it.
    TRandom r(77);
    const auto randomWord = [&](int len) {
        QString w;
        for (int i = 0; i < len; ++i)
            w += letters[int(r.Below(uint32_t(letters.size())))];
        return w;
    };
    std::set<QString> seen;
    std::vector<TScoredWord> scored;
    QStringList black;
    while (scored.size() < 120) {
        const QString w = randomWord(2 + int(r.Below(5))).toLower();
        // Repeated words are thrown away and drawn again, so the loop ends with 120 different
        // words of 2 to 6 letters. Every third one also goes on the black list, 40 in all.
        if (seen.insert(w).second) {
            scored.push_back({w, int(r.Below(101))});
            if (scored.size() % 3 == 0)
                black << w;
        }
    }
    ListFixture f(scored);
    TWordList* list = f.lists.GetList(0);
    const struct {
        int size;
        bool rebus;
        int maxScore;
        bool longRow; // the first row: squares of two letters, no block, black-listed whole
    } cases[] = {{5, false, 100, false},  {7, false, 50, false}, {9, true, 100, false}, {12, true, 30, false},
                 {50, false, 100, false}, {50, true, 60, false}, {30, true, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EditGrid e(c.size, c.size);
        e.host.openLists = &f.lists;
        QStringList caseBlack = black;
        QString longRun;
        for (int y = 1; y <= c.size; ++y)
            for (int x = 1; x <= c.size; ++x) {
                // One square in twelve becomes a block on average and, in the rebus cases, another
                // one in twelve holds the two letters BO.
                const uint32_t kind = r.Below(12);
                if (c.longRow && y == 1) {
                    e->GetSq(x, y)->SetLetterText(randomWord(2));
                    longRun += e->GetSq(x, y)->LetterText();
                } else if (kind == 0) {
                    e->PutChar(QStringLiteral(" "), e->GetSq(x, y)); // a block ends runs
                } else {
                    e->GetSq(x, y)->SetLetterText(c.rebus && kind == 1 ? QStringLiteral("BO") : randomWord(1));
                }
            }
        if (!longRun.isEmpty())
            caseBlack << longRun.toLower();
        e.host.blackList = caseBlack;
        std::vector<TGrid::TAccidentalWord> words;
        e->CalcAccidental(false, QStringLiteral("Test"), &words, c.maxScore);
        const std::vector<std::string> fromList = Found(words);
        EXPECT_EQ(fromList, BruteForceAccidental(*e, list, {}, c.maxScore));
        // Two empty results would agree as well, so this makes sure that the comparison above had
        // something to compare.
        EXPECT_FALSE(fromList.empty());
        e->CalcAccidental(true, QString(), &words, 0);
        const std::vector<std::string> fromBlack = Found(words);
        EXPECT_EQ(fromBlack, BruteForceAccidental(*e, nullptr, caseBlack, 0));
        if (!longRun.isEmpty()) {
            // The row read whole, a run of more letters than any word list holds.
            const std::string whole = QStringLiteral("%1 1,1-%2,1").arg(longRun).arg(c.size).toStdString();
            // Looked for by name, as the comparison alone would not tell whether both searches had
            // missed it. Thirty squares of two letters make a word of 60.
            EXPECT_NE(std::find(fromBlack.begin(), fromBlack.end(), whole), fromBlack.end());
        }
    }
}

TEST(SlotToggles, ThemeMarkIsAChangeAndCaseFlips)
{
    EditGrid e(1, 3, {"CAT"});
    e->ToggleIsThemeWord();
    TClue* clue = e->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    // The theme mark is kept in the slot's clue, so marking a slot needs a clue there even when
    // nothing has been written for it.
    EXPECT_TRUE(clue->IsTheme);
    EXPECT_TRUE(clue->Solution.isEmpty());
    clue->TextClue = QStringLiteral("Pet");
    // Cleared so that the flag checked below can come from the second toggle alone.
    e->SetHasChanged(false);
    e->ToggleIsThemeWord(); // a slot with a clue: the puzzle changed too
    EXPECT_FALSE(clue->IsTheme);
    EXPECT_TRUE(e->HasChanged());
    e->ToggleCase(e->GetSq(2, 1));
    EXPECT_EQ(e->GetSq(2, 1)->LetterText(), QStringLiteral("a"));
    e->ToggleCase(e->GetSq(2, 1));
    EXPECT_EQ(e->GetSq(2, 1)->LetterText(), QStringLiteral("A"));
}

TEST(LetterCode, ANewAlphabetFromTheClueFormatsDrawsANewCode)
{
    struct Dialogs : IGridDialogs {
        void ClueFormat(TGrid&, const TClueFormatData& v, bool,
                        const std::function<void(const TClueFormatData&)>& apply) override
        {
            // Answers the dialog at once, without a user: the settings are copied, the alphabet is
            // replaced and apply is called before ClueFormat returns.
            TClueFormatData d = v;
            d.AlphabetTxt = alphabet;
            d.ATxt = QStringLiteral("A");
            d.DTxt = QStringLiteral("D");
            apply(d);
        }
        QString alphabet;
    } dialogs;
    EditGrid e(1, 1);
    e->SetDialogs(&dialogs);
    e->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    e->Kind().AlphabetW = kAlphabet;
    e->GenerateWorkoutSolution();
    const QString before = CodeLetters(*e.grid);
    // An empty string here would mean an invalid code, and the comparison below could then succeed
    // without a code to keep.
    ASSERT_EQ(before.size(), 26);
    // The same alphabet keeps the code.
    dialogs.alphabet = kAlphabet;
    e->ChangeClueFormats(false);
    // A fresh draw would repeat the old order with a chance of just 1 in 26!, so equality shows
    // that nothing was drawn.
    EXPECT_EQ(CodeLetters(*e.grid), before);
    // A new one draws the code from its letters.
    dialogs.alphabet = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");
    e->ChangeClueFormats(false);
    // CodeLetters measures against the grid's current alphabet, so 27 letters show that the
    // alphabet and the code were replaced together.
    const QString after = CodeLetters(*e.grid);
    EXPECT_EQ(after.size(), 27);
    EXPECT_TRUE(after.contains(QChar(u'Ñ')));
}
