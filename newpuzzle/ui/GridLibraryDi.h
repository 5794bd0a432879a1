#pragma once
// "Gestor de Biblioteca de Grillas": every library of the grid-library
// folder in a tree (library, size with its count, pattern), a preview of the
// selected pattern, and the commands that open, delete and rename patterns
// and libraries, rename patterns by a template, merge and subtract
// libraries, make and copy libraries and add patterns from puzzle files.
// Every change is saved to its file at once; the tree follows the folder
// when the window or the program is activated again.

#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/GridLibraryHost.h"

#include <QDialog>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qlx {

// "Renombrar patrones": a name template for every pattern of a library.
class TPatternRenameDi : public QDialog {
    Q_OBJECT
public:
    TPatternRenameDi(QWidget* parent, const QString& libName, const QStringList& templates, const QString& current);
    QComboBox* Template;
    QPushButton* RenameBut;
    QPushButton* PlaceholdersBut;
    QString Text() const;
};

// "Fusionar bibliotecas de grilla" and, with subtract, "Eliminar bibliotecas
// de grillas".
class TMergelibDi : public QDialog {
    Q_OBJECT
public:
    TMergelibDi(QWidget* parent, const QStringList& libs, bool subtract);
    QComboBox* Target;
    QListWidget* Sources;
    QCheckBox* Dups;
    QLineEdit* RenameEdit;
    QPushButton* OkBut;
    // Chooses the target: the sources list all other libraries, none chosen.
    void SetTarget(const QString& name);
    QStringList Chosen() const;

private:
    QStringList m_libs;
};

class TGridLibraryDi : public QDialog {
    Q_OBJECT
public:
    TGridLibraryDi(QWidget* parent, IGridLibraryHost& host);
    ~TGridLibraryDi() override;

    // Loads every library of the tree (the first showing queues it).
    void LoadAll();
    // Brings the tree in line with the folder: gone libraries leave, changed
    // ones are reloaded with the selection kept, new ones are added at the
    // end.
    void CheckUpdates();
    // Selects the library node of name (in any case); false when none.
    bool SelectLibrary(const QString& name);
    // The library of a node of any level; null for none.
    TGridLibrary* LibraryOf(const QTreeWidgetItem* item) const;

    // The commands.
    void OpenButClick();
    void DeleteSelected();
    void RenamePatternsClick();
    void AddPatternsClick(bool fromFolder);
    void MergeClick(bool subtract);
    void NewClick();
    void CopyClick();
    void OpenFolderClick();

    QTreeWidget* TreeView;
    QLabel* Preview;
    QLabel* InfoTop;
    QLabel* InfoBottom;
    QPushButton* OpenBut;
    QPushButton* DelBut;
    QPushButton* CloseBut;
    QPushButton* ActionBut;
    QMenu* ActionMenu;

    QTreeWidgetItem* LastSelected = nullptr;
    bool Deactivated = false;
    bool Collapsing = false;
    bool Initialized = false;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree(bool load);
    QTreeWidgetItem* AddLibraryNode(const QString& name, bool load);
    bool LoadNode(QTreeWidgetItem* node);
    // Reads the library again; the selection stays on the same path, or
    // goes to the pattern of that index when one is given.
    void ReloadLibrary(QTreeWidgetItem* node, int selectPattern = -1);
    // An error box of the manager; the manager stays in front afterwards.
    void ShowError(const QString& text);
    void UpdateSelection();
    void ClearPreview();
    void ItemEdited(QTreeWidgetItem* item);
    void DeletePattern(QTreeWidgetItem* item);
    void DeleteSize(QTreeWidgetItem* item);
    void DeleteLibrary(QTreeWidgetItem* item);
    bool SaveLibrary(TGridLibrary& lib);
    void UpdateMenu();
    QTreeWidgetItem* LibraryNode(const QTreeWidgetItem* item) const;
    bool IsProtected(const QTreeWidgetItem* libNode) const;

    IGridLibraryHost& m_host;
    std::map<const QTreeWidgetItem*, std::unique_ptr<TGridLibrary>> m_libs;
    bool m_building = false;
};

} // namespace qlx
