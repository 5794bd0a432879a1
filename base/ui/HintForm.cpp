#include "base/ui/HintForm.h"

#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "platform/MsgBox.h"
#include "platform/ui/MsgBoxDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace qlx {

namespace {
constexpr int kMaxLabelWidth = 560;
THintForm* g_form = nullptr; // the hint window showing, if any
} // namespace

THintForm::THintForm(const HintRequest& request, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , MsgID(request.msgBit)
    , MsgString(request.msgKey)
{
    setObjectName(QStringLiteral("HintForm"));
    setWindowTitle(request.caption);
    SetHelpContext(this, request.helpContext);

    // Hint texts break their lines with carriage returns, which a label
    // shows as blanks.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label1 = new QLabel(text, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(false);
    Label1->setTextFormat(Qt::PlainText);
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Button2 = new QPushButton(QStringLiteral("&No me muestre nuevamente"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    const bool withCancel = (request.buttons & HINT_CANCEL) != 0;
    Cancel->setVisible(withCancel);

    // Layout: the label at the top, "No me muestre" one button height below
    // it on the left, OK (and Cancel) on the same line to the right.
    const int margin = 12;
    const int gap = 8;
    const QSize button = OK->sizeHint().expandedTo(Cancel->sizeHint()).expandedTo(QSize(88, 0));
    QSize label = Label1->sizeHint();
    // A paragraph longer than a comfortable line wraps: unwrapped, a long
    // hint made the window wider than the screen and hid its buttons.
    if (label.width() > kMaxLabelWidth) {
        Label1->setWordWrap(true);
        label = QSize(kMaxLabelWidth, Label1->heightForWidth(kMaxLabelWidth));
    }
    Label1->setGeometry(margin, margin, label.width(), label.height());
    const int lineY = margin + label.height() + button.height();
    const int b2Width = Button2->sizeHint().width();
    const int buttonsWidth = button.width() + (withCancel ? gap + button.width() : 0);
    const int width = std::max({label.width() + 2 * margin, margin + b2Width + 2 * gap + buttonsWidth + margin, 300});
    Button2->setGeometry(margin, lineY, b2Width, button.height());
    int x = width - margin - buttonsWidth;
    OK->setGeometry(x, lineY, button.width(), button.height());
    if (withCancel)
        Cancel->setGeometry(x + button.width() + gap, lineY, button.width(), button.height());
    setFixedSize(width, label.height() + 3 * button.height() + 2 * margin);

    connect(OK, &QPushButton::clicked, this, [this] {
        m_answer = IDOK;
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, [this] {
        m_answer = IDCANCEL;
        reject();
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        m_answer = IDHINTOFF;
        accept();
    });
    // Closing the window counts as Cancel when there is one, else as OK.
    connect(this, &QDialog::rejected, this, [this, withCancel] {
        if (m_answer == 0)
            m_answer = withCancel ? IDCANCEL : IDOK;
    });
}

void InstallHintForm()
{
    SetHintPresenter([](const HintRequest& request) {
        // Without a screen the hint is told on the error output.
        if (NoDisplay()) {
            TellErrorOutput({request.caption + QStringLiteral(": ") + request.text});
            return IDOK;
        }
        THintForm form(request);
        g_form = &form;
        ExecModal(form);
        g_form = nullptr;
        return form.Answer() ? form.Answer() : IDOK;
    });
    // Taken down by the program, a hint counts as read.
    SetHintCloser([] {
        if (g_form)
            g_form->done(QDialog::Accepted);
    });
}

} // namespace qlx
