#pragma once
// Our find dialog: the text, match case and whole word, searching down.
// It stays open beside its window; each "Buscar siguiente" asks the owner
// for the next match.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qlx {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    bool WholeWord() const;

    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* CaseBox() const { return m_case; }
    QCheckBox* WordBox() const { return m_word; }
    QPushButton* FindButton() const { return m_find; }

signals:
    void FindNext();
    void Closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_text;
    QCheckBox* m_case;
    QCheckBox* m_word;
    QPushButton* m_find;
};

// The first match of what in text at or after from, or -1. A whole word
// has no letter or digit right before or after it.
int FindInText(const QString& text, const QString& what, int from, bool matchCase, bool wholeWord);

} // namespace qlx
