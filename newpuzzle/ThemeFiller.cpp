/*
 * Places a list of theme words in the slots of a grid by backtracking, optionally in symmetric
 * pairs or in list order. FitWords collects the slots, sorts the words by length, rejects lists
 * that cannot fit and then starts one of two recursive searches. While searching, only letters are
 * written into blank squares; the words themselves are inserted as the recursion returns from a
 * success. Strings that share one square travel as single code characters and are spelled out at
 * the end. Settings are put back on every way out, and the letters too after a failure.
 */
#include "newpuzzle/ThemeFiller.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/WordFormats.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Squares.h"
#include "wordlists/WordListLetterMaps.h"

#include <algorithm>

namespace qlx {

TThemeFiller::TThemeFiller(IThemeFitHost* host, TFitThemeOpts opts)
    : Opts(std::move(opts))
    , m_host(host)
{
    InitOpts();
}

TThemeFiller::~TThemeFiller() = default;

// Semicolons, blanks and commas all separate, and empty parts are skipped. A string's position in
// the list fixes its code character, and strings beyond MaxRebusStrings are dropped.
void TThemeFiller::InitOpts()
{
    m_rebusStrings.clear();
    QString text = Opts.RebusLetters;
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char(' '), QLatin1Char(','));
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString s = part.trimmed();
        if (!s.isEmpty() && m_rebusStrings.size() < MaxRebusStrings)
            m_rebusStrings.append(s);
    }
}

// Each string becomes one character and so takes one square. Earlier strings win where two
// overlap: with TH and HE listed in that order, THE becomes the code of TH followed by E.
QString TThemeFiller::Code(const QString& word) const
{
    QString coded = word;
    for (qsizetype i = 0; i < m_rebusStrings.size(); ++i)
        coded.replace(m_rebusStrings[i], QString(QChar(char16_t(RebusCodeBase + i))), Qt::CaseInsensitive);
    return coded;
}

int TThemeFiller::GridLength(const QString& s) const
{
    return int(StripWordSeparators(Code(s)).size());
}

// m_slots and m_orderedSlots hold plain pointers to slots that m_allSlots owns, so the lists are
// emptied together.
void TThemeFiller::Clear()
{
    for (auto& list : m_slots)
        list.clear();
    m_oddLen.fill(false);
    m_orderedSlots.clear();
    m_allSlots.clear();
    m_allWds.clear();
    m_mustPairCount = 0;
}

void TThemeFiller::BuildSlots()
{
    TGrid& g = *m_grid;
    const int w = g.xmax(), h = g.ymax();
    for (int ix = 0; ix < g.xmaxymax(); ++ix) {
        const TSquare* sq = g.Square(ix);
        for (const bool across : {false, true}) {
            if (Opts.Ordered && !across)
                continue;
            if (!sq->HasStart(across))
                continue;
            const QPoint pos = sq->Pos();
            const int len = g.GetSlotLen(pos, across);
            if (len < 1 || len > MaxSlotLen)
                continue;
            auto slot = std::make_unique<TSlot>();
            slot->Pos = pos;
            slot->D = across;
            slot->Order = ix;
            slot->L = len;
            slot->Squares = g.GetWordSquares(pos, across, false);
            // The letter loops pair the squares with a word's letters one by one, so a slot whose
            // squares do not match its length is left out.
            if (int(slot->Squares.size()) != len)
                continue;
            if (Opts.ThemeSym) {
                // Squares count from 1, and the image is the slot after half a turn. With w 15, an
                // across slot of length 5 at x 2 covers 2 to 6; its image covers 10 to 14 and
                // starts at 15 - 2 + 1 - 5 + 1 = 10.
                const QPoint image = across ? QPoint(w - pos.x() + 1 - len + 1, h - pos.y() + 1)
                                            : QPoint(w - pos.x() + 1, h - pos.y() + 1 - len + 1);
                slot->PairPos = image;
                if (image == pos) {
                    slot->Odd = true;
                    m_oddLen[size_t(len)] = true;
                } else if (!g.IsInGrid(image) || !g.SqAt(image)->HasStart(across)
                           || g.GetSlotLen(image, across) != len) {
                    // A slot without an equal partner could never be part of a symmetric set.
                    continue;
                }
            }
            m_slots[size_t(len)].push_back(slot.get());
            m_allSlots.push_back(std::move(slot));
        }
    }
}

bool TThemeFiller::LettersFit(const TSlot& s, const QString& letters) const
{
    for (size_t t = 0; t < s.Squares.size(); ++t) {
        const QChar c = s.Squares[t]->WideLetter();
        if (c.unicode() != BlankLetter && c.toUpper() != letters[qsizetype(t)])
            return false;
    }
    return true;
}

// Fills blank squares only, so letters of crossing words stay. RestoreTexts undoes this from the
// texts SquareTexts took beforehand.
void TThemeFiller::WriteLetters(TSlot& s, const QString& letters)
{
    for (size_t t = 0; t < s.Squares.size(); ++t)
        if (s.Squares[t]->IsBlank())
            s.Squares[t]->SetLetterText(QString(letters[qsizetype(t)]));
}

QStringList TThemeFiller::SquareTexts(const TSlot& s) const
{
    QStringList texts;
    texts.reserve(qsizetype(s.Squares.size()));
    for (const TSquare* q : s.Squares)
        texts.append(q->LetterTextOrBlank());
    return texts;
}

void TThemeFiller::RestoreTexts(TSlot& s, const QStringList& texts)
{
    for (size_t t = 0; t < s.Squares.size(); ++t)
        if (s.Squares[t]->LetterTextOrBlank() != texts[qsizetype(t)])
            s.Squares[t]->SetLetterText(texts[qsizetype(t)]);
}

void TThemeFiller::Insert(const TSlot& s, const TWord& w)
{
    m_grid->InsertWordAt(s.Pos, s.D, w.Coded, false, QString(), false, true);
}

// The clock, pending messages and the cancel request are looked at on every hundredth dead end
// only, to keep the search fast. Without a host there is neither a time limit nor a way to cancel.
bool TThemeFiller::DeadEnd()
{
    ++m_deadEnds;
    if (m_deadEnds % 100 != 0)
        return false;
    if (m_host) {
        if (m_host->NowMs() - m_fillStart > TimeLimitMs)
            TimedOut = true;
        m_host->ProcessPendingMessages();
        if (m_host->CancelRequested())
            Cancelled = true;
    }
    return Stop();
}

int TThemeFiller::ImageIndex(const std::vector<TSlot*>& list, const TSlot& s) const
{
    for (size_t x = 0; x < list.size(); ++x)
        if (list[x]->Pos == s.PairPos && list[x]->D == s.D)
            return int(x);
    return -1;
}

// Places word i in a slot of its length and recurses for the next word. In the list for that
// length, the slots before j are taken and those from j on are free; p is the previous word's
// length, so a new length starts at the front of its own list. With pair set, the slot at j is the
// only choice.
bool TThemeFiller::DoFill(int i, int j, int p, int a, bool pair, int& counter)
{
    const TWord& w = m_allWds[size_t(i)];
    const int k = w.Len;
    std::vector<TSlot*>& list = m_slots[size_t(k)];
    if (list.empty())
        return false;
    if (k != p)
        j = 0;
    const int count = int(list.size());
    if (j >= count) {
        DeadEnd();
        return false;
    }
    // A failed step leaves the order of the slots as it found them, so the
    // step above goes on with its own candidates, each once.
    const std::vector<TSlot*> entry(list.begin() + j, list.end());
    auto failed = [&] {
        std::copy(entry.begin(), entry.end(), list.begin() + j);
        return false;
    };
    const bool nextSame = i + 1 < int(m_allWds.size()) && m_allWds[size_t(i) + 1].Len == k;
    int end = pair ? j : count - 1;
    for (;;) {
        TSlot* s = list[size_t(j)];
        // Under symmetry, a word that completes no pair needs either a slot that is its own image
        // or another word of the same length to follow it.
        const bool allowed = !Opts.ThemeSym || pair || nextSame || s->Odd;
        if (allowed && LettersFit(*s, w.Letters)) {
            if (i == m_needed - 1) {
                MaxFill = std::max(MaxFill, i + 1);
                // Complete placings are counted down, and only the last one is inserted: with
                // fillNum 3, the first two are passed over.
                if (--counter == 0) {
                    Insert(*s, w);
                    return true;
                }
            } else {
                const QStringList before = SquareTexts(*s);
                WriteLetters(*s, w.Letters);
                MaxFill = std::max(MaxFill, i + 1);
                bool ok = false;
                if (Opts.ThemeSym && !s->Odd && !pair) {
                    const int img = ImageIndex(list, *s);
                    // An image before j is already taken. A free one is moved to j + 1, where the
                    // next word of this length is forced into it.
                    if (img > j) {
                        std::swap(list[size_t(j) + 1], list[size_t(img)]);
                        ok = DoFill(i + 1, j + 1, k, a, true, counter);
                        if (!ok)
                            std::swap(list[size_t(j) + 1], list[size_t(img)]);
                    }
                } else {
                    ok = DoFill(i + 1, j + 1, k, a, false, counter);
                }
                if (ok) {
                    Insert(*s, w);
                    return true;
                }
                RestoreTexts(*s, before);
            }
        }
        if (Stop())
            return failed();
        if (end <= j)
            break;
        // Brings each free slot to position j once. For A, B, C the order tried is A, C, B: A
        // changes places with C, then C with B.
        std::swap(list[size_t(j)], list[size_t(end)]);
        --end;
    }
    DeadEnd();
    return failed();
}

bool TThemeFiller::OrderedBounds()
{
    const int n = int(m_allWds.size());
    // Each slot's bounds: the words before it fit in slots before it and
    // the words after it in slots after it (matched greedily from the ends).
    int w = n - 1;
    for (auto it = m_orderedSlots.rbegin(); it != m_orderedSlots.rend(); ++it) {
        TSlot* s = *it;
        s->LastWordIx = std::min(w + 1, n - 1);
        if (w >= 0 && s->L == m_allWds[size_t(w)].Len)
            --w;
    }
    // Matching greedily from the end finds an in-order placing by length if there is one, so a
    // word left over means there is none. This needs the slots in grid order.
    if (w >= 0)
        return false;
    w = 0;
    for (TSlot* s : m_orderedSlots) {
        s->FirstWordIx = std::max(w - 1, 0);
        if (w < n && s->L == m_allWds[size_t(w)].Len)
            ++w;
    }
    return true;
}

// Word d may only go in a slot further on than prevOrder, which keeps the list order. Under
// symmetry, taking a slot marks its image with MustPair, a debt that a later word has to pay.
bool TThemeFiller::DoOrdered(int d, int prevOrder, int& counter)
{
    const int n = int(m_allWds.size());
    const TWord& w = m_allWds[size_t(d)];
    const int left = n - d;
    bool laterSame = false;
    for (int e = d + 1; e < n && !laterSame; ++e)
        laterSame = m_allWds[size_t(e)].Len == w.Len;
    for (TSlot* s : m_orderedSlots) {
        if (s->L != w.Len || s->Order <= prevOrder || d < s->FirstWordIx || d > s->LastWordIx)
            continue;
        TSlot* marked = nullptr;
        bool tookPair = false;
        if (Opts.ThemeSym) {
            if (s->MustPair) {
                // This word pays the debt for the slot, so it needs no partner of its own.
                tookPair = true;
            } else if (m_mustPairCount >= left) {
                // As many images are owed as words remain, this one included, so no other slot may
                // be used.
                continue;
            } else if (!s->Odd) {
                if (!laterSame)
                    continue;
                const int img = ImageIndex(m_orderedSlots, *s);
                TSlot* image = img < 0 ? nullptr : m_orderedSlots[size_t(img)];
                // Words only move forward through the grid, so an image that comes earlier could
                // no longer be filled.
                if (!image || image->MustPair || image->Order <= s->Order)
                    continue;
                marked = image;
            }
        }
        if (!LettersFit(*s, w.Letters))
            continue;
        if (marked) {
            marked->MustPair = true;
            ++m_mustPairCount;
        }
        if (tookPair) {
            s->MustPair = false;
            --m_mustPairCount;
        }
        bool ok = false;
        if (d == n - 1) {
            MaxFill = std::max(MaxFill, d + 1);
            // A placing with an image still owed is not symmetric, and it does not use up the
            // counter either.
            if (m_mustPairCount == 0 && --counter == 0) {
                Insert(*s, w);
                ok = true;
            }
        } else {
            const QStringList before = SquareTexts(*s);
            WriteLetters(*s, w.Letters);
            MaxFill = std::max(MaxFill, d + 1);
            ok = DoOrdered(d + 1, s->Order, counter);
            if (ok)
                Insert(*s, w);
            else
                RestoreTexts(*s, before);
        }
        if (ok)
            return true;
        if (marked) {
            marked->MustPair = false;
            --m_mustPairCount;
        }
        if (tookPair) {
            s->MustPair = true;
            ++m_mustPairCount;
        }
        if (Stop())
            return false;
    }
    DeadEnd();
    return false;
}

// Turns code characters in the squares back into their strings and gives the clues their real
// spelling. It looks the words up in m_allWds, so it has to run before Clear.
void TThemeFiller::DecodeRebus()
{
    const auto codes = char16_t(RebusCodeBase + m_rebusStrings.size());
    for (const auto& slot : m_allSlots) {
        bool held = false;
        for (TSquare* q : slot->Squares) {
            if (q->IsBlank())
                break;
            const char16_t c = q->WideLetter().unicode();
            if (c >= RebusCodeBase && c < codes) {
                q->SetLetterText(UserUpperCase(m_rebusStrings[c - RebusCodeBase]));
                held = true;
                if (m_wantDraw)
                    m_grid->RedrawSquareFully(*q);
            } else if (q->IsRebus()) {
                // A crossing slot has already spelled this square out, but this word's own clue
                // still needs updating.
                held = true;
            }
        }
        if (!held)
            continue;
        TClue* clue = m_grid->SqAt(slot->Pos)->Clue(slot->D);
        if (!clue)
            continue;
        // The placed word's own spelling, before its rebus strings were coded.
        const QString coded = clue->Solution;
        const auto it
            = std::find_if(m_allWds.begin(), m_allWds.end(), [&](const TWord& wd) { return wd.Coded == coded; });
        if (it == m_allWds.end())
            continue;
        clue->GridString = m_grid->GetGridString(slot->Pos, slot->D);
        clue->Solution = it->Uncoded;
        clue->Format = GetWordFormat(it->Uncoded);
    }
}

bool TThemeFiller::FitWords(TGrid& grid, const QStringList& L, int64_t lastSeed, int fillNum, int minFill)
{
    MaxFill = 0;
    m_wantDraw = false;
    TimedOut = false;
    Cancelled = false;
    if (lastSeed >= 0)
        m_random.SetSeed(uint32_t(lastSeed));
    const bool test = fillNum <= 0;
    if (test)
        fillNum = 1;
    m_grid = &grid;

    // Every way out leaves the grid's settings as they were; a failed call
    // also its letters.
    struct TRestore {
        TThemeFiller& f;
        TGrid& g;
        TStyleCheck style;
        bool noOrphaning;
        std::vector<QString> letters;
        bool ok = false;
        ~TRestore()
        {
            if (!ok)
                for (int ix = 0; ix < g.xmaxymax(); ++ix) {
                    TSquare* q = g.Square(ix);
                    if (q->IsLet() && q->LetterTextOrBlank() != letters[size_t(ix)])
                        q->SetLetterText(letters[size_t(ix)]);
                }
            f.Clear();
            g.Fill().StyleCheck = style;
            if (f.m_host)
                f.m_host->SetNoOrphaning(noOrphaning);
        }
    } restore{*this, grid, grid.Fill().StyleCheck, m_host && m_host->NoOrphaning(), {}};
    // The snapshot is complete before the first early return, as the destructor reads one text per
    // square from it.
    restore.letters.reserve(size_t(grid.xmaxymax()));
    for (int ix = 0; ix < grid.xmaxymax(); ++ix)
        restore.letters.push_back(grid.Square(ix)->LetterTextOrBlank());
    const THistOff off(*grid.HistList());
    if (m_host)
        m_host->SetNoOrphaning(false);
    Clear();
    // The style check would colour every half-placed word while searching.
    grid.Fill().StyleCheck = TStyleCheck::Check_none;

    BuildSlots();

    std::array<std::vector<TWord>, MaxSlotLen + 1> byLen;
    for (const QString& text : L) {
        TWord w;
        w.Uncoded = CleanListWord(text, 0);
        w.Coded = m_rebusStrings.isEmpty() ? w.Uncoded : Code(w.Uncoded);
        w.Letters = UserUpperCase(StripWordSeparators(w.Coded));
        w.Len = int(w.Letters.size());
        if (w.Len <= 1 || w.Len > MaxSlotLen)
            continue;
        if (m_slots[size_t(w.Len)].empty() && Opts.TestFails == 0)
            return false;
        // The ordered search needs the words in list order; byLen then serves only for the counts
        // below, and the copy comes before the move.
        if (Opts.Ordered)
            m_allWds.push_back(w);
        byLen[size_t(w.Len)].push_back(std::move(w));
    }

    int shortfall = 0;
    for (int len = 2; len <= MaxSlotLen; ++len) {
        const int words = int(byLen[size_t(len)].size());
        if (words == 0)
            continue;
        const int slotCount = int(m_slots[size_t(len)].size());
        // Pairs use up words two at a time, so an odd number of words needs a slot that is its own
        // image.
        const bool oddUnpaired = Opts.ThemeSym && words % 2 == 1 && !m_oddLen[size_t(len)];
        if (words > slotCount || oddUnpaired) {
            shortfall += words - slotCount;
            if (shortfall > Opts.TestFails)
                return false;
            if (oddUnpaired && ++shortfall > Opts.TestFails)
                return false;
        }
        if (!test && !Opts.Ordered) {
            auto& list = m_slots[size_t(len)];
            for (size_t x = list.size(); x-- > 1;)
                std::swap(list[x], list[m_random.Below(uint32_t(x + 1))]);
        }
    }

    int counter = fillNum;
    bool ok = false;
    if (!Opts.Ordered) {
        int a = Opts.AllowFails;
        // Longest words first, with equal lengths side by side, which DoFill relies on for pairing
        // and for its position in the slot list. A word whose length has no slot uses up one
        // allowed failure.
        for (int len = MaxSlotLen; len >= 2; --len) {
            for (TWord& w : byLen[size_t(len)]) {
                if (m_slots[size_t(len)].empty())
                    --a;
                else
                    m_allWds.push_back(std::move(w));
            }
        }
        if (int(m_allWds.size()) < minFill || a < 0 || m_allWds.empty())
            return false;
        // With 10 words, 2 failures left and minFill 0, placing 8 is enough. DoFill stops at that
        // word, so the ones left out come from the short end of the list.
        m_needed = std::max({int(m_allWds.size()) - a, minFill, 1});
        m_fillStart = m_host ? m_host->NowMs() : 0;
        ok = DoFill(0, 0, 0, a, false, counter);
    } else {
        if (int(m_allWds.size()) < minFill || m_allWds.empty())
            return false;
        for (const auto& s : m_allSlots)
            m_orderedSlots.push_back(s.get());
        if (!OrderedBounds())
            return false;
        // Without symmetry, a test ends here: lengths and order were checked, letters were not,
        // and nothing has been written.
        if (test && !Opts.ThemeSym) {
            restore.ok = true;
            return true;
        }
        // Shuffling varies which placing is found first. It has to follow OrderedBounds, and the
        // list order still holds because DoOrdered compares each slot's Order.
        for (size_t x = m_orderedSlots.size(); x-- > 1;)
            std::swap(m_orderedSlots[x], m_orderedSlots[m_random.Below(uint32_t(x + 1))]);
        m_mustPairCount = 0;
        m_fillStart = m_host ? m_host->NowMs() : 0;
        ok = DoOrdered(0, -1, counter);
    }
    if (!ok)
        return false;

    m_wantDraw = m_host && m_host->GridShown(grid);
    if (!m_rebusStrings.isEmpty()) {
        DecodeRebus();
    } else if (m_wantDraw) {
        for (int ix = 0; ix < grid.xmaxymax(); ++ix)
            if (grid.Square(ix)->IsLet())
                grid.RedrawSquareFully(*grid.Square(ix));
    }
    if (m_wantDraw && grid.View())
        grid.View()->DrawCursor();
    // Set only once everything is done, so that each earlier failure rolls the letters back.
    restore.ok = true;
    return true;
}

} // namespace qlx
