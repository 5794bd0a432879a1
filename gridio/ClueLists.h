#pragma once
// Clue lists as RTF fragments and HTML: the options of one list, and the
// helpers that the lists, the plain-text routes and the exports share.
// The lists themselves are TGrid::GetFormattedClues (gridio/ClueLists.cpp).

#include "base/PuzzleTypes.h"

#include <QString>

#include <cstdint>

class QDate;

namespace qlx {

struct TPlainTextOpts;

enum class TCluePeriodOpt : uint8_t { cluePeriodUnchanged = 0, cluePeriodAdd = 1, cluePeriodRemove = 2 };

// What one list looks like; the defaults are those of a plain RTF list.
class TFormattedOpts {
public:
    virtual ~TFormattedOpts() = default;

    // RTF: the clue font's number in the font table. HTML: 1 wraps the
    // lists in a font tag of the clue font.
    int32_t FonIndex = 0;
    TRichFormat AFormat = TRichFormat::RTF;
    // -1 both directions, 1 across only, 0 down only.
    int32_t OnlyDirec = -1;
    // HTML: entries end in a line break instead of a paragraph.
    bool SmallSpaces = false;
    // When not empty each clue is followed by this prefix and its answer.
    QString WithAnswerStr;
    const THTMLOpts* HTMOpts = nullptr;
    const TPlainTextOpts* TextOpts = nullptr;
    // Between two clues of one row or column when clues are numbered by position.
    QString ClueLineSeparator = QStringLiteral(" ");
    TCluePeriodOpt CluePeriod = TCluePeriodOpt::cluePeriodUnchanged;
    // The clues of a direction form one paragraph, separated by ClueSep.
    bool NoPara = false;
    QString ClueSep = QStringLiteral(" \u2013 ");
};

// A whole RTF document of the puzzle (TGrid::GetRTFText).
class TRTFOpts : public TFormattedOpts {
public:
    bool WrapText = false; // text flows around a grid picture in columns
    int32_t NumColumns = 1; // text columns of the lists (1: none)
    bool ColsRight = false; // the grid at the right of the columns
    bool BelowOnly = false; // the lists start below the grid pictures
    bool LatestFormat = false;
    bool CentredGrid = false;
    // Hundredths of a millimetre: the frame that holds the grid beside the
    // columns is made at least this wide, the grid at its outer edge, so
    // that it covers whole text columns and leaves none a narrow strip
    // (0: as wide as the grid).
    int32_t GridFrameWidth = 0;
};

// The date the fields of page headers show (a null date: today's); set by
// tests so that the year, month and day fields are known.
void SetHeaderDate(const QDate& date);

// The bit of THTMLOpts::Bits that adds hint links to HTML clue lists.
constexpr uint8_t HTMLHintLinksBit = 1;

// True for an empty text too.
bool IsAllDigits(const QString& text);
// A font name as it may enter an RTF font table or an HTML attribute:
// without \ { } ; " < > &.
QString SafeFontName(const QString& name);
// A clue's citation as the target of a hint link: an http or https address
// (with "http://" put in front of an address without a scheme) or a
// relative path, escaped for an attribute; empty when the citation is
// neither (another scheme, spaces, an empty text).
QString HintLinkTarget(const QString& citation);
// Wraps text with CR LF at spaces and tabs so that lines stay within
// width characters where a break is possible; tags are never broken.
QString WrapHTMLText(const QString& text, int width);
// Rich clue RTF in the dialect that clue lists copy unchanged: text, bold,
// italic, underline, sub- and superscript, fonts, sizes, colours,
// languages, paragraphs, tabs, Unicode and code-page characters, quotes and
// dashes, in balanced groups.
bool IsClueRTFDialect(const QString& rtf);

} // namespace qlx
