/*
 * Runs the pattern generator for a grid from a dialog of settings and shows the word lengths of
 * the result as clickable bars. The constructor builds the controls and restores saved settings;
 * SetGrid must follow, as it supplies the grid, the symmetries and one row per word length.
 * Generate checks the request, starts a new generator with this dialog as its receiver, and
 * GeneratorReport then ends the waiting state and draws the bars. Closing, Escape during a run and
 * destruction all go through StopGenerator.
 */
#include "newpuzzle/ui/GridGeneratorDi.h"

#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "base/ui/WindowProcs.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

QSpinBox* GenSpin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    // The range is set before the value because a new QSpinBox holds 0 to 99: a value of 100 set
    // first would be cut to 99.
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// The bar colour of the length counts.
constexpr QRgb kLenBarColor = qRgb(255, 99, 71);

} // namespace

TGridGeneratorDi::TGridGeneratorDi(QWidget* parent, std::function<QString()> readSettings,
                                   std::function<void(const QString&)> saveSettings)
    : QDialog(parent)
    , m_read(std::move(readSettings))
    , m_save(std::move(saveSettings))
{
    setObjectName(QStringLiteral("GridGeneratorDi"));
    setWindowTitle(PatternGeneratorCaption());
    // Default-constructed settings supply the starting values, so the defaults are kept in one
    // place, the settings type.
    const TGridGeneratorSettings d;

    Symm = new QComboBox(this);
    Symm->setObjectName(QStringLiteral("Symm"));
    American = new QRadioButton(QStringLiteral("Americano"), this);
    American->setObjectName(QStringLiteral("American"));
    American->setChecked(true);
    Cryptic = new QRadioButton(QStringLiteral("Críptico/rápido"), this);
    Cryptic->setObjectName(QStringLiteral("Cryptic"));
    LargestBlock = GenSpin(this, "LargestBlock", 1, 6, d.LargestBlock);
    MinLen = GenSpin(this, "MinLen", 2, 10, d.MinLen);
    MinLenPercent = GenSpin(this, "MinLenPercent", 5, 100, d.MinLenPercent);
    MinBlocks = GenSpin(this, "MinBlocks", 5, 45, d.MinBlocks);
    MaxBlocks = GenSpin(this, "MaxBlocks", 6, 50, d.MaxBlocks);
    MaxEdge = GenSpin(this, "MaxEdge", 1, 10, d.MaxEdge);
    Corners = new QCheckBox(QStringLiteral("Permitir bloques de esquina"), this);
    Corners->setObjectName(QStringLiteral("Corners"));
    Corners->setChecked(d.Corners);
    MaxFull = GenSpin(this, "MaxFull", 0, 16, d.MaxFull);
    MaxLength = GenSpin(this, "MaxLength", 5, 50, d.MaxLength);

    auto* form = new QFormLayout;
    auto* style = new QHBoxLayout;
    style->addWidget(American);
    style->addWidget(Cryptic);
    form->addRow(QStringLiteral("Simetría:"), Symm);
    form->addRow(style);
    form->addRow(QStringLiteral("Cuadrado de bloque más grande:"), LargestBlock);
    form->addRow(QStringLiteral("Long. mín palabra:"), MinLen);
    form->addRow(QStringLiteral("Máximo % de palabras de longitud mínima:"), MinLenPercent);
    form->addRow(QStringLiteral("Mínimo % de bloques:"), MinBlocks);
    form->addRow(QStringLiteral("Máximo % de bloques:"), MaxBlocks);
    form->addRow(QStringLiteral("Máximo de bloques consecutivos en el borde:"), MaxEdge);
    form->addRow(Corners);
    form->addRow(QStringLiteral("Máximo número de palabras de longitud completa:"), MaxFull);
    form->addRow(QStringLiteral("Longitud máxima de palabra:"), MaxLength);

    // The cards of the two styles.
    Cards = new QStackedWidget(this);
    Cards->setObjectName(QStringLiteral("Cards"));
    auto* americanCard = new QWidget;
    americanCard->setObjectName(QStringLiteral("AmericanCard"));
    LargestLetter = GenSpin(americanCard, "LargestLetter", 3, 6, d.LargestLetter);
    LargestArea = GenSpin(americanCard, "LargestArea", 16, 100, d.LargestArea);
    Min2x2 = new QCheckBox(QStringLiteral("Todas las letras en al menos un cuadrado de 2x2"), americanCard);
    Min2x2->setObjectName(QStringLiteral("Min2x2"));
    Min2x2->setChecked(d.Min2x2);
    auto* americanForm = new QFormLayout(americanCard);
    americanForm->addRow(QStringLiteral("Cuadrado de letra más grande:"), LargestLetter);
    americanForm->addRow(QStringLiteral("Área rectangular de letras más grande:"), LargestArea);
    americanForm->addRow(Min2x2);
    auto* crypticCard = new QWidget;
    crypticCard->setObjectName(QStringLiteral("CrypticCard"));
    // The group box is the parent of the four pattern buttons. Radio buttons exclude each other
    // per parent, so these stay independent of American and Cryptic, whose parent is the dialog.
    FillBlockRadio = new QGroupBox(QStringLiteral("Patrón base"), crypticCard);
    FillBlockRadio->setObjectName(QStringLiteral("FillBlockRadio"));
    auto* radios = new QVBoxLayout(FillBlockRadio);
    const char* bases[4] = {"Rellenar desde 1,1", "Rellenar desde 1,2", "Rellenar desde 2,1", "Rellenar desde 2,2"};
    for (int i = 0; i < 4; ++i) {
        FillBlocks[i] = new QRadioButton(QString::fromUtf8(bases[i]), FillBlockRadio);
        FillBlocks[i]->setObjectName(QStringLiteral("FillBlock%1").arg(i));
        radios->addWidget(FillBlocks[i]);
    }
    FillBlocks[3]->setChecked(true);
    // Choosing the pattern that fills from 1,1 also allows corner blocks. Leaving that pattern
    // does not untick Corners again.
    connect(FillBlocks[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Corners->setChecked(true);
    });
    (new QVBoxLayout(crypticCard))->addWidget(FillBlockRadio);
    Cards->addWidget(americanCard);
    Cards->addWidget(crypticCard);

    // "Generar" with its menu.
    GenBut = new QToolButton(this);
    GenBut->setObjectName(QStringLiteral("GenBut"));
    GenBut->setText(QStringLiteral("Generar"));
    // The main part of the button starts a run; the arrow beside it opens the menu.
    GenBut->setPopupMode(QToolButton::MenuButtonPopup);
    auto* genMenu = new QMenu(GenBut);
    SaveConfigAction = genMenu->addAction(QStringLiteral("Guardar config"));
    SaveConfigAction->setObjectName(QStringLiteral("SaveConfig"));
    AddLibAction = genMenu->addAction(QStringLiteral("Agregar a biblioteca de grilla..."));
    AddLibAction->setObjectName(QStringLiteral("AddGridLib"));
    // Stays hidden until SetGrid or GeneratorReport finds AddToLibrary set, and is enabled by
    // GeneratorReport once there is a pattern to add.
    AddLibAction->setEnabled(false);
    AddLibAction->setVisible(false);
    GenBut->setMenu(genMenu);
    connect(GenBut, &QToolButton::clicked, this, &TGridGeneratorDi::Generate);
    connect(SaveConfigAction, &QAction::triggered, this, &TGridGeneratorDi::SaveConfig);
    connect(AddLibAction, &QAction::triggered, this, [this] {
        if (AddToLibrary)
            AddToLibrary();
    });
    LengthsBut = new QPushButton(QStringLiteral("Longitudes") + QStringLiteral(" ›››"), this);
    LengthsBut->setObjectName(QStringLiteral("LengthsBut"));
    // QDialog would make an auto-default push button answer Enter, so Enter in a spin box could
    // open the lengths or close the dialog.
    LengthsBut->setAutoDefault(false);
    connect(LengthsBut, &QPushButton::clicked, this, &TGridGeneratorDi::ToggleLengths);
    CloseBut = new QPushButton(QStringLiteral("Cerrar"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    CloseBut->setAutoDefault(false);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);

    LengthBox = new QScrollArea(this);
    LengthBox->setObjectName(QStringLiteral("LengthBox"));
    LengthBox->setWidgetResizable(true);
    LengthBox->setMinimumWidth(220);
    LengthBox->hide();

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(Cards);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(GenBut);
    buttons->addWidget(LengthsBut);
    buttons->addStretch();
    buttons->addWidget(CloseBut);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(LengthBox);

    // Watching American alone is enough: it and Cryptic exclude each other, so a switch either way
    // toggles it.
    connect(American, &QRadioButton::toggled, this, &TGridGeneratorDi::StyleChanged);
    connect(Symm, &QComboBox::currentIndexChanged, this, &TGridGeneratorDi::SymmetryChanged);
    // Waits for the end of editing so that a half-typed number is not judged. A maximum of 20
    // under a minimum of 30 pulls the minimum to 19; the lowest maximum, 6, gives 5, which the
    // minimum's range still allows.
    connect(MaxBlocks, &QSpinBox::editingFinished, this, [this] {
        if (MaxBlocks->value() < MinBlocks->value())
            MinBlocks->setValue(MaxBlocks->value() - 1);
    });
    // The reverse case pushes the maximum up: 45, the highest minimum, gives 46, within the limit
    // of 50.
    connect(MinBlocks, &QSpinBox::editingFinished, this, [this] {
        if (MinBlocks->value() >= MaxBlocks->value())
            MaxBlocks->setValue(MinBlocks->value() + 1);
    });
    // Comes last because the handlers it triggers use controls from all over the dialog.
    RestoreSettings();
}

TGridGeneratorDi::~TGridGeneratorDi()
{
    // The generator was started with this dialog as its receiver, so a run has to end before the
    // dialog goes.
    StopGenerator();
}

// Puts the saved text back into the controls, or leaves the constructor's values when there is no
// reader or no text. The saved symmetry is not applied here: the combo box is empty until SetGrid
// fills it and selects the grid's own symmetry.
void TGridGeneratorDi::RestoreSettings()
{
    const QString text = m_read ? m_read() : QString();
    if (text.isEmpty()) {
        StyleChanged();
        return;
    }
    const TGridGeneratorSettings s = TGridGeneratorSettings::FromText(text);
    // Qt ignores an attempt to uncheck the checked button of an exclusive pair, so both calls are
    // made and the one that gets true does the switching.
    Cryptic->setChecked(!s.American);
    American->setChecked(s.American);
    // The index must be 0 to 3. This comes before Corners is restored: choosing pattern 0 ticks
    // Corners, and the saved value then has the last word.
    if (!s.American)
        FillBlocks[s.FillBlock]->setChecked(true);
    LargestBlock->setValue(s.LargestBlock);
    MinLen->setValue(s.MinLen);
    // Switching to Cryptic above may have raised this to 34 through StyleChanged; a saved 30 set
    // afterwards is kept. setValue does not emit editingFinished, so the minimum and maximum do
    // not adjust each other while they are restored.
    MaxBlocks->setValue(s.MaxBlocks);
    MaxEdge->setValue(s.MaxEdge);
    MinLenPercent->setValue(s.MinLenPercent);
    Corners->setChecked(s.Corners);
    MinBlocks->setValue(s.MinBlocks);
    MaxLength->setValue(s.MaxLength);
    MaxFull->setValue(s.MaxFull);
    LargestLetter->setValue(s.LargestLetter);
    LargestArea->setValue(s.LargestArea);
    Min2x2->setChecked(s.Min2x2);
    // Needed because toggled is emitted on a change alone: if the style was already the saved one,
    // StyleChanged has not run.
    Cards->setCurrentIndex(s.American ? 0 : 1);
}

TGridGeneratorSettings TGridGeneratorDi::Settings() const
{
    TGridGeneratorSettings s;
    s.Symm = int(SelectedSymmetry());
    s.American = American->isChecked();
    // The number of the checked button is the stored pattern number; if none is checked, the
    // default of the settings type stands.
    for (int i = 0; i < 4; ++i)
        if (FillBlocks[i]->isChecked())
            s.FillBlock = i;
    s.LargestBlock = LargestBlock->value();
    s.MinLen = MinLen->value();
    s.MaxBlocks = MaxBlocks->value();
    s.MaxEdge = MaxEdge->value();
    s.MinLenPercent = MinLenPercent->value();
    s.Corners = Corners->isChecked();
    s.MinBlocks = MinBlocks->value();
    s.MaxLength = MaxLength->value();
    s.MaxFull = MaxFull->value();
    s.LargestLetter = LargestLetter->value();
    s.LargestArea = LargestArea->value();
    s.Min2x2 = Min2x2->isChecked();
    return s;
}

void TGridGeneratorDi::SaveConfig()
{
    if (m_save)
        m_save(Settings().ToText());
}

TSymmetry TGridGeneratorDi::SelectedSymmetry() const
{
    // An empty combo box, as before SetGrid, has no current data and counts as no symmetry.
    const QVariant v = Symm->currentData();
    return v.isValid() ? TSymmetry(v.toInt()) : TSymmetry::NoSym;
}

void TGridGeneratorDi::StyleChanged()
{
    const bool american = American->isChecked();
    Cards->setCurrentIndex(american ? 0 : 1);
    // Cryptic raises a low block maximum: 25 becomes 34 while 40 stays. Going back to American
    // does not lower it, and as the value can just grow here, the minimum needs no adjusting.
    if (!american && MaxBlocks->value() < 34)
        MaxBlocks->setValue(34);
}

void TGridGeneratorDi::SymmetryChanged()
{
    const TSymmetry sym = SelectedSymmetry();
    const bool fourWay = sym == TSymmetry::DualSym || sym == TSymmetry::MaxSym;
    FillBlocks[1]->setEnabled(!fourWay);
    FillBlocks[2]->setEnabled(!fourWay);
    // Disabling a radio button does not uncheck it, so a choice that has just become unavailable
    // is moved to the last pattern.
    if (fourWay && (FillBlocks[1]->isChecked() || FillBlocks[2]->isChecked()))
        FillBlocks[3]->setChecked(true);
}

// Ties the dialog to a grid and must be called before Generate can do anything. The grid is kept
// as a pointer and not owned, so it has to outlive its use here. A repeated call builds new length
// rows in place of the old ones.
void TGridGeneratorDi::SetGrid(TGrid& grid, bool wantCryptic, const std::vector<TSymItem>& symItems)
{
    m_grid = &grid;
    const bool square = grid.xmax() == grid.ymax();
    {
        // Clearing and filling would emit currentIndexChanged along the way; SymmetryChanged is
        // called once after the block instead.
        const QSignalBlocker block(Symm);
        Symm->clear();
        for (const TSymItem& item : symItems) {
            // These two symmetries are offered for square grids alone; a 15 by 13 grid skips them.
            if (!square && (item.Sym == TSymmetry::DualSym || item.Sym == TSymmetry::MaxSym))
                continue;
            QString caption = item.Caption;
            // Captions may carry a menu's mnemonic mark, which a combo box would show as a plain
            // character.
            caption.remove(QLatin1Char('&'));
            Symm->addItem(caption, int(item.Sym));
        }
        // findData gives -1 when the grid's symmetry was not offered; the first item is then
        // selected.
        const int at = Symm->findData(int(grid.EffectiveSymmetry()));
        Symm->setCurrentIndex(std::max(0, at));
    }
    SymmetryChanged();

    // Cryptic needs both sides odd: 15 by 15 allows it, 15 by 14 does not.
    const bool crypticAvailable = grid.xmax() % 2 == 1 && grid.ymax() % 2 == 1;
    Cryptic->setEnabled(crypticAvailable);
    if (crypticAvailable) {
        m_baseOnLetters = BasePatternsOnLetters(grid);
        for (int i = 0; i < 4; ++i) {
            // A true entry means that letters already in the grid conflict with that base pattern.
            // The choice then moves to the first pattern without a conflict: with 3 checked and
            // entries 0 and 3 true, it becomes 1. If all four are true the choice stays, and
            // Generate refuses it.
            if (FillBlocks[i]->isChecked() && m_baseOnLetters[size_t(i)]) {
                for (int j = 0; j < 4; ++j) {
                    if (!m_baseOnLetters[size_t(j)]) {
                        FillBlocks[j]->setChecked(true);
                        break;
                    }
                }
                break;
            }
        }
        if (wantCryptic)
            Cryptic->setChecked(true);
    } else {
        // A Cryptic choice restored from the settings is dropped for such a grid; the toggle also
        // brings back the American card.
        American->setChecked(true);
    }

    // One row per word length from 3 up.
    const int maxDim = grid.MaxDim();
    // Lowering the maximum also cuts a larger current value: 50 becomes 15 when the longest word
    // is 15.
    MaxLength->setMaximum(maxDim);
    // Both vectors are indexed by word length, so entries 0 to 2 stay null.
    Spins.assign(size_t(maxDim + 1), nullptr);
    LenCounts.assign(size_t(maxDim + 1), nullptr);
    m_lengthRows = new QWidget;
    m_lengthRows->setObjectName(QStringLiteral("LengthRows"));
    auto* rows = new QGridLayout(m_lengthRows);
    rows->addWidget(new QLabel(QStringLiteral("Long")), 0, 0);
    rows->addWidget(new QLabel(QStringLiteral("Conteo mínimo")), 0, 1);
    // Row 0 holds the headings, hence len - 2: length 3 goes to row 1, and length 15 to row 13.
    for (int len = 3; len <= maxDim; ++len) {
        rows->addWidget(new QLabel(QString::number(len)), len - 2, 0);
        auto* spin = GenSpin(m_lengthRows, "", 0, 16, 0);
        spin->setObjectName(QStringLiteral("Spin%1").arg(len));
        connect(spin, &QSpinBox::valueChanged, this, [this, len] { LengthCountChanged(len); });
        auto* bar = new QLabel(m_lengthRows);
        bar->setObjectName(QStringLiteral("LenCount%1").arg(len));
        bar->setFixedWidth(0);
        // A QLabel has no clicked signal, so the dialog's event filter receives the mouse events
        // of the bars.
        bar->installEventFilter(this);
        Spins[size_t(len)] = spin;
        LenCounts[size_t(len)] = bar;
        rows->addWidget(spin, len - 2, 1);
        rows->addWidget(bar, len - 2, 2, Qt::AlignLeft);
    }
    AddLibAction->setVisible(bool(AddToLibrary));
    rows->setColumnStretch(2, 1);
    // Row maxDim lies below the last length row, maxDim - 2, and takes up the spare height.
    rows->setRowStretch(maxDim, 1);
    // The scroll area takes ownership of the new rows and deletes the previous ones.
    LengthBox->setWidget(m_lengthRows);
}

// Runs on each change of a required count. Zero asks for nothing and needs no check.
void TGridGeneratorDi::LengthCountChanged(int len)
{
    QSpinBox* spin = Spins[size_t(len)];
    if (spin->value() <= 0)
        return;
    // Asking for words longer than the limit raises the limit: a count at length 12 turns a
    // maximum of 10 into 12.
    if (MaxLength->value() < len) {
        MaxLength->setMaximum(std::max(MaxLength->maximum(), len));
        MaxLength->setValue(len);
    }
    if (m_grid && !LengthFitsSymmetry(len, SelectedSymmetry(), m_grid->xmax(), m_grid->ymax())) {
        // The count is put back to 0 without a further signal and before the message opens, so the
        // refused value is already gone while the message shows.
        const QSignalBlocker block(spin);
        spin->setValue(0);
        MsgBox(LengthSymmetryText(), PatternGeneratorCaption(), MB_ICONERROR);
    }
}

void TGridGeneratorDi::ToggleLengths()
{
    // The flag does more than show the box: Generate reads the required counts while it is true.
    // Closing the box therefore leaves the counts out of the next run, though the spin boxes keep
    // their values.
    m_expanded = !m_expanded;
    const int extra = LengthBox->minimumWidth() + MaxLength->width() / 2;
    LengthBox->setVisible(m_expanded);
    resize(width() + (m_expanded ? extra : -extra), height());
    adjustSize();
    if (m_expanded && isVisible())
        FitFormToMonitor(this);
}

// May be called with no run going or before the first generator exists. The generator object is
// kept, so its last results can still be read.
void TGridGeneratorDi::StopGenerator()
{
    if (m_gen)
        m_gen->Stop();
    m_filling = false;
    unsetCursor();
}

// Starts a run with the current controls and replaces the previous generator. A refused request
// returns before StopGenerator, so a run already going carries on.
void TGridGeneratorDi::Generate()
{
    if (!m_grid)
        return;
    TGrid& g = *m_grid;
    const TGridGeneratorSettings s = Settings();
    if (!s.American) {
        // Asked afresh rather than taken from m_baseOnLetters, as the letters may have changed
        // since SetGrid.
        const std::array<bool, 4> marked = BasePatternsOnLetters(g);
        if (marked[size_t(s.FillBlock)]) {
            MsgBox(QStringLiteral("Letras en la grilla no consistentes con el patrón base."), PatternGeneratorCaption(),
                   MB_ICONERROR);
            return;
        }
    }
    // The required counts are checked before anything starts or stops.
    std::vector<int> counts;
    if (m_expanded) {
        counts.assign(size_t(g.MaxDim() + 1), 0);
        for (int len = 3; len <= g.MaxDim(); ++len) {
            counts[size_t(len)] = Spins[size_t(len)]->value();
            // Repeats the check of LengthCountChanged because the symmetry may have been changed
            // after the count was entered.
            if (counts[size_t(len)] > 0 && !LengthFitsSymmetry(len, SelectedSymmetry(), g.xmax(), g.ymax())) {
                MsgBox(LengthSymmetryText(), PatternGeneratorCaption(), MB_ICONERROR);
                return;
            }
        }
    }
    StopGenerator();
    // Each run gets a new generator, so nothing from the last one carries over. The old one is
    // stopped above before it is destroyed here.
    m_gen = std::make_unique<TPatternGenerator>();
    g.ClearSelection();
    ApplyGeneratorSettings(s, *m_gen);
    m_gen->Symmetry = SelectedSymmetry();
    m_gen->MinLenCounts = std::move(counts);
    AddLibAction->setEnabled(false);
    // The flag and the cursor are set before Start: a report arriving during that call would clear
    // them, and setting them afterwards would leave the dialog waiting.
    m_filling = true;
    setCursor(Qt::WaitCursor);
    m_gen->Start(g, this);
}

// Receives the outcome of a run. The waiting state ends first, so the message of a failure does
// not open under the wait cursor; on failure the bars of an earlier result stay as they are.
void TGridGeneratorDi::GeneratorReport(bool success, const QString& message)
{
    m_filling = false;
    unsetCursor();
    AddLibAction->setVisible(bool(AddToLibrary));
    AddLibAction->setEnabled(bool(AddToLibrary) && m_gen && m_gen->HasGenerated());
    if (success)
        DrawLengthBars();
    else
        MsgBox(message, PatternGeneratorCaption(), MB_ICONINFORMATION);
}

void TGridGeneratorDi::DrawLengthBars()
{
    if (!m_gen || !m_grid)
        return;
    const std::vector<int>& lens = m_gen->Lens();
    // The largest count sets the scale for all the bars.
    int most = 0;
    for (size_t len = 3; len < lens.size(); ++len)
        most = std::max(most, lens[len]);
    for (size_t len = 3; len < LenCounts.size(); ++len) {
        QLabel* bar = LenCounts[len];
        if (!bar)
            continue;
        // A length beyond the generator's list counts as 0.
        const int count = len < lens.size() ? lens[len] : 0;
        if (count == 0) {
            // An empty text also makes the bar deaf to clicks, since eventFilter tests for it.
            bar->clear();
            bar->setFixedWidth(0);
            bar->unsetCursor();
            continue;
        }
        bar->setText(QString::number(count));
        // Without this a label does not paint its Window colour.
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(kLenBarColor));
        bar->setPalette(pal);
        // The bar stays inside the box (no sideways scrolling).
        const int margin = m_lengthRows->layout() ? m_lengthRows->layout()->contentsMargins().right() + 2 : 2;
        const int room = LengthBox->viewport()->width() - bar->x() - margin;
        // Dividing by most + 1 keeps the longest bar short of the full room: with 100 pixels and a
        // top count of 9, counts 9 and 4 get 90 and 40 pixels. A bar is never narrower than its
        // number plus 4 pixels.
        const int width = std::max(bar->fontMetrics().horizontalAdvance(bar->text()) + 4,
                                   int(std::lround(double(room) * count / (most + 1))));
        bar->setFixedWidth(std::max(1, width));
        bar->setCursor(Qt::PointingHandCursor);
    }
}

// Replaces the grid's selection with its words of the given length, then redraws once if the grid
// has a view.
void TGridGeneratorDi::SelectLength(int len)
{
    if (!m_grid)
        return;
    TGrid& g = *m_grid;
    g.ClearSelection();
    for (const TWordSlotId* id : g.GetWordSlotList(false))
        if (g.GetSlotLen(*id) == len)
            g.SelectWord(*id, false);
    if (g.View())
        g.View()->RedrawAll();
}

bool TGridGeneratorDi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (size_t len = 3; len < LenCounts.size(); ++len) {
            // Entries 0 to 2 are null but the loop starts at 3, and the comparison comes first, so
            // text() is called just on the bar that was clicked.
            if (LenCounts[len] == watched && !LenCounts[len]->text().isEmpty()) {
                SelectLength(int(len));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGridGeneratorDi::keyPressEvent(QKeyEvent* event)
{
    // Asks the generator itself whether it is at work. Without this branch QDialog would close on
    // the first Escape.
    if (event->key() == Qt::Key_Escape && m_gen && m_gen->Filling()) {
        // The first Escape stops the run; the next one closes.
        StopGenerator();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGridGeneratorDi::done(int result)
{
    // accept, reject and closing the window all end in done, so this one place stops a run before
    // the dialog hides.
    StopGenerator();
    QDialog::done(result);
}

} // namespace qlx
