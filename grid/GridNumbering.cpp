// Numbering: the number texts of the squares, renumbering and its side
// effects, and the normal clue numbers.

#include "grid/Grid.h"
#include "grid/History.h"

#include <QLocale>

#include <utility>

namespace qlx {

void TGrid::GetNewNumbers()
{
    for (auto& sq : m_squares)
        sq->SetNumberChanged(false);
    int c = 0;
    if (ClueSettings().Numbering == TNumberingMethod::ByLetter)
        BuildCodeLetterDict();
    for (auto& owned : m_squares) {
        TSquare* sq = owned.get();
        const bool custom = sq->CustomNumber();
        switch (ClueSettings().Numbering) {
        case TNumberingMethod::Normal:
            if (sq->HasAClueStart()) {
                ++c; // a custom number keeps its text but uses up the number
                if (!custom)
                    sq->SetTopLeftNumber(QString::number(c));
            } else if (!custom) {
                sq->SetTopLeftNumber(QString());
            }
            break;
        case TNumberingMethod::Sequential:
            if (!custom)
                sq->SetTopLeftNumber(sq->IsLet() ? QString::number(++c) : QString());
            break;
        case TNumberingMethod::ByLetter:
            if (!custom)
                sq->SetTopLeftNumber(sq->IsNonBlankLetter() ? CodeOf(sq->LetterText()) : QString());
            break;
        case TNumberingMethod::NoNumbers:
            if (!custom)
                sq->SetTopLeftNumber(QString());
            break;
        }
    }
}

QString TGrid::CodeForUndo() const
{
    // The alphabet, then the code's lines: none holds a line break.
    return (QStringList{Kind().AlphabetW} + Kind().WorkoutSolution).join(QLatin1Char('\n'));
}

void TGrid::RestoreCode(const QString& kept)
{
    QStringList lines = kept.split(QLatin1Char('\n'));
    Kind().AlphabetW = lines.takeFirst();
    Kind().WorkoutSolution = lines;
    // Looked up again at the renumbering that ends the undo, once the
    // letters are back too.
    FCodeLetterDict.clear();
}

QString TGrid::CodeOf(const QString& letter) const
{
    // A letter typed in the other case is the same letter of the code.
    const QString code = FCodeLetterDict.value(letter);
    return code.isEmpty() ? FCodeLetterDict.value(letter.toUpper()) : code;
}

const QHash<QString, QString>& TGrid::BuildCodeLetterDict()
{
    if (Kind().SeqCode)
        GetSeqCodeSolution(Kind().WorkoutSolution); // numbers in the order the letters first appear
    FCodeLetterDict.clear();
    for (const QString& line : Kind().WorkoutSolution) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        FCodeLetterDict.insert(line.mid(eq + 1), line.left(eq));
    }
    // A letter the code lacks (typed, pasted or filled from a list with
    // letters beyond the alphabet) would stand in the puzzle with no number,
    // and no solver could solve it: it takes the next number and joins the
    // alphabet.
    // The code as it was goes into the undo step of the edit that brought
    // the letter, so that its undo takes the letter out of the code too.
    if (!Kind().SeqCode && !Kind().WorkoutSolution.isEmpty()) {
        bool kept = false;
        for (const auto& sq : m_squares) {
            if (!sq->IsNonBlankLetter())
                continue;
            const QString letter = sq->LetterText().toUpper();
            if (letter.size() != 1 || !CodeOf(letter).isEmpty())
                continue;
            if (!kept) {
                m_histList->AddItem(sq->X(), sq->Y(), QChar(HistCode) + CodeForUndo());
                kept = true;
            }
            const QString number = QString::number(Kind().WorkoutSolution.size() + 1);
            Kind().WorkoutSolution << number + QLatin1Char('=') + letter;
            if (!Kind().AlphabetW.contains(letter))
                Kind().AlphabetW += letter;
            FCodeLetterDict.insert(letter, number);
            FCodeLettersAdded << letter + QStringLiteral(" = ") + number;
        }
    }
    return FCodeLetterDict;
}

void TGrid::UpdateNumbers()
{
    GetNewNumbers();
    int blocks = 0;
    bool linkChanged = false;
    bool anyChanged = false;
    for (auto& sq : m_squares) {
        if (!sq->IsLet()) {
            ++blocks;
            continue;
        }
        if (!sq->NumberChanged())
            continue;
        anyChanged = true;
        RedrawSquareFully(*sq);
        if (sq->Pos() == CPos && m_view)
            m_view->DrawCursor();
        if (sq->HasClueLink(true) || sq->HasClueLink(false))
            linkChanged = true;
    }
    bool warn = false;
    if (linkChanged) {
        for (auto& sq : m_squares)
            for (bool across : {false, true}) {
                if (!sq->HasClueLinkStart(across))
                    continue;
                TClue* head = sq->Clue(across);
                if (head->DefaultNumber)
                    head->Links->NumberText = SlotIdsNumberString(sq->GetLinkedSlots(across));
                else
                    warn = true;
            }
    }
    if (!FCodeLettersAdded.isEmpty() && m_host) {
        const QStringList added = std::exchange(FCodeLettersAdded, QStringList());
        m_host->ShowHintOnce(QStringLiteral("Código"),
                             QStringLiteral("Letras que no estaban en el código del puzzle recibieron un número "
                                            "y se agregaron a su alfabeto: %1")
                                 .arg(added.join(QStringLiteral(", "))),
                             QStringLiteral("CodeLetterAdded"), 0);
    }
    if (warn && m_host)
        m_host->ShowHintOnce(QStringLiteral("Vincular Pistas"),
                             QStringLiteral("Los números de la grilla tienen cambios que pueden afectar el texto "
                                            "numérico de sus pistas vinculadas"),
                             QStringLiteral("LinkNumChanged"), 29);
    UpdateStatusBlocks(blocks);
    UpdateThemeMarks();
    // Changed numbers were painted over the checker's slot lines: their
    // slots are repainted with the lines on top.
    if (anyChanged && m_view && m_slotStatus)
        for (const TCheckerStatus& f : m_slotStatus->Items) {
            const QRect cells = f.Slot.SlotRect() & QRect(1, 1, m_xmax, m_ymax);
            if (!cells.isEmpty())
                m_view->RedrawCells(cells);
        }
    GridChanged(true);
}

void TGrid::UpdateStatusBlocks(int blocks)
{
    if (Fill().Filling || Kind().PuzzleStyle != TPuzzleStyle::pzCrossword || !m_host)
        return;
    const double percent = 100.0 * blocks / xmaxymax();
    m_host->StatusMsg(QStringLiteral("%1 bloques (%2%), %3 palabras")
                          .arg(blocks)
                          .arg(QLocale::c().toString(percent, 'f', 2))
                          .arg(GetTotClues(false)));
}

bool TGrid::HasCustomNumbers(bool select)
{
    if (select) {
        for (auto& sq : m_squares)
            sq->SetSelected(false);
    }
    TSquare* last = nullptr;
    for (auto& sq : m_squares) {
        if (!sq->IsLet() || (!sq->CustomNumber() && sq->TopRightNumber().isEmpty()))
            continue;
        if (!select)
            return true;
        sq->SetSelected(true);
        last = sq.get();
    }
    if (last) {
        Input().SomeSel = true;
        SetCursorPos(last->Pos());
    }
    return last != nullptr;
}

void TGrid::SetFileLoadedState()
{
    for (auto& sq : m_squares)
        for (bool across : {false, true})
            if (sq->HasClueLinkStart(across)) {
                TClue* head = sq->Clue(across);
                head->DefaultNumber = head->Links->NumberText == SlotIdsNumberString(sq->GetLinkedSlots(across));
            }
}

void TGrid::UpdateThemeMarks()
{
    if (ViewState().FPuzView || ViewState().SolutionView || Kind().PuzzleStyle != TPuzzleStyle::pzCrossword
        || !Layout().IsWindow)
        return;
    if (m_host && m_host->VocabFillRunning())
        return;
    for (auto& sq : m_squares) {
        if (!sq->IsNonBlankLetter())
            continue;
        const bool theme = sq->HasThemeClue();
        if (theme != sq->LastThemeDrawn()) {
            sq->SetLastThemeDrawn(theme);
            SquareRedraw(sq->Pos());
        }
    }
}

// ---------------------------------------------------------------- clue numbers

QString TGrid::ClueNumberStr(int gridIndex) const
{
    int n = 0;
    for (int i = 0; i <= gridIndex && i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->HasAClueStart())
            ++n;
    return QString::number(n);
}

TSquare* TGrid::SqOfNum(int num) const
{
    int n = 0;
    for (const auto& sq : m_squares)
        if (sq->HasAClueStart() && ++n == num)
            return sq.get();
    return nullptr;
}

int TGrid::GetMaxClueNum() const
{
    int n = 0;
    for (const auto& sq : m_squares)
        if (sq->HasAClueStart())
            ++n;
    return n;
}

int TGrid::GetNumClues(bool across, bool noLinkedSeeClues) const
{
    int n = 0;
    for (const auto& sq : m_squares) {
        if (!sq->HasClueStartDirec(across))
            continue;
        const TClue* clue = sq->Clue(across);
        if (noLinkedSeeClues && clue && clue->IsContinuation())
            continue;
        ++n;
    }
    return n;
}

int TGrid::GetTotClues(bool noLinkedSeeClues) const
{
    return GetNumClues(true, noLinkedSeeClues) + GetNumClues(false, noLinkedSeeClues);
}

} // namespace qlx
