/*
 * Provides a find dialog that does no searching itself, and a separate text search. The button
 * only emits FindNext; the receiver reads the text and the two options through the getters and can
 * pass them to FindInText. Hiding the dialog emits Closed, so the owner learns that it has gone
 * while the object and its settings remain.
 */
#include "base/ui/FindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Encontrar"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_case = new QCheckBox(QStringLiteral("&Coincidir mayúsculas y minúsculas"), this);
    m_case->setObjectName(QStringLiteral("MatchCase"));
    m_word = new QCheckBox(QStringLiteral("Sólo &palabras completas"), this);
    m_word->setObjectName(QStringLiteral("WholeWord"));
    m_find = new QPushButton(QStringLiteral("&Buscar siguiente"), this);
    m_find->setObjectName(QStringLiteral("FindNextBut"));
    m_find->setDefault(true);
    // Matches the empty text field at the start; the textChanged handler below keeps the two in
    // step, also when SetFindText changes the text.
    m_find->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("B&uscar:"), this);
    label->setBuddy(m_text);
    row->addWidget(label);
    row->addWidget(m_text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(row);
    left->addWidget(m_word);
    left->addWidget(m_case);
    left->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& t) { m_find->setEnabled(!t.isEmpty()); });
    connect(m_find, &QPushButton::clicked, this, &TFindDialog::FindNext);
    // Hides rather than destroys, and so reaches hideEvent, which emits Closed.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::FindText() const
{
    return m_text->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    m_text->setText(text);
}

bool TFindDialog::MatchCase() const
{
    return m_case->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return m_word->isChecked();
}

void TFindDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    emit Closed();
}

int FindInText(const QString& text, const QString& what, int from, bool matchCase, bool wholeWord)
{
    // indexOf would find an empty text at any position, so it is turned away first.
    if (what.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative from would count from the end of the text, hence the clamp to 0. Stepping by i +
    // 1 also tries overlapping matches.
    for (int i = text.indexOf(what, std::max(from, 0), cs); i >= 0; i = text.indexOf(what, i + 1, cs)) {
        if (!wholeWord)
            return i;
        const int end = i + int(what.size());
        // Whole word "cat" in "concat cat": the match at 3 follows "n" and is rejected; the one at
        // 7 follows a space and ends the text, so 7 is returned.
        const bool before = i > 0 && text[i - 1].isLetterOrNumber();
        const bool after = end < text.size() && text[end].isLetterOrNumber();
        if (!before && !after)
            return i;
    }
    return -1;
}

} // namespace qlx
