// The square-properties dialog.

#include "grid/ui/PropertyBox.h"
#include "base/ui/HelpTopics.h"

#include "grid/Grid.h"
#include "platform/Canvas.h"
#include "platform/PainterCanvas.h"
#include "platform/MsgBox.h"
#include "base/ui/FileDialogs.h"

#include "base/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qlx {

namespace {

// The control that had the focus when the dialog last closed.
QString g_focusedControl;

// Gives each box an object name, which done() stores and the constructor looks up to restore the
// focus. A box created without one could not be remembered.
QCheckBox* Check(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

// Sets a plain on/off state from code. Turning tristate off first removes any grey state left by
// SetGrey, and blocking the signals keeps the update from looking like a user action. Callers that
// need the side effects of a click must run the handler themselves, as ChangeForeColor does with
// SolFormatClick.
void SetChecked(QCheckBox* b, bool on)
{
    const QSignalBlocker block(b);
    b->setTristate(false);
    b->setChecked(on);
}

// Shows a property on which the selection disagrees. Qt reports a partially checked box as
// checked, so isChecked() returns true for a grey box and the handlers that test it treat grey
// like on.
void SetGrey(QCheckBox* b)
{
    const QSignalBlocker block(b);
    b->setTristate(true);
    b->setCheckState(Qt::PartiallyChecked);
}

// One preview of the model square, framed in the grid's colour.
class TPreviewSquare : public QWidget {
public:
    // The paint callback gets the last pixel coordinates, not the size: a 48 by 48 widget passes
    // 47 and 47, so lines drawn at the far edge still fall inside it.
    TPreviewSquare(const QString& name, std::function<void(TCanvas&, int, int)> paint, QWidget* parent)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setObjectName(name);
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        PainterCanvas canvas(&p);
        m_paint(canvas, width() - 1, height() - 1);
    }

private:
    std::function<void(TCanvas&, int, int)> m_paint;
};

} // namespace

// ---------------------------------------------------------------- dialog

TPropertyBox::TPropertyBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertyBox"));
    SetHelpContext(this, 116);
    setWindowTitle(QStringLiteral("Prop. de cuadrados"));
    auto* top = new QVBoxLayout(this);

    auto* preview = new QGroupBox(QStringLiteral("Vista Previa"), this);
    auto* pl = new QHBoxLayout(preview);
    // Wraps a preview square in a named frame. The square is created with the group box as parent
    // and moved into the frame here. SetSq finds the frames again by these names to colour their
    // borders.
    const auto previewBox = [&](const char* frameName, const QString& label, QWidget* square) {
        auto* frame = new QFrame(preview);
        frame->setObjectName(QLatin1String(frameName));
        frame->setFrameShape(QFrame::Box);
        auto* fl = new QHBoxLayout(frame);
        fl->setContentsMargins(1, 1, 1, 1);
        square->setParent(frame);
        fl->addWidget(square);
        pl->addWidget(new QLabel(label, preview));
        pl->addWidget(frame);
    };
    // Both squares hold no picture of their own: each paint asks the dialog to draw the current
    // model, so a changed model only needs an update() to show.
    EditSq = new TPreviewSquare(
        QStringLiteral("EditSq"), [this](TCanvas& c, int w, int h) { PaintEdit(c, w, h); }, preview);
    SolSq = new TPreviewSquare(
        QStringLiteral("SolSq"), [this](TCanvas& c, int w, int h) { PaintSol(c, w, h); }, preview);
    previewBox("Shape1", QStringLiteral("Puzzle:"), EditSq);
    previewBox("Shape2", QStringLiteral("Solución:"), SolSq);
    pl->addStretch();
    top->addWidget(preview);

    auto* kinds = new QGroupBox(QStringLiteral("Tipos de cuadrados"), this);
    auto* kl = new QHBoxLayout(kinds);
    auto* group = new QButtonGroup(this);
    // The group must allow no button to be down, because SetMixed releases all four when the
    // selection holds several kinds. ChangeSqType therefore keeps the one-of-four rule by hand.
    group->setExclusive(false);
    const auto kindButton = [&](QPushButton*& b, const char* name, const QString& caption, TBlock kind) {
        b = new QPushButton(caption, kinds);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        kl->addWidget(b);
        group->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, kind] { ChangeSqType(kind); });
    };
    kindButton(LetButton, "LetButton", QStringLiteral("&Letra"), TBlock::NonBlock);
    kindButton(BlockButton, "BlockButton", QStringLiteral("&Bloquear"), TBlock::Block);
    kindButton(VoidButton, "VoidButton", QStringLiteral("&Vacío"), TBlock::Void);
    kindButton(ClueButton, "ClueButton", QStringLiteral("&Pista"), TBlock::ClueBlock);
    top->addWidget(kinds);

    auto* format = new QGroupBox(QStringLiteral("Formato"), this);
    auto* fl = new QGridLayout(format);
    TextColLabel = new QLabel(QStringLiteral("&Texto:"), format);
    ForegroundColor = new TColorComboBox(format);
    ForegroundColor->setObjectName(QStringLiteral("ForegroundColor"));
    TextColLabel->setBuddy(ForegroundColor);
    BackLabel = new QLabel(QStringLiteral("&Fondo:"), format);
    BackgroundColor = new TColorComboBox(format);
    BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
    BackLabel->setBuddy(BackgroundColor);
    ItalicButton = new QToolButton(format);
    ItalicButton->setObjectName(QStringLiteral("ItalicButton"));
    ItalicButton->setText(QStringLiteral("I"));
    ItalicButton->setCheckable(true);
    BoldButton = new QToolButton(format);
    BoldButton->setObjectName(QStringLiteral("BoldButton"));
    BoldButton->setText(QStringLiteral("B"));
    BoldButton->setCheckable(true);
    BackCircle = Check(QStringLiteral("BackCircle"), QStringLiteral("Círculo"), format);
    CircleColor = new TColorComboBox(format);
    CircleColor->setObjectName(QStringLiteral("CircleColor"));
    PuzFormat = Check(QStringLiteral("PuzFormat"), QStringLiteral("Formatos en el pu&zzle"), format);
    SolFormat = Check(QStringLiteral("SolFormat"), QStringLiteral("F&ormatos en solución"), format);
    picBut = new QPushButton(QStringLiteral("Imagen de fondo..."), format);
    picBut->setObjectName(QStringLiteral("picBut"));
    RebusBox = Check(QStringLiteral("RebusBox"), QStringLiteral("Acertijo"), format);
    RebusBox->setToolTip(QStringLiteral("Un cuadrado de 'Acertijo' puede tener como fondo una foto y mostrar letras; "
                                        "las letras mostradas no se imprimen en la solución"));
    fl->addWidget(TextColLabel, 0, 0);
    fl->addWidget(ForegroundColor, 0, 1);
    fl->addWidget(BackLabel, 1, 0);
    fl->addWidget(BackgroundColor, 1, 1);
    fl->addWidget(ItalicButton, 2, 0);
    fl->addWidget(BoldButton, 2, 1);
    fl->addWidget(BackCircle, 3, 0);
    fl->addWidget(CircleColor, 3, 1);
    fl->addWidget(PuzFormat, 4, 0, 1, 2);
    fl->addWidget(SolFormat, 5, 0, 1, 2);
    fl->addWidget(picBut, 6, 0);
    fl->addWidget(RebusBox, 6, 1);
    top->addWidget(format);

    auto* numbers = new QGroupBox(QStringLiteral("Numeración/Texto esquina"), this);
    // Kept as a member so that SetControlsFromModel can disable the whole group at once; disabling
    // a group box disables the controls in it.
    m_numberGroup = numbers;
    auto* nl = new QGridLayout(numbers);
    RightNum = new QLineEdit(numbers);
    RightNum->setObjectName(QStringLiteral("RightNum"));
    RightNum->setMaxLength(4);
    DefNum = Check(QStringLiteral("DefNum"), QStringLiteral("Enumeración por &defecto"), numbers);
    LeftNumLabel = new QLabel(QStringLiteral("Arriba izquierda:"), numbers);
    LeftNum = new QLineEdit(numbers);
    LeftNum->setObjectName(QStringLiteral("LeftNum"));
    LeftNum->setMaxLength(4);
    NoNumberAc = Check(QStringLiteral("NoNumberAc"), QStringLiteral("Ninguna pista horizontalmente"), numbers);
    NoNumberDn = Check(QStringLiteral("NoNumberDn"), QStringLiteral("Ninguna pista verticalmente"), numbers);
    nl->addWidget(new QLabel(QStringLiteral("Arriba derecha:"), numbers), 0, 0);
    nl->addWidget(RightNum, 0, 1);
    nl->addWidget(DefNum, 1, 0, 1, 2);
    nl->addWidget(LeftNumLabel, 2, 0);
    nl->addWidget(LeftNum, 2, 1);
    nl->addWidget(new QLabel(QStringLiteral("(desde Prop. de Grilla)"), numbers), 3, 0, 1, 2);
    nl->addWidget(NoNumberAc, 4, 0, 1, 2);
    nl->addWidget(NoNumberDn, 5, 0, 1, 2);
    top->addWidget(numbers);

    auto* letters = new QGroupBox(QStringLiteral("Texto central principal"), this);
    m_letterGroup = letters;
    auto* ll = new QGridLayout(letters);
    auto* letLabel = new QLabel(QStringLiteral("L&etra(s):"), letters);
    LetText = new QLineEdit(letters);
    LetText->setObjectName(QStringLiteral("LetText"));
    LetText->setMaxLength(10);
    letLabel->setBuddy(LetText);
    SolVisCheck = Check(QStringLiteral("SolVisCheck"), QStringLiteral("Letra v&isible en el puzzle"), letters);
    ll->addWidget(letLabel, 0, 0);
    ll->addWidget(LetText, 0, 1);
    ll->addWidget(SolVisCheck, 1, 0, 1, 2);
    top->addWidget(letters);

    BlankPuz = Check(QStringLiteral("BlankPuz"), QStringLiteral("E&spacio en blanco en rompecabezas"), this);
    LockedBox = Check(QStringLiteral("LockedBox"), QStringLiteral("Bloqueado"), this);
    top->addWidget(BlankPuz);
    top->addWidget(LockedBox);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);

    // Handlers. A clicked check box leaves its grey (mixed) state.
    const auto onCheck = [this](QCheckBox* b, auto&& apply) {
        connect(b, &QCheckBox::clicked, this, [this, b, apply] {
            // Qt has already moved the box on when clicked arrives. The first click on a grey box
            // ends as checked, whatever the mix was, and from then on the box has two states. The
            // handler then receives the settled value.
            if (b->isTristate()) {
                const QSignalBlocker block(b);
                b->setTristate(false);
                b->setChecked(true);
            }
            apply(b->isChecked());
        });
    };
    // The activated signal comes only from a choice by the user, so filling the boxes with
    // SetSelected or setCurrentIndex does not run these handlers through it.
    connect(ForegroundColor, &QComboBox::activated, this, [this] { ChangeForeColor(); });
    connect(BackgroundColor, &QComboBox::activated, this, [this] { ChangeBackColor(); });
    // Each handler follows one pattern: write the value into the model square, then raise the
    // matching Changed flag, which records that the user touched this property.
    connect(ItalicButton, &QToolButton::clicked, this, [this](bool on) {
        m_viewSq->SetItalic(on);
        m_viewSq->ChangedItalic = true;
    });
    connect(BoldButton, &QToolButton::clicked, this, [this](bool on) {
        m_viewSq->SetBold(on);
        m_viewSq->ChangedBold = true;
    });
    onCheck(BackCircle, [this](bool) { BackCircleClick(); });
    // Choosing a circle colour goes through the same handler as the check box, which reads both
    // controls and stores shape and colour together.
    connect(CircleColor, &QComboBox::activated, this, [this] { BackCircleClick(); });
    onCheck(PuzFormat, [this](bool) { PuzFormatClick(); });
    onCheck(SolFormat, [this](bool) { SolFormatClick(); });
    onCheck(RebusBox, [this](bool) { RebusBoxClick(); });
    connect(picBut, &QPushButton::clicked, this, [this] { picButClick(); });
    onCheck(SolVisCheck, [this](bool on) {
        m_viewSq->SetPuzVisible(on);
        m_viewSq->ChangedVisible = true;
    });
    onCheck(BlankPuz, [this](bool on) {
        m_viewSq->SetBlankInPuz(on);
        m_viewSq->ChangedPuzzleBlank = true;
    });
    onCheck(LockedBox, [this](bool on) {
        m_viewSq->SetLocked(on);
        m_viewSq->ChangedLocked = true;
    });
    // Across and down share one set of bits in the model. Only the bit of the clicked box is set
    // or cleared, so the other direction keeps its value.
    const auto noNumber = [this](int bit, bool on) {
        const int bits = m_viewSq->DontNumberBits();
        m_viewSq->SetDontNumberBits(on ? bits | bit : bits & ~bit);
        m_viewSq->ChangedNoNumber = true;
    };
    onCheck(NoNumberAc, [noNumber](bool on) { noNumber(DontNumberAcross, on); });
    onCheck(NoNumberDn, [noNumber](bool on) { noNumber(DontNumberDown, on); });
    onCheck(DefNum, [this](bool) { DefNumClick(); });
    // textEdited is emitted for typing but not for setText, so filling the edits in SetSq or
    // DefNumClick raises no Changed flag.
    connect(LeftNum, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_viewSq->SetTopLeftNumber(t);
        m_viewSq->ChangedLeftNumber = true;
    });
    connect(RightNum, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_viewSq->SetTopRightNumber(t);
        m_viewSq->ChangedRightNumber = true;
    });
    connect(LetText, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_viewSq->ChangedLetterText = true;
        // Spaces around the text are dropped in the model only: typing " AB " stores "AB" while
        // the edit keeps what was typed.
        m_viewSq->SetLetterText(t.trimmed());
    });
    // Every change ends by redrawing the previews (after its own handler).
    for (QCheckBox* b : findChildren<QCheckBox*>())
        connect(b, &QCheckBox::clicked, this, &TPropertyBox::RedrawPreviews);
    // Qt runs slots in the order they were connected. These connections must stay below the
    // handlers above, so that the model is already updated when the redraw is requested.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{LetButton, BlockButton, VoidButton, ClueButton,
                                                                      ItalicButton, BoldButton, picBut})
        connect(b, &QAbstractButton::clicked, this, &TPropertyBox::RedrawPreviews);
    for (TColorComboBox* b : {ForegroundColor, BackgroundColor, CircleColor})
        connect(b, &QComboBox::activated, this, &TPropertyBox::RedrawPreviews);
    for (QLineEdit* e : {LetText, LeftNum, RightNum})
        connect(e, &QLineEdit::textEdited, this, &TPropertyBox::RedrawPreviews);
    // OK passes through a check that can keep the dialog open; Cancel closes it directly.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The name outlives the dialog, so a newly built one starts on the control used last. It is
    // empty the first time, and SetSq then chooses the focus itself.
    if (!g_focusedControl.isEmpty())
        if (auto* w = findChild<QWidget*>(g_focusedControl))
            w->setFocus();
}

TPropertyBox::~TPropertyBox() = default;

// QDialog ends both accept() and reject() here, so the focused control is remembered after OK and
// Cancel alike. A focused widget without an object name leaves the name empty, which counts as
// nothing remembered.
void TPropertyBox::done(int r)
{
    QWidget* f = focusWidget();
    g_focusedControl = f ? f->objectName() : QString();
    QDialog::done(r);
}

// Hands the edited model to the caller and leaves m_viewSq null. The previews cope with that, but
// ViewSq(), SetUnchanged(), SetMixed() and the control handlers dereference it, so take it only
// when the dialog is done, or call SetSq again before further use.
std::unique_ptr<TPropSquare> TPropertyBox::TakeViewSq()
{
    return std::move(m_viewSq);
}

// A paint can arrive before SetSq has made a model or after TakeViewSq has removed it; nothing is
// drawn then. The last argument of DrawPreview separates this puzzle view (false) from the
// solution view (true).
void TPropertyBox::PaintEdit(TCanvas& canvas, int width, int height)
{
    if (m_viewSq)
        m_viewSq->DrawPreview(canvas, width, height, false);
}

void TPropertyBox::PaintSol(TCanvas& canvas, int width, int height)
{
    if (m_viewSq)
        m_viewSq->DrawPreview(canvas, width, height, true);
}

// update() only queues a repaint, so several calls during one action are merged and the drawing
// sees the final model.
void TPropertyBox::RedrawPreviews()
{
    EditSq->update();
    SolSq->update();
}

// Builds a fresh model from the square and fills the controls from it. It must run before SetMixed
// and before the user can operate the controls, since those rely on m_viewSq. The grid is kept by
// pointer and must outlive the dialog's use of it. The order matters: kind defaults first, then
// the square's own values, then the change flags are reset.
void TPropertyBox::SetSq(const TSquare& s, TGrid& grid)
{
    m_grid = &grid;
    // The edits show the puzzle's letters in the grid's own font.
    QFont font = grid.Look().Font.Font();
    // Only the face and style come from the grid; a fixed size keeps the edits readable whatever
    // size the grid's font has.
    font.setPointSize(10);
    for (QLineEdit* e : {LetText, RightNum, LeftNum})
        e->setFont(font);
    const QString frame
        = QStringLiteral("QFrame { border: 1px solid %1; }").arg(ToQColor(grid.Look().GridColor).name());
    for (const char* name : {"Shape1", "Shape2"})
        if (auto* f = findChild<QFrame*>(QLatin1String(name)))
            f->setStyleSheet(frame);
    // While this is set, ChangeForeColor and ChangeBackColor return at once, so filling the boxes
    // cannot be taken for a choice.
    m_filling = true;
    m_viewSq = std::make_unique<TPropSquare>(&grid);
    m_viewSq->SetEqual(s);
    if (s.IsClueSquare())
        m_viewSq->SetModelKind(TBlock::ClueBlock);
    // Remembered so that DefNumClick can put the number back when default numbering is switched
    // off.
    m_origLeftNum = s.TopLeftNumber();
    m_viewSq->SetTopLeftNumber(m_origLeftNum);
    // Resets the colour boxes to the defaults of the kind, so it has to come before the square's
    // own colours are selected below; the other way round they would be lost.
    SetColorBoxesForKind();
    // Clears the mixed look that an earlier SetMixed may have left on the boxes.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        b->setTristate(false);
    const TSquare& m = *m_viewSq;
    // Squares without custom drawing keep the defaults just set. For a block the text colour box
    // stands for the block colour, so that is the value shown.
    if (s.CustomDraw()) {
        ForegroundColor->SetSelected(s.IsBlock() ? s.BlockColor() : s.ForeColor());
        BackgroundColor->SetSelected(s.BackColor());
    }
    // The circle counts only for a custom-drawn letter square with a shape; in the other cases the
    // box is cleared and its colour hidden.
    const bool circle = s.IsLet() && s.CustomDraw() && s.BackgroundShape() != TBackgroundShape::shpNone;
    SetChecked(BackCircle, circle);
    if (circle)
        CircleColor->SetSelected(s.CircleCol());
    CircleColor->setVisible(circle);
    const bool pic = s.BackgroundImage() != nullptr;
    picBut->setText(pic ? QStringLiteral("Eliminar fondo") : QStringLiteral("Imagen de fondo..."));
    RebusBox->setEnabled(pic);
    // A background picture takes the place of a background colour, so the colour cannot be chosen
    // while there is one.
    if (pic)
        BackgroundColor->setEnabled(false);
    SetChecked(RebusBox, m.Rebus());
    LetText->setText(m.LetterText());
    // Letter squares start in the letter edit, but only if no control is remembered from an
    // earlier use.
    if (m.IsLet() && g_focusedControl.isEmpty())
        LetText->setFocus();
    RightNum->setText(m.TopRightNumber());
    // Must be set before SetControlsFromModel, which enables the left number edit according to
    // this box. With default numbering the edit stays empty.
    SetChecked(DefNum, !m.CustomNumber());
    LeftNum->setText(m.CustomNumber() ? m.TopLeftNumber() : QString());
    SetControlsFromModel();
    // Comes after the filling, because the model's setters have been used above. From here on the
    // flags stand for the user's edits alone.
    m_viewSq->SetUnchanged();
    m_viewSq->ChangedLetterText = false;
    LetButton->setChecked(m.SqType() == TBlock::NonBlock);
    BlockButton->setChecked(m.SqType() == TBlock::Block);
    VoidButton->setChecked(m.SqType() == TBlock::Void);
    ClueButton->setChecked(m.SqType() == TBlock::ClueBlock);
    m_filling = false;
    RedrawPreviews();
}

// Call after SetSq, which fills the controls from one square; this then blanks those on which the
// selection differs. Boxes go grey, the buttons are released and the colour boxes lose their
// selection. The model's values stay as they are.
void TPropertyBox::SetMixed(const TPropMixed& mixed)
{
    if (mixed.Kind)
        for (QPushButton* b : {LetButton, BlockButton, VoidButton, ClueButton})
            b->setChecked(false);
    // Colours are blanked only when all the squares share a kind. Index -1 leaves the box with no
    // current entry.
    if (!mixed.Kind && mixed.BackColor)
        BackgroundColor->setCurrentIndex(-1);
    if (!mixed.Kind && mixed.ForeColor)
        ForegroundColor->setCurrentIndex(-1);
    // These controls apply to letter squares only; the ones below are greyed for the other kinds
    // as well.
    if (m_viewSq->IsLet()) {
        if (mixed.Italic)
            ItalicButton->setChecked(false);
        if (mixed.Bold)
            BoldButton->setChecked(false);
        if (mixed.PuzVis)
            SetGrey(SolVisCheck);
        if (mixed.NoNumberAc)
            SetGrey(NoNumberAc);
        if (mixed.NoNumberDn)
            SetGrey(NoNumberDn);
    }
    if (mixed.BlankPuz)
        SetGrey(BlankPuz);
    if (mixed.Locked)
        SetGrey(LockedBox);
    if (mixed.SolFormat)
        SetGrey(SolFormat);
    // Read again here because the boxes may just have been blanked, so the model's flags match
    // what is shown.
    m_viewSq->ForeColorChosen = ForegroundColor->HasChoice();
    m_viewSq->BackColorChosen = BackgroundColor->HasChoice();
}

void TPropertyBox::SelectAllLetters()
{
    LetText->setFocus();
    LetText->selectAll();
}

// Adapts the colour controls to the model's kind and returns them to its defaults. Any particular
// colour must therefore be selected afterwards, as SetSq does.
void TPropertyBox::SetColorBoxesForKind()
{
    const TBlock kind = m_viewSq->SqType();
    const TColor fontColor = m_grid->Look().Font.Color();
    // For a block the box edits the block colour, so its default is the grid's block colour
    // instead of the font colour; the label changes to match below.
    const TColor foreDefault = kind == TBlock::Block ? m_grid->Look().DefBlockCol : fontColor;
    ForegroundColor->SetEntries(false, kind != TBlock::Void, foreDefault);
    if (kind != TBlock::Void)
        ForegroundColor->SetSelected(clDefault);
    BackgroundColor->SetEntries(true, kind == TBlock::ClueBlock, m_grid->Look().FDefClueBackCol);
    // A clue square starts on the default clue background, the other kinds on no background.
    BackgroundColor->SetSelected(kind == TBlock::ClueBlock ? clDefault : clNone);
    CircleColor->SetEntries(false, true, fontColor);
    CircleColor->SetSelected(clDefault);
    BackgroundColor->setEnabled(kind != TBlock::Block && !m_viewSq->BackgroundImage());
    BackLabel->setEnabled(kind != TBlock::Block);
    ForegroundColor->setEnabled(kind != TBlock::Void);
    TextColLabel->setEnabled(kind != TBlock::Void);
    BackCircle->setEnabled(kind == TBlock::NonBlock);
    // Follows the check box, not the model, which is why ChangeSqType clears BackCircle before
    // calling this.
    CircleColor->setVisible(BackCircle->isChecked());
    TextColLabel->setText(kind == TBlock::Block ? QStringLiteral("Color de bloque:") : QStringLiteral("&Texto:"));
    m_viewSq->ForeColorChosen = ForegroundColor->HasChoice();
    m_viewSq->BackColorChosen = BackgroundColor->HasChoice();
}

// Copies the model's flags to the controls and enables those that suit its kind. It uses
// SetChecked, so no handler runs and grey states disappear. The left number depends on DefNum,
// which must already be set.
void TPropertyBox::SetControlsFromModel()
{
    const TSquare& m = *m_viewSq;
    const bool letter = m.IsLet();
    BoldButton->setEnabled(letter);
    ItalicButton->setEnabled(letter);
    // Narrower than the test in SetSq, which looks at the picture alone: the square must also be a
    // letter square.
    RebusBox->setEnabled(letter && m.BackgroundImage());
    m_numberGroup->setEnabled(letter);
    m_letterGroup->setEnabled(letter);
    LeftNum->setEnabled(!DefNum->isChecked());
    LeftNumLabel->setEnabled(!DefNum->isChecked());
    // For other kinds the two buttons are disabled and keep their last position.
    if (letter) {
        ItalicButton->setChecked(m.Italic());
        BoldButton->setChecked(m.Bold());
    }
    SetChecked(SolVisCheck, m.PuzVisible());
    // The model stores the opposite sense: NoPuzFormat true shows as an unticked box.
    SetChecked(PuzFormat, !m.NoPuzFormat());
    SetChecked(SolFormat, m.FormattedSol());
    SetChecked(BlankPuz, m.BlankInPuz());
    SetChecked(LockedBox, m.Locked());
    // The argument selects the direction: true for across, false for down.
    SetChecked(NoNumberAc, m.DontNumber(true));
    SetChecked(NoNumberDn, m.DontNumber(false));
}

// Turns the model into another kind. The colours go back to the grid's defaults first, so that
// none chosen for the old kind is carried over; then the buttons, the model and the remaining
// controls are brought into line.
void TPropertyBox::ChangeSqType(TBlock kind)
{
    TPropSquare& m = *m_viewSq;
    m.SetBlockColor(m_grid->Look().DefBlockCol);
    m.SetForeColor(m_grid->Look().Font.Color());
    m.SetBackColor(clNone);
    m.SetModelKind(kind);
    // Clicking a checkable button toggles it, so pressing the kind already active would release
    // it. Clearing all four and checking the chosen one keeps exactly one down.
    for (QPushButton* b : {LetButton, BlockButton, VoidButton, ClueButton})
        b->setChecked(false);
    (kind == TBlock::NonBlock    ? LetButton
         : kind == TBlock::Block ? BlockButton
         : kind == TBlock::Void  ? VoidButton
                                 : ClueButton)
        ->setChecked(true);
    m.ChangedSqType = true;
    // Circle and picture puzzle belong to letter squares, so both are removed from model and
    // controls. This precedes SetColorBoxesForKind, which hides the circle colour according to the
    // cleared box.
    if (kind != TBlock::NonBlock) {
        m.SetBackgroundShape(TBackgroundShape::shpNone);
        SetChecked(BackCircle, false);
        SetChecked(RebusBox, false);
        m.SetRebus(false);
    }
    SetColorBoxesForKind();
    SetControlsFromModel();
}

void TPropertyBox::ChangeForeColor()
{
    if (m_filling)
        return;
    TPropSquare& m = *m_viewSq;
    // One box serves two properties: the block colour for blocks, the text colour for the rest.
    if (m.IsBlock())
        m.SetBlockColor(ForegroundColor->Selected());
    else
        m.SetForeColor(ForegroundColor->Selected());
    m.ForeColorChosen = true;
    // With the letter hidden in the puzzle and the solution unformatted, the new colour would have
    // no letter to show on, so solution formatting is switched on. SetChecked emits nothing, hence
    // the direct call of the handler.
    if (!SolVisCheck->isChecked() && !SolFormat->isChecked()) {
        SetChecked(SolFormat, true);
        SolFormatClick();
    }
}

void TPropertyBox::ChangeBackColor()
{
    if (m_filling)
        return;
    m_viewSq->SetBackColor(BackgroundColor->Selected());
    m_viewSq->BackColorChosen = true;
    m_viewSq->ChangedBackColor = true;
}

// Serves both the check box and the circle colour box. Switching on stores shape and colour
// together; switching off removes the shape and leaves the stored colour alone. Shape and colour
// are flagged as changed in both cases.
void TPropertyBox::BackCircleClick()
{
    TPropSquare& m = *m_viewSq;
    const bool on = BackCircle->isChecked();
    CircleColor->setVisible(on);
    if (on) {
        m.SetBackgroundShape(TBackgroundShape::shpCircle);
        m.SetCircleCol(CircleColor->Selected());
        // The selected squares become letter squares of this kind.
        m.ChangedSqType = true;
    } else {
        m.SetBackgroundShape(TBackgroundShape::shpNone);
    }
    m.ChangedShape = true;
    m.ChangedCircleCol = true;
}

// Keeps at least one of puzzle and solution formatting on. If only PuzFormat is ticked and the
// user clears it, SolFormat is ticked and SolFormatClick runs; that finds its own box ticked and
// stops, so the two handlers call each other at most once.
void TPropertyBox::PuzFormatClick()
{
    m_viewSq->SetNoPuzFormat(!PuzFormat->isChecked());
    m_viewSq->ChangedPuzFormat = true;
    if (!PuzFormat->isChecked() && !SolFormat->isChecked()) {
        SetChecked(SolFormat, true);
        SolFormatClick();
    }
}

// The counterpart of PuzFormatClick: clearing the last ticked format ticks the puzzle one.
void TPropertyBox::SolFormatClick()
{
    m_viewSq->SetFormattedSol(SolFormat->isChecked());
    m_viewSq->ChangedSolFormat = true;
    if (!SolFormat->isChecked() && !PuzFormat->isChecked()) {
        SetChecked(PuzFormat, true);
        PuzFormatClick();
    }
}

void TPropertyBox::RebusBoxClick()
{
    // Ticking forces formatting off in the puzzle and on in the solution. Both boxes and both
    // model values are set here directly, as SetChecked starts no handler. Unticking leaves the
    // formats as they stand.
    if (RebusBox->isChecked()) {
        SetChecked(PuzFormat, false);
        SetChecked(SolFormat, true);
        m_viewSq->SetNoPuzFormat(true);
        m_viewSq->SetFormattedSol(true);
        m_viewSq->ChangedPuzFormat = m_viewSq->ChangedSolFormat = true;
    }
    m_viewSq->SetRebus(RebusBox->isChecked());
    m_viewSq->ChangedRebus = true;
}

// One button with two roles, decided by whether the model has a picture: it removes the present
// one or asks for a file. Caption and enabled controls are switched along with it.
void TPropertyBox::picButClick()
{
    TPropSquare& m = *m_viewSq;
    if (m.BackgroundImage()) {
        m.SetBackgroundImage(nullptr);
        picBut->setText(QStringLiteral("Imagen de fondo..."));
        m.ChangedPic = true;
        BackgroundColor->setEnabled(true);
        // A picture puzzle square needs its picture, so removing the picture ends that state too
        // and flags it as changed.
        SetChecked(RebusBox, false);
        RebusBox->setEnabled(false);
        m.SetRebus(false);
        m.ChangedRebus = true;
        return;
    }
    TOpenDialogRequest request;
    request.title = QStringLiteral("Insertar imagen");
    request.defaultExt = QStringLiteral("png");
    request.fileTypes = FileTypesFromFilter(
        QStringLiteral("Cualquier archivo de imagen|*.wmf;*.emf;*.bmp;*.gif;*.png;*.jpg;*.jpeg;*.webp;*.svg|"
                       "Imagen|*.wmf;*.emf;*.svg|Mapa de bits|*.bmp"));
    // Cancelling the file dialog returns before anything in the model or the controls has been
    // touched.
    const auto chosen = ExecOpenDialog(this, request);
    if (!chosen || chosen->files.isEmpty())
        return;
    // The file is loaded into a local image first. If loading throws, the message is shown and the
    // model keeps its state, with no change flagged.
    TGridImage image;
    try {
        image.LoadFromFile(chosen->files.front());
    } catch (const SimpleMessageException& e) {
        MsgBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    m.SetBackgroundImage(&image);
    m.ChangedPic = true;
    BackgroundColor->setEnabled(false);
    picBut->setText(QStringLiteral("Eliminar fondo"));
    RebusBox->setEnabled(true);
}

// The box means default numbering, the model stores custom numbering, so the value is inverted.
// Ticking empties and disables the left edit; unticking fills it with the number SetSq read from
// the square.
void TPropertyBox::DefNumClick()
{
    const bool custom = !DefNum->isChecked();
    LeftNum->setEnabled(custom);
    LeftNumLabel->setEnabled(custom);
    LeftNum->setText(custom ? m_origLeftNum : QString());
    m_viewSq->ChangedDefNum = true;
    m_viewSq->SetCustomNumber(custom);
}

// Accepts unless the picture puzzle box is ticked without a background picture.
void TPropertyBox::Button1Click()
{
    if (m_viewSq->BackgroundImage() || !RebusBox->isChecked()) {
        accept();
        return;
    }
    MsgBox(QStringLiteral("Cuadrados de acertijo deben tener imagen de fondo. \n\n"
                          "Para ingresar múltiples letras en un cuadrado sin imagen sólo ingrese el texto debajo "
                          "de Mostrar Letras."),
           QStringLiteral("Acertijo"), MB_OK | MB_ICONERROR);
    // The message leaves the dialog open with the box cleared in both control and model, so
    // pressing OK again passes the test above.
    SetChecked(RebusBox, false);
    m_viewSq->SetRebus(false);
    m_viewSq->ChangedRebus = true;
}

} // namespace qlx
