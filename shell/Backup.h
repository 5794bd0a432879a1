#pragma once
// Backup and restore of the user's files: word lists, theme lists, export
// formats, templates, clue databases, custom look-up files and, on request,
// the settings file and the product key. A backup is one zip archive; a
// restore reads such an archive or the cabinet archive of an older version.
//
// Nothing is lost on the way: a backup is written beside the chosen file and
// renamed over it once complete; a restore first reads and checks every entry
// into a file beside its destination and replaces nothing until all of them
// are there, and a failure then puts the old files back.

#include "base/Exceptions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace qlx {

// A backup or restore that cannot be done; the message names the file or
// the entry and the cause.
class EBackupError : public SimpleMessageException {
public:
    using SimpleMessageException::SimpleMessageException;
};

// The folders a backup reads and a restore writes (without trailing "/").
struct TBackupFolders {
    QString ListDir, ThemeListDir, ExportFormatDir, TemplateDir, DatabaseDir;
    QStringList LookupFiles; // full names
    QString SettingFile; // full name
    QString ListBackupDir; // replaced word lists are copied here (empty: none)
    QString ExeDir; // the program folder (sample puzzles of old cabinets)
    bool MayWriteProgramFolder = false;
    // Where a commit keeps its journal (empty: beside the settings file).
    QString JournalFile;
};

// The first-level folders of an archive.
extern const QString kBackupListFolder; // "Word Lists"
extern const QString kBackupExportFolder; // "Exportar Formatos"
extern const QString kBackupTemplateFolder; // "Templates"
extern const QString kBackupDatabaseFolder; // "Clue Databases"
extern const QString kBackupLookupFolder; // "Búsqueda personalizada"

// One file of a backup: its name in the archive ("/" between levels) and
// the file it is read from.
struct TBackupEntry {
    QString EntryName;
    QString FileName;
};

// "Quorlex_backup_2024_03_09" ("word_list_backup_..." for lists only).
QString BackupFileProposal(const QDate& day, bool listsOnly);

// The files a backup offers, in archive-layout order: word lists and theme
// lists, then (unless listsOnly) export formats, templates with their
// subfolders, clue databases and look-up files. ".$$M" files are left out.
std::vector<TBackupEntry> BackupCandidates(const TBackupFolders& folders, bool listsOnly);

// Told of each entry as it is handled (its name); false cancels.
using TBackupProgress = std::function<bool(const QString& entryName)>;

enum class TArchiveOutcome { Done, Cancelled, Empty };

// Writes the entries, deflated with UTF-8 names, into a new file beside
// zipName and renames it over zipName once the whole archive is on disk.
// Cancelled or Empty write nothing; a failure raises EBackupError. Either
// way a file that was at zipName stays as it was.
TArchiveOutcome WriteBackupArchive(const QString& zipName, const std::vector<TBackupEntry>& entries,
                                   const TBackupProgress& progress);

// The entry names of a zip archive, in archive order. An archive that cannot
// be read, or one with an entry that would leave its folder ("..", an
// absolute or drive path) or is a link, raises EBackupError and is refused
// whole.
QStringList ReadArchiveEntryNames(const QString& zipName);

// A root entry ending in ".reg" or ".bin" (exactly so): the settings.
bool IsSettingsEntry(const QString& entryName);

// Where an entry of an archive goes ("/" or "\" between levels), empty when
// it is skipped. Cabinet names also know the sample puzzles' folder
// "Rompecabezas" (only when the program folder may be written), and keep
// the proposed destination for an unknown folder; *oldDatabase tells a
// cabinet's clue database. A destination never leaves its folder.
QString RestoreDestination(const QString& entryName, const TBackupFolders& folders);
QString CabinetDestination(const QString& storedName, const QString& proposed, const TBackupFolders& folders,
                           bool* oldDatabase = nullptr);

// Why a restore leaves out an entry that would go to dest (empty: it comes
// in; an empty dest is an entry of no folder of the program). Each folder
// takes only names of the kind a backup takes from it (".lst" lists in the
// list folder, ".cluedatabase" clue databases, no subfolders but the
// templates'), and no folder takes a side file of a database ("-journal",
// "-wal", "-shm": the database would take it for its own) or a name of the
// program's own temporary files. A cabinet of an older version keeps its
// old kinds; the rest holds for it too.
QString RestoreRefusal(const QString& entryName, const QString& dest, const TBackupFolders& folders,
                       bool cabinet = false);
// "... llegaría dos veces al mismo archivo": every entry of a name that
// two entries would land on is refused.
extern const QString kRestoreTwiceText;

// A restore staged file by file beside the destinations; nothing is replaced
// before Commit. The destructor removes what was staged and not committed.
class TRestoreSet {
public:
    explicit TRestoreSet(TBackupFolders folders);
    ~TRestoreSet();
    TRestoreSet(const TRestoreSet&) = delete;
    TRestoreSet& operator=(const TRestoreSet&) = delete;

    // Reads every entry that chosen accepts into a file beside its
    // destination, checking sizes and checksums; a registry export is also
    // parsed. A damaged or cut archive raises EBackupError naming the entry.
    TArchiveOutcome StageZip(const QString& zipName, const std::function<bool(const QString& entryName)>& chosen,
                             const TBackupProgress& progress);
    // The same for an old cabinet archive (the whole set it begins).
    TArchiveOutcome StageCabinet(const QString& cabName, const TBackupProgress& progress);

    // Replaces the destinations: replaced word lists are first copied to the
    // list-backup folder; each old file is kept aside until every new one is
    // in, the settings file last; then `last` runs (the registry import).
    // Any failure, also of `last`, puts every old file back and raises.
    void Commit(const std::function<void()>& last = {});

    // The destinations staged so far, in order.
    QStringList Destinations() const;
    // The entries left out, each "entry: why", in archive order.
    QStringList Refused() const;
    // Clue databases of the old comma-separated format a cabinet held.
    QStringList OldDatabaseFiles() const;

private:
    TArchiveOutcome StageZipEntries(const QString& zipName, const std::function<bool(const QString&)>& chosen,
                                    const TBackupProgress& progress);
    TArchiveOutcome StageCabinetFiles(const QString& cabName, const TBackupProgress& progress);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- a restore cut short, and what a killed program leaves behind

// The journal of a restore's commit: the renames it is about to make, on
// disk before the first of them and removed once the commit is through.
// The program keeps it beside the user hive (RestoreJournalFile), which it
// finds before it reads any setting.
QString RestoreJournalOf(const TBackupFolders& folders);
QString RestoreJournalFile();

// At start, before anything is read: a commit that its journal shows cut
// short is undone, every old file back in place and every new one gone, so
// each file is either all old or all new. The journal then goes. Returns
// what could not be put back (empty: all went well, or there was nothing).
QString RecoverInterruptedRestore(const QString& journalFile);

// Removes what a killed run of the program left in folders (and below the
// deep ones), and nothing else: files and folders under the program's own
// names that carry the number of a process that has ended (temporary files
// ".qlxtmp-PID-XXXXXX", a restore's ".qlxrestore-PID-XXXXXX" and
// ".qlxold-PID-N-name"), and backup archives of such a process in the
// temporary folder. A running program's files and every other name stay.
// Returns the paths removed.
QStringList RemoveLeftovers(const QStringList& folders, const QStringList& deepFolders);

// What the start tells when leftovers were removed (empty: nothing was).
QString LeftoversRemovedText(const QStringList& removed);

// The temporary folder of a backup archive being built.
QString BackupWorkTemplate();

// Called before each rename of a commit with its number (from 0), and once
// more before the registry import; tests stop a commit there.
void SetRestoreCommitObserver(std::function<void(int step)> observer);

// The settings that name a server, an account or a key, in groups that a
// restore takes whole or leaves whole: the web account, the assistant, and
// the other addresses the program sends to or opens.
enum class TServerGroup { WebAccount, Assistant, Addresses };
struct TServerSettings {
    TServerGroup Group;
    QStringList Values; // the value names
    QStringList ServerValues; // those naming a server
    QStringList SecretValues; // those holding an account, a password or a key
};
const std::vector<TServerSettings>& RestoreServerSettings();

// What a backup holds of one group: the servers it names (an empty text is
// the default server) and whether an account or key comes with them.
struct TServerQuestion {
    TServerGroup Group;
    QStringList Servers;
    bool Account = false;
};

// The question a restore asks before it takes a group (default answer No).
QString ServerQuestionText(const TServerQuestion& q);

// How a restore treats each setting the program reads.
enum class TSettingClass {
    Preference, // comes in
    ThisComputer, // folders, files, programs and libraries, window places: this computer's value stays
    Server, // a server, an account or a key: comes in only with a yes to a question naming it
};

// One row of the settings table. Key is the key below the product key
// ("" the product key itself); with WholeKey every value of Key and of the
// keys below it. Value is the value name, or with Prefix the beginning of
// the names of a family (window places, recent files); a prefix row is
// never a preference, so a family name can never let anything in.
struct TSettingRow {
    QString Key;
    QString Value;
    TSettingClass Class;
    bool Prefix = false;
    bool WholeKey = false;
};
const std::vector<TSettingRow>& SettingClasses();

// The class of a value as the settings store keeps it (the key path below
// the product key, empty parts dropped; names compared as the store does,
// without regard to case); nullopt when the program does not read it.
std::optional<TSettingClass> SettingClassOf(const QStringList& keyBelowProduct, const QString& valueName);

// The largest settings export a restore reads, and the largest value in it.
constexpr qint64 kMaxSettingsExportBytes = qint64(8) << 20;
constexpr qint64 kMaxSettingValueBytes = qint64(64) << 10;

// The largest file of each kind a restore writes (the destination tells
// the kind); 0 for a destination it does not know.
qint64 RestoreSizeLimit(const QString& destination, const TBackupFolders& folders);

// Imports an exported product key into productKey of the user's hive (only
// that key). The export is read by the settings store's own parser and
// every value decided on as the store will keep it: only the settings of
// the table come in; those of this computer stay as they are; a server,
// account or key group comes in only when askServer (with the servers
// named) says yes; no key or value is ever deleted. The export's product
// key may be another version's (Software\Quorlex\10): its keys land in
// productKey. A number of the table of ranges (base/PreferenceRanges.h)
// outside its dialog's range, or of another type, comes in as its default;
// those are returned, each "name = value". The file is deleted afterwards.
// Raises EBackupError.
QStringList ImportRegistryExport(const QString& fileName, const QString& productKey,
                                 const std::function<bool(const TServerQuestion& question)>& askServer = {});

// Whether a value of the product key holds a secret (a password or a key):
// never written into a backup.
bool IsSecretSettingName(const QString& name);

// Exports the user's product key into fileName (a file only its owner may
// read) with the secret values left out. Raises EBackupError.
void ExportProductKey(const QString& productKey, const QString& fileName);

// What a restore tells of what it did not take as it stood (empty: all
// came in): the entries it left out, and the preferences that took their
// default.
QString RestoreReportText(const QStringList& refused, const QStringList& defaulted);
// What a restore that took nothing tells: nothing changed, no restart.
QString NothingRestoredText(const QStringList& refused);

// The windows of a backup or restore, a port so that tests can answer them.
class IBackupWindows {
public:
    virtual ~IBackupWindows() = default;
    // The list window: names with ticks (changed by the user); a null
    // includeSettings hides the settings box. False: cancelled.
    virtual bool ChooseFiles(QWidget* owner, const QStringList& names, std::vector<bool>& ticked, bool* includeSettings)
        = 0;
    // The wait window, from BeginWait to EndWait; Progress shows a file name
    // and returns false once the user cancelled.
    virtual void BeginWait(QWidget* owner, const QString& buttonCaption) = 0;
    virtual bool Progress(const QString& fileName) = 0;
    virtual void EndWait() = 0;
};

// Installs the windows (the caller keeps them); null: the real dialogs.
// Returns the previous ones.
IBackupWindows* SetBackupWindows(IBackupWindows* windows);
IBackupWindows& BackupWindows();

} // namespace qlx
