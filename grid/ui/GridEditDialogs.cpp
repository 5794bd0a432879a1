/*
 * Builds the puzzle window's small dialogs in code and keeps their controls consistent while the
 * user edits. Each constructor creates the widgets, gives them object names and connects their
 * signals last, to handlers that enable buttons, tighten ranges or refresh previews. The rules
 * themselves are free functions that take plain requests or rows, so the handlers mostly translate
 * between widgets and those values. The resize and code dialogs also work on the live grid while
 * open, one by changing its selection and the other by applying the code; the remaining ones leave
 * their choices in public members for the caller to read.
 */
#include "grid/ui/GridEditDialogs.h"

#include "base/Exceptions.h"
#include "base/ui/Controls.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/FileHeader.h"
#include "platform/MsgBox.h"
#include "grid/PuzzleInfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace qlx {

namespace {

// A small grid with the blocks a fill button makes.
QIcon FillPatternIcon(int tag)
{
    // Five by five cells of 8 pixels fill the 40 pixel square exactly; changing one of these
    // numbers means changing the others, and the icon size set on the buttons.
    QPixmap pm(40, 40);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const int cell = 8;
    // Bit 0 of the tag shifts the black cells one column right and bit 1 shifts them one row down.
    // Tag 0 blackens columns and rows 0, 2 and 4, nine cells; tag 1 takes columns 1 and 3 of rows
    // 0, 2 and 4, six cells; tag 3 has both shifts and leaves four.
    const int x0 = tag == 1 || tag == 3 ? 1 : 0, y0 = tag >= 2 ? 1 : 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QRect r(x * cell, y * cell, cell, cell);
            if (x % 2 == x0 && y % 2 == y0)
                p.fillRect(r, Qt::black);
            p.setPen(Qt::gray);
            // A one pixel pen draws the right and bottom edges just outside the rectangle, so it
            // is shrunk by one to keep each outline within its own cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    return QIcon(pm);
}

// Makes a spin box limited to lo..hi, both included. A new box holds 0, which setRange lifts to
// lo, so every box here starts at its minimum until someone sets it. It has no parent yet; the
// layout it is put in hands it to the dialog.
QSpinBox* Number(const char* name, int lo, int hi)
{
    auto* s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    return s;
}

} // namespace

// ---------------------------------------------------------------- new size

TResizeDi::TResizeDi(QWidget* parent, TGrid* grid)
    : QDialog(parent)
    , Grid(grid)
{
    setObjectName(QStringLiteral("ResizeDi"));
    setWindowTitle(QStringLiteral("Nuevo tamaño de rompecabezas"));
    auto* top = new QVBoxLayout(this);
    auto* text
        = new QLabel(QStringLiteral("Esta función creará un nuevo rompecabezas usando parte de la grilla actual."));
    text->setWordWrap(true);
    top->addWidget(text);
    auto* form = new QFormLayout;
    // Larger grids could not be opened again.
    form->addRow(QStringLiteral("&Nuevo ancho:"), NewW = Number("NewW", 2, kMaxGridSide));
    form->addRow(QStringLiteral("N&ueva altura:"), NewH = Number("NewH", 2, kMaxGridSide));
    // The source corner is confined to the grid as it is when the dialog opens; the limits are not
    // read again later.
    form->addRow(QStringLiteral("&Desde izq: "), FromL = Number("FromL", 1, grid->xmax()));
    form->addRow(QStringLiteral("D&esde arriba:"), FromT = Number("FromT", 1, grid->ymax()));
    // These wide limits last only until the first NewHChange, which lowers them to the chosen
    // width and height.
    form->addRow(QStringLiteral("Nue&vo Izq:"), NewL = Number("NewL", 1, kMaxGridSide));
    form->addRow(QStringLiteral("Nuev&o arriba:"), NewT = Number("NewT", 1, kMaxGridSide));
    top->addLayout(form);
    auto* kind = new QGroupBox(QStringLiteral("Nuevos cuadros"));
    kind->setObjectName(QStringLiteral("NewTypeBox"));
    auto* kl = new QVBoxLayout(kind);
    NewType = new QButtonGroup(this);
    NewTypeLetters = new QRadioButton(QStringLiteral("&Letras vacías"));
    NewTypeLetters->setObjectName(QStringLiteral("NewTypeLetters"));
    NewTypeVoids = new QRadioButton(QStringLiteral("V&acíos (sin líneas)"));
    NewTypeVoids->setObjectName(QStringLiteral("NewTypeVoids"));
    // The ids matter: Request() reads 1 as voids.
    NewType->addButton(NewTypeLetters, 0);
    NewType->addButton(NewTypeVoids, 1);
    kl->addWidget(NewTypeLetters);
    kl->addWidget(NewTypeVoids);
    NewTypeVoids->setChecked(true);
    // Stays disabled until NewHChange finds that the requested size needs squares the old grid
    // cannot supply.
    kind->setEnabled(false);
    top->addWidget(kind);
    top->addWidget(OkCancelButtons(this, OKBtn, CancelBtn));
    // Connected after everything is built, since NewHChange reads all six boxes and the radio
    // group. Values set from here on run it at once and so change the grid's selection.
    for (QSpinBox* s : {NewW, NewH, FromL, FromT, NewL, NewT})
        connect(s, &QSpinBox::valueChanged, this, [this] { NewHChange(); });
}

TResizeRequest TResizeDi::Request() const
{
    TResizeRequest r;
    r.NewW = NewW->value();
    r.NewH = NewH->value();
    r.FromL = FromL->value();
    r.FromT = FromT->value();
    r.NewL = NewL->value();
    r.NewT = NewT->value();
    r.Voids = NewType->checkedId() == 1;
    return r;
}

void TResizeDi::NewHChange()
{
    // Keeps the target corner inside the new grid. Lowering a maximum below the current value
    // changes that value, which runs this method again from within: if the width goes from 5 to 3
    // while NewL is 4, NewL becomes 3 and a nested call follows. It ends there because setting the
    // same maximum again changes nothing.
    NewL->setMaximum(NewW->value());
    NewT->setMaximum(NewH->value());
    // The group box is no member, so it is looked up by the object name given in the constructor.
    // The two strings must stay equal, as the result is used without a null check.
    findChild<QGroupBox*>(QStringLiteral("NewTypeBox"))->setEnabled(ResizeNeedsNewSquares(*Grid, Request()));
    SelectSqs();
}

void TResizeDi::SelectSqs()
{
    // Replaces whatever selection the grid had, so the kept part shows in the grid itself while
    // the numbers change.
    Grid->ClearSelection();
    // An empty rectangle has its right or bottom edge before its left or top one, so the loops
    // select nothing and SomeSel becomes false.
    const QRect kept = ResizeKeptRect(*Grid, Request());
    for (int y = kept.top(); y <= kept.bottom(); ++y)
        for (int x = kept.left(); x <= kept.right(); ++x)
            Grid->GetSq(x, y)->SetSelected(true);
    // Kept in step by hand, because the squares are marked one by one here.
    Grid->Input().SomeSel = !kept.isEmpty();
    if (Grid->View())
        Grid->View()->RedrawAll();
}

// ---------------------------------------------------------------- replace letters

TReplaceLetDi::TReplaceLetDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceLetDi"));
    setWindowTitle(QStringLiteral("Sustituir Letras"));
    auto* top = new QVBoxLayout(this);
    auto* what = new QGroupBox(QStringLiteral("Qué se debe reemplazar"));
    auto* form = new QFormLayout(what);
    OldLet = new QLineEdit;
    OldLet->setObjectName(QStringLiteral("OldLet"));
    OldLet->setMaxLength(4);
    NewLet = new QLineEdit;
    NewLet->setObjectName(QStringLiteral("NewLet"));
    NewLet->setMaxLength(4);
    form->addRow(QStringLiteral("&Letra(s) a encontrar:"), OldLet);
    form->addRow(QStringLiteral("&Reemplazar con:"), NewLet);
    top->addWidget(what);
    ChangeGrid = new QCheckBox(QStringLiteral("Cambiar en grilla"));
    ChangeGrid->setObjectName(QStringLiteral("ChangeGrid"));
    ChangeGrid->setChecked(true);
    ChangeSol = new QCheckBox(QStringLiteral("Cambiar en palabras de respuestas"));
    ChangeSol->setObjectName(QStringLiteral("ChangeSol"));
    ChangeSol->setChecked(true);
    top->addWidget(ChangeGrid);
    top->addWidget(ChangeSol);
    auto* note = new QLabel(QStringLiteral("Las letras de la grilla son modificadas según may/min, pero las letras de "
                                           "respuestas no. No puede deshacer esta acción."));
    note->setWordWrap(true);
    top->addWidget(note);
    top->addWidget(OkCancelButtons(this, OKBtn, CancelBtn));
    // Both texts start empty and therefore equal, which ChangeSolClick would refuse too; no signal
    // has fired yet to say so.
    OKBtn->setEnabled(false);
    connect(OldLet, &QLineEdit::textChanged, this, [this] { ChangeSolClick(); });
    connect(NewLet, &QLineEdit::textChanged, this, [this] { ChangeSolClick(); });
    connect(ChangeGrid, &QCheckBox::toggled, this, [this] { ChangeSolClick(); });
    connect(ChangeSol, &QCheckBox::toggled, this, [this] { ChangeSolClick(); });
}

void TReplaceLetDi::ChangeSolClick()
{
    // There must be a place to change and a real difference. The comparison is exact, so replacing
    // "a" with "A" counts as a change.
    OKBtn->setEnabled((ChangeGrid->isChecked() || ChangeSol->isChecked()) && OldLet->text() != NewLet->text());
}

// ---------------------------------------------------------------- clues from a database

TUseDataCluesDi::TUseDataCluesDi(QWidget* parent, const QStringList& names)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UseDataCluesDi"));
    setWindowTitle(QStringLiteral("Usar pistas de la base de datos"));
    auto* top = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("&Seleccionar una base de datos con las pistas que desea usar:"));
    top->addWidget(prompt);
    DataNames = new QListWidget;
    DataNames->setObjectName(QStringLiteral("DataNames"));
    prompt->setBuddy(DataNames);
    // Sorted in a copy, so a row number in the list is no index into the caller's names; the
    // choice has to be identified by its text.
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    DataNames->addItems(sorted);
    top->addWidget(DataNames);
    SetActive = new QCheckBox(QStringLiteral("Fij&ar como base de datos activa"));
    SetActive->setObjectName(QStringLiteral("SetActive"));
    top->addWidget(SetActive);
    auto* usage = new QGroupBox(QStringLiteral("Uso de la base de datos de pistas/evitar repeticiones"));
    auto* grid = new QGridLayout(usage);
    TagDateCheck = new QCheckBox(QStringLiteral("Etiquetar pistas usadas con fecha:"));
    TagDateCheck->setObjectName(QStringLiteral("TagDateCheck"));
    ClueDate = new QDateTimeEdit(QDateTime::currentDateTime());
    ClueDate->setObjectName(QStringLiteral("ClueDate"));
    ClueDate->setCalendarPopup(true);
    ShowDayMonthYear(ClueDate);
    ClueDate->setEnabled(false);
    AvoidUsedCheck = new QCheckBox(QStringLiteral("Evitar pistas etiquetadas con fecha "));
    AvoidUsedCheck->setObjectName(QStringLiteral("AvoidUsedCheck"));
    LaterThanCheck = new QCheckBox(QStringLiteral("Más tarde que:"));
    LaterThanCheck->setObjectName(QStringLiteral("LaterThanCheck"));
    LaterThanCheck->setEnabled(false);
    // Proposes a limit six months back; it counts only once LaterThanCheck is ticked.
    LaterThanDate = new QDateTimeEdit(QDateTime::currentDateTime().addMonths(-6));
    LaterThanDate->setObjectName(QStringLiteral("LaterThanDate"));
    LaterThanDate->setCalendarPopup(true);
    ShowDayMonthYear(LaterThanDate);
    LaterThanDate->setEnabled(false);
    grid->addWidget(TagDateCheck, 0, 0);
    grid->addWidget(ClueDate, 0, 1);
    grid->addWidget(AvoidUsedCheck, 1, 0);
    grid->addWidget(LaterThanCheck, 2, 0);
    grid->addWidget(LaterThanDate, 2, 1);
    top->addWidget(usage);
    top->addWidget(OkCancelButtons(this, OKBtn, CancelBtn));
    // Nothing is chosen at first; DataNamesClick enables the button as soon as the list has a
    // current item.
    OKBtn->setEnabled(false);
    connect(DataNames, &QListWidget::currentRowChanged, this, [this] { DataNamesClick(); });
    connect(TagDateCheck, &QCheckBox::toggled, this, [this] { TagDateCheckClick(); });
    connect(AvoidUsedCheck, &QCheckBox::toggled, this, [this] { AvoidUsedCheckClick(); });
    connect(LaterThanCheck, &QCheckBox::toggled, this, [this] { LaterThanCheckClick(); });
}

void TUseDataCluesDi::DataNamesClick()
{
    OKBtn->setEnabled(DataNames->currentItem() != nullptr);
}

void TUseDataCluesDi::TagDateCheckClick()
{
    ClueDate->setEnabled(TagDateCheck->isChecked());
}

void TUseDataCluesDi::AvoidUsedCheckClick()
{
    LaterThanCheck->setEnabled(AvoidUsedCheck->isChecked());
    // Called directly because disabling LaterThanCheck leaves its tick alone and so sends no
    // toggled signal; without this the date would stay editable.
    LaterThanCheckClick();
}

void TUseDataCluesDi::LaterThanCheckClick()
{
    // Needs both ticks: LaterThanCheck may still be ticked from before while AvoidUsedCheck is
    // off.
    LaterThanDate->setEnabled(AvoidUsedCheck->isChecked() && LaterThanCheck->isChecked());
}

TClueDateUsageOptions TUseDataCluesDi::DateOptions() const
{
    TClueDateUsageOptions o;
    o.TagUsedClues = TagDateCheck->isChecked();
    // Filled in whether or not tagging is on, so it means something only together with
    // TagUsedClues.
    o.TagUsedDate = ClueDate->dateTime();
    o.AvoidUsed = AvoidUsedCheck->isChecked();
    // Without the tick, AvoidUsedDate keeps its default. The tick survives disabling, so the date
    // can also be present while AvoidUsed is false.
    if (LaterThanCheck->isChecked())
        o.AvoidUsedDate = LaterThanDate->dateTime();
    return o;
}

// ---------------------------------------------------------------- custom code

TCodeNumbersDi::TCodeNumbersDi(QWidget* parent, TGrid* grid)
    : QDialog(parent)
    , ThisGrid(grid)
{
    setObjectName(QStringLiteral("CodeNumbersDi"));
    setWindowTitle(QStringLiteral("Código personalizado"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Alphabet = new QLineEdit;
    Alphabet->setObjectName(QStringLiteral("Alphabet"));
    form->addRow(QStringLiteral("Alfabeto:"), Alphabet);
    top->addLayout(form);
    Mapping = new QTableWidget(0, 2);
    Mapping->setObjectName(QStringLiteral("Mapping"));
    Mapping->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Letra")});
    Mapping->horizontalHeader()->setStretchLastSection(true);
    SetMinimumRows(Mapping, 3);
    Mapping->verticalHeader()->setVisible(false);
    top->addWidget(Mapping, 1);
    // Rows are added, deleted and moved with the buttons beside the table.
    auto* rowButtons = new QHBoxLayout;
    // Captures by reference, which is fine because it is called only within this constructor. The
    // handlers connected further down outlive it and capture just this, or a copy of move.
    auto rowButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        rowButtons->addWidget(b);
        return b;
    };
    QPushButton* add = rowButton("AddRowBtn", QStringLiteral("+"));
    QPushButton* del = rowButton("DeleteRowBtn", QStringLiteral("−"));
    QPushButton* up = rowButton("UpRowBtn", QStringLiteral("↑"));
    QPushButton* down = rowButton("DownRowBtn", QStringLiteral("↓"));
    rowButtons->addStretch(1);
    top->addLayout(rowButtons);
    InverseMap = new QLabel;
    InverseMap->setObjectName(QStringLiteral("InverseMap"));
    InverseMap->setTextFormat(Qt::RichText);
    InverseMap->setWordWrap(true);
    top->addWidget(InverseMap);
    auto* box = new QDialogButtonBox;
    Button1 = box->addButton(QStringLiteral("Aplicar"), QDialogButtonBox::ApplyRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter applies the code. The apply role neither accepts nor rejects the dialog, so it stays
    // open for further changes.
    Button1->setDefault(true);
    Button2 = box->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    top->addWidget(box);

    connect(Alphabet, &QLineEdit::textChanged, this, [this] { AlphabetChange(); });
    connect(Mapping, &QTableWidget::itemChanged, this, [this] { MappingStringsChange(); });
    connect(add, &QPushButton::clicked, this, [this] {
        TCodeRows rows = Rows();
        // The new code is the row count plus one, with an empty letter: after three rows comes
        // "4".
        rows.push_back(TCodeRow{QString::number(rows.size() + 1), QString()});
        SetRows(rows);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        TCodeRows rows = Rows();
        const int r = Mapping->currentRow();
        // currentRow() is -1 when no cell is current, and then nothing is deleted.
        if (r >= 0 && r < int(rows.size())) {
            rows.erase(rows.begin() + r);
            SetRows(rows);
        }
    });
    auto move = [this](int by) {
        TCodeRows rows = Rows();
        const int r = Mapping->currentRow();
        // Ignores a missing current row and moves past either end, such as up from row 0.
        if (r < 0 || r + by < 0 || r + by >= int(rows.size()))
            return;
        std::swap(rows[size_t(r)], rows[size_t(r + by)]);
        SetRows(rows);
        // The current cell follows the moved row, so repeated clicks carry the same row further.
        Mapping->setCurrentCell(r + by, 0);
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(1); });
}

TCodeRows TCodeNumbersDi::Rows() const
{
    TCodeRows rows;
    for (int r = 0; r < Mapping->rowCount(); ++r) {
        // A table cell may have no item at all; it reads as an empty text, so there is one entry
        // for each table row.
        const QTableWidgetItem* n = Mapping->item(r, 0);
        const QTableWidgetItem* v = Mapping->item(r, 1);
        rows.push_back(TCodeRow{n ? n->text() : QString(), v ? v->text() : QString()});
    }
    return rows;
}

void TCodeNumbersDi::SetRows(const TCodeRows& rows)
{
    // Each setItem sends itemChanged. The flag keeps MappingStringsChange from rebuilding the
    // preview for every cell out of half-filled rows.
    m_filling = true;
    Mapping->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // The table takes ownership of the new items and deletes those they replace.
        Mapping->setItem(r, 0, new QTableWidgetItem(rows[size_t(r)].Name));
        Mapping->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].Value));
    }
    // Must be cleared before the call below, which would otherwise return at once and leave the
    // old preview standing.
    m_filling = false;
    MappingStringsChange();
}

void TCodeNumbersDi::AlphabetChange()
{
    // Text set before the dialog is shown adds no rows and leaves the preview alone. A caller that
    // prepares the dialog gets the preview from SetRows, which refreshes it even while hidden, so
    // the alphabet should be set first.
    if (!isVisible() || m_filling)
        return;
    TCodeRows rows = Rows();
    const size_t before = rows.size();
    AddAlphabetRows(rows, Alphabet->text());
    // Only a changed row count writes the table back, which avoids replacing all its items on each
    // keystroke. The preview depends on the alphabet too, so it is refreshed in either case.
    if (rows.size() != before)
        SetRows(rows);
    else
        MappingStringsChange();
}

void TCodeNumbersDi::MappingStringsChange()
{
    if (m_filling)
        return;
    InverseMap->setText(InverseMapHtml(Rows(), Alphabet->text()));
}

void TCodeNumbersDi::Button1Click()
{
    try {
        // Rejected rows arrive as a SimpleMessageException. The early return then skips both the
        // signal and the redraw, and the dialog stays open for correction.
        ApplyCode(*ThisGrid, Rows(), Alphabet->text());
    } catch (const SimpleMessageException& e) {
        MsgBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    emit applied();
    // The grid can be without a view, in which case there is nothing to redraw.
    if (ThisGrid->View())
        ThisGrid->View()->RedrawAll();
}

// ---------------------------------------------------------------- alternate blocks

TFillBlockDi::TFillBlockDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FillBlockDi"));
    setWindowTitle(QStringLiteral("Rellenar bloques"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QString captions[4] = {QStringLiteral("Rellenar desde (&1,1)"), QStringLiteral("Re&llenar desde (2,1)"),
                                 QStringLiteral("&Rellenar desde (1,2)"), QStringLiteral("Rellenar desde (&2,2)")};
    for (int tag = 0; tag < 4; ++tag) {
        auto* b = new QPushButton(captions[tag]);
        b->setObjectName(QStringLiteral("FillBut%1").arg(tag));
        b->setIcon(FillPatternIcon(tag));
        b->setIconSize(QSize(40, 40));
        FillButtons[tag] = b;
        // Places the buttons as the patterns lie: the column follows the horizontal start and the
        // row the vertical one, so tag 2, "(1,2)", goes in the second row, first column.
        grid->addWidget(b, tag / 2, tag % 2);
        connect(b, &QPushButton::clicked, this, [this, tag] {
            // Stored before accept(), since that ends the dialog and the caller then reads it.
            FillType = tag;
            accept();
        });
    }
    top->addLayout(grid);
    auto* box = new QDialogButtonBox;
    GenBut = box->addButton(QStringLiteral("Generar patrón..."), QDialogButtonBox::ActionRole);
    GenBut->setObjectName(QStringLiteral("GenBut"));
    connect(GenBut, &QPushButton::clicked, this, [this] {
        // Generating a pattern also accepts the dialog, and -1 tells it from the fills 0 to 3. As
        // -1 is also the initial value, a cancelled dialog looks the same here; only the dialog's
        // result separates the two.
        FillType = -1;
        accept();
    });
    CancelBtn = box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(box);
}

// ---------------------------------------------------------------- information

} // namespace qlx
