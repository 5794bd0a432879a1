/*
 * Registers and removes the puzzle file types of one language edition on an XDG desktop, and
 * writes its launcher entries and theme icon. The paths come from helpers that take the target
 * folder and the edition code, so registration and removal work out the same names without a
 * record. RegisterFileTypes writes the MIME package, the handler entry and the icon, then edits
 * mimeapps.list, and refreshes the databases last. The defaults it displaces go to a side file,
 * which RemoveFileTypes reads back before deleting it. mimeapps.list belongs to other programs
 * too, so it is edited as a list of lines and foreign lines pass through.
 */
#include "install/XdgFiles.h"

#include "platform/OutsideProgram.h"
#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "base/OwnIcons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace qlx {

namespace {

// Compared with whole trimmed lines, so brackets and letter case must match exactly.
const QString kDefaultsGroup = QStringLiteral("[Default Applications]");
const QString kAddedGroup = QStringLiteral("[Added Associations]");

// What update-mime-database writes beside the packages folder.
const QStringList kMimeCacheFiles = {
    QStringLiteral("aliases"),    QStringLiteral("generic-icons"), QStringLiteral("globs"),
    QStringLiteral("globs2"),     QStringLiteral("icons"),         QStringLiteral("magic"),
    QStringLiteral("mime.cache"), QStringLiteral("subclasses"),    QStringLiteral("treemagic"),
    QStringLiteral("types"),      QStringLiteral("version"),       QStringLiteral("XMLnamespaces"),
};

// Creates missing parent folders first, so callers that must not create a folder have to check for
// it themselves. A failed write raises with the file name and the reason.
void WriteTextFile(const QString& fileName, const QString& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString reason;
    if (!WriteFileChecked(fileName, text.toUtf8(), &reason))
        throw SimpleMessageException(QStringLiteral("No se pudo escribir %1: %2").arg(fileName, reason));
    // The mode is set outright, 0644 or with executable 0755, so that the files of an install for
    // all users can be read by everyone whatever the umask of the installing process.
    QFileDevice::Permissions perms
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(fileName, perms);
}

// A missing, unreadable or empty file gives an empty list, so callers need no check of their own.
// Only one closing newline is dropped: "a\nb\n" gives {a, b} and "a\n\n" gives {a, ""}. Joining
// with newlines and adding one at the end therefore restores the blank lines.
QStringList ReadLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Runs a database tool when it is installed; its output is not wanted.
void RunTool(const QString& tool, const QString& folder)
{
    const QString path = QStandardPaths::findExecutable(tool);
    // The tools are optional: without the tool or its folder nothing is run and nothing is
    // reported.
    if (path.isEmpty() || !QFileInfo(folder).isDir())
        return;
    TOutsideRun run;
    run.Program = path;
    run.Arguments = {folder};
    run.TimeLimitMs = 60000;
    RunOutsideProgram(run, QStringLiteral("Actualizando la base de datos del escritorio..."));
}

QString MimeFolder(const TXdgTarget& t)
{
    return t.dataFolder + QStringLiteral("/mime");
}

QString ApplicationsFolder(const TXdgTarget& t)
{
    return t.dataFolder + QStringLiteral("/applications");
}

// The edition code is part of the name, so two editions keep separate packages in one folder: code
// "ES" gives "Quorlex.11.ES.xml".
QString PackageFile(const TXdgTarget& t, const QString& code)
{
    return MimeFolder(t) + QStringLiteral("/packages/") + FileTypeId(code) + QStringLiteral(".xml");
}

QString HandlerFile(const TXdgTarget& t, const QString& code)
{
    return ApplicationsFolder(t) + QLatin1Char('/') + FileTypeId(code) + QStringLiteral(".desktop");
}

QString DefaultsFile(const TXdgTarget& t)
{
    return ApplicationsFolder(t) + QStringLiteral("/mimeapps.list");
}

// The default applications the install took over ("type=value" lines, as
// they stood), so that the removal puts them back.
QString TakenDefaultsFile(const TXdgTarget& t, const QString& code)
{
    return ApplicationsFolder(t) + QLatin1Char('/') + FileTypeId(code) + QStringLiteral(".taken-defaults");
}

// The lists of default applications a desktop reads, in its order.
QStringList DefaultsLists(bool sharedOnly)
{
    // The order is the precedence, configuration folders before data folders, because
    // DefaultApplicationFor stops at the first value it finds.
    QStringList files;
    QStringList config = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (sharedOnly) {
        // The toolkit puts the user's own folder first in each list. It is dropped so that the
        // personal defaults of whoever runs an install for all users do not count.
        if (!config.isEmpty())
            config.removeFirst();
        if (!data.isEmpty())
            data.removeFirst();
        // The first shared data folder as the setup sees it, also when the
        // toolkit's list differs.
        const QString first = QFileInfo(QDir::cleanPath(GetSpecialFolder(17))).path();
        // XdgTargetFor(true) derives its data folder the same way, so the list an install for all
        // users writes is among those read here.
        if (!data.contains(first))
            data.prepend(first);
    }
    for (const QString& c : config)
        files << c + QStringLiteral("/mimeapps.list");
    for (const QString& d : data)
        files << d + QStringLiteral("/applications/mimeapps.list");
    return files;
}

// The type a file name has in the system's database, other than ours.
QString KnownTypeOf(const QString& fileName)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(fileName);
    for (const QMimeType& t : types) {
        // On a repair the database may already hold our own ".jpz" type. If it counted as the
        // system's, RegisterFileTypes would leave its definition out of the package it rewrites,
        // and the type would vanish.
        if (t.name() != OwnJpzMimeType())
            return t.name();
    }
    return {};
}

void RemoveIfEmpty(const QString& folder)
{
    // rmdir refuses a folder that still holds something, so no check is needed and a refusal is
    // the wanted result.
    QDir().rmdir(folder);
}

// Removes the files update-mime-database made when no package is left.
void RemoveMimeCache(const QString& mimeFolder)
{
    QDir mime(mimeFolder);
    if (!mime.exists())
        return;
    for (const QString& f : kMimeCacheFiles)
        mime.remove(f);
    // One folder per media type with one generated file per type.
    for (const QString& sub : mime.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // This folder holds the source packages, not generated files; it is tried further down,
        // and goes only when empty.
        if (sub == QStringLiteral("packages"))
            continue;
        QDir media(mime.filePath(sub));
        for (const QString& f : media.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks))
            media.remove(f);
        // Fails, and so keeps the folder, when anything but the generated files is in it.
        mime.rmdir(sub);
    }
    // Must come before the parent, which cannot be empty while this folder exists.
    mime.rmdir(QStringLiteral("packages"));
    RemoveIfEmpty(mimeFolder);
}

bool HasFilesLike(const QString& folder, const QString& pattern)
{
    // Sub-folders count as well, since desktop entries may lie below the applications folder. The
    // search ends at the first match.
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

// Works in one pass over the input, so the backslash of an escape just added is not escaped again:
// a tab becomes a backslash and "t", a single backslash becomes two.
QString DesktopValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Two layers are applied in turn, quoting and then the string escapes. For /opt/a$b 50% the
// quoting gives "/opt/a\$b 50%%", and DesktopValue then doubles the backslash: "/opt/a\\$b 50%%".
// A backslash in the path itself ends up as four.
QString DesktopExecArg(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw SimpleMessageException(
                QStringLiteral("La ruta «%1» contiene caracteres de control y no puede registrarse.").arg(argument));
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted += u'\\';
            quoted += c;
            break;
        // A single percent sign would be read as the start of a field code such as %F.
        case '%': quoted += QStringLiteral("%%"); break;
        default: quoted += c;
        }
    }
    quoted += u'"';
    // The string escapes come on top of the quoting: a backslash is written
    // twice again.
    return DesktopValue(quoted);
}

QString XmlEscape(const QString& text)
{
    // The apostrophe is replaced last; done earlier, the "&" of its entity would itself be
    // escaped.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

TXdgTarget XdgTargetFor(bool allUsers)
{
    TXdgTarget t;
    t.allUsers = allUsers;
    // The data folder that holds the applications folder.
    const QString applications = QDir::cleanPath(GetSpecialFolder(allUsers ? 17 : 3));
    // Needs the cleaned path: with a trailing slash, path() would give the applications folder
    // itself and not its parent.
    t.dataFolder = QFileInfo(applications).path();
    return t;
}

// Also called with "*" as the code, which makes the wildcard RemoveFileTypes uses to look for
// other editions. A changed prefix would leave the files of earlier installs unfound, since
// removal works the names out afresh.
QString FileTypeId(const QString& languageCode)
{
    return QStringLiteral("Quorlex.11.") + languageCode;
}

QString PuzzleMimeType()
{
    return QStringLiteral("application/x-quorlex-puzzle");
}

QString OldPuzzleMimeType()
{
    return QStringLiteral("application/x-quorlex4-puzzle");
}

QString OwnJpzMimeType()
{
    return QStringLiteral("application/x-quorlex-jpz");
}

QString DefaultApplicationFor(const QString& mimeType, bool sharedOnly)
{
    for (const QString& file : DefaultsLists(sharedOnly)) {
        bool inDefaults = false;
        for (const QString& raw : ReadLines(file)) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[')) {
                // Any other header ends the group, so an entry under "[Added Associations]" does
                // not count as a default.
                inDefaults = line == kDefaultsGroup;
                continue;
            }
            if (!inDefaults)
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq).trimmed() == mimeType) {
                const QString value = line.mid(eq + 1).trimmed();
                // An empty value does not end the search; later lines and lists are still tried.
                // Of several entries the first counts: "a.desktop;b.desktop;" gives "a.desktop".
                if (!value.isEmpty())
                    return value.section(u';', 0, 0);
            }
        }
    }
    return {};
}

// Can be run again over an existing registration: the package and the entry are rewritten whole,
// and our old default lines are taken out before the new ones go in. An exception leaves in place
// what was written before it.
void RegisterFileTypes(const TXdgTarget& target, const QString& languageCode, const QString& mainProgram)
{
    const QString id = FileTypeId(languageCode);
    const QString desktopId = id + QStringLiteral(".desktop");
    const QString comment = QStringLiteral("Archivo de rompecabezas");

    // The MIME package.
    QString jpzType = KnownTypeOf(QStringLiteral("puzzle.jpz"));
    // When the system knows a type for ".jpz", the package leaves it out, but the handler entry
    // below still names that type.
    const bool ownJpz = jpzType.isEmpty();
    if (ownJpz)
        jpzType = OwnJpzMimeType();
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    // Our puzzle files show the program icon.
    auto addType = [&](const QString& type, const QString& text, const QString& glob) {
        // All four values go into one arg() call, which fills the markers in a single pass, so a
        // "%1" inside a value is not taken for a marker.
        xml += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                              "    <icon name=\"%4\"/>\n    <glob pattern=\"%3\"/>\n  </mime-type>\n")
                   .arg(XmlEscape(type), XmlEscape(text), XmlEscape(glob), XmlEscape(ProgramIconName()));
    };
    addType(PuzzleMimeType(), comment, QStringLiteral("*.qlx"));
    addType(OldPuzzleMimeType(), QStringLiteral("Quorlex 4/5"), QStringLiteral("*.qx4"));
    if (ownJpz)
        addType(OwnJpzMimeType(), QStringLiteral("Solucionador de Crucigrama"), QStringLiteral("*.jpz"));
    xml += QStringLiteral("</mime-info>\n");
    WriteTextFile(PackageFile(target, languageCode), xml);

    // The entry that opens the types: hidden from menus, the files in its
    // command line.
    const QStringList types = {PuzzleMimeType(), OldPuzzleMimeType(), jpzType};
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + DesktopValue(LanguageSettings().VersionedTitle) + u'\n';
    entry += QStringLiteral("Comment=") + DesktopValue(comment) + u'\n';
    // "%F" is added after the quoting, because DesktopExecArg would double its percent sign and
    // the desktop would pass it on as plain text.
    entry += QStringLiteral("Exec=") + DesktopExecArg(mainProgram) + QStringLiteral(" %F\n");
    entry += QStringLiteral("Icon=") + ProgramIconName() + u'\n';
    entry += QStringLiteral("MimeType=") + types.join(u';') + QStringLiteral(";\n");
    entry += QStringLiteral("NoDisplay=true\nTerminal=false\n");
    WriteTextFile(HandlerFile(target, languageCode), entry);
    InstallProgramIcon(target);

    // Default applications: our own types always, ".jpz" only when no
    // program is its default yet.
    QStringList ours = {PuzzleMimeType(), OldPuzzleMimeType()};
    const QString jpzDefault = DefaultApplicationFor(jpzType, target.allUsers);
    // On a repair the default found may be our own entry; it counts as free, and its line is
    // written anew.
    if (jpzDefault.isEmpty() || jpzDefault == desktopId)
        ours << jpzType;
    QStringList lines = ReadLines(DefaultsFile(target));
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kDefaultsGroup) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << kDefaultsGroup;
        group = lines.size() - 1;
    }
    // One past the last line of the group: the next header or the end of the file. The removals
    // and insertions below have to keep it in step.
    qsizetype end = group + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    // The user's own defaults that ours replace are kept to be put back;
    // those a repair finds (ours, or kept before) stay as they were.
    QStringList taken = ReadLines(TakenDefaultsFile(target, languageCode));
    const auto takenHas = [&taken](const QString& type) {
        for (const QString& t : taken)
            if (t.section(u'=', 0, 0) == type)
                return true;
        return false;
    };
    // Runs from the bottom up, so a removal shifts only lines already looked at.
    for (qsizetype i = end - 1; i > group; --i) {
        const QString key = lines[i].section(u'=', 0, 0).trimmed();
        if (ours.contains(key)) {
            QStringList ids = lines[i].section(u'=', 1).trimmed().split(u';', Qt::SkipEmptyParts);
            ids.removeAll(desktopId);
            // With our entry "Quorlex.11.ES.desktop", the value
            // "foo.desktop;Quorlex.11.ES.desktop;" is kept as "foo.desktop;". A type already in
            // the side file is not kept again, so a repair cannot overwrite what the first install
            // found.
            if (!ids.isEmpty() && !takenHas(key))
                taken << key + u'=' + ids.join(u';') + u';';
            lines.removeAt(i);
            --end;
        }
    }
    // Written before mimeapps.list, so the displaced defaults are on disk by the time their lines
    // disappear.
    if (!taken.isEmpty())
        WriteTextFile(TakenDefaultsFile(target, languageCode), taken.join(u'\n') + u'\n');
    // Steps back over the blank lines that close the group, so that ours join the other values and
    // the gap before the next header stays.
    while (end > group + 1 && lines[end - 1].trimmed().isEmpty())
        --end;
    for (const QString& type : ours)
        lines.insert(end++, type + u'=' + desktopId + u';');
    WriteTextFile(DefaultsFile(target), lines.join(u'\n') + u'\n');

    // The tools read the files written above, so they run last.
    RunTool(QStringLiteral("update-mime-database"), MimeFolder(target));
    RunTool(QStringLiteral("update-desktop-database"), ApplicationsFolder(target));
}

void RemoveFileTypes(const TXdgTarget& target, const QString& languageCode)
{
    const QString desktopId = FileTypeId(languageCode) + QStringLiteral(".desktop");

    QFile::remove(PackageFile(target, languageCode));
    const QString packages = MimeFolder(target) + QStringLiteral("/packages");
    // Packages of other editions or programs, hidden files included, mean the database is still
    // needed and is only refreshed. Otherwise the generated files are removed by hand.
    if (QFileInfo(packages).isDir() && QDir(packages).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        RemoveMimeCache(MimeFolder(target));
    else
        RunTool(QStringLiteral("update-mime-database"), MimeFolder(target));

    // Deleted before the other entries are looked up, or this edition's own entry would keep the
    // icon in place.
    QFile::remove(HandlerFile(target, languageCode));
    // The icon goes with the last edition's entry that names it.
    const QStringList others
        = QDir(ApplicationsFolder(target))
              .entryList({FileTypeId(QStringLiteral("*")) + QStringLiteral(".desktop")}, QDir::Files);
    if (others.isEmpty())
        RemoveProgramIcon(target);

    // The user's defaults the install took over, put back where ours still
    // stand; where the user chose another since, his choice stays.
    std::map<QString, QString> taken;
    for (const QString& line : ReadLines(TakenDefaultsFile(target, languageCode))) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            taken[line.left(eq)] = line.mid(eq + 1);
    }
    QFile::remove(TakenDefaultsFile(target, languageCode));

    // Our lines of the default and added applications.
    const QString defaults = DefaultsFile(target);
    if (QFileInfo::exists(defaults)) {
        QStringList lines = ReadLines(defaults);
        bool inOurGroups = false;
        bool inDefaults = false;
        bool anyValue = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(u'[')) {
                inOurGroups = line == kDefaultsGroup || line == kAddedGroup;
                inDefaults = line == kDefaultsGroup;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            if (inDefaults) {
                const QString key = line.left(eq).trimmed();
                const auto before = taken.find(key);
                // Put back only when our entry stands alone in the value. If another program
                // stands beside it, the code further down just takes ours out.
                if (before != taken.end()
                    && line.mid(eq + 1).split(u';', Qt::SkipEmptyParts) == QStringList{desktopId}) {
                    lines[i] = key + u'=' + before->second;
                    anyValue = true;
                    continue;
                }
            }
            if (inOurGroups) {
                QStringList ids = line.mid(eq + 1).split(u';', Qt::SkipEmptyParts);
                // "a.desktop;Quorlex.11.ES.desktop;" becomes "a.desktop;". Values that do not name
                // our entry keep their exact text.
                if (ids.removeAll(desktopId) > 0) {
                    if (ids.isEmpty()) {
                        // Stepping back cancels the loop's increment; otherwise the line that
                        // moves up would be skipped.
                        lines.removeAt(i--);
                        continue;
                    }
                    lines[i] = line.left(eq) + u'=' + ids.join(u';') + u';';
                }
            }
            // Reached by each remaining "key=value" line of whatever group; one is enough to keep
            // the file.
            anyValue = true;
        }
        if (anyValue) {
            WriteTextFile(defaults, lines.join(u'\n') + u'\n');
        } else {
            // With no value left, the file goes only when it holds nothing but blank lines and our
            // two headers. A comment or another group keeps it.
            bool onlyGroups = true;
            for (const QString& l : lines) {
                const QString t = l.trimmed();
                if (!t.isEmpty() && t != kDefaultsGroup && t != kAddedGroup)
                    onlyGroups = false;
            }
            if (onlyGroups)
                QFile::remove(defaults);
            else
                WriteTextFile(defaults, lines.join(u'\n') + u'\n');
        }
    }

    const QString apps = ApplicationsFolder(target);
    if (QFileInfo(apps).isDir()) {
        // While any program has an entry here, the cache is refreshed. Without entries the cache
        // is useless and would only keep the folder from being removed.
        if (HasFilesLike(apps, QStringLiteral("*.desktop")))
            RunTool(QStringLiteral("update-desktop-database"), apps);
        else
            QFile::remove(apps + QStringLiteral("/mimeinfo.cache"));
        RemoveIfEmpty(apps);
    }
}

QString ProgramIconFile(const TXdgTarget& target)
{
    return target.dataFolder + QStringLiteral("/icons/hicolor/scalable/apps/") + ProgramIconName()
        + QStringLiteral(".svg");
}

void InstallProgramIcon(const TXdgTarget& target)
{
    WriteTextFile(ProgramIconFile(target), QString::fromUtf8(ProgramIconSvg()));
    // A desktop that keeps an icon cache sees the new icon once the theme
    // folder's time changes.
    const QString theme = target.dataFolder + QStringLiteral("/icons/hicolor");
    if (QFileInfo::exists(theme + QStringLiteral("/icon-theme.cache")))
        RunTool(QStringLiteral("gtk-update-icon-cache"), theme);
}

void RemoveProgramIcon(const TXdgTarget& target)
{
    const QString file = ProgramIconFile(target);
    // When there was no icon to delete, the theme folders are not touched.
    if (!QFile::remove(file))
        return;
    // Our folders of the theme, when nothing else is left in them.
    QDir dir = QFileInfo(file).dir();
    // Four levels up from the icon are apps, scalable, hicolor and icons, so the data folder
    // itself is never tried. The first folder that is not empty ends the climb. cdUp comes first
    // because rmdir takes a name within the parent.
    for (int level = 0; level < 4; ++level) {
        const QString name = dir.dirName();
        if (!dir.cdUp() || !dir.rmdir(name))
            break;
    }
}

// Reports failure by its result instead of raising, also when the path of the program cannot be
// written as an Exec argument. The name becomes the file name as it stands, so it must not contain
// a slash.
bool WriteShortcut(const QString& folder, const QString& name, const QString& program)
{
    try {
        // WriteTextFile would create the missing folder, so a desktop or menu folder that does not
        // exist has to be caught here.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return false;
        QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
        entry += QStringLiteral("Name=") + DesktopValue(name) + u'\n';
        entry += QStringLiteral("Exec=") + DesktopExecArg(program) + u'\n';
        entry += QStringLiteral("Path=") + DesktopValue(QFileInfo(program).absolutePath()) + u'\n';
        entry += QStringLiteral("Icon=") + ProgramIconName() + u'\n';
        entry += QStringLiteral("Terminal=false\n");
        // Marked executable, as some desktops start a launcher lying in a folder only then.
        WriteTextFile(QDir(folder).filePath(name + QStringLiteral(".desktop")), entry, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qlx
