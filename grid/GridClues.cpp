// Clues of the grid: creation, linked chains and re-attachment to slots; the
// clue editors and dialogs, counts, letter and random-order lists, fill-in
// groups, see-texts, bends and the deletion of all clues.

#include "grid/Grid.h"
#include "grid/GridErrors.h"
#include "grid/History.h"

#include "base/Hints.h"
#include "base/Random.h"
#include "base/WordFormats.h"
#include "base/WordStringLists.h"
#include "grid/LinkWords.h"
#include "platform/MsgBox.h"

#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qlx {

std::unique_ptr<TClue> TGrid::CreateClue(const TSquare& sq, bool across) const
{
    auto clue = std::make_unique<TClue>();
    // The letters are kept with the clue as they are now; FixupSolutionWords later compares them
    // with the slot to see whether the clue still belongs there. The clue is not attached here, so
    // the caller owns it. For CASA the Format starts as "4".
    clue->GridString = GetGridString(sq.Pos(), across);
    clue->Format = QString::number(clue->GridString.size());
    return clue;
}

// Dissolves the whole chain that this slot belongs to, not just its own link. A null square or a
// clue without Links is ignored.
void TGrid::ClearClueLinks(TSquare* sq, bool across)
{
    TClue* clue = sq ? sq->Clue(across) : nullptr;
    if (!clue || !clue->Links)
        return;
    TWordSlotIds chain;
    try {
        // The chain is collected in full before any Links is reset, since the links are what leads
        // from one slot to the next.
        chain = sq->GetLinkedSlots(across);
    } catch (const SimpleMessageException&) {
        // A broken chain: free what can be reached from this slot.
        chain = {sq->SlotId(across)};
    }
    for (TWordSlotId* id : chain) {
        if (TClue* c = id->Sq()->Clue(id->Direc())) {
            c->Links.reset();
            c->Solution.clear();
        }
    }
    // Repeated for the starting clue, so that it loses its link even if the collected chain does
    // not contain it.
    clue->Links.reset();
    clue->Solution.clear();
}

// Brings clues and keywords back in line with the letters. The order matters: detaching comes
// first because it frees slots that the later passes may fill from the orphan list. noAdd leaves
// orphans where they are, and newNumbers renumbers once the clues are settled.
void TGrid::FixupSolutionWords(bool noAdd, bool newNumbers)
{
    const bool noOrphaning = m_host && m_host->NoOrphaning();
    // Detach clues whose slot no longer holds their answer.
    for (auto& owned : m_squares) {
        TSquare* sq = owned.get();
        for (bool across : {false, true}) {
            TClue* clue = sq->Clue(across);
            if (!clue)
                continue;
            // With noOrphaning the written clues stay in place whatever the letters say; clue
            // objects without a written clue are still checked.
            if (noOrphaning && TClue::HasClue(clue))
                continue;
            if (sq->HasStart(across) && GetGridString(sq->Pos(), across) == clue->GridString)
                continue;
            DetachClue(sq, across);
        }
    }
    // A keyword whose letters changed no longer carries its typed word; it
    // keeps it aside, and carries it again once its letters spell it again.
    for (const auto& k : KeyWords) {
        const QString letters = KeyWordString(*k, true);
        if (!k->KWord.isEmpty() && letters != k->GridString) {
            // The word and the letters it was typed for move as a pair. If SAN JOSE was typed over
            // SANJOSE and one letter changes, both are set aside, and typing the old letter again
            // brings both back through the branch below.
            k->KeptWord = std::exchange(k->KWord, QString());
            k->KeptGridString = std::exchange(k->GridString, QString());
        } else if (k->KWord.isEmpty() && !k->KeptWord.isEmpty() && letters == k->KeptGridString) {
            k->KWord = std::exchange(k->KeptWord, QString());
            k->GridString = std::exchange(k->KeptGridString, QString());
        }
    }
    // Leaves before the renumbering too, so newNumbers has no effect in this mode.
    if (noOrphaning)
        return;
    // Re-attach orphans to empty slots whose letters match: each to the slot
    // it left first, then to any.
    const auto freeSlot = [this](TSquare* sq, bool across, QString& gs) {
        if (!sq->HasStart(across))
            return false;
        const TClue* clue = sq->Clue(across);
        // A clue object carrying neither a clue, nor links, nor a solution does not occupy the
        // slot, and attaching an orphan replaces it.
        if (clue && (TClue::HasClue(clue) || clue->Links || !clue->Solution.isEmpty()))
            return false;
        gs = GetGridString(sq->Pos(), across);
        // A slot with a blank is not a candidate, so an orphan waits until the word is complete.
        // gs is filled only once the slot has passed the tests above.
        return !gs.contains(QChar(BlankLetter));
    };
    if (!noAdd) {
        for (auto it = m_orphanClues.begin(); it != m_orphanClues.end();) {
            const QPoint at = (*it)->OrphanedAt;
            const bool across = (*it)->OrphanedAcross;
            // The remembered position is checked against the present size of the grid before it is
            // used.
            TSquare* sq
                = at.x() >= 1 && at.x() <= m_xmax && at.y() >= 1 && at.y() <= m_ymax ? GetSq(at.x(), at.y()) : nullptr;
            QString gs;
            if (sq && freeSlot(sq, across, gs) && gs == (*it)->GridString) {
                // The orphan is moved out first and its empty holder erased afterwards; erase
                // returns the next element, so the loop must not advance again.
                sq->SetClue(across, std::move(*it));
                it = m_orphanClues.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A clue whose slot still starts a word waits for its own letters: a
    // word elsewhere that happens to spell the same does not take it.
    const auto waitsForItsSlot = [this](const TClue& orphan) {
        const QPoint at = orphan.OrphanedAt;
        return at.x() >= 1 && at.x() <= m_xmax && at.y() >= 1 && at.y() <= m_ymax
            && GetSq(at.x(), at.y())->HasStart(orphan.OrphanedAcross);
    };
    if (!m_orphanClues.empty() && !noAdd) {
        for (auto& owned : m_squares) {
            TSquare* sq = owned.get();
            for (bool across : {false, true}) {
                QString gs;
                if (!freeSlot(sq, across, gs))
                    continue;
                // Searched from the back, so of two orphans with the same letters the one nearer
                // the end of the list is taken.
                for (auto it = m_orphanClues.rbegin(); it != m_orphanClues.rend(); ++it) {
                    if ((*it)->GridString != gs || waitsForItsSlot(**it))
                        continue;
                    sq->SetClue(across, std::move(*it));
                    // base() of a reverse iterator points one element further on, hence std::next
                    // to erase the element itself. The erase invalidates the iterators, so the
                    // loop has to end here.
                    m_orphanClues.erase(std::next(it).base());
                    break;
                }
            }
        }
    }
    if (newNumbers)
        GetNewNumbers();
}

} // namespace qlx

// ---------------------------------------------------------------- clue operations

namespace qlx {

namespace {

const QString kLinkCaption = QStringLiteral("Vincular Pistas");
const QString kDefaultAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Every slot start that heads its answer (not a linked continuation), down
// before across, in array order.
template <class Fn> void ForEachAnswerStart(const TGrid& g, Fn fn)
{
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare& sq = *g.Square(i);
        for (bool across : {false, true}) {
            const TClue* clue = sq.Clue(across);
            // A slot without a clue object counts as an answer start too; only a clue marked as a
            // continuation is passed over.
            if (sq.HasStart(across) && !(clue && clue->IsContinuation()))
                fn(sq, across);
        }
    }
}

bool EditRefused(TGrid& g)
{
    // True means refused. CheckEditView already answers in that sense, whereas the EditView flag
    // has to be negated.
    return g.EditServices() ? g.EditServices()->CheckEditView(g) : !g.ViewState().EditView;
}

} // namespace

QString CodedNoCluesMessage()
{
    return QStringLiteral("Un rompecabezas cifrado no tiene pistas: sus números son los códigos de las letras.");
}

QString ClueSquaresHoldCluesMessage()
{
    return QStringLiteral("Las pistas de este rompecabezas se escriben en sus casillas de pista.");
}

QString LetterLabel(int k, const QString& alphabet)
{
    const QString& a = alphabet.isEmpty() ? kDefaultAlphabet : alphabet;
    const int n = int(a.size());
    // A … Z, AA … ZZ, AAA …: every count of letters in turn.
    QString label;
    // Counts from k = 0 without a zero digit, which is why 1 is subtracted at each step. With 26
    // letters k = 25 gives Z and k = 26 gives AA. For k = 27, m = 28 yields B, then m = 1 yields
    // A, so the label is AB. The 64-bit m keeps k + 1 from overflowing.
    for (int64_t m = int64_t(k) + 1; m > 0; m = (m - 1) / n)
        label.prepend(a[int((m - 1) % n)]);
    return label;
}

// Gives a web address with its scheme, or an empty string when the text is blank or names a scheme
// other than http and https, as one beginning with mailto: does.
QString AddHttpPrefix(const QString& url)
{
    const QString u = url.trimmed();
    if (u.isEmpty())
        return QString();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = scheme.match(u);
    // "host.example:8080/…" names a host and port; a scheme is a prefix
    // without dots, or any prefix followed by "//".
    if (m.hasMatch()
        && (!m.captured(1).contains(QLatin1Char('.')) || u.mid(m.capturedEnd()).startsWith(QStringLiteral("//")))) {
        const QString s = m.captured(1).toLower();
        return s == QStringLiteral("http") || s == QStringLiteral("https") ? u : QString();
    }
    // The text already has its slashes, so only the scheme is put in front.
    if (u.startsWith(QStringLiteral("//")))
        return QStringLiteral("http:") + u;
    return QStringLiteral("http://") + u;
}

// The clue square whose arrow leads into the word through pos, in that
// direction or else the other; null when none does.
static TClueSquare* ClueSquareOfWordAt(TGrid& grid, const QPoint& pos, bool across)
{
    // Refreshes which words the arrows lead into before ClueSquareForSlot is asked about them.
    grid.GetWordSlotsForClueSquares();
    for (bool direc : {across, !across}) {
        const QPoint start = grid.GetWordStart(pos, direc);
        TSquare* first = grid.GetSq(start.x(), start.y());
        // The position may have no word in this direction; the other direction is still tried.
        if (!first || !first->IsLet())
            continue;
        try {
            if (TClueSquare* cs = grid.ClueSquareForSlot(first->SlotId(direc)))
                return cs;
        } catch (const SimpleMessageException&) {
            // Two arrows into one word, which the style check shows: the
            // other direction may still have its one clue square.
        }
    }
    return nullptr;
}

// Tries the square under the cursor, then the clue square whose arrow leads into the word there,
// then the first clue square in reading order. The result is null only when the grid has none.
TClueSquare* TGrid::ClueSquareToEdit()
{
    if (CurSq()->IsClueSquare())
        return static_cast<TClueSquare*>(CurSq());
    if (!HasClueSquares())
        return nullptr;
    if (TClueSquare* feeding = ClueSquareOfWordAt(*this, CursorPos(), CurDirec()))
        return feeding;
    // Rows form the outer loop so that the first hit is the first in reading order.
    for (int y = 1; y <= ymax(); ++y)
        for (int x = 1; x <= xmax(); ++x)
            if (GetSq(x, y)->IsClueSquare())
                return static_cast<TClueSquare*>(GetSq(x, y));
    return nullptr;
}

// Chooses the editor by the square under the cursor: the clue-square dialog for a clue square, or
// for a word that one feeds, and otherwise the editor of word clues. A coded puzzle and a word
// without an arrow end in a message.
void TGrid::EditClue()
{
    if (EditRefused(*this))
        return;
    // A coded puzzle's numbers stand for letters: a clue under one of them
    // would belong to no word the solver sees.
    if (IsCoded()) {
        MsgBox(CodedNoCluesMessage(), QStringLiteral("Editar pista"), MB_ICONINFORMATION);
        return;
    }
    TSquare* sq = CurSq();
    // In an arrow-word puzzle a word's clue is written in the clue square
    // whose arrow leads into it: that square's editor opens, so the clue
    // typed is the one the grid shows and prints. A word no arrow leads
    // into has no clue to write.
    if (!sq->IsClueSquare() && HasClueSquares()) {
        TClueSquare* feeding = ClueSquareOfWordAt(*this, CursorPos(), CurDirec());
        if (!feeding) {
            MsgBox(QStringLiteral("Ninguna casilla de pista tiene una flecha hacia esta palabra: su pista se escribe "
                                  "en la casilla de pista que la señala."),
                   QStringLiteral("Editar pista"), MB_ICONINFORMATION);
            return;
        }
        // The cursor moves along because the step to the next clue square later starts from the
        // cursor.
        SetCursorPos(feeding->Pos());
        sq = feeding;
    }
    if (sq->IsClueSquare()) {
        ClearSelection();
        auto* clueSq = static_cast<TClueSquare*>(sq);
        // Without a dialog provider the result is empty, the same as an editor closed without
        // changes.
        const std::optional<TClueSquareEdit> edit
            = m_dialogs ? m_dialogs->ClueSquareEditor(*this, *clueSq) : std::nullopt;
        if (edit) {
            SetChangedMark(true);
            // The edit is one undo step of its own.
            HistList()->SetEndOp(true);
            // Must come before the setters: recorded after them, the history would hold the new
            // state and undo would restore nothing.
            AddHistWholeSquare(*clueSq);
            HistList()->SetEndOp(true);
            clueSq->SetClueLines(edit->Lines);
            clueSq->SetMaxLines(edit->MaxLines);
            clueSq->SetHalfLines(edit->HalfLines);
            clueSq->SetDirecs(edit->Direcs);
            clueSq->SetDiagDirecs(edit->DiagDirecs);
            clueSq->SetLeftRaiseFraction(edit->LeftRaiseFraction);
            clueSq->SetRightRaiseFraction(edit->RightRaiseFraction);
            // The edit may have turned the arrows, so the words they lead into are worked out
            // again before the redraw.
            GetWordSlotsForClueSquares();
            // The arrows reach into the neighbours: the block around the
            // square is drawn again with them, and the keywords over it.
            RedrawAround(clueSq->Pos());
            RedrawKeyWords();
            if (m_view)
                m_view->DrawCursor();
            if (const int step = edit->NextDirec) {
                // After the editor has closed: the next clue square in
                // reading order (or the previous one), once round the grid.
                QMetaObject::invokeMethod(
                    this,
                    [this, step] {
                        // Runs from the event loop, so the cursor is read at that time and not
                        // captured. Passing `this` as context makes Qt drop the call if the grid
                        // is destroyed first.
                        const int n = xmaxymax();
                        const int from = CurSq()->GridIndex();
                        for (int k = 1; k < n; ++k) {
                            // The extra + n is needed because % keeps the sign in C++. With 25
                            // squares, from 0 and step -1, -1 % 25 is -1 and the sum gives 24;
                            // from 24 and step 1, the index wraps to 0. As k stops at n - 1, a
                            // lone clue square is not opened again.
                            const int i = ((from + step * k) % n + n) % n;
                            if (!Square(i)->IsClueSquare())
                                continue;
                            SetCursorPos(Square(i)->Pos());
                            EditClue();
                            return;
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
    } else {
        // Clues are matched to the letters and numbered before the editor opens, so it does not
        // start from a clue left over from other letters.
        FixupSolutionWords(false, true);
        if (m_host)
            m_host->DictionaryClueCommand();
        if (m_dialogs)
            m_dialogs->ClueEditor(*this);
        ClearSelection();
    }
    if (m_host)
        m_host->UpdateStatistics(*this);
}

// Counts the slots that still need a clue of their own. A linked continuation is covered by its
// head, and slots marked by GetLinkedDirec or DontNumber are left out. noBlanks also leaves out
// words not yet complete.
int TGrid::UnwrittenClues(bool noBlanks) const
{
    int n = 0;
    for (const auto& sq : m_squares)
        for (bool across : {false, true}) {
            if (!sq->HasStart(across))
                continue;
            const TClue* clue = sq->Clue(across);
            if (TClue::HasClue(clue) || (clue && clue->IsContinuation()))
                continue;
            if (sq->GetLinkedDirec(across) || sq->DontNumber(across))
                continue;
            if (noBlanks && GetGridString(sq->Pos(), across).contains(QChar(BlankLetter)))
                continue;
            ++n;
        }
    return n;
}

// Not the complement of UnwrittenClues, which leaves out continuations and unnumbered slots: the
// two do not add up to the number of slots.
int TGrid::WrittenClues() const
{
    int n = 0;
    for (const auto& sq : m_squares)
        for (bool across : {false, true})
            if (sq->HasWordStart(across) && TClue::HasClue(sq->Clue(across)))
                ++n;
    return n;
}

// direc limits the list to one direction; null means both, with across before down on each square.
// The text returned is a single letter, although the whole word takes part in the sorting.
std::vector<TGrid::TClueListItem> TGrid::GetLetterClues(bool sorted, const bool* direc) const
{
    std::vector<TClueListItem> list;
    for (const auto& sq : m_squares)
        for (bool across : {true, false}) {
            if ((direc && *direc != across) || !sq->HasStart(across))
                continue;
            const TClue* clue = sq->Clue(across);
            if (clue && clue->IsContinuation())
                continue;
            list.push_back({GetRebusWordFrom(sq->Pos(), across, true), sq.get(), across});
        }
    // Stable, so equal words stay in grid order. The words are cut to their first letter only
    // afterwards, because sorting by that letter alone would leave CASA and CAMA in grid order.
    if (sorted)
        std::stable_sort(list.begin(), list.end(), [](const TClueListItem& a, const TClueListItem& b) {
            return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
        });
    for (TClueListItem& entry : list)
        entry.Text = entry.Text.left(1);
    return list;
}

std::vector<TGrid::TClueListItem> TGrid::GetUnnumberedClues(const bool* direc) const
{
    // The puzzle's own key fixes the order, so the same file always gives
    // the same lists; down lists use the key plus 100. A generator of its
    // own leaves the shared one alone.
    TRandom random(ClueSettings().UnNumberedClueKey + (direc && !*direc ? 100u : 0u));
    // Taken unsorted, in grid order: the draw depends on the key and on this starting order.
    std::vector<TClueListItem> left = GetLetterClues(false, direc);
    std::vector<TClueListItem> result;
    result.reserve(left.size());
    for (int k = 0; !left.empty(); ++k) {
        // With three clues left and r = 1, the second gets the label for k = 0, and the next draw
        // is among the other two.
        const size_t r = random.Below(uint32_t(left.size()));
        TClueListItem item = left[r];
        item.Text = LetterLabel(k, Kind().AlphabetW);
        result.push_back(item);
        // Erasing keeps the rest in order. Filling the gap with the last element instead would
        // change the lists that a given key produces.
        left.erase(left.begin() + std::ptrdiff_t(r));
    }
    return result;
}

void TGrid::SetFillIns(TFillInArr& wds, TExportCase aCase) const
{
    // A host setting can turn the default case into upper case; a case the caller asked for
    // explicitly is kept.
    if (aCase == ExpDefault && m_host && m_host->UppercaseFillIns())
        aCase = ExpUpper;
    wds.clear();
    if (IsWordSearch()) {
        for (const auto& k : KeyWords) {
            const QString w = k->KWord.isEmpty() ? KeyWordString(*k, true) : k->KWord;
            // All words of a word search share the one key 2, whatever their length.
            wds[2] << ApplyExportCase(w, aCase);
        }
    } else {
        ForEachAnswerStart(*this, [&](const TSquare& sq, bool across) {
            const QString w = ApplyExportCase(GetSolutionWord(sq.Pos(), across, true, false), aCase);
            // The group is the length in squares, not letters: an answer of 3 squares, one of them
            // holding three letters, is listed under 3.
            wds[int(GetWordSquares(sq.Pos(), across, true).size())] << w;
        });
    }
    for (auto& [len, words] : wds)
        SortInUserOrder(words);
}

// Fills in the heading of a fill-in group. With the format "%u palabra(s)", 5 gives "5 palabras",
// and 1 with singular set gives "1 palabra". The caller decides on singular; it is not derived
// from i.
QString TGrid::GetFillInNumStr(int i, bool singular) const
{
    if (ClueSettings().FillinFormat.isEmpty())
        return QString();
    // The format comes from files and users: only its one number
    // placeholder is replaced, every other "%" stays as written.
    QString s = ClueSettings().FillinFormat;
    const qsizetype at = s.indexOf(QStringLiteral("%u"));
    if (at >= 0)
        s.replace(at, 2, QString::number(i));
    // After each removal p is where the following text now begins, so the search goes on from p.
    // An opening parenthesis without a closing one ends the loop and stays in the text.
    for (qsizetype p = s.indexOf(QLatin1Char('(')); p >= 0 && p < s.size() - 1; p = s.indexOf(QLatin1Char('('), p)) {
        const qsizetype close = s.indexOf(QLatin1Char(')'), p + 1);
        if (close < 0)
            break;
        if (singular) {
            s.remove(p, close - p + 1);
        } else {
            // The closing parenthesis goes first; removing the opening one first would shift it by
            // one place.
            s.remove(close, 1);
            s.remove(p, 1);
        }
    }
    return s;
}

// Pairs each word with a pointer to its source: the keyword in a word search, the slot id
// otherwise. A caller must know the kind of puzzle before casting it. The pointers are not owned
// by the list.
void TGrid::GetPuzWdStrings(std::vector<std::pair<QString, const void*>>& list, bool unformatted, TExportCase aCase)
{
    list.clear();
    if (IsWordSearch()) {
        for (const auto& k : KeyWords)
            list.push_back(
                {unformatted ? KeyWordString(*k, true) : ApplyExportCase(KeyWordString(*k, false), aCase), k.get()});
        return;
    }
    ForEachAnswerStart(*this, [&](const TSquare& sq, bool across) {
        const QString word = GetRebusWordFrom(sq.Pos(), across, true);
        // Incomplete answers are left out; the keywords of a word search are not filtered this
        // way.
        if (word.contains(QChar(BlankLetter)))
            return;
        list.push_back({unformatted ? word : ApplyExportCase(GetSolutionWord(sq.Pos(), across, false, false), aCase),
                        sq.SlotId(across)});
    });
}

void TGrid::SetDefaultClueLinkTexts()
{
    if (ClueSettings().ClueProps.ClueNumbering != TClueNumbering::ClNormal)
        return;
    for (bool d : {true, false}) {
        // The last chain head passed in this direction. A continuation in the chain of that head
        // is skipped, since it follows its head directly.
        QPoint head(0, 0);
        for (const auto& sq : m_squares) {
            if (!sq->HasClueStartDirec(d))
                continue;
            TClue* clue = sq->Clue(d);
            if (!clue || !clue->Links || clue->Links->IsHead()) {
                head = sq->Pos();
                continue;
            }
            if (head.x() != 0 && IsInLinkChain(*this, d, *clue->Links, head))
                continue;
            bool firstDirec = d;
            QPoint first;
            FindLinkChainStart(*this, *clue->Links, firstDirec, first);
            // Only an empty text is filled in, so one the user wrote is kept. The grid test
            // protects the lookup when no valid start was found.
            if (clue->Links->LinkText.isEmpty() && IsInGrid(first))
                clue->Links->LinkText = FormatSeeText(ClueNumberStr(SqAt(first)->GridIndex()), firstDirec, d);
        }
    }
}

QPoint TGrid::GetWordEnd(const QPoint& p, bool across) const
{
    // Stepping from (0, 0) yields the unit step of the direction, which is then added at each
    // turn. If the next square is outside the grid or begins a new word, p itself is the result.
    const QPoint step = NextSquarePos(QPoint(0, 0), across);
    QPoint q = p;
    while (IsInGrid(q + step) && !SqAt(q + step)->WordEnd(across))
        q += step;
    return q;
}

void TGrid::ChangeAcDownLink(bool across)
{
    TSquare* sq = CurSq();
    TSquare* changed = nullptr;
    // Removes the mark when the cursor's square has it. Otherwise it goes on the last square of
    // the crossing word: for across and a down word of 5, on its fifth square. A crossing slot of
    // one letter has nothing to continue.
    if (sq->GetLinkedDirec(across)) {
        changed = sq;
    } else if (GetSlotLen(CPos, !across) > 1) {
        changed = SqAt(GetWordEnd(CPos, !across));
    } else {
        MsgBox(QStringLiteral("No necesita continuar una letra por palabra"), QStringLiteral("Error"), MB_ICONERROR);
        return;
    }
    // One undo step: the square's mark and numbers as they were.
    m_histList->SetEndOp(true);
    AddHistWholeSquare(*changed);
    m_histList->SetEndOp(true);
    changed->SetLinkedDirec(across, !changed->GetLinkedDirec(across));
    UpdateNumbers();
    RedrawAround(changed->Pos());
}

// Copies the settings into a plain record for the dialog, which hands its values back through
// ApplyClueFormats. A field added here must be written back there, or the dialog's change is lost.
void TGrid::ChangeClueFormats(bool fromReview)
{
    if (!m_dialogs)
        return;
    TClueFormatData d;
    const TCluePropRec& p = ClueSettings().ClueProps;
    // Stored as whole thousandths: 250 is shown as 0.25.
    d.NumSpace = p.NumSpace / 1000.0;
    d.BetweenSpace = p.BetweenSpace / 1000.0;
    d.BoldNum = p.NumBold;
    d.RightNum = p.NumAlign == TClueNumAlign::numAlignRight;
    // True for right-aligned and hidden numbers as well, so several flags can be set at once.
    // Right alignment sets RightNum and AlignLeft, and ApplyClueFormats resolves that by testing
    // hide, then right, then left.
    d.AlignLeft = p.NumAlign != TClueNumAlign::numAlignNone;
    d.PeriodNum = p.NumPeriod;
    d.HideNum = p.NumAlign == TClueNumAlign::numAlignHide;
    d.OneLets = Fill().MinWdLen == 1;
    d.AcText = p.AcrossText;
    d.DnText = p.DownText;
    d.Bold = p.HeadStyle & HeadBold;
    d.Italic = p.HeadStyle & HeadItalic;
    d.Underlined = p.HeadStyle & HeadUnderline;
    d.Centred = p.HeadCentred;
    d.NumberMethod = p.ClueNumbering;
    // PrintFormat is split in two: 0 clears both flags, 1 sets PrintSolLen alone and 2 sets IfNum
    // as well.
    d.PrintSolLen = p.PrintFormat != 0;
    d.IfNum = p.PrintFormat == 2;
    d.IfNumEnabled = p.PrintFormat != 0;
    d.ATxt = p.AText.isNull() ? QString() : QString(p.AText);
    d.DTxt = p.DText.isNull() ? QString() : QString(p.DText);
    d.LinkTxt = p.SeeText;
    d.AlphabetTxt = Kind().AlphabetW;
    d.FillInText = ClueSettings().FillinFormat;
    if (m_host) {
        const TCluePrintoutRec r = m_host->CluePrintout();
        d.ColumnSpace = r.ColumnSpace;
        d.ClueWidth = r.ClueWidthRatio;
        d.GutterWidth = r.GutterRatio;
    }
    m_dialogs->ClueFormat(*this, d, fromReview, [this](const TClueFormatData& v) { ApplyClueFormats(v); });
}

void TGrid::ApplyClueFormats(const TClueFormatData& d)
{
    auto thousandths = [](double v) {
        // Rounds before limiting: 0.25 becomes 250, and a negative entry becomes 0.
        return std::clamp(int(std::lround(v * 1000)), 0, TCluePropRec::MaxSpace);
    };
    TCluePropRec& p = ClueSettings().ClueProps;
    ClueSettings().FillinFormat = d.FillInText;
    SetHasChanged(true);
    p.NumSpace = thousandths(d.NumSpace);
    p.BetweenSpace = thousandths(d.BetweenSpace);
    p.NumBold = d.BoldNum;
    p.NumAlign = d.HideNum ? TClueNumAlign::numAlignHide
        : d.RightNum       ? TClueNumAlign::numAlignRight
        : d.AlignLeft      ? TClueNumAlign::numAlignLeft
                           : TClueNumAlign::numAlignNone;
    p.NumPeriod = d.PeriodNum;
    p.AcrossText = d.AcText;
    p.DownText = d.DnText;
    p.PrintFormat = d.PrintSolLen ? (d.IfNum ? 2 : 1) : 0;
    p.HeadStyle = uint8_t((d.Bold ? HeadBold : 0) | (d.Italic ? HeadItalic : 0) | (d.Underlined ? HeadUnderline : 0));
    p.HeadCentred = d.Centred;
    p.ClueNumbering = d.NumberMethod;
    p.SeeText = d.LinkTxt;
    // Only the first character counts, and an empty field keeps the letter in use.
    if (!d.ATxt.isEmpty())
        p.AText = d.ATxt[0];
    if (!d.DTxt.isEmpty())
        p.DText = d.DTxt[0];
    SetOneLetterWords(d.OneLets);
    // An empty alphabet would leave letter labels nothing to count with.
    const QString alphabet = d.AlphabetTxt.trimmed();
    if (!alphabet.isEmpty() && alphabet != Kind().AlphabetW) {
        Kind().AlphabetW = alphabet;
        // The code was drawn from the old letters.
        if (IsCoded()) {
            // The new code has to exist before the numbers are worked out, because a coded
            // puzzle's numbers are its codes.
            GenerateWorkoutSolution();
            GetNewNumbers();
        }
    }
    UpdateNumbers();
    // The column and width ratios belong to the host and not to the puzzle, so they go back to it
    // separately.
    if (m_host)
        m_host->SetCluePrintout(TCluePrintoutRec{d.GutterWidth, d.ClueWidth, d.ColumnSpace}, d.SaveAsDefault);
}

void TGrid::LinkClues()
{
    if (ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition) {
        MsgBox(QStringLiteral("No puede vincular pistas donde estén numeradas por posición"), kLinkCaption,
               MB_ICONERROR);
        return;
    }
    // Linking works on whole slots, so clues that no longer fit their letters are detached first
    // and the numbers brought up to date.
    FixupSolutionWords(false, true);
    const bool blanks = std::any_of(m_squares.begin(), m_squares.end(), [](const auto& sq) { return sq->IsBlank(); });
    // Advice only: the answer is not looked at and the dialog opens in any case.
    if (blanks)
        ShowHintDlg(kLinkCaption, LinkNumberHintText(), 1024, QString(), HINT_OK, 29);
    if (m_dialogs)
        m_dialogs->LinkClues(*this);
    ClearSelection();
}

void TGrid::DeleteAllClues(bool prompt)
{
    // IDYES deletes everything, IDNO spares the text in clue squares, and any other answer leaves
    // the puzzle as it is. Without a prompt everything goes.
    int answer = IDYES;
    if (prompt) {
        bool anyClue = false;
        for (const auto& sq : m_squares)
            anyClue = anyClue || sq->Clue(true) || sq->Clue(false);
        if (anyClue && HasClueSquares()) {
            answer = MsgBox(QStringLiteral("¿Eliminar todas las pistas y pistas-en-cuadros? (Responda No si desea "
                                           "mantener las pistas en los cuadros)"),
                            QStringLiteral("Eliminar pistas"), MB_YESNOCANCEL | MB_ICONQUESTION);
        } else {
            answer = MsgBox(QStringLiteral("¿Está seguro que desea eliminar todas las pistas en este rompecabezas?"),
                            QStringLiteral("Eliminar pistas"), MB_OKCANCEL | MB_ICONQUESTION);
            // The two-button box answers OK, which is mapped to IDYES so that the code below has
            // one value to test.
            if (answer == IDOK)
                answer = IDYES;
        }
        if (answer != IDYES && answer != IDNO)
            return;
    }
    // Orphans must go too, or FixupSolutionWords could attach them again to slots with matching
    // letters.
    m_orphanClues.clear();
    bool changed = false;
    for (const auto& owned : m_squares) {
        TSquare* sq = owned.get();
        if (answer != IDNO && sq->IsClueSquare()) {
            // A clue square keeps its place in the grid; only its text is replaced by the
            // placeholder.
            static_cast<TClueSquare*>(sq)->SetClueLines({TClueSquare::PlaceholderText()});
            RedrawSquareFully(*sq);
            changed = true;
        }
        for (bool across : {false, true}) {
            TClue* clue = sq->Clue(across);
            if (!clue)
                continue;
            // An answer typed in for the slot stays with it while it still
            // matches the letters; everything else goes.
            if (!sq->HasStart(across) || clue->Links || (clue->Format.isEmpty() && clue->Solution.isEmpty())
                || clue->GridString != GetGridString(sq->Pos(), across))
                sq->SetClue(across, nullptr);
            else
                clue->Clear();
            changed = true;
        }
    }
    // A grid without clues or clue squares is not marked as changed.
    if (changed) {
        SetHasChanged(true);
        GridChanged(false);
    }
}

} // namespace qlx
