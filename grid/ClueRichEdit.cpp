/*
 * Moves a clue's text between its stored form and a rich edit. ClueToRichEdit loads it, as plain
 * text or by joining the grid's RTF head to the clue's fragment. RichEditToClue stores it: text
 * with no formatting of its own becomes plain, and the rest is exported as RTF and passed through
 * MergeClueFontTable, which ties its font numbers to the grid's shared font list. Functions that
 * only need the text or a trim work on a scratch TRichTextBuffer. Loading can write to the clue
 * too, so a clue passed in for display may come back changed.
 */
#include "grid/ClueRichEdit.h"

#include "base/CodePages.h"
#include "richtext/RichDocument.h"
#include "richtext/RichEdit.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/Canvas.h"

#include <QMap>

namespace qlx {

namespace {

// With StreamReplaceSel set, the text goes in at the cursor in place of the selection; otherwise
// it becomes the whole content. The cursor is a local copy, so it has to be handed back.
void PutText(TRichEditBase& edit, const QString& text)
{
    if (edit.StreamReplaceSel) {
        QTextCursor c = edit.TextCursor();
        c.insertText(text);
        edit.SetTextCursor(c);
    } else {
        edit.SetPlainContent(text);
    }
}

QTextCharFormat SizeFormat(int points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    return f;
}

// "\f" + number, where the number is not followed by another digit.
QByteArray ReplaceFontNumber(const QByteArray& rtf, int from, const QByteArray& replacement)
{
    const QByteArray word = "\\f" + QByteArray::number(from);
    QByteArray out;
    qsizetype last = 0;
    for (qsizetype p = rtf.indexOf(word); p >= 0; p = rtf.indexOf(word, p + 1)) {
        const qsizetype after = p + word.size();
        // A further digit means a longer number: a search for \f1 must pass over \f12. Since last
        // stays put, the skipped bytes are copied with the next piece.
        if (after < rtf.size() && rtf[after] >= '0' && rtf[after] <= '9')
            continue;
        out += rtf.mid(last, p - last) + replacement;
        last = after;
    }
    out += rtf.mid(last);
    return out;
}

// Deletes the blanks at the end of the text; false when there were none.
bool DeleteTrailingBlanks(TRichEditBase& edit)
{
    const int length = edit.TextLength();
    const int trimmed = int(TrimRightControls(edit.Text()).size());
    if (trimmed >= length)
        return false;
    edit.SetSelection(trimmed, length);
    QTextCursor c = edit.TextCursor();
    c.removeSelectedText();
    edit.SetTextCursor(c);
    return true;
}

} // namespace

bool IsPlainClueFormatting(const TRichEditBase& edit, const TFont& font)
{
    // These must be uniform over the selection. A clue with one bold word fails here whatever the
    // font's style is, because a single SelectionFormat cannot describe mixed text.
    TConsistentAttributes need = caBold | caItalic | caStrikeOut | caUnderline | caSubscript | caWeight;
    const TConsistentAttributes ca = edit.SelectedConsistentAttributes();
    const QTextCharFormat f = edit.SelectionFormat();
    if (edit.IsNoStyleEdit()) {
        need |= caColor;
        const QColor colour
            = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : edit.StyleTextColor();
        if (colour.rgb() != ToQColor(font.Color()).rgb())
            return false;
    }
    if ((ca & need) != need)
        return false;
    const uint8_t style = font.Style();
    if ((f.fontWeight() >= QFont::DemiBold) != bool(style & fsBold) || f.fontItalic() != bool(style & fsItalic)
        || f.fontUnderline() != bool(style & fsUnderline) || f.fontStrikeOut() != bool(style & fsStrikeOut))
        return false;
    // A selection of objects only (pictures) is never plain text.
    const QTextCursor c = edit.TextCursor();
    const QString selected = c.selectedText();
    return selected.isEmpty() || selected.count(QChar::ObjectReplacementCharacter) < selected.size();
}

void ClueToRichEdit(TClue& clue, TRichEditBase& edit, TGrid& grid, const TFont* font, bool keepAttributes,
                    const QString& suffix)
{
    const TFont useFont = font ? *font : grid.GetScreenClueFont();
    const QTextCharFormat fontFormat = FontCharFormat(useFont);
    if (!TClue::HasClue(&clue)) {
        if (!keepAttributes && !edit.StreamReplaceSel) {
            edit.Clear();
            edit.MergeSelectionFormat(fontFormat);
        }
        return;
    }
    if (clue.PlainText) {
        if (!keepAttributes) {
            QFont f = useFont.Font();
            if (useFont.Size() > 0)
                f.setPointSize(useFont.Size());
            edit.Document()->setDefaultFont(f);
        }
        // The trimmed text is written back to the clue, not just shown. A clue of blanks alone
        // becomes one space, while the suffix below goes to the edit only.
        clue.TextClue = TrimRightControls(clue.TextClue);
        if (clue.TextClue.isEmpty())
            clue.TextClue = QStringLiteral(" ");
        PutText(edit, suffix.isEmpty() ? clue.TextClue : clue.TextClue + QLatin1StringView(" (") + suffix + u')');
        if (!keepAttributes) {
            edit.SelectAll();
            edit.MergeSelectionFormat(fontFormat);
        }
        return;
    }
    const QByteArray doc = StringToCharset(grid.ClueSettings().ClueStartRTF, kCharsetAnsi) + clue.RTFClue.mid(1);
    if (edit.StreamReplaceSel) {
        QTextCursor c = edit.TextCursor();
        InsertRTF(c, CharsetToString(doc, kCharsetAnsi));
        edit.SetTextCursor(c);
    } else {
        edit.SetAnsiRTF(doc);
    }
    // The fragment is stored for the clue font's size, so another display size is laid over the
    // whole text. This levels any differing sizes within the clue.
    if (useFont.Size() != grid.ClueSettings().ClueFont.Size() && useFont.Size() > 0) {
        edit.SelectAll();
        edit.MergeSelectionFormat(SizeFormat(useFont.Size()));
    }
    // The order matters: the shortened clue is stored before the suffix goes in, otherwise the
    // suffix would be saved as part of the clue.
    if (!suffix.isEmpty()) {
        // Stored at the clue font's size, not at the size it is shown in.
        if (DeleteTrailingBlanks(edit))
            RichEditToClue(clue, edit, grid, &useFont);
        edit.SetSelection(edit.TextLength(), edit.TextLength());
        QTextCursor c = edit.TextCursor();
        c.insertText(QLatin1StringView(" (") + suffix + u')', fontFormat);
        edit.SetTextCursor(c);
    }
}

void RichEditToClue(TClue& clue, TRichEditBase& edit, TGrid& grid, const TFont* font)
{
    grid.SetHasChanged(true);
    const QString text = TrimRightControls(edit.Text());
    if (text.isEmpty()) {
        clue.PlainText = true;
        clue.TextClue.clear();
        clue.RTFClue.clear();
        return;
    }
    // The format test and the size changes below act on the selection, so everything is selected
    // first and the caller's own selection is lost.
    edit.SelectAll();
    const TFont compare = edit.IsNoStyleEdit() ? grid.ClueSettings().ClueFont : grid.GetScreenClueFont();
    if (IsPlainClueFormatting(edit, compare)) {
        clue.PlainText = true;
        clue.TextClue = text;
        clue.RTFClue.clear();
        return;
    }
    // With a clue font of 10 and an edit shown at 14, the text is set to 10 for the export and
    // back to 14 at the end, so the fragment does not depend on the display size.
    const bool resize
        = font && font->Size() != grid.ClueSettings().ClueFont.Size() && grid.ClueSettings().ClueFont.Size() > 0;
    if (resize)
        edit.MergeSelectionFormat(SizeFormat(grid.ClueSettings().ClueFont.Size()));
    QByteArray rtf = GetRichEditAnsiRTF(edit);
    MergeClueFontTable(grid, rtf);
    clue.RTFClue = rtf;
    clue.PlainText = false;
    clue.TextClue.clear();
    if (resize && font->Size() > 0)
        edit.MergeSelectionFormat(SizeFormat(font->Size()));
}

void MergeClueFontTable(TGrid& grid, QByteArray& rtf)
{
    // The table is first read into a map from document font number to list index, then cut away,
    // and the rest is renumbered. List entries are only appended, never moved, because the
    // fragments of other clues refer to them by index.
    const qsizetype table = rtf.indexOf("{\\fonttbl");
    QMap<int, int> mapping;
    qsizetype tableEnd = -1;
    bool listChanged = false;
    if (table >= 0) {
        qsizetype i = table + 9;
        while (i < rtf.size()) {
            const char c = rtf[i];
            if (c == '}') {
                tableEnd = i;
                break;
            }
            if (c != '{') {
                ++i;
                continue;
            }
            // One entry: its own group, nested groups counted.
            qsizetype j = i + 1;
            int depth = 0;
            for (; j < rtf.size(); ++j) {
                // An escaped brace is stepped over with its backslash, so it neither opens nor
                // closes a group.
                if (rtf[j] == '\\') {
                    ++j;
                } else if (rtf[j] == '{') {
                    ++depth;
                } else if (rtf[j] == '}') {
                    if (depth == 0)
                        break;
                    --depth;
                }
            }
            // An entry that never closes leaves tableEnd at -1, and the cut below then keeps
            // everything but the outer bytes.
            if (j >= rtf.size())
                break;
            const QByteArray entry = rtf.mid(i + 1, j - i - 1);
            if (entry.startsWith("\\f")) {
                qsizetype k = 2;
                int number = 0;
                bool digits = false;
                while (k < entry.size() && entry[k] >= '0' && entry[k] <= '9' && number < 100000) {
                    number = number * 10 + (entry[k++] - '0');
                    digits = true;
                }
                // For an entry such as \f0\fnil Arial; the number is 0 and the text after the
                // second backslash, "fnil Arial;", is what the list is searched for.
                const qsizetype second = entry.indexOf('\\', 1);
                if (digits && second >= 0) {
                    const QString text = CharsetToString(entry.mid(second + 1), kCharsetAnsi);
                    qsizetype index = grid.ClueSettings().ClueFontList.indexOf(text);
                    if (index < 0) {
                        grid.ClueSettings().ClueFontList.append(text);
                        index = grid.ClueSettings().ClueFontList.size() - 1;
                        listChanged = true;
                    }
                    mapping.insert(number, int(index));
                }
            }
            i = j + 1;
        }
    }
    if (tableEnd >= 0)
        rtf = '{' + rtf.mid(tableEnd + 1).chopped(rtf.size() > tableEnd + 1 ? 1 : 0);
    else
        rtf = '{' + rtf.mid(1).chopped(rtf.size() > 1 ? 1 : 0);
    bool renumbered = false;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (it.key() != it.value()) {
            // The \xx marks numbers already done. With 0 becoming 1 and 1 becoming 0, writing \f1
            // at once would let the next round turn it back into \f0.
            rtf = ReplaceFontNumber(rtf, it.key(), "\\xx" + QByteArray::number(it.value()));
            renumbered = true;
        }
    }
    if (renumbered)
        rtf.replace("\\xx", "\\f");
    if (listChanged)
        grid.ClueFontListChange();
}

QString GetCluePlainText(TClue& clue, TGrid& grid)
{
    if (!TClue::HasClue(&clue))
        return {};
    if (clue.PlainText)
        return clue.TextClue;
    // The text depends on the fragment and the head that makes it a
    // document, nothing else.
    TClue::TPlainTextMemo& memo = clue.PlainTextMemo;
    const QString& startRtf = grid.ClueSettings().ClueStartRTF;
    if (!memo.Text.isEmpty() && memo.Rtf == clue.RTFClue && memo.StartRtf == startRtf)
        return memo.Text;
    TRichTextBuffer buffer;
    ClueToRichEdit(clue, buffer, grid, nullptr, false);
    const QString text = TrimRightControls(buffer.Text());
    // An empty result is not memoised: the clue turns into an empty plain one, so later calls no
    // longer need the buffer.
    if (text.isEmpty()) {
        clue.PlainText = true;
        clue.TextClue.clear();
        clue.RTFClue.clear();
        memo = {};
    } else
        memo = {clue.RTFClue, startRtf, text};
    return text;
}

QString ClueRtfToText(const QByteArray& rtfClue, const QString& clueStartRtf, bool plain)
{
    TRichTextBuffer buffer;
    buffer.SetAnsiRTF(StringToCharset(clueStartRtf, kCharsetAnsi) + rtfClue.mid(1));
    if (plain) {
        QString text = buffer.Text();
        text.replace(u'\n', u' ');
        return text.simplified();
    }
    return GetRichEditSnippetText(buffer).trimmed();
}

void TrimClueEnd(TClue& clue, TGrid& grid)
{
    TRichTextBuffer buffer;
    // Loading with the clue font and storing with none skips both size changes. A plain clue is
    // already trimmed by the load itself.
    ClueToRichEdit(clue, buffer, grid, &grid.ClueSettings().ClueFont, false);
    if (DeleteTrailingBlanks(buffer))
        RichEditToClue(clue, buffer, grid, nullptr);
}

} // namespace qlx
