/*
 * Builds the modal choices for a random sudoku: one radio group for symmetry, one for difficulty,
 * and three buttons that each end the dialog with their own result code. The radio buttons carry
 * their position as group id, so the index getters simply return the checked id. A caller that
 * wants fewer difficulties trims them with KeepDifficulties, and the ids left still count from 0
 * without gaps.
 */
#include "newpuzzle/ui/SudokuFillForm.h"
#include "base/ui/HelpTopics.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// The box's object name must be set before this call, since each button's name is built from it:
// "Difficulty" gives Difficulty0 to Difficulty3. The owner dialog becomes the group's parent and
// deletes it.
QButtonGroup* SudokuRadioGroup(QDialog* owner, QGroupBox* box, const QStringList& items, int checked)
{
    auto* group = new QButtonGroup(owner);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(box->objectName() + QString::number(i));
        b->setChecked(i == checked);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

} // namespace

TSudokuFillForm::TSudokuFillForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SudokuFillForm"));
    SetHelpContext(this, 6000);
    setWindowTitle(QStringLiteral("Rellenado Sudoku"));
    auto* symmetry = new QGroupBox(this);
    symmetry->setObjectName(QStringLiteral("Symmetry"));
    m_symmetry = SudokuRadioGroup(this, symmetry, {QStringLiteral("&No simétrico"), QStringLiteral("&Simétrico")}, 0);
    auto* difficulty = new QGroupBox(this);
    difficulty->setObjectName(QStringLiteral("Difficulty"));
    m_difficulty = SudokuRadioGroup(this, difficulty,
                                    {QStringLiteral("&Muy fácil"), QStringLiteral("&Fácil"), QStringLiteral("M&ediano"),
                                     QStringLiteral("&Difícil")},
                                    1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOK); });
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Without this, the button would become the default while it has the focus, and Enter would
    // press it instead of OK.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    auto* fillOnly = new QPushButton(QStringLiteral("Sólo &relleno aleatorio"), this);
    fillOnly->setObjectName(QStringLiteral("FillOnlyBtn"));
    fillOnly->setAutoDefault(false);
    connect(fillOnly, &QPushButton::clicked, this, [this] { done(ResultFillOnly); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(symmetry);
    groups->addWidget(difficulty);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fillOnly);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(groups);
    v->addLayout(buttons);
}

int TSudokuFillForm::SymmetryIndex() const
{
    // checkedId() is -1 when no button is checked; that case reads as index 0.
    return std::max(0, m_symmetry->checkedId());
}

int TSudokuFillForm::DifficultyIndex() const
{
    return std::max(0, m_difficulty->checkedId());
}

void TSudokuFillForm::KeepDifficulties(int count)
{
    // Read before the loop, because deleting the checked button loses the selection.
    const int selected = DifficultyIndex();
    // buttons() returns a list of its own, so removing from the group inside the loop does not
    // disturb the iteration.
    for (QAbstractButton* b : m_difficulty->buttons()) {
        if (m_difficulty->id(b) >= count) {
            m_difficulty->removeButton(b);
            delete b;
        }
    }
    // With count 2 and "Difícil" (3) selected, ids 2 and 3 go and id 1 becomes checked. A count of
    // 0 leaves no button to check.
    if (selected >= count && count > 0)
        m_difficulty->button(count - 1)->setChecked(true);
}

} // namespace qlx
