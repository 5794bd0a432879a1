// The word-list usage dialog as the grid drives it: it fills the dialog from
// the puzzle and the program's settings and stores what the dialog holds.

#include "grid/Grid.h"

#include <QTimer>

namespace qlx {

bool TGrid::ChangeListUsage(int page)
{
    if (!m_host || !m_dialogs)
        return false;
    const std::optional<TListUsageSettings> settings = m_host->ListUsageSettings();
    if (!settings)
        return false;
    IGridDialogs::TListUsageData data;
    data.Settings = *settings;
    bool useAll = Fill().UseAllLists;
    if (settings->GlobalListUsage)
        useAll = settings->GlobalAutoFindLists.isEmpty();
    data.UseAll = useAll;
    data.Searched
        = useAll ? settings->AllLists : (settings->GlobalListUsage ? settings->GlobalAutoFindLists : Fill().WordLists);
    data.DefaultList = GetDefaultList();
    const std::optional<IGridDialogs::TListUsageData> answer = m_dialogs->ListUsage(*this, data, page);
    if (!answer)
        return false;

    TListUsageSettings out = answer->Settings;
    SetHasChanged(true);
    Fill().UseAllLists = answer->UseAll;
    out.GlobalAutoFindLists.clear();
    if (out.GlobalListUsage) {
        if (!Fill().UseAllLists)
            out.GlobalAutoFindLists = answer->Searched;
        Fill().WordLists = out.GlobalAutoFindLists;
    } else {
        Fill().WordLists = Fill().UseAllLists ? QStringList() : answer->Searched;
    }
    m_host->SetListUsageSettings(out, answer->SaveDefault);
    SetDefaultList(answer->DefaultList);
    // The checker restarts once the dialog has gone, when what it reads changed.
    const bool fixed = !out.GridInsightAutoFill;
    const bool restart = out.GridInsightAutoFill != settings->GridInsightAutoFill
        || (fixed
            && (out.GridInsightList != settings->GridInsightList
                || out.GridInsightMinScore != settings->GridInsightMinScore
                || out.GridInsightSubStringLength != settings->GridInsightSubStringLength));
    if (restart)
        QTimer::singleShot(0, this, [this] { ReStartBackgroundFiller(); });
    return true;
}

} // namespace qlx
