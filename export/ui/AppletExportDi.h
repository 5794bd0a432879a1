#pragma once
// "Exportar rompecabezas interactivo": the open puzzle as an interactive web
// page (from a template of the "Java" template folder, with the puzzle's
// data file and the player beside it), as the data file alone, or uploaded
// to the web service, which answers with the page's address; the bulk
// conversion of puzzle files into such pages; the templates' own settings
// files and the copy of the solution string for a checking script.

#include "export/WebExporter.h"
#include "export/ui/WebAdminDi.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qlx {

class TRegistry;
class TJavaProp;
class THTMLOptDi;

// What the dialog needs of the program's windows.
class IAppletExportPort {
public:
    virtual ~IAppletExportPort() = default;
    // The puzzle window's grid properties and the grid's clue properties.
    virtual void GridProperties() = 0;
    virtual void ClueProperties(QWidget* owner) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The one-line input box; none when cancelled.
    virtual std::optional<QString> InputText(QWidget* owner, const QString& caption, const QString& prompt,
                                             const QString& value)
        = 0;
    // The folder of a bulk conversion; none when cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) = 0;
};

// What the dialog needs of the program.
struct TAppletEnv {
    // Opens the product key (reads and writes go there).
    std::function<std::unique_ptr<TRegistry>()> openRegistry;
    QString templateDir;
    QString playerDir;
    QString defaultTemplate;
    QString* htmlExtension = nullptr;
    IWebExportPort* webPort = nullptr;
    IAppletExportPort* port = nullptr;
    // The stored web account for the account window of upload mode (the
    // service's address, when not given, is the product key's "Web
    // service", as for the upload).
    TWebAdminEnv webAdmin;
};

class TAppletExportDi : public QDialog {
    Q_OBJECT
public:
    TAppletExportDi(TAppletEnv env, QWidget* parent = nullptr);
    ~TAppletExportDi() override;

    std::unique_ptr<TWebExporter> Exporter;
    QString DefJavaTemplate;
    TJavaAppProps JavaAppProps;
    TJavaExportChoices Choices;
    bool LastHadSettings = false;
    TGrid* TheGrid = nullptr;
    bool WebPub = false;
    QString FilesSaveFolder;

    QComboBox* JavaTemplate;
    QLabel* JavaTemplateLabel;
    QCheckBox* JIClues;
    QCheckBox* JSolNum;
    QCheckBox* JSol;
    QCheckBox* JTextClues;
    QCheckBox* JIncSol;
    QCheckBox* JPDF;
    QCheckBox* JReveal;
    QCheckBox* JCheck;
    QCheckBox* JSubmit;
    QCheckBox* JSave;
    QCheckBox* JRevert;
    QCheckBox* JSolBut;
    QCheckBox* JRevealLet;
    QCheckBox* JPencilBut;
    QCheckBox* JTimer;
    QSpinBox* JClueSize;
    QSpinBox* JSqSize;
    QCheckBox* ClueURLs;
    QGroupBox* ExportType;
    QCheckBox* OnlyJSCheck;
    QCheckBox* AlsoExportXMLBox;
    QCheckBox* ZippedXml;
    // Upload only: how the player treats answers ("Ninguno", "Marcar",
    // "Enviar").
    QGroupBox* CheckGroup;
    QRadioButton* CheckNone;
    QRadioButton* CheckMark;
    QRadioButton* CheckSubmit;
    QLabel* UploadLabel;
    QPushButton* JavExp;
    QPushButton* AppOptBut;
    QPushButton* TemSaveBut;
    QPushButton* DefSavebut;
    QPushButton* GridPropBut;
    QPushButton* CluePropBut;
    QPushButton* WeboptsBut;
    QPushButton* GetSolBut;
    QPushButton* WebAdminBut;
    QPushButton* CloseBut;
    QMenu* HTMPopup;
    QAction* MenItem;
    QAction* MakeNew;
    QAction* DelMen;

    // Binds the dialog to a puzzle (null only forgets it) and makes a new
    // exporter for it; WebPublish: upload to the web service instead of
    // writing files.
    void SetForGrid(TGrid* AGrid, bool WebPublish = false);
    // What the window does when it is shown: settings, templates and rules.
    void Prepare();
    void AdaptToGrid();
    void DialogToSettings();
    void SettingsToDialog();
    void LoadSettings();
    void SaveOptsClick();
    void TemSaveButClick();
    void JavaTemplateChange();
    QString TemplateRoot() const;
    // The buttons' actions.
    void JavExpClick();
    // Uploads the puzzle to the web service (the product key's "Web
    // service" address) and opens the address its reply names.
    void WebUpload();
    void ShowConnectError(const QString& detail);
    void AppOptButClick();
    void WeboptsButClick();
    void GetSolButClick();
    void GridPropButClick();
    void CluePropButClick();
    // "Admin. sitio web...": the account window; the button is there in
    // upload mode while a user name is stored.
    void WebAdminButClick();
    void UpdateWebAdminBut();
    // The template menu: its enabling and its three commands.
    void PopupOpening();
    void MenItemClick();
    void MakeNewClick();
    void DelMenClick();
    // Bulk conversion: asks for the folder (OK closes the dialog) and
    // exports one opened file without questions.
    void SetForBulk();
    void ExportMultiFiles();
    void ExportFile(const QString& Fname);
    // The target of one file of a bulk conversion; names already used in
    // this run get "_2", "_3"... so no page replaces another.
    QString BulkTarget(const QString& Fname);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ExportTo(const QString& name, bool silent);
    void IncSolRule(QCheckBox* clicked);
    void UploadModeRules();
    QString SubType() const;
    QStringList Templates() const;
    QString SetFileName() const;
    TJavaDefaultsSource DefaultsSource() const;
    TAppletEnv m_env;
    QGridLayout* m_buttonGrid = nullptr;
    bool m_prepared = false;
    bool m_bulk = false;
    QStringList m_bulkNames;
};

} // namespace qlx
