// The puzzle window's side of an automatic fill: it starts the engine with
// the puzzle's choices or the fill dialog's, passes the user's fill commands
// to it, shows what the engine hands over, and writes the accepted fill.

#include "shell/CWWin.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/WordFormats.h"
#include "fill/AutoFill.h"
#include "fill/ProSettings.h"
#include "fill/ThemeTextFile.h"
#include "fill/ui/AutoFillDi.h"
#include "fill/ui/FillWdsDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "newpuzzle/VocabFiller.h"
#include "platform/MsgBox.h"
#include "shell/Main.h"
#include "wordlists/WordList.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordListList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace qlx {

namespace {

const QString kAutoFillCaption = QStringLiteral("AutoRellenado");

// The words of the chosen lists (and the theme list), opened for the fill's
// duration.
TFillWordsFn SharedListWords(std::vector<std::shared_ptr<TWordList>> lists, std::shared_ptr<TWordList> theme,
                             int minScore)
{
    return [lists, theme, minScore](int len, TRandom& rng) {
        TWordListList l;
        for (const auto& p : lists)
            l.push_back(p.get());
        return ListFillWords(l, minScore, theme.get())(len, rng);
    };
}

// Minutes without padding, then the seconds as two digits ("1 : 05").
QString FillTimeText(int seconds)
{
    return QStringLiteral("%1 : %2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void MissingList(const QString& name)
{
    MsgBox(QStringLiteral("No se puede encontrar lista de palabras: ") + name, kAutoFillCaption, MB_OK | MB_ICONERROR);
}

// The end of a fill: the words the user removed or rescored while it ran
// are written to its lists and its theme word file. A failure is reported
// and leaves that file as it was.
void SaveFillListChanges(TFillThread& f, const QString& themeFolder)
{
    try {
        bool yes = false;
        if (f.KillList.Count() > 0)
            yes = MsgBox(f.ChangeList.Count() == 0
                             ? QStringLiteral("¿Eliminar permanentemente palabras ignoradas desde la lista")
                             : QStringLiteral("¿Guardar cambios en la lista de palabras?"),
                         kAutoFillCaption, MB_YESNO | MB_ICONQUESTION)
                == IDYES;
        for (const auto& l : f.TheLists) {
            if (yes)
                l->ChangeList(&f.ChangeList, &f.KillList, true, false, true, false);
            else if (f.ChangeList.Count() > 0)
                l->ChangeList(&f.ChangeList, nullptr, true, false, true, false);
        }
        if (f.ThemeList) {
            if (yes)
                f.ThemeList->ChangeList(&f.ThemeChangeList, &f.KillList, true, false, true, false);
            else if (f.ThemeChangeList.Count() > 0)
                f.ThemeList->ChangeList(&f.ThemeChangeList, nullptr, true, false, true, false);
        }
        if (yes && !f.ThemeListTextFile.isEmpty())
            UpdateThemeTextFile(themeFolder, f.ThemeListTextFile, f.KillList);
    } catch (const EAbort&) {
        // The user kept a read-only list as it was.
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kAutoFillCaption, MB_OK | MB_ICONERROR);
    }
}

} // namespace

QStringList TCWWin::FillWordListNames() const
{
    return m_main ? m_main->WordLists : QStringList();
}

QStringList TCWWin::ThemeListNames() const
{
    return m_main ? m_main->ThemeLists : QStringList();
}

QString TCWWin::ThemeListFolder() const
{
    return m_main ? m_main->S.ThemeListDir : QString();
}

void TCWWin::AutoFillMenuClick(QAction*)
{
    // A puzzle that names no list yet takes the choices saved as the
    // AutoRellenado settings ("Guardar como config. AutoRellenado"), when
    // they name one; they become the puzzle's own.
    TAutoFillRec& own = TheGrid->Fill().FillSettings;
    const TAutoFillRec& saved = ProSettings().SaveBaseSettings;
    if (own.BaseList.isEmpty() && own.MultiLists.isEmpty() && !saved.BaseList.isEmpty()
        && !TheGrid->FillListIndices(saved).empty())
        own = saved;
    SetUpFill(ProSettings(), own);
}

void TCWWin::DoFillGrid(QAction*)
{
    DoFillGrid(false);
}

static bool CursorOnLetter(TGrid& grid)
{
    grid.SetNonBlockCursorSquare();
    const QPoint c = grid.CursorPos();
    const TSquare* sq = grid.Square((c.y() - 1) * grid.xmax() + c.x() - 1);
    if (sq && sq->IsLet())
        return true;
    MsgBox(
        QStringLiteral("No puede rellenar palabras que empiecen desde un bloque o vacío.\n\nHaga clic en un cuadrado "
                       "en blanco e inténtelo nuevamente."),
        kAutoFillCaption, MB_OK | MB_ICONERROR);
    return false;
}

void TCWWin::SetUpFill(const TProSettings& Settings, const TAutoFillRec& FillSettings)
{
    (void)Settings;
    // A sudoku is generated by the solver (the menus offer the fill only
    // when one is installed), never by the word fill.
    if (TheGrid && TheGrid->IsSudoku()) {
        if (FillerState == TFillState::NoFill && SudokuFactory())
            TheGrid->PostSudokuFill(false);
        return;
    }
    if (FillerState != TFillState::NoFill || !TheGrid || TheGrid->CheckEditView() || !CursorOnLetter(*TheGrid))
        return;
    const std::vector<int> ind = TheGrid->FillListIndices(FillSettings);
    if (ind.empty()) {
        // A puzzle that names no list yet has none missing: the dialog
        // offers the default list.
        const QString name = FillSettings.MultiLists.isEmpty() ? FillSettings.BaseList : FillSettings.MultiLists;
        if (!name.isEmpty())
            MissingList(name);
        DoFillGrid(false);
        return;
    }
    if (!StartFillWithTheme(ind, FillSettings))
        DoFillGrid(false);
}

bool TCWWin::StartFillWithTheme(const std::vector<int>& ListInd, const TAutoFillRec& FillSettings)
{
    if (FillSettings.OptType != TAutoFillRec::OpThemeWords) {
        StartFill(ListInd, -1, -1, FillSettings);
        return true;
    }
    const bool themeFile = (FillSettings.FillOpt & TAutoFillRec::FillOptThemeListFile) != 0;
    const QStringList names = themeFile ? ThemeListNames() : FillWordListNames();
    int found = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(FillSettings.ThemeList, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (found < 0) {
        MissingList(FillSettings.ThemeList);
        return false;
    }
    StartFill(ListInd, themeFile ? -1 : found, themeFile ? found : -1, FillSettings);
    return true;
}

void TCWWin::DoFillGrid(bool tryAgain)
{
    if (FillerState != TFillState::NoFill || !TheGrid)
        return;
    TheGrid->FillGrid(tryAgain);
}

void TCWWin::FillDialog(TGrid& grid, bool tryAgain)
{
    if (FillerState != TFillState::NoFill || &grid != TheGrid || !m_main)
        return;
    if (tryAgain && !AskFillAgain())
        return;
    // The list offered first: the puzzle's own, else the choices saved as
    // the AutoRellenado settings (whole, for a puzzle that names no list),
    // else the list of the program's language.
    TAutoFillRec settings = grid.Fill().FillSettings;
    if (grid.FillListIndices(settings).empty()) {
        const TAutoFillRec& saved = ProSettings().SaveBaseSettings;
        if (settings.BaseList.isEmpty() && settings.MultiLists.isEmpty() && !grid.FillListIndices(saved).empty())
            settings = saved;
        else
            settings.BaseList = OfferedListName();
    }
    TAutoFillDi d(this, m_main->WordLists, m_main->ThemeLists, settings, tryAgain);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // The settings are kept with the puzzle: a change to save only when
    // they differ from what it held.
    if (!(grid.Fill().FillSettings == d.Settings)) {
        grid.Fill().FillSettings = d.Settings;
        grid.SetHasChanged(true);
    }
    if (d.CheckBox1->isChecked()) {
        ProSettings().SaveBaseSettings = d.Settings;
        m_main->SaveFillSettings();
    }
    StartFill({d.ListIndex()}, d.ThemeIndex(), d.ThemeListIndex(), d.Settings);
}

bool TCWWin::AskFillAgain()
{
    QString cause = FillFailText;
    // A minimum score above every word of the list explains every slot.
    if (FillMinScore > 0 && !FillListName.isEmpty() && m_main) {
        try {
            TWordList list(m_main->S.ListDir + QLatin1Char('/') + FillListName + QStringLiteral(".lst"));
            std::array<int, 101> tally{};
            std::array<int, 51> counts{};
            list.GetScoreTally(tally, counts);
            int best = -1;
            for (int sc = 100; sc >= 0 && best < 0; --sc)
                if (tally[size_t(sc)] > 0)
                    best = sc;
            if (best >= 0 && best < FillMinScore)
                cause = QStringLiteral("Ninguna palabra de la lista \"%1\" tiene un puntaje de %2 o más (el más "
                                       "alto es %3). Baje el puntaje mínimo.")
                            .arg(FillListName)
                            .arg(FillMinScore)
                            .arg(best);
        } catch (const std::exception&) {
            // The list cannot be read now: the engine's reason stands.
        }
    }
    if (cause.isEmpty())
        cause = QStringLiteral("Esto puede suceder porque la grilla contiene palabras que son imposibles de rodear de "
                               "rellenado o porque la grilla es simplemente muy difícil. Intente cambiar las palabras "
                               "en la grilla, usando una lista de palabras más larga o cambie la grilla para que haya "
                               "menos intersecciones de palabra.");
    const QString text = QStringLiteral("El programa no pudo rellenar la grilla.\n\n") + cause
        + QStringLiteral("\n\n¿Desea intentarlo nuevamente?");
    return MsgBox(text, QStringLiteral("Rellenar grilla"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TCWWin::StartFill(const std::vector<int>& ListInd, int ThemeInd, int ThemeListInd,
                       const TAutoFillRec& FillSettings)
{
    if (!m_main || FillerState != TFillState::NoFill)
        return;
    const auto listFile = [this](int i) {
        return m_main->S.ListDir + QLatin1Char('/') + m_main->WordLists[i] + QStringLiteral(".lst");
    };
    // A pangram fill must use every letter of the alphabet; too short an
    // alphabet makes that meaningless.
    if ((FillSettings.FillOpt & TAutoFillRec::FillOptPangram) != 0 && TheGrid
        && TheGrid->Kind().AlphabetW.simplified().remove(u' ').size() < 5) {
        MsgBox(QStringLiteral(
                   "El alfabeto seleccionado en las Propiedades de Pista no\ncontienen suficientes letras para "
                   "realizar un rellenado pangramático. \n\nPuedes cambia el alfabeto en Propiedades de Pista."),
               QStringLiteral("Rellenar grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    if (ThemeInd != -1 && std::find(ListInd.begin(), ListInd.end(), ThemeInd) != ListInd.end()) {
        MsgBox(QStringLiteral("No puede usar una lista temática teniéndola como lista de palabras base"),
               QStringLiteral("Rellenar grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<std::shared_ptr<TWordList>> lists;
    std::shared_ptr<TWordList> theme;
    QStringList themeWords;
    try {
        for (int i : ListInd) {
            if (i < 0 || i >= m_main->WordLists.size())
                continue;
            lists.push_back(std::make_shared<TWordList>(listFile(i)));
        }
        if (ThemeInd >= 0 && ThemeInd < m_main->WordLists.size())
            theme = std::make_shared<TWordList>(listFile(ThemeInd));
        QString themeListFile;
        if (auto words = TheGrid->LoadFillThemeWords(ThemeListInd, themeListFile))
            themeWords = *words;
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kAutoFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (lists.empty())
        return;
    // The grid's checker reads the grid the fill is about to change: it ends
    // first, and a checker that will not end keeps the fill from starting.
    if (!TheGrid->ClearBackgroundFiller(false))
        return;
    const TProFillSettings& pro = ProSettings().ProFillSettings;
    TAutoFillOptions o;
    o.RefillNumSmall = m_main->S.RefillNumSmall;
    o.RefillNumLarge = m_main->S.RefillNumLarge;
    o.Randomise = m_main->RandomizedFill;
    // The search spreads over the cores the fill settings allow.
    o.CPUOption = ProSettings().CPUOption;
    o.Pangram = (FillSettings.FillOpt & TAutoFillRec::FillOptPangram) != 0;
    o.Optimise = TOptimise(std::min<int>(FillSettings.OptType, OpNone));
    o.ThemeFillLevel = FillSettings.ThemeFillLevel;
    o.ThemeWords = themeWords;
    o.CheckSubStringDuplicates = (pro.FillFromOpts & qlx::CheckSubStringDuplicates) != 0;
    o.SubStringLength = pro.SubStringLength;
    o.FillFromCursor = (pro.FillFromOpts & qlx::FillFromCursor) != 0;
    o.ShowBestAttempt = (pro.FillFromOpts & qlx::ShowBestAttempt) != 0;
    o.BackJump = !pro.ExhaustiveRecursion;
    o.LogScoring = (pro.FillFromOpts & qlx::LogScoring) != 0;
    auto filler = std::make_unique<TAutoFill>(this, TFillGridDef::FromGrid(*TheGrid),
                                              SharedListWords(lists, theme, FillSettings.MinScore), o);
    filler->TheLists = lists;
    filler->ThemeList = theme;
    if (ThemeListInd >= 0 && ThemeListInd < ThemeListNames().size())
        filler->ThemeListTextFile = ThemeListNames()[ThemeListInd];
    Filler = std::move(filler);
    FillListName = m_main->WordLists.value(ListInd.front());
    FillMinScore = FillSettings.MinScore;
    FillFailText.clear();
    // The fill's letters show larger without the numbers.
    FillOrigNumbered = TheGrid->ClueSettings().Numbered;
    if (FillOrigNumbered) {
        TheGrid->ClueSettings().Numbered = false;
        if (IGridView* view = TheGrid->View())
            view->RedrawAll();
    }
    StartFillClock();
    emit fillStateChanged();
    FillStatus(QStringLiteral("Escanear listas de palabras..."));
    Filler->Start();
}

TAutoFill* TCWWin::AutoFiller() const
{
    return dynamic_cast<TAutoFill*>(Filler.get());
}

void TCWWin::FillStateChange(int AQuit, bool ctrl)
{
    if (!Filler || Filler->Finished())
        return;
    if (AQuit == fcNewOptions && Filler->Vocab) {
        // A new size: the fill ends as a cancel and the main window opens
        // the wizard at the new size instead of the set-up dialog.
        if (auto* v = dynamic_cast<TVocabFiller*>(Filler.get()))
            v->ChangingSize = true;
        NewSizeOnEnd = true;
        AQuit = fcCancel;
    }
    Filler->FillStateChange(AQuit, ctrl);
    // Browsing moves the shown fill: the panel's buttons follow it.
    emit fillStateChanged();
}

void TCWWin::RefillFromBeginning()
{
    if (TAutoFill* f = AutoFiller(); f && !f->Finished())
        f->RefillFrom(0);
}

// A fill is running: the menus follow and the clock counts its seconds.
void TCWWin::StartFillClock()
{
    FillerState = TFillState::Filling;
    SetMenuForFill(false);
    FillTime = 0;
    if (!FillTimer) {
        FillTimer = new QTimer(this);
        FillTimer->setObjectName(QStringLiteral("FillTimer"));
        FillTimer->setInterval(1000);
        connect(FillTimer, &QTimer::timeout, this, [this] {
            ++FillTime;
            if (m_main && m_main->ActiveCWWin() == this)
                ShowFillTime();
        });
    }
    FillTimer->start();
    ShowFillTime();
}

void TCWWin::ShowFillTime()
{
    if (Filler)
        SetPositionPanel(FillTimeText(FillTime));
}

void TCWWin::PressFillButton(TFillButton button)
{
    // The grid's keys press the main window's fill buttons, which act only
    // while they are shown and enabled.
    if (!m_main || !m_main->FillPanel || m_main->ActiveCWWin() != this)
        return;
    const char* name = button == TFillButton::Previous ? "PrevButton"
        : button == TFillButton::Next                  ? "NextButton"
        : button == TFillButton::Cancel                ? "CancelButton"
        : button == TFillButton::RefillFromStart       ? "RefillButton"
                                                       : "AcceptButton";
    QAction* a = m_main->FillPanel->findChild<QAction*>(QString::fromLatin1(name));
    if (a && a->isVisible() && a->isEnabled() && m_main->FillPanel->isVisibleTo(m_main))
        a->trigger();
}

QString TCWWin::FillEngineStatus() const
{
    return Filler ? Filler->GetPanelStatusText() : QString();
}

void TCWWin::FillStatus(const QString& text)
{
    if (m_main)
        m_main->statusBar()->showMessage(text);
}

void TCWWin::ShowFillLetters(const std::vector<std::pair<int, QString>>& cells)
{
    if (!TheGrid)
        return;
    // The engine sends every square of the fill; only those whose letters
    // changed are painted again, so a large grid costs what the search moved.
    const auto shown = [](const QString& t) {
        return t.size() == 1 && t[0] == QChar(BlankLetter) ? QString() : t;
    };
    for (const auto& [i, text] : cells) {
        TSquare* sq = TheGrid->Square(i);
        if (!sq || !sq->IsLet() || shown(sq->LetterText()) == shown(text))
            continue;
        sq->SetLetterText(text.isEmpty() ? QString(QChar(BlankLetter)) : text);
        TheGrid->RedrawSquareFully(*sq);
    }
}

void TCWWin::ShowFillFound(const QString& status)
{
    if (FillTimer)
        FillTimer->stop();
    FillerState = TFillState::FillQuery;
    // To the user the fill has ended once it waits for "Aceptar": the hint
    // that tells what a running fill does would stand over a full grid.
    CloseHint(kFillHintBit, QString());
    FillStatus(status);
    // The statistics describe the fill on show.
    RefreshFillStats();
    emit fillStateChanged();
    // The words window follows the fill; it opens by itself when the user
    // asked for it always (after this call: the engine waits in it).
    if (TAutoFill* f = AutoFiller()) {
        if (TFillWdsDi::Instance())
            RefreshWordsUsed();
        else if (m_main && m_main->S.AlwaysShowusedWordsAutofill)
            QMetaObject::invokeMethod(
                this,
                [this, f] {
                    if (AutoFiller() == f && FillerState == TFillState::FillQuery)
                        ShowFillWords();
                },
                Qt::QueuedConnection);
    }
}

void TCWWin::RefreshWordsUsed()
{
    TFillWdsDi* d = TFillWdsDi::Instance();
    TAutoFill* f = AutoFiller();
    if (d && f && d->AFill == f)
        d->RefreshWordsUsed();
    else if (d && f && m_main)
        ShowFillWords();
}

void TCWWin::ShowFillWords()
{
    TAutoFill* f = AutoFiller();
    if (!f || !m_main)
        return;
    TFillWdsDi::GetInstance(m_main, m_main->FillWordsServices(), f, TheGrid)->RefreshWordsUsed();
}

void TCWWin::ResumeFillingDisplay(const QString& status)
{
    if (TFillWdsDi* d = TFillWdsDi::Instance(); d && d->AFill && d->AFill == AutoFiller())
        d->FillResumed();
    FillerState = TFillState::Filling;
    FillStatus(status);
    if (FillTimer)
        FillTimer->start();
    emit fillStateChanged();
}

int TCWWin::FillMessage(const QString& text, int buttons, int icon)
{
    uint32_t flags = buttons == 1 ? MB_OKCANCEL : buttons == 2 ? MB_YESNO : MB_OK;
    flags |= icon == 4 ? MB_ICONWARNING : icon == 3 ? MB_ICONERROR : icon == 2 ? MB_ICONQUESTION : MB_ICONINFORMATION;
    const int answer = MsgBox(text, kAutoFillCaption, flags);
    return answer == IDOK || answer == IDYES ? 1 : 0;
}

void TCWWin::FinishFilling(const TFillOutcome& outcome)
{
    // The words window lists this fill's words: it goes with the fill.
    TFillWdsDi::CloseFor(AutoFiller());
    FillFailText = outcome.FailText;
    if (TheGrid) {
        // The shown letters go first; an accepted fill is then written as
        // one undoable edit and its words become the clues' solutions.
        for (const auto& [i, text] : outcome.Letters) {
            (void)text;
            if (TSquare* sq = TheGrid->Square(i); sq && sq->IsLet())
                sq->SetLetterText(QString(QChar(BlankLetter)));
        }
        if (outcome.Accepted) {
            // One undo step holds the letters, where the clues stood and
            // what the fill wrote into them: its undo gives back the puzzle
            // as it was.
            THistList* h = TheGrid->HistList();
            h->SetEndOp(true);
            h->NoteClues();
            for (const auto& [i, text] : outcome.Letters) {
                if (TSquare* sq = TheGrid->Square(i); sq && sq->IsLet() && !text.isEmpty())
                    TheGrid->PutChar(text, sq);
            }
            // A clue whose slot now spells another word leaves it as an
            // orphan under its old answer; an orphan whose word came back
            // returns to its slot.
            TheGrid->FixupSolutionWords(false, false);
            for (const TFillOutcome::Word& w : outcome.Words) {
                TSquare* sq = TheGrid->Square((w.y - 1) * TheGrid->xmax() + w.x - 1);
                if (!sq)
                    continue;
                const QString gs = TheGrid->GetGridString(sq->Pos(), w.Across);
                if (TClue* old = sq->Clue(w.Across); old && old->GridString != gs)
                    TheGrid->DetachClue(sq, w.Across);
                h->KeepClue(*sq, w.Across);
                if (TClue* clue = sq->GetMakeClue(w.Across)) {
                    clue->Solution = w.Text;
                    clue->GridString = gs;
                    clue->IsTheme = w.Theme;
                    const QString format = GetWordFormat(w.Text);
                    clue->Format = format.isEmpty() ? QString::number(gs.size()) : format;
                }
            }
            TheGrid->FixupSolutionWords(false, true);
            // Closed: the letters typed next are an undo step of their own.
            h->SetEndOp(true);
            TheGrid->SetChangedMark(true);
        }
        // The list of the fill is the puzzle's last fill list, unless the
        // user cancelled it.
        if (Filler && Filler->WantingQuit.load() != fcCancel && !FillListName.isEmpty())
            TheGrid->Fill().LastFillList = FillListName;
        if (outcome.EndFillingCell >= 0)
            TheGrid->SetCursorPos(
                QPoint(outcome.EndFillingCell % TheGrid->xmax() + 1, outcome.EndFillingCell / TheGrid->xmax() + 1));
        TheGrid->Fill().Filling = false;
        if (Control)
            Control->update();
    }
    if (Filler)
        SaveFillListChanges(*Filler, ThemeListFolder());
    EndFilling();
}

void TCWWin::EndFilling()
{
    if (FillTimer)
        FillTimer->stop();
    FillerState = TFillState::NoFill;
    // The hints that tell what the running fill does are out of date now,
    // whether it was accepted, failed or was cancelled.
    CloseHint(kFillHintBit, QString());
    CloseHint(kVocabFillHintBit, QString());
    if (TheGrid)
        TheGrid->UpdateStatus();
    SetMenuForFill(true);
    if (m_main)
        m_main->statusBar()->clearMessage();
    if (TheGrid && FillOrigNumbered) {
        TheGrid->ClueSettings().Numbered = true;
        FillOrigNumbered = false;
    }
    if (TheGrid) {
        // The theme marks of the fill go, the grid's own checks run again
        // and, after the change timer, its checker.
        TheGrid->ClearTempBold();
        TheGrid->CheckStatusColors();
        TheGrid->GridChanged(false);
        // The letters the engine drew while searching were painted over the
        // squares' own: the whole grid is painted again from what it holds.
        if (IGridView* view = TheGrid->View())
            view->RedrawAll();
    }
    emit fillStateChanged();
    // The engine is freed once its thread has ended (it is still inside the
    // call that brought us here).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Filler && FillerState == TFillState::NoFill) {
                Filler->WaitFor();
                Filler.reset();
            }
        },
        Qt::QueuedConnection);
}

void TCWWin::Beep()
{
    QApplication::beep();
}

void TCWWin::PostRefill(bool tryAgain)
{
    // Once the engine has gone, the fill dialog is offered again.
    PostMessage(UM_REFILL, 0, tryAgain ? 1 : 0);
}

void TCWWin::FillError(const QString& text)
{
    MsgBox(text, kAutoFillCaption, MB_OK | MB_ICONERROR);
}

void TCWWin::FillStartDone()
{
    unsetCursor();
    if (Control)
        Control->unsetCursor();
}

void TCWWin::FillSearchStarts()
{
    if (FillerState == TFillState::NoFill)
        return;
    // Shown at once, never held like the window's other notices: the fill's
    // end takes it down, and a held one would outlive the fill.
    ShowHintDlg(QStringLiteral("Rellenar grilla"),
                QStringLiteral("El programa rellenará las palabras en la grilla.\n\n Use los botones de la barra de "
                               "herramientas para detener el rellenado o aceptarlo apenas termine."),
                kFillHintBit, QString(), HINT_OK, 110);
}

} // namespace qlx
