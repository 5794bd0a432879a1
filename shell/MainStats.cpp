// The main window's statistics window: made on first use, shown without
// waiting, and the services it asks of the program.

#include "shell/Main.h"

#include "base/OSProcs.h"
#include "fill/ui/StatDi.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "wordlists/ui/ListUpdateDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace qlx {

TStatDi* TMain::StatDialog() const
{
    return m_statDi;
}

void TMain::ShowStatistics(TGrid& grid, int page)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
        m_statDi = new TStatDi(this, std::move(sv));
    }
    m_statDi->GetStats(&grid, page);
    m_statDi->show();
    m_statDi->raise();
    QApplication::restoreOverrideCursor();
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
