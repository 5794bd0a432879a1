/*
 * Lays words crosswise on a board by a randomised backtracking search on a worker thread, either
 * growing a free form or filling the open runs of a given grid shape. The constructor copies the
 * shape out of the grid; Execute then loads the candidate lists, sets up the board and runs one of
 * two outer loops, which lay or keep the first words and hand over to FillFrom. FillFrom recurses
 * one word per depth, choosing from lists of fitting words held per start square and direction.
 * InsertWord refreshes those lists and logs the old ones, so placements must be undone by
 * UnInsertWord in reverse order. WantingQuit carries accept, cancel and time-limit signals through
 * the levels of the search.
 */
#include "newpuzzle/VocabFiller.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "clues/ClueDatabase.h"
#include "grid/Grid.h"
#include "platform/CrashReport.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"
#include "wordlists/WordList.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace qlx {

namespace {

// A candidate list made from typed words: the keys as the engine computed
// them, the written forms as typed.
class TVocabWordList : public TWideAutoWordList {
public:
    // An empty entry list is allowed and gives a list with a count of zero; LoadWordLists uses
    // that to fill the lengths that have no words.
    static std::unique_ptr<TWideAutoWordList> Make(int len, const std::vector<std::pair<QString, QString>>& entries,
                                                   bool allowDups, TRandom* rng)
    {
        std::unique_ptr<TVocabWordList> r(new TVocabWordList);
        r->WordLen = len;
        r->Rng = rng;
        r->SList = std::make_unique<TWideStrListLen>(int(entries.size()) + 1, 500, len, false);
        r->SList->Rng = rng;
        // Typed words all get the same score of 50, so none is preferred over another by score.
        for (const auto& [key, form] : entries)
            r->SList->Add(key, form, 50);
        r->SList->Sort();
        if (!allowDups)
            r->SList->RemoveDuplicates(false, RemNone, false);
        r->SList->Rebuild();
        if (r->Count() > 0)
            r->GetWordStarts();
        return r;
    }

private:
    TVocabWordList() = default;
};

// Gives write access to the list's own copy of a key. InsertWord sets its first character to 0
// while the word is on the board, and the fit lists are checked for that same mark, so a copy of
// the key would not do here.
char16_t* EntryKey(TWideAutoWordList& list, int i)
{
    return const_cast<char16_t*>(list.SList->Item(i).Comp);
}

const QString kFillCaption = QStringLiteral("Rellenar");

} // namespace

// Takes everything from the options and the grid before the thread starts. A null grid counts as
// one square by one, and in that case no shape and no slots are read.
TVocabFiller::TVocabFiller(IFillHost* host, TGrid* grid, TVocabFillOptions options)
    : TFillThread(host)
    , TheGrid(grid)
    , m_opts(std::move(options))
    , m_rng(m_opts.Seed)
{
    Seed = m_opts.Seed;
    Vocab = true;
    FixedShape = m_opts.FixedShape;
    UseVoids = m_opts.UseVoids && !FixedShape;
    // A word of one letter can't cross anything and still be a word, so the least length is 2
    // whatever the options say.
    MinLen = std::max(2, m_opts.MinLen);
    AfterFirstAllowMustFill = m_opts.AllowMustFill;
    xmax = grid ? grid->xmax() : 1;
    ymax = grid ? grid->ymax() : 1;
    xmaxymax = xmax * ymax;
    // The per-length tables and pattern buffers are used for lengths up to 50, so a larger grid
    // still gets words of at most 50 letters.
    MaxDim = std::min(50, std::max(xmax, ymax));
    // The engine works on a grid at least as wide as tall; a square grid
    // comes out either way.
    if (!FixedShape && (ymax > xmax || (ymax == xmax && Random(2) == 1))) {
        // From here on xmax and ymax are the engine's sizes, not the grid's: a grid 10 wide and 15
        // tall is searched as 15 by 10, and DrawFlipped records the swap.
        DrawFlipped = true;
        std::swap(xmax, ymax);
    }
    if (FixedShape && grid) {
        // The shape is read here, on the main thread: the engine never
        // touches the grid.
        m_shape.assign(size_t(xmaxymax), 0);
        for (int r = 1; r <= ymax; ++r) {
            for (int c = 1; c <= xmax; ++c) {
                const TSquare* sq = grid->GetSq(c, r);
                // Grid squares count from 1 and m_shape from 0, row by row: with xmax 5, column 2
                // of row 3 is element 2 * 5 + 1 = 11.
                char16_t& v = m_shape[size_t((r - 1) * xmax + c - 1)];
                if (!sq || !sq->IsLet())
                    v = kVocabShapeStop;
                else if (sq->IsNonBlankLetter()) {
                    // The board holds a single code per square, so a letter whose key is not
                    // exactly one character is treated as an empty square.
                    const QString key = KeyOf(sq->LetterText());
                    v = key.size() == 1 ? key[0].unicode() : kVocabEmpty;
                } else
                    v = kVocabEmpty;
            }
        }
        // Squares outside the grid count as closed, so a slot ends at the border just as it does
        // at a stop.
        const auto open = [&](int c, int r) {
            return c >= 0 && r >= 0 && c < xmax && r < ymax && m_shape[size_t(r * xmax + c)] != kVocabShapeStop;
        };
        for (int r = 0; r < ymax; ++r) {
            for (int c = 0; c < xmax; ++c) {
                if (!open(c, r))
                    continue;
                for (const bool across : {true, false}) {
                    const int dx = across ? 1 : 0;
                    const int dy = across ? 0 : 1;
                    // A slot starts only where the square before is closed and the one after is
                    // open. That records a run once, from its first square, and leaves out runs of
                    // one square.
                    if (open(c - dx, r - dy) || !open(c + dx, r + dy))
                        continue;
                    int len = 0;
                    while (open(c + len * dx, r + len * dy))
                        ++len;
                    m_slots.push_back(TFixedSlot{c, r, across, len});
                }
            }
        }
    }
}

TVocabFiller::~TVocabFiller()
{
    // The thread ends before the lists and the board go.
    if (Running()) {
        // The command is stored before the pause is lifted: a thread waiting in WaitForUser reads
        // WantingQuit as soon as it wakes, and must find the cancel there.
        WantingQuit = fcCancel;
        Pause.Resume();
        WaitFor();
    }
}

// Turns a written word into the key the search compares. With word lists or a database the Equiv
// option is not consulted and the default index key is used; only typed words follow Equiv, and
// eqNone keeps case and accents as written.
QString TVocabFiller::KeyOf(const QString& word) const
{
    const QString bare = StripSpaceAndPunctuation(word);
    if (!m_opts.Lists.empty() || m_opts.Database)
        return IndexKeyStrDefault(bare);
    switch (m_opts.Equiv) {
    case eqAccents: return IndexKeyStrDefault(bare);
    case eqCase: return UserUpperCase(bare);
    case eqNone: break;
    }
    return bare;
}

// ---------------------------------------------------------------- lists

void TVocabFiller::LoadWordLists()
{
    // Fills m_wds with one list per length and adds up the totals that bound the search. TotWords
    // also sizes InsertedWords, so this has to run before SetUpBoard.
    TotWords = 0;
    MaxHasLen = 0;
    // Sums the letters of all candidates; 64 bits wide because long lists multiply up quickly. It
    // feeds the upper bound on crossings at the end.
    int64_t sumLinks = 0;
    if (!m_opts.Lists.empty() || m_opts.Database) {
        TWordListList lists;
        for (const auto& l : m_opts.Lists)
            lists.push_back(l.get());
        for (int len = MinLen; len <= MaxDim; ++len) {
            m_wds[size_t(len)] = TWideAutoWordList::CreateFromFillOptions(
                len, lists.empty() ? nullptr : &lists, m_opts.Database, m_opts.MinScore, true, false,
                m_opts.ClueDateOptions, nullptr, nullptr, 0, nullptr, &m_rng);
            const int n = m_wds[size_t(len)]->Count();
            if (n > 0) {
                MaxHasLen = std::max(MaxHasLen, len);
                TotWords += n;
                sumLinks += int64_t(len) * n;
            }
        }
    } else {
        // Typed words are used from two letters up, so the MinLen option has no effect on this
        // branch.
        MinLen = 2;
        std::vector<std::vector<std::pair<QString, QString>>> byLen(size_t(MaxDim) + 1);
        for (const QString& line : m_opts.Strings) {
            // In a database line the word is the part before the first comma: "gato,animal" gives
            // "gato".
            const QString word = m_opts.IsDatabase && line.contains(u',') ? line.section(u',', 0, 0) : line;
            const QString key = KeyOf(word);
            const int len = int(key.size());
            // The length that counts is that of the key, after spaces and punctuation are
            // stripped. Words too long for the longer side of the grid are dropped without a
            // message.
            if (len < 2 || len > MaxDim)
                continue;
            byLen[size_t(len)].emplace_back(key, CleanListWord(word));
        }
        for (int len = 2; len <= MaxDim; ++len) {
            if (byLen[size_t(len)].empty())
                continue;
            m_wds[size_t(len)] = TVocabWordList::Make(len, byLen[size_t(len)], m_opts.AllowDups, &m_rng);
            const int n = m_wds[size_t(len)]->Count();
            MaxHasLen = std::max(MaxHasLen, len);
            TotWords += n;
            sumLinks += int64_t(len) * n;
        }
        // Clue lines stay for the clues of an accepted fill; plain words
        // are no longer needed.
        if (!m_opts.IsDatabase)
            m_opts.Strings.clear();
    }
    // Lengths without words get an empty list, so the search can use Words(len) for 2 to 50
    // without a null check.
    for (int len = 50; len >= 2; --len) {
        if (!m_wds[size_t(len)])
            m_wds[size_t(len)] = TVocabWordList::Make(len, {}, false, &m_rng);
    }
    const int64_t t = TotWords;
    // No fill can have more crossings than the least of three bounds: a crossing uses two letters,
    // an across and a down word cross at most once, and a crossing takes a square. Five words of
    // four letters on a 10 by 10 grid give min(20 / 2, 2 * 3, 100) = 6. Reaching this number lets
    // FillFrom call a fill complete.
    BestPosNumLinks = int(std::min<int64_t>({sumLinks / 2, (t / 2) * (t / 2 + t % 2), int64_t(xmax) * int64_t(ymax)}));
}

void TVocabFiller::SetUpBoard()
{
    // In free form the first word starts at (0, 0) and the rest may grow to any side, so the board
    // is about twice the grid each way. Columns run from 1 - xmax to xmax and rows from -ymax to
    // ymax, which includes the border of stops.
    m_squares.assign(size_t(2 * xmax * (2 * ymax + 1)), TFillSq{});
    m_ch.assign(m_squares.size(), kVocabEmpty);
    // One bit per board column, rounded up to whole 64-bit words: xmax 40 gives 80 columns and (80
    // + 63) / 64 = 2 words a row.
    m_rowWords = (2 * xmax + 63) / 64;
    for (auto& bits : m_fitBits)
        bits.assign(size_t(m_rowWords * (2 * ymax + 1)), 0);
    for (auto& links : m_firstLinks)
        links.assign(m_squares.size(), 0);
    // Sized once for the deepest search, since InsertWord keeps a reference to its record while it
    // works. FillFrom stops before the depth passes the end.
    InsertedWords.assign(size_t(std::max(xmaxymax, TotWords) + 2), TInsertedRec{});
    MustFillList.clear();
    m_fitLog.clear();
    m_fitLog.reserve(1024);
    m_fitLogRecs.clear();
    m_fitLogRecs.reserve(4096);
    m_scan.clear();
    m_scan.reserve(size_t(8 * xmaxymax));
    MustFilled = 0;
    TotLinks = 0;
    NoFits = false;
    if (FixedShape) {
        // This position serves for drawing the border at -1. Min and Max already span the whole
        // shape, so when InsertWord works out the limits again they come to (0, 0) up to (xmax -
        // 1, ymax - 1) and stay there.
        MinPos = QPoint(-1, -1);
        MaxPos = QPoint(xmax - 1, ymax - 1);
        Min = QPoint(0, 0);
        Max = QPoint(xmax - 1, ymax - 1);
        for (int r = 0; r < ymax; ++r) {
            for (int c = 0; c < xmax; ++c) {
                const char16_t v = m_shape.empty() ? kVocabEmpty : m_shape[size_t(r * xmax + c)];
                if (v == kVocabShapeStop)
                    Ch(c, r) = kVocabShapeStop;
                else if (IsLetter(v))
                    Sq(c, r).OrigCh = v;
            }
        }
    } else {
        // With only (0, 0) taken, a word may reach xmax - 1 squares to either side. InsertWord
        // narrows these limits as the fill grows.
        MinPos = QPoint(1 - xmax, 1 - ymax);
        MaxPos = QPoint(xmax - 1, ymax - 1);
        Min = Max = QPoint(0, 0);
    }
    // The border of stops ends the scans along a line, so they need no test for the board's edge
    // at each square.
    for (int x = MinPos.x(); x <= MaxPos.x() + 1; ++x) {
        Ch(x, MinPos.y()) = kVocabStop;
        Ch(x, MaxPos.y() + 1) = kVocabStop;
    }
    for (int y = MinPos.y(); y <= MaxPos.y(); ++y) {
        Ch(MinPos.x(), y) = kVocabStop;
        Ch(MaxPos.x() + 1, y) = kVocabStop;
    }
}

void TVocabFiller::Prepare()
{
    // A second call does nothing, so the lists and the board are built only once.
    if (m_prepared)
        return;
    m_prepared = true;
    LoadWordLists();
    SetUpBoard();
    // One string per length, made here and overwritten in place by FindFitsFromStart for its
    // look-ups.
    for (int k = 2; k < int(m_patterns.size()); ++k)
        m_patterns[size_t(k)] = QString(k, QChar(kVocabEmpty));
}

// ---------------------------------------------------------------- the run

void TVocabFiller::NoWordsMessage()
{
    // The search runs on its own thread, so the message box is shown through Synchronize.
    Synchronize([] {
        MsgBox(QStringLiteral("¡No existen palabras que puedan caber en la grilla!"), kFillCaption,
               MB_OK | MB_ICONERROR);
    });
}

void TVocabFiller::Execute()
{
    // Whatever way the fill ends, EndFill is the last step: an exception is reported, turned into
    // a cancel, and the flow still comes down to it.
    try {
        Prepare();
        if (TotWords < 1) {
            // Nothing to lay: the set-up opens again so that the words can
            // be mended.
            NoWordsMessage();
            WantingQuit = fcCancel;
        } else {
            const bool accepted = FixedShape ? FixedShapeFill() : FreeFormFill();
            if (accepted)
                Synchronize([this] { AcceptFill(); });
            else if (WantingQuit.load() > fcAccept)
                Synchronize([this] { ClearFill(); });
        }
    } catch (...) {
        ReportException(std::current_exception());
        WantingQuit = fcCancel;
        // Clearing may fail as well; its own handler keeps that from skipping EndFill.
        try {
            Synchronize([this] { ClearFill(); });
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
    Synchronize([this] { EndFill(); });
}

// Ends the current try, not the run. The exchange succeeds only while no command is set, so an
// accept or cancel arriving at the same moment is not overwritten.
void TVocabFiller::GiveUpTry()
{
    int32_t expected = fcNone;
    WantingQuit.compare_exchange_strong(expected, fcTimeLimit);
}

// Takes back only a time limit; an accept or cancel stays in force.
void TVocabFiller::ClearGiveUp()
{
    int32_t expected = fcTimeLimit;
    WantingQuit.compare_exchange_strong(expected, fcNone);
}

// Sets the per-depth counters back to zero, so that InsertWord measures its limits within one try
// and not over the whole run.
void TVocabFiller::StartTry()
{
    ++FillTry;
    for (TInsertedRec& r : InsertedWords)
        r.Tries = 0;
    ClearGiveUp();
}

bool TVocabFiller::WaitForUser()
{
    // The pause is announced first and its token handed to the wait. After waking, requests made
    // during the pause are served, and only an accept gives true; callers must look for a cancel
    // themselves.
    const uint64_t token = Pause.BeginPause();
    Pause.WaitResume(token);
    ApplyPendingRequests();
    return WantingQuit.load() == fcAccept;
}

void TVocabFiller::ApplyPendingRequests()
{
    // Looked at before they are taken: the search passes here at every
    // step, and a request is rare.
    if (m_resetBest.load(std::memory_order_relaxed) && m_resetBest.exchange(false)) {
        // With the record wiped, a later fill counts as an improvement again even if it has fewer
        // words than the old best.
        BestFill = TBestFill{};
        // No try matches: the next improvement is stored as a fill of its own.
        LastFillTry = -2;
    }
    if (m_wordsUsedWanted.load(std::memory_order_relaxed) && m_wordsUsedWanted.exchange(false))
        Synchronize([this] { ShowWordsUsedNow(false); });
}

void TVocabFiller::NewBestFill(int NumWords)
{
    // The record is updated before the fill is shown, and FillFrom measures later positions
    // against it.
    BestFill = TBestFill{NumWords, TotLinks};
    Synchronize([this] { ShowFill(); });
}

bool TVocabFiller::FreeFormFill()
{
    // StartTry counts up first, so the first try is number 0. The loops below go from long words
    // to short ones and start over until the user accepts or cancels or a complete fill is found.
    FillTry = -1;
    for (;;) {
        for (int len = MaxDim; len >= MinLen; --len) {
            TWideAutoWordList& list = *Words(len);
            const int n = list.Count();
            if (n == 0)
                continue;
            // A random start that wraps round uses every word of the length once: five words
            // starting at 3 are taken in the order 3, 4, 0, 1, 2.
            const int s = int(Random(uint32_t(n)));
            for (int k = 0; k < n; ++k) {
                char16_t* w = EntryKey(list, (s + k) % n);
                ClearGiveUp();
                // The limits grow with every starting word, so early tries are cut short quickly
                // and later ones search deeper.
                MaxToTryNum += 30;
                MaxToTryPoor += 10;
                // The first pass refuses words lying side by side. The second pass allows them if
                // the options do, and otherwise repeats the strict search with other random
                // choices.
                AllowMustFill = false;
                for (int pass = 0; pass < 2; ++pass) {
                    StartTry();
                    const bool placed = InsertWord(true, 0, 0, w, len, 0) == 0;
                    if (!placed && !CommandPending())
                        break;
                    if (placed && !NoFits && !CommandPending() && FillFrom(1))
                        return WantingQuit.load() == fcAccept || WaitForUser();
                    if (WantingQuit.load() == fcAccept)
                        return true;
                    if (WantingQuit.load() == fcCancel)
                        return false;
                    // FillFrom has taken back its own words by now, but the first word belongs to
                    // this loop and has to be lifted here before the next one goes down at depth
                    // 0.
                    if (placed)
                        UnInsertWord(0);
                    MustFillList.clear();
                    MustFilled = 0;
                    // The try ended by running out of placements and not by its limit, in the mode
                    // the options ask for. The user is asked before the search goes on to another
                    // start.
                    if (WantingQuit.load() != fcTimeLimit && AllowMustFill == AfterFirstAllowMustFill) {
                        if (WaitForUser())
                            return true;
                        if (WantingQuit.load() == fcCancel)
                            return false;
                    }
                    AllowMustFill = AfterFirstAllowMustFill;
                }
            }
        }
    }
}

bool TVocabFiller::FixedShapeFill()
{
    FillTry = -1;
    const bool was = AllowMustFill;
    // Kept words may lie next to each other, which InsertWord would refuse in strict mode. The old
    // setting is put back after the slots are read.
    AllowMustFill = true;
    bool hasLetters = false;
    std::vector<char> covered(size_t(xmaxymax), 0);
    std::vector<std::vector<TFixedSlot>> empty(size_t(MaxDim) + 1);
    for (const TFixedSlot& slot : m_slots) {
        const int dx = slot.Across ? 1 : 0;
        const int dy = slot.Across ? 0 : 1;
        bool any = false;
        int i = 0;
        while (i < slot.Len) {
            const auto at = [&](int k) {
                return m_shape[size_t((slot.Y + k * dy) * xmax + slot.X + k * dx)];
            };
            if (!IsLetter(at(i))) {
                ++i;
                continue;
            }
            any = true;
            int j = i;
            std::u16string run;
            while (j < slot.Len && IsLetter(at(j)))
                run.push_back(at(j++));
            // A single letter is passed over here because it may belong to a word in the crossing
            // slot. In a slot holding C A _ S, the run CA is laid and S waits to be covered from
            // the other direction.
            if (run.size() >= 2) {
                m_fixedRuns.push_back(run);
                // All kept runs use depth 0, each overwriting the record of the one before. They
                // are not meant to be taken back, and the first new word takes over the same
                // record later.
                InsertWord(slot.Across, slot.X + i * dx, 0, m_fixedRuns.back().data(), int(run.size()),
                           slot.Y + i * dy);
                for (int k = i; k < j; ++k)
                    covered[size_t((slot.Y + k * dy) * xmax + slot.X + k * dx)] = 1;
                // The kept words are listed with grid positions counted from 1, hence the added
                // ones.
                m_fixedWords.push_back(TVocabPrevFill::Word{slot.X + i * dx + 1, slot.Y + i * dy + 1, slot.Across,
                                                            QString::fromStdU16String(run)});
            }
            i = j;
        }
        if (any)
            hasLetters = true;
        else if (slot.Len >= MinLen && slot.Len <= MaxDim) {
            auto& v = empty[size_t(slot.Len)];
            // Inserting at a random place shuffles the slots of equal length as they are gathered.
            v.insert(v.begin() + Random(uint32_t(v.size() + 1)), slot);
        }
    }
    AllowMustFill = was;
    // The kept letters cross each other already: what they need is met.
    NoFits = false;
    MustFillList.clear();
    MustFilled = 0;
    if (hasLetters) {
        for (int i = 0; i < xmaxymax; ++i) {
            // A letter that no run of two or more covers has no word of its own, so the fill is
            // refused with a message.
            if (IsLetter(m_shape[size_t(i)]) && !covered[size_t(i)]) {
                Synchronize([] {
                    MsgBox(QStringLiteral("No puede rellenar alrededor de letras individuales."),
                           QStringLiteral("Vocab Fill"), MB_OK | MB_ICONERROR);
                });
                WantingQuit = fcCancel;
                return false;
            }
        }
        // No candidate crosses the kept letters anywhere, so looping over tries could never lay a
        // word.
        if (BestLinksAvailable() < 1) {
            NoWordsMessage();
            WantingQuit = fcCancel;
            return false;
        }
        for (;;) {
            MaxToTryNum += 30;
            MaxToTryPoor += 10;
            AllowMustFill = false;
            for (int pass = 0; pass < 2; ++pass) {
                StartTry();
                // The kept words are not counted in the depth, so the search starts at 0 and there
                // is no first word to lift afterwards.
                if (FillFrom(0) && (WantingQuit.load() == fcAccept || WaitForUser()))
                    return true;
                if (WantingQuit.load() == fcAccept)
                    return true;
                if (WantingQuit.load() == fcCancel)
                    return false;
                MustFillList.clear();
                MustFilled = 0;
                AllowMustFill = AfterFirstAllowMustFill;
            }
        }
    }
    // Without letters the first word goes into an empty slot; a grid where
    // no candidate fits any slot has no words for it.
    bool fits = false;
    for (int i = MinLen; i <= MaxDim && !fits; ++i) {
        // A slot may take a word shorter than itself, so a slot of length i is worth trying if any
        // length from MinLen to i has words.
        for (int j = MinLen; j <= i && !empty[size_t(i)].empty() && !fits; ++j)
            fits = Words(j)->Count() > 0;
    }
    if (!fits) {
        NoWordsMessage();
        WantingQuit = fcCancel;
        return false;
    }
    for (;;) {
        for (int i = MaxDim; i >= MinLen; --i) {
            if (empty[size_t(i)].empty())
                continue;
            for (int j = i; j >= MinLen; --j) {
                TWideAutoWordList& list = *Words(j);
                const int n = list.Count();
                if (n == 0)
                    continue;
                const int s = int(Random(uint32_t(n)));
                for (int k = 0; k < n; ++k) {
                    ClearGiveUp();
                    MaxToTryNum += 30;
                    MaxToTryPoor += 10;
                    AllowMustFill = false;
                    for (int pass = 0; pass < 2; ++pass) {
                        StartTry();
                        const auto& bucket = empty[size_t(i)];
                        const TFixedSlot& slot = bucket[Random(uint32_t(bucket.size()))];
                        // A shorter word goes to a random place within the slot: length 5 in a
                        // slot of 7 may be shifted by 0, 1 or 2 squares.
                        const int off = int(Random(uint32_t(i - j + 1)));
                        const int x = slot.X + (slot.Across ? off : 0);
                        const int y = slot.Y + (slot.Across ? 0 : off);
                        const bool placed = InsertWord(slot.Across, x, 0, EntryKey(list, (s + k) % n), j, y) == 0;
                        if (placed && !NoFits && !CommandPending() && FillFrom(1)
                            && (WantingQuit.load() == fcAccept || WaitForUser()))
                            return true;
                        if (WantingQuit.load() == fcAccept)
                            return true;
                        if (WantingQuit.load() == fcCancel)
                            return false;
                        if (placed)
                            UnInsertWord(0);
                        MustFillList.clear();
                        MustFilled = 0;
                        AllowMustFill = AfterFirstAllowMustFill;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------- search

bool TVocabFiller::FillFrom(int Depth)
{
    // Depth is the number of words laid so far in this search. The return value true means the
    // search is over with a fill to offer; false sends the caller back to undo its word and try
    // another.
    ApplyPendingRequests();
    const bool acrossFirst = Random(2) == 1;
    // Side-by-side letters still waiting for a word make the position invalid. Until they are all
    // settled it is neither stored as a best fill nor extended freely.
    const bool nonePending = MustFilled == int(MustFillList.size());
    if (nonePending
        && (BestFill.NumWords < Depth
            || (BestFill.NumWords == Depth && (TotLinks > BestFill.NumLinks || TotLinks == BestPosNumLinks))))
        NewBestFill(Depth);
    // With every word laid, only the greatest possible number of crossings ends the search.
    // Otherwise it backs up and looks for a better arrangement of the same words.
    if (Depth >= TotWords)
        return nonePending && BestFill.NumLinks >= BestPosNumLinks;
    if (Depth + 1 >= int(InsertedWords.size()))
        return false;
    return nonePending ? TryFreeSquares(Depth, acrossFirst) : TryFitsFromMustFill(Depth);
}

// Settles the first pending entry by trying words that run through its square in the required
// direction. Start squares are tried from the square itself backwards until a stop or the edge of
// the allowed area.
bool TVocabFiller::TryFitsFromMustFill(int Depth)
{
    const TPointAndDirec e = MustFillList[size_t(MustFilled)];
    const bool D = e.Direc;
    const int a = D ? e.P.x() : e.P.y();
    const int minA = D ? MinPos.x() : MinPos.y();
    for (int s = a; s >= minA; --s) {
        const int x = D ? s : e.P.x();
        const int y = D ? e.P.y() : s;
        if (IsStop(ChAt(x, y)))
            break;
        // A copy: the placements below recompute this square's fits.
        const TTheFits fits = Sq(x, y).Fits[D ? 1 : 0];
        for (int i = 0; i < fits.NumFits; ++i) {
            const TFitRec& f = fits.F[size_t(i)];
            const int end = s + f.Len - 1;
            // Stored fits can be out of date: the limits may have moved, or the word may be in
            // use. The word must also reach the square: for square 4 and start 2, length 3 ends at
            // 4 and will do, length 2 ends at 3 and won't.
            if (end > (D ? MaxPos.x() : MaxPos.y()) || f.WordPtr[0] == 0 || end < a || Refused(f.WordPtr, f.Len, Depth))
                continue;
            if (InsertWord(D, x, Depth, const_cast<char16_t*>(f.WordPtr), f.Len, y) != 0)
                continue;
            const int count = CountMustFills(Depth, e.P);
            TotLinks += f.NumLinks;
            if (!NoFits && !CommandPending() && FillFrom(Depth + 1))
                return true;
            const int32_t q = WantingQuit.load();
            if (q == fcAccept)
                return true;
            // UnInsertWord restores the board but not MustFilled or TotLinks, so both are taken
            // back here. After an accept or cancel the word is left lying.
            MustFilled -= count;
            if (q == fcNone || q == fcTimeLimit) {
                TotLinks -= f.NumLinks;
                UnInsertWord(Depth);
            }
            if (q > fcAccept)
                return false;
        }
    }
    if (MustFilled == 0)
        MustFillList.clear();
    return false;
}

// Tries the squares that hold fits, taking the highest number of crossings first and going down to
// 1, so densely crossed placements are preferred. The random start square varies the outcome
// between fills with equal crossings.
bool TVocabFiller::TryFreeSquares(int Depth, bool acrossFirst)
{
    const int w = Max.x() - MinPos.x() + 1;
    const int h = Max.y() - MinPos.y() + 1;
    if (w < 1 || h < 1)
        return false;
    const int x0 = int(Random(uint32_t(w)));
    const int y0 = int(Random(uint32_t(h)));
    // The squares in row order from (x0, y0) round to it again; a square
    // without fits is passed over at once. The squares holding fits are
    // gathered once: while they are tried the board does not change, as
    // every placement tried is taken back.
    const size_t first = m_scan.size();
    const int T = BestLinksAvailable(&m_scan);
    const size_t n = m_scan.size() - first;
    const int left = MinPos.x(), top = MinPos.y();
    size_t start = first;
    while (start < m_scan.size()
           && (m_scan[start].Y - top < y0 || (m_scan[start].Y - top == y0 && m_scan[start].X - left < x0)))
        ++start;
    int result = 0;
    uint64_t refits = m_refits;
    const size_t end = first + n;
    for (int t = T; t >= 1 && result == 0; --t) {
        size_t i = start == end ? first : start;
        for (size_t k = 0; k < n && result == 0; ++k, i = i + 1 == end ? first : i + 1) {
            if (m_scan[i].Links < t)
                continue;
            result = TryFreeSquare(m_scan[i].X, m_scan[i].Y, t, Depth, acrossFirst);
            // While the fits stay as they are, the promised link counts hold good and squares
            // below t can be skipped. A look-up inside TryFreeSquare changes that.
            if (m_refits != refits) {
                // Fits looked up again: what the squares promise is read anew.
                refits = m_refits;
                for (size_t j = first; j < end; ++j)
                    m_scan[j].Links = FirstFitLinks(SqIndex(m_scan[j].X, m_scan[j].Y));
            }
        }
    }
    m_scan.resize(first);
    return result == 1;
}

// The search takes the first fit's link count as the most a square offers in a direction, which
// saves reading the fits themselves.
uint8_t TVocabFiller::FirstFitLinks(size_t index) const
{
    return std::max(m_firstLinks[0][index], m_firstLinks[1][index]);
}

// Returns 0 when nothing here led to a fill, 1 when the search is over with a fill, and 2 when it
// must stop without one.
int TVocabFiller::TryFreeSquare(int x, int y, int t, int Depth, bool acrossFirst)
{
    if (IsStop(ChAt(x, y)))
        return 0;
    for (int di = 0; di < 2; ++di) {
        const bool D = di == 0 ? acrossFirst : !acrossFirst;
        // Most squares hold no fit of this link count: looked at before
        // anything else.
        if (m_firstLinks[D ? 1 : 0][SqIndex(x, y)] < t)
            continue;
        if (!AllowMustFill
            && (IsLetter(ChAt(x + 1, y + 1)) || (D ? IsLetter(ChAt(x + 1, y - 1)) : IsLetter(ChAt(x - 1, y + 1)))))
            continue;
        const int maxA = D ? MaxPos.x() : MaxPos.y();
        bool recomputed = false;
        for (;;) {
            const TTheFits& ready = Sq(x, y).Fits[D ? 1 : 0];
            // Most squares whose first fit promises enough hold no fit of
            // exactly this link count that stays inside: passed over
            // before their fits are copied.
            const auto candidate = [&](const TFitRec& f) {
                return f.NumLinks == t && (D ? x : y) + f.Len - 1 <= maxA;
            };
            if (ready.NumFits == 0 || ready.F[0].NumLinks < t
                || std::none_of(ready.F.begin(), ready.F.begin() + ready.NumFits, candidate))
                break;
            // A copy: a look-up below this depth may replace the square's
            // fits.
            const TTheFits fits = ready;
            // InsertWord reports the position of the first square that clashes, and a longer word
            // from the same start would cover that square too. After a return of 4, fits of four
            // or more letters are skipped. The start value 51 lies above the longest word.
            int bound = 51;
            bool tried = false;
            bool skipped = false;
            for (int i = 0; i < fits.NumFits; ++i) {
                const TFitRec& f = fits.F[size_t(i)];
                if (!candidate(f) || f.Len >= bound)
                    continue;
                if (f.WordPtr[0] == 0 || Refused(f.WordPtr, f.Len, Depth)) {
                    skipped = true;
                    continue;
                }
                tried = true;
                const int r = InsertWord(D, x, Depth, const_cast<char16_t*>(f.WordPtr), f.Len, y);
                if (r != 0) {
                    bound = r;
                    continue;
                }
                bound = 51;
                TotLinks += f.NumLinks;
                if (!NoFits && !CommandPending() && FillFrom(Depth + 1))
                    return 1;
                const int32_t q = WantingQuit.load();
                if (q == fcAccept)
                    return 1;
                if (q == fcNone || q == fcTimeLimit) {
                    TotLinks -= f.NumLinks;
                    UnInsertWord(Depth);
                }
                if (q > fcAccept)
                    return 2;
            }
            // A look-up stops at 15 fits, so only a full list can have left words out. A new
            // look-up pays only if all matching fits were in use or refused, and one attempt is
            // enough.
            if (tried || !skipped || fits.NumFits < 15 || recomputed)
                break;
            // Every ready fit was in use: look for others once.
            recomputed = true;
            ++m_refits;
            FindFitsFrom(x, y, D, D ? x : y, ChAt(x, y), true);
        }
    }
    return 0;
}

// Saves a square's fits before they change, but only while InsertWord is at work. Look-ups made
// between placements are not logged.
void TVocabFiller::LogFits(int x, int y, int d)
{
    if (!m_logFits)
        return;
    const size_t i = SqIndex(x, y);
    const TTheFits& fits = m_squares[i].Fits[size_t(d)];
    m_fitLog.push_back(TFitUndo{uint32_t(i), uint8_t(d), uint8_t(fits.NumFits), uint32_t(m_fitLogRecs.size())});
    m_fitLogRecs.insert(m_fitLogRecs.end(), fits.F.begin(), fits.F.begin() + fits.NumFits);
}

// A square that has no fits already is left alone, which keeps the undo log short.
void TVocabFiller::ClearFits(int x, int y, int d)
{
    const size_t i = SqIndex(x, y);
    TTheFits& fits = m_squares[i].Fits[size_t(d)];
    if (fits.NumFits == 0)
        return;
    LogFits(x, y, d);
    fits.NumFits = 0;
    NoteFits(i, d);
}

// Brings the link table and the bit map in line with a square's fits. It must follow each change
// of the fits, since the scans rely on these two alone to find squares. With xmax 40, index 245 is
// row 3, column 5, so bit 5 of word 3 * 2 = 6.
void TVocabFiller::NoteFits(size_t index, int d)
{
    const TTheFits& fits = m_squares[index].Fits[size_t(d)];
    m_firstLinks[size_t(d)][index] = fits.NumFits > 0 ? fits.F[0].NumLinks : 0;
    const size_t w = size_t(2 * xmax);
    const size_t col = index % w;
    uint64_t& word = m_fitBits[size_t(d)][(index / w) * size_t(m_rowWords) + col / 64];
    const uint64_t bit = uint64_t(1) << (col % 64);
    if (fits.NumFits > 0)
        word |= bit;
    else
        word &= ~bit;
}

// Finds the highest number of crossings that a still usable fit offers, 0 if there is none. If a
// vector is given, the squares holding fits are appended to it in row order.
int TVocabFiller::BestLinksAvailable(std::vector<TScanSq>* squares)
{
    int best = 0;
    // Columns are stored shifted by xmax - 1, so x = 1 - xmax is column 0. Starts beyond Max are
    // left out, as a word from there would run away from all letters laid.
    const int firstCol = MinPos.x() + xmax - 1;
    const int lastCol = Max.x() + xmax - 1;
    if (firstCol > lastCol)
        return 0;
    const uint64_t* bits0 = m_fitBits[0].data();
    const uint64_t* bits1 = m_fitBits[1].data();
    const uint8_t* links0 = m_firstLinks[0].data();
    const uint8_t* links1 = m_firstLinks[1].data();
    const size_t width = size_t(2 * xmax);
    for (int y = MinPos.y(); y <= Max.y(); ++y) {
        const size_t row = size_t((y + ymax) * m_rowWords);
        const size_t rowStart = size_t(y + ymax) * width;
        // The squares of the row that hold fits, straight from its bits.
        for (int wi = firstCol / 64; wi <= lastCol / 64; ++wi) {
            const int lo = wi * 64;
            uint64_t bits = bits0[row + size_t(wi)] | bits1[row + size_t(wi)];
            // Cuts the word of bits to the wanted columns. A first column of 5 clears bits 0 to 4;
            // a last column of 70 in the word starting at 64 shifts by 57 and keeps bits 0 to 6.
            if (firstCol > lo)
                bits &= ~uint64_t(0) << (firstCol - lo);
            if (lastCol < lo + 63)
                bits &= ~uint64_t(0) >> (63 - (lastCol - lo));
            for (; bits; bits &= bits - 1) {
                const int col = lo + std::countr_zero(bits);
                const size_t i = rowStart + size_t(col);
                if (IsStop(m_ch[i]))
                    continue;
                const uint8_t l0 = links0[i], l1 = links1[i];
                if (squares)
                    squares->push_back(TScanSq{int16_t(col - xmax + 1), int16_t(y), std::max(l0, l1)});
                // The first fit's links, kept apart: most squares are passed
                // over without reading their fits.
                if (std::max(l0, l1) <= best)
                    continue;
                for (int d = 0; d < 2; ++d) {
                    if ((d == 0 ? l0 : l1) <= best)
                        continue;
                    const TTheFits& fits = m_squares[i].Fits[size_t(d)];
                    const int maxA = d == 1 ? MaxPos.x() : MaxPos.y();
                    const int a = d == 1 ? col - xmax + 1 : y;
                    for (int k = 0; k < fits.NumFits; ++k) {
                        const TFitRec& f = fits.F[size_t(k)];
                        if (a + f.Len - 1 <= maxA && f.WordPtr[0] != 0)
                            best = std::max(best, int(f.NumLinks));
                    }
                }
            }
        }
    }
    return best;
}

// Counts how many pending entries the word at this depth settles, starting with the one it was
// chosen for. Settled entries are swapped to the front, so MustFilled divides the list, and the
// caller can undo the step by subtracting the count returned.
int TVocabFiller::CountMustFills(int Depth, const QPoint& mustPoint)
{
    const TInsertedRec& r = InsertedWords[size_t(Depth)];
    ++MustFilled;
    int count = 1;
    for (int i = 0; i < r.L; ++i) {
        const QPoint p = r.Pt + (r.Direc ? QPoint(i, 0) : QPoint(0, i));
        if (p == mustPoint)
            continue;
        for (size_t j = size_t(MustFilled); j < MustFillList.size(); ++j) {
            if (MustFillList[j].P == p && MustFillList[j].Direc == r.Direc) {
                std::swap(MustFillList[j], MustFillList[size_t(MustFilled)]);
                ++MustFilled;
                ++count;
                break;
            }
        }
    }
    return count;
}

// Compares a candidate with the words at lower depths. It reads CurStr and not the list keys,
// because the first character of a key is 0 while its word is on the board.
bool TVocabFiller::Refused(const char16_t* w, int len, int depth) const
{
    if (!m_opts.CheckSubStringDuplicates && !m_opts.CheckSubWords)
        return false;
    const std::u16string_view word(w, size_t(len));
    const int n = m_opts.SubStringLength;
    for (int d = 0; d < depth && d < int(InsertedWords.size()); ++d) {
        const std::u16string_view placed(InsertedWords[size_t(d)].CurStr);
        if (placed.empty())
            continue;
        if (m_opts.CheckSubWords
            && (placed.find(word) != std::u16string_view::npos || word.find(placed) != std::u16string_view::npos))
            return true;
        if (m_opts.CheckSubStringDuplicates && n > 0 && len >= n) {
            // Any shared stretch of n letters is enough to refuse. With n = 3, CASADO is refused
            // beside PASADO because both contain ASA.
            for (int i = 0; i + n <= len; ++i) {
                if (placed.find(word.substr(size_t(i), size_t(n))) != std::u16string_view::npos)
                    return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- board

bool TVocabFiller::FindFitsFrom(int X, int Y, bool D, int pos, char16_t e, bool onlyStart)
{
    // Wraps the look-up with its bookkeeping, so callers need neither log the old fits nor update
    // the tables. The result tells whether some fit found covers pos.
    const int d = D ? 1 : 0;
    const size_t i = SqIndex(X, Y);
    const int32_t before = m_squares[i].Fits[size_t(d)].NumFits;
    // Most look-ups find nothing where there was nothing: no log entry and
    // no change of the square's bit then.
    if (before > 0)
        LogFits(X, Y, d);
    const bool cover = FindFitsFromStart(X, Y, D, pos, e, onlyStart);
    const int32_t after = m_squares[i].Fits[size_t(d)].NumFits;
    // The square had no fits before, so the entry holds a count of 0 and no records; undoing it
    // simply empties the square again.
    if (before == 0 && after > 0 && m_logFits)
        m_fitLog.push_back(TFitUndo{uint32_t(i), uint8_t(d), 0, uint32_t(m_fitLogRecs.size())});
    if (before > 0 || after > 0)
        NoteFits(i, d);
    return cover;
}

// Collects up to 15 words that could start at S and pass through what is already on the line. The
// old fits are dropped at once, so an early return leaves the square without any.
bool TVocabFiller::FindFitsFromStart(int X, int Y, bool D, int pos, char16_t e, bool onlyStart)
{
    // X, Y: the start square S; pos: the square to cover, along D.
    const int s = D ? X : Y;
    const int fixed = D ? Y : X;
    const size_t start = SqIndex(X, Y);
    TTheFits& fits = m_squares[start].Fits[D ? 1 : 0];
    fits.NumFits = 0;
    const int minA = D ? MinPos.x() : MinPos.y();
    if (!onlyStart) {
        const bool perp = D ? (IsLetter(ChAt(s + 1, fixed + 1)) || IsLetter(ChAt(s + 1, fixed - 1)))
                            : (IsLetter(ChAt(fixed + 1, s + 1)) || IsLetter(ChAt(fixed - 1, s + 1)));
        if (!(AllowMustFill || s == pos || !perp))
            return false;
        // If the square at pos is closed, a start on it or directly before it leaves fewer than
        // two squares for a word.
        if (IsStop(e) && s >= pos - 1)
            return false;
    }
    // The line from S on, read straight from the codes: square k along D
    // is line[k * step]; the board ends (a stop) after `room` squares.
    const char16_t* line = m_ch.data() + start;
    const size_t step = D ? 1 : size_t(2 * xmax);
    const int first = D ? 1 - xmax : -ymax;
    // A letter directly before S would become part of the word, so nothing can start here. The
    // second test keeps the read from going in front of the stored line.
    if (s != minA && s > first && IsLetter(line[-ptrdiff_t(step)]))
        return false;
    const int room = (D ? xmax : ymax) - s + 1;
    // One square more than the longest word is read, so that the test for a letter directly behind
    // the word also works for that length.
    const int lim = std::min({D ? xmax : ymax, MaxHasLen + 1, room});
    std::array<char16_t, 52> pat;
    int j = 0;
    int m = -1;
    for (; j < lim; ++j) {
        const char16_t c = line[size_t(j) * step];
        if (IsStop(c))
            break;
        // Only lengths that reach the first square no longer empty are of use: with MinLen 3, a
        // first such square at index 4 gives m = 5, and one at index 0 gives m = 3.
        if (m < 0 && c != kVocabEmpty)
            m = std::max(MinLen, j + 1);
        pat[size_t(j)] = c;
    }
    // Either the line holds nothing to connect with or there is no room for the shortest word.
    if (m < 0 || j < MinLen)
        return false;
    // All lengths from m to j are tried from a random one on, so that long words don't always take
    // the 15 places. For m = 3, j = 7 and r = 2 the order is 5, 4, 3, 7, 6.
    const int r = int(Random(uint32_t(j - m + 1)));
    bool cover = false;
    const auto tryLen = [&](int k) {
        // A letter right behind the word would lengthen it. At k == j there is no such square in
        // the pattern, as the line was cut off there.
        if (k < 2 || k > MaxHasLen || (k != j && IsLetter(pat[size_t(k)])))
            return false;
        int links = 0;
        for (int i = 0; i < k; ++i)
            links += IsLetter(pat[size_t(i)]) ? 1 : 0;
        // The pattern of each length has a string of its own, written over
        // in place: no string is made per look-up.
        QString& q = m_patterns[size_t(k)];
        std::copy(pat.begin(), pat.begin() + k, reinterpret_cast<char16_t*>(q.data()));
        if (Words(k)->FindMatches2(fits, q, links, 15) && s + k - 1 >= pos)
            cover = true;
        return fits.NumFits >= 15;
    };
    bool full = false;
    for (int k = j - r; k >= m && !full; --k)
        full = tryLen(k);
    for (int k = j; k > j - r && !full; --k)
        full = tryLen(k);
    return cover;
}

// Called after the code of a square has changed; renews the fits of the starts from which a word
// at right angles to Direc could reach it. It sets NoFits when the change leaves the position
// without a way on.
void TVocabFiller::UpdateFits(int X, int Y, bool OnlyHere, bool Direc)
{
    if (NoFits || !(1 - xmax < X && X < xmax && -ymax < Y && Y < ymax))
        return;
    const bool D = !Direc;
    const int pos = D ? X : Y;
    const int fixed = D ? Y : X;
    const int minA = D ? MinPos.x() : MinPos.y();
    const int maxA = D ? MaxPos.x() : MaxPos.y();
    const auto at = [&](int a) {
        return D ? ChAt(a, fixed) : ChAt(fixed, a);
    };
    const char16_t e = at(pos);
    // A letter with a neighbour along D forms a run that must become part of a word in that
    // direction.
    const bool must = IsLetter(e) && ((pos > minA && IsLetter(at(pos - 1))) || (pos < maxA && IsLetter(at(pos + 1))));
    if (must && !AllowMustFill) {
        NoFits = true;
        return;
    }
    // No word may start right behind a letter, so the fits of the next square go.
    if (e != kVocabEmpty) {
        const int nx = D ? pos + 1 : fixed;
        const int ny = D ? fixed : pos + 1;
        if (InBoard(nx, ny))
            ClearFits(nx, ny, D ? 1 : 0);
    }
    bool coverable = false;
    // A start further back than the longest word can't reach pos, so the look-ups begin at most
    // MaxHasLen squares before it.
    for (int s = OnlyHere ? pos : std::max(minA, pos - MaxHasLen); s <= pos; ++s) {
        const int sx = D ? s : fixed;
        const int sy = D ? fixed : s;
        if (!InBoard(sx, sy))
            continue;
        if (FindFitsFrom(sx, sy, D, pos, e, false))
            coverable = true;
    }
    // A run that no word can cover makes the whole placement useless. One that can be covered is
    // put on the list for TryFitsFromMustFill to settle next.
    if (must && !coverable)
        NoFits = true;
    else if (must) {
        MustFillList.push_back(TPointAndDirec{QPoint(X, Y), D});
        ++MustAdded;
    }
}

// Lays a word and records what is needed to undo it. A result above 0 is the position, counted
// from 1, of the first clash, and nothing has changed then. A result of 0 means the word was laid,
// possibly with NoFits set, and the caller must call UnInsertWord before reusing the depth.
int TVocabFiller::InsertWord(bool Direc, int X, int Depth, char16_t* W, int Len, int Y)
{
    const int dx = Direc ? 1 : 0;
    const int dy = Direc ? 0 : 1;
    // In strict mode an empty square may not be filled if a letter lies beside it, since the two
    // would form an unwanted run. Squares that already hold a letter are crossings and pass.
    if (!AllowMustFill) {
        for (int i = 0; i < Len; ++i) {
            const int sx = X + i * dx;
            const int sy = Y + i * dy;
            if (ChAt(sx, sy) == kVocabEmpty && (IsLetter(ChAt(sx - dy, sy - dx)) || IsLetter(ChAt(sx + dy, sy + dx))))
                return i + 1;
        }
    }
    MustAdded = 0;
    TInsertedRec& r = InsertedWords[size_t(Depth)];
    r.W = W;
    r.Pt = QPoint(X, Y);
    r.L = Len;
    r.Direc = Direc;
    // The first character is kept before it is overwritten with 0 further down; UnInsertWord needs
    // it to release the word.
    r.LastChar = W[0];
    r.PrevMax = Max;
    r.PrevMin = Min;
    r.NumMustFills = int32_t(MustFillList.size());
    r.EndInc = {false, false};
    r.FitLogStart = m_fitLog.size();
    m_logFits = true;
    ++r.Tries;
    // A depth more than three words short of the best fill gets the smaller limit, the others the
    // larger one. With a best of 20 words, depth 16 gives up after MaxToTryPoor tries and depth 17
    // after MaxToTryNum.
    if (r.Tries > MaxToTryPoor && (Depth < BestFill.NumWords - 3 || r.Tries > MaxToTryNum))
        GiveUpTry();
    Min = QPoint(std::min(Min.x(), X), std::min(Min.y(), Y));
    Max = QPoint(std::max(Max.x(), X + (Len - 1) * dx), std::max(Max.y(), Y + (Len - 1) * dy));
    // Whatever is laid later, the fill must still fit into xmax by ymax. With xmax 10 and columns
    // -2 to 5 in use, a word may reach right to 10 - 2 - 1 = 7 and left to 5 - 10 + 1 = -4.
    MaxPos = QPoint(xmax + Min.x() - 1, ymax + Min.y() - 1);
    MinPos = QPoint(Max.x() - xmax + 1, Max.y() - ymax + 1);
    r.CurStr.assign(W, size_t(Len));
    // Marks the word as used wherever a fit list points to it, without searching those lists.
    W[0] = 0;
    // All old codes are saved before the first is changed, because the loop below may stop halfway
    // and the undo puts back the full length.
    r.OldStr.resize(size_t(Len));
    for (int i = 0; i < Len; ++i)
        r.OldStr[size_t(i)] = Ch(X + i * dx, Y + i * dy);
    for (int i = 0; i < Len && !NoFits; ++i) {
        char16_t& ch = Ch(X + i * dx, Y + i * dy);
        // A crossing letter is already there, so its square needs no new look-ups.
        if (ch != r.CurStr[size_t(i)]) {
            ch = r.CurStr[size_t(i)];
            UpdateFits(X + i * dx, Y + i * dy, false, Direc);
        }
    }
    // The placement has failed, but the record stays complete and the caller lifts the word as
    // usual.
    if (NoFits) {
        MustFillList.resize(size_t(r.NumMustFills));
        m_logFits = false;
        return 0;
    }
    // No other word may start on these squares in the same direction.
    for (int i = 0; i < Len; ++i)
        ClearFits(X + i * dx, Y + i * dy, Direc ? 1 : 0);
    const QPoint step(dx, dy);
    const QPoint ends[2] = {QPoint(X, Y) - step, QPoint(X + Len * dx, Y + Len * dy)};
    for (int k = 0; k < 2; ++k) {
        const QPoint p = ends[k];
        if (!InBoard(p.x(), p.y()))
            continue;
        char16_t& c = Ch(p.x(), p.y());
        // Letters, and codes that have reached the top of the range below them, are left as they
        // are.
        if (c < kVocabEmpty || c >= kVocabFirstLetter - 1)
            continue;
        // Squares at either end of a word are raised by one step, and the square is closed once
        // its code reaches kVocabStop. EndInc remembers the step, so that the undo lowers only
        // what was raised here.
        ++c;
        r.EndInc[size_t(k)] = true;
        if (c != kVocabStop)
            continue;
        // A closed square shortens the words across it, and the line beyond it has to be looked at
        // again in the word's own direction, hence the reversed flag in the second call.
        UpdateFits(p.x(), p.y(), false, Direc);
        const QPoint beyond = k == 0 ? p - step : p + step;
        const int along = Direc ? beyond.x() : beyond.y();
        const bool inside
            = k == 0 ? along >= (Direc ? MinPos.x() : MinPos.y()) : along <= (Direc ? MaxPos.x() : MaxPos.y());
        if (inside && InBoard(beyond.x(), beyond.y()))
            UpdateFits(beyond.x(), beyond.y(), false, !Direc);
    }
    m_logFits = false;
    return 0;
}

// Takes back the word laid last; any word at a greater depth must already be gone, or the saved
// codes and the log would not match the board. TotLinks and MustFilled are left to the caller.
void TVocabFiller::UnInsertWord(int Depth)
{
    TInsertedRec& r = InsertedWords[size_t(Depth)];
    NoFits = false;
    // Restoring the first character makes the word available to all fit lists again.
    r.W[0] = r.LastChar;
    Min = r.PrevMin;
    Max = r.PrevMax;
    MaxPos = QPoint(xmax + Min.x() - 1, ymax + Min.y() - 1);
    MinPos = QPoint(Max.x() - xmax + 1, Max.y() - ymax + 1);
    const int dx = r.Direc ? 1 : 0;
    const int dy = r.Direc ? 0 : 1;
    const QPoint step(dx, dy);
    const QPoint ends[2] = {r.Pt - step, r.Pt + step * r.L};
    for (int k = 0; k < 2; ++k) {
        if (r.EndInc[size_t(k)])
            --Ch(ends[k].x(), ends[k].y());
    }
    for (int i = 0; i < r.L; ++i)
        Ch(r.Pt.x() + i * dx, r.Pt.y() + i * dy) = r.OldStr[size_t(i)];
    // The board is as it was before the word came: so are the fits, newest
    // change first.
    while (m_fitLog.size() > r.FitLogStart) {
        const TFitUndo& u = m_fitLog.back();
        TTheFits& fits = m_squares[u.Index].Fits[u.Dir];
        fits.NumFits = u.NumFits;
        std::copy(m_fitLogRecs.begin() + u.First, m_fitLogRecs.end(), fits.F.begin());
        m_fitLogRecs.resize(u.First);
        NoteFits(u.Index, u.Dir);
        m_fitLog.pop_back();
    }
    // Drops the requirements this word brought with it.
    if (MustFillList.size() > size_t(r.NumMustFills))
        MustFillList.resize(size_t(r.NumMustFills));
    r.EndInc = {false, false};
}

} // namespace qlx
