/*
 * Builds and runs the character window: 128 buttons for codes 128 to 255, whose letters come from
 * CharMapLetters for the current character set. A font enters through SetNewFont, which has
 * SetFontButtons relabel the buttons; a click or Enter then hands the button's letter to the
 * InsertLet callback. When the window is activated while the clue editor is hidden, it takes the
 * font of the host's active grid and points InsertLet at that grid. The window and its host are
 * globals reached through the functions at the end, so SetCharMapHost must run before activation
 * can find a grid.
 */
#include "clues/ui/CharMapDi.h"

#include "clues/CharMap.h"
#include "grid/Grid.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace qlx {

namespace {

ICharMapHost* g_charMapHost = nullptr;
// A QPointer clears itself when the window is destroyed elsewhere, so GetCharMapDi then makes a
// new one instead of handing out a dangling pointer.
QPointer<TCharMapDi> g_charMap;

constexpr int kButtonGap = 2;
constexpr int kPanelMargin = 5;

} // namespace

TLetButton::TLetButton(int code, QWidget* parent)
    : QPushButton(parent)
    , m_code(code)
{
    setObjectName(QStringLiteral("Let%1").arg(code));
    setAutoDefault(false);
}

TCharMapDi::TCharMapDi(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool)
{
    setObjectName(QStringLiteral("CharMapDi"));
    setWindowTitle(QStringLiteral("Insertar carácter"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 4);
    ButPan = new QWidget(this);
    ButPan->setObjectName(QStringLiteral("ButPan"));
    root->addWidget(ButPan);
    Background = new QWidget(ButPan);
    Background->setObjectName(QStringLiteral("Background"));
    Background->setAutoFillBackground(true);
    Background->hide();

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(kPanelMargin, 0, 4, 0);
    LangBox = new QComboBox(this);
    LangBox->setObjectName(QStringLiteral("LangBox"));
    for (const TCharMapCharset& c : kCharMapCharsets)
        LangBox->addItem(QString::fromUtf16(c.Caption));
    bottom->addWidget(LangBox);
    bottom->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Cerrar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    bottom->addWidget(Button2);
    root->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    // "Cerrar" is the window's cancel button: Esc closes it too.
    auto* escape = new QAction(this);
    escape->setObjectName(QStringLiteral("EscapeAct"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    connect(LangBox, &QComboBox::activated, this, &TCharMapDi::LangBoxChange);
}

void TCharMapDi::SetNewFont(const TFont& AF)
{
    F = AF;
    QFont f = AF.Font();
    f.setPointSize(10);
    ButPan->setFont(f);
    // Must be set before SetFontButtons, which reads it to look up the letters.
    m_panelCharset = AF.Charset();
    SetFontButtons();
    // Setting the index from code does not emit activated, so this does not call LangBoxChange
    // back.
    LangBox->setCurrentIndex(CharMapCharsetIndex(m_panelCharset));
}

void TCharMapDi::SetFontButtons()
{
    // The buttons are made once, with the first font; later calls only relabel them. Until then
    // Button() returns null.
    if (!Buts[0]) {
        const int side = Button2->sizeHint().height();
        for (int code = 128; code <= 255; ++code) {
            auto* b = new TLetButton(code, ButPan);
            const int i = code - 128;
            // Sixteen buttons to a row. Code 161 gives i = 33, so column 1 of row 2; with a side
            // of 24 that is x = 5 + 26 = 31 and y = 5 + 52 = 57.
            b->setGeometry(kPanelMargin + (i % 16) * (side + kButtonGap), kPanelMargin + (i / 16) * (side + kButtonGap),
                           side, side);
            b->installEventFilter(this);
            connect(b, &QPushButton::clicked, this, [this, b] {
                if (InsertLet && !b->Letter.isNull())
                    InsertLet(b->Letter);
            });
            Buts[size_t(i)] = b;
        }
        const int rowWidth = 16 * side + 15 * kButtonGap + kPanelMargin;
        ButPan->setFixedSize(rowWidth + kPanelMargin, kPanelMargin + 8 * side + 7 * kButtonGap + kPanelMargin);
        Background->setGeometry(ButPan->rect());
        setFixedWidth(rowWidth + kPanelMargin);
        Buts[0]->setFocus();
    }
    const std::array<QChar, 128> letters = CharMapLetters(m_panelCharset);
    for (size_t i = 0; i < letters.size(); ++i) {
        Buts[i]->Letter = letters[i];
        // An undefined byte: a blank button that types nothing.
        Buts[i]->setEnabled(!letters[i].isNull());
        Buts[i]->setText(letters[i].isNull() ? QString() : QStringLiteral(" ") + letters[i] + QStringLiteral(" "));
    }
}

void TCharMapDi::LangBoxChange(int index)
{
    if (index < 0 || index >= int(kCharMapCharsets.size()))
        return;
    TFont f = F;
    f.Font().setFamily(ButPan->font().family());
    f.SetCharset(kCharMapCharsets[size_t(index)].Charset);
    // The font given stays the one to compare with: only the buttons change.
    const TFont given = F;
    SetNewFont(f);
    // With F back at the grid's font, the comparison in event() finds no change, so the character
    // set picked here survives the next activation.
    F = given;
}

bool TCharMapDi::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        if (auto* b = qobject_cast<TLetButton*>(watched)) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Enter types the focused character, as a click does.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                b->click();
                return true;
            }
            TCharMapMove move;
            switch (key) {
            case Qt::Key_Up: move = TCharMapMove::Up; break;
            case Qt::Key_Down: move = TCharMapMove::Down; break;
            case Qt::Key_Left: move = TCharMapMove::Left; break;
            case Qt::Key_Right: move = TCharMapMove::Right; break;
            default: return QWidget::eventFilter(watched, e);
            }
            // Over blank buttons to the next one that types a letter.
            int to = CharMapMoveCode(b->Tag(), move);
            // A negative code means there is no further button that way; the loop stops and the
            // focus stays where it is.
            while (to >= 0 && !Button(to)->isEnabled())
                to = CharMapMoveCode(to, move);
            if (to >= 0)
                Button(to)->setFocus();
            // Up and Down are always the map's; Left and Right at the ends too,
            // so the focus never leaves the buttons by an arrow.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool TCharMapDi::event(QEvent* e)
{
    // While the clue editor is visible, both the font and InsertLet stay as they were set, so
    // activation does not take the letters away from the clue text.
    if (e->type() == QEvent::WindowActivate && g_charMapHost && !g_charMapHost->ClueEditorVisible()) {
        if (TGrid* grid = g_charMapHost->ActiveGrid()) {
            if (!(grid->Look().Font == F))
                SetNewFont(grid->Look().Font);
            InsertLet = [grid](QChar c) {
                grid->InsertSymbol(c);
            };
        } else {
            // With no puzzle open there is nothing to type into.
            QTimer::singleShot(0, this, &QWidget::close);
        }
    }
    return QWidget::event(e);
}

void TCharMapDi::showEvent(QShowEvent* e)
{
    // The cover hides the buttons while they are first painted.
    Background->raise();
    // Background was created before the buttons, so without the raise they would stack above it.
    // It covers the whole panel, as SetFontButtons gave it the panel's rectangle.
    Background->show();
    QTimer::singleShot(0, Background, &QWidget::hide);
    QWidget::showEvent(e);
}

void SetCharMapHost(ICharMapHost* host)
{
    g_charMapHost = host;
}

TCharMapDi* CharMapDi()
{
    return g_charMap;
}

TCharMapDi* GetCharMapDi()
{
    // The window has no parent, so FreeCharMapDi has to delete it. Closing only hides it, and
    // later calls return the same window with its font and callback.
    if (!g_charMap)
        g_charMap = new TCharMapDi;
    return g_charMap;
}

void FreeCharMapDi()
{
    delete g_charMap.data();
    g_charMap = nullptr;
}

} // namespace qlx
