#include "platform/ui/MsgBoxDialog.h"

#include "platform/MsgBoxText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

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

namespace {

// How long the window system's focus changes after a box may go on.
constexpr int kFocusSettleMs = 1000;

// Whether the window is one that owns top (its parent's window, and so on).
bool OwnsWindow(const QWindow* window, const QWidget* top)
{
    for (const QWidget* w = top->parentWidget() ? top->parentWidget()->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->windowHandle() == window)
            return true;
    return false;
}

// Watches the focus for a window after its box: the window system's
// changes are taken back; the user's own choice (a click or a key) ends the
// watch, as does a moment without changes.
class TFocusWatch : public QObject {
public:
    TFocusWatch(QWidget* top)
        : QObject(top)
        , m_top(top)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kFocusSettleMs);
        connect(&m_quiet, &QTimer::timeout, this, &TFocusWatch::Stop);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TFocusWatch::Changed);
        qApp->installEventFilter(this);
        m_quiet.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
            Stop();
        return QObject::eventFilter(watched, e);
    }

private:
    // At once: a change already waiting is no longer taken back.
    void Stop()
    {
        disconnect(qGuiApp, nullptr, this, nullptr);
        qApp->removeEventFilter(this);
        m_quiet.stop();
        deleteLater();
    }
    void Changed(QWindow* now)
    {
        if (!now)
            return;
        if (!m_top || !m_top->isVisible() || QApplication::activeModalWidget()) {
            Stop();
            return;
        }
        if (now != m_top->windowHandle()) {
            if (!OwnsWindow(now, m_top)) {
                Stop();
                return;
            }
            m_top->raise();
            m_top->activateWindow();
        }
        m_quiet.start();
    }

    QPointer<QWidget> m_top;
    QTimer m_quiet;
};

// Once a box is gone, the window system hands the focus to a window of its
// choosing, which may be the one that owns the box's owner (the puzzle
// window behind a tool window): the next keys would go there. The window
// the box spoke for takes the focus back, at once and at every change the
// window system makes after the box, however many it makes, as long as each
// goes to a window that owns it. The watch ends once the changes have
// stopped for a moment, when the user clicks or types, or when the focus
// goes anywhere else.
void GiveFocusBack(QWidget* owner)
{
    QPointer<QWidget> top = owner ? owner->window() : nullptr;
    if (!top || !top->isVisible())
        return;
    top->raise();
    top->activateWindow();
    new TFocusWatch(top);
}

} // namespace

int QtMsgBoxResponder::Answer(const MsgBoxRequest& request)
{
    // Without a display nobody could answer: the message goes to the error
    // output and the box takes its default.
    if (NoDisplay()) {
        TellErrorOutput({request.caption + QStringLiteral(": ") + request.text});
        return request.buttons.empty() ? MsgBoxDefaultButton(request.flags) : request.buttons.front().first;
    }
    // A splash screen stays in front of what opens while it shows: the box
    // would open behind it, where nobody sees it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::SplashScreen)
            w->hide();
    QWidget* owner
        = static_cast<QWidget*>(request.owner) ? static_cast<QWidget*>(request.owner) : QApplication::activeWindow();
    if (owner && !owner->window()->isVisible())
        owner = nullptr;
    QMessageBox box(owner);
    // With no window of ours in front to go with, a window manager opens the
    // box behind the window the user works in (the file manager that handed
    // a file over, another program): it stays in front instead.
    if (!owner)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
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
        GiveFocusBack(static_cast<QWidget*>(request.owner));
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
    GiveFocusBack(static_cast<QWidget*>(request.owner));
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
