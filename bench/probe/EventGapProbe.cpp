// Loaded into qlx with LD_PRELOAD (bench/cluemanager_gaps.sh): a timer on
// the interface thread that fires every 10 ms and records the longest gap
// between two firings, i.e. the longest time the windows handled no event,
// for each step of a fixed session that the probe itself drives through the
// program's own windows, found by their object names:
//   open    "Adm. de base de datos..." of the puzzle window;
//   import  "Abrir/convertir..." of QLX_GAP_CSV, its import dialog
//           accepted, until the manager shows the new database;
//   regex, regex2  "Expresión Regular" on Pista, the same twice;
//   contains       "Contiene" on Pista;
//   multiple       "Entradas múltiples" on Cita;
//   word           "Contiene palabra" on Pista, a word no clue holds
//                  (each filter one user action: column and text set,
//                  then the kind chosen from the filter menu);
//   cleanup "Limpiar base de datos..." with its default choices;
//   index   "Configuración de índice..." changed to the third mapping.
// Each step's longest gap, its wall time and when in the step the gap began
// are written to QLX_GAP_LOG as "step gap_ms step_ms gap_at_ms" lines; the
// program is closed at the end.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

struct TStep {
    const char* name;
    // Runs once at the start of the step; true when it was done.
    std::function<bool()> start;
    // Polled every 100 ms afterwards; true when the step has ended.
    std::function<bool()> done;
};

int g_answered = 0; // dialogs answered in the current step
int g_filtered = 0; // filters run in the current step

QWidget* Visible(const char* objectName)
{
    if (QLatin1String(objectName) == QLatin1String("QFileDialog")) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QFileDialog*>(w))
                return w;
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    return nullptr;
}

QAction* Action(const char* objectName)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* a = w->findChild<QAction*>(QLatin1String(objectName)))
            return a;
    return nullptr;
}

template <typename T> T* Child(QWidget* w, const char* objectName)
{
    return w ? w->findChild<T*>(QLatin1String(objectName)) : nullptr;
}

// The program between steps: no wait cursor (a count of rows or a
// database step is running under one).
bool Idle()
{
    return QApplication::overrideCursor() == nullptr;
}

QString CountText()
{
    auto* label = Child<QLabel>(Visible("ClueDatabaseManager"), "CountLabel");
    return label ? label->text() : QString();
}

// Answers the next modal dialog once it is up: run on a timer, since the
// action that opens it does not return until it closes.
void Answer(const char* objectName, std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, objectName, answer] {
        if (QWidget* w = Visible(objectName)) {
            poll->stop();
            poll->deleteLater();
            ++g_answered;
            answer(w);
        }
    });
    poll->start(50);
}

void Click(QWidget* dialog, const char* button)
{
    if (auto* b = Child<QAbstractButton>(dialog, button))
        b->click();
}

// One filter as one user action: the column and the text set, then the
// kind chosen from the filter menu, which runs the filter once.
void Filter(const char* kind, const char* column, const char* text)
{
    QWidget* m = Visible("ClueDatabaseManager");
    auto* field = Child<QComboBox>(m, "FilterField");
    auto* value = Child<QLineEdit>(m, "FilterEdit");
    auto* menu = Child<QWidget>(m, "FilterMenu");
    if (!field || !value || !menu)
        return;
    field->setCurrentIndex(field->findText(QString::fromUtf8(column)));
    value->setText(QString::fromUtf8(text));
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(kind))
            a->trigger();
    ++g_filtered;
}

// A step that runs one filter in an event of its own and ends when it has.
TStep FilterStep(const char* name, const char* kind, const char* column, const char* text)
{
    return {name,
            [kind, column, text] {
                g_filtered = 0;
                QTimer::singleShot(0, [kind, column, text] { Filter(kind, column, text); });
                return true;
            },
            [] {
                return g_filtered > 0 && Idle() && CountText().startsWith(QStringLiteral("Pistas coincidentes"));
            }};
}

void Run()
{
    const QString log = qEnvironmentVariable("QLX_GAP_LOG");
    const QString csv = qEnvironmentVariable("QLX_GAP_CSV");
    if (log.isEmpty())
        return;
    static QElapsedTimer clock;
    clock.start();
    static qint64 last = 0, worst = 0, worstAt = 0, stepStart = 0;
    static size_t at = 0;
    static bool started = false;
    static QStringList lines;
    static std::vector<TStep> steps = {
        {"open",
         [] {
             QAction* a = Action("Browseclues1");
             if (!a)
                 return false;
             a->trigger();
             return true;
         },
         [] {
             return Visible("ClueDatabaseManager") != nullptr;
         }},
        {"import",
         [csv] {
             Answer("QFileDialog", [csv](QWidget* w) {
                 // The file's whole path typed into the name box: a file of
                 // another folder than the one the dialog opened in is
                 // taken at once, before the dialog has read that folder.
                 auto* d = qobject_cast<QFileDialog*>(w);
                 if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                     name->setText(csv);
                 else
                     d->selectFile(csv);
                 QTimer::singleShot(0, d, [d] { static_cast<QDialog*>(d)->accept(); });
             });
             Answer("ImportCSVDi", [](QWidget* w) { Click(w, "OKBut"); });
             QTimer::singleShot(0, [] { Action("OpenConvertMen")->trigger(); });
             return true;
         },
         [] {
             return g_answered >= 2 && Idle() && CountText().startsWith(QStringLiteral("Total de pistas: 1"));
         }},
        FilterStep("regex", "Expresión Regular", "Pista", "^[a-m].*a"),
        FilterStep("regex2", "Expresión Regular", "Pista", "^[a-m].*a"),
        FilterStep("contains", "Contiene", "Pista", "ma"),
        FilterStep("multiple", "Entradas múltiples", "Cita", ""),
        // Last: a whole word no clue holds, the view the clean-up and the
        // index change then show again.
        FilterStep("word", "Contiene palabra", "Pista", "ma"),
        {"cleanup",
         [] {
             Answer("DataCleanupDi", [](QWidget* w) { Click(w, "OKBut"); });
             QTimer::singleShot(0, [] { Action("CleanupMen")->trigger(); });
             return true;
         },
         [] {
             return g_answered >= 1 && Idle() && Visible("DataWaitDi") == nullptr && Visible("DataCleanupDi") == nullptr
                 && !CountText().isEmpty();
         }},
        {"index",
         [] {
             Answer("DataEquivDi", [](QWidget* w) {
                 Click(w, "EquivMapping2");
                 Click(w, "OKBut");
             });
             QTimer::singleShot(0, [] { Action("IndexingMen")->trigger(); });
             return true;
         },
         [] {
             return g_answered >= 1 && Idle() && Visible("DataWaitDi") == nullptr && Visible("DataEquivDi") == nullptr
                 && !CountText().isEmpty();
         }},
    };

    auto* beat = new QTimer(qApp);
    beat->setTimerType(Qt::PreciseTimer);
    QObject::connect(beat, &QTimer::timeout, [] {
        const qint64 now = clock.elapsed();
        if (now - last > worst) {
            worst = now - last;
            worstAt = last - stepStart;
        }
        last = now;
    });
    beat->start(10);
    auto* driver = new QTimer(qApp);
    QObject::connect(driver, &QTimer::timeout, [driver, log] {
        if (at >= steps.size())
            return;
        TStep& s = steps[at];
        if (!started) {
            // The first step waits for the program to be up.
            if (clock.elapsed() < 3000 || !s.start())
                return;
            started = true;
            g_answered = 0;
            worst = 0;
            stepStart = clock.elapsed();
            return;
        }
        if (!s.done() || clock.elapsed() - stepStart < 500)
            return;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(QLatin1String(s.name))
                     .arg(worst)
                     .arg(clock.elapsed() - stepStart)
                     .arg(worstAt);
        started = false;
        if (++at == steps.size()) {
            driver->stop();
            QFile out(log);
            if (out.open(QIODevice::WriteOnly | QIODevice::Text))
                out.write((lines.join(u'\n') + u'\n').toUtf8());
            out.close();
            QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        }
    });
    driver->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Run)
