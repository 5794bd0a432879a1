// Grid checks: the style check that colours squares breaking the house
// style, regions and symmetry of the pattern, the finishing check before a
// save or export, the character-set check of 8-bit exports and the feature
// tests that writers and menus ask.

#include "grid/Grid.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Hints.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"

#include <QRegularExpression>

#include <pugixml.hpp>

namespace qlx {

namespace {

// CheckStatusColors both sets this text and compares the host's status text with it to recognise
// its own message, so a message that something else has put there since is left alone.
const QString kStyleMessage = QStringLiteral("Violaciones resaltadas de estilo de grilla (Opción menú grilla)");
const QString kDoneCaption = QStringLiteral("¿Terminó?");

// Length of the straight slot through every square, one direction, by grid
// index (0 for squares that are not letter squares). One pass per line: a
// run of letter squares ends before a non-letter square or a leading bar.
std::vector<int> StraightRunLengths(const TGrid& g, bool across)
{
    std::vector<int> len(size_t(g.xmaxymax()), 0);
    const int lines = across ? g.ymax() : g.xmax();
    const int count = across ? g.xmax() : g.ymax();
    for (int line = 1; line <= lines; ++line) {
        int start = 1;
        // Turns a position along the line into a square: an across line is a row, so i is x and
        // line is y, and a down line is a column with the two swapped.
        auto sqAt = [&](int i) {
            return across ? g.GetSq(i, line) : g.GetSq(line, i);
        };
        // Writes the run length into the squares from `from` up to but not including `to`. With
        // from == to it writes nothing, which is what happens between two adjacent non-letter
        // squares.
        auto flush = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                len[size_t(sqAt(i)->GridIndex())] = to - from;
        };
        // In a line of 5 with a block at 3, i = 3 flushes 1 to 3 and writes 2 into squares 1 and
        // 2; start becomes 4, and the flush after the loop writes 2 into squares 4 and 5.
        for (int i = 1; i <= count; ++i) {
            const TSquare* sq = sqAt(i);
            if (!sq->IsLet()) {
                flush(start, i);
                start = i + 1;
            } else if (i > start && sq->WordEnd(across)) {
                flush(start, i);
                // The square behind a bar belongs to the new run, so start is i here and not i + 1
                // as after a non-letter square.
                start = i;
            }
        }
        // The last run meets no terminator inside the line, so it is closed as if a non-letter
        // square stood at count + 1.
        flush(start, count + 1);
    }
    return len;
}

} // namespace

// ---------------------------------------------------------------- style check

int TGrid::GetRegions(std::vector<int>& regions) const
{
    // In regions, 0 means not a letter square or not reached yet; real numbers start at 1, in
    // array order. The result is the number of the largest region, or 0 when there are fewer than
    // two and so nothing is cut off.
    regions.assign(size_t(xmaxymax()), 0);
    std::vector<int> sizes; // sizes[r - 1]
    std::vector<int> stack;
    int r = 0;
    for (int start = 0; start < xmaxymax(); ++start) {
        if (!m_squares[size_t(start)]->IsLet() || regions[size_t(start)] != 0)
            continue;
        ++r;
        sizes.push_back(0);
        // Squares that share a straight slot are neighbours without a bar
        // between them; flood with an explicit stack so that no grid size
        // can exhaust the call stack.
        regions[size_t(start)] = r;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++sizes.back();
            const TSquare* sq = m_squares[size_t(i)].get();
            const int x = sq->X(), y = sq->Y();
            // `later` is the right or lower square of the pair, because a bar is recorded on the
            // square it precedes: going left or up that is the current square, going right or down
            // the neighbour. The IsInGrid test must come first, since at the edge `later` was
            // fetched for a position outside the grid.
            auto visit = [&](int nx, int ny, bool across, const TSquare* later) {
                if (!IsInGrid(nx, ny) || later->WordEnd(across))
                    return;
                const int j = GetSq(nx, ny)->GridIndex();
                if (regions[size_t(j)] != 0 || !m_squares[size_t(j)]->IsLet())
                    return;
                // The number is set when a square is pushed, not when it is popped. That way a
                // square reached from two sides enters the stack once and is counted once in
                // sizes.
                regions[size_t(j)] = r;
                stack.push_back(j);
            };
            visit(x - 1, y, true, sq);
            visit(x + 1, y, true, GetSq(x + 1, y));
            visit(x, y - 1, false, sq);
            visit(x, y + 1, false, GetSq(x, y + 1));
        }
    }
    if (sizes.size() < 2)
        return 0;
    // Only a strictly larger region replaces the best, so a tie goes to the lower number: sizes
    // 12, 30, 30 give region 2.
    int best = 0;
    for (int i = 1; i < int(sizes.size()); ++i)
        if (sizes[size_t(i)] > sizes[size_t(best)])
            best = i;
    return best + 1;
}

// Works out the style colour of each square afresh and repaints just the squares whose colour
// differs from the one shown. With no style rule chosen, the same pass removes the old marks and
// its own status message.
void TGrid::CheckStatusColors()
{
    if (FillRunning())
        return;
    using I = TStyleCheckItem;
    const TStyleCheckSet set = Fill().StyleCheckSet;
    std::vector<int> regions;
    // A mainRegion of 0 covers both a rule that is off and a grid in one piece. In the first case
    // regions stays empty, so mainRegion has to be tested before regions is indexed.
    const int mainRegion = set.Has(I::CkIsolated) ? GetRegions(regions) : 0;
    const TColor col = m_host ? m_host->StyleCheckCol() : TColor(0xFF00FF);
    std::vector<int> lenDown, lenAcross;
    // Without a rule the two length vectors stay empty; the square loop repeats the set.Empty()
    // test before it indexes them.
    if (!set.Empty()) {
        lenDown = StraightRunLengths(*this, false);
        lenAcross = StraightRunLengths(*this, true);
    }
    // A position outside the grid gives 0, which cannot be mistaken for the length 1 of an
    // unchecked letter.
    auto runLen = [&](int x, int y, bool across) {
        if (!IsInGrid(x, y))
            return 0;
        return (across ? lenAcross : lenDown)[size_t(GetSq(x, y)->GridIndex())];
    };
    bool found = false;
    for (auto& owned : m_squares) {
        TSquare* sq = owned.get();
        const TColor shown = sq->FStatusColor;
        // Starting from clNone is what takes the mark off a square that no longer breaks a rule.
        TColor now = clNone;
        if (sq->IsLet() && !set.Empty()) {
            const int i = sq->GridIndex();
            bool mark = false;
            if (mainRegion != 0 && regions[size_t(i)] != mainRegion) {
                mark = true;
            } else {
                for (bool across : {false, true}) {
                    const int n = (across ? lenAcross : lenDown)[size_t(i)];
                    // A length of 1 means that the letter has no neighbour in its slot in that
                    // direction. A letter with 5 across and 1 down is unchecked, and one with 5
                    // across and 2 down lies in a two-letter slot.
                    if ((n == 2 && set.Has(I::CkTwoLet)) || (n == 1 && set.Has(I::CkUnchecked))) {
                        mark = true;
                        break;
                    }
                    // Has an effect only while CkUnchecked is off, because with it on a length of
                    // 1 has already marked the square and left the loop.
                    if (n == 1 && set.Has(I::CkConsecutiveUnchecked)) {
                        // An unchecked letter beside another unchecked one.
                        const QPoint a = across ? QPoint(0, -1) : QPoint(-1, 0);
                        // The neighbours compared lie at right angles to the direction under test.
                        // For the letter at (4, 3) with a down length of 1 they are (3, 3) and (5,
                        // 3), and one of them having a down length of 1 too is enough.
                        const QPoint p = sq->Pos();
                        const TSquare* before = SqAt(p + a);
                        const TSquare* after = SqAt(p - a);
                        if ((before->IsLet() && runLen(p.x() + a.x(), p.y() + a.y(), across) == 1)
                            || (after->IsLet() && runLen(p.x() - a.x(), p.y() - a.y(), across) == 1)) {
                            mark = true;
                            break;
                        }
                    }
                }
            }
            if (mark) {
                now = col;
                found = true;
            }
        }
        if (now == shown)
            continue;
        sq->FStatusColor = now;
        RedrawSquareFully(*sq);
        // Redrawing the square paints over the cursor standing on it, so the cursor is drawn
        // again.
        if (sq->Pos() == CPos && m_view)
            m_view->DrawCursor();
    }
    if (!m_host)
        return;
    if (found)
        m_host->StatusMsg(kStyleMessage);
    else if (m_host->StatusText() == kStyleMessage)
        m_host->StatusMsg(QString());
}

// Adds up squares, not slots, over both directions. For length 1 the two are the same number; for
// a greater length each slot counts with all its squares, so one slot of 2 adds 2.
int TGrid::NumOneLetSlots(int length) const
{
    int n = 0;
    for (bool across : {false, true})
        for (int len : StraightRunLengths(*this, across))
            if (len == length)
                ++n;
    return n;
}

// True as soon as one letter square has a straight run shorter than 2 in either direction. It
// looks at the pattern alone, whatever style rules are switched on.
bool TGrid::HasNonInterlocking() const
{
    const std::vector<int> down = StraightRunLengths(*this, false);
    const std::vector<int> across = StraightRunLengths(*this, true);
    for (const auto& sq : m_squares)
        if (sq->IsLet() && (down[size_t(sq->GridIndex())] < 2 || across[size_t(sq->GridIndex())] < 2))
            return true;
    return false;
}

TSymmetrySet TGrid::HasBlockSym() const
{
    using S = TSymmetry;
    // Works by elimination: the set starts with all these symmetries and each square takes out
    // those it disproves. NoSym is not taken out by any test, so the result is not empty. A
    // combined symmetry must go whenever one of its parts goes, which is why the lists below
    // overlap.
    TSymmetrySet result{S::NoSym, S::NormSym, S::DualSym, S::LeftRSym, S::TopBSym, S::DualMirrorSym, S::MaxSym};
    const bool square = m_xmax == m_ymax;
    for (const auto& sq : m_squares) {
        const int x = sq->X(), y = sq->Y();
        // The mirrored coordinates count from 1: in a grid 15 wide, x = 4 has its partner at x2 =
        // 12.
        const int x2 = m_xmax - x + 1, y2 = m_ymax - y + 1;
        const TBlock kind = sq->BlockType();
        auto differs = [&](int ix, int iy) {
            const TBlock other = GetSq(ix, iy)->BlockType();
            return other != kind && other != TBlock::PictureVoid;
        };
        auto remove = [&](std::initializer_list<S> members) {
            for (S m : members)
                result.Exclude(m);
        };
        // Half turn. The centre square of a grid with odd sides is its own partner and is left
        // out.
        if (!(x2 == x && 2 * y == m_ymax + 1) && differs(x2, y2))
            remove({S::NormSym, S::DualSym, S::MaxSym});
        // Quarter turns, one each way. In a 15 by 15 grid (4, 2) is compared with (14, 4) and (2,
        // 12); the centre (8, 8) turns onto itself and is skipped.
        const bool skipQuarter = (m_xmax - y + 1 == x) && !(square && y != x);
        if (!skipQuarter && (differs(m_xmax - y + 1, x) || differs(y, m_ymax - x + 1)))
            remove({S::DualSym, S::MaxSym});
        // Left-right mirror; the middle column of an odd width is its own image.
        if (x2 != x && differs(x2, y))
            remove({S::LeftRSym, S::DualMirrorSym, S::MaxSym});
        if (y2 != y && differs(x, y2))
            remove({S::TopBSym, S::DualMirrorSym, S::MaxSym});
        // Both mirrors one after the other amount to a half turn, so a mismatch here rules out
        // DualMirrorSym as well.
        if (y2 != y && differs(x2, y2))
            remove({S::DualMirrorSym, S::MaxSym});
        // MaxSym also needs both diagonal mirrors, and those are compared on a square grid only.
        // There, at 15 by 15, (4, 2) is compared with (14, 12) and (2, 4).
        if (square && (differs(m_xmax - y + 1, m_ymax - x + 1) || differs(y, x)))
            remove({S::MaxSym});
    }
    return result;
}

void TGrid::SetOneLetterWords(bool allowed)
{
    const int wanted = allowed ? 1 : 2;
    if (Fill().MinWdLen == wanted)
        return;
    // Stored before the loop so that the attribute update of each square can already see the new
    // minimum.
    Fill().MinWdLen = wanted;
    for (auto& sq : m_squares)
        UpdateAttribs(sq->Pos());
}

// ---------------------------------------------------------------- finishing

namespace {

// The numbers written in a linked clue's number text match its chain: each
// run of digits equals the default number of the slot at its position, no
// more runs than slots.
bool NumbersMatchChain(const QString& text, const TWordSlotIds& chain)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    size_t k = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const QString run = it.next().captured();
        // The size test guards the index. With slots numbered 5, 12 and 20, the text "5, 12"
        // passes, since fewer runs than slots are accepted; "5, 20" fails at k = 1, where 20 meets
        // 12. A text without digits passes too.
        if (k >= chain.size() || run != SlotDefaultNumber(*chain[k]))
            return false;
        ++k;
    }
    return true;
}

} // namespace

// Checks clue squares first, then unwritten clues, then the numbers of linked clues. A normal
// return lets the caller's command go on, even after a warning the user dismissed; EAbort stops
// it. With alwaysShowMessages, unwritten clues or a wrong link number end in EAbort whatever the
// user answers.
void TGrid::CheckDoneOK(bool alwaysShowMessages)
{
    // Clue squares: writing the puzzle's XML finds arrows and clues that do
    // not match (and selects the squares concerned).
    if (ClueSqCount() > 0 && HasClueSquares() && (alwaysShowMessages || !IsHintOff(0x1000000, QString()))) {
        // A scratch document: the XML is built only for the problems GetXML reports in err and is
        // dropped at the end of this block.
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("quorlex");
        top.append_attribute("xmlns").set_value(kXMLQuorlexNamespace);
        TGridXMLOptions options;
        options.CellSize = Layout().CellSize;
        QString err;
        // Taken before GetXML, which may change the selection.
        const TGridMarks marks = Marks();
        GetXML(top, options, err);
        ClearXMLNodes();
        // Cancel goes back to mend the clue squares: the box has told the
        // user what is wrong, so the command ends silently.
        if (!err.isEmpty() && ShowHintDlg(kDoneCaption, err, 0x1000000, QString(), HINT_CANCEL) == IDCANCEL)
            throw EAbort();
        // A quiet check leaves the user's own selection as it was.
        if (!alwaysShowMessages) {
            // Cancel has thrown before this point, so in that case the squares selected by GetXML
            // stay selected for the user to see.
            ClearSelection();
            RestoreMarks(marks);
        }
    }
    const bool crossword
        = Kind().PuzzleStyle == TPuzzleStyle::pzCrossword && ClueSettings().Numbering != TNumberingMethod::ByLetter;
    // The cursor to the first slot without a clue, and the check ends.
    auto toFirstUnwritten = [this] {
        for (const auto& sq : m_squares) {
            for (bool across : {true, false}) {
                if (!sq->HasStart(across) || sq->GetLinkedDirec(across))
                    continue;
                const TClue* clue = sq->Clue(across);
                if (TClue::HasClue(clue) || (clue && clue->IsContinuation()))
                    continue;
                SetCursorPos(sq->Pos());
                SetCurDirec(across);
                throw EAbort();
            }
        }
        // Reached when no slot matches. The lambda leaves by EAbort on both paths, so the code
        // after a call to it does not run.
        throw EAbort();
    };
    // Slots that still have blank letters are counted as well, as noBlanks is false.
    const int unwritten = crossword && ClueSqCount() == 0 ? UnwrittenClues(false) : 0;
    if (unwritten > 0 && alwaysShowMessages) {
        // Asked for (the grid check), unwritten clues are always reported.
        MsgBox(QStringLiteral("Existen pistas no escritas: %1.\r\rPuede escribir pistas usando las opciones del "
                              "menú Pista.")
                   .arg(unwritten == 1 ? QStringLiteral("1 palabra no tiene pista")
                                       : QStringLiteral("%1 palabras no tienen pista").arg(unwritten)),
               kDoneCaption, MB_OK | MB_ICONINFORMATION);
        toFirstUnwritten();
    }
    if (unwritten > 0) {
        // Unlike the message above, this hint lets the check go on to the linked clues unless the
        // user cancels.
        const int answer
            = ShowHintDlg(kDoneCaption,
                          QStringLiteral("Existen pistas no escritas.\r\rPuede escribir pistas usando las opciones "
                                         "del menú Pista."),
                          0x40000, QString(), HINT_CANCEL);
        if (answer == IDCANCEL)
            toFirstUnwritten();
    }
    if (!crossword || Input().SomeSel)
        return;
    for (const auto& sq : m_squares) {
        for (bool across : {false, true}) {
            if (!sq->HasClueLinkStart(across))
                continue;
            // HasClueLinkStart is the only guard here: head and head->Links are used without a
            // null test.
            const TClue* head = sq->Clue(across);
            const TWordSlotIds chain = sq->GetLinkedSlots(across);
            const QString& text = head->Links->NumberText;
            // Two forms are accepted: the exact string the program would write for the chain, or a
            // text of the user's own whose digit runs agree with it.
            if (text == SlotIdsNumberString(chain) || NumbersMatchChain(text, chain))
                continue;
            const int answer = ShowHintDlg(
                kDoneCaption,
                QStringLiteral("El número de la pista vinculada no coincide con los números de los cuadros vinculados"),
                -1, QStringLiteral("LinkNumberMismatch"), HINT_CANCEL);
            // Only the first mismatch is reported. It ends either in EAbort with the cursor on the
            // chain's head, or in the plain return below.
            if (alwaysShowMessages || answer == IDCANCEL) {
                SetCursorPos(sq->Pos());
                SetCurDirec(across);
                throw EAbort();
            }
            return;
        }
    }
}

// Besides answering, this changes state: it sets the charset of the clue font and of the grid font
// to one that can hold their text. The clue font is set before the grid text is examined, so it
// may have changed even when the result is false.
bool TGrid::CheckCharsetCompatible()
{
    // Two pools, because clues and grid have separate fonts and may end up with different
    // charsets. Clue-square lines and typed solutions go with the grid.
    QString clueText, gridText;
    for (int x = 1; x <= m_xmax; ++x) {
        for (int y = 1; y <= m_ymax; ++y) {
            const TSquare* sq = GetSq(x, y);
            if (sq->IsNonBlankLetter())
                gridText += sq->LetterText();
            if (sq->IsClueSquare())
                gridText += static_cast<const TClueSquare*>(sq)->ClueLines().join(QString());
            if (!sq->IsLet())
                continue;
            for (bool across : {false, true}) {
                if (!sq->HasClueOrLinkText(across))
                    continue;
                const TClue* clue = sq->Clue(across);
                if (clue->IsContinuation())
                    clueText += clue->Links->LinkText;
                clueText += clue->PlainText ? clue->TextClue : QString::fromLatin1(clue->RTFClue);
                clueText += clue->Format + clue->Citation + clue->CustomNumber;
                gridText += clue->Solution;
            }
        }
    }
    // Headings and see-texts join the clue pool, so one heading can decide the charset even if the
    // clues themselves would fit another.
    clueText += ClueSettings().ClueProps.AcrossText + ClueSettings().ClueProps.DownText + ClueSettings().ClueProps.AText
        + ClueSettings().ClueProps.DText + ClueSettings().ClueProps.SeeText;

    // The order is the preference: the first charset that encodes the whole text wins, and -1
    // means that none does.
    static constexpr int kCandidates[] = {0, 161, 162, 238, 186, 204};
    auto findCharset = [](const QString& text) {
        for (int cs : kCandidates)
            if (CanEncode(text, cs))
                return cs;
        return -1;
    };
    int clueCharset = ClueSettings().ClueFont.Charset();
    if (!CanEncode(clueText, clueCharset)) {
        clueCharset = findCharset(clueText);
        if (clueCharset < 0)
            return false;
    }
    ClueSettings().ClueFont.SetCharset(clueCharset);
    int gridCharset = 0;
    if (!gridText.isEmpty()) {
        gridCharset = Look().Font.Charset();
        // A charset of 0 or 1 is not taken as it stands but searched for again from the top of the
        // candidates.
        if (gridCharset <= 1 || !CanEncode(gridText, gridCharset)) {
            gridCharset = findCharset(gridText);
            if (gridCharset < 0)
                return false;
        }
    }
    Look().Font.SetCharset(gridCharset);
    for (const auto& sq : m_squares) {
        if (!sq->IsNonBlankLetter())
            continue;
        const QString t = sq->LetterText();
        // Being encodable is not enough for a square: its text must also keep its length when
        // converted, so three letters have to give three units.
        if (StringToCharset(t, gridCharset).size() != t.size())
            return false;
    }
    QString texts = Texts().TitleText + Texts().AuthorText + Texts().CopyText + Texts().DescriptText
        + Texts().Instructions + Kind().AlphabetW + ClueSettings().FillinFormat + Kind().CodeHintLetters
        + FileState().OrigTemplate + WordSearch().lastHiddenWord + WordSearch().LastHiddenLetters;
    for (const auto& k : KeyWords)
        texts += k->KWord;
    // No other charset is tried for these texts; they must fit the one already settled for the
    // grid.
    if (!CanEncode(texts, gridCharset))
        return false;
    // Word list names are tested against the charset ResolveCharset gives for -1, not against the
    // grid's.
    const QString names = Fill().FillSettings.BaseList + Fill().FillSettings.ThemeList + Fill().FDefaultList;
    return CanEncode(names, ResolveCharset(-1));
}

// ---------------------------------------------------------------- features

bool TGrid::HasClueLists() const
{
    return !IsSudoku() && !IsWordSearch() && !IsCoded() && !HasClueSquares();
}

bool TGrid::HasClues() const
{
    // Numbered clues written before the grid got clue squares or a letter
    // code are no clues of the puzzle: nothing shows or prints them.
    if (!HasClueLists())
        return false;
    // Bend marks alone: the clue lists are the puzzle's once one is written.
    if (ClueSqCount() > 0)
        return GetTotClues(true) != UnwrittenClues(false);
    // Without bend marks, a puzzle that has clue lists counts as having clues even when none is
    // written yet.
    return true;
}

bool TGrid::HasClueSquares() const
{
    for (const auto& sq : m_squares)
        if (sq->IsClueSquare())
            return true;
    return false;
}

// A clue's link is kept in its Citation. An ordinary citation therefore does not count here, while
// HasCitations accepts any that is not empty.
bool TGrid::HasClueURLs() const
{
    for (const auto& sq : m_squares)
        for (bool across : {false, true})
            if (const TClue* c = sq->Clue(across); c && sq->HasStart(across) && IsURLOrRelativePath(c->Citation))
                return true;
    return false;
}

bool TGrid::HasCitations() const
{
    for (const auto& sq : m_squares)
        for (bool across : {false, true})
            if (const TClue* c = sq->Clue(across); c && sq->HasClueStartDirec(across) && !c->Citation.isEmpty())
                return true;
    return false;
}

bool TGrid::HasRebus() const
{
    for (const auto& sq : m_squares)
        if (sq->IsLet() && sq->IsRebus())
            return true;
    return false;
}

bool TGrid::HasLinkedClues() const
{
    for (const auto& sq : m_squares)
        if (sq->HasClueLink(true) || sq->HasClueLink(false))
            return true;
    return false;
}

// ---------------------------------------------------------------- queries

namespace {

// The square lies in a straight slot that still has a blank.
bool InIncompleteSlot(const TGrid& g, const TSquare& sq)
{
    // Linked slots are not followed. The callers pass squares that hold a letter, so a blank found
    // here is another square of the slot.
    for (bool across : {false, true})
        for (const TSquare* s : g.GetWordSquares(sq.Pos(), across, false))
            if (s->IsBlank())
                return true;
    return false;
}

} // namespace

QString TGrid::UsedLetters(bool onlyIncomplete) const
{
    QString result;
    for (const auto& sq : m_squares) {
        if (!sq->IsNonBlankLetter() || sq->IsRebus())
            continue;
        const QChar c = sq->WideLetter();
        // The duplicate test comes first because it is cheaper than walking the slots. A letter
        // passed over here for lying in complete slots can still be added by a later square.
        if (result.contains(c) || (onlyIncomplete && !InIncompleteSlot(*this, *sq)))
            continue;
        result += c;
    }
    return result;
}

// Unlike UsedLetters, this keeps repeats: two squares with the same text give two entries.
QStringList TGrid::UsedRebus(bool onlyIncomplete) const
{
    QStringList result;
    for (const auto& sq : m_squares)
        if (sq->IsNonBlankLetter() && sq->IsRebus() && (!onlyIncomplete || InIncompleteSlot(*this, *sq)))
            result << sq->LetterText();
    return result;
}

QString TGrid::CodeSolutionText() const
{
    return Kind().WorkoutSolution.join(QStringLiteral("\r\n")).trimmed();
}

void TGrid::UpdateNotepad(const QString& text)
{
    // Unchanged text must not mark the puzzle as changed.
    if (text == Texts().NotepadText)
        return;
    Texts().NotepadText = text;
    SetHasChanged(true);
}

void TGrid::ViewEditScores()
{
    if (!m_dialogs)
        return;
    TWordScoresData data;
    if (m_fileHost)
        data.Lists = m_fileHost->WordListNames();
    const QString wanted = Fill().LastFillList.isEmpty() ? Fill().FDefaultList : Fill().LastFillList;
    // Becomes -1 when the wanted list is not among the names, as happens without a file host,
    // where the names stay empty.
    data.SelectedList = int(data.Lists.indexOf(wanted, 0));
    data.Words = GetWordList(true);
    m_dialogs->WordScores(*this, data);
}

} // namespace qlx
