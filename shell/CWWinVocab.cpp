// Vocabulary puzzles in the puzzle window: the set-up dialog (one for the
// program's run), the grid prepared for a new layout, the engine started
// with the dialog's choices, and the end of its fill.

#include "shell/CWWin.h"
#include "clues/ui/CharMapDi.h"
#include "shell/AssistantHost.h"
#include "clues/ui/ThemeGenerator.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ClueDbDialogs.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "newpuzzle/VocabClues.h"
#include "newpuzzle/VocabFiller.h"
#include "newpuzzle/WordSearchFiller.h"
#include "newpuzzle/ui/VocabDi.h"
#include "newpuzzle/ui/WordsUsedDi.h"
#include "platform/MsgBox.h"
#include "shell/Main.h"
#include "wordlists/WordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace qlx {

namespace {

// Builds vocabulary puzzles and word searches from one shared set-up dialog. Each menu command
// scans the grid, asks what may be cleared, fills the dialog and passes it to RunVocabDialog. Once
// confirmed, the choices become filler options and StartVocabFill launches the filler;
// FreeFormFillEnded later stores the used words and clues and may start the next round. The dialog
// outlasts single fills, so options may point into it. LastVocabFill and g_lastFill carry what the
// last fill was and which window ran it over to the next command.
QPointer<TVocabDi> g_vocabDi;
// The puzzle window whose fill last came from the dialog.
QPointer<TCWWin> g_lastFill;

// What the grid holds before a fill. FixedShape means that void or picture-void squares already
// give it an outline.
struct TGridScan {
    bool HasLetters = false, HasBars = false, FixedShape = false, HasBlocks = false, HasBlank = false;
};

// Goes over the squares once, ORing each flag, so one matching square is enough. Positions without
// a square are skipped; bars are asked of the grid itself.
TGridScan Scan(const TGrid& g)
{
    TGridScan s;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        if (!sq)
            continue;
        s.HasLetters |= sq->IsNonBlankLetter();
        s.HasBlank |= sq->IsBlank();
        s.HasBlocks |= sq->IsBlock();
        s.FixedShape |= sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid;
    }
    s.HasBars = g.HasBars();
    return s;
}

// Only Yes counts as consent; any other answer leaves the grid alone.
bool NewGridQuestion(QWidget* owner)
{
    return MsgBoxWnd(owner,
                     QStringLiteral("Crear un nuevo rompecabezas eliminará la actual grilla.\n ¿Desea continuar?"),
                     QStringLiteral("Rellenar"), MB_YESNO | MB_ICONQUESTION)
        == IDYES;
}

void DeleteBars(TGrid& g)
{
    g.DeleteSet(TRemoveSet{TRemoveType::RemBars});
}

// A word list of the list folder for a fill; null, once the user was told,
// when it cannot be read. A file of an unknown kind reads without an error
// but holds no words: filling from it would only end in "no words fit".
std::shared_ptr<TWordList> OpenFillList(const TMain& main, const QString& name)
{
    // The name comes without folder or extension: "Default" is read from ListDir/Default.lst. Both
    // failures, a false Status and an exception, are reported here, so callers just return on
    // null.
    try {
        auto list = std::make_shared<TWordList>(main.S.ListDir + QLatin1Char('/') + name + ".lst");
        if (list->Status)
            return list;
        MsgBox(QStringLiteral("La lista de palabras no es válida:\n%1").arg(list->FileName), QStringLiteral("Rellenar"),
               MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Rellenar"), MB_OK | MB_ICONERROR);
    }
    return nullptr;
}

// The choices that both fills take alike from the set-up dialog; each fill
// has its own box of equivalent letters. The words the fill uses are kept
// in the window, for the used-word file of their source.
template <class TOptions>
void TakeCommonChoices(TOptions& o, TCWWin& w, const TVocabDi& d, const TRadioGroup& equivLetters)
{
    o.MinScore = d.MinScore->value();
    o.MinLen = d.MinLen->value();
    const int equiv = equivLetters.ItemIndex();
    // Item 0 ignores accents, item 2 treats no letters as equal, and anything else, including -1
    // for no selection, falls to eqCase.
    o.Equiv = equiv == 0 ? eqAccents : equiv == 2 ? eqNone : eqCase;
    // Emptied before the filler gets its address, so words of an earlier fill are not recorded
    // again. The options point into the window, which must therefore outlive the filler.
    w.m_vocabFilledWords.clear();
    o.FilledWords = &w.m_vocabFilledWords;
    w.m_vocabUsedWordsFile = d.UsedWordsFileName();
}

// The clue databases of the set-up dialog's clue page: the active puzzle's
// grid is attached to the chosen one, and the dialog borrows its own
// reference of the main window's pool.
class TVocabClueHost : public IVocabClueHost {
public:
    explicit TVocabClueHost(TMain* main)
        : m_main(main)
    {
    }
    QStringList DatabaseNames() override { return m_main ? m_main->GetDatabaseNames() : QStringList(); }
    // Attaches the database to the active puzzle first, then returns a separate reference for the
    // dialog. That reference has to go back through FreeDatabase. Null means there is no main
    // window.
    TClueDatabase* TakeDatabase(const QString& name) override
    {
        if (!m_main)
            return nullptr;
        const QString file = m_main->FullDataFilename(name);
        if (TCWWin* w = m_main->ActiveCWWin(); w && w->TheGrid)
            w->TheGrid->SetDatabase(file, true);
        return m_main->GetDatabase(file, false, true);
    }
    void FreeDatabase(TClueDatabase* db) override
    {
        if (m_main && db)
            m_main->FreeDatabase(db);
    }
    // An empty result means the user cancelled, which differs from confirming the current mapping.
    std::optional<TEquivSetting> AskIndexing(QWidget* owner, TEquivSetting current) override
    {
        TDataEquivDi d(owner, current);
        if (ExecModal(d) != QDialog::Accepted)
            return std::nullopt;
        return d.Mapping();
    }

private:
    // The dialog lives until the program quits and may outlast the main window; this pointer then
    // turns null and the methods above fall back to empty results.
    QPointer<TMain> m_main;
};

} // namespace

// Never creates the dialog; null means that none has been made yet or that it is gone.
TVocabDi* TCWWin::ExistingVocabDialog()
{
    return g_vocabDi;
}

// Creates the dialog on first use and returns the same one afterwards. The block for m_main runs
// only at creation, so values that can change later, such as the theme list names, are set again
// by the commands.
TVocabDi* TCWWin::GetVocabDialog()
{
    if (!g_vocabDi) {
        // It has no parent, so closing the puzzle window that first opened it does not destroy it.
        auto* d = new TVocabDi(nullptr);
        // The dialog lives for the program's run; its used words are written
        // when it goes.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, &QObject::deleteLater);
        if (m_main) {
            d->ProductKey = m_main->ProductKey;
            d->ThemeListDir = m_main->S.ThemeListDir;
            d->FilledWordsFile = m_main->AppDataPath() + QStringLiteral("FilledWords.txt");
            d->DefCheckList = m_main->DefaultName.isEmpty() ? QStringLiteral("Default") : m_main->DefaultName;
            d->SetThemeListNames(m_main->ThemeLists);
            auto* host = new TVocabClueHost(m_main);
            d->ClueHost = host;
            // The dialog holds the host by plain pointer, so the host is deleted when the dialog
            // reports its destruction.
            QObject::connect(d, &QObject::destroyed, [host] { delete host; });
            // Theme, words and chosen length are written only after the user accepts; each return
            // of false leaves the caller's values as they were. The main window is held weakly
            // because this function is stored in the dialog.
            d->GenerateThemeWords
                = [d, main = QPointer<TMain>(m_main)](int maxLen, QString& theme, QString& words, int& chosenMaxLen) {
                      if (!main)
                          return false;
                      const std::unique_ptr<IAssistantHost> host = MakeAssistantHost(*main);
                      if (AssistantAddress(*host).isEmpty()) {
                          MsgBox(AssistantNotConfiguredText(), d->windowTitle(), MB_ICONWARNING);
                          return false;
                      }
                      TThemeListGenDi gen(*host, d);
                      // The maximum is set before the value because a spin box clamps values to
                      // its range. For a maxLen of 3 the limit becomes 4 and the box shows 3.
                      gen.MaxLen->setMaximum(std::max(4, maxLen));
                      gen.MaxLen->setValue(maxLen);
                      gen.Theme->setPlainText(theme);
                      if (ExecModal(gen) != QDialog::Accepted)
                          return false;
                      theme = gen.Theme->toPlainText().trimmed();
                      words = gen.WordList;
                      chosenMaxLen = gen.MaxLen->value();
                      return true;
                  };
        }
        // Loaded after the fields above, so the dialog already knows its folders, files and host.
        d->LoadSettings();
        g_vocabDi = d;
    }
    return g_vocabDi.data();
}

// Works in three stages: decide what would be cleared and whether the shape is fixed, run the
// dialog, then clear and start the filler. Until the dialog is confirmed, the clearing is only a
// stored function.
void TCWWin::VocabMenClick(QAction* Sender)
{
    // CheckEditView comes last because it speaks to the user; the silent conditions are settled
    // first.
    if (!TheGrid || !m_main || FillerState != TFillState::NoFill || TheGrid->CheckEditView())
        return;
    TGrid& g = *TheGrid;
    g.ClearSelection();
    TGridScan scan = Scan(g);
    bool fixedShape = scan.FixedShape;
    LastFillType = TFillType::fillVocab;
    QByteArray extracted;
    // What the user chose to clear goes only once the vocabulary window is
    // confirmed too: a Cancel there keeps the puzzle as it was.
    std::function<void()> clearing;
    // A call without an action skips these questions and prepares no clearing, so the grid's
    // present contents are kept.
    if (Sender) {
        // After these branches remake is true just when the scan found no blank square: a full
        // grid has no room for a fill and must be made anew.
        bool remake = false;
        if (LastVocabFill == 1 && !scan.HasBlank && (scan.HasLetters || fixedShape || scan.HasBlocks))
            remake = true;
        else if (scan.HasBlank) {
            if (scan.HasLetters || scan.HasBlocks) {
                using TClearing = TVocabDeleteDi::TClearing;
                TVocabDeleteDi d(nullptr, this);
                d.DelLettersBut->setEnabled(scan.HasLetters);
                if (ExecModal(d) != 1)
                    return;
                // Copied out because the dialog ends with this block, while the stored function
                // runs much later. The grid is captured by reference, which holds since the
                // function is called within this method.
                const TClearing what = d.Clearing;
                clearing = [&g, what] {
                    TVocabDeleteDi::Clear(g, what);
                    DeleteBars(g);
                };
                // The grid as the clearing will leave it.
                const bool lettersStay = what == TClearing::None && scan.HasLetters;
                // Blocks survive when nothing or only letters are cleared; letters survive only
                // when nothing is. Choosing Letters on a grid with both still leaves the blocks,
                // so the shape stays fixed.
                const bool blocksStay = (what == TClearing::None || what == TClearing::Letters) && scan.HasBlocks;
                fixedShape = fixedShape || lettersStay || blocksStay;
            } else if (scan.HasBars) {
                if (!NewGridQuestion(this))
                    return;
                clearing = [&g] {
                    DeleteBars(g);
                };
            }
        } else
            remake = true;
        if (remake) {
            // If this window made the last fill, the dialog still holds its set-up, so a plain
            // question is enough. Otherwise the user may also have the words extracted from the
            // grid.
            if (g_vocabDi && g_lastFill == this) {
                if (!NewGridQuestion(this))
                    return;
            } else {
                // A new grid, or one made again of this puzzle's words and
                // clues.
                TVocabDeleteDi d(nullptr, this);
                d.KeepBut->setText(QStringLiteral("Extraer palabras y rehacer rompecabezas"));
                // Removes the button's built-in link to the dialog so that it can end with IDYES.
                // This must precede the connect below, whose context is also d and which would be
                // removed with the rest.
                QObject::disconnect(d.KeepBut, nullptr, &d, nullptr);
                connect(d.KeepBut, &QPushButton::clicked, &d, [&d] { d.done(IDYES); });
                d.DelLettersBut->setVisible(false);
                d.DelLettersBlocksBut->setVisible(false);
                // Three outcomes: IDYES extracts the words and clues now, while the grid still has
                // them; 1 starts afresh without them; any other result gives up.
                const int answer = ExecModal(d);
                if (answer == IDYES)
                    extracted = ExtractWordsAndClues(g);
                else if (answer != 1)
                    return;
            }
            // The whole grid will be deleted, so voids found by the scan no longer bind the new
            // layout.
            fixedShape = false;
            clearing = [&g] {
                DeleteBars(g);
                g.DeleteAll();
                if (IGridView* view = g.View())
                    view->RedrawAll();
            };
        }
    }
    // Tested after the remake branch has reset the flag, so that pictures still on the grid fix
    // the shape in that case too.
    if (!g.PasteImages.empty())
        fixedShape = true;
    TVocabDi* d = GetVocabDialog();
    d->SetWordSearchMode(false);
    d->SetThemeListNames(m_main->ThemeLists);
    // Clearing the list loses its selection, so the row is saved first. If the list has become
    // shorter the old row is dropped: row 4 of 3 lists becomes -1.
    const int row = d->Lists->currentRow();
    d->Lists->clear();
    d->Lists->addItems(m_main->WordLists);
    d->Lists->setCurrentRow(row < d->Lists->count() ? row : -1);
    try {
        d->SetDatabaseNames(m_main->GetDatabaseNames());
    } catch (const std::exception&) {
        // The names are read again when the list drops down.
    }
    d->MaxDim = std::max(g.xmax(), g.ymax());
    d->Strs->setFont(m_main->S.WordListFont.font.Font());
    d->TabsChange();
    // A first puzzle has no words typed and no list chosen: the dialog opens
    // where it builds at once, on the list of the program's language.
    if (!d->OKBut->isEnabled() && d->Tabs->currentIndex() == TVocabDi::WordsTab && d->Lists->currentRow() < 0) {
        const QList<QListWidgetItem*> own = d->Lists->findItems(m_main->LanguageListName(), Qt::MatchFixedString);
        if (!own.isEmpty()) {
            d->Lists->setCurrentItem(own.first());
            d->Tabs->setCurrentIndex(TVocabDi::WordListTab);
            d->TabsChange();
        }
    }
    // A fixed shape forces item 0 and locks the choice; UseVoids is read as item 1 below, so it
    // then comes out false.
    d->SqTypes->setEnabled(!fixedShape);
    if (fixedShape)
        d->SqTypes->SetItemIndex(0);
    if (!extracted.isEmpty()) {
        // Index -1 leaves no database selected before the extracted clues are loaded, so the fill
        // takes them from the dialog's own strings and not from a database.
        d->DataName->setCurrentIndex(-1);
        d->DataNameChange();
        d->LoadClueDatabaseStream(extracted, TEncoding::Utf8());
        d->Tabs->setCurrentIndex(TVocabDi::CluesTab);
        d->OKBut->setEnabled(true);
    }
    bool nextChanging = false;
    if (!RunVocabDialog(*d, nextChanging))
        return;
    if (clearing)
        clearing();
    TVocabFillOptions o;
    const int page = d->Tabs->currentIndex();
    if (page == TVocabDi::WordListTab) {
        // The row is an index into WordLists, which holds because the dialog's list was filled
        // from it unfiltered and in the same order.
        const int i = d->Lists->currentRow();
        if (i < 0 || i >= m_main->WordLists.size())
            return;
        std::shared_ptr<TWordList> list = OpenFillList(*m_main, m_main->WordLists[i]);
        if (!list)
            return;
        o.Lists.push_back(std::move(list));
        o.FirstListName = m_main->WordLists[i];
    } else if (page == TVocabDi::WordsTab)
        o.Strings = d->WdStrs;
    else if (page == TVocabDi::CluesTab) {
        o.IsDatabase = true;
        // The filler writes to a list owned by the dialog, which stays alive after this method
        // returns.
        o.UsedClues = &d->FilledClues;
        if (d->DatabaseSelected()) {
            // The grid may have no database, or one of another class; the cast gives null in both
            // cases and no fill starts.
            auto* db = dynamic_cast<TClueDatabase*>(g.ClueSettings().Database);
            if (!db)
                return;
            // Reset to defaults first, so that a date from an earlier fill does not linger when
            // the later-than box is unchecked. The object belongs to the dialog because the
            // options keep its address.
            d->ClueDateOptions = TClueDateUsageOptions{};
            d->ClueDateOptions.TagUsedClues = d->TagDateCheck->isChecked();
            d->ClueDateOptions.TagUsedDate = d->ClueDate->date().startOfDay();
            d->ClueDateOptions.AvoidUsed = d->AvoidUsedCheck->isChecked();
            if (d->LaterThanCheck->isChecked())
                d->ClueDateOptions.AvoidUsedDate = d->LaterThanDate->date().startOfDay();
            o.Database = db;
            o.ClueDatabase = db;
            o.ClueDateOptions = &d->ClueDateOptions;
        } else
            o.Strings = d->DBStrings;
    } else
        return;
    TakeCommonChoices(o, *this, *d, *d->EquivLetsVocab);
    o.UseVoids = d->SqTypes->ItemIndex() == 1;
    // Item 0 allows it on each page and item 2 on all but the word list page. Item 2 with typed
    // words therefore gives true, with a word list false.
    o.AllowMustFill
        = d->AllowMust->ItemIndex() == 0 || (page != TVocabDi::WordListTab && d->AllowMust->ItemIndex() == 2);
    o.FixedShape = fixedShape;
    o.AllowDups = false;
    o.CheckSubStringDuplicates = d->VocabCheckSubstrings->isChecked();
    o.SubStringLength = d->VocabSubStringLen->value();
    o.CheckSubWords = d->AvoidVocabSubwords->isChecked();
    // With randomizing off, the constant seed gives each fill the same starting point. Otherwise
    // the low 32 bits of the millisecond clock are used.
    o.Seed = m_main->RandomizedFill ? uint32_t(QDateTime::currentMSecsSinceEpoch()) : kFillSeed;
    g.SetSymmetry(TSymmetry::NoSym);
    if (!g.ClearBackgroundFiller(false))
        return;
    FreeCharMapDi();
    // The value 2 records a fill in a fixed shape and 1 a free one; the next run of this command
    // reads it back from LastVocabFill.
    StartVocabFill(std::make_unique<TVocabFiller>(this, TheGrid, std::move(o)), fixedShape ? 2 : 1, nextChanging,
                   QStringLiteral("Crear rompecabezas"), 320);
}

// Follows the vocabulary command's order, with clearing held back until the dialog is confirmed,
// the word list opened and the background cleared. Here only void squares make the shape fixed.
void TCWWin::WordSearchMenClick(QAction* Sender)
{
    (void)Sender;
    if (!TheGrid || !m_main || FillerState != TFillState::NoFill || TheGrid->CheckEditView())
        return;
    TGrid& g = *TheGrid;
    LastFillType = TFillType::fillWordSearch;
    g.ClearSelection();
    const TGridScan scan = Scan(g);
    const bool fixedShape = scan.FixedShape;
    // A full grid is cleared for the new search, but only once the user has
    // also confirmed the search's dialog: a Cancel there keeps the puzzle.
    const bool clearGrid = !scan.HasBlank;
    if (clearGrid && !NewGridQuestion(this))
        return;
    TVocabDi* d = GetVocabDialog();
    // A new size runs the set-up again without showing it: a search made
    // from a word list is made from that list again.
    const QListWidgetItem* lastList = d->Lists->currentItem();
    // The text is copied now because clearing the list further down deletes its items. It stays
    // empty unless a size change is pending and the word list page was in use.
    const QString resizedList
        = m_main->NextVocabSizeChange != 0 && lastList && d->Tabs->currentIndex() == TVocabDi::WordListTab
        ? lastList->text()
        : QString();
    if (d->Tabs->currentIndex() == TVocabDi::CluesTab || d->Tabs->currentIndex() == TVocabDi::VocabOptsTab)
        d->Tabs->setCurrentIndex(TVocabDi::WordsTab);
    d->SetWordSearchMode(true);
    QFont alphFont = g.Look().Font.Font();
    alphFont.setPointSize(9);
    d->Alph->setFont(alphFont);
    // An alphabet already in the box is kept; the puzzle's own letters are only the default.
    if (d->Alph->text().isEmpty())
        d->SetDefaultAlphabet(g.Kind().AlphabetW);
    d->HiddenFont = g.Look().Font.Font();
    d->BlackListFile = m_main->BlackListFile();
    d->Tabs->setCurrentIndex(TVocabDi::WordsTab);
    // The black list may be a main word list.
    const int checkIndex = d->CheckWordList->currentIndex();
    d->CheckWordList->clear();
    d->CheckWordList->addItems(m_main->WordLists);
    // The earlier choice is restored by position, or else DefCheckList is looked up by name. If
    // that is missing too, findText gives -1 and the black-list box is unchecked below.
    if (checkIndex >= 0 && checkIndex < d->CheckWordList->count())
        d->CheckWordList->setCurrentIndex(checkIndex);
    else
        d->CheckWordList->setCurrentIndex(d->CheckWordList->findText(d->DefCheckList));
    if (d->CheckWordList->currentIndex() < 0)
        d->BlackListList->setChecked(false);
    // Word lists of fewer than 300,000 words: a larger one only slows the
    // search.
    d->Lists->clear();
    for (const QString& name : m_main->WordLists) {
        // Each list file is opened just to read its word count: 299,999 words are offered, 300,000
        // are not.
        try {
            const TWordList list(m_main->S.ListDir + QLatin1Char('/') + name + ".lst");
            if (list.NumWords < 300000)
                d->Lists->addItem(name);
        } catch (const std::exception&) {
            // An unreadable list is not offered.
        }
    }
    d->Lists->setCurrentRow(-1);
    // Found again by name, not by row, because leaving out large or unreadable lists shifts the
    // rows.
    if (!resizedList.isEmpty()) {
        const QList<QListWidgetItem*> same = d->Lists->findItems(resizedList, Qt::MatchExactly);
        if (!same.isEmpty()) {
            d->Tabs->setCurrentIndex(TVocabDi::WordListTab);
            d->Lists->setCurrentItem(same.first());
        }
    }
    d->MaxDim = std::max(g.xmax(), g.ymax());
    d->Strs->setFont(m_main->S.WordListFont.font.Font());
    d->TabsChange();
    bool nextChanging = false;
    // The function runs after nextChanging has been set and only if the dialog is about to be
    // shown. It drops a hidden word left in the shared dialog when this puzzle has none of its
    // own.
    if (!RunVocabDialog(*d, nextChanging, [&] {
            if (g.WordSearch().lastHiddenWord.isEmpty() && !nextChanging)
                d->hiddenWord.clear();
        }))
        return;
    TWordSearchOptions o;
    const int page = d->Tabs->currentIndex();
    if (page == TVocabDi::WordListTab) {
        const QListWidgetItem* item = d->Lists->currentItem();
        if (!item)
            return;
        o.List = OpenFillList(*m_main, item->text());
        if (!o.List)
            return;
    } else if (page == TVocabDi::WordsTab)
        o.Strings = d->WdStrs;
    else
        return;
    if (!g.ClearBackgroundFiller(false))
        return;
    if (clearGrid) {
        g.KeyWords.clear();
        g.DeleteSet(TRemoveSet{TRemoveType::RemLetters});
        if (IGridView* view = g.View())
            view->RedrawAll();
    }
    g.SetWordSearch();
    g.Kind().AlphabetW = d->Alph->text().trimmed();
    TakeCommonChoices(o, *this, *d, *d->EquivLetsWS);
    auto f = std::make_unique<TWordSearchFiller>(this, TheGrid, std::move(o));
    f->FixedShape = fixedShape;
    // Two forms of the hidden word are kept: the bare upper-case letters as the target for unused
    // squares, and the text as typed for display. With no target the leftover check is off.
    const QString target = UserUpperCase(StripSeparators(d->hiddenWord));
    f->UnusedTarget = target;
    f->FormattedHiddenWord = d->hiddenWord;
    f->CheckLeftovers = !target.isEmpty();
    // Starts at the number of squares, 225 for a 15 by 15 grid, since no layout can leave more
    // unused.
    f->MinUnused = g.xmaxymax();
    g.WordSearch().lastHiddenWord = d->hiddenWord;
    g.WordSearch().LastHiddenLetters = target;
    f->bDiagonal = d->PlaceDiag->isChecked();
    f->bBackward = d->PlaceBack->isChecked();
    f->bOverlap = d->PlaceOverlap->isChecked();
    f->LinkedWords = d->MustLink->isChecked();
    f->CheckSubWords = d->AvoidSubwords->isChecked();
    f->CheckSubStringDuplicates = d->WSCheckSubStrings->isChecked();
    f->SubStringLength = d->WSSubStringLen->value();
    f->WordLimit = d->LimitNumber->value();
    f->CheckAccidentBlacklist = d->CheckAccidental->isChecked();
    // The words to avoid come either from a main word list, limited by a score, or from the
    // black-list file. If the source cannot be read, the user is told and the fill goes on without
    // this check.
    if (f->CheckAccidentBlacklist) {
        if (d->BlackListList->isChecked()) {
            try {
                TWordList list(m_main->S.ListDir + QLatin1Char('/') + d->CheckWordList->currentText() + ".lst");
                f->SetCheckList(list, d->MaxCheckScore->value());
            } catch (const std::exception&) {
                MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
                       QStringLiteral("Ortografía"), MB_OK | MB_ICONERROR);
                f->CheckAccidentBlacklist = false;
            }
        } else {
            // No black-list file yet is an empty black list.
            try {
                f->SetBlackList(QFileInfo::exists(m_main->BlackListFile()) ? m_main->LoadBlackList() : QStringList());
            } catch (const std::exception& e) {
                MsgBox(ExceptionText(e), QStringLiteral("Rellenar"), MB_OK | MB_ICONERROR);
                f->CheckAccidentBlacklist = false;
            }
        }
    }
    f->CheckAccidentRepeat = d->AvoidRepeats->isChecked();
    // Always recorded as 2, so a later vocabulary command does not take this grid for its own
    // free-form layout.
    StartVocabFill(std::move(f), 2, nextChanging, QStringLiteral("Crear sopa de letras"), 8000);
}

// Shows the dialog, or after a size change just applies its present settings. False means
// cancelled or refused, and g_lastFill is then left as it was.
bool TCWWin::RunVocabDialog(TVocabDi& d, bool& nextChanging, const std::function<void()>& beforeShow)
{
    // Both pending-size values are used once and reset before anything can fail, so a refused run
    // does not hide the dialog next time.
    nextChanging = m_main->NextVocabSizeChanging;
    m_main->NextVocabSizeChanging = false;
    if (m_main->NextVocabSizeChange != 0) {
        m_main->NextVocabSizeChange = 0;
        if (!d.OKBtnClick())
            return false;
    } else {
        if (beforeShow)
            beforeShow();
        if (ExecModal(d) != QDialog::Accepted)
            return false;
    }
    g_lastFill = this;
    return true;
}

// The order matters: the window owns the filler, the clock runs and the buttons are updated before
// Start, so the filler meets a window already in its filling state. The hint is left out while the
// user is stepping through sizes.
void TCWWin::StartVocabFill(std::unique_ptr<TFillThread> filler, uint32_t lastVocabFill, bool nextChanging,
                            const QString& hintCaption, int helpTopic)
{
    Filler = std::move(filler);
    StartFillClock();
    LastVocabFill = lastVocabFill;
    m_main->SetToolBar(FillerState);
    emit fillStateChanged();
    if (THistList* h = TheGrid->HistList())
        h->SetEndOp(true);
    Filler->Start();
    // Shown at once, never held like the window's other notices: the fill's
    // end takes it down, and a held one would outlive the fill.
    if (!nextChanging)
        ShowHintDlg(hintCaption,
                    QStringLiteral("El programa tratará de que entren en la grilla la mayor cantidad de palabras. "
                                   "Cuando esté satisfecho con el resultado presione el botón Aceptar en la barra "
                                   "de herramientas. \n\nSi desea usar más palabras haga clic en el botón "
                                   "Tamaño para cambiar a una grilla más grande."),
                    kVocabFillHintBit, QString(), HINT_OK, helpTopic);
}

// ---- IFillHost: free-form fills

bool TCWWin::FillWindowActive() const
{
    return m_main && m_main->ActiveCWWin() == this;
}

// Later layouts stop a timer that has already stopped, which changes nothing, so the first one
// fixes the time.
void TCWWin::FillHistoryChanged()
{
    // The fill time is the time until the first layout showed.
    if (FillTimer)
        FillTimer->stop();
    emit fillStateChanged();
}

bool TCWWin::WordsUsedWindowShown() const
{
    const TWordsUsedDi* d = TWordsUsedDi::Instance();
    return d && d->isVisible();
}

// A null unused list is passed on as it is. With onlyIfVisible set, a hidden or missing window is
// neither created nor brought up.
void TCWWin::ShowWordsUsedWindow(const QStringList& used, const QStringList* unused, bool onlyIfVisible)
{
    if (onlyIfVisible && !WordsUsedWindowShown())
        return;
    TWordsUsedDi* d = TWordsUsedDi::Instance();
    // The fonts are set only on creation; an existing window keeps the ones it has.
    if (!d) {
        d = TWordsUsedDi::GetInstance(m_main);
        if (m_main) {
            d->UsedList->setFont(m_main->S.WordListFont.font.Font());
            d->UnusedList->setFont(m_main->S.WordListFont.font.Font());
        }
    }
    d->SetWords(used, unused);
    d->ShowAligned();
}

// Ends the fill first, then removes the word window, renumbers the grid and stores the results.
// Only after that may a new fill or set-up begin, because starting one clears the word list.
void TCWWin::FreeFormFillEnded(bool reopenSetup)
{
    EndFilling();
    TWordsUsedDi::FreeInstance();
    if (TheGrid) {
        // Numbers are worked out before the redraw, so the view shows the new ones.
        TheGrid->GetNewNumbers();
        if (IGridView* view = TheGrid->View())
            view->RedrawAll();
    }
    // The words of an accepted fill are kept at once, so that no later
    // failure loses them.
    if (!m_vocabFilledWords.isEmpty() && g_vocabDi)
        g_vocabDi->AddFilledWords(m_vocabUsedWordsFile, m_vocabFilledWords);
    // Emptied even when no dialog was there to take the words, so they cannot be added again at
    // the next end.
    m_vocabFilledWords.clear();
    // The clues of the accepted fill, kept sorted and once each.
    if (g_vocabDi)
        g_vocabDi->AddFilledClues({});
    // A pending size change takes precedence over reopening the set-up. The flag is reset before
    // NewSizeFill, so a fill started from there does not find it still set.
    if (NewSizeOnEnd) {
        NewSizeOnEnd = false;
        if (m_main)
            m_main->NewSizeFill();
    } else if (reopenSetup)
        PostMessage(UM_REFILL, 1, 1);
}

} // namespace qlx
