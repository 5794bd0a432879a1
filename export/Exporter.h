#pragma once
// The export dispatcher: one puzzle into one export format for the chosen
// parts of the puzzle, steered by an option list of name=value lines. The
// export dialog builds the list from its controls; saved export settings
// (.exp) are the same list in a file and export groups (.egp) name settings
// that run one after the other, optionally zipped.

#include "base/PuzzleTypes.h"
#include "formats/ExportOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QIODevice;

namespace qlx {

class TGrid;
class IPrintHost;
class TPrintOptions;

enum TExportFormat : uint8_t {
    ExfRichText = 0,
    ExfPlainTExt = 1,
    ExfPDFPrint = 2,
    ExfPicture = 3,
    ExfMetafile = 4,
    ExfEPS = 5,
    ExfPDF = 6,
    ExfXML = 7,
    ExfAcross = 8,
    ExfMaestro = 9,
    ExfCrossdown = 10,
    ExfIPuz = 11,
};
constexpr int ExportFormatCount = 12;

template <> struct TEnumCount<TExportFormat> {
    static constexpr int value = ExportFormatCount;
};
using TExportFormatSet = TSet<TExportFormat>;

// Names from editable files and the dialog become file names: one that is
// not a valid file name raises EExportError.
void CheckExportName(const QString& name);

// The format's name (the "format" option) and its file extension.
QString ExportFormatName(TExportFormat f);
QString ExportFormatExt(TExportFormat f);
// The what's name: the option key that chooses it.
QString ExportWhatName(TExportWhat w);
// The whats a format can carry before the puzzle's own rules.
TExportWhats ExportFormatWhatMask(TExportFormat f);
// Rich text, plain text and printable PDF take several whats at once.
bool ExportFormatTakesSeveral(TExportFormat f);
// "Name|*.ext" of a format (pictures and metafiles excepted).
QString ExportFormatFilter(TExportFormat f);

// What the exporter needs of the windows: the save dialog, the stored export
// folder, the XML writer of the puzzle window and the print settings.
class IExportHost {
public:
    virtual ~IExportHost() = default;
    // The save dialog for a filter ("Name|*.ext|..."); empty when cancelled.
    virtual QString AskSaveFileName(const QString& filter, const QString& defaultExt, const QString& folder,
                                    const QString& proposedName)
        = 0;
    // The registry's "Export Folder" and the "Export same folder" setting.
    virtual QString ExportFolder() const { return {}; }
    virtual void SetExportFolder(const QString&) { }
    virtual bool ExportSameFolder() const { return false; }
    // The picture type last exported (the export dialog's file format of
    // pictures), kept beside the export folder; -1 when none was.
    virtual int LastPictureFormat() const { return -1; }
    virtual void SetLastPictureFormat(int) { }
    // "Ocultar opciones obsoletas": formats and picture types kept only for
    // old settings are not offered unless already chosen.
    virtual bool HideObsolete() const { return false; }
    // The folder of saved settings and groups (with a trailing "/").
    virtual QString ExportFormatDir() const = 0;
    // The name of the default export setting.
    virtual QString DefaultSettingName() const { return QStringLiteral("Default"); }
    // Writes the puzzle's XML document into the device.
    virtual void SaveXML(TGrid& grid, QIODevice& device, bool excludeSolution, bool excludeCitation) = 0;
    // The print host of PDF printouts (null: the defaults).
    virtual IPrintHost* PrintHost() { return nullptr; }
    // The grid properties of the grid's own puzzle window: an off-screen
    // grid has none.
    virtual bool HasGridProperties(const TGrid&) const { return false; }
    virtual void ChangeGridProperties(TGrid&) { }
    // The worksheet through the word processor: whether one is installed,
    // and the worksheet dialog opened on it for the grid's puzzle window.
    virtual bool HasWordProcessor() const { return false; }
    virtual void OpenWorksheet(TGrid&) { }
};

// Whether the basic EPS writer can draw the grid's picture of that what:
// no placed pictures, no bent words, no word search, a Western or default
// font character set, and no square picture shown in it. The export dialog
// offers it only then, and a saved setting asking for it elsewhere gets the
// advanced writer.
bool BasicEPSCapable(const TGrid& grid);
bool BasicEPSCapable(const TGrid& grid, int what);

// The format of a name; EExportError "Formato de exportación no válido".
TExportFormat ExportFormatFromName(const QString& s);
// The lowest chosen what; EExportError "Unknown Export option".
TExportWhat OptionsToWhat(const QStringList& options);
TExportWhats OptionsToWhatSet(const QStringList& options);
// The what to ask of a separate letter or keyword grid.
TExportWhat ActualGridWhat(TExportWhat w);

class TExporter {
public:
    explicit TExporter(IExportHost* host);
    ~TExporter();

    TGrid* TheGrid = nullptr;
    QString CurrentFilename;
    bool isGroup = false;
    QStringList GroupNames;

    static QString GetValueDef(const QStringList& options, const QString& name, const QString& def);

    TExportFormatSet CanExportFormats() const;
    // Why the format is not among CanExportFormats: what of the puzzle it
    // cannot hold, and the format that can.
    QString UnavailableFormatMessage(TExportFormat f) const;
    TExportWhats CanExportWhats(TExportFormat f) const;
    // The options without the parts the puzzle's kind does not offer in
    // this format; raises EExportError when nothing asked for is left.
    QStringList OptionsForKind(TExportFormat format, const QStringList& options) const;

    // Runs the writer of a format; an empty file name means the clipboard.
    void ExportFormat(TExportFormat format, const QStringList& options, const QString& fileName);
    // Exports to a file and returns the file written; disambiguate is the
    // setting's name in a group. A cancelled file question raises EAbort.
    QString ExportFileOptions(const QStringList& options, const QString& disambiguate, const QString& fileName);
    // Asks for a target; empty when the user cancels.
    QString SaveFileName(const QString& filter);

    QByteArray GetRTF(const QStringList& options);
    QString GetText(const QStringList& options);
    void ExportRTF(const QStringList& options, const QString& fileName);
    void ExportText(const QStringList& options, const QString& fileName);
    void ExportPDFPrint(const QStringList& options, const QString& fileName);
    void ExportXML(const QStringList& options, const QString& fileName);
    // The grid pictures: bitmap files (or the clipboard without a file
    // name), metafiles, basic EPS and the picture as a one-page PDF.
    void ExportPicture(const QStringList& options, const QString& fileName);
    void ExportMetafile(const QStringList& options, const QString& fileName);
    void ExportEPS(const QStringList& options, const QString& fileName);
    void ExportPDF(const QStringList& options, const QString& fileName);
    QByteArray AdvancedEPSText(const QStringList& options);

    // ---- saved settings and groups (ExportSettings.cpp)
    QString ExportFileFileName(const QString& name) const;
    QString GroupFileName(const QString& name) const;
    QStringList GetExportFormatsList() const;
    QStringList GetExportGroupsList() const;
    QStringList LoadSetting(const QString& name) const;
    void SaveSetting(const QString& name, const QStringList& options) const;
    QStringList LoadGroup(const QString& name) const;
    void SaveGroup(const QString& name, const QStringList& lines) const;
    void ExportFileFile(const QString& optionName, const QString& fileName);
    void ExportGroupFile(const QString& groupName, const QString& fileName);
    void ExportGroup(const QStringList& list, const QString& fileName);
    void DeleteFromGroups(const QString& format);

    IExportHost* Host() const { return m_host; }

private:
    // A target that exists but cannot be replaced raises EExportError.
    static void CheckReplaceable(const QString& fileName);
    IExportHost* m_host;
};

// The printout options of a printable-PDF option list.
TPrintOptions ExportPrintOptions(const QStringList& options);

} // namespace qlx
