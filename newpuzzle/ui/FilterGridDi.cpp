/*
 * Shows a tool window whose rows are rebuilt for each set of pattern lengths, and turns their
 * state into a filter. A click on a check box or a change of a count goes through Changed, which
 * builds a fresh filter with GetFilter and passes it to OnFilter if one is set. MaxDim must be set
 * before SetFilters, since it sizes the two index vectors and is handed on with the filter.
 */
#include "newpuzzle/ui/FilterGridDi.h"

#include "base/ui/Controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qlx {

TFilterGridDi::TFilterGridDi(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FilterGridDi"));
    setWindowTitle(QStringLiteral("Filtrar grillas"));
    setFixedWidth(220);
    auto* v = new QVBoxLayout(this);
    auto* heads = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Duración"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Conteo mínimo"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    heads->addWidget(label1, 1);
    heads->addWidget(label2, 1);
    v->addLayout(heads);
    Scroller = new QScrollArea(this);
    Scroller->setObjectName(QStringLiteral("Scroller"));
    Scroller->setWidgetResizable(true);
    Scroller->setMinimumHeight(200);
    m_rows = new QWidget;
    new QGridLayout(m_rows);
    Scroller->setWidget(m_rows);
    v->addWidget(Scroller, 1);
    NoLonger = new QCheckBox(QStringLiteral("No hay palabras más largas"), this);
    NoLonger->setObjectName(QStringLiteral("NoLonger"));
    connect(NoLonger, &QCheckBox::clicked, this, [this] { Changed(); });
    v->addWidget(NoLonger);
}

void TFilterGridDi::SetFilters(const std::vector<int>& maxima)
{
    auto* grid = static_cast<QGridLayout*>(m_rows->layout());
    m_rows->setUpdatesEnabled(false);
    // takeAt gives up the layout item but not its widget, so both are deleted here.
    while (QLayoutItem* it = grid->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // The index is the word length itself: MaxDim 15 gives 16 entries, 0 to 15.
    Checks.assign(size_t(std::max(MaxDim, 0) + 1), nullptr);
    Spins.assign(Checks.size(), nullptr);
    int row = 0;
    // With MaxDim 4 and maxima {0, 0, 5, 0, 7}, lengths 2 and 4 get grid rows 0 and 1, and entry 3
    // stays null.
    for (size_t L = 2; L < maxima.size() && L < Checks.size(); ++L) {
        if (maxima[L] <= 0)
            continue;
        auto* check = new QCheckBox(QString::number(L), m_rows);
        check->setObjectName(QStringLiteral("Check%1").arg(L));
        auto* spin = new TIntNumberBox(m_rows);
        spin->setObjectName(QStringLiteral("Spin%1").arg(L));
        spin->setRange(0, maxima[L]);
        grid->addWidget(check, row, 0);
        grid->addWidget(spin, row, 1);
        Checks[L] = check;
        Spins[L] = spin;
        connect(check, &QCheckBox::clicked, this, [this] { Changed(); });
        // Changing a count also ticks its row. setChecked does not emit clicked, so the filter is
        // reported once, by the call below.
        connect(spin, &TIntNumberBox::Changed, this, [this, check] {
            check->setChecked(true);
            Changed();
        });
        ++row;
    }
    grid->setRowStretch(row, 1);
    m_rows->setUpdatesEnabled(true);
    if (isVisible())
        m_rows->update();
}

TPatternFilter TFilterGridDi::GetFilter() const
{
    std::vector<TFilterRow> ticked;
    // Ticked rows are collected in rising length, and a ticked row with count 0 is passed on too.
    for (size_t L = 0; L < Checks.size(); ++L)
        if (Checks[L] && Checks[L]->isChecked())
            ticked.push_back({int(L), Spins[L]->Value()});
    return MakePatternFilter(MaxDim, ticked, NoLonger->isChecked());
}

void TFilterGridDi::Changed()
{
    if (OnFilter)
        OnFilter(GetFilter());
}

void TFilterGridDi::closeEvent(QCloseEvent* event)
{
    // The dialog's own close handling runs before the owner is told.
    QDialog::closeEvent(event);
    if (OnClosed)
        OnClosed();
}

} // namespace qlx
