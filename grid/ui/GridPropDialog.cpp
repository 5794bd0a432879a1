/*
 * Builds the one dialog for a grid's puzzle-wide settings and moves values between its controls
 * and a TGrid. The constructor creates the tabs, connects the enabling rules and lastly calls
 * BindControls, which records in m_bindings how values are loaded and stored. ShowGrid loads a
 * grid through those rows and then applies the enabling rules; StoreInto runs the rows the other
 * way. OK and Aplicar both check the two cell sizes first, and after that the writing back is left
 * to the caller. The context menu of the clue line list is the exception: once confirmed, it
 * changes LastGrid at once.
 */
#include "grid/ui/GridPropDialog.h"
#include "base/ui/Controls.h"

#include "base/Hints.h"
#include "base/Hourglass.h"
#include "base/ui/ColorComboBox.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/GridProperties.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

// A QPointer turns null by itself when the dialog is destroyed, for instance together with its
// parent, so Instance can then build a new one instead of returning a dangling pointer.
QPointer<TGridPropDialog> g_dialog;

// A number box showing its design default until a grid's value replaces
// it: boxes the dialog fills only for some grids (the copyright size, the
// arrow sizes) show that default for the others.
QSpinBox* Spin(const char* name, int lo, int hi, int def, int step = 1)
{
    auto* s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    // The range has to come before the value, because a new QSpinBox runs from 0 to 99 and clamps
    // what it is given: with the order swapped, ZoomBox's default of 100 would become 99.
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(def);
    return s;
}

QCheckBox* Check(const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    return c;
}

TColorComboBox* ColorBox(const char* name)
{
    auto* c = new TColorComboBox;
    c->setObjectName(QLatin1String(name));
    return c;
}

// A group of radio buttons, item i with id i.
QButtonGroup* Radios(QWidget* owner, const char* name, QBoxLayout* into, const QStringList& captions,
                     QList<QRadioButton*>* made = nullptr)
{
    // The group is not a widget and goes into no layout, so it needs owner as its parent to be
    // freed. The buttons are taken over by the widget that holds the layout.
    auto* g = new QButtonGroup(owner);
    g->setObjectName(QLatin1String(name));
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i]);
        // The object name is the group's name plus the index, so the third button of "Columns" is
        // "Columns2".
        b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        // The id is the position in captions, and code such as the DefBlockType row in
        // BindControls relies on it. Reordering the captions therefore changes what a choice
        // means.
        g->addButton(b, i);
        into->addWidget(b);
        if (made)
            *made << b;
    }
    return g;
}

QWidget* Labelled(const QString& caption, QWidget* field)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption);
    // The buddy makes an & shortcut in the caption move the focus to the field, since a label
    // takes no input itself.
    label->setBuddy(field);
    l->addWidget(label);
    l->addWidget(field);
    return w;
}

} // namespace

// Creates the dialog if there is none and otherwise returns the existing one, so owner matters
// only on the call that creates it. The settings of the last grid stay in the controls until
// ShowGrid is called again.
TGridPropDialog* TGridPropDialog::Instance(QWidget* owner)
{
    if (!g_dialog)
        g_dialog = new TGridPropDialog(owner);
    return g_dialog;
}

// Builds the controls tab by tab with their starting values, then connects the signals, then binds
// the controls to grid fields. Widgets are made without a parent and get one when their layout is
// attached. The values set here are placeholders until ShowGrid loads a grid.
TGridPropDialog::TGridPropDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GridPropDialog"));
    setWindowTitle(QStringLiteral("Propiedades de grilla"));
    Pages = new QTabWidget;
    ShowWholeTitles(Pages);
    Pages->setObjectName(QStringLiteral("Pages"));

    // ---- "Estándar"
    auto* standard = new QWidget;
    auto* sl = new QGridLayout(standard);
    auto* sizes = new QGroupBox(QStringLiteral("Tamaño % de cuadrados"));
    auto* sizesL = new QFormLayout(sizes);
    // The limits come from TGridSizeRec, so the box and the grid share one definition of the
    // allowed range; the last argument is just the starting value.
    sizesL->addRow(QStringLiteral("&Letras:"),
                   LetterSizeSpin
                   = Spin("LetterSizeSpin", TGridSizeRec::LetterRange.Min, TGridSizeRec::LetterRange.Max, 76));
    sizesL->addRow(QStringLiteral("Lí&neas:"),
                   LineWidthSpin
                   = Spin("LineWidthSpin", TGridSizeRec::LinesRange.Min, TGridSizeRec::LinesRange.Max, 5));
    sizesL->addRow(QStringLiteral("&Barras/borde:"),
                   BarWidthSpin = Spin("BarWidthSpin", TGridSizeRec::BarsRange.Min, TGridSizeRec::BarsRange.Max, 15));
    sizesL->addRow(QStringLiteral("Nú&meros:"),
                   NumberSizeSpin
                   = Spin("NumberSizeSpin", TGridSizeRec::NumberRange.Min, TGridSizeRec::NumberRange.Max, 34));
    auto* colours = new QGroupBox(QStringLiteral("Colores"));
    auto* coloursL = new QFormLayout(colours);
    coloursL->addRow(QStringLiteral("Bl&oques:"), BlockColCombo = ColorBox("BlockColCombo"));
    coloursL->addRow(QStringLiteral("&Fondo cuadro pista:"), ClueSqCombo = ColorBox("ClueSqCombo"));
    coloursL->addRow(QStringLiteral("Lín&eas:"), ColCombo = ColorBox("ColCombo"));
    coloursL->addRow(QStringLiteral("Letra&s:"), LetCol = ColorBox("LetCol"));
    coloursL->addRow(QStringLiteral("Números:"), NumCol = ColorBox("NumCol"));
    coloursL->addRow(QStringLiteral("&Palabras clave:"), KeyWordCombo = ColorBox("KeyWordCombo"));
    // Only the clue square background is given a "none" entry; the other colour boxes are left
    // without one.
    ClueSqCombo->SetHasNone(true);
    for (TColorComboBox* c : {BlockColCombo, ColCombo, LetCol, NumCol, KeyWordCombo})
        c->SetSelectedColor(0x000000); // black
    // The low byte holds red, so 0x000080 is red 128 with no green or blue.
    ClueSqCombo->SetSelectedColor(0x000080); // maroon
    auto* numbering = new QGroupBox(QStringLiteral("Numeración"));
    auto* numberingL = new QVBoxLayout(numbering);
    // The ids run from 0 for the normal numbering to 3 for none, in the order of the captions.
    NumberingButs = Radios(this, "NumberingButs", numberingL,
                           {QStringLiteral("No&rmal"), QStringLiteral("Se&cuencialmente"), QStringLiteral("Po&r letra"),
                            QStringLiteral("N&inguno")});
    auto* cellSizes = new QGroupBox(QStringLiteral("Tamaños de cuadrados"));
    auto* cellL = new QFormLayout(cellSizes);
    // Makes a box for a cell size in millimetres. The mask keeps the point and the unit in place,
    // so the text has a fixed shape such as "07.50 mm" and is read through displayText, which
    // includes the mask's own characters.
    auto sizeBox = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        // Two places before the point and two after; blank places count 0.
        e->setInputMask(QStringLiteral("99.99 mm; "));
        return e;
    };
    cellL->addRow(QStringLiteral("P&uzzle:"), PuzSizeBox = sizeBox("PuzSizeBox"));
    cellL->addRow(QStringLiteral("Solución:"), SolSizeBox = sizeBox("SolSizeBox"));
    cellL->addRow(QStringLiteral("&Zoom %:"), ZoomBox = Spin("ZoomBox", 5, 999, 100, 5));
    auto* lines = new QGroupBox(QStringLiteral("Líneas de grilla"));
    auto* linesL = new QVBoxLayout(lines);
    linesL->addWidget(ThickBorderCheck = Check("ThickBorderCheck", QStringLiteral("Bor&de grueso")));
    linesL->addWidget(noLines = Check("noLines", QStringLiteral("Sin líneas internas")));
    sl->addWidget(sizes, 0, 0);
    sl->addWidget(colours, 0, 1);
    sl->addWidget(numbering, 1, 0);
    sl->addWidget(cellSizes, 1, 1);
    sl->addWidget(lines, 2, 0);
    Pages->addTab(standard, QStringLiteral("Estándar"));

    // ---- "Avanzado"
    auto* advanced = new QWidget;
    auto* al = new QGridLayout(advanced);
    auto* sides = new QGroupBox;
    auto* sidesL = new QVBoxLayout(sides);
    sidesL->addWidget(
        new QLabel(QStringLiteral("Estas configuraciones también se usarán para enumerar pistas por posición")));
    auto* colRow = new QHBoxLayout;
    auto* colBox = new QGroupBox(QStringLiteral("Columnas"));
    auto* colL = new QVBoxLayout(colBox);
    // Collects the buttons as Radios makes them. The Roman numeral choice is the last caption of
    // both groups, so made.last() fetches it for ShowGrid to show or hide.
    QList<QRadioButton*> made;
    Columns = Radios(
        this, "Columns", colL,
        {QStringLiteral("&Números"), QStringLiteral("&Alfabéticamente"), QStringLiteral("Núme&ros romanos")}, &made);
    ColumnsRoman = made.last();
    made.clear();
    auto* rowBox = new QGroupBox(QStringLiteral("Filas"));
    auto* rowL = new QVBoxLayout(rowBox);
    Rows = Radios(this, "Rows", rowL,
                  {QStringLiteral("Nú&meros"), QStringLiteral("A&lfabéticamente"), QStringLiteral("Númer&os romanos")},
                  &made);
    RowsRoman = made.last();
    colRow->addWidget(colBox);
    colRow->addWidget(rowBox);
    sidesL->addLayout(colRow);
    auto* dbl = new QGroupBox(QStringLiteral("Doble clic"));
    auto* dblL = new QVBoxLayout(dbl);
    // Despite the member name, a tick here means that blocks are allowed, as the caption says;
    // NoBarsBox works the same way for bars. The enabling rules below read both boxes in this
    // sense.
    dblL->addWidget(NoBlocksBox = Check("NoBlocksBox", QStringLiteral("&Permitir bloques")));
    dblL->addWidget(NoBarsBox = Check("NoBarsBox", QStringLiteral("Permitir &barras")));
    // Both start ticked, which satisfies the rule that at least one kind stays allowed. The
    // handlers are not connected yet, so nothing reacts to these two calls.
    NoBlocksBox->setChecked(true);
    NoBarsBox->setChecked(true);
    auto* blockStyle = new QGroupBox(QStringLiteral("Estilo de bloque"));
    auto* bsL = new QHBoxLayout(blockStyle);
    bsL->addWidget(ItBlockStyle = Check("ItBlockStyle", QStringLiteral("Bloques est&ilo italiano")));
    // Kept as a member because ItBlockStyleClick greys the caption together with its box.
    ItBlockMarLabel = new QLabel(QStringLiteral("Mar&gen %"));
    bsL->addWidget(ItBlockMarLabel);
    bsL->addWidget(ItBlockMar = Spin("ItBlockMar", 1, 45, 1));
    ItBlockMarLabel->setBuddy(ItBlockMar);
    auto* ws = new QGroupBox(QStringLiteral("Palabras de sopa de letras"));
    auto* wsL = new QVBoxLayout(ws);
    WordSearchLines = Radios(this, "WordSearchLines", wsL, {QStringLiteral("Círculos"), QStringLiteral("Líneas")});
    auto* copyright = new QGroupBox(QStringLiteral("Copyright"));
    auto* copyL = new QVBoxLayout(copyright);
    copyL->addWidget(CopyrightBelow = Check("CopyrightBelow", QStringLiteral("Copyright bajo la grilla")));
    copyL->addWidget(
        Labelled(QStringLiteral("Tamaño % de cuadrados:"), CopyrightSize = Spin("CopyrightSize", 10, 80, 34)));
    copyL->addWidget(CopyrightSolCheck = Check("CopyrightSolCheck", QStringLiteral("Puzzle y solución")));
    // Sits on the page and not in the button row, so it is connected by hand below to infoClicked.
    Button5 = new QPushButton(QStringLiteral("Derechos de autor...."));
    Button5->setObjectName(QStringLiteral("Button5"));
    copyL->addWidget(Button5);
    al->addWidget(sides, 0, 0, 1, 2);
    al->addWidget(dbl, 1, 0);
    al->addWidget(NumberSides = Check("NumberSides", QStringLiteral("Lado&s de grilla numerados")), 1, 1);
    al->addWidget(blockStyle, 2, 0);
    al->addWidget(ws, 2, 1);
    al->addWidget(copyright, 3, 0, 1, 2);
    Pages->addTab(advanced, QStringLiteral("Avanzado"));

    // ---- "Cuadrados de pista"
    auto* clues = new QWidget;
    auto* cl = new QVBoxLayout(clues);
    ClueSqLines = new QListWidget;
    ClueSqLines->setObjectName(QStringLiteral("ClueSqLines"));
    ClueSqLines->addItems(ClueSqLineEntries());
    // Starts on the entry for 5 lines without a half line; ShowGrid replaces it with the grid's
    // own default.
    ClueSqLines->setCurrentRow(ClueSqLinesIndex(5, false));
    // With this policy Qt builds the context menu from the list's own actions, so adding matchAll
    // to the list is enough to make it appear on a right click.
    ClueSqLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* matchAll
        = new QAction(QStringLiteral("Cambiar todos los cuadrados para que coincidan con este"), ClueSqLines);
    matchAll->setObjectName(QStringLiteral("Changeallsquarestomatchthis1"));
    ClueSqLines->addAction(matchAll);
    connect(matchAll, &QAction::triggered, this, [this] { Changeallsquarestomatchthis1Click(); });
    cl->addWidget(Labelled(QStringLiteral("Líneas &de cuadrados de pistas por defecto:"), ClueSqLines));
    cl->addWidget(Labelled(QStringLiteral("Medio línea %"), HalfPercent = Spin("HalfPercent", 5, 50, 30)));
    cl->addWidget(EvenVerticalSpacing
                  = Check("EvenVerticalSpacing", QStringLiteral("Espacio vertical independiente del contenido")));
    cl->addWidget(Labelled(QStringLiteral("Ancho de la línea divisoria de pistas (% del tamaño del cuadrado): "),
                           DividerWidth = Spin("DividerWidth", 1, 20, 2)));
    cl->addWidget(ClueSqLineWid
                  = Check("ClueSqLineWid", QStringLiteral("D&ivisores de cuadrados de pistas de max. long")));
    cl->addWidget(ClueSqInSol = Check("ClueSqInSol", QStringLiteral("&Mostrar en solución")));
    auto* defBlock = new QGroupBox(QStringLiteral("Tipo de bloque por defecto"));
    // The whole group box is kept so that NoBlocksBoxClick can enable or disable both block type
    // buttons with one call.
    DefBlockTypeBox = defBlock;
    auto* dbL = new QVBoxLayout(defBlock);
    DefBlockType
        = Radios(this, "DefBlockType", dbL, {QStringLiteral("Bloque &normal"), QStringLiteral("&Bloque de pista")});
    cl->addWidget(defBlock);
    Pages->addTab(clues, QStringLiteral("Cuadrados de pista"));

    // ---- "Estilo Flecha"
    auto* arrows = new QWidget;
    auto* arL = new QVBoxLayout(arrows);
    auto* arrowGroup = new QGroupBox(QStringLiteral("Flechas de cuadrados de pistas"));
    auto* agL = new QVBoxLayout(arrowGroup);
    // These two radio buttons are in no QButtonGroup. They exclude each other because they share a
    // parent widget, so moving one into another container would let both be ticked.
    DefArrow = new QRadioButton(QStringLiteral("Estilo por &defecto de la flecha"));
    DefArrow->setObjectName(QStringLiteral("DefArrow"));
    CustomArrows = new QRadioButton(QStringLiteral("Con&figurar flechas:"));
    CustomArrows->setObjectName(QStringLiteral("CustomArrows"));
    agL->addWidget(DefArrow);
    agL->addWidget(CustomArrows);
    // Holds the controls that matter just for custom arrows, so DefArrowClick can grey them with a
    // single call.
    ArrowGroup = new QWidget;
    auto* sizesForm = new QFormLayout(ArrowGroup);
    sizesForm->addRow(new QLabel(QStringLiteral("Las dimensiones se especifican como un % del tamaño del cuadro")));
    sizesForm->addRow(QStringLiteral("&Longitud de línea flecha recta:"),
                      StraightStartSp = Spin("StraightStartSp", 0, 50, 10));
    sizesForm->addRow(QStringLiteral("L&ongitud punta:"), HeadLenSp = Spin("HeadLenSp", 0, 50, 10));
    sizesForm->addRow(QStringLiteral("&Ancho punta:"), HeadWidthSp = Spin("HeadWidthSp", 0, 50, 10));
    sizesForm->addRow(QStringLiteral("Lo&ngitud inicial flecha curvada:"),
                      BendStartSp = Spin("BendStartSp", 0, 50, 20));
    sizesForm->addRow(QStringLiteral("Longi&tud final flecha curvada:"), BendEndSp = Spin("BendEndSp", 5, 50, 10));
    sizesForm->addRow(QStringLiteral("An&cho línea:"), ArrowidthSp = Spin("ArrowidthSp", 0, 30, 2));
    sizesForm->addRow(QStringLiteral("Co&rrimiento lateral flecha curvada:"),
                      SideOffsetSp = Spin("SideOffsetSp", 5, 50, 10));
    sizesForm->addRow(ContinueArrow = Check("ContinueArrow", QStringLiteral("&Usar para palabras continuadas")));
    agL->addWidget(ArrowGroup);
    // Added beside ArrowGroup and not inside it, so hiding the arrows stays possible with the
    // default arrow style too.
    agL->addWidget(
        HideArrows
        = Check("HideArrows", QStringLiteral("No mostrar flechas en los cuadrados de pistas (excepto al editar)")));
    arL->addWidget(arrowGroup);
    Pages->addTab(arrows, QStringLiteral("Estilo Flecha"));

    // ---- buttons
    auto* buttons = OkCancelButtons(this, OKBtn, CancelBtn);
    Button2 = buttons->addButton(QStringLiteral("&Aplicar"), QDialogButtonBox::ApplyRole);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = buttons->addButton(QStringLiteral("Fu&ente grilla..."), QDialogButtonBox::ActionRole);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = buttons->addButton(QStringLiteral("¿Guardar config,?"), QDialogButtonBox::HelpRole);
    Button4->setObjectName(QStringLiteral("Button4"));
    // Aplicar does not close the dialog, so it cannot rely on done for its check and asks
    // SizesValid itself. With a bad size, done(Accepted) finds the same bad box, reports it and
    // returns before closing.
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (SizesValid())
            emit applyClicked();
        else
            done(QDialog::Accepted); // shows the size message and stays
    });
    connect(Button3, &QPushButton::clicked, this, &TGridPropDialog::fontClicked);
    connect(Button4, &QPushButton::clicked, this, &TGridPropDialog::saveTemplateHintClicked);
    connect(Button5, &QPushButton::clicked, this, &TGridPropDialog::infoClicked);

    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addWidget(buttons);

    // toggled is used and not clicked, so the rules also run when Load or another rule changes a
    // box from code. Connecting after the starting values are set keeps the rules from running on
    // a half-built dialog.
    connect(ThickBorderCheck, &QCheckBox::toggled, this, [this] { ChangeBarsAllowed(); });
    connect(NoBarsBox, &QCheckBox::toggled, this, [this] { ChangeBarsAllowed(); });
    connect(NoBlocksBox, &QCheckBox::toggled, this, [this] { NoBlocksBoxClick(); });
    connect(ItBlockStyle, &QCheckBox::toggled, this, [this] { ItBlockStyleClick(); });
    // A switch of arrow style toggles both buttons, so DefArrowClick runs twice. That does no
    // harm, as it derives the enabled state afresh from CustomArrows.
    connect(DefArrow, &QRadioButton::toggled, this, [this] { DefArrowClick(); });
    connect(CustomArrows, &QRadioButton::toggled, this, [this] { DefArrowClick(); });
    // Has to come after the controls are made, because the rows hold copies of the control
    // pointers.
    BindControls();
}

// Fills m_bindings once per dialog; the rows name no particular grid and receive one at each Load
// or Store. A value that is a plain field uses Spin, Check or Radio, while one that needs
// conversion, a setter or a condition gets a Row of its own.
void TGridPropDialog::BindControls()
{
    // A colour box stores its colour only when one is chosen.
    auto colour = [this](TColorComboBox* box, TColor TGridLook::*field) {
        m_bindings.Row([box, field](const TGrid& g) { box->SetSelectedColor(g.Look().*field); },
                       [box, field](TGrid& g) {
                           if (box->HasChoice())
                               g.Look().*field = box->SelectedColor();
                       });
    };
    // Shows a cell size as text and parses it back. Text that does not parse leaves the field as
    // it was, so a refused size cannot overwrite the grid's old one.
    auto cellSize = [this](QLineEdit* box, int TGridLook::*field) {
        m_bindings.Row([box, field](const TGrid& g) { box->setText(PictureCellSizeText(g.Look().*field)); },
                       [box, field](TGrid& g) {
                           if (const std::optional<int> v = ParsePictureCellSize(box->displayText()))
                               g.Look().*field = *v;
                       });
    };
    // The accessors take auto& so that one lambda works for a const grid, giving a pointer for
    // reading, and for a changeable grid, giving a pointer for writing.
    TBindings<TGrid>& b = m_bindings;
    b.Spin(LetterSizeSpin, [](auto& g) { return &g.Look().FSizeRatios.Letter; });
    b.Spin(LineWidthSpin, [](auto& g) { return &g.Look().FSizeRatios.Lines; });
    b.Spin(BarWidthSpin, [](auto& g) { return &g.Look().FSizeRatios.Bars; });
    b.Spin(NumberSizeSpin, [](auto& g) { return &g.Look().FSizeRatios.Number; });
    colour(BlockColCombo, &TGridLook::DefBlockCol);
    colour(ClueSqCombo, &TGridLook::FDefClueBackCol);
    colour(ColCombo, &TGridLook::GridColor);
    // The letter colour belongs to the font and is reached through Color and SetColor, so the
    // colour helper, which needs a member of TGridLook, cannot be used.
    b.Row([this](const TGrid& g) { LetCol->SetSelectedColor(g.Look().Font.Color()); },
          [this](TGrid& g) {
              if (LetCol->HasChoice())
                  g.Look().Font.SetColor(LetCol->SelectedColor());
          });
    // Numbers without a colour of their own are drawn in the letters': the
    // box shows that colour, which stays the default unless the user
    // chooses another.
    b.Row(
        [this](const TGrid& g) {
            // Both clNone and clDefault count as having no colour of their own. The flag is needed
            // at Store, because the box by then holds a real colour that no longer tells the two
            // cases apart.
            NumWasDefault = g.Look().NumFontColor == clNone || g.Look().NumFontColor == clDefault;
            NumCol->SetSelectedColor(NumWasDefault ? g.Look().Font.Color() : g.Look().NumFontColor);
            // Read back from the box and not taken from the grid, so Store compares two values
            // that came from the same place.
            NumShown = NumCol->SelectedColor();
        },
        [this](TGrid& g) {
            // Example: with a default number colour and black letters the box shows 0x000000. If
            // it still does at Store, the field is left alone and the numbers go on following the
            // letters, even if those were just made red. Picking 0x000080 stores that colour.
            // Picking the shown colour again counts as no change.
            if (NumCol->HasChoice() && !(NumWasDefault && NumCol->SelectedColor() == NumShown))
                g.Look().NumFontColor = NumCol->SelectedColor();
        });
    // The keyword box shows the line colour for a default keyword colour,
    // which stays the default unless the user chooses another.
    b.Row(
        [this](const TGrid& g) {
            // Here clDefault alone means default, unlike the number colour, where clNone does too.
            KeyWordWasDefault = g.WordSearch().KeyWordColor == clDefault;
            KeyWordCombo->SetSelectedColor(KeyWordWasDefault ? g.Look().GridColor : g.WordSearch().KeyWordColor);
            // Remembered for the same comparison as NumShown: a default keyword colour is replaced
            // only when the box differs from this value.
            KeyWordShown = KeyWordCombo->SelectedColor();
        },
        [this](TGrid& g) {
            if (KeyWordCombo->HasChoice() && !(KeyWordWasDefault && KeyWordCombo->SelectedColor() == KeyWordShown))
                g.WordSearch().KeyWordColor = KeyWordCombo->SelectedColor();
        });
    b.Radio(NumberingButs, [](auto& g) { return &g.ClueSettings().Numbering; });
    cellSize(PuzSizeBox, &TGridLook::PuzSize);
    cellSize(SolSizeBox, &TGridLook::SolSize);
    b.Spin(ZoomBox, [](auto& g) { return &g.Look().Zoom; });
    b.Check(ThickBorderCheck, [](auto& g) { return &g.Look().ThickBorder; });
    b.Check(noLines, [](auto& g) { return &g.Look().HideLines; });
    b.Radio(Columns, [](auto& g) { return &g.Look().ColumnNumbering; });
    b.Radio(Rows, [](auto& g) { return &g.Look().RowNumbering; });
    b.Check(
        NoBlocksBox, [](auto& g) { return &g.EditRules().NoBlocks; }, true);
    b.Check(
        NoBarsBox, [](auto& g) { return &g.EditRules().NoBars; }, true);
    b.Check(NumberSides, [](auto& g) { return &g.Look().NumberedSides; });
    b.Check(ItBlockStyle, [](auto& g) { return &g.Look().ItBlocks; });
    b.Spin(ItBlockMar, [](auto& g) { return &g.Look().ItBlockFrac; });
    b.Radio(WordSearchLines, [](auto& g) { return &g.WordSearch().WordSearchLines; });
    b.Check(CopyrightBelow, [](auto& g) { return &g.Look().CopyrightBelowGrid; });
    // The condition reads the field in the grid and not the check box, and the row just above
    // writes that field, so keep the two in this order.
    b.Only([](const TGrid& g) { return g.Look().CopyrightBelowGrid; },
           [this](TBindings<TGrid>& c) {
               c.Spin(CopyrightSize, [](auto& g) { return &g.Look().CopyrightSize; });
               c.Check(CopyrightSolCheck, [](auto& g) { return &g.Look().CopyrightSol; });
           });
    b.Row(
        [this](const TGrid& g) {
            // The list has one entry for each mix of line count and half line that it offers, so
            // the two fields are turned into one row.
            ClueSqLines->setCurrentRow(ClueSqLinesIndex(g.Look().DefClueSqLines, g.Look().DefHalfLines));
        },
        [this](TGrid& g) {
            // There is no current item when no row is selected; both fields then keep their
            // values.
            if (QListWidgetItem* entry = ClueSqLines->currentItem()) {
                // The values come from the entry's text and not from its row number, so the
                // wording of the entries is also their data.
                const TClueSqLines l = ClueSqLinesOfEntry(entry->text());
                g.Look().DefHalfLines = l.half;
                g.Look().DefClueSqLines = l.lines;
            }
        });
    b.Spin(HalfPercent, [](auto& g) { return &g.Look().HalfLinePercent; });
    b.Check(EvenVerticalSpacing, [](auto& g) { return &g.Look().EvenVerticalSpacing; });
    b.Spin(DividerWidth, [](auto& g) { return &g.Look().ClueSqDividerWidth; });
    b.Check(ClueSqLineWid, [](auto& g) { return &g.Look().FullLengthClueDividers; });
    b.Check(ClueSqInSol, [](auto& g) { return &g.Look().ClueSquaresInSol; });
    // The default block type is reached through DefClueBlock and SetDefClueBlock, so it needs a
    // row of its own. Id 1 is the clue block and id 0 the normal one; with nothing ticked,
    // checkedId gives -1, which stores the normal block.
    b.Row(
        [this](const TGrid& g) {
            if (QAbstractButton* button = DefBlockType->button(g.DefClueBlock() ? 1 : 0))
                button->setChecked(true);
        },
        [this](TGrid& g) { g.SetDefClueBlock(DefBlockType->checkedId() == 1); });
    // Ticking one button is enough, since the other is unticked by their mutual exclusion.
    b.Row([this](const TGrid& g) { (g.Look().ArrowStyle.Custom ? CustomArrows : DefArrow)->setChecked(true); },
          [this](TGrid& g) { g.Look().ArrowStyle.Custom = CustomArrows->isChecked(); });
    // The sizes are shown only for custom arrows, so only those are read
    // back: the boxes keep another puzzle's values otherwise.
    b.Only([](const TGrid& g) { return g.Look().ArrowStyle.Custom; },
           [this](TBindings<TGrid>& c) {
               c.Spin(StraightStartSp, [](auto& g) { return &g.Look().ArrowStyle.StraightLen; });
               c.Spin(HeadLenSp, [](auto& g) { return &g.Look().ArrowStyle.HeadLen; });
               c.Spin(HeadWidthSp, [](auto& g) { return &g.Look().ArrowStyle.HeadWidth; });
               c.Spin(BendStartSp, [](auto& g) { return &g.Look().ArrowStyle.BendStart; });
               c.Spin(BendEndSp, [](auto& g) { return &g.Look().ArrowStyle.BendEnd; });
               c.Spin(ArrowidthSp, [](auto& g) { return &g.Look().ArrowStyle.LineWidth; });
               c.Spin(SideOffsetSp, [](auto& g) { return &g.Look().ArrowStyle.BendSideOffset; });
               c.Check(ContinueArrow, [](auto& g) { return &g.Look().ArrowStyle.ContinuedWords; });
           });
    b.Check(HideArrows, [](auto& g) { return &g.Look().ArrowStyle.Hidden; });
}

// Points the dialog at a grid and fills the controls. Call it before the dialog is used for
// another grid, because the controls otherwise still show the previous one. The address is kept
// without ownership.
void TGridPropDialog::ShowGrid(TGrid& grid)
{
    LastGrid = &grid;
    // Notes whether the grid was numbered when it was shown, so the value from before any change
    // can still be compared later.
    StartNumbered = grid.ClueSettings().Numbered;
    // Roman numerals only go to 16.
    ColumnsRoman->setVisible(grid.xmax() <= 16);
    // Columns and rows are judged separately: a grid 15 wide and 17 high offers Roman numerals for
    // its columns but not for its rows.
    RowsRoman->setVisible(grid.ymax() <= 16);
    m_bindings.Load(grid);
    // Load emits toggled just for boxes whose state changes, so a grid with the same settings as
    // the last one would fire nothing. Calling the rules here puts the enabled states right in
    // every case.
    ChangeBarsAllowed();
    NoBlocksBoxClick();
    ItBlockStyleClick();
    DefArrowClick();
}

// Uses displayText like the binding rows, so a size that passes here is the same text that Store
// later parses.
bool TGridPropDialog::SizesValid() const
{
    return ParsePictureCellSize(PuzSizeBox->displayText()) && ParsePictureCellSize(SolSizeBox->displayText());
}

// Does no checking of its own and does not touch LastGrid, so the caller may pass any grid, but
// should call SizesValid first: a size that does not parse is silently left out.
void TGridPropDialog::StoreInto(TGrid& grid) const
{
    m_bindings.Store(grid);
}

void TGridPropDialog::ChangeBarsAllowed()
{
    // One width serves both bars and the thick border, so the box is greyed only when neither is
    // in use. With bars refused and the thick border ticked it stays enabled.
    BarWidthSpin->setEnabled(NoBarsBox->isChecked() || ThickBorderCheck->isChecked());
    // One of the two double-click kinds stays allowed.
    if (!NoBarsBox->isChecked() && !NoBlocksBox->isChecked())
        NoBlocksBox->setChecked(true);
}

// The counterpart of ChangeBarsAllowed: unticking blocks while bars are off ticks bars again.
// Setting that box calls ChangeBarsAllowed in turn, which finds bars ticked and changes nothing
// more, so the two handlers do not go round in circles.
void TGridPropDialog::NoBlocksBoxClick()
{
    if (!NoBlocksBox->isChecked() && !NoBarsBox->isChecked())
        NoBarsBox->setChecked(true);
    // A default block type has no use while blocks are refused, so the whole group is greyed.
    DefBlockTypeBox->setEnabled(NoBlocksBox->isChecked());
}

void TGridPropDialog::ItBlockStyleClick()
{
    ItBlockMar->setEnabled(ItBlockStyle->isChecked());
    ItBlockMarLabel->setEnabled(ItBlockStyle->isChecked());
}

void TGridPropDialog::DefArrowClick()
{
    ArrowGroup->setEnabled(CustomArrows->isChecked());
}

// Gives the clue squares that already exist the line count of the selected entry. It works on
// LastGrid directly and does not wait for OK or Aplicar, so a later Cancel does not take it back.
void TGridPropDialog::Changeallsquarestomatchthis1Click()
{
    // Without a grid or a selected entry there is nothing to apply, so the question is not even
    // asked.
    if (!LastGrid || !ClueSqLines->currentItem())
        return;
    if (ShowHintDlg(QStringLiteral("Líneas de fuente del cuadro de pista"),
                    QStringLiteral("Esto cambiará la configuración de todos los cuadros de pistas en los crucigramas. "
                                   "Algunas pistas existentes pueden ya no caber en el cuadro y necesitarán edición. "
                                   "No se puede deshacer."),
                    -1, QStringLiteral("ClueLinesChange"), HINT_CANCEL)
        == IDCANCEL)
        return;
    TGrid& g = *LastGrid;
    const TClueSqLines l = ClueSqLinesOfEntry(ClueSqLines->currentItem()->text());
    // The defaults are written first because ForceChangeClueSqLines takes no arguments and can
    // know the new values only from the grid.
    g.Look().DefHalfLines = l.half;
    g.Look().DefClueSqLines = l.lines;
    g.ForceChangeClueSqLines();
}

// QDialog's accept and reject both end here, so this one override covers the OK button and the
// Enter key. Cancel and Esc arrive with another result and close without a check, whatever the
// size boxes hold.
void TGridPropDialog::done(int r)
{
    if (r == QDialog::Accepted) {
        // The puzzle size is checked before the solution size, and the first bad one stops the
        // loop, so the user sees one message at a time.
        for (QLineEdit* box : {PuzSizeBox, SolSizeBox}) {
            if (!ParsePictureCellSize(box->displayText())) {
                MsgBox(QStringLiteral("El tamaño de los cuadrados debe ser al menos 1.00 mm."),
                       QStringLiteral("Propiedades de grilla"), MB_OK | MB_ICONERROR);
                // Both size boxes are on the first tab. It has to be brought to the front before
                // setFocus, or the focus would go to a box on a hidden page.
                Pages->setCurrentIndex(0);
                box->setFocus();
                // Returning without calling QDialog::done keeps the dialog open with its entries
                // intact.
                return;
            }
        }
    }
    QDialog::done(r);
}

} // namespace qlx
