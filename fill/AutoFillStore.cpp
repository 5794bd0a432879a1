// The store of fills: each fill found is scored and kept, shown through the
// host while the engine waits for the user's command, browsed, deleted and
// refilled from a depth; at the end of the search the fill shown becomes the
// outcome.

#include "fill/AutoFill.h"

#include "fill/AutoFillInternal.h"
#include "platform/Synchronize.h"

#include <algorithm>
#include <mutex>

namespace qlx {

using namespace autofill_internal;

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

namespace {

// What a stored fill holds.
uint64_t FillBytes(const TPreviousFill& f)
{
    return sizeof(TPreviousFill) + f.Chars.capacity() + f.Words.capacity() * sizeof(int32_t)
        + f.Order.capacity() * sizeof(int) + uint64_t(f.StatusText.capacity()) * sizeof(char16_t);
}

} // namespace

void TAutoFill::RecountFills()
{
    uint64_t total = 0;
    for (const TPreviousFill& f : PreviousFills)
        total += FillBytes(f);
    if (total > m_fillsCharged)
        m_memory.Force(total - m_fillsCharged);
    else
        m_memory.Give(m_fillsCharged - total);
    m_fillsCharged = total;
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
    f.Order.assign(d.FindOrder.begin(), d.FindOrder.begin() + std::min<size_t>(d.FindOrder.size(), size_t(NumToFill)));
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
    } else if (!PreviousFills.empty() && !m_memory.Fits(FillBytes(f))) {
        // No room in the fill's memory for one more: the fills stop piling
        // up, each new one takes the place of the newest kept.
        m_memory.SetDegraded();
        PreviousFills.back() = std::move(f);
    } else {
        PreviousFills.push_back(std::move(f));
    }
    RecountFills();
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
    // A fill exists: the helpers, which look only for the proof that none
    // does, end; worker 0 goes on alone, as one thread would.
    StopHelpers();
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
            RecountFills();
            FillShowingNum = ix;
        }
    }
    if (c == fcNext) {
        WantingQuit = fcNone;
        d.Exhaustive = d.UndoTo != 0;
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
        // The statistics and the words window describe the fill on show.
        Host->RefreshFillStats();
        Host->RefreshWordsUsed();
    }
}

bool TAutoFill::DeleteFillShown()
{
    std::lock_guard<std::mutex> lock(FillsMutex);
    const int ix = FillShowingNum - 1;
    if (ix < 0 || ix >= int(PreviousFills.size()))
        return false;
    PreviousFills.erase(PreviousFills.begin() + ix);
    RecountFills();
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
    case fcAccept:
        if (!paused) {
            // What the screen shows now is what a stop keeps.
            std::lock_guard<std::mutex> lock(m_pendingDraw->M);
            m_pendingDraw->Frozen = true;
        }
        Command(paused ? fcNone : fcAccept);
        return;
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
        if (NothingToDo == TFail::FNoFit && !StopCommand(WantingQuit))
            Outcome.FailText = FailureText();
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

QString TAutoFill::FailSlotName(const TWordSlot& s) const
{
    for (const TFillSlotDef& d : m_grid.Slots) {
        if (d.x == s.xx && d.y == s.yy && d.Horiz == s.Horiz && !d.Name.isEmpty())
            return d.Name;
    }
    return QStringLiteral("la palabra %1 que empieza en la columna %2, fila %3")
        .arg(s.Horiz ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
        .arg(s.xx)
        .arg(s.yy);
}

QString TAutoFill::FailureText() const
{
    const QString exhausted = QStringLiteral(
        "Se probaron todas las combinaciones de palabras de la lista y ninguna rellena la grilla. Intente cambiar "
        "las palabras en la grilla, usar una lista de palabras más larga o cambie la grilla para que haya menos "
        "intersecciones de palabra.");
    if (!FData || FailedSlot < 0 || FailedSlot >= int(FData->Slots.size()))
        return exhausted;
    const TWordSlot& s = FData->Slots[size_t(FailedSlot)];
    const QString name = FailSlotName(s);
    if (FailedOnCrossings)
        return QStringLiteral("Ninguna palabra de la lista cabe en %1 con las letras que permiten las palabras que "
                              "la cruzan.")
            .arg(name);
    // The slot's letters as the grid holds them, "?" where open.
    QString pattern;
    for (int c : s.Cells)
        pattern += TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]) ? QStringLiteral("?") : m_grid.Text[size_t(c)];
    // A theme word that the slot crosses gives it a letter no word takes.
    for (const TFillSlotDef& d : m_grid.Slots) {
        if (!d.Theme || (d.x == s.xx && d.y == s.yy && d.Horiz == s.Horiz))
            continue;
        const bool complete = std::none_of(d.Cells.begin(), d.Cells.end(),
                                           [&](int c) { return TFillGridDef::IsOpenText(m_grid.Text[size_t(c)]); });
        const bool crosses = std::any_of(d.Cells.begin(), d.Cells.end(), [&](int c) {
            return std::find(s.Cells.begin(), s.Cells.end(), c) != s.Cells.end();
        });
        if (!complete || !crosses)
            continue;
        QString word;
        for (int c : d.Cells)
            word += m_grid.Text[size_t(c)];
        return QStringLiteral("La palabra temática %1 no admite cruces: ninguna palabra de la lista cabe en %2 (%3).")
            .arg(word, name, pattern);
    }
    const TAutoWordList* list = s.SlotLen <= kMaxFillWordLen ? Wds[size_t(s.SlotLen)].get() : nullptr;
    if (!list || list->Count == 0)
        return QStringLiteral("La lista no tiene palabras de %1 letras con el puntaje mínimo: nada cabe en %2.")
            .arg(s.SlotLen)
            .arg(name);
    return QStringLiteral("Ninguna palabra de la lista cabe en %1 (%2).").arg(name, pattern);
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
        // Stop and keep with nothing complete: keep the words the screen
        // showed when the user stopped (the search may have gone on since),
        // or, when nothing was drawn yet, the grid as it was.
        TPreviousFill shown;
        {
            std::lock_guard<std::mutex> lock(m_pendingDraw->M);
            if (m_pendingDraw->AnyShown) {
                shown.Chars = m_pendingDraw->ShownChars;
                shown.Words = m_pendingDraw->ShownWords;
            }
        }
        if (shown.Chars.empty()) {
            BuildOutcome(false);
            return;
        }
        for (const int32_t w : shown.Words)
            shown.NumFills += w >= 0 ? 1 : 0;
        {
            std::lock_guard<std::mutex> lock(FillsMutex);
            PreviousFills.push_back(std::move(shown));
            RecountFills();
            FillShowingNum = int(PreviousFills.size());
        }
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

} // namespace qlx
