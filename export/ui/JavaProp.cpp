// "Propiedades del Applet": one page per concern; the rules between the
// controls run on clicks and also when the window is filled, so a stored
// combination that the rules forbid opens already mended.

#include "export/ui/JavaProp.h"
#include "base/PreferenceRanges.h"
#include "base/ui/Controls.h"

#include "base/ui/ColorComboBox.h"
#include "base/ui/HelpTopics.h"
#include "export/WebExporter.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The position in this array is the button's index everywhere: entry i labels Captions[i], which
// starts with DefaultButtonCaption(i) and is stored in ButCapts[i]. Reordering the labels alone
// would put captions on the wrong buttons. The accented text is decoded with fromUtf8 when the
// rows are built.
const char* const kCaptionLabels[8] = {
    "Revelar (palabra):", "Comprobación:", "Enviar:", "Guardar:", "Revertir:", "Solución:", "Revelar letra:", "Lápiz:"};
// One spin box serves both texts. LayoutClick swaps them, because the stored ClueWidth is shown as
// a height once the clues sit below the grid.
const QString kWidthLabel = QStringLiteral("Ancho del visor de pista: ");
const QString kHeightLabel = QStringLiteral("Altura del visor de pistas:");

// The range also corrects stored values: QSpinBox clamps whatever setValue receives. With the
// limits 80 to 600 of ViewWidth, a stored 50 shows as 80, and GetProps then writes 80 back.
QSpinBox* JavaPropSpin(QWidget* parent, const char* name, int lo, int hi, int step = 1)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setSingleStep(step);
    return s;
}

// A box for a stored number of the table of ranges: the limits the settings
// reader holds the number to.
QSpinBox* RangedJavaPropSpin(QWidget* parent, const char* name, const QString& valueName, int step = 1)
{
    // The pointer is dereferenced without a check, so valueName must be an entry of the
    // "JavaExport" section in the range table.
    const TPreferenceRange& r = *PreferenceRangeOf(QStringLiteral("JavaExport"), valueName);
    return JavaPropSpin(parent, name, int(r.Min), int(r.Max), step);
}

// Returns the widget it was given, so that creating, naming and assigning a control fit in one
// expression while the concrete type is kept.
template <typename T> T* JavaPropNamed(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Works in three stages: build the seven pages, connect the signals, then choose the starting
// state. The order matters because the handlers reach across pages. LayoutClick, for instance,
// touches a label, a button option and the alphabet box, so every control has to exist before the
// first signal can arrive.
TJavaProp::TJavaProp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JavaProp"));
    setWindowTitle(QStringLiteral("Propiedades del Applet"));
    auto* layout = new QVBoxLayout(this);
    Pages = JavaPropNamed(new QTabWidget(this), "Pages");
    ShowWholeTitles(Pages);
    layout->addWidget(Pages);

    // ---- "Mostrar"
    auto* show = new QWidget;
    auto* sl = new QVBoxLayout(show);
    auto* clueBox = new QGroupBox(QStringLiteral("Diseño de pista"), show);
    auto* cl = new QVBoxLayout(clueBox);
    const char* layoutNames[3] = {"ClLayoutRight", "ClLayoutLeft", "ClLayoutBelow"};
    const QString layoutTexts[3] = {QStringLiteral("De&r. de la grilla"), QStringLiteral("Izquierda de &la grilla"),
                                    QStringLiteral("De&bajo de la grilla")};
    // The array index is the value stored in the record's Layout: 0 right, 1 left, 2 below. Texts,
    // object names and ClLayout must therefore keep the same order.
    auto* layoutGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        ClLayout[i] = JavaPropNamed(new QRadioButton(layoutTexts[i], clueBox), layoutNames[i]);
        layoutGroup->addButton(ClLayout[i], i);
        cl->addWidget(ClLayout[i]);
    }
    sl->addWidget(clueBox);
    auto* fontBox = new QGroupBox(QStringLiteral("Fuente De Pista"), show);
    auto* fl = new QHBoxLayout(fontBox);
    // These two need no QButtonGroup: radio buttons with the same parent exclude each other by
    // default, and fontBox holds only this pair.
    JClueFont[0] = JavaPropNamed(new QRadioButton(QStringLiteral("SanSeri&f"), fontBox), "JClueFontSans");
    JClueFont[1] = JavaPropNamed(new QRadioButton(QStringLiteral("&Times Roman"), fontBox), "JClueFontTimes");
    fl->addWidget(JClueFont[0]);
    fl->addWidget(JClueFont[1]);
    sl->addWidget(fontBox);
    auto* sizes = new QFormLayout;
    ViewWidth = JavaPropSpin(show, "ViewWidth", 80, 600);
    // Created by hand instead of letting addRow make it from a string, since LayoutClick needs the
    // pointer to change the text later.
    ViewWidthLabel = new QLabel(kWidthLabel, show);
    ViewWidthLabel->setObjectName(QStringLiteral("ViewWidthLabel"));
    ViewWidthLabel->setBuddy(ViewWidth);
    sizes->addRow(ViewWidthLabel, ViewWidth);
    Gutter = RangedJavaPropSpin(show, "Gutter", QStringLiteral("Clue gutter"));
    auto* gl = new QLabel(QStringLiteral("Mar&gen grilla-pista:"), show);
    gl->setBuddy(Gutter);
    sizes->addRow(gl, Gutter);
    sl->addLayout(sizes);
    auto* butBox = new QGroupBox(QStringLiteral("Diseño de botón"), show);
    auto* bl = new QHBoxLayout(butBox);
    auto* butGroup = new QButtonGroup(this);
    // Index 0 is left and 1 is below, matching JavaButtonLayout in the record. ButLayoutClick and
    // LayoutClick rely on the same numbering.
    ButLayout[0] = JavaPropNamed(new QRadioButton(QStringLiteral("Izquierda"), butBox), "ButLayoutLeft");
    ButLayout[1] = JavaPropNamed(new QRadioButton(QStringLiteral("Debajo"), butBox), "ButLayoutBelow");
    for (int i = 0; i < 2; ++i) {
        butGroup->addButton(ButLayout[i], i);
        bl->addWidget(ButLayout[i]);
    }
    sl->addWidget(butBox);
    BarSeps
        = JavaPropNamed(new QCheckBox(QStringLiteral("Mostrar separadores de barra en colocaciones"), show), "BarSeps");
    NumVis = JavaPropNamed(new QCheckBox(QStringLiteral("Números &visibles en la grilla"), show), "NumVis");
    ShowAlph = JavaPropNamed(new QCheckBox(QStringLiteral("Siempre mostrar alfabeto"), show), "ShowAlph");
    OnlyAlphabet
        = JavaPropNamed(new QCheckBox(QStringLiteral("Permitir solo caracteres en el alfabeto"), show), "OnlyAlphabet");
    for (QWidget* w : {static_cast<QWidget*>(BarSeps), static_cast<QWidget*>(NumVis), static_cast<QWidget*>(ShowAlph),
                       static_cast<QWidget*>(OnlyAlphabet)})
        sl->addWidget(w);
    sl->addStretch();
    // The page was created without a parent; addTab hands it to the tab widget, which deletes it
    // together with the dialog.
    Pages->addTab(show, QStringLiteral("Mostrar"));

    // ---- "Botones"
    auto* buttons = new QWidget;
    auto* btl = new QVBoxLayout(buttons);
    auto* capBox = new QGroupBox(QStringLiteral("Subtítulos de botones"), buttons);
    auto* capl = new QFormLayout(capBox);
    for (int i = 0; i < 8; ++i) {
        // The default text matters beyond the first display: SetProps skips blank stored captions,
        // so in a new window this is what the user sees for them.
        Captions[size_t(i)] = new QLineEdit(DefaultButtonCaption(i), capBox);
        // Object names count from 1 while the array counts from 0, so Captions[0] is "Caption1"
        // and Captions[7] is "Caption8".
        Captions[size_t(i)]->setObjectName(QStringLiteral("Caption%1").arg(i + 1));
        capl->addRow(QString::fromUtf8(kCaptionLabels[i]), Captions[size_t(i)]);
    }
    btl->addWidget(capBox);
    WideButtonsBut
        = JavaPropNamed(new QCheckBox(QStringLiteral("Siempre usar botones anchos"), buttons), "WideButtonsBut");
    btl->addWidget(WideButtonsBut);
    auto* cheats = new QHBoxLayout;
    LimitCheats = JavaPropNamed(new QCheckBox(QStringLiteral("Limitar trampas:"), buttons), "LimitCheats");
    // The number has a meaning only while LimitCheats is ticked. EnableDependents greys it
    // otherwise, and GetProps then stores 0 whatever it shows.
    MaxCheats = RangedJavaPropSpin(buttons, "MaxCheats", QStringLiteral("Max cheats"));
    cheats->addWidget(LimitCheats);
    cheats->addWidget(MaxCheats);
    cheats->addStretch();
    btl->addLayout(cheats);
    picButtons = JavaPropNamed(new QCheckBox(QStringLiteral("Botones gráficos"), buttons), "picButtons");
    btl->addWidget(picButtons);
    btl->addStretch();
    Pages->addTab(buttons, QStringLiteral("Botones"));

    // ---- "URLs"
    URLPage = new QWidget;
    URLPage->setObjectName(QStringLiteral("URLPage"));
    auto* ul = new QVBoxLayout(URLPage);
    auto* explain = new QLabel(QStringLiteral("Para usar los botones Guardar y Enviar debe tener ciertos scripts "
                                              "instalados en su servidor web. Ingrese abajo la ubicación de los "
                                              "scripts (Ver Ayuda)."),
                               URLPage);
    explain->setWordWrap(true);
    ul->addWidget(explain);
    // Adds a label with its edit beneath it to the URLs page. The buddy link is what makes the &
    // letter in a label move the focus to that edit.
    auto edit = [&](const char* name, const QString& label) {
        auto* l = new QLabel(label, URLPage);
        auto* e = new QLineEdit(URLPage);
        e->setObjectName(QLatin1String(name));
        l->setBuddy(e);
        ul->addWidget(l);
        ul->addWidget(e);
        return e;
    };
    SaveCGI = edit("SaveCGI", QStringLiteral("Guardar URL: (dejar en blanco para guardar e&stado en cookie) "));
    SubmitCGI = edit("SubmitCGI", QStringLiteral("Enviar &URL: "));
    auto* cbExplain = new QLabel(
        QStringLiteral("Ingrese el código base si los archivos de applet se encuentran en una carpeta web diferente:"),
        URLPage);
    cbExplain->setWordWrap(true);
    ul->addWidget(cbExplain);
    CodeBaseEd = edit("CodeBaseEd", QStringLiteral("Código base:"));
    FriendlySub = JavaPropNamed(new QCheckBox(QStringLiteral("Usar formato legible para presentación"), URLPage),
                                "FriendlySub");
    ul->addWidget(FriendlySub);
    ul->addStretch();
    Pages->addTab(URLPage, QStringLiteral("URLs"));

    // ---- "Colores"
    auto* colours = new QWidget;
    auto* col = new QFormLayout(colours);
    auto colour = [&](const char* name, const QString& label) {
        auto* c = new TColorComboBox(colours);
        c->setObjectName(QLatin1String(name));
        col->addRow(label, c);
        return c;
    };
    GridWd = colour("GridWd", QStringLiteral("Sele&c. palabra en grilla:"));
    GridSq = colour("GridSq", QStringLiteral("&Selec. de cuadrados:"));
    ClueCol = colour("ClueCol", QStringLiteral("Pista s&eleccionada:"));
    BackCol = colour("BackCol", QStringLiteral("&Fondo de applet:"));
    ShowWrong = JavaPropNamed(new QCheckBox(QStringLiteral("&Mostrar palabras erróneas en:"), colours), "ShowWrong");
    WrongCol = new TColorComboBox(colours);
    WrongCol->setObjectName(QStringLiteral("WrongCol"));
    // This preset stays visible when a record has ShowWrongLets off, because SetProps leaves the
    // colour alone in that case.
    WrongCol->SetSelectedColor(0xFF);
    // The check box takes the place of the row's label, so the switch and the colour it enables
    // stand side by side.
    col->addRow(ShowWrong, WrongCol);
    URL = colour("URL", QStringLiteral("indicios URL:"));
    ClueTxt = colour("ClueTxt", QStringLiteral("Color de Pista:"));
    CompletedClueTxt = colour("CompletedClueTxt", QStringLiteral("Color de pista completada:"));
    ClueFloatBackground = colour("ClueFloatBackground", QStringLiteral("Fondo flotante de pistas:"));
    PencilCol = colour("PencilCol", QStringLiteral("Color del lápiz:"));
    Pages->addTab(colours, QStringLiteral("Colores"));

    // ---- "Acciones"
    auto* actions = new QWidget;
    auto* al = new QVBoxLayout(actions);
    // Makes the two completion choices exclusive. No ids are given, since SetProps and GetProps
    // address the two buttons directly.
    auto* finGroup = new QButtonGroup(this);
    ShowMessage = JavaPropNamed(
        new QRadioButton(QStringLiteral("Mostrar casilla de mensaje completo con mensaje:"), actions), "ShowMessage");
    FinMsg = JavaPropNamed(new QPlainTextEdit(actions), "FinMsg");
    GotoPage = JavaPropNamed(new QRadioButton(QStringLiteral("Ir al sitio web:"), actions), "GotoPage");
    FinishedURLEd = JavaPropNamed(new QLineEdit(actions), "FinishedURLEd");
    finGroup->addButton(ShowMessage);
    finGroup->addButton(GotoPage);
    CorrectBox = JavaPropNamed(new QCheckBox(QStringLiteral("La solución debe ser correcta"), actions), "CorrectBox");
    TimerOnLoad
        = JavaPropNamed(new QCheckBox(QStringLiteral("El cronómetro se inicia al cargar"), actions), "TimerOnLoad");
    NoTimerPausing
        = JavaPropNamed(new QCheckBox(QStringLiteral("Inhabilitar pausa del cronómetro"), actions), "NoTimerPausing");
    SkipExisting = JavaPropNamed(
        new QCheckBox(QStringLiteral("Teclear en las celdas sobrescribe las letras existentes"), actions),
        "SkipExisting");
    for (QWidget* w :
         {static_cast<QWidget*>(ShowMessage), static_cast<QWidget*>(FinMsg), static_cast<QWidget*>(GotoPage),
          static_cast<QWidget*>(FinishedURLEd), static_cast<QWidget*>(CorrectBox), static_cast<QWidget*>(TimerOnLoad),
          static_cast<QWidget*>(NoTimerPausing), static_cast<QWidget*>(SkipExisting)})
        al->addWidget(w);
    Pages->addTab(actions, QStringLiteral("Acciones"));

    // ---- "Título y Derechos de Autor"
    auto* titles = new QWidget;
    auto* tl = new QFormLayout(titles);
    AppletTitle = JavaPropNamed(new QLineEdit(titles), "AppletTitle");
    AppletCopyright = JavaPropNamed(new QLineEdit(titles), "AppletCopyright");
    tl->addRow(QStringLiteral("Título:"), AppletTitle);
    tl->addRow(
        new QLabel(QStringLiteral("Usar %TITLE% como marcador para el título del rompecabezas actual."), titles));
    tl->addRow(QStringLiteral("Der. de Autor de rompecabezas:"), AppletCopyright);
    // The link has no real target. QLabel does not open links by itself unless told to, so a click
    // only emits linkActivated, which is connected to InsertCopyrightSymbol.
    InsertCopyright = new QLabel(QStringLiteral("<a href=\"#\">Insertar símbolo ©</a>"), titles);
    InsertCopyright->setObjectName(QStringLiteral("InsertCopyright"));
    InsertCopyright->setTextFormat(Qt::RichText);
    tl->addRow(InsertCopyright);
    Pages->addTab(titles, QStringLiteral("Título y Derechos de Autor"));

    // ---- "Desplazamiento"
    auto* scroll = new QWidget;
    auto* scl = new QFormLayout(scroll);
    auto* sx = new QLabel(QStringLiteral("Los rompecabezas grandes se muestran en una caja con barras de "
                                         "desplazamiento cuando el reproductor supera este tamaño."),
                          scroll);
    sx->setWordWrap(true);
    scl->addRow(sx);
    UseScrollBars = JavaPropNamed(new QCheckBox(QStringLiteral("&Utilice el tamaño máximo de la aplicación:"), scroll),
                                  "UseScrollBars");
    scl->addRow(UseScrollBars);
    // The step of 5 applies to the arrows and keys only; a typed value such as 603 is accepted if
    // it lies within the range.
    ScrollWidth = RangedJavaPropSpin(scroll, "ScrollWidth", QStringLiteral("Scroll width"), 5);
    // The spelling of the key is part of the lookup and has to match the table entry letter for
    // letter. Changing it here alone would make RangedJavaPropSpin search for another name.
    ScrollHeight = RangedJavaPropSpin(scroll, "ScrollHeight", QStringLiteral("Scroll heigth"), 5);
    ScrollWidthLabel = new QLabel(QStringLiteral("Ancho:"), scroll);
    ScrollHeightLabel = new QLabel(QStringLiteral("Altura:"), scroll);
    scl->addRow(ScrollWidthLabel, ScrollWidth);
    scl->addRow(ScrollHeightLabel, ScrollHeight);
    Pages->addTab(scroll, QStringLiteral("Desplazamiento"));

    auto* row = new QHBoxLayout;
    auto* ok = JavaPropNamed(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    // Enter in a line edit presses this button, and so runs the address check of OKClick.
    ok->setDefault(true);
    auto* cancel = JavaPropNamed(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBtn");
    // The topic of the interactive puzzle's export, which these options
    // belong to.
    SetHelpContext(this, 5004);
    QPushButton* help = NewHelpButton(this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);

    connect(ok, &QPushButton::clicked, this, &TJavaProp::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Switching a radio button emits toggled twice, once for the button going off and once for the
    // one going on. Reacting only to the latter runs the rule once, when the new choice is already
    // in place.
    for (QRadioButton* r : ClLayout)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                LayoutClick();
        });
    for (QRadioButton* r : ButLayout)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ButLayoutClick();
        });
    // Only this box passes true, so only ticking the alphabet itself may move the clues away from
    // below the grid.
    connect(ShowAlph, &QCheckBox::toggled, this, [this] { AlphabetClick(true); });
    connect(OnlyAlphabet, &QCheckBox::toggled, this, [this] { AlphabetClick(false); });
    connect(SkipExisting, &QCheckBox::toggled, this, [this] { AlphabetClick(false); });
    for (QCheckBox* b : {ShowWrong, LimitCheats, UseScrollBars})
        connect(b, &QCheckBox::toggled, this, &TJavaProp::EnableDependents);
    connect(InsertCopyright, &QLabel::linkActivated, this, &TJavaProp::InsertCopyrightSymbol);
    // The signals are already connected, so these calls run the layout rules as a user's click
    // would.
    ClLayout[0]->setChecked(true);
    JClueFont[0]->setChecked(true);
    ButLayout[0]->setChecked(true);
    ShowMessage->setChecked(true);
    // The check boxes are still in their initial unticked state and have emitted nothing, so the
    // dependent controls must be greyed explicitly here. The next call does the same for
    // OnlyAlphabet.
    EnableDependents();
    AlphabetClick(false);
}

// Clues below the grid exclude both buttons below and the permanent alphabet, so choosing that
// layout gives up the other two. The reverse rules are in ButLayoutClick and AlphabetClick: the
// choice made last wins.
void TJavaProp::LayoutClick()
{
    if (ClLayout[2]->isChecked()) {
        ViewWidthLabel->setText(kHeightLabel);
        ButLayout[0]->setChecked(true);
        // If the box was ticked, this emits toggled and runs AlphabetClick(true), which in turn
        // clears and disables OnlyAlphabet.
        ShowAlph->setChecked(false);
    } else {
        ViewWidthLabel->setText(kWidthLabel);
    }
}

// The counterpart of LayoutClick: choosing buttons below while the clues are also below sends the
// clues to the left. Checking ClLayout[1] then runs LayoutClick, which puts the width text back on
// the label.
void TJavaProp::ButLayoutClick()
{
    if (ButLayout[1]->isChecked() && ClLayout[2]->isChecked())
        ClLayout[1]->setChecked(true);
}

// Keeps OnlyAlphabet dependent on ShowAlph, and moves the clues when the alphabet is switched on
// while they are below. The changes made here emit signals that lead back into this method;
// m_changing turns those nested calls into no-ops.
void TJavaProp::AlphabetClick(bool fromAlphabetBox)
{
    if (m_changing)
        return;
    m_changing = true;
    // The clues go to the right. LayoutClick runs during this call but finds ClLayout[2] already
    // off, so it only restores the width label and leaves ShowAlph ticked.
    if (fromAlphabetBox && ShowAlph->isChecked() && ClLayout[2]->isChecked())
        ClLayout[0]->setChecked(true);
    if (!ShowAlph->isChecked())
        OnlyAlphabet->setChecked(false);
    OnlyAlphabet->setEnabled(ShowAlph->isChecked());
    m_changing = false;
}

// Sets every dependent control from the current state of its box, not from the signal's argument,
// so it can be called at any time, as the constructor and SetProps do.
void TJavaProp::EnableDependents()
{
    WrongCol->setEnabled(ShowWrong->isChecked());
    MaxCheats->setEnabled(LimitCheats->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(ScrollWidth), static_cast<QWidget*>(ScrollHeight),
                       static_cast<QWidget*>(ScrollWidthLabel), static_cast<QWidget*>(ScrollHeightLabel)})
        w->setEnabled(UseScrollBars->isChecked());
}

void TJavaProp::InsertCopyrightSymbol()
{
    // Inserts at the cursor and replaces selected text, leaving the rest of the line as it is.
    AppletCopyright->insert(QStringLiteral("©"));
}

// Fills the controls while the signals stay connected, so the rules mend conflicts along the way
// and the order of the lines decides which setting survives. What GetProps returns afterwards can
// therefore differ from p even if the user changes nothing.
void TJavaProp::SetProps(const TJavaAppProps& p, bool byLetter, bool uploading)
{
    // Buttons first: clues below then move them to the left, as a click on
    // the clue layout would.
    ButLayout[p.JavaButtonLayout == 1 ? 1 : 0]->setChecked(true);
    // Values above 2 fall back to 0, clues on the right. With JavaButtonLayout 1 and Layout 2, the
    // line above checks buttons below, then this one checks clues below and LayoutClick returns
    // the buttons to the left: the result is Layout 2 with JavaButtonLayout 0.
    ClLayout[p.Layout <= 2 ? p.Layout : 0]->setChecked(true);
    JClueFont[p.Font == 1 ? 1 : 0]->setChecked(true);
    ViewWidth->setValue(p.ClueWidth);
    Gutter->setValue(p.ClueGutter);
    BarSeps->setChecked(p.BarSeparators);
    // A coded puzzle forces the numbers on and locks the box, so GetProps then stores NumVisible
    // as true even if the record had it off.
    NumVis->setChecked(p.NumVisible || byLetter);
    NumVis->setEnabled(!byLetter);
    // Comes after the layout, so the alphabet wins over clues below: Layout 2 with ShowAlphabet
    // set ticks the box, AlphabetClick(true) selects ClLayout[0], and the window shows Layout 0.
    ShowAlph->setChecked(p.ShowAlphabet);
    OnlyAlphabet->setChecked(p.OnlyAlphabet && p.ShowAlphabet);
    OnlyAlphabet->setEnabled(p.ShowAlphabet);
    for (int i = 0; i < 8; ++i) {
        // A blank or all-space caption leaves the edit's present text in place, which is the
        // default caption in a new window.
        const QString c = p.ButCapts[size_t(i)].trimmed();
        if (!c.isEmpty())
            Captions[size_t(i)]->setText(c);
    }
    WideButtonsBut->setChecked(p.ForceWideButtons);
    // Zero in the record means no limit. It is not put into the spin box, which keeps its number
    // ready in case the user ticks the limit.
    if (p.MaxCheats != 0)
        MaxCheats->setValue(p.MaxCheats);
    LimitCheats->setChecked(p.MaxCheats != 0);
    picButtons->setChecked(p.GraphicalButtons);
    SaveCGI->setText(p.SaveURL);
    SubmitCGI->setText(p.SubmitURL);
    CodeBaseEd->setText(p.CodeBase);
    FriendlySub->setChecked(p.FriendlySubmit);
    // Only the tab is hidden. Its edits were filled just above, so GetProps still returns the
    // stored addresses instead of blanking them.
    Pages->setTabVisible(Pages->indexOf(URLPage), !uploading);
    GridWd->SetSelectedColor(p.GridWordCol);
    GridSq->SetSelectedColor(p.GridSqCol);
    ClueCol->SetSelectedColor(p.ClueSelCol);
    BackCol->SetSelectedColor(p.AppBackCol);
    ShowWrong->setChecked(p.ShowWrongLets);
    if (p.ShowWrongLets)
        WrongCol->SetSelectedColor(p.ShowWrongCol);
    URL->SetSelectedColor(p.URLCol);
    ClueTxt->SetSelectedColor(p.ClueCol);
    CompletedClueTxt->SetSelectedColor(p.ClueSolvedCol);
    ClueFloatBackground->SetSelectedColor(p.ClueFloatBackgroundCol);
    PencilCol->SetSelectedColor(p.PencilColor);
    FinMsg->setPlainText(p.CompletionMessage.trimmed());
    CorrectBox->setChecked(p.JavaCompleteIfCorrect);
    (p.FinishedGotoURL ? GotoPage : ShowMessage)->setChecked(true);
    FinishedURLEd->setText(p.FinishedURL);
    TimerOnLoad->setChecked(p.LoadTimer);
    NoTimerPausing->setChecked(p.NoPause);
    SkipExisting->setChecked(p.SkipExisting);
    AppletTitle->setText(p.TitleTem);
    AppletCopyright->setText(p.CopyrightTem);
    UseScrollBars->setChecked(p.UseScrollers);
    // The size is taken over only when the limit is in use; otherwise the boxes keep their present
    // numbers.
    if (p.UseScrollers) {
        ScrollWidth->setValue(p.ScrollWidth);
        ScrollHeight->setValue(p.ScrollHeight);
    }
    // setChecked emits nothing when the state does not change, for example for Layout 0 in a new
    // window. Running the rules once more brings labels and enabled states in line regardless of
    // which signals fired.
    LayoutClick();
    AlphabetClick(false);
    EnableDependents();
}

// Pass the record that SetProps was given, or a copy of it: the wrong-letter colour and the scroll
// size are written only when their switches are on, and otherwise keep the values already in p.
void TJavaProp::GetProps(TJavaAppProps& p) const
{
    p.Layout = ClLayout[2]->isChecked() ? 2 : ClLayout[1]->isChecked() ? 1 : 0;
    p.Font = JClueFont[1]->isChecked() ? 1 : 0;
    p.ClueWidth = ViewWidth->value();
    p.ClueGutter = Gutter->value();
    p.JavaButtonLayout = ButLayout[1]->isChecked() ? 1 : 0;
    p.BarSeparators = BarSeps->isChecked();
    p.NumVisible = NumVis->isChecked();
    p.ShowAlphabet = ShowAlph->isChecked();
    p.OnlyAlphabet = OnlyAlphabet->isChecked();
    // A caption the user has emptied is stored blank, and a new window shows the default for it
    // again.
    for (int i = 0; i < 8; ++i)
        p.ButCapts[size_t(i)] = Captions[size_t(i)]->text().trimmed();
    p.ForceWideButtons = WideButtonsBut->isChecked();
    // Folds the box and the number into one field: ticked with 5 gives 5, unticked gives 0, which
    // SetProps reads back as no limit.
    p.MaxCheats = LimitCheats->isChecked() ? MaxCheats->value() : 0;
    p.GraphicalButtons = picButtons->isChecked();
    p.SaveURL = SaveCGI->text().trimmed();
    p.SubmitURL = SubmitCGI->text().trimmed();
    p.CodeBase = CodeBaseEd->text().trimmed();
    p.FriendlySubmit = FriendlySub->isChecked();
    p.GridWordCol = GridWd->SelectedColor();
    p.GridSqCol = GridSq->SelectedColor();
    p.ClueSelCol = ClueCol->SelectedColor();
    p.AppBackCol = BackCol->SelectedColor();
    p.ShowWrongLets = ShowWrong->isChecked();
    if (p.ShowWrongLets)
        p.ShowWrongCol = WrongCol->SelectedColor();
    p.URLCol = URL->SelectedColor();
    p.ClueCol = ClueTxt->SelectedColor();
    p.ClueSolvedCol = CompletedClueTxt->SelectedColor();
    p.ClueFloatBackgroundCol = ClueFloatBackground->SelectedColor();
    p.PencilColor = PencilCol->SelectedColor();
    p.CompletionMessage = FinMsg->toPlainText().trimmed();
    p.JavaCompleteIfCorrect = CorrectBox->isChecked();
    p.FinishedGotoURL = GotoPage->isChecked();
    p.FinishedURL = FinishedURLEd->text();
    p.LoadTimer = TimerOnLoad->isChecked();
    p.NoPause = NoTimerPausing->isChecked();
    p.SkipExisting = SkipExisting->isChecked();
    p.TitleTem = AppletTitle->text().trimmed().isEmpty() ? QString() : AppletTitle->text();
    p.CopyrightTem = AppletCopyright->text().trimmed().isEmpty() ? QString() : AppletCopyright->text();
    p.UseScrollers = UseScrollBars->isChecked();
    if (p.UseScrollers) {
        p.ScrollWidth = ScrollWidth->value();
        p.ScrollHeight = ScrollHeight->value();
    }
}

// Checks the fields in array order and stops at the first one refused, so the user sees one
// message at a time. FinishedURLEd is checked whichever completion action is selected.
QString TJavaProp::AddressProblem() const
{
    const std::pair<QLineEdit*, QString> fields[] = {
        {SaveCGI, QStringLiteral("Guardar URL")},
        {SubmitCGI, QStringLiteral("Enviar URL")},
        {CodeBaseEd, QStringLiteral("Código base")},
        {FinishedURLEd, QStringLiteral("Ir al sitio web")},
    };
    for (const auto& [edit, name] : fields) {
        const QString text = edit->text().trimmed();
        // Blank fields pass, since an address is optional. For other text, an empty result from
        // SafeWebAddress is the sign of refusal.
        if (!text.isEmpty() && SafeWebAddress(text).isEmpty())
            return QStringLiteral("La dirección de «%1» no es válida: use una dirección http, https o relativa.")
                .arg(name);
    }
    return QString();
}

// On a refused address the window stays open with all entries intact. Accepting does not write the
// record; that takes a separate call to GetProps.
void TJavaProp::OKClick()
{
    const QString problem = AddressProblem();
    if (!problem.isEmpty()) {
        MsgBox(problem, QStringLiteral("Propiedades del Applet"), MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

} // namespace qlx
