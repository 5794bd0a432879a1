#pragma once
// The grid-insight window "Análisis de la grilla": the switch of the
// background checker and its checks. A change is stored at once and restarts
// (or ends) the checker of the grid the window points at.

#include "grid/GridServices.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace qlx {

class TGrid;

class TGridInsightDi : public QDialog {
    Q_OBJECT
public:
    // options: the stored choices the window starts from; store: keeps a
    // changed set of choices (the program's settings).
    TGridInsightDi(QWidget* parent, const TGridInsightOptions& options,
                   std::function<void(const TGridInsightOptions&)> store);

    QToolButton* OptBut = nullptr;
    QCheckBox* OnSwitch = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* DuplicateWords = nullptr;
    QCheckBox* Forced = nullptr;
    QCheckBox* DuplicateSubStrings = nullptr;
    QCheckBox* NoFit = nullptr;
    QCheckBox* NoIntersects = nullptr;
    QCheckBox* FullFill = nullptr;
    QCheckBox* NoIntersect = nullptr;
    QCheckBox* WordsInList = nullptr;
    QLabel* TimeoutLab = nullptr;
    QSpinBox* Timeout = nullptr;

    // The grid of the active puzzle; cleared when that grid goes.
    QPointer<TGrid> TheGrid;
    const TGridInsightOptions& Options() const { return m_opts; }

    // Points the window at a grid; the caption tells when the grid's fill
    // settings name no usable list (hasLists false).
    void SetGrid(TGrid* grid, bool hasLists);
    void CheckClick();
    void TimeoutChangeValue();
    void OptButClick();
    // The single window of the program (none until made).
    static TGridInsightDi* Instance();
    static void SetInstance(TGridInsightDi* d);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ShowOptions();
    TGridInsightOptions m_opts;
    std::function<void(const TGridInsightOptions&)> m_store;
};

} // namespace qlx
