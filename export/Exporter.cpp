// The export dispatcher: formats and whats with their tables, what a puzzle
// allows, the choice and check of the target, and the writers that map the
// options onto the grid's renderings (rich text, plain text, printable PDF
// and the XML puzzle document).

#include "export/Exporter.h"
#include "base/CheckedFile.h"
#include "export/TiffWriter.h"
#include "export/WebExporter.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/Hints.h"
#include "richtext/RichEdit.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/MaestroFile.h"
#include "print/Printout.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "gridio/GridRender.h"
#include "gridio/PlainText.h"
#include "base/Language.h"
#include "platform/Locale.h"
#include "platform/MetafilePlayer.h"
#include "platform/PainterCanvas.h"
#include "platform/PdfInfo.h"
#include "platform/WmfCanvas.h"
#include "platform/MsgBox.h"
#include "platform/OutsideProgram.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QDate>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace qlx {

namespace {

// Turns a list of "name=value" option lines into one exported puzzle. ExportFileOptions reads the
// format and filter, settles the target path, checks that it may be replaced and calls
// ExportFormat. That drops what this kind of puzzle cannot offer and hands the rest to one writer.
// The writers read the puzzle from the global TheGrid, so it must hold the right puzzle throughout
// the call. In a group, CurrentFilename and GroupNames carry the base name and the names already
// taken from one export to the next. The rich text, plain text, picture and metafile writers take
// an empty file name to mean the clipboard.
const QString kNotAvailable = QStringLiteral("Formato no disponible para este tipo de rompecabezas");
const QString kBadExtension = QStringLiteral("Tipo de archivo no válido para exportar");

// A row of the format table. The name is shown to the user and is also the key by which the
// "format" option finds the row; the extension has no dot.
struct TFormatRow {
    const char* name;
    const char* ext;
};
// Indexed directly by TExportFormat, so the rows must keep the order of that enum. The picture row
// has an empty extension because several image types share it; the target's suffix picks the type.
const std::array<TFormatRow, ExportFormatCount> kFormats = {{
    {"Texto enriquecido", "rtf"},
    {"Texto sin formato", "txt"},
    {"PDF", "pdf"},
    {"Imagen", ""},
    {"Metarchivo", "emf"},
    {"EPS", "eps"},
    {"imagen PDF", "pdf"},
    {"Rompecabezas XML", "xml"},
    {"Across Lite (puz)", "puz"},
    {"Maestro", "cmo"},
    {"Crossdown", "xwd"},
    {"ipuz", "ipuz"},
}};

// Indexed by TExportWhat, in the order of that enum. Each text is also the key of an option line
// ("Pistas=1"), so changing one stops options saved with the old text from matching.
const std::array<const char*, ExportWhatCount> kWhatNames = {
    "Puzzle",
    "Solución",
    "Solución numerada",
    "Pistas",
    "Rellenar palabras",
    "Respuestas",
    "Explicaciones",
    "Grilla de código",
    "Código de solución",
    "Grilla de código vertical",
    "Solución de código vertical",
    "Grilla de palabra clave",
    "Solución de palabra clave",
    "Lista de palabras",
    "Buscar palabras",
    "Datos de rompecabezas",
    "Info. del rompecabezas",
};

// Builds a set by setting one bit per value: {0, 2} gives 1 | 4 = 5. Values must be below 32, the
// width of the mask, and a repeated value changes nothing.
TExportWhats Whats(std::initializer_list<int> values)
{
    uint32_t m = 0;
    for (int v : values)
        m |= 1u << unsigned(v);
    return TExportWhats::FromMask(m);
}

// The file name with its extension (from the last dot of its name part)
// replaced; ext starts with its dot.
QString ChangeFileExt(const QString& fileName, const QString& ext)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    // A dot counts only after the last separator of either style. "puz.v2.xwd" with ".rtf" becomes
    // "puz.v2.rtf", while "dir.x/puz" has its only dot in the folder and becomes "dir.x/puz.rtf".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + ext;
}

// The extension of a "filter" value: the text after its first "*", which
// must be a dot and one to five letters or digits (it becomes part of a path).
QString FilterExtension(const QString& filter)
{
    const qsizetype star = filter.indexOf(u'*');
    // Takes everything after the star to the end, so "PDF|*.pdf" gives ".pdf". A filter without a
    // star gives an empty text, and one with several patterns leaves a second star in it; neither
    // matches the pattern below, and both are refused.
    const QString ext = star < 0 ? QString() : filter.mid(star + 1);
    static const QRegularExpression valid(QStringLiteral("^\\.[A-Za-z0-9]{1,5}$"));
    if (!valid.match(ext).hasMatch())
        throw EExportError(kBadExtension);
    return ext;
}

} // namespace

QString ExportFormatName(TExportFormat f)
{
    return QString::fromUtf8(kFormats[size_t(f)].name);
}
QString ExportFormatExt(TExportFormat f)
{
    return QString::fromLatin1(kFormats[size_t(f)].ext);
}
QString ExportWhatName(TExportWhat w)
{
    return QString::fromUtf8(kWhatNames[size_t(w)]);
}

// Says what a format can carry for any puzzle; CanExportWhats narrows this to the current one.
// OptionsForKind recognises a puzzle file format by its mask being exactly ExpData, so adding
// another bit to the default case would put those formats through its filtering.
TExportWhats ExportFormatWhatMask(TExportFormat f)
{
    switch (f) {
    case ExfRichText:
        return Whats({ExpPuzzle, ExpSolution, ExpNumSolution, ExpClues, ExpFillIn, ExpAnswers, ExpCitations,
                      ExpLetterGrid, ExpLetterGridSol, ExpKeyWordGrid, ExpKeyWordgridSol, ExpSearchWords});
    case ExfPlainTExt:
        return Whats({ExpPuzzle, ExpSolution, ExpClues, ExpFillIn, ExpAnswers, ExpCitations, ExpLetterGridSol,
                      ExpWordList, ExpSearchWords, ExpInfo});
    case ExfPDFPrint:
        return Whats({ExpPuzzle, ExpSolution, ExpNumSolution, ExpClues, ExpFillIn, ExpLetterGrid, ExpLetterGridSol,
                      ExpLetterGridVert, ExpSearchWords});
    case ExfPicture:
    case ExfMetafile:
    case ExfEPS:
    case ExfPDF:
        return Whats({ExpPuzzle, ExpSolution, ExpNumSolution, ExpLetterGrid, ExpLetterGridSol, ExpLetterGridVert,
                      ExpLetterGridSolVert, ExpKeyWordGrid, ExpKeyWordgridSol});
    default: return Whats({ExpData});
    }
}

// These are the formats whose writers read the whole set of ticked items through OptionsToWhatSet.
// The image writers use OptionsToWhat and draw a single item.
bool ExportFormatTakesSeveral(TExportFormat f)
{
    return f == ExfRichText || f == ExfPlainTExt || f == ExfPDFPrint;
}

QString ExportFormatFilter(TExportFormat f)
{
    // Gives "PDF|*.pdf" for the printable PDF. The picture format has no extension of its own and
    // gives "Imagen|*.", which FilterExtension refuses, so a picture export needs a "filter"
    // option that names the image type.
    return ExportFormatName(f) + QStringLiteral("|*.") + ExportFormatExt(f);
}

// The match is exact, including case and accents. An empty or unknown name throws, so the caller
// never gets a default format by accident.
TExportFormat ExportFormatFromName(const QString& s)
{
    for (int f = 0; f < ExportFormatCount; ++f)
        if (ExportFormatName(TExportFormat(f)) == s)
            return TExportFormat(f);
    throw EExportError(QStringLiteral("Formato de exportación no válido"));
}

// Looks up each item by its display name as an option key. Nothing ticked gives an empty set, not
// an error.
TExportWhats OptionsToWhatSet(const QStringList& options)
{
    TExportWhats set;
    for (int w = 0; w < ExportWhatCount; ++w)
        if (OptionBool(options, ExportWhatName(TExportWhat(w))))
            set.Include(TExportWhat(w));
    return set;
}

// For writers that draw one item. With several ticked, the lowest enum value wins: "Puzzle=1"
// together with "Solución=1" gives the puzzle. With none ticked it throws, unlike
// OptionsToWhatSet.
TExportWhat OptionsToWhat(const QStringList& options)
{
    const TExportWhats set = OptionsToWhatSet(options);
    for (int w = 0; w < ExportWhatCount; ++w)
        if (set.Has(TExportWhat(w)))
            return TExportWhat(w);
    throw EExportError(QStringLiteral("Unknown Export option"));
}

// Maps the code and key word variants to the ordinary item they are drawn as. Code solutions map
// to the numbered solution, but the key word solution maps to the plain one. Other values come
// back unchanged.
TExportWhat ActualGridWhat(TExportWhat w)
{
    switch (w) {
    case ExpLetterGrid:
    case ExpLetterGridVert:
    case ExpKeyWordGrid: return ExpPuzzle;
    case ExpLetterGridSol:
    case ExpLetterGridSolVert: return ExpNumSolution;
    case ExpKeyWordgridSol: return ExpSolution;
    default: return w;
    }
}

// ---------------------------------------------------------------- TExporter

TExporter::TExporter(IExportHost* host)
    : m_host(host)
{
}
TExporter::~TExporter() = default;

QString TExporter::GetValueDef(const QStringList& options, const QString& name, const QString& def)
{
    return OptionValueDef(options, name, def);
}

// The formats that can hold the puzzle now in TheGrid. A new exclusion here needs a matching
// reason in UnavailableFormatMessage, or the user gets only the general text.
TExportFormatSet TExporter::CanExportFormats() const
{
    const TGrid& g = *TheGrid;
    TExportFormatSet s;
    if (g.IsWordSearch() || g.IsSudoku()) {
        // The low eight bits are the first eight rows of kFormats, from rich text to the XML
        // document. The foreign puzzle formats after them stay out, though ipuz is put back for a
        // sudoku.
        s = TExportFormatSet::FromMask(0xFF);
        if (g.IsSudoku())
            s.Include(ExfIPuz);
    } else {
        s = TExportFormatSet::All();
        const bool coded = g.ClueSettings().Numbering == TNumberingMethod::ByLetter;
        // Pasted images rule out the three formats below but not ipuz, which is why ipuz has its
        // own test without the images.
        if (coded || g.HasClueSquares() || !g.PasteImages.empty()) {
            s.Exclude(ExfAcross);
            s.Exclude(ExfMaestro);
            s.Exclude(ExfCrossdown);
        }
        if (coded || g.HasClueSquares())
            s.Exclude(ExfIPuz);
    }
    if (g.HasBars()) {
        bool anyBlock = false;
        // Stops at the first block found. One block is enough to keep Maestro available for a grid
        // with bars.
        for (int i = 0; i < g.xmaxymax() && !anyBlock; ++i)
            anyBlock = g.Square(i)->IsBlock();
        if (!anyBlock)
            s.Exclude(ExfMaestro);
    }
    return s;
}

// Gives the first reason that applies, so the order of the tests decides which one the user sees
// when several hold. It assumes that CanExportFormats has already refused the format and does not
// test that itself. Each message names a format that can hold the puzzle instead.
QString TExporter::UnavailableFormatMessage(TExportFormat f) const
{
    const TGrid& g = *TheGrid;
    const QString name = ExportFormatName(f);
    const QString xml = ExportFormatName(ExfXML);
    if (g.IsSudoku())
        return QStringLiteral("El formato %1 no puede guardar un sudoku. Expórtelo como %2 o guárdelo como %3.")
            .arg(name, ExportFormatName(ExfIPuz), xml);
    if (g.IsWordSearch())
        return QStringLiteral("El formato %1 no puede guardar una sopa de letras. Guárdela como %2.").arg(name, xml);
    if (g.ClueSettings().Numbering == TNumberingMethod::ByLetter)
        return QStringLiteral("El formato %1 no puede guardar un rompecabezas codificado (numerado por letras). "
                              "Guárdelo como %2.")
            .arg(name, xml);
    if (g.HasClueSquares())
        return QStringLiteral("El formato %1 no puede guardar cuadrados de pistas. Guarde el rompecabezas como %2.")
            .arg(name, xml);
    if (!g.PasteImages.empty())
        return QStringLiteral("El formato %1 no puede guardar las imágenes de la grilla. Guarde el rompecabezas "
                              "como %2.")
            .arg(name, xml);
    if (g.HasBars())
        return QStringLiteral(
                   "El formato %1 no puede guardar una grilla de barras sin bloques. Exporte el rompecabezas "
                   "como %2, que sí guarda las barras.")
            .arg(name, ExportFormatName(ExfIPuz));
    return kNotAvailable;
}

// Intersects what the format can carry with what this kind of puzzle has, then removes items the
// puzzle lacks. For a coded puzzle as plain text the intersection is puzzle, solution, fill-in,
// code solution, word list and info; the plain text rule then takes out the puzzle.
TExportWhats TExporter::CanExportWhats(TExportFormat f) const
{
    const TGrid& g = *TheGrid;
    const uint32_t mask = ExportFormatWhatMask(f).Bits();
    uint32_t keep;
    const bool coded = g.ClueSettings().Numbering == TNumberingMethod::ByLetter;
    // The coded test comes first, so a grid numbered by letters gets this list whatever else it
    // is.
    if (coded)
        keep = Whats({ExpPuzzle, ExpSolution, ExpNumSolution, ExpFillIn, ExpLetterGrid, ExpLetterGridSol,
                      ExpLetterGridVert, ExpLetterGridSolVert, ExpKeyWordGrid, ExpKeyWordgridSol, ExpWordList, ExpData,
                      ExpInfo})
                   .Bits();
    else if (g.IsWordSearch())
        keep = Whats({ExpPuzzle, ExpSolution, ExpSearchWords, ExpData, ExpInfo}).Bits();
    else if (g.IsSudoku())
        keep = Whats({ExpPuzzle, ExpSolution, ExpData, ExpInfo}).Bits();
    else
        keep = Whats({0, 1, 2, 3, 4, 5, 6, ExpKeyWordGrid, ExpKeyWordgridSol, ExpWordList, ExpData, ExpInfo}).Bits();
    TExportWhats s = TExportWhats::FromMask(mask & keep);
    // The key word grids need exactly one key word; none or several rule both out.
    if (g.KeyWords.size() != 1) {
        s.Exclude(ExpKeyWordGrid);
        s.Exclude(ExpKeyWordgridSol);
    }
    if (f == ExfPlainTExt) {
        // Applies to plain text only: a word search loses its solution and a coded puzzle its
        // unsolved grid, while the other formats keep them.
        if (g.IsWordSearch())
            s.Exclude(ExpSolution);
        else if (coded)
            s.Exclude(ExpPuzzle);
    }
    // Citations belong to clues, so they go when the clues do. A puzzle with clues but no
    // citations loses just the citations, in the last test below.
    if (coded || !g.HasClues()) {
        s.Exclude(ExpClues);
        s.Exclude(ExpCitations);
    }
    // An arrow word's grid shows no numbers: no list or solution goes by them.
    if (g.HasClueSquares()) {
        s.Exclude(ExpNumSolution);
        s.Exclude(ExpAnswers);
    }
    if (!g.HasCitations())
        s.Exclude(ExpCitations);
    return s;
}

// Throws with the reason when the target cannot be replaced. ExportFileOptions calls it before any
// writer starts, so the refusal comes before the work of rendering.
void TExporter::CheckReplaceable(const QString& fileName)
{
    const QString reason = WhyNotReplaceable(fileName);
    if (!reason.isEmpty())
        throw EExportError(CannotWriteExportMessage(reason));
}

// Removes the ticked items that CanExportWhats does not allow and keeps the remaining lines in
// their order. For a word search as rich text, "Pistas=1" is dropped and "Solución=1" stays. If
// "Pistas=1" were the only item ticked, it would throw rather than export nothing.
QStringList TExporter::OptionsForKind(TExportFormat format, const QStringList& options) const
{
    // A saved setting may have been made on a puzzle of another kind: what
    // this puzzle's kind does not offer is left out, as the export dialog
    // leaves it out of its choices. A puzzle file holds the whole puzzle,
    // whatever the setting ticked.
    if (ExportFormatWhatMask(format).Bits() == Whats({ExpData}).Bits())
        return options;
    const TExportWhats can = CanExportWhats(format);
    QStringList kept;
    // One flag records that some item was ticked, the other that at least one ticked item
    // survived. Options that tick nothing pass through, and the writer deals with the empty
    // choice.
    bool asked = false, left = false;
    for (const QString& line : options) {
        const QString name = line.section(u'=', 0, 0);
        bool drop = false;
        for (int w = 0; w < ExportWhatCount; ++w) {
            if (name.compare(ExportWhatName(TExportWhat(w)), Qt::CaseInsensitive) != 0)
                continue;
            // Only the value "1" counts as ticked. A line such as "Pistas=0" is kept even where
            // the item is not available, since it asks for nothing.
            if (line.section(u'=', 1) == QStringLiteral("1")) {
                asked = true;
                drop = !can.Has(TExportWhat(w));
                left = left || !drop;
            }
        }
        if (!drop)
            kept << line;
    }
    if (asked && !left)
        throw EExportError(QStringLiteral("Lo que pide esta exportación no existe en este tipo de rompecabezas."));
    return kept;
}

// Filters the options for the current puzzle, then calls the one writer for the format. It neither
// checks the format against CanExportFormats nor tests the target; ExportFileOptions does both, so
// a direct caller must see to them.
void TExporter::ExportFormat(TExportFormat format, const QStringList& asked, const QString& fileName)
{
    const QStringList options = OptionsForKind(format, asked);
    // A picture the export drew only in part is named once it is written.
    TPartialPictureWatch partial(QStringLiteral("Exportar"));
    switch (format) {
    case ExfRichText: ExportRTF(options, fileName); break;
    case ExfPlainTExt: ExportText(options, fileName); break;
    case ExfPDFPrint: ExportPDFPrint(options, fileName); break;
    case ExfXML: ExportXML(options, fileName); break;
    case ExfPicture: ExportPicture(options, fileName); break;
    case ExfMetafile: ExportMetafile(options, fileName); break;
    case ExfEPS: ExportEPS(options, fileName); break;
    case ExfPDF: ExportPDF(options, fileName); break;
    case ExfAcross: ExportAcross(*TheGrid, options, fileName); break;
    case ExfIPuz: ExportIPuz(*TheGrid, options, fileName); break;
    case ExfMaestro: ExportMaestro(*TheGrid, options, fileName); break;
    case ExfCrossdown: ExportCrossdown(*TheGrid, options, fileName); break;
    default:
        throw EExportError(QStringLiteral("Exportar como \"") + ExportFormatName(format)
                           + QStringLiteral("\" no está disponible en esta versión"));
    }
    // Reached only when the writer returned normally; an exception from a writer skips it.
    partial.Finish();
}

// Asks the host for a target path and returns an empty string when there is no host, or when the
// user cancels or declines to replace a file. May also store the chosen folder as the new default.
QString TExporter::SaveFileName(const QString& filter)
{
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    // Takes the first pattern's extension: "PDF|*.pdf" gives "pdf". With several patterns,
    // "*.tif;*.tiff" gives "tif;*.tiff", whose star turns off the extension rule further down.
    const QString defaultExt = star < 0 ? QString() : filter.mid(star + 2).section(u'|', 0, 0);
    const QString baseName
        = TheGrid->FileState().FName.isEmpty() ? QStringLiteral("Sin título") : TheGrid->FileState().FName;
    const QFileInfo base(baseName);
    QString folder = m_host ? m_host->ExportFolder() : QString();
    const bool same = m_host && m_host->ExportSameFolder();
    // The puzzle's own folder is used when the host asks for that or has no export folder set.
    if (folder.isEmpty() || same)
        folder = base.absolutePath();
    if (!m_host)
        return {};
    // The suggested name loses only its last extension: a puzzle "puz.v2.xwd" is offered as
    // "puz.v2".
    QString chosen = m_host->AskSaveFileName(filter, defaultExt, folder, base.completeBaseName());
    if (chosen.isEmpty())
        return {};
    // The file holds the format chosen in the dialog, so its name says so: a
    // name typed with another extension ("x.puz" for rich text) gets the
    // format's, as the file dialogs do with a name typed without one. The
    // dialog asked about replacing the name typed, not this one.
    if (!defaultExt.isEmpty() && !defaultExt.contains(u'*')
        && QFileInfo(chosen).suffix().compare(defaultExt, Qt::CaseInsensitive) != 0) {
        // The extension is added, not swapped: "x.puz" chosen for rich text becomes "x.puz.rtf".
        // That is a different file from the one the dialog asked about, so its existence is
        // checked again here.
        chosen += u'.' + defaultExt;
        if (QFileInfo::exists(chosen)
            && MsgBox(QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?")
                          .arg(QDir::toNativeSeparators(chosen)),
                      QStringLiteral("Exportar"), MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return {};
    }
    const QString chosenFolder = QFileInfo(chosen).absolutePath();
    // Identifies this question to the hint functions. The test and the dialog below must use the
    // same value, or a user's choice to hide the question would not be found.
    const int32_t hintBit = 0x10000000;
    // The folder is offered as the default only when it differs from the stored one, exports do
    // not go to the puzzle's folder, and the hint is not switched off. The stored path is cleaned
    // first so that a redundant separator does not count as a difference.
    if (!same && chosenFolder.compare(QDir::cleanPath(m_host->ExportFolder()), Qt::CaseInsensitive) != 0
        && !IsHintOff(hintBit, QString())) {
        if (ShowHintDlg(
                QStringLiteral("Exportar"),
                QStringLiteral("¿Desea guardar esta carpeta como la carpeta por defecto para exportar rompecabezas?"),
                hintBit, QString(), HINT_CANCEL, 117)
            == IDOK)
            m_host->SetExportFolder(chosenFolder);
    }
    return chosen;
}

// Runs one export from its options and returns the path written. Format and filter are checked
// first, so a bad setting fails before any dialog opens.
QString TExporter::ExportFileOptions(const QStringList& options, const QString& disambiguate, const QString& fileName)
{
    const TExportFormat format = ExportFormatFromName(OptionValue(options, QStringLiteral("format")));
    // A saved setting may name a format this puzzle cannot use, so the format is checked against
    // the current grid and the message explains why.
    if (!CanExportFormats().Has(format))
        throw EExportError(UnavailableFormatMessage(format));
    const QString filter = OptionValue(options, QStringLiteral("filter"));
    const QString ext = FilterExtension(filter);
    QString target;
    // A path given by the caller wins and gets the filter's extension. Otherwise a group reuses
    // the name chosen for its first file: after "puz.rtf", an export with "*.pdf" goes to
    // "puz.pdf". Only when neither exists is the user asked.
    if (!fileName.isEmpty()) {
        target = ChangeFileExt(fileName, ext);
    } else if (isGroup && !CurrentFilename.isEmpty()) {
        target = ChangeFileExt(CurrentFilename, ext);
    } else {
        CurrentFilename = SaveFileName(filter);
        // Cancelling leaves CurrentFilename empty, so the next export without a given name asks
        // again.
        if (CurrentFilename.isEmpty())
            throw EAbort();
        target = CurrentFilename;
    }
    if (isGroup) {
        QString d = disambiguate;
        d.remove(u' ');
        const qsizetype dash = d.lastIndexOf(u'-');
        // A dash in the text asks for a suffix in any case; without one, a suffix is added only
        // when the name is already taken in this group. Names are compared without case because
        // some file systems treat "A.pdf" and "a.pdf" as one file.
        if (dash >= 0 || GroupNames.contains(target, Qt::CaseInsensitive)) {
            // Spaces are already gone, so "Mi puzzle - Pistas" has become "Mipuzzle-Pistas" and
            // only "Pistas" after the last dash is kept. The target "puz.pdf" then becomes
            // "puz_Pistas.pdf".
            if (dash >= 0)
                d = d.mid(dash + 1).trimmed();
            // The text becomes part of a file name.
            if (!d.isEmpty())
                CheckExportName(d);
            const QString e = QStringLiteral(".") + QFileInfo(target).suffix();
            const QString b = target.left(target.size() - e.size());
            QString n = b + u'_' + d;
            if (GroupNames.contains(n + e, Qt::CaseInsensitive)) {
                // Counts up from 2 until the name is free in the group: "puz_Pistas.pdf", then
                // "puz_Pistas2.pdf", then "puz_Pistas3.pdf". The search covers the names of this
                // group, not the files on disk.
                for (int k = 2;; ++k) {
                    if (!GroupNames.contains(n + QString::number(k) + e, Qt::CaseInsensitive)) {
                        n += QString::number(k);
                        break;
                    }
                }
            }
            target = n + e;
        }
        // Recorded before the writing, so a later export in the group does not reuse the name even
        // if this one fails.
        GroupNames << target;
    }
    CheckReplaceable(target);
    ExportFormat(format, options, target);
    return target;
}

// ---------------------------------------------------------------- writers

QByteArray TExporter::GetRTF(const QStringList& options)
{
    TRTFOpts o;
    o.NoPara = OptionBool(options, QStringLiteral("RTFOnePara"));
    // One option drives both settings, so the text wrap and the columns on the right go on and off
    // together.
    o.WrapText = o.ColsRight = OptionBool(options, QStringLiteral("RTFWrap"));
    const QString cols = OptionValue(options, QStringLiteral("RTFColumns"));
    if (!cols.isEmpty()) {
        bool ok = false;
        const int n = cols.toInt(&ok);
        // Accepts 1 to 20 columns. Anything else, including text that is not a number, leaves the
        // default of TRTFOpts in place.
        if (ok && n >= 1 && n <= 20)
            o.NumColumns = n;
    }
    o.ClueSep = OptionValue(options, QStringLiteral("RTFSeparator"));
    o.ClueLineSeparator = GetValueDef(options, QStringLiteral("RTFClueLineSeparator"), QStringLiteral(" "));
    // 1 adds a closing period to the clues and 2 removes it. Other values leave the clues alone,
    // as does text that is not a number, which reads as 0.
    const int period = GetValueDef(options, QStringLiteral("RTFEndCluePeriods"), QStringLiteral("0")).toInt();
    o.CluePeriod = period == 1 ? TCluePeriodOpt::cluePeriodAdd
        : period == 2          ? TCluePeriodOpt::cluePeriodRemove
                               : TCluePeriodOpt::cluePeriodUnchanged;
    o.LatestFormat = OptionBool(options, QStringLiteral("RTFLatest"));
    o.BelowOnly = false;
    return TheGrid->GetRTFText(OptionsToWhatSet(options), o);
}

void TExporter::ExportRTF(const QStringList& options, const QString& fileName)
{
    // Rendered in full before the target is touched, so a failure here changes neither the
    // clipboard nor the file.
    const QByteArray rtf = GetRTF(options);
    if (fileName.isEmpty())
        CopyRTFToClipboard(rtf, QString());
    else
        WriteExportFile(fileName, rtf);
}

// Builds the text as a QString for both the clipboard and the file. No code page is applied here;
// ExportText encodes the result when it writes a file.
QString TExporter::GetText(const QStringList& options)
{
    TPlainTextOpts o;
    o.OnePara = OptionBool(options, QStringLiteral("TxtOnePara"));
    o.ClueNumTxt.clear();
    // The two layouts read different options: answers, clue number text and right alignment belong
    // to separate lines, while the clue separator belongs to the single paragraph.
    if (!o.OnePara) {
        o.WithAnswers = OptionBool(options, QStringLiteral("TxtWithAnswers"));
        static const QRegularExpression caretT(QStringLiteral("\\^t"), QRegularExpression::CaseInsensitiveOption);
        // The user writes a tab as "^t" or "^T" in the option, so "^t" here turns into a real tab.
        o.ClueNumTxt = OptionValue(options, QStringLiteral("TxtClueNum")).replace(caretT, QStringLiteral("\t"));
        o.AlignRight = OptionBool(options, QStringLiteral("TxtAlignRight"));
    } else {
        o.OneParaClueSep = OptionValue(options, QStringLiteral("TxtOneParaSeparator"));
    }
    o.ClueLineSep = GetValueDef(options, QStringLiteral("TxtClueLineSeparator"), QStringLiteral(" "));
    const int answerCase = OptionValue(options, QStringLiteral("TxtAnswerCase")).toInt();
    // The number is checked before the cast so that a damaged setting cannot become an invalid
    // enum value. Text that is not a number reads as 0 and passes as value 0.
    o.AnswerCase = answerCase >= 0 && answerCase <= ExpInitialCaps ? TExportCase(answerCase) : ExpDefault;
    const QString block = OptionValue(options, QStringLiteral("TxtBlockChar"));
    o.BlockCh = block.isEmpty() ? QChar(u'#') : block[0];
    const QString voidCh = OptionValue(options, QStringLiteral("TxtVoidChar"));
    // Falls back to the block character, which must therefore be settled first. With both options
    // empty, blocks and voids are both "#".
    o.VoidCh = voidCh.isEmpty() ? o.BlockCh : voidCh[0];
    o.CharSet = ExportCharUTF8;
    const TExportWhats whats = OptionsToWhatSet(options);
    QString text = TheGrid->GetPlainText(whats, o);
    if (whats.Has(ExpInfo)) {
        const QString crlf = QStringLiteral("\r\n");
        const TGrid& g = *TheGrid;
        text = QStringLiteral("<TITLE>") + crlf + g.Texts().TitleText + crlf + QStringLiteral("<AUTHOR>") + crlf
            + g.Texts().AuthorText + crlf + QStringLiteral("<COPYRIGHT>") + crlf + g.Texts().CopyText + crlf
            + QStringLiteral("<DESCRIPTION>") + crlf + g.Texts().DescriptText + crlf + QStringLiteral("<BODY>") + crlf
            + text;
    }
    // A clue or text from another program's file may hold a terminal's
    // codes (ESC, BEL): plain text carries none of them.
    return WithoutControlChars(text);
}

void TExporter::ExportText(const QStringList& options, const QString& fileName)
{
    const QString text = GetText(options);
    if (fileName.isEmpty()) {
        // The clipboard takes the text itself: no encoding is involved and no warning is shown.
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    const TEncoding enc = PlainTextFileEncoding(OptionValue(options, QStringLiteral("TxtCharSet")).toInt());
    // The preamble of the encoding must come before the encoded text. The file is written before
    // the warnings, which tell the user about a finished export and do not stop it.
    WriteExportFile(fileName, enc.Preamble() + enc.Encode(text));
    // A character the code page lacks is written as "?", and code-page text
    // that is also UTF-8 reads back as other characters: the user is told.
    QStringList warnings{PlainTextExportWarning(text, enc)};
    // Bold, italic and the rest of a clue's styles do not go into plain text.
    if (OptionsToWhatSet(options).Has(ExpClues))
        warnings << ClueStylesLostWarning(*TheGrid);
    // An empty warning means nothing to tell; removing these avoids an empty message box and stray
    // blank lines between the others.
    warnings.removeAll(QString());
    if (!warnings.isEmpty())
        MsgBox(warnings.join(QStringLiteral("\n\n")), QStringLiteral("Exportar"), MB_OK | MB_ICONWARNING);
}

// Maps the "PDF" options and the ticked items onto print options. The order matters: the last
// block overrides columns and alignment set earlier, and must come after the page separation is
// worked out from the column count.
TPrintOptions ExportPrintOptions(const QStringList& options)
{
    const TExportWhats whats = OptionsToWhatSet(options);
    TPrintOptions po;
    po.HeaderB
        = OptionBool(options, QStringLiteral("PDFHeaderB")) ? uint8_t(THeadOpt::HeadB) : uint8_t(THeadOpt::HeadA);
    po.ColNum = OptionValue(options, QStringLiteral("PDFColumns")).toInt();
    po.CopyNum = 1;
    po.PrintPuz = whats.Has(ExpPuzzle);
    po.NumSol = whats.Has(ExpNumSolution);
    // The numbered solution also needs the solution switched on; NumSol alone only says that it is
    // numbered.
    po.PrintSol = whats.Has(ExpSolution) || whats.Has(ExpNumSolution);
    if (OptionPresent(options, QStringLiteral("PDFSeparatePages"))) {
        po.SeparatePages = OptionBool(options, QStringLiteral("PDFSeparatePages"));
        po.SolSeparate = OptionBool(options, QStringLiteral("PDFSolSeparate"));
    } else {
        // Settings saved before the option existed.
        po.SeparatePages = false;
        // With the newer option absent, the solution goes separately when there is more than one
        // column: "PDFColumns=2" gives true and 1 gives false. It reads the column count before
        // the block below may reset it to 1.
        po.SolSeparate = po.ColNum > 1;
    }
    // The search words of a word search are printed through the same switch as the fill-in list.
    po.FillIn = whats.Has(ExpFillIn) || whats.Has(ExpSearchWords);
    po.Clues = whats.Has(ExpClues);
    po.WantPrintHeaders = OptionBool(options, QStringLiteral("PDFHeader"));
    po.Onepage = OptionBool(options, QStringLiteral("PDFPageFit"));
    po.CluesBelow = OptionBool(options, QStringLiteral("PDFBelowOnly"));
    po.PuzAlign = po.CluesBelow ? TPuzAlign::prPuzLeft : TPuzAlign::prPuzright;
    // Centring overrides the left or right position chosen just above.
    if (OptionBool(options, QStringLiteral("PDFCentred")))
        po.PuzAlign = TPuzAlign::prPuzCentre;
    po.FitGridToCols = OptionBool(options, QStringLiteral("PDFScaledGrid"));
    po.WithAnswers = OptionBool(options, QStringLiteral("PDFCluesWithAnswers"));
    po.HeadersEachPage = OptionBool(options, QStringLiteral("PDFHeaderEachPage"));
    po.CodeGridVert = whats.Has(ExpLetterGridVert);
    // Either code grid switches on the printing; CodeGridVert then selects the vertical form.
    po.PrintCodegrid = whats.Has(ExpLetterGrid) || whats.Has(ExpLetterGridVert);
    po.CodeSol = whats.Has(ExpLetterGridSol);
    // With neither clues nor a word list there is no text to flow around the grid, so columns,
    // page fitting and a place on the right have no use. A centred puzzle stays centred.
    if (!po.Clues && !po.FillIn) {
        po.ColNum = 1;
        po.Onepage = false;
        po.CluesBelow = true;
        if (po.PuzAlign == TPuzAlign::prPuzright)
            po.PuzAlign = TPuzAlign::prPuzLeft;
    }
    return po;
}

void TExporter::ExportPDFPrint(const QStringList& options, const QString& fileName)
{
    TGrid& g = *TheGrid;
    // Changes the clue fonts of the live grid, and must run before the layout is made from it.
    g.FixClueFontSizes();
    TPrintOptions po = ExportPrintOptions(options);
    TPrintout printout(m_host ? m_host->PrintHost() : nullptr);
    // The printout keeps a pointer to the local options. They are declared before it, so they
    // outlive it.
    printout.Opts = &po;
    printout.WritePDF(g, fileName);
}

namespace {

// Pixels per metre of a resolution in dots per inch.
int PixelsPerMetre(int dpi)
{
    // An inch is 0.0254 m, hence the factor 39.370079. 300 dots per inch gives 11811.02, rounded
    // to 11811, and 72 gives 2835.
    return int(std::lround(dpi * 39.370079));
}

// Encodes in memory so that writing to disk stays with WriteExportFile. The default quality of -1
// leaves the choice to Qt.
QByteArray EncodeImage(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoder is no disk fault: the message names the format.
    if (!image.save(&buffer, format, quality))
        throw EExportError(QStringLiteral("No se pudo crear la imagen %1.").arg(QString::fromLatin1(format)));
    return bytes;
}

// The JFIF density: unit 1 (dots per inch) and the resolution twice,
// big-endian, when the marker lies in the first 50 bytes.
void SetJPEGResolution(QByteArray& bytes, int dpi)
{
    // The length 5 is given because the marker ends in a zero byte, which a plain string search
    // would leave out.
    const qsizetype at = bytes.left(50).indexOf(QByteArray("JFIF\0", 5));
    // Bytes up to at + 11 are written below, so at least at + 12 must exist. Without the marker
    // the image is left as it is.
    if (at < 0 || at + 12 > bytes.size())
        return;
    // The five marker bytes and two version bytes come first, which puts the unit at offset 7. For
    // 300 dots per inch each density is written as 01 2C.
    bytes[at + 7] = 1;
    bytes[at + 8] = char((dpi >> 8) & 0xFF);
    bytes[at + 9] = char(dpi & 0xFF);
    bytes[at + 10] = char((dpi >> 8) & 0xFF);
    bytes[at + 11] = char(dpi & 0xFF);
}

// The horizontal and vertical resolution fields of a bitmap file's header.
void SetBitmapResolution(QByteArray& bytes, int dpi)
{
    // The second field ends at byte 45, so anything shorter than 46 bytes has no room for both.
    if (bytes.size() < 46)
        return;
    const int ppm = PixelsPerMetre(dpi);
    // The fields are four bytes each, low byte first. 300 dots per inch is 11811 pixels per metre,
    // or 0x2E23, written as 23 2E 00 00.
    for (int at : {38, 42})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((ppm >> (8 * i)) & 0xFF);
}

} // namespace

// Renders one item as an image and picks the encoder from the target's suffix. The colour depth is
// adjusted to the file type before rendering, because the grid draws for that depth.
void TExporter::ExportPicture(const QStringList& options, const QString& fileName)
{
    TGrid& g = *TheGrid;
    const TExportWhat what = OptionsToWhat(options);
    // Missing, zero or negative resolutions become 1, so the rendering never gets a size of zero
    // or less from here.
    const int res = std::max(1, OptionValue(options, QStringLiteral("PicRes")).toInt());
    // A size in pixels counts only when its switch is on; -1 tells the renderer that no target
    // size is set.
    const int pix = OptionBool(options, QStringLiteral("PicTargetPix"))
        ? OptionValue(options, QStringLiteral("PicSizePixels")).toInt()
        : -1;
    const bool anti = OptionBool(options, QStringLiteral("PicAntiAlias"));
    int depth = std::clamp(GetValueDef(options, QStringLiteral("PicColors"), QStringLiteral("3")).toInt(), 0, 3);
    if (fileName.isEmpty()) {
        auto clip = std::make_unique<QMimeData>();
        // The clipboard is changed only if the copy succeeds. The clipboard takes ownership of the
        // data, hence the release; on failure the pointer frees it.
        if (g.CopyBitmap(*clip, what, res, pix, anti, TColorDepth(depth)))
            QGuiApplication::clipboard()->setMimeData(clip.release());
        return;
    }
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    // A GIF colour table holds at most 256 colours, so the highest depth is lowered by one step.
    if (ext == QLatin1String("GIF") && depth == 3)
        depth = 2;
    // Leaves only depths 1 and 3 for TIFF: 0 is raised to 1 and 2 to 3.
    if (ext == QLatin1String("TIF")) {
        if (depth == 0)
            depth = 1;
        else if (depth == 2)
            depth = 3;
    }
    QImage image = g.GetBitmap(what, res, pix, anti, TColorDepth(depth));
    QByteArray bytes;
    if (ext == QLatin1String("PNG")) {
        image.setDotsPerMeterX(PixelsPerMetre(res));
        image.setDotsPerMeterY(PixelsPerMetre(res));
        bytes = EncodeImage(image, "PNG");
    } else if (ext == QLatin1String("JPG")) {
        // JPEG has no alpha channel, so the image is converted to plain RGB first. The resolution
        // is then patched into the encoded bytes.
        bytes = EncodeImage(image.convertToFormat(QImage::Format_RGB888), "JPG");
        SetJPEGResolution(bytes, res);
    } else if (ext == QLatin1String("TIF")) {
        bytes = BitmapToTIFF(image, res);
    } else if (ext == QLatin1String("GIF")) {
        // This writer creates the file itself, so the method returns here instead of reaching the
        // common write at the end.
        SaveBitmapAsGIF(image, fileName);
        return;
    } else if (ext == QLatin1String("WEBP")) {
        image.setDotsPerMeterX(PixelsPerMetre(res));
        image.setDotsPerMeterY(PixelsPerMetre(res));
        bytes = EncodeImage(image, "WEBP", 80);
    } else {
        bytes = EncodeImage(image, "BMP");
        SetBitmapResolution(bytes, res);
    }
    WriteExportFile(fileName, bytes);
}

void TExporter::ExportMetafile(const QStringList& options, const QString& fileName)
{
    TGrid& g = *TheGrid;
    const TExportWhat what = OptionsToWhat(options);
    // Puts UseLines back to false on leaving the method, including by an early return or an
    // exception. The flag lives in the shared grid, so a value left on would affect later drawing.
    // It resets to false, not to the value found on entry.
    struct Lines {
        TGrid& g;
        ~Lines() { g.Look().UseLines = false; }
    } lines{g};
    g.Look().UseLines = OptionBool(options, QStringLiteral("MetaUseLines"));
    if (fileName.isEmpty()) {
        auto clip = std::make_unique<QMimeData>();
        // Relies on the code and key word items being consecutive in the enum, from ExpLetterGrid
        // to ExpKeyWordgridSol. An item inserted between them would be taken as a separate grid
        // too.
        if (what >= ExpLetterGrid && what <= ExpKeyWordgridSol) {
            // The separate grid always draws its lines on the clipboard.
            TPictureSource source = PictureSource(g, what);
            // The flag must be set on the grid that is copied; the one set above belongs to
            // TheGrid.
            source.grid->Look().UseLines = true;
            source.grid->CopyMetafile(*clip, source.what);
        } else {
            g.CopyMetafile(*clip, what);
        }
        QGuiApplication::clipboard()->setMimeData(clip.release());
        return;
    }
    if (QFileInfo(fileName).suffix().toUpper() == QLatin1String("EMF")) {
        WriteExportFile(fileName, g.GetMetaFile(what).Bytes);
        return;
    }
    const TOldMetaFile old = g.GetOldMetaFile(what);
    // The old format has no physical size of its own, so a placeable header goes in front. Its
    // 2540 units per inch make one unit a hundredth of a millimetre.
    WriteExportFile(fileName, WmfCanvas::PlaceableHeader(old.XExt, old.YExt, 2540) + old.Bits);
}

// General EPS: the picture's PDF turned into EPS by the PostScript
// interpreter (run with an argument list, in its safe mode), with our own
// title, creator and date comments in its header.
QByteArray TExporter::AdvancedEPSText(const QStringList& options)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        throw EExportError(QStringLiteral("Falta el conversor de PostScript (gs)"));
    QTemporaryDir work;
    if (!work.isValid())
        throw EExportError(CannotWriteExportMessage());
    const QString pdf = work.filePath(QStringLiteral("picture.pdf"));
    const QString eps = work.filePath(QStringLiteral("picture.eps"));
    // The temporary folder holds both the picture and the converter's output, and QTemporaryDir
    // deletes it when the method ends, by return or exception.
    ExportPDF(options, pdf);
    // The converter's messages are not read: they must not pile up unread.
    TOutsideRun run;
    run.Program = gs;
    run.Arguments = {QStringLiteral("-q"),
                     QStringLiteral("-dSAFER"),
                     QStringLiteral("-dBATCH"),
                     QStringLiteral("-dNOPAUSE"),
                     QStringLiteral("-sDEVICE=eps2write"),
                     QStringLiteral("-sOutputFile=") + eps,
                     pdf};
    constexpr int kConverterSeconds = 120;
    // An EPS of one puzzle's picture is far smaller.
    constexpr qint64 kConverterFileMaxBytes = kOutsideFileMaxBytes;
    run.TimeLimitMs = kConverterSeconds * 1000;
    const TOutsideAnswer done = RunOutsideProgram(run, QStringLiteral("Convirtiendo la imagen a EPS..."));
    // What went wrong with the converter is told as it was, never as a file
    // that cannot be written.
    const QString converter = QStringLiteral("El conversor de PostScript (gs)");
    // How the run ended is settled first, then a crash, then the exit code, since the exit code
    // means something only for a normal end. A cancel by the user throws EAbort rather than an
    // error message.
    switch (done.End) {
    case TOutsideAnswer::NotStarted: throw EExportError(QStringLiteral("%1 no se pudo iniciar.").arg(converter));
    case TOutsideAnswer::TimedOut:
        throw EExportError(QStringLiteral("%1 no terminó en %2 segundos.").arg(converter).arg(kConverterSeconds));
    case TOutsideAnswer::Cancelled: throw EAbort();
    case TOutsideAnswer::Finished: break;
    }
    if (done.Crashed)
        throw EExportError(QStringLiteral("%1 terminó de forma anormal.").arg(converter));
    if (done.ExitCode != 0)
        throw EExportError(QStringLiteral("%1 terminó con el código de error %2.").arg(converter).arg(done.ExitCode));
    // The file is the converter's: its size is checked before it is read,
    // and it is read once, in pieces.
    TOutsideFile made = ReadOutsideFile(eps, kConverterFileMaxBytes);
    // The precise reasons come before the general one, so a file refused for its type or size is
    // not reported as never written.
    if (!made.NotRegular.isEmpty())
        throw EExportError(OutsideFileNotRegularText(converter, made.NotRegular));
    if (made.TooLarge)
        throw EExportError(OutsideFileTooLargeText(converter, made.Size, kConverterFileMaxBytes));
    if (!made.Opened || made.Bytes.isEmpty())
        throw EExportError(QStringLiteral("%1 no escribió la imagen EPS.").arg(converter));
    // Only the header comments are edited, in place: the body may hold
    // binary data.
    QByteArray& all = made.Bytes;
    // The header up to this mark is split into lines, changed and put back. The mark itself stays
    // in the untouched rest, and the empty last piece of the split keeps the line break before it.
    qsizetype end = all.indexOf("%%EndComments");
    if (end < 0)
        end = 0;
    QList<QByteArray> lines = all.left(end).split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    // The converter's own comments give way to ours, after the first line.
    for (qsizetype i = lines.size() - 1; i >= 1; --i)
        if (lines[i].startsWith("%%Creator:") || lines[i].startsWith("%%Title:")
            || lines[i].startsWith("%%CreationDate:"))
            lines.removeAt(i);
    // The title (when there is one) and the creator follow the first line;
    // the date is line 4 with or without a title.
    const QString title = TheGrid->Texts().TitleText.simplified();
    qsizetype at = std::min<qsizetype>(1, lines.size());
    if (!title.isEmpty())
        lines.insert(at++, StringToCharset(QStringLiteral("%%Title: ") + title, 0));
    lines.insert(
        at,
        StringToCharset(QStringLiteral("%%Creator: ") + LanguageSettings().ProgNameRoot + QStringLiteral(" 11"), 0));
    // With a title, the lines are first line, title, creator, date. Without one, the converter's
    // next line moves up to third place and the date is still fourth; a shorter header gets it at
    // its end.
    lines.insert(std::min<qsizetype>(3, lines.size()),
                 StringToCharset(QStringLiteral("%%CreationDate: ")
                                     + UserLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
                                 0));
    all.replace(0, end, lines.join("\n"));
    // The name is a reference into a local object, so a plain return would copy the bytes; the
    // move hands them over.
    return std::move(all);
}

// Says whether the grid's own EPS writer can draw the puzzle: no pasted images, no linked squares,
// no word search, and a font charset of 0 or 1. The search for links stops at the first one.
bool BasicEPSCapable(const TGrid& grid)
{
    bool bent = false;
    for (int i = 0; i < grid.xmaxymax() && !bent; ++i)
        bent = grid.Square(i)->GetLinkedDirec(true) || grid.Square(i)->GetLinkedDirec(false);
    const int charset = grid.Look().Font.Charset();
    return grid.PasteImages.empty() && !bent && !grid.IsWordSearch() && (charset == 0 || charset == 1);
}

// Adds the test that depends on the item: background pictures rule out the basic writer only where
// they show in what is exported.
bool BasicEPSCapable(const TGrid& grid, int what)
{
    return BasicEPSCapable(grid) && !grid.HasBackgroundPicturesShown(what);
}

void TExporter::ExportEPS(const QStringList& options, const QString& fileName)
{
    TGrid& g = *TheGrid;
    const TExportWhat what = OptionsToWhat(options);
    // A setting saved on another puzzle may ask for the basic writer where
    // it cannot draw this one: the advanced writer draws it instead.
    const QByteArray text = OptionBool(options, QStringLiteral("EPSAdvancedPS")) || !BasicEPSCapable(g, what)
        ? AdvancedEPSText(options)
        : g.EPSText(what, QString(), OptionValue(options, QStringLiteral("EPSFont")));
    // Without a preview the PostScript text is the whole file, with no binary header.
    if (!OptionBool(options, QStringLiteral("EPSIncTiffPrev"))) {
        WriteExportFile(fileName, text);
        return;
    }
    // A preview at 72 dots per inch after the PostScript, found through the
    // binary header in front.
    QImage preview = g.GetBitmap(what, 72, -1, false, TColorDepth::cd24bit);
    const QByteArray tiffBytes = BitmapToTIFF(preview, 72);
    QByteArray header;
    // Appends the low n bytes of a value, lowest byte first, whatever the byte order of the
    // machine.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            header.append(char((v >> (8 * i)) & 0xFF));
    };
    // The header is seven four-byte fields and a two-byte one, 30 bytes in all, so the PostScript
    // starts at 30. The two zeros say there is no metafile preview. With 5000 bytes of PostScript
    // the TIFF starts at 5030. The final 0xFFFF means that no checksum is given.
    put(0xC6D3D0C5u, 4);
    put(30, 4);
    put(uint32_t(text.size()), 4);
    put(0, 4);
    put(0, 4);
    put(30 + uint32_t(text.size()), 4);
    put(uint32_t(tiffBytes.size()), 4);
    put(0xFFFF, 2);
    WriteExportFile(fileName, header + text + tiffBytes);
}

// Replays the grid's metafile onto a single PDF page. AdvancedEPSText also uses it to make the
// input of its converter, so a change to the page size or origin changes those EPS files too.
void TExporter::ExportPDF(const QStringList& options, const QString& fileName)
{
    TGrid& g = *TheGrid;
    const TExportWhat what = OptionsToWhat(options);
    const TEmfPicture pic = g.GetMetaFile(what);
    // Declared outside the block because the writer completes the document only when it is
    // destroyed. The block ends that writer before the bytes are used below.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(g.Texts().TitleText);
        // 2540 dots per inch makes one device unit a hundredth of a millimetre, the unit of
        // SizeHmm. A picture 10000 units wide gets a page of 100 mm and is drawn 1:1.
        pdf.setResolution(2540);
        // One page of the picture's own size, the picture at its origin.
        pdf.setPageSize(QPageSize(QSizeF(pic.SizeHmm.cx / 100.0, pic.SizeHmm.cy / 100.0), QPageSize::Millimeter));
        // The origin of the drawing lies inside the margins, so any margin would shift the picture
        // and cut it at the page edge.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        PainterCanvas canvas(&pdf);
        const TRect page(0, 0, pic.SizeHmm.cx, pic.SizeHmm.cy);
        MetafilePlayer::Play(pic.Bytes, canvas, &page);
    }
    const QString program = LanguageSettings().ProgNameRoot + QStringLiteral(" 11");
    // Adds the document details to the finished PDF; the program name fills the last two fields.
    WriteExportFile(fileName, WithPdfInfo(bytes, {g.Texts().TitleText, g.Texts().AuthorText, program, program}));
}

void TExporter::ExportXML(const QStringList& options, const QString& fileName)
{
    // The host does the XML saving, so unlike the other writers this one cannot work without it.
    if (!m_host)
        throw EExportError(CannotWriteExportMessage());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The document is built in memory first: if saving fails with an exception, the target file
    // has not been touched. The two switches leave out the solution and the citations.
    m_host->SaveXML(*TheGrid, buffer, OptionBool(options, QStringLiteral("XMLExcludeSolution")),
                    OptionBool(options, QStringLiteral("XMLExcludeCitation")));
    WriteExportFile(fileName, buffer.data());
}

} // namespace qlx
