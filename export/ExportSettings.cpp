// Saved export settings (.exp) and export groups (.egp) in the export
// folder, and the group export, optionally packed into one zip archive.
//
// Names of settings and groups, group lines and the text after a setting
// name's dash come from files the user can edit and become parts of paths:
// each must be a valid file name, or the run stops before writing anything.

#include "export/Exporter.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>

namespace qlx {

namespace {

// The group line that asks for an archive instead of naming a setting. It is matched exactly,
// including case.
const QString kZipped = QStringLiteral("Zipped");

QStringList ReadLines(const QString& fileName)
{
    // Accepts both line endings and drops blank lines at the end only: "a\r\n\r\nb\r\n\r\n" gives
    // "a", "" and "b". An empty file gives an empty list.
    QStringList lines = LoadTextFile(fileName).split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The system's ANSI code page when it holds every character, else UTF-8
// with a byte-order mark (which the reader recognises).
void WriteLines(const QString& fileName, const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    QByteArray bytes;
    if (CanEncode(text, kCharsetAnsi))
        bytes = StringToCharset(text, kCharsetAnsi);
    else
        bytes = TEncoding::Utf8().Preamble() + text.toUtf8();
    WriteExportFile(fileName, bytes);
}

QStringList ListFiles(const QString& dir, const QString& ext)
{
    QStringList names;
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*") + ext}, QDir::Files | QDir::Hidden,
                                                        QDir::Name | QDir::IgnoreCase);
    // The extension is cut by length, so a name with inner dots stays whole: "a.b.exp" gives
    // "a.b".
    for (const QFileInfo& fi : files)
        names << fi.fileName().chopped(ext.size());
    return names;
}

// Discards an archive that was not closed successfully, so every early exit from packing frees it
// without writing it.
struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

// Throws instead of returning a result, so the path builders below cannot yield a path for a name
// that fails the test.
void CheckExportName(const QString& name)
{
    if (!IsValidFileName(name))
        throw EExportError(QStringLiteral(
            "Nombre no válido: no debe contener ningún carácter no permitido en los nombres de archivo."));
}

QString TExporter::ExportFileFileName(const QString& name) const
{
    CheckExportName(name);
    // The name is appended directly, so ExportFormatDir must end with a separator. Without a host
    // the path is relative to the working directory.
    return (m_host ? m_host->ExportFormatDir() : QString()) + name + QStringLiteral(".exp");
}

QString TExporter::GroupFileName(const QString& name) const
{
    CheckExportName(name);
    return (m_host ? m_host->ExportFormatDir() : QString()) + name + QStringLiteral(".egp");
}

QStringList TExporter::GetExportFormatsList() const
{
    return m_host ? ListFiles(m_host->ExportFormatDir(), QStringLiteral(".exp")) : QStringList();
}

QStringList TExporter::GetExportGroupsList() const
{
    return m_host ? ListFiles(m_host->ExportFormatDir(), QStringLiteral(".egp")) : QStringList();
}

QStringList TExporter::LoadSetting(const QString& name) const
{
    const QString file = ExportFileFileName(name);
    // Tested first so that the message can name the missing setting.
    if (!QFileInfo::exists(file))
        throw EExportError(QStringLiteral("No existe la configuración de exportación guardada «%1».").arg(name));
    return ReadLines(file);
}

void TExporter::SaveSetting(const QString& name, const QStringList& options) const
{
    WriteLines(ExportFileFileName(name), options);
}

QStringList TExporter::LoadGroup(const QString& name) const
{
    const QString file = GroupFileName(name);
    if (!QFileInfo::exists(file))
        throw EExportError(QStringLiteral("No existe el grupo de exportación guardado «%1».").arg(name));
    return ReadLines(file);
}

void TExporter::SaveGroup(const QString& name, const QStringList& lines) const
{
    WriteLines(GroupFileName(name), lines);
}

void TExporter::ExportFileFile(const QString& optionName, const QString& fileName)
{
    const QStringList options = LoadSetting(optionName);
    const TExportFormat format = ExportFormatFromName(OptionValue(options, QStringLiteral("format")));
    // Checked before the file prompt, so the user is not asked for a name that could not be used.
    if (!CanExportFormats().Has(format))
        throw EExportError(UnavailableFormatMessage(format));
    QString target = fileName;
    if (target.isEmpty()) {
        target = SaveFileName(OptionValue(options, QStringLiteral("filter")));
        // A cancelled prompt ends the export with EAbort, which callers can tell apart from a real
        // failure.
        if (target.isEmpty())
            throw EAbort();
    }
    CheckReplaceable(target);
    ExportFormat(format, options, target);
}

void TExporter::ExportGroupFile(const QString& groupName, const QString& fileName)
{
    ExportGroup(LoadGroup(groupName), fileName);
}

void TExporter::ExportGroup(const QStringList& list, const QString& fileName)
{
    // Every line names a setting file: all are checked before anything runs.
    QStringList settings;
    bool zipped = false;
    for (const QString& line : list) {
        // Zipped may stand on any line. The other lines are used as written, without trimming, and
        // a setting listed twice is exported twice.
        if (line == kZipped) {
            zipped = true;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        CheckExportName(line);
        settings << line;
    }

    // Resets the group state on every way out, including a cancelled prompt and a failed export.
    struct TGroupState {
        TExporter& e;
        ~TGroupState()
        {
            e.isGroup = false;
            e.GroupNames.clear();
        }
    } state{*this};
    GroupNames.clear();
    CurrentFilename = fileName;

    QString archiveName;
    std::unique_ptr<QTemporaryDir> temp;
    if (zipped) {
        // A given name only supplies the folder and base name: "out/week.1.txt" becomes
        // "out/week.1.zip".
        archiveName = fileName.isEmpty()
            ? SaveFileName(QStringLiteral("Zip file|*.zip"))
            : QFileInfo(fileName).path() + u'/' + QFileInfo(fileName).completeBaseName() + QStringLiteral(".zip");
        if (archiveName.isEmpty())
            throw EAbort();
        CheckReplaceable(archiveName);
        // A private folder of this run: nothing left over or planted by
        // someone else is packed or removed.
        temp = std::make_unique<QTemporaryDir>();
        if (!temp->isValid())
            throw EExportError(
                QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
        // Points the run into the temporary folder but keeps the archive's own file name. The
        // folder and its contents go when temp is destroyed, so packing must happen before this
        // method returns.
        CurrentFilename = temp->path() + u'/' + QFileInfo(archiveName).fileName();
    }
    isGroup = true;

    QStringList written;
    auto packArchive = [&] {
        const QString zipPath = temp->path() + QStringLiteral("/.archive.zip");
        int err = 0;
        std::unique_ptr<zip_t, TZipCloser> z(
            zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &err));
        if (!z)
            throw EExportError(
                QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
        for (const QString& file : std::as_const(written)) {
            // libzip reads the file only when the archive is closed, so the exported files must
            // stay in place until zip_close.
            zip_source_t* src = zip_source_file(z.get(), QFile::encodeName(file).constData(), 0, 0);
            if (!src)
                throw EExportError(
                    QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
            const QByteArray entry = QFileInfo(file).fileName().toUtf8();
            // Entries carry the bare file name without its folder; if two files share a name, the
            // later one replaces the earlier.
            const zip_int64_t index
                = zip_file_add(z.get(), entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                // The archive takes ownership of the source only when adding succeeds; after a
                // failure it must be freed here.
                zip_source_free(src);
                throw EExportError(
                    QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
            }
            zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        }
        QByteArray bytes;
        // Happens for a group whose only line is Zipped.
        if (written.isEmpty()) {
            // libzip writes no file for an archive without entries: an empty
            // archive is its end record alone.
            bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        } else {
            if (zip_close(z.get()) != 0)
                throw EExportError(
                    QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
            // A successful zip_close has already freed the handle, so the deleter must not touch
            // it. After a failed close the handle is still open and the deleter discards it.
            z.release();
            QFile f(zipPath);
            if (!f.open(QIODevice::ReadOnly))
                throw EExportError(
                    QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
            bytes = f.readAll();
        }
        WriteExportFile(archiveName, bytes);
    };

    try {
        for (const QString& name : std::as_const(settings)) {
            // Settings are read one by one, so a missing file shows up only when its turn comes,
            // after the earlier exports have been made.
            const QStringList options = LoadSetting(name);
            // A setting's output is recorded only once its export has returned. If the second of
            // three fails, the archive holds the output of the first and the third never runs.
            written << ExportFileOptions(options, name, zipped ? QString() : fileName);
        }
    } catch (...) {
        // The archive keeps what was exported before the failure.
        if (zipped && !written.isEmpty()) {
            try {
                // An error while packing is swallowed here so that the caller receives the
                // original export failure, rethrown below.
                packArchive();
            } catch (...) {
            }
        }
        throw;
    }
    // Outside the try block, so that a failure to pack is reported directly and does not start a
    // second attempt.
    if (zipped)
        packArchive();
}

void TExporter::DeleteFromGroups(const QString& format)
{
    for (const QString& group : GetExportGroupsList()) {
        QStringList lines;
        try {
            lines = LoadGroup(group);
        } catch (const Exception&) {
            // A group that cannot be loaded is skipped so that the remaining groups are still
            // updated. An error while saving is not caught and ends the loop.
            continue;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Case is ignored here. Groups that do not contain the name are not rewritten.
            if (lines[i].compare(format, Qt::CaseInsensitive) == 0) {
                lines.removeAt(i);
                SaveGroup(group, lines);
                break;
            }
        }
    }
}

} // namespace qlx
