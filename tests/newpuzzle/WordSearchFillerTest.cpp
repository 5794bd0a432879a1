// The word-search engine: directions by option, no overlap along a crossed
// word's line, linked words, given letters, the hidden phrase, the black
// list (keyed like the words), the failures that used to spin for ever, and
// the main-thread side: cancel, accept, browsing, the letter grid's rules.

#include "TestSupport.h"
#include "VocabHost.h"

#include "base/Hints.h"
#include "clues/ClueDatabase.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "newpuzzle/KeywordCase.h"
#include "newpuzzle/WordSearchFiller.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"

#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

// Twenty words of three to seven letters without accents, so in grids of 8 by 8 and more each of
// them fits along a row or column.
const QStringList kWSWords
    = {"gato",  "perro", "oso",  "toro", "rata", "pato", "loro",    "topo",  "tigre",  "cabra",
       "oveja", "ganso", "mono", "lobo", "foca", "puma", "camello", "zorro", "liebre", "ardilla"};

// A word of the grid's keywords: its squares (1-based) and direction.
struct TPlaced {
    QPoint Start, End;
    QString Form;
    // The direction as a TDirection number, or -1 when the two ends give none.
    int Dir = -1;
    int Len = 0;
    QPoint Step;
};

int DirOf(QPoint a, QPoint b)
{
    // Reduces the way from a to b to its signs. Rows grow downwards, so from (2,5) to (6,1) the
    // step is (1,-1), which is northEast. Equal points give (0,0) and end in -1. Whether the
    // points lie on one straight line is not checked.
    const int dx = (b.x() > a.x()) - (b.x() < a.x());
    const int dy = (b.y() > a.y()) - (b.y() < a.y());
    for (int d = 0; d < 8; ++d) {
        if (DirectionStep(TDirection(d)) == QPoint(dx, dy))
            return d;
    }
    return -1;
}

// Copies what the checks need, so the result stays valid when the engine later changes the grid's
// keywords. Keywords before index `from` are left out.
std::vector<TPlaced> PlacedOf(const TGrid& g, int from = 0)
{
    std::vector<TPlaced> r;
    for (int i = from; i < int(g.KeyWords.size()); ++i) {
        const TKeyWord& k = *g.KeyWords[size_t(i)];
        TPlaced p{k.StartP, k.EndP, k.KWord};
        p.Dir = DirOf(k.StartP, k.EndP);
        p.Step = DirectionStep(TDirection(p.Dir));
        // On a diagonal both differences are equal and on a row or column one is 0, so the larger
        // one plus 1 is the number of squares: columns 3 to 7 give 5.
        p.Len = std::max(std::abs(k.EndP.x() - k.StartP.x()), std::abs(k.EndP.y() - k.StartP.y())) + 1;
        r.push_back(p);
    }
    return r;
}

// Pairs of column and row rather than QPoint, because std::set needs an ordering and QPoint has
// none. The sorted sets can also go straight into std::set_intersection.
std::set<std::pair<int, int>> CellsOf(const TPlaced& p)
{
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < p.Len; ++i)
        s.insert({p.Start.x() + i * p.Step.x(), p.Start.y() + i * p.Step.y()});
    return s;
}

// Runs the engine; `onLayout` sees the grid at every better layout shown
// (the engine waits meanwhile; a better layout replaces the stored one until
// the user asks for the next). The user answers `stop` after `layouts`
// layouts, at the engine's pause, or when no better layout came for a while
// (the best may hold fewer words than the set).
void RunWordSearch(TWordSearchFiller& f, TVocabHost& host, int stop, int layouts,
                   const std::function<void(int)>& onLayout = nullptr)
{
    // The answer may come from the callback or from the loop below; this flag makes sure that it
    // is sent once.
    bool sent = false;
    int seen = 0;
    // Called from within CheckSynchronize on this same thread, so the counters it shares with the
    // loop need no lock. Answering here, while the engine waits, ends the run on the very layout
    // that onLayout has just seen.
    host.OnHistory = [&] {
        ++seen;
        if (onLayout)
            onLayout(seen);
        if (!sent && seen >= layouts) {
            sent = true;
            f.FillStateChange(stop, false);
        }
    };
    f.Start();
    QElapsedTimer quiet;
    quiet.start();
    int lastSeen = 0;
    while (!f.Finished()) {
        // Serves the engine's main-thread calls; without it the engine would wait in its first
        // such call and never finish.
        CheckSynchronize(5);
        if (seen != lastSeen) {
            lastSeen = seen;
            quiet.restart();
        }
        // The quiet time counts only once a layout has been seen. Before that the loop waits for a
        // pause or for the engine to end by itself, as it does in the failure cases.
        if (!sent && (f.EventSuspended() || (seen > 0 && quiet.elapsed() > 400))) {
            sent = true;
            f.FillStateChange(stop, false);
        }
    }
    f.WaitFor();
    // The callback refers to locals of this function, so it must not outlive the call.
    host.OnHistory = nullptr;
}

// The fixed seed is what lets a test name the run it checks; a test that needs another letter
// comparison passes its own setting.
TWordSearchOptions Typed(const QStringList& words, uint32_t seed, TEquivSetting equiv = eqCase)
{
    TWordSearchOptions o;
    o.Strings = words;
    o.Seed = seed;
    o.Equiv = equiv;
    return o;
}

struct TDirCase {
    const char* name;
    bool diagonal, backward;
    std::set<int> allowed;
};

class WordSearchDirections : public ::testing::TestWithParam<TDirCase> { };

TEST_P(WordSearchDirections, WordsRunOnlyInTheAllowedDirections)
{
    const TDirCase& c = GetParam();
    // Collected over all four seeds, since a single run need not use each allowed direction. The
    // comparison at the end then fails for a direction that never came as well as for one too
    // many.
    std::set<int> seen;
    for (const uint32_t seed : {11u, 222u, 3333u, 44444u}) {
        TGrid grid(12, 12);
        TVocabHost host;
        TWordSearchFiller f(&host, &grid, Typed(kWSWords, seed));
        f.bDiagonal = c.diagonal;
        f.bBackward = c.backward;
        RunWordSearch(f, host, fcAccept, 6, [&](int) {
            for (const TPlaced& p : PlacedOf(grid)) {
                EXPECT_TRUE(c.allowed.count(p.Dir)) << p.Form.toStdString() << " dir " << p.Dir;
                seen.insert(p.Dir);
            }
        });
        EXPECT_TRUE(host.Ended);
    }
    EXPECT_EQ(seen, c.allowed);
}

// Without backward words a diagonal still has to run from left to right, so northEast is allowed
// although it climbs, while southWest and northWest are not. Backward words without diagonals add
// only west and north.
INSTANTIATE_TEST_SUITE_P(Options, WordSearchDirections,
                         ::testing::Values(TDirCase{"neither", false, false, {east, south}},
                                           TDirCase{"diagonal", true, false, {northEast, east, southEast, south}},
                                           TDirCase{"backwards", false, true, {east, south, west, north}},
                                           TDirCase{"both", true, true, {0, 1, 2, 3, 4, 5, 6, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordSearchFiller, WithoutOverlapsNoWordRunsAlongTheLineOfAnother)
{
    for (const uint32_t seed : {5u, 77u, 901u}) {
        TGrid grid(10, 10);
        TVocabHost host;
        TWordSearchFiller f(&host, &grid, Typed(kWSWords, seed));
        f.bDiagonal = true;
        f.bBackward = true;
        f.bOverlap = false;
        int layouts = 0;
        RunWordSearch(f, host, fcCancel, 8, [&](int) {
            ++layouts;
            const auto placed = PlacedOf(grid);
            for (size_t i = 0; i < placed.size(); ++i) {
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const TPlaced& a = placed[i];
                    const TPlaced& b = placed[j];
                    // Opposite directions share their low two bits, such as 1 and 5, so this keeps
                    // pairs on the same axis. Two parallel words can share a square only if they
                    // lie on the same line, so a crossing is not reported but any overlap along
                    // the line is.
                    if ((a.Dir & 3) != (b.Dir & 3))
                        continue;
                    std::set<std::pair<int, int>> shared;
                    const auto ca = CellsOf(a), cb = CellsOf(b);
                    std::set_intersection(ca.begin(), ca.end(), cb.begin(), cb.end(),
                                          std::inserter(shared, shared.begin()));
                    EXPECT_TRUE(shared.empty()) << a.Form.toStdString() << " / " << b.Form.toStdString();
                }
            }
        });
        // The checks sit in the callback and would pass unseen if no layout ever came.
        EXPECT_GT(layouts, 0);
    }
}

TEST(WordSearchFiller, LinkedWordsEachShareACellWithAnEarlierOne)
{
    for (const uint32_t seed : {3u, 1234u}) {
        TGrid grid(12, 12);
        TVocabHost host;
        TWordSearchFiller f(&host, &grid, Typed(kWSWords, seed));
        f.LinkedWords = true;
        int layouts = 0;
        RunWordSearch(f, host, fcAccept, 6, [&](int) {
            ++layouts;
            const auto placed = PlacedOf(grid);
            std::set<std::pair<int, int>> earlier;
            for (size_t i = 0; i < placed.size(); ++i) {
                const auto cells = CellsOf(placed[i]);
                // The first word has nothing to link to. Each later one is compared before its own
                // squares are added, or it would be found to share squares with itself.
                if (i > 0) {
                    const bool shares
                        = std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return earlier.count(c) > 0; });
                    EXPECT_TRUE(shares) << placed[i].Form.toStdString();
                }
                earlier.insert(cells.begin(), cells.end());
            }
        });
        EXPECT_GT(layouts, 0);
        EXPECT_GE(grid.KeyWords.size(), 2u);
    }
}

TEST(WordSearchFiller, GivenLettersStayAndSeveralLetterSquaresAreNotUsed)
{
    TGrid grid(8, 8);
    grid.PutChar(QStringLiteral("A"), grid.GetSq(2, 2));
    grid.PutChar(QStringLiteral("Z"), grid.GetSq(5, 5));
    grid.PutChar(QStringLiteral("QU"), grid.GetSq(4, 1));
    // Makes sure that the square really holds two letters, or the check that words keep away from
    // it would prove nothing.
    ASSERT_EQ(grid.GetSq(4, 1)->LetterText(), QStringLiteral("QU"));
    TVocabHost host;
    TWordSearchFiller f(&host, &grid, Typed(kWSWords, 42));
    f.bBackward = true;
    RunWordSearch(f, host, fcAccept, 5, [&](int) {
        for (const TPlaced& p : PlacedOf(grid))
            EXPECT_FALSE(CellsOf(p).count({4, 1})) << p.Form.toStdString();
    });
    // Words may run over the A and the Z, but only where their own letter is the same, so all
    // three squares read as before.
    EXPECT_EQ(grid.GetSq(2, 2)->LetterText(), QStringLiteral("A"));
    EXPECT_EQ(grid.GetSq(5, 5)->LetterText(), QStringLiteral("Z"));
    EXPECT_EQ(grid.GetSq(4, 1)->LetterText(), QStringLiteral("QU"));
    // Every placed word spells its key where it lies, over the given letters
    // too.
    for (auto& k : grid.KeyWords)
        EXPECT_EQ(grid.KeyWordString(*k, true), UserUpperCase(k->KWord));
}

TEST(WordSearchFiller, TheHiddenPhraseFillsExactlyTheUnusedSquaresInOrder)
{
    const QStringList words = {"sol", "mar", "pan", "luz", "red", "col", "ola", "ave", "oro", "uva", "paz",
                               "rio", "mes", "tos", "sal", "son", "dos", "ron", "pez", "tal", "mal", "gol"};
    // With 25 squares and a phrase of 6 letters, the words have to cover exactly 19 squares, which
    // they reach by crossing and overlapping.
    TGrid grid(5, 5);
    TVocabHost host;
    TWordSearchFiller f(&host, &grid, Typed(words, 2024));
    f.bDiagonal = true;
    f.bBackward = true;
    f.bOverlap = true;
    f.CheckSubStringDuplicates = false;
    // The phrase as typed, next to the letters that have to be left over: "¡Hola, tú!" without
    // signs and blank, in capitals, is HOLATÚ, accent included.
    f.FormattedHiddenWord = QStringLiteral("¡Hola, tú!");
    f.UnusedTarget = QStringLiteral("HOLATÚ");
    f.CheckLeftovers = true;
    int layouts = 0;
    RunWordSearch(f, host, fcAccept, 3, [&](int) {
        ++layouts;
        EXPECT_EQ(grid.UnCircledSquares(), 6);
        QString letters;
        // Joined in the order in which the grid lists its uncovered squares, so a right set of
        // letters in a wrong order fails too.
        for (TSquare* sq : grid.UncoveredLetterSquares())
            letters += sq->LetterText();
        EXPECT_EQ(letters, QStringLiteral("HOLATÚ"));
    });
    EXPECT_GT(layouts, 0);
}

TEST(WordSearchFiller, NoBlackListedRunAppearsAccentsIncluded)
{
    // "Eliminar acentos": the black list's "coño" is keyed as the grid's
    // letters are, so a run spelling it with or without the tilde counts.
    // A given letter is part of runs no placed word makes.
    const QStringList black = {"coño", "ano", "caca", "ONO", "no es", "x"};
    for (const auto& [seed, given] : {std::pair{8u, false}, {99u, false}, {4242u, false}, {8u, true}, {99u, true}}) {
        SCOPED_TRACE(seed);
        TGrid grid(7, 7);
        if (given)
            grid.PutChar(QStringLiteral("Ñ"), grid.GetSq(4, 4));
        // The unused squares are filled from these five letters alone, which makes it likely that
        // they would spell a listed word by chance.
        grid.Kind().AlphabetW = QStringLiteral("CONÑA");
        TVocabHost host;
        TWordSearchFiller f(&host, &grid,
                            Typed({"cocina", "cono", "nacion", "canon", "ocaso", "cancion"}, seed, eqAccents));
        f.bDiagonal = true;
        f.bBackward = true;
        f.CheckAccidentBlacklist = true;
        f.SetBlackList(black);
        // The longest keys, CONO, CACA and NOES, have four letters; "no es" loses its blank.
        EXPECT_EQ(f.MaxCheckLen, 4);
        int layouts = 0;
        RunWordSearch(f, host, fcAccept, 4, [&](int) {
            ++layouts;
            const auto placed = PlacedOf(grid);
            // Gives the square's letter in the form the black list is compared in, so Ñ counts as
            // N. A square outside the grid or without a letter gives an empty string, which ends
            // the run being read.
            const auto key = [&](int c, int r) -> QString {
                const TSquare* sq = c >= 1 && r >= 1 && c <= 7 && r <= 7 ? grid.GetSq(c, r) : nullptr;
                return sq && sq->IsNonBlankLetter() ? IndexKeyStrDefault(UserUpperCase(sq->LetterText())) : QString();
            };
            for (int r = 1; r <= 7; ++r) {
                for (int c = 1; c <= 7; ++c) {
                    for (int d = 0; d < 8; ++d) {
                        const QPoint s = DirectionStep(TDirection(d));
                        QString run;
                        // Up to six letters are read from each square in each direction, two more
                        // than the longest key, and the run is tested after each letter.
                        for (int i = 0; i < 6 && !key(c + i * s.x(), r + i * s.y()).isEmpty(); ++i) {
                            run += key(c + i * s.x(), r + i * s.y());
                            if (run.size() < 3 || !QStringList({"CONO", "ANO", "CACA", "ONO", "NOES"}).contains(run))
                                continue;
                            // Inside a placed word on the same line it is no accident.
                            const bool inside = std::any_of(placed.begin(), placed.end(), [&](const TPlaced& p) {
                                const auto cells = CellsOf(p);
                                // Same axis and both ends of the run among the word's squares mean
                                // that the whole run lies in the word. A placed "cono" thus
                                // excuses CONO and the ONO at its end, read either way.
                                return (p.Dir & 3) == (d & 3) && cells.count({c, r})
                                    && cells.count(
                                        {c + (int(run.size()) - 1) * s.x(), r + (int(run.size()) - 1) * s.y()});
                            });
                            EXPECT_TRUE(inside) << run.toStdString() << " at " << c << "," << r << " dir " << d;
                        }
                    }
                }
            }
        });
        EXPECT_GT(layouts, 0);
    }
}

TEST(WordSearchFiller, FailuresThatCouldNeverGiveALayoutStopWithAMessage)
{
    // "a" is too short and "hipopotamo", with 10 letters, too long for a 5 by 5 grid. In the
    // blocked grid no word can lie on the one open square. In the 4 by 4 grid the shortest word
    // covers 4 of 16 squares, which leaves 12 for a phrase of 13 letters.
    struct Case {
        const char* name;
        QStringList words;
        int rows, cols;
        QString target;
        QString message;
    };
    const QString noWords = QStringLiteral("¡No existen palabras que puedan caber en la grilla!");
    for (const Case& c : {Case{"no usable word", {"a", "hipopotamo"}, 5, 5, {}, noWords},
                          Case{"blocked grid", {"gato", "perro"}, 3, 3, {}, noWords},
                          Case{"phrase too long",
                               {"gato", "toro", "pato"},
                               4,
                               4,
                               QStringLiteral("ABCDEFGHIJKLM"),
                               QStringLiteral("La palabra o frase oculta tiene 13 letras, pero con una sola palabra en "
                                              "la grilla quedan como máximo 12 cuadrados libres.")}}) {
        SCOPED_TRACE(c.name);
        // The recorder is shared, so messages from an earlier case would spoil the count below.
        MsgBoxes().Clear();
        TGrid grid(c.rows, c.cols);
        if (QString(c.name) == QStringLiteral("blocked grid")) {
            // Only the middle square is a letter square.
            for (int i = 0; i < grid.xmaxymax(); ++i)
                grid.Square(i)->SetBlockType(TBlock::Block);
            grid.Square(4)->SetBlockType(TBlock::NonBlock);
        }
        TVocabHost host;
        TWordSearchFiller f(&host, &grid, Typed(c.words, 7));
        f.UnusedTarget = c.target;
        f.CheckLeftovers = !c.target.isEmpty();
        // No layout is ever seen here, so the quiet time never answers; the engine has to end the
        // run itself.
        RunWordSearch(f, host, fcAccept, 1);
        // Fatal, because the next lines index the first message.
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, c.message);
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Rellenar"));
        EXPECT_TRUE(host.Ended);
        EXPECT_TRUE(host.Reopen);
        EXPECT_TRUE(f.StoredWSFills().empty());
    }
}

TEST(WordSearchFiller, TheShortPhraseHintShowsAfterAnotherHintClosed)
{
    // Three words in 36 squares leave far more than the phrase's two
    // letters: no layout can come, and after 5 s the hint says why.
    TGrid grid(6, 6);
    TVocabHost host;
    TWordSearchFiller f(&host, &grid, Typed({"gato", "perro", "oso"}, 11));
    f.FormattedHiddenWord = QStringLiteral("sí");
    f.UnusedTarget = QStringLiteral("SÍ");
    f.CheckLeftovers = true;
    f.MinUnused = grid.xmaxymax();
    // Atomic because the engine's thread reads the clock while this thread moves it on.
    std::atomic<int64_t> now{0};
    // Replaces real time, so the 5 s pass without waiting for them.
    f.Clock = [&] {
        return now.load();
    };
    SetHintsOffNames({});
    // Hint settings are global: the mask is kept, cleared so that no hint is switched off, and put
    // back at the end.
    const uint32_t mask = HintsOffMask();
    SetHintsOffMask(0);
    QStringList shown;
    const HintPresenter old = SetHintPresenter([&](const HintRequest& r) {
        shown << r.text;
        // Only the first hint is held open. Its loop goes on serving the engine for 300 ms of real
        // time, so the engine's own hint falls due while this one is still on screen.
        if (shown.size() == 1) {
            // The set-up's hint stays open while the engine passes 5 s.
            now = 6000;
            QElapsedTimer open;
            open.start();
            while (open.elapsed() < 300)
                CheckSynchronize(5);
        }
        return IDOK;
    });
    f.Start();
    // The engine searches (its clock started at 0) when the set-up's hint
    // opens.
    while (f.Attempts.load() == 0)
        CheckSynchronize(5);
    // Does not return before the presenter does, so the engine's hint can only be shown after this
    // one has closed.
    ShowHintDlg(QStringLiteral("Crear puzzle de vocabulario"), QStringLiteral("El programa tratara..."), 1, QString());
    QElapsedTimer wait;
    wait.start();
    // Each pass moves the engine's clock on by 100 ms, while the real timer limits the wait if the
    // hint never comes.
    while (shown.size() < 2 && wait.elapsed() < qlx::test::kPatienceMs) {
        now += 100;
        CheckSynchronize(5);
    }
    f.FillStateChange(fcCancel, false);
    while (!f.Finished())
        CheckSynchronize(5);
    f.WaitFor();
    // Put back before the first ASSERT, which would leave the test early with a presenter that
    // refers to dead locals.
    SetHintPresenter(old);
    SetHintsOffMask(mask);
    ASSERT_EQ(shown.size(), 2) << "the hint never showed";
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Tu palabra o frase oculta es bastante corta")));
    // The hint quotes the phrase as typed, not the capitals of the target. The three words cover
    // at most 12 of the 36 squares, so at least 24 would be left for 2 letters.
    EXPECT_TRUE(shown[1].contains(QStringLiteral("\"sí\" solo tiene 2 letras.")));
    EXPECT_TRUE(f.StoredWSFills().empty());
}

TEST(WordSearchFiller, CancelRestoresLettersAndKeywordsKeepingEarlierOnes)
{
    TGrid grid(9, 9);
    grid.PutChar(QStringLiteral("S"), grid.GetSq(1, 1));
    grid.PutChar(QStringLiteral("I"), grid.GetSq(2, 1));
    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 1);
    k->EndP = QPoint(2, 1);
    k->KWord = QStringLiteral("Si");
    grid.KeyWords.push_back(std::move(k));
    TVocabHost host;
    QStringList filled;
    TWordSearchOptions o = Typed(kWSWords, 31);
    // The engine gets a pointer to this list, which is declared before it and so outlives it.
    o.FilledWords = &filled;
    TWordSearchFiller f(&host, &grid, o);
    // Keywords below this count were there before the run; a cancel has to leave them alone and
    // remove only what follows.
    EXPECT_EQ(f.StartKeyWordCount, 1);
    int layoutsWithWords = 0;
    // Adds 1 for each layout that held more than the old keyword, proof that the cancel had
    // something to undo.
    RunWordSearch(f, host, fcCancel, 3, [&](int) { layoutsWithWords += grid.KeyWords.size() > 1; });
    EXPECT_GT(layoutsWithWords, 0);
    ASSERT_EQ(grid.KeyWords.size(), 1u);
    EXPECT_EQ(grid.KeyWords[0]->KWord, QStringLiteral("Si"));
    EXPECT_EQ(grid.GetSq(1, 1)->LetterText(), QStringLiteral("S"));
    EXPECT_EQ(grid.GetSq(2, 1)->LetterText(), QStringLiteral("I"));
    // Squares 0 and 1 hold the given S and I, so the blank ones start at 2.
    for (int i = 2; i < grid.xmaxymax(); ++i)
        EXPECT_TRUE(grid.Square(i)->IsBlank()) << i;
    EXPECT_TRUE(filled.isEmpty());
    EXPECT_TRUE(host.Reopen);
}

TEST(WordSearchFiller, AcceptKeepsTheLayoutAndRecordsTheUsedWords)
{
    TGrid grid(10, 10);
    grid.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    TVocabHost host;
    QStringList filled;
    TWordSearchOptions o = Typed(kWSWords, 64);
    o.FilledWords = &filled;
    TWordSearchFiller f(&host, &grid, o);
    QString shownChars;
    // Overwritten at each layout, so in the end it holds the letters of the one that was accepted.
    RunWordSearch(f, host, fcAccept, 4, [&](int) { shownChars = f.StoredWSFills().back().Chars; });
    EXPECT_FALSE(host.Reopen);
    ASSERT_FALSE(grid.KeyWords.empty());
    QStringList expected;
    for (auto& k : grid.KeyWords) {
        EXPECT_EQ(grid.KeyWordString(*k, true), UserUpperCase(k->KWord));
        expected << UserUpperCase(k->KWord);
    }
    // The same words in the same order as the grid's keywords, in capitals.
    EXPECT_EQ(filled, expected);
    // Every square holds a letter: the unused ones from the alphabet.
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        EXPECT_TRUE(grid.Square(i)->IsNonBlankLetter()) << i;
        // The letters chosen for the unused squares when the layout was shown are kept on
        // accepting, not drawn anew.
        EXPECT_EQ(grid.Square(i)->LetterText(), QString(shownChars[i]));
    }
}

TEST(WordSearchFiller, BrowsingDrawsStoredLayoutsAndNextOnTheLatestStartsFromZero)
{
    TGrid grid(12, 12);
    TVocabHost host;
    TWordSearchFiller f(&host, &grid, Typed(kWSWords, 555));
    int firstWords = 0;
    bool done = false;
    host.OnHistory = [&] {
        const auto& fills = f.StoredWSFills();
        // Acts once, at the first call with exactly two stored layouts; later calls must not
        // browse or answer again.
        if (done || fills.size() != 2)
            return;
        done = true;
        EXPECT_EQ(f.FillShowingNum.load(), 2);
        EXPECT_EQ(int(grid.KeyWords.size()), fills[1].NumFills);
        // The window browses back while the engine waits in its call.
        f.FillStateChange(fcPrevious, false);
        EXPECT_EQ(f.FillShowingNum.load(), 1);
        EXPECT_EQ(int(grid.KeyWords.size()), firstWords);
        for (int i = 0; i < grid.xmaxymax(); ++i) {
            // Entries with a code of 7 or below are passed over; the others have to match the
            // letter in the square.
            if (fills[0].Chars[i].unicode() > 7) {
                EXPECT_EQ(grid.Square(i)->LetterText(), QString(fills[0].Chars[i])) << i;
            }
        }
        // Accepts while the first layout is showing, so that one has to stay although a second is
        // stored.
        f.FillStateChange(fcAccept, false);
    };
    f.Start();
    QElapsedTimer t;
    t.start();
    bool askedNext = false;
    while (!f.Finished()) {
        CheckSynchronize(5);
        if (!askedNext && !f.StoredWSFills().empty() && t.elapsed() > 300) {
            // Next on the latest while the engine runs: a new fill, counted
            // again from zero words, stored beside the first.
            askedNext = true;
            // Read before asking for the next, because until then a better layout could still
            // replace the stored one.
            firstWords = f.StoredWSFills()[0].NumFills;
            f.FillStateChange(fcNext, false);
            EXPECT_EQ(f.MaxFillNum.load(), 1);
        }
    }
    f.WaitFor();
    EXPECT_TRUE(done);
    // The layout shown when accepting stays.
    EXPECT_EQ(int(grid.KeyWords.size()), firstWords);
}

TEST(WordSearchGrid, LetterGridAndKeywordListRules)
{
    TGridDF g;
    g.gridCreate(QPoint(5, 4));
    EXPECT_EQ(g.numSquares, 20);
    // This grid counts from 0, so (4,3) is the last cell of five columns and four rows.
    g.putGridChar(kWSBlocked, QPoint(4, 3));
    EXPECT_TRUE(g.canFit(QStringLiteral("ABCDE"), QPoint(0, 0), east));
    EXPECT_FALSE(g.canFit(QStringLiteral("ABCDEF"), QPoint(0, 0), east));
    EXPECT_FALSE(g.canFit(QStringLiteral("AB"), QPoint(3, 2), southEast)); // blocked
    g.putWord(QStringLiteral("ABC"), QPoint(0, 1), east);
    EXPECT_EQ(g.getNumOfChar(), 3); // a blocked cell holds no letter
    // The B falls on the B already there, while "XB" would put an X on it.
    EXPECT_TRUE(g.canFit(QStringLiteral("BX"), QPoint(1, 1), south));
    EXPECT_FALSE(g.canFit(QStringLiteral("XB"), QPoint(1, 1), south));
    // The shift says which letter lies on the given point: with 1 the B lies on (1,1), so the word
    // starts one row higher, at (1,0). It adds two letters to the three and shares one cell, hence
    // 5 letters and 1 link.
    EXPECT_TRUE(g.canFitShift(QStringLiteral("XBY"), QPoint(1, 1), south, 1));
    EXPECT_EQ(g.putShiftWord(QStringLiteral("XBY"), QPoint(1, 1), south, 1), QPoint(1, 0));
    EXPECT_EQ(g.getNumOfLinks(), 1);
    EXPECT_EQ(g.getNumOfChar(), 5);
    // Removing needs the real start that putShiftWord returned, not the point the word was shifted
    // over.
    g.removeWord(QStringLiteral("XBY"), QPoint(1, 0), south);
    EXPECT_EQ(g.getChar(QPoint(1, 1)), u'B'); // the shared cell keeps its letter
    EXPECT_EQ(g.getNumOfChar(), 3);
    EXPECT_EQ(g.getNumOfLinks(), 0);
    // A word of two letters has letters 0 and 1 only, so a shift of 2 names none.
    EXPECT_THROW(g.canFitShift(QStringLiteral("AB"), QPoint(1, 1), east, 2), std::runtime_error);
    // 18 and 3 make 21, which wraps round the 20 cells to cell 1, the second of the top row.
    EXPECT_EQ(g.PointAt(18, 3), QPoint(1, 0));

    TKwdList l;
    // A word that starts and ends in the same cell has no direction.
    l.add(TKwdDF{QPoint(2, 2), QPoint(2, 2), 0});
    EXPECT_THROW(l.getWordDirection(0), std::runtime_error);
    l.clearList();
    const std::pair<QPoint, TDirection> ends[]
        = {{{4, 2}, east}, {{4, 4}, southEast}, {{2, 4}, south}, {{0, 4}, southWest},
           {{0, 2}, west}, {{0, 0}, northWest}, {{2, 0}, north}, {{4, 0}, northEast}};
    for (const auto& [end, dir] : ends) {
        l.clearList();
        l.add(TKwdDF{QPoint(2, 2), end, 0});
        EXPECT_EQ(l.getWordDirection(0), dir);
    }
    // A word east along row 1 from column 2 to 5; same-line tests.
    l.clearList();
    l.add(TKwdDF{QPoint(2, 1), QPoint(5, 1), 0});
    // Three letters from column 3 cover 3 to 5, inside the word; going west from 5 covers the same
    // cells. From column 4 they would reach 6, one past its end.
    EXPECT_TRUE(l.isContainedInDirection(3, QPoint(3, 1), east));
    EXPECT_TRUE(l.isContainedInDirection(3, QPoint(5, 1), west));
    EXPECT_FALSE(l.isContainedInDirection(3, QPoint(4, 1), east));
    EXPECT_FALSE(l.isContainedInDirection(3, QPoint(3, 0), east)); // another row
    // One common cell is enough here: columns 0 to 2 touch the word at 2. Going west from 7, two
    // letters stop at 6, and the third reaches 5.
    EXPECT_TRUE(l.isInOverlapDirection(3, QPoint(0, 1), east));
    EXPECT_FALSE(l.isInOverlapDirection(2, QPoint(7, 1), west));
    EXPECT_TRUE(l.isInOverlapDirection(3, QPoint(7, 1), west));
    EXPECT_FALSE(l.isInOverlapDirection(3, QPoint(3, 0), south)); // crossing, not along
}

} // namespace

TEST(KeywordCase, TagsChangeTheWrittenForm)
{
    struct Case {
        int tag;
        const char* text;
        const char* expected;
    };
    // Tags 5, 6 and 7 change text as 1, 2 and 3 do. Double and leading blanks are kept, and
    // accented letters change case like the others.
    const Case cases[] = {
        {0, "el ÁRBOL de ñandú", "El árbol de ñandú"},
        {1, "el ÁRBOL de ñandú", "El Árbol De Ñandú"},
        {2, "el ÁRBOL de ñandú", "EL ÁRBOL DE ÑANDÚ"},
        {3, "el ÁRBOL de ñandú", "el árbol de ñandú"},
        {4, "ÑU", "Ñu"},
        {5, "  dos  espacios", "  Dos  Espacios"},
        {6, "mixed Case", "MIXED CASE"},
        {7, "MIXED Case", "mixed case"},
        {1, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeywordCaseChange(QString::fromUtf8(c.text), c.tag), QString::fromUtf8(c.expected)) << c.tag;
}
