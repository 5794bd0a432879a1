#pragma once
// The web exporter: a puzzle becomes a page made from an HTML template
// through the program's tag language, with its grid pictures, clue lists and
// PDF beside it, or an interactive page with the puzzle's data file and the
// player's scripts. Everything runs on the main thread; what it needs of
// windows (progress, questions, the save dialog, the exported-files list)
// goes through IWebExportPort.

#include "base/PuzzleTypes.h"
#include "export/JavaAppProps.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
}

namespace qlx {

class TGrid;

// What a page includes.
struct THTMExportOpts {
    bool DoSol = false;
    bool DoNumSol = false;
    bool DoPDF = false;
    bool DoTextClues = false;
    bool DoPuz = false;
    bool DoGridClueColumns = false;
    int32_t ColumnNum = 3; // columns of the grid-with-clues layout (2 to 5)
    THTMLOpts HTMOpts;
};

// The windows an export talks to. Tests install a fake.
class IWebExportPort {
public:
    virtual ~IWebExportPort() = default;
    // The progress window: opened with a caption and a line, its line
    // changed, closed (also after a failure).
    virtual void OpenProgress(const QString& caption, const QString& line) = 0;
    virtual void SetProgressLine(const QString& line) = 0;
    virtual void CloseProgress() = 0;
    // Lets waiting messages run so that windows repaint.
    virtual void ProcessMessages() { }
    // The input box of a prompt tag; none when cancelled.
    virtual std::optional<QString> Prompt(const QString& caption, const QString& question) = 0;
    // The save dialog of GetHTMLName; none when cancelled.
    virtual std::optional<QString> AskSaveName(const QString& title, const QString& folder, const QString& proposedName,
                                               const QString& defaultExt, const QString& filter)
        = 0;
    // The exported-files window after a page export.
    virtual void ShowExportedFiles(const QString& htmlName, const QString& hint, const QStringList& files,
                                   int helpContext)
        = 0;
    // The puzzle's PDF with the user's print settings.
    virtual void WritePDF(TGrid& grid, const QString& fileName) = 0;
};

class TWebExporter {
public:
    TWebExporter(IWebExportPort* port, TGrid* grid, PJavaAppProps props);
    ~TWebExporter();

    TGrid* TheGrid;
    IWebExportPort* ThePort;
    PJavaAppProps JavaAppProps;
    // The names written by the running page export (relative to the page's
    // folder); empty outside ExportHTMLWithTemplate.
    QStringList ExportedFiles;
    int32_t AppGridWidth = 0, AppGridHeight = 0, AppWidth = 0, AppHeight = 0;
    bool AppHasScrollbars = false;

    // The template folder (its "HTML" and "Java" subfolders hold the
    // templates) and the player folder copied beside interactive pages.
    QString TemplateDir;
    QString PlayerDir;
    // The page extension of the last save dialog (with its dot).
    QString HTMLExtension = QStringLiteral(".html");
    // Warnings of the last export (a player that could not be copied);
    // shown to the user through MsgBox unless the export is silent.
    QStringList Warnings;

    // Expands the template Tem into the page FName. Ends with EAbort when the
    // user declines to replace a file or the template is malformed (after
    // its message); other failures raise their exceptions.
    void ExportHTMLWithTemplate(const QString& Tem, const QString& FName, THTMExportOpts& opts, bool IsApplet,
                                bool getXMLFile, bool zipped, bool Silent);
    // The save dialog for a page (js false) or a data file (js true).
    bool GetHTMLName(QString& AName, const QString& InitDir, bool js);
    // The template names of one template subfolder ("HTML" or "Java", any
    // letter case), sorted; empty when there is none.
    QStringList GetHTMTemplates(const QString& SubDir) const;
    static QString WebSafe(const QString& S);

    // ---- interactive puzzle files
    void CalcAppletSize();
    // Builds the applet settings document.
    std::unique_ptr<pugi::xml_document> BuildAppletXML(bool IsWebPub, QStringList* SolList);
    // Builds the document and writes the forms chosen (see WebPuzzleFile.cpp).
    void GetXML(const QString& F, bool zipped, bool IsWebPub, QStringList* SolList, bool JavaScript, bool getXMLFile);
    // Writes the data file and the player beside the page and returns the
    // page's script block.
    QString GetJava(const QString& AName, bool getXMLFile, bool zipped);
    // True when some shown button's caption is long.
    bool NeedsWideButtons() const;
    // Whether clue hint links go into the document.
    bool WritesClueHints() const;

private:
    // A grid picture at res dots per inch, anti-aliased, monochrome when the
    // page's options say so.
    QImage GridPicture(TExportWhat what, int res);
    void ResolveConditions(QString& page, const QString& name, bool holds);
    void ResolvePrompts(QString& page);
    QString WritePicture(TExportWhat what, const QString& fileName, bool Silent, const QString& pageName, int* height);
    QString GridClueColumns(const THTMExportOpts& opts, const QString& root, bool Silent, const QString& pageName,
                            int fontSize);
    bool ConfirmReplace(const QString& fileName, const QString& pageName, bool Silent);
    void CopyPlayer(const QString& destFolder);
    bool m_monochrome = false;
    // The record of a caller that gives none (a static page).
    TJavaAppProps m_ownProps;
};

// A picture file: GIF by its name, otherwise PNG with the palette reduced to
// the exact colours when there are at most 255 of them.
void SaveWebPicture(QImage& bitmap, const QString& fileName);
// Writes a GIF with a palette of at most 256 colours and releases the image.
void SaveBitmapAsGIF(QImage& bitmap, const QString& fileName);
// The number of distinct colours of a 24-bit picture.
int CountBitmapColours(const QImage& image);
// Writes an indexed picture (palette of at most 256 colours) as a PNG of bit
// depth 4 for up to 16 colours, else 8; a 24-bit picture as 24-bit RGB.
void WritePNG(const QImage& image, const QString& fileName);

// Text for the tag language's writers.
// An address fit for a page: http and https addresses and relative ones;
// anything else (other schemes, control characters) gives empty text.
QString SafeWebAddress(const QString& url);
// Text escaped for an HTML attribute value in double quotes.
QString HTMLAttr(const QString& text);
// Text as the inside of a JavaScript string in double quotes, also safe
// inside an HTML script element.
QString JSString(const QString& text);
// A font list as CSS: each name a quoted string without < > { } ; " \.
QString CSSFontFamily(const QString& fontList);

// The JavaScript data file's bytes for the document's UTF-8 serialisation.
QByteArray JavaScriptData(const QByteArray& xmlUtf8);
// Writes a ZIP archive with one deflated entry named like the archive.
void WriteJPZ(const QString& fileName, const QByteArray& bytes);

// Reading the files back. The XML text of a JavaScript data file: the bytes
// after the variable's declaration up to its closing quote, with the string
// escapes undone (an escaped backslash and a "\u" escape become character
// references). Nothing when the bytes are not such a file.
std::optional<QByteArray> XmlFromJavaScriptData(const QByteArray& bytes);
// The XML text of a ".xml" or ".jpz" file's bytes: a ZIP archive's first
// entry, any other bytes as they stand. An entry is read only up to
// TXMLLimits::MaxFileBytes, whatever size the archive declares for it;
// EExportError for a larger or unreadable entry.
QByteArray XmlFromAppletFile(const QByteArray& bytes);

} // namespace qlx
