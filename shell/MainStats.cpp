// The main window's statistics window: made on first use, shown without
// waiting, and the services it asks of the program.

#include "shell/Main.h"

#include "base/OSProcs.h"
#include "fill/AutoFill.h"
#include "fill/ui/FillWdsDi.h"
#include "fill/ui/StatDi.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "wordlists/ui/ListUpdateDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>

namespace qlx {

// Hands the statistics window and the fill words window tables of callbacks, through which they
// look up words, change word lists and ask about a fill. ShowStatistics builds its table once,
// together with the window, and on each call loads the kept window with the grid it is given.
// StatDialog creates nothing, so its callers must allow for null before the first ShowStatistics.
// The callbacks read the main window's state when they run, not when they are made.
TStatDi* TMain::StatDialog() const
{
    return m_statDi;
}

void TMain::ShowStatistics(TGrid& grid, int page)
{
    // Qt stacks override cursors, so this needs its one matching restore at the end; a return
    // added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // These callbacks outlive the call, so they capture the main window but not the grid, which
    // changes from call to call.
    if (!m_statDi) {
        TStatDiServices sv;
        sv.Registry = [this] {
            return Registry();
        };
        sv.AddWords = [](QWidget* owner, const QStringList& words, const QString& list) {
            DoAddWords(owner, QString(), words, list);
        };
        sv.RemoveWords = [](QWidget* owner, const QStringList& words, const QString& list) {
            DoRemoveWords(owner, list, words.join(u'\n'), words);
        };
        sv.LookupWord = [this](const QString& word) {
            DictLib.LookupInVantrel(word, false);
        };
        sv.CanLookup = [this] {
            return DictLib.Loaded();
        };
        sv.EditBlackList = [this] {
            EditBlackList();
        };
        // The words of an automatic fill on show, as the engine writes them.
        sv.ShownFill = [this](TGrid& g) -> TShownFillWord {
            // The window is found by the address of its grid. With no such window, no filler or no
            // fill in progress, the empty function returned tells the caller there is nothing to
            // ask.
            TCWWin* w = nullptr;
            for (TCWWin* c : PuzzleWindows())
                if (c->TheGrid == &g)
                    w = c;
            TAutoFill* f = w ? w->AutoFiller() : nullptr;
            if (!f || w->FillerState == TFillState::NoFill)
                return {};
            // The words are fetched once, and shared ownership keeps them alive for as long as a
            // copy of the returned function exists.
            auto rows = std::make_shared<std::vector<TFilledWordRow>>(f->GetFilledWords(false, false));
            return [rows](const QPoint& start, bool across, int length) {
                // Start, direction and length must all agree: a row at X 3, Y 0, across, length 5
                // does not answer for length 4. A matching row without data gives an empty string,
                // as no match does.
                for (const TFilledWordRow& r : *rows)
                    if (r.X == start.x() && r.Y == start.y() && r.Across == across && r.Length == length)
                        return r.Data.P ? r.Word : QString();
                return QString();
            };
        };
        m_statDi = new TStatDi(this, std::move(sv));
    }
    m_statDi->GetStats(&grid, page);
    m_statDi->show();
    m_statDi->raise();
    QApplication::restoreOverrideCursor();
}

TFillWdsServices TMain::FillWordsServices()
{
    TFillWdsServices sv;
    sv.RemoveWords = [](QWidget* owner, const QStringList& words) {
        DoRemoveWords(owner, QString(), words.join(u'\n'), words);
    };
    sv.LookupWord = [this](const QString& word) {
        DictLib.LookupInVantrel(word, false);
    };
    sv.CanLookup = [this] {
        return DictLib.Loaded();
    };
    sv.ShowSimilar = [this] {
        CheckSimMenClick();
    };
    sv.FillShown = [this] {
        TCWWin* w = ActiveCWWin();
        const QAction* next = FillPanel ? FillPanel->findChild<QAction*>(QStringLiteral("NextButton")) : nullptr;
        return w && w->FillerState == TFillState::FillQuery && next && next->isEnabled();
    };
    sv.Lists = [this] {
        std::vector<std::pair<QString, TWordList*>> out;
        // The pointers are borrowed from LoadedLists. SyncWordLists can delete entries there, so
        // the result should be used at once and not kept.
        for (int i = 0; i < LoadedLists.Count(); ++i)
            out.push_back({LoadedLists.Name(i), LoadedLists.GetList(i)});
        return out;
    };
    return sv;
}

void TMain::CheckSimMenClick()
{
    if (TCWWin* w = ActiveCWWin())
        w->TheGrid->ShowStats(2);
}

void TMain::EditBlackList()
{
    const QString file = BlackListFile();
    const QFileInfo info(file);
    bool ok = true;
    // A missing file is created empty so that there is something to open, and it is closed again
    // at the end of this block, before the page opens.
    if (!info.exists()) {
        QFile f(file);
        ok = f.open(QIODevice::WriteOnly);
    } else
        ok = info.isFile() && !info.isSymLink();
    if (ok)
        ok = OpenLocalPage(file);
    if (!ok)
        MsgBox(QStringLiteral("No se puede abrir el archivo %1").arg(file), QStringLiteral("Lista negra"),
               MB_OK | MB_ICONERROR);
}

} // namespace qlx
