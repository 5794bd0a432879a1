// Repeated letter runs: with the check on, no word of a fill may repeat a
// run of SubStringLength letters that another word of the fill, or another
// word of the grid as the setter left it, already holds. Runs made only of
// letters the setter placed are the setter's choice and never refuse a word.

#include "fill/AutoFill.h"

#include <algorithm>

namespace qlx {

namespace {

constexpr int kDefaultSubStringLength = 4;

bool IsOpenSquare(const QString& t)
{
    return t.isEmpty() || (t.size() == 1 && t[0] == QChar(BlankLetter));
}

} // namespace

// A stored value below 2 counts as unset and gives 4; a larger one is capped at kMaxFillWordLen.
// So 0 gives 4, and 3 stays 3.
int SubStringRunLength(int stored)
{
    return stored < 2 ? kDefaultSubStringLength : std::min(stored, kMaxFillWordLen);
}

// Turns the strings into letter codes and keeps the runs of at least n codes, closing each with a
// zero byte. With n = 4, a word CASAS, an open square and SOL give the five codes of CASAS and a
// zero; SOL is too short and drops out.
QByteArray TAutoFill::MapSubstrings(const QStringList& list) const
{
    QByteArray out;
    // BuildStartSubstrings sets SubStringLength; until then the stored option decides.
    const int n = SubStringLength > 0 ? SubStringLength : SubStringRunLength(m_opts.SubStringLength);
    QByteArray run;
    auto flush = [&] {
        if (run.size() >= n) {
            out += run;
            out += char(0);
        }
        run.clear();
    };
    for (const QString& s : list) {
        for (QChar ch : s) {
            const uint8_t code = ch.unicode() == 7 ? 0 : Alph.Code(ch.unicode());
            if (code == 0 || code == kOpenCode)
                flush();
            else
                run += char(code);
        }
        // The run ends with its string, so the letters of two slots do not join.
        flush();
    }
    return out;
}

void TAutoFill::BuildStartSubstrings(const std::vector<int>& gridSlotOfFillSlot)
{
    SubStringLength = SubStringRunLength(m_opts.SubStringLength);
    m_slotOwner = gridSlotOfFillSlot;
    GridStartSubstrings.clear();
    m_startWindows.clear();
    const size_t n = size_t(SubStringLength);
    for (size_t gi = 0; gi < m_grid.Slots.size(); ++gi) {
        QString word;
        for (int c : m_grid.Slots[gi].Cells) {
            const QString& t = m_grid.Text[size_t(c)];
            // A square of several letters counts as its rebus code; one that
            // has none ends a run.
            word += IsOpenSquare(t)                    ? QChar(7)
                : t.size() == 1                        ? t[0].toUpper()
                : RebusEquivWords.contains(WordKey(t)) ? QChar(RebusCode(t))
                                                       : QChar(0);
        }
        // One string per grid slot, in slot order, so the list can be indexed by grid slot number.
        GridStartSubstrings << word;
        const QByteArray runs = MapSubstrings({word});
        for (const QByteArray& run : runs.split('\0')) {
            for (size_t q = 0; q + n <= size_t(run.size()); ++q) {
                std::vector<int>& owners = m_startWindows[std::string(run.constData() + q, n)];
                // Slots come in rising order, so a look at the last owner is enough to enter a
                // slot once when its word repeats a window.
                if (owners.empty() || owners.back() != int(gi))
                    owners.push_back(int(gi));
            }
        }
    }
}

void TAutoFill::ClearStartSubstrings()
{
    // SubStringLength and m_slotOwner stay, so RepeatsSubString goes on comparing the words of the
    // fill with one another.
    GridStartSubstrings.clear();
    m_startWindows.clear();
}

// Slides a window of n letters over the word of rec and looks for it first among the start grid's
// runs, then in the slots filled at the levels below. conf receives the earlier slot that clashes;
// a clash with the start grid returns true and adds none.
bool TAutoFill::RepeatsSubString(const TFillThreadData& d, int slot, int32_t rec, int level, TItemSet& conf) const
{
    const int n = SubStringLength;
    const TWordSlot& s = d.Slots[size_t(slot)];
    if (n < 2 || s.SlotLen < n)
        return false;
    const uint8_t* w = s.Finder->Rec(rec);
    const int owner = m_slotOwner.empty() ? -1 : m_slotOwner[size_t(slot)];
    for (int q = 0; q + n <= s.SlotLen; ++q) {
        bool fresh = false;
        for (int p = q; p < q + n && !fresh; ++p)
            fresh = IsOpenSquare(m_grid.Text[size_t(s.Cells[size_t(p)])]);
        if (!fresh)
            continue;
        if (!m_startWindows.empty()) {
            // The grid slot this fill slot stands for is left out, or a partly lettered word would
            // clash with its own letters.
            auto it = m_startWindows.find(std::string(reinterpret_cast<const char*>(w + q), size_t(n)));
            if (it != m_startWindows.end()
                && std::any_of(it->second.begin(), it->second.end(), [&](int o) { return o != owner; }))
                return true;
        }
        for (int h = 0; h < level; ++h) {
            const TWordSlot& o = d.Slots[size_t(d.FindOrder[size_t(h)])];
            for (int r = 0; r + n <= o.SlotLen; ++r) {
                bool same = true;
                for (int k = 0; k < n && same; ++k)
                    same = d.CurrentGrid[size_t(o.Cells[size_t(r + k)])] == w[q + k];
                if (same) {
                    conf.Add(d.FindOrder[size_t(h)]);
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace qlx
