/*
 * Shows the dialogs that grid code asks for and hands their outcome back as plain return values or
 * through the caller's data. The dialogs built here are locals under m_parent, so whatever the
 * caller needs is taken out before the call returns. Long work runs on a pool thread while a modal
 * wait dialog keeps events flowing and offers a cancel.
 */
#include "grid/ui/GridDialogs.h"

#include "gridio/ui/PasteDi.h"

#include "clues/ui/ClueEdit.h"
#include "clues/ui/LinkWordsDi.h"
#include "grid/ui/PropertyBox.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <exception>
#include <future>

namespace qlx {

void TGridDialogs::RunWithWait(TGrid& /*grid*/, const QString& text,
                               const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    // Atomic because the dialog's thread sets it while the pool thread reads it; work stops early
    // only if it polls this flag.
    std::atomic<bool> cancel{false};
    QDialog wait(m_parent);
    wait.setObjectName(QStringLiteral("WaitDi"));
    wait.setWindowTitle(QStringLiteral("Sudoku"));
    wait.setModal(true);
    auto* label = new QLabel(text, &wait);
    label->setObjectName(QStringLiteral("WaitText"));
    auto* cancelBtn = new QPushButton(QStringLiteral("Cancelar"), &wait);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    auto* layout = new QVBoxLayout(&wait);
    layout->addWidget(label);
    layout->addLayout(buttons);
    QObject::connect(cancelBtn, &QPushButton::clicked, &wait, &QDialog::reject);
    // Esc rejects the dialog as Cancel does.
    QObject::connect(&wait, &QDialog::rejected, &wait, [&cancel] { cancel = true; });

    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The task borrows locals by reference, which holds because finished.get() below keeps this
    // function from returning before the promise is fulfilled.
    QThreadPool::globalInstance()->start([&work, &cancel, &done, &wait] {
        std::exception_ptr error;
        try {
            work(cancel);
        } catch (...) {
            error = std::current_exception();
        }
        // Posted while the dialog surely lives: delivered once the wait's
        // own loop runs, or dropped with the dialog after a cancel.
        QMetaObject::invokeMethod(&wait, &QDialog::accept, Qt::QueuedConnection);
        // Fulfilled after the post above: from here on the waiting function may return and destroy
        // the dialog. A stored exception is rethrown there by finished.get().
        if (error)
            done.set_exception(error);
        else
            done.set_value();
    });
    wait.exec();
    finished.get(); // after a cancel: until work has read the flag and ended
}

void TGridDialogs::ClueEditor(TGrid& grid)
{
    // The qualifier is needed: inside this member, the bare name would find the member itself.
    if (TEditDi* editor = qlx::ClueEditor())
        editor->EditGrid(grid);
}

bool TGridDialogs::LinkClues(TGrid& grid)
{
    TLinkWordsDi dialog(m_parent);
    dialog.SetWords(grid, nullptr);
    dialog.exec();
    // Reports changes made in the dialog, however it was closed.
    return dialog.HasChanged;
}

std::unique_ptr<TPropSquare> TGridDialogs::SquareProperties(TGrid& grid, const TSquare& cursorSq,
                                                            const TPropMixed& mixed, bool multiLetter)
{
    TPropertyBox box(m_parent);
    box.SetSq(cursorSq, grid);
    if (multiLetter)
        box.SelectAllLetters();
    box.SetMixed(mixed);
    box.SetUnchanged();
    if (box.exec() != QDialog::Accepted)
        return nullptr;
    return box.TakeViewSq();
}

IGridDialogs::TPasteImageResult TGridDialogs::PasteImageDialog(TGrid& /*grid*/, TPasteImageData& data)
{
    TPasteDi dialog(m_parent);
    dialog.SetData(data);
    const int result = dialog.exec();
    // Asked before the exit code, so a chosen deletion wins over both OK and Cancel. The caller's
    // data is overwritten only on OK.
    if (dialog.DeleteChosen())
        return TPasteImageResult::Delete;
    if (result != QDialog::Accepted)
        return TPasteImageResult::Cancel;
    data = dialog.Data();
    return TPasteImageResult::OK;
}

} // namespace qlx
