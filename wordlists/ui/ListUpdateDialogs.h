#pragma once
// The windows of word-list changes: the progress window of one list change,
// the wait window of a pool update, the add-words, remove-words and score
// dialogs, and the two operations that add and remove words anywhere in the
// program.

#include "wordlists/ListUpdate.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"

#include "base/WordStringLists.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QFrame;

namespace qlx {

class TActivityIndicator;

// Installs the progress window of list changes (once, at start).
void InstallListWindows();

// The progress of one list change.
class TAddWaitDi : public QDialog, public IListWait {
    Q_OBJECT
public:
    TAddWaitDi(QWidget* owner, TWordList& list);

    QFrame* Bevel1;
    QLabel* Label1;
    QLabel* AddingFrom;
    QLabel* Label2;
    QLabel* WordLens;
    QLabel* Label4;
    QLabel* AddedNumber;
    QLabel* Label3;
    QLabel* NumDup;
    QLabel* Label5;
    QLabel* RemovedNumber;
    QLabel* WaitingFor; // another program writing the list: who
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    TWordList* WordLIst;
    bool CloseOnFinish = true;

    void SetList(const QString& name) override;
    void ChangeLabel(const QString& text) override;
    void SetLength(const QString& text) override;
    void SetCount(Field field, int n) override;
    void Grey(Field field) override;
    void Finish(bool closeOnFinish) override;
    void Pump() override;
    void ShowWaitingFor(const QString& holder) override;

    void DoCancel();
};

// The wait window of an update running on the thread pool.
class TWaitUpdatingDi : public QDialog {
    Q_OBJECT
public:
    explicit TWaitUpdatingDi(QWidget* owner);

    TActivityIndicator* ActivityIndicator1;
    QLabel* Label1;
    QPushButton* Cancel;
    bool Cancelled = false;
    TWordListList WordLists;

    void CancelClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Runs proc on the thread pool behind the wait window (caption and owner
// from callerForm; labelText replaces the default label when not empty).
void RunListUpdate(const std::function<void(const std::atomic<bool>& cancelled)>& proc, QWidget* callerForm,
                   const TWordListList& lists, const QString& labelText = QString());

// One score for many words.
class TWdScoreDi : public QDialog {
    Q_OBJECT
public:
    explicit TWdScoreDi(QWidget* owner);
    QSpinBox* Score;
    QLabel* HeadingLab;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// The lists a dialog offers: names and lists, in the main window's order.
struct TListChoice {
    QString Name;
    TWordList* List = nullptr;
};

class TEditAddDi : public QDialog {
    Q_OBJECT
public:
    TEditAddDi(QWidget* owner, const std::vector<TListChoice>& lists);
    ~TEditAddDi() override;

    QLineEdit* AddText;
    QSpinBox* AddVal;
    QListWidget* TheWords;
    QListWidget* AddLists;
    QCheckBox* TrimPunct;
    QPushButton* OKBtn;
    QPushButton* Button1;
    QPushButton* PasteBut;
    QPushButton* ChangeScBut;
    QPushButton* SpeedButton1;
    TScoredWordStringList ToAdd;
    TWordListList AddListSet;

    // Enter in the word or score box: the typed word becomes an entry.
    void AddEntered();
    void TheWordsDblClick();
    void PasteBatch(const QString& text);
    void PasteButClick();
    void ChangeScButClick();
    void SelectAllClick();
    void UpdateButtons();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

class TRemoveWordsDi : public QDialog {
    Q_OBJECT
public:
    TRemoveWordsDi(QWidget* owner, const std::vector<TListChoice>& lists);
    ~TRemoveWordsDi() override;

    QPlainTextEdit* RemWords;
    QListWidget* Lists;
    QCheckBox* AllEquivalent;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* SpeedButton1;
    TWordListList RemLists;
    TScoredWordStringList ToRemove;
    int ThisIndex = -1;

    void UpdateButtons();
    void SelectAllClick();
    void OKBtnClick();
};

// The open word lists the dialogs offer (the main window installs them).
using TOpenListsProvider = std::function<std::vector<TListChoice>()>;
void SetOpenListsProvider(TOpenListsProvider provider);
// The open word lists as the provider gives them (none without one).
std::vector<TListChoice> OpenWordLists();

// Adds words to lists the user chooses; True when confirmed and run.
bool DoAddWords(QWidget* owner, const QString& text, const QStringList& words, const QString& listName);
// Removes words from lists the user chooses; True when confirmed with at
// least one word and run.
bool DoRemoveWords(QWidget* owner, const QString& listName, const QString& text, const QStringList& words);

} // namespace qlx
