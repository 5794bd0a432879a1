#pragma once
// The dialogs that move patterns between a puzzle's grid and the grid
// libraries outside the wizard: storing the grid's pattern in a library
// ("Agregar patrón de grilla a biblioteca"), trying library patterns in the
// grid ("Usar patrón de grilla de la biblioteca"), and the prompt that makes
// a new library.

#include "newpuzzle/GridLibrary.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace qlx {

class TGrid;

// Where the libraries are: the path of a library name and the names of all.
struct TGridLibraryPlaces {
    std::function<QString(const QString&)> File;
    std::function<QStringList()> Names;
};

// The button "Marcadores De Posición...", which opens the help topic of its
// dialog (its help context) on the placeholders of name templates.
QPushButton* NewPlaceholdersButton(QWidget* dialog);

// Asks for a library name; none when cancelled, empty, not a plain file
// name or taken (the user was told). The library is new and not saved.
std::unique_ptr<TGridLibrary> NewLibraryPrompt(QWidget* parent, const TGridLibraryPlaces& places);

class TAddGridDi : public QDialog {
    Q_OBJECT
public:
    TAddGridDi(QWidget* parent, TGridLibraryPlaces places);

    QListWidget* GridLibList;
    QLineEdit* PatName;
    QCheckBox* AllowDups;
    QPushButton* NewBut;
    QPushButton* AddBut;
    // "Marcadores De Posición...": the help topic on the name placeholders;
    // hidden but for the bulk add.
    QPushButton* PlaceholdersBut;
    // The grid whose pattern is stored; none when many files are.
    const TGrid* OneGrid = nullptr;

    // The chosen library's template (expanded on OneGrid) goes in PatName.
    void GridLibListClick();
    // The chosen library's name; empty when none.
    QString LibName() const;
    // The help topic of the dialog and its placeholder button.
    void SetHelpContext(int context);

private:
    void UpdateAdd();
    void NewClick();
    TGridLibraryPlaces m_places;
};

class TUseLibGridDi : public QDialog {
    Q_OBJECT
public:
    TUseLibGridDi(QWidget* parent, TGridLibraryPlaces places);
    ~TUseLibGridDi() override;

    QListWidget* GridLibList;
    QListWidget* PatNames;
    QPushButton* OkBut;
    // The chosen library, with the patterns of the grid's size.
    std::unique_ptr<TGridLibrary> GridLibrary;
    TGrid* TheGrid = nullptr;

    void PatStyleClick();
    void PatNamesClick();
    void RenameClick();
    void DeleteClick();
    // Delete in the library list: the library file goes to the trash.
    void DeleteLibrary();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPatNames(const QString& select);
    TGridLibraryPlaces m_places;
    QMenu* m_popup;
};

} // namespace qlx
