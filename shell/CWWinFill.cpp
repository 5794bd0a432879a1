// The puzzle window's side of an automatic fill: it starts the engine with
// the puzzle's choices or the fill dialog's, passes the user's fill commands
// to it, shows what the engine hands over, and writes the accepted fill.

#include "shell/CWWin.h"

#include "base/Exceptions.h"
#include "fill/AutoFill.h"
#include "fill/ProSettings.h"
#include "fill/ThemeTextFile.h"
#include "fill/ui/AutoFillDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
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

namespace qlx {

namespace {

const QString kAutoFillCaption = QStringLiteral("AutoRellenado");

// The words of the chosen lists (and the theme list), opened for the fill's
// duration.
TFillWordsFn SharedListWords(std::vector<std::shared_ptr<TWordList>> lists, std::shared_ptr<TWordList> theme,
    int minScore)
{
    return [lists, theme, minScore](int len) {
        TWordListList l;
        for (const auto& p : lists)
            l.push_back(p.get());
        return ListFillWords(l, minScore, nullptr, theme.get())(len);
    };
}

void MissingList(const QString& name)
{
    MsgBox(QStringLiteral("No se puede encontrar lista de palabra: ") + name, kAutoFillCaption, MB_OK | MB_ICONERROR);
}

// The end of a fill: the words the user removed or rescored while it ran
// are written to its lists and its theme word file. A failure is reported
// and leaves that file as it was.
void SaveFillListChanges(TFillThread& f, const QString& themeFolder)
{
    try {
        bool yes = false;
        if (f.KillList.Count() > 0)
            yes = MsgBox(f.ChangeList.Count() == 0 ? QStringLiteral("¿Eliminar permanentemente palabras ignoradas desde la lista")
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

QStringList TCWWin::FillWordListNames() const { return m_main ? m_main->WordLists : QStringList(); }

QStringList TCWWin::ThemeListNames() const { return m_main ? m_main->ThemeLists : QStringList(); }

QString TCWWin::ThemeListFolder() const { return m_main ? m_main->S.ThemeListDir : QString(); }

void TCWWin::AutoFillMenuClick(QAction*) { SetUpFill(ProSettings(), TheGrid->FillSettings); }

void TCWWin::DoFillGrid(QAction*) { DoFillGrid(false); }

static bool CursorOnLetter(TGrid& grid)
{
    grid.SetNonBlockCursorSquare();
    const QPoint c = grid.CursorPos();
    const TSquare* sq = grid.Square((c.y() - 1) * grid.xmax() + c.x() - 1);
    if (sq && sq->IsLet())
        return true;
    MsgBox(QStringLiteral("No puede rellenar palabras que empiecen desde un bloque o vacío\n\n. Haga click en un cuadrado "
                          "en blanco e inténtelo nuevamente."),
        kAutoFillCaption, MB_OK | MB_ICONERROR);
    return false;
}

void TCWWin::SetUpFill(const TProSettings& Settings, const TAutoFillRec& FillSettings)
{
    (void)Settings;
    if (FillerState != TFillState::NoFill || !TheGrid || TheGrid->CheckEditView() || !CursorOnLetter(*TheGrid))
        return;
    const std::vector<int> ind = TheGrid->FillListIndices(FillSettings);
    if (ind.empty()) {
        MissingList(FillSettings.MultiLists.isEmpty() ? FillSettings.BaseList : FillSettings.MultiLists);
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
    if (tryAgain)
        ShowHintOnce(QStringLiteral("Rellenar grilla"),
            QStringLiteral("El programa no pudo rellenar la grilla.\n\nEsto puede suceder porque la grilla contiene "
                           "palabras que son imposibles de rodear de rellenado o poque la grilla es simplemente muy "
                           "difícil. Intente cambiar las palabras en la grilla, usando una lista de palabras más larga o "
                           "cambie la grilla para que haya menos intersecciones de palabra."),
            QStringLiteral("32"), 110);
    TAutoFillDi d(this, m_main->WordLists, m_main->ThemeLists, grid.FillSettings, tryAgain);
    if (d.exec() != QDialog::Accepted)
        return;
    grid.FillSettings = d.Settings;
    grid.SetHasChanged(true);
    if (d.CheckBox1->isChecked())
        ProSettings().SaveBaseSettings = d.Settings;
    StartFill({ d.ListIndex() }, d.ThemeIndex(), d.ThemeListIndex(), d.Settings);
}

void TCWWin::StartFill(const std::vector<int>& ListInd, int ThemeInd, int ThemeListInd, const TAutoFillRec& FillSettings)
{
    if (!m_main || FillerState != TFillState::NoFill)
        return;
    const auto listFile = [this](int i) {
        return m_main->S.ListDir + QLatin1Char('/') + m_main->WordLists[i] + QStringLiteral(".lst");
    };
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
    o.CheckSubStringDuplicates = (ProSettings().ProFillSettings.FillFromOpts & qlx::CheckSubStringDuplicates) != 0;
    o.SubStringLength = ProSettings().ProFillSettings.SubStringLength;
    Filler = std::make_unique<TAutoFill>(this, TFillGridDef::FromGrid(*TheGrid),
        SharedListWords(lists, theme, FillSettings.MinScore), o);
    Filler->TheLists = lists;
    Filler->ThemeList = theme;
    if (ThemeListInd >= 0 && ThemeListInd < ThemeListNames().size())
        Filler->ThemeListTextFile = ThemeListNames()[ThemeListInd];
    FillerState = TFillState::Filling;
    SetMenuForFill(false);
    FillTime = 0;
    if (!FillTimer) {
        FillTimer = new QTimer(this);
        FillTimer->setObjectName(QStringLiteral("FillTimer"));
        FillTimer->setInterval(1000);
        connect(FillTimer, &QTimer::timeout, this, [this] {
            ++FillTime;
            ShowFillTime();
        });
    }
    FillTimer->start();
    emit fillStateChanged();
    Filler->Start();
}

void TCWWin::FillStateChange(int AQuit, bool ctrl)
{
    if (Filler && !Filler->Finished())
        Filler->FillStateChange(AQuit, ctrl);
}

void TCWWin::ShowFillTime()
{
    if (m_main && Filler)
        m_main->statusBar()->showMessage(QStringLiteral("%1   %2:%3")
                                             .arg(Filler->GetPanelStatusText())
                                             .arg(FillTime / 60)
                                             .arg(FillTime % 60, 2, 10, QLatin1Char('0')));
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
    for (const auto& [i, text] : cells) {
        TSquare* sq = TheGrid->Square(i);
        if (!sq || !sq->IsLet())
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
    FillStatus(status);
    emit fillStateChanged();
}

void TCWWin::ResumeFillingDisplay(const QString& status)
{
    FillerState = TFillState::Filling;
    FillStatus(status);
    if (FillTimer)
        FillTimer->start();
    emit fillStateChanged();
}

int TCWWin::FillMessage(const QString& text, int buttons, int icon)
{
    uint32_t flags = buttons == 1 ? MB_OKCANCEL : MB_OK;
    flags |= icon == 4 ? MB_ICONWARNING : icon == 3 ? MB_ICONERROR : icon == 2 ? MB_ICONQUESTION : MB_ICONINFORMATION;
    return MsgBox(text, kAutoFillCaption, flags) == IDOK ? 1 : 0;
}

void TCWWin::FinishFilling(const TFillOutcome& outcome)
{
    if (TheGrid) {
        // The shown letters go first; an accepted fill is then written as
        // one undoable edit and its words become the clues' solutions.
        for (const auto& [i, text] : outcome.Letters) {
            (void)text;
            if (TSquare* sq = TheGrid->Square(i); sq && sq->IsLet())
                sq->SetLetterText(QString(QChar(BlankLetter)));
        }
        if (outcome.Accepted) {
            if (THistList* h = TheGrid->HistList())
                h->SetEndOp(true);
            for (const auto& [i, text] : outcome.Letters) {
                if (TSquare* sq = TheGrid->Square(i); sq && sq->IsLet() && !text.isEmpty())
                    TheGrid->PutChar(text, sq);
            }
            for (const TFillOutcome::Word& w : outcome.Words) {
                TSquare* sq = TheGrid->Square((w.y - 1) * TheGrid->xmax() + w.x - 1);
                if (!sq)
                    continue;
                if (TClue* clue = sq->GetMakeClue(w.Across)) {
                    clue->Solution = w.Text;
                    clue->IsTheme = w.Theme;
                }
            }
            TheGrid->FixupSolutionWords(false, true);
            TheGrid->SetHasChanged(true);
        }
        if (outcome.EndFillingCell >= 0)
            TheGrid->SetCursorPos(QPoint(outcome.EndFillingCell % TheGrid->xmax() + 1,
                outcome.EndFillingCell / TheGrid->xmax() + 1));
        TheGrid->Filling = false;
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
    SetMenuForFill(true);
    if (m_main)
        m_main->statusBar()->clearMessage();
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

void TCWWin::Beep() { QApplication::beep(); }

void TCWWin::PostRefill(bool tryAgain)
{
    // Once the engine has gone, the fill dialog is offered again.
    PostMessage(UM_REFILL, 0, tryAgain ? 1 : 0);
}

void TCWWin::FillError(const QString& text) { MsgBox(text, kAutoFillCaption, MB_OK | MB_ICONERROR); }

} // namespace qlx
