/*
 * Gives the clue-database windows access to the main window's settings, registry, folders and open
 * puzzles through one registered host object. Getters read the settings held in m_main.S, while
 * setters change that copy and also write the value to the registry, so both must be kept in step.
 * The host registers itself when it is constructed and withdraws when it is destroyed. It is a Qt
 * child of the main window, which therefore owns it.
 */
#include "shell/ClueDbHostImpl.h"

#include "base/GeneralProcs.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ClueDbHost.h"
#include "clues/ui/ClueEdit.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

// An empty folder stays empty, because adding a slash would turn "no folder" into the root.
// Otherwise "clues" becomes "clues/" and "clues/" is returned unchanged.
QString WithSlash(const QString& dir)
{
    return dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

class TMainClueDbHost : public QObject, public IClueDbHost {
public:
    explicit TMainClueDbHost(TMain& main)
        : QObject(&main)
        , m_main(main)
    {
        setObjectName(QStringLiteral("ClueDbHost"));
        SetClueDbHost(this);
    }
    // Qt deletes children from the parent's base-class destructor, when TMain's own members are
    // already gone, so nothing here may touch m_main.
    ~TMainClueDbHost() override
    {
        // The check keeps a host that was registered later in place when this one goes.
        if (ClueDbHost() == this)
            SetClueDbHost(nullptr);
    }

    IClueDatabasePool* Pool() override { return &m_main; }
    TClueGridOptions GridOptions() const override
    {
        TClueGridOptions o;
        o.ShowHeaders = m_main.S.ShowClueGridHeaders;
        o.AllowEditing = m_main.S.AllowClueGridEditing != 0;
        o.AllowTips = m_main.S.AllowClueGridTips != 0;
        o.ExtraColumns = m_main.S.ExtraClueGridColumns;
        return o;
    }
    // Writes to the registry only the options that differ from the settings in memory. The
    // comparisons therefore have to come before the assignments at the end, which would make
    // everything look unchanged.
    void SetGridOptions(const TClueGridOptions& o) override
    {
        TMainSettings& s = m_main.S;
        if (s.ShowClueGridHeaders != o.ShowHeaders)
            m_main.SaveReg(QStringLiteral("Clue Grid Headers"), o.ShowHeaders);
        if ((s.AllowClueGridEditing != 0) != o.AllowEditing)
            m_main.SaveRegInt(QStringLiteral("Clue Grid Editing"), o.AllowEditing ? 1 : 0);
        if ((s.AllowClueGridTips != 0) != o.AllowTips)
            m_main.SaveRegInt(QStringLiteral("Clue Grid hints"), o.AllowTips ? 1 : 0);
        // Column names are trimmed before they are compared and stored, so " Author" against a
        // stored "Author" counts as no change.
        QStringList columns;
        for (const QString& c : o.ExtraColumns)
            columns << c.trimmed();
        if (s.ExtraClueGridColumns != columns)
            m_main.SaveRegString(QStringLiteral("Clue Grid Columns"), JoinCommaText(columns, TCommaBlanks::Keep));
        s.ShowClueGridHeaders = o.ShowHeaders;
        s.AllowClueGridEditing = o.AllowEditing ? 1 : 0;
        s.AllowClueGridTips = o.AllowTips ? 1 : 0;
        s.ExtraClueGridColumns = columns;
    }
    TDefaultDatClue DefDatClue() const override
    {
        // 1 gives the newest and 2 a random clue; any other stored number, such as 0 or 7, falls
        // back to the oldest.
        const int v = m_main.S.DefDatClue;
        return v == 1 ? TDefaultDatClue::DcNewest : v == 2 ? TDefaultDatClue::DcRandom : TDefaultDatClue::DcOldest;
    }
    int ClueSqMaxLength() const override { return m_main.S.ClueSqMaxDataClue; }
    void SetClueSqMaxLength(int length) override
    {
        m_main.S.ClueSqMaxDataClue = length;
        m_main.SaveRegInt(QStringLiteral("Max clue square length"), length);
    }
    // The setting is kept without a trailing slash, since cleanPath strips it in SetDatabaseDir,
    // and the slash is added on reading: "/data/clues/" is stored as "/data/clues" and returned as
    // "/data/clues/".
    QString DatabaseDir() const override { return WithSlash(m_main.S.DatabaseDir); }
    void SetDatabaseDir(const QString& dir) override
    {
        QString d = QDir::cleanPath(dir);
        m_main.S.DatabaseDir = d;
        m_main.SaveRegString(QStringLiteral("Database Dir"), d);
    }
    QString DefaultDatabaseDir() const override { return m_main.AppDataPath() + QStringLiteral("Clue Databases/"); }
    QFont DatabaseFont() const override { return m_main.S.DatabaseFont.font.Font(); }
    // Reads the entries from the clue editor's citation box at each call; with no editor or no box
    // the list is empty.
    QStringList CiteText() const override
    {
        QStringList items;
        if (TEditDi* editor = ClueEditor(); editor && editor->CiteText)
            for (int i = 0; i < editor->CiteText->count(); ++i)
                items << editor->CiteText->itemText(i);
        return items;
    }
    bool ProcessFilesForClues(TClueDatabase* db, QWidget* owner) override
    {
        return m_main.ProcessFilesForClues(db, owner);
    }
    void DatabasesChanged() override
    {
        // A puzzle whose database file is gone keeps no database.
        for (TCWWin* w : m_main.PuzzleWindows()) {
            TGrid* grid = w->TheGrid;
            if (grid && grid->ClueSettings().Database && !QFileInfo::exists(grid->ClueSettings().Database->GetFName()))
                grid->SetDatabase(QString(), false);
        }
    }
    int ReadInt(const QString& name, int def) override { return m_main.ReadRegInt(name, def); }
    void WriteInt(const QString& name, int value) override { m_main.SaveRegInt(name, value); }
    QByteArray ReadBinary(const QString& name) override
    {
        // A failed read becomes an empty array, so callers cannot tell a missing value from an
        // empty one. WriteBinary has no such guard and lets exceptions through.
        try {
            return m_main.Registry()->ReadBinary(name);
        } catch (const std::exception&) {
            return {};
        }
    }
    void WriteBinary(const QString& name, const QByteArray& value) override
    {
        m_main.Registry()->WriteBinary(name, value);
    }

private:
    TMain& m_main;
};

} // namespace

void InstallMainClueDbHost(TMain& main)
{
    // The name searched for must match the one set in the constructor, or a second call would
    // install another host. The new object needs no variable, as its parent deletes it.
    if (!main.findChild<TMainClueDbHost*>(QStringLiteral("ClueDbHost"), Qt::FindDirectChildrenOnly))
        new TMainClueDbHost(main);
}

} // namespace qlx
