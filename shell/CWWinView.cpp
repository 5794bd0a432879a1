// The puzzle window's view commands: the current word on the clipboard and
// the two font commands.

#include "shell/CWWin.h"
#include "clues/ui/CharMapDi.h"

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "grid/ui/MyFontDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>

namespace qlx {

QString TCWWin::CopyWordText(const TGrid& g, const QPoint& pos, bool across)
{
    // A single square in the cursor's direction is no word: the crossing
    // word is copied.
    if (g.GetSlotLen(pos, across) < 2)
        across = !across;
    QString word = g.GetRebusWordFrom(pos, across, false);
    if (!word.contains(QChar(BlankLetter)))
        return g.GetSolutionWord(pos, across, false, false);
    word.replace(QChar(BlankLetter), QLatin1Char('?'));
    return word.toUpper();
}

void TCWWin::CopyWord(QAction* Sender)
{
    const int T = Sender ? Sender->data().toInt() : 0;
    TGrid& g = *TheGrid;
    QApplication::clipboard()->setText(CopyWordText(g, g.CursorPos(), g.CurDirec()));
    if (T == 1) {
        g.DeleteWord(false);
        UpdateCaption();
    }
}

void TCWWin::SetGridFont(const TFont& font)
{
    TheGrid->Look().Font = font;
    // The letter heights and the copyright line follow the new face.
    TheGrid->SetCellSizeForScreen(TheGrid->Layout().CellSize);
}

void TCWWin::InsCharMenClick(QAction*)
{
    if (!TheGrid || TheGrid->CheckEditView())
        return;
    TCharMapDi* map = GetCharMapDi();
    map->SetNewFont(TheGrid->Look().Font);
    TGrid* grid = TheGrid;
    map->InsertLet = [grid](QChar c) {
        grid->InsertSymbol(c);
    };
    map->show();
    map->raise();
    map->activateWindow();
}

void TCWWin::Font1Click(QAction*)
{
    TMyFontDialog dialog(this);
    dialog.SetFont(TheGrid->Look().Font);
    connect(&dialog, &TMyFontDialog::applied, this, [this, &dialog] {
        TFont f = dialog.SelectedFont();
        f.SetSize(TheGrid->Look().Font.Size());
        SetGridFont(f);
        // Applied changes are changes of the puzzle: they are saved.
        TheGrid->SetHasChanged(true);
        UpdateCaption();
    });
    if (ExecModal(dialog) == QDialog::Accepted) {
        TheGrid->SetHasChanged(true);
        SetGridFont(dialog.SelectedFont());
        UpdateCaption();
    }
    // Whatever the outcome, an open character map shows the grid's font.
    if (TCharMapDi* map = CharMapDi())
        map->SetNewFont(TheGrid->Look().Font);
}

void TCWWin::WordSearchClueFontClick(QAction*)
{
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ClueFontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(TheGrid->ClueSettings().ClueFont.Font());
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    TFont f = TheGrid->ClueSettings().ClueFont;
    f.Font() = chosen;
    // The clue list of a word search is set from 4 to 36 points.
    f.SetSize(std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : f.Size(), 4, 36));
    TheGrid->ClueSettings().ClueFont = f;
    TheGrid->FixClueFontSizes();
    // The clue font is stored with the puzzle.
    TheGrid->SetHasChanged(true);
    UpdateCaption();
}

} // namespace qlx
