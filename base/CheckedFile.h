#pragma once
// The one way the program replaces a file: everything is written to a
// temporary file of the program's own name beside the target, and the target is replaced only when
// every write and the final flush reached the disk. A full disk, a quota, a
// file-size limit or a read-only file system leaves the old file as it was
// and names the cause.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qlx {

// The text naming why a write failed, from the system's error number:
// "No queda espacio en el disco" for a full disk, SystemErrorText for the
// rest. Never an empty or "unknown" text.
QString WriteErrorText(int err);

// The Spanish text of a system error number; the system's own text for a
// number the program has no text of.
QString SystemErrorText(int err);

// A reason a file operation gave (QFile::errorString(), the system's
// message for an error number) in Spanish, so that it reads right inside
// the program's sentences; a text of another kind comes back unchanged.
QString SpanishReason(const QString& reason);

// Why fileName cannot be written or replaced (something in its place that
// is not a writable file; its folder missing or not writable) in the
// system's words (WriteErrorText); empty when it can.
QString WhyNotReplaceable(const QString& fileName);

// The message of a file that could not be written: with the system's
// reason when there is one, the general guess only when there is none.
QString CannotWriteMessage(const QString& reason = QString());

// Makes a write past the file-size limit fail with EFBIG instead of ending
// the process, so the user keeps the window and the edits. Safe to call
// more than once.
void IgnoreFileSizeSignal();

// The names of the program's own temporary and staged files: a fixed
// prefix, the writing process's number and six random characters, hidden
// beside the file they are to become (".qlxtmp-4711-Ab3xYz"). Only a name of
// this shape (or one a journal lists) is ever removed as a leftover, and
// only once its process has ended; a name that merely looks random is a
// user's file.
QString OwnTempPrefix(); // ".qlxtmp-<this process>-"
QString OwnTempTemplate(const QString& folder, const QString& tail = QString()); // folder/.qlxtmp-PID-XXXXXX<tail>
// A name of that shape in folder that nothing holds yet (the file is not
// made: for writers that create the file themselves).
QString NewOwnTempName(const QString& folder, const QString& tail = QString());
// The process number of one of the program's temporary names; empty when
// the name is not one.
std::optional<long> OwnTempOwner(const QString& fileName);
// The process number of a file the program or its setup leaves only when
// killed: a temporary name (above), a restore's staged or set-aside file,
// or the setup's second name of a file it replaces. Empty for any other
// name: such a file is a user's.
std::optional<long> LeftoverOwner(const QString& fileName);
// Whether the program of that process number has ended (a number that
// cannot be a process: false, the file is kept).
bool ProcessEnded(long pid);

// Saves a killed program left complete (see SetFinishable), in the folders
// given: each whose program has ended is renamed over its target when it is
// newer than the target (or the target is gone), and removed otherwise.
// Returns the targets thus saved.
struct TFinishedSave {
    QString Target;
    long Pid = 0; // the process that was saving it
};
std::vector<TFinishedSave> FinishInterruptedSaves(const QStringList& folders);
// Tests stop a finishable save between its two renames: called with the
// complete file under its second name.
void SetFinishableSaveObserver(std::function<void(const QString& stage)> observer);

// Why the program deletes a file in the user's folders (lists, list
// backups, templates, clue databases, puzzles, exports). Each reason
// carries its proof: a list backup has a backup's name, a temporary file
// the program's own prefix; a file the user chose is the user's word.
enum class TRemoveWhy {
    ListBackup, // a list backup past its limits, or one the user deleted from the history
    OwnTemporary, // a temporary or staged file of the program's own (its prefix and a process number)
    UserChoice, // a file the user chose to delete or to replace
};
// Whether a name (without folder) is one of the program's temporary or
// staged names: ".qlxtmp-", ".qlxdone-", ".qlxrestore-" or ".qlxold-" and a
// process number.
bool IsOwnTempName(const QString& fileName);
// The one place the program deletes a file of the user's folders: refused
// (false, nothing touched) when the name does not prove the reason; a
// write-protected backup or temporary file is made writable first. An own
// temporary folder goes with what it holds. True when the file is gone.
bool RemoveProgramFile(const QString& path, TRemoveWhy why);

// The one way a file is replaced: written under the program's own temporary
// name beside the target (OwnTempTemplate), flushed, its size on disk
// compared with what was written and synced, and only then renamed over the
// target, which keeps its permissions. fileName() is the target. Use it as a
// QIODevice for streams and writers; after a failed commit() errorString()
// names the cause (WriteErrorText). Destroyed without a commit, or after
// cancelWriting(), it leaves the target untouched and its temporary file
// gone.
class TCheckedSaveFile : public QFile {
public:
    explicit TCheckedSaveFile(const QString& fileName = QString());
    ~TCheckedSaveFile() override;

    QString fileName() const { return m_target; }
    void setFileName(const QString& name) { m_target = name; }

    // The new file is readable and writable by its owner alone (0600), from
    // its creation on, whatever the old file's permissions were: for files
    // that hold a secret.
    void SetPrivate(bool priv = true) { m_private = priv; }
    // Once the new file is complete on disk it first takes a name that
    // names its target (".qlxdone-PID-XXXXXX.<target's name>"), then the
    // target's: a program killed between the two renames leaves a file
    // that the next start can prove complete and finish the save with
    // (FinishInterruptedSaves).
    void SetFinishable(bool on = true) { m_finishable = on; }

    bool open(OpenMode mode) override;
    // Replaces the target only when the whole file is on disk; otherwise the
    // temporary file goes and the target stays untouched.
    bool commit();
    void cancelWriting();

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    void Fail(int err);
    void Discard();

    QString m_target; // the file to replace (a link's target once open)
    QString m_temp; // the temporary file being written
    qint64 m_end = 0; // the end of the data written so far
    int m_error = 0; // the first failure's error number (-1: no number)
    bool m_private = false;
    bool m_finishable = false;
};

// Writes bytes as the whole content of fileName through TCheckedSaveFile;
// false with the cause in *reason when the file could not be replaced.
bool WriteFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason = nullptr);
// The same for a file only its owner may read (0600 from its creation on).
bool WritePrivateFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason = nullptr);

// Copies source to target through TCheckedSaveFile: the copy is written
// beside the target and replaces it only when whole, so a failed copy (a
// full disk, an unreadable source) leaves the old target as it was. The new
// file gets the source's permissions. A target that is the source is left
// alone. False with the cause in *reason.
bool CopyFileChecked(const QString& source, const QString& target, QString* reason = nullptr);

// Moves from to to, replacing a file already there in one step (the
// system's rename), so that to always holds either its old or its new
// content. Across file systems the file is copied as CopyFileChecked does
// and the source removed once the copy is in place. False with the cause
// in *reason; the source then stays.
bool MoveFileOver(const QString& from, const QString& to, QString* reason = nullptr);

// Gives the file existing a second name, newName, that must not exist yet: a
// hard link, or a copy (as CopyFileChecked) where the file system has none.
// Nothing is replaced; the first name stays as it was. False with the
// cause in *reason.
bool AddSecondName(const QString& existing, const QString& newName, QString* reason = nullptr);

} // namespace qlx
