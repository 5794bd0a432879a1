#include "fill/AutoFill.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "fill/LetterMatcher.h"
#include "grid/Grid.h"
#include "platform/Synchronize.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/RegEx.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <numeric>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qlx {

namespace {

const QString kCaption = QStringLiteral("AutoRellenado");

int64_t TickMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Marks the end of an unwinding search.
bool StopCommand(int c)
{
    return c == fcCancel || c == fcTimeLimit || c == fcNewOptions;
}
// Commands that end the whole fill. Any other command is meant for the
// worker whose fill is shown (it clears it when it goes on), so a worker
// waiting to show its own fill keeps it.
bool EndingCommand(int c)
{
    return StopCommand(c) || c == fcAccept;
}

// The calling thread yields to the engine's other threads when processors
// are short: worker 0 searches exactly as one thread would, and the helpers
// take what the machine can spare instead of slowing it down.
void LowerHelperThreadPriority()
{
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, std::min(now + 5, 19));
}

} // namespace

// ---- the grid as the engine reads it ---------------------------------------

TFillGridDef TFillGridDef::FromRows(const QStringList& rows)
{
    TFillGridDef g;
    g.H = int(rows.size());
    for (const QString& r : rows)
        g.W = std::max(g.W, int(r.size()));
    g.IsLetter.assign(size_t(g.W * g.H), false);
    g.Text.assign(size_t(g.W * g.H), QString());
    for (int y = 0; y < g.H; ++y) {
        for (int x = 0; x < g.W; ++x) {
            const QChar c = x < rows[y].size() ? rows[y][x] : QChar(u'#');
            const size_t i = size_t(y * g.W + x);
            if (c == u'#')
                continue;
            g.IsLetter[i] = true;
            if (c != u'.' && c != u' ' && c != u'_' && c != u'?')
                g.Text[i] = QString(c.toUpper());
        }
    }
    // Down lenSlots then across, square by square, as the grid lists them.
    for (int x = 0; x < g.W; ++x) {
        for (int y = 0; y < g.H; ++y) {
            for (int dir = 0; dir < 2; ++dir) {
                const bool across = dir == 1;
                const int px = across ? x - 1 : x, py = across ? y : y - 1;
                auto letter = [&](int cx, int cy) {
                    return cx >= 0 && cy >= 0 && cx < g.W && cy < g.H && g.IsLetter[size_t(cy * g.W + cx)];
                };
                if (!letter(x, y) || letter(px, py))
                    continue;
                TFillSlotDef s{x + 1, y + 1, across, {}};
                for (int cx = x, cy = y; letter(cx, cy); across ? ++cx : ++cy)
                    s.Cells.push_back(cy * g.W + cx);
                if (s.Cells.size() >= 2)
                    g.Slots.push_back(std::move(s));
            }
        }
    }
    for (size_t i = 0; i < g.Text.size(); ++i) {
        if (g.IsLetter[i] && g.Text[i].isEmpty()) {
            g.CursorCell = int(i);
            break;
        }
    }
    return g;
}

TFillGridDef TFillGridDef::FromGrid(const TGrid& grid)
{
    TFillGridDef g;
    g.W = grid.xmax();
    g.H = grid.ymax();
    g.IsLetter.assign(size_t(g.W * g.H), false);
    g.Text.assign(size_t(g.W * g.H), QString());
    for (int i = 0; i < g.W * g.H; ++i) {
        const TSquare* sq = grid.Square(i);
        if (!sq || !sq->IsLet())
            continue;
        g.IsLetter[size_t(i)] = true;
        g.Text[size_t(i)] = sq->IsBlank() ? QString() : sq->LetterText();
    }
    for (const TWordSlotId* id : grid.GetWordSlotList(false)) {
        const std::vector<TSquare*> squares = grid.GetWordSquares(*id, false);
        if (squares.size() < 2)
            continue;
        TFillSlotDef s;
        s.x = squares.front()->Pos().x();
        s.y = squares.front()->Pos().y();
        s.Horiz = id->Direc();
        for (const TSquare* sq : squares)
            s.Cells.push_back((sq->Pos().y() - 1) * g.W + sq->Pos().x() - 1);
        g.Slots.push_back(std::move(s));
    }
    const QPoint c = grid.CursorPos();
    g.CursorCell = (c.y() - 1) * g.W + c.x() - 1;
    g.CursorAcross = grid.CurDirec();
    const QString alphabet = grid.AlphabetW.simplified().remove(u' ');
    if (!alphabet.isEmpty())
        g.Alphabet = alphabet.toUpper();
    return g;
}

// ---- word sources ----------------------------------------------------------

TFillWordsFn ListFillWords(const TWordListList& lists, int minScore, TRegEx* patternFilter, TWordList* themeList)
{
    return [lists, minScore, patternFilter, themeList](int len, TRandom& rng) {
        TWordListList l = lists;
        l.OpenForRead();
        std::unique_ptr<TWideAutoWordList> w;
        try {
            if (themeList) {
                themeList->OpenForRead();
                try {
                    w = TWideAutoWordList::CreateWithTheme(len, &l, themeList, nullptr, nullptr, nullptr, minScore,
                                                           false, nullptr, nullptr, 0, patternFilter, &rng);
                } catch (...) {
                    themeList->CloseForRead();
                    throw;
                }
                themeList->CloseForRead();
            } else {
                w = TWideAutoWordList::CreateFromFillOptions(len, &l, nullptr, minScore, false, false, nullptr, nullptr,
                                                             nullptr, 0, patternFilter, &rng);
            }
        } catch (...) {
            l.CloseForRead();
            throw;
        }
        l.CloseForRead();
        return std::move(w->SList);
    };
}

TFillWordsFn LinesFillWords(const QStringList& lines, int minScore)
{
    // The lines are sorted into lengths once, on the first call, by their
    // index only: the words themselves are made for the lengths asked for.
    struct Entry {
        qsizetype Line;
        uint8_t Score;
    };
    auto byLen = std::make_shared<std::vector<std::vector<Entry>>>();
    auto once = std::make_shared<std::once_flag>();
    // The word of a line (before any ";score") and, with key, its key: its
    // letters upper-cased. Answers the key's length.
    auto split = [](const QString& line, QString* word, QString* key) {
        const qsizetype semi = line.indexOf(u';');
        *word = (semi < 0 ? line : line.left(semi)).trimmed();
        // Most lines are plain letters: upper-cased at once.
        const bool plain = std::all_of(word->begin(), word->end(),
                                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
        if (plain) {
            if (key)
                *key = word->toUpper();
            return word->size();
        }
        QString k;
        k.reserve(word->size());
        for (QChar c : *word) {
            if (c.isLetter())
                k += c.toUpper();
        }
        if (key)
            *key = k;
        return k.size();
    };
    return [lines, minScore, byLen, once, split](int len, TRandom& rng) {
        std::call_once(*once, [&] {
            byLen->assign(size_t(kMaxFillWordLen) + 1, {});
            QString word;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                const qsizetype semi = line.indexOf(u';');
                const int score = semi < 0 ? 50 : QStringView(line).mid(semi + 1).toInt();
                if (score < minScore)
                    continue;
                const qsizetype n = split(line, &word, nullptr);
                if (n >= 1 && n <= kMaxFillWordLen)
                    (*byLen)[size_t(n)].push_back({i, uint8_t(std::clamp(score, 0, 201))});
            }
        });
        auto out = std::make_unique<TWideStrListLen>(64, 500, len, false);
        out->Rng = &rng;
        if (len >= 1 && len <= kMaxFillWordLen) {
            QString word, key;
            for (const Entry& e : (*byLen)[size_t(len)]) {
                split(lines[e.Line], &word, &key);
                out->Add(key, word, e.Score);
            }
        }
        out->Sort();
        out->RemoveDuplicates(false, RemNone, false);
        return out;
    };
}

// ---- engine ----------------------------------------------------------------

TAutoFill::TAutoFill(IFillHost* host, TFillGridDef grid, TFillWordsFn words, const TAutoFillOptions& options)
    : TFillThread(host)
    , m_grid(std::move(grid))
    , m_words(std::move(words))
    , m_opts(options)
{
    Seed = kFillSeed;
    if (m_opts.Randomise)
        Seed = uint32_t(QDateTime::currentMSecsSinceEpoch() * 2654435761u) | 1u;
    m_rng.SetSeed(Seed);
    // A silent run keeps nothing to show.
    ShowBestAttempt = m_opts.ShowBestAttempt && !m_opts.Silent;
}

TAutoFill::~TAutoFill()
{
    // The thread reads the engine's fields: it ends before they go.
    if (Running()) {
        WantingQuit = fcCancel;
        Pause.Resume();
        WaitFor();
    }
}

void TAutoFill::ShowStartStatus()
{
    if (!Host)
        return;
    IFillHost* host = Host;
    const QString status = QStringLiteral("Rellenar %1 ranuras de palabras...").arg(NumToFill);
    QString msg;
    switch (NothingToDo) {
    case TFail::FLongWords: msg = QStringLiteral("La grilla contiene palabras que son muy largas para rellenar"); break;
    case TFail::FNoWord:
        msg = QStringLiteral("No existen palabras incompletas en la posición del cursor.\n\n Coloque el cursor en "
                             "una ranura de palabra en blanco e inténtelo nuevamente.");
        break;
    case TFail::FNoFitWithoutRepeats: msg = FailRepeatMsg; break;
    default: break;
    }
    if (!StartError.isEmpty())
        msg = StartError;
    StatusText = status;
    Synchronize([host, status, msg] {
        host->FillStatus(status);
        if (!msg.isEmpty())
            host->FillMessage(msg, 0, 3);
    });
}

void TAutoFill::CompilePatternFilter()
{
    m_patternFilter.reset();
    QString text = m_grid.PatternFilter.trimmed();
    if (text.isEmpty())
        return;
    if (IsRegExPattern(text)) {
        // A leading backslash only marks the text as an expression.
        if (text.startsWith(u'\\'))
            text.remove(0, 1);
    } else {
        text.remove(u' ');
        text.remove(u'-');
        text.remove(u'\'');
        text = WildcardToRegEx(text, false);
    }
    // Candidate keys are upper-case letter codes.
    m_patternFilter = MakePatternRegEx(text, QString(), false);
}

std::unique_ptr<TWideStrListLen> TAutoFill::LoadWords(int len)
{
    std::unique_ptr<TWideStrListLen> w = m_words(len, m_rng);
    if (!w)
        return w;
    w->Rng = &m_rng;
    if (m_patternFilter)
        w->DeletePattern(*m_patternFilter);
    return w;
}

int32_t TAutoFill::ComputeBestPossibleScore() const
{
    // The slots of each length take that length's best scores, one word each.
    std::array<int, kMaxFillWordLen + 1> perLen{};
    for (const TWordSlot& s : FData->Slots) {
        if (s.SlotLen <= kMaxFillWordLen)
            ++perLen[size_t(s.SlotLen)];
    }
    int64_t sum = 0;
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!Wds[size_t(len)] || perLen[size_t(len)] == 0)
            continue;
        const TAutoWordList& l = *Wds[size_t(len)];
        int n = perLen[size_t(len)];
        for (int sc = l.ScoreTallyMax; sc >= 0 && n > 0; --sc) {
            const int t = l.ScoreTally[size_t(sc)];
            if (t <= 0)
                continue;
            const int take = std::min(t, n);
            sum += int64_t(sc) * take;
            n -= take;
        }
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

void TAutoFill::StartFilling()
{
    const int cells = m_grid.W * m_grid.H;
    FData = std::make_unique<TFillThreadData>();
    FData->CurrentGrid.assign(size_t(cells), 0);
    NumToFill = 0;
    NothingToDo = TFail::FOK;
    StartError.clear();
    const TOptimise opt = m_opts.Optimise;
    HasFoundBuf = opt == OpStrong || opt == OpScore || opt == OpTheme || opt == OpReliability
        || (m_opts.Pangram && opt == OpNone);
    DoLookahead = (opt == OpTheme && m_opts.ThemeFillLevel != 0) || opt == OpReliability || opt == OpScore;
    m_themeFirst = opt == OpTheme && m_opts.ThemeFillLevel >= 2;
    PanAlphabet.clear();
    // The filter comes with the puzzle: an expression that does not compile,
    // or that gives up on a candidate, ends the start with its reason rather
    // than a search over the wrong words.
    try {
        CompilePatternFilter();
    } catch (const ERegExError& e) {
        StartError = QStringLiteral("El filtro de patrones del relleno no es válido:\n%1").arg(e.Message());
        NothingToDo = TFail::FUnknown;
        return;
    }

    auto hasOpen = [&](const TFillSlotDef& s) {
        return std::any_of(s.Cells.begin(), s.Cells.end(),
                           [&](int c) { return TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]); });
    };
    // The start slot: the cursor's slot in its direction, else the other.
    m_startSlot = -1;
    for (int pass = 0; pass < 2 && m_startSlot < 0; ++pass) {
        const bool across = pass == 0 ? m_grid.CursorAcross : !m_grid.CursorAcross;
        for (size_t i = 0; i < m_grid.Slots.size(); ++i) {
            const TFillSlotDef& s = m_grid.Slots[i];
            if (s.Horiz == across && std::find(s.Cells.begin(), s.Cells.end(), m_grid.CursorCell) != s.Cells.end()
                && hasOpen(s)) {
                m_startSlot = int(i);
                break;
            }
        }
    }
    if (m_startSlot < 0) {
        NothingToDo = std::none_of(m_grid.Slots.begin(), m_grid.Slots.end(), hasOpen) ? TFail::FNoGaps : TFail::FNoWord;
        return;
    }
    // Every square of the grid in letter codes comes later; first the
    // section: the lenSlots joined to the start slot through open squares.
    std::vector<std::vector<std::pair<int, int>>> byCell(static_cast<size_t>(cells)); // slot, position
    for (size_t i = 0; i < m_grid.Slots.size(); ++i) {
        const TFillSlotDef& s = m_grid.Slots[i];
        for (size_t p = 0; p < s.Cells.size(); ++p)
            byCell[size_t(s.Cells[p])].push_back({int(i), int(p)});
    }
    std::vector<int> sectionOf(m_grid.Slots.size(), -1);
    std::vector<int> order{m_startSlot};
    sectionOf[size_t(m_startSlot)] = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        for (int c : m_grid.Slots[size_t(order[k])].Cells) {
            if (!TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]))
                continue;
            for (auto [other, pos] : byCell[size_t(c)]) {
                (void)pos;
                if (sectionOf[size_t(other)] < 0) {
                    sectionOf[size_t(other)] = 0;
                    order.push_back(other);
                }
            }
        }
    }
    for (int i : order) {
        if (m_grid.Slots[size_t(i)].Cells.size() > size_t(kMaxFillWordLen)) {
            NothingToDo = TFail::FLongWords;
            EndFillingCell = m_grid.Slots[size_t(i)].Cells.front();
            return;
        }
    }
    // Slots of the fill, and the map from grid slot to fill slot.
    std::vector<int> fillIndex(m_grid.Slots.size(), -1);
    for (int gi : order) {
        fillIndex[size_t(gi)] = int(FData->Slots.size());
        TWordSlot s;
        const TFillSlotDef& d = m_grid.Slots[size_t(gi)];
        s.xx = d.x;
        s.yy = d.y;
        s.Horiz = d.Horiz;
        s.SlotLen = int(d.Cells.size());
        s.Cells = d.Cells;
        FData->Slots.push_back(std::move(s));
    }
    NumToFill = int(FData->Slots.size());
    for (int gi : order) {
        TWordSlot& s = FData->Slots[size_t(fillIndex[size_t(gi)])];
        s.OrigIntersects.assign(size_t(s.SlotLen), TSlotCross{});
        s.FailedLets.assign(size_t(s.SlotLen), std::array<uint8_t, 128>{});
        for (int p = 0; p < s.SlotLen; ++p) {
            const int c = s.Cells[size_t(p)];
            if (!TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]))
                continue;
            for (auto [other, pos] : byCell[size_t(c)]) {
                if (other != gi && fillIndex[size_t(other)] >= 0)
                    s.OrigIntersects[size_t(p)] = {fillIndex[size_t(other)], pos};
            }
        }
    }
    FillCells.clear();
    for (int c = 0; c < cells; ++c) {
        if (!byCell[size_t(c)].empty() && TFillGridDef::IsOpenText(m_grid.Text[size_t(c)])
            && std::any_of(byCell[size_t(c)].begin(), byCell[size_t(c)].end(),
                           [&](auto sp) { return fillIndex[size_t(sp.first)] >= 0; }))
            FillCells.push_back(c);
    }

    // Candidate lists of the lengths in use, then the alphabet.
    if (!CollectRebusKeys())
        return;
    std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1> wide;
    std::array<bool, kMaxFillWordLen + 1> needed{};
    for (const TWordSlot& s : FData->Slots)
        needed[size_t(s.SlotLen)] = true;
    if (!BuildSubstitutedLists(needed, wide))
        return;
    std::vector<int64_t> tally(65536, 0);
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!wide[size_t(len)])
            continue;
        const TWideStrListLen& w = *wide[size_t(len)];
        for (int i = 0; i < w.FCount; ++i) {
            const char16_t* k = w.Item(i).Comp;
            for (int p = 0; p < w.Len; ++p)
                ++tally[k[p]];
        }
    }
    QString gridLetters;
    for (int c = 0; c < cells; ++c) {
        if (m_grid.IsLetter[size_t(c)] && !TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]))
            gridLetters += QChar(SquareChar(m_grid.Text[size_t(c)]));
    }
    Alph.Build(tally, gridLetters, m_opts.Pangram, m_grid.Alphabet, int(RebusEquivWords.size()));
    if (!Alph.LeftOut.isEmpty() && Host && !m_opts.Silent) {
        IFillHost* host = Host;
        // Multi-letter texts show as themselves, not as their codes.
        const QString alphabet = MapRebusText(Alph.AlpS.left(Alph.NumCodes));
        const QString msg = QStringLiteral("La lista de palabras contiene más de %1 letras. El relleno usará las "
                                           "letras\n%2\ny ignorará\n%3.")
                                .arg(kMaxLetterCodes)
                                .arg(alphabet, Alph.LeftOut);
        Synchronize([host, msg] { host->FillMessage(msg, 0, 1); });
    }
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!wide[size_t(len)])
            continue;
        Wds[size_t(len)] = std::make_unique<TAutoWordList>();
        Wds[size_t(len)]->BuildCodes(*wide[size_t(len)], Alph);
    }
    for (int c = 0; c < cells; ++c) {
        if (m_grid.IsLetter[size_t(c)])
            FData->CurrentGrid[size_t(c)] = TFillGridDef::IsOpenText(m_grid.Text[size_t(c)])
                ? kOpenCode
                : Alph.Code(SquareChar(m_grid.Text[size_t(c)]));
    }
    if (m_opts.CheckSubStringDuplicates)
        BuildStartSubstrings(order);

    // Complete words already in the grid are in use.
    for (const TFillSlotDef& d : m_grid.Slots) {
        if (hasOpen(d) || int(d.Cells.size()) > kMaxFillWordLen || !Wds[d.Cells.size()])
            continue;
        TAutoWordList& l = *Wds[d.Cells.size()];
        for (int i = 0; i < l.Count; ++i) {
            bool same = true;
            for (size_t p = 0; p < d.Cells.size() && same; ++p)
                same
                    = (p + 1 == d.Cells.size() ? l.LastCode(i) : l.Rec(i)[p]) == FData->CurrentGrid[size_t(d.Cells[p])];
            if (same) {
                l.SetLastCode(i, 0);
                break;
            }
        }
    }

    if (m_opts.Pangram && !PangramSetUp(gridLetters))
        return;

    BestPossibleScore = ComputeBestPossibleScore();

    // First candidates of every slot.
    for (TWordSlot& s : FData->Slots) {
        s.Finder = Wds[size_t(s.SlotLen)].get();
        s.Expl.Resize(NumToFill);
        TLetPattern pat{};
        for (int p = 0; p < s.SlotLen; ++p) {
            const uint8_t code = FData->CurrentGrid[size_t(s.Cells[size_t(p)])];
            pat[size_t(p)] = code == kOpenCode ? TLetterSet::Codes(Alph.NumCodes) : TLetterSet::Single(code);
        }
        s.Words.BufSize = std::max(1, s.Finder->Count);
        s.Words.StartIndex = s.Finder->Count > 0 ? int(m_rng.Below(uint32_t(s.Finder->Count))) : 0;
        MatchWords(*s.Finder, s.Words, pat, 0, TMatchMode::Fresh);
        s.Words.WordPs.resize(size_t(s.Words.NumFound));
        s.Words.WordPs.shrink_to_fit();
        if (s.Words.NumFound == 0) {
            NothingToDo = TFail::FNoFit;
            EndFillingCell = s.Cells.front();
            FailedSlot = int(&s - FData->Slots.data());
            return;
        }
    }
    if (!m_opts.AllFails && (!ConsistencyPass() || !CheckDistinctWords()))
        return;

    // Depth order: the start slot's section in walk order, the slot of
    // lowest difficulty first (or the cursor's with fill-from-cursor).
    FData->FindOrder.resize(size_t(NumToFill));
    std::iota(FData->FindOrder.begin(), FData->FindOrder.end(), 0);
    if (!m_opts.FillFromCursor)
        ChooseFirstSlot(*FData);
    FData->FailConf.assign(size_t(NumToFill) + 1, TDepthSet{});
    for (TDepthSet& d : FData->FailConf)
        d.Resize(NumToFill);
    FData->InitCounts();
}

bool TAutoFill::ConsistencyPass()
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (int dir = 0; dir < 2; ++dir) {
            for (int si = 0; si < NumToFill; ++si) {
                const TWordSlot& s = FData->Slots[size_t(si)];
                if (s.Horiz != (dir == 1))
                    continue;
                const int res = FData->NarrowByCrossings(si);
                if (res == 0)
                    continue;
                changed = true;
                if (res < 0) {
                    EndFillingCell = s.Cells.front();
                    NothingToDo = TFail::FNoFit;
                    FailedSlot = si;
                    FailedOnCrossings = true;
                    return false;
                }
            }
        }
    }
    return true;
}

bool TAutoFill::CheckDistinctWords()
{
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!Wds[size_t(len)])
            continue;
        std::vector<int> lenSlots;
        for (int i = 0; i < NumToFill; ++i) {
            if (FData->Slots[size_t(i)].SlotLen == len)
                lenSlots.push_back(i);
        }
        const TAutoWordList& l = *Wds[size_t(len)];
        int free = 0;
        for (int i = 0; i < l.Count; ++i)
            free += l.LastCode(i) != 0;
        if (free < int(lenSlots.size())) {
            EndFillingCell = FData->Slots[size_t(lenSlots.front())].Cells.front();
            FailRepeatMsg
                = QStringLiteral("No hay suficientes palabras para llenar espacios de longitud %1.\nLa grilla "
                                 "contiene %2 espacios, pero la lista de palabras solo tiene %3 palabras no "
                                 "usadas disponibles de esta longitud.")
                      .arg(len)
                      .arg(lenSlots.size())
                      .arg(free);
            NothingToDo = TFail::FNoFitWithoutRepeats;
            return false;
        }
        // Slots whose few candidates must all differ.
        std::vector<int> group;
        for (int i : lenSlots) {
            if (FData->Slots[size_t(i)].Words.NumFound <= int(lenSlots.size()))
                group.push_back(i);
        }
        if (group.size() < 2 || group.size() > 16)
            continue;
        std::vector<uint32_t> taken;
        std::function<bool(size_t)> assign = [&](size_t k) {
            if (k == group.size())
                return true;
            const TWordArray& w = FData->Slots[size_t(group[k])].Words;
            for (int i = 0; i < w.NumFound; ++i) {
                if (std::find(taken.begin(), taken.end(), w.WordPs[size_t(i)]) != taken.end())
                    continue;
                taken.push_back(w.WordPs[size_t(i)]);
                if (assign(k + 1))
                    return true;
                taken.pop_back();
            }
            return false;
        };
        if (!assign(0)) {
            EndFillingCell = FData->Slots[size_t(group.front())].Cells.front();
            FailRepeatMsg
                = QStringLiteral("No es posible rellenar sin repetir al menos una palabra de longitud %1").arg(len);
            NothingToDo = TFail::FNoFitWithoutRepeats;
            return false;
        }
    }
    return true;
}

void TAutoFill::Execute()
{
    std::exception_ptr failure;
    try {
        StartFilling();
        ShowStartStatus();
        if (NothingToDo == TFail::FOK && WantingQuit == fcNone) {
            Suc = RunSearch();
            EndOfSearch();
        } else {
            BuildOutcome(false);
        }
    } catch (...) {
        // The window still leaves its fill state and gets its squares back;
        // the error itself goes on to the thread's report below.
        failure = std::current_exception();
        NothingToDo = TFail::FUnknown;
        RefillAfterEnd = false;
        BuildOutcome(false);
    }
    if (Host) {
        IFillHost* host = Host;
        TFillOutcome outcome = Outcome;
        // A cancel ends quietly; only a fill that found nothing is offered again.
        const bool refill = NothingToDo == TFail::FNoFit && !StopCommand(WantingQuit);
        const bool again = RefillAfterEnd;
        Synchronize([host, outcome, refill, again] {
            host->FinishFilling(outcome);
            if (refill || again)
                host->PostRefill(refill);
        });
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- parallel search ------------------------------------------------------

int WorkerCount(int numToFill, bool pangram, int cpuOption, int processors, bool batteryBelow20)
{
    if (pangram)
        return 1;
    int n;
    if (cpuOption == -2) {
        if (numToFill < 6 || batteryBelow20)
            n = 1;
        else {
            n = std::max(1, processors - 1);
            if (processors >= 6)
                n = std::min(n, 8);
        }
    } else if (cpuOption == -1) {
        n = std::max(1, processors);
    } else {
        n = cpuOption < 1 ? 1 : cpuOption;
    }
    return numToFill < 4 ? 1 : n;
}

int MemoryLimitedWorkers(int n, uint64_t available, uint64_t cloneBytes)
{
    const uint64_t each = cloneBytes + 1000000u;
    const uint64_t fit = available / each;
    return int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(std::max(1, n)), fit)));
}

int CandidateLimitedWorkers(int n, const TWordArray& first)
{
    if (first.MightHaveMore || first.NumFound == 1)
        return n;
    return std::max(1, std::min(n, first.NumFound));
}

uint64_t TFillThreadData::MemoryBytes() const
{
    uint64_t n = sizeof(*this) + CurrentGrid.capacity() + FindOrder.capacity() * sizeof(int);
    auto depthBytes = [](const TDepthSet&) {
        return uint64_t(sizeof(TDepthSet)) + 16;
    };
    for (const TWordSlot& s : Slots) {
        n += sizeof(TWordSlot) + s.Cells.capacity() * sizeof(int) + s.OrigIntersects.capacity() * sizeof(TSlotCross)
            + s.Words.WordPs.capacity() * sizeof(uint32_t) + s.InterSct.capacity() * sizeof(int)
            + s.FailedLets.capacity() * sizeof(std::array<uint8_t, 128>) + depthBytes(s.Expl)
            + s.Counts.capacity() * sizeof(int32_t);
    }
    n += Trail.capacity() * sizeof(TTrailItem) + TrailWords.capacity() * sizeof(uint32_t)
        + TrailSets.capacity() * sizeof(TLetterSet) + TrailExpl.capacity() * sizeof(uint64_t)
        + TrailRemoved.capacity() * sizeof(uint32_t);
    n += FailConf.capacity() * (sizeof(TDepthSet) + 16);
    for (const std::vector<uint8_t>& u : InUse)
        n += sizeof(u) + u.capacity();
    return n;
}

int TAutoFill::WorkerCount() const
{
    return qlx::WorkerCount(NumToFill, m_opts.Pangram, m_opts.CPUOption, QThread::idealThreadCount(),
                            IsBatteryBelow(20));
}

bool TAutoFill::RunSearch()
{
    m_lastDraw = TickMs();
    FData->ClearTrail();
    FData->ThreadIndex = 0;
    FData->ThreadNum = 1;
    FData->Nodes = 0;
    m_active = FData.get();
    m_markUsed = true;
    m_workers.clear();
    m_open.clear();
    m_wantWork = false;
    m_searchOver = false;
    m_held = false;
    IsPausing = 0;
    m_headlessClaimed = false;

    int n = WorkerCount();
    n = CandidateLimitedWorkers(n, FData->Slots[size_t(FData->FindOrder[0])].Words);
    // Memory decides: each further worker needs a copy of the search data,
    // as large as the buffers the data holds now.
    if (n > 1)
        n = MemoryLimitedWorkers(n, GetAvailMemoryBytes(), FData->MemoryBytes());
    LastWorkers = std::max(1, n);
    if (n <= 1) {
        SetThreadPowerThrottling(false);
        const bool r = SearchFromTop(*FData);
        Nodes += FData->Nodes;
        return r;
    }
    FData->ThreadNum = n;
    m_startGrid = FData->CurrentGrid;
    for (int i = 0; i < n; ++i) {
        m_workers.push_back(std::make_unique<TParallelFill>(this, i, i == 0 ? FData.get() : nullptr));
        m_workers.back()->Frames.assign(size_t(NumToFill) + 1, {});
    }
    // Worker 0 searches alone at first, exactly as one thread would (marks
    // in the shared lists, no copy of the data): most fills come within a
    // few milliseconds, sooner than seven threads and their copies could
    // start. Helpers that have not started count as paused and are not
    // restarted.
    for (size_t i = 1; i < m_workers.size(); ++i)
        m_workers[i]->Sync.Paused.Set();
    m_helpersPending = true;
    m_searchStartMs = TickMs();
    // Worker 0 searches on this thread, which has nothing else to do; it
    // asks for the helpers once it has searched a while without an end.
    m_workers[0]->Started = true;
    m_workers[0]->Run();
    if (m_helperStarter.joinable())
        m_helperStarter.join();
    bool result = false;
    for (auto& w : m_workers) {
        w->Join();
        result = result || w->Results;
        if (w->Data)
            Nodes += w->Data->Nodes;
    }
    m_snapshot.reset();
    m_open.clear();
    if (result) {
        // 2 only served to stop the other workers after an accepted fill.
        int two = fcCancel;
        WantingQuit.compare_exchange_strong(two, fcNone);
    }
    // The data of the fill shown stays as the engine's data.
    TFillThreadData* active = ActiveData();
    for (auto& w : m_workers) {
        if (w->Data == active && w->OwnedData) {
            FData.swap(w->OwnedData);
            break;
        }
    }
    m_workers.clear();
    m_markUsed = true;
    m_active = FData.get();
    FData->InUse.clear();
    FData->ThreadIndex = 0;
    FData->ThreadNum = 1;
    return result;
}

void TAutoFill::MarkInOwnData(TFillThreadData& d, int level)
{
    d.InUse.assign(size_t(kMaxFillWordLen) + 1, {});
    for (int len = 0; len <= kMaxFillWordLen; ++len) {
        if (Wds[size_t(len)])
            d.InUse[size_t(len)].assign(size_t(Wds[size_t(len)]->Count), 0);
    }
    for (int i = 0; i < level; ++i) {
        const TWordSlot& s = d.Slots[size_t(d.FindOrder[size_t(i)])];
        if (s.WordP < 0)
            continue;
        s.Finder->SetLastCode(s.WordP, s.LastChar);
        d.InUse[size_t(s.SlotLen)][size_t(s.WordP)] = 1;
    }
    m_markUsed = false;
}

namespace {

// Takes every placed word out of the data: the slots open, the narrowings
// undone, the grid letters as they were before the search.
void ReturnToStart(TFillThreadData& d, const std::vector<uint8_t>& startGrid)
{
    d.RestoreCrossings(0);
    for (size_t si = 0; si < d.Slots.size(); ++si) {
        TWordSlot& s = d.Slots[si];
        if (s.Filled)
            d.EndFill(int(si));
        if (s.WordP >= 0 && !d.InUse.empty())
            d.InUse[size_t(s.SlotLen)][size_t(s.WordP)] = 0;
        s.WordP = -1;
    }
    d.CurrentGrid = startGrid;
    d.UndoTo = -1;
    d.LastFailNum = 0;
}

// Lowers the depth a worker's search unwinds to.
void LowerAbort(std::atomic<int>& abortTo, int level)
{
    int cur = abortTo.load();
    while (level < cur && !abortTo.compare_exchange_weak(cur, level)) { }
}

} // namespace

std::unique_ptr<TFillThreadData> TAutoFill::StartCopy(const TFillThreadData& d) const
{
    std::unique_ptr<TFillThreadData> c = d.Clone();
    for (std::vector<uint8_t>& u : c->InUse)
        std::fill(u.begin(), u.end(), uint8_t(0));
    ReturnToStart(*c, m_startGrid);
    c->ClearTrail();
    c->RestartAt = std::numeric_limits<int64_t>::max();
    c->Restarting = false;
    c->Exhaustive = false;
    return c;
}

void TAutoFill::RequestHelpers(bool start, TFillThreadData* d, int level)
{
    if (!m_helpersPending.exchange(false))
        return;
    if (start) {
        // From here on worker 0 marks the words it places in its own data,
        // and the helpers copy the data as it was before the search.
        MarkInOwnData(*d, level);
        m_snapshot = StartCopy(*d);
        // From here on the helpers count as running: a worker that shows a
        // fill waits until each has paused.
        for (size_t i = 1; i < m_workers.size(); ++i) {
            m_workers[i]->Sync.Paused.Reset();
            m_workers[i]->Started.store(true, std::memory_order_release);
        }
        // A thread of its own starts them, so that worker 0 goes on at once.
        m_helperStarter = std::thread([this] {
            for (size_t i = 1; i < m_workers.size(); ++i)
                m_workers[i]->Start();
        });
    }
}

size_t TAutoFill::TakeCandidate(TParallelFill& w, int level, size_t next)
{
    TParallelFill::TFrame& f = w.Frames[size_t(level)];
    if (f.Shared)
        return f.Shared->Next.fetch_add(1, std::memory_order_relaxed);
    f.Next = next + 1;
    return next;
}

bool TAutoFill::ShareDepth(TParallelFill& w, TFillThreadData& d, int level)
{
    // The shallowest depth first: it holds the most work. While back-jumps
    // may cut the search short, only a depth that a search below did not
    // jump over is shared: its other candidates will be searched anyway,
    // whereas those of a depth still at its first candidate are often
    // jumped over before they come.
    const bool anyDepth = d.Exhaustive || !m_opts.BackJump;
    for (int k = std::max(0, w.JoinLevel + 1); k <= level; ++k) {
        TParallelFill::TFrame& f = w.Frames[size_t(k)];
        if (f.Shared || !f.Cands || f.Next >= f.Cands->size() || !(f.Needed || anyDepth))
            continue;
        auto s = std::make_shared<TSharedLevel>();
        s->Level = k;
        s->FindOrder = d.FindOrder;
        s->Weights.reserve(d.Slots.size());
        for (const TWordSlot& slot : d.Slots)
            s->Weights.push_back(slot.OrderWeight);
        s->Words.reserve(size_t(k));
        for (int i = 0; i < k; ++i)
            s->Words.push_back(d.Slots[size_t(d.FindOrder[size_t(i)])].WordP);
        s->Cands = *f.Cands;
        s->Next = f.Next;
        s->Conf.Resize(NumToFill);
        s->JumpConf.Resize(NumToFill);
        s->Members.push_back(&w);
        f.Shared = s;
        {
            std::lock_guard<std::mutex> lock(m_openMutex);
            m_open.push_back(std::move(s));
        }
        m_openCond.notify_all();
        return true;
    }
    return false;
}

std::shared_ptr<TSharedLevel> TAutoFill::TakeOpenDepth(TParallelFill& w)
{
    std::lock_guard<std::mutex> lock(m_openMutex);
    std::shared_ptr<TSharedLevel> best;
    for (auto it = m_open.begin(); it != m_open.end();) {
        const TSharedLevel& s = **it;
        if (s.Jumped.load() || s.Next.load(std::memory_order_relaxed) >= s.Cands.size()) {
            it = m_open.erase(it); // nothing left to take
            continue;
        }
        if (!best || s.Level < best->Level)
            best = *it;
        ++it;
    }
    if (best) {
        std::lock_guard<std::mutex> l(best->M);
        if (best->Closed)
            return nullptr;
        best->Members.push_back(&w);
    }
    return best;
}

void TAutoFill::AbortMembers(TSharedLevel& s, const TParallelFill* except)
{
    for (TParallelFill* m : s.Members) {
        if (m != except)
            LowerAbort(m->AbortTo, s.Level);
    }
}

bool TAutoFill::EndSharedDepth(TParallelFill& w, TFillThreadData& d, int level, TDepthSet& conf, bool early)
{
    std::shared_ptr<TSharedLevel> sp = std::move(w.Frames[size_t(level)].Shared);
    TSharedLevel& s = *sp;
    bool jumped = false;
    {
        std::unique_lock<std::mutex> lock(s.M);
        while (!early && s.Members.size() > 1 && !s.Jumped.load()) {
            if (EndingCommand(WantingQuit.load()) || (m_opts.StopFlag && m_opts.StopFlag->load() != 0)
                || w.AbortTo.load() < level) {
                early = true;
                break;
            }
            lock.unlock();
            if (IsPausing.load(std::memory_order_acquire) == 1)
                PauseThread(d);
            else if (m_held.load() && ActiveData() == &d)
                ReleaseHeld(w);
            lock.lock();
            s.Left.wait_for(lock, std::chrono::milliseconds(1));
        }
        jumped = s.Jumped.load();
        if (jumped) {
            conf = s.JumpConf;
        } else if (!early) {
            conf |= s.Conf;
            // A helper left before it had searched all it took, or found
            // fills: its failures prove nothing, so no depth above is
            // jumped over.
            if (s.Incomplete) {
                for (int k = 0; k < level; ++k)
                    conf.Add(k);
            }
        } else {
            // The depth ends early: the helpers in it end too.
            AbortMembers(s, &w);
        }
        s.Closed = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), sp), m_open.end());
    }
    // The end aimed at this depth is served.
    int here = level;
    w.AbortTo.compare_exchange_strong(here, std::numeric_limits<int>::max());
    return jumped;
}

void TAutoFill::LeaveSharedDepth(TParallelFill& w, TFillThreadData& d, const TDepthSet& conf, bool early)
{
    std::shared_ptr<TSharedLevel> sp = std::move(w.Frames[size_t(w.JoinLevel)].Shared);
    TSharedLevel& s = *sp;
    {
        std::lock_guard<std::mutex> lock(s.M);
        if (early || d.Exhaustive)
            s.Incomplete = true;
        else
            s.Conf |= conf;
        s.Members.erase(std::remove(s.Members.begin(), s.Members.end(), &w), s.Members.end());
        // No other depth can end this worker's search now.
        w.AbortTo.store(std::numeric_limits<int>::max());
    }
    s.Left.notify_all();
}

bool TAutoFill::JumpSharedDepth(TParallelFill& w, int level, const TDepthSet& child)
{
    TSharedLevel& s = *w.Frames[size_t(level)].Shared;
    std::lock_guard<std::mutex> lock(s.M);
    if (s.Closed || s.Jumped.load())
        return false;
    s.JumpConf = child;
    s.Jumped.store(true);
    AbortMembers(s, &w);
    return true;
}

bool TAutoFill::Replay(TFillThreadData& d, const TSharedLevel& s)
{
    d.FindOrder = s.FindOrder;
    for (size_t i = 0; i < s.Weights.size(); ++i)
        d.Slots[i].OrderWeight = s.Weights[i];
    TDepthSet fail;
    fail.Resize(NumToFill);
    for (int i = 0; i < s.Level; ++i) {
        const int si = d.FindOrder[size_t(i)];
        TWordSlot& slot = d.Slots[size_t(si)];
        const int32_t rec = s.Words[size_t(i)];
        const TAutoWordList& list = *slot.Finder;
        d.BeginFill(si, i);
        fail.Clear();
        if (!d.CheckCrossings(si, rec, i, fail) || !d.Propagate(si, i, fail))
            return false;
        slot.WordP = rec;
        slot.CurrentScore = list.Score(rec);
        d.WriteWord(si, list.Rec(rec));
        slot.LastChar = list.LastCode(rec);
        d.InUse[size_t(slot.SlotLen)][size_t(rec)] = 1;
    }
    return true;
}

void TAutoFill::HelperLoop(TParallelFill& w)
{
    TFillThreadData& d = *w.Data;
    while (!m_searchOver.load(std::memory_order_acquire)) {
        if (EndingCommand(WantingQuit.load()) || (m_opts.StopFlag && m_opts.StopFlag->load() != 0))
            break;
        if (IsPausing.load(std::memory_order_acquire) == 1) {
            PauseThread(d);
            continue;
        }
        if (m_held.load() && ActiveData() == &d)
            ReleaseHeld(w);
        std::shared_ptr<TSharedLevel> s = TakeOpenDepth(w);
        if (!s) {
            // Ask the busy workers to share, and look again soon.
            m_wantWork.store(true, std::memory_order_relaxed);
            std::unique_lock<std::mutex> lock(m_openMutex);
            m_openCond.wait_for(lock, std::chrono::milliseconds(1));
            continue;
        }
        w.Busy = true;
        w.JoinLevel = s->Level;
        w.Frames[size_t(s->Level)].Shared = s;
        bool stop = false;
        if (Replay(d, *s))
            stop = Search(d, s->Level);
        else
            LeaveSharedDepth(w, d, s->Conf, true);
        w.JoinLevel = -1;
        w.Busy = false;
        if (stop) {
            // An accepted fill: its words stay placed.
            w.Results = true;
            break;
        }
        ReturnToStart(d, m_startGrid);
    }
}

bool TAutoFill::PauseThread(TFillThreadData& d)
{
    TWorkerSync& s = m_workers[size_t(d.ThreadIndex)]->Sync;
    const uint64_t token = s.Sync.BeginPause();
    s.Paused.Set();
    s.Sync.WaitResume(token);
    s.Paused.Reset();
    return !EndingCommand(WantingQuit.load());
}

std::vector<bool> TAutoFill::WorkersWaiting() const
{
    std::vector<bool> out;
    for (const auto& w : m_workers)
        out.push_back(w->Sync.Paused.IsSet());
    return out;
}

void TAutoFill::RestartAllThreads()
{
    m_held = false;
    for (auto& w : m_workers) {
        if (w->Started.load(std::memory_order_acquire) && !w->Sync.Finishing.load(std::memory_order_acquire)) {
            // Cleared here, not when the worker wakes: a worker slow to wake
            // (a helper yields to worker 0) would otherwise still look
            // paused to the next worker that shows a fill, and run on
            // while that fill is shown.
            w->Sync.Paused.Reset();
            w->Sync.Sync.Resume();
        }
    }
}

bool TAutoFill::TakeActiveRole(TFillThreadData& d)
{
    for (;;) {
        int expected = 0;
        if (IsPausing.compare_exchange_strong(expected, 1))
            break;
        // Another worker shows a fill: offer this one once it lets go.
        if (!PauseThread(d))
            return false;
    }
    for (auto& w : m_workers) {
        if (w->Index != d.ThreadIndex)
            w->Sync.Paused.Wait();
    }
    // The others stay paused until this worker lets them go on.
    m_held = true;
    IsPausing = 0;
    if (ActiveData() != &d) {
        ActiveData()->IsActive = false;
        d.IsActive = true;
        m_active = &d;
        d.LastFailNum = NumToFill - 1;
    }
    return !EndingCommand(WantingQuit.load());
}

void TAutoFill::ReleaseHeld(TParallelFill& me)
{
    int expected = 0;
    if (!IsPausing.compare_exchange_strong(expected, 1))
        return; // another worker holds the flag and takes over
    auto running = [](const TParallelFill& w) {
        return w.Started.load(std::memory_order_acquire) && !w.Sync.Finishing.load(std::memory_order_acquire);
    };
    for (auto& w : m_workers) {
        if (w.get() != &me && running(*w))
            w->Sync.Paused.Wait();
    }
    IsPausing = 0;
    if (!EndingCommand(WantingQuit.load())) {
        // The progress shown moves to a worker that still searches.
        for (auto& w : m_workers) {
            if (w.get() == &me || !running(*w) || !w->Busy.load())
                continue;
            me.Data->IsActive = false;
            w->Data->IsActive = true;
            m_active = w->Data;
            if (!m_opts.Silent)
                FlushDraw(true);
            break;
        }
    }
    RestartAllThreads();
}

TParallelFill::TParallelFill(TAutoFill* owner, int index, TFillThreadData* data)
    : Filler(owner)
    , Index(index)
    , Data(data)
{
}

TParallelFill::~TParallelFill()
{
    Join();
}

void TParallelFill::Start()
{
    m_thread = std::thread([this] { Execute(); });
}

void TParallelFill::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TParallelFill::Execute()
{
    TAutoFill& f = *Filler;
    try {
        if (Index == 0) {
            Busy = true;
            Results = f.SearchFromTop(*Data);
        } else {
            LowerHelperThreadPriority();
            OwnedData = f.m_snapshot->Clone();
            OwnedData->ThreadIndex = Index;
            OwnedData->Nodes = 0;
            OwnedData->IsActive = false;
            Data = OwnedData.get();
            f.HelperLoop(*this);
        }
    } catch (...) {
        // The worker ends; the others are stopped so the fill ends too.
        f.WantingQuit = fcCancel;
        Results = false;
    }
    Busy = false;
    if (Results) {
        // An accepted fill: the other workers end.
        int none = fcNone;
        f.WantingQuit.compare_exchange_strong(none, fcCancel);
    }
    Sync.Finishing.store(true, std::memory_order_release);
    Sync.Paused.Set();
    if (Index == 0) {
        // Worker 0's search has returned: every shared depth has ended (or
        // the fill ends). Helpers that never started are not needed; the
        // others leave their wait.
        f.RequestHelpers(false);
        f.m_searchOver.store(true, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(f.m_openMutex);
        }
        f.m_openCond.notify_all();
        f.RestartAllThreads();
    } else if (f.WantingQuit.load() != fcNone) {
        f.RestartAllThreads();
    }
}

int TAutoFill::DepthHolding(const TFillThreadData& data, const TAutoWordList* list, int32_t rec, int below) const
{
    for (int d = 0; d < below; ++d) {
        const TWordSlot& s = data.Slots[size_t(data.FindOrder[size_t(d)])];
        if (s.Finder == list && s.WordP == rec)
            return d;
    }
    return -1;
}

int OpenCrossings(const TFillThreadData& d, const TWordSlot& s)
{
    int n = 0;
    for (int p = 0; p < s.SlotLen; ++p)
        n += s.OrigIntersects[size_t(p)].Slot >= 0 && d.CurrentGrid[size_t(s.Cells[size_t(p)])] == kOpenCode;
    return n;
}

int64_t TAutoFill::SlotDifficulty(const TWordSlot& s, int blanks) const
{
    // Candidates per open crossed square: a long slot with many candidates
    // still has few per square it decides, and filling it narrows the most
    // crossings. A slot without open crossings counts as having one.
    const int64_t b = std::max(1, blanks);
    const int64_t n = s.Words.NumFound;
    int64_t difficulty
        = m_opts.LogScoring ? (n <= 0 ? 0 : int64_t(std::log10(double(n)) * 1000.0 / double(b))) : n * 50 / b;
    if (m_themeFirst)
        difficulty += ThemeBias(s);
    return difficulty;
}

int64_t TAutoFill::SlotRank(const TWordSlot& s, int blanks) const
{
    // Before any restart every weight is 0 and the order is the
    // difficulty's; after one, a slot where the search kept failing goes
    // the sooner the more it failed.
    return SlotDifficulty(s, blanks) * 1024 / (1 + int64_t(s.OrderWeight));
}

void TAutoFill::ChooseFirstSlot(TFillThreadData& d)
{
    // The lowest difficulty among the slots with open crossings (the first
    // of equals).
    auto best = d.FindOrder.end();
    int64_t bestRank = 0;
    for (auto it = d.FindOrder.begin(); it != d.FindOrder.end(); ++it) {
        const TWordSlot& s = d.Slots[size_t(*it)];
        const int blanks = OpenCrossings(d, s);
        if (blanks == 0 && NumToFill > 1)
            continue;
        const int64_t rank = SlotRank(s, blanks);
        if (best == d.FindOrder.end() || rank < bestRank) {
            best = it;
            bestRank = rank;
        }
    }
    if (best != d.FindOrder.end())
        std::rotate(d.FindOrder.begin(), best, best + 1);
}

bool TAutoFill::SearchFromTop(TFillThreadData& d)
{
    // Only the worker that searches from the first depth restarts; helpers
    // follow its order through the depths it shares.
    const bool restarts = m_opts.Restarts && d.ThreadIndex == 0 && !m_opts.FillFromCursor;
    int64_t budget = std::max<int64_t>(1, m_opts.FirstRestartNodes);
    d.RestartAt = restarts ? d.Nodes + budget : std::numeric_limits<int64_t>::max();
    for (;;) {
        const bool r = Search(d, 0);
        if (!d.Restarting)
            return r;
        // The search ran long without an end: it starts again from the top
        // with the slots where it failed first, keeping its dead ends, and
        // runs twice as long before the next restart, so that a search with
        // no fill still ends.
        d.Restarting = false;
        ++d.Restarts;
        for (TWordSlot& s : d.Slots)
            s.OrderWeight = s.Fails;
        budget = std::min<int64_t>(budget * 2, int64_t(1) << 40);
        d.RestartAt = d.Nodes + budget;
        ChooseFirstSlot(d);
    }
}

void TAutoFill::ChooseNextSlot(TFillThreadData& d, int level)
{
    int best = -1;
    int64_t bestDifficulty = 0;
    for (int k = level + 1; k < NumToFill; ++k) {
        const TWordSlot& s = d.Slots[size_t(d.FindOrder[size_t(k)])];
        // Only slots that a placed word crosses: the search stays where its
        // words already narrowed the candidates.
        if (s.LinkedCount == 0)
            continue;
        const int blanks = OpenCrossings(d, s);
        if (blanks == 0) {
            // Every square is decided: a single candidate is taken at once
            // (it either fits or fails at once); a slot with a choice left
            // narrows nothing and waits for the end.
            if (s.Words.NumFound == 1) {
                best = k;
                break;
            }
            continue;
        }
        const int64_t difficulty = SlotRank(s, blanks);
        if (best < 0 || difficulty < bestDifficulty) {
            best = k;
            bestDifficulty = difficulty;
        }
    }
    if (best > level + 1)
        std::rotate(d.FindOrder.begin() + level + 1, d.FindOrder.begin() + best, d.FindOrder.begin() + best + 1);
}

void TAutoFill::PlaceWord(TFillThreadData& d, int level)
{
    if (m_opts.Silent || ActiveData() != &d)
        return;
    // A refill asked for while the search runs: back to that depth.
    if (RefillRequest.load(std::memory_order_relaxed) >= 0 && !EventSuspended()) {
        const int to = RefillRequest.exchange(-1);
        if (to >= 0 && to < level)
            d.UndoTo = to;
    }
    if (ShowBestAttempt.load(std::memory_order_relaxed) && Host) {
        // Until a complete fill exists, the deepest state reached is kept.
        bool deeper;
        {
            std::lock_guard<std::mutex> lock(FillsMutex);
            deeper = PreviousFills.empty() || level + 1 > PreviousFills[0].NumFills;
        }
        if (deeper)
            StoreFill(d, ScoreFill(d));
    }
    FlushDraw(false);
}

std::vector<std::pair<int, QString>> TAutoFill::CurrentLetters() const
{
    std::vector<std::pair<int, QString>> out;
    out.reserve(FillCells.size());
    for (int c : FillCells) {
        const uint8_t code = ActiveData()->CurrentGrid[size_t(c)];
        out.push_back({c, CodeText(code)});
    }
    return out;
}

void TAutoFill::FlushDraw(bool force)
{
    if (!Host)
        return;
    const int64_t now = TickMs();
    if (!force && now - m_lastDraw <= 50)
        return;
    m_lastDraw = now;
    IFillHost* host = Host;
    auto letters = CurrentLetters();
    Queue([host, letters] { host->ShowFillLetters(letters); });
}

bool TAutoFill::EndFrame(TParallelFill* w, TFillThreadData& d, int level, TDepthSet& conf, bool early)
{
    if (!w || !w->Frames[size_t(level)].Shared)
        return false;
    if (level == w->JoinLevel) {
        LeaveSharedDepth(*w, d, conf, early);
        return false;
    }
    return EndSharedDepth(*w, d, level, conf, early);
}

bool TAutoFill::Search(TFillThreadData& d, int level)
{
    const int si = d.FindOrder[size_t(level)];
    TWordSlot& slot = d.Slots[size_t(si)];
    TDepthSet& conf = d.FailConf[size_t(level)];
    conf = slot.Expl;
    const bool last = level == NumToFill - 1;

    std::vector<uint8_t> saved(static_cast<size_t>(slot.SlotLen));
    for (int p = 0; p < slot.SlotLen; ++p)
        saved[size_t(p)] = d.CurrentGrid[size_t(slot.Cells[size_t(p)])];
    // The candidates as they stand, in the order of the chosen optimisation
    // (by default best score first, the scan order within one score).
    TAutoWordList& list = *slot.Finder;
    const bool parallel = m_workers.size() > 1;
    TParallelFill* const w = parallel ? m_workers[size_t(d.ThreadIndex)].get() : nullptr;
    // A helper's first depth takes the candidates its owner shared, in the
    // owner's order.
    const bool joined = w && level == w->JoinLevel;
    std::vector<uint32_t> cands;
    TLookahead la;
    if (DoLookahead)
        BuildLookahead(d, si, la);
    if (joined) {
        cands = w->Frames[size_t(level)].Shared->Cands;
    } else {
        cands.assign(slot.Words.WordPs.begin(), slot.Words.WordPs.begin() + slot.Words.NumFound);
        OrderCandidates(d, si, level, cands, DoLookahead ? &la : nullptr);
    }
    // A slot with a single candidate always tries it.
    const bool lookSkips = DoLookahead && cands.size() > 1;
    if (w) {
        TParallelFill::TFrame& f = w->Frames[size_t(level)];
        f.Cands = &cands;
        f.Next = 0;
        f.Needed = false;
        if (!joined)
            f.Shared.reset();
    }
    auto nextIndex = [&](size_t from) {
        return w ? TakeCandidate(*w, level, from) : from;
    };
    // Another worker ended a shared depth at or above this one, or the
    // search unwinds to start again.
    auto aborted = [&] {
        return d.Restarting || (w && w->AbortTo.load(std::memory_order_relaxed) <= level);
    };

    // Dead ends are kept only while a failure below means that no fill
    // exists there: not once fills are being looked for past a first one,
    // nor for a pangram, whose failure at the end blames every depth.
    // A fill found below ends it at once, so it is asked afresh each time.
    auto learn = [&] {
        return m_opts.LearnDeadEnds && m_opts.BackJump && !d.Exhaustive && !m_opts.Pangram && !TargetByScore
            && TargetScore.load(std::memory_order_relaxed) == -1;
    };
    const size_t beginMark = d.Trail.size();
    d.BeginFill(si, level);
    TDepthSet fail;
    fail.Resize(NumToFill);
    size_t ci = nextIndex(0);
    for (; ci < cands.size(); ci = nextIndex(ci + 1)) {
        const int32_t rec = int32_t(cands[ci]);
        if (parallel && IsPausing.load(std::memory_order_acquire) == 1)
            PauseThread(d);
        if (parallel && d.ThreadIndex == 0 && (d.Nodes & 15) == 0 && m_helpersPending.load(std::memory_order_relaxed)
            && TickMs() - m_searchStartMs >= m_opts.HelperStartMs)
            RequestHelpers(true, &d, level);
        const int cmd = WantingQuit.load(std::memory_order_relaxed);
        if (StopCommand(cmd) || cmd == fcAccept)
            break;
        if (m_opts.StopFlag && m_opts.StopFlag->load(std::memory_order_relaxed) != 0)
            break;
        if (aborted())
            break;
        if (d.Nodes >= d.RestartAt && d.UndoTo < 0 && learn()) {
            d.Restarting = true;
            break;
        }
        // An idle helper asks for work: the shallowest depth with untried
        // candidates is shared.
        if (w && m_wantWork.load(std::memory_order_relaxed) && m_wantWork.exchange(false))
            ShareDepth(*w, d, level);
        ++d.Nodes;
        if (list.LastCode(rec) == 0) {
            const int h = DepthHolding(d, &list, rec, level);
            if (h >= 0)
                conf.Add(h);
            continue;
        }
        if (!m_markUsed && d.InUse[size_t(slot.SlotLen)][size_t(rec)]) {
            const int h = DepthHolding(d, &list, rec, level);
            if (h >= 0)
                conf.Add(h);
            continue;
        }
        if (learn() && d.CompletesDeadEnd(si, rec, conf))
            continue;
        if (lookSkips) {
            // No crossing word fits this letter: the crossing's narrowing
            // depths are to blame, as when the crossing check fails.
            const int blocked = LookaheadBlocked(la, list, rec);
            if (blocked >= 0) {
                conf |= d.Slots[size_t(blocked)].Expl;
                continue;
            }
        }
        if (SubStringLength && RepeatsSubString(d, si, rec, level, conf))
            continue;
        const size_t mark = d.Trail.size();
        fail.Clear();
        if (!d.CheckCrossings(si, rec, level, fail) || !d.Propagate(si, level, fail)) {
            fail.Remove(level);
            conf |= fail;
            d.RestoreCrossings(mark);
            continue;
        }
        // Place the word.
        slot.WordP = rec;
        slot.CurrentScore = list.Score(rec);
        d.WriteWord(si, list.Rec(rec));
        slot.LastChar = list.LastCode(rec);
        if (m_markUsed)
            list.SetLastCode(rec, 0);
        else
            d.InUse[size_t(slot.SlotLen)][size_t(rec)] = 1;
        PlaceWord(d, level);

        bool stop = false;
        bool jump = false;
        if (last) {
            if (!m_opts.Pangram || PangramComplete(d)) {
                stop = SetFilledState(d);
            } else {
                // A letter is missing: every depth may be to blame.
                for (int k = 0; k < level; ++k)
                    conf.Add(k);
            }
        } else {
            ChooseNextSlot(d, level);
            stop = Search(d, level + 1);
            if (!stop) {
                const TDepthSet& child = d.FailConf[size_t(level + 1)];
                if (m_opts.BackJump && !d.Exhaustive && !child.Has(level) && d.UndoTo < 0 && WantingQuit == 0
                    && !aborted()) {
                    conf = child; // the failure below does not depend on this depth
                    jump = true;
                } else {
                    TDepthSet c = child;
                    c.Remove(level);
                    conf |= c;
                    if (w)
                        w->Frames[size_t(level)].Needed = true;
                }
            }
        }
        if (m_markUsed)
            list.SetLastCode(rec, slot.LastChar);
        else
            d.InUse[size_t(slot.SlotLen)][size_t(rec)] = 0;
        if (stop && WantingQuit != fcCancel) {
            // Accepted: the words stay placed.
            d.RestoreCrossings(mark);
            d.EndFill(si);
            EndFrame(w, d, level, conf, true);
            return true;
        }
        d.WriteOpen(si, saved);
        slot.WordP = -1;
        d.RestoreCrossings(mark);
        if (stop || aborted())
            break;
        if (jump) {
            // No candidate here can mend the failure below: when the depth
            // is shared, the other workers leave theirs too.
            d.EndFill(si);
            d.RestoreCrossings(beginMark);
            if (joined)
                JumpSharedDepth(*w, level, conf);
            EndFrame(w, d, level, conf, true);
            return false;
        }
        if (d.UndoTo >= 0) {
            if (d.UndoTo < level)
                break;
            d.UndoTo = -1;
        }
    }
    d.EndFill(si);
    d.RestoreCrossings(beginMark);
    // Every candidate failed here, and a shared depth's were not all ours.
    const bool exhausted = ci >= cands.size() && !(w && w->Frames[size_t(level)].Shared);
    // A shared depth ends with its helpers; when one of them back-jumped,
    // so does this depth.
    if (EndFrame(w, d, level, conf, ci < cands.size())) {
        conf.Remove(level);
        return false;
    }
    conf.Remove(level);
    if (exhausted && learn() && d.UndoTo < 0 && WantingQuit.load(std::memory_order_relaxed) == 0 && !aborted())
        d.RecordDeadEnd(conf, level);
    const int cmd = WantingQuit.load();
    return cmd == fcAccept;
}

int32_t TAutoFill::ScoreFill(const TFillThreadData& d) const
{
    int32_t sum = 0;
    for (const TWordSlot& s : d.Slots) {
        if (s.WordP >= 0)
            sum += s.Finder->ListScore(s.WordP);
    }
    return sum;
}

QString TAutoFill::FillStatusText(const TFillThreadData& d) const
{
    int total = 0;
    for (const TWordSlot& s : d.Slots) {
        if (s.WordP >= 0) {
            const int sc = s.Finder->ListScore(s.WordP);
            total += s.Finder->IsTheme(s.WordP) ? sc - 101 : sc;
        }
    }
    const double avg = NumToFill ? double(total) / NumToFill : 0.0;
    return QStringLiteral("Rellenado no: %u.  Puntaje medio: ") + QString::number(avg, 'f', 2);
}

bool TAutoFill::StoreFill(const TFillThreadData& d, int32_t score)
{
    TPreviousFill f;
    f.Score = score;
    f.Chars.reserve(FillCells.size());
    for (int c : FillCells)
        f.Chars.push_back(d.CurrentGrid[size_t(c)]);
    f.Words.reserve(size_t(NumToFill));
    for (const TWordSlot& s : d.Slots) {
        f.Words.push_back(s.WordP);
        if (s.WordP >= 0)
            ++f.NumFills;
    }
    f.StatusText = FillStatusText(d);
    std::lock_guard<std::mutex> lock(FillsMutex);
    bool best = true;
    if (ShowBestAttempt && !PreviousFills.empty()) {
        // The deepest state so far, until a complete fill takes its place.
        PreviousFills[0] = std::move(f);
    } else if (TargetByScore) {
        // A best-N run keeps its fills in ascending score order, the best
        // last; once N are kept a better fill takes the place of one with
        // the lowest score.
        const int32_t target = TargetScore.load();
        if (target != -1 && score < target)
            return false;
        const int first = std::clamp(TargetByScoreStartIndex.load(), 0, int(PreviousFills.size()));
        int replace = -1;
        int pos = first;
        for (int i = first; i < int(PreviousFills.size()); ++i) {
            if (PreviousFills[size_t(i)].Score == target)
                replace = i;
            if (PreviousFills[size_t(i)].Score <= score)
                ++pos;
        }
        if (replace >= 0) {
            PreviousFills.erase(PreviousFills.begin() + replace);
            --pos;
        }
        PreviousFills.insert(PreviousFills.begin() + pos, std::move(f));
        best = pos == int(PreviousFills.size()) - 1;
        if (int(PreviousFills.size()) - 1 >= first + TargetRepeatFill.load())
            TargetScore = PreviousFills[size_t(first)].Score;
    } else {
        PreviousFills.push_back(std::move(f));
    }
    FillShowingNum = int(PreviousFills.size());
    StatusText = PreviousFills.back().StatusText;
    return best;
}

void TAutoFill::ShowStoredWithoutWaiting(bool letters)
{
    if (!Host)
        return;
    IFillHost* host = Host;
    const QString st = GetPanelStatusText();
    if (!letters) {
        Queue([host, st] { host->FillStatus(st); });
        return;
    }
    const auto cells = FillLetters(FillShowingNum);
    Synchronize([host, cells, st] {
        host->ShowFillLetters(cells);
        host->FillStatus(st);
    });
}

bool TAutoFill::SetFilledState(TFillThreadData& d)
{
    if (d.UndoTo != -1)
        return false;
    const int32_t score = ScoreFill(d);
    if (TargetScore != -1 && score <= TargetScore)
        return false;
    if (m_opts.OnFill) {
        if (m_opts.OnFill(*this, d))
            return true;
        d.Exhaustive = true;
        return false;
    }
    if (m_workers.size() > 1 && !Host) {
        // Without a window the first fill found ends the search: the first
        // worker to claim it wins at once, without waiting for the others
        // to pause (they are stopped when it has ended).
        if (m_headlessClaimed.exchange(true))
            return false;
        m_active = &d;
    } else if (m_workers.size() > 1 && !TakeActiveRole(d)) {
        return false;
    }
    ++m_complete;
    if (TargetByScore) {
        // A best-N run: each new best is shown and the run goes on without
        // waiting, until no better fill can exist (or the search runs out,
        // and the end of the search shows the best).
        const bool isNew = WantingQuit.load() == fcNone && StoreFill(d, score);
        ShowBestAttempt = false;
        if (!m_opts.Silent)
            FlushDraw(true);
        if (TargetScore < GetBestPossibleScore()) {
            ShowStoredWithoutWaiting(isNew);
            if (TargetRepeatFillBeginning)
                d.UndoTo = 0;
            d.Exhaustive = d.UndoTo != 0;
            RestartAllThreads();
            return false;
        }
        TargetScore = -1;
        TargetRepeatFill = 0;
        TargetByScore = false;
    } else {
        StoreFill(d, score);
        ShowBestAttempt = false;
        if (!m_opts.Silent)
            FlushDraw(true);
        if (TargetRepeatFill > 0) {
            // A series: each fill is shown and the search goes on without
            // waiting; the last of the series is waited on.
            --TargetRepeatFill;
            ShowStoredWithoutWaiting(true);
            if (TargetRepeatFillBeginning)
                d.UndoTo = 0;
            d.Exhaustive = d.UndoTo != 0;
            // A series goes on with every worker.
            RestartAllThreads();
            return false;
        }
    }
    if (!Host) {
        // Headless without a host: the first fill is accepted.
        WantingQuit = fcNone;
        return true;
    }
    IFillHost* host = Host;
    const bool beep = PreviousFills.size() == 1;
    const uint64_t token = Pause.BeginPause();
    const auto letters = FillLetters(FillShowingNum);
    const QString st = GetPanelStatusText();
    Synchronize([host, letters, st, beep] {
        host->ShowFillLetters(letters);
        if (beep && host->FillSeconds() > 5)
            host->Beep();
        host->ShowFillFound(st);
    });
    Pause.WaitResume(token);

    int c = WantingQuit.load();
    if (c == fcNone)
        return true; // accepted
    if (c == fcNext || c == fcHigherScore)
        StatusText = QStringLiteral("Encontrar el próximo relleno...");
    if (c >= fcBestSmall && c <= fcBestSmallBeginning) {
        // The window set the run's targets; it starts from any score.
        TargetScore = -1;
        if (c == fcBestSmallBeginning)
            d.UndoTo = 0;
        c = fcNext;
    } else if (c == fcHigherScore) {
        TargetScore = score;
        TargetByScore = false;
        c = fcNext;
    } else {
        TargetScore = -1;
        TargetByScore = false;
    }
    if (c == fcNextSmall || c == fcNextLarge)
        c = fcNext;
    if (c == fcNextSmallBeginning || c == fcNextLargeBeginning) {
        d.UndoTo = 0;
        c = fcNext;
    }
    if (c == fcRefillFrom) {
        // Back to the depth asked for, with its next candidate.
        const int to = RefillRequest.exchange(-1);
        d.UndoTo = std::clamp(to, 0, std::max(0, NumToFill - 1));
        StatusText = QStringLiteral("Encontrar el próximo relleno...");
        c = fcNext;
    }
    if (c == fcNext && CtrlWithNext.exchange(false)) {
        std::lock_guard<std::mutex> lock(FillsMutex);
        const int ix = FillShowingNum - 1;
        if (ix >= 0 && ix < int(PreviousFills.size())) {
            PreviousFills.erase(PreviousFills.begin() + ix);
            FillShowingNum = ix;
        }
    }
    if (c == fcNext) {
        WantingQuit = fcNone;
        d.Exhaustive = d.UndoTo != 0;
        // A best-N run and a restart from the first slot go on with every
        // worker; a plain next fill keeps the others paused.
        if (TargetByScore || d.UndoTo == 0)
            RestartAllThreads();
        const QString st2 = StatusText;
        Synchronize([host, st2] { host->ResumeFillingDisplay(st2); });
        return false;
    }
    WantingQuit = c;
    return false;
}

std::vector<std::pair<int, QString>> TAutoFill::FillLetters(int ix) const
{
    std::vector<std::pair<int, QString>> out;
    std::lock_guard<std::mutex> lock(FillsMutex);
    if (ix < 1 || ix > int(PreviousFills.size()))
        return out;
    const TPreviousFill& f = PreviousFills[size_t(ix - 1)];
    for (size_t k = 0; k < FillCells.size() && k < f.Chars.size(); ++k) {
        const uint8_t code = f.Chars[k];
        out.push_back({FillCells[k], CodeText(code)});
    }
    return out;
}

QString TAutoFill::GetFormattedWord(int len, int32_t rec) const
{
    const TAutoWordList* l = len >= 0 && len <= kMaxFillWordLen ? Wds[size_t(len)].get() : nullptr;
    if (!l || rec < 0 || rec >= l->Count)
        return QString();
    if (!l->Form(rec).isEmpty())
        return l->Form(rec);
    QString s;
    for (int p = 0; p < len; ++p)
        s += QChar(Alph.Char(l->Rec(rec)[p]));
    return MapRebusText(s);
}

void TAutoFill::ChangeFillShown(bool next)
{
    int n;
    {
        std::lock_guard<std::mutex> lock(FillsMutex);
        n = int(PreviousFills.size());
    }
    if (n == 0)
        return;
    ChangeFillShownIndex(std::clamp(FillShowingNum + (next ? 1 : -1), 1, n));
}

void TAutoFill::ChangeFillShownIndex(int ix)
{
    {
        std::lock_guard<std::mutex> lock(FillsMutex);
        if (ix < 1 || ix > int(PreviousFills.size()))
            return;
        FillShowingNum = ix;
        StatusText = PreviousFills[size_t(ix - 1)].StatusText;
    }
    if (Host) {
        Host->ShowFillLetters(FillLetters(ix));
        Host->FillStatus(GetPanelStatusText());
    }
}

bool TAutoFill::DeleteFillShown()
{
    std::lock_guard<std::mutex> lock(FillsMutex);
    const int ix = FillShowingNum - 1;
    if (ix < 0 || ix >= int(PreviousFills.size()))
        return false;
    PreviousFills.erase(PreviousFills.begin() + ix);
    FillShowingNum = ix;
    // Once the search has ended, the last fill that may be shown moves down.
    if (MaxFillNum != INT32_MAX)
        MaxFillNum = int(PreviousFills.size());
    return true;
}

int TAutoFill::StoredFills() const
{
    std::lock_guard<std::mutex> lock(FillsMutex);
    return int(PreviousFills.size());
}

void TAutoFill::RefillFrom(int depth)
{
    // The engine applies it itself, at its next placement or, while a fill
    // is shown, when it is resumed.
    RefillRequest = std::max(0, depth);
    if (EventSuspended())
        Command(fcRefillFrom);
}

void TAutoFill::FillStateChange(int code, bool ctrl)
{
    const bool paused = EventSuspended();
    const bool series = (code >= fcNextSmall && code <= fcNextLargeBeginning)
        || (code >= fcBestSmall && code <= fcBestSmallBeginning);
    if (series && TargetRepeatFill != 0) {
        // A series command while a series runs ends the series.
        TargetRepeatFill = 0;
        TargetRepeatFillBeginning = false;
        TargetByScore = false;
        return;
    }
    TargetRepeatFill = 0;
    TargetRepeatFillBeginning = false;
    TargetByScore = false;
    switch (code) {
    case fcAccept: Command(paused ? fcNone : fcAccept); return;
    case fcCancel: Command(fcCancel); return;
    case fcNewOptions:
        RefillAfterEnd = true;
        Command(fcCancel);
        return;
    case fcPrevious:
        // Served here alone: the engine stays as it is.
        if (FillShowingNum <= 1)
            return;
        if (ctrl && DeleteFillShown())
            ++FillShowingNum;
        ChangeFillShown(false);
        return;
    case fcNext:
    case fcDeleteFill: {
        // Ctrl+next on an earlier fill deletes it and shows the following
        // one without searching.
        if (code == fcNext && ctrl && FillShowingNum < StoredFills())
            code = fcDeleteFill;
        if (code == fcDeleteFill && !DeleteFillShown())
            return;
        const int n = StoredFills();
        if (FillShowingNum < n) {
            ChangeFillShown(true);
        } else if (code == fcNext) {
            // The newest fill is shown: search for another.
            if (paused) {
                CtrlWithNext = ctrl;
                Command(fcNext);
            }
        } else if (n > 0) {
            // The newest fill was deleted: show the one before it.
            ++FillShowingNum;
            ChangeFillShown(false);
        } else if (paused) {
            // The only fill was deleted: search for another.
            Command(fcNext);
        }
        return;
    }
    case fcHigherScore:
        if (paused)
            Command(fcHigherScore);
        return;
    default: break;
    }
    if (series) {
        const bool large = code == fcNextLarge || code == fcNextLargeBeginning || code == fcBestLarge;
        const int n = large ? m_opts.RefillNumLarge : m_opts.RefillNumSmall;
        TargetRepeatFill = std::max(0, n - 1);
        TargetByScore = code >= fcBestSmall;
        TargetRepeatFillBeginning
            = code == fcNextSmallBeginning || code == fcNextLargeBeginning || code == fcBestSmallBeginning;
        // The fill shown belongs to a best-N run's fills.
        TargetByScoreStartIndex = StoredFills() - 1;
        if (paused)
            Command(code);
    }
}

void TAutoFill::BuildOutcome(bool accepted)
{
    Outcome = TFillOutcome{};
    Outcome.EndFillingCell = EndFillingCell;
    Outcome.Accepted = accepted;
    Outcome.Cancelled = !accepted;
    if (!accepted) {
        for (int c : FillCells)
            Outcome.Letters.push_back({c, QString()});
        return;
    }
    std::lock_guard<std::mutex> lock(FillsMutex);
    const int ix = FillShowingNum;
    if (ix < 1 || ix > int(PreviousFills.size()))
        return;
    const TPreviousFill& f = PreviousFills[size_t(ix - 1)];
    for (size_t k = 0; k < FillCells.size() && k < f.Chars.size(); ++k) {
        const uint8_t code = f.Chars[k];
        Outcome.Letters.push_back({FillCells[k], CodeText(code)});
    }
    for (size_t i = 0; i < FData->Slots.size() && i < f.Words.size(); ++i) {
        const TWordSlot& s = FData->Slots[i];
        if (f.Words[i] < 0)
            continue;
        Outcome.Words.push_back(
            {s.xx, s.yy, s.Horiz, GetFormattedWord(s.SlotLen, f.Words[i]), s.Finder->IsTheme(f.Words[i])});
    }
}

void TAutoFill::EndOfSearch()
{
    int stored;
    bool firstComplete;
    {
        std::lock_guard<std::mutex> lock(FillsMutex);
        stored = int(PreviousFills.size());
        firstComplete = stored > 0 && PreviousFills[0].NumFills >= NumToFill;
    }
    int c = WantingQuit.load();
    if (c == fcAccept && stored == 0) {
        // Stop and keep with nothing complete: keep the words placed so far.
        StoreFill(*FData, ScoreFill(*FData));
        BuildOutcome(true);
        return;
    }
    if (Suc && c == fcNone) {
        BuildOutcome(true);
        return;
    }
    if ((c != fcNone && c != fcAccept) || (c == fcNone && stored == 0)) {
        if (c == fcNone)
            NothingToDo = TFail::FNoFit;
        BuildOutcome(false);
        return;
    }
    // Stop and keep, or the search ran out after fills were kept: the fill
    // is shown until the user accepts or cancels it. A series that ran out
    // shows its last (a best-N run its best) without asking.
    bool show = c == fcAccept || TargetRepeatFill > 0;
    TargetRepeatFill = 0;
    TargetByScore = false;
    if (!Host) {
        BuildOutcome(show);
        return;
    }
    IFillHost* host = Host;
    const auto ask = [host](const QString& text, int buttons) {
        int answer = 0;
        Synchronize([host, &answer, text, buttons] { answer = host->FillMessage(text, buttons, 1); });
        return answer == 1;
    };
    if (!show && firstComplete)
        show = ask(QStringLiteral("No se encontraron más rellenos. ¿Mostrar el último encontrado?"), 1);
    if (!show && !firstComplete)
        show = ask(QStringLiteral("No se encontró relleno completo. ¿Mostrar mejor esfuerzo?"), 2);
    if (!show) {
        BuildOutcome(false);
        return;
    }
    MaxFillNum = stored;
    const uint64_t token = Pause.BeginPause();
    int ix;
    {
        std::lock_guard<std::mutex> lock(FillsMutex);
        ix = std::clamp(FillShowingNum.load(), 1, stored);
        FillShowingNum = ix;
        StatusText = PreviousFills[size_t(ix - 1)].StatusText;
    }
    const auto letters = FillLetters(ix);
    const QString st = GetPanelStatusText();
    Synchronize([host, letters, st] {
        host->ShowFillLetters(letters);
        host->ShowFillFound(st);
    });
    Pause.WaitResume(token);
    c = WantingQuit.load();
    while (c != fcNone && c != fcAccept && !StopCommand(c)) {
        // Only accept or cancel end the last fill shown.
        const uint64_t t2 = Pause.BeginPause();
        const QString st2 = GetPanelStatusText();
        Synchronize([host, st2] { host->ShowFillFound(st2); });
        Pause.WaitResume(t2);
        c = WantingQuit.load();
    }
    BuildOutcome(c == fcNone || c == fcAccept);
}

// ---- candidate order, lookahead and pangram fills --------------------------

void TAutoFill::BuildLookahead(const TFillThreadData& d, int si, TLookahead& la) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    // Optimising by score weighs every crossing word; otherwise only theme
    // words (scored above 100) add to the totals.
    const int minScore = m_opts.Optimise == OpScore ? s.MinWordSlotScore : 101;
    la.Pos.clear();
    la.Cross.clear();
    la.Rows.clear();
    for (int p = 0; p < s.SlotLen; ++p) {
        const TSlotCross& c = s.OrigIntersects[size_t(p)];
        if (c.Slot < 0 || d.Slots[size_t(c.Slot)].Filled)
            continue;
        const TWordSlot& cross = d.Slots[size_t(c.Slot)];
        la.Pos.push_back(p);
        la.Cross.push_back(c.Slot);
        la.Rows.emplace_back();
        TallyCrossing(*cross.Finder, cross.Words, c.Pos, minScore, la.Rows.back());
    }
}

int TAutoFill::LookaheadBlocked(const TLookahead& la, const TAutoWordList& list, uint32_t rec) const
{
    const uint8_t* r = list.Rec(int(rec));
    for (size_t i = 0; i < la.Rows.size(); ++i) {
        if (la.Rows[i][r[la.Pos[i]] & 127].Count == 0)
            return la.Cross[i];
    }
    return -1;
}

int64_t TAutoFill::LookaheadFactor(int level, uint32_t rec) const
{
    // 96..105, drawn from the fill's seed, the depth and the word, so that
    // every thread draws its own without sharing a generator and equal
    // seeds give equal orders.
    uint32_t h = Seed ^ (rec * 2654435761u) ^ (uint32_t(level + 1) * 40503u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return 105 - int64_t(h % 10u);
}

void TAutoFill::OrderCandidates(TFillThreadData& d, int si, int level, std::vector<uint32_t>& cands,
                                const TLookahead* la)
{
    if (m_opts.Pangram)
        UpdatePangramTallies(d);
    const TAutoWordList& list = *d.Slots[size_t(si)].Finder;
    if (HasFoundBuf) {
        OrderFoundBuffer(d, si, cands);
    } else if (m_opts.Optimise != OpNone && !la) {
        ChooseCandidates(d, si, cands);
    } else if (m_opts.Optimise != OpNone) {
        std::stable_sort(cands.begin(), cands.end(),
                         [&](uint32_t a, uint32_t b) { return list.Score(int(a)) > list.Score(int(b)); });
    }
    if (!la || cands.size() < 2)
        return;
    // Within each run of one word score, the candidates that leave their
    // crossings the most room go first.
    std::vector<uint8_t> letters(la->Pos.size());
    std::vector<std::pair<int64_t, uint32_t>> run;
    for (size_t b = 0; b < cands.size();) {
        const uint8_t score = list.Score(int(cands[b]));
        size_t e = b;
        run.clear();
        for (; e < cands.size() && list.Score(int(cands[e])) == score; ++e) {
            const uint8_t* r = list.Rec(int(cands[e]));
            for (size_t i = 0; i < la->Pos.size(); ++i)
                letters[i] = r[la->Pos[i]];
            const int64_t v = r[list.WordLen - 1] == 0 ? 0
                                                       : LookaheadScore(la->Rows, letters.data(), m_opts.Optimise,
                                                                        LookaheadFactor(level, cands[e]), 0, nullptr);
            run.push_back({v, cands[e]});
        }
        std::stable_sort(run.begin(), run.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (size_t k = 0; k < run.size(); ++k)
            cands[b + k] = run[k].second;
        b = e;
    }
}

std::vector<std::array<int, 128>> TAutoFill::CompletionTable(const TFillThreadData& d, int si) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    std::vector<std::array<int, 128>> table;
    for (int p = 0; p < s.SlotLen; ++p) {
        const TSlotCross& c = s.OrigIntersects[size_t(p)];
        if (c.Slot < 0)
            continue;
        const TWordSlot& cross = d.Slots[size_t(c.Slot)];
        if (cross.Filled || cross.Words.NumFound <= 1)
            continue;
        int open = 0;
        for (int q = 0; q < cross.SlotLen; ++q)
            open += cross.OrigIntersects[size_t(q)].Slot >= 0
                && d.CurrentGrid[size_t(cross.Cells[size_t(q)])] == kOpenCode;
        if (open != 1)
            continue;
        if (table.empty())
            table.assign(size_t(s.SlotLen), std::array<int, 128>{});
        std::array<int, 128>& row = table[size_t(p)];
        for (int i = 0; i < cross.Words.NumFound; ++i) {
            const int r = int(cross.Words.WordPs[size_t(i)]);
            const uint8_t x = cross.Finder->Rec(r)[c.Pos] & 127;
            row[x] = std::max<int>(row[x], cross.Finder->Score(r));
        }
    }
    return table;
}

std::vector<int64_t> TAutoFill::CandidateValues(const TFillThreadData& d, int si,
                                                const std::vector<uint32_t>& cands) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    const TAutoWordList& list = *s.Finder;
    const std::vector<std::array<int, 128>> table = CompletionTable(d, si);
    std::vector<int64_t> value(cands.size());
    for (size_t k = 0; k < cands.size(); ++k) {
        const uint8_t* r = list.Rec(int(cands[k]));
        int64_t v = r[list.WordLen];
        if (!table.empty()) {
            for (int p = 0; p < s.SlotLen; ++p)
                v += table[size_t(p)][r[p] & 127];
        }
        value[k] = v;
    }
    return value;
}

std::vector<uint32_t> SelectionOrder(const std::vector<int64_t>& value)
{
    // The values stay fixed, so the whole order is worked out at once: a
    // group of equal values is taken in the order its members stand when
    // the group comes up (no swap moves a member of the group being taken:
    // one at the front would be the first of equals), and each swap moves
    // the front item to where the one taken stood.
    const size_t n = value.size();
    std::vector<uint32_t> at(n), where(n), byValue(n);
    std::iota(at.begin(), at.end(), 0u);
    std::iota(where.begin(), where.end(), 0u);
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::stable_sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) { return value[a] > value[b]; });
    size_t front = 0;
    std::vector<uint32_t> group;
    for (size_t g = 0; g < n;) {
        size_t e = g;
        while (e < n && value[byValue[e]] == value[byValue[g]])
            ++e;
        group.assign(byValue.begin() + ptrdiff_t(g), byValue.begin() + ptrdiff_t(e));
        std::sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) { return where[a] < where[b]; });
        for (uint32_t m : group) {
            const uint32_t q = where[m];
            const uint32_t moved = at[front];
            at[q] = moved;
            where[moved] = q;
            at[front] = m;
            where[m] = uint32_t(front);
            ++front;
        }
        g = e;
    }
    return at;
}

void TAutoFill::ChooseCandidates(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const
{
    if (cands.size() < 2)
        return;
    const std::vector<uint32_t> order = SelectionOrder(CandidateValues(d, si, cands));
    std::vector<uint32_t> out(cands.size());
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = cands[order[k]];
    cands.swap(out);
}

void TAutoFill::OrderFoundBuffer(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const
{
    // Crossings with one open square left (the shared one) and a choice of
    // words: each letter there is worth the best crossing word it allows.
    std::vector<int64_t> value = CandidateValues(d, si, cands);
    int64_t high = 0;
    for (int64_t v : value)
        high = std::max(high, v);
    if (high > 255) {
        for (int64_t& v : value)
            v = v * 255 / high;
    }
    std::vector<size_t> idx(cands.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return value[a] > value[b]; });
    std::vector<uint32_t> out(cands.size());
    for (size_t k = 0; k < idx.size(); ++k)
        out[k] = cands[idx[k]];
    cands.swap(out);
}

int64_t TAutoFill::ThemeBias(const TWordSlot& s) const
{
    int m = 0;
    for (int i = 0; i < s.Words.NumFound; ++i)
        m = std::max<int>(m, s.Finder->Score(int(s.Words.WordPs[size_t(i)])));
    const int64_t t = m <= 100 ? m : m + 899;
    return t > 1000 ? t - 100000 : t;
}

bool TAutoFill::PangramSetUp(const QString& gridLetters)
{
    std::array<int64_t, 128> tally{};
    for (const auto& l : Wds) {
        if (l)
            l->TallyLetters(tally);
    }
    m_startUsedLets.fill(false);
    for (int c = 0; c < m_grid.W * m_grid.H; ++c) {
        const uint8_t code = FData->CurrentGrid[size_t(c)];
        if (code > 0 && code < kOpenCode)
            m_startUsedLets[code] = true;
    }
    QString kept, missing;
    for (QChar ch : m_grid.Alphabet) {
        if (ch.isSpace() || kept.contains(ch) || missing.contains(ch))
            continue;
        const uint8_t code = Alph.Code(ch.unicode());
        const bool inLists = code > 0 && code < kOpenCode && tally[code] > 0;
        if (inLists || gridLetters.contains(ch))
            kept += ch;
        else
            missing += ch;
    }
    if (!missing.isEmpty() && Host && !m_opts.Silent) {
        IFillHost* host = Host;
        const QString msg = QStringLiteral("La lista de palabras no contiene todas las letras necesarias\npara un "
                                           "relleno pangramático, faltan estas letras: %1.\n\n¿Continuar usando el "
                                           "alfabeto reducido %2?")
                                .arg(missing, kept);
        int answer = 0;
        Synchronize([host, msg, &answer] { answer = host->FillMessage(msg, 1, 4); });
        if (answer != 1) {
            NothingToDo = TFail::FPanWordListNoLetter;
            return false;
        }
    }
    PanAlphabet = kept;
    m_panCodes.Clear();
    int64_t sum = 0;
    for (QChar ch : kept) {
        const uint8_t code = Alph.Code(ch.unicode());
        if (code > 0 && code < kOpenCode) {
            m_panCodes.Add(code);
            sum += tally[code];
        }
    }
    // Rare letters weigh most: a word that brings one in goes first.
    m_panWeights.fill(0);
    for (int c = 1; c < 128; ++c) {
        if (!m_panCodes.Has(c) || sum == 0)
            continue;
        const int64_t a = tally[size_t(c)] * 300 / sum;
        m_panWeights[size_t(c)] = tally[size_t(c)] > 0 && a <= 1 ? 2 : (a >= 2 && a <= 17 ? 1 : 0);
    }
    for (const auto& l : Wds) {
        if (!l)
            continue;
        if (m_opts.Optimise == OpNone)
            l->ClearTallyScores();
        l->RestrictToLetters(m_panCodes);
        l->SetTallyScores(m_panWeights);
        l->PanAlph = true;
    }
    m_curTally = m_panWeights;
    return true;
}

void TAutoFill::UpdatePangramTallies(const TFillThreadData& d)
{
    std::array<bool, 128> used = m_startUsedLets;
    for (int c : FillCells) {
        const uint8_t code = d.CurrentGrid[size_t(c)];
        if (code > 0 && code < kOpenCode)
            used[code] = true;
    }
    std::array<int32_t, 128> now{};
    for (size_t c = 0; c < now.size(); ++c)
        now[c] = used[c] ? 0 : m_panWeights[c];
    if (now == m_curTally)
        return;
    for (const auto& l : Wds) {
        if (l && l->PanAlph)
            l->SetTallyScores(now);
    }
    m_curTally = now;
}

bool TAutoFill::PangramComplete(const TFillThreadData& d) const
{
    TLetterSet present;
    for (uint8_t code : d.CurrentGrid) {
        if (code > 0 && code < kOpenCode)
            present.Add(code);
    }
    return m_panCodes.SubsetOf(present);
}

} // namespace qlx
