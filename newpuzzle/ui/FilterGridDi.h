#pragma once
// "Filtrar grillas": one row per word length that the patterns of the
// wizard's library hold (a check box and a minimum count) and "No hay
// palabras más largas". Every change hands the filter to OnFilter; closing
// the window calls OnClosed, which restores the full list.

#include "newpuzzle/PatternFilter.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QScrollArea;
class QWidget;

namespace qlx {

class TIntNumberBox;

class TFilterGridDi : public QDialog {
    Q_OBJECT
public:
    explicit TFilterGridDi(QWidget* parent);

    // The grid's longest possible word (set before SetFilters).
    int MaxDim = 0;
    // One row for each length L from 2 with maxima[L] > 0, its count from 0
    // to maxima[L].
    void SetFilters(const std::vector<int>& maxima);
    TPatternFilter GetFilter() const;

    QScrollArea* Scroller;
    QCheckBox* NoLonger;
    // Index L: the row of length L; null where there is none.
    std::vector<QCheckBox*> Checks;
    std::vector<TIntNumberBox*> Spins;

    std::function<void(const TPatternFilter&)> OnFilter;
    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Changed();
    QWidget* m_rows;
};

} // namespace qlx
