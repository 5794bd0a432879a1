#pragma once
// The answer of a dictionary program that writes its entry on its standard
// output, shown beside the clue editor: the setter selects a line or a few
// words and "Insertar" puts them into the clue.

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qlx {

class TDictAnswerDi : public QDialog {
    Q_OBJECT
public:
    // insert receives the chosen text.
    TDictAnswerDi(QWidget* parent, std::function<void(const QString&)> insert);

    void ShowAnswer(const QString& dictName, const QString& answer);
    // The selection (the caret's line when nothing is selected), its line
    // breaks made blanks.
    QString ChosenText() const;
    void InsertClick();

    QPlainTextEdit* AnswerText;
    QPushButton* InsertBut;

private:
    std::function<void(const QString&)> m_insert;
};

} // namespace qlx
