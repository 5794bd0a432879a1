#pragma once
// "Generador de patrones de grilla": the rules of the block-pattern
// generator, run, stopped and run again as often as the setter likes; each
// pattern goes into the grid behind the dialog. It saves its settings, shows
// the words of each length of the last pattern, selects the slots of a
// length and offers to add the grid to a grid library.

#include "newpuzzle/PatternGenerator.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QPushButton;
class QAction;

namespace qlx {

class TGrid;

class TGridGeneratorDi : public QDialog, public IPatternGeneratorHost {
    Q_OBJECT
public:
    // readSettings and saveSettings reach the saved value "Grid Generator".
    TGridGeneratorDi(QWidget* parent, std::function<QString()> readSettings,
                     std::function<void(const QString&)> saveSettings);
    ~TGridGeneratorDi() override;

    // One entry of the puzzle window's symmetry menu: its caption and its
    // symmetry.
    struct TSymItem {
        QString Caption;
        TSymmetry Sym;
    };
    // Ties the dialog to the grid: symmetry list, style, base patterns, rows
    // per word length. wantCryptic: the fill-blocks dialog asked for the
    // cryptic style.
    void SetGrid(TGrid& grid, bool wantCryptic, const std::vector<TSymItem>& symItems);

    // Runs the add-to-grid-library command of the puzzle window; none: the
    // command is not offered.
    std::function<void()> AddToLibrary;

    // The settings as the controls show them.
    TGridGeneratorSettings Settings() const;
    // "Generar".
    void Generate();
    // "Guardar config".
    void SaveConfig();
    // "Longitudes": shows or hides the rows per word length.
    void ToggleLengths();
    bool Expanded() const { return m_expanded; }
    TPatternGenerator* PatternGen() const { return m_gen.get(); }

    void GeneratorReport(bool success, const QString& message) override;

    QComboBox* Symm;
    QRadioButton *American, *Cryptic;
    QSpinBox *LargestBlock, *MinLen, *MinLenPercent, *MinBlocks, *MaxBlocks, *MaxEdge, *MaxFull, *MaxLength;
    QSpinBox *LargestLetter, *LargestArea;
    QCheckBox *Corners, *Min2x2;
    QGroupBox* FillBlockRadio;
    QRadioButton* FillBlocks[4];
    QToolButton* GenBut;
    QAction *SaveConfigAction, *AddLibAction;
    QPushButton *LengthsBut, *CloseBut;
    QStackedWidget* Cards;
    QScrollArea* LengthBox;
    // Per word length (index = length, from 3): the minimum count and the
    // bar of the last pattern's count.
    std::vector<QSpinBox*> Spins;
    std::vector<QLabel*> LenCounts;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestoreSettings();
    void StyleChanged();
    void SymmetryChanged();
    void LengthCountChanged(int len);
    void DrawLengthBars();
    void SelectLength(int len);
    void StopGenerator();
    TSymmetry SelectedSymmetry() const;

    TGrid* m_grid = nullptr;
    std::unique_ptr<TPatternGenerator> m_gen;
    std::function<QString()> m_read;
    std::function<void(const QString&)> m_save;
    bool m_expanded = false;
    bool m_filling = false;
    QWidget* m_lengthRows = nullptr;
    std::array<bool, 4> m_baseOnLetters{};
};

} // namespace qlx
