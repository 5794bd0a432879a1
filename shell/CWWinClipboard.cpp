// The puzzle window's clipboard copies of clue lists, its paste command and
// the import of clues from a text file.

#include "shell/CWWin.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Hourglass.h"
#include "base/OSProcs.h"
#include "richtext/RichEdit.h"
#include "export/Exporter.h"
#include "export/ui/ExportDialog.h"
#include "shell/ExportHost.h"
#include "grid/Grid.h"
#include "grid/SelectionAside.h"
#include "gridio/PlainText.h"
#include "base/ui/FileDialogs.h"
#include "shell/Main.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace qlx {

// Reads the main window's setting afresh on each call; with no main window the result is a null
// string.
QString TCWWin::NoClueTxt() const
{
    return m_main ? m_main->S.NoClueTxt : QString();
}

// The setting is held as a bit mask and unpacked here; with no main window the default-constructed
// value is returned.
TUpperCaseAnswers TCWWin::UppercaseAnswers() const
{
    return m_main ? TUpperCaseAnswers::FromMask(m_main->S.UppercaseAnswers) : TUpperCaseAnswers{};
}

// The range test relies on the order of the export constants: a constant inserted between
// ExpPuzzle and ExpKeyWordgridSol would be accepted here without further change.
bool TCWWin::ClipboardCopyBuilt(int tag)
{
    return tag >= ExpPuzzle && tag <= ExpKeyWordgridSol;
}

void TCWWin::DoClipboardCopy(int tag)
{
    TGrid& g = *TheGrid;
    g.FixupSolutionWords(false, true);
    if (tag == ExpClues)
        g.CheckDoneOK(false);
    // Lives until the method returns, by whichever path, so it covers the text copies and the
    // pictures alike.
    const TSelectionAside aside(g);
    THourglassScope hourglass;
    // A tag outside the range still empties the clipboard, so a later paste cannot deliver an
    // older copy in its place.
    if (!ClipboardCopyBuilt(tag)) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    if (tag >= ExpClues && tag <= ExpCitations) {
        // The text copies: plain text and RTF of one list in one clipboard entry.
        TPlainTextOpts opts;
        opts.CharSet = ExportCharUTF8;
        opts.ClueNumTxt = QStringLiteral(" ");
        const QString plain = g.GetPlainText(TExportWhats{TExportWhat(tag)}, opts);
        CopyRTFToClipboard(g.ClueListRTFDocument(TExportWhat(tag)), plain);
        return;
    }
    // Pictures: the bitmap at the screen's resolution and the scalable
    // picture stand together in one clipboard entry; letter and keyword
    // grids are drawn by their temporary grids.
    QGuiApplication::clipboard()->clear();
    // The clipboard takes ownership in setMimeData, hence the release() there; until then the
    // unique_ptr frees the data if one of the copies throws.
    auto clip = std::make_unique<QMimeData>();
    g.CopyMetafile(*clip, TExportWhat(tag));
    g.CopyBitmap(*clip, TExportWhat(tag), ScreenPixelsPerInch(), -1, false, TColorDepth::cd24bit);
    QGuiApplication::clipboard()->setMimeData(clip.release());
}

void TCWWin::DoPaste()
{
    // Nothing is pasted in any fill state but NoFill.
    if (FillerState == TFillState::NoFill)
        TheGrid->Paste(QString());
}

void TCWWin::ImportClueMenClick()
{
    TOpenDialogRequest request = TextFileOpenRequest(QStringLiteral("Importar Pistas"));
    request.fileTypes = FileTypesFromFilter(QStringLiteral("Archivos de texto (*.txt)|*.txt|Todos los archivos|*.*"));
    const std::optional<TOpenDialogResult> chosen = ExecOpenDialog(this, request);
    if (!chosen || chosen->files.isEmpty())
        return;
    const QString name = chosen->files.first();
    const QString text = ClueImportText(name, CustomEncoding(*chosen));
    QStringList lines = text.split(u'\n');
    try {
        TheGrid->ImportClues(lines);
    } catch (...) {
        // An import that fails midway may already have altered clues, so the grid is notified
        // before the exception travels on. The review window opens only after a complete import.
        TheGrid->GridChanged(false);
        throw;
    }
    TheGrid->GridChanged(false);
    ShowReview(*TheGrid);
}

void TCWWin::Export1Click()
{
    TGrid& g = *TheGrid;
    g.FixupSolutionWords(false, true);
    g.FixClueFontSizes();
    g.CheckDoneOK(false);
    const TSelectionAside aside(g);
    // Declared before the dialog that holds a pointer to it, so it is destroyed after the dialog.
    TAppExportHost host(m_main);
    TExportDi dialog(&host, m_main);
    dialog.ShowExport(&g);
}

// Exports without a dialog: the settings file and the target name go straight to the exporter,
// which works on this window's grid.
void TCWWin::ExportSetting(const QString& settingFile, const QString& fileName)
{
    TAppExportHost host(m_main);
    TExporter exporter(&host);
    exporter.TheGrid = TheGrid;
    exporter.ExportFileFile(settingFile, fileName);
}

void TCWWin::ExportSettingGroup(const QString& groupFile, const QString& fileName)
{
    TAppExportHost host(m_main);
    TExporter exporter(&host);
    exporter.TheGrid = TheGrid;
    exporter.ExportGroupFile(groupFile, fileName);
}

} // namespace qlx
