/*
 * Builds the dialog of clue properties, moves the settings between a TClueFormatData and the
 * controls, and checks them before handing them on. SetValues fills the controls; OK, or the apply
 * button of the review, leads to CheckValues, which calls Apply with Values only when every check
 * has passed. Spacing is special: ReadSpacing turns the text into whole numbers in NumClueSpace
 * and NumBetweenSpace, and Values reads those members, not the fields, so a check must come first.
 * The font takes another way and is written to the grid as soon as it is chosen.
 */
#include "clues/ui/CluePropDi.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/Controls.h"
#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/PreferenceRanges.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qlx {

namespace {

const QString kPropCaption = QStringLiteral("Prop. De La Pista");

QCheckBox* PropCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A maxLength of 0 leaves QLineEdit's own limit in place, as the fill-in text does.
QLineEdit* PropEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Both ends are allowed values. A spin box pulls a value from outside into its range, so SetValues
// can show a different number from the one it was given.
QSpinBox* PropSpin(QWidget* parent, const char* name, int lo, int hi)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    return s;
}

} // namespace

// Turns centimetres as typed into whole thousandths, or returns nothing for text that is no number
// or lies outside 0 to 2 cm. In a locale with a decimal comma, 0,25 gives 250.
std::optional<int> ReadClueSpacing(const QString& text)
{
    bool ok = false;
    double cm = QLocale().toDouble(text.trimmed(), &ok);
    // Text that the user's locale does not accept gets a second try with a decimal point.
    if (!ok)
        cm = QLocale::c().toDouble(text.trimmed(), &ok);
    // The parser also accepts words such as inf and nan. A NaN would pass both range comparisons
    // below, as each is false for it, and reach the conversion to int.
    if (!ok || !std::isfinite(cm))
        return std::nullopt;
    // Rounding comes before the range test: 2.0004 becomes 2000 and is accepted, 2.001 becomes
    // 2001 and is refused.
    const double v = std::round(cm * 1000);
    if (v < 0 || v > 2000)
        return std::nullopt;
    return int(v);
}

// The pages are added in a fixed order, format 0, language 1, print 2. CheckValues and ReadSpacing
// use these numbers to bring up the page of a refused field, so a new page must not shift them.
// With fromReview the second button applies instead of cancelling.
TCluePropDi::TCluePropDi(QWidget* parent, TGrid* grid, bool fromReview)
    : QDialog(parent)
    , Grid(grid)
    , m_fromReview(fromReview)
{
    setObjectName(QStringLiteral("CluePropDi"));
    setWindowTitle(QStringLiteral("Prop. de la pista"));
    Pages = new QTabWidget(this);
    ShowWholeTitles(Pages);
    Pages->setObjectName(QStringLiteral("Pages"));

    // "Formato"
    auto* format = new QWidget;
    format->setObjectName(QStringLiteral("FormatPage"));
    auto* fl = new QGridLayout(format);
    auto* spaceBox = new QGroupBox(QStringLiteral("Espaciado (cm)"), format);
    auto* sl = new QFormLayout(spaceBox);
    // Five characters hold a value with three decimals, such as 0.125, which is the finest step
    // ReadClueSpacing keeps.
    NumClue = PropEdit(spaceBox, "NumClue", 5);
    BetweenClue = PropEdit(spaceBox, "BetweenClue", 5);
    sl->addRow(QStringLiteral("Pista-&Número:"), NumClue);
    sl->addRow(QStringLiteral("&Entre pistas:"), BetweenClue);
    fl->addWidget(spaceBox, 0, 0);
    auto* numBox = new QGroupBox(QStringLiteral("Números"), format);
    auto* nl = new QVBoxLayout(numBox);
    AlignLeft = PropCheck(numBox, "AlignLeft", QStringLiteral("Alinear pistas a la izq"));
    RightNum = PropCheck(numBox, "RightNum", QStringLiteral("Alineado a la de&r"));
    HideNum = PropCheck(numBox, "HideNum", QStringLiteral("&Ocultar número"));
    BoldNum = PropCheck(numBox, "BoldNum", QStringLiteral("Nú&meros en negrita"));
    PeriodNum = PropCheck(numBox, "PeriodNum", QStringLiteral("Con &período"));
    for (QWidget* w : {AlignLeft, RightNum, HideNum, BoldNum, PeriodNum})
        nl->addWidget(w);
    fl->addWidget(numBox, 1, 0);
    auto* methodBox = new QGroupBox(QStringLiteral("Enumeración de pista"), format);
    auto* ml = new QVBoxLayout(methodBox);
    NumberMethod = new QButtonGroup(this);
    NumberMethod->setObjectName(QStringLiteral("NumberMethod"));
    const char* methods[]
        = {"Nor&mal", "Por pr&imera letra", "Por po&sición", "Or&den aleatorio", "Aleatorio por dirección"};
    // The button ids 0 to 4 are converted directly to and from TClueNumbering, so the order of the
    // captions must follow that type's values.
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(methods[i]), methodBox);
        r->setObjectName(QStringLiteral("NumberMethod%1").arg(i));
        NumberMethod->addButton(r, i);
        ml->addWidget(r);
    }
    fl->addWidget(methodBox, 0, 1, 2, 1);
    auto* headBox = new QGroupBox(QStringLiteral("Encabezados"), format);
    auto* hl = new QGridLayout(headBox);
    AcText = PropEdit(headBox, "AcText", 30);
    DnText = PropEdit(headBox, "DnText", 30);
    hl->addWidget(BuddyLabel(QStringLiteral("Horizont&ales:"), AcText, headBox), 0, 0);
    hl->addWidget(AcText, 0, 1);
    hl->addWidget(BuddyLabel(QStringLiteral("&Verticales:"), DnText, headBox), 1, 0);
    hl->addWidget(DnText, 1, 1);
    Bold = PropCheck(headBox, "Bold", QStringLiteral("Negrita"));
    Italic = PropCheck(headBox, "Italic", QStringLiteral("Cursiva"));
    Underlined = PropCheck(headBox, "Underlined", QStringLiteral("Subrayado"));
    Centred = PropCheck(headBox, "Centred", QStringLiteral("Centrado"));
    auto* styles = new QHBoxLayout;
    for (QWidget* w : {Bold, Italic, Underlined, Centred})
        styles->addWidget(w);
    hl->addLayout(styles, 2, 0, 1, 2);
    fl->addWidget(headBox, 2, 0, 1, 2);
    PrintSolLen = PropCheck(format, "PrintSolLen", QStringLiteral("&Longitud de solución desp. pistas"));
    IfNum = PropCheck(format, "IfNum", QStringLiteral("Sólo si es compuesto"));
    OneLets = PropCheck(format, "OneLets", QStringLiteral("Pista palabras de una letra"));
    fl->addWidget(PrintSolLen, 3, 0);
    fl->addWidget(IfNum, 3, 1);
    fl->addWidget(OneLets, 4, 0);
    Pages->addTab(format, QStringLiteral("Formato"));

    // "Idiomas específicos"
    auto* lang = new QWidget;
    lang->setObjectName(QStringLiteral("LanguagePage"));
    auto* ll = new QFormLayout(lang);
    LinkTxt = PropEdit(lang, "LinkTxt", 50);
    // Limited to one character here; that it is not empty and differs from the other letter is
    // checked in CheckValues.
    ATxt = PropEdit(lang, "ATxt", 1);
    DTxt = PropEdit(lang, "DTxt", 1);
    AlphabetTxt = PropEdit(lang, "AlphabetTxt", 200);
    FillInText = PropEdit(lang, "FillInText", 0);
    ll->addRow(QStringLiteral("Texto de pista vincu&lado:"), LinkTxt);
    ll->addRow(QStringLiteral("Letr&a sola horizontalmente:"), ATxt);
    ll->addRow(QStringLiteral("L&etra sola verticalmente:"), DTxt);
    ll->addRow(QStringLiteral("Al&fabeto:"), AlphabetTxt);
    ll->addRow(QStringLiteral("&Texto para rellenar palabras:"), FillInText);
    Pages->addTab(lang, QStringLiteral("Idiomas específicos"));

    // "Copia impresa"
    auto* print = new QWidget;
    print->setObjectName(QStringLiteral("PrintPage"));
    auto* pl = new QFormLayout(print);
    pl->addRow(new QLabel(QStringLiteral("Estas configuraciones son globales para todos sus crucigramas."), print));
    // The printout's proportions: the ranges the settings reader holds them to.
    const auto rangedSpin = [print](const char* name, const QString& value) {
        const TPreferenceRange& r = *PreferenceRangeOf(value);
        return PropSpin(print, name, int(r.Min), int(r.Max));
    };
    ClueWidth = rangedSpin("ClueWidth", QStringLiteral("Clue Width"));
    GutterWidth = rangedSpin("GutterWidth", QStringLiteral("Clue Gutter"));
    ColumnSpace = rangedSpin("ColumnSpace", QStringLiteral("Column Space"));
    pl->addRow(QStringLiteral("Ancho de pista %:"), ClueWidth);
    pl->addRow(QStringLiteral("Ancho de canal %:"), GutterWidth);
    pl->addRow(QStringLiteral("Espacio entre columnas:"), ColumnSpace);
    SaveAsDefault = PropCheck(print, "SaveAsDefault", QStringLiteral("Guardar e&stas configuraciones por defecto"));
    pl->addRow(SaveAsDefault);
    Pages->addTab(print, QStringLiteral("Copia impresa"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(fromReview ? QStringLiteral("Aplicar") : QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Without auto-default, Enter still goes to OK when this button has the focus.
    CancelBtn->setAutoDefault(false);
    FontBtn = new QPushButton(QStringLiteral("&Fuente..."), this);
    FontBtn->setObjectName(QStringLiteral("FontBtn"));
    auto* templateBtn = new QPushButton(QStringLiteral("¿Guardar config,?"), this);
    templateBtn->setObjectName(QStringLiteral("TemplateBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FontBtn);
    buttons->addWidget(templateBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addLayout(buttons);

    connect(HideNum, &QCheckBox::clicked, this, &TCluePropDi::HideNumClick);
    // Together with the next connection this keeps one rule: right-aligned numbers need
    // left-aligned clues. Ticking RightNum ticks AlignLeft, and clearing AlignLeft clears
    // RightNum. Each acts in one direction only, so they do not set each other off in a circle.
    connect(RightNum, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            AlignLeft->setChecked(true);
    });
    connect(AlignLeft, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            RightNum->setChecked(false);
    });
    // Connected to clicked, not toggled, so the hint follows the user's own click and not a change
    // made by the code.
    connect(AlignLeft, &QCheckBox::clicked, this, &TCluePropDi::ReviewHint);
    connect(PrintSolLen, &QCheckBox::toggled, IfNum, &QWidget::setEnabled);
    connect(PrintSolLen, &QCheckBox::clicked, this, &TCluePropDi::ReviewHint);
    connect(OKBtn, &QPushButton::clicked, this, &TCluePropDi::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCluePropDi::CancelBtnClick);
    connect(FontBtn, &QPushButton::clicked, this, &TCluePropDi::FontClick);
    connect(templateBtn, &QPushButton::clicked, this, [this] {
        if (SaveTemplateHint)
            SaveTemplateHint(this);
    });
    // The callback can only be assigned after construction. The queued call runs when the event
    // loop next turns, so the caller has had time to set it; one assigned later would not bring
    // the button up.
    templateBtn->setVisible(false);
    // Shown once a host gives the hint.
    QMetaObject::invokeMethod(
        this, [this, templateBtn] { templateBtn->setVisible(bool(SaveTemplateHint)); }, Qt::QueuedConnection);
}

void TCluePropDi::SetValues(const TClueFormatData& d)
{
    const QLocale loc;
    // Four significant digits are enough for every accepted value up to 2 cm in thousandths, such
    // as 1.234. The text uses the user's locale, which ReadClueSpacing tries first.
    NumClue->setText(loc.toString(d.NumSpace, 'g', 4));
    BetweenClue->setText(loc.toString(d.BetweenSpace, 'g', 4));
    // The blocked signals keep the linked boxes from changing each other while they are filled, so
    // the stored combination appears as it is. The blockers last to the end of the method.
    QSignalBlocker b1(AlignLeft), b2(RightNum), b3(PrintSolLen);
    AlignLeft->setChecked(d.AlignLeft);
    RightNum->setChecked(d.RightNum);
    HideNum->setChecked(d.HideNum);
    BoldNum->setChecked(d.BoldNum);
    PeriodNum->setChecked(d.PeriodNum);
    // A stored number without a button leaves the selection as it was.
    if (QAbstractButton* b = NumberMethod->button(int(d.NumberMethod)))
        b->setChecked(true);
    AcText->setText(d.AcText);
    DnText->setText(d.DnText);
    Bold->setChecked(d.Bold);
    Italic->setChecked(d.Italic);
    Underlined->setChecked(d.Underlined);
    Centred->setChecked(d.Centred);
    PrintSolLen->setChecked(d.PrintSolLen);
    IfNum->setChecked(d.IfNum);
    // Done by hand, because the signal of PrintSolLen that normally does it is blocked here.
    IfNum->setEnabled(d.PrintSolLen);
    OneLets->setChecked(d.OneLets);
    LinkTxt->setText(d.LinkTxt);
    ATxt->setText(d.ATxt);
    DTxt->setText(d.DTxt);
    AlphabetTxt->setText(d.AlphabetTxt);
    FillInText->setText(d.FillInText);
    ClueWidth->setValue(d.ClueWidth);
    GutterWidth->setValue(d.GutterWidth);
    ColumnSpace->setValue(d.ColumnSpace);
    SaveAsDefault->setChecked(d.SaveAsDefault);
    // setChecked does not emit clicked, so the dependent boxes have to be updated by a direct
    // call.
    HideNumClick();
}

TClueFormatData TCluePropDi::Values() const
{
    TClueFormatData d;
    // Back from thousandths to centimetres: 250 gives 0.25. The two members hold what the last
    // successful ReadSpacing stored.
    d.NumSpace = NumClueSpace / 1000.0;
    d.BetweenSpace = NumBetweenSpace / 1000.0;
    d.AlignLeft = AlignLeft->isChecked();
    d.RightNum = RightNum->isChecked();
    d.HideNum = HideNum->isChecked();
    d.BoldNum = BoldNum->isChecked();
    d.PeriodNum = PeriodNum->isChecked();
    // checkedId is -1 when no button is chosen; the lower bound turns that into the first method.
    d.NumberMethod = TClueNumbering(std::max(0, NumberMethod->checkedId()));
    d.AcText = AcText->text();
    d.DnText = DnText->text();
    d.Bold = Bold->isChecked();
    d.Italic = Italic->isChecked();
    d.Underlined = Underlined->isChecked();
    d.Centred = Centred->isChecked();
    d.PrintSolLen = PrintSolLen->isChecked();
    d.IfNum = IfNum->isChecked();
    // A disabled IfNum keeps its tick, so the receiver is also told whether the tick counts.
    d.IfNumEnabled = IfNum->isEnabled();
    d.OneLets = OneLets->isChecked();
    d.LinkTxt = LinkTxt->text();
    d.ATxt = ATxt->text();
    d.DTxt = DTxt->text();
    d.AlphabetTxt = AlphabetTxt->text();
    d.FillInText = FillInText->text();
    d.ClueWidth = ClueWidth->value();
    d.GutterWidth = GutterWidth->value();
    d.ColumnSpace = ColumnSpace->value();
    d.SaveAsDefault = SaveAsDefault->isChecked();
    return d;
}

// Number styles have no effect on hidden numbers, so their boxes are disabled. Their ticks stay
// and are still returned by Values.
void TCluePropDi::HideNumClick()
{
    const bool on = !HideNum->isChecked();
    BoldNum->setEnabled(on);
    RightNum->setEnabled(on);
    PeriodNum->setEnabled(on);
}

// On refusal value keeps its old content, the page with the spacing fields comes up and the focus
// goes to the field. The same message serves for text that is no number.
bool TCluePropDi::ReadSpacing(QLineEdit* edit, int& value)
{
    const std::optional<int> v = ReadClueSpacing(edit->text());
    if (!v) {
        Pages->setCurrentIndex(0);
        MsgBox(QStringLiteral("Los valores para los espacios deben ser menores a los 2cm"),
               QStringLiteral("Error numérico"), MB_ICONERROR);
        edit->setFocus();
        return false;
    }
    value = *v;
    return true;
}

bool TCluePropDi::CheckValues()
{
    // The first failing check ends the method, so the user sees one message at a time: if the
    // first field is refused, the second is not read.
    if (!ReadSpacing(NumClue, NumClueSpace) || !ReadSpacing(BetweenClue, NumBetweenSpace))
        return false;
    if (ATxt->text().isEmpty() || DTxt->text().isEmpty() || ATxt->text() == DTxt->text()) {
        MsgBox(QStringLiteral("Las letras simples para posiciones verticales y horizontales debe ser una letra y "
                              "diferente"),
               kPropCaption, MB_ICONERROR);
        Pages->setCurrentIndex(1);
        ATxt->setFocus();
        return false;
    }
    // The two widths are percentages and must leave room beside them. A sum of 95 passes and 96 is
    // refused, so at least 5 percent stays for the answers.
    if (ClueWidth->value() + GutterWidth->value() >= 96) {
        MsgBox(QStringLiteral("¡Debe dejar espacio para las respuestas!"), kPropCaption, MB_ICONERROR);
        Pages->setCurrentIndex(2);
        ClueWidth->setFocus();
        return false;
    }
    // Reached only with all checks passed, and after both spacing members were refreshed, which
    // Values depends on. Without a callback the values are just checked.
    if (Apply)
        Apply(Values());
    return true;
}

// A refused value keeps the dialog open, so the user can correct it.
void TCluePropDi::OKBtnClick()
{
    if (CheckValues())
        accept();
}

// Opened from the review, the button applies the values and leaves the dialog open; otherwise it
// closes without applying them.
void TCluePropDi::CancelBtnClick()
{
    if (m_fromReview)
        CheckValues();
    else
        reject();
}

void TCluePropDi::FontClick()
{
    if (!Grid)
        return;
    QFontDialog dialog(Grid->ClueSettings().ClueFont.Font(), this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    QFont f = dialog.selectedFont();
    // Holds the size between 4 and 36 points, so 48 becomes 36. Qt reports -1 for a font set in
    // pixels, which would become 4.
    f.setPointSize(std::clamp(f.pointSize(), 4, 36));
    Grid->ClueSettings().ClueFont.Font() = f;
    Grid->ClueSettings().ClueFont.SetSize(f.pointSize());
    // The heading fields take on the new font, so the user sees it in the dialog at once.
    AcText->setFont(f);
    DnText->setFont(f);
    Grid->FixClueFontSizes();
    // The grid counts as changed from here on, whichever button closes the dialog later.
    Grid->SetHasChanged(true);
}

void TCluePropDi::ReviewHint()
{
    // The hint concerns the review window, so it is left out when the dialog was opened from
    // elsewhere or is not on screen yet.
    if (m_fromReview && isVisible())
        ShowHintDlg(kPropCaption,
                    QStringLiteral("Para facilitar la edición, esta configuración no se refleja en la ventana "
                                   "Revisar/Editar Pistas, pero se usará al exportar e imprimir"),
                    0, QStringLiteral("ReviewProp"));
}

} // namespace qlx
