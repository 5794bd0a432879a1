// The clue editor's look-ups: the clue database's clues of the answer, the
// custom look-up menus, the web search, and one button per dictionary
// entry with its program's icon (kept in an icon cache).

#include "clues/ui/ClueEdit.h"
#include "base/ui/Controls.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Language.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueData.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueGridFrame.h"
#include "clues/ui/DictAnswerDi.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/RichFrame.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "richtext/RichEdit.h"
#include "wordlists/DictDetect.h"
#include "wordlists/DictLookup.h"

#include <QApplication>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qlx {

// Brings material for the clue on screen into the editor: stored clues from the grid's database,
// entries of custom look-up files and answers of dictionary entries, while the web search only
// opens a page. BuildLookups makes the controls, which are null before it, and fills the menus and
// dictionary buttons. Text from the look-up menus and the dictionary answer window goes in at the
// caret through InsertText, but a stored clue replaces the whole clue text. Menus and buttons call
// back with a position in m_lookupFiles or Dicts, so whatever changes one of those lists must
// rebuild its controls as well.
const char* const kDefWebLookup = "https://www.quorlex.com/cgi-bin/lookup.pl?%s";

// The body stands here because the header only forward-declares the port; a host that does not
// override it gets the desktop's.
IDictLookupPort& IClueEditHost::DictPort()
{
    return DesktopDictPort();
}

namespace {

// Built custom look-up menus kept at a time.
constexpr int kLookupMenusKept = 3;
// A cache of more glyph bytes than this is damaged.
constexpr quint32 kIconCacheMaxGlyph = 1 << 20;

// Null stands for every case without a usable clue database: no grid, a grid with no database, or
// a database of another class. Callers test only for null.
TClueDatabase* GridClueDatabase(TGrid* grid)
{
    return grid ? dynamic_cast<TClueDatabase*>(grid->ClueSettings().Database) : nullptr;
}

// The program's icon from its desktop entry, else its name's first letter.
QPixmap DictProgramGlyph(const TDict& d, int size)
{
    const QString icon = DesktopEntryIcon(d.FileName);
    QIcon i;
    if (!icon.isEmpty())
        i = QFileInfo(icon).isAbsolute() ? QIcon(icon) : QIcon::fromTheme(icon);
    if (!i.isNull()) {
        const QPixmap p = i.pixmap(size, size);
        // An icon that is not null can still yield no pixmap, for instance when its file is
        // missing, so this second test lets such a program fall through to the drawn letter.
        if (!p.isNull())
            return p;
    }
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x30, 0x60, 0xA0));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    QFont f = painter.font();
    // The letter takes two thirds of the side in whole pixels: 10 for a 16 pixel glyph, 21 for a
    // 32 pixel one.
    f.setPixelSize(size * 2 / 3);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, d.Name.left(1).toUpper());
    return p;
}

// The image is written to memory first because the cache puts each glyph's length in front of its
// bytes, and the length is known only after encoding.
QByteArray GlyphBytes(const QPixmap& p)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    p.toImage().save(&buffer, "BMP");
    return bytes;
}

// A glyph of the cache: a 4-byte length and that many bytes of a BMP file.
bool ReadCachedGlyph(QDataStream& in, qint64 size, QPixmap& glyph)
{
    quint32 length = 0;
    in >> length;
    // The length is checked before anything is allocated for it, and the position already stands
    // behind the 4 length bytes. For the first glyph of a 100 byte file the position is 8 (entry
    // count and length), so a length of 92 is accepted and 93 refused.
    if (in.status() != QDataStream::Ok || length > kIconCacheMaxGlyph || in.device()->pos() + length > size)
        return false;
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (in.readRawData(bytes.data(), int(length)) != int(length))
        return false;
    return glyph.loadFromData(bytes, "BMP");
}

} // namespace

// Adds the look-up buttons to bar and the database panel to layout. CiteText, ClueText and VtlBut
// must exist already: the first gets an event filter here, the second is read when the frame's
// menu opens, and the third gives the dictionary buttons their size.
void TEditDi::BuildLookups(QHBoxLayout* bar, QVBoxLayout* layout)
{
    QAction* web = AddCommand(&URLBut, QStringLiteral("URLBut"), QStringLiteral("Buscar palabra en la web (Ctrl+H)"),
                              QKeySequence(Qt::CTRL | Qt::Key_H), &TEditDi::URLButClick);
    web->setText(QStringLiteral("Web"));
    bar->addWidget(URLBut);
    QAction* custom = AddCommand(&IndBut, QStringLiteral("IndBut"), QStringLiteral("Bú&squeda Personalizada..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_L), &TEditDi::IndButClick);
    custom->setText(QStringLiteral("☰"));
    IndBut->setToolTip(QStringLiteral("Búsqueda personalizada (Ctrl+L)"));
    bar->addWidget(IndBut);
    IndMenu = new QMenu(this);
    IndMenu->setObjectName(QStringLiteral("IndMenu"));
    VoidMenu = new QMenu(QStringLiteral("Vacío"), this);
    VoidMenu->setObjectName(QStringLiteral("VoidMenu"));
    VoidMenu->addAction(custom);
    VoidMenu->addSeparator();
    // The options button is found by its object name, so it must have been built, with its menu,
    // before this runs. Otherwise VoidMenu exists and is filled but hangs in no menu.
    if (auto* options = findChild<QToolButton*>(QStringLiteral("OptionsBut")); options && options->menu())
        options->menu()->addMenu(VoidMenu);
    m_dictBar = new QHBoxLayout;
    m_dictBar->setSpacing(1);
    bar->addLayout(m_dictBar);

    // The database panel.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("DatPanel"));
    DatName = new QComboBox;
    DatName->setObjectName(QStringLiteral("DatName"));
    DatName->setToolTip(QStringLiteral("Base de datos de pistas"));
    DatName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so selecting
    // the grid's database in code does not set it again.
    connect(DatName, &QComboBox::activated, this, [this] { Guarded([this] { DatNameClick(); }); });
    ClueLab2 = new QLabel(QStringLiteral("P&ista:"));
    DatLookup = new QLineEdit;
    DatLookup->setObjectName(QStringLiteral("DatLookup"));
    ClueLab2->setBuddy(DatLookup);
    GoBut = new QPushButton(QStringLiteral("I&r"));
    GoBut->setObjectName(QStringLiteral("GoBut"));
    // Push buttons in a QDialog are auto-default, and Enter in a text field would press one; this
    // is turned off here and for UseButton.
    GoBut->setAutoDefault(false);
    GoBut->setEnabled(false);
    DatNum = new QLabel;
    DatNum->setObjectName(QStringLiteral("DatNum"));
    UseButton = new QPushButton(QStringLiteral("&Usar Pista"));
    UseButton->setObjectName(QStringLiteral("UseButton"));
    UseButton->setAutoDefault(false);
    UseButton->setEnabled(false);
    ClueFrame = new TClueGridFrame;
    ClueFrame->setObjectName(QStringLiteral("ClueFrame"));
    // textEdited reports typing only. Text set by code, as when an answer is filled in and looked
    // up at once, leaves the button as it is.
    connect(DatLookup, &QLineEdit::textEdited, this, [this](const QString& t) { GoBut->setEnabled(!t.isEmpty()); });
    connect(GoBut, &QPushButton::clicked, this, [this] { GoButClick(); });
    connect(UseButton, &QPushButton::clicked, this, [this] { UseButtonClick(); });
    connect(ClueFrame, &TClueGridFrame::ClueChosen, this, [this] { UseButtonClick(); });
    ClueFrame->OnUpdateEdited = [this] {
        LookupDatabase(ClueFrame->LastWord);
    };
    // The frame's own items are set when its menu opens; this one after.
    connect(ClueFrame->DataMen, &QMenu::aboutToShow, this, [this] {
        ClueFrame->AddCurrentMen->setVisible(true);
        ClueFrame->AddCurrentMen->setEnabled(!ClueText->toPlainText().trimmed().isEmpty() && ClueFrame->Database()
                                             && ClueFrame->Query->IsActive());
    });
    connect(ClueFrame->AddCurrentMen, &QAction::triggered, this,
            [this] { Guarded([this] { ClueFrameDatAddThisClick(); }); });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(DatName);
    row->addWidget(ClueLab2);
    row->addWidget(DatLookup, 1);
    row->addWidget(GoBut);
    row->addWidget(DatNum);
    row->addStretch();
    row->addWidget(UseButton);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->addLayout(row);
    col->addWidget(ClueFrame, 1);
    // The panel goes in front of the item that is last so far: with five items it takes index 4
    // and the old last one moves to 5. Its stretch of 1 lets it take up spare height.
    layout->insertWidget(layout->count() - 1, panel, 1);
    if (const QFont f = m_host->DatabaseFont(); !f.family().isEmpty())
        ClueFrame->SetFont(f);
    // Room to read a look-up and several stored clues at any size of the
    // window; the window's own size stays the user's.
    SetMinimumChars(DatLookup, 20);
    SetMinimumRows(ClueFrame->DBGrid, 6);

    DictAnswer = new TDictAnswerDi(this, [this](const QString& text) { InsertText(text); });
    CiteText->lineEdit()->installEventFilter(this);

    // Registry failures leave what was built so far.
    try {
        BuildCustomLookups();
        // The path must be known before the buttons are made: MakeDictButtons reads the cache from
        // it and SaveIconCache writes to it, and with an empty path both leave the cache alone.
        CacheFile = m_host->IconCacheFile();
        SetDictButtons(true);
    } catch (const std::exception&) {
    }
    // Stands after the try block so that the web button gets its state even when an exception kept
    // MakeDictButtons from being reached.
    URLBut->setEnabled(!m_host->NoURLs());
    UpdateDatabaseControls();
}

// ---------------------------------------------------------------------------
// Database panel.

void TEditDi::UpdateDatabaseControls()
{
    const bool has = GridClueDatabase(FGrid) != nullptr;
    ClueFrame->setVisible(has);
    // The button's own state is part of the condition, so this line can switch it off but never
    // on. Only typing in DatLookup enables it.
    GoBut->setEnabled(has && !DatLookup->text().isEmpty() && GoBut->isEnabled());
    DatLookup->setEnabled(has);
    ClueLab2->setEnabled(has);
    if (!has) {
        DatNum->clear();
        UseButton->setEnabled(false);
    }
}

void TEditDi::UpdateDatNum()
{
    const int n = ClueFrame->Count;
    if (n == 0)
        DatNum->setText(QStringLiteral("Ninguna pista en base de datos"));
    else if (n == 1)
        DatNum->setText(QStringLiteral("1 pista en base de datos"));
    else
        DatNum->setText(QStringLiteral("%1 pistas en la base de datos").arg(n));
    // UseButtonClick tests this state too, so it also decides whether a clue chosen directly in
    // the frame is taken.
    UseButton->setEnabled(n != 0);
    ClueLab2->setEnabled(n != 0);
}

// Updates the controls first, so that without a database the panel is hidden and the count cleared
// before the early return. After a look-up the Go button goes off until the user types again, as
// the list now belongs to the given text.
void TEditDi::LookupDatabase(const QString& text)
{
    UpdateDatabaseControls();
    TClueDatabase* db = GridClueDatabase(FGrid);
    if (!db)
        return;
    ClueFrame->LookupWord(text, db);
    UpdateDatNum();
    GoBut->setEnabled(false);
}

void TEditDi::FillDatabaseNames()
{
    const QSignalBlocker block(DatName);
    // The host's list is read only while the box is empty; later calls reuse the entries and just
    // select again. Each entry shows the display name and carries the file name as its data.
    if (DatName->count() == 0) {
        for (const QString& name : m_host->DatabaseNames())
            DatName->addItem(m_host->DatabaseDisplayName(name), name);
    }
    const TClueDatabase* db = GridClueDatabase(FGrid);
    if (!db && FGrid) {
        // A puzzle that names no database looks its answers up in the
        // default one, when it exists; choosing it for the look-ups is not
        // an edit of the puzzle.
        const int def = DatName->findText(LanguageSettings().DefaultName, Qt::MatchFixedString);
        if (def >= 0) {
            const bool changed = FGrid->HasChanged();
            try {
                // A refusal is swallowed here, unlike in DatNameClick, where the user chose the
                // database and gets the message. The database is then read again from the grid,
                // and if there is still none the box shows no selection.
                FGrid->SetDatabase(DatName->itemData(def).toString(), false);
            } catch (const SimpleMessageException&) {
            }
            // The flag is cleared only if it was clear before the call, so a puzzle with unsaved
            // edits stays marked as changed.
            if (!changed && FGrid->HasChanged())
                FGrid->SetHasChanged(false);
            db = GridClueDatabase(FGrid);
            if (db) {
                DatLookup->setText(TheLight->text().trimmed());
                LookupDatabase(DatLookup->text());
            }
        }
    }
    if (!db) {
        DatName->setCurrentIndex(-1);
        return;
    }
    const QString shown = m_host->DatabaseDisplayName(db->GetFName());
    int at = DatName->findText(shown);
    if (at < 0) {
        // A database from another folder: its full name is its entry.
        DatName->addItem(shown, db->GetFName());
        at = DatName->count() - 1;
    }
    DatName->setCurrentIndex(at);
}

void TEditDi::DatNameClick()
{
    if (!FGrid || DatName->currentIndex() < 0)
        return;
    // The answer is filled in only when the grid had no database until now. When switching between
    // two databases the text in the box stays and is looked up in the new one.
    if (!GridClueDatabase(FGrid))
        DatLookup->setText(TheLight->text().trimmed());
    try {
        FGrid->SetDatabase(DatName->currentData().toString(), false);
    } catch (const SimpleMessageException& e) {
        MsgBoxWnd(this, e.Message(), QStringLiteral("Error"), MB_ICONERROR);
        // The box already shows the refused choice, so it is filled again to go back to the
        // database the grid still has.
        FillDatabaseNames();
        return;
    }
    UpdateDatabaseControls();
    LookupDatabase(DatLookup->text().trimmed());
}

void TEditDi::ClueFrameDatAddThisClick()
{
    TClueDatabase* db = ClueFrame->Database();
    // The menu item is enabled under the same conditions, but they are tested again here because
    // the method is public and can be called without the menu.
    if (!db || !ClueFrame->Query->IsActive() || ClueText->toPlainText().trimmed().isEmpty())
        return;
    const QString answer = TheLight->text().trimmed();
    TEditDataClue d(ClueFrame, ClueFrame->Query, db, true, ClueFrame->CurrentRow());
    QStringList cites;
    for (int i = 0; i < CiteText->count(); ++i)
        cites << CiteText->itemText(i);
    // The dialog's own citation entries give way to those of the editor's citation box, so both
    // offer the same choices.
    d.ExplanationCombo->clear();
    d.ExplanationCombo->addItems(cites);
    d.WordEdit->setText(answer);
    d.EditFrame->ClueEdit->setFont(ClueText->font());
    d.EditFrame->SetSnippetText(GetRichEditSnippetText(*ClueText));
    d.ExplanationCombo->setEditText(CiteText->currentText().trimmed());
    // Today's date is offered unticked, and the remembered choice stays.
    d.LastDateChecked = false;
    d.DateCheck->setChecked(false);
    d.HasChanged();
    ExecModal(d);
    // Runs whatever way the dialog was closed, so a clue just added appears in the list and the
    // count. It looks up the answer, not the text in DatLookup.
    LookupDatabase(answer);
}

void TEditDi::GoButClick()
{
    LookupDatabase(DatLookup->text().trimmed());
}

void TEditDi::UseButtonClick()
{
    const TClueData* clue = ClueFrame->CurrentClueData();
    if (!clue || !UseButton->isEnabled())
        return;
    ClueText->SetMarkupText(clue->Clue);
    // A stored clue without a citation leaves the citation already in the editor as it is.
    if (!clue->Citation.isEmpty())
        CiteText->setEditText(clue->Citation);
    // Marks the replaced text as the user's edit, whatever state SetMarkupText leaves the flag in.
    ClueText->document()->setModified(true);
    ClueText->setFocus();
}

// ---------------------------------------------------------------------------
// Custom look-ups.

void TEditDi::BuildCustomLookups()
{
    // Clearing the files destroys the menus built for them, and the history goes too since it
    // holds positions in that list. New entries start with a null menu, which ShowInds builds on
    // first use.
    m_lookupFiles.clear();
    m_lookupHistory.clear();
    for (const auto& lookup : m_host->CustomLookups())
        m_lookupFiles.push_back({lookup.first, lookup.second, nullptr});
    RebuildLookupMenus();
}

void TEditDi::RebuildLookupMenus()
{
    // The items of both menus stand in the order of the files; their own
    // actions go, the custom look-up command of the shortcut menu stays.
    IndMenu->clear();
    // actions() returns a copy of the list, so actions can be removed and deleted inside the loop.
    for (QAction* a : VoidMenu->actions()) {
        if (a->objectName().startsWith(QLatin1String("Lookup"))) {
            VoidMenu->removeAction(a);
            delete a;
        }
    }
    for (int i = 0; i < int(m_lookupFiles.size()); ++i) {
        const QString caption = m_lookupFiles[size_t(i)].Caption;
        for (QMenu* menu : {IndMenu, VoidMenu}) {
            QAction* a = menu->addAction(caption);
            a->setObjectName(QStringLiteral("Lookup%1").arg(i));
            // The letter after the ampersand becomes a Ctrl shortcut: "&Ríos" gives Ctrl+R. An
            // ampersand at the very end gives none. Only the VoidMenu action gets the key, because
            // the same key on the actions of both menus would be ambiguous.
            const int amp = int(caption.indexOf(u'&'));
            if (amp >= 0 && amp + 1 < caption.size() && menu == VoidMenu)
                a->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + caption[amp + 1].toUpper()));
            connect(a, &QAction::triggered, this, [this, i] { Guarded([&] { ShowInds(i); }); });
        }
    }
    IndBut->setEnabled(!m_lookupFiles.empty());
}

QList<QPair<QString, QString>> TEditDi::CustomLookups() const
{
    QList<QPair<QString, QString>> out;
    for (const TLookupFile& lf : m_lookupFiles)
        out.append({lf.File, lf.Caption});
    return out;
}

void TEditDi::SetCustomLookups(const QList<QPair<QString, QString>>& lookups)
{
    // A file that stays keeps its built menu; the history follows it.
    std::vector<TLookupFile> files;
    std::vector<int> history;
    for (const auto& lookup : lookups) {
        std::unique_ptr<QMenu> menu;
        for (size_t old = 0; old < m_lookupFiles.size(); ++old) {
            TLookupFile& lf = m_lookupFiles[old];
            // The caption must match as well as the file, since a built menu carries it as its
            // title. Moving the menu out leaves the old entry empty, so of two identical new
            // entries only the first receives it.
            if (lf.Menu && lf.File == lookup.first && lf.Caption == lookup.second) {
                menu = std::move(lf.Menu);
                // The size before the push is the entry's new position: a file moved from place 2
                // to the front is recorded as 0.
                history.push_back(int(files.size()));
                break;
            }
        }
        files.push_back({lookup.first, lookup.second, std::move(menu)});
    }
    // This assignment destroys the built menus that were not carried over. The history must be
    // replaced along with it, as its old positions no longer apply.
    m_lookupFiles = std::move(files);
    m_lookupHistory = history;
    RebuildLookupMenus();
}

void TEditDi::IndButClick()
{
    if (IndBut->isEnabled())
        IndMenu->popup(IndBut->mapToGlobal(QPoint(0, IndBut->height())));
}

// Returns null for an index outside the list and throws when the file cannot be opened. The menu
// stays owned by m_lookupFiles, so the returned pointer lasts only until the entry is dropped from
// the history or the list is replaced.
QMenu* TEditDi::ShowInds(int index, bool popup)
{
    if (index < 0 || index >= int(m_lookupFiles.size()))
        return nullptr;
    TLookupFile& lf = m_lookupFiles[size_t(index)];
    if (!lf.Menu) {
        QFile f(lf.File);
        if (!f.open(QIODevice::ReadOnly))
            throw SimpleMessageException(QStringLiteral("No se puede abrir el archivo ") + lf.File);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        QApplication::restoreOverrideCursor();
        auto menu = std::make_unique<QMenu>(lf.Caption);
        menu->setObjectName(QStringLiteral("LookupMenu%1").arg(index));
        QString groupName = QStringLiteral("Búsqueda personalizada");
        QStringList group;
        auto closeGroup = [&] {
            // A group without items makes no submenu, so a MENU line directly followed by another
            // leaves no trace.
            if (group.isEmpty())
                return;
            QMenu* sub = menu->addMenu(groupName);
            for (const QString& item : group) {
                QAction* a = sub->addAction(item);
                connect(a, &QAction::triggered, this, [this, item] {
                    // An item may hold a label, a tab and the text to insert: "Ebro", tab, "río
                    // Ebro" inserts only "río Ebro". Without a tab the whole line is inserted.
                    const int tab = int(item.indexOf(u'\t'));
                    InsertText(tab >= 0 ? item.mid(tab + 1) : item);
                });
            }
            group.clear();
        };
        for (const QString& line : lines) {
            // A MENU line closes the group before it and names the next one; "MENU Ríos" gives
            // "Ríos", as mid(5) skips the word and one separator. Lines ahead of the first MENU
            // line fall under the default group name.
            if (line.startsWith(QLatin1String("MENU"))) {
                closeGroup();
                groupName = line.mid(5).trimmed();
            } else if (!line.isEmpty()) {
                group << line;
            }
        }
        // The last group has no MENU line after it, so it has to be closed here or its items would
        // be lost.
        closeGroup();
        lf.Menu = std::move(menu);
    }
    // The history keeps the last menus built.
    m_lookupHistory.erase(std::remove(m_lookupHistory.begin(), m_lookupHistory.end(), index), m_lookupHistory.end());
    m_lookupHistory.push_back(index);
    while (int(m_lookupHistory.size()) > kLookupMenusKept) {
        m_lookupFiles[size_t(m_lookupHistory.front())].Menu.reset();
        m_lookupHistory.erase(m_lookupHistory.begin());
    }
    if (popup)
        lf.Menu->popup(mapToGlobal(QPoint(0, 0)));
    return lf.Menu.get();
}

int TEditDi::LookupMenusBuilt() const
{
    int n = 0;
    for (const TLookupFile& lf : m_lookupFiles)
        n += lf.Menu != nullptr;
    return n;
}

// ---------------------------------------------------------------------------
// Web search and citation.

void TEditDi::URLButClick()
{
    if (m_host->NoURLs())
        return;
    // Every "%s" in the address, in either case, is replaced by the encoded answer; an address
    // without one is opened as it stands. An empty setting falls back to the default address.
    QString address = m_host->WebLookupTemplate();
    if (address.isEmpty())
        address = QString::fromLatin1(kDefWebLookup);
    const QString word = URLEncode(TheLight->text().trimmed().toUtf8());
    m_host->DictPort().OpenURL(address.replace(QStringLiteral("%s"), word, Qt::CaseInsensitive));
}

void TEditDi::CiteTextDblClick()
{
    const QString cite = CiteText->currentText().trimmed();
    // Text that is a web address ends here even when web look-ups are off, so it is never tried as
    // a file name.
    if (IsURL(cite)) {
        if (!m_host->NoURLs())
            m_host->DictPort().OpenURL(AddURLScheme(cite, true));
        return;
    }
    const QFileInfo file(cite);
    if (cite.size() <= 4 || !file.isAbsolute() || !file.isFile())
        return;
    // Never a program, a script or a launcher; not a puzzle of our own.
    static const QStringList refused{QStringLiteral("qlx"),     QStringLiteral("desktop"), QStringLiteral("sh"),
                                     QStringLiteral("bash"),    QStringLiteral("py"),      QStringLiteral("pl"),
                                     QStringLiteral("rb"),      QStringLiteral("js"),      QStringLiteral("exe"),
                                     QStringLiteral("bat"),     QStringLiteral("cmd"),     QStringLiteral("jar"),
                                     QStringLiteral("appimage")};
    // Two separate tests: the execute permission catches programs under any name, and the list
    // goes by the last suffix in lower case, so "notas.SH" is refused as "sh".
    if (file.isExecutable() || refused.contains(file.suffix().toLower()))
        return;
    if (MsgBox(QStringLiteral("¿Abrir el archivo %1?").arg(cite), QStringLiteral("Cita"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // A web address opener refuses local files: the file goes to the
    // desktop as a document.
    if (!m_host->DictPort().OpenLocalFile(file.absoluteFilePath()))
        MsgBox(QStringLiteral("No se pudo abrir el archivo %1.").arg(cite), QStringLiteral("Cita"),
               MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------------
// Dictionary buttons.

void TEditDi::SetDictButtons(bool cache)
{
    DeleteDictButs();
    Dicts = std::make_unique<TDictList>();
    m_host->ReadDicts(*Dicts);
    MakeDictButtons(cache);
}

void TEditDi::MakeDictButtons(bool cache)
{
    // Deleting a button also takes it out of m_dictBar. Each button's click handler holds its
    // position, so all are made anew rather than patched when the list changes.
    for (QToolButton* b : DictButtons)
        delete b;
    DictButtons.clear();
    if (!Dicts)
        Dicts = std::make_unique<TDictList>();
    IDictLookupPort& port = m_host->DictPort();
    const int side = std::max(VtlBut->sizeHint().width(), 24);
    for (int i = 0; i < Dicts->Count(); ++i) {
        TDict& d = *(*Dicts)[i];
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("DictBut%1").arg(i));
        b->setAutoRaise(true);
        b->setFixedSize(side, side);
        b->setToolTip(QStringLiteral("Buscar en ") + d.Name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { Guarded([&] { DoDictLookup(i); }); });
        // Web entries have no program icon; they borrow the web button's text, and both the
        // drawing and the cache pass them over.
        if (d.IsWeb()) {
            b->setText(URLBut->text());
            b->setStyleSheet(QStringLiteral("color: #0645AD"));
            b->setVisible(!m_host->NoURLs());
        } else if (d.IsDDEOnly() || (d.IsKeyScript() && !port.CanType())) {
            // Nothing here can reach it.
            b->setVisible(false);
        }
        // Hidden buttons are added too, so that DictButtons[i] always belongs to entry i of Dicts,
        // which the icon code relies on.
        m_dictBar->addWidget(b);
        DictButtons.push_back(b);
    }
    // The cache is read only after the buttons exist, because ReadIconCache sets their icons. If
    // it returns false no icon has been touched, and all are drawn below.
    const bool fromCache = cache && !CacheFile.isEmpty() && QFileInfo::exists(CacheFile) && ReadIconCache(CacheFile);
    if (!fromCache) {
        for (int i = 0; i < Dicts->Count(); ++i) {
            const TDict& d = *(*Dicts)[i];
            if (d.IsWeb())
                continue;
            const QPixmap small = DictProgramGlyph(d, 16), large = DictProgramGlyph(d, 32);
            DictButtons[size_t(i)]->setIcon(QIcon(small));
            // The 32 pixel glyph is kept as a property of the button, from where SaveIconCache
            // takes it.
            DictButtons[size_t(i)]->setProperty("largeGlyph", large);
        }
        SaveIconCache();
    }
    URLBut->setEnabled(!m_host->NoURLs());
}

bool TEditDi::ReadIconCache(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&f);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 count = 0;
    in >> count;
    // The count covers all entries, web ones included, though those store no glyphs: three entries
    // with one web entry give a count of 3 followed by four glyphs. Another count means the list
    // has changed, and the icons are drawn again.
    if (in.status() != QDataStream::Ok || count != quint32(Dicts->Count()))
        return false;
    // All glyphs are gathered here before any button is changed, so a file that fails halfway does
    // not leave a mixture of cached and missing icons.
    std::vector<std::pair<QPixmap, QPixmap>> glyphs(size_t(Dicts->Count()));
    for (int i = 0; i < Dicts->Count(); ++i) {
        if ((*Dicts)[i]->IsWeb())
            continue;
        if (!ReadCachedGlyph(in, f.size(), glyphs[size_t(i)].first)
            || !ReadCachedGlyph(in, f.size(), glyphs[size_t(i)].second))
            return false;
    }
    // Bytes after the last glyph: not a cache this editor wrote.
    if (!in.atEnd())
        return false;
    for (int i = 0; i < Dicts->Count(); ++i) {
        if ((*Dicts)[i]->IsWeb())
            continue;
        DictButtons[size_t(i)]->setIcon(QIcon(glyphs[size_t(i)].first));
        DictButtons[size_t(i)]->setProperty("largeGlyph", glyphs[size_t(i)].second);
    }
    return true;
}

void TEditDi::SaveIconCache()
{
    if (CacheFile.isEmpty())
        return;
    // Without entries there is nothing to store, so an older file is removed instead of being left
    // behind.
    if (!Dicts || Dicts->Count() == 0) {
        QFile::remove(CacheFile);
        return;
    }
    TCheckedSaveFile f(CacheFile);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(Dicts->Count());
    for (int i = 0; i < Dicts->Count(); ++i) {
        if ((*Dicts)[i]->IsWeb())
            continue;
        const QToolButton* b = DictButtons[size_t(i)];
        // Small glyph first, then large, each behind its length: ReadIconCache depends on this
        // order and on the same little-endian setting.
        for (const QByteArray& bytes :
             {GlyphBytes(b->icon().pixmap(16, 16)), GlyphBytes(b->property("largeGlyph").value<QPixmap>())}) {
            out << quint32(bytes.size());
            out.writeRawData(bytes.constData(), int(bytes.size()));
        }
    }
    // A failure leaves the old cache, which the count check rebuilds.
    f.commit();
}

void TEditDi::ClearIconCache()
{
    if (!CacheFile.isEmpty())
        QFile::remove(CacheFile);
}

void TEditDi::DeleteDictButs()
{
    for (QToolButton* b : DictButtons)
        delete b;
    DictButtons.clear();
    // Dicts is null from here on, which MakeDictButtons, SaveIconCache and DoDictLookup each check
    // for.
    Dicts.reset();
}

void TEditDi::DoDictLookup(int index)
{
    if (!Dicts || index < 0 || index >= Dicts->Count())
        return;
    TDict& d = *(*Dicts)[index];
    // For an entry whose keys contain HOTKEY the answer box is also focused and selected, by the
    // flag passed to GetLookupWord.
    const QString word = GetLookupWord(d.Keys.contains(QStringLiteral("HOTKEY"))).trimmed();
    if (word.isEmpty())
        return;
    // The answer may come after the editor is gone; the guarded pointer is null by then. The name
    // is copied because the entry d may have been destroyed with a rebuilt list, and an answer for
    // a hidden editor is dropped.
    QPointer<TEditDi> self(this);
    const QString name = d.Name;
    d.Lookup(word, false, m_host->DictPort(), [self, name](const QString& answer) {
        if (self && self->isVisible())
            self->ShowDictAnswer(name, answer);
    });
}

void TEditDi::ShowDictAnswer(const QString& name, const QString& answer)
{
    DictAnswer->ShowAnswer(name, answer);
}

} // namespace qlx
