/*
 * Edits one row of a clue database, or adds several in turn, and stores them through the table
 * model. The constructor builds and connects the controls and lets FormShow load settings,
 * suggestions and the row's values; from then on HasChanged decides whether OK may be pressed.
 * SaveRow gathers the controls into a map from column name to value and hands it to the model. The
 * suggestion lists of the citation and custom columns live in one map shared by the windows of
 * this class and are written back when a window closes.
 */
#include "clues/ui/EditDataClue.h"

#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDbHost.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/RichFrame.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace qlx {

namespace {

// name -> suggestion lines, kept for the run of the program.
std::map<QString, QStringList>& Suggestions()
{
    // Built on the first call and keyed by column name; the reference returned is the shared map
    // itself, so callers change it in place.
    static std::map<QString, QStringList> lists;
    return lists;
}

const QString kCitation = QStringLiteral("Citation");

// Adds a text once. findText compares whole entries and minds case by default, so "Prensa" and
// "prensa" are kept as two suggestions.
void AddSuggestion(QComboBox* box, const QString& text)
{
    if (!text.isEmpty() && box->findText(text) < 0)
        box->addItem(text);
}

QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

TEditDataClue::TEditDataClue(QWidget* owner, TClueTableModel* model, TClueDatabase* database, bool isAdding, int row)
    : QDialog(owner)
    , DataSet(model)
    , Database(database)
    , IsAdding(isAdding)
    , Row(row)
{
    // The clue is edited by its identity: the view may read its rows again
    // (another program added or deleted some) while this window is open,
    // and the row number then names another clue.
    if (!isAdding && model && row >= 0) {
        // Without a model or a row, ClueId stays 0 and Seen empty, and SaveRow then goes by the
        // row number instead.
        ClueId = model->RowId(row);
        Seen = model->RowValues(row);
    }
    setObjectName(QStringLiteral("EditDataClue"));
    setWindowTitle(QStringLiteral("Agregar/Editar pista"));
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    WordEdit = new QLineEdit(this);
    WordEdit->setObjectName(QStringLiteral("WordEdit"));
    WordEdit->setMaxLength(50);
    auto* wordLabel = new QLabel(QStringLiteral("&Palabra"), this);
    wordLabel->setBuddy(WordEdit);
    form->addRow(wordLabel, WordEdit);
    l->addLayout(form);
    EditFrame = new TRichEditFrame(this);
    EditFrame->setObjectName(QStringLiteral("EditFrame"));
    EditFrame->Caption->setText(QStringLiteral("P&ista"));
    EditFrame->Caption->setBuddy(EditFrame->ClueEdit);
    l->addWidget(EditFrame, 1);
    auto* form2 = new QFormLayout;
    ExplanationCombo = new QComboBox(this);
    ExplanationCombo->setObjectName(QStringLiteral("ExplanationCombo"));
    ExplanationCombo->setEditable(true);
    // Pressing Enter must not put half-finished text into the list; entries are added by
    // AddSuggestion when SaveRow runs.
    ExplanationCombo->setInsertPolicy(QComboBox::NoInsert);
    auto* citeLabel = new QLabel(QStringLiteral("&Cita"), this);
    citeLabel->setBuddy(ExplanationCombo);
    form2->addRow(citeLabel, ExplanationCombo);
    auto* dateRow = new QHBoxLayout;
    DateCheck = new QCheckBox(this);
    DateCheck->setObjectName(QStringLiteral("DateCheck"));
    DateEdit = new QDateEdit(QDate::currentDate(), this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    dateRow->addWidget(DateCheck);
    dateRow->addWidget(DateEdit, 1);
    auto* dateLabel = new QLabel(QStringLiteral("&Fecha"), this);
    dateLabel->setBuddy(DateEdit);
    form2->addRow(dateLabel, dateRow);
    l->addLayout(form2);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->hide();
    l->addWidget(ScrollBox1);

    auto* buttons = new QHBoxLayout;
    NewWordBut = new QPushButton(QStringLiteral("&Nueva palabra "), this);
    NewWordBut->setObjectName(QStringLiteral("NewWordBut"));
    NewClueBut = new QPushButton(QStringLiteral("Nu&eva pista"), this);
    NewClueBut->setObjectName(QStringLiteral("NewClueBut"));
    OKBut = new QPushButton(QStringLiteral("&OK"), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    OKBut->setEnabled(false);
    CancelBut = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    buttons->addWidget(NewWordBut);
    buttons->addWidget(NewClueBut);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    l->addLayout(buttons);

    // Connected before FormShow runs, so the values it loads already pass through these handlers;
    // FormShow comes last because it needs the controls built above.
    connect(WordEdit, &QLineEdit::textChanged, this, &TEditDataClue::HasChanged);
    connect(EditFrame->ClueEdit, &QTextEdit::textChanged, this, &TEditDataClue::HasChanged);
    connect(ExplanationCombo, &QComboBox::editTextChanged, this, &TEditDataClue::HasChanged);
    connect(DateCheck, &QCheckBox::toggled, this, [this](bool on) {
        DateEdit->setEnabled(on);
        HasChanged();
    });
    connect(DateEdit, &QDateEdit::dateChanged, this, &TEditDataClue::HasChanged);
    connect(OKBut, &QPushButton::clicked, this, &TEditDataClue::OKButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewWordBut, &QPushButton::clicked, this, [this] { NewClueClick(true); });
    connect(NewClueBut, &QPushButton::clicked, this, [this] { NewClueClick(false); });
    FormShow();
}

void TEditDataClue::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set on the first showing only, and only when adding: on the answer if it is
    // empty, otherwise on the clue, since the answer was filled in from the current row.
    if (!m_shown && IsAdding)
        WordEdit->text().isEmpty() ? WordEdit->setFocus() : EditFrame->ClueEdit->setFocus();
    m_shown = true;
}

void TEditDataClue::FormShow()
{
    IClueDbHost* host = ClueDbHost();
    DateEdit->setDate(QDate::currentDate());
    if (IsAdding) {
        LastDateChecked = host && host->ReadInt(QStringLiteral("AddDataEditDate"), 0) != 0;
        DateCheck->setChecked(LastDateChecked);
    }
    // Set by hand because setChecked emits no toggled signal when the state stays the same: with
    // the box left unticked, the date field would otherwise remain enabled.
    DateEdit->setEnabled(DateCheck->isChecked());
    if (host) {
        const QFont f = host->DatabaseFont();
        EditFrame->ClueEdit->setFont(f);
        WordEdit->setFont(f);
        ExplanationCombo->setFont(f);
    }
    NewWordBut->setVisible(IsAdding);
    NewClueBut->setVisible(IsAdding);
    auto& lists = Suggestions();
    // A list kept from an earlier window wins over the host's citations. It was taken from a full
    // combo, so it already holds those offered then plus the ones added since.
    if (lists.count(kCitation))
        ExplanationCombo->addItems(lists[kCitation]);
    else if (host)
        ExplanationCombo->addItems(host->CiteText());

    const QStringList fields = DataSet ? DataSet->FieldNames() : QStringList();
    // The first six columns (0 to 5) are not custom ones; each later column gets its own combo.
    // With eight fields, that makes two combos, for columns 6 and 7.
    if (fields.size() > 6) {
        auto* inner = new QWidget(ScrollBox1);
        auto* form = new QFormLayout(inner);
        for (int c = 6; c < fields.size(); ++c) {
            auto* box = new QComboBox(inner);
            box->setObjectName(fields[c]);
            // SaveRow and FormDestroy read the column name back from this tool tip, so it must
            // stay exactly the field name.
            box->setToolTip(fields[c]);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            if (host)
                box->setFont(host->DatabaseFont());
            if (lists.count(fields[c]))
                box->addItems(lists[fields[c]]);
            // Filling an empty combo selects its first entry and shows it as the text. Without
            // this line a new clue would start with an old suggestion as its value.
            box->setEditText(QString());
            if (!IsAdding && Row >= 0)
                box->setEditText(DataSet->Value(Row, fields[c]).toString());
            // Connected after the text is set, so loading a custom value does not run HasChanged.
            connect(box, &QComboBox::editTextChanged, this, &TEditDataClue::HasChanged);
            form->addRow(new QLabel(fields[c], inner), box);
            CustomCombos.push_back(box);
        }
        ScrollBox1->setWidget(inner);
        ScrollBox1->show();
    }

    // Clears the first suggestion that addItems put into the edit field, as for the custom combos.
    ExplanationCombo->setEditText(QString());
    if (DataSet && Row >= 0) {
        // When adding, the current row lends only its answer, so another clue for the same word
        // can be typed at once.
        if (IsAdding) {
            const QString word = DataSet->Value(Row, QStringLiteral("Word")).toString();
            if (!word.isEmpty())
                WordEdit->setText(word);
        } else {
            WordEdit->setText(DataSet->Value(Row, QStringLiteral("Word")).toString());
            EditFrame->SetSnippetText(DataSet->Value(Row, QStringLiteral("Clue")).toString());
            const QDate d = DataSet->Value(Row, QStringLiteral("Date")).toDate();
            // A row without a date leaves the box unticked and the field at today's date, ready if
            // the setter ticks it.
            DateCheck->setChecked(d.isValid());
            if (d.isValid())
                DateEdit->setDate(d);
            ExplanationCombo->setEditText(DataSet->Value(Row, QStringLiteral("Citation")).toString());
        }
    }
    // Sets OK's first state even when nothing above changed a control and so no signal came.
    HasChanged();
}

void TEditDataClue::HasChanged()
{
    // The answer must give a non-empty index key, not merely some text, and the clue must hold
    // more than blanks. Without a database there is no key and OK stays off.
    const bool key = Database && !Database->IndexKeyStr(WordEdit->text()).isEmpty();
    OKBut->setEnabled(key && !EditFrame->ClueEdit->toPlainText().trimmed().isEmpty());
}

// Stores the controls' values and reports whether that worked. On failure the window keeps its
// contents, so the setter can correct them and try again.
bool TEditDataClue::SaveRow()
{
    if (!DataSet || !DataSet->IsActive())
        return false;
    std::map<QString, QVariant> values;
    values[QStringLiteral("Word")] = WordEdit->text().trimmed();
    values[QStringLiteral("Clue")] = EditFrame->SnippetText();
    // The tick is remembered for later additions only when it changed; editing an existing clue
    // never alters this setting.
    if (IsAdding && DateCheck->isChecked() != LastDateChecked) {
        LastDateChecked = DateCheck->isChecked();
        if (IClueDbHost* host = ClueDbHost())
            host->WriteInt(QStringLiteral("AddDataEditDate"), LastDateChecked ? 1 : 0);
    }
    // An unticked date is stored as a null value, and so is an empty citation below; custom
    // columns get an empty string instead.
    values[QStringLiteral("Date")] = DateCheck->isChecked() ? QVariant(DateEdit->date()) : QVariant();
    const QString cite = ExplanationCombo->currentText().trimmed();
    values[QStringLiteral("Citation")] = cite.isEmpty() ? QVariant() : QVariant(cite);
    AddSuggestion(ExplanationCombo, cite);
    for (QComboBox* box : CustomCombos) {
        const QString v = box->currentText().trimmed();
        values[box->toolTip()] = v;
        AddSuggestion(box, v);
    }
    try {
        // Receives the stored row's position on both paths: SaveRow returns it, with a negative
        // number meaning failure, while SaveRecord is given its address.
        int row = -1;
        // A row not yet in the table (no id) has no other program's change
        // to meet.
        const bool saved = IsAdding || ClueId == 0 ? (row = DataSet->SaveRow(IsAdding ? -1 : Row, values)) >= 0
                                                   : DataSet->SaveRecord(ClueId, Seen, values, &row);
        if (!saved) {
            MsgBoxWnd(this, DataSet->LastError(), QStringLiteral("Editar Pista: "), MB_OK | MB_ICONERROR);
            return false;
        }
        SavedRow = row;
        // Keeps the values as now stored, so a further save from this window starts from them and
        // not from those read at opening.
        if (!IsAdding)
            Seen = DataSet->RowValues(row);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, QString::fromUtf8(e.what()), windowTitle(), MB_OK | MB_ICONERROR);
        return false;
    }
    HasSaved = true;
    return true;
}

// The window closes only after the row is stored; after an error it stays open with the text in
// place.
void TEditDataClue::OKButClick()
{
    if (SaveRow())
        accept();
}

void TEditDataClue::NewClueClick(bool newWord)
{
    if (!IsAdding)
        return;
    // A complete row is stored first, and a failed store leaves it on screen. A row lacking a
    // usable answer or clue is not stored: its fields are simply cleared for the next one.
    if (Database && !Database->IndexKeyStr(WordEdit->text()).isEmpty()
        && !EditFrame->ClueEdit->toPlainText().trimmed().isEmpty() && !SaveRow())
        return;
    if (newWord)
        WordEdit->clear();
    EditFrame->ClueEdit->clear();
    if (IClueDbHost* host = ClueDbHost())
        EditFrame->ClueEdit->setCurrentFont(host->DatabaseFont());
    // After a store this equals the tick just used; after an incomplete row it returns to the last
    // remembered choice. The date itself is kept for the next clue.
    DateCheck->setChecked(LastDateChecked);
    ExplanationCombo->setEditText(QString());
    for (QComboBox* box : CustomCombos)
        box->setEditText(QString());
    (newWord ? static_cast<QWidget*>(WordEdit) : EditFrame->ClueEdit)->setFocus();
    OKBut->setEnabled(false);
}

// Replaces the shared lists with the combos' entries, including those added by SaveRow, so the
// next window offers them.
void TEditDataClue::FormDestroy()
{
    auto& lists = Suggestions();
    lists[kCitation] = Items(ExplanationCombo);
    for (QComboBox* box : CustomCombos)
        lists[box->toolTip()] = Items(box);
}

// Both accept and reject end here, so the suggestions are kept even when the window is cancelled
// after some clues were added.
void TEditDataClue::done(int result)
{
    FormDestroy();
    QDialog::done(result);
}

} // namespace qlx
