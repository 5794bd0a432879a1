/*
 * Opens the clue database manager on the puzzle's own database, or with an empty file name when
 * the puzzle has none.
 */
#include "clues/ui/ClueDatabaseManager.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/ClueDbHostImpl.h"
#include "shell/Main.h"

namespace qlx {

void TCWWin::Browseclues1Click(QAction*)
{
    if (!m_main)
        return;
    InstallMainClueDbHost(*m_main);
    const QString file
        = TheGrid && TheGrid->ClueSettings().Database ? TheGrid->ClueSettings().Database->GetFName() : QString();
    TClueDatabaseManager::Show(m_main, file);
}

} // namespace qlx
