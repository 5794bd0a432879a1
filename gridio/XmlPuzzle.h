#pragma once
// The XML puzzle document: its names, the converters between attribute
// texts and grid values, and the guarded parse that every reader of outside
// XML goes through.
//
// Reader and writer address the tree directly (pugixml nodes); elements are
// matched by their local name, so a document with or without namespace
// prefixes reads alike. Numbers are written with "." whatever the user's
// locale, and every number read must fit in 32 bits.

#include "base/PuzzleTypes.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace qlx {

// The squares' XML elements between the passes of one read or write
// (indexed by the square's array index).
struct TXMLNodeTable {
    std::vector<pugi::xml_node> Cells;
};

// The two namespace URIs the writer declares; the reader recognises the
// puzzle element by the fragment alone.
extern const char* const kXMLQuorlexNamespace;
extern const char* const kXMLPuzzleNamespace;
extern const char* const kXMLPuzzleFragment; // "xml/rectangular-puzzle"

// The message of a puzzle file larger than the limit of its kind.
inline QString PuzzleTooLargeText(qint64 bytes, qint64 limit)
{
    return QStringLiteral("El archivo es demasiado grande para ser un rompecabezas (%1 MB; se admiten %2 MB).")
        .arg(bytes / (1024 * 1024))
        .arg(limit / (1024 * 1024));
}

// Limits on outside documents. A file, a text or a nesting depth beyond them
// is refused with a message before anything is decoded.
struct TXMLLimits {
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
    static constexpr int MaxTextChars = 1024 * 1024; // one attribute or text run
    static constexpr int MaxBase64Chars = 24 * 1024 * 1024; // one encoded picture
    static constexpr int MaxDepth = 256;
    static constexpr int MaxCellsChildren = 2500; // parts of one word
};

// Parses outside XML text into doc. Refuses, with SimpleMessageException
// and a message for the user: a text beyond the size limit, a DOCTYPE
// (so no entity beyond the five predefined ones can exist), text that is not
// well-formed, elements nested beyond the depth limit, and attribute or text
// runs beyond the length limits (encoded pictures have their own, larger
// limit). Whitespace-only text runs are kept.
void ParseXMLDocument(const QByteArray& text, pugi::xml_document& doc);
// A document or node as UTF-8 text, indented by two blanks.
QByteArray XMLNodeBytes(const pugi::xml_node& node, unsigned flags = pugi::format_default);

// ---- node access by local name
// The part of a node name after its prefix.
const char* XMLLocalName(const pugi::xml_node& node);
bool XMLNameIs(const pugi::xml_node& node, const char* localName);
// The first child element with that local name (empty node when none).
pugi::xml_node XMLChild(const pugi::xml_node& node, const char* localName);
// The first element below start (start itself not tested), in document
// order, with that local name.
pugi::xml_node XMLFindElement(const pugi::xml_node& start, const char* localName);
// The text of a text-only element (empty for one with child elements).
// This and XMLAttrText leave out what a reader cannot see (format
// characters, noncharacters): a document is text from outside.
QString XMLNodeText(const pugi::xml_node& node);
// The element holds text only (no child elements).
bool XMLIsTextElement(const pugi::xml_node& node);
// Adds an element in no namespace: unqualified names inside the puzzle.
pugi::xml_node XMLAddChild(pugi::xml_node& parent, const char* name);

// ---- typed attributes; an absent attribute reads as empty, 0 or False
QString XMLAttrText(const pugi::xml_node& node, const char* name);
bool XMLHasAttr(const pugi::xml_node& node, const char* name);
// An integer attribute; text that is not a 32-bit integer raises
// EConvertError naming the attribute.
int32_t XMLAttrInt(const pugi::xml_node& node, const char* name);
// A Boolean: "true" in any case, or a number that is not 0.
bool XMLAttrBool(const pugi::xml_node& node, const char* name);
// A decimal fraction with "."; EConvertError when it is not one.
double XMLAttrNumber(const pugi::xml_node& node, const char* name);

void XMLSetAttr(pugi::xml_node& node, const char* name, const QString& value);
void XMLSetAttr(pugi::xml_node& node, const char* name, int value);
void XMLSetBoolAttr(pugi::xml_node& node, const char* name, bool value);
void XMLSetNumberAttr(pugi::xml_node& node, const char* name, double value);
void XMLSetText(pugi::xml_node& node, const QString& text);

// ---- converters
// General form with up to 15 significant digits and "." (0.7, 0.25).
QString FormatXMLNumber(double v);
// A number text; nothing when it is not one.
bool ParseXMLNumber(const QString& text, double& v);
// A decimal integer of 32 bits with optional sign.
bool ParseXMLInt(const QString& text, int32_t& v);

// "#rrggbb"; clDefault gives an empty text. clNone is not a colour: the
// writer leaves it out like clDefault (ColorToXML gives "#ffff1f" for it).
QString ColorToXML(TColor c);
TColor XMLToColor(const QString& text, TColor def);
// "a-b" gives a, b and True; "n" gives n, n and False; anything else raises
// EConvertError.
bool XMLToRange(const QString& text, int& a, int& b);
// "letter", "block", "void", "clue" as 0 to 3; anything else 0.
int XMLToCellType(const QString& text);
TNumberingMethod XMLToNumbering(const QString& text);
QString NumberingToXML(TNumberingMethod m);
TDirecClue XMLToArrow(const QString& from, const QString& to);
TDiagClue XMLToDiagArrow(const QString& from, const QString& to);
// The side an arrow enters its cell through and where it continues.
void ArrowToXML(TDirecClue a, QString& from, QString& to);
void DiagArrowToXML(TDiagClue d, QString& from, QString& to);
QPoint XMLSideToOffset(const QString& from);

// Whether a text is a valid XML element name of its own (metadata keys
// become element names).
bool IsValidXMLName(const QString& name);

} // namespace qlx
