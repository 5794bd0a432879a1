#include "platform/ui/MsgBoxDialog.h"

#include "platform/MsgBoxText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <utility>

namespace qlx {

namespace {

QMessageBox::StandardButton ToStandard(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

} // namespace

namespace {
bool g_noDisplay = false;
QStringList* g_errorOutputCopy = nullptr;
} // namespace

void TellErrorOutput(const QStringList& lines)
{
    for (const QString& line : lines)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (g_errorOutputCopy)
        *g_errorOutputCopy << lines;
}

TErrorOutputCopy::TErrorOutputCopy(QStringList& into)
    : m_previous(std::exchange(g_errorOutputCopy, &into))
{
}

TErrorOutputCopy::~TErrorOutputCopy()
{
    g_errorOutputCopy = m_previous;
}

void SetNoDisplay(bool noDisplay)
{
    g_noDisplay = noDisplay;
}

bool NoDisplay()
{
    return g_noDisplay;
}

bool DisplaylessPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool NoScreenReachable()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int QtMsgBoxResponder::Answer(const MsgBoxRequest& request)
{
    // Without a display nobody could answer: the message goes to the error
    // output and the box takes its default.
    if (NoDisplay()) {
        TellErrorOutput({request.caption + QStringLiteral(": ") + request.text});
        return request.buttons.empty() ? MsgBoxDefaultButton(request.flags) : request.buttons.front().first;
    }
    QMessageBox box(static_cast<QWidget*>(request.owner) ? static_cast<QWidget*>(request.owner)
                                                         : QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    if (request.flags & MB_PLAINTEXT)
        box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.flags & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if (!request.buttons.empty()) {
        std::vector<std::pair<QAbstractButton*, int>> own;
        for (const auto& [id, text] : request.buttons)
            own.emplace_back(box.addButton(text, QMessageBox::AcceptRole), id);
        box.setDefaultButton(static_cast<QPushButton*>(own.front().first));
        box.exec();
        for (const auto& [button, id] : own) {
            if (box.clickedButton() == button)
                return id;
        }
        return request.buttons.front().first;
    }
    const auto buttons = MsgBoxButtons(request.flags);
    for (int id : buttons)
        box.addButton(ToStandard(id));
    box.setDefaultButton(ToStandard(MsgBoxDefaultButton(request.flags)));
    const bool cancellable = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    if (cancellable)
        box.setEscapeButton(ToStandard(IDCANCEL));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int id : buttons) {
        if (clicked == box.button(ToStandard(id)))
            return id;
    }
    return cancellable ? IDCANCEL : MsgBoxDefaultButton(request.flags);
}

void InstallQtMsgBoxResponder()
{
    static QtMsgBoxResponder responder;
    SetMsgBoxResponder(&responder);
}

} // namespace qlx
