#pragma once
// The static web page export: "Exportación de página web" with its text
// options dialog "Exportación HTML", and the windows of a web export (the
// progress window, the prompt and save dialogs, the exported-files window
// and the PDF printout) behind the exporter's port.

#include "export/WebExporter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qlx {

class IExportHost;
class TAbortPrintDi;
class TRegistry;

// The program's answers to the web exporter.
class TAppWebExportPort : public IWebExportPort {
public:
    TAppWebExportPort(QWidget* parent, IExportHost* exportHost);
    ~TAppWebExportPort() override;
    void OpenProgress(const QString& caption, const QString& line) override;
    void SetProgressLine(const QString& line) override;
    void CloseProgress() override;
    void ProcessMessages() override;
    std::optional<QString> Prompt(const QString& caption, const QString& question) override;
    std::optional<QString> AskSaveName(const QString& title, const QString& folder, const QString& proposedName,
                                       const QString& defaultExt, const QString& filter) override;
    void ShowExportedFiles(const QString& htmlName, const QString& hint, const QStringList& files,
                           int helpContext) override;
    void WritePDF(TGrid& grid, const QString& fileName) override;

private:
    QWidget* m_parent;
    IExportHost* m_exportHost;
    std::unique_ptr<TAbortPrintDi> m_progress;
};

// What the static page dialog needs of the program.
struct TWebStaticEnv {
    // Opens the product key (reads and writes go there).
    std::function<std::unique_ptr<TRegistry>()> openRegistry;
    QString templateDir;
    QString playerDir;
    QString defaultTemplate;
    // The page extension the save dialog remembers between exports.
    QString* htmlExtension = nullptr;
    IWebExportPort* port = nullptr;
};

class THTMLOptDi : public QDialog {
    Q_OBJECT
public:
    explicit THTMLOptDi(QWidget* parent = nullptr);
    QCheckBox* HTMOnePara;
    QCheckBox* HTMFontInfo;
    QCheckBox* HTMUseBR;
    QCheckBox* HTMMono;
    QCheckBox* HTMURLs;
    void SetOpts(const THTMLOpts& opts);
    void GetOpts(THTMLOpts& opts) const;
};

class TExportWebStaticDi : public QDialog {
    Q_OBJECT
public:
    TExportWebStaticDi(TWebStaticEnv env, QWidget* parent = nullptr);
    ~TExportWebStaticDi() override;

    THTMLOpts HTMOpts;
    TJavaAppProps JavaAppProps;
    QString DefHTMLTemplate;
    std::unique_ptr<TWebExporter> Exporter;
    TGrid* TheGrid = nullptr;
    bool Changing = false;

    QComboBox* HTMTemplate;
    QCheckBox* HTMPuz;
    QCheckBox* HTMClues;
    QCheckBox* HTMSol;
    QCheckBox* HTMNumSol;
    QCheckBox* Cols;
    QSpinBox* NumCols;
    QLabel* NumColsLabel;
    QPushButton* HTMExpBut;
    QPushButton* CloseBut;
    QPushButton* OptionsBut;
    QPushButton* SaveOptsBut;

    // Prepares the dialog for the grid; the caller shows it.
    void Initial(TGrid* grid);
    // The options dialog; ask answers it (tests) or shows it (null).
    void OptionsClick();
    void SaveOptionsClick();
    void ExportClick();
    // The check boxes in their stored order.
    QList<QCheckBox*> IncludeBoxes() const;

private:
    void UpdateButtons();
    void ColsClick();
    void ApplyOneParaRule();
    TWebStaticEnv m_env;
};

} // namespace qlx
