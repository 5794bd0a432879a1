#pragma once
// "Ortografía": an unknown word of a clue with a replacement and
// suggestions (TSpellDi), and the score for the words added during a check
// (TSpellSc).

#include "clues/ClueSpell.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace qlx {

class TSpellChecker;

class TSpellDi : public QDialog {
    Q_OBJECT
public:
    explicit TSpellDi(QWidget* parent = nullptr);
    ~TSpellDi() override;

    // The suggestion checker for the locale; True when one was found.
    bool InitWin8Spelling(const QString& locale);
    // Shows the word (selected in the replacement box) with its
    // suggestions; returns the answer. canAdd enables "&Agregar a lista".
    TSpellAnswer Ask(const QString& word, bool canAdd, QString& replacement);
    void FillSuggestions();

    QLineEdit* NotIn = nullptr;
    QLineEdit* RepEdit = nullptr;
    QListWidget* Suggests = nullptr;
    QPushButton* IgnoreBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* ChangeBtn = nullptr;
    QPushButton* IgnoreAllBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OptionsBtn = nullptr;
    std::unique_ptr<TSpellChecker> WinSpellChecker;
    // "&Opciones...": the list-usage dialog; returns the new suggestion
    // language when it was confirmed.
    std::function<std::optional<QString>()> Options;

private:
    TSpellAnswer m_answer = TSpellAnswer::Ignore;
};

class TSpellSc : public QDialog {
    Q_OBJECT
public:
    explicit TSpellSc(QWidget* parent = nullptr);
    QSpinBox* Val = nullptr;
};

} // namespace qlx
