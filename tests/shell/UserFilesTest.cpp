// Across the program's code for the user's folders (lists, list backups,
// templates, clue databases, puzzles, exports): a file there is deleted only
// through the one place that knows why it may go (RemoveProgramFile: a list
// backup by its name, a temporary file by the program's own prefix, a file
// the user chose). A delete any other way is how a backup, a list or a
// database of the user's got lost to the program's own housekeeping.

#include "SourceFiles.h"

#include "base/CheckedFile.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

using namespace qlx;
using namespace qlx::test;

namespace {

// The code that may work on the user's folders: the whole program but the
// one place itself (the setup program and the build's own tools are not the
// program).
bool InUsersFolders(const QString& path)
{
    static const QRegularExpression outside(QStringLiteral(R"(^(install|app)/|^base/CheckedFile\.cpp$)"));
    return !outside.match(path).hasMatch();
}

// Where the code deletes a file itself, and why that file is its own.
struct TAllowed {
    const char* path;
    const char* line; // a part of the line
    const char* why;
};
const TAllowed kAllowed[] = {
    {"clues/ClueDatabase.cpp", "QFile::remove(fileName)",
     "a new database this call has just made, when its schema could not be written"},
    {"clues/ui/ClueEditLookups.cpp", "QFile::remove(CacheFile)", "the look-up cache, in the settings folder"},
    {"export/ui/WordPrintDi.cpp", "f.remove()", "a file this call has just created new and could not fill"},
    {"export/ui/AppletExportDi.cpp", "QFile::remove(pdfFile)", "a PDF made in a private temporary folder"},
    {"export/Worksheet.cpp", "QFile::remove(file)", "a page count's file in a private temporary folder"},
    {"export/LibreOffice.cpp", "QFile::remove(pdf)", "the converter's output in a private temporary folder"},
    {"shell/Backup.cpp", "::unlink(destName", "a file a cut-short restore put in, as its journal lists it"},
    {"shell/Backup.cpp", "::unlink(dest.", "the new files of a failed commit, taken out as the old come back"},
    {"shell/Backup.cpp", "QFile::remove(journal", "the restore's own journal, beside the settings"},
    {"shell/Backup.cpp", "removeRecursively() : QFile::remove(path)",
     "leftovers under the program's own names, of processes that have ended"},
    {"shell/Backup.cpp", "ForceDeleteFile(fileName)", "the settings export a restore put beside the settings file"},
    {"base/OSProcs.cpp", "QDir(path).removeRecursively()", "the temporary folders this run made, at its end"},
    {"base/OSProcs.cpp", "QDir(d.filePath()).removeRecursively()",
     "temporary folders marked by a process that has ended"},
    {"base/OSProcs.cpp", "ForceDeleteFile(const QString& fileName)", "the helper itself; its callers are checked"},
    {"base/OSProcs.cpp", "return f.remove();", "the helper itself; its callers are checked"},
    {"base/OSProcs.h", "ForceDeleteFile(const QString& fileName)", "the helper's declaration"},
    {"platform/FileLock.cpp", "::unlink(QFile::encodeName(m_name)", "the lock file this process holds"},
    {"shell/Recovery.cpp", "QFile::remove(", "the recovery folder's own copies and list, in the settings folder"},
};

// The deletes of one source file that do not go through the one place:
// each finding names the line.
QStringList DeleteFaults(const QString& path, const QStringList& lines)
{
    if (!InUsersFolders(path))
        return {};
    static const QRegularExpression remove(QStringLiteral(
        R"(\bForceDeleteFile\s*\(|\bQFile::remove\s*\(|(^|[^\w.>])(::)?unlink(at)?\s*\(|(^|[^\w.>])(std::|::)?remove\s*\([^,]*(constData|c_str)\(\)\s*\)|\bremoveRecursively\s*\(|\bfilesystem::remove(_all)?\s*\(|\.remove\s*\(\s*\)|\bQDir\s*\([^)]*\)\s*\.remove\s*\()"));
    static const QRegularExpression comment(QStringLiteral(R"(^\s*//)"));
    QStringList faults;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (comment.match(line).hasMatch() || !remove.match(line).hasMatch())
            continue;
        const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const TAllowed& a) {
            return path == QLatin1String(a.path) && line.contains(QLatin1String(a.line));
        });
        if (!allowed)
            faults << path + u':' + QString::number(i + 1) + QStringLiteral(": ") + line.trimmed()
                    + QStringLiteral("  (a delete past RemoveProgramFile)");
    }
    return faults;
}

} // namespace

TEST(UserFiles, EveryDeleteInTheUsersFoldersGoesThroughTheOnePlace)
{
    QStringList faults;
    int through = 0;
    for (const auto& [path, lines] : ProgramSources(SourceRoot())) {
        faults << DeleteFaults(path, lines);
        if (InUsersFolders(path))
            for (const QString& line : lines)
                through += line.contains(QStringLiteral("RemoveProgramFile(")) ? 1 : 0;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The scan read the sources: the trim, the history and the restore use it.
    EXPECT_GE(through, 10) << "the sources were not found under " << SourceRoot().toStdString();
}

// The check against each form of a delete it refuses, and what it lets be.
TEST(UserFiles, TheCheckFindsEachWayRoundTheOnePlace)
{
    const struct {
        const char* path;
        const char* source;
        bool refused;
    } cases[] = {
        {"wordlists/ListBackups.cpp", "    QFile::remove(path);", true},
        {"wordlists/X.cpp", "if (!QFile::remove(oldest) && QFileInfo::exists(oldest))", true},
        {"clues/X.cpp", "::unlink(QFile::encodeName(db).constData());", true},
        {"shell/Backup.cpp", "unlink(dest.constData());", true},
        {"export/X.cpp", "QDir(folder).removeRecursively();", true},
        {"gridio/X.cpp", "std::filesystem::remove(path);", true},
        {"newpuzzle/X.cpp", "QFile f(name);\nf.remove();", true},
        {"shell/MainBackup.cpp", "QDir(folder).remove(name);", true},
        {"wordlists/X.cpp", "std::remove(path.toLocal8Bit().constData());", true},
        // The rest of the program, and a delete helper of its own.
        {"shell/MainPuzzle.cpp", "QFile::remove(puzzleFile);", true},
        {"grid/X.cpp", "QFile::remove(fileName);", true},
        {"print/X.cpp", "QDir(folder).removeRecursively();", true},
        {"base/CabReader.cpp", "QFile::remove(part);", true},
        {"wordlists/X.cpp", "ForceDeleteFile(listFile);", true},
        {"shell/Backup.cpp", "ForceDeleteFile(backupFile);", true},
        {"install/Back.cpp", "QFile::remove(kept);", false},
        {"wordlists/X.cpp", "RemoveProgramFile(path, TRemoveWhy::ListBackup);", false},
        {"wordlists/X.cpp", "// QFile::remove(path) was here", false},
        {"wordlists/X.cpp", "words.erase(std::remove(words.begin(), words.end(), w), words.end());", false},
        {"wordlists/X.cpp", "name.remove(u'.');", false},
        {"shell/Recovery.cpp", "QFile::remove(Folder() + name);", false},
        {"shell/Backup.cpp", "    QFile::remove(journalFile);", false},
        {"clues/ClueDatabase.cpp", "            QFile::remove(fileName);", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QStringList faults = DeleteFaults(QString::fromLatin1(c.path), QString::fromUtf8(c.source).split(u'\n'));
        EXPECT_EQ(!faults.isEmpty(), c.refused) << faults.join(u'\n').toStdString();
    }
}

// The one place itself: each reason is proved by the name, or refused.
TEST(UserFiles, TheOnePlaceDeletesOnlyWhatItsReasonProves)
{
    const QString dir = TempDir();
    const struct {
        const char* name;
        TRemoveWhy why;
        bool removed;
    } cases[] = {
        {"English.2024-05-01-1.lst", TRemoveWhy::ListBackup, true},
        {"English.lst", TRemoveWhy::ListBackup, false},
        {"English.2024-02-30-1.lst", TRemoveWhy::ListBackup, false},
        {"Default.cluedatabase", TRemoveWhy::ListBackup, false},
        {".qlxtmp-4711-Ab3xYz.lst", TRemoveWhy::OwnTemporary, true},
        {".qlxrestore-4711-Ab3xYz", TRemoveWhy::OwnTemporary, true},
        {".qlxold-4711-3-English.lst", TRemoveWhy::OwnTemporary, true},
        {"Default.cluedatabase-journal", TRemoveWhy::OwnTemporary, false},
        {"tmp-4711-Ab3xYz.lst", TRemoveWhy::OwnTemporary, false},
        {"Default.cluedatabase", TRemoveWhy::UserChoice, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + u'/' + QString::fromUtf8(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        EXPECT_EQ(RemoveProgramFile(path, c.why), c.removed);
        EXPECT_EQ(QFileInfo::exists(path), !c.removed);
    }
    // A folder goes only as a temporary one of the program's own.
    QDir().mkpath(dir + "/.qlxtmp-4711-Ab3xYz/inner");
    QDir().mkpath(dir + "/Notas/inner");
    EXPECT_FALSE(RemoveProgramFile(dir + "/Notas", TRemoveWhy::UserChoice));
    EXPECT_TRUE(QFileInfo::exists(dir + "/Notas/inner"));
    EXPECT_TRUE(RemoveProgramFile(dir + "/.qlxtmp-4711-Ab3xYz", TRemoveWhy::OwnTemporary));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.qlxtmp-4711-Ab3xYz"));
}
