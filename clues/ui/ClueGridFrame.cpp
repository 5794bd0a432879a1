/*
 * Looks up the stored clues of one answer with a SQL query, shows them in a table and keeps table,
 * menu and options in step. LookupWord is the centre: header clicks, a new column choice, a new
 * length limit and the first clue added to an empty list all come back to it with LastWord and
 * FDatabase. It lays out the columns listed in m_shown, whose positions double as sort numbers,
 * and Count decides whether the grid is visible. Display options stay with the IClueDbHost and are
 * read afresh through Options. LookupWord lets query errors out to its caller, while the menu
 * commands that touch the database catch them and show a message.
 */
#include "clues/ui/ClueGridFrame.h"

#include "base/Random.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueFieldNames.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDateDelegate.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueDbHost.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/RichFrame.h"
#include "platform/MsgBox.h"
#include "base/ui/ModalDialogs.h"

#include <QApplication>
#include <QFontMetrics>

#include <cmath>
#include <QDateTime>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The clue text wrapped at 50 characters, breaking after a tab, a space or
// a hyphen where it can.
QString WrapText(const QString& text, int width = 50)
{
    QStringList lines;
    QString rest = text;
    while (rest.size() > width) {
        qsizetype cut = -1;
        // Searches backwards from the limit, so the line is as long as it can be. The break
        // character counts into the cut: with a space as character 48 and no later break up to 50,
        // cut is 48 and trimming leaves a line of 47.
        for (qsizetype i = width; i > 0; --i) {
            const QChar c = rest[i - 1];
            if (c == u' ' || c == u'\t' || c == u'-') {
                cut = i;
                break;
            }
        }
        // A run without any break is cut hard: 60 letters give lines of 50 and 10. As cut is at
        // least 1, rest shrinks on every pass and the loop ends.
        if (cut < 0)
            cut = width;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    lines << rest;
    return lines.join(QStringLiteral("\r\n"));
}

// Milliseconds since the first call, on one timer shared by all frames. It serves to measure how
// long ago an in-place edit was stored.
qint64 Ticks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// Without a host the defaults of TClueGridOptions apply, so callers need no null check of their
// own.
TClueGridOptions Options()
{
    IClueDbHost* host = ClueDbHost();
    return host ? host->GridOptions() : TClueGridOptions();
}

void ShowError(QWidget* owner, const std::exception& e)
{
    MsgBoxWnd(owner, QString::fromUtf8(e.what()), QStringLiteral("Base de datos de pista"), MB_OK | MB_ICONERROR);
}

} // namespace

TClueGridFrame::TClueGridFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClueGridFrame"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Query = new TClueTableModel(this);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(Query);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->verticalHeader()->hide();
    DBGrid->setWordWrap(true);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid->horizontalHeader()->setSectionsClickable(true);
    // Delegates are bound to the logical column, so this one stays with its field when LookupWord
    // moves the header sections. A view does not own its delegates; the grid as parent deletes it.
    DBGrid->setItemDelegateForColumn(4, new TClueDateDelegate(DBGrid));
    // Two filters are needed because key presses arrive at the view itself, while tool tip events
    // arrive at its viewport.
    DBGrid->installEventFilter(this);
    DBGrid->viewport()->installEventFilter(this);
    // An answer without stored clues hides the grid, not its room: the empty
    // area still offers the menu, so the first clue of an answer can be added.
    QSizePolicy keep = DBGrid->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    DBGrid->setSizePolicy(keep);
    DBGrid->hide();
    l->addWidget(DBGrid);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Serves right-clicks on the frame's own area, which is what the user hits while the grid is
    // hidden. Without a database there is nothing to offer, so no menu opens.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (FDatabase)
            DataMen->popup(mapToGlobal(p));
    });

    DataMen = new QMenu(this);
    DataMen->setObjectName(QStringLiteral("DataMen"));
    // Creates a menu entry with its object name and connects it if a slot is given. AddCurrentMen
    // passes null because its handling is left to the clue editor.
    auto add = [&](const QString& text, const char* name, void (TClueGridFrame::*slot)()) {
        QAction* a = DataMen->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    EditMen = add(QStringLiteral("Editar pista..."), "EditMen", &TClueGridFrame::EditClueClick);
    AddCurrentMen = add(QStringLiteral("Agregar pista actual..."), "AddCurrentMen", nullptr);
    AddCurrentMen->setVisible(false);
    AddNewMen = add(QStringLiteral("Agregar nueva pista..."), "AddNewMen", &TClueGridFrame::AddNewClueClick);
    AddNewMen->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    AddNewMen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added to the frame as well as to the menu, since the shortcut's context is the
    // widget that holds the action. This makes Ctrl+Shift+A work while the focus is in the frame
    // or one of its children.
    addAction(AddNewMen);
    DeleteMen = add(QStringLiteral("Eliminar pista"), "DeleteMen", &TClueGridFrame::DeleteClueClick);
    ItalicMen = add(QStringLiteral("Convertir comillas a cursiva"), "ItalicMen", &TClueGridFrame::ItaliciseClick);
    ColumnsSep = DataMen->addSeparator();
    ColumnsMen = add(QStringLiteral("Columnas..."), "ColumnsMen", &TClueGridFrame::ColumnsClick);
    HeadersMen = add(QStringLiteral("Mostrar encabezados de columna"), "HeadersMen", &TClueGridFrame::HeadersClick);
    EditingMen = add(QStringLiteral("Permitir edición en línea"), "EditingMen", &TClueGridFrame::EditingClick);
    TipsMen = add(QStringLiteral("Mostrar pistas de información completa"), "TipsMen", &TClueGridFrame::TipsClick);
    for (QAction* a : {HeadersMen, EditingMen, TipsMen})
        a->setCheckable(true);
    MaxLengthMen = add(QStringLiteral("Longitud máxima de la pista en el cuadro de pista..."), "MaxLengthMen",
                       &TClueGridFrame::MaxLengthClick);
    MaxLengthMen->setVisible(false);
    connect(DataMen, &QMenu::aboutToShow, this, &TClueGridFrame::DataMenPopup);

    // The row under the mouse is selected before the menu opens, because the commands and
    // DataMenPopup work on CurrentRow. The position is relative to the viewport, not to the view
    // with its header, and must be mapped from there.
    connect(DBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = DBGrid->indexAt(p);
        if (i.isValid())
            DBGrid->selectRow(i.row());
        DataMen->popup(DBGrid->viewport()->mapToGlobal(p));
    });
    connect(DBGrid, &QTableView::doubleClicked, this, [this] { emit ClueChosen(); });
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TClueGridFrame::HeaderClicked);
    // In-place edits do not pass through EditOrAdd, so this is where the clue manager hears of
    // them. The time is kept for the Enter key check in eventFilter.
    connect(Query, &TClueTableModel::Edited, this, [this] {
        LastEdit = Ticks();
        RefreshClueManager();
    });
    connect(Query, &TClueTableModel::EditRefused, this,
            [this](const QString& m) { MsgBoxWnd(this, m, QStringLiteral("Editar Pista: "), MB_OK | MB_ICONERROR); });
    // Comes last because SetFont works on the finished grid and also applies the options. Without
    // a host, ApplyOptions first runs in LookupWord.
    if (IClueDbHost* host = ClueDbHost())
        SetFont(host->DatabaseFont());
}

TClueGridFrame::~TClueGridFrame() = default;

void TClueGridFrame::SetFont(const QFont& font)
{
    DBGrid->setFont(font);
    DBGrid->horizontalHeader()->setFont(font);
    // One and a half times the font height plus a small margin that follows the screen resolution.
    // At 96 dpi and a font height of 16 this gives 2 + 24 = 26 pixels.
    const int h = 2 * DBGrid->logicalDpiY() / 96 + int(std::lround(1.5 * QFontMetrics(font).height()));
    DBGrid->verticalHeader()->setDefaultSectionSize(h);
    ApplyOptions();
}

void TClueGridFrame::ApplyOptions()
{
    const TClueGridOptions o = Options();
    DBGrid->horizontalHeader()->setVisible(o.ShowHeaders);
    // In-place editing starts with a click on a selected row or with the platform's edit key.
    // Double-clicks are left out because they choose the clue.
    DBGrid->setEditTriggers(o.AllowEditing ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
}

void TClueGridFrame::SetupColumns()
{
    // The extra columns that exist in this database, as logical columns.
    m_shown.clear();
    const int clue = Query->FieldIndex(QStringLiteral("Clue"));
    if (clue >= 0)
        m_shown.push_back(clue);
    for (QString name : Options().ExtraColumns) {
        name = FieldNameFromDisplay(name.trimmed());
        // Field names may come wrapped in double quotes, which FieldIndex is asked without: "Tema"
        // with its quotes becomes plain Tema. The size test keeps a lone quote character from
        // counting as both ends.
        if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        const int c = Query->FieldIndex(name);
        // Drops names that this table lacks, the first two columns, the clue itself and repeats.
        // Each logical column is therefore in m_shown at most once, which the moving of sections
        // in LookupWord relies on.
        if (c > 1 && c != clue && std::find(m_shown.begin(), m_shown.end(), c) == m_shown.end())
            m_shown.push_back(c);
    }
    // Remembers for which database the list was made, so that LookupWord rebuilds it only when the
    // name differs or the list is empty.
    if (FDatabase)
        LastShownDatabase = FDatabase->FName();
}

void TClueGridFrame::LookupWord(const QString& s, TClueDatabase* database, int sortCol, bool reverse)
{
    DBGrid->setUpdatesEnabled(false);
    // s may be LastWord itself, as the commands here repeat the look-up with it. The trimmed copy
    // is complete before the assignment, and s is not used afterwards.
    LastWord = s.trimmed();
    if (Query->Database() != database)
        Query->SetDatabase(database);
    FDatabase = database;
    // A null database is a valid call: it empties Count and hides the grid. Updates must be
    // switched on again on this early way out too.
    if (!database) {
        Count = 0;
        DBGrid->setUpdatesEnabled(true);
        DBGrid->hide();
        return;
    }
    const bool recentFirst = ClueListOrder().MostRecentFirst;
    // The %1 is the place for the optional length condition and is filled in further down. The id
    // settles the order of clues with the same date.
    const QString asc = QStringLiteral("select * from tblClues where EQUIV=?%1 order by date,id");
    const QString desc = QStringLiteral("select * from tblClues where EQUIV=?%1 order by date desc,id desc");
    QString sql;
    if (sortCol < 0) {
        // LastSortCol is 0 for the default order and otherwise sortCol + 1, so a sort by the clue
        // (0) is stored as 1 and can be told from no sort at all.
        LastSortCol = 0;
        LastReversed = false;
        sql = recentFirst ? desc : asc;
    } else {
        LastSortCol = sortCol + 1;
        QString column = QStringLiteral("Clue");
        // Positions count within m_shown as the previous look-up left it. A number outside that
        // list falls back to sorting by the clue.
        if (sortCol > 0 && size_t(sortCol) < m_shown.size())
            column = Query->FieldNames().value(m_shown[size_t(sortCol)]);
        if (column.compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0) {
            // For dates, reverse turns round the user's preferred order instead of meaning
            // descending. With most recent first set, reverse false gives the newest on top and
            // reverse true the oldest; without it, the other way round.
            sql = (recentFirst != reverse) ? desc : asc;
        } else {
            // The name is one of the table's own columns, quoted as such.
            const QString quoted = database->Con().QuoteIdent(QStringLiteral("tblClues"), column);
            // The sort ignores case, and date and id order the rows that compare equal, so the
            // same data comes out in the same sequence each time.
            sql = QStringLiteral("select * from tblClues where EQUIV=?%1 order by ") + quoted
                + QStringLiteral(" COLLATE NOCASE") + (reverse ? QStringLiteral(" desc") : QString())
                + QStringLiteral(",date,id");
        }
        LastReversed = reverse;
    }
    QVariantList values{database->IndexKeyStr(LastWord)};
    // A limit of 0 means none. A limit of 40 adds a second question mark with 40 as its value;
    // values must be appended in the order of the question marks. The other branch still has to
    // call arg, or the placeholder would stay in the SQL.
    if (MaxClueLength > 0) {
        sql = sql.arg(QStringLiteral(" and length(clue) <= ?"));
        values << MaxClueLength;
    } else {
        sql = sql.arg(QString());
    }
    try {
        Query->SetQuery(sql, values);
        Query->FetchAll();
        // Set only after the query has run, so a failed one leaves the earlier text here.
        CurrentSQL = sql;
    } catch (const std::exception&) {
        // Without this the grid would stay frozen after a failed query, since updates were
        // switched off at the top.
        DBGrid->setUpdatesEnabled(true);
        throw;
    }
    // Comes after the query because SetupColumns asks Query for its field numbers. ColumnsClick
    // empties m_shown to force this step for the same database.
    if (database->FName() != LastShownDatabase || m_shown.empty())
        SetupColumns();
    // A new query resets the header: the columns are laid out again.
    auto* header = DBGrid->horizontalHeader();
    for (int c = 0; c < Query->columnCount(); ++c)
        DBGrid->setColumnHidden(c, std::find(m_shown.begin(), m_shown.end(), c) == m_shown.end());
    // Filled from the left: once section i is placed, later moves take place to its right. The
    // visual index is looked up anew each time because every move shifts others. With m_shown {3,
    // 6, 4}, these columns end at positions 0, 1 and 2.
    for (size_t i = 0; i < m_shown.size(); ++i)
        header->moveSection(header->visualIndex(m_shown[i]), int(i));
    const int extras = int(m_shown.size()) - 1;
    for (size_t i = 1; i < m_shown.size(); ++i) {
        const bool date
            = Query->FieldNames().value(m_shown[i]).compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0;
        // A date column gets the width of a sample date plus a quarter, so 80 pixels become 100.
        // Other extras share the grid's width: with two extras and 800 pixels each gets 800 / 4 =
        // 200, and the stretching clue column takes what remains.
        DBGrid->setColumnWidth(m_shown[i],
                               date ? QFontMetrics(DBGrid->font()).horizontalAdvance(QStringLiteral("2222/22/22")) * 5
                                       / 4
                                    : DBGrid->width() / (extras + 2));
    }
    if (!m_shown.empty())
        header->setSectionResizeMode(m_shown[0], QHeaderView::Stretch);
    ApplyOptions();
    Count = Query->rowCount();
    // SelectProposedRow needs at least one row: with Count at 0 its row would be -1 or drawn from
    // nothing.
    if (Count > 0) {
        DBGrid->resizeRowsToContents();
        SelectProposedRow();
    }
    DBGrid->setUpdatesEnabled(true);
    DBGrid->setVisible(Count > 0);
}

// Picks the row by the host's rule, or the oldest without a host. In the default order of five
// clues with the most recent first, the oldest is row 4 and the newest row 0.
void TClueGridFrame::SelectProposedRow()
{
    const bool recentFirst = ClueListOrder().MostRecentFirst;
    IClueDbHost* host = ClueDbHost();
    const TDefaultDatClue rule = host ? host->DefDatClue() : TDefaultDatClue::DcOldest;
    int row = 0;
    switch (rule) {
    case TDefaultDatClue::DcOldest: row = recentFirst ? Count - 1 : 0; break;
    case TDefaultDatClue::DcNewest: row = recentFirst ? 0 : Count - 1; break;
    case TDefaultDatClue::DcRandom:
        // The drawn row is kept for the answer, so repeating the look-up does not jump to another
        // number. A new one is drawn for another answer or when the list has become too short: a
        // kept 6 is no use with five rows.
        if (LastRandom == LastWord && LastRandomIndex >= 0 && LastRandomIndex < Count) {
            row = LastRandomIndex;
        } else {
            row = int(GlobalRandom().Below(uint32_t(Count)));
            LastRandom = LastWord;
            LastRandomIndex = row;
        }
        break;
    }
    DBGrid->selectRow(row);
    // Puts the current cell in the clue column, which is also the column that typing a letter in
    // eventFilter searches.
    DBGrid->setCurrentIndex(Query->index(row, m_shown.empty() ? 0 : m_shown[0]));
}

int TClueGridFrame::CurrentRow() const
{
    const QModelIndex i = DBGrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// The previous record is released first, so a pointer from an earlier call is dead after this one,
// even when null is returned.
TClueData* TClueGridFrame::CurrentClueData()
{
    FCurrentClueData.reset();
    if (!Query->IsActive() || Query->rowCount() == 0 || CurrentRow() < 0)
        return nullptr;
    FCurrentClueData = Query->Record(CurrentRow());
    return FCurrentClueData.get();
}

// Ownership moves out and the frame keeps null, so CurrentClueData must be called first, and a
// second call in a row returns null.
std::unique_ptr<TClueData> TClueGridFrame::OtherOwnCurrentClue()
{
    return std::move(FCurrentClueData);
}

// Builds plain text with <b> marks and carriage returns, which eventFilter turns into rich text.
// An extra value stored as Tema=Mar is shown as a bold Tema, a colon and Mar; only the first
// equals sign separates, so the value may contain more.
QString TClueGridFrame::TipText(int row) const
{
    const auto r = Query->Record(row);
    if (!r)
        return QString();
    QString tip = QStringLiteral("<b>") + r->Word + QStringLiteral("</b>: ") + WrapText(r->Clue);
    if (!r->Citation.isEmpty())
        tip += QStringLiteral("\r[") + r->Citation + QStringLiteral("] ");
    // The date follows the citation on the same line. Without a citation it has to start its own
    // line.
    if (r->Date.isValid())
        tip += (r->Citation.isEmpty() ? QStringLiteral("\r") : QString()) + r->DisplayDate();
    if (r->OtherVals && !r->OtherVals->isEmpty()) {
        tip += u'\r';
        for (const QString& line : *r->OtherVals) {
            const qsizetype eq = line.indexOf(u'=');
            tip += QStringLiteral("\r<b>") + line.left(eq) + QStringLiteral("</b>: ") + line.mid(eq + 1);
        }
    }
    return tip;
}

void TClueGridFrame::HeaderClicked(int logical)
{
    const auto it = std::find(m_shown.begin(), m_shown.end(), logical);
    if (it == m_shown.end() || !FDatabase)
        return;
    const int c = int(it - m_shown.begin());
    // The first click on a column sorts with reverse false, the second on the same one with true,
    // the third with false again. For the clue, c is 0 and LastSortCol becomes 1, which the second
    // click recognises.
    const bool reverse = LastSortCol == c + 1 && !LastReversed;
    try {
        LookupWord(LastWord, FDatabase, c, reverse);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

bool TClueGridFrame::eventFilter(QObject* object, QEvent* event)
{
    if (object == DBGrid->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex i = DBGrid->indexAt(help->pos());
        if (Options().AllowTips && i.isValid()) {
            // Everything is escaped first, then the bold marks are put back, so other markup in a
            // clue, such as italics, is shown as typed.
            QString tip = TipText(i.row()).toHtmlEscaped();
            // The name tags are the tip's own bold marks.
            tip.replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"));
            tip.replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>"));
            // The pair must be replaced before the single carriage return, otherwise a line feed
            // would remain from each pair.
            tip.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
            tip.replace(u'\r', QStringLiteral("<br>"));
            QToolTip::showText(help->globalPos(), tip, DBGrid);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (object == DBGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An in-place editor has the focus while a cell is edited.
        QWidget* focus = QApplication::focusWidget();
        // While an editor is open, its keys belong to it: Delete must not remove the clue and
        // letters must not move the row.
        const bool editing = focus && focus != DBGrid && DBGrid->isAncestorOf(focus);
        if (!editing && key->key() == Qt::Key_Delete) {
            DeleteClueClick();
            return true;
        }
        if (!editing && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter that ends an in-place edit only closes the editor.
            if (Ticks() - LastEdit >= 300)
                emit ClueChosen();
            return true;
        }
        const QString text = key->text();
        // A single letter or digit jumps to the first row whose current column begins with it,
        // ignoring case. The search starts at the top each time, so repeating the letter does not
        // go on to the next match.
        if (!editing && text.size() == 1 && text[0].isLetterOrNumber() && !(key->modifiers() & Qt::ControlModifier)) {
            const int col = DBGrid->currentIndex().isValid() ? DBGrid->currentIndex().column()
                                                             : (m_shown.empty() ? 0 : m_shown[0]);
            for (int r = 0; r < Query->rowCount(); ++r)
                if (Query->data(Query->index(r, col)).toString().startsWith(text, Qt::CaseInsensitive)) {
                    DBGrid->selectRow(r);
                    break;
                }
            return true;
        }
    }
    return QFrame::eventFilter(object, event);
}

void TClueGridFrame::DataMenPopup()
{
    const bool connected = FDatabase != nullptr && Query->IsActive();
    const bool rows = DBGrid->isVisible() || Count > 0;
    // With no rows, these entries vanish and adding a clue remains. They are set anew at each
    // opening because Count and the database change between openings.
    for (QAction* a : {EditMen, DeleteMen, ColumnsSep, ColumnsMen, HeadersMen, EditingMen, TipsMen})
        a->setVisible(rows && connected);
    AddNewMen->setVisible(FDatabase != nullptr);
    const int row = CurrentRow();
    ItalicMen->setVisible(row >= 0 && HasQuotedTitles(Query->Value(row, QStringLiteral("Clue")).toString()));
    // The ticks are read from the host each time, as the options may have been changed outside
    // this frame.
    const TClueGridOptions o = Options();
    HeadersMen->setChecked(o.ShowHeaders);
    EditingMen->setChecked(o.AllowEditing);
    TipsMen->setChecked(o.AllowTips);
}

void TClueGridFrame::EditOrAdd(bool adding)
{
    if (!FDatabase)
        return;
    try {
        if (!Query->IsActive())
            LookupWord(LastWord, FDatabase);
        // Noted before the dialog runs, because saving changes the row count. A list that was
        // empty needs the full look-up to lay out columns and propose a row; otherwise the present
        // order is kept and only Count is refreshed.
        const bool wasHidden = Count == 0;
        TEditDataClue d(this, Query, FDatabase, adding, CurrentRow());
        if (adding) {
            d.WordEdit->setText(LastWord);
            // The owner can fill in more after the answer has been set, and may also replace it.
            if (OnClueDataAdd)
                OnClueDataAdd(d);
            d.EditFrame->setFocus();
        }
        ExecModal(d);
        // HasSaved decides, not the dialog's result code.
        if (d.HasSaved) {
            if (wasHidden)
                LookupWord(LastWord, FDatabase);
            else
                Count = Query->rowCount();
            DBGrid->setVisible(Count > 0);
            AfterEdit();
        }
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TClueGridFrame::AfterEdit()
{
    if (OnUpdateEdited)
        OnUpdateEdited();
    RefreshClueManager();
}

void TClueGridFrame::EditClueClick()
{
    if (CurrentRow() >= 0)
        EditOrAdd(false);
}

void TClueGridFrame::AddNewClueClick()
{
    EditOrAdd(true);
}

void TClueGridFrame::DeleteClueClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    try {
        Query->DeleteRow(row);
        // When the last clue goes, Count is 0 and the grid hides; the frame's own menu then still
        // offers a new clue.
        Count = Query->rowCount();
        DBGrid->setVisible(Count > 0);
        AfterEdit();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TClueGridFrame::ItaliciseClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    try {
        const int c = Query->FieldIndex(QStringLiteral("Clue"));
        // Written through the model's setData, the same entry that an in-place editor uses.
        Query->setData(Query->index(row, c),
                       ItaliciseQuotedTitles(Query->Value(row, QStringLiteral("Clue")).toString()));
        AfterEdit();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TClueGridFrame::ColumnsClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!FDatabase || !host)
        return;
    try {
        QStringList names{QStringLiteral("Fecha"), QStringLiteral("Cita")};
        for (QString n : FDatabase->CustomFieldNames()) {
            if (n.size() > 1 && n.startsWith(u'"') && n.endsWith(u'"'))
                n = n.mid(1, n.size() - 2);
            names << n;
        }
        TClueGridOptions o = host->GridOptions();
        TSelectColumnsDi d(this, names, o.ExtraColumns);
        if (ExecModal(d) != QDialog::Accepted)
            return;
        o.ExtraColumns = d.Checked();
        host->SetGridOptions(o);
        // Emptying both forces LookupWord to run SetupColumns with the new choice. The look-up is
        // made without a sort column, because the old positions no longer fit the new list.
        m_shown.clear();
        LastShownDatabase.clear();
        LookupWord(LastWord, FDatabase);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TClueGridFrame::HeadersClick()
{
    if (IClueDbHost* host = ClueDbHost()) {
        TClueGridOptions o = host->GridOptions();
        o.ShowHeaders = !o.ShowHeaders;
        host->SetGridOptions(o);
    }
    ApplyOptions();
}

void TClueGridFrame::EditingClick()
{
    if (IClueDbHost* host = ClueDbHost()) {
        TClueGridOptions o = host->GridOptions();
        o.AllowEditing = !o.AllowEditing;
        host->SetGridOptions(o);
    }
    ApplyOptions();
}

// Needs no ApplyOptions: eventFilter reads the setting at every tool tip.
void TClueGridFrame::TipsClick()
{
    if (IClueDbHost* host = ClueDbHost()) {
        TClueGridOptions o = host->GridOptions();
        o.AllowTips = !o.AllowTips;
        host->SetGridOptions(o);
    }
}

void TClueGridFrame::MaxLengthClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    TClueSqMaxClueLengthDi d(this, host->ClueSqMaxLength());
    if (ExecModal(d) != QDialog::Accepted)
        return;
    host->SetClueSqMaxLength(d.Limit());
    // The host stores the limit, but LookupWord reads the frame's own copy, so both must be set
    // before the list is fetched again.
    MaxClueLength = d.Limit();
    try {
        if (FDatabase)
            LookupWord(LastWord, FDatabase);
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

} // namespace qlx
