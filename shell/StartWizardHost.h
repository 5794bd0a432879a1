/*
 * Declares the adapter that lets the wizard work on the main window through the IStartWizardHost
 * interface. It holds one pointer and no state of its own, so what its methods read or change
 * lives in the main window or its puzzle windows. TMain is only forward declared, which keeps its
 * header out of the files that include this one.
 */
#pragma once
// The main window as the new-puzzle wizard sees it.

#include "newpuzzle/ui/StartWizardHost.h"

namespace qlx {

class TMain;

class TMainWizardHost : public IStartWizardHost {
public:
    explicit TMainWizardHost(TMain* main)
        : m_main(main)
    {
    }

    QObject* Context() override;
    void RepaintWorkspace() override;
    void OpenFile() override;
    QStringList RecentFiles() const override;
    void ReopenFile(int index) override;
    void SetShowNewAtStart(bool on) override;
    void SetShownHints(uint32_t mask) override;
    QString ExeDir() const override;
    TTemplateList& Templates() override;
    QString DefaultTemplate() const override;
    QString GridLibraryFile(const QString& name) const override;
    QStringList GridLibraries() const override;
    QString DefSudokuCharacters(int side) const override;
    QWidget* NewForm(int temIndex, QPoint size, bool visible) override;
    TGrid* FormGrid(QWidget* form) const override;
    bool IsTemporaryForm(QWidget* form) const override;
    void ActivateForm(QWidget* form) override;
    void DiscardForm(QWidget* form) override;
    void FillForm(QWidget* form, bool throughDialog) override;
    void BlockPatternCommand(QWidget* form, bool generator) override;
    bool NoOrphaning() const override;
    void SetNoOrphaning(bool on) override;

private:
    // Not owned and used without a null test: the main window must outlive this object.
    TMain* m_main;
};

} // namespace qlx
