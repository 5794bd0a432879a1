#pragma once
// The program's rich edit control. Copy offers our own RTF ("text/rtf") and
// plain text; paste takes RTF through our reader (keeping text and the five
// clue attributes) or plain text, never HTML. With nothing selected, copy
// takes the whole text without trailing blanks and leaves the caret alone.

#include "richtext/RichEdit.h"

#include <QTextEdit>

namespace qlx {

class TQXRichEdit : public QTextEdit, public TRichEditBase {
    Q_OBJECT
public:
    explicit TQXRichEdit(QWidget* parent = nullptr);

    QTextDocument* Document() const override { return document(); }
    QTextCursor TextCursor() const override { return textCursor(); }
    void SetTextCursor(const QTextCursor& cursor) override { setTextCursor(cursor); }
    QPalette EditPalette() const override { return palette(); }
    QFont EditFont() const override { return font(); }
    void BeginLoad() override;
    void EndLoad() override;

    // True when the clipboard holds something paste can take.
    bool CanPaste() const;
    // Copies the selection, or the whole trimmed text when nothing is selected.
    void CopyToClipboard();
    // Web and mail addresses in the text show as links (a look only: the
    // text keeps no format of theirs) and a click on one opens it.
    void SetUrlDetection(bool on);
    // The address at a position of the text, empty when none is there.
    QString UrlAt(int position) const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int UrlPositionAt(const QPoint& viewportPos) const;

    int m_loading = 0;
    QObject* m_urlMarker = nullptr;
};

// The same control without the style colour mapping: colours are stored and
// shown as they are.
class TNoStyleRichEdit : public TQXRichEdit {
    Q_OBJECT
public:
    using TQXRichEdit::TQXRichEdit;
    bool IsNoStyleEdit() const override { return true; }
};

// Shows the edit's standard context menu at the mouse position.
void ShowEditContextMenu(QTextEdit* edit, const QPoint& globalPos);

} // namespace qlx
