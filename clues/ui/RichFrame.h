#pragma once
// A frame for editing one short formatted text: a caption, a rich edit and
// five toggle buttons (bold, italic, underline, subscript, superscript). The
// host reads and writes the content as tagged text through SnippetText.

#include <QFrame>

class QLabel;
class QToolButton;

namespace qlx {

class TQXRichEdit;

class TRichEditFrame : public QFrame {
    Q_OBJECT
public:
    explicit TRichEditFrame(QWidget* parent = nullptr);

    // Tagged text, or plain text when the text is uniformly unformatted.
    QString SnippetText() const;
    // Loads after the current event has finished (a queued call): a read
    // before that still gives the old content.
    void SetSnippetText(const QString& tagged);

    QLabel* Caption = nullptr;
    TQXRichEdit* ClueEdit = nullptr;
    QWidget* ToolPanel = nullptr;
    QToolButton* BoldBut = nullptr;
    QToolButton* ItalicBut = nullptr;
    QToolButton* ULBut = nullptr;
    QToolButton* SubScriptBut = nullptr;
    QToolButton* SuperScriptbut = nullptr;

private:
    void BoldButClick(int tag, bool down);
    void SubScriptButClick();
    void SuperScriptbutClick();
    void ClueEditSelectionChange();
};

} // namespace qlx
