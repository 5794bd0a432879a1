#pragma once
// The words-used window of free-form fills ("Palabras"): the words of the
// fill shown and the candidates left out. One window serves every puzzle
// window; the main window owns it.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qlx {

class TWordsUsedDi : public QDialog {
    Q_OBJECT
public:
    // The one window, made on first use; null when there is none.
    static TWordsUsedDi* Instance();
    static TWordsUsedDi* GetInstance(QWidget* owner);
    static void FreeInstance();

    // The lists; the second tab shows only when unused is given.
    void SetWords(const QStringList& used, const QStringList* unused);
    // Placed beside the owner the first time it shows, then shown.
    void ShowAligned();
    // "Copiar al portapapeles": the active tab's list as lines of text.
    void Copytoclipboard1Click();

    QTabWidget* Tabs = nullptr;
    QListWidget* UsedList = nullptr;
    QListWidget* UnusedList = nullptr;
    QPushButton* Button1 = nullptr;

private:
    explicit TWordsUsedDi(QWidget* owner);
};

} // namespace qlx
