#pragma once
// "Exportar rompecabezas": the user picks a format, what to export and the
// format's options, exports to a file or the clipboard, keeps the choices as
// named export settings and builds export groups. Every choice is expressed
// as the exporter's option list; each option control's objectName is its
// option key.

#include "export/Exporter.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace qlx {

class TGrid;

// A titled group of radio buttons whose value is the index of the checked one.
class TRadioGroup;

class TExportDi : public QDialog {
    Q_OBJECT
public:
    TExportDi(IExportHost* host, QWidget* parent = nullptr);
    ~TExportDi() override;

    // Prepares the dialog for the grid and shows it modally.
    int ShowExport(TGrid* grid);
    // Prepares without showing (ShowExport's steps before the modal loop,
    // and the steps of showing).
    void Prepare(TGrid* grid);

    QStringList OptionStrings;
    QStringList GroupStrings;
    QStringList DefaultValues;
    std::unique_ptr<TExporter> Exporter;
    TGrid* TheGrid = nullptr;
    TExportFormatSet DisabledFormats;
    bool BasicEPSCapable = false;
    bool IsLoadingOptions = false;
    bool ExportFormatsUnchanged = false;

    // The selected format, and selecting one (rebuilds the what controls).
    TExportFormat SelectedFormat() const;
    void SelectFormat(TExportFormat f);
    // The option list from the controls.
    void BuildOptions();
    // Loads a saved setting into the controls; EExportError when it does
    // not fit this puzzle.
    void LoadSetting(const QString& name);
    // The multi-file mode: the file button asks for a folder (pickFolder,
    // starting in the given folder; none when cancelled) and closes the
    // dialog; each puzzle is then written there by ExportFile. The copy and
    // property controls are hidden.
    void SetMultipleExport(std::function<std::optional<QString>(const QString& start)> pickFolder);
    bool MultipleExport = false;
    QString FilesSaveFolder;
    // Writes the grid with the chosen options into FilesSaveFolder, named
    // after the puzzle file; returns the file written.
    QString ExportFile(TGrid* grid, const QString& puzzleFile);

    // The buttons (also reachable by tests).
    void FileButClick();
    void CopyButClick();
    void SaveFormatClick();
    void SaveDefaultClick();
    void AddButClick();
    void SaveGrpButClick();
    void ExportGrpButClick();
    void DeleteGroup();
    void DeleteSettingFromList();
    // The groups page was activated.
    void GroupsSheetShow();

private:
    void StoreSetting(const QString& name);
    QWidget* BuildPage(TExportFormat f);
    void AddOption(QWidget* page, QWidget* control, const QString& label = QString());
    void RebuildWhats();
    void WhatClicked(QAbstractButton* clicked);
    void UpdateButtons();
    void SetControlValue(QWidget* control, const QString& value);
    bool ControlValue(QWidget* control, QString& value) const;
    void ColumnRules();
    void RTFColumnRules();
    void RTFOneParaRules();
    void TxtOneParaRules();
    void PicColorRules();
    void PicFormatRules();
    void PicTargetRules();
    void PDFWrapRules();
    void EPSRules();
    void GroupButtonRules();
    void SelectGroup();
    void NewFormatNameChanged();
    void Run(const std::function<void()>& fn);
    template <class T> T* Find(const char* name) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    IExportHost* m_host;
    std::function<std::optional<QString>(const QString&)> m_pickFolder;
    QTabWidget* m_pages = nullptr;
    QComboBox* ExportFormatCombo = nullptr;
    QLineEdit* NewFormatName = nullptr;
    QPushButton* SaveFormat = nullptr;
    TRadioGroup* Formats = nullptr;
    QGroupBox* WhatExport = nullptr;
    QButtonGroup* m_whatButtons = nullptr;
    QStackedWidget* Options = nullptr;
    QPushButton* CopyBut = nullptr;
    QPushButton* FileBut = nullptr;
    QPushButton* DefaultBut = nullptr;
    QPushButton* GridPropBut = nullptr;
    QPushButton* CluePropBut = nullptr;
    QListWidget* ExportsSelectList = nullptr;
    QListWidget* ExportGroupList = nullptr;
    QLineEdit* NewGroupEdit = nullptr;
    QPushButton* AddBut = nullptr;
    QPushButton* ExportGrpBut = nullptr;
    QPushButton* SaveGrpBut = nullptr;
    QCheckBox* ZipBox = nullptr;
    QLabel* CrossdownMsg = nullptr;
    QLabel* AcMsg = nullptr;
    std::vector<QWidget*> m_pageWidgets; // by format value
    std::vector<std::vector<QWidget*>> m_pageOptions; // option controls per format
    int m_screenDpi = 96;
};

} // namespace qlx
