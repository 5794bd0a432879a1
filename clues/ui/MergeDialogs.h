#pragma once
// The windows of a database merge: "Fusionar bases de datos", where the
// database to merge and the match options are chosen, and the small wait
// window whose button stops the running insert.

#include "clues/ClueDatabase.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qlx {

class TDataWaitDi : public QDialog, public IMergeWait {
    Q_OBJECT
public:
    explicit TDataWaitDi(QWidget* owner);

    // IMergeWait: shows the window, keeps it alive, closes it.
    void Started(std::function<void()> abort) override;
    void Pump() override;
    void Finished() override;
    void WaitingFor(const QString& holder) override;

    // The button: stops the insert running on the merge's connection.
    void Button1Click();
    bool Aborted() const { return m_aborted; }

    QLabel* Label1;
    QProgressBar* Activity;
    QPushButton* Button1;

private:
    std::function<void()> m_abort;
    bool m_aborted = false;
    QString m_working; // the label's text before a wait
};

class TfrmMerge : public QDialog {
    Q_OBJECT
public:
    // names: the databases of the folder; current: the one merged into,
    // which is not offered.
    TfrmMerge(QWidget* owner, std::function<QStringList()> names, const QString& current);

    void cbbSelectGDBDropDown();
    void cbbSelectGDBSelect();
    void btnMergeClick();

    QComboBox* cbbSelectGDB;
    QCheckBox* chkCase;
    QCheckBox* chkOther;
    QPushButton* btnMerge;
    QPushButton* btnCancel;

private:
    std::function<QStringList()> m_names;
    QString m_current;
};

// Runs work on a thread of its own and calls pump on this one about every
// 20 ms until it ends, so the windows stay responsive; the work's exception
// is raised here afterwards.
void RunOffThread(const std::function<void()>& work, const std::function<void()>& pump);

// A long step on db (clean-up, new keys) behind the wait window showing
// text: work runs on a thread of its own, through that thread's connection
// to db. With stoppable the window's "Cancelar" interrupts the statement
// running there (the step must then roll back) and the stop raises EAbort;
// otherwise the button is hidden. The step's error is raised here.
void RunDatabaseStep(QWidget* owner, TClueDatabase& db, const QString& text, bool stoppable,
                     const std::function<void()>& work);

// Merges the chosen database of the folder into db behind the wait window.
// Errors are shown; the user's stop ends quietly. True when merged.
bool RunDatabaseMerge(QWidget* owner, TClueDatabase& db, const QString& guestFile, bool ignoreCase, bool ignoreOther);

} // namespace qlx
