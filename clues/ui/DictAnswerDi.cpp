/*
 * Shows a dictionary's answer as read-only text and passes the part the setter picks to a callback
 * given at construction. ShowAnswer fills and raises the window; the insert button then runs
 * InsertClick, which takes ChosenText and calls the callback. The window stays open afterwards, so
 * several pieces of one answer can be taken in turn.
 */
#include "clues/ui/DictAnswerDi.h"

#include "base/GeneralProcs.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>

namespace qlx {

TDictAnswerDi::TDictAnswerDi(QWidget* parent, std::function<void(const QString&)> insert)
    : QDialog(parent)
    , m_insert(std::move(insert))
{
    setObjectName(QStringLiteral("DictAnswerDi"));
    AnswerText = new QPlainTextEdit;
    AnswerText->setObjectName(QStringLiteral("AnswerText"));
    AnswerText->setReadOnly(true);
    AnswerText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    InsertBut = new QPushButton(QStringLiteral("Insertar"));
    InsertBut->setObjectName(QStringLiteral("InsertBut"));
    InsertBut->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Cerrar"));
    close->setObjectName(QStringLiteral("CloseBut"));
    connect(InsertBut, &QPushButton::clicked, this, [this] { InsertClick(); });
    // Closing only hides the window, so its widgets stay and ShowAnswer can fill and show it
    // again.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(InsertBut);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AnswerText);
    layout->addLayout(buttons);
    resize(480, 360);
}

void TDictAnswerDi::ShowAnswer(const QString& dictName, const QString& answer)
{
    setWindowTitle(dictName);
    // Shown as it would enter a clue: no terminal codes, no marks that turn
    // the text's direction.
    AnswerText->setPlainText(CleanOutsideText(answer, true));
    show();
    raise();
}

QString TDictAnswerDi::ChosenText() const
{
    QTextCursor c = AnswerText->textCursor();
    QString text = c.hasSelection() ? c.selectedText() : c.block().text();
    // A selection's paragraph breaks come as U+2029.
    text.replace(QRegularExpression(QStringLiteral("[\\x{2029}\\x{2028}\\r\\n]+")), QStringLiteral(" "));
    // Trims the ends and folds runs of blanks: the selected lines "casa" and "  grande" come out
    // as "casa grande".
    return text.simplified();
}

void TDictAnswerDi::InsertClick()
{
    // A blank line gives no text, and an empty callback would throw when called; in both cases
    // nothing is inserted.
    const QString text = ChosenText();
    if (!text.isEmpty() && m_insert)
        m_insert(text);
}

} // namespace qlx
