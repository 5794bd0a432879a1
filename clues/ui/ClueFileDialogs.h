#pragma once
// The windows of clue text files: the import choices with a preview, the
// conversion's progress, the report of rejected lines, and the export's
// column choice.

#include "clues/ClueTextFiles.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qlx {

class TImportCSVDi : public QDialog {
    Q_OBJECT
public:
    TImportCSVDi(QWidget* owner, const QString& fileName);

    QString FileName;
    QLineEdit* NewName;
    QListWidget* ColumnOrder;
    QPushButton* UpBut;
    QPushButton* DownBut;
    QPushButton* DelBut;
    QLineEdit* CustomEdit;
    QPushButton* AddBut;
    QRadioButton* Separators[3]; // comma, semicolon, tab
    QRadioButton* CharSets[9];
    QCheckBox* HasHeaders;
    QRadioButton* Indexing[3];
    QTableWidget* Grid;
    QPushButton* OKBut;

    // The code pages in the order of CharSets (0: the system one).
    static const int kCodePages[9];

    void UpdatePreview(bool setDefaults);
    void UpdateButtons();
    void CustomEditChange();
    void AddButClick();
    void Move(int by);
    void DeleteColumn();
    // Selects the first offered code page equal to cp, else Europa Occidental.
    void SelectCodePage(int cp);
    TClueImportOptions Options() const;
};

class TDataConvertDi : public QDialog, public IClueFileProgress {
    Q_OBJECT
public:
    explicit TDataConvertDi(QWidget* owner, const QString& fileName);
    void Progress(qint64 done, qint64 total) override;
    bool Aborted() override { return m_aborted; }
    // Called on the window's thread (the import's own thread passes it on).
    void WaitingFor(const QString& holder) override;

    QLabel* NameLab;
    QLabel* WaitingLab; // who the import waits for, while it waits
    QProgressBar* ProgressBar;
    QPushButton* CancelBut;

private:
    bool m_aborted = false;
};

class TImportReportDi : public QDialog {
    Q_OBJECT
public:
    // lines: the lines not taken; cleaned: the words stored otherwise.
    TImportReportDi(QWidget* owner, const QStringList& lines, const TClueImportCleaned& cleaned = {});
    QPlainTextEdit* BadLInes;
    QPlainTextEdit* CleanedLines;
};

class TExportCSVDi : public QDialog {
    Q_OBJECT
public:
    // columns: display names in table order.
    TExportCSVDi(QWidget* owner, const QStringList& columns);
    QStringList Columns() const; // display names
    TClueExportEncoding Encoding() const;
    void UpdateButtons();

    QListWidget* ColumnOrder;
    QPushButton* UpBut;
    QPushButton* DownBut;
    QPushButton* DelBut;
    QRadioButton* CharSets[3]; // UTF-8, Unicode, Windows
    QPushButton* OKBut;
};

} // namespace qlx
