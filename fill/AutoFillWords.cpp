// The words of the fill on show, listed for the user, and what the user
// does with them while the engine waits: dropping a word from the search
// (and, at the end, from the lists), rescoring it, and going on without it.

#include "fill/AutoFill.h"

#include <algorithm>
#include <mutex>

namespace qlx {

int TAutoFill::RecordIndex(int len, const void* p) const
{
    const TAutoWordList* l = len >= 0 && len <= kMaxFillWordLen ? Wds[size_t(len)].get() : nullptr;
    if (!l || !p || l->Count == 0)
        return -1;
    const auto* b = static_cast<const uint8_t*>(p);
    const uint8_t* first = l->WordArr.data();
    if (b < first || b >= first + l->WordArr.size())
        return -1;
    const size_t off = size_t(b - first);
    return off % size_t(l->RecLen()) == 0 ? int(off / size_t(l->RecLen())) : -1;
}

std::vector<TFilledWordRow> TAutoFill::GetFilledWords(bool midFill, bool withStars) const
{
    std::vector<TFilledWordRow> rows;
    if (!FData)
        return rows;
    const TFillThreadData& d = *FData;
    const bool live = midFill && EventSuspended();
    std::unique_lock<std::mutex> lock(FillsMutex);
    const TPreviousFill* f = nullptr;
    if (!live) {
        const int ix = FillShowingNum;
        if (ix < 1 || ix > int(PreviousFills.size()))
            return rows;
        f = &PreviousFills[size_t(ix - 1)];
    } else {
        lock.unlock();
    }
    // The stored letters by grid square (a square outside the fill keeps
    // the grid's own text).
    std::vector<int> stored;
    if (f) {
        stored.assign(size_t(m_grid.W) * size_t(m_grid.H), -1);
        for (size_t k = 0; k < FillCells.size(); ++k)
            stored[size_t(FillCells[k])] = int(k);
    }
    const auto cellText = [&](int cell) {
        if (!f)
            return CodeText(d.CurrentGrid[size_t(cell)]);
        const int k = stored[size_t(cell)];
        if (k < 0 || size_t(k) >= f->Chars.size())
            return CodeText(d.CurrentGrid[size_t(cell)]);
        return CodeText(f->Chars[size_t(k)]);
    };
    const std::vector<int>& order = f ? f->Order : d.FindOrder;
    const int n = std::min<int>(NumToFill, int(order.size()));
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int si = order[size_t(i)];
        const TWordSlot& s = d.Slots[size_t(si)];
        int32_t rec = -1;
        if (f)
            rec = si < int(f->Words.size()) ? f->Words[size_t(si)] : -1;
        else
            rec = s.WordP;
        TFilledWordRow r;
        r.Caption = i + 1;
        r.X = s.xx;
        r.Y = s.yy;
        r.Across = s.Horiz;
        r.Length = s.SlotLen;
        r.Data.Index = i;
        r.Data.SlotLen = s.SlotLen;
        QString text;
        bool open = false;
        for (int c : s.Cells) {
            const QString t = cellText(c);
            if (t.isEmpty()) {
                open = true;
                text += u'?';
                continue;
            }
            if (t.size() > 1)
                r.Data.HasRebus = true;
            text += t;
        }
        const TAutoWordList* list = s.Finder;
        const bool complete = rec >= 0 && list && !open;
        r.Data.P = complete ? list->Rec(rec) : nullptr;
        r.Word = complete && !list->Form(rec).isEmpty() ? list->Form(rec) : text;
        r.Data.Score = -1;
        if (complete && !m_opts.Pangram) {
            int score = list->Score(rec);
            if (r.Data.HasRebus)
                score -= m_grid.RebusScore;
            if (score > 100) {
                score -= 101;
                r.Data.IsTheme = true;
                if (withStars)
                    r.Word = QStringLiteral("*") + r.Word;
                // A stored theme word without a theme list has no score the
                // user could change.
                if (f && !ThemeList)
                    score = -1;
            }
            r.Data.Score = score;
            if (score >= 0)
                r.ScoreText = QString::number(score);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

bool TAutoFill::CanRefillFromShown() const
{
    std::lock_guard<std::mutex> lock(FillsMutex);
    return FillShowingNum >= int(PreviousFills.size());
}

void TAutoFill::ChangeListsDelete(const QString& scored)
{
    ChangeList.Remove(scored);
    ThemeChangeList.Remove(scored);
}

void TAutoFill::KillRecord(int len, const void* p)
{
    const int rec = RecordIndex(len, p);
    if (rec < 0)
        return;
    TAutoWordList& list = *Wds[size_t(len)];
    list.SetLastCode(rec, 0);
    // A depth that holds the word now leaves it marked when the search
    // takes it back.
    if (FData) {
        for (TWordSlot& s : FData->Slots) {
            if (s.Finder == &list && s.WordP == rec)
                s.LastChar = 0;
        }
    }
}

void TAutoFill::KillWord(const QString& s, int num)
{
    QString w = s;
    for (int k = 0; k < 2 && w.startsWith(u'*'); ++k)
        w.remove(0, 1);
    w += QChar(1);
    ChangeListsDelete(w);
    if (KillList.IndexOf(w) < 0)
        KillList.Add(w);
    if (num >= 0 && FData && num < int(FData->FindOrder.size()) && num < NumToFill) {
        const TWordSlot& slot = FData->Slots[size_t(FData->FindOrder[size_t(num)])];
        if (slot.WordP >= 0)
            KillRecord(slot.SlotLen, slot.Finder->Rec(slot.WordP));
    }
}

void TAutoFill::KillWordResume(int num)
{
    // The helpers, the only other workers, ended when the fill on show was
    // found: the engine's own data is the one to go on from.
    RefillFrom(num);
}

void TAutoFill::SetShownWordScore(const TFillWdData& row, int score)
{
    const int rec = RecordIndex(row.SlotLen, row.P);
    if (rec < 0)
        return;
    int v = score + (row.HasRebus ? m_grid.RebusScore : 0);
    v = std::clamp(v, 0, 100);
    if (row.IsTheme)
        v += 101;
    Wds[size_t(row.SlotLen)]->SetScore(rec, uint8_t(v));
}

} // namespace qlx
