#pragma once
// The word-list usage dialog "Uso de lista de palabras": which lists the
// word suggestions search (at most 25), the word-find defaults, the lists
// and minimum score of the background checker, the anagram and spelling
// lists. The grid fills it and stores what it holds on OK; this class keeps
// the dialog's own rules: moving lists between the two boxes, the limit,
// and which controls are enabled.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qlx {

class TListUsageDi : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxLists = 25;

    explicit TListUsageDi(QWidget* parent);

    QTabWidget* PageControl1 = nullptr;
    // "AutoBúsqueda"
    QListWidget* SrcList = nullptr;
    QListWidget* DstList = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QCheckBox* UseAll = nullptr;
    QRadioButton* EachPuzzleLists = nullptr;
    QRadioButton* AllPuzzleLists = nullptr;
    // "Encontrar Palabra"
    QComboBox* DefList = nullptr;
    QSpinBox* MaxNum = nullptr;
    QSpinBox* MinFindScore = nullptr;
    QCheckBox* CheckIntersects = nullptr;
    QCheckBox* ShowScores = nullptr;
    // "Análisis de la grilla"
    QRadioButton* GridInsightAutofill = nullptr;
    QRadioButton* GridInsightCustom = nullptr;
    QComboBox* GridInsightList = nullptr;
    QLabel* GridInsightLab1 = nullptr;
    QSpinBox* GridInsightScore = nullptr;
    QLabel* GridInsightLab2 = nullptr;
    QSpinBox* GridInsightSubstringLen = nullptr;
    QLabel* GridInsightSubstringLab = nullptr;
    // "Anagramas"
    QSpinBox* MaxAnags = nullptr;
    QComboBox* AnagList = nullptr;
    QSpinBox* MinAnagScore = nullptr;
    // "Ortografía"
    QComboBox* SpellList = nullptr;
    QSpinBox* MinSpellScore = nullptr;
    QSpinBox* MinSpellLen = nullptr;
    QCheckBox* IgnoreUpper = nullptr;
    QCheckBox* IgnoreCap = nullptr;
    QComboBox* SuggestLanguage = nullptr;
    QLabel* SuggestName = nullptr;
    QCheckBox* SaveDefault = nullptr;

    void SetButtons();
    void GridInsightCustomClick();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void DoUseAll();
    // Focuses the box and selects row index (0 for -1, the last row when
    // beyond); refreshes the buttons and the default-list box.
    void SetItem(QListWidget* list, int index);
    static int GetFirstSelection(const QListWidget* list);
    // The lists searched, in order.
    QStringList Searched() const;

private:
    void Move(QListWidget* from, QListWidget* to);
    void LimitMessage();
};

} // namespace qlx
