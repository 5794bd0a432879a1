// "Opciones": the preferences dialog on the main window's settings, and the
// hand-over of those settings to the parts of the program that keep a copy.

#include "shell/Main.h"
#include "base/CheckedFile.h"

#include "base/LookupFolder.h"

#include "clues/ClueDatabase.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ClueGridFrame.h"
#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "platform/Canvas.h"
#include "platform/Registry.h"
#include "settings/ProductRegistry.h"
#include "shell/CWWin.h"
#include "shell/PrefDi.h"
#include "shell/Recovery.h"
#include "wordlists/ui/ListView.h"

#include "base/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QFile>
#include <QFileInfo>

namespace qlx {

// Carries the settings between the registry, S and the preferences dialog. EditPref loads the
// dialog from S, the clue editor and the registry; on acceptance ApplyPrefDialog stores the values
// in S and passes them on to the parts that keep copies. The bulk reaches the registry only with
// the default box ticked, but changed clue drop lines and removed dictionary keys are written
// regardless. Look-up lists in the look-up folder are registered by bare name, which
// CustomLookupFiles completes again.
QString TMain::LookupFilesDir() const
{
    return LookupFolderFor(S.TemplateDir);
}

void TMain::MoveOldLookupLists()
{
    const QStringList moved = MoveOldLookupFiles(S.TemplateDir);
    if (moved.isEmpty())
        return;
    // Entries that named a moved list by its old full name name it by its
    // file name now, which the look-up folder completes.
    const int count = ReadRegInt(QStringLiteral("Lookup Count"), 0);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("Lookup%1").arg(i);
        // The stored path is normalised before the comparison: on Windows C:\Listas\a.txt is
        // looked for as C:/Listas/a.txt and, if it was moved, stored again as a.txt.
        const QString file = QDir::cleanPath(QDir::fromNativeSeparators(ReadRegString(key)));
        if (moved.contains(file))
            SaveRegString(key, QFileInfo(file).fileName());
    }
}

// Gives file and caption pairs in registry order. Empty entries are skipped, so positions in the
// result need not match the key numbers.
QList<QPair<QString, QString>> TMain::CustomLookupFiles() const
{
    QList<QPair<QString, QString>> out;
    const QString folder = LookupFilesDir();
    const int count = ReadRegInt(QStringLiteral("Lookup Count"), 0);
    for (int i = 0; i < count; ++i) {
        QString file = ReadRegString(QStringLiteral("Lookup%1").arg(i));
        if (file.isEmpty())
            continue;
        // With D:/Listas as the folder, rios.txt becomes D:/Listas/rios.txt; a name with a slash
        // of either kind stays as it is.
        if (!file.contains(u'/') && !file.contains(u'\\'))
            file = QDir(folder).filePath(file);
        out.append({file, ReadRegString(QStringLiteral("Lookup Capt%1").arg(i))});
    }
    return out;
}

// Copies values and redraws nothing itself: EditPref redraws the open grids afterwards.
void ApplyDisplaySettings(const TMainSettings& s)
{
    TGridDrawSettings& d = GridDrawSettings();
    d.CursorColour = s.CursorColor;
    d.SmoothCursorDrawing = s.SmoothCursorDrawing != 0;
    d.SelCol = s.SelCol;
    d.SelColTxt = s.SelColTxt;
    d.PuzVisColor = s.PuzVisColor;
    d.SelKeyCol = s.SelKeyCol;
    d.ThemeFillCol = s.ThemeFillCol;
    d.NewClueSqCol = s.NewClueSqCol;
    d.ThemeColBold = s.ThemeColorOptions & ThemeColBold;
    d.ThemeColColored = s.ThemeColorOptions & ThemeColColored;
    QFont words = s.WordListFont.font.Font();
    // setPointSize needs a positive size, so with zero or less the font keeps the size that Font()
    // gave it.
    if (s.WordListFont.font.Size() > 0)
        words.setPointSize(s.WordListFont.font.Size());
    SetWordListFont(words);
    SetThemeFillColor(ToQColor(s.ThemeFillCol));
    SetClueListOrder({s.ShowRecentCluesFirst, s.PunctInsensitiveClueSorting});
}

// The tag is the page to open, clamped to the existing ones: -1 opens the first page, 99 the last.
void TMain::EditPref(int tag)
{
    TEditDi* editor = ClueEditor();
    TPrefDi d(this, LanguageCode, DictLib.Loaded(), LookupFilesDir());
    d.Pages->setCurrentIndex(std::clamp(tag, 0, d.Pages->count() - 1));
    d.LoadFrom(S);
    if (editor)
        d.SetLookups(editor->CustomLookups());
    d.DictFrame->GetSettingFile = [this] {
        return Registry();
    };
    {
        // The frame is started from a copy built entry by entry, so cancelling leaves the editor's
        // own list untouched. Without an editor list the registry supplies the entries.
        TDictList dicts;
        if (editor && editor->Dicts) {
            for (const auto& e : editor->Dicts->Items)
                dicts.Items.push_back(std::make_unique<TDict>(*e));
        } else {
            auto reg = Registry();
            if (reg->OpenKey(QStringLiteral("Dicts"), false))
                dicts.ReadFromReg(*reg);
        }
        d.DictFrame->Init(dicts);
    }
    const bool ok = ExecModal(d) == QDialog::Accepted;
    // The dictionary detection rewrote the key whatever the outcome.
    if (editor && d.DictFrame->Detected())
        editor->SetDictButtons(false);
    if (ok) {
        ApplyPrefDialog(d);
        for (TCWWin* w : PuzzleWindows()) {
            if (!w->TheGrid)
                continue;
            if (w == ActiveCWWin())
                w->TheGrid->GridChanged();
            if (IGridView* v = w->TheGrid->View())
                v->RedrawAll();
        }
    }
    // This part runs after a cancel too; S then still holds the font it had before.
    const QFont dbFont = S.DatabaseFont.font.Font();
    if (TClueDatabaseManager* manager = TClueDatabaseManager::Instance())
        manager->SetDatabaseFont(dbFont);
    if (editor && editor->ClueFrame)
        editor->ClueFrame->SetFont(dbFont);
}

void TMain::ApplyPrefDialog(TPrefDi& d)
{
    TEditDi* editor = ClueEditor();
    // Read before StoreTo overwrites S, as the recovery timer is told only of a real change.
    const int64_t period = S.AutoBackUpSeconds;
    d.StoreTo(S);
    ApplyDisplaySettings(S);
    if (S.AutoBackUpSeconds != period && Recovery)
        Recovery->PeriodChanged();

    // Look-up lists chosen outside the look-up folder are copied there,
    // replacing a file of that name.
    QList<QPair<QString, QString>> lookups;
    for (const TPrefLookup& l : d.LookupEntries()) {
        if (!l.Source.isEmpty()) {
            QDir().mkpath(QFileInfo(l.File).path());
            // A list that cannot be copied is left out of lookups, and so out of the editor and of
            // the registry entries written below.
            if (!CopyFileChecked(l.Source, l.File))
                continue;
        }
        lookups.append({l.File, l.Caption});
    }
    if (editor)
        editor->SetCustomLookups(lookups);

    const QStringList drops = d.ClueDropLines();
    if (drops != S.ClueDropDefaults) {
        S.ClueDropDefaults = drops;
        SaveRegString(QStringLiteral("Clue drop items"), JoinCommaText(drops, TCommaBlanks::Keep));
        if (editor)
            editor->ReloadCitationDefaults();
    }

    // The dictionary entries: removed ones leave the key now, the others
    // reach it with the saved settings.
    TDictList& dicts = d.DictFrame->TheDictList();
    if (!d.DictFrame->RemovedKeys().isEmpty()) {
        auto reg = Registry();
        if (reg->OpenKey(QStringLiteral("Dicts"), false)) {
            const QString base = QStringLiteral("\\") + reg->CurrentPath();
            for (const QString& key : d.DictFrame->RemovedKeys())
                reg->DeleteKey(base + QStringLiteral("\\") + key);
        }
    }
    // The list in the dialog goes when EditPref returns, so the editor gets entries of its own.
    if (editor) {
        auto copy = std::make_unique<TDictList>();
        for (const auto& e : dicts.Items)
            copy->Items.push_back(std::make_unique<TDict>(*e));
        editor->Dicts = std::move(copy);
        editor->MakeDictButtons(false);
    }

    // Without the tick the method ends here, and the registered look-up lists stay as they were.
    if (!d.DefaultCheck->isChecked())
        return;
    auto reg = Registry();
    WritePrefSettings(*reg, S);
    // Entries are numbered from 0, so three lists use Lookup0 to Lookup2. Keys left from a longer
    // list do no harm, since the readers stop at this count.
    reg->WriteInteger(QStringLiteral("Lookup Count"), int32_t(lookups.size()));
    const QString folder = QDir::cleanPath(LookupFilesDir());
    for (int i = 0; i < lookups.size(); ++i) {
        const QFileInfo file(lookups[i].first);
        // A file of the look-up folder is kept by its name alone.
        const bool inFolder = QDir::cleanPath(file.absolutePath()) == folder;
        reg->WriteString(QStringLiteral("Lookup Capt%1").arg(i), lookups[i].second);
        reg->WriteString(QStringLiteral("Lookup%1").arg(i), inFolder ? file.fileName() : file.absoluteFilePath());
    }
    // Noted before Dicts is opened, so that reg can return to this key once the entries are
    // written.
    const QString productPath = QStringLiteral("\\") + reg->CurrentPath();
    if (reg->OpenKey(QStringLiteral("Dicts"), true)) {
        dicts.WriteToReg(*reg);
        reg->OpenKey(productPath, false);
    }
    ProtectUserHive();
}

} // namespace qlx
