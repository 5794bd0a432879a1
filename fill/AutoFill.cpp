// The engine's start and its search: the word sources, the start-up that
// turns the grid into slots and candidate lists and proves what it can
// before searching, and the depth-first search itself. The parallel
// workers, the store of fills, the slot and candidate order, pangram fills
// and the grid definition have files of their own (fill/AutoFill*.cpp,
// fill/FillGridDef.cpp).

#include "fill/AutoFill.h"
#include "platform/CrashReport.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/OSProcs.h"
#include "fill/AutoFillInternal.h"
#include "fill/FillTasks.h"
#include "fill/LetterMatcher.h"
#include "fill/SlotCandidates.h"
#include "platform/Synchronize.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/RegEx.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace qlx {

using namespace autofill_internal;

namespace {

const QString kCaption = QStringLiteral("AutoRellenado");

} // namespace

// ---- distinct words --------------------------------------------------------

TRepeatConflict FindRepeatConflict(const std::vector<std::vector<uint32_t>>& cands)
{
    const size_t n = cands.size();
    // The slots holding each word, and how many of them are still in play.
    std::unordered_map<uint32_t, std::vector<size_t>> holders;
    for (size_t k = 0; k < n; ++k) {
        for (const uint32_t w : cands[k])
            holders[w].push_back(k);
    }
    std::unordered_map<uint32_t, size_t> left;
    for (const auto& [w, h] : holders)
        left[w] = h.size();
    // A slot with a word no other slot in play can take never stands in
    // another's way: it goes, and its words may leave others alone in turn.
    std::vector<char> in(n, 1);
    std::vector<size_t> todo(n);
    std::iota(todo.begin(), todo.end(), size_t(0));
    while (!todo.empty()) {
        const size_t k = todo.back();
        todo.pop_back();
        if (!in[k] || std::none_of(cands[k].begin(), cands[k].end(), [&](uint32_t w) { return left[w] == 1; }))
            continue;
        in[k] = 0;
        for (const uint32_t w : cands[k]) {
            if (--left[w] == 1) {
                for (const size_t j : holders[w]) {
                    if (in[j])
                        todo.push_back(j);
                }
            }
        }
    }
    // The groups: slots joined by the words they share, each in slot order.
    std::vector<size_t> root(n);
    std::iota(root.begin(), root.end(), size_t(0));
    const std::function<size_t(size_t)> find = [&](size_t k) {
        return root[k] == k ? k : root[k] = find(root[k]);
    };
    for (const auto& [w, h] : holders) {
        size_t first = n;
        for (const size_t k : h) {
            if (!in[k])
                continue;
            if (first == n)
                first = k;
            else
                root[find(k)] = find(first);
        }
    }
    std::vector<std::vector<size_t>> groups;
    std::vector<int> groupOf(n, -1);
    for (size_t k = 0; k < n; ++k) {
        if (!in[k])
            continue;
        int& g = groupOf[find(k)];
        if (g < 0) {
            g = int(groups.size());
            groups.emplace_back();
        }
        groups[size_t(g)].push_back(k);
    }
    for (const std::vector<size_t>& group : groups) {
        if (group.size() < 2)
            continue;
        // The most slots served by different words at once, grown one
        // slot at a time along paths that hand words on between slots.
        std::unordered_map<uint32_t, size_t> takenBy;
        std::unordered_map<size_t, uint32_t> takes;
        std::unordered_map<uint32_t, bool> seen;
        const std::function<bool(size_t)> serve = [&](size_t k) {
            for (const uint32_t w : cands[k]) {
                if (seen[w])
                    continue;
                seen[w] = true;
                const auto t = takenBy.find(w);
                if (t == takenBy.end() || serve(t->second)) {
                    takenBy[w] = k;
                    takes[k] = w;
                    return true;
                }
            }
            return false;
        };
        std::vector<size_t> unserved;
        for (const size_t k : group) {
            seen.clear();
            if (!serve(k))
                unserved.push_back(k);
        }
        if (unserved.empty())
            continue;
        TRepeatConflict out;
        out.Group = group;
        // One slot short: the slots that could be the one left without a
        // word are those the unserved slot reaches by handing words on.
        std::vector<char> spare(n, 0);
        if (unserved.size() == 1) {
            std::vector<size_t> walk = unserved;
            spare[unserved.front()] = 1;
            while (!walk.empty()) {
                const size_t k = walk.back();
                walk.pop_back();
                for (const uint32_t w : cands[k]) {
                    const auto t = takenBy.find(w);
                    if (t != takenBy.end() && !spare[t->second]) {
                        spare[t->second] = 1;
                        walk.push_back(t->second);
                    }
                }
            }
        }
        for (const size_t k : group) {
            const bool sharesSingle = cands[k].size() == 1 && std::any_of(group.begin(), group.end(), [&](size_t j) {
                                          return j != k && cands[j].size() == 1 && cands[j][0] == cands[k][0];
                                      });
            if (sharesSingle || spare[k]) {
                out.Named = int(k);
                break;
            }
        }
        return out;
    }
    return {};
}

// ---- word sources ----------------------------------------------------------

TFillWordsFn ListFillWords(const TWordListList& lists, int minScore, TWordList* themeList)
{
    return [lists, minScore, themeList](int len, TRandom& rng) {
        TWordListList l = lists;
        // Each list is held only while a length's records are read from it,
        // so that a start asking for its lengths on several threads decodes
        // and sorts them side by side.
        if (!themeList)
            return std::move(TWideAutoWordList::CreateFromFillOptions(len, &l, nullptr, minScore, false, false, nullptr,
                                                                      nullptr, nullptr, 0, nullptr, &rng)
                                 ->SList);
        // A theme shuffles each length's words of one score: with a
        // generator of its own, seeded from the engine's (read, never drawn
        // from) and the length, a length comes out the same whichever thread
        // asks for it first, and a fill from a fixed seed repeats. Later
        // shuffles draw from the caller's generator, as the lists without a
        // theme do.
        TRandom own(rng.Seed() ^ (0x9E3779B9u * uint32_t(len + 1)));
        auto w = TWideAutoWordList::CreateWithTheme(len, &l, themeList, nullptr, nullptr, nullptr, minScore, false,
                                                    nullptr, nullptr, 0, nullptr, &own);
        w->SList->Rng = &rng;
        return std::move(w->SList);
    };
}

TFillWordsFn LinesFillWords(const QStringList& lines, int minScore)
{
    // The lines are sorted into lengths once, by their index and where
    // their word lies: the words themselves are made for the lengths asked
    // for.
    struct Entry {
        qsizetype Line;
        int32_t From; // the word: the line's text from From, Size long
        int32_t Size;
        uint8_t Score;
        bool Plain; // letters a..z and A..Z only: the key is the word upper-cased
    };
    // The sort goes by blocks of lines: the calls that come while it is
    // under way each sort the blocks not yet taken, then wait for the
    // others, so that a start asking for its lengths on several threads
    // shares the sort among them. A length's entries are those of its
    // blocks in block order: the lines' order, whoever sorted them.
    constexpr qsizetype kBlockLines = 4096;
    struct Block {
        std::vector<Entry> Entries; // by length, in line order within a length
        std::array<uint32_t, kMaxFillWordLen + 2> Start{}; // a length's first entry
    };
    struct Sorting {
        std::vector<Block> Blocks;
        std::atomic<size_t> Next{0};
        std::mutex Mutex;
        std::condition_variable AllDone;
        size_t Done = 0; // guarded by Mutex, as is Failed
        std::exception_ptr Failed;
    };
    auto sorting = std::make_shared<Sorting>();
    sorting->Blocks.resize(size_t((lines.size() + kBlockLines - 1) / kBlockLines));
    // The key of a word, its letters upper-cased, into key; answers its
    // length. A large list is read without a string made per line.
    auto keyOf = [](QStringView word, bool plain, std::u16string& key) {
        key.clear();
        if (plain) {
            for (QChar c : word)
                key.push_back(c >= u'a' ? char16_t(c.unicode() - (u'a' - u'A')) : c.unicode());
            return int(key.size());
        }
        for (QChar c : word) {
            if (c.isLetter())
                key.push_back(c.toUpper().unicode());
        }
        return int(key.size());
    };
    auto sortBlock = [lines, minScore, keyOf](size_t block, Block& out) {
        std::u16string key;
        const qsizetype begin = qsizetype(block) * kBlockLines;
        const qsizetype end = std::min(lines.size(), begin + kBlockLines);
        // The block's entries and their lengths as they come, then placed
        // by length into room made to measure.
        std::vector<Entry> found;
        std::vector<uint8_t> lengths;
        found.reserve(size_t(end - begin));
        lengths.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const QString& line = lines[i];
            // One pass finds the ";score" and whether the text before it
            // is plain letters (most lines are a few of them).
            const char16_t* p = reinterpret_cast<const char16_t*>(line.utf16());
            const qsizetype n = line.size();
            qsizetype semi = -1;
            bool plain = true;
            for (qsizetype k = 0; k < n; ++k) {
                const char16_t c = p[k];
                if (c == u';') {
                    semi = k;
                    break;
                }
                plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
            }
            const int score = semi < 0 ? 50 : QStringView(line).mid(semi + 1).toInt();
            if (score < minScore)
                continue;
            QStringView word = semi < 0 ? QStringView(line) : QStringView(line).left(semi);
            if (!plain) {
                // Spaces around the word do not count; inside, only its
                // letters do.
                word = word.trimmed();
                plain = std::all_of(word.begin(), word.end(),
                                    [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
            }
            const int letters = plain ? int(word.size()) : keyOf(word, false, key);
            if (letters >= 1 && letters <= kMaxFillWordLen) {
                found.push_back({i, int32_t(word.data() - line.data()), int32_t(word.size()),
                                 uint8_t(std::clamp(score, 0, 201)), plain});
                lengths.push_back(uint8_t(letters));
            }
        }
        std::array<uint32_t, kMaxFillWordLen + 2> next{};
        for (uint8_t len : lengths)
            ++next[size_t(len) + 1];
        for (size_t len = 1; len < next.size(); ++len)
            next[len] += next[len - 1];
        out.Start = next;
        out.Entries.resize(found.size());
        for (size_t k = 0; k < found.size(); ++k)
            out.Entries[next[lengths[k]]++] = found[k];
    };
    // Sorts the blocks not yet taken and waits for the rest.
    auto sortAll = [sorting, sortBlock] {
        Sorting& st = *sorting;
        const size_t blocks = st.Blocks.size();
        for (size_t b = st.Next.fetch_add(1); b < blocks; b = st.Next.fetch_add(1)) {
            std::exception_ptr failed;
            try {
                sortBlock(b, st.Blocks[b]);
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(st.Mutex);
            if (failed && !st.Failed)
                st.Failed = failed;
            if (++st.Done == blocks)
                st.AllDone.notify_all();
        }
        std::unique_lock<std::mutex> lock(st.Mutex);
        st.AllDone.wait(lock, [&] { return st.Done == blocks; });
        if (st.Failed)
            std::rethrow_exception(st.Failed);
    };
    return [lines, sorting, sortAll, keyOf](int len, TRandom& rng) {
        sortAll();
        const bool known = len >= 1 && len <= kMaxFillWordLen;
        size_t count = 0;
        for (const Block& block : sorting->Blocks)
            count += known ? block.Start[size_t(len) + 1] - block.Start[size_t(len)] : 0;
        // Room for every word of the length at once: growing a large list
        // step by step would copy it many times over.
        auto out = std::make_unique<TWideStrListLen>(int(count), 500, len, false);
        out->Rng = &rng;
        std::u16string key;
        for (const Block& block : sorting->Blocks) {
            if (!known)
                break;
            for (uint32_t k = block.Start[size_t(len)]; k < block.Start[size_t(len) + 1]; ++k) {
                const Entry& e = block.Entries[k];
                const QStringView word = QStringView(lines[e.Line]).mid(e.From, e.Size);
                if (keyOf(word, e.Plain, key) == len)
                    out->Add(key.c_str(), word, e.Score);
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
    // The data's dead ends count against m_memory, which goes first.
    if (FData)
        FData->DeadEnds.SetMemory(nullptr);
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
    // The window's copies share no buffer with the engine's strings: a
    // shared buffer is freed by whichever thread lets go of it last, inside
    // the toolkit, where the thread checker cannot see the hand-over.
    const auto own = [](const QString& s) {
        return QString(s.constData(), s.size());
    };
    Synchronize([host, status = own(status), msg = own(msg)] {
        host->FillStartDone();
        host->FillStatus(status);
        if (!msg.isEmpty())
            host->FillMessage(msg, 0, 3);
    });
    // The hint waits for the user; the search does not wait for it.
    if (NothingToDo == TFail::FOK && StartError.isEmpty() && WantingQuit == fcNone && !m_opts.Silent)
        Queue([host] { host->FillSearchStarts(); });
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
    FData->SetUpItems(cells);
    FillCells.clear();
    for (int c = 0; c < cells; ++c) {
        if (!byCell[size_t(c)].empty() && TFillGridDef::IsOpenText(m_grid.Text[size_t(c)])
            && std::any_of(byCell[size_t(c)].begin(), byCell[size_t(c)].end(),
                           [&](auto sp) { return fillIndex[size_t(sp.first)] >= 0; }))
            FillCells.push_back(c);
    }

    // The start's pieces spread over the processors the fill may use that
    // are idle now; each piece is the same whichever thread does it.
    const TStartThreads threads{size_t(m_opts.StartThreads > 0 ? m_opts.StartThreads : IdleStartThreads(WorkerCount())),
                                m_opts.StartThreads > 0};

    // Candidate lists of the lengths in use, then the alphabet.
    if (!CollectRebusKeys())
        return;
    std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1> wide;
    std::array<bool, kMaxFillWordLen + 1> needed{};
    for (const TWordSlot& s : FData->Slots)
        needed[size_t(s.SlotLen)] = true;
    if (!BuildSubstitutedLists(needed, threads, wide))
        return;
    TKeyCharCounter counter;
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!wide[size_t(len)])
            continue;
        const TWideStrListLen& w = *wide[size_t(len)];
        for (int i = 0; i < w.FCount; ++i) {
            const char16_t* k = w.Item(i).Comp;
            for (int p = 0; p < w.Len; ++p)
                counter.Add(k[p]);
        }
    }
    QString gridLetters;
    for (int c = 0; c < cells; ++c) {
        if (m_grid.IsLetter[size_t(c)] && !TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]))
            gridLetters += QChar(SquareChar(m_grid.Text[size_t(c)]));
    }
    Alph.Build(counter.Tally(), gridLetters, m_opts.Pangram, m_grid.Alphabet, int(RebusEquivWords.size()));
    if (!Alph.LeftOut.isEmpty() && Host && !m_opts.Silent) {
        // Multi-letter texts show as themselves, not as their codes.
        const QString alphabet = MapRebusText(Alph.AlpS.left(Alph.NumCodes));
        const QString msg = QStringLiteral("La lista de palabras contiene más de %1 letras. El relleno usará las "
                                           "letras\n%2\ny ignorará\n%3.")
                                .arg(kMaxLetterCodes)
                                .arg(alphabet, Alph.LeftOut);
        // A one-time hint with its help topic: a setter whose lists always
        // hold more letters than a fill can use may switch it off.
        Synchronize([msg] { ShowHintDlg(QStringLiteral("Rellenar"), msg, 2, QString(), HINT_OK, 5000); });
    }
    std::vector<int> lens;
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (!wide[size_t(len)])
            continue;
        Wds[size_t(len)] = std::make_unique<TAutoWordList>();
        lens.push_back(len);
    }
    // The longest lists first, so that no thread ends with a long one alone.
    std::stable_sort(lens.begin(), lens.end(),
                     [&](int a, int b) { return wide[size_t(a)]->FCount > wide[size_t(b)]->FCount; });
    size_t letters = 0;
    for (int len : lens)
        letters += size_t(wide[size_t(len)]->FCount) * size_t(len);
    RunTasks(lens.size(), threads.For(double(letters) * TStartCost::CodeLetter),
             [&](size_t k) { Wds[size_t(lens[k])]->BuildCodes(*wide[size_t(lens[k])], Alph); });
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

    // First candidates of every slot: one scan for the slots of one length
    // and one pattern of fixed letters.
    TCandidateSets sets;
    std::vector<int> setOf(FData->Slots.size(), -1);
    for (TWordSlot& s : FData->Slots) {
        s.Finder = Wds[size_t(s.SlotLen)].get();
        s.Expl.Resize(FData->NumItems);
        TLetPattern pat{};
        for (int p = 0; p < s.SlotLen; ++p) {
            const uint8_t code = FData->CurrentGrid[size_t(s.Cells[size_t(p)])];
            pat[size_t(p)] = code == kOpenCode ? TLetterSet::Codes(Alph.NumCodes) : TLetterSet::Single(code);
        }
        setOf[size_t(&s - FData->Slots.data())] = sets.Match(*s.Finder, pat);
    }
    sets.Scan(threads);
    // Each slot's origin in slot order, up to the first slot without a
    // candidate, which ends the start.
    std::vector<int> origins;
    int failed = -1;
    for (size_t i = 0; i < FData->Slots.size() && failed < 0; ++i) {
        const int count = FData->Slots[i].Finder->Count;
        origins.push_back(count > 0 ? int(m_rng.Below(uint32_t(count))) : 0);
        if (sets.Set(setOf[i]).NumFound == 0)
            failed = int(i);
    }
    size_t placed = 0;
    for (size_t i = 0; i < origins.size(); ++i)
        placed += size_t(sets.Set(setOf[i]).NumFound);
    RunTasks(origins.size(), threads.For(double(placed) * TStartCost::StartRecord), [&](size_t i) {
        TWordSlot& s = FData->Slots[i];
        sets.StartSlot(setOf[i], origins[i], std::max(1, s.Finder->Count), s.Words);
    });
    if (failed >= 0) {
        NothingToDo = TFail::FNoFit;
        EndFillingCell = FData->Slots[size_t(failed)].Cells.front();
        FailedSlot = failed;
        return;
    }
    if (!m_opts.AllFails && (!ConsistencyPass(sets, setOf, threads) || !CheckDistinctWords()))
        return;

    // Depth order: the start slot's section in walk order, the slot of
    // lowest difficulty first (or the cursor's with fill-from-cursor).
    FData->FindOrder.resize(size_t(NumToFill));
    std::iota(FData->FindOrder.begin(), FData->FindOrder.end(), 0);
    if (!m_opts.FillFromCursor)
        ChooseFirstSlot(*FData);
    FData->FailConf.assign(size_t(NumToFill) + 1, TItemSet{});
    for (TItemSet& d : FData->FailConf)
        d.Resize(FData->NumItems);
    // The lists' bits per position and letter, a list a piece (the largest
    // first), before the slots take their candidates' bits from them.
    std::vector<TAutoWordList*> lists;
    size_t listLetters = 0;
    for (const std::unique_ptr<TAutoWordList>& l : Wds) {
        if (l) {
            lists.push_back(l.get());
            listLetters += size_t(l->Count) * size_t(l->WordLen);
        }
    }
    std::stable_sort(lists.begin(), lists.end(), [](const TAutoWordList* a, const TAutoWordList* b) {
        return int64_t(a->Count) * a->WordLen > int64_t(b->Count) * b->WordLen;
    });
    RunTasks(lists.size(), threads.For(double(listLetters) * TStartCost::PosBitLetter),
             [&](size_t k) { lists[k]->BuildPosBits(); });
    FData->InitCandidateBits();
    FData->FullPropagation = m_opts.FullPropagation;
}

bool TAutoFill::ConsistencyPass(TCandidateSets& sets, std::vector<int>& setOf, const TStartThreads& threads)
{
    // A sweep narrows the slots of one direction by their crossings, which
    // it leaves alone: where slots of one direction never cross, their
    // narrowings are independent, found together and placed in slot order.
    const std::vector<TWordSlot>& all = FData->Slots;
    const bool together = std::all_of(all.begin(), all.end(), [&](const TWordSlot& s) {
        return std::all_of(s.OrigIntersects.begin(), s.OrigIntersects.end(),
                           [&](const TSlotCross& c) { return c.Slot < 0 || all[size_t(c.Slot)].Horiz != s.Horiz; });
    });
    std::vector<int> batch, to;
    // Narrows the slots of the batch; false when one runs out.
    const auto narrowBatch = [&] {
        sets.Scan(threads);
        // Up to the first slot left without a candidate, which ends the start.
        size_t end = 0;
        bool failed = false;
        while (end < batch.size() && !failed)
            failed = sets.Set(to[end++]).NumFound == 0;
        size_t placed = 0;
        for (size_t k = 0; k < end; ++k)
            placed += size_t(sets.Set(to[k]).NumFound);
        RunTasks(end, threads.For(double(placed) * TStartCost::PlaceRecord),
                 [&](size_t k) { sets.Place(to[k], FData->Slots[size_t(batch[k])].Words); });
        for (size_t k = 0; k < end; ++k)
            setOf[size_t(batch[k])] = to[k];
        if (!failed)
            return true;
        const int si = batch[end - 1];
        EndFillingCell = FData->Slots[size_t(si)].Cells.front();
        NothingToDo = TFail::FNoFit;
        FailedSlot = si;
        FailedOnCrossings = true;
        return false;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (int dir = 0; dir < 2; ++dir) {
            batch.clear();
            to.clear();
            for (int si = 0; si < NumToFill; ++si) {
                if (FData->Slots[size_t(si)].Horiz != (dir == 1))
                    continue;
                TLetPattern pat;
                if (!FData->CrossedPattern(si, pat))
                    continue;
                // Slots narrowed alike from one set share the narrowed set.
                batch.push_back(si);
                to.push_back(sets.Filter(setOf[size_t(si)], pat));
                changed = true;
                if (!together) {
                    if (!narrowBatch())
                        return false;
                    batch.clear();
                    to.clear();
                }
            }
            if (!batch.empty() && !narrowBatch())
                return false;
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
        // Slots whose few candidates must all differ: only a slot whose
        // candidates are all known proves anything, and only the words not in
        // the grid already can be placed.
        std::vector<int> group;
        std::vector<std::vector<uint32_t>> cands;
        for (int i : lenSlots) {
            const TWordArray& w = FData->Slots[size_t(i)].Words;
            if (w.MightHaveMore || w.NumFound > int(lenSlots.size()))
                continue;
            group.push_back(i);
            std::vector<uint32_t>& c = cands.emplace_back();
            for (int k = 0; k < w.NumFound; ++k) {
                if (l.LastCode(int32_t(w.WordPs[size_t(k)])) != 0)
                    c.push_back(w.WordPs[size_t(k)]);
            }
        }
        if (group.size() < 2)
            continue;
        const TRepeatConflict conflict = FindRepeatConflict(cands);
        if (conflict.Group.empty())
            continue;
        if (conflict.Named >= 0) {
            const size_t named = size_t(conflict.Named);
            EndFillingCell = FData->Slots[size_t(group[named])].Cells.front();
            const QString word = GetFormattedWord(len, int32_t(cands[named].front()));
            FailRepeatMsg = QStringLiteral("No es posible rellenar sin usar \"%1\" más de una vez. Si desea "
                                           "repetir una palabra, introdúzcala manualmente antes de rellenar "
                                           "alrededor.")
                                .arg(word);
        } else {
            EndFillingCell = FData->Slots[size_t(group[conflict.Group.front()])].Cells.front();
            FailRepeatMsg
                = QStringLiteral("No es posible rellenar sin repetir al menos una palabra de longitud %1").arg(len);
        }
        NothingToDo = TFail::FNoFitWithoutRepeats;
        return false;
    }
    return true;
}

void TAutoFill::Execute()
{
    std::exception_ptr failure;
    try {
        SetProgressCode(105);
        StartFilling();
        SetProgressCode(109);
        ShowStartStatus();
        if (NothingToDo == TFail::FOK && WantingQuit == fcNone) {
            SetProgressCode(120);
            Suc = RunSearch();
            SetProgressCode(104);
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
        SetProgressCode(300);
        Synchronize([host, outcome, refill, again] {
            host->FinishFilling(outcome);
            if (refill || again)
                host->PostRefill(refill);
        });
        SetProgressCode(301);
    }
    // The window has the outcome: the memory only the search needed goes
    // back to the system now rather than before it.
    if (m_returnMemory.Wanted)
        ReturnFreedMemory();
    if (failure)
        std::rethrow_exception(failure);
}

// ---- search ---------------------------------------------------------------

int TAutoFill::DepthHolding(const TFillThreadData& data, const TAutoWordList* list, int32_t rec, int below) const
{
    for (int d = 0; d < below; ++d) {
        const TWordSlot& s = data.Slots[size_t(data.FindOrder[size_t(d)])];
        if (s.Finder == list && s.WordP == rec)
            return d;
    }
    return -1;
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
        // no fill still ends. The failures of the run just ended weigh in
        // full and older ones half as much at each restart: a region that
        // kept failing early, then was got past, no longer holds the order
        // against the slots where the search fails now.
        d.Restarting = false;
        ++d.Restarts;
        for (TWordSlot& s : d.Slots) {
            const uint32_t run = s.Fails >= s.FailsWeighed ? s.Fails - s.FailsWeighed : s.Fails;
            s.OrderWeight = s.OrderWeight / 2 + run;
            s.FailsWeighed = s.Fails;
        }
        budget = std::min<int64_t>(budget * 2, int64_t(1) << 40);
        d.RestartAt = d.Nodes + budget;
        ChooseFirstSlot(d);
    }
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
    // At most one drawing waits for the main thread: a newer one replaces
    // its letters instead of queueing behind it, so a window slower to paint
    // than the search is to move never falls behind (nor gathers copies of
    // the grid) and stays free for the user's keys.
    auto letters = CurrentLetters();
    const TFillThreadData& data = *ActiveData();
    std::vector<uint8_t> chars;
    chars.reserve(FillCells.size());
    for (int c : FillCells)
        chars.push_back(data.CurrentGrid[size_t(c)]);
    std::vector<int32_t> words;
    words.reserve(data.Slots.size());
    for (const TWordSlot& s : data.Slots)
        words.push_back(s.WordP);
    IFillHost* host = Host;
    // A long search shows that it works: the words tried so far, carried
    // by the same waiting drawing.
    QString status;
    if (!force && now - m_lastStatus >= 500) {
        m_lastStatus = now;
        status = QStringLiteral("%1 (%2 palabras probadas)").arg(GetPanelStatusText()).arg(ActiveData()->Nodes);
    }
    const std::shared_ptr<TPendingDraw> pending = m_pendingDraw;
    {
        std::lock_guard<std::mutex> lock(pending->M);
        if (pending->Frozen)
            return;
        pending->Letters = std::move(letters);
        pending->Chars = std::move(chars);
        pending->Words = std::move(words);
        if (!status.isEmpty())
            pending->Status = std::move(status);
        if (pending->Queued)
            return;
        pending->Queued = true;
    }
    Queue([host, pending] {
        std::vector<std::pair<int, QString>> cells;
        QString st;
        {
            std::lock_guard<std::mutex> lock(pending->M);
            pending->Queued = false;
            // Stopped: the screen stays as the user saw it when stopping.
            if (pending->Frozen)
                return;
            cells.swap(pending->Letters);
            st.swap(pending->Status);
            pending->ShownChars.swap(pending->Chars);
            pending->ShownWords.swap(pending->Words);
            pending->AnyShown = true;
        }
        host->ShowFillLetters(cells);
        if (!st.isEmpty())
            host->FillStatus(st);
    });
}

bool TAutoFill::Search(TFillThreadData& d, int level)
{
    const int si = d.FindOrder[size_t(level)];
    TWordSlot& slot = d.Slots[size_t(si)];
    TItemSet& conf = d.FailConf[size_t(level)];
    conf = slot.Expl;
    const bool last = level == NumToFill - 1;

    std::vector<uint8_t> saved(static_cast<size_t>(slot.SlotLen));
    for (int p = 0; p < slot.SlotLen; ++p)
        saved[size_t(p)] = d.CurrentGrid[size_t(slot.Cells[size_t(p)])];
    // The candidates as they stand, in the order of the chosen optimisation
    // (by default best score first, the scan order within one score).
    TAutoWordList& list = *slot.Finder;
    // Worker 0 searches as one thread; helpers deal with shared depths.
    const bool parallel = m_parallelFill;
    TParallelFill* const w = parallel && d.ThreadIndex != 0 ? m_workers[size_t(d.ThreadIndex)].get() : nullptr;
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
        slot.EnsureList();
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
    // Another worker ended a shared depth at or above this one, the search
    // unwinds to start again, the helpers end (a fill exists) or they
    // proved that none does.
    auto aborted = [&] {
        if (w)
            return w->AbortTo.load(std::memory_order_relaxed) <= level || m_helpersStop.load(std::memory_order_relaxed)
                || m_epochEnd.load(std::memory_order_relaxed);
        return d.Restarting || (parallel && m_proven.load(std::memory_order_relaxed));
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
    // The items this depth sets: a failure below that holds none of them
    // does not depend on this depth.
    const TItemSet& own = d.Own[size_t(level)];
    TItemSet fail;
    fail.Resize(d.NumItems);
    TFailedLetters failed;
    size_t ci = nextIndex(0);
    for (; ci < cands.size(); ci = nextIndex(ci + 1)) {
        const int32_t rec = int32_t(cands[ci]);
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
        // Once the helpers are due, worker 0 starts them here, with no
        // word at this depth, and later reads the machine's load again to
        // start or rest them (the clock is read every 16 steps).
        if (parallel && !w && (d.Nodes & 15) == 0
            && (m_priorityChanged.load(std::memory_order_relaxed) || TickMs() >= m_helpersDueMs)) {
            m_priorityChanged.store(false, std::memory_order_relaxed);
            if (m_workers.size() > 1)
                RecheckHelpers();
            else
                StartHelpers(d, level);
        }
        // Every worker passes its dead ends on and takes in the others',
        // looking every 64 steps: a combination one of them proved dead
        // need not be searched by another.
        if (parallel && (d.Nodes & 63) == 0 && learn())
            TradeNewDeadEnds(*m_workers[size_t(d.ThreadIndex)], d);
        // An idle helper asks for work: the shallowest depth with untried
        // candidates is shared.
        if (w && m_wantWork.load(std::memory_order_relaxed) && m_wantWork.exchange(false))
            ShareDepth(*w, d, level);
        if (w && d.Nodes >= m_leadNodes.load(std::memory_order_relaxed) && !WaitForLead(*w, d, level))
            break;
        ++d.Nodes;
        if (parallel && !w)
            m_leadNodes.store(d.Nodes, std::memory_order_relaxed);
        // The helpers' steps count against their epoch's budget, 64 at a
        // time.
        if (w && m_helperEpochs && (d.Nodes & 63) == 0 && learn()
            && m_epochNodes.fetch_add(64, std::memory_order_relaxed) + 64
                >= m_epochBudget.load(std::memory_order_relaxed))
            m_epochEnd = true;
        if (list.LastCode(rec) == 0) {
            const int h = DepthHolding(d, &list, rec, level);
            if (h >= 0)
                conf.Add(d.FindOrder[size_t(h)]);
            continue;
        }
        if (!m_markUsed && d.InUse[size_t(slot.SlotLen)][size_t(rec)]) {
            const int h = DepthHolding(d, &list, rec, level);
            if (h >= 0)
                conf.Add(d.FindOrder[size_t(h)]);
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
        // An earlier candidate with these letters in the squares its
        // failure depended on failed: so does this one, for reasons that
        // conf holds already.
        std::pair<int, int> counted;
        if (failed.Fails(list.Rec(rec), counted)) {
            // Counted as the failure would be: the slot order after a
            // restart follows the counts.
            for (const int c : {counted.first, counted.second}) {
                if (c >= 0)
                    ++d.Slots[size_t(c)].Fails;
            }
            continue;
        }
        const size_t mark = d.Trail.size();
        fail.Clear();
        d.FailCounted = {-1, -1};
        if (!d.CheckCrossings(si, rec, level, fail) || !d.Propagate(si, level, fail)) {
            if (!fail.Has(si)) {
                uint64_t squares = 0;
                for (const int i : slot.InterSct) {
                    if (fail.Has(d.CellItem[size_t(slot.Cells[size_t(i)])]))
                        squares |= uint64_t(1) << i;
                }
                failed.Add(squares, list.Rec(rec), d.FailCounted);
            }
            fail.RemoveAll(own);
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
            d.SetInUse(slot.SlotLen, uint32_t(rec), true);
        PlaceWord(d, level);

        bool stop = false;
        bool jump = false;
        if (last) {
            if (w) {
                // A helper's fill proves the grid fillable: the proof the
                // helpers look for cannot exist, and worker 0 finds the fill
                // it shows by itself.
                m_helpersStop = true;
            } else if (!m_opts.Pangram || PangramComplete(d)) {
                stop = SetFilledState(d);
            } else {
                // A letter is missing: every depth may be to blame.
                d.AddDepthsAbove(conf, level);
            }
        } else {
            ChooseNextSlot(d, level);
            stop = Search(d, level + 1);
            if (!stop) {
                const TItemSet& child = d.FailConf[size_t(level + 1)];
                if (m_opts.BackJump && !d.Exhaustive && !child.Intersects(own) && d.UndoTo < 0 && WantingQuit == 0
                    && !aborted()) {
                    conf = child; // the failure below does not depend on this depth
                    jump = true;
                } else {
                    TItemSet c = child;
                    c.RemoveAll(own);
                    conf |= c;
                    if (w)
                        w->Frames[size_t(level)].Needed = true;
                }
            }
        }
        if (m_markUsed)
            list.SetLastCode(rec, slot.LastChar);
        else
            d.SetInUse(slot.SlotLen, uint32_t(rec), false);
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
        conf.RemoveAll(own);
        return false;
    }
    conf.RemoveAll(own);
    if (exhausted && learn() && d.UndoTo < 0 && WantingQuit.load(std::memory_order_relaxed) == 0 && !aborted()) {
        d.RecordDeadEnd(conf);
    }
    const int cmd = WantingQuit.load();
    return cmd == fcAccept;
}

} // namespace qlx
