#pragma once
// The small form where the setter types the words or symbols a custom
// sudoku shows in place of letters, one a line. OK is possible only with
// exactly the number of entries the sudoku needs.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qlx {

class TCustomSudokuForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomSudokuForm(QWidget* parent = nullptr);

    // The number of entries required.
    int TargetCount = 0;
    void SetCaptionText(const QString& text);
    void SetLines(const QStringList& lines);
    // The lines that are not empty once trimmed, trimmed.
    QStringList Entries() const;

    // Keeps the memo at TargetCount entries at most and OK enabled exactly
    // at TargetCount.
    void SudokuWordsChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caption;
    QPlainTextEdit* m_words;
    QPushButton* m_ok;
    bool m_changing = false;
};

// Trimmed of characters below code 33 at both ends.
QString TrimControl(const QString& s);

} // namespace qlx
