// A window of another program for the key-script tests, run on an X server
// of the test's own: "keys" mode writes every key press ("+") and release
// ("-") it receives to the output file, one a line; "edit" mode has one edit
// box and, on Enter, writes the box's text to the output file and ends.
// Usage: qlx_keytarget keys|edit TITLE OUTFILE

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

void Append(const QString& file, const QString& line)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

QString KeyName(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Control: return QStringLiteral("Control");
    case Qt::Key_Shift: return QStringLiteral("Shift");
    case Qt::Key_Alt: return QStringLiteral("Alt");
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    default: break;
    }
    if (e->modifiers() & Qt::ControlModifier)
        return QKeySequence(e->key()).toString().toLower();
    return e->text();
}

class TKeyLog : public QWidget {
public:
    explicit TKeyLog(QString out)
        : m_out(std::move(out))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { Append(m_out, QStringLiteral("+") + KeyName(e)); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!e->isAutoRepeat())
            Append(m_out, QStringLiteral("-") + KeyName(e));
    }

private:
    QString m_out;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString out = args[3];
    QWidget* window = nullptr;
    if (args[1] == QLatin1String("keys")) {
        window = new TKeyLog(out);
    } else {
        auto* edit = new QLineEdit;
        QObject::connect(edit, &QLineEdit::returnPressed, [edit, out] {
            Append(out, edit->text());
            QApplication::quit();
        });
        window = edit;
    }
    window->setWindowTitle(args[2]);
    window->resize(240, 60);
    window->show();
    window->activateWindow();
    window->setFocus();
    QTimer::singleShot(200, [out] { Append(out, QStringLiteral("READY")); });
    return app.exec();
}
