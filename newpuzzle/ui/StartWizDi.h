#pragma once
// The new-puzzle wizard: the setter picks a puzzle style, a template and a
// size; the wizard prepares the puzzle window from the template (hidden
// while the setter browses stored patterns or shapes) and either finishes at
// once or goes on to the pattern, filling and shape pages. The wizard is
// application-modal while it shows, so the main window takes no input then
// and is free again whenever the wizard hides or closes.

#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/PatternFilter.h"
#include "newpuzzle/ui/FilterGridDi.h"
#include "newpuzzle/ui/StartWizardHost.h"
#include "newpuzzle/ui/ThemeFitHost.h"

#include <QDialog>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace qlx {

enum class TMakeStyle : uint8_t {
    msStandard,
    msAmerican,
    msVocab,
    msShape,
    msOther,
    msSudoku,
    msWordSearch,
    msBarred,
    msClueSq,
    msCoded
};

struct TStartButtonAction {
    TMakeStyle Style = TMakeStyle::msStandard;
    QString Template;
};

// The style named in config.ini ("Standard" ... "Coded"); any other text is
// msStandard.
TMakeStyle MakeStyleFromName(const QString& name);

// Bits of the shown-hints mask that the wizard's check boxes set.
constexpr uint32_t WizShapeSkipsFillPage = 0x80;
constexpr uint32_t WizShapeClosesWizard = 0x100;
// Beside WizShapeSkipsFillPage: the shape page's remembered answer was the
// word search (a hint name, cleared with the hints).
inline const QString kShapeWordSearchKey = QStringLiteral("ShapeFillWordSearch");
constexpr uint32_t WizPatternClosesWizard = 0x200;

// Private messages a new window receives once the wizard has closed: start
// a vocabulary (0) or word-search (1) fill; fill or generate a sudoku.
constexpr int WM_START_VOCAB_FILL = 1615;
constexpr int WM_SUDOKU_FILL = 1620;

// The message event that carries one of those (wParam, lParam).
class TPostedMessage : public QEvent {
public:
    static QEvent::Type EventType();
    TPostedMessage(int msg, int wParam, int lParam)
        : QEvent(EventType())
        , Msg(msg)
        , WParam(wParam)
        , LParam(lParam)
    {
    }
    int Msg, WParam, LParam;
};

class TStartWizDi : public QDialog {
    Q_OBJECT
public:
    // host: the main window's services; it outlives the wizard.
    explicit TStartWizDi(IStartWizardHost* host, QWidget* parent = nullptr);
    ~TStartWizDi() override;

    // ---- pages
    void SetActivePanel(QWidget* panel);
    QWidget* ActivePanel() const;

    // ---- start and size pages
    void StyleClick(int tag);
    void TemClick();
    void SizeClick(QPoint size);
    void CustomSizeClick();
    void StartWithNewSize();
    void CancelClick();
    // Escape closes the wizard as "Cerrar" does; a merely hidden wizard would
    // keep its prepared window until the program ends.
    void reject() override;

    // ---- sudoku set-up
    void SudYChange();
    void SudUseCustomClick();
    void CheckSudoku(bool standard);
    void SetCustomClick();

    // ---- pattern, filling and shape pages
    void SetGridLibrary();
    void GridLibsClick();
    void PatNamesChange();
    // "Filtro...": the filter window beside the wizard, its rows measured.
    void FilterButClick();
    // An empty filter measures every pattern of the library and rebuilds the
    // filter window's rows; any other refills the list with the patterns
    // that pass.
    void SetFilterDi(const TPatternFilter& filter);
    void DeletePattern();
    // "Palabras temáticas...": the words to fit, one a line.
    void ThemeButClick();
    // The theme words (none: no fitting); the selected pattern is fitted.
    void SetThemeWords(const QStringList& words);
    // Another fit of the selected pattern: the previous (-1) or the next
    // (+1) under the remembered seed, or (0) the first under a new seed.
    // A step that finds nothing is taken back.
    void StepFit(int step);
    void UseGridButClick();
    void ByHandButClick();
    // "Generar patrón..." or "&Rellenar bloques..." on the grid page.
    void FillBlockButClick();
    void FillClick(bool customOptions);
    void PlaceWordsClick();
    void ShapeButClick();
    void ShapePatsClick();
    void DeleteShape();
    void UseShapeButClick();
    void NewShapeClick();
    void ShapeVocabButClick(int tag);

    // Message 1610: the wizard again on the vocabulary or word-search style
    // at the old grid's size plus a step (sizes kept within 1..50).
    void ReRun(bool wordSearch, QPoint oldSize, int step);

    std::array<TStartButtonAction, 10> ButtonActions; // 1..9 by the buttons' tags
    TStartButtonAction Action;
    TMakeStyle MakeStyle = TMakeStyle::msStandard;
    QPoint NewSize;
    QPoint LastSize;
    QPointer<QWidget> TheForm;
    // The prepared window's grid; null without one.
    TGrid* FormGrid() const;
    int LastTemIndex = -1;
    QStringList CustomSudokuStrings;
    bool DoneSizeWarning = false;
    std::unique_ptr<TGridLibrary> GridLibrary;
    QString GridLib;
    int LastGridIndex = -1;
    // The filter window (none until "Filtro..."), the slot counts of the
    // library's patterns and whether the list shows a filtered part.
    QPointer<TFilterGridDi> FilterDi;
    std::vector<TSlotCounts> CurrentCounts;
    bool IsFiltered = false;
    // Theme fitting: the words, the seed and number of the fit shown, and
    // whether the selected pattern holds one.
    QStringList ThemeWords;
    int64_t FitSeed = -1;
    int FitNum = 0;
    bool FitFound = false;
    std::unique_ptr<TThemeFitHost> FitHost;
    std::unique_ptr<TThemeFiller> ThemeFiller;

    // Pages (public for the shell and tests; found by object name too).
    QStackedWidget* Pages = nullptr;
    QWidget *FirstTab = nullptr, *SizePage = nullptr, *GridPage = nullptr, *FillPage = nullptr, *ShapePage = nullptr,
            *ShapeFillPage = nullptr;
    QCheckBox* ShowAgain = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFirstTab();
    void BuildSizePage();
    void BuildGridPage();
    void BuildFillPage();
    void BuildShapePage();
    void BuildShapeFillPage();
    void ReadCustomButtons();
    void FillTemplateList();

    void Prepare(int temIndex, bool visible);
    void Discard();
    void ApplyCodedAlphabet();
    void SetUpSudoku();
    void ShowPreview(QLabel* target, bool byWidth);
    void CloseWizard();
    void SetHintBit(uint32_t bit);
    int TemIndex() const;
    // The row of the pattern list that shows library pattern ix; -1 when
    // none does. Rows carry their library index.
    int RowOfPattern(int ix) const;
    // The library index of the selected row; -1 when none.
    int SelectedPattern() const;
    QString LibraryFile(const QString& name) const;
    QString ShapeLibraryFile() const;
    // Runs fn on the new window once the wizard has closed, unless the
    // window was closed first.
    // Starts the prepared window's fill once the wizard has closed.
    void QueueFill(bool throughDialog);
    // One theme fit on a window's grid, with the hourglass.
    bool RunFit(QWidget* window, TGrid& grid, int64_t seed, int n);
    // The selected pattern again, without letters.
    void ReapplyPattern();
    void FitSelected();
    void ShowFitState(const QString& note);

    IStartWizardHost* m_host;
    QListWidget* m_temList = nullptr;
    QPushButton* m_otherTemBut = nullptr;
    QPushButton* m_recentBut = nullptr;
    std::array<QPushButton*, 10> m_styleButs{};
    QComboBox* m_tem = nullptr;
    QSpinBox* m_sqW = nullptr;
    QSpinBox* m_sqH = nullptr;
    QListWidget* m_libSizes = nullptr;
    QLabel* m_libSizesLabel = nullptr;
    QGroupBox* m_sizeBox = nullptr;
    QGroupBox* m_sudokuBox = nullptr;
    QGroupBox* m_alphabetBox = nullptr;
    QLineEdit* m_alphabet = nullptr;
    QLineEdit* m_sud9 = nullptr;
    QPushButton* m_otherSize = nullptr;
    QWidget* m_customSudoku = nullptr;
    QSpinBox* m_sudX = nullptr;
    QSpinBox* m_sudY = nullptr;
    QLabel* m_sudSizeLabel = nullptr;
    QLineEdit* m_sudGen = nullptr;
    QRadioButton* m_sudLetters = nullptr;
    QRadioButton* m_sudNumbered = nullptr;
    QRadioButton* m_sudCustom = nullptr;
    QPushButton* m_setCustom = nullptr;
    QPushButton* m_sudOK = nullptr;
    QComboBox* m_gridLibs = nullptr;
    QListWidget* m_patNames = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_useGrid = nullptr;
    QPushButton* m_filterBut = nullptr;
    QPushButton* m_themeBut = nullptr;
    QWidget* m_fitRow = nullptr;
    QPushButton* m_prevFit = nullptr;
    QPushButton* m_nextFit = nullptr;
    QPushButton* m_newFit = nullptr;
    QLabel* m_fitNote = nullptr;
    QPushButton* m_fillBlock = nullptr;
    QCheckBox* m_autoPress = nullptr;
    QListWidget* m_shapePats = nullptr;
    QLabel* m_shapePreview = nullptr;
    QPushButton* m_useShape = nullptr;
    QCheckBox* m_dontAsk = nullptr;
    bool m_filling = false; // controls are being filled from code
};

// The one open wizard (null when none).
TStartWizDi* StartWizard();

} // namespace qlx
