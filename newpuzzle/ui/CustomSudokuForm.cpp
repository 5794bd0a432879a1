/*
 * Builds a dialog around a multi-line editor and holds the typed entries to a limit. Each change
 * of the text, typed or put in by SetLines, runs SudokuWordsChange, which counts through Entries,
 * cuts surplus lines from the end and switches OK. TargetCount has to be set before SetLines,
 * because changing that field recounts nothing by itself.
 */
#include "newpuzzle/ui/CustomSudokuForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qlx {

QString TrimControl(const QString& s)
{
    // a and b bound a half-open range that shrinks from both ends: with a space, "ab" and a tab, a
    // stops at 1 and b at 3, so mid(1, 2) gives "ab". If nothing but such characters is there, a
    // meets b and the result is empty.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() < 33)
        ++a;
    while (b > a && s[b - 1].unicode() < 33)
        --b;
    return s.mid(a, b - a);
}

TCustomSudokuForm::TCustomSudokuForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomSudokuForm"));
    setWindowTitle(QStringLiteral("Sudoku personalizado "));
    auto* v = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("CaptionLabel"));
    m_caption->setWordWrap(true);
    m_words = new QPlainTextEdit(this);
    m_words->setObjectName(QStringLiteral("SudokuWords"));
    m_words->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_words->installEventFilter(this);
    connect(m_words, &QPlainTextEdit::textChanged, this, &TCustomSudokuForm::SudokuWordsChange);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    // Keeps OK the default button even while this one has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    v->addWidget(m_caption);
    v->addWidget(m_words, 1);
    v->addLayout(buttons);
    m_words->setFocus();
}

void TCustomSudokuForm::SetCaptionText(const QString& text)
{
    m_caption->setText(text);
}

void TCustomSudokuForm::SetLines(const QStringList& lines)
{
    m_words->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TCustomSudokuForm::Entries() const
{
    QStringList out;
    for (const QString& line : m_words->toPlainText().split(QLatin1Char('\n'))) {
        const QString t = TrimControl(line);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

void TCustomSudokuForm::SudokuWordsChange()
{
    if (m_changing)
        return;
    // removeSelectedText below emits textChanged again; the flag makes that nested call return at
    // once.
    m_changing = true;
    int count = int(Entries().size());
    while (count > TargetCount && m_words->document()->blockCount() > 0) {
        // Too many entries: the last line goes. A line that held an entry
        // is emptied, not joined to the line above, so the cursor stays on
        // a line of its own and what is typed next never runs into the last
        // good entry; an empty line goes whole.
        const QTextBlock last = m_words->document()->lastBlock();
        // With TargetCount 2 and the lines a, b, c and an empty one, the first pass removes the
        // empty line and the second empties c.
        const bool filled = !TrimControl(last.text()).isEmpty();
        QTextCursor c(m_words->document());
        if (filled) {
            c.setPosition(last.position());
            // length() counts the block separator as well, so the -1 leaves it out of the
            // selection.
            c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            --count;
        } else if (last.blockNumber() > 0) {
            // Starting at the end of the previous line takes the separator between the two lines
            // along.
            c.setPosition(last.previous().position() + last.previous().length() - 1);
            c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        } else
            break;
        c.removeSelectedText();
    }
    m_ok->setEnabled(count == TargetCount);
    m_changing = false;
}

bool TCustomSudokuForm::eventFilter(QObject* watched, QEvent* event)
{
    // Catches Escape before the editor gets it, so it cancels the form from inside the text too.
    if (watched == m_words && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
