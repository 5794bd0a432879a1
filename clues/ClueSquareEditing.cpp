/*
 * Holds the calculations behind editing a clue square: which arrows it can offer and what they
 * point to, how its text is turned into stored lines, and how large a font fits. The arrow
 * functions work on grid positions and sets of directions. The fitting functions lay text out in a
 * QTextDocument or measure it with font metrics, then widen the box or shrink the font until the
 * lines fit. Several of them change the document, font or width passed in, and GetFontScale
 * resizes the grid for a moment, so callers should mind what they hand over.
 */
#include "clues/ClueSquareEditing.h"

#include "base/WordFormats.h"
#include "grid/Squares.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

// Blanks and control characters, as the square's lines are trimmed.
bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString TrimBlanks(const QString& s)
{
    int a = 0, b = int(s.size());
    while (a < b && IsBlankOrControl(s[a]))
        ++a;
    while (b > a && IsBlankOrControl(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

QString TrimRightBlanks(const QString& s)
{
    int b = int(s.size());
    while (b > 0 && IsBlankOrControl(s[b - 1]))
        --b;
    return s.left(b);
}

} // namespace

// ---------------------------------------------------------------- arrows

DirSet ShownArrowButtons(const TGrid& g, const QPoint& pos)
{
    const int x = pos.x(), y = pos.y();
    const int minLen = g.Fill().MinWdLen;
    DirSet shown;
    auto sq = [&](int sx, int sy) {
        return g.GetSq(sx, sy);
    };
    // Positions count from 1, so this asks for a neighbour above. In each group the arrow to a
    // word's start is set before its opposite, which is offered only when the first is not.
    if (y >= 2) {
        const TSquare* n = sq(x, y - 1);
        shown.Set(TDirecClue::URight, n->AcrossStart());
        // A word running up needs minLen squares above this one. With a minimum of 3, y = 4 is the
        // first row that has them: 1, 2 and 3.
        shown.Set(TDirecClue::UClue, y > minLen && n->DownEndLen() >= minLen);
        shown.Set(TDirecClue::ULeft, n->AcrossEndLen() >= 2 && !shown.Has(TDirecClue::URight));
    }
    if (x < g.xmax()) {
        const TSquare* n = sq(x + 1, y);
        shown.Set(TDirecClue::RDown, n->DownStart());
        shown.Set(TDirecClue::RClue, n->AcrossStart());
        shown.Set(TDirecClue::RUp, n->DownEndLen() >= 2 && !shown.Has(TDirecClue::RDown));
    }
    if (y < g.ymax()) {
        const TSquare* n = sq(x, y + 1);
        shown.Set(TDirecClue::DRight, n->AcrossStart());
        // The same room below: with 10 rows and a minimum of 3 the last row allowed is 7, leaving
        // 8, 9 and 10.
        shown.Set(TDirecClue::DClue, y < g.ymax() - minLen + 1 && n->DownStart());
        shown.Set(TDirecClue::DLeft, n->AcrossEndLen() >= 2 && !shown.Has(TDirecClue::DRight));
    }
    if (x >= 2) {
        const TSquare* n = sq(x - 1, y);
        shown.Set(TDirecClue::LDown, n->DownStart());
        shown.Set(TDirecClue::LClue, x > minLen && n->AcrossEndLen() >= minLen);
        shown.Set(TDirecClue::LUp, n->DownEndLen() >= 2 && !shown.Has(TDirecClue::LDown));
    }
    return shown;
}

TSlotTarget ArrowNeighbour(const QPoint& pos, TDirecClue arrow)
{
    using D = TDirecClue;
    // The first letter of the arrow picks the neighbouring square and the second value tells
    // whether the word there is across. Bent arrows read at right angles to the side they leave
    // by, so URight and ULeft go up to an across word.
    switch (arrow) {
    case D::URight:
    case D::ULeft: return {pos + QPoint(0, -1), true};
    case D::UClue: return {pos + QPoint(0, -1), false};
    case D::RDown:
    case D::RUp: return {pos + QPoint(1, 0), false};
    case D::RClue: return {pos + QPoint(1, 0), true};
    case D::DRight:
    case D::DLeft: return {pos + QPoint(0, 1), true};
    case D::DClue: return {pos + QPoint(0, 1), false};
    case D::LDown:
    case D::LUp: return {pos + QPoint(-1, 0), false};
    case D::LClue: return {pos + QPoint(-1, 0), true};
    default: return {pos, true};
    }
}

void ComposeArrows(DirSet pressed, TDiagSet corners, DirSet& direcs, TDiagSet& diags)
{
    using D = TDirecClue;
    // Built up from nothing, so a DiagArrows bit in pressed has no effect; the corners alone
    // decide it. When several top or bottom arrows are pressed, the first in the loop's order
    // wins.
    direcs = {};
    // One arrow leaves the top and one the bottom, whatever was pressed.
    for (D a : {D::URight, D::UClue, D::ULeft})
        if (pressed.Has(a)) {
            direcs.Include(a);
            break;
        }
    for (D a : {D::LUp, D::LClue, D::LDown, D::RUp, D::RClue, D::RDown})
        if (pressed.Has(a))
            direcs.Include(a);
    for (D a : {D::DLeft, D::DClue, D::DRight})
        if (pressed.Has(a)) {
            direcs.Include(a);
            break;
        }
    // Taken out before the test for emptiness, or a set holding just this member would switch the
    // diagonal arrows on.
    corners.Exclude(TDiagClue::DiagReserved);
    if (!corners.Empty())
        direcs.Include(D::DiagArrows);
    diags = corners;
}

int RaisePosition(float fraction)
{
    if (std::isnan(fraction))
        return 50;
    // The fraction counts from the top and the position from the bottom in percent: 0.25 becomes
    // 75. Values outside 0.1 to 0.9 are clamped, so 0.05 gives 90.
    const float f = std::clamp(fraction, 0.1f, 0.9f);
    return 100 - int(std::lround(f * 100));
}

float RaiseFraction(int position, float readFraction)
{
    // An untouched position returns the fraction exactly as it was read. 0.333 shows as 67, and
    // converting that back would give 0.33; a NaN or out-of-range value is likewise kept.
    if (position == RaisePosition(readFraction))
        return readFraction;
    return float(100 - position) / 100.0f;
}

int DragPosition(int centre, int squareTop, int squareHeight)
{
    if (squareHeight <= 0)
        return 50;
    // Snaps to steps of 5. In a square 200 high, a centre 63 below the top gives 68.5, which
    // becomes 70. Dragging beyond the square stops at 10 or 90.
    const double p = 100.0 - 100.0 * (centre - squareTop) / squareHeight;
    return std::clamp(int(std::lround(p / 5)) * 5, 10, 90);
}

void UpdateUsedArrows(TArrowList& list, TDiagSet shown, bool topDown, bool bottomDown)
{
    for (TArrowPair& p : list) {
        p.Used = shown.Has(p.D);
        const int d = int(p.D);
        // Relies on the numbering of TDiagClue: 0 to 3 belong to the upper half and 4 to 7 to the
        // lower.
        const bool upper = d <= 3;
        bool other = false;
        for (int k = upper ? 0 : 4; k <= (upper ? 3 : 7); ++k)
            if (k != d && shown.Has(TDiagClue(k)))
                other = true;
        // An arrow's own use does not count here, just a straight arrow on its side or another
        // diagonal of the same half.
        p.SideUsed = (upper ? topDown : bottomDown) || other;
    }
}

TArrowWord ArrowWord(const TGrid& grid, const TClueSquare& self, const TSlotTarget& target)
{
    TArrowWord w;
    const TSquare* n = grid.SqAt(target.Pos);
    // A target outside the grid or on a square without a letter gives an empty result.
    if (!n || !n->IsLet())
        return w;
    // The arrow may point into the middle of a word or at its end, so everything below is taken
    // from the word's first square.
    const QPoint start = grid.GetWordStart(target.Pos, target.Across);
    w.Word = BlanksToQuestionMarks(grid.GetRebusWordFrom(start, target.Across, true));
    w.Solution = grid.GetSolutionWord(start, target.Across);
    // This square is passed along so that its own arrow to the word is not reported as the other
    // one.
    w.OtherArrow = grid.ClueSquareDuplicate(grid.SqAt(start)->SlotId(target.Across), &self) != nullptr;
    return w;
}

QString SplitLabelText(const QString& text, int textWidth, int available)
{
    if (available <= 0 || textWidth <= available)
        return text;
    // Cuts by character count, not by measured width. With 20 characters, a width of 250 and 100
    // available, k is 3 and c is 8, giving pieces of 8, 8 and 4. The added 2 keeps c above zero,
    // without which the loop would not advance.
    const int k = textWidth / available + 1;
    const int c = int(text.size()) / k + 2;
    QStringList pieces;
    for (int i = 0; i < text.size(); i += c)
        pieces << text.mid(i, c);
    return pieces.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- text

QChar DividerSpecial(const QFont& font)
{
    const QFontMetrics fm(font);
    const QChar hair(0x200A);
    // Falls back to the degree sign when the font's hair space is no narrower than a blank.
    return fm.horizontalAdvance(hair) < fm.horizontalAdvance(QLatin1Char(' ')) ? hair : QChar(0x00B0);
}

bool IsDividerLine(const QString& line, QChar special)
{
    if (line == QLatin1String("-"))
        return true;
    // The marker counts only when followed by an underscore, so a hair space or degree sign
    // elsewhere in a clue does not make a divider.
    return line.contains(QString(special) + QLatin1Char('_'));
}

QString DividerText(const QFont& font, QChar special, int boxWidth, bool fullLength)
{
    const QFontMetrics fm(font);
    const int ws = fm.horizontalAdvance(special);
    const int wu = std::max(1, fm.horizontalAdvance(QLatin1Char('_')));
    // The full length takes 95% of the width left between the two markers, the short one 5/7. With
    // a box of 100, markers of 2 and underscores of 8, that is 11 or 8 underscores.
    const int n = fullLength ? (boxWidth * 19 - ws * 38) / (wu * 20) : (boxWidth - 2 * ws) * 5 / (wu * 7);
    // A box narrower than its markers gives a count of zero or less, so at least one underscore is
    // kept for IsDividerLine to recognise.
    return QString(special) + QString(std::max(1, n), QLatin1Char('_')) + QString(special);
}

QStringList StoredClueLines(const QStringList& boxLines, bool halfLines, QChar special)
{
    QStringList kept;
    for (int i = 0; i < boxLines.size(); ++i) {
        QString l = boxLines[i];
        // Without half lines a divider is not turned into "-" but goes through the steps below
        // like other text.
        if (halfLines && IsDividerLine(l, special)) {
            kept << QStringLiteral("-");
            continue;
        }
        // Lines that begin with a NUL character are not part of the clue and are left out.
        if (!l.isEmpty() && l[0].unicode() == 0)
            continue;
        l = TrimBlanks(l);
        if (i == boxLines.size() - 1 && l.isEmpty())
            continue;
        kept << l;
    }
    // Joined and trimmed at the end: trailing blank lines go.
    while (!kept.isEmpty() && kept.back().isEmpty())
        kept.removeLast();
    return kept;
}

QString DisplayTextOf(const QStringList& lines)
{
    QStringList t;
    for (const QString& l : lines)
        t << TrimBlanks(l);
    // Blank lines at the end go, while those at the start or in the middle stay and keep their
    // height.
    return TrimRightBlanks(t.join(QLatin1Char('\n')));
}

int CountStoredClueLines(const TClueSquare& sq, bool halfLines)
{
    int n = int(sq.ClueLines().size());
    if (!halfLines)
        n -= sq.GetNumDividerLines(false);
    // An empty clue still takes up one line.
    return std::max(1, n);
}

int CountBoxClueLines(const QStringList& boxLines, bool halfLines, QChar special, int caretLine)
{
    if (!halfLines)
        return int(boxLines.size());
    int n = 0;
    for (int i = 0; i < boxLines.size(); ++i) {
        const QString& l = boxLines[i];
        if (IsDividerLine(l, special))
            continue;
        // The empty line holding the caret is not counted until something is typed on it. The
        // result can therefore be 0.
        if (!l.isEmpty() || i != caretLine)
            ++n;
    }
    return n;
}

TClueSqLines ClampedClueSqLines(int maxLines, bool halfLines)
{
    TClueSqLines r;
    r.lines = std::clamp(maxLines, 1, 10);
    // Ten lines is the limit including the half line, so a half is refused on top of ten.
    r.half = halfLines && r.lines < 10;
    return r;
}

// ---------------------------------------------------------------- fitting

void SetFontPixelHeight(QFont& font, int pixels)
{
    // The height is the font's cell: the largest pixel size whose line
    // height stays within it.
    pixels = std::max(1, pixels);
    // The line height is usually more than the pixel size, so the search starts at the wanted
    // height and goes down. A size of 1 ends it even if the line is still taller.
    int size = pixels;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > pixels)
        font.setPixelSize(--size);
}

int FontPixelHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

int FontPointSize(const QFont& font, int dpi)
{
    // Fonts set in points have no pixel size and are converted first. At 96 dpi, 16 pixels make 12
    // points.
    const int px = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * dpi / 72.0));
    return int(std::lround(px * 72.0 / std::max(1, dpi)));
}

QStringList DocumentShownLines(QTextDocument& doc)
{
    // Line data exists only after layout, which Qt may put off; asking for the size makes it
    // happen.
    doc.documentLayout()->documentSize();
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Forces the block's layout.
        doc.documentLayout()->blockBoundingRect(b);
        const QTextLayout* l = b.layout();
        const QString text = b.text();
        // An empty block still gives one empty line, so blank lines are counted as well.
        if (!l || l->lineCount() <= 1) {
            lines << text;
            continue;
        }
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

int DocumentLineCount(QTextDocument& doc)
{
    return int(DocumentShownLines(doc).size());
}

namespace {

void SetWrap(QTextDocument& doc, int width)
{
    QTextOption o = doc.defaultTextOption();
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(o);
    // Set after the wrap mode, so the new width applies to a document that may also break inside
    // words.
    doc.setTextWidth(width);
}

// Smaller by one pixel at a time until the point size changes; false when
// the font is at 2 points already.
bool ShrinkOnePoint(QFont& font, int dpi)
{
    const int points = FontPointSize(font, dpi);
    if (points <= 2)
        return false;
    int px = font.pixelSize();
    // Expects a font sized in pixels. One point can take several steps: at 96 dpi 15 and 14 pixels
    // both round to 11 points, and 13 is the first to give 10.
    while (px > 1 && FontPointSize(font, dpi) == points)
        font.setPixelSize(--px);
    return true;
}

} // namespace

TFullSizeLayout FitDisplayFont(const QFont& font, int panelHeight, int maxLines, bool halfLines, int halfPercent)
{
    TFullSizeLayout r;
    const int p = halfLines ? halfPercent : 0;
    const int lines = std::max(1, maxLines);
    // A first guess from the proportions: a panel of 100 with 3 lines and a half line of 50% gives
    // 10000 / 350, rounded to 29. The loop below then corrects it by measuring.
    int h = int(std::lround(100.0 * panelHeight / (p + lines * 100)));
    // The test text stands in for the half line with a full one, so it may exceed the panel by
    // about half a line. For a height of 29 that allowance is 15.
    const int a = halfLines ? h / 2 + 1 : 0;
    QStringList test;
    for (int i = 0; i < lines + (halfLines ? 1 : 0); ++i)
        test << QStringLiteral("1");
    QTextDocument doc;
    // The default margin would be counted into the measured height.
    doc.setDocumentMargin(0);
    doc.setPlainText(test.join(QLatin1Char('\n')));
    QFont f = font;
    for (;;) {
        SetFontPixelHeight(f, h);
        doc.setDefaultFont(f);
        r.TextHeight = int(std::ceil(doc.size().height()));
        // Stops two pixels short of the limit, or at a height of 1, where nothing smaller can be
        // tried.
        if (r.TextHeight < a + panelHeight - 2 || h <= 1)
            break;
        --h;
    }
    r.FontHeight = h;
    // The character height (the cell less its internal leading) per line.
    r.FittingWidth = int(std::lround((f.pixelSize() + 1) * (p + lines * 100) / 100.0)) + 2;
    return r;
}

// Widens the box first, 4 pixels at a time, and reduces the font only once maxWidth is reached.
// The final width is handed back through the reference and the document keeps its last layout, but
// the font is a copy, so its size comes back just as the returned height.
int FitTextLines(QTextDocument& doc, QFont font, int& width, int maxWidth, int lines, int dpi)
{
    doc.setDefaultFont(font);
    SetWrap(doc, width);
    while (DocumentLineCount(doc) > lines) {
        if (width >= maxWidth) {
            // At its widest the box can only take a smaller font; at 2
            // points nothing more can be done and the layout stays.
            if (!ShrinkOnePoint(font, dpi))
                break;
            doc.setDefaultFont(font);
        } else {
            width = std::min(width + 4, maxWidth);
        }
        // Repeated after a font change too, so the count above sees the new layout.
        SetWrap(doc, width);
    }
    return FontPixelHeight(font);
}

int ShrinkTestFont(QTextDocument& measure, const QFont& font, int fittingFontHeight, int fittingWidth, int maxWidth,
                   const QStringList& fittingLines, int dpi)
{
    QFont f = font;
    SetFontPixelHeight(f, fittingFontHeight);
    measure.setPlainText(fittingLines.join(QLatin1Char('\n')));
    int width = fittingWidth;
    // Allowing as many lines as the text has means that none may wrap. The width limit is raised
    // to the starting width if it was smaller, and the width reached is not passed on. The
    // measuring document loses its previous text.
    return FitTextLines(measure, f, width, std::max(maxWidth, fittingWidth), std::max(1, int(fittingLines.size())),
                        dpi);
}

bool HasSplitWord(QTextDocument& doc)
{
    // Called for the layout it forces; the count is not needed.
    DocumentLineCount(doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        const QString t = b.text();
        for (int i = 0; l && i + 1 < l->lineCount(); ++i) {
            const int next = l->lineAt(i + 1).textStart();
            // A letter or digit on both sides of the wrap means the line broke inside a word.
            // Wraps at a blank or after a hyphen do not count.
            if (next > 0 && next < t.size() && t[next - 1].isLetterOrNumber() && t[next].isLetterOrNumber())
                return true;
        }
    }
    return false;
}

bool BreakWrappedLines(QTextDocument& doc)
{
    DocumentLineCount(doc);
    // The breaks as document positions, taken before any is changed.
    std::vector<int> breaks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        for (int i = 0; l && i + 1 < l->lineCount(); ++i)
            breaks.push_back(b.position() + l->lineAt(i + 1).textStart());
    }
    bool changed = false;
    QTextCursor c(&doc);
    // Groups the insertions into one undo step.
    c.beginEditBlock();
    // From the last break to the first, because each insertion shifts the positions behind it.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        const QChar before = doc.characterAt(*it - 1);
        // A wrap inside a word stays a soft one, since a real break would cut the word in the text
        // itself.
        if (before.isLetterOrNumber() || before == QLatin1Char('\n') || before == QLatin1Char('\r')
            || before == QChar::ParagraphSeparator)
            continue;
        c.setPosition(*it - 1);
        if (before == QLatin1Char(' ')) {
            // Selects the blank so that the new block replaces it and the next line does not begin
            // with it. After other characters, such as a hyphen, nothing is removed.
            c.setPosition(*it, QTextCursor::KeepAnchor);
            c.insertBlock();
        } else {
            c.setPosition(*it);
            c.insertBlock();
        }
        changed = true;
    }
    c.endEditBlock();
    return changed;
}

// Gives the percentage to which the font must shrink for each line to fit the square's width, 100
// meaning not at all. The starting size is the one at which maxLines fill the height.
int GetFontScale(TGrid& grid, const QPoint& pos, const QStringList& lines, int maxLines, bool halfLines)
{
    const TSquare* sq = grid.SqAt(pos);
    if (!sq)
        return 100;
    // Measured at a cell of 1000 pixels; the grid gets its size back on
    // every way out, and nothing is drawn meanwhile.
    struct TCellSizeGuard {
        TGrid& g;
        int old;
        ~TCellSizeGuard()
        {
            g.SetCellSize(old);
            g.Layout().CellSize = old; // also a size below the smallest cell (not laid out yet)
        }
    } guard{grid, grid.Layout().CellSize};
    grid.SetCellSize(1000);
    // The rectangle must be read after the resize, as it depends on the cell size.
    const QRect r = sq->GdiRect().Normalized().ToQRect();
    const int W = r.width() - grid.Layout().CellSize / 100;
    const int H = r.height();
    const int p = halfLines ? grid.Look().HalfLinePercent : 0;
    // A height of 1000 with 4 lines and no half line gives 250.
    int a = 100 * H / (p + std::max(1, maxLines) * 100);
    QFont f = grid.Look().Font.Font();
    f.setPixelSize(std::max(1, a));
    const int first = QFontMetrics(f).height();
    const QChar special(0x200A);
    bool again = true;
    while (again && a > 3) {
        again = false;
        const QFontMetrics fm(f);
        for (const QString& l : lines) {
            if (l.size() < 2 || IsDividerLine(l, special))
                continue;
            const int w = fm.horizontalAdvance(l);
            if (w > W) {
                // Scales straight to the ratio instead of stepping: at 250 with a text of 1200 in
                // 990, the next size is 207. The a - 1 makes each pass smaller, so the loop ends,
                // and the 64-bit product cannot overflow.
                a = std::min(a - 1, int(int64_t(a) * W / w + 1));
                f.setPixelSize(std::max(1, a));
                again = true;
                // The widths of lines already passed belong to the old size, so the check starts
                // over with the new one.
                break;
            }
        }
    }
    // Compares real line heights rather than pixel sizes, so the font's own rounding is included.
    return first > 0 ? 100 * QFontMetrics(f).height() / first : 100;
}

} // namespace qlx
