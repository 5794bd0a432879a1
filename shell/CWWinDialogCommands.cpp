// The puzzle window's commands that open its small dialogs (new size,
// letter replacement, clues from a database, custom code, alternate blocks,
// information) and apply their answers to the grid.

#include "shell/CWWin.h"
#include "base/CheckedFile.h"

#include "base/ui/WindowProcs.h"
#include "newpuzzle/ui/GridGeneratorDi.h"
#include "grid/ui/GridEditDialogs.h"
#include "shell/Main.h"

#include "base/Exceptions.h"
#include "platform/MsgBox.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/SelectionAside.h"

#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QCheckBox>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QTemporaryFile>

#include <algorithm>

namespace qlx {

void TCWWin::Resize1Click(QAction*)
{
    TGrid& g = *TheGrid;
    const QRect content = ResizeContentRect(g);
    // The dialog shows the squares it keeps selected; the user's own
    // selection comes back however it closes.
    const TSelectionAside aside(g);
    TResizeDi d(this, &g);
    {
        const QSignalBlocker b1(d.FromL), b2(d.FromT), b3(d.NewW), b4(d.NewH);
        d.FromL->setValue(content.left());
        d.FromT->setValue(content.top());
        d.NewW->setValue(content.width());
        d.NewH->setValue(content.height());
    }
    d.NewHChange();
    if (g.IsWordSearch())
        d.NewTypeLetters->setChecked(true);
    if (ExecModal(d) != QDialog::Accepted || !m_main)
        return;
    const TResizeRequest r = d.Request();
    // The new window reads a copy of the puzzle, so it has all its
    // settings; the copy is a backup, so the old puzzle stays changed.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/XXXXXX.ctm"));
    if (!copy.open())
        throw SimpleMessageException(
            QStringLiteral("No se pudo crear un archivo temporal: %1").arg(SpanishReason(copy.errorString())));
    Save(copy, true);
    copy.close();
    TCWWin* nw = m_main->GetNewForm(-1, QPoint(r.NewW, r.NewH), copy.fileName());
    if (!nw)
        return;
    CopyIntoResized(*nw->TheGrid, g, r);
    nw->SetWindowSizes();
    g.ClearSlotStatus();
    if (nw->TheGrid->View())
        nw->TheGrid->View()->RedrawAll();
    UpdateCaption();
}

void TCWWin::RepLetmenClick(QAction*)
{
    TReplaceLetDi d(this);
    QFont f = TheGrid->Look().Font.Font();
    f.setPointSize(std::max(9, d.font().pointSize()));
    d.OldLet->setFont(f);
    d.NewLet->setFont(f);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    ReplaceLetters(*TheGrid, d.OldLet->text(), d.NewLet->text(), d.ChangeGrid->isChecked(), d.ChangeSol->isChecked());
    // The review window, style check and statistics follow the new letters.
    TheGrid->GridChanged(false);
    UpdateCaption();
}

void TCWWin::AddDataCluesMenClick(QAction*)
{
    if (!m_main || TheGrid->Fill().Filling)
        return;
    TUseDataCluesDi d(this, m_main->GetDatabaseNames());
    // The puzzle's own database comes first to hand.
    if (TheGrid->ClueSettings().Database) {
        const auto found = d.DataNames->findItems(
            m_main->DatabaseDisplayName(TheGrid->ClueSettings().Database->GetFName()), Qt::MatchExactly);
        if (!found.isEmpty())
            d.DataNames->setCurrentItem(found.first());
    }
    if (ExecModal(d) != QDialog::Accepted || !d.DataNames->currentItem())
        return;
    TheGrid->FixupSolutionWords(false, true);
    const TClueDateUsageOptions options = d.DateOptions();
    const QString file = m_main->FullDataFilename(d.DataNames->currentItem()->text());
    try {
        TheGrid->UseCluesFromDatabase(file, false, nullptr, &options);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // The clues placed stay in the puzzle, marked changed; only the
        // database step failed, and the user hears why.
        MsgBoxWnd(this,
                  QStringLiteral("No se pudo terminar el paso en la base de datos de pistas:\n\n") + ExceptionText(e),
                  QStringLiteral("Base De Datos De Pista"), MB_OK | MB_ICONERROR);
    }
    if (d.SetActive->isChecked())
        TheGrid->SetDatabase(file, false);
    TheGrid->SetHasChanged(true);
    TheGrid->GridChanged(false);
    UpdateCaption();
}

void TCWWin::CustomCodeMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    TCodeNumbersDi d(this, &g);
    connect(&d, &TCodeNumbersDi::applied, this, [this] { UpdateCaption(); });
    // Beside the puzzle window, inside its screen.
    QPoint at = mapToGlobal(QPoint(width(), 0));
    if (QScreen* screen
        = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = d.sizeHint();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    d.move(at);
    QStringList code;
    if (g.Kind().SeqCode)
        g.GetSeqCodeSolution(code);
    else
        code = g.Kind().WorkoutSolution;
    {
        const QSignalBlocker block(d.Alphabet);
        d.Alphabet->setText(g.Kind().AlphabetW);
    }
    d.SetRows(CodeRowsOf(code));
    ExecModal(d);
    UpdateCaption();
}

void TCWWin::FillBlocksMenClick(QAction*)
{
    if (CheckEditView())
        return;
    TGrid& g = *TheGrid;
    TFillBlockDi d(this);
    d.GenBut->setEnabled(g.xmax() % 2 == 1 && g.ymax() % 2 == 1);
    const bool accepted = ExecModal(d) == QDialog::Accepted;
    if (accepted && d.FillType < 0) {
        GenPattern(true);
        return;
    }
    if (accepted) {
        FillAlternateBlocks(g, d.FillType);
        g.UpdateNumbers();
        // The blocks end answers: an open review window follows.
        g.RefreshReview();
    } else
        g.UpdateNumbers();
    g.HistList()->SetEndOp(true);
    UpdateCaption();
}

void TCWWin::GenPatternMenClick(QAction*)
{
    GenPattern(false);
}

void TCWWin::GenPattern(bool wantCryptic)
{
    if (CheckEditView())
        return;
    TGrid& g = *TheGrid;
    TGridGeneratorDi d(
        nullptr, [this] { return m_main ? m_main->ReadRegString(QStringLiteral("Grid Generator")) : QString(); },
        [this](const QString& text) {
            if (m_main)
                m_main->SaveRegString(QStringLiteral("Grid Generator"), text);
        });
    if (QAction* add = MenuItem(QStringLiteral("AddGridLibMen"));
        add && HasMenuHandler(QStringLiteral("AddGridLibMen")))
        d.AddToLibrary = [add] {
            add->trigger();
        };
    std::vector<TGridGeneratorDi::TSymItem> items;
    if (QAction* menu = MenuItem(QStringLiteral("SymMenu")); menu && menu->menu())
        for (QAction* a : menu->menu()->actions())
            items.push_back({a->text(), TSymmetry(a->data().toInt())});
    d.SetGrid(g, wantCryptic, items);
    // At the main window's right edge, a tool bar and a half below its top.
    if (m_main) {
        const QRect frame = FrameGeometry(m_main);
        d.adjustSize();
        const QToolBar* bar = m_main->findChild<QToolBar*>();
        d.move(frame.left() + frame.width(), frame.top() + 3 * (bar ? bar->height() : 0) / 2);
    }
    FitFormToMonitor(&d);
    ExecModal(d);
    UpdateCaption();
}

void TCWWin::ShowInfo(QWidget* owner)
{
    TheGrid->ShowInfo(owner);
    UpdateCaption();
}

} // namespace qlx
