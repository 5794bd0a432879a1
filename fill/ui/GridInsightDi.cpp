/*
 * Builds the window's controls from a private copy of the options, m_opts, and carries the user's
 * changes back out of it. The constructor lays out the controls, lets ShowOptions copy m_opts into
 * them and then connects the signals, so that filling the boxes is not taken for a change. After
 * that CheckClick and TimeoutChangeValue copy controls into m_opts, hand it to the store callback
 * and then call the grid given by SetGrid, in that order and while the window is visible. The grid
 * and the single instance are held by QPointer, so either may be destroyed first.
 */
#include "fill/ui/GridInsightDi.h"
#include "base/ui/Controls.h"

#include "grid/Grid.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The pointer sits in a function-local static, made on first use. As a QPointer it does not own
// the window and turns null when the window is destroyed, so Instance() then gives null rather
// than a dangling pointer.
QPointer<TGridInsightDi>& InstanceSlot()
{
    static QPointer<TGridInsightDi> p;
    return p;
}

QCheckBox* Box(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

const QString kInsightCaption = QStringLiteral("Análisis de la grilla");

TGridInsightDi::TGridInsightDi(QWidget* parent, const TGridInsightOptions& options,
                               std::function<void(const TGridInsightOptions&)> store)
    : QDialog(parent, Qt::Tool)
    , m_opts(options)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("GridInsightDi"));
    setWindowTitle(kInsightCaption);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    OnSwitch = Box(this, "OnSwitch", QStringLiteral("Activado"));
    OptBut = new QToolButton(this);
    OptBut->setObjectName(QStringLiteral("OptBut"));
    SetSymbolGlyph(OptBut, QStringLiteral("options"));
    top->addWidget(OnSwitch);
    top->addStretch();
    top->addWidget(OptBut);
    layout->addLayout(top);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    DuplicateWords = Box(GroupBox1, "DuplicateWords", QStringLiteral("Palabras duplicadas"));
    Forced = Box(GroupBox1, "Forced", QStringLiteral("Letras forzadas"));
    DuplicateSubStrings = Box(GroupBox1, "DuplicateSubStrings", QStringLiteral("Subcadenas duplicadas"));
    NoFit = Box(GroupBox1, "NoFit", QStringLiteral("No hay palabra adecuada"));
    NoIntersects = Box(GroupBox1, "NoIntersects", QStringLiteral("Sin intersecciones de grupo"));
    FullFill = Box(GroupBox1, "FullFill", QStringLiteral("Verificación de relleno completo"));
    NoIntersect = Box(GroupBox1, "NoIntersect", QStringLiteral("Sin intersección"));
    WordsInList = Box(GroupBox1, "WordsInList", QStringLiteral("Palabras no en la lista"));
    TimeoutLab = new QLabel(QStringLiteral("Límite de tiempo (segundos):"), GroupBox1);
    TimeoutLab->setObjectName(QStringLiteral("TimeoutLab"));
    Timeout = new QSpinBox(GroupBox1);
    Timeout->setObjectName(QStringLiteral("Timeout"));
    Timeout->setRange(1, 3600);
    grid->addWidget(DuplicateWords, 0, 0);
    grid->addWidget(Forced, 0, 1);
    grid->addWidget(DuplicateSubStrings, 1, 0);
    grid->addWidget(NoFit, 1, 1);
    grid->addWidget(NoIntersects, 2, 0);
    grid->addWidget(FullFill, 2, 1);
    grid->addWidget(NoIntersect, 3, 0);
    grid->addWidget(WordsInList, 3, 1);
    grid->addWidget(TimeoutLab, 4, 0);
    grid->addWidget(Timeout, 4, 1);
    layout->addWidget(GroupBox1);

    // Must run before the connections below and after the last control is made, since it writes to
    // the switch, the eight checks, the time limit and its label, and the group box.
    ShowOptions();
    for (QCheckBox* b : {OnSwitch, DuplicateWords, Forced, DuplicateSubStrings, NoFit, NoIntersects, FullFill,
                         NoIntersect, WordsInList})
        connect(b, &QCheckBox::toggled, this, [this] { CheckClick(); });
    connect(Timeout, &QSpinBox::valueChanged, this, [this] { TimeoutChangeValue(); });
    connect(OptBut, &QToolButton::clicked, this, [this] { OptButClick(); });
}

// Copies m_opts into the controls with their signals blocked, so that showing the options does not
// store them again or restart the checker. The enabled states are set by hand at the end because
// the blocked signals do not reach CheckClick.
void TGridInsightDi::ShowOptions()
{
    const QSignalBlocker b0(OnSwitch);
    OnSwitch->setChecked(m_opts.Enabled);
    const std::pair<QCheckBox*, bool> boxes[] = {{DuplicateWords, m_opts.DuplicateWords},
                                                 {DuplicateSubStrings, m_opts.DuplicateSubStrings},
                                                 {WordsInList, m_opts.Spelling},
                                                 {Forced, m_opts.Forced},
                                                 {NoFit, m_opts.NoFit},
                                                 {NoIntersect, m_opts.NoIntersect},
                                                 {NoIntersects, m_opts.NoIntersects},
                                                 {FullFill, m_opts.FullFill}};
    for (const auto& [box, on] : boxes) {
        const QSignalBlocker b(box);
        box->setChecked(on);
    }
    {
        const QSignalBlocker b(Timeout);
        // A stored limit outside the range is brought to its nearest end for display, so 0 shows
        // as 1 and 5000 as 3600; m_opts itself keeps the stored number until the user changes the
        // box.
        Timeout->setValue(std::clamp(m_opts.Timeout, 1, 3600));
    }
    Timeout->setEnabled(m_opts.FullFill);
    TimeoutLab->setEnabled(m_opts.FullFill);
    GroupBox1->setEnabled(m_opts.Enabled);
}

// Handles the switch and the eight checks alike by reading the whole set again. A call while the
// window is hidden is ignored, so setting a box from code before the window is shown changes
// nothing.
void TGridInsightDi::CheckClick()
{
    if (!isVisible())
        return;
    m_opts.Enabled = OnSwitch->isChecked();
    GroupBox1->setEnabled(m_opts.Enabled);
    // The whole window is disabled while the choices are stored and the grid is called, so no
    // second click can come in between; the last line enables it again on both paths.
    setEnabled(false);
    // With the switch off the single checks are not read: m_opts keeps their earlier values, and
    // they are stored along with Enabled false, ready for the next time the switch goes on.
    if (m_opts.Enabled) {
        m_opts.DuplicateWords = DuplicateWords->isChecked();
        m_opts.DuplicateSubStrings = DuplicateSubStrings->isChecked();
        m_opts.Spelling = WordsInList->isChecked();
        m_opts.Forced = Forced->isChecked();
        m_opts.NoFit = NoFit->isChecked();
        m_opts.NoIntersect = NoIntersect->isChecked();
        m_opts.NoIntersects = NoIntersects->isChecked();
        m_opts.FullFill = FullFill->isChecked();
        Timeout->setEnabled(m_opts.FullFill);
        TimeoutLab->setEnabled(m_opts.FullFill);
        if (m_store)
            m_store(m_opts);
        if (TheGrid)
            TheGrid->ReStartBackgroundFiller();
    } else {
        if (m_store)
            m_store(m_opts);
        if (TheGrid)
            TheGrid->ClearBackgroundFiller(true);
    }
    setEnabled(true);
}

// Runs at each change of the number, also while it is typed: entering 12 in an emptied box reports
// 1 and then 12, and both are stored and rerun the checker.
void TGridInsightDi::TimeoutChangeValue()
{
    if (!isVisible())
        return;
    m_opts.Timeout = Timeout->value();
    if (m_store)
        m_store(m_opts);
    if (TheGrid)
        TheGrid->ReRunBackgroundFiller();
}

// Changes the target and the caption but starts no check. The caption is touched only when the
// options follow the grid's own settings (GridSettings); otherwise it stays as it was, whatever
// hasLists says.
void TGridInsightDi::SetGrid(TGrid* grid, bool hasLists)
{
    TheGrid = grid;
    if (m_opts.GridSettings)
        setWindowTitle(hasLists ? kInsightCaption
                                : kInsightCaption + QStringLiteral(" (") + QStringLiteral("Sin lista de palabras")
                               + QStringLiteral(")"));
}

void TGridInsightDi::OptButClick()
{
    // The word-list usage dialog on its grid-checker page.
    if (TheGrid)
        TheGrid->ChangeListUsage(2);
}

TGridInsightDi* TGridInsightDi::Instance()
{
    return InstanceSlot().data();
}

void TGridInsightDi::SetInstance(TGridInsightDi* d)
{
    InstanceSlot() = d;
}

// Escape goes through close(), the same way out as losing the focus in changeEvent, instead of the
// reject() that QDialog would call.
void TGridInsightDi::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TGridInsightDi::changeEvent(QEvent* e)
{
    // The window closes when it loses the focus.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
    QDialog::changeEvent(e);
}

} // namespace qlx
