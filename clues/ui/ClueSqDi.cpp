/*
 * Runs the modal editor of a single clue square: an enlarged square with a text box, toggle
 * buttons for the straight arrows around it, small widgets for the diagonal ones, and a list of
 * database clues for the chosen answer. SetHostGrid has to come before SetBox, which loads the
 * square; the first showEvent then fits the font and fills the text box, and Result reads the edit
 * back. Three flags steer the text part: Shown marks that loading is over, m_inChange keeps the
 * editor's own text changes from being handled as typing, and NoWrap chooses between wrapping at
 * full size and shrinking the font. Text changes pass through Memo1Change, which converts dividers
 * or cuts surplus lines and then lets RefitText lay out the result.
 */
#include "clues/ui/ClueSqDi.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ClueGridFrame.h"

#include "base/Exceptions.h"
#include "base/ui/WindowProcs.h"
#include "base/Hints.h"
#include "base/ui/Controls.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/ArrowDraw.h"
#include "grid/GridProperties.h"
#include "grid/Squares.h"
#include "platform/Canvas.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// Shared by every TCornerArrow in the program, not kept per dialog; the TClueSqDi constructor sets
// both colours to suit a dark or light style.
QColor g_cornerEnabled = Qt::black;
QColor g_cornerDisabled = QColor(0xC0, 0xC0, 0xC0);

// Asked both by ArrowClicked for straight arrows and by the diagonal form's AddButtonClick, so the
// two kinds warn in the same words.
const QString kOtherArrowText = QStringLiteral("La palabra ya tiene una flecha de otra casilla de pista");

// The layout of the square and the arrows around it.
constexpr int kSquare = 180; // the enlarged square
constexpr int kButton = 28; // an arrow button
// SetBox derives the width of side labels from this: 160 less the button (28), the up-down box
// (48) and 8 of spacing leaves 76 pixels. Enlarging either control narrows those labels unless the
// margin grows too.
constexpr int kMargin = 160; // room for buttons and word labels on each side
constexpr int kSpin = 48; // an up-down box beside a middle side arrow

// The first character shows the side of the square on which the button stands, matching IsTop,
// IsRight, IsBottom and IsLeft. A value that is no straight arrow gives an empty string.
QString ArrowGlyph(TDirecClue a)
{
    using D = TDirecClue;
    switch (a) {
    case D::URight: return QStringLiteral("↑→");
    case D::UClue: return QStringLiteral("↑");
    case D::ULeft: return QStringLiteral("↑←");
    case D::RDown: return QStringLiteral("→↓");
    case D::RClue: return QStringLiteral("→");
    case D::RUp: return QStringLiteral("→↑");
    case D::DRight: return QStringLiteral("↓→");
    case D::DClue: return QStringLiteral("↓");
    case D::DLeft: return QStringLiteral("↓←");
    case D::LDown: return QStringLiteral("←↓");
    case D::LClue: return QStringLiteral("←");
    case D::LUp: return QStringLiteral("←↑");
    default: return {};
    }
}

// The result becomes the button's Qt object name and, with "Word" in front, that of its label, as
// in "UpLeft" and "WordUpLeft". Code or style sheets that find widgets by name depend on these
// spellings, which differ from the enumerators.
const char* ArrowName(TDirecClue a)
{
    using D = TDirecClue;
    switch (a) {
    case D::URight: return "UpRight";
    case D::UClue: return "UpClue";
    case D::ULeft: return "UpLeft";
    case D::RDown: return "RightDown";
    case D::RClue: return "RightClue";
    case D::RUp: return "RightUp";
    case D::DRight: return "DownRight";
    case D::DClue: return "DownClue";
    case D::DLeft: return "DownLeft";
    case D::LDown: return "LeftDown";
    case D::LClue: return "LeftClue";
    case D::LUp: return "LeftUp";
    default: return "";
    }
}

// Together with the three tests below this splits the twelve straight arrows into four sides of
// three. SetBox uses the side to place labels, and GroupOf to find which buttons release each
// other.
bool IsTop(TDirecClue a)
{
    return a == TDirecClue::URight || a == TDirecClue::UClue || a == TDirecClue::ULeft;
}
bool IsBottom(TDirecClue a)
{
    return a == TDirecClue::DRight || a == TDirecClue::DClue || a == TDirecClue::DLeft;
}
bool IsRight(TDirecClue a)
{
    return a == TDirecClue::RDown || a == TDirecClue::RClue || a == TDirecClue::RUp;
}
bool IsLeft(TDirecClue a)
{
    return a == TDirecClue::LDown || a == TDirecClue::LClue || a == TDirecClue::LUp;
}

// The buttons that exclude each other: a top or bottom row, or the two
// ends of a side (a side's middle arrow stands alone).
std::vector<TDirecClue> GroupOf(TDirecClue a)
{
    using D = TDirecClue;
    // The result includes the arrow itself, so ArrowClicked has to skip it while releasing the
    // others. RClue and LClue reach the last return and form a group of one, which lets a middle
    // arrow be pressed together with one end of its side.
    if (IsTop(a))
        return {D::URight, D::UClue, D::ULeft};
    if (IsBottom(a))
        return {D::DRight, D::DClue, D::DLeft};
    if (a == D::RDown || a == D::RUp)
        return {D::RDown, D::RUp};
    if (a == D::LDown || a == D::LUp)
        return {D::LDown, D::LUp};
    return {a};
}

// Depends on the numeric order of TDiagClue: values 0 to 3 must be the upper corners. The two
// tests below name their values and would survive a reordering of the enum; this one would not.
bool IsUpperCorner(TDiagClue d)
{
    return int(d) <= 3;
}
bool IsRightCorner(TDiagClue d)
{
    using G = TDiagClue;
    return d == G::DiagUpRight || d == G::DiagRightUp || d == G::DiagDownRight || d == G::DiagRightDown;
}
// Picks the diagonals whose two extents are swapped: MakeCornerArrow uses the longer measure b
// vertically for these and horizontally for the rest.
bool HeadVertical(TDiagClue d)
{
    using G = TDiagClue;
    return d == G::DiagRightUp || d == G::DiagLeftUp || d == G::DiagRightDown || d == G::DiagLeftdown;
}

} // namespace

// Stores the colours without repainting anything, so a widget already on screen takes them at its
// next paintEvent.
void SetCornerArrowColors(const QColor& enabled, const QColor& disabled)
{
    g_cornerEnabled = enabled;
    g_cornerDisabled = disabled;
}

// ---------------------------------------------------------------- TCornerArrow

TCornerArrow::TCornerArrow(QWidget* parent, TDiagClue arrow, const TGrid* grid, int squareSize)
    : QWidget(parent)
    , Grid(grid)
    , CellSize(squareSize)
    , ArrowType(arrow)
{
    // CellSize is kept apart from the widget's own size: the metrics are scaled to the former,
    // while DrawCornerArrow is given the widget's height. The diagonal form uses a cell of 60 for
    // a widget of 24 pixels.
    setObjectName(QStringLiteral("CornerArrow%1").arg(int(arrow)));
    setCursor(Qt::PointingHandCursor);
}

// Draws with the same metrics and DrawCornerArrow routine from the grid's arrow code, by giving
// that code callbacks that end in a QPainter. Without a grid there are no metrics to start from,
// and nothing is painted.
void TCornerArrow::paintEvent(QPaintEvent*)
{
    if (!Grid)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    TArrowMetrics M;
    InitArrowMetrics(M, *Grid, CellSize);
    M.Sign = 1;
    // QPainter's drawLine takes both ends, while the callbacks work with a current point. This
    // variable is that point: a move sets it, a line starts from it and leaves it at the line's
    // end. The callbacks capture it and the painter by reference, so M must not outlive this call.
    QPoint pen;
    M.MoveToProc = [&pen](int x, int y) {
        pen = QPoint(x, y);
    };
    M.LineToProc = [&](int x, int y) {
        p.drawLine(pen, QPoint(x, y));
        pen = QPoint(x, y);
    };
    M.PolygonProc = [&p](const std::array<TPoint, 3>& h) {
        const QPoint pts[3] = {QPoint(h[0].X, h[0].Y), QPoint(h[1].X, h[1].Y), QPoint(h[2].X, h[2].Y)};
        p.drawPolygon(pts, 3);
    };
    // Done before the pen is made, since the pen takes its width from M.LineWidth. A width below 1
    // is raised to 1 there.
    ClampCornerArrowMetrics(M);
    const QColor c = Enabled ? g_cornerEnabled : g_cornerDisabled;
    p.setPen(QPen(c, std::max(1, M.LineWidth)));
    p.setBrush(c);
    DrawCornerArrow(M, ArrowType, height());
}

// Behaves like a push button: pressing, sliding off and letting go outside does nothing. Enabled
// plays no part here, as it affects the colour only.
void TCornerArrow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---------------------------------------------------------------- TDiagArrowForm

TDiagArrowForm::TDiagArrowForm(TClueSqDi& editor)
    : QDialog(&editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("DiagArrowForm"));
    setWindowTitle(QStringLiteral("Flechas diagonales"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The row's other sizes follow from this height: margins of 3, an arrow of 30 * 8 / 10 = 24
    // pixels a side, and a cell of 60 for its metrics.
    const int itemH = 30;
    TGrid* grid = editor.HostGrid();
    // With no grid or no square the list stays empty, and the form opens without rows instead of
    // reading through a null pointer.
    if (grid && editor.Square())
        ArrowList = grid->GetDiagArrowList(editor.Square()->Pos());
    // ArrowList and m_items share their index: row i shows pair i, and the button's handler
    // captures i. Sorting or removing entries in one of them later would make the buttons act on
    // the wrong arrow.
    for (int i = 0; i < int(ArrowList.size()); ++i) {
        TItem it;
        it.Row = new QWidget(this);
        it.Row->setObjectName(QStringLiteral("DiagItem%1").arg(i));
        it.Row->setFixedHeight(itemH);
        auto* row = new QHBoxLayout(it.Row);
        row->setContentsMargins(itemH / 10, itemH / 10, 4, 0);
        it.CornerArrow = new TCornerArrow(it.Row, ArrowList[size_t(i)].D, grid, 2 * itemH);
        it.CornerArrow->setFixedSize(itemH * 8 / 10, itemH * 8 / 10);
        it.Label1 = new QLabel(it.Row);
        it.Label1->setObjectName(QStringLiteral("Label1"));
        it.AddButton = new QPushButton(it.Row);
        it.AddButton->setObjectName(QStringLiteral("AddButton"));
        it.AddButton->setProperty("Tag", i);
        row->addWidget(it.CornerArrow);
        row->addWidget(it.Label1, 1);
        row->addWidget(it.AddButton);
        connect(it.AddButton, &QPushButton::clicked, this, [this, i] { AddButtonClick(i); });
        layout->addWidget(it.Row);
        m_items.push_back(it);
    }
    // Runs after the loop because it fills in the texts, colours and button states of rows that
    // must already exist.
    UpdateUsedArrows();
    // Rows have a fixed height and no spacing, and the extra 4 covers the layout's margins of 2
    // above and below: three rows give 94 pixels.
    resize(260, int(m_items.size()) * itemH + 4);
    // Beside the editor where the screen has room, else over it.
    const QRect ed = FrameGeometry(&editor);
    const QScreen* screen = editor.screen();
    // Without a known screen the limit is 1048576, large enough that the form goes to the right of
    // the editor.
    const int screenW = screen ? screen->availableGeometry().right() : 1 << 20;
    if (ed.left() + ed.width() + width() < screenW)
        move(ed.right() + 1, ed.top());
    else if (ed.left() - width() > 0)
        move(ed.left() - width(), ed.top());
    else
        move(ed.center() - QPoint(width() / 2, height() / 2));
}

// Brings the rows into line with the editor's present state: the diagonal arrows it shows and
// whether a top or bottom button is pressed. Runs on opening and again after each addition or
// removal, because one arrow can block others.
void TDiagArrowForm::UpdateUsedArrows()
{
    // The qualifier is needed: inside the class the bare name finds this method and hides the free
    // function of the same name.
    qlx::UpdateUsedArrows(ArrowList, m_editor.CornerShown, m_editor.TopDown(), m_editor.BottomDown());
    for (size_t i = 0; i < m_items.size() && i < ArrowList.size(); ++i) {
        const TArrowPair& a = ArrowList[i];
        TItem& it = m_items[i];
        it.Label1->setText(a.Word);
        // An answer that already has an arrow from another square is shown in italics and struck
        // out, the same marking SetBox gives to the straight arrows' labels.
        QFont f = it.Label1->font();
        f.setItalic(a.OtherArrow);
        f.setStrikeOut(a.OtherArrow);
        it.Label1->setFont(f);
        it.AddButton->setText(a.Used ? QStringLiteral("Eliminar") : QStringLiteral("Agregar"));
        // A shown arrow can always be taken away.
        const bool blocked = a.SideUsed && !a.Used;
        it.Row->setEnabled(!blocked);
        it.CornerArrow->Enabled = !blocked;
        it.AddButton->setVisible(!blocked);
        it.CornerArrow->update();
    }
}

// Toggles the arrow of one row. The blocked test repeats the one that hides the button in
// UpdateUsedArrows, so a direct call cannot add a blocked arrow either.
void TDiagArrowForm::AddButtonClick(int index)
{
    if (index < 0 || size_t(index) >= ArrowList.size())
        return;
    TArrowPair& a = ArrowList[size_t(index)];
    if (a.SideUsed && !a.Used)
        return;
    if (a.OtherArrow && MsgBox(kOtherArrowText, QStringLiteral("Pista"), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
        return;
    // Taken before anything changes, because a.Used is overwritten below while the direction of
    // the change is still needed. The editor is altered first, as UpdateUsedArrows reads its
    // CornerShown set.
    const bool adding = !a.Used;
    if (adding)
        m_editor.MakeCornerArrow(a.D);
    else
        m_editor.RemoveCornerArrow(a.D);
    a.Used = adding;
    UpdateUsedArrows();
    if (adding) {
        // A new corner arrow's answer is looked up like a straight arrow's.
        if (m_editor.isVisible() && !a.SolutionWord.contains(QLatin1Char('?')))
            m_editor.LookupClue(a.SolutionWord);
        // Adding an arrow closes the form; after a removal it stays open with its rows refreshed,
        // so that another arrow can be chosen at once.
        accept();
    }
}

// ---------------------------------------------------------------- TClueSqDi

TClueSqDi::TClueSqDi(QWidget* parent, IClueSqHost* host)
    : QDialog(parent)
    , m_host(host ? host : &m_noHost)
{
    // A null host is replaced by the dialog's own m_noHost in the initialiser list, so the rest of
    // the class calls m_host without testing it.
    setObjectName(QStringLiteral("ClueSqDi"));
    setWindowTitle(QStringLiteral("Editor de cuadrado de pista"));
    HighlightColor = palette().color(QPalette::Highlight);
    ButTextColor = palette().color(QPalette::ButtonText);
    if (IsDarkStyle())
        SetCornerArrowColors(Qt::white, Qt::gray);
    else
        SetCornerArrowColors(Qt::black, QColor(0xC0, 0xC0, 0xC0));

    auto* main = new QVBoxLayout(this);
    Area = new QWidget(this);
    Area->setObjectName(QStringLiteral("Area"));
    // Comes to 180 + 2 * 160 = 500 pixels a side. The size is fixed because buttons, labels and
    // corner arrows are placed by coordinates and not by a layout.
    Area->setFixedSize(kSquare + 2 * kMargin, kSquare + 2 * kMargin);
    main->addWidget(Area, 0, Qt::AlignHCenter);

    TheSquare = new QFrame(Area);
    TheSquare->setObjectName(QStringLiteral("TheSquare"));
    TheSquare->setFrameShape(QFrame::Box);
    TheSquare->setGeometry(kMargin, kMargin, kSquare, kSquare);
    TheSquare->setAutoFillBackground(true);
    QPalette sp = TheSquare->palette();
    sp.setColor(QPalette::Window, Qt::white);
    TheSquare->setPalette(sp);

    Memo1 = new TQXRichEdit(TheSquare);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The documents used for measuring in RefitText have no margin either; a margin here would
    // make the box narrower than what was measured.
    Memo1->document()->setDocumentMargin(0);
    Memo1->setAcceptRichText(false);
    Memo1->installEventFilter(this);
    QPalette mp = Memo1->palette();
    // Lets the colour of TheSquare show through, so SetBox has to set the background in one place
    // only.
    mp.setColor(QPalette::Base, Qt::transparent);
    mp.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(mp);

    DragShape = new QFrame(Area);
    DragShape->setObjectName(QStringLiteral("DragShape"));
    DragShape->setFrameShape(QFrame::Box);
    DragShape->hide();

    LeftUpDown = new QSpinBox(Area);
    LeftUpDown->setObjectName(QStringLiteral("LeftUpDown"));
    RightUpDown = new QSpinBox(Area);
    RightUpDown->setObjectName(QStringLiteral("RightUpDown"));
    for (QSpinBox* s : {LeftUpDown, RightUpDown}) {
        s->setRange(10, 90);
        s->setSingleStep(5);
        s->setValue(50);
        s->setFixedWidth(kSpin);
        // Connected after the range and value are set, since both can emit valueChanged.
        // PlaceMiddleButton needs the arrow buttons, and these are not built until further down.
        connect(s, &QSpinBox::valueChanged, this, [this, s](int v) { PlaceMiddleButton(s == RightUpDown, v); });
    }

    // Must follow the up-down boxes: it ends in PlaceArrowButtons, which reads their values and
    // moves them beside the middle arrows.
    BuildArrowButtons();

    // The row of the text and closing controls.
    auto* row = new QHBoxLayout;
    AddCornerBut = new QPushButton(QStringLiteral("+"), this);
    AddCornerBut->setObjectName(QStringLiteral("AddCornerBut"));
    AddCornerBut->setToolTip(QStringLiteral("Agregar flecha diagonal"));
    AddCornerBut->setFixedWidth(32);
    connect(AddCornerBut, &QPushButton::clicked, this, [this] { AddCornerButClick(); });
    row->addWidget(AddCornerBut);

    SqLines = new QComboBox(this);
    SqLines->setObjectName(QStringLiteral("SqLines"));
    SqLines->addItems(ClueSqLineEntries());
    SqLines->setCurrentText(QStringLiteral("5"));
    SqLines->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SqLines, &QComboBox::customContextMenuRequested, this, &TClueSqDi::ShowSqLinesMenu);
    connect(SqLines, &QComboBox::currentIndexChanged, this, [this] { SqLinesChange(); });
    row->addWidget(SqLines);

    wordwrap = new QLabel(QStringLiteral("envolver"), this);
    wordwrap->setObjectName(QStringLiteral("wordwrap"));
    wordwrap->setToolTip(QStringLiteral("Alternar ajuste de palabras"));
    wordwrap->setContextMenuPolicy(Qt::CustomContextMenu);
    wordwrap->installEventFilter(this);
    connect(wordwrap, &QLabel::customContextMenuRequested, this, &TClueSqDi::ShowWrapMenu);
    row->addWidget(wordwrap);
    Scale = new QLabel(this);
    Scale->setObjectName(QStringLiteral("Scale"));
    Scale->setToolTip(QStringLiteral("Tamaño de fuente relativo al tamaño de línea seleccionado"));
    Scale->installEventFilter(this);
    Scale->setMinimumWidth(40);
    row->addWidget(Scale);
    row->addStretch(1);

    PrevBut = new TDPISpeedButton(this);
    PrevBut->setObjectName(QStringLiteral("PrevBut"));
    PrevBut->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    PrevBut->setToolTip(QStringLiteral("Pista anterior (Ctrl+P)"));
    PrevBut->setProperty("Tag", -1);
    NextBut = new TDPISpeedButton(this);
    NextBut->setObjectName(QStringLiteral("NextBut"));
    NextBut->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    NextBut->setToolTip(QStringLiteral("Siguiente pista (Ctrl+N)"));
    NextBut->setProperty("Tag", 1);
    // Going back, going on and OK all accept the edit. They differ in the number left in
    // NextDirec, -1, 1 or 0, which Result passes to the caller.
    connect(PrevBut, &QToolButton::clicked, this, [this] { DoOK(-1); });
    connect(NextBut, &QToolButton::clicked, this, [this] { DoOK(1); });
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { DoOK(0); });
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(PrevBut);
    row->addWidget(NextBut);
    row->addWidget(OKBtn);
    row->addWidget(Button2);

    // The clue database's clues of the answer of the arrow pressed.
    auto* datRow = new QHBoxLayout;
    DatName = new QComboBox(this);
    DatName->setObjectName(QStringLiteral("DatName"));
    DatName->setToolTip(QStringLiteral("Base de datos de pistas"));
    // activated reports a choice by the user, not a change made in code, so filling the list in
    // SetBox does not switch the grid's database.
    connect(DatName, &QComboBox::activated, this, [this] { DatNameClick(); });
    UseButton = new QPushButton(QStringLiteral("&Usar Pista"), this);
    UseButton->setObjectName(QStringLiteral("UseButton"));
    UseButton->setAutoDefault(false);
    UseButton->setEnabled(false);
    connect(UseButton, &QPushButton::clicked, this, [this] { UseButtonClick(); });
    datRow->addWidget(DatName, 1);
    datRow->addWidget(UseButton);
    ClueFrame = new TClueGridFrame(this);
    ClueFrame->setObjectName(QStringLiteral("ClueFrame"));
    ClueFrame->setMinimumHeight(100);
    ClueFrame->hide();
    ClueFrame->MaxLengthMen->setVisible(true);
    ClueFrame->MaxClueLength = m_host->ClueSqMaxDataClue();
    // Repeats the last lookup so that the list is read from the database again. LookupClue also
    // sets UseButton anew from the number of clues found.
    ClueFrame->OnUpdateEdited = [this] {
        const QString last = LastLookup;
        LookupClue(last);
    };
    connect(ClueFrame, &TClueGridFrame::ClueChosen, this, [this] { UseButtonClick(); });
    // A font with an empty family counts as no setting, and the frame then keeps its own.
    if (const QFont f = m_host->DatabaseFont(); !f.family().isEmpty())
        ClueFrame->SetFont(f);
    main->addWidget(ClueFrame, 1);
    main->addLayout(datRow);
    main->addLayout(row);
    auto* grid = new QAction(this);
    grid->setObjectName(QStringLiteral("FocusClueFrame"));
    grid->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    connect(grid, &QAction::triggered, this, [this] {
        if (ClueFrame->isVisible() && ClueFrame->Count > 0)
            ClueFrame->DBGrid->setFocus();
    });
    addAction(grid);

    // The pop-up menu with the keys of going on.
    auto addKeyAction = [this](const char* name, const QString& text, const QKeySequence& key, int tag) {
        // Each action serves twice: as a shortcut that works anywhere in the window, even while
        // the text box has the focus, and as an entry of the pop-up menu on Area, which is built
        // from actions().
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, tag] { DoOK(tag); });
        addAction(a);
    };
    addKeyAction("Anterior1", QStringLiteral("Anterior"), QKeySequence(Qt::CTRL | Qt::Key_P), -1);
    addKeyAction("Siguiente1", QStringLiteral("Siguiente"), QKeySequence(Qt::CTRL | Qt::Key_N), 1);
    addKeyAction("Close1", QStringLiteral("Cerrar"), QKeySequence(Qt::ALT | Qt::Key_Return), 0);
    Area->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Area, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu m(this);
        m.addActions(actions());
        m.exec(Area->mapToGlobal(pos));
    });

    SqLinesMenu = new QMenu(this);
    SqLinesMenu->setObjectName(QStringLiteral("SqLinesMenu"));
    QAction* setDefault = SqLinesMenu->addAction(QStringLiteral("Establecer como predeterminado para el rompecabezas"));
    setDefault->setObjectName(QStringLiteral("SetDefaultLines1"));
    connect(setDefault, &QAction::triggered, this, [this] {
        if (!AHostGrid)
            return;
        const TClueSqLines l = ClueSqLinesOfEntry(SqLines->currentText());
        AHostGrid->Look().DefHalfLines = l.half;
        AHostGrid->Look().DefClueSqLines = l.lines;
        // The grid changed now, whether or not the editor ends with OK.
        AHostGrid->SetHasChanged(true);
    });
    QAction* changeAll
        = SqLinesMenu->addAction(QStringLiteral("Cambiar todos los cuadrados para que coincidan con este"));
    changeAll->setObjectName(QStringLiteral("ChangeAllLines1"));
    connect(changeAll, &QAction::triggered, this, [this] {
        if (!AHostGrid)
            return;
        if (ShowHintDlg(QStringLiteral("Líneas de fuente del cuadro de pista"),
                        QStringLiteral("Esto cambiará la configuración de todos los cuadros de pistas en los "
                                       "crucigramas. Algunas pistas existentes pueden ya no caber en el cuadro y "
                                       "necesitarán edición. No se puede deshacer."),
                        -1, QStringLiteral("ClueLinesChange"), HINT_CANCEL)
            == IDCANCEL)
            return;
        // This acts on the grid at once, like the default above, so closing the editor with Cancel
        // does not take it back.
        const TClueSqLines l = ClueSqLinesOfEntry(SqLines->currentText());
        AHostGrid->Look().DefHalfLines = l.half;
        AHostGrid->Look().DefClueSqLines = l.lines;
        AHostGrid->ForceChangeClueSqLines();
        AHostGrid->SetHasChanged(true);
    });

    WrapMenu = new QMenu(this);
    WrapMenu->setObjectName(QStringLiteral("WrapMenu"));
    QAction* off = WrapMenu->addAction(QStringLiteral("Predeterminado: apagado"));
    off->setObjectName(QStringLiteral("WrapOff1"));
    off->setCheckable(true);
    // Changes the host's setting, which LoadClueText reads when a clue is loaded. The text now in
    // the box keeps its wrapping; clicking the label switches that.
    connect(off, &QAction::triggered, this, [this] { m_host->SetClueSqWrapOff(!m_host->ClueSqWrapOff()); });
    WrapMenu->addSeparator();
    QAction* words = WrapMenu->addAction(QStringLiteral("Envolver palabras"));
    words->setObjectName(QStringLiteral("WrapWords1"));
    words->setCheckable(true);
    // RefitText reads this setting, so the choice shows its effect at the next change of the text
    // and not at the click.
    connect(words, &QAction::triggered, this, [this] { m_host->SetClueSqWrapAll(false); });
    QAction* letters = WrapMenu->addAction(QStringLiteral("Envolver letras"));
    letters->setObjectName(QStringLiteral("WrapLetters1"));
    letters->setCheckable(true);
    connect(letters, &QAction::triggered, this, [this] { m_host->SetClueSqWrapAll(true); });
    // The marks are set from the host each time the menu opens. Being checkable, the actions flip
    // their own marks when clicked, and choosing "Envolver palabras" twice would otherwise leave
    // neither of the pair marked.
    connect(WrapMenu, &QMenu::aboutToShow, this, [this, off, words, letters] {
        off->setChecked(m_host->ClueSqWrapOff());
        words->setChecked(!m_host->ClueSqWrapAll());
        letters->setChecked(m_host->ClueSqWrapAll());
    });

    connect(Memo1, &QTextEdit::textChanged, this, [this] { Memo1Change(); });
    connect(Memo1, &QTextEdit::cursorPositionChanged, this, [this] { Memo1SelectionChange(); });
    GetSize(this, QStringLiteral("ClueSq"));
}

TClueSqDi::~TClueSqDi()
{
    // An exception leaving a destructor would end the program, so a failure to store the window's
    // size is dropped here.
    try {
        SaveSize(this, QStringLiteral("ClueSq"));
    } catch (const std::exception&) {
        // The editor reopens where it was last saved.
    }
}

// Call this before SetBox, which returns early without a grid. A null grid leaves the present
// DisplayFont in place.
void TClueSqDi::SetHostGrid(TGrid* grid)
{
    AHostGrid = grid;
    if (grid)
        DisplayFont = grid->Look().Font.Font();
}

// ---------------------------------------------------------------- arrows

void TClueSqDi::BuildArrowButtons()
{
    using D = TDirecClue;
    // Walks the enum by number, so the twelve straight arrows must stay contiguous from ULeft to
    // LDown. An arrow missed here would have no button, and PlaceArrowButtons and TopDown use the
    // buttons without testing for null.
    for (int ai = int(D::ULeft); ai <= int(D::LDown); ++ai) {
        const auto a = D(ai);
        TArrowButton b;
        b.Arrow = a;
        b.Button = new TDPISpeedButton(Area);
        b.Button->setObjectName(QString::fromLatin1(ArrowName(a)));
        b.Button->setCheckable(true);
        b.Button->setText(ArrowGlyph(a));
        b.Button->setFixedSize(kButton, kButton);
        b.Button->hide();
        // clicked comes from the user and is not emitted by setChecked. Code that presses a
        // button, as SetBox does, therefore calls ArrowClicked itself, and releasing a group's
        // other buttons causes no recursion.
        connect(b.Button, &QToolButton::clicked, this, [this, a] { ArrowClicked(a); });
        b.Label = new QLabel(Area);
        b.Label->setObjectName(QStringLiteral("Word") + QString::fromLatin1(ArrowName(a)));
        b.Label->hide();
        m_buttons[a] = b;
    }
    // The two middle arrows can be dragged up and down their side, which eventFilter handles; the
    // others have a fixed place and need no filter.
    m_buttons[D::LClue].Button->installEventFilter(this);
    m_buttons[D::RClue].Button->installEventFilter(this);
    PlaceArrowButtons();
}

// Works in Area's coordinates, where the square spans 160 to 340. The top row lies at y 130 with x
// at 160, 236 and 312, and the right-hand buttons lie at x 342. The middle side arrows are left to
// PlaceMiddleButton, as their height varies.
void TClueSqDi::PlaceArrowButtons()
{
    using D = TDirecClue;
    const int L = kMargin, T = kMargin, R = kMargin + kSquare, B = kMargin + kSquare;
    const int mid = (kSquare - kButton) / 2;
    auto put = [&](D a, int x, int y) {
        m_buttons[a].Button->move(x, y);
    };
    put(D::ULeft, L, T - kButton - 2);
    put(D::UClue, L + mid, T - kButton - 2);
    put(D::URight, R - kButton, T - kButton - 2);
    put(D::DLeft, L, B + 2);
    put(D::DClue, L + mid, B + 2);
    put(D::DRight, R - kButton, B + 2);
    put(D::RDown, R + 2, T);
    put(D::RUp, R + 2, B - kButton);
    put(D::LDown, L - kButton - 2, T);
    put(D::LUp, L - kButton - 2, B - kButton);
    PlaceMiddleButton(false, LeftUpDown->value());
    PlaceMiddleButton(true, RightUpDown->value());
}

// The position is a percentage counted from the bottom of the side, hence 100 - position. At 50
// the centre is 160 + 180 * 50 / 100 = 250; at 90 it is 178, near the top. The up-down box and the
// word label are moved along with the button.
void TClueSqDi::PlaceMiddleButton(bool right, int position)
{
    TArrowButton& b = m_buttons[right ? TDirecClue::RClue : TDirecClue::LClue];
    const int centre = TheSquare->y() + TheSquare->height() * (100 - position) / 100;
    const int x = right ? TheSquare->geometry().right() + 3 : TheSquare->x() - kButton - 2;
    b.Button->move(x, centre - kButton / 2);
    QSpinBox* s = right ? RightUpDown : LeftUpDown;
    s->move(right ? x + kButton + 2 : x - kSpin - 2, b.Button->y());
    // The word label follows its button.
    if (b.Label) {
        const int lx = right ? s->x() + kSpin + 2 : s->x() - 2 - b.Label->width();
        b.Label->move(lx, b.Button->y() + (kButton - b.Label->height()) / 2);
    }
}

// Uses find and not the index operator, which would add an empty entry for an unknown arrow and
// cannot be called in a const method. Such an arrow gives null.
TDPISpeedButton* TClueSqDi::ArrowButton(TDirecClue a) const
{
    const auto it = m_buttons.find(a);
    return it == m_buttons.end() ? nullptr : it->second.Button;
}

// Tells the diagonal form whether a straight arrow occupies the top, since that can block diagonal
// arrows. Hidden buttons count as well if they are pressed.
bool TClueSqDi::TopDown() const
{
    for (TDirecClue a : GroupOf(TDirecClue::UClue))
        if (m_buttons.at(a).Button->isChecked())
            return true;
    return false;
}

bool TClueSqDi::BottomDown() const
{
    for (TDirecClue a : GroupOf(TDirecClue::DClue))
        if (m_buttons.at(a).Button->isChecked())
            return true;
    return false;
}

// Fills the controls from a square while Shown is still false, so no questions are asked and no
// lookup runs for each arrow. The text itself waits for the first showEvent.
void TClueSqDi::SetBox(const TClueSquare& square)
{
    using D = TDirecClue;
    // The square is kept by address and read again later, by StoredLines and AddCornerButClick
    // among others, so it must outlive the use of this dialog.
    TheSq = &square;
    TGrid* g = AHostGrid;
    if (!g)
        return;
    g->GetWordSlotsForClueSquares();
    DisplayFont = g->Look().Font.Font();
    const QPoint pos = square.Pos();
    const DirSet shown = ShownArrowButtons(*g, pos);

    const int sideRoom = kMargin - kButton - kSpin - 8;
    for (auto& [a, b] : m_buttons) {
        b.Button->setVisible(shown.Has(a));
        if (!shown.Has(a))
            continue;
        const TSlotTarget t = ArrowNeighbour(pos, a);
        b.Word = ArrowWord(*g, square, t);
        QLabel* l = b.Label;
        QFont f = l->font();
        f.setItalic(b.Word.OtherArrow);
        f.setStrikeOut(b.Word.OtherArrow);
        // Set before the width is measured, because italics change it and SplitLabelText decides
        // by that width. The room is 90 pixels above and below the square and 76 at the sides.
        l->setFont(f);
        l->setToolTip(b.Word.Solution);
        const int available = IsTop(a) || IsBottom(a) ? kSquare / 2 : sideRoom;
        const int w = l->fontMetrics().horizontalAdvance(b.Word.Word);
        l->setText(SplitLabelText(b.Word.Word, w, available));
        l->adjustSize();
        // An answer with an unknown letter is hidden here and shown by ArrowClicked for as long as
        // its arrow is pressed.
        l->setVisible(!b.Word.Word.contains(QLatin1Char('?')));
        // Top labels above their buttons, bottom ones below; the middle one a
        // line further out so that it never covers an end's label.
        const QRect br = b.Button->geometry();
        const int extra = (a == D::UClue || a == D::DClue) ? l->height() + 2 : 0;
        if (IsTop(a))
            l->move(std::clamp(br.center().x() - l->width() / 2, 0, Area->width() - l->width()),
                    br.top() - l->height() - 2 - extra);
        else if (IsBottom(a))
            l->move(std::clamp(br.center().x() - l->width() / 2, 0, Area->width() - l->width()),
                    br.bottom() + 3 + extra);
        else if (IsRight(a))
            l->move(br.right() + kSpin + 6, br.center().y() - l->height() / 2);
        else
            l->move(br.left() - kSpin - 6 - l->width(), br.center().y() - l->height() / 2);
    }
    // A side's height is offered beside its middle arrow only.
    LeftUpDown->setVisible(shown.Has(D::LClue));
    RightUpDown->setVisible(shown.Has(D::RClue));
    // The stored arrows are pressed, hidden buttons too: an arrow whose
    // answer is gone is kept and written back.
    const DirSet direcs = square.Direcs();
    // ArrowClicked is called for its effects on groups and colours. Should two arrows of one group
    // be stored, the later in this list stays pressed. The first one with an answer sets
    // LastLookup, which is looked up at the end.
    for (D a : {D::URight, D::ULeft, D::UClue, D::RUp, D::RDown, D::RClue, D::DClue, D::DRight, D::DLeft, D::LClue,
                D::LUp, D::LDown})
        if (direcs.Has(a)) {
            m_buttons[a].Button->setChecked(true);
            ArrowClicked(a);
        }
    D only = D::NoDirec;
    int visible = 0;
    for (auto& [a, b] : m_buttons)
        if (shown.Has(a)) {
            ++visible;
            only = a;
        }
    // When the square offers a single arrow it is pressed for the user, unless the square already
    // stores it.
    if (visible == 1 && !m_buttons[only].Button->isChecked()) {
        m_buttons[only].Button->setChecked(true);
        ArrowClicked(only);
    }

    // A square that still holds the new-clue text takes the grid's default number of lines; one
    // with a clue of its own keeps its stored number. Both are clamped before use.
    DisplayText = DisplayTextOf(square.ClueLines());
    const TClueSqLines l = DisplayText != kNewClueText
        ? ClampedClueSqLines(square.MaxLines(), square.HalfLines())
        : ClampedClueSqLines(g->Look().DefClueSqLines, g->Look().DefHalfLines);
    MaxLines = l.lines;
    HalfLines = l.half;
    {
        const QSignalBlocker block(SqLines);
        SqLines->setCurrentIndex(ClueSqLinesIndex(MaxLines, HalfLines));
    }

    // Colours of the square as the grid draws it.
    QPalette sp = TheSquare->palette();
    QPalette mp = Memo1->palette();
    // The square's own colour wins if it is drawn specially; clDefault falls back to the grid's
    // default for clue squares. If the outcome is clNone or still clDefault, the palette is left
    // alone and the white from the constructor remains.
    TColor back = clDefault;
    if (square.CustomDraw()) {
        if (square.ForeColor() != clDefault && square.ForeColor() != clNone)
            mp.setColor(QPalette::Text, ToQColor(square.ForeColor()));
        back = square.BackColor();
    }
    if (back == clDefault || !square.CustomDraw())
        back = g->Look().FDefClueBackCol;
    if (back != clNone && back != clDefault)
        sp.setColor(QPalette::Window, ToQColor(back));
    TheSquare->setPalette(sp);
    Memo1->setPalette(mp);

    // The fractions are remembered as read because Result hands them to RaiseFraction together
    // with the up-down values.
    m_readLeft = square.LeftRaiseFraction();
    m_readRight = square.RightRaiseFraction();
    LeftUpDown->setValue(RaisePosition(m_readLeft));
    RightUpDown->setValue(RaisePosition(m_readRight));
    // Needed even after setValue, which sends no signal when the value is already the same, for
    // instance 50. The labels were also resized above and have to be placed by their new size.
    PlaceMiddleButton(false, LeftUpDown->value());
    PlaceMiddleButton(true, RightUpDown->value());

    if (direcs.Has(D::DiagArrows))
        for (int d = 0; d <= int(TDiagClue::DiagReserved); ++d)
            if (square.DiagDirecs().Has(TDiagClue(d)))
                MakeCornerArrow(TDiagClue(d));
    AddCornerBut->setVisible(!g->GetDiagArrowList(pos).empty());

    // The databases to choose from, the grid's own selected.
    const QSignalBlocker block(DatName);
    // Each entry shows a display name and carries the database's name as its data; DatNameClick
    // uses the data, so the shown text can be shortened freely.
    DatName->clear();
    for (const QString& name : m_host->DatabaseNames())
        DatName->addItem(m_host->DatabaseDisplayName(name), name);
    if (const IGridClueDatabase* db = g->ClueSettings().Database) {
        // Shown as the clue editor shows it: its name when it lies in the
        // databases' folder, its full name from another folder.
        const QString shown = m_host->DatabaseDisplayName(db->GetFName());
        int at = DatName->findText(shown);
        if (at < 0) {
            DatName->addItem(shown, db->GetFName());
            at = DatName->count() - 1;
        }
        DatName->setCurrentIndex(at);
    } else {
        DatName->setCurrentIndex(-1);
    }
    // Lets a double click on a word look up its answer. Installing the same filter again merely
    // moves it, so a second SetBox does not make events arrive twice.
    for (auto& [a, b] : m_buttons)
        b.Label->installEventFilter(this);
    if (!LastLookup.isEmpty())
        LookupClue(LastLookup);
}

// Lists the database's clues for an answer. One with an unknown letter is refused before
// LastLookup is touched, so the list and the remembered answer stay as they were. An empty answer
// is remembered but hides the list.
void TClueSqDi::LookupClue(const QString& s)
{
    if (s.contains(QLatin1Char('?')))
        return;
    LastLookup = s;
    // The grid holds its database through an interface, while the list needs a TClueDatabase. The
    // cast gives null for no database as well as for one of another kind, and both hide the list.
    auto* db = AHostGrid ? dynamic_cast<TClueDatabase*>(AHostGrid->ClueSettings().Database) : nullptr;
    if (!db || s.trimmed().isEmpty()) {
        ClueFrame->hide();
        UseButton->setEnabled(false);
        return;
    }
    ClueFrame->show();
    ClueFrame->LookupWord(s, db, 0, true);
    UseButton->setEnabled(ClueFrame->Count > 0);
}

// Reached from the button and from choosing a row in the list, which is why the button's state is
// tested here too. The text replaces the selection; in a new square that is the whole placeholder,
// selected by LoadClueText. Memo1Change then cuts lines that do not fit.
void TClueSqDi::UseButtonClick()
{
    const TClueData* clue = ClueFrame->CurrentClueData();
    if (!clue || !UseButton->isEnabled())
        return;
    QString text = clue->AsPlainText();
    if (UpperClueSq())
        text = QLocale().toUpper(text);
    QTextCursor c = Memo1->textCursor();
    c.insertText(text);
    Memo1->setTextCursor(c);
    Memo1->setFocus();
}

// Switches the grid to the chosen database at once and repeats the last lookup in it. If opening
// fails, the message is shown and the lookup is skipped, so the list keeps its rows.
void TClueSqDi::DatNameClick()
{
    if (!AHostGrid || DatName->currentIndex() < 0)
        return;
    try {
        // The list holds bare names; the grid takes the database's file.
        QString name = DatName->currentData().toString();
        // A name that already ends in the extension, in upper or lower case, is used as it is;
        // that is the case for a full file name added by SetBox.
        if (!name.endsWith(QStringLiteral(".cluedatabase"), Qt::CaseInsensitive))
            name += QStringLiteral(".cluedatabase");
        AHostGrid->SetDatabase(name, false);
    } catch (const SimpleMessageException& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
        return;
    }
    LookupClue(LastLookup);
}

// Runs after the button has changed its state, so isChecked gives the new one. It releases the
// rest of the group, recolours the labels and looks the answer up. During SetBox the lookup is put
// off and only the first answer is remembered.
void TClueSqDi::ArrowClicked(TDirecClue a)
{
    TArrowButton& b = m_buttons[a];
    const bool down = b.Button->isChecked();
    // Asked before the group is touched: if the user cancels, the arrow pressed earlier in the
    // same group is still down. Loading stored arrows asks nothing, because Shown is false then.
    if (down && Shown && b.Word.OtherArrow
        && MsgBox(kOtherArrowText, QStringLiteral("Pista"), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
        b.Button->setChecked(false);
        return;
    }
    // A released arrow's label loses its highlight, and one whose answer has an unknown letter is
    // hidden again. Releasing an arrow does not press another.
    if (down)
        for (TDirecClue o : GroupOf(a))
            if (o != a && m_buttons[o].Button->isChecked()) {
                m_buttons[o].Button->setChecked(false);
                m_buttons[o].Label->setStyleSheet(QString());
                m_buttons[o].Label->setVisible(!m_buttons[o].Word.Word.isEmpty()
                                               && !m_buttons[o].Word.Word.contains(QLatin1Char('?'))
                                               && !m_buttons[o].Button->isHidden());
            }
    auto colour = [](QLabel* l, const QColor& c) {
        l->setStyleSheet(QStringLiteral("color: %1").arg(c.name()));
    };
    if (IsTop(a) || IsBottom(a))
        for (TDirecClue o : GroupOf(a))
            colour(m_buttons[o].Label, ButTextColor);
    colour(b.Label, down ? HighlightColor : ButTextColor);
    if (down) {
        if (Shown)
            LookupClue(b.Word.Solution);
        else if (LastLookup.isEmpty())
            LastLookup = b.Word.Solution;
    }
    // The counterpart of the rule in SetBox: an incomplete answer is displayed just while its
    // arrow is down.
    if (b.Word.Word.contains(QLatin1Char('?')))
        b.Label->setVisible(down);
    if (IsLeft(a) || IsRight(a))
        DragBut = nullptr;
}

// Adds the widget and word label of a diagonal arrow and records it in CornerArrows and
// CornerShown, which must change together. A second call for the same arrow does nothing, as does
// the reserved value that SetBox's loop also reaches.
void TClueSqDi::MakeCornerArrow(TDiagClue d)
{
    if (d == TDiagClue::DiagReserved || CornerShown.Has(d) || !AHostGrid)
        return;
    const int cell = TheSquare->height() * 2 / 3;
    auto* c = new TCornerArrow(Area, d, AHostGrid, cell);
    TArrowMetrics M;
    InitArrowMetrics(M, *AHostGrid, cell);
    // b is the arrow's extent along its head's direction and e the one across it. With the square
    // at 180 the cell is 120, so the head counts for at most 15 pixels. The widget is a square of
    // b + 4, and h and v are stored on it for PlaceCornerArrow.
    const int b = std::min(M.HeadLen, cell / 8) + M.DiagLen + M.BendEnd;
    const int e = M.DiagLen + M.HeadHalfWidth + 2 * M.LineWidth;
    const int h = HeadVertical(d) ? e : b;
    const int v = HeadVertical(d) ? b : e;
    c->setFixedSize(b + 4, b + 4);
    c->setProperty("h", h);
    c->setProperty("v", v);
    connect(c, &TCornerArrow::clicked, this, [this] { AddCornerButClick(); });
    c->WordLabel = new QLabel(Area);
    c->WordLabel->setObjectName(QStringLiteral("CornerWord%1").arg(int(d)));
    if (TheSq)
        for (const TArrowPair& p : AHostGrid->GetDiagArrowList(TheSq->Pos()))
            if (p.D == d) {
                c->WordLabel->setText(p.Word);
                c->WordLabel->setToolTip(p.SolutionWord);
                if (!Shown && LastLookup.isEmpty() && !p.SolutionWord.contains(QLatin1Char('?')))
                    LastLookup = p.SolutionWord;
            }
    c->WordLabel->installEventFilter(this);
    c->WordLabel->setStyleSheet(QStringLiteral("color: %1").arg(HighlightColor.name()));
    // The label must have its final size before it is placed, because PlaceCornerArrow centres it
    // by its width and puts it above the arrow by its height.
    c->WordLabel->adjustSize();
    PlaceCornerArrow(*c);
    // Children added to a window already on screen stay hidden until shown, which is the case for
    // arrows added from the diagonal form.
    c->show();
    c->WordLabel->show();
    CornerArrows.push_back(c);
    CornerShown.Include(d);
}

// Sets the widget against the outside of the square's corner: at x 340 on the right, or ending
// just before 160 on the left, and likewise in height. The label is centred h pixels out from the
// square and lies beyond the arrow's vertical extent v.
void TClueSqDi::PlaceCornerArrow(TCornerArrow& c)
{
    const QRect sq = TheSquare->geometry();
    const int side = c.width();
    const TDiagClue d = c.ArrowType;
    const bool right = IsRightCorner(d), upper = IsUpperCorner(d);
    const int x = right ? sq.right() + 1 : sq.left() - side;
    const int y = upper ? sq.top() - side : sq.bottom() + 1;
    c.move(x, y);
    if (QLabel* l = c.WordLabel) {
        const int h = c.property("h").toInt(), v = c.property("v").toInt();
        const int cx = right ? x + h : x + side - h;
        const int ly = upper ? y + side - v - l->height() - 2 : y + v + 2;
        // Keeps the word inside Area. The inner max matters for a word wider than Area: std::clamp
        // requires an upper bound that is not below the lower one.
        l->move(std::clamp(cx - l->width() / 2, 0, std::max(0, Area->width() - l->width())), ly);
    }
}

// Undoes MakeCornerArrow: the entry leaves both collections and the widget and label are deleted.
// The pointer is copied first because erase invalidates the iterator, which is also why the loop
// ends here. An arrow that is not shown changes nothing.
void TClueSqDi::RemoveCornerArrow(TDiagClue d)
{
    for (auto it = CornerArrows.begin(); it != CornerArrows.end(); ++it)
        if ((*it)->ArrowType == d) {
            TCornerArrow* c = *it;
            CornerArrows.erase(it);
            CornerShown.Exclude(d);
            delete c->WordLabel;
            delete c;
            return;
        }
}

void TClueSqDi::AddCornerButClick()
{
    if (!AHostGrid || !TheSq)
        return;
    auto* form = new TDiagArrowForm(*this);
    DiagForm = form;
    // Called ahead of the modal loop on purpose: Qt carries out the deletion once control returns
    // to the event loop in which it was requested, not in the nested one. The form is thus
    // released even if ExecModal throws.
    form->deleteLater();
    ExecModal(*form);
}

void TClueSqDi::DoOK(int direc)
{
    // Set before accept, because the caller may read Result as soon as the modal loop ends.
    NextDirec = direc;
    accept();
}

// Collects the edit without changing the square, so a cancelled dialog needs no undoing. Pressed
// buttons count even when hidden, which keeps stored arrows whose answer has gone.
TClueSquareEdit TClueSqDi::Result() const
{
    TClueSquareEdit r;
    DirSet pressed;
    for (const auto& [a, b] : m_buttons)
        if (b.Button->isChecked())
            pressed.Include(a);
    ComposeArrows(pressed, CornerShown, r.Direcs, r.DiagDirecs);
    r.LeftRaiseFraction = RaiseFraction(LeftUpDown->value(), m_readLeft);
    r.RightRaiseFraction = RaiseFraction(RightUpDown->value(), m_readRight);
    r.Lines = StoredLines();
    r.MaxLines = MaxLines;
    r.HalfLines = HalfLines;
    r.NextDirec = NextDirec;
    return r;
}

// Serves the word labels, the text box, the two wrapping labels and the draggable middle arrows.
// Returning true swallows the event; whatever is not handled goes on to QDialog.
bool TClueSqDi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A word label carries its full answer as tooltip, so that is what gets looked up. The
        // wrapping labels have tooltips with help text and are left out for that reason.
        if (auto* label = qobject_cast<QLabel*>(watched);
            label && !label->toolTip().isEmpty() && label != wordwrap && label != Scale) {
            LookupClue(label->toolTip());
            return true;
        }
    }
    if (watched == Memo1 && event->type() == QEvent::KeyPress)
        return MemoKey(static_cast<QKeyEvent*>(event));
    if ((watched == wordwrap || watched == Scale) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        WordWrapClick();
        return true;
    }
    auto* btn = qobject_cast<TDPISpeedButton*>(watched);
    if (btn && (btn == m_buttons[TDirecClue::LClue].Button || btn == m_buttons[TDirecClue::RClue].Button)) {
        // The cast is made before the type is known, so the pointer may be used in the mouse cases
        // below and nowhere else.
        auto* me = static_cast<QMouseEvent*>(event);
        const QRect sq = TheSquare->geometry();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            DragBut = btn;
            DragMoved = false;
            DragStartY = me->position().toPoint().y();
            break;
        case QEvent::MouseMove: {
            if (DragBut != btn)
                break;
            const QPoint p = me->position().toPoint();
            const int centre = btn->y() + p.y();
            // A movement of one pixel still counts as a click. The pointer must stay within the
            // button's width and the new centre within the square's height; otherwise the outline
            // stays where it last was.
            if (p.x() >= 0 && p.x() < btn->width() && std::abs(p.y() - DragStartY) > 1 && centre > sq.top()
                && centre < sq.bottom()) {
                DragShape->setGeometry(btn->x(), centre - kButton / 2, kButton, kButton);
                DragShape->show();
                DragShape->raise();
                DragMoved = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (DragBut == btn && DragMoved) {
                DragShape->hide();
                const int centre = DragShape->geometry().center().y();
                QSpinBox* s = btn == m_buttons[TDirecClue::RClue].Button ? RightUpDown : LeftUpDown;
                // setValue limits the result to the box's range of 10 to 90 and, if it changed,
                // moves the button through PlaceMiddleButton.
                s->setValue(DragPosition(centre, sq.top(), sq.height()));
                // The release is withheld from the button, which would otherwise go on looking
                // pressed after the drag.
                btn->setDown(false);
                DragBut = nullptr;
                DragMoved = false;
                return true; // a drag is no click
            }
            DragBut = nullptr;
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- text

void TClueSqDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later show events, such as one after hiding, must not load the text again, or typed changes
    // would be lost.
    if (Shown)
        return;
    PrepareTextArea();
    LoadClueText();
    // Set after loading, so that filling the box is not handled as typing. RefitText still runs
    // during loading, because the dialog already counts as visible within its show event.
    Shown = true;
    Memo1->setFocus();
}

bool TClueSqDi::UpperClueSq() const
{
    return m_host->UppercaseAnswers().Has(TUpperCaseAnswer::UpperClueSq);
}

// Finds the largest layout for the chosen number of lines. The font gets its pixel height before
// DividerSpecial is asked, since the divider character is chosen for that font. The width is
// limited to 180 - 6 = 174 pixels.
void TClueSqDi::PrepareTextArea()
{
    const int halfPercent = AHostGrid ? AHostGrid->Look().HalfLinePercent : 30;
    const TFullSizeLayout full = FitDisplayFont(DisplayFont, TheSquare->height(), MaxLines, HalfLines, halfPercent);
    FittingFontHeight = full.FontHeight;
    FittingWidth = std::min(full.FittingWidth, TheSquare->width() - 6);
    SetFontPixelHeight(DisplayFont, FittingFontHeight);
    LineSpecial = DividerSpecial(DisplayFont);
    ApplyFullSize();
}

// Restores the unshrunk font and width. WordWrapClick relies on this when it returns from the
// shrunken layout, where RefitText has altered both.
void TClueSqDi::ApplyFullSize()
{
    Memo1->setFont(DisplayFont);
    Memo1->document()->setDefaultFont(DisplayFont);
    Memo1->setLineWrapMode(QTextEdit::FixedPixelWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setLineWrapColumnOrWidth(FittingWidth);
    Memo1->setGeometry((TheSquare->width() - FittingWidth) / 2, 1, FittingWidth, TheSquare->height() - 2);
}

// Replaces the whole text and applies centring and font again, since plain text brings no
// formatting. The old m_inChange is put back and not simply cleared, so the method can be called
// inside another change. Dividers have to be converted afterwards.
void TClueSqDi::SetMemoText(const QString& text)
{
    const bool was = m_inChange;
    m_inChange = true;
    Memo1->setPlainText(text);
    QTextCursor c(Memo1->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(bf);
    QTextCharFormat cf;
    cf.setFont(DisplayFont);
    c.mergeCharFormat(cf);
    m_inChange = was;
}

void TClueSqDi::LoadClueText()
{
    NoWrap = false;
    SetMemoText(DisplayText);
    ConvertDividers(true);
    // Automatic wrapping that adds lines to the stored ones: the text keeps
    // its lines and the font shrinks instead.
    const int n = std::max(1, int(Memo1->document()->blockCount()));
    // Three stored lines that lay out as four switch wrapping off; if they still take three, the
    // host's default decides.
    if (DocumentLineCount(*Memo1->document()) > n)
        SetWrapping(false);
    else if (m_host->ClueSqWrapOff())
        SetWrapping(false);
    RefitText();
    UpdateScaleLabel();
    // The placeholder is selected so that the first key or a clue from the database replaces it;
    // an existing clue gets the caret at its end.
    if (DisplayText == kNewClueText)
        Memo1->selectAll();
    else
        Memo1->moveCursor(QTextCursor::End);
}

// Gives the typed lines, one for each text block, without breaks made by wrapping. An empty box
// gives one empty line, not an empty list.
QStringList TClueSqDi::BoxLines() const
{
    return Memo1->toPlainText().split(QLatin1Char('\n'));
}

int TClueSqDi::CaretLine() const
{
    return Memo1->textCursor().blockNumber();
}

// Without half lines this counts the lines as laid out, wrapped ones included. With them the typed
// lines are passed on, along with the divider character and the caret's line.
int TClueSqDi::BoxClueLines() const
{
    if (!HalfLines)
        return DocumentLineCount(*Memo1->document());
    return CountBoxClueLines(BoxLines(), true, LineSpecial, CaretLine());
}

QStringList TClueSqDi::StoredLines() const
{
    // The box is empty until the first show, so reading it earlier would wipe the clue; the
    // square's own lines are returned instead.
    if (!Shown)
        return TheSq ? TheSq->ClueLines() : QStringList();
    // The lines as the setter sees them: a line the box wraps is stored as
    // the lines it shows, so the grid draws and prints it the same way.
    // Without wrapping the lines are the typed ones, shrunk to fit.
    return StoredClueLines(NoWrap ? BoxLines() : DocumentShownLines(*Memo1->document()), HalfLines, LineSpecial);
}

// Turns a line holding just "-", the stored form of a divider, into the drawn divider and gives
// divider lines a reduced height. A dash under the caret is left until the caret moves on, unless
// force is set.
void TClueSqDi::ConvertDividers(bool force)
{
    if (!HalfLines)
        return;
    QTextDocument* doc = Memo1->document();
    const QTextCursor caret = Memo1->textCursor();
    const bool was = m_inChange;
    m_inChange = true;
    const QString divider
        = DividerText(DisplayFont, LineSpecial, FittingWidth, AHostGrid && AHostGrid->Look().FullLengthClueDividers);
    // A divider takes a quarter of a text line: a font height of 24 gives 6 pixels. The lower
    // bound keeps tiny fonts from reaching zero.
    const int lineHeight = std::max(1, QFontMetrics(DisplayFont).height() / 4);
    // Starts at the second block, so a dash on the first line remains ordinary text: there is
    // nothing above it to divide.
    for (QTextBlock b = doc->begin().next(); b.isValid(); b = b.next()) {
        const bool dash = b.text() == QLatin1String("-");
        const bool shownDivider = IsDividerLine(b.text(), LineSpecial) && !dash;
        if (!dash && !shownDivider)
            continue;
        if (dash && !force && caret.block() == b && caret.positionInBlock() == 1) {
            // Still being typed: converted once the caret leaves.
            MustCheckChange = true;
            continue;
        }
        QTextCursor c(b);
        if (dash) {
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            c.insertText(divider);
        }
        QTextBlockFormat bf = b.blockFormat();
        bf.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
        c.mergeBlockFormat(bf);
    }
    m_inChange = was;
}

// Removes lines from the end until the text fits. A wrapped last block loses its last visible line
// only; an unwrapped one goes whole, together with a divider directly above it, which would
// otherwise be left with nothing below.
void TClueSqDi::CutExtraLines()
{
    QTextDocument* doc = Memo1->document();
    const int caretPos = Memo1->textCursor().position();
    const bool was = m_inChange;
    m_inChange = true;
    int guard = 0;
    // The guard ends the loop after 999 passes in case a removal fails to lower the count.
    while (BoxClueLines() > MaxLines && doc->blockCount() > 0 && ++guard < 1000) {
        QTextBlock last = doc->lastBlock();
        const QTextLayout* l = last.layout();
        int from = last.position();
        if (l && l->lineCount() > 1)
            from += l->lineAt(l->lineCount() - 1).textStart();
        else if (last.previous().isValid() && IsDividerLine(last.previous().text(), LineSpecial))
            from = last.previous().position();
        QTextCursor c(doc);
        // The line break before the cut line goes with it.
        if (from > 0 && doc->characterAt(from - 1) == QChar::ParagraphSeparator)
            --from;
        c.setPosition(from);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        if (!c.hasSelection())
            break;
        c.removeSelectedText();
    }
    QTextCursor c = Memo1->textCursor();
    // The old caret position may lie in the part cut away. The character count includes the
    // closing paragraph mark, so the last valid position is one less.
    c.setPosition(std::min(caretPos, doc->characterCount() - 1));
    Memo1->setTextCursor(c);
    m_inChange = was;
}

// Handles each change made by typing, pasting or inserting a clue. While a dash line is waiting it
// goes to ConvertDividers, and cutting is left to RefitText, which does it in wrapping mode.
void TClueSqDi::Memo1Change()
{
    if (m_inChange || !Shown)
        return;
    m_inChange = true;
    bool dashLine = false;
    if (HalfLines)
        for (QTextBlock b = Memo1->document()->begin().next(); b.isValid(); b = b.next())
            if (b.text() == QLatin1String("-"))
                dashLine = true;
    if (dashLine) {
        m_inChange = false;
        ConvertDividers(false);
        m_inChange = true;
    } else if (BoxClueLines() > MaxLines) {
        m_inChange = false;
        CutExtraLines();
        m_inChange = true;
    }
    m_inChange = false;
    RefitText();
    UpdateScaleLabel();
}

// Finishes what ConvertDividers put off. Typing "-" on the second line sets MustCheckChange; once
// the caret leaves the place behind the dash, the line becomes a divider. If more was typed, as in
// "-a", the line no longer matches and stays text.
void TClueSqDi::Memo1SelectionChange()
{
    if (!MustCheckChange || m_inChange)
        return;
    const QTextCursor caret = Memo1->textCursor();
    if (caret.block().text() == QLatin1String("-") && caret.positionInBlock() == 1)
        return;
    MustCheckChange = false;
    ConvertDividers(true);
}

// Changes the flag and the colour of its label but not the layout, so callers follow it with
// RefitText or a call that leads there.
void TClueSqDi::SetWrapping(bool on)
{
    NoWrap = !on;
    QPalette p = wordwrap->palette();
    p.setColor(QPalette::WindowText, on ? Qt::black : Qt::gray);
    wordwrap->setPalette(p);
}

// Lays the text out in one of two ways. With wrapping the font keeps its full size and surplus
// lines are cut; without it the typed lines stay and the font shrinks, the box widening up to the
// square's inner width.
void TClueSqDi::RefitText()
{
    if (!Shown && !isVisible())
        return;
    const bool was = m_inChange;
    m_inChange = true;
    QTextDocument* doc = Memo1->document();
    const int maxWidth = std::max(TheSquare->width() - 6, FittingWidth);
    if (!NoWrap) {
        Memo1->setLineWrapColumnOrWidth(FittingWidth);
        Memo1->setFixedWidth(FittingWidth);
        // A word split by the automatic wrap: its breaks become hard ones
        // and the font shrinks instead, before any line is cut.
        if (Shown && !m_host->ClueSqWrapAll() && HasSplitWord(*doc))
            QueueBreakWrappedLines();
        else if (BoxClueLines() > MaxLines) {
            m_inChange = false;
            CutExtraLines();
            m_inChange = true;
        }
    } else {
        QStringList fitting;
        for (const QString& l : BoxLines())
            if (!IsDividerLine(l, LineSpecial))
                fitting << l;
        // Sizes are tried on a separate document so that the box does not reflow at each attempt.
        // Dividers are left out of it, as their length was made for the full width and would force
        // the font smaller.
        QTextDocument measure;
        measure.setDocumentMargin(0);
        const int h
            = ShrinkTestFont(measure, DisplayFont, FittingFontHeight, FittingWidth, maxWidth, fitting, logicalDpiY());
        int width = FittingWidth;
        {
            // The smaller size goes into a copy; DisplayFont keeps the full size, which is needed
            // to measure again after the next key and to return to wrapping.
            QFont f = DisplayFont;
            SetFontPixelHeight(f, h);
            measure.setDefaultFont(f);
            // The width the fitting reached.
            FitTextLines(measure, f, width, maxWidth, std::max(1, int(fitting.size())), logicalDpiY());
            QTextCursor c(doc);
            c.select(QTextCursor::Document);
            QTextCharFormat cf;
            cf.setFont(f);
            c.mergeCharFormat(cf);
            doc->setDefaultFont(f);
        }
        width = std::min(std::max(width, FittingWidth), maxWidth);
        Memo1->setLineWrapColumnOrWidth(width);
        Memo1->setFixedWidth(width);
    }
    // Centred in the square, the text block as high as its lines.
    const int textH = int(std::ceil(doc->size().height()));
    // A text 90 pixels high starts at 45 in the square of 180. One that fills it starts at 1 and
    // is limited to 178, which keeps the frame visible.
    const int H = TheSquare->height();
    const int top = std::max(1, (H - textH) / 2);
    Memo1->setFixedHeight(std::min(H - 2, textH + 2));
    Memo1->move((TheSquare->width() - Memo1->width()) / 2, top);
    Memo1->ensureCursorVisible();
    m_inChange = was;
}

void TClueSqDi::QueueBreakWrappedLines()
{
    // Several changes can ask for this before the timer fires; one run handles them together.
    if (m_breakQueued)
        return;
    m_breakQueued = true;
    // Run after the current change; with the dialog gone it never runs.
    QTimer::singleShot(0, this, [this] {
        m_breakQueued = false;
        // The user may have switched wrapping off in the meantime, and then there are no automatic
        // breaks left to fix.
        if (NoWrap)
            return;
        const bool was = m_inChange;
        m_inChange = true;
        // Has to come before wrapping is turned off, because the breaks are taken from the wrapped
        // layout. RefitText then keeps these lines and shrinks the font to suit the longest.
        BreakWrappedLines(*Memo1->document());
        m_inChange = was;
        SetWrapping(false);
        RefitText();
        UpdateScaleLabel();
    });
}

// Shows how far the font was reduced: a scale of 85 gives "-15%". The label is empty with wrapping
// on or at full size. The dividers are left out of the measurement here as well.
void TClueSqDi::UpdateScaleLabel()
{
    int s = 100;
    if (NoWrap && AHostGrid && TheSq) {
        QStringList fitting;
        for (const QString& l : StoredLines())
            if (l != QLatin1String("-"))
                fitting << l;
        s = GetFontScale(*AHostGrid, TheSq->Pos(), fitting, MaxLines, HalfLines);
    }
    Scale->setText(NoWrap && s != 100 ? QStringLiteral("-%1%").arg(100 - s) : QString());
}

void TClueSqDi::WordWrapClick()
{
    if (NoWrap) {
        // Back to the full-size layout with wrapping.
        SetWrapping(true);
        ApplyFullSize();
        // Set again at full size, as the characters still carry the shrunken font. This also drops
        // the dividers' line height, which the conversion below restores. Breaks that were made
        // hard earlier remain.
        SetMemoText(Memo1->toPlainText());
        ConvertDividers(true);
    } else {
        SetWrapping(false);
    }
    RefitText();
    UpdateScaleLabel();
}

void TClueSqDi::SqLinesChange()
{
    if (!Shown)
        return;
    // Read before HalfLines and LineSpecial change, because the dividers in the box can be
    // recognised only with the values they were made with.
    const QString text = StoredClueLines(BoxLines(), HalfLines, LineSpecial).join(QLatin1Char('\n'));
    const TClueSqLines l = ClueSqLinesOfEntry(SqLines->currentText());
    HalfLines = l.half;
    MaxLines = l.lines;
    // Starts again from the grid's font, since PrepareTextArea has already given the present one a
    // pixel height for the old number of lines.
    DisplayFont = AHostGrid ? AHostGrid->Look().Font.Font() : DisplayFont;
    PrepareTextArea();
    SetWrapping(true);
    SetMemoText(text);
    ConvertDividers(true);
    // Called directly because SetMemoText suppresses the signal. With six unwrapped lines and a
    // new maximum of four, this is where the last two are cut.
    Memo1Change();
}

void TClueSqDi::ShowSqLinesMenu(const QPoint& pos)
{
    SqLinesMenu->popup(SqLines->mapToGlobal(pos));
}

void TClueSqDi::ShowWrapMenu(const QPoint& pos)
{
    WrapMenu->popup(wordwrap->mapToGlobal(pos));
}

// Returns true when the key has been dealt with and must not reach the text box. False lets the
// box do its usual work, after which Memo1Change checks the result.
bool TClueSqDi::MemoKey(QKeyEvent* e)
{
    QTextCursor c = Memo1->textCursor();
    const int key = e->key();
    // Pasting is done by hand so that Windows line ends count as one break and the capitals
    // setting applies to the pasted text too.
    if (e->matches(QKeySequence::Paste)) {
        QString t = QGuiApplication::clipboard()->text();
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (UpperClueSq())
            t = QLocale().toUpper(t);
        Memo1->insertPlainText(t);
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Return without modifiers adds a line and is swallowed once the square is full: with a
    // maximum of 5 a sixth line is refused. Alt+Return is not caught, as it closes the editor.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (!HalfLines && DocumentLineCount(*Memo1->document()) >= MaxLines)
            return true;
        if (HalfLines && BoxClueLines() == MaxLines && c.block() == Memo1->document()->lastBlock()
            && c.positionInBlock() > 0)
            return true;
        return false;
    }
    // A drawn divider is deleted as a whole, whether the caret is on it or Delete is pressed at
    // the end of the line above. A lone "-" is still being typed and is edited like any character.
    if (HalfLines && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        QTextBlock b = c.block();
        QTextBlock target;
        if (IsDividerLine(b.text(), LineSpecial) && b.text() != QLatin1String("-"))
            target = b;
        else if (key == Qt::Key_Delete && c.atBlockEnd() && b.next().isValid()
                 && IsDividerLine(b.next().text(), LineSpecial))
            target = b.next();
        if (target.isValid()) {
            QTextCursor d(target);
            // Takes the break before the divider with it but leaves the one after. A divider of 20
            // characters at position 10 is removed from 9 to 30, so the next line stays a line of
            // its own.
            d.setPosition(target.position() - (target.previous().isValid() ? 1 : 0));
            d.setPosition(target.position() + target.length() - 1, QTextCursor::KeepAnchor);
            d.removeSelectedText();
            return true;
        }
        return false;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Typing on a divider replaces it: the line is emptied and the key then goes in as text.
        if (HalfLines && IsDividerLine(c.block().text(), LineSpecial) && c.block().text() != QLatin1String("-")) {
            QTextCursor d(c.block());
            d.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            d.removeSelectedText();
            QTextBlockFormat bf = d.blockFormat();
            // Without this the new text would keep the divider's fixed height of a quarter line
            // and be cut off.
            bf.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            d.setBlockFormat(bf);
            Memo1->setTextCursor(d);
        }
        if (UpperClueSq()) {
            Memo1->insertPlainText(QLocale().toUpper(text));
            return true;
        }
    }
    return false;
}

} // namespace qlx
