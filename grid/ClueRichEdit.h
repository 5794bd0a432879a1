#pragma once
// Clue text in the rich edit: the one way a clue's text enters or leaves a
// rich edit. A formatted clue keeps an RTF fragment ("{" + the body of a
// document after its font table) whose font numbers index the grid's
// ClueFontList; the grid's ClueStartRTF is the head that makes it a document.

#include <QByteArray>
#include <QString>

namespace qlx {

class TClue;
class TFont;
class TGrid;
class TRichEditBase;

// Loads the clue into the edit. font null: the grid's screen clue font.
// keepAttributes leaves the edit's own formatting alone; a suffix is shown
// after the clue as " (suffix)".
void ClueToRichEdit(TClue& clue, TRichEditBase& edit, TGrid& grid, const TFont* font, bool keepAttributes,
                    const QString& suffix = QString());
// Stores the edit's content into the clue: plain text when it carries no
// formatting of its own, else clue RTF. Marks the grid changed.
void RichEditToClue(TClue& clue, TRichEditBase& edit, TGrid& grid, const TFont* font);
// Rewrites a whole RTF document into the clue RTF form, adding its fonts to
// the grid's ClueFontList and renumbering them.
void MergeClueFontTable(TGrid& grid, QByteArray& rtf);
// The clue's text without formatting and trailing blanks.
QString GetCluePlainText(TClue& clue, TGrid& grid);
// A clue's RTF fragment, read with the grid's clue RTF start, through the
// rich edit: tagged text (plain when it carries no formatting), or with
// plain set the text on one line. The converter the program installs for
// clue records.
QString ClueRtfToText(const QByteArray& rtfClue, const QString& clueStartRtf, bool plain);
// Removes trailing white space from a formatted clue.
void TrimClueEnd(TClue& clue, TGrid& grid);
// The selection carries no formatting beyond the font's own styles
// (typeface, size and uniform sub- or superscript are not compared).
bool IsPlainClueFormatting(const TRichEditBase& edit, const TFont& font);

} // namespace qlx
