/*
 * Brings the stored dictionary entries into line with the programs that are there now. Entries are
 * read from the registry, those without a program file are taken out, and a fixed table of
 * programs is then looked up and merged in by name. Display names come from .desktop files, which
 * are scanned anew on each request. The registry is changed last, once the whole list is settled
 * in memory.
 */
#include "wordlists/DictDetect.h"

#include "base/OSProcs.h"
#include "platform/CrashReport.h"
#include "platform/Registry.h"
#include "wordlists/DictLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qlx {

namespace {

struct TDictProbe {
    const char* Program;
    // The arguments after the program; "%s" is the word.
    const char* Arguments;
    // The command's standard output is the answer.
    bool Answer;
};

// Programs that take the word on their command line.
constexpr TDictProbe kDictProbes[] = {
    {"goldendict", "%s", false},
    {"gnome-dictionary", "--look-up=%s", false},
    {"dict", "%s", true},
};

QStringList DesktopEntryFolders()
{
    QStringList data;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // The user's own folder comes first, so an entry there wins over a system one for the same
    // program.
    data << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    data << dirs.split(u':', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& d : data)
        out << d + QStringLiteral("/applications");
    return out;
}

// The values of the [Desktop Entry] group.
QMap<QString, QString> ReadDesktopEntry(const QString& path)
{
    QMap<QString, QString> values;
    QFile f(path);
    // An unreadable file, or one above 1 MiB, counts as an entry without values.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1 << 20)
        return values;
    bool inGroup = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The first '=' splits the line, so "Exec=a --b=c" keeps "a --b=c" as its value; a line
        // with nothing before the '=' is skipped.
        const int eq = int(line.indexOf(u'='));
        if (!inGroup || eq <= 0 || line.startsWith(u'#'))
            continue;
        const QString key = line.left(eq).trimmed();
        // Of a repeated key the first value is kept.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

// The program file of an entry: its file name, else its command's first word.
QString EntryProgram(const TDict& d)
{
    if (!d.FileName.isEmpty())
        return d.FileName;
    const QStringList words = QProcess::splitCommand(d.Command());
    return words.isEmpty() ? QString() : words[0];
}

} // namespace

namespace {

// The [Desktop Entry] values of the first desktop entry that starts program.
QMap<QString, QString> DesktopEntryOf(const QString& program)
{
    // File names alone are compared, so /usr/bin/dict matches an entry whose Exec is just "dict
    // %u".
    const QString wanted = QFileInfo(program).fileName();
    for (const QString& folder : DesktopEntryFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            auto values = ReadDesktopEntry(dir.filePath(file));
            const QStringList exec = QProcess::splitCommand(values.value(QStringLiteral("Exec")));
            if (!exec.isEmpty() && QFileInfo(exec[0]).fileName() == wanted)
                return values;
        }
    }
    return {};
}

} // namespace

QString DesktopEntryName(const QString& program)
{
    const auto values = DesktopEntryOf(program);
    for (const char* key : {"Name[es]", "Name"}) {
        const QString name = values.value(QString::fromLatin1(key));
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString DesktopEntryIcon(const QString& program)
{
    return DesktopEntryOf(program).value(QStringLiteral("Icon"));
}

void AddDetectedDicts(TDictList& list)
{
    int code = 2;
    for (const TDictProbe& probe : kDictProbes) {
        SetProgressCode(code++);
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(probe.Program));
        if (program.isEmpty())
            continue;
        QString name = DesktopEntryName(program);
        if (name.isEmpty())
            name = QString::fromLatin1(probe.Program);
        // The quotes keep a path with spaces in one piece when the command is split later:
        // /usr/bin/dict gives "/usr/bin/dict" %s.
        auto d = std::make_unique<TDict>(
            name, program, QStringLiteral("\"%1\" %2").arg(program, QString::fromLatin1(probe.Arguments)));
        d->DictAnswer = probe.Answer;
        AddOrReplaceDict(std::move(d), list);
    }
}

void DetectInstalledDicts(TRegistry& reg)
{
    SetProgressCode(1);
    TDictList list;
    list.ReadFromReg(reg);
    QStringList dropped;
    // Runs backwards, so that an erase does not shift the entries still to be visited.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TDict& d = *list[i];
        const bool gone = !d.IsWeb() && !SafeFileExists(EntryProgram(d), false);
        if (gone || d.Name == QLatin1String("Search Encarta Dictionary")) {
            // The key must be taken before the erase, which destroys the entry d refers to.
            dropped << d.GetRegKey();
            list.Items.erase(list.Items.begin() + i);
        }
    }
    AddDetectedDicts(list);
    // Everything is known: only now is the registry changed.
    SetProgressCode(14);
    const QString base = QStringLiteral("\\") + reg.CurrentPath();
    // WriteToReg touches the keys of listed entries and no others, so dropped ones are deleted
    // here. This comes before the writing because a detected entry may take the same key again.
    for (const QString& key : dropped)
        reg.DeleteKey(base + QStringLiteral("\\") + key);
    list.WriteToReg(reg);
}

} // namespace qlx
