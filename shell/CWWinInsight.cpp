// The puzzle window's side of the grid-insight window (one window for the
// program, pointed at the active puzzle's grid) and of the word-list usage
// dialog (the program's usage settings, stored and saved as defaults).

#include "shell/CWWin.h"

#include "base/GeneralProcs.h"
#include "fill/ui/GridInsightDi.h"
#include "grid/Grid.h"
#include "platform/Registry.h"
#include "shell/Main.h"
#include "wordlists/PatternSearch.h"

namespace qlx {

// Links puzzle windows to settings that the whole program shares through the main window's S. The
// insight command shows or hides a single window on this puzzle's grid and hands it a callback
// that copies changed options into S. Usage settings travel as a bundle: one method fills it from
// S, the other writes it back and, on request, saves defaults to the registry. Both menu commands
// do nothing while the grid is being filled.
void TCWWin::StoreGridInsightOptions(TMain& main, const TGridInsightOptions& o)
{
    TGridInsightStored& g = main.S.GridInsightOptions;
    g.Enabled = o.Enabled;
    g.Forced = o.Forced;
    g.DuplicateWords = o.DuplicateWords;
    g.DuplicateSubStrings = o.DuplicateSubStrings;
    g.Spelling = o.Spelling;
    g.NoFit = o.NoFit;
    g.NoIntersect = o.NoIntersect;
    g.NoIntersects = o.NoIntersects;
    g.FullFill = o.FullFill;
    g.Timeout = o.Timeout;
}

void TCWWin::GridInsightMenClick(QAction*)
{
    if (!TheGrid || !m_main || TheGrid->FillRunning())
        return;
    TGridInsightDi* d = TGridInsightDi::Instance();
    if (!d) {
        TMain* main = m_main;
        // The callback captures the main window, not this puzzle window, because the insight
        // window can outlast the puzzle that first opened it.
        d = new TGridInsightDi(main, GridInsightOptions(),
                               [main](const TGridInsightOptions& o) { StoreGridInsightOptions(*main, o); });
        TGridInsightDi::SetInstance(d);
    }
    // A visible window is closed even if it was showing another puzzle's grid; choosing the
    // command again opens it on this one.
    if (d->isVisible()) {
        d->close();
        return;
    }
    d->SetGrid(TheGrid, !TheGrid->PuzzleFillListIndices().empty());
    d->show();
    d->raise();
    d->activateWindow();
}

std::optional<TListUsageSettings> TCWWin::ListUsageSettings() const
{
    if (!m_main)
        return std::nullopt;
    const TMainSettings& m = m_main->S;
    TListUsageSettings s;
    s.AllLists = m_main->WordLists;
    s.GlobalListUsage = m.GlobalListUsage;
    s.GlobalAutoFindLists = m.GlobalAutoFindLists;
    s.AnagramList = m.AnagramList;
    s.SpellList = m.SpellList;
    s.ListUsages = m.ListUsages;
    s.SpellRec = m.SpellRec;
    // The settings keep these two as integers; any nonzero value reads as true, and writing back
    // stores 1 or 0.
    s.CheckIntersections = m.CheckIntersections != 0;
    s.AutoFindShowScores = m.AutoFindShowScores != 0;
    s.GridInsightAutoFill = m.GridInsightAutoFill;
    s.GridInsightList = m.GridInsightList;
    s.GridInsightMinScore = m.GridInsightMinScore;
    s.GridInsightSubStringLength = m.GridInsightSubStringLength;
    return s;
}

void TCWWin::SetListUsageSettings(const TListUsageSettings& s, bool saveDefault)
{
    if (!m_main)
        return;
    TMainSettings& m = m_main->S;
    m.GlobalListUsage = s.GlobalListUsage;
    m.GlobalAutoFindLists = s.GlobalAutoFindLists;
    m.AnagramList = s.AnagramList;
    m.SpellList = s.SpellList;
    m.ListUsages = s.ListUsages;
    m.SpellRec = s.SpellRec;
    m.CheckIntersections = s.CheckIntersections ? 1 : 0;
    m.AutoFindShowScores = s.AutoFindShowScores ? 1 : 0;
    m.GridInsightAutoFill = s.GridInsightAutoFill;
    // With automatic fill on, the list, score and length in the bundle are ignored, so the earlier
    // choices survive until it is turned off.
    if (!s.GridInsightAutoFill) {
        m.GridInsightList = s.GridInsightList;
        m.GridInsightMinScore = s.GridInsightMinScore;
        m.GridInsightSubStringLength = s.GridInsightSubStringLength;
    }
    // Only the low byte is kept: 50 stays 50, but 300 would become 44. This is set even when no
    // defaults are saved.
    DefaultFindMinScore = s.ListUsages.MinFindWordScore & 0xFF;
    if (!saveDefault)
        return;
    // S is already updated here, so without a registry the new settings still apply to the running
    // program.
    std::unique_ptr<TRegistry> reg = m_main->Registry();
    if (!reg)
        return;
    reg->WriteBinary(QStringLiteral("List Usage"), m.ListUsages.ToBytes());
    reg->WriteString(QStringLiteral("Anagram List"), m.AnagramList);
    reg->WriteString(QStringLiteral("Spelling List"), m.SpellList);
    reg->WriteBinary(QStringLiteral("Spell data"), m.SpellRec.ToBytes());
    reg->WriteInteger(QStringLiteral("Check Intersects"), m.CheckIntersections);
    reg->WriteInteger(QStringLiteral("AutoFind scores"), m.AutoFindShowScores);
    reg->WriteBool(QStringLiteral("Use global lists"), m.GlobalListUsage);
    // The global names are written only while global lists are in use; otherwise the registry
    // keeps those from before.
    if (m.GlobalListUsage) {
        reg->WriteString(QStringLiteral("Global default list"), m.GlobalDefaultList);
        QStringList names;
        // Names are trimmed and blank ones dropped for the registry only; the list in S stays as
        // given.
        for (const QString& n : m.GlobalAutoFindLists)
            if (!n.trimmed().isEmpty())
                names << n.trimmed();
        reg->WriteString(QStringLiteral("Global lists"), JoinCommaText(names, TCommaBlanks::Keep));
    }
    reg->WriteBool(QStringLiteral("GridInsight AutoFill"), m.GridInsightAutoFill);
    // Same condition as for S above, so values that automatic fill leaves unused don't replace the
    // saved ones.
    if (!m.GridInsightAutoFill) {
        reg->WriteString(QStringLiteral("GridInsight List"), m.GridInsightList);
        reg->WriteInteger(QStringLiteral("GridInsight score"), m.GridInsightMinScore);
        reg->WriteInteger(QStringLiteral("GridInsight substring"), m.GridInsightSubStringLength);
    }
}

void TCWWin::ListUsageMenuClick(QAction*)
{
    if (TheGrid && !TheGrid->FillRunning())
        TheGrid->ChangeListUsage(0);
}

} // namespace qlx
