/*
 * Carries out the wizard's requests on the main window, mostly by passing them straight to TMain,
 * its settings in S or its MDI area. Puzzle windows cross this boundary as plain QWidget pointers,
 * and Form turns them back into TCWWin before they are used. A window made by NewForm can then be
 * filled or given a block pattern, and later activated or discarded through the same pointer.
 */
#include "shell/StartWizardHost.h"

#include "grid/Grid.h"
#include "grid/History.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QMdiArea>

#include <exception>

namespace qlx {

namespace {

// Gives null for a null pointer and for a widget of another class, so callers test the result
// before using it.
TCWWin* Form(QWidget* form)
{
    return qobject_cast<TCWWin*>(form);
}

} // namespace

QObject* TMainWizardHost::Context()
{
    return m_main;
}

void TMainWizardHost::RepaintWorkspace()
{
    if (m_main->MdiArea())
        m_main->MdiArea()->update();
}

void TMainWizardHost::OpenFile()
{
    m_main->Open1Click();
}

QStringList TMainWizardHost::RecentFiles() const
{
    // The texts keep the order of S.RecentFiles, one for each file, so a position here is also a
    // position there.
    QStringList shown;
    for (const QString& file : m_main->S.RecentFiles)
        shown << ShortenPathForDisplay(file);
    return shown;
}

void TMainWizardHost::ReopenFile(int index)
{
    m_main->ReopenFile(index);
}

void TMainWizardHost::SetShowNewAtStart(bool on)
{
    m_main->S.ShowNewAtStart = on;
    try {
        m_main->SaveReg(QStringLiteral("New at start up"), on);
    } catch (const std::exception&) {
        // Kept for this run; written with the other settings at the end.
    }
}

void TMainWizardHost::SetShownHints(uint32_t mask)
{
    m_main->S.ShownHints = mask;
}

QString TMainWizardHost::ExeDir() const
{
    return m_main->ExeDir;
}

TTemplateList& TMainWizardHost::Templates()
{
    return m_main->TemplateList;
}

QString TMainWizardHost::DefaultTemplate() const
{
    return m_main->S.DefTemplate;
}

QString TMainWizardHost::GridLibraryFile(const QString& name) const
{
    return m_main->GridLibraryFile(name);
}

QStringList TMainWizardHost::GridLibraries() const
{
    return m_main->GetGridLibs();
}

QString TMainWizardHost::DefSudokuCharacters(int side) const
{
    return TMain::DefSudokuCharacters(side);
}

QWidget* TMainWizardHost::NewForm(int temIndex, QPoint size, bool visible)
{
    // Set only around the GetNewForm call and cleared on both ways out: left on after an
    // exception, it would still stand for windows made later.
    m_main->MakeHiddenMDI = !visible;
    TCWWin* form = nullptr;
    try {
        form = m_main->GetNewForm(temIndex, size, QString());
    } catch (...) {
        m_main->MakeHiddenMDI = false;
        throw;
    }
    m_main->MakeHiddenMDI = false;
    if (form && visible) {
        form->SetWindowSizes();
        m_main->MdiArea()->setActiveSubWindow(form);
    }
    return form;
}

TGrid* TMainWizardHost::FormGrid(QWidget* form) const
{
    TCWWin* w = Form(form);
    return w ? w->TheGrid : nullptr;
}

bool TMainWizardHost::IsTemporaryForm(QWidget* form) const
{
    TCWWin* w = Form(form);
    return w && w->IsTemporaryForm;
}

void TMainWizardHost::ActivateForm(QWidget* form)
{
    if (TCWWin* w = Form(form))
        m_main->MdiArea()->setActiveSubWindow(w);
}

void TMainWizardHost::DiscardForm(QWidget* form)
{
    TCWWin* w = Form(form);
    if (!w)
        return;
    // Read before the delete below. A temporary window leaves OpenNum alone, and the test against
    // zero keeps the number from going negative.
    if (!w->IsTemporaryForm && m_main->OpenNum > 0)
        --m_main->OpenNum;
    // Destroyed at once without a close event, so the caller's pointer must not be used
    // afterwards.
    delete w;
}

void TMainWizardHost::FillForm(QWidget* form, bool throughDialog)
{
    TCWWin* w = Form(form);
    if (!w)
        return;
    if (throughDialog)
        w->AutoFillMenuClick();
    else
        w->DoFillGrid();
}

void TMainWizardHost::BlockPatternCommand(QWidget* form, bool generator)
{
    TCWWin* w = Form(form);
    if (!w)
        return;
    if (generator)
        w->GenPatternMenClick();
    else
        w->FillBlocksMenClick();
    // Still the making of the new puzzle: its history starts after it.
    if (w->TheGrid)
        w->TheGrid->HistList()->Clear();
}

bool TMainWizardHost::NoOrphaning() const
{
    return m_main->S.NoOrphaning;
}

void TMainWizardHost::SetNoOrphaning(bool on)
{
    m_main->S.NoOrphaning = on;
}

} // namespace qlx
