// The main window's export commands: the export dialog for the active
// puzzle and the submenu of saved export groups and settings.

#include "shell/Main.h"

#include "export/Exporter.h"
#include "export/ui/ExportHost.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/MenuCommand.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace qlx {

namespace {

constexpr int kExportMenuItems = 10;

} // namespace

void TMain::CreateExportMenu(QMenu* parent)
{
    QAction* exportItem = parent->addAction(QStringLiteral("&Exportar..."));
    exportItem->setObjectName(QStringLiteral("Export1"));
    connect(exportItem, &QAction::triggered, this, &TMain::Export1Click);
    ExportFormatMenu = parent->addMenu(QStringLiteral("Formato de exportación"));
    ExportFormatMenu->setObjectName(QStringLiteral("Exportformat1"));
    ExportFormatMenu->menuAction()->setObjectName(QStringLiteral("Exportformat1Item"));
    for (int i = 0; i < kExportMenuItems; ++i) {
        QAction* a = ExportFormatMenu->addAction(QString());
        a->setObjectName(QStringLiteral("ExportFormatItem%1").arg(i));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] {
            TCWWin* w = ActiveCWWin();
            if (!w)
                return;
            const QString name = a->data().toString();
            const bool group = a->property("group").toBool();
            w->TheGrid->ClearSelection();
            RunMenuCommand(QStringLiteral("Exportar"), [w, name, group] {
                if (group)
                    w->ExportSettingGroup(name, QString());
                else
                    w->ExportSetting(name, QString());
            });
        });
    }
    connect(ExportFormatMenu, &QMenu::aboutToShow, this, &TMain::Exportformat1Click);
    connect(parent, &QMenu::aboutToShow, this, [this] {
        TCWWin* w = ActiveCWWin();
        const bool enable = w && w->FillerState == TFillState::NoFill;
        if (QAction* e = findChild<QAction*>(QStringLiteral("Export1")))
            e->setEnabled(enable);
        if (ExportFormats < 0) {
            const QDir dir(S.ExportFormatDir);
            ExportFormats = dir.entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 1;
        }
        ExportFormatMenu->menuAction()->setVisible(ExportFormats == 1);
        ExportFormatMenu->menuAction()->setEnabled(enable);
    });
}

void TMain::Export1Click()
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    RunMenuCommand(QStringLiteral("Exportar"), [w] { w->Export1Click(); });
    ExportFormats = -1;
}

void TMain::Exportformat1Click()
{
    TAppExportHost host(this);
    TExporter exporter(&host);
    QStringList groups = exporter.GetExportGroupsList();
    QStringList formats = exporter.GetExportFormatsList();
    groups.sort(Qt::CaseInsensitive);
    formats.sort(Qt::CaseInsensitive);
    struct TEntry {
        QString name;
        bool group;
        bool separator;
    };
    std::vector<TEntry> entries;
    for (const QString& g : groups)
        entries.push_back({g, true, false});
    if (!groups.isEmpty() && groups.size() != 9 && groups.size() != 10)
        entries.push_back({QString(), false, true});
    for (const QString& f : formats)
        entries.push_back({f, false, false});
    const QList<QAction*> items = ExportFormatMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (i < int(entries.size())) {
            const TEntry& e = entries[size_t(i)];
            a->setSeparator(e.separator);
            a->setText(e.name);
            a->setData(e.name);
            a->setProperty("group", e.group);
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

} // namespace qlx
