/*
 * Puts a caption and five style buttons above a rich text editor and keeps buttons and text in
 * step both ways. A click merges one attribute into the editor's current format, and a cursor move
 * or a new selection sets the buttons from the format found there. This does not loop, because the
 * buttons act on clicked, which setChecked does not emit. Text goes in and out as marked-up
 * strings, and setting it is put off until the event loop runs.
 */
#include "clues/ui/RichFrame.h"

#include "clues/ui/QXRichEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The button refuses focus so that a click leaves the keyboard in the text being edited. style
// alters a copy of the button's font before it is set; null keeps the font as it is.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        void (*style)(QFont&))
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1StringView(name));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(text);
    b->setToolTip(hint);
    QFont f = b->font();
    if (style)
        style(f);
    b->setFont(f);
    b->setFixedSize(24, 24);
    return b;
}

} // namespace

TRichEditFrame::TRichEditFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("RichEditFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* top = new QHBoxLayout;
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    top->addWidget(Caption, 1);
    ToolPanel = new QWidget(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    auto* tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(1);
    // The glyphs are drawn from the button's own font: a bold B, an italic I
    // and an underlined U, as the keys that switch them.
    BoldBut = MakeButton(ToolPanel, "BoldBut", QStringLiteral("B"), QStringLiteral("Negrita (Ctrl+B)"),
                         [](QFont& f) { f.setBold(true); });
    ItalicBut = MakeButton(ToolPanel, "ItalicBut", QStringLiteral("I"), QStringLiteral("Cursiva (Ctrl+I)"),
                           [](QFont& f) { f.setItalic(true); });
    ULBut = MakeButton(ToolPanel, "ULBut", QStringLiteral("U"), QStringLiteral("Subrayar (Ctrl+U)"),
                       [](QFont& f) { f.setUnderline(true); });
    SubScriptBut
        = MakeButton(ToolPanel, "SubScriptBut", QStringLiteral("x\u2082"), QStringLiteral("Subíndice"), nullptr);
    SuperScriptbut
        = MakeButton(ToolPanel, "SuperScriptbut", QStringLiteral("x\u00B2"), QStringLiteral("Superíndice"), nullptr);
    for (QToolButton* b : {BoldBut, ItalicBut, ULBut, SubScriptBut, SuperScriptbut})
        tools->addWidget(b);
    top->addWidget(ToolPanel);
    layout->addLayout(top);

    ClueEdit = new TQXRichEdit(this);
    ClueEdit->setObjectName(QStringLiteral("ClueEdit"));
    layout->addWidget(ClueEdit, 1);
    // The caption's access key (when it has one) leads into the text.
    Caption->setBuddy(ClueEdit);

    // The tag tells BoldButClick which attribute to change, so these numbers must agree with its
    // branches.
    BoldBut->setProperty("tag", 0);
    ItalicBut->setProperty("tag", 1);
    ULBut->setProperty("tag", 2);
    for (QToolButton* b : {BoldBut, ItalicBut, ULBut})
        connect(b, &QToolButton::clicked, this,
                [this, b](bool down) { BoldButClick(b->property("tag").toInt(), down); });
    connect(SubScriptBut, &QToolButton::clicked, this, &TRichEditFrame::SubScriptButClick);
    connect(SuperScriptbut, &QToolButton::clicked, this, &TRichEditFrame::SuperScriptbutClick);
    // Both signals are needed: a cursor move with nothing selected changes the position but not
    // the selection.
    connect(ClueEdit, &QTextEdit::cursorPositionChanged, this, &TRichEditFrame::ClueEditSelectionChange);
    connect(ClueEdit, &QTextEdit::selectionChanged, this, &TRichEditFrame::ClueEditSelectionChange);
}

QString TRichEditFrame::SnippetText() const
{
    return GetRichEditSnippetText(*ClueEdit);
}

// The text is set on the next turn of the event loop, so SnippetText called straight afterwards
// still returns the old contents. With this as the timer's context, the call is dropped if the
// frame is destroyed first, and the guarded pointer covers an editor deleted on its own.
void TRichEditFrame::SetSnippetText(const QString& tagged)
{
    QPointer<TQXRichEdit> edit = ClueEdit;
    QTimer::singleShot(0, this, [edit, tagged] {
        if (edit)
            edit->SetMarkupText(tagged);
    });
}

// The format holds a single property, so merging it leaves the other styles alone. It applies to
// the selection or, without one, to what is typed next. A tag other than 0 or 1 means underline.
void TRichEditFrame::BoldButClick(int tag, bool down)
{
    QTextCharFormat f;
    if (tag == 0)
        f.setFontWeight(down ? QFont::Bold : QFont::Normal);
    else if (tag == 1)
        f.setFontItalic(down);
    else
        f.setFontUnderline(down);
    ClueEdit->mergeCurrentCharFormat(f);
}

// Subscript and superscript are values of one property, so setting one replaces the other. The
// refresh at the end then releases the button that no longer applies, as no cursor move need
// follow the click.
void TRichEditFrame::SubScriptButClick()
{
    QTextCharFormat f;
    f.setVerticalAlignment(SubScriptBut->isChecked() ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    ClueEdit->mergeCurrentCharFormat(f);
    ClueEditSelectionChange();
}

void TRichEditFrame::SuperScriptbutClick()
{
    QTextCharFormat f;
    f.setVerticalAlignment(SuperScriptbut->isChecked() ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignNormal);
    ClueEdit->mergeCurrentCharFormat(f);
    ClueEditSelectionChange();
}

void TRichEditFrame::ClueEditSelectionChange()
{
    const TConsistentAttributes ca = ClueEdit->SelectedConsistentAttributes();
    const QTextCharFormat f = ClueEdit->SelectionFormat();
    // A button is down only if the mask has the attribute's bit and the format carries the style.
    // Weight 600 already counts as bold, 500 does not.
    BoldBut->setChecked((ca & caBold) && f.fontWeight() >= QFont::DemiBold);
    ItalicBut->setChecked((ca & caItalic) && f.fontItalic());
    ULBut->setChecked((ca & caUnderline) && f.fontUnderline());
    // Both script buttons test caSubscript, the bit used for vertical alignment; the alignment
    // value then decides which one is down, so they are never down together.
    SubScriptBut->setChecked((ca & caSubscript) && f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    SuperScriptbut->setChecked((ca & caSubscript) && f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
}

} // namespace qlx
