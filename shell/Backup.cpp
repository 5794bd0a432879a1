// Backup archives and the staged restore. See Backup.h for what is kept safe.

#include "shell/Backup.h"

#include "base/LookupFolder.h"
#include "base/CabReader.h"
#include "base/CheckedFile.h"
#include "base/PreferenceRanges.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "platform/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <iterator>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

// Packs the user's files into a zip and brings such a zip, or an older cabinet, back in two
// stages. A TRestoreSet first stages every accepted entry as a temporary file beside its
// destination. Its Commit then writes a journal of the planned renames, makes them, and undoes
// them if one fails; RecoverInterruptedRestore uses the same journal to undo a commit that was cut
// short. FolderKinds and the archive folder rules decide which names are packed and where they may
// land. Settings travel as registry text: ExportProductKey leaves secrets out, and
// ImportRegistryExport takes in values by class and asks before it accepts servers.
const QString kBackupListFolder = QStringLiteral("Word Lists");
const QString kBackupExportFolder = QStringLiteral("Exportar Formatos");
const QString kBackupTemplateFolder = QStringLiteral("Templates");
const QString kBackupDatabaseFolder = QStringLiteral("Clue Databases");
const QString kBackupLookupFolder = QStringLiteral("Búsqueda personalizada");

namespace {

// The text says that nothing was restored, so it fits only errors raised while the user's own
// files are still, or are again, as they were.
const QString kDamagedText = QStringLiteral("El archivo de respaldo está dañado o incompleto; no se restauró nada.");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Being noreturn, it lets callers carry on after the failed test without a return value of their
// own, as OpenArchive does. The message is the fixed text, a blank line, then the entry and the
// cause.
[[noreturn]] void Damaged(const QString& entry, const QString& cause)
{
    throw EBackupError(kDamagedText + QStringLiteral("\n\n") + entry + QStringLiteral(": ") + cause);
}

// The files of folder matching the name filter, sorted; with subfolders
// when deep. Names below folder use "/".
QStringList FilesBelow(const QString& folder, const QStringList& filters, bool deep)
{
    // A folder that is not set or does not exist gives an empty list, not an error, so a user who
    // lacks one of the folders still gets a backup of the others.
    QStringList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    // Name filters match in any letter case here, so "*.lst" also finds "A.LST". Without the
    // FollowSymlinks flag a deep walk does not enter linked folders.
    QDirIterator it(folder, filters, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        // A link would bring in the contents of a file that may lie outside the folder, so linked
        // files are passed over.
        if (it.fileInfo().isSymLink())
            continue;
        // The relative name becomes the tail of the entry name: for folder "/u/T" the file
        // "/u/T/a/b.htm" gives "a/b.htm".
        const QString rel = QDir(folder).relativeFilePath(it.filePath());
        if (!rel.endsWith(QStringLiteral(".$$M"), Qt::CaseInsensitive))
            out << rel;
    }
    // Directory order is arbitrary; sorting gives the same archive order on each run.
    out.sort(Qt::CaseInsensitive);
    return out;
}

// Whether path lies inside folder (both cleaned).
bool BackupInside(const QString& folder, const QString& path)
{
    // The test works on the text of the paths and does not resolve links. The added "/" keeps
    // "/u/Lists2/a.lst" from counting as inside "/u/Lists", and the folder itself is not inside
    // itself. An empty folder holds nothing, so a folder that is not set cannot accept a
    // destination.
    const QString f = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    return !f.isEmpty() && p.startsWith(f + QLatin1Char('/')) && p.size() > f.size() + 1;
}

// The step up is resolved in the text alone: "/u/Data/Templates" gives "/u/Data", whether or not
// the folder exists.
QString ParentOf(const QString& folder)
{
    return QDir::cleanPath(folder + QStringLiteral("/.."));
}

// Only the last suffix is exchanged: "/u/q/my.set.bin" gives "/u/q/my.set.reg". The restore finds
// the settings export by this rule, so the code that reads it after a restore has to look under
// the same name.
QString RegFileOf(const QString& settingFile)
{
    const QFileInfo fi(settingFile);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".reg");
}

// Of an entry at the top of an archive only the suffix counts: "old.BIN" lands on the settings
// file whatever its own name is, and a .reg entry lands beside it. An empty result means the entry
// has no place, which a zip restore reports as refused and a cabinet restore passes over.
QString RootDestination(const QString& name, const TBackupFolders& f)
{
    if (f.SettingFile.isEmpty())
        return QString();
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("bin"))
        return f.SettingFile;
    if (ext == QLatin1String("reg"))
        return RegFileOf(f.SettingFile);
    return QString();
}

// dest checked to lie inside root; otherwise the archive is refused.
QString Contained(const QString& root, const QString& dest, const QString& entry)
{
    // Both paths are cleaned before they are compared, so steps up are already resolved: root
    // "/u/T" with "/u/T/../x" becomes "/u/x" and is refused. The cleaned form is also what is
    // returned, so later comparisons of destinations work on one spelling.
    if (!BackupInside(root, dest))
        throw EBackupError(QStringLiteral("El archivo de respaldo contiene un nombre no permitido: ") + entry);
    return QDir::cleanPath(dest);
}

// An entry name that could leave its folder ("..", absolute, a drive) or
// make a file name holding control characters (a line break in a list's
// name).
bool UnsafeEntryName(const QString& name)
{
    // Backslashes count as separators here, because an archive may hold names in the Windows form;
    // without this "Templates\..\x" would look like one harmless file name.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n[1] == QLatin1Char(':')))
        return true;
    if (std::any_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return true;
    // Only a whole part equal to ".." is refused, so a name such as "a..b.lst" passes.
    for (const QString& part : n.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return true;
    return false;
}

// A name as a message shows it: each control character as "?".
QString Shown(QString name)
{
    // The name is a copy, so the caller keeps the real one. Replacing line breaks keeps an entry
    // name from adding lines of its own to a message.
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return name;
}

// An archive handle that goes out of scope is discarded, not closed, because closing is what
// writes pending changes. An exception in the middle of a backup therefore drops the half-built
// archive and the sources added to it.
struct TZipDiscarder {
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};

// Why the archive library failed, in the program's language: its own texts
// are English. A system error adds the system's reason.
QString ZipReason(const zip_error_t* e)
{
    // The index is libzip's own error code, so the order must not change: code 19, ZIP_ER_NOZIP,
    // has to stay "no es un archivo ZIP". A code past the end of the table, such as 33, is shown
    // as a number.
    static const char* const texts[] = {
        "sin error",
        "no se admiten archivos de varios discos",
        "no se pudo dar su nombre al archivo temporal",
        "no se pudo cerrar el archivo",
        "no se pudo buscar en el archivo",
        "no se pudo leer",
        "no se pudo escribir",
        "la suma de comprobación no coincide",
        "el archivo comprimido ya estaba cerrado",
        "no existe el archivo",
        "el archivo ya existe",
        "no se puede abrir el archivo",
        "no se pudo crear el archivo temporal",
        "los datos comprimidos tienen un error",
        "no hay memoria suficiente",
        "la entrada cambió",
        "el método de compresión no se admite",
        "el archivo termina antes de tiempo",
        "un argumento no es válido",
        "no es un archivo ZIP",
        "error interno del lector de archivos comprimidos",
        "el archivo comprimido no es coherente",
        "no se pudo eliminar el archivo",
        "la entrada se eliminó",
        "el método de cifrado no se admite",
        "el archivo es de solo lectura",
        "falta la contraseña",
        "la contraseña no es correcta",
        "la operación no se admite",
        "el recurso todavía está en uso",
        "no se pudo saber la posición en el archivo",
        "los datos comprimidos no son válidos",
        "la operación se canceló",
    };
    const int code = zip_error_code_zip(e);
    QString text = code >= 0 && code < int(std::size(texts))
        ? QString::fromUtf8(texts[code])
        : QStringLiteral("error %1 del archivo comprimido").arg(code);
    // For other kinds of error the second code is not an errno value; a zlib error, for one,
    // carries zlib's own number, which the system's error text would explain wrongly.
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) > 0)
        text += QStringLiteral(" (") + SystemErrorText(zip_error_code_system(e)) + u')';
    return text;
}

// zip_open hands back a bare code when it fails, since there is no archive to ask. Wrapping it in
// a zip_error_t lets it share the texts of ZipReason. For system errors libzip takes the reason
// from errno at this moment, so call it soon after the failure.
QString ZipErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = ZipReason(&e);
    zip_error_fini(&e);
    return text;
}

std::unique_ptr<zip_t, TZipDiscarder> OpenArchive(const QString& zipName)
{
    int err = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks on the archive's directory, so an
    // inconsistent file fails here, before any entry is looked at.
    zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        // These three codes mean that the file could not be reached or read, which says nothing
        // about its contents. Any other code is reported as a damaged archive.
        if (err == ZIP_ER_OPEN || err == ZIP_ER_NOENT || err == ZIP_ER_READ)
            throw EBackupError(QStringLiteral("No se puede abrir el archivo ") + Native(zipName) + QStringLiteral(": ")
                               + ZipErrorText(err));
        Damaged(Native(zipName), ZipErrorText(err));
    }
    return std::unique_ptr<zip_t, TZipDiscarder>(z);
}

// Creates the missing folders of path, remembering them in created
// (outermost first).
bool MakeFolders(const QString& path, QStringList& created)
{
    // Climbs until it meets something that exists, then creates downwards. With "/u" present,
    // "/u/a/b" makes "/u/a" and then "/u/a/b". Each folder is noted as soon as it is made, so
    // after a failure half way the caller can still remove the ones that were created.
    QStringList missing;
    QString p = QDir::cleanPath(path);
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        // The parent of the root is the root itself; without this test the climb would not end
        // there.
        if (up == p)
            break;
        p = up;
    }
    for (const QString& m : std::as_const(missing)) {
        if (!QDir().mkdir(m))
            return false;
        created << m;
    }
    return true;
}

// Numbers the names that Commit gives to files it sets aside, so two files moved aside by one
// process cannot get the same name. It has no lock, so commits must not run at the same time in
// several threads.
int g_stageCounter = 0;

// The deepest folder that holds every one of folders ("/" at worst).
QString CommonFolder(const QStringList& folders)
{
    QStringList common;
    bool first = true;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        // Paths are compared part by part, not letter by letter, so "/u/ab" and "/u/abc" share
        // "/u" and not "/u/ab".
        const QStringList parts = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).split(QLatin1Char('/'));
        if (first) {
            common = parts;
            first = false;
            continue;
        }
        qsizetype n = 0;
        while (n < common.size() && n < parts.size() && common[n] == parts[n])
            ++n;
        // The shared beginning can only shrink: "/u/a/lists" and "/u/a/templates" leave "/u/a",
        // and a further "/u/b" leaves "/u".
        common = common.mid(0, n);
    }
    // An absolute path splits into an empty first part and its names. When only that empty part is
    // shared the joined text is empty, which stands for the root.
    const QString joined = common.join(QLatin1Char('/'));
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

} // namespace

// The name has no suffix; the caller has to add it. The date is written year first with fixed
// widths, so proposals of one kind sort by day.
QString BackupFileProposal(const QDate& day, bool listsOnly)
{
    return (listsOnly ? QStringLiteral("word_list_backup_") : QStringLiteral("Quorlex_backup_"))
        + day.toString(QStringLiteral("yyyy_MM_dd"));
}

namespace {

// The files of one of the user's folders that a backup takes, and so the
// only names a restore writes there: its own kind, directly in it unless
// Deep.
struct TFolderKind {
    // The path inside the archive, which may have two levels, as the theme lists show.
    QString ArchiveFolder;
    // A plain function and not a stored path, so one static table serves whatever set of folders
    // is passed in.
    QString (*Root)(const TBackupFolders&);
    QString Suffix; // empty: any name
    // Read in both directions: a backup walks into subfolders only where this is set, and a zip
    // restore refuses an entry in a subfolder where it is not.
    bool Deep;
    bool ListsOnly; // part of a backup of the lists alone
};

// The rows of a lists-only backup must stay in front, because BackupCandidates stops at the first
// row that is not one. The theme folder has a row of its own since the list row does not go into
// subfolders and takes only .lst files, while a theme list may have any name.
const std::vector<TFolderKind>& FolderKinds()
{
    static const std::vector<TFolderKind> kinds = {
        {kBackupListFolder, [](const TBackupFolders& d) { return d.ListDir; }, QStringLiteral("lst"), false, true},
        {kBackupListFolder + QStringLiteral("/Themes"), [](const TBackupFolders& d) { return d.ThemeListDir; },
         QString(), false, true},
        {kBackupExportFolder, [](const TBackupFolders& d) { return d.ExportFormatDir; }, QString(), false, false},
        {kBackupTemplateFolder, [](const TBackupFolders& d) { return d.TemplateDir; }, QString(), true, false},
        {kBackupDatabaseFolder, [](const TBackupFolders& d) { return d.DatabaseDir; }, QStringLiteral("cluedatabase"),
         false, false},
    };
    return kinds;
}

} // namespace

// Turns the folder table into pairs of entry name and file on disk, in table order, with the
// look-up files after them. Nothing is opened here, so a file that vanishes before the archive is
// written shows up as an error there.
std::vector<TBackupEntry> BackupCandidates(const TBackupFolders& f, bool listsOnly)
{
    std::vector<TBackupEntry> out;
    for (const TFolderKind& k : FolderKinds()) {
        // Leaving the loop instead of skipping the row relies on the order of the table: the rows
        // for lists come first.
        if (listsOnly && !k.ListsOnly)
            break;
        const QString folder = k.Root(f);
        const QStringList filters = k.Suffix.isEmpty() ? QStringList() : QStringList{QStringLiteral("*.") + k.Suffix};
        for (const QString& rel : FilesBelow(folder, filters, k.Deep))
            out.push_back({k.ArchiveFolder + QLatin1Char('/') + rel, QDir(folder).filePath(rel)});
    }
    if (listsOnly)
        return out;
    // Look-up files come as a list of single paths that may lie anywhere, so each is stored by its
    // bare name. A missing file or a link is left out without a message.
    for (const QString& file : f.LookupFiles) {
        const QFileInfo fi(file);
        if (fi.isFile() && !fi.isSymLink())
            out.push_back({kBackupLookupFolder + QLatin1Char('/') + fi.fileName(), fi.absoluteFilePath()});
    }
    return out;
}

// Works in three steps: the entries are registered, zip_close reads and packs them into a
// temporary archive, and the finished archive is copied to its place. A cancel or an error in the
// first two steps leaves an existing zipName as it was. Errors are thrown as EBackupError; an
// empty list and a cancel are return values.
TArchiveOutcome WriteBackupArchive(const QString& zipName, const std::vector<TBackupEntry>& entries,
                                   const TBackupProgress& progress)
{
    if (entries.empty())
        return TArchiveOutcome::Empty;
    // libzip builds the archive in a private folder; it is then copied
    // beside zipName and renamed over it only when every byte is on disk.
    QTemporaryDir work(BackupWorkTemplate());
    if (!work.isValid())
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(zipName) + QStringLiteral(": ")
                           + SpanishReason(work.errorString()));
    const QString part = work.filePath(QStringLiteral("backup.zip"));
    int err = 0;
    std::unique_ptr<zip_t, TZipDiscarder> z(zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_EXCL, &err));
    if (!z)
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(zipName) + QStringLiteral(": ")
                           + ZipErrorText(err));
    for (const TBackupEntry& e : entries) {
        // Start 0 and length -1 mean the whole file, whatever its size is when it gets read.
        zip_source_t* src = zip_source_file(z.get(), QFile::encodeName(e.FileName).constData(), 0, -1);
        if (!src)
            throw EBackupError(QStringLiteral("No se puede leer ") + Native(e.FileName));
        const QByteArray name = e.EntryName.toUtf8();
        // On success the archive owns the source and frees it. On failure it still belongs to this
        // function, which is why the branch below frees it before throwing.
        const zip_int64_t index = zip_file_add(z.get(), name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw EBackupError(QStringLiteral("No se puede leer ") + Native(e.FileName));
        }
        zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }

    // libzip reads and packs the files while it closes the archive: the
    // progress names the entry it stands at, and a cancel stops it.
    struct TState {
        // Both callbacks reach this record through a bare pointer, so it has to live until
        // zip_close has returned.
        const std::vector<TBackupEntry>* Entries;
        const TBackupProgress* Progress;
        bool Cancelled = false;
    } state{&entries, &progress};
    // The step of 0.001 asks for a report about every tenth of a percent, which keeps the calls
    // few for large archives.
    zip_register_progress_callback_with_state(
        z.get(), 0.001,
        [](zip_t*, double done, void* ud) {
            auto* s = static_cast<TState*>(ud);
            // After a cancel the user is not asked again, and a caller that passed no progress
            // function is simply not called.
            if (s->Cancelled || !*s->Progress)
                return;
            const size_t n = s->Entries->size();
            // The fraction done is turned into an index: with 4 entries, 0.6 gives 2. At the end,
            // 1.0 would give 4, one past the last, so the minimum holds it at 3. The list cannot
            // be empty here, because that case returned at the top.
            const size_t i = std::min(n - 1, size_t(done * double(n)));
            if (!(*s->Progress)((*s->Entries)[i].EntryName))
                s->Cancelled = true;
        },
        nullptr, &state);
    // A result other than zero makes libzip stop. Progress only sets the flag; this callback is
    // what acts on it.
    zip_register_cancel_callback_with_state(
        z.get(), [](zip_t*, void* ud) { return static_cast<TState*>(ud)->Cancelled ? 1 : 0; }, nullptr, &state);

    errno = 0;
    if (zip_close(z.get()) != 0) {
        // The error record belongs to the archive, so its codes and text are taken before the
        // reset below destroys it.
        const int sysErr = zip_error_code_system(zip_get_error(z.get()));
        const QString zipText = ZipReason(zip_get_error(z.get()));
        z.reset();
        // A cancel also makes zip_close fail, so it is tested before the failure is treated as an
        // error.
        if (state.Cancelled)
            return TArchiveOutcome::Cancelled;
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(zipName) + QStringLiteral(": ")
                           + (sysErr > 0 ? WriteErrorText(sysErr) : zipText));
    }
    // A successful zip_close has already freed the handle; letting the pointer discard it as well
    // would free it twice.
    z.release();
    // The user may cancel at the last report, when packing can no longer be stopped. The archive
    // is then complete but is still dropped, and zipName stays untouched.
    if (state.Cancelled)
        return TArchiveOutcome::Cancelled;
    QFile in(part);
    if (!in.open(QIODevice::ReadOnly))
        throw EBackupError(QStringLiteral("No se puede leer ") + Native(part) + QStringLiteral(": ")
                           + SpanishReason(in.errorString()));
    // The archive holds the user's settings: only its owner reads it.
    TCheckedSaveFile out(zipName);
    out.SetPrivate();
    if (!out.open(QIODevice::WriteOnly))
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(zipName) + QStringLiteral(": ")
                           + SpanishReason(out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        // A negative count is a read error and zero is the end of the file. Taking the error for
        // the end would put a shortened archive in place as if it were whole.
        if (got < 0)
            throw EBackupError(QStringLiteral("No se puede leer ") + Native(part) + QStringLiteral(": ")
                               + SpanishReason(in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            break; // the commit below names the cause
    }
    if (!out.commit())
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(zipName) + QStringLiteral(": ")
                           + SpanishReason(out.errorString()));
    return TArchiveOutcome::Done;
}

// Gives the names of the files in the archive and vets them on the way: a single bad name refuses
// the whole archive. StageZipEntries calls it for this check alone and ignores the list.
QStringList ReadArchiveEntryNames(const QString& zipName)
{
    auto z = OpenArchive(zipName);
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            Damaged(Native(zipName), ZipReason(zip_get_error(z.get())));
        const QString name = QString::fromUtf8(raw);
        zip_uint8_t opsys = 0;
        zip_uint32_t attrs = 0;
        // Archives made on Unix keep the file mode in the upper 16 bits of the attributes. For
        // 0xA1FF0000 the shift gives 0xA1FF, and the type bits 0xA000 are those of a symbolic
        // link. Such an entry holds a path and not file contents, so it is refused.
        const bool link = zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &opsys, &attrs) == 0
            && opsys == ZIP_OPSYS_UNIX && ((attrs >> 16) & S_IFMT) == S_IFLNK;
        // A control character in the stored bytes, which the guess of an old
        // code page would turn into a symbol, refuses the archive too.
        const char* stored = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const bool controls = stored && std::any_of(stored, stored + std::strlen(stored), [](char c) {
                                  return (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
                              });
        if (UnsafeEntryName(name) || link || controls)
            throw EBackupError(QStringLiteral("El archivo de respaldo contiene un nombre no permitido: ")
                               + Shown(name));
        // Folder entries are checked like the others but not listed; the folders a restore needs
        // are created from the destinations of its files.
        if (!name.endsWith(QLatin1Char('/')))
            names << name;
    }
    return names;
}

// Settings lie at the top of an archive, so a .reg or .bin file inside a folder, such as one among
// the templates, is not taken for them.
bool IsSettingsEntry(const QString& entryName)
{
    return !entryName.contains(QLatin1Char('/')) && !entryName.contains(QLatin1Char('\\'))
        && (entryName.endsWith(QLatin1String(".reg")) || entryName.endsWith(QLatin1String(".bin")));
}

namespace {

// Where the files of one first-level archive folder go. Zip backups and the
// cabinets of older versions share these folders; each knows one the other
// does not.
struct TArchiveFolderRule {
    QString Name;
    bool InZip, InCabinet;
    // The folder the entries land below.
    QString (*Root)(const TBackupFolders&);
    // Only the entry's file name is kept below Root (clue databases).
    bool FileNameOnly;
    // Restored only where the program folder may be written.
    bool ProgramFolder = false;
};

// The rule of an archive's first-level folder; null when its entries have
// no place here.
const TArchiveFolderRule* ArchiveFolderRule(const QString& folder, bool cabinet, const TBackupFolders& f)
{
    // The roots are worked out from the folders passed in at each call. Some are derived: "Fill
    // Settings" lies beside the template folder, so "/u/Data/Templates" leads to "/u/Data/Fill
    // Settings". Clue databases are the one row that drops subfolders and keeps just the file
    // name.
    static const TArchiveFolderRule rules[] = {
        {kBackupListFolder, true, true, [](const TBackupFolders& d) { return d.ListDir; }, false},
        {kBackupExportFolder, true, true, [](const TBackupFolders& d) { return d.ExportFormatDir; }, false},
        {kBackupTemplateFolder, true, true, [](const TBackupFolders& d) { return d.TemplateDir; }, false},
        {kBackupDatabaseFolder, true, true, [](const TBackupFolders& d) { return d.DatabaseDir; }, true},
        {kBackupLookupFolder, true, true,
         [](const TBackupFolders& d) { return QDir::cleanPath(LookupFolderFor(d.TemplateDir)); }, false},
        {QStringLiteral("Fill Settings"), true, false,
         [](const TBackupFolders& d) { return ParentOf(d.TemplateDir) + QStringLiteral("/Fill Settings"); }, false},
        {QStringLiteral("Rompecabezas"), false, true,
         [](const TBackupFolders& d) { return d.ExeDir + QStringLiteral("/Rompecabezas"); }, false, true},
    };
    // Folder names are compared exactly. The row for the program folder counts only when the
    // caller allows writing there; otherwise it is as if the row did not exist. The pointer handed
    // back leads into the static table and stays valid.
    for (const TArchiveFolderRule& r : rules)
        if (r.Name == folder && (cabinet ? r.InCabinet : r.InZip) && (!r.ProgramFolder || f.MayWriteProgramFolder))
            return &r;
    return nullptr;
}

// The destination of an entry n ("/" between levels) under its folder's rule.
QString RuleDestination(const TArchiveFolderRule& rule, const QString& n, const TBackupFolders& f,
                        const QString& entryName)
{
    // With root "/u/T", "Templates/a/b.htm" keeps "/a/b.htm" and lands on "/u/T/a/b.htm". With
    // FileNameOnly, "Clue Databases/x/y.cluedatabase" lands directly in the root as
    // "y.cluedatabase". The name must contain a "/", which both callers have made sure of.
    // Contained has the last word on the result.
    const QString root = rule.Root(f);
    const QString below
        = rule.FileNameOnly ? QLatin1Char('/') + QFileInfo(n).fileName() : n.mid(n.indexOf(QLatin1Char('/')));
    return Contained(root, root + below, entryName);
}

} // namespace

namespace {

// Names that differ only in letter case or in the Unicode form of their
// letters are one name to the user, to the restore and to the manager.
QString OneNameKey(const QString& path)
{
    // An accented letter can be stored as one character or as a letter plus an accent; form C
    // joins them, and folding then removes the difference of case. The result is a key for
    // comparing only. As a path it may name a file that does not exist.
    return path.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// The files beside dest that have its name in that sense, by their names.
QStringList SameNamedFiles(const QString& dest)
{
    // Reads the folder afresh at each call and includes dest itself when it exists. A missing
    // folder gives an empty list. Sorting by name keeps the order the same in the message that
    // quotes these files.
    const QFileInfo fi(dest);
    const QString key = OneNameKey(fi.fileName());
    QStringList out;
    for (const QString& name : QDir(fi.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (OneNameKey(name) == key)
            out << name;
    return out;
}

// The file a restored name replaces: the one beside it that has its name,
// however spelt; dest itself where there is none, or more than one.
QString OneNamedDestination(const QString& dest)
{
    if (dest.isEmpty())
        return dest;
    // If the disk has "Animals.lst" and the archive "animals.lst", the path with "Animals.lst" is
    // returned, so the restore replaces that file and does not put a second one beside it. With
    // two or more candidates dest comes back unchanged, and RestoreRefusal then turns the entry
    // down.
    const QStringList same = SameNamedFiles(dest);
    return same.size() == 1 ? QFileInfo(dest).path() + QLatin1Char('/') + same.front() : dest;
}

} // namespace

// Maps a zip entry to the file it would write. An empty result means that there is no place for
// it, which RestoreRefusal puts into words. A name that leaves its root throws instead, because
// that refuses the archive as a whole.
QString RestoreDestination(const QString& entryName, const TBackupFolders& f)
{
    QString n = entryName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = n.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return OneNamedDestination(RootDestination(n, f));
    // A bare folder such as "Templates/" has nothing behind the slash: its size is 10, the slash
    // stands at 9, and the difference of 1 ends it here.
    if (n.size() - slash <= 1)
        return QString();
    const TArchiveFolderRule* rule = ArchiveFolderRule(n.left(slash), false, f);
    return rule ? OneNamedDestination(RuleDestination(*rule, n, f, entryName)) : QString();
}

const QString kRestoreTwiceText = QStringLiteral("dos entradas llegarían al mismo archivo");

// Returns the reason for leaving an entry out, or an empty text when it may come in. A refusal
// concerns this one entry and the restore goes on with the rest. The checks up to the cabinet test
// hold for both kinds of archive, those after it for zip backups alone.
QString RestoreRefusal(const QString& entryName, const QString& dest, const TBackupFolders& f, bool cabinet)
{
    if (dest.isEmpty())
        return QStringLiteral("no pertenece a ninguna carpeta del programa");
    const QString file = QFileInfo(dest).fileName();
    // SQLite keeps pending changes in files with these endings beside a database. One from a
    // backup would be applied to whatever database of that name it finds, and could spoil it.
    static const QRegularExpression sideFile(QStringLiteral("-(journal|wal|shm)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (sideFile.match(file).hasMatch())
        return QStringLiteral("es un archivo auxiliar de una base de datos");
    // A restored file with such a name could later be taken for a leftover of the program and be
    // removed.
    if (IsOwnTempName(file))
        return QStringLiteral("es un archivo temporal");
    // Two files of the user's that are one name: the restore cannot tell
    // which one it would replace, and would leave one out of reach.
    if (const QStringList same = SameNamedFiles(dest); same.size() > 1)
        return QStringLiteral("la carpeta ya tiene %1, que son un mismo nombre: no se sabe cuál sustituir")
            .arg(same.join(QStringLiteral(" y ")));
    // Cabinets are not held to the kinds below, so their files may lie in subfolders and have
    // other suffixes.
    if (cabinet)
        return QString();
    Q_UNUSED(entryName);
    // The innermost of the user's folders the name lands in (theme lists
    // lie inside the list folder) decides its kind.
    const TFolderKind* kind = nullptr;
    // The longest root that holds dest wins. For "/u/L/Themes/birds" both "/u/L" and "/u/L/Themes"
    // match; choosing the first would refuse the file as lying in a subfolder of the lists, while
    // the second accepts it.
    for (const TFolderKind& k : FolderKinds())
        if (BackupInside(k.Root(f), dest)
            && (!kind || QDir::cleanPath(k.Root(f)).size() > QDir::cleanPath(kind->Root(f)).size()))
            kind = &k;
    const QFileInfo fi(dest);
    // Look-up files are kept by their bare names.
    const QString lookup = QDir::cleanPath(LookupFolderFor(f.TemplateDir));
    // Tested only when no row of the table claimed dest, since the look-up folder has no row of
    // its own. A backup stores these files by bare name, so one in a subfolder did not come from
    // there.
    if (!kind && BackupInside(lookup, dest) && QDir::cleanPath(fi.path()) != lookup)
        return QStringLiteral("está en una carpeta dentro de %1").arg(kBackupLookupFolder);
    // The settings files and "Fill Settings" belong to no row and are accepted without a check of
    // their kind.
    if (!kind)
        return QString();
    if (!kind->Deep && QDir::cleanPath(fi.path()) != QDir::cleanPath(kind->Root(f)))
        return QStringLiteral("está en una carpeta dentro de %1").arg(kind->ArchiveFolder);
    if (!kind->Suffix.isEmpty() && fi.suffix().compare(kind->Suffix, Qt::CaseInsensitive) != 0)
        return QStringLiteral("no es un archivo .%1").arg(kind->Suffix);
    return QString();
}

// Two empty lists give an empty text, so the caller can tell from the result whether there is
// something to show. The blank line between the parts appears only when both are there.
QString RestoreReportText(const QStringList& refused, const QStringList& defaulted)
{
    QString text;
    if (!refused.isEmpty())
        text += QStringLiteral("No se restauraron estos archivos:\n") + refused.join(u'\n');
    if (!defaulted.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Estos valores de la configuración estaban fuera de su rango; se usa el valor "
                               "predeterminado:\n")
            + defaulted.join(u'\n');
    }
    return text;
}

// For a restore that ended with nothing staged. The refused entries follow as the explanation; no
// settings were read in that case, so the list of replaced values is empty.
QString NothingRestoredText(const QStringList& refused)
{
    QString text = QStringLiteral("La copia de respaldo no tiene nada que restaurar aquí; no se cambió nada.");
    if (!refused.isEmpty())
        text += QStringLiteral("\n\n") + RestoreReportText(refused, {});
    return text;
}

// Finds the place of a cabinet file. Unlike a zip, whose names are all vetted beforehand, a
// cabinet has each name checked as it comes up. A file in a folder without a rule goes to the path
// the caller proposes, which must still lie in the list folder. The flag oldDatabase reports an
// entry from the clue database folder, and the caller may pass null for it.
QString CabinetDestination(const QString& storedName, const QString& proposed, const TBackupFolders& f,
                           bool* oldDatabase)
{
    // Cleared first, so the early returns and the throw below do not leave a value from an earlier
    // file behind.
    if (oldDatabase)
        *oldDatabase = false;
    if (UnsafeEntryName(storedName))
        throw EBackupError(QStringLiteral("El archivo de respaldo contiene un nombre no permitido: ")
                           + Shown(storedName));
    QString n = storedName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = n.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return RootDestination(n, f);
    if (const TArchiveFolderRule* rule = ArchiveFolderRule(n.left(slash), true, f)) {
        // The clue databases are the one rule with FileNameOnly, so the flag doubles as the mark
        // for them.
        if (oldDatabase)
            *oldDatabase = rule->FileNameOnly;
        return RuleDestination(*rule, n, f, storedName);
    }
    return Contained(f.ListDir, proposed, storedName);
}

// ---------------------------------------------------------------- restore

namespace {

// Held inside a function so that it exists before its first use, whatever the order of start-up.
// It is returned by reference because SetRestoreCommitObserver assigns through it.
std::function<void(int)>& CommitObserver()
{
    static std::function<void(int)> observer;
    return observer;
}

// Called just before each rename of a commit and once before its closing action. An observer that
// throws is handled like a failed rename, and the commit is rolled back.
void CommitStep(int step)
{
    if (const auto& observer = CommitObserver())
        observer(step);
}

} // namespace

// An empty function turns the reports off again. The observer is shared by the whole process, not
// tied to one TRestoreSet.
void SetRestoreCommitObserver(std::function<void(int)> observer)
{
    CommitObserver() = std::move(observer);
}

// The explicit path comes first, then the folder of the settings file, then the list folder.
// Recovery must be given the same path that the commit used, or it finds no journal and undoes
// nothing.
QString RestoreJournalOf(const TBackupFolders& folders)
{
    if (!folders.JournalFile.isEmpty())
        return folders.JournalFile;
    const QString base = folders.SettingFile.isEmpty() ? folders.ListDir : QFileInfo(folders.SettingFile).path();
    return base + QStringLiteral("/qlx-restore.journal");
}

QString RestoreJournalFile()
{
    return QFileInfo(HivePath(HKEY_CURRENT_USER)).absoluteFilePath() + QStringLiteral(".restore-journal");
}

// Undoes a commit that was cut short. It returns an empty text when there was nothing to do or all
// of it was undone, otherwise the message to show. It has to run before a new restore writes its
// own journal to the same path.
QString RecoverInterruptedRestore(const QString& journalFile)
{
    QFile f(journalFile);
    if (!f.exists())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("No se puede leer ") + Native(journalFile) + QStringLiteral(": ")
            + SpanishReason(f.errorString());
    const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    // Undone from the last step back: a file set aside returns over the new
    // one; a file that was new goes once its staged copy has moved in.
    const QJsonArray steps = doc.value(QStringLiteral("steps")).toArray();
    QStringList failed;
    for (qsizetype i = steps.size(); i-- > 0;) {
        const QJsonObject step = steps[i].toObject();
        const QString temp = step.value(QStringLiteral("temp")).toString();
        const QString dest = step.value(QStringLiteral("dest")).toString();
        const QString aside = step.value(QStringLiteral("aside")).toString();
        if (dest.isEmpty())
            continue;
        const QByteArray destName = QFile::encodeName(dest);
        // The files on disk show how far a step got. After a stop between its two renames the old
        // file is aside, the staged one still waits and dest is missing: the old file goes back
        // and the staged one is removed. If the aside file does not exist, the step had not begun
        // or is undone already, and dest is left alone.
        if (!aside.isEmpty()) {
            QString why;
            if (QFileInfo::exists(aside) && !MoveFileOver(aside, dest, &why))
                failed << Native(dest) + QStringLiteral(": ") + why;
        } else if (!temp.isEmpty() && !QFileInfo::exists(temp) && QFileInfo::exists(dest)) {
            if (::unlink(destName.constData()) != 0)
                failed << Native(dest) + QStringLiteral(": ") + WriteErrorText(errno);
        }
        // Needed for the steps the commit never reached, whose staged copies still lie beside
        // their destinations.
        if (!temp.isEmpty())
            RemoveProgramFile(temp, TRemoveWhy::OwnTemporary);
    }
    // The folders were noted outermost first, so they are removed in reverse. rmdir takes only
    // empty folders, so one that has received other files in the meantime stays.
    const QStringList folders = doc.value(QStringLiteral("folders")).toVariant().toStringList();
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
    // The journal is kept after a failure, so the next start tries again. Steps that were undone
    // find their aside file gone and are passed over.
    if (!failed.isEmpty())
        return QStringLiteral("Una restauración interrumpida no se pudo deshacer del todo:\n\n")
            + failed.join(QLatin1Char('\n'));
    QFile::remove(journalFile);
    return QString();
}

// QTemporaryDir replaces the six X by random characters. The process number lets RemoveLeftovers
// tell whose folder it is, so the pattern there has to change together with this name.
QString BackupWorkTemplate()
{
    return QDir::tempPath() + QStringLiteral("/qlx-backup-%1-XXXXXX").arg(::getpid());
}

// Deletes temporary files and folders of earlier runs and returns the paths that went. The first
// list is scanned without subfolders, the second with them, and the system's temporary folder is
// looked through in every call.
QStringList RemoveLeftovers(const QStringList& folders, const QStringList& deepFolders)
{
    // Only names the program gives its own files, each carrying the number
    // of the process that made it; whatever else a folder holds is a user's,
    // however random its name looks.
    const auto owner = [](const QString& name) {
        return LeftoverOwner(name);
    };
    QStringList removed;
    QSet<QString> seen;
    const auto removeIfLeftover = [&](const QFileInfo& fi, bool tempFolder) {
        // Links and files of other users are left alone, which matters most in the temporary
        // folder that all users share.
        if (fi.isSymLink() || fi.ownerId() != ::getuid())
            return;
        const QString name = fi.fileName();
        std::optional<long> pid;
        if (tempFolder) {
            // Backup archives being built in the temporary folder.
            static const QRegularExpression backupWork(QStringLiteral("^qlx-backup-([1-9]\\d{0,9})-[A-Za-z0-9]{6}$"));
            if (const auto m = backupWork.match(name); m.hasMatch() && fi.isDir())
                pid = m.captured(1).toLong();
        } else {
            pid = owner(name);
        }
        // A process that still runs may be writing the file right now, so only those of ended
        // processes go. A name without a process number is not the program's and stays.
        if (!pid || !ProcessEnded(*pid))
            return;
        const QString path = fi.absoluteFilePath();
        // The folders given may overlap, as the theme folder may lie inside the list folder. Each
        // path is then dealt with once.
        if (seen.contains(path))
            return;
        seen.insert(path);
        const bool gone = fi.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        if (gone)
            removed << path;
    };
    const auto scan = [&](const QString& folder, bool deep) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return;
        // Listed first, removed after: a folder that goes is not walked into.
        std::vector<QFileInfo> found;
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            it.next();
            if (owner(it.fileName()))
                found.push_back(it.fileInfo());
        }
        // A folder removed earlier in this loop may have taken later finds with it, so each is
        // looked up again before it is touched.
        for (const QFileInfo& fi : found)
            if (QFileInfo::exists(fi.absoluteFilePath()))
                removeIfLeftover(fi, false);
    };
    for (const QString& folder : folders)
        scan(folder, false);
    for (const QString& folder : deepFolders)
        scan(folder, true);
    const QFileInfoList temps = QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& fi : temps)
        removeIfLeftover(fi, true);
    return removed;
}

// At most 20 paths are shown and the rest are counted: 25 removed files give 20 lines and "... y 5
// más". An empty list gives an empty text, so no message is needed.
QString LeftoversRemovedText(const QStringList& removed)
{
    if (removed.isEmpty())
        return QString();
    QStringList shown;
    for (const QString& path : removed.mid(0, 20))
        shown << QDir::toNativeSeparators(path);
    if (removed.size() > shown.size())
        shown << QStringLiteral("... y %1 más").arg(removed.size() - shown.size());
    return QStringLiteral("Una ejecución anterior del programa terminó sin completar una escritura. Se eliminaron "
                          "los archivos temporales que dejó; ningún otro archivo se ha tocado:\n\n")
        + shown.join(QLatin1Char('\n'));
}

namespace {

// Declared ahead because the staging code checks a .reg file as soon as it is written, while the
// definition stands further down with the other registry code.
std::vector<TRegExportSection> ReadSettingsExport(const QByteArray& bytes, const QString& source);

// An entry past the limit of its kind: the restore stops before it writes.
QString EntryTooLargeText(const QString& entry, const QString& dest, qint64 limit)
{
    // Word lists have a message of their own. A theme list shares their limit but may lack the
    // suffix, and then gets the general text. The shift by 20 turns bytes into whole megabytes:
    // 16777216 becomes 16.
    if (limit == kMaxWordListBytes && dest.endsWith(QStringLiteral(".lst"), Qt::CaseInsensitive))
        return WordListTooLargeText(entry);
    return QStringLiteral("El archivo %1 de la copia de respaldo pasa de %2 MB, el tamaño mayor que se restaura para "
                          "ese tipo de archivo; no se restauró nada.")
        .arg(Shown(entry))
        .arg(limit >> 20);
}

} // namespace

struct TRestoreSet::Impl {
    TBackupFolders Folders;
    struct TStaged {
        // Temp lies in the folder of Dest, so the rename in Commit stays within one file system.
        // Entry is the name in the archive, kept for messages.
        QString Temp, Dest, Entry;
    };
    std::vector<TStaged> Staged;
    QStringList Refused; // "entry: why"
    // Outermost first, as MakeFolders adds them; Discard and the recovery go through them
    // backwards.
    QStringList CreatedFolders;
    QStringList OldDatabases;
    // Set once every rename is through. From then on the staged names are the user's files and the
    // destructor must not take anything back.
    bool Committed = false;

    // A new empty file beside dest to receive an entry.
    QString NewTemp(const QString& dest, const QString& entry)
    {
        // The folders of dest are created now, while staging, and noted so that Discard can remove
        // them again.
        const QString folder = QFileInfo(dest).path();
        if (!MakeFolders(folder, CreatedFolders))
            throw EBackupError(QStringLiteral("No se puede crear la carpeta ") + Native(folder));
        QTemporaryFile t(folder + QStringLiteral("/.qlxrestore-%1-XXXXXX").arg(::getpid()));
        // The file has to outlive this object, since it is filled and renamed later. From the
        // entry in Staged on, Discard is what removes it.
        t.setAutoRemove(false);
        if (!t.open())
            throw EBackupError(QStringLiteral("No se puede escribir en ") + Native(folder) + QStringLiteral(": ")
                               + SpanishReason(t.errorString()));
        Staged.push_back({t.fileName(), dest, entry});
        return t.fileName();
    }

    // Files go before folders, because rmdir removes only empty ones. Both lists are emptied, so a
    // second call, as when a failed staging is followed by the destructor, finds nothing to do.
    // The refusals are kept for the report.
    void Discard()
    {
        for (const TStaged& s : Staged)
            RemoveProgramFile(s.Temp, TRemoveWhy::OwnTemporary);
        Staged.clear();
        for (auto it = CreatedFolders.crbegin(); it != CreatedFolders.crend(); ++it)
            QDir().rmdir(*it);
        CreatedFolders.clear();
    }

    // Reads the entry at index into a file beside dest, checking it whole.
    void StageEntry(zip_t* z, zip_uint64_t index, const QString& entry, const QString& dest)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, index, 0, &st) != 0)
            Damaged(entry, ZipReason(zip_get_error(z)));
        // A small archive may unpack to a huge file: refused by its stated
        // size before anything is written, and by the bytes it really gives.
        const qint64 limit = RestoreSizeLimit(dest, Folders);
        // The stated size may be missing or untrue, so this check only saves work; the count kept
        // in the loop below is the one that holds.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
            throw EBackupError(EntryTooLargeText(entry, dest, limit));
        const QString temp = NewTemp(dest, entry);
        zip_file_t* zf = zip_fopen_index(z, index, 0);
        if (!zf)
            Damaged(entry, ZipReason(zip_get_error(z)));
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            throw EBackupError(QStringLiteral("No se puede escribir ") + Native(dest) + QStringLiteral(": ")
                               + SpanishReason(out.errorString()));
        }
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        zip_uint64_t total = 0;
        // A call with a null buffer gives the start value of the checksum, which is then carried
        // from block to block.
        uLong crc = crc32(0L, Z_NULL, 0);
        for (;;) {
            const zip_int64_t got = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (got < 0) {
                const QString why = ZipReason(zip_file_get_error(zf));
                zip_fclose(zf);
                Damaged(entry, why);
            }
            if (got == 0)
                break;
            total += zip_uint64_t(got);
            // Tested before the block is written, so the temporary file does not grow past the
            // limit even when the entry unpacks to far more than it states.
            if (total > zip_uint64_t(limit)) {
                zip_fclose(zf);
                throw EBackupError(EntryTooLargeText(entry, dest, limit));
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(got));
            errno = 0;
            if (out.write(buffer.constData(), got) != got) {
                // errno was cleared just before the write, so a value found now belongs to it. A
                // short write that set none is reported as a plain input/output error.
                const int e = errno ? errno : EIO;
                zip_fclose(zf);
                throw EBackupError(QStringLiteral("No se puede escribir ") + Native(dest) + QStringLiteral(": ")
                                   + WriteErrorText(e));
            }
        }
        zip_fclose(zf);
        // Each figure is compared only if the archive states it. A difference means that the entry
        // is not what was packed, and it must not reach the user's folder.
        if (((st.valid & ZIP_STAT_SIZE) && total != st.size) || ((st.valid & ZIP_STAT_CRC) && crc != st.crc))
            Damaged(entry, QStringLiteral("tamaño o suma de control incorrectos"));
        errno = 0;
        // The contents have to be on disk before Commit renames the file. Otherwise a power
        // failure after the rename could leave the right name with empty or partial contents.
        if (!out.flush() || ::fsync(out.handle()) != 0) {
            const int e = errno ? errno : EIO;
            throw EBackupError(QStringLiteral("No se puede escribir ") + Native(dest) + QStringLiteral(": ")
                               + WriteErrorText(e));
        }
        out.close();
        // Comes after the close, because the check opens the temporary file again and must see all
        // of it.
        CheckRegistryExport(temp, entry, dest);
    }

    // Parses a staged settings export just to see whether it can be read and keeps its limits; the
    // sections are thrown away. A bad export thus stops the restore while nothing has been
    // replaced. The suffix is taken from dest, since the temporary name does not have it.
    static void CheckRegistryExport(const QString& temp, const QString& entry, const QString& dest)
    {
        if (!dest.endsWith(QLatin1String(".reg")))
            return;
        QFile f(temp);
        if (!f.open(QIODevice::ReadOnly))
            Damaged(entry, SpanishReason(f.errorString()));
        // Never read past its limit, whatever was written.
        ReadSettingsExport(f.read(kMaxSettingsExportBytes + 1), entry);
    }

    // Tells Commit which staged files have to go in after all the others.
    bool IsSettings(const TStaged& s) const
    {
        return s.Dest == Folders.SettingFile || s.Dest == RegFileOf(Folders.SettingFile);
    }
};

TRestoreSet::TRestoreSet(TBackupFolders folders)
    : d(std::make_unique<Impl>())
{
    d->Folders = std::move(folders);
}

// A set that is dropped without a successful Commit leaves no staged files behind. This also
// covers a cancelled staging, which returns without cleaning up.
TRestoreSet::~TRestoreSet()
{
    if (!d->Committed)
        d->Discard();
}

// Stages the entries that chosen accepts; without that function all are taken. On an exception the
// whole set is emptied, including what an earlier call staged. A cancel is a return value and not
// an exception, so the files staged up to then stay until the set is destroyed.
TArchiveOutcome TRestoreSet::StageZip(const QString& zipName, const std::function<bool(const QString&)>& chosen,
                                      const TBackupProgress& progress)
{
    // A failure takes back what was staged at once.
    try {
        return StageZipEntries(zipName, chosen, progress);
    } catch (...) {
        d->Discard();
        throw;
    }
}

TArchiveOutcome TRestoreSet::StageZipEntries(const QString& zipName, const std::function<bool(const QString&)>& chosen,
                                             const TBackupProgress& progress)
{
    // Refuses an unsafe archive before anything is read.
    ReadArchiveEntryNames(zipName);
    auto z = OpenArchive(zipName);
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // What each chosen entry would become; only a name of its folder's kind
    // that no other entry lands on comes in.
    struct TPlanned {
        zip_uint64_t Index;
        QString Name, Dest;
    };
    // Nothing is written while this plan is made: places, refusals, double names and sizes are
    // settled first, and only then are entries unpacked.
    std::vector<TPlanned> planned;
    std::map<QString, int> landing;
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (name.endsWith(QLatin1Char('/')) || (chosen && !chosen(name)))
            continue;
        const QString dest = RestoreDestination(name, d->Folders);
        // Refused entries are noted for the report and do not stop the others.
        if (const QString why = RestoreRefusal(name, dest, d->Folders); !why.isEmpty()) {
            d->Refused << name + QStringLiteral(": ") + why;
            continue;
        }
        planned.push_back({zip_uint64_t(i), name, dest});
        // Counted by key and not by path, so "Word Lists/A.lst" and "Word Lists/a.lst" raise the
        // same count to 2.
        ++landing[OneNameKey(dest)];
    }
    // Runs after the loop because a count is final only when every entry has been seen. All
    // entries that share a destination are refused, the first as well, since nothing tells which
    // of them the user wants.
    std::erase_if(planned, [&](const TPlanned& p) {
        if (landing[OneNameKey(p.Dest)] < 2)
            return false;
        d->Refused << p.Name + QStringLiteral(": ") + kRestoreTwiceText;
        return true;
    });
    // Every entry's stated size is checked before the first is read, so a
    // restore that would pass a limit writes nothing.
    for (const TPlanned& p : planned) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a stated size cannot be judged here; StageEntry counts its bytes while
        // unpacking.
        if (zip_stat_index(z.get(), p.Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        const qint64 limit = RestoreSizeLimit(p.Dest, d->Folders);
        if (st.size > zip_uint64_t(limit))
            throw EBackupError(EntryTooLargeText(p.Name, p.Dest, limit));
    }
    for (const TPlanned& p : planned) {
        if (progress && !progress(p.Name))
            return TArchiveOutcome::Cancelled;
        d->StageEntry(z.get(), p.Index, p.Name, p.Dest);
    }
    // Empty means that no entry was chosen or all were refused; Refused() then gives the reasons.
    return planned.empty() ? TArchiveOutcome::Empty : TArchiveOutcome::Done;
}

// Cleans up after an exception in the same way as StageZip. A cabinet has no choice of entries:
// every file with a place is staged.
TArchiveOutcome TRestoreSet::StageCabinet(const QString& cabName, const TBackupProgress& progress)
{
    try {
        return StageCabinetFiles(cabName, progress);
    } catch (...) {
        d->Discard();
        throw;
    }
}

// The reader decides the order and asks through OnCopyFile where each file goes. An empty dst
// skips the file, and abort ends the extraction. The callback therefore does what the zip path
// does in its planning loop, but one file at a time and without knowing what follows.
TArchiveOutcome TRestoreSet::StageCabinetFiles(const QString& cabName, const TBackupProgress& progress)
{
    TSTCabReader reader;
    QString failure;
    bool cancelled = false;
    QSet<QString> twice; // destinations two entries land on
    reader.OnCopyFile
        = [&](const QString& src, uint32_t size, uint16_t, uint16_t, uint16_t, int, QString& dst, bool& abort) {
              try {
                  bool old = false;
                  QString stored = src;
                  stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
                  // A file in an unknown folder is proposed below the list folder under its stored
                  // path, so "Other/x.lst" lands in "Other" there.
                  const QString dest = OneNamedDestination(
                      CabinetDestination(src, d->Folders.ListDir + QLatin1Char('/') + stored, d->Folders, &old));
                  if (dest.isEmpty()) {
                      dst.clear();
                      return;
                  }
                  if (const QString why = RestoreRefusal(src, dest, d->Folders, true); !why.isEmpty()) {
                      d->Refused << src + QStringLiteral(": ") + why;
                      dst.clear();
                      return;
                  }
                  // Takes care of a third copy. The first was staged, the second removed it and
                  // put the name into twice; without this test the third would find nothing staged
                  // and come in after all.
                  if (twice.contains(OneNameKey(dest))) {
                      d->Refused << src + QStringLiteral(": ") + kRestoreTwiceText;
                      dst.clear();
                      return;
                  }
                  // Sizes are checked as the files come up, so others may be staged already. The
                  // exception becomes a failure below, and StageCabinet then discards them.
                  if (const qint64 limit = RestoreSizeLimit(dest, d->Folders); qint64(size) > limit)
                      throw EBackupError(EntryTooLargeText(src, dest, limit));
                  if (progress && !progress(src)) {
                      cancelled = true;
                      abort = true;
                      return;
                  }
                  // A name that lands twice: neither copy comes in.
                  const auto earlier = std::find_if(d->Staged.begin(), d->Staged.end(), [&](const Impl::TStaged& s) {
                      return OneNameKey(s.Dest) == OneNameKey(dest);
                  });
                  // Before erase makes the iterator invalid, the first copy is reported, its file
                  // removed and its database mark taken back.
                  if (earlier != d->Staged.end()) {
                      twice.insert(OneNameKey(dest));
                      d->Refused << earlier->Entry + QStringLiteral(": ") + kRestoreTwiceText;
                      d->Refused << src + QStringLiteral(": ") + kRestoreTwiceText;
                      RemoveProgramFile(earlier->Temp, TRemoveWhy::OwnTemporary);
                      d->OldDatabases.removeAll(earlier->Dest);
                      d->Staged.erase(earlier);
                      dst.clear();
                      return;
                  }
                  dst = d->NewTemp(dest, src);
                  if (old && !d->OldDatabases.contains(dest))
                      d->OldDatabases << dest;
              } catch (const EBackupError& e) {
                  // The message is kept and the extraction aborted, so the error does not travel
                  // through the reader. It is thrown again once ExtractFiles has ended.
                  failure = e.Message();
                  abort = true;
              }
          };
    try {
        // The reader keeps every file below the folder it is given: the
        // folder above all the destinations, which are checked themselves.
        const TBackupFolders& f = d->Folders;
        // Unset folders in this list do no harm, because CommonFolder skips empty ones. The
        // program folder is added only when it may be written.
        QStringList roots{f.ListDir,     f.ExportFormatDir,
                          f.TemplateDir, ParentOf(f.TemplateDir),
                          f.DatabaseDir, QFileInfo(f.SettingFile).path()};
        if (f.MayWriteProgramFolder)
            roots << f.ExeDir;
        reader.ExtractFiles(cabName, CommonFolder(roots));
    } catch (const ESTCabinet& e) {
        // An aborted extraction also arrives here as a reader error, so the real cause is looked
        // for first: a failure kept by the callback, then a cancel. Only what remains is a damaged
        // cabinet.
        if (!failure.isEmpty())
            throw EBackupError(failure);
        if (cancelled)
            return TArchiveOutcome::Cancelled;
        Damaged(Native(cabName), e.Message());
    }
    // The same two tests again, for an aborted extraction that returned without an exception.
    if (!failure.isEmpty())
        throw EBackupError(failure);
    if (cancelled)
        return TArchiveOutcome::Cancelled;
    // In the callback the files are still empty, so settings exports can be checked only after the
    // extraction.
    for (const Impl::TStaged& s : d->Staged)
        Impl::CheckRegistryExport(s.Temp, s.Entry, s.Dest);
    return d->Staged.empty() ? TArchiveOutcome::Empty : TArchiveOutcome::Done;
}

// Replaces the user's files by the staged ones, all or none. The order is fixed: copies of old
// word lists, the journal, the renames, then last, and after that the removal of the old files. If
// last throws, the renames are taken back too, so work that belongs to the restore can be done
// there.
void TRestoreSet::Commit(const std::function<void()>& last)
{
    // The settings go in last.
    std::stable_partition(d->Staged.begin(), d->Staged.end(),
                          [this](const Impl::TStaged& s) { return !d->IsSettings(s); });

    // Word lists about to be replaced are kept in the list-backup folder.
    const QString backups = d->Folders.ListBackupDir;
    if (!backups.isEmpty()) {
        for (const Impl::TStaged& s : d->Staged) {
            // Only an existing .lst file inside the list or theme folder is copied; a new list has
            // no old version to keep.
            if (!s.Dest.endsWith(QLatin1String(".lst"), Qt::CaseInsensitive) || !QFileInfo(s.Dest).isFile()
                || !(BackupInside(d->Folders.ListDir, s.Dest) || BackupInside(d->Folders.ThemeListDir, s.Dest)))
                continue;
            bool kept = false;
            try {
                QDir().mkpath(backups);
                kept = KeepListBackup(backups, s.Dest);
            } catch (const std::exception&) {
                continue; // the backup folder is the list folder: no copies
            }
            // A copy that cannot be made stops the commit. No rename has happened yet, and the
            // destructor removes the staged files.
            if (!kept)
                throw EBackupError(QStringLiteral("No se puede copiar ") + Native(s.Dest) + QStringLiteral(" a ")
                                   + Native(backups));
        }
    }

    // A staged file is private while it is written; restored, it has the
    // permissions any new file of the program has.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The usual mask 022 turns 0666 into 0644. The mode is set on the staged file, before the
    // rename, so the restored name does not appear with the private one.
    for (const Impl::TStaged& s : d->Staged)
        ::chmod(QFile::encodeName(s.Temp).constData(), 0666 & ~mask);

    // Every rename is planned and written to the journal before the
    // first one, so a commit cut short is undone at the next start.
    struct TDone {
        // An empty Aside means that dest did not exist when the plan was made, so undoing the step
        // means deleting the new file and not bringing back an old one.
        QString Temp, Dest, Aside;
        bool In = false;
    };
    std::vector<TDone> plan;
    for (const Impl::TStaged& s : d->Staged) {
        TDone step{s.Temp, s.Dest, QString(), false};
        if (QFileInfo::exists(s.Dest)) {
            // A folder with the name of the file cannot be replaced by a rename. It is found here,
            // before the journal is written and the first file moves.
            if (QFileInfo(s.Dest).isDir()) {
                d->Discard();
                throw EBackupError(QStringLiteral("No se puede sustituir ") + Native(s.Dest));
            }
            // The old file stays in its own folder, so moving it away and back are plain renames.
            // A name looks like ".qlxold-4711-1-Animals.lst"; the process number marks it as the
            // program's own for a later clean-up.
            step.Aside = QFileInfo(s.Dest).path()
                + QStringLiteral("/.qlxold-%1-%2-").arg(::getpid()).arg(++g_stageCounter)
                + QFileInfo(s.Dest).fileName();
        }
        plan.push_back(step);
    }
    const QString journal = RestoreJournalOf(d->Folders);
    {
        // The names "temp", "dest", "aside" and "folders" are read by RecoverInterruptedRestore,
        // so both places have to change together.
        QJsonArray steps;
        for (const TDone& p : plan)
            steps.append(QJsonObject{{QStringLiteral("temp"), p.Temp},
                                     {QStringLiteral("dest"), p.Dest},
                                     {QStringLiteral("aside"), p.Aside}});
        const QJsonObject doc{{QStringLiteral("steps"), steps},
                              {QStringLiteral("folders"), QJsonArray::fromStringList(d->CreatedFolders)}};
        QString reason;
        QDir().mkpath(QFileInfo(journal).path());
        // Without a journal an interrupted commit could not be undone, so a failure to write it
        // ends the restore before the first rename.
        if (!WriteFileChecked(journal, QJsonDocument(doc).toJson(), &reason)) {
            d->Discard();
            throw EBackupError(QStringLiteral("No se puede escribir ") + Native(journal) + QStringLiteral(": ")
                               + reason);
        }
    }

    size_t done = 0;
    // Goes back from the last step begun. If the old file is aside it returns over whatever lies
    // at dest. A file that was new is deleted only if its staged copy did move in; otherwise
    // whatever is at dest was not put there by this commit.
    const auto rollBack = [&] {
        for (size_t i = done; i-- > 0;) {
            const TDone& p = plan[i];
            const QByteArray dest = QFile::encodeName(p.Dest);
            if (!p.Aside.isEmpty() && QFileInfo::exists(p.Aside))
                MoveFileOver(p.Aside, p.Dest);
            else if (p.Aside.isEmpty() && p.In)
                ::unlink(dest.constData());
        }
    };
    // A replaced file takes two numbers and a new one takes one. One of each gives 0 and 1, then
    // 2, and 3 comes before the closing action.
    int step = 0;
    try {
        for (TDone& p : plan) {
            // Raised before the first rename of the step, so a step that fails between its two
            // renames is included in the rollback and its old file returns.
            ++done;
            QString why;
            if (!p.Aside.isEmpty()) {
                CommitStep(step++);
                if (!MoveFileOver(p.Dest, p.Aside, &why))
                    throw EBackupError(QStringLiteral("No se puede sustituir ") + Native(p.Dest) + QStringLiteral(": ")
                                       + why);
            }
            CommitStep(step++);
            if (!MoveFileOver(p.Temp, p.Dest, &why))
                throw EBackupError(QStringLiteral("No se puede sustituir ") + Native(p.Dest) + QStringLiteral(": ")
                                   + why);
            p.In = true;
        }
        CommitStep(step++);
        if (last)
            last();
    } catch (...) {
        // The order matters: the old files go back first, then the journal that describes them
        // goes, and last the staged files and the folders made for them.
        rollBack();
        QFile::remove(journal);
        d->Discard();
        throw;
    }
    // Set before the clean-up below, so the destructor leaves the restored files and their folders
    // alone.
    d->Committed = true;
    // Through: the old files go; what a kill leaves of them now is removed
    // as leftovers at the next start.
    QFile::remove(journal);
    // The old files may go only after the journal. If the journal still existed, the next start
    // would take the commit for interrupted and move the remaining old files back over the new
    // ones.
    for (const TDone& p : plan)
        if (!p.Aside.isEmpty())
            RemoveProgramFile(p.Aside, TRemoveWhy::OwnTemporary);
}

// Commit does not empty the list, so it can be asked before and after. After a commit the settings
// files stand at the end; after a discard the list is empty.
QStringList TRestoreSet::Destinations() const
{
    QStringList out;
    for (const Impl::TStaged& s : d->Staged)
        out << s.Dest;
    return out;
}

// Collected over all staging calls of this set and kept after a discard, so a report can still be
// made when nothing was restored.
QStringList TRestoreSet::Refused() const
{
    return d->Refused;
}

// Destinations that a cabinet's clue database folder was staged to; a zip restore adds none.
QStringList TRestoreSet::OldDatabaseFiles() const
{
    return d->OldDatabases;
}

// ---------------------------------------------------------------- registry

namespace {

// The value name a line of an exported key begins, or empty when the line
// does not begin a value ("@" is the default value).
QString RegValueName(const QString& line)
{
    if (line.startsWith(QLatin1String("@=")))
        return QStringLiteral("@");
    if (!line.startsWith(QLatin1Char('"')))
        return QString();
    QString name;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line[i];
        // A backslash makes the next character an ordinary one. The line "A \"b\""= therefore
        // gives the name A "b", and the escaped quotes do not end it.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            name += line[++i];
            continue;
        }
        // The closing quote counts only with "=" directly behind it. Other text in quotes, such as
        // a continued line, is not taken for a value.
        if (c == QLatin1Char('"'))
            return i + 1 < line.size() && line[i + 1] == QLatin1Char('=') ? name : QString();
        name += c;
    }
    return QString();
}

// Calls keepValue(sectionKey, valueName) for every value of text; the
// lines of values it refuses (with their continuation lines) go.
QString FilterRegValues(const QString& text, const std::function<bool(const QString&, const QString&)>& keepValue)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    QString section;
    bool dropping = false;
    for (const QString& raw : lines) {
        QString line = raw;
        // The carriage return is removed only from the copy that is examined. Kept lines go out as
        // they came in, so the line ends of the file do not change.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (dropping) {
            // Long data runs over several lines, each but the last ending in a backslash. If a
            // refused value begins with a line ending in "\", the next line goes too, and the
            // first one without that ending is the last to be dropped. Stopping early would leave
            // part of the secret data in the file.
            dropping = line.endsWith(QLatin1Char('\\'));
            continue;
        }
        if (const QString t = line.trimmed(); t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // Remembered without its brackets and passed to keepValue with each value that
            // follows.
            section = t.mid(1, t.size() - 2);
        } else if (const QString name = RegValueName(line); !name.isEmpty() && !keepValue(section, name)) {
            dropping = line.endsWith(QLatin1Char('\\'));
            continue;
        }
        out << raw;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

namespace {

// Rows of one key and one class, written as name lists.
void AddRows(std::vector<TSettingRow>& rows, const QString& key, TSettingClass cls, const QStringList& names,
             bool prefix = false)
{
    for (const QString& n : names)
        rows.push_back({key, n, cls, prefix, false});
}

// Lists the settings by what a restore may do with them. ImportRegistryExport leaves out a value
// that has no row here, so a new setting must be added or it is lost in a restore. The names are
// those of the stored values and must be kept letter for letter, odd spellings included.
std::vector<TSettingRow> MakeSettingClasses()
{
    using C = TSettingClass;
    // An empty key stands for the product key itself.
    const QString top;
    const QString java = QStringLiteral("JavaExport");
    const QString vocab = QStringLiteral("Vocab Fill");
    std::vector<TSettingRow> rows;
    // How the program looks and works: the user's choices, the same on any
    // computer.
    AddRows(rows, top, C::Preference,
            {"Words Font Data",
             "Words Font",
             "Database Font Data",
             "Fuente De La Base De Datos",
             "No Clue text",
             "List backup max age",
             "List backup max size",
             "Custom Colors",
             "Find by length",
             "Wrap off",
             "Wrap letters",
             "Max clue square length",
             "GridInsight options",
             "Refill small",
             "Refill large",
             "Show used words",
             "Used tags",
             "Autofind Alternatives",
             "Info on open",
             "Export same folder",
             "Cursor Colour",
             "Puz vis col",
             "Smooth Cursor",
             "Show char count",
             "Selected Background",
             "Selected Foreground",
             "Selected Keyword",
             "Style check color",
             "Theme slot",
             "New clue square color",
             "Theme options",
             "GridInsight colors",
             "Top Margin",
             "Bottom Margin",
             "Left Margin",
             "Right Margin",
             "Def Database clue",
             "Make backups",
             "Auto Backup min",
             "RD toggle",
             "Def char set",
             "Clues by direc",
             "Auto Vantrel format",
             "Uppercase answers",
             "Uppercase clue sq",
             "Check Intersects",
             "AutoFind scores",
             "New at start up",
             "No URLs",
             "Database formats",
             "No orphan clues",
             "Edit with nums",
             "British English",
             "Clue Gutter",
             "Clue Width",
             "Column Space",
             "List Usage",
             "Spell data",
             "Spell Locale",
             "Clue drop defaults",
             "Clue drop items",
             "Clue drop add",
             "Vowels",
             "Anagram List",
             "Spelling List",
             "HTML Ext",
             "Shown hints",
             "Shown hint names",
             "Use global lists",
             "Global lists",
             "Global default list",
             "GridInsight AutoFill",
             "GridInsight List",
             "GridInsight score",
             "GridInsight substring",
             "Clue Grid Columns",
             "Clue Grid Headers",
             "Clue Grid Editing",
             "Clue Grid hints",
             "Review cites",
             "Review cite color",
             "Review spacing",
             "Review fontsize",
             "Review tags",
             "Review answer pos",
             "Review tag color",
             "Ocultar obsoleto",
             "Recent clues",
             "Def X",
             "Def Y",
             "Freq sort order",
             "Windows theme",
             "Grid Generator",
             "Export Picture Format",
             "Word Print",
             "Word Print2",
             "Word print def",
             "Wordsheet kind",
             "HTML col size",
             "Web page export",
             "Print Options",
             "Def code vertical",
             "Def print explanations",
             "Def print tags",
             "Def Num Copies",
             "Header A",
             "Clue Gen Lang",
             "Clue Gen Style",
             "Clue Gen Extra",
             "AddDataEditDate",
             "AddPuzCluesAction",
             "AddPuzCluesDate"});
    AddRows(rows, java, C::Preference,
            {"AppSettings",    "Applet Type",   "Back color",      "Bar punctuation", "Button Layout",
             "Buttons",        "Clue Size",     "Clue Type",       "Clue color",      "Clue float background",
             "Clue gutter",    "Color wrong",   "Complete Msg",    "Copyright",       "Correct complete",
             "End goto URL",   "Exp opts",      "Friendly submit", "HTM Opts",        "Max cheats",
             "No Sol Include", "Only Alphabet", "Only JS",         "Pencil",          "PencilColor",
             "Pic buttons",    "Scroll Color",  "Scroll grad",     "Scroll heigth",   "Scroll width",
             "Scrollers",      "Show Alphabet", "Skip Existing",   "Solved clue",     "Sq Size",
             "Title",          "URL Color",     "Web submit",      "Wide buttons",    "Wrong color"});
    AddRows(rows, vocab, C::Preference,
            {"Accidental list", "Accidental score", "Allow Adjacents", "Max words", "Min Length", "Min Score",
             "Use Blocks", "Use List", "Vocab Equiv", "Vocab Substring", "Vocab sub words", "WS Alphabet",
             "WS Substring", "Word list", "Word placement"});

    // This computer's own: where its files are, the programs and
    // libraries it runs, where its windows stand, and the state of its
    // first start. Another computer's values name files and programs that
    // are not this one's, or are not safe to start.
    AddRows(rows, top, C::ThisComputer,
            {"Settings File", "List Dir", "Template Dir", "Database Dir", "Puzzle Dir", "Grid Library",
             "List Backup Dir", "Java Folder", "Web Folder", "Export Folder", "Last list backup", "Dictionary library",
             "Recent Files", "Lookup Count", "HTML Template", "Def Word Template", "Use Count", "V11fullinst"});
    AddRows(rows, java, C::ThisComputer, {"Java Templage"});
    // Families: recent files, custom look-up files, window places.
    AddRows(rows, top, C::ThisComputer, {"File_", "Lookup", "Sz ", "PP", "Pos"}, true);
    // The last flag covers the key with everything below it, so no value names are needed and none
    // of its values is restored.
    rows.push_back({QStringLiteral("Dicts"), QString(), C::ThisComputer, false, true});

    // Servers, accounts and keys, in the groups a question names.
    for (const TServerSettings& g : RestoreServerSettings())
        for (const QString& n : g.Values)
            rows.push_back({g.Group == TServerGroup::Addresses && n != QLatin1String("Def Web Lookup")
                                    && n != QLatin1String("Help address")
                                ? java
                                : top,
                            n, C::Server, false, false});
    return rows;
}

} // namespace

// The rows are built at the first call and then shared; the reference stays valid.
const std::vector<TSettingRow>& SettingClasses()
{
    static const std::vector<TSettingRow> rows = MakeSettingClasses();
    return rows;
}

// Finds the class of a value from its key below the product key and its name. No result means that
// the value is unknown, which an import treats like a value of another computer: it stays out.
// Both sides of each comparison go through RegNameKey, so they are compared in the same form.
std::optional<TSettingClass> SettingClassOf(const QStringList& keyBelowProduct, const QString& valueName)
{
    QStringList key;
    for (const QString& p : keyBelowProduct)
        key << RegNameKey(p);
    const QString name = RegNameKey(valueName);
    std::optional<TSettingClass> found;
    for (const TSettingRow& row : SettingClasses()) {
        const QStringList rowKey = row.Key.isEmpty() ? QStringList() : QStringList{RegNameKey(row.Key)};
        if (row.WholeKey) {
            // The row's key has to be the beginning of the value's key, so "Dicts" also covers a
            // value in "Dicts\EN". Such a row decides at once.
            if (key.size() >= rowKey.size() && key.mid(0, rowKey.size()) == rowKey)
                return row.Class;
            continue;
        }
        if (key != rowKey)
            continue;
        const QString rowName = RegNameKey(row.Value);
        if (row.Prefix ? name.startsWith(rowName) : name == rowName) {
            // This computer's rows win over any other that matches.
            if (row.Class == TSettingClass::ThisComputer)
                return row.Class;
            // The search goes on after a match, because a later row of this computer may still
            // overrule it.
            found = row.Class;
        }
    }
    return found;
}

// The first rule that fits decides, so the order counts. The settings files are tested before any
// folder, and a .lst file has the limit of word lists wherever it lies. The limits are written as
// shifts: 16 << 20 is 16 MB and 1 << 30 is 1 GB.
qint64 RestoreSizeLimit(const QString& dest, const TBackupFolders& f)
{
    if (!f.SettingFile.isEmpty() && dest == RegFileOf(f.SettingFile))
        return kMaxSettingsExportBytes;
    if (dest == f.SettingFile)
        return qint64(16) << 20;
    // Files in the theme folder may have any name, so there the folder decides and not the suffix.
    if (dest.endsWith(QStringLiteral(".lst"), Qt::CaseInsensitive) || BackupInside(f.ThemeListDir, dest))
        return kMaxWordListBytes;
    if (BackupInside(f.DatabaseDir, dest))
        return qint64(1) << 30;
    if (BackupInside(f.ExportFormatDir, dest))
        return qint64(16) << 20;
    // Templates, look-up files, sample puzzles and anything else.
    return qint64(64) << 20;
}
// Each group has three lists: all its values, those that name a server, and those that make up an
// account or key. A question shows the servers and mentions an account if one of the last list
// comes along. A value in the first list alone, such as "domain", does not raise a question by
// itself but shares its group's answer.
const std::vector<TServerSettings>& RestoreServerSettings()
{
    static const std::vector<TServerSettings> groups = {
        {TServerGroup::WebAccount,
         {QStringLiteral("Web service"), QStringLiteral("username"), QStringLiteral("Web_password"),
          QStringLiteral("password"), QStringLiteral("domain")},
         {QStringLiteral("Web service")},
         {QStringLiteral("username"), QStringLiteral("Web_password"), QStringLiteral("password")}},
        {TServerGroup::Assistant,
         {QStringLiteral("Assistant URL"), QStringLiteral("Assistant key")},
         {QStringLiteral("Assistant URL")},
         {QStringLiteral("Assistant key")}},
        {TServerGroup::Addresses,
         {QStringLiteral("Def Web Lookup"), QStringLiteral("Help address"), QStringLiteral("Save URL"),
          QStringLiteral("Sumit URL"), QStringLiteral("Finished URL"), QStringLiteral("Code Base")},
         {QStringLiteral("Def Web Lookup"), QStringLiteral("Help address"), QStringLiteral("Save URL"),
          QStringLiteral("Sumit URL"), QStringLiteral("Finished URL"), QStringLiteral("Code Base")},
         {}},
    };
    return groups;
}

// An empty server in the list stands for the default one and is named as such, so the user does
// not see a blank line. An empty list is stated in words too, since an account or key can come
// without an address.
QString ServerQuestionText(const TServerQuestion& q)
{
    QStringList servers;
    for (const QString& s : q.Servers)
        servers << (s.isEmpty() ? QStringLiteral("(servidor predeterminado)") : s);
    const QString named = servers.isEmpty() ? QStringLiteral("(ninguna dirección)") : servers.join(QLatin1Char('\n'));
    switch (q.Group) {
    case TServerGroup::WebAccount:
        if (q.Account)
            return QStringLiteral("La copia de respaldo contiene una cuenta del servicio web en el servidor:\n\n")
                + named
                + QStringLiteral("\n\nLas solicitudes de la cuenta, con su contraseña, irán a ese servidor. ¿Desea "
                                 "restaurar la cuenta también?");
        return QStringLiteral("La copia de respaldo contiene otro servidor del servicio web:\n\n") + named
            + QStringLiteral("\n\nLas solicitudes del servicio web irán a ese servidor. ¿Desea restaurarlo también?");
    case TServerGroup::Assistant:
        return QStringLiteral("La copia de respaldo contiene %1 del asistente de pistas:\n\n")
                   .arg(q.Account ? QStringLiteral("la dirección y la clave") : QStringLiteral("la dirección"))
            + named
            + QStringLiteral("\n\nLas solicitudes del asistente, con su clave, irán a ese servidor. ¿Desea "
                             "restaurarla también?");
    // Leaves the switch for the general text below, which names the addresses without speaking of
    // an account.
    case TServerGroup::Addresses: break;
    }
    return QStringLiteral("La copia de respaldo contiene direcciones de servidores que el programa abre o a las que "
                          "envía datos:\n\n")
        + named + QStringLiteral("\n\n¿Desea restaurarlas también?");
}

// Any name with "password" in it counts, in any letter case, so "Web_password" and "password" are
// both covered. ExportProductKey uses this to keep them out of a backup; a new secret with another
// kind of name has to be added here.
bool IsSecretSettingName(const QString& name)
{
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("Assistant key"), Qt::CaseInsensitive) == 0;
}

namespace {

// Megabytes are rounded down and kilobytes up, so 1 byte shows as 1 KB and not as 0.
QString SizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20)
                                      : QStringLiteral("%1 KB").arg((bytes + 1023) >> 10);
}

// The sections of a settings export, every value within its limit; the
// export is refused whole otherwise.
std::vector<TRegExportSection> ReadSettingsExport(const QByteArray& bytes, const QString& source)
{
    // The size is tested before the text is parsed, so an oversized export costs no further work.
    // Callers read one byte more than the limit, which is enough to end up here.
    if (bytes.size() > kMaxSettingsExportBytes)
        throw EBackupError(QStringLiteral("La configuración de la copia de respaldo (%1) pasa de %2; no se restauró "
                                          "nada.")
                               .arg(source, SizeText(kMaxSettingsExportBytes)));
    std::vector<TRegExportSection> sections;
    try {
        sections = ReadRegExport(bytes, source);
    } catch (const ERegistryException& e) {
        // A parse error is a fault of the backup to the user, so it is reported as a damaged
        // archive with the parser's reason.
        Damaged(source, e.Message());
    }
    // One value past its limit refuses the export as a whole. The message gives the line, so the
    // value can be found in the file.
    for (const TRegExportSection& sec : sections)
        for (const TRegExportValue& v : sec.Values)
            if (v.Data.size() > kMaxSettingValueBytes)
                throw EBackupError(QStringLiteral("La configuración de la copia de respaldo (%1) tiene en la línea %2 "
                                                  "un valor que pasa de %3; no se restauró nada.")
                                       .arg(source)
                                       .arg(v.Line)
                                       .arg(SizeText(kMaxSettingValueBytes)));
    return sections;
}

} // namespace

namespace {

// A stored number of the table of ranges as the program will read it: one
// outside its dialog's range, or of another type, becomes its default.
// Returns the number as it came when it was replaced.
std::optional<QString> HoldToRange(const TPreferenceRange& range, TRegExportValue& v)
{
    // Starts as NaN and stays so when the type or the length of the data does not fit. NaN equals
    // nothing, itself included, so the comparison below fails for such a value whatever the range
    // is, and it gets the default. Its old contents are then reported as "?".
    double stored = std::numeric_limits<double>::quiet_NaN();
    QString shown = QStringLiteral("?");
    if (range.Float && v.Type == 3 && v.Data.size() == qsizetype(sizeof(double))) {
        // Copied byte by byte, because the data of a byte array need not be aligned for a double.
        std::memcpy(&stored, v.Data.constData(), sizeof stored);
        shown = QString::number(stored, 'g', 17);
    } else if (!range.Float && v.Type == 4 && v.Data.size() == 4) {
        // Read as a signed number, so the stored bytes FF FF FF FF count as -1 and not as
        // 4294967295.
        stored = qFromLittleEndian<qint32>(v.Data.constData());
        shown = QString::number(qint32(stored));
    }
    // A number that the range leaves unchanged is kept exactly as it was stored, with its type and
    // bytes.
    if (HeldToRange(range, stored) == stored)
        return std::nullopt;
    if (range.Float) {
        const double d = range.Default;
        // The type is written along with the data, since a value that came as text would otherwise
        // keep a type that does not fit its new bytes.
        v.Type = 3;
        v.Data = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
    } else {
        v.Type = 4;
        v.Data = QByteArray(4, '\0');
        qToLittleEndian<qint32>(qint32(range.Default), v.Data.data());
    }
    return shown;
}

} // namespace

// Reads the restored settings export into this computer's product key and returns the numbers that
// were replaced by defaults. It sorts first and writes last: values are picked by class, servers
// are put to the user, and only then does the registry change. A missing file is not an error,
// because a backup need not hold settings.
QStringList ImportRegistryExport(const QString& fileName, const QString& productKey,
                                 const std::function<bool(const TServerQuestion&)>& askServer)
{
    if (!QFileInfo::exists(fileName))
        return {};
    QByteArray bytes;
    {
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly))
            throw EBackupError(QStringLiteral("No se puede leer ") + Native(fileName) + QStringLiteral(": ")
                               + SpanishReason(in.errorString()));
        // One byte past the limit is enough to know it is passed.
        bytes = in.read(kMaxSettingsExportBytes + 1);
        if (in.error() != QFileDevice::NoError)
            throw EBackupError(QStringLiteral("No se puede leer ") + Native(fileName) + QStringLiteral(": ")
                               + SpanishReason(in.errorString()));
    }
    const std::vector<TRegExportSection> sections = ReadSettingsExport(bytes, QFileInfo(fileName).fileName());

    // The product key's parent (Software\Quorlex): the export's keys lie
    // below one product key of it, the one its first such section names,
    // which may be another version's. Any other key is refused.
    const QStringList product = productKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList parent;
    for (const QString& p : product.mid(0, product.size() - 1))
        parent << RegNameKey(p);
    const QString user = RegNameKey(QStringLiteral("HKEY_CURRENT_USER"));
    // A product key is named by its version number, as the program writes it.
    static const QRegularExpression version(QStringLiteral("^[0-9]+$"));
    // A section counts when it lies in the user's hive, below the parent, and its next part is
    // made of digits. "Software\Quorlex\10\JavaExport" passes; a key beside the versions, such as
    // "Software\Quorlex\Tools", does not.
    const auto belowParent = [&](const TRegExportSection& sec) {
        if (RegNameKey(sec.RootName) != user || sec.Path.size() <= parent.size()
            || !version.match(sec.Path[parent.size()]).hasMatch())
            return false;
        for (qsizetype i = 0; i < parent.size(); ++i)
            if (RegNameKey(sec.Path[i]) != parent[i])
                return false;
        return true;
    };
    // The first version found is the one that is read. If an export holds versions 10 and 11 in
    // that order, the sections of 11 are left out, so the settings of two versions are not mixed.
    QString theirs;
    for (const TRegExportSection& sec : sections)
        if (belowParent(sec)) {
            theirs = RegNameKey(sec.Path[parent.size()]);
            break;
        }

    // Each value decided on as the store will keep it. A deleting section
    // or value never comes in.
    struct TTaken {
        QStringList Key; // below the product key
        TRegExportValue Value;
        const TServerSettings* Group = nullptr;
    };
    std::vector<TTaken> taken;
    QStringList defaulted;
    for (const TRegExportSection& sec : sections) {
        if (sec.Remove || !belowParent(sec) || RegNameKey(sec.Path[parent.size()]) != theirs)
            continue;
        // What remains below the version: an empty list for the product key itself, or
        // "JavaExport" for that subkey.
        const QStringList key = sec.Path.mid(parent.size() + 1);
        for (const TRegExportValue& v : sec.Values) {
            if (v.Remove)
                continue;
            const std::optional<TSettingClass> cls = SettingClassOf(key, v.Name);
            // Unknown values and those tied to the other computer, such as its folders, are
            // dropped without a report.
            if (!cls || *cls == TSettingClass::ThisComputer)
                continue;
            const TServerSettings* group = nullptr;
            if (*cls == TSettingClass::Server)
                for (const TServerSettings& g : RestoreServerSettings())
                    if (g.Values.contains(v.Name, Qt::CaseInsensitive))
                        group = &g;
            // A server, account or key is text; another type is not what
            // the program reads.
            const bool text = v.Type == 1 || v.Type == 2;
            // A server value must be text and must belong to a group; otherwise it could come in
            // without the question that its group asks.
            if (*cls == TSettingClass::Server && (!group || !text))
                continue;
            // A copy, because a number out of its range is changed here while the parsed sections
            // stay as they were read.
            TRegExportValue value = v;
            if (const TPreferenceRange* range = PreferenceRangeOf(key.join(u'\\'), v.Name))
                if (const std::optional<QString> shown = HoldToRange(*range, value))
                    defaulted << v.Name + QStringLiteral(" = ") + *shown;
            taken.push_back({key, value, group});
        }
    }

    // What each group of servers, accounts and keys would bring: a value
    // left empty brings nothing; the web account's server is named even
    // when empty (the default one) once an account comes.
    std::vector<TServerQuestion> questions;
    for (const TTaken& t : taken) {
        if (!t.Group)
            continue;
        const QString data = RegExportText(t.Value).trimmed();
        const bool server = t.Group->ServerValues.contains(t.Value.Name, Qt::CaseInsensitive);
        const bool secret = t.Group->SecretValues.contains(t.Value.Name, Qt::CaseInsensitive);
        const bool brings = !data.isEmpty();
        // An empty server of the web account is kept, since it means the default server and the
        // question should say so. Any other empty value gives no cause for a question.
        if (!brings && !(server && t.Group->Group == TServerGroup::WebAccount))
            continue;
        auto q = std::find_if(questions.begin(), questions.end(),
                              [&](const TServerQuestion& x) { return x.Group == t.Group->Group; });
        // One question is built per group, at the first value that calls for it; later values add
        // to it.
        if (q == questions.end()) {
            questions.push_back({t.Group->Group, {}, false});
            q = questions.end() - 1;
        }
        if (server && !q->Servers.contains(data))
            q->Servers << data;
        if (secret && brings)
            q->Account = true;
    }
    // The export may hold an account and no server value at all. The account would then go with
    // the default server, so an empty entry is added to show that in the question.
    for (TServerQuestion& q : questions)
        if (q.Group == TServerGroup::WebAccount && q.Account && q.Servers.isEmpty())
            q.Servers << QString();
    // Drops questions with neither an account nor a named server, such as one raised by an empty
    // "Web service" alone. No question means no consent, so the values of that group stay out as
    // well.
    std::erase_if(questions, [](const TServerQuestion& q) {
        const bool anyServer
            = std::any_of(q.Servers.begin(), q.Servers.end(), [](const QString& s) { return !s.isEmpty(); });
        return !q.Account && !anyServer;
    });
    std::vector<TServerGroup> yes;
    // Without a function to ask, no group is accepted. The answer holds for a whole group, so an
    // account cannot come in without the server that was shown with it.
    for (const TServerQuestion& q : questions)
        if (askServer && askServer(q))
            yes.push_back(q.Group);

    // Into this computer's product key, one section per value.
    std::vector<TRegExportSection> in;
    for (const TTaken& t : taken) {
        // Values without a group are plain preferences and need no consent.
        if (t.Group && std::find(yes.begin(), yes.end(), t.Group->Group) == yes.end())
            continue;
        TRegExportSection sec;
        sec.RootName = QStringLiteral("HKEY_CURRENT_USER");
        // The version of the export is replaced by this program's own: a value from
        // "Quorlex\10\JavaExport" is written to "Quorlex\11\JavaExport".
        sec.Path = product + t.Key;
        // Keeps the line number of the export, which would otherwise be lost when each value gets
        // a section of its own.
        sec.Line = t.Value.Line;
        sec.Values.push_back(t.Value);
        in.push_back(std::move(sec));
    }
    try {
        TRegistry(HKEY_CURRENT_USER).ImportSections(in, product.join(QLatin1Char('\\')), fileName);
    } catch (const ERegistryException& e) {
        throw EBackupError(e.Message());
    }
    // Reached only after a successful import. When the import throws, the file stays where it is.
    ForceDeleteFile(fileName);
    return defaulted;
}
// Writes the settings for a backup in two steps, because the registry can only export a key as a
// whole. The full export, secrets included, goes to a temporary folder that is removed on return;
// fileName receives just the filtered text.
void ExportProductKey(const QString& productKey, const QString& fileName)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EBackupError(QStringLiteral("No se puede exportar la configuración."));
    const QString raw = dir.filePath(QStringLiteral("key.reg"));
    try {
        TRegistry(HKEY_CURRENT_USER).ExportKey(productKey, raw);
    } catch (const ERegistryException& e) {
        throw EBackupError(e.Message());
    }
    // The filter looks at the value name alone, so a secret is left out in whichever subkey it
    // stands. Restoring such a backup brings no passwords or assistant key back.
    const QString text = FilterRegValues(
        LoadTextFile(raw), [](const QString&, const QString& name) { return !IsSecretSettingName(name); });
    QString reason;
    // The file is written as private even without the secrets, since it still holds the user's
    // account name, servers and folders.
    if (!WritePrivateFileChecked(fileName, text.toUtf8(), &reason))
        throw EBackupError(QStringLiteral("No se puede escribir ") + Native(fileName) + QStringLiteral(": ") + reason);
}

} // namespace qlx
