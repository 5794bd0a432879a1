#pragma once
// Text documents of the printout laid out in twips: shared by the clue
// lists, the page headers and the column layout.

#include "base/Font.h"

class QPaintDevice;
class QTextDocument;

namespace qlx {

// A device of 1440 dots per inch: documents laid out on it measure in twips.
QPaintDevice* TwipsDevice();
QFont DocumentFont(const TFont& f);
// Lays doc out in twips at the given width, without a margin.
void LayoutInTwips(QTextDocument& doc, int width);
// The default font and the layout in twips.
void PrepareDocument(QTextDocument& doc, const TFont& font, int width);
int DocumentHeight(const QTextDocument& doc);

} // namespace qlx
