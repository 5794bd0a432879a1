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

    // The button: stops the insert running on the merge's connection.
    void Button1Click();
    bool Aborted() const { return m_aborted; }

    QLabel* Label1;
    QProgressBar* Activity;
    QPushButton* Button1;

private:
    std::function<void()> m_abort;
    bool m_aborted = false;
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

// Merges the chosen database of the folder into db behind the wait window.
// Errors are shown; the user's stop ends quietly. True when merged.
bool RunDatabaseMerge(QWidget* owner, TClueDatabase& db, const QString& guestFile, bool ignoreCase, bool ignoreOther);

} // namespace qlx
