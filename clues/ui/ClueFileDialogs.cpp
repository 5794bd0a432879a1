/*
 * Builds the dialogs for moving clue databases to and from text files: import settings with a
 * sample grid, conversion progress, an import report and export settings. In the import and export
 * dialogs the list widget itself is the column model, so the order of its items is the order
 * handed out. Radio choices are read back by position, which ties the order of the captions to the
 * tables and switches that turn an index into a value. Constructors create the widgets first and
 * connect signals last, then set the starting state of the buttons. In the import dialog, edits to
 * the columns and other choices lead back to UpdatePreview, which gathers everything through
 * Options and reads the file again.
 */
#include "clues/ui/ClueFileDialogs.h"
#include "base/ui/Controls.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The parent owns the button, so callers need not keep the pointer. The object name lets code find
// the widget independently of its Spanish caption.
QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A group of radio buttons; the first is checked.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& captions,
                      QRadioButton** out)
{
    // The buttons are children of the box, which makes them exclusive among themselves and
    // independent of the other groups in the dialog. The caller's array must have room for one
    // pointer per caption, as nothing here checks its length.
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        out[i] = new QRadioButton(captions[i], box);
        // The index is appended to the group's name, so the second button of "Separators" becomes
        // "Separators1".
        out[i]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(i));
        l->addWidget(out[i]);
    }
    // Needs at least one caption. Starting with a checked button means CheckedIndex has a real
    // choice to find from the outset.
    out[0]->setChecked(true);
    return box;
}

// Taking the array by reference lets the compiler supply N, so the loop matches the declared size
// of each group. With nothing checked the result is 0, the same as the first choice.
template <size_t N> int CheckedIndex(QRadioButton* const (&buttons)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return int(i);
    return 0;
}

void MoveItem(QListWidget* list, int by)
{
    const int row = list->currentRow();
    const int to = row + by;
    // currentRow is -1 when nothing is selected. That needs its own test: moving by 1 would give a
    // target of 0, which passes the range checks.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // takeItem hands ownership to this function and insertItem gives it back to the list. The
    // target counts rows after the removal: moving row 1 of 4 down leaves three items, and
    // inserting at 2 puts it just past its old neighbour.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    // Taking the item out moves the selection elsewhere, so it is set again to let repeated clicks
    // carry the same item along.
    list->setCurrentRow(to);
}

} // namespace

// ---- import --------------------------------------------------------------------------------

const int TImportCSVDi::kCodePages[9] = {0, 1200, 65001, 1252, 1253, 1254, 1250, 1251, 1257};

// Fills the dialog but does not read the file, so the grid stays empty until UpdatePreview is
// called. OK and Cancel only close the dialog; the settings are then fetched through Options.
TImportCSVDi::TImportCSVDi(QWidget* owner, const QString& fileName)
    : QDialog(owner)
    , FileName(fileName)
{
    setObjectName(QStringLiteral("ImportCSVDi"));
    setWindowTitle(QStringLiteral("Importar base de datos de pistas"));
    auto* l = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    // Only the last suffix is dropped, so "pistas.v2.csv" suggests "pistas.v2".
    NewName = new QLineEdit(QFileInfo(fileName).completeBaseName(), this);
    NewName->setObjectName(QStringLiteral("NewName"));
    auto* nameLabel = new QLabel(QStringLiteral("Nuevo nombre de base de datos:"), this);
    nameLabel->setBuddy(NewName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(NewName, 1);
    l->addLayout(nameRow);

    auto* middle = new QHBoxLayout;
    auto* colBox = new QVBoxLayout;
    colBox->addWidget(new QLabel(QStringLiteral("Orden de columnas del archivo:"), this));
    ColumnOrder = new QListWidget(this);
    ColumnOrder->setObjectName(QStringLiteral("ColumnOrder"));
    // "Palabra" and "Pista" are compared by their text in UpdateButtons and UpdatePreview, so
    // these strings must change together with those.
    ColumnOrder->addItems(
        {QStringLiteral("Palabra"), QStringLiteral("Pista"), QStringLiteral("Fecha"), QStringLiteral("Cita")});
    colBox->addWidget(ColumnOrder);
    auto* colButs = new QHBoxLayout;
    UpBut = Button(this, "UpBut", QStringLiteral("▲"));
    DownBut = Button(this, "DownBut", QStringLiteral("▼"));
    DelBut = Button(this, "DelBut", QStringLiteral("✕"));
    colButs->addWidget(UpBut);
    colButs->addWidget(DownBut);
    colButs->addWidget(DelBut);
    colBox->addLayout(colButs);
    auto* customRow = new QHBoxLayout;
    CustomEdit = new QLineEdit(this);
    CustomEdit->setObjectName(QStringLiteral("CustomEdit"));
    SetMinimumChars(CustomEdit, 10);
    auto* customLabel = new QLabel(QStringLiteral("Columna personalizada:"), this);
    customLabel->setBuddy(CustomEdit);
    AddBut = Button(this, "AddBut", QStringLiteral("+"));
    customRow->addWidget(customLabel);
    customRow->addWidget(CustomEdit, 1);
    customRow->addWidget(AddBut);
    colBox->addLayout(customRow);
    middle->addLayout(colBox, 1);

    auto* options = new QVBoxLayout;
    // The order must match the seps array in Options and the index chosen in UpdatePreview: comma
    // 0, semicolon 1, tab 2.
    options->addWidget(RadioGroup(
        this, "Separators", QStringLiteral("Separador"),
        {QStringLiteral("Coma (,)"), QStringLiteral("Punto y coma (;)"), QStringLiteral("Pestaña")}, Separators));
    // Each caption stands at the position of its code page in kCodePages; the third, UTF-8, goes
    // with 65001. Inserting or moving one means doing the same in the table.
    options->addWidget(
        RadioGroup(this, "CharSets", QStringLiteral("Conjunto de caracteres del archivo"),
                   {QStringLiteral("Predeterminado del &sistema"), QStringLiteral("&Unicode"), QStringLiteral("UTF-&8"),
                    QStringLiteral("&Europa Occidental"), QStringLiteral("&griego"), QStringLiteral("&Turco"),
                    QStringLiteral("E&uropeo oriental"), QStringLiteral("&Cirílico"), QStringLiteral("Bá&ltico")},
                   CharSets));
    middle->addLayout(options);
    l->addLayout(middle);
    HasHeaders = new QCheckBox(QStringLiteral("La primera fila tiene encabezados de columna"), this);
    HasHeaders->setObjectName(QStringLiteral("HasHeaders"));
    l->addWidget(HasHeaders);
    // Options casts the position straight to TEquivSetting, so the captions must follow that
    // enum's numeric values.
    l->addWidget(RadioGroup(this, "Indexing", QStringLiteral("Indexación de la base de datos:"),
                            {QStringLiteral("Mayúsculas, acentos todos equivalentes"),
                             QStringLiteral("Mayúsculas, acentos distintos"),
                             QStringLiteral("Sensible a mayúsculas y minúsculas")},
                            Indexing));
    l->addWidget(new QLabel(QStringLiteral("Vista Previa:"), this));
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetMinimumRows(Grid, 3);
    SetMinimumRows(ColumnOrder, 3);
    l->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBut = Button(this, "OKBut", QStringLiteral("OK"));
    OKBut->setDefault(true);
    auto* cancel = Button(this, "CancelBut", QStringLiteral("Cancelar"));
    buttons->addWidget(OKBut);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    resize(640, 600);

    connect(OKBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewName, &QLineEdit::textChanged, this,
            [this] { OKBut->setEnabled(!NewName->text().trimmed().isEmpty()); });
    connect(ColumnOrder, &QListWidget::currentRowChanged, this, &TImportCSVDi::UpdateButtons);
    connect(UpBut, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(DownBut, &QPushButton::clicked, this, [this] { Move(1); });
    connect(DelBut, &QPushButton::clicked, this, &TImportCSVDi::DeleteColumn);
    connect(CustomEdit, &QLineEdit::textChanged, this, &TImportCSVDi::CustomEditChange);
    connect(AddBut, &QPushButton::clicked, this, &TImportCSVDi::AddButClick);
    // The visibility test keeps choices made in code before the dialog is shown, such as through
    // SelectCodePage, from reading the file each time.
    auto preview = [this] {
        if (isVisible())
            UpdatePreview(false);
    };
    for (QRadioButton* b : Separators)
        connect(b, &QRadioButton::toggled, this, [preview](bool on) {
            // Changing the choice toggles two buttons, one off and one on. Reacting only to the
            // one switched on gives a single preview per change.
            if (on)
                preview();
        });
    for (QRadioButton* b : CharSets)
        connect(b, &QRadioButton::toggled, this, [preview](bool on) {
            if (on)
                preview();
        });
    connect(HasHeaders, &QCheckBox::toggled, this, preview);
    CustomEditChange();
    UpdateButtons();
}

// Finds the button by its place in kCodePages: 65001 is at index 2, so the third button is
// checked. If the dialog is visible, a change of button also refreshes the preview.
void TImportCSVDi::SelectCodePage(int cp)
{
    for (int i = 0; i < 9; ++i)
        if (kCodePages[i] == cp) {
            CharSets[i]->setChecked(true);
            return;
        }
    // A code page not in the table falls back to index 3, which is 1252.
    CharSets[3]->setChecked(true);
}

// Collects the current state of the widgets afresh on each call. The database name is not part of
// the result.
TClueImportOptions TImportCSVDi::Options() const
{
    TClueImportOptions o;
    const QChar seps[3] = {u',', u';', u'\t'};
    o.Delimiter = seps[CheckedIndex(Separators)];
    o.CodePage = kCodePages[CheckedIndex(CharSets)];
    o.HasHeaders = HasHeaders->isChecked();
    for (int i = 0; i < ColumnOrder->count(); ++i)
        o.Columns << ColumnOrder->item(i)->text();
    o.Indexing = TEquivSetting(CheckedIndex(Indexing));
    return o;
}

// Reads sample rows with the current options and rebuilds the grid. With setDefaults true, the
// separator buttons are also set from the delimiter variable as it stands after the read.
void TImportCSVDi::UpdatePreview(bool setDefaults)
{
    try {
        const TClueImportOptions o = Options();
        QChar delimiter = o.Delimiter;
        const auto rows = PreviewClueTextFile(FileName, o.CodePage, delimiter, o.HasHeaders, setDefaults);
        if (setDefaults) {
            // Anything other than tab or semicolon selects the comma button.
            const int i = delimiter == u'\t' ? 2 : delimiter == u';' ? 1 : 0;
            // Without the block, checking the button would start another preview from inside this
            // one. The button being switched off still signals, but its handler ignores that.
            QSignalBlocker block(Separators[i]);
            Separators[i]->setChecked(true);
        }
        // Clearing also drops the header labels, and labels apply only to columns that exist, so
        // the column count is set before they are written again.
        Grid->clear();
        Grid->setColumnCount(int(o.Columns.size()));
        Grid->setHorizontalHeaderLabels(o.Columns);
        Grid->setRowCount(int(rows.size()));
        // Stops at the shorter of the row and the column list: with four columns, a row of two
        // fields leaves two cells empty, and a row of six loses its last two.
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < o.Columns.size() && c < rows[size_t(r)].size(); ++c)
                Grid->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
        // Resets every column first, because the clue column may have moved since the last preview
        // and its old position would otherwise stay stretched.
        Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        const int clue = int(o.Columns.indexOf(QStringLiteral("Pista")));
        if (clue >= 0)
            Grid->horizontalHeader()->setSectionResizeMode(clue, QHeaderView::Stretch);
    } catch (const std::exception& e) {
        // Errors end here because an exception must not travel out of a slot through Qt's signal
        // delivery. If reading the file failed, the grid still shows its former content.
        OKBut->setEnabled(false);
        MsgBoxWnd(this, QString::fromUtf8(e.what()), windowTitle(), MB_OK | MB_ICONERROR);
    }
}

// With four columns, row 0 allows only Down and row 3 only Up; no selection disables all three
// buttons. The word and clue columns can be moved but not deleted.
void TImportCSVDi::UpdateButtons()
{
    const int row = ColumnOrder->currentRow();
    UpBut->setEnabled(row > 0);
    DownBut->setEnabled(row >= 0 && row < ColumnOrder->count() - 1);
    const QString t = row >= 0 ? ColumnOrder->item(row)->text() : QString();
    DelBut->setEnabled(row >= 0 && t != QStringLiteral("Palabra") && t != QStringLiteral("Pista"));
}

// Takes the first quote, bracket of each kind and comma out of the text, then decides whether the
// name can be added.
void TImportCSVDi::CustomEditChange()
{
    QString t = CustomEdit->text();
    const QString before = t;
    for (QChar c : {QChar(u'"'), QChar(u']'), QChar(u'['), QChar(u',')}) {
        const qsizetype i = t.indexOf(c);
        if (i >= 0)
            t.remove(i, 1);
    }
    if (t != before) {
        // setText would otherwise signal a change and enter this method again.
        QSignalBlocker block(CustomEdit);
        CustomEdit->setText(t);
    }
    // Names are compared trimmed and without regard to case, so " fecha " counts as the existing
    // "Fecha" and keeps the add button disabled.
    const QString name = t.trimmed();
    bool present = false;
    for (int i = 0; i < ColumnOrder->count(); ++i)
        present = present || ColumnOrder->item(i)->text().compare(name, Qt::CaseInsensitive) == 0;
    AddBut->setEnabled(!name.isEmpty() && !present);
}

void TImportCSVDi::AddButClick()
{
    // Relies on CustomEditChange having disabled the button for duplicates; only an empty name is
    // tested again here.
    const QString name = CustomEdit->text().trimmed();
    if (name.isEmpty())
        return;
    ColumnOrder->addItem(name);
    UpdatePreview(false);
    // Clearing the field signals a change, so CustomEditChange runs and disables the add button
    // until a new name is typed.
    CustomEdit->clear();
}

void TImportCSVDi::Move(int by)
{
    MoveItem(ColumnOrder, by);
    // Row changes signalled during the move see the list halfway through it, so the buttons are
    // worked out again once the item is in place.
    UpdateButtons();
    UpdatePreview(false);
}

void TImportCSVDi::DeleteColumn()
{
    // The button's state carries the rule on which columns may go, so testing it also protects the
    // word and clue columns and covers the case of no selection.
    if (!DelBut->isEnabled())
        return;
    // takeItem releases the item from the list, so it has to be deleted here.
    delete ColumnOrder->takeItem(ColumnOrder->currentRow());
    UpdateButtons();
    UpdatePreview(false);
}

// ---- progress and report ------------------------------------------------------------------------

TDataConvertDi::TDataConvertDi(QWidget* owner, const QString& fileName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DataConvertDi"));
    setWindowTitle(QStringLiteral("Base de datos de pista"));
    auto* l = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Convirtiendo: "), this));
    NameLab = new QLabel(fileName, this);
    NameLab->setObjectName(QStringLiteral("NameLab"));
    row->addWidget(NameLab, 1);
    l->addLayout(row);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    l->addWidget(ProgressBar);
    WaitingLab = new QLabel(this);
    WaitingLab->setObjectName(QStringLiteral("WaitingLab"));
    WaitingLab->setWordWrap(true);
    // Stays hidden until WaitingFor is given a holder.
    WaitingLab->hide();
    l->addWidget(WaitingLab);
    CancelBut = Button(this, "CancelBut", QStringLiteral("Cancelar"));
    l->addWidget(CancelBut, 0, Qt::AlignCenter);
    // Only raises a flag; the dialog stays open and no work is interrupted here. During a
    // conversion on the GUI thread, the click arrives when Progress processes events.
    connect(CancelBut, &QPushButton::clicked, this, [this] { m_aborted = true; });
}

void TDataConvertDi::Progress(qint64 done, qint64 total)
{
    // The bar counts in thousandths: sizes may pass the bar's int range.
    ProgressBar->setRange(0, 1000);
    // For example, 1,500,000,000 of 6,000,000,000 gives 250. The product is computed in 64 bits, a
    // total of zero shows an empty bar, and a count beyond the total is held at 1000.
    ProgressBar->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
    // Lets the bar repaint and Cancel respond during a long run. Other pending handlers can run
    // inside this call too, so callers must be in a state that tolerates that.
    QApplication::processEvents();
}

// An empty holder hides the label again, so the same method both starts and ends the notice.
void TDataConvertDi::WaitingFor(const QString& holder)
{
    WaitingLab->setText(ClueDatabaseWaitText(holder));
    WaitingLab->setVisible(!holder.isEmpty());
}

// Shows rejected lines and cleaned words as two independent parts. With no lines and a count of 3
// only the second appears; with both present, both do; with neither, the first remains with an
// empty box.
TImportReportDi::TImportReportDi(QWidget* owner, const QStringList& lines, const TClueImportCleaned& cleaned)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ImportReportDi"));
    setWindowTitle(QStringLiteral("Importar base de datos"));
    auto* l = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Base de datos importada, sin embargo, las siguientes líneas no vacías "
                                           "fueron ignoradas debido a errores de formato:"),
                            this);
    text->setWordWrap(true);
    l->addWidget(text);
    BadLInes = new QPlainTextEdit(lines.join(u'\n'), this);
    BadLInes->setObjectName(QStringLiteral("BadLInes"));
    BadLInes->setReadOnly(true);
    l->addWidget(BadLInes, 1);
    // A report of cleaned words alone leaves the part of bad lines out.
    const bool showBad = !lines.isEmpty() || cleaned.Count == 0;
    text->setVisible(showBad);
    BadLInes->setVisible(showBad);
    auto* cleanedText = new QLabel(
        QStringLiteral("%1 palabra(s) se guardaron limpias (espacios de no separación como espacios, apóstrofos "
                       "tipográficos como rectos, sin guiones suaves ni caracteres de control):")
            .arg(cleaned.Count),
        this);
    cleanedText->setObjectName(QStringLiteral("CleanedLab"));
    cleanedText->setWordWrap(true);
    l->addWidget(cleanedText);
    CleanedLines = new QPlainTextEdit(cleaned.Lines.join(u'\n'), this);
    CleanedLines->setObjectName(QStringLiteral("CleanedLines"));
    CleanedLines->setReadOnly(true);
    l->addWidget(CleanedLines, 1);
    // Visibility follows the count, not the list of lines, so the heading with its number appears
    // whenever something was cleaned.
    cleanedText->setVisible(cleaned.Count > 0);
    CleanedLines->setVisible(cleaned.Count > 0);
    // This caption only states the limit. Both lists are joined in full above, so whoever fills
    // them has to keep to it.
    l->addWidget(new QLabel(QStringLiteral("(máximo 100 líneas mostradas)"), this));
    auto* ok = Button(this, "OKBut", QStringLiteral("OK"));
    l->addWidget(ok, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
}

// ---- export ----------------------------------------------------------------------------------

TExportCSVDi::TExportCSVDi(QWidget* owner, const QStringList& columns)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ExportCSVDi"));
    setWindowTitle(QStringLiteral("Exportar base de datos"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Columnas a exportar:"), this));
    auto* row = new QHBoxLayout;
    ColumnOrder = new QListWidget(this);
    ColumnOrder->setObjectName(QStringLiteral("ColumnOrder"));
    // The columns come from the caller, and unlike in the import dialog, each of them may be
    // deleted.
    ColumnOrder->addItems(columns);
    row->addWidget(ColumnOrder, 1);
    auto* buts = new QVBoxLayout;
    UpBut = Button(this, "UpBut", QStringLiteral("▲"));
    DownBut = Button(this, "DownBut", QStringLiteral("▼"));
    DelBut = Button(this, "DelBut", QStringLiteral("✕"));
    buts->addWidget(UpBut);
    buts->addWidget(DownBut);
    buts->addWidget(DelBut);
    buts->addStretch();
    row->addLayout(buts);
    // The order of the captions must match the cases in Encoding.
    row->addWidget(RadioGroup(this, "CharSets", QStringLiteral("Codificación de caracteres del archivo"),
                              {QStringLiteral("UTF-&8"), QStringLiteral("&Unicode"), QStringLiteral("&Windows")},
                              CharSets));
    l->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    OKBut = Button(this, "OKBut", QStringLiteral("Exportar"));
    OKBut->setDefault(true);
    auto* cancel = Button(this, "CancelBut", QStringLiteral("Cancelar"));
    bottom->addWidget(OKBut);
    bottom->addWidget(cancel);
    l->addLayout(bottom);
    connect(OKBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ColumnOrder, &QListWidget::currentRowChanged, this, &TExportCSVDi::UpdateButtons);
    connect(UpBut, &QPushButton::clicked, this, [this] {
        MoveItem(ColumnOrder, -1);
        UpdateButtons();
    });
    connect(DownBut, &QPushButton::clicked, this, [this] {
        MoveItem(ColumnOrder, 1);
        UpdateButtons();
    });
    connect(DelBut, &QPushButton::clicked, this, [this] {
        // Delete is disabled without a selection, so there is a current row here. The removed item
        // no longer belongs to the list and is deleted by hand.
        delete ColumnOrder->takeItem(ColumnOrder->currentRow());
        UpdateButtons();
    });
    // Sets the starting state, which also disables the export button if the caller passed no
    // columns.
    UpdateButtons();
}

void TExportCSVDi::UpdateButtons()
{
    const int row = ColumnOrder->currentRow();
    UpBut->setEnabled(row > 0);
    DownBut->setEnabled(row >= 0 && row < ColumnOrder->count() - 1);
    DelBut->setEnabled(row >= 0);
    // At least one column must remain. The handlers call this method after each move or deletion
    // so that the count is current.
    OKBut->setEnabled(ColumnOrder->count() > 0);
}

// Returns the remaining columns from top to bottom, which is the order the user arranged.
QStringList TExportCSVDi::Columns() const
{
    QStringList out;
    for (int i = 0; i < ColumnOrder->count(); ++i)
        out << ColumnOrder->item(i)->text();
    return out;
}

TClueExportEncoding TExportCSVDi::Encoding() const
{
    switch (CheckedIndex(CharSets)) {
    case 1: return TClueExportEncoding::Utf16;
    case 2: return TClueExportEncoding::Ansi;
    // Covers the first button, UTF-8, and also the 0 that CheckedIndex gives when nothing is
    // checked.
    default: return TClueExportEncoding::Utf8;
    }
}

} // namespace qlx
