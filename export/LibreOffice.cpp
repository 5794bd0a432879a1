// LibreOffice as the worksheet's word processor.

#include "export/LibreOffice.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "platform/OutsideProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <limits>

#include <poppler-document.h>
#include <poppler-page.h>
#include <pugixml.hpp>
#include <zip.h>

namespace qlx {

namespace {

// A length of an ODF attribute ("2cm", "0.7874in", "20mm", "567pt") in
// hundredths of a millimetre; none for anything else.
std::optional<int> OdfLength(const char* text)
{
    // Each unit in the table has two letters, which is why chopped(2) leaves the bare number.
    // "0.7874in" matches "in", 0.7874 * 2540 gives 1999.996, and rounding makes it 2000, that is
    // 20 mm. A unit added here must also have two letters.
    const QString t = QString::fromUtf8(text).trimmed();
    static const struct {
        const char* unit;
        double hmm;
    } units[] = {{"cm", 1000}, {"mm", 100}, {"in", 2540}, {"pt", 2540.0 / 72}, {"pc", 2540.0 / 6}};
    for (const auto& u : units)
        if (t.endsWith(QLatin1StringView(u.unit))) {
            bool ok = false;
            const double v = t.chopped(2).toDouble(&ok);
            // The range is tested on the number before scaling: negatives are refused, and the
            // largest factor, 2540, keeps the product near 25 million, well inside an int. A
            // number that fails the test lets the loop go on, and no later unit matches, so the
            // result is none.
            if (ok && v >= 0 && v < 10000)
                return int(std::lround(v * u.hmm));
        }
    return std::nullopt;
}

// The first entry named styles.xml of a template archive, read up to 4 MB.
QByteArray TemplateStyles(const QString& file)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    // A template that is missing or is no zip archive gives empty bytes. PageFromStylesXml cannot
    // parse those, so PageOf ends at the default page.
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, "styles.xml", 0)) {
        char buf[65536];
        zip_int64_t n = 0;
        // The size is tested before each append, so the result may pass 4 MB by less than one
        // buffer. A longer entry is cut off there.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0 && out.size() < 4 * 1024 * 1024)
            out.append(buf, qsizetype(n));
        // A negative count is a read error in the middle of the entry. What was read so far is
        // dropped, so that half a stylesheet is not taken for a whole one.
        if (n < 0)
            out.clear();
        zip_fclose(f);
    }
    // The archive was only read, so it is discarded, which frees it without trying to write
    // anything back.
    zip_discard(z);
    return out;
}

} // namespace

namespace {

// The reader's document of a PDF's bytes, which it reads in place (they
// stay the caller's while the document lives).
std::unique_ptr<poppler::document> PdfDocument(const QByteArray& pdf)
{
    if (pdf.isEmpty())
        return nullptr;
    // poppler takes the length as an int, hence the clamp. The bytes are not copied, so the
    // QByteArray must outlive the returned document; both callers keep it as their own parameter
    // for that time.
    return std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
        pdf.constData(), int(std::min<qsizetype>(pdf.size(), std::numeric_limits<int>::max()))));
}

} // namespace

std::optional<int> PdfPageCount(const QByteArray& pdf)
{
    const std::unique_ptr<poppler::document> doc = PdfDocument(pdf);
    // A PDF that needs a password loads but stays locked, so it counts as unreadable rather than
    // as a document of no pages.
    if (!doc || doc->is_locked())
        return std::nullopt;
    return doc->pages();
}

QString PdfFirstPageText(const QByteArray& pdf)
{
    const std::unique_ptr<poppler::document> doc = PdfDocument(pdf);
    if (!doc || doc->is_locked() || doc->pages() < 1)
        return {};
    // create_page hands over ownership, so the page goes straight into a unique_ptr. It is
    // declared after doc and is therefore destroyed before it.
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    if (!page)
        return {};
    const poppler::byte_array utf8 = page->text(page->page_rect(), poppler::page::physical_layout).to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<TWordPage> PageFromStylesXml(const QByteArray& stylesXml)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(stylesXml.constData(), size_t(stylesXml.size()), pugi::parse_default & ~pugi::parse_doctype))
        return std::nullopt;
    // pugixml does not resolve namespaces, so the element is matched by its local name under any
    // prefix. The attributes below are looked up with the literal prefix "fo:". With several page
    // layouts the first in document order wins.
    const pugi::xpath_node n = doc.select_node("//*[local-name()='page-layout-properties']");
    if (!n)
        return std::nullopt;
    const pugi::xml_node p = n.node();
    TWordPage page;
    const struct {
        const char* attr;
        int* field;
    } fields[]
        = {{"fo:page-width", &page.Width},     {"fo:page-height", &page.Height}, {"fo:margin-top", &page.Top},
           {"fo:margin-bottom", &page.Bottom}, {"fo:margin-left", &page.Left},   {"fo:margin-right", &page.Right}};
    // A missing attribute reads as empty text, for which OdfLength gives none, so that field keeps
    // the value a fresh TWordPage has. Percentages and unknown units end the same way.
    for (const auto& f : fields)
        if (const std::optional<int> v = OdfLength(p.attribute(f.attr).value()))
            *f.field = *v;
    // Margins that use up the whole width or height leave no room for text. Such a page is
    // rejected as a whole; a width of 21000 with side margins of 10500 each is already refused,
    // because equality counts.
    if (page.Width <= page.Left + page.Right || page.Height <= page.Top + page.Bottom)
        return std::nullopt;
    return page;
}

// An empty program is looked up on PATH once, here. If nothing is found m_soffice stays empty, and
// the methods that start LibreOffice test for that before they do anything with it.
TLibreOffice::TLibreOffice(QString soffice, QString templateDir, int timeLimitMs)
    : m_soffice(soffice.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("soffice")) : std::move(soffice))
    , m_templateDir(templateDir.isEmpty() ? QDir::homePath() + QStringLiteral("/.config/libreoffice/4/user/template")
                                          : std::move(templateDir))
    , m_timeLimitMs(timeLimitMs)
{
}

TLibreOffice::~TLibreOffice() = default;

// Looks at PATH only, so it says nothing about an object that was constructed with an explicit
// program.
bool TLibreOffice::Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

QStringList TLibreOffice::Templates() const
{
    QStringList names;
    const QFileInfoList files = QDir(m_templateDir).entryInfoList({QStringLiteral("*.ott")}, QDir::Files, QDir::Name);
    // completeBaseName drops just the last suffix, so "carta.v2.ott" is listed as "carta.v2" and
    // PageOf can rebuild the file name by adding ".ott".
    for (const QFileInfo& f : files)
        names << f.completeBaseName();
    return names;
}

// An empty name and "Normal" mean the default page without a look at the disk. A name with a slash
// or backslash gets the same answer, since it would lead out of the template folder. Any failure
// further on also falls back to the default page, so the caller never sees an error.
TWordPage TLibreOffice::PageOf(const QString& templateName) const
{
    if (templateName.isEmpty() || templateName == QLatin1StringView("Normal") || templateName.contains(u'/')
        || templateName.contains(u'\\'))
        return TWordPage();
    const QString file = QDir(m_templateDir).filePath(templateName + QStringLiteral(".ott"));
    return PageFromStylesXml(TemplateStyles(file)).value_or(TWordPage());
}

std::optional<int> TLibreOffice::CountPages(const QString& rtfFile)
{
    // Cleared before anything can fail, so FirstPageText does not return the text of an earlier
    // document after a run that gave no count.
    m_firstPageText.clear();
    if (m_soffice.isEmpty())
        return std::nullopt;
    // The work folder is made on first use and kept for the object's life, so later runs find the
    // profile already set up. One that could not be created is dropped again, and the next call
    // makes a new attempt.
    if (!m_work) {
        m_work = std::make_unique<QTemporaryDir>();
        if (!m_work->isValid()) {
            m_work.reset();
            return std::nullopt;
        }
    }
    const QString out = m_work->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString pdf = QDir(out).filePath(QFileInfo(rtfFile).completeBaseName() + QStringLiteral(".pdf"));
    // The converter names its output after the input: "hoja.rtf" becomes "hoja.pdf". A PDF left
    // from an earlier run must go first, or a conversion that writes nothing would be answered
    // with the old page count.
    QFile::remove(pdf);
    // Its messages are not read: they must not pile up unread.
    TOutsideRun run;
    run.Program = m_soffice;
    run.Arguments = {QStringLiteral("-env:UserInstallation=")
                         + QUrl::fromLocalFile(m_work->filePath(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"),
                     QStringLiteral("pdf"),
                     QStringLiteral("--outdir"),
                     out,
                     rtfFile};
    run.TimeLimitMs = m_timeLimitMs;
    const TOutsideAnswer done = RunOutsideProgram(run, QStringLiteral("LibreOffice cuenta las páginas de la hoja..."));
    // A cancel leaves by EAbort, apart from the empty result, which stands for a count that could
    // not be made.
    if (done.End == TOutsideAnswer::Cancelled)
        throw EAbort();
    if (done.End != TOutsideAnswer::Finished || done.Crashed)
        return std::nullopt;
    // The PDF is LibreOffice's: opened only as a regular file, a file past
    // any page's size refused before it is read, and read once, in pieces.
    const TOutsideFile made = ReadOutsideFile(pdf, kOutsideFileMaxBytes);
    // Removed before the checks below, so the file does not stay behind when one of them throws.
    QFile::remove(pdf);
    if (!made.NotRegular.isEmpty())
        throw EExportError(OutsideFileNotRegularText(QStringLiteral("LibreOffice"), made.NotRegular));
    if (made.TooLarge)
        throw EExportError(OutsideFileTooLargeText(QStringLiteral("LibreOffice"), made.Size, kOutsideFileMaxBytes));
    // Both calls parse the same bytes in memory. The text is taken only when there is a count, so
    // it stays empty for an unreadable PDF.
    const std::optional<int> pages = PdfPageCount(made.Bytes);
    if (pages)
        m_firstPageText = PdfFirstPageText(made.Bytes);
    return pages;
}

// Returns once the program has been started, without waiting for the user to finish. No private
// profile is passed here, so the document opens in the user's own LibreOffice.
bool TLibreOffice::Edit(const QString& file)
{
    // Opened for editing where it is, so that the user's saves land in it.
    return !m_soffice.isEmpty()
        && QProcess::startDetached(m_soffice, {QStringLiteral("-o"), QFileInfo(file).absoluteFilePath()});
}

bool TLibreOffice::View(const QString& file)
{
    return !m_soffice.isEmpty() && QProcess::startDetached(m_soffice, {QStringLiteral("--view"), file});
}

bool TLibreOffice::Print(const QString& file, const QString& printer, int copies)
{
    // Set in advance for the early returns below; each run then clears it before it starts, so
    // PrintFailure is empty after a success.
    m_printFailure = QStringLiteral("No se pudo iniciar LibreOffice.");
    if (m_soffice.isEmpty())
        return false;
    if (!m_work) {
        m_work = std::make_unique<QTemporaryDir>();
        if (!m_work->isValid())
            return false;
    }
    // One run of soffice prints one copy, and zero or a negative number still prints one. The time
    // limit applies to each run, not to the whole job. A failure at the third copy returns false
    // although two have already been sent.
    for (int i = 0; i < std::max(1, copies); ++i) {
        TOutsideRun run;
        run.Program = m_soffice;
        run.Arguments = {QStringLiteral("-env:UserInstallation=")
                             + QUrl::fromLocalFile(m_work->filePath(QStringLiteral("profile"))).toString(),
                         QStringLiteral("--headless")};
        // "-p" prints on the default printer, while "--pt" takes the printer's name as its next
        // argument, so the name must come directly before the file.
        if (printer.isEmpty())
            run.Arguments << QStringLiteral("-p") << file;
        else
            run.Arguments << QStringLiteral("--pt") << printer << file;
        run.TimeLimitMs = m_timeLimitMs;
        m_printFailure.clear();
        const TOutsideAnswer done = RunOutsideProgram(run, QStringLiteral("LibreOffice imprime la hoja..."));
        switch (done.End) {
        case TOutsideAnswer::NotStarted:
            m_printFailure = QStringLiteral("No se pudo iniciar LibreOffice.");
            return false;
        case TOutsideAnswer::TimedOut:
            m_printFailure
                = QStringLiteral("LibreOffice no terminó de imprimir en %1 segundos.").arg(m_timeLimitMs / 1000);
            return false;
        // The user's cancel is no failure to tell.
        case TOutsideAnswer::Cancelled: throw EAbort();
        case TOutsideAnswer::Finished: break;
        }
        // Tested before the exit code, which means nothing for a process that ended abnormally.
        if (done.Crashed) {
            m_printFailure = QStringLiteral("LibreOffice terminó de forma anormal al imprimir.");
            return false;
        }
        if (done.ExitCode != 0) {
            m_printFailure
                = QStringLiteral("LibreOffice terminó con el código de error %1 al imprimir.").arg(done.ExitCode);
            return false;
        }
    }
    return true;
}

} // namespace qlx
