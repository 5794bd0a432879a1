#pragma once
// The worksheet dialog: a one-sheet puzzle page (grid with clues or fill-in
// lists in columns, optionally fitted to one page and followed by a
// solution page, or the across/down sheet) printed, saved as PDF, or built
// as a LibreOffice document to edit, view or print there.

#include "export/Worksheet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace qlx {

class IPrintHost;
class TGrid;
class TRegistry;

// What the dialog needs of the main window.
struct TWordPrintPorts {
    // The product key, opened for reading and writing (null: no key).
    std::function<std::unique_ptr<TRegistry>()> Registry;
    std::function<void(QWidget* owner)> PrinterSetup;
    std::function<bool()> HasPrinter;
    IPrintHost* Host = nullptr;
    // The word processor; null when none is installed (the action is then
    // not offered).
    std::function<std::unique_ptr<IWordProcessor>()> WordProcessor;
    // The folder a PDF is proposed in (empty: the puzzle's own).
    QString ExportFolder;
};

class TWordPrintDi : public QDialog {
    Q_OBJECT
public:
    TWordPrintDi(QWidget* parent, QPrinter& printer, TWordPrintPorts ports);
    ~TWordPrintDi() override;

    TGrid* TheGrid = nullptr;
    bool DefMSWord = false; // opened from the export dialog's link
    bool DefFillIn = false;

    // Sets the controls from the stored defaults and the puzzle.
    void FormShow();
    TSheetChoices Choices() const;

    void ActionButsClick();
    void BelowOnlyClick();
    void NumColumnsChange();
    void SaveButClick();
    void PrintButClick();
    void PDFButClick();
    void PrevPrintClick(bool fromPdfPage);
    void ExportButClick();
    void PreviewButClick();
    void WordPrintButClick();

    QButtonGroup* ActionButs;
    QRadioButton* PrintAction;
    QRadioButton* PDFAction;
    QRadioButton* WordAction = nullptr;
    QWidget* PrintPage;
    QWidget* PDFPage;
    QWidget* WordPage;
    QSpinBox* CopyNum;
    QCheckBox* Collate;
    QCheckBox* PrintToFile;
    QPushButton* PrintBut;
    QPushButton* PDFBut;
    QPushButton* PDFPrevBut;
    QComboBox* TemplateBox;
    QPushButton* WordPrintBut;
    QTabWidget* Tabs;
    QWidget* CluesTab;
    QWidget* AcDownPage;
    QSpinBox* NumColumns;
    QRadioButton* CluesRadio;
    QRadioButton* FillInRadio;
    QCheckBox* OnePage;
    QRadioButton* WrapRadio;
    QRadioButton* BelowRadio;
    QCheckBox* CentreGrid;
    QCheckBox* ScaleGrid;
    QCheckBox* DoHeads;
    QCheckBox* HeadB;
    QCheckBox* SolPage;
    QCheckBox* NumSolPage;

private:
    bool ShowAcDown() const;
    // The worksheet as an RTF file: to view or print, in the private work
    // folder; to edit, a new file of the user's (WriteEditDocument). Empty
    // after a failure (already reported).
    QString BuildDocument(IWordProcessor& wp, bool forEditing);
    QString WriteEditDocument(const QByteArray& doc);
    IWordProcessor* Word();

    QPrinter& m_printer;
    TWordPrintPorts m_ports;
    std::unique_ptr<IWordProcessor> m_word;
    QString m_workDir;
    QString m_defTem = QStringLiteral("Normal");
};

} // namespace qlx
