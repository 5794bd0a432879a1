/*
 * Asks the assistant service for words on a theme described by the user. GenerateClick sends the
 * trimmed theme with the wanted count and length, HandleReply stores the answer in WordList, and
 * the dialog then accepts itself. The request, the busy state, Activity and GenerateBut come from
 * TLLMForm; this class places the widgets and decides when the button is enabled.
 */
#include "clues/ui/ThemeGenerator.h"

#include "clues/ClueGen.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace qlx {

namespace {

constexpr int kMaxTheme = 2000;

} // namespace

TThemeListGenDi::TThemeListGenDi(IAssistantHost& host, QWidget* parent)
    : TLLMForm(host, parent)
{
    setObjectName(QStringLiteral("ThemeListGenDi"));
    setWindowTitle(QStringLiteral("Generar palabras temáticas"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Describe el tema de las palabras que desea usar:\np.ej. palabras "
                                              "relacionadas con Orlumbe y su vida"),
                               this));
    Theme = new QPlainTextEdit(this);
    Theme->setObjectName(QStringLiteral("Theme"));
    root->addWidget(Theme, 1);
    auto* form = new QFormLayout;
    MaxLen = new QSpinBox(this);
    MaxLen->setObjectName(QStringLiteral("MaxLen"));
    MaxLen->setRange(4, 50);
    MaxLen->setValue(15);
    WordNum = new QSpinBox(this);
    WordNum->setObjectName(QStringLiteral("WordNum"));
    WordNum->setRange(3, 100);
    WordNum->setValue(30);
    form->addRow(QStringLiteral("Longitud máxima:"), MaxLen);
    form->addRow(QStringLiteral("Número de palabras:"), WordNum);
    root->addLayout(form);
    root->addWidget(Activity);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(GenerateBut);
    buttons->addWidget(Button1);
    root->addLayout(buttons);
    GenerateBut->setDefault(true);
    GenerateBut->setEnabled(false);

    connect(Theme, &QPlainTextEdit::textChanged, this, [this] {
        // The service takes a theme of at most 2,000 characters.
        if (Theme->toPlainText().size() > kMaxTheme) {
            // setPlainText would emit textChanged again from inside this handler. It also moves
            // the cursor to the start, hence the move to the end below. Pasting 2,500 characters
            // keeps the first 2,000.
            const QSignalBlocker block(Theme);
            Theme->setPlainText(Theme->toPlainText().left(kMaxTheme));
            Theme->moveCursor(QTextCursor::End);
        }
        // The button stays enabled during a request even if the theme is emptied, because clicking
        // it then cancels.
        GenerateBut->setEnabled(Busy() || !Theme->toPlainText().trimmed().isEmpty());
    });
    connect(GenerateBut, &QPushButton::clicked, this, &TThemeListGenDi::GenerateClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

void TThemeListGenDi::GenerateClick()
{
    // While a request is running, the same button closes the dialog as rejected instead of sending
    // a second request.
    if (Busy()) {
        reject();
        return;
    }
    const QString theme = Theme->toPlainText().trimmed();
    if (theme.isEmpty())
        return;
    // The word count goes first and the maximum length second; both are plain ints, so the
    // compiler would not notice a swap.
    SendRequest(theme, ThemeWordInstructions(WordNum->value(), MaxLen->value()), QStringLiteral("Theme"));
}

void TThemeListGenDi::HandleReply(const QString& Content, int64_t, int64_t)
{
    // The words go into a puzzle's list: plain lines, as clue text is kept.
    WordList = PlainServiceLines(Content);
    // Closing waits for the event loop, so the code that called HandleReply can finish first.
    // WordList is already set by then for whoever reads it after the dialog.
    QTimer::singleShot(0, this, &QDialog::accept);
}

} // namespace qlx
