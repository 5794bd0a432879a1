#include "shell/GridDialogs.h"

#include "gridio/ui/PasteDi.h"

#include "clues/ui/ClueEdit.h"
#include "clues/ui/LinkWordsDi.h"
#include "fill/ui/ListUsageDi.h"
#include "grid/ui/PropertyBox.h"
#include "shell/InfoDi.h"
#include "base/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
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
    if (TEditDi* editor = qlx::ClueEditor())
        editor->EditGrid(grid);
}

bool TGridDialogs::LinkClues(TGrid& grid)
{
    TLinkWordsDi dialog(m_parent);
    dialog.SetWords(grid, nullptr);
    dialog.exec();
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
    if (dialog.DeleteChosen())
        return TPasteImageResult::Delete;
    if (result != QDialog::Accepted)
        return TPasteImageResult::Cancel;
    data = dialog.Data();
    return TPasteImageResult::OK;
}

std::optional<IGridDialogs::TListUsageData> TGridDialogs::ListUsage(TGrid&, const TListUsageData& data, int page)
{
    TListUsageDi d(m_parent);
    const TListUsageSettings& s = data.Settings;
    d.AllPuzzleLists->setChecked(s.GlobalListUsage);
    d.EachPuzzleLists->setChecked(!s.GlobalListUsage);
    if (data.UseAll) {
        // Every list, the ones after the 25th back among the available,
        // moved from the last one backwards.
        d.DstList->addItems(s.AllLists);
        while (d.DstList->count() > TListUsageDi::MaxLists)
            d.SrcList->addItem(d.DstList->takeItem(d.DstList->count() - 1));
    } else {
        d.SrcList->addItems(s.AllLists);
        for (const QString& name : data.Searched) {
            const auto found = d.SrcList->findItems(name, Qt::MatchFixedString);
            if (found.isEmpty())
                continue;
            d.DstList->addItem(d.SrcList->takeItem(d.SrcList->row(found.first())));
        }
    }
    d.AnagList->addItems(s.AllLists);
    d.AnagList->setCurrentIndex(std::max(0, d.AnagList->findText(s.AnagramList, Qt::MatchFixedString)));
    d.SpellList->addItems(s.AllLists);
    d.SpellList->setCurrentIndex(std::max(0, d.SpellList->findText(s.SpellList, Qt::MatchFixedString)));
    d.MinSpellScore->setValue(s.SpellRec.MinSpellScore);
    d.MinSpellLen->setValue(s.SpellRec.MinSpellLen);
    d.IgnoreUpper->setChecked(s.SpellRec.IgnoreUpper);
    d.IgnoreCap->setChecked(s.SpellRec.IgnoreCap);
    d.DefList->addItems(d.Searched());
    d.DefList->setCurrentIndex(std::max(0, d.DefList->findText(data.DefaultList, Qt::MatchFixedString)));
    d.MinFindScore->setValue(s.ListUsages.MinFindWordScore);
    d.MinAnagScore->setValue(s.ListUsages.MinAnagramScore);
    d.MaxAnags->setValue(s.ListUsages.MaxWordsInAnag);
    d.MaxNum->setValue(s.ListUsages.MaxFoundWords);
    {
        const QSignalBlocker b(d.UseAll);
        d.UseAll->setChecked(data.UseAll);
    }
    d.CheckIntersects->setChecked(s.CheckIntersections);
    d.ShowScores->setChecked(s.AutoFindShowScores);
    d.GridInsightAutofill->setChecked(s.GridInsightAutoFill);
    d.GridInsightCustom->setChecked(!s.GridInsightAutoFill);
    d.GridInsightList->addItems(s.AllLists);
    if (s.GridInsightAutoFill) {
        d.GridInsightCustomClick();
        d.GridInsightList->setCurrentIndex(
            std::max(0, d.GridInsightList->findText(data.DefaultList, Qt::MatchFixedString)));
    } else {
        d.GridInsightList->setCurrentIndex(
            std::max(0, d.GridInsightList->findText(s.GridInsightList, Qt::MatchFixedString)));
        d.GridInsightScore->setValue(s.GridInsightMinScore);
        d.GridInsightSubstringLen->setValue(s.GridInsightSubStringLength);
    }
    d.SetButtons();
    d.PageControl1->setCurrentIndex(std::clamp(page, 0, d.PageControl1->count() - 1));
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;

    TListUsageData out = data;
    TListUsageSettings& o = out.Settings;
    o.GlobalListUsage = d.AllPuzzleLists->isChecked();
    out.UseAll = d.UseAll->isChecked();
    out.Searched = d.Searched();
    out.DefaultList = d.DefList->currentText();
    out.SaveDefault = d.SaveDefault->isChecked();
    o.AnagramList = d.AnagList->currentText();
    o.SpellList = d.SpellList->currentText();
    o.CheckIntersections = d.CheckIntersects->isChecked();
    o.AutoFindShowScores = d.ShowScores->isChecked();
    o.ListUsages.MinFindWordScore = d.MinFindScore->value();
    o.ListUsages.MinAnagramScore = d.MinAnagScore->value();
    o.ListUsages.MaxWordsInAnag = d.MaxAnags->value();
    o.ListUsages.MaxFoundWords = d.MaxNum->value();
    o.SpellRec.MinSpellScore = d.MinSpellScore->value();
    o.SpellRec.MinSpellLen = d.MinSpellLen->value();
    o.SpellRec.IgnoreUpper = d.IgnoreUpper->isChecked();
    o.SpellRec.IgnoreCap = d.IgnoreCap->isChecked();
    o.GridInsightAutoFill = d.GridInsightAutofill->isChecked();
    if (!o.GridInsightAutoFill) {
        o.GridInsightList = d.GridInsightList->currentText();
        o.GridInsightMinScore = d.GridInsightScore->value();
        o.GridInsightSubStringLength = d.GridInsightSubstringLen->value();
    }
    return out;
}

bool TGridDialogs::PuzzleInformation(TGrid&, TPuzzleInfo& info, QObject* owner)
{
    auto* ownerWidget = qobject_cast<QWidget*>(owner);
    TInfoDi d(ownerWidget ? ownerWidget : m_parent.data());
    info.ShowCopyrightBox = !ownerWidget || ownerWidget == m_parent;
    d.SetInfo(info);
    if (ExecModal(d) != QDialog::Accepted)
        return false;
    d.GetInfo(info);
    return true;
}

} // namespace qlx
