/*
 * Shows a grid's rich-text notes in a tool window and hands edited notes back to that grid.
 * SetGrid first gives the old text to the old grid, then loads the new one; deactivating, hiding
 * and closing hand over as well, and the document's modified flag makes repeated calls harmless.
 * The tool bar works both ways: its handlers change the format at the cursor, and SelectionChanged
 * sets the buttons from the cursor. m_updating keeps the second path from triggering the first.
 */
#include "shell/NotepadDi.h"

#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/WindowProcs.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qlx {

// The plain text decides: a memo holding only blanks and line breaks gives an empty string, though
// its RTF would still carry formatting codes.
QString NotepadStoredText(const TRichEditBase& edit)
{
    if (edit.Text().trimmed().isEmpty())
        return QString();
    return edit.RTFText().trimmed();
}

TNotepadDi::TNotepadDi(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("NotepadDi"));
    setWindowTitle(QStringLiteral("Notas"));
    SetHelpContext(this, 7000);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SpeedBar = new QToolBar(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    layout->addWidget(SpeedBar);
    Memo = new TQXRichEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setTabChangesFocus(false);
    Memo->SetUrlDetection(true);
    Memo->installEventFilter(this);
    layout->addWidget(Memo, 1);

    auto toggle = [this](const char* name, const QString& caption, const QString& tip) {
        QAction* a = SpeedBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        a->setCheckable(true);
        return a;
    };
    BoldButton = toggle("BoldButton", QStringLiteral("N"), QStringLiteral("Negrita"));
    ItalicButton = toggle("ItalicButton", QStringLiteral("C"), QStringLiteral("Cursiva"));
    UnderlineButton = toggle("UnderlineButton", QStringLiteral("S"), QStringLiteral("Subrayar"));
    // An action's triggered signal comes from the user, not from setChecked, so SelectionChanged
    // can set the button without reformatting the text.
    connect(BoldButton, &QAction::triggered, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        Memo->mergeCurrentCharFormat(f);
    });
    connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontItalic(on);
        Memo->mergeCurrentCharFormat(f);
    });
    connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontUnderline(on);
        Memo->mergeCurrentCharFormat(f);
    });
    SpeedBar->addSeparator();
    // An action group is exclusive by default, so checking one alignment unchecks the other two;
    // SelectionChanged relies on this.
    auto* aligns = new QActionGroup(this);
    // Tags: 0 left, 1 right, 2 centre.
    LeftAlign = toggle("LeftAlign", QStringLiteral("Izq"), QStringLiteral("Alinear a la izq"));
    CenterAlign = toggle("CenterAlign", QStringLiteral("Centro"), QStringLiteral("Centrar"));
    RightAlign = toggle("RightAlign", QStringLiteral("Der"), QStringLiteral("Alinear a la der"));
    for (auto [a, tag] : {std::pair{LeftAlign, 0}, std::pair{CenterAlign, 2}, std::pair{RightAlign, 1}}) {
        aligns->addAction(a);
        const int t = tag;
        connect(a, &QAction::triggered, this, [this, t] { SetAlignment(t); });
    }
    LeftAlign->setChecked(true);
    SpeedBar->addSeparator();
    FontButton = SpeedBar->addAction(QStringLiteral("Fuente"));
    FontButton->setObjectName(QStringLiteral("FontButton"));
    connect(FontButton, &QAction::triggered, this, &TNotepadDi::ChooseFont);
    FontSize = new QSpinBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 400);
    FontSize->setValue(10);
    SpeedBar->addWidget(FontSize);
    // Unlike triggered, valueChanged is also emitted when code sets the value. Without the
    // m_updating test, merely moving the cursor would rewrite the font size of the selection.
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        Memo->mergeCurrentCharFormat(f);
    });
    SpeedBar->addSeparator();
    AnagBut = SpeedBar->addAction(QStringLiteral("Anagramas"));
    AnagBut->setObjectName(QStringLiteral("AnagBut"));
    AnagBut->setToolTip(QStringLiteral("Encontrar anagramas"));
    connect(AnagBut, &QAction::triggered, this, &TNotepadDi::AnagButClick);
    VtlBut = SpeedBar->addAction(QStringLiteral("Vantrel"));
    VtlBut->setObjectName(QStringLiteral("VtlBut"));
    VtlBut->setToolTip(QStringLiteral("Mostrar Vantrel"));
    // The callbacks are assigned after construction, so the button stays hidden until showEvent
    // finds DictLookup set.
    VtlBut->setVisible(false);
    connect(VtlBut, &QAction::triggered, this, &TNotepadDi::VtlButClick);

    connect(Memo, &QTextEdit::cursorPositionChanged, this, &TNotepadDi::SelectionChanged);
    connect(Memo, &QTextEdit::selectionChanged, this, &TNotepadDi::SelectionChanged);
    resize(560, 320);
    // The window reopens where the user left it.
    GetSize(this, QStringLiteral("Notepad"));
}

TNotepadDi::~TNotepadDi()
{
    // Once this destructor has run, the base class hides the widget without reaching our
    // hideEvent, so a window still visible keeps its placement here. A hidden one kept it when it
    // was hidden.
    if (isVisible())
        KeepPlacement();
}

// Called from the destructor too, where an escaping exception would end the program; a failed save
// therefore only loses the placement.
void TNotepadDi::KeepPlacement()
{
    try {
        SaveSize(this, QStringLiteral("Notepad"));
    } catch (const std::exception&) {
        // The window opens where it was last kept.
    }
}

TGrid* TNotepadDi::Grid() const
{
    return m_grid.data();
}

void TNotepadDi::SetGrid(TGrid* g)
{
    // The same grid again is no reload, so text typed but not yet handed over stays in the memo.
    if (g == m_grid.data())
        return;
    // Must come before m_grid changes, or the old notes would be written to the new grid.
    HandOver();
    m_updating = true;
    m_grid = g;
    const QString notes = g ? g->Texts().NotepadText : QString();
    Memo->BeginLoad();
    if (notes.isEmpty())
        Memo->Clear();
    else
        Memo->SetRTFText(notes);
    Memo->EndLoad();
    // Loading is not an edit. With the flag left set, the next HandOver would write untouched
    // notes back to the grid.
    Memo->document()->setModified(false);
    Memo->moveCursor(QTextCursor::Start);
    // m_updating is cleared from the event loop, after the signals of the load have passed; the
    // buttons are then set once for the new text.
    QTimer::singleShot(0, this, [this] {
        m_updating = false;
        SelectionChanged();
    });
}

void TNotepadDi::HandOver()
{
    // m_grid turns null by itself when the grid is destroyed, and notes without a grid are
    // dropped.
    if (!m_grid || !Memo->document()->isModified())
        return;
    m_grid->UpdateNotepad(NotepadStoredText(*Memo));
    Memo->document()->setModified(false);
}

void TNotepadDi::SelectionChanged()
{
    if (!isVisible())
        return;
    // The earlier value is put back at the end, not false, since the call may come in the middle
    // of a load.
    const bool was = m_updating;
    m_updating = true;
    const QTextCharFormat f = Memo->currentCharFormat();
    BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    // A format without a point size gives 0, so the memo's own font size is shown. A size of 10.5
    // shows as 11, but m_updating keeps the text at 10.5.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : Memo->font().pointSizeF();
    FontSize->setValue(qRound(size));
    // Centre is tested first, then right; everything else, justified text included, shows as left.
    const Qt::Alignment a = Memo->textCursor().blockFormat().alignment();
    (a & Qt::AlignHCenter ? CenterAlign : a & Qt::AlignRight ? RightAlign : LeftAlign)->setChecked(true);
    m_updating = was;
}

void TNotepadDi::SetAlignment(int tag)
{
    if (m_updating)
        return;
    Memo->setAlignment(tag == 2 ? Qt::AlignHCenter : tag == 1 ? Qt::AlignRight : Qt::AlignLeft);
}

void TNotepadDi::ChooseFont()
{
    QFontDialog d(this);
    d.setCurrentFont(Memo->currentCharFormat().font());
    if (ExecModal(d) == QDialog::Accepted) {
        QTextCharFormat f;
        // Only the properties set in the chosen font are merged, so other formatting of the text,
        // such as its colour, stays.
        f.setFont(d.selectedFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
        Memo->mergeCurrentCharFormat(f);
    }
    Memo->setFocus();
}

void TNotepadDi::AnagButClick()
{
    if (!ShowAnagrams)
        return;
    const QString sel = Memo->textCursor().selectedText().trimmed();
    // A selection under 3 characters after trimming counts as none: "so" opens the anagram window
    // without a word.
    ShowAnagrams(sel.size() >= 3 ? sel : QString());
}

void TNotepadDi::VtlButClick()
{
    if (!DictLookup)
        return;
    QTextCursor c = Memo->textCursor();
    // Noted before the word under the cursor is selected, because c has a selection after that.
    // Only a selection made by the user asks to receive a word back; c is a copy, so the visible
    // selection does not change.
    const bool selected = c.hasSelection();
    if (!selected)
        c.select(QTextCursor::WordUnderCursor);
    const QString word = c.selectedText().trimmed();
    if (!word.isEmpty())
        DictLookup(word, selected);
    // The hint would cover the word looked up.
    VtlBut->setToolTip(QString());
}

void TNotepadDi::ReceiveDictWord(const QString& word)
{
    // insertText replaces the selected text, or inserts at the cursor when nothing is selected.
    Memo->textCursor().insertText(word);
    activateWindow();
    Memo->setFocus();
}

void TNotepadDi::showEvent(QShowEvent* e)
{
    VtlBut->setVisible(bool(DictLookup));
    QWidget::showEvent(e);
}

bool TNotepadDi::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // The notepad's keys are its own: the main window's menu keys do
        // not fire while it has the focus. F1 still opens its help topic.
        if (const auto* key = static_cast<QKeyEvent*>(e);
            key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier)
            break;
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // firing a shortcut.
        e->accept();
        return true;
    // m_updating starts as true, so showing the window enables the tool bar even when no grid was
    // ever set.
    case QEvent::Show: m_updating = false; break;
    case QEvent::WindowDeactivate: HandOver(); break;
    default: break;
    }
    return QWidget::event(e);
}

void TNotepadDi::hideEvent(QHideEvent* e)
{
    // The dictionary program is released first, so that no chosen word is sent to a hidden
    // notepad.
    if (DictStopReceiving)
        DictStopReceiving();
    HandOver();
    KeepPlacement();
    QWidget::hideEvent(e);
}

void TNotepadDi::closeEvent(QCloseEvent* e)
{
    // The window is deleted on close, so the notes are handed over before that; the HandOver of
    // the following hide then finds nothing modified.
    HandOver();
    QWidget::closeEvent(e);
}

bool TNotepadDi::eventFilter(QObject* watched, QEvent* e)
{
    // Escape is caught before the memo sees it, since the focus is normally there and not on the
    // window.
    if (watched == Memo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qlx
