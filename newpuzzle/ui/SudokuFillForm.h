#pragma once
// "Rellenado Sudoku": how a random sudoku places its givens and how hard it
// is. The dialog ends with 1 (OK), 2 (Cancelar) or 6 (only a random fill,
// no givens).

#include <QDialog>

class QButtonGroup;
class QRadioButton;

namespace qlx {

class TSudokuFillForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;
    static constexpr int ResultFillOnly = 6;

    explicit TSudokuFillForm(QWidget* parent = nullptr);

    // 0: not symmetric, 1: symmetric.
    int SymmetryIndex() const;
    // 0 very easy .. 3 hard, among the choices still offered.
    int DifficultyIndex() const;
    // Offers only the first count difficulties (2 to 4); a removed choice
    // that was selected gives way to the last one left.
    void KeepDifficulties(int count);

private:
    QButtonGroup* m_symmetry;
    QButtonGroup* m_difficulty;
};

} // namespace qlx
