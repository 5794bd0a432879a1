/*
 * Lets the user pick a database to merge and keeps a wait window alive while long database work
 * runs. RunDatabaseStep puts the work on a second thread through RunOffThread, while the calling
 * thread pumps events so that the stop button reacts. A click travels from the window through the
 * stored abort function to the connection, whose interrupt makes the running statement fail.
 * RunDatabaseMerge instead hands the window to the merge itself, which drives it through
 * IMergeWait. Started comes first and Finished last on the window.
 */
#include "clues/ui/MergeDialogs.h"

#include "platform/Event.h"
#include "platform/MsgBox.h"
#include "platform/Sqlite.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

namespace qlx {

TDataWaitDi::TDataWaitDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DataWaitDi"));
    setWindowTitle(QStringLiteral("Base de datos de pista"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Agregando pistas..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Activity = new QProgressBar(this);
    Activity->setObjectName(QStringLiteral("Activity"));
    Activity->setRange(0, 0); // an activity indicator, not a measure
    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    l->addWidget(Label1);
    l->addWidget(Activity);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button1);
    row->addStretch();
    l->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TDataWaitDi::Button1Click);
}

// Shows the window without blocking, unlike exec, so the caller goes on with its work and has to
// call Pump regularly. The processEvents call gets the window painted before that work begins.
void TDataWaitDi::Started(std::function<void()> abort)
{
    m_abort = std::move(abort);
    m_aborted = false;
    show();
    QApplication::processEvents();
}

void TDataWaitDi::Pump()
{
    QApplication::processEvents(QEventLoop::AllEvents, 15);
}

// Dropping the abort function makes a late click harmless and releases what it captured, such as
// the locals of RunDatabaseStep. m_aborted is kept, as that function reads it after this call.
void TDataWaitDi::Finished()
{
    m_abort = nullptr;
    hide();
}

// The working text is stored on the first call alone, because later the label may already hold a
// waiting text. An empty holder brings it back.
void TDataWaitDi::WaitingFor(const QString& holder)
{
    // The label says what the window waits for, and again what it does
    // once the other program is done.
    if (m_working.isEmpty())
        m_working = Label1->text();
    Label1->setText(holder.isEmpty() ? m_working : ClueDatabaseWaitText(holder));
}

// Does nothing before Started or after Finished. The button is disabled so that one run is aborted
// once.
void TDataWaitDi::Button1Click()
{
    if (m_abort) {
        m_aborted = true;
        Button1->setEnabled(false);
        m_abort();
    }
}

TfrmMerge::TfrmMerge(QWidget* owner, std::function<QStringList()> names, const QString& current)
    : QDialog(owner)
    , m_names(std::move(names))
    , m_current(current)
{
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(QStringLiteral("Fusionar bases de datos"));
    auto* l = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Base &de datos a fusionar:"), this);
    cbbSelectGDB = new QComboBox(this);
    cbbSelectGDB->setObjectName(QStringLiteral("cbbSelectGDB"));
    label->setBuddy(cbbSelectGDB);
    chkCase = new QCheckBox(QStringLiteral("Ignorar entradas que difieren solo por mayúsculas/minúsculas"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    chkCase->setChecked(true);
    chkOther = new QCheckBox(QStringLiteral("Ignorar entradas con la misma palabra y pista"), this);
    chkOther->setObjectName(QStringLiteral("chkOther"));
    btnMerge = new QPushButton(QStringLiteral("&Fusionar"), this);
    btnMerge->setObjectName(QStringLiteral("btnMerge"));
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    l->addWidget(label);
    l->addWidget(cbbSelectGDB);
    l->addWidget(chkCase);
    l->addWidget(chkOther);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnMerge);
    row->addWidget(btnCancel);
    l->addLayout(row);
    cbbSelectGDBDropDown();
    // No database is preselected: the user has to pick one, and that pick enables the button. The
    // activated signal comes from user choices, not from index changes made in code.
    cbbSelectGDB->setCurrentIndex(-1);
    btnMerge->setEnabled(false);
    connect(cbbSelectGDB, &QComboBox::activated, this, &TfrmMerge::cbbSelectGDBSelect);
    connect(btnMerge, &QPushButton::clicked, this, &TfrmMerge::btnMergeClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills the list and keeps the choice by its text. If that name is gone, findText gives -1 and
// nothing is chosen. Names are compared without case, so "Pistas" is left out when the current one
// is "PISTAS".
void TfrmMerge::cbbSelectGDBDropDown()
{
    const QString chosen = cbbSelectGDB->currentText();
    cbbSelectGDB->clear();
    for (const QString& n : m_names ? m_names() : QStringList())
        if (n.compare(m_current, Qt::CaseInsensitive) != 0)
            cbbSelectGDB->addItem(n);
    cbbSelectGDB->setCurrentIndex(cbbSelectGDB->findText(chosen));
}

void TfrmMerge::cbbSelectGDBSelect()
{
    btnMerge->setEnabled(cbbSelectGDB->currentIndex() >= 0);
}

void TfrmMerge::btnMergeClick()
{
    // Checked again here, because refilling the list can drop the choice without touching the
    // button.
    if (cbbSelectGDB->currentIndex() >= 0)
        accept();
}

void RunOffThread(const std::function<void()>& work, const std::function<void()>& pump)
{
    Event done;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // over to the calling thread. It is written before done is set and read after the
            // join, which needs no further lock.
            failure = std::current_exception();
        }
        done.Set();
    });
    // pump runs at least once, even for work that ends at once. It must not throw, as worker would
    // then be destroyed while still joinable.
    do {
        if (pump)
            pump();
    } while (!done.WaitFor(20));
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void RunDatabaseStep(QWidget* owner, TClueDatabase& db, const QString& text, bool stoppable,
                     const std::function<void()>& work)
{
    TDataWaitDi wait(owner);
    wait.Label1->setText(text);
    wait.Button1->setVisible(stoppable);
    std::mutex lock; // guards con and stop
    TSqliteDb* con = nullptr;
    bool stop = false;
    wait.Started([&] {
        std::lock_guard g(lock);
        stop = true;
        if (con)
            con->Interrupt();
    });
    try {
        RunOffThread(
            [&] {
                // Fetched inside the worker because the connection belongs to the thread that asks
                // for it.
                TSqliteDb& c = db.Con();
                {
                    std::lock_guard g(lock);
                    // Clears an interrupt left from earlier, then repeats a stop that came before
                    // con was known. Both happen under the lock, so a click either finds con set
                    // or leaves stop for this test.
                    c.ClearInterrupt();
                    con = &c;
                    if (stop)
                        c.Interrupt();
                }
                // Runs when work returns or throws. Resetting con under the lock keeps a late
                // click from interrupting whatever uses the connection next.
                struct Release {
                    std::mutex& lock;
                    TSqliteDb*& con;
                    ~Release()
                    {
                        std::lock_guard g(lock);
                        con->ClearInterrupt();
                        con = nullptr;
                    }
                } release{lock, con};
                work();
            },
            [&] { wait.Pump(); });
    } catch (const ESqliteError& e) {
        wait.Finished();
        // Both conditions are needed: an interrupt without a click on the button is passed on as
        // an ordinary error.
        if (e.Interrupted() && wait.Aborted())
            throw EAbort();
        throw;
    } catch (...) {
        wait.Finished();
        throw;
    }
    // A stop that came after the last statement changes nothing: the step
    // is done.
    wait.Finished();
}

bool RunDatabaseMerge(QWidget* owner, TClueDatabase& db, const QString& guestFile, bool ignoreCase, bool ignoreOther)
{
    TDataWaitDi wait(owner);
    try {
        db.MergeDatabase(guestFile, &wait, ignoreCase, ignoreOther);
        // This handler stands first so that the user's stop returns false with no message box.
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        MsgBoxWnd(owner, ExceptionText(e), QStringLiteral("Base de datos de pista"), MB_OK | MB_ICONERROR);
        return false;
    }
}

} // namespace qlx
