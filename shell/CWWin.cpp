#include "shell/CWWin.h"
#include "base/ui/WindowProcs.h"

#include "fill/ui/FillWdsDi.h"
#include "clues/ui/CharMapDi.h"
#include "shell/Recovery.h"
#include "newpuzzle/ui/StartWizDi.h"

#include "fill/AutoFill.h"
#include "fill/ProSettings.h"

#include "base/CheckedFile.h"
#include "base/FileNameBytes.h"
#include "clues/ui/ReviewDi.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Hints.h"
#include "base/OSProcs.h"
#include "base/Templates.h"
#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "shell/GridDialogs.h"
#include "gridio/FileHeader.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"
#include "platform/PainterCanvas.h"
#include "base/ui/FileDialogs.h"
#include "shell/Main.h"
#include "wordlists/WordList.h"

#include <QAction>
#include <QBuffer>
#include <QScopeGuard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QScreen>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QThread>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include <cmath>

namespace qlx {

namespace {

const QString kSaveCaption = QStringLiteral("Guardar");

// The changed-on-disk test allows the rounding of stored file times.
constexpr qint64 kSameTimeMs = 87; // 0.000001 days

// Characters outside the Basic Multilingual Plane as "&#x…;" references.
QByteArray EscapeNonBMP(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = uchar(utf8[i]);
        if (b >= 0xF0 && b < 0xF8 && i + 3 < utf8.size()) {
            const uint cp = (uint(b & 0x07) << 18) | (uint(uchar(utf8[i + 1]) & 0x3F) << 12)
                | (uint(uchar(utf8[i + 2]) & 0x3F) << 6) | uint(uchar(utf8[i + 3]) & 0x3F);
            out += "&#x" + QByteArray::number(cp, 16).toUpper().rightJustified(4, '0') + ";";
            i += 3;
            continue;
        }
        out += char(b);
    }
    return out;
}

QString UpperExt(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

// Empties a template copy: no clues, keywords, blocks, bars, clue squares or
// letters remain; voids stay, since they give the template its shape, and
// so do the settings.
void ClearGridContent(TGrid& g)
{
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            TSquare* sq = g.GetSq(x, y);
            if (sq->IsClueSquare())
                sq = g.MakePlainSquare(sq);
            sq->SetLocked(false);
            const TBlock kind = sq->BlockType();
            if (kind != TBlock::Void && kind != TBlock::PictureVoid)
                sq->SetBlockType(TBlock::NonBlock);
            sq->SetLetterText(QString());
            sq->SetLeftBar(false);
            sq->SetTopBar(false);
            sq->SetClue(true, nullptr);
            sq->SetClue(false, nullptr);
        }
    }
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            g.UpdateAttribs(QPoint(x, y));
    g.OrphanClues().clear();
    g.KeyWords.clear();
}

void ClearGridMeta(TGrid& g)
{
    g.Texts().TitleText.clear();
    g.Texts().AuthorText.clear();
    g.Texts().CopyText.clear();
    g.Texts().DescriptText.clear();
    g.Texts().MetaData.clear();
    g.Texts().NotepadText.clear();
    g.Texts().CustomMetaData.clear();
    g.Texts().Instructions.clear();
}

bool HasContent(const TGrid& g)
{
    if (g.ClueSqCount() > 0)
        return true;
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            if (sq->IsBlock() || sq->LeftBar() || sq->TopBar() || sq->IsNonBlankLetter())
                return true;
        }
    }
    return false;
}

int ScreenDpi()
{
    return ScreenPixelsPerInch();
}

} // namespace

// The column and row labels of numbered sides. They stand on the scroll
// area's viewport, over the scrolled page: the column labels keep to the
// window's top edge and the row labels to its left edge while each follows
// the grid along its own side. Their strips are as deep as the page's
// margins, so with the grid unscrolled they cover nothing of it; scrolled,
// the grid passes under them.
class TSideLabels : public QWidget {
public:
    TSideLabels(TGridControl* control, QWidget* page, QScrollArea* scroll)
        : QWidget(scroll->viewport())
        , m_control(control)
        , m_page(page)
        , m_scroll(scroll)
    {
        setObjectName(QStringLiteral("SideLabels"));
        connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        scroll->viewport()->installEventFilter(this);
        if (control->parentWidget())
            control->parentWidget()->installEventFilter(this);
        hide();
    }

    // Shown while the grid numbers its sides, over the viewport's edges.
    void Relayout()
    {
        TGrid* grid = m_control->Grid();
        if (!grid || !grid->Look().NumberedSides || grid->Layout().CellSize <= 0) {
            hide();
            return;
        }
        const QWidget* viewport = m_scroll->viewport();
        const QPoint at = m_control->mapTo(m_page, QPoint(0, 0));
        setGeometry(viewport->rect());
        m_top = QRect(0, 0, width(), at.y());
        m_left = QRect(0, 0, at.x(), height());
        setMask(QRegion(m_top).united(m_left));
        show();
        raise();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window takes its widgets down one by one, the grid before the
        // box that holds it, and the box still sends events while it goes.
        if (m_control && m_scroll
            && ((watched == m_scroll->viewport() && event->type() == QEvent::Resize)
                || (watched == m_control->parentWidget() && event->type() == QEvent::Move)))
            Relayout();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        TGrid* grid = m_control->Grid();
        if (!grid || !grid->Look().NumberedSides || grid->Layout().CellSize <= 0)
            return;
        QPainter painter(this);
        const QColor back = m_scroll->viewport()->palette().color(m_scroll->viewport()->backgroundRole());
        painter.fillRect(m_top, back);
        painter.fillRect(m_left, back);
        const int sx = m_scroll->horizontalScrollBar()->value();
        const int sy = m_scroll->verticalScrollBar()->value();
        // The labels are laid out for a grid one cell right of and below
        // their origin; the scroll positions move them along with the grid.
        const int off = grid->DrawOriginOffset() - grid->Layout().CellSize;
        const QPoint at = m_control->mapTo(m_page, QPoint(off, off));
        // Each strip shows its own labels only: a column label scrolled
        // past the corner does not run over the row labels.
        for (const QRect& strip : {m_top.adjusted(m_left.width(), 0, 0, 0), m_left.adjusted(0, m_top.height(), 0, 0)}) {
            painter.save();
            painter.setClipRect(strip);
            PainterCanvas canvas(&painter);
            canvas.SetViewportOrg(at.x(), at.y());
            grid->DrawSideNumbers(canvas, sx, sy);
            painter.restore();
        }
    }

private:
    QPointer<TGridControl> m_control;
    QWidget* m_page;
    QPointer<QScrollArea> m_scroll;
    QRect m_top, m_left;
};

TCWWin* GetGridWindow(const TGrid* grid)
{
    if (!grid)
        return nullptr;
    for (QObject* p = grid->parent(); p; p = p->parent()) {
        if (auto* w = qobject_cast<TCWWin*>(p))
            return w;
    }
    return nullptr;
}

TCWWin::TCWWin(TMain* main, int GridW, int GridH)
    : QMdiSubWindow(nullptr)
    , m_main(main)
{
    m_hidden = main && main->MakeHiddenMDI;
    setObjectName(QStringLiteral("CWWin"));
    setAttribute(Qt::WA_DeleteOnClose, !m_hidden);
    CWMargin = int(std::lround(15.0 * ScreenDpi() / 96));
    TheGrid = new TGrid(GridH, GridW, this, nullptr, this);
    TheGrid->SetBackgroundFillerFactory(BackgroundFillerFactory());
    m_dialogs = std::make_unique<TGridDialogs>(this);
    if (main) {
        m_dialogs->LookupWord = [main](const QString& word) {
            main->DictLib.LookupInVantrel(word, false);
        };
        m_dialogs->CanLookup = [main] {
            return main->DictLib.Loaded();
        };
    }
    TheGrid->SetDialogs(m_dialogs.get());
    TheGrid->SetEditServices(this);
    // Opening and saving reach the word lists and clue databases through the
    // main window; a puzzle opens with the database it names.
    if (main)
        TheGrid->SetFileHost(main->GridFileHost());
    // The paste command (Ctrl+V) is an item of the window's Edit menu.
    CreateMenus();
    // The toolkit's window menu closes a sub-window with Ctrl+W as well;
    // that key belongs to the dictionary item of the "Palabras" menu.
    const QKeySequence dictionaryKey = MenuItem(QStringLiteral("VantrelMen"))->shortcut();
    for (QAction* a : actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeAll(dictionaryKey) > 0)
            a->setShortcuts(keys);
    }
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("GridScroll"));
    m_scroll->setBackgroundRole(QPalette::Base);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The grid keeps its own size at the top left, CWMargin from the edges;
    // the copyright line, when shown, stands under it at its right edge.
    Control = new TGridControl(TheGrid);
    Control->setObjectName(QStringLiteral("Grid"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("GridPage"));
    m_page = page;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(CWMargin, CWMargin, CWMargin, CWMargin);
    auto* box = new QWidget;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(Control, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(box, 0, Qt::AlignLeft | Qt::AlignTop);
    Control->installEventFilter(this);
    connect(Control, &TGridControl::zoomChanged, this, [this] { UpdateCopyrightLabel(); });
    // Queued: a notice's own event loop must not run inside the paint.
    connect(Control, &TGridControl::firstPainted, this, &TCWWin::ShowHeldNotices, Qt::QueuedConnection);
    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_sideLabels = new TSideLabels(Control, page, m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    setWidget(m_scroll);
    if (!m_hidden) {
        setFocusProxy(Control);
        Control->setFocus();
        if (m_main)
            m_main->UpdateButtons(true);
    }
    connect(TheGrid, &QObject::destroyed, this, [this] { TheGrid = nullptr; });
    // The clue editor ("Pista > Editar pista...", Ctrl+E) is an item of the
    // window's clue menu (CWWinMenus.cpp).
    if (m_main)
        connect(this, &TCWWin::fillStateChanged, m_main, &TMain::UpdateFillPanel);
}

QSize TCWWin::sizeHint() const
{
    const QSize base = QMdiSubWindow::sizeHint();
    if (!Control || !m_scroll || !m_page)
        return base;
    // The frame and title bar: what the sub-window adds to its widget.
    const QSize decoration = base - m_scroll->sizeHint();
    const int frame = 2 * m_scroll->frameWidth();
    const QSize grid = Control->sizeHint().isValid() ? Control->sizeHint() : Control->size();
    const QSize page = (grid + QSize(2 * CWMargin, 2 * CWMargin)).expandedTo(m_page->sizeHint());
    QSize want = decoration + page + QSize(frame, frame);
    if (QMdiArea* area = mdiArea())
        want = want.boundedTo(area->viewport()->size());
    return want.expandedTo(minimumSizeHint());
}

TCWWin::~TCWWin()
{
    // The character map may type into this grid.
    FreeCharMapDi();
    // The words window points into this window's fill.
    TFillWdsDi::CloseFor(AutoFiller());
    if (Filler) {
        Filler->Command(fcCancel);
        Filler->WaitFor();
        Filler.reset();
    }
    // The widget goes first: it paints from the grid while it lives.
    if (Control) {
        Control->SetGrid(nullptr);
    }
    ReleaseDatabase();
    if (TReviewDi* review = ReviewWindow())
        review->GridClosing(TheGrid);
    if (TheGrid) {
        // The checker reads the window's lists: it ends while they live.
        TheGrid->ClearBackgroundFiller(false);
        TheGrid->FileState().Destroying = true;
        TheGrid->SetDialogs(nullptr);
        TheGrid->SetEditServices(nullptr);
    }
}

void TCWWin::ReleaseDatabase()
{
    if (!TheGrid || !TheGrid->ClueSettings().Database)
        return;
    if (IGridFileHost* host = TheGrid->FileHost())
        host->FreeDatabase(TheGrid->ClueSettings().Database);
    TheGrid->ClueSettings().Database = nullptr;
}

int TCWWin::ZoomCellSize(int Z, int puzSize)
{
    return int((int64_t(ScreenDpi()) * Z * puzSize + 127000) / 254000);
}

void TCWWin::SetZoom(int Z)
{
    TheGrid->Look().Zoom = Z;
    const int dpi = ScreenDpi();
    const int cell = ZoomCellSize(Z, TheGrid->Look().PuzSize);
    CWMargin = TheGrid->Look().NumberedSides ? cell : int(std::lround(15.0 * dpi / 96));
    SetPageMargins(CWMargin);
    TheGrid->SetCellSizeForScreen(cell);
    TheGrid->SetCursorPos(TheGrid->CursorPos());
    // The control repainted itself; the side labels follow the new size.
    if (m_sideLabels)
        m_sideLabels->Relayout();
    // The copyright line follows the new cell size through the control's
    // zoom signal.
    CheckZoomButtons();
}

bool TCWWin::ZoomInAllowed() const
{
    return TheGrid && TheGrid->Look().Zoom < 498 && TheGrid->Layout().CellSize < 300;
}

bool TCWWin::ZoomOutAllowed() const
{
    return TheGrid && TheGrid->Look().Zoom > 10 && TheGrid->Layout().CellSize > 5;
}

void TCWWin::CheckZoomButtons()
{
    if (m_main && !m_hidden && m_main->ActiveCWWin() == this)
        m_main->SetZoomButtons(ZoomInAllowed(), ZoomOutAllowed());
}

QScrollArea* TCWWin::GridScrollArea() const
{
    return m_scroll;
}

int TCWWin::WheelStep() const
{
    return std::min(int(std::lround(15.0 * ScreenDpi() / 96)), TheGrid ? TheGrid->Layout().CellSize : 0);
}

void TCWWin::ScrollToTopLeft()
{
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
}

bool TCWWin::FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta)
{
    WheelAccum.ry() += WheelDelta;
    if (std::abs(WheelAccum.y()) < 30)
        return false;
    WheelAccum.ry() = 0;
    const int step = WheelStep();
    const int sign = WheelDelta > 0 ? 1 : (WheelDelta < 0 ? -1 : 0);
    if (!Shift.testFlag(Qt::ControlModifier)) {
        QScrollBar* bar
            = Shift.testFlag(Qt::ShiftModifier) ? m_scroll->horizontalScrollBar() : m_scroll->verticalScrollBar();
        bar->setValue(bar->value() - sign * step);
        return true;
    }
    if (FillerState != TFillState::NoFill)
        return false;
    const int Z = TheGrid->Look().Zoom;
    // Each step changes the zoom by 5 per cent, and by at least one: small
    // zooms would otherwise round back to where they were. Forwards it stops
    // where the zoom-in button stops.
    if (WheelDelta > 0 && ZoomInAllowed()) {
        ScrollToTopLeft();
        SetZoom(std::max(Z + 1, int(std::lround(Z * 1.05))));
    } else if (WheelDelta <= 0 && TheGrid->Layout().CellSize > 5) {
        ScrollToTopLeft();
        SetZoom(std::max(1, std::min(Z - 1, int(std::lround(Z * 0.95)))));
    }
    return true;
}

bool TCWWin::HorizontalWheel(bool keysDown, int WheelDelta)
{
    // With a mouse button, Shift or Ctrl down the event is taken and
    // nothing moves.
    if (keysDown)
        return true;
    WheelAccum.rx() += WheelDelta;
    if (std::abs(WheelAccum.x()) >= 30) {
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() + (WheelAccum.x() > 0 ? 1 : -1) * WheelStep());
        WheelAccum.rx() = 0;
    }
    return true;
}

void TCWWin::SetPageMargins(int bottom)
{
    if (m_page && m_page->layout())
        m_page->layout()->setContentsMargins(CWMargin, CWMargin, CWMargin, bottom);
    if (m_sideLabels)
        m_sideLabels->Relayout();
}

void TCWWin::UpdateCopyrightLabel()
{
    if (!TheGrid || !Control)
        return;
    int bottom = CWMargin;
    if (TheGrid->Layout().CopyrightLabelShown) {
        if (!m_copyrightLabel) {
            m_copyrightLabel = new QLabel;
            m_copyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
            // The puzzle's own text, shown as it is: markup in it is letters.
            m_copyrightLabel->setTextFormat(Qt::PlainText);
            m_copyrightLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
            // A click on the line opens the grid properties on their
            // copyright settings.
            m_copyrightLabel->setCursor(Qt::PointingHandCursor);
            m_copyrightLabel->installEventFilter(this);
            if (auto* boxLayout = qobject_cast<QVBoxLayout*>(Control->parentWidget()->layout()))
                boxLayout->addWidget(m_copyrightLabel, 0, Qt::AlignRight | Qt::AlignTop);
        }
        const int size = TheGrid->Layout().CellSize;
        const int h = std::max(1, TheGrid->Layout().CopyrightLabelHeight);
        QFont font = TheGrid->Look().Font.Font();
        font.setPixelSize(h);
        m_copyrightLabel->setFont(font);
        if (const TColor c = TheGrid->Look().Font.Color(); c != clNone && c != clDefault) {
            QPalette pal = m_copyrightLabel->palette();
            pal.setColor(QPalette::WindowText, ToQColor(c));
            m_copyrightLabel->setPalette(pal);
        }
        m_copyrightLabel->setText(TheGrid->Texts().CopyText);
        if (auto* boxLayout = qobject_cast<QVBoxLayout*>(Control->parentWidget()->layout()))
            boxLayout->setSpacing(std::min(size * TheGrid->Look().CopyrightSize / 500, size / 14));
        m_copyrightLabel->show();
        bottom = h / 5 + std::max(CWMargin, h + h / 5);
    } else if (m_copyrightLabel) {
        m_copyrightLabel->hide();
    }
    SetPageMargins(bottom);
    FitToGrid(bottom);
}

void TCWWin::FitToGrid(int bottom)
{
    // A maximized window keeps its size; the others take the grid's, within
    // the main window's client area.
    QMdiArea* area = mdiArea();
    if (m_hidden || !area || isMaximized() || isMinimized() || !Control)
        return;
    const QSize grid = Control->size();
    const int frame = 2 * m_scroll->frameWidth();
    const QSize extra = size() - m_scroll->size() + QSize(frame, frame);
    const QSize client(grid.width() + 2 * CWMargin, grid.height() + CWMargin + bottom);
    const QSize room = area->viewport()->size();
    resize(std::max(30, std::min(client.width() + extra.width(), room.width())),
           std::max(30, std::min(client.height() + extra.height(), room.height())));
}

void TCWWin::SetWindowSizes()
{
    if (m_hidden || !m_main)
        return;
    SetZoom(TheGrid->Look().Zoom > 0 ? TheGrid->Look().Zoom : 100);
    QMdiArea* area = m_main->MdiArea();
    if (mdiArea() != area)
        area->addSubWindow(this);
    const QList<TCWWin*> windows = m_main->PuzzleWindows();
    bool fit = windows.size() <= 1;
    for (TCWWin* w : windows) {
        if (w != this && w->windowTitle() == UntitledName() && w->TheGrid && !w->TheGrid->HasChanged())
            fit = true;
    }
    const QSize gridSize = Control->sizeHint().isValid() ? Control->sizeHint() : Control->size();
    const int g = gridSize.width() + 2 * CWMargin;
    const int h = gridSize.height() + 2 * CWMargin;
    const QRect work = m_main->screen() ? m_main->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The main window grows to show the puzzle, within the screen.
    if (fit && m_main->isVisible()) {
        const int frameW = FrameGeometry(m_main).width() - m_main->width();
        const int frameH = FrameGeometry(m_main).height() - m_main->height();
        const int extraH = m_main->height() - area->height();
        const int wantW = std::min(std::max(m_main->width(), g + 5 + 2 * frameW), work.width() - frameW);
        const int wantH = std::min(std::max(m_main->height(), h + extraH + 5), work.height() - frameH);
        m_main->resize(wantW, wantH);
    }
    // Maximized like the window that was in front before this one.
    TCWWin* front = nullptr;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder)) {
        if (auto* cw = qobject_cast<TCWWin*>(w); cw && cw != this && !cw->isHidden())
            front = cw;
    }
    const bool maximize = windows.size() <= 1 || (front && front->isMaximized());
    if (maximize) {
        showMaximized();
    } else {
        show();
        UpdateCopyrightLabel();
    }
}

void TCWWin::Save(QIODevice& S, bool ForBackup)
{
    if (m_main)
        m_main->HandOverNotes();
    TheGrid->FileState().Fileformat = kNativeFileVersion;
    WriteFileHeader(S);
    TheGrid->Save(S, ForBackup);
}

void TCWWin::SaveTemporary(const QString& Filename)
{
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        Save(buf, true);
    }
    TCheckedSaveFile f(Filename);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EWriteError(QStringLiteral("No se pudo guardar el archivo %1.\n\n(%2)")
                              .arg(QDir::toNativeSeparators(Filename), SpanishReason(f.errorString())));
}

bool TCWWin::WriteFile(const QString& fileName, const QByteArray& bytes)
{
    // The new file is complete in a temporary file before anything moves;
    // the backup is a copy of the old file, replaced on every save; the
    // rename then puts the new file in place, so the puzzle is always on disk.
    TCheckedSaveFile f(fileName);
    // A save killed between its last two steps is finished at the next start.
    f.SetFinishable();
    if (m_main && m_main->Recovery)
        m_main->Recovery->NoteSaveFolder(QFileInfo(AbsoluteFileName(fileName)).path());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("No se pudo guardar el archivo %1.\n\n(%2)")
                              .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
    if (m_main && m_main->S.MakeBackups && FileFacts(fileName).exists) {
        const QFileInfo fi(fileName);
        const QString bak = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".BAK"));
        QFile old;
        TCheckedSaveFile backup(bak);
        if (OpenFileForReading(old, fileName) && backup.open(QIODevice::WriteOnly)) {
            const QByteArray oldBytes = old.readAll();
            if (backup.write(oldBytes) == oldBytes.size())
                backup.commit(); // a backup that cannot be written does not stop the save
        }
    }
    if (!f.commit())
        throw EWriteError(QStringLiteral("No se pudo guardar el archivo %1.\n\n(%2)")
                              .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
    return true;
}

bool TCWWin::FileSave(bool Template)
{
    if (m_main)
        m_main->HandOverNotes();
    const QString name = TheGrid->FileState().FName;
    const QString ext = UpperExt(name);
    if (IsUntitledName(name)
        || (ext != QStringLiteral(".QLX") && ext != QStringLiteral(".CTM") && ext != QStringLiteral(".XML")))
        return Saveas1Click();
    // Looked at by its exact bytes: a name that is not UTF-8 is this file too.
    const TFileFacts fi = FileFacts(name);
    if (fi.exists && !fi.writable) {
        MsgBox(QStringLiteral("Archivo de sólo lectura"), kSaveCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return Saveas1Click();
    }
    const bool wasChanged = TheGrid->HasChanged();
    try {
        if (SavedTime.isValid() && ext != QStringLiteral(".CTM") && fi.exists) {
            const QDateTime onDisk = fi.modified;
            if (onDisk.isValid() && std::abs(onDisk.msecsTo(SavedTime)) > kSameTimeMs) {
                if (MsgBox(QStringLiteral("El archivo ha cambiado en el disco- ¿Está seguro que desea "
                                          "sobrescribirlo con esta versión?"),
                           kSaveCaption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL)
                    != IDYES)
                    return false;
            }
        }
        QByteArray bytes;
        {
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            if (TheGrid->IsXMLFile())
                SaveXML(&buf, false, false, false, 1);
            else
                Save(buf, true);
        }
        // The changed flag clears only once the file is in place.
        WriteFile(name, bytes);
        TheGrid->SetHasChanged(false);
        SavedTime = FileFacts(name).modified;
        // The recovery list follows the save at once: a copy older than the
        // file must not come back as the puzzle's changes.
        if (!Template && m_main && m_main->Recovery)
            m_main->Recovery->Saved(this);
        UpdateCaption();
        return true;
    } catch (const EAbort&) {
        TheGrid->SetHasChanged(wasChanged);
        return false;
    } catch (const std::exception& e) {
        TheGrid->SetHasChanged(wasChanged);
        MsgBox(ExceptionText(e), kSaveCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
        if (Template)
            return false;
        return Saveas1Click();
    }
}

void TCWWin::SaveXML(QIODevice* S, bool NoErr, bool ExcludeSolution, bool ExcludeCitation, int PictureOpt)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node top = doc.append_child("quorlex");
    top.append_attribute("xmlns").set_value(kXMLQuorlexNamespace);
    TGridXMLOptions o;
    // The printed cell size at 96 pixels an inch, whatever the window's zoom.
    o.CellSize = std::max(1, int(std::lround(TheGrid->Look().PuzSize * 96.0 / 2540)));
    o.IncludeSolution = !ExcludeSolution;
    o.IncludeCitations = o.WithURLHints = !ExcludeCitation;
    o.BarSeparators = false;
    o.AlwaysFormats = true;
    o.AllSolutions = false;
    o.LineBreakClueSquares = true;
    o.PictureOpt = PictureOpt;
    o.HasUnclued = false;
    QString err;
    // Writing selects the words it finds without a clue, to show them while
    // the hint names them; the user's selection comes back with the command's
    // end, whichever way it ends, so the next Delete acts on what the user
    // chose.
    const TGridMarks marks = TheGrid->Marks();
    const auto restoreMarks = qScopeGuard([this, &marks] { TheGrid->RestoreMarks(marks); });
    TheGrid->GetXML(top, o, err);
    if (!err.isEmpty()) {
        if (NoErr)
            throw XMLException(err);
        if (err != QStringLiteral("Algunas pistas son más direcciones que pistas")) {
            MsgBox(err, kSaveCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
            throw EAbort();
        }
    }
    // The hint asks OK or Cancel: Cancel goes back to write the clues, and
    // nothing is written.
    if (o.HasUnclued
        && ShowHintDlg(QStringLiteral("¿Terminó?"), QStringLiteral("Existen pistas no escritas"), 0x40000, QString(),
                       HINT_CANCEL)
            == IDCANCEL)
        throw EAbort();
    if (!S)
        return;
    // Characters beyond the Basic Multilingual Plane go as references, which
    // every XML reader takes whatever its string type.
    QByteArray bytes = EscapeNonBMP(XMLNodeBytes(doc));
    if (S->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("No se pudo escribir el rompecabezas XML."));
}

bool TCWWin::Saveas1Click()
{
    TSaveDialogRequest r;
    r.title = QStringLiteral("Guardar Como");
    r.defaultExt = QStringLiteral("qlx");
    r.fileTypes = {TFileType{QStringLiteral("Quorlex"), {QStringLiteral("*.qlx")}},
                   TFileType{QStringLiteral("Rompecabezas XML"), {QStringLiteral("*.xml")}}};
    QString remembered;
    const QString oldName = TheGrid->FileState().FName;
    if (IsUntitledName(oldName)) {
        r.fileName = TheGrid->FileState().DefFName;
        r.folder = QDir::currentPath();
    } else {
        const QFileInfo fi(oldName);
        r.fileName = fi.completeBaseName();
        r.folder = fi.absolutePath();
        remembered = r.folder;
    }
    const std::optional<QString> chosen = ExecSaveDialog(this, r);
    if (!chosen || chosen->isEmpty())
        return false;
    QString name = *chosen;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".qlx");
    name = QFileInfo(name).absoluteFilePath();
    const QDateTime oldTime = SavedTime;
    bool saved = false;
    try {
        if (name != oldName)
            SavedTime = QDateTime();
        TheGrid->FileState().FName = name;
        saved = FileSave(false);
        const QString folder = QFileInfo(name).absolutePath();
        if (saved && (remembered.isEmpty() || remembered.toUpper() != folder.toUpper()))
            QDir::setCurrent(folder);
    } catch (...) {
        TheGrid->FileState().FName = oldName;
        SavedTime = oldTime;
        if (m_main)
            m_main->SetRecentsMenu();
        throw;
    }
    if (!saved && TheGrid->FileState().FName == name) {
        // Nothing was written under the new name: the puzzle keeps its own.
        TheGrid->FileState().FName = oldName;
        SavedTime = oldTime;
    }
    if (m_main)
        m_main->SetRecentsMenu();
    return saved;
}

void TCWWin::SaveasTem()
{
    if (!m_main)
        return;
    TTemplateDialogRequest r;
    r.caption = QStringLiteral("Guardar como plantilla");
    r.names = m_main->TemplateList.Names();
    r.clearAllEnabled = HasContent(*TheGrid);
    const std::optional<TTemplateDialogResult> answer = ExecTemplateDialog(this, r);
    if (!answer)
        return;
    const QString name = answer->name.trimmed();
    try {
        CheckPlainFileName(name);
    } catch (const SimpleMessageException& e) {
        MsgBox(e.Message(), QStringLiteral("Guarda plantilla"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    const bool wasChanged = TheGrid->HasChanged();
    const QString oldName = TheGrid->FileState().FName;
    // The template's write time is not the puzzle file's: kept, so that the
    // next save of the puzzle does not take the file for changed on disk.
    const QDateTime oldTime = SavedTime;
    const bool existed = m_main->TemplateList.Contains(name);
    if (existed
        && MsgBox(QStringLiteral("¿Está seguro de que desea reemplazar %1 con este archivo?").arg(name),
                  QStringLiteral("Guarda plantilla"), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
            != IDYES)
        return;

    TCWWin* target = this;
    TCWWin* copy = nullptr;
    auto finish = [&] {
        TheGrid->FileState().FName = oldName;
        SavedTime = oldTime;
        delete copy;
        if (wasChanged)
            TheGrid->SetHasChanged(true);
        UpdateCaption();
    };
    try {
        if (answer->clearAll || answer->clearMeta) {
            // The copy to clear is made through a private temporary file.
            QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/qlx_XXXXXX.ctm"));
            if (!tmp.open())
                throw EWriteError(
                    QStringLiteral("No se pudo crear un archivo temporal (%1)").arg(SpanishReason(tmp.errorString())));
            Save(tmp, true);
            tmp.flush();
            m_main->MakeHiddenMDI = true;
            try {
                copy = m_main->GetNewForm(-1, QPoint(TheGrid->xmax(), TheGrid->ymax()), tmp.fileName());
            } catch (...) {
                m_main->MakeHiddenMDI = false;
                throw;
            }
            m_main->MakeHiddenMDI = false;
            if (!copy)
                throw EAbort();
            target = copy;
            if (answer->clearAll)
                ClearGridContent(*copy->TheGrid);
            if (answer->clearMeta)
                ClearGridMeta(*copy->TheGrid);
        }
        const QString file = QDir(m_main->S.TemplateDir).filePath(name + QStringLiteral(".ctm"));
        target->TheGrid->FileState().FName = file;
        if (target->FileSave(true)) {
            m_main->TemplateList.Add(name, file);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Guarda plantilla"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
    finish();
}

void TCWWin::ApplyTem()
{
    if (!m_main)
        return;
    TTemplateDialogRequest r;
    r.caption = QStringLiteral("Aplicar config. de plantilla");
    r.names = m_main->TemplateList.Names();
    r.showChecks = false;
    r.listOnly = true;
    const std::optional<TTemplateDialogResult> answer = ExecTemplateDialog(this, r);
    if (!answer)
        return;
    const int ix = m_main->TemplateList.IndexOf(answer->name);
    if (ix < 0)
        return;
    const QString temName = m_main->TemplateList.Name(ix);
    const QString temFile = m_main->TemplateList.Template(ix).FileName;
    const QString oldCaption = windowTitle();
    const QString oldName = TheGrid->FileState().FName;
    const QDateTime oldTime = SavedTime;
    try {
        // The puzzle goes through a private temporary file and is read back
        // with the template's settings laid over it.
        QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/qlx_tem_XXXXXX.qlx"));
        if (!tmp.open())
            throw EWriteError(
                QStringLiteral("No se pudo crear un archivo temporal (%1)").arg(SpanishReason(tmp.errorString())));
        Save(tmp, true);
        tmp.flush();
        TCWWin* self = this;
        m_main->OpenFileWithTemplate(tmp.fileName(), temFile, self);
        TheGrid->FileState().OrigTemplate = temName;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), r.caption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
    TheGrid->FileState().FName = oldName;
    SavedTime = oldTime;
    setWindowTitle(oldCaption);
    TheGrid->SetHasChanged(true);
    UpdateCaption();
    Control->update();
}

bool TCWWin::CanTerminateApp()
{
    if (FillerState == TFillState::NoFill)
        return true;
    if (MsgBox(QStringLiteral("Usted está a la mitad de rellenar una grilla. ¿Desea cancelar el rellenado y "
                              "perder todos los cambios?"),
               QStringLiteral("Cerrar Crucigrama"), MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
        != IDYES)
        return false;
    // The engine is cancelled and waited for; only its own main-thread
    // calls run meanwhile, never user input.
    NotDoActivate = true;
    if (Filler) {
        Filler->Command(fcCancel);
        Filler->WaitFor();
        Filler.reset();
    }
    FillerState = TFillState::NoFill;
    return true;
}

bool TCWWin::FormCloseQuery()
{
    // Notes typed in the notepad count among the changes to keep.
    if (m_main)
        m_main->HandOverNotes();
    if (FillerState != TFillState::NoFill) {
        if (!CanTerminateApp())
            return false;
    } else if (TheGrid->HasChanged()) {
        QString caption = windowTitle();
        if (caption.endsWith(QLatin1Char('*')))
            caption.chop(1);
        const int answer
            = MsgBox(QStringLiteral("¿Desea guardar ") + caption + QStringLiteral("?"),
                     QStringLiteral("El rompecabezas ha cambiado"), MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
        if (answer == IDCANCEL)
            return false;
        // A save that did not happen (failed or cancelled) keeps the window:
        // closing now would lose the puzzle.
        if (answer == IDYES && !FileSave(false))
            return false;
        NoSaveConfirmed = true;
    }
    NotDoActivate = true;
    if (m_main && !IsUntitledName(TheGrid->FileState().FName) && !IsTemporaryForm)
        m_main->AddRecentFile(TheGrid->FileState().FName);
    return true;
}

void TCWWin::CloseRefused()
{
    NotDoActivate = false;
    if (m_main && TheGrid && !IsUntitledName(TheGrid->FileState().FName) && !IsTemporaryForm)
        m_main->RemoveRecentFile(TheGrid->FileState().FName);
}

void TCWWin::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    NotDoActivate = true;
    event->accept();
    QMdiSubWindow::closeEvent(event);
    if (m_main)
        QMetaObject::invokeMethod(
            m_main, [main = m_main] { main->UpdateButtons(false); }, Qt::QueuedConnection);
}

bool TCWWin::eventFilter(QObject* watched, QEvent* event)
{
    // A key that is a menu shortcut finds its item in the state the menu
    // would show now (the states are otherwise set when a menu opens).
    if (watched == Control && event->type() == QEvent::ShortcutOverride)
        RefreshShortcutItem(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()));
    // The grid control edits the puzzle itself; the caption's changed mark
    // follows once the key or click has been handled.
    if (watched == Control && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease))
        QMetaObject::invokeMethod(
            this, [this] { UpdateCaption(); }, Qt::QueuedConnection);
    if (m_copyrightLabel && watched == m_copyrightLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ChangeGridProperties(m_copyrightLabel);
        return true;
    }
    // The wheel scrolls and zooms by the window's own steps, in place of the
    // scroll area's scrolling.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.y() != 0)
            FormMouseWheel(wheel->modifiers(), delta.y());
        else if (delta.x() != 0) {
            const bool keysDown
                = wheel->buttons() != Qt::NoButton || (wheel->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
            // A wheel turned to the right scrolls right.
            HorizontalWheel(keysDown, -delta.x());
        }
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TCWWin::UpdateCaption()
{
    if (m_hidden || !TheGrid)
        return;
    QString caption = IsUntitledName(TheGrid->FileState().FName) ? QFileInfo(TheGrid->FileState().FName).fileName()
                                                                 : ShortenPathForDisplay(TheGrid->FileState().FName);
    if (TheGrid->HasChanged())
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

void TCWWin::RefreshTitle()
{
    const QString caption = windowTitle();
    if (caption.isEmpty())
        return;
    setWindowTitle(QString());
    setWindowTitle(caption);
}

bool TCWWin::DefShowNumbers() const
{
    return m_main ? m_main->S.DefShowNumbers : true;
}

void TCWWin::SetDirectionButton(const QString& caption)
{
    // Only the working puzzle speaks for the main window's button.
    if (m_main && !m_hidden && m_main->ActiveCWWin() == this)
        m_main->SetDirectionCaption(caption);
}

void TCWWin::SetLockPanel(const QString&, const QString&, int)
{
    // The grid's lock changed: a locked grid takes no undo.
    UndoListChanged();
}

void TCWWin::CursorStatusChanged()
{
    if (TheGrid && !m_hidden)
        TheGrid->UpdateStatus();
}

void TCWWin::SetPositionPanel(const QString& text)
{
    if (!m_main || m_hidden)
        return;
    // The panel sits at the left of the status bar's permanent part.
    QStatusBar* bar = m_main->statusBar();
    auto* panel = bar->findChild<QLabel*>(QStringLiteral("PositionPanel"));
    if (!panel) {
        panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("PositionPanel"));
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QStringLiteral("000 : 000")));
        bar->insertPermanentWidget(0, panel);
    }
    panel->setText(text);
}

void TCWWin::ChangedMarkToggled()
{
    if (m_hidden)
        return;
    UpdateCaption();
    if (m_main && !IsTemporaryForm)
        m_main->SetRecentsMenu();
}

void TCWWin::UndoListChanged()
{
    if (m_main && !m_hidden && m_main->ActiveCWWin() == this)
        m_main->UpdateUndoButton();
}

void TCWWin::HideClueMenu()
{
    // Sudoku and word-search puzzles have no clues.
    if (ClueMenu)
        ClueMenu->menuAction()->setVisible(false);
    PuzzleKindChanged();
}

void TCWWin::PuzzleKindChanged()
{
    // The crossword's block and word counts and its tool bar no longer
    // apply: the working window shows those of its new kind at once.
    if (!m_main || m_hidden || m_main->ActiveCWWin() != this || !TheGrid)
        return;
    m_main->statusBar()->clearMessage();
    TheGrid->UpdateStatus();
    m_main->SetToolBar(FillerState);
}

bool TCWWin::MakeHiddenMDI() const
{
    return m_hidden;
}

void TCWWin::StatusMsg(const QString& text)
{
    if (m_main && !m_hidden)
        m_main->statusBar()->showMessage(text);
}

void TCWWin::GridMarkedChanged()
{
    if (m_main && m_main->Recovery && !IsTemporaryForm && !m_hidden)
        m_main->Recovery->ChangeMade();
}

void TCWWin::ShowHintOnce(const QString& caption, const QString& text, const QString& hintKey, int helpTopic)
{
    ShowHintOnceRequest({caption, text, -1, hintKey, HINT_OK, helpTopic});
}

void TCWWin::ShowHintOnceRequest(const HintRequest& r)
{
    if (!HoldsNotices()) {
        ShowHintDlg(r.caption, r.text, r.msgBit, r.msgKey, r.buttons, r.helpContext);
        return;
    }
    const bool held = std::any_of(m_heldNotices.begin(), m_heldNotices.end(), [&](const HintRequest& h) {
        return h.caption == r.caption && h.text == r.text && h.msgBit == r.msgBit && h.msgKey == r.msgKey;
    });
    if (!held)
        m_heldNotices.push_back(r);
}

bool TCWWin::HoldsNotices() const
{
    // A window of the program on screen, or about to be when the start ends
    // (the files of the command line open before the main window shows),
    // that has not painted its grid yet; a hidden or temporary one never
    // paints, and tells at once.
    return !m_hidden && !IsTemporaryForm && m_main && (m_main->isVisible() || !m_main->Started()) && Control
        && Control->PaintCount() == 0;
}

void TCWWin::ShowHeldNotices()
{
    for (const HintRequest& r : std::exchange(m_heldNotices, {}))
        ShowHintDlg(r.caption, r.text, r.msgBit, r.msgKey, r.buttons, r.helpContext);
}

bool TCWWin::NoOrphaning() const
{
    return m_main && m_main->S.NoOrphaning;
}

void TCWWin::ShowHintOnceBit(const QString& caption, const QString& text, int32_t hintBit, int helpTopic)
{
    ShowHintOnceRequest({caption, text, hintBit, QString(), HINT_OK, helpTopic});
}

TGridWordSettings TCWWin::WordSettings() const
{
    TGridWordSettings w;
    if (!m_main)
        return w;
    const TMainSettings& s = m_main->S;
    w.AutofindAlternatives = s.AutofindAlternatives != 0;
    w.CheckIntersections = s.CheckIntersections != 0;
    w.Vowels = s.Vowels;
    w.GlobalListUsage = s.GlobalListUsage;
    w.GlobalAutoFindLists = s.GlobalAutoFindLists;
    w.GlobalDefaultList = s.GlobalDefaultList;
    return w;
}

void TCWWin::SetGlobalDefaultList(const QString& name)
{
    if (m_main)
        m_main->S.GlobalDefaultList = name;
}

QString TCWWin::OfferedListName() const
{
    if (!m_main)
        return {};
    const int saved = m_main->LoadedLists.IndexOf(ProSettings().SaveBaseSettings.BaseList);
    if (saved >= 0)
        return m_main->LoadedLists.Name(saved);
    return m_main->LanguageListName();
}

std::optional<QStringList> TCWWin::LoadBlackList() const
{
    if (!m_main || m_main->S.ThemeListDir.isEmpty())
        return std::nullopt;
    const QString file = QDir(m_main->S.ThemeListDir).filePath(QStringLiteral("blacklist.txt"));
    if (!QFileInfo::exists(file))
        return std::nullopt;
    QString text;
    try {
        text = LoadTextFile(file, std::nullopt, true);
    } catch (const SimpleMessageException&) {
        return std::nullopt; // unreadable: as if there were none
    }
    QStringList entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

bool TCWWin::RightDownToggle() const
{
    return m_main && m_main->S.RightDownToggle;
}

bool TCWWin::VocabFillRunning() const
{
    return Filler && Filler->Vocab;
}

TColor TCWWin::StyleCheckCol() const
{
    return m_main ? m_main->S.StyleCheckCol : TColor(0xFF00FF);
}

QString TCWWin::StatusText() const
{
    return m_main ? m_main->statusBar()->currentMessage() : QString();
}

TGridInsightOptions TCWWin::GridInsightOptions() const
{
    TGridInsightOptions o;
    if (!m_main)
        return o;
    const TGridInsightStored& g = m_main->S.GridInsightOptions;
    o.Enabled = g.Enabled;
    o.Forced = g.Forced;
    o.GridSettings = m_main->S.GridInsightAutoFill;
    o.WordList = m_main->S.GridInsightList;
    o.MinScore = m_main->S.GridInsightMinScore;
    o.DuplicateWords = g.DuplicateWords;
    o.DuplicateSubStrings = g.DuplicateSubStrings;
    o.Spelling = g.Spelling;
    o.NoFit = g.NoFit;
    o.NoIntersect = g.NoIntersect;
    o.NoIntersects = g.NoIntersects;
    o.FullFill = g.FullFill;
    o.Timeout = g.Timeout;
    o.SubStringLength = m_main->S.GridInsightSubStringLength;
    for (size_t i = 0; i < o.Colors.size(); ++i)
        o.Colors[i] = TColor(m_main->S.GridInsightColors[i]);
    return o;
}

TWordList* TCWWin::WordListNamed(const QString& name)
{
    if (!m_main)
        return nullptr;
    const int i = m_main->LoadedLists.IndexOf(name);
    return i < 0 ? nullptr : m_main->LoadedLists.GetList(i);
}

const TWordListNameList* TCWWin::OpenWordLists() const
{
    return m_main ? &m_main->LoadedLists : nullptr;
}

std::vector<TWordList*> TCWWin::PuzzleFillLists(const TGrid& grid)
{
    std::vector<TWordList*> out;
    const QStringList names = FillWordListNames();
    for (int i : grid.PuzzleFillListIndices()) {
        if (TWordList* l = WordListNamed(names.value(i)))
            out.push_back(l);
    }
    return out;
}

bool TCWWin::GridWindowVisible() const
{
    return !m_hidden && isVisible();
}

TDefDatClue TCWWin::DefDatClue() const
{
    const int v = m_main ? m_main->S.DefDatClue : 0;
    return v == 1 ? TDefDatClue::DcNewest : v == 2 ? TDefDatClue::DcRandom : TDefDatClue::DcOldest;
}

bool TCWWin::ShowRecentCluesFirst() const
{
    return m_main && m_main->S.ShowRecentCluesFirst;
}

bool TCWWin::UseDatabaseWordFormat() const
{
    return m_main && m_main->S.UseDatabaseWordFormat;
}

bool TCWWin::UppercaseFillIns() const
{
    return m_main && (m_main->S.UppercaseAnswers & UpperCaseBit(TUpperCaseAnswer::UpperFillin));
}

void TCWWin::DictionaryClueCommand()
{
    if (m_main && m_main->DictLib.Loaded())
        m_main->DictLib.ClueCommand();
}

TCluePrintoutRec TCWWin::CluePrintout() const
{
    if (!m_main)
        return {};
    return TCluePrintoutRec{m_main->S.ClueGutterRatio, m_main->S.ClueWidthRatio, m_main->S.ClueColumnSpace};
}

void TCWWin::SetCluePrintout(const TCluePrintoutRec& rec, bool saveAsDefault)
{
    if (!m_main)
        return;
    m_main->S.ClueGutterRatio = rec.GutterRatio;
    m_main->S.ClueWidthRatio = rec.ClueWidthRatio;
    m_main->S.ClueColumnSpace = rec.ColumnSpace;
    if (saveAsDefault) {
        m_main->SaveRegInt(QStringLiteral("Clue Gutter"), rec.GutterRatio);
        m_main->SaveRegInt(QStringLiteral("Clue Width"), rec.ClueWidthRatio);
        m_main->SaveRegInt(QStringLiteral("Column Space"), rec.ColumnSpace);
    }
}

bool TCWWin::event(QEvent* event)
{
    if (event->type() == TPostedMessage::EventType()) {
        const auto* m = static_cast<TPostedMessage*>(event);
        if (m->Msg == WM_SUDOKU_FILL && TheGrid)
            TheGrid->WMRandomSudoku(false);
        else
            HandleMessage(m->Msg, m->WParam, m->LParam);
        return true;
    }
    return QMdiSubWindow::event(event);
}

} // namespace qlx
