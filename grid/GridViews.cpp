// The grid's three views (edit, puzzle, solution) and whether numbers show;
// the status bar for the cursor, the changed mark, the statistics and
// information dialogs.

#include "grid/Grid.h"

#include "grid/PuzzleInfo.h"
#include "platform/MsgBox.h"

#include <QFileInfo>

#include <algorithm>

namespace qlx {

// Switches between the three views and answers for what the user is told about the grid.
// ChangePuzView sets the view flags, and SetShowNumbers derives from them whether numbers show, so
// it has to run after them. CheckEditView reads the same flags to refuse commands such as
// ShowStats outside the edit view. UpdateStatus reports the cursor's position and findings through
// m_host, while the dialogs are reached through m_dialogs, and either may be null.
void TGrid::ChangePuzView(int AView)
{
    ViewState().FPuzView = AView == 1;
    ViewState().SolutionView = AView == 2;
    ViewState().EditView = AView == 0;
    SetShowNumbers();
    ClearSelection();
    SetCellSizeForScreen(Layout().CellSize);
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::SetShowNumbers()
{
    // The puzzle view shows numbers, the solution view does not, and the edit view asks the host,
    // with no host counting as yes.
    const bool shown = ViewState().FPuzView || (!ViewState().SolutionView && (!m_host || m_host->DefShowNumbers()));
    ClueSettings().Numbered
        = shown && (ClueSettings().Numbering != TNumberingMethod::NoNumbers || HasCustomNumbers(false));
}

// True means the command was refused and the user told, so callers must stop on true.
bool TGrid::CheckEditView()
{
    if (ViewState().EditView)
        return false;
    MsgBox(QStringLiteral("No puede editar la grilla en la vista de rompecabezas o solución.\rHaga clic en Editar "
                          "en la barra de herramientas para regresar al modo de edición."),
           QStringLiteral("Editar rompecabezas"), MB_OK | MB_ICONERROR);
    return true;
}

void TGrid::UpdateStatus()
{
    if (!m_host)
        return;
    m_host->SetPositionPanel(QStringLiteral("%1 : %2").arg(CPos.x()).arg(CPos.y()));
    if (IsWordSearch() && Input().SelStart.x() == 0) {
        QStringList covering;
        for (const auto& k : KeyWords)
            if (k->HasSquare(CPos))
                covering << k->KWord;
        m_host->StatusMsg(covering.join(QStringLiteral(", ")));
    } else if (m_slotStatus && !m_slotStatus->Items.empty()) {
        QString text;
        if (CurSq()->IsLet()) {
            for (const TCheckerStatus& st : m_slotStatus->Items) {
                const std::vector<QPoint>& squares = st.Slot.GridSquares;
                // A slot without a square list is tested by its rectangle.
                const bool inSlot = squares.empty() ? st.Slot.SlotRect().contains(CPos)
                                                    : std::find(squares.begin(), squares.end(), CPos) != squares.end();
                if (!inSlot)
                    continue;
                // A message equal to the text so far is not repeated: A and A give A, while A and
                // B give "A; B".
                if (text.isEmpty() || text == st.Msg)
                    text = st.Msg;
                else
                    text += QStringLiteral("; ") + st.Msg;
            }
        }
        if (!text.isEmpty())
            m_host->StatusMsg(text);
        else if (m_host->StatusText() == m_slotStatus->LastStatusMsg)
            // Only a finding this put there goes: messages from elsewhere stay.
            m_host->StatusMsg(QString());
        // Remembered so that the next call can recognise its own message and clear it.
        m_slotStatus->LastStatusMsg = text;
    }
    SetFillStatusIndicator(Fill().CurrentFillStatus);
}

QString UntitledName()
{
    return QStringLiteral("Sin título");
}

bool IsUntitledName(const QString& fileName)
{
    return QFileInfo(fileName).fileName().contains(UntitledName());
}

namespace {

QString WithoutExtension(const QString& path)
{
    const QFileInfo f(path);
    const QString suffix = f.suffix();
    // Drops only the last suffix and its dot: "a/b.txt" has 7 characters, less 3 and 1, which
    // leaves "a/b".
    return suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
}

} // namespace

QString TGrid::BaseName() const
{
    return WithoutExtension(FileState().FName.contains(UntitledName()) ? FileState().DefFName : FileState().FName);
}

QString TGrid::ModifiedTxt() const
{
    return !HasChanged() && !FileState().FName.contains(UntitledName()) ? QStringLiteral(" (sin modificar)")
                                                                        : QString();
}

void TGrid::ShowStats(int page)
{
    if (CheckEditView())
        return;
    FixupSolutionWords(false, true);
    if (m_dialogs)
        m_dialogs->Statistics(*this, page);
}

void TGrid::ShowInfo(QObject* owner)
{
    if (!m_dialogs)
        return;
    // The dialog works on this separate info, which reaches the grid only if the dialog returns
    // true.
    TPuzzleInfo info = PuzzleInfoOf(*this);
    if (m_dialogs->PuzzleInformation(*this, info, owner))
        ApplyPuzzleInfo(*this, info);
}

} // namespace qlx
