#pragma once
// The one way the program replaces a file: everything is written to a
// temporary file beside the target, and the target is replaced only when
// every write and the final flush reached the disk. A full disk, a quota, a
// file-size limit or a read-only file system leaves the old file as it was
// and names the cause.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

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

// Makes a write past the file-size limit fail with EFBIG instead of ending
// the process, so the user keeps the window and the edits. Safe to call
// more than once.
void IgnoreFileSizeSignal();

// A QSaveFile that checks every byte. Qt's own commit renames the temporary
// file even when its last buffered block could not be written; this one
// flushes, compares the size on disk with what was written and syncs before
// it renames. Use it where a QSaveFile would be used (as a QIODevice for
// streams and writers); after a failed commit() errorString() names the
// cause (WriteErrorText).
class TCheckedSaveFile : public QSaveFile {
public:
    explicit TCheckedSaveFile(const QString& fileName = QString());
    ~TCheckedSaveFile() override;

    bool open(OpenMode mode) override;
    // Replaces the target only when the whole file is on disk; otherwise the
    // temporary file goes and the target stays untouched.
    bool commit();

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    void Fail(int err);

    qint64 m_end = 0; // the end of the data written so far
    int m_error = 0; // the first failure's error number (-1: no number)
};

// Writes bytes as the whole content of fileName through TCheckedSaveFile;
// false with the cause in *reason when the file could not be replaced.
bool WriteFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason = nullptr);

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

} // namespace qlx
