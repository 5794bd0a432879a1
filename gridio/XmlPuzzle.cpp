// Names, converters and the guarded parse of the XML puzzle document.

#include "gridio/XmlPuzzle.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"

#include <charconv>
#include <string>
#include <cstring>
#include <vector>

namespace qlx {

namespace {

// The parser's reason in the program's language: its own descriptions are
// English.
QString XmlParseStatusText(pugi::xml_parse_status status)
{
    // Turns the parser's status into the short reason that ParseXMLDocument puts into its message,
    // next to the position.
    switch (status) {
    case pugi::status_file_not_found: return QStringLiteral("no se encontró el archivo");
    case pugi::status_io_error: return QStringLiteral("no se pudo leer");
    case pugi::status_out_of_memory: return QStringLiteral("no hay memoria suficiente");
    case pugi::status_unrecognized_tag: return QStringLiteral("una etiqueta no se reconoce");
    case pugi::status_bad_pi: return QStringLiteral("una instrucción de proceso está mal formada");
    case pugi::status_bad_comment: return QStringLiteral("un comentario está mal formado");
    case pugi::status_bad_cdata: return QStringLiteral("una sección CDATA está mal formada");
    case pugi::status_bad_doctype: return QStringLiteral("la declaración de tipo está mal formada");
    case pugi::status_bad_pcdata: return QStringLiteral("un texto está mal formado");
    case pugi::status_bad_start_element: return QStringLiteral("una etiqueta de apertura está mal formada");
    case pugi::status_bad_attribute: return QStringLiteral("un atributo está mal formado");
    case pugi::status_bad_end_element: return QStringLiteral("una etiqueta de cierre está mal formada");
    // pugixml also gives this status when the text ends while an element is still open, hence the
    // second half of the wording.
    case pugi::status_end_element_mismatch:
        return QStringLiteral("una etiqueta de cierre no corresponde a la abierta, o falta");
    case pugi::status_append_invalid_root: return QStringLiteral("el documento no tiene un elemento raíz válido");
    // An empty text ends up here: pugixml wants at least one element unless it is told to parse a
    // fragment.
    case pugi::status_no_document_element: return QStringLiteral("no hay ningún elemento");
    // Catches pugi::status_internal_error and any status without a case of its own, so the message
    // is not left with an empty reason.
    default: return QStringLiteral("error de sintaxis");
    }
}

} // namespace

const char* const kXMLQuorlexNamespace = "https://www.quorlex.com/xml/quorlex";
const char* const kXMLPuzzleNamespace = "https://www.quorlex.com/xml/rectangular-puzzle";
// This is the tail of kXMLPuzzleNamespace and has to stay so: readers go by this text, so changing
// one without the other would make documents that declare the namespace unrecognisable.
const char* const kXMLPuzzleFragment = "xml/rectangular-puzzle";

namespace {

QString FromUtf8(const char* s)
{
    return QString::fromUtf8(s);
}

// Length limit of a text run: encoded pictures may be large, nothing else.
bool UnderEncodedImage(const pugi::xml_node& textNode)
{
    // The limit depends on the element directly around the text, whatever prefix it carries. A
    // text run has no name of its own to test.
    return XMLNameIs(textNode.parent(), "encoded-image");
}

// Applies the limits that the parser does not know to a tree that is already built, and throws at
// the first breach it meets. The walk keeps its own stack, so deep nesting costs heap memory and
// not call stack. Siblings are pushed in order and taken from the end, so with several breaches
// the one reported need not be the first in the document.
void CheckTree(const pugi::xml_document& doc)
{
    struct Item {
        pugi::xml_node node;
        int depth;
    };
    std::vector<Item> stack;
    // Top-level nodes count as depth 1. A DOCTYPE sits on this level, next to the root element.
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        stack.push_back({c, 1});
    while (!stack.empty()) {
        // A copy, because pop_back destroys the entry and the push_back calls further down may
        // move the whole vector.
        const Item it = stack.back();
        stack.pop_back();
        if (it.node.type() == pugi::node_doctype)
            throw SimpleMessageException(QStringLiteral(
                "El archivo contiene una declaración DOCTYPE. Por seguridad no se abren archivos XML con DOCTYPE."));
        // Tested before the node type is looked at, so text runs count as a level too: with a
        // limit of 256, an element at depth 256 passes, but any child of it, even a blank text
        // run, is at 257 and is refused.
        if (it.depth > TXMLLimits::MaxDepth)
            throw SimpleMessageException(
                QStringLiteral("El archivo XML anida elementos a más de %1 niveles.").arg(TXMLLimits::MaxDepth));
        if (it.node.type() == pugi::node_pcdata || it.node.type() == pugi::node_cdata) {
            // strlen counts UTF-8 bytes, so a letter such as "ñ" weighs two against the limit.
            const size_t len = std::strlen(it.node.value());
            if (UnderEncodedImage(it.node)) {
                if (len > size_t(TXMLLimits::MaxBase64Chars))
                    throw SimpleMessageException(
                        QStringLiteral("El archivo XML contiene una imagen codificada demasiado grande "
                                       "(%1 caracteres; se admiten %2).")
                            .arg(len)
                            .arg(TXMLLimits::MaxBase64Chars));
            } else if (len > size_t(TXMLLimits::MaxTextChars)) {
                throw SimpleMessageException(
                    QStringLiteral("El archivo XML contiene un texto demasiado largo (%1 caracteres; se admiten %2).")
                        .arg(len)
                        .arg(TXMLLimits::MaxTextChars));
            }
            // Text runs have neither attributes nor children, so nothing below applies to them.
            continue;
        }
        // Attributes get the ordinary text limit in every element, including those around encoded
        // pictures.
        for (pugi::xml_attribute a = it.node.first_attribute(); a; a = a.next_attribute()) {
            const size_t len = std::strlen(a.value());
            if (len > size_t(TXMLLimits::MaxTextChars))
                throw SimpleMessageException(
                    QStringLiteral(
                        "El atributo «%1» del archivo XML es demasiado largo (%2 caracteres; se admiten %3).")
                        .arg(FromUtf8(a.name()))
                        .arg(len)
                        .arg(TXMLLimits::MaxTextChars));
        }
        // Children are pushed one level deeper, and their depth is tested when they are popped.
        // The stack therefore holds nodes still waiting, not a path from the root.
        for (pugi::xml_node c = it.node.first_child(); c; c = c.next_sibling())
            stack.push_back({c, it.depth + 1});
    }
}

} // namespace

// The checks run from cheap to costly: size, syntax, then the walk over the tree. When it throws,
// doc may hold part of a tree or a complete but refused one, so the caller must not read doc after
// an exception.
void ParseXMLDocument(const QByteArray& text, pugi::xml_document& doc)
{
    // Comes before load_buffer, which makes its own copy of the text. A text of exactly 67108864
    // bytes (64 MB) still passes.
    if (text.size() > TXMLLimits::MaxFileBytes)
        throw SimpleMessageException(QStringLiteral("El archivo es demasiado grande para ser un rompecabezas "
                                                    "(%1 MB; se admiten %2 MB).")
                                         .arg(text.size() / (1024 * 1024))
                                         .arg(TXMLLimits::MaxFileBytes / (1024 * 1024)));
    // DOCTYPE nodes are kept so that they can be refused; pugixml never
    // expands entities beyond the predefined ones.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata;
    // The encoding is fixed, so pugixml neither guesses it from the first bytes nor follows the
    // one named in the XML declaration.
    const pugi::xml_parse_result r
        = doc.load_buffer(text.constData(), size_t(text.size()), options, pugi::encoding_utf8);
    // The result converts to true for status_ok alone. On failure CheckTree is not reached, so the
    // DOCTYPE refusal has to be repeated here on the raw bytes.
    if (!r) {
        // A DOCTYPE the parser cannot even read is still a DOCTYPE.
        if (text.contains("<!DOCTYPE"))
            throw SimpleMessageException(QStringLiteral(
                "El archivo contiene una declaración DOCTYPE. Por seguridad no se abren archivos XML con DOCTYPE."));
        throw SimpleMessageException(QStringLiteral("El archivo no es un documento XML válido: %1 (posición %2).")
                                         .arg(XmlParseStatusText(r.status))
                                         .arg(r.offset));
    }
    // A well-formed text can still hold a DOCTYPE node, or runs and nesting beyond the limits.
    // Without this call they would reach the readers.
    CheckTree(doc);
}

QByteArray XMLNodeBytes(const pugi::xml_node& node, unsigned flags)
{
    // pugixml hands its output over in many small pieces: they gather in a
    // std::string, which grows by doubling, and are copied out once.
    struct TWriter : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    // Starts with 64 KB, so small documents are gathered without a single reallocation.
    w.out.reserve(64 * 1024);
    // save puts the XML declaration in front unless the flags suppress it; print writes the node
    // alone. A whole document must take the first branch to get its declaration.
    if (node.type() == pugi::node_document)
        static_cast<const pugi::xml_document&>(node).save(w, "  ", flags, pugi::encoding_utf8);
    else
        node.print(w, "  ", flags, pugi::encoding_utf8);
    // pugixml writes a control character of a value as a character
    // reference ("&#27;"), which XML 1.0 forbids and strict readers refuse.
    return RemoveXmlForbiddenUtf8(QByteArray(w.out.data(), qsizetype(w.out.size())));
}

// ---------------------------------------------------------------- node access

const char* XMLLocalName(const pugi::xml_node& node)
{
    // pugixml returns an empty string, not a null pointer, for a node without a name, so strchr
    // can run on it unchecked.
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    // For "q:grid" the result points at "grid" inside the node's own name. Nothing is copied, so
    // the pointer is good only as long as the node keeps that name.
    return colon ? colon + 1 : name;
}

bool XMLNameIs(const pugi::xml_node& node, const char* localName)
{
    // The type test comes first, so an empty node or a text run matches nothing, not even an empty
    // localName.
    return node.type() == pugi::node_element && std::strcmp(XMLLocalName(node), localName) == 0;
}

pugi::xml_node XMLChild(const pugi::xml_node& node, const char* localName)
{
    // Looks at direct children only; XMLFindElement is the one that descends. An empty node has no
    // children and gives an empty result, so lookups can be chained without testing each step.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (XMLNameIs(c, localName))
            return c;
    return {};
}

pugi::xml_node XMLFindElement(const pugi::xml_node& start, const char* localName)
{
    // Document order without recursion: an element before its children,
    // children before the next sibling.
    pugi::xml_node cur = start.first_child();
    // For a start holding a(b) and c the walk goes a, b, back up to a, then c. When c has no
    // sibling the climb reaches start and the search ends.
    while (cur) {
        if (XMLNameIs(cur, localName))
            return cur;
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until a node has a next sibling. The stop at start keeps the search inside its
        // subtree: without it the walk would go on into the siblings of start.
        while (cur && !cur.next_sibling() && cur != start)
            cur = cur.parent();
        if (!cur || cur == start)
            break;
        cur = cur.next_sibling();
    }
    return {};
}

bool XMLIsTextElement(const pugi::xml_node& node)
{
    // Comments and other non-element nodes do not count against it, and an element with no
    // children at all is a text element.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return false;
    return true;
}

QString XMLNodeText(const pugi::xml_node& node)
{
    if (!node || !XMLIsTextElement(node))
        return {};
    // Text may be split into several runs around CDATA sections, so they are joined before
    // decoding: the text a, a CDATA section holding "<b>" and the text c read as "a<b>c".
    QByteArray bytes;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            bytes += c.value();
    return WithoutInvisibleMarks(QString::fromUtf8(bytes));
}

pugi::xml_node XMLAddChild(pugi::xml_node& parent, const char* name)
{
    return parent.append_child(name);
}

// ---------------------------------------------------------------- attributes

QString XMLAttrText(const pugi::xml_node& node, const char* name)
{
    // Blanks at the ends are kept; callers that compare the text trim it themselves, as
    // XMLAttrBool does.
    return WithoutInvisibleMarks(FromUtf8(node.attribute(name).value()));
}

bool XMLHasAttr(const pugi::xml_node& node, const char* name)
{
    // empty() asks whether the attribute is missing, not whether its value is blank: an attribute
    // written as name="" counts as present here.
    return !node.attribute(name).empty();
}

int32_t XMLAttrInt(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute a = node.attribute(name);
    // Only a missing attribute reads as 0. One that is present with an empty value goes on to
    // ParseXMLInt, fails there and raises the error.
    if (a.empty())
        return 0;
    int32_t v = 0;
    // The message quotes at most 40 characters of the value, which in an outside document may be
    // as long as the text limit allows.
    if (!ParseXMLInt(FromUtf8(a.value()), v))
        throw EConvertError(QStringLiteral("El atributo «%1» tiene el valor «%2», que no es un número entero válido.")
                                .arg(FromUtf8(name), FromUtf8(a.value()).left(40)));
    return v;
}

bool XMLAttrBool(const pugi::xml_node& node, const char* name)
{
    const QString t = XMLAttrText(node, name).trimmed();
    // Unlike the two numeric readers, this one takes an empty or blank value like a missing
    // attribute and raises nothing.
    if (t.isEmpty())
        return false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // "1" and "-1" give true, "0" and "0.0" give false, and a word such as "yes" raises the error.
    double v = 0;
    if (ParseXMLNumber(t, v))
        return v != 0;
    throw EConvertError(QStringLiteral("El atributo «%1» tiene el valor «%2», que no es un valor lógico.")
                            .arg(FromUtf8(name), t.left(40)));
}

double XMLAttrNumber(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute a = node.attribute(name);
    // Same rule as in XMLAttrInt: missing gives 0, while present but empty is an error.
    if (a.empty())
        return 0;
    double v = 0;
    if (!ParseXMLNumber(FromUtf8(a.value()), v))
        throw EConvertError(QStringLiteral("El atributo «%1» tiene el valor «%2», que no es un número válido.")
                                .arg(FromUtf8(name), FromUtf8(a.value()).left(40)));
    return v;
}

// Values reach pugixml as C strings: a NUL would end the text there and
// lose the rest, and other characters XML forbids could not be read back.
// They go before the text is handed over.
void XMLSetAttr(pugi::xml_node& node, const char* name, const QString& value)
{
    // append_attribute does not look for an attribute of the same name, so each name may be set
    // once per node: a second call would write it twice, which is not well-formed. This holds for
    // the other setters too. The temporary UTF-8 bytes live to the end of the statement, long
    // enough for pugixml to copy them.
    node.append_attribute(name).set_value(RemoveXmlForbidden(value).toUtf8().constData());
}

void XMLSetAttr(pugi::xml_node& node, const char* name, int value)
{
    node.append_attribute(name).set_value(value);
}

void XMLSetBoolAttr(pugi::xml_node& node, const char* name, bool value)
{
    // These are the two words XMLAttrBool reads back.
    node.append_attribute(name).set_value(value ? "true" : "false");
}

void XMLSetNumberAttr(pugi::xml_node& node, const char* name, double value)
{
    // The formatted number is pure ASCII, so nothing is lost in Latin-1.
    node.append_attribute(name).set_value(FormatXMLNumber(value).toLatin1().constData());
}

void XMLSetText(pugi::xml_node& node, const QString& text)
{
    // An empty text adds no node, so the element stays without children. Each call appends a
    // further run, and XMLNodeText would read several as one text.
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(RemoveXmlForbidden(text).toUtf8().constData());
}

// ---------------------------------------------------------------- converters

QString FormatXMLNumber(double v)
{
    char buf[64];
    // to_chars ignores the locale. With 15 digits the noise of binary fractions disappears: 0.1 +
    // 0.2 becomes "0.3". Large values take an exponent, such as "1e+20", which ParseXMLNumber
    // accepts. The longest result is well under 64 characters, so the error code needs no test.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

bool ParseXMLNumber(const QString& text, double& v)
{
    // A character outside Latin-1 becomes "?", which from_chars does not accept, so such a text
    // fails instead of being read in part.
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return false;
    const char* b = t.constData();
    const char* e = b + t.size();
    // from_chars takes a leading "-" but not a "+". A lone "+" leaves an empty range, which it
    // rejects.
    if (*b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    // The whole text must be used up: "12px" stops at "p" and "0,5" at the comma, and both give
    // false. By then v may already hold the leading part, 12 or 0, so callers may use v only after
    // true.
    return r.ec == std::errc() && r.ptr == e;
}

bool ParseXMLInt(const QString& text, int32_t& v)
{
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return false;
    const char* b = t.constData();
    const char* e = b + t.size();
    if (*b == '+')
        ++b;
    // Read in 64 bits so that 2147483648 parses and is then turned down by the range test. Longer
    // numbers fail in from_chars, and "3.0" fails because reading stops at the point.
    int64_t wide = 0;
    const auto r = std::from_chars(b, e, wide);
    if (r.ec != std::errc() || r.ptr != e || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    // Reached only on success, so v keeps its old value whenever the result is false.
    v = int32_t(wide);
    return true;
}

// Swaps the byte order on the way out: the value 0x0000FF, red in the low byte, has the digits
// "0000ff", and reading the pairs from the back gives "#ff0000".
QString ColorToXML(TColor c)
{
    if (c == clDefault)
        return {};
    // The colour value holds blue, green, red from the high to the low byte.
    const QString hex = QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0'));
    // Digits 5-6, 3-4 and 1-2: a value of eight digits (clNone) keeps its
    // leading pairs.
    return QLatin1Char('#') + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

// Reads "#rrggbb", the same without "#", and decimal "r,g,b". Anything else gives def, never an
// exception, so a bad colour does not stop the reading of a document.
TColor XMLToColor(const QString& text, TColor def)
{
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return def;
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    int r = 0, g = 0, b = 0;
    // The comma decides the form: "255,128,0" gives red 255, green 128 and blue 0, packed as
    // 0x0080FF. Blanks around the parts are allowed, since ParseXMLInt trims them.
    if (t.contains(QLatin1Char(','))) {
        const QStringList parts = t.split(QLatin1Char(','));
        if (parts.size() != 3)
            return def;
        int32_t v[3];
        for (int i = 0; i < 3; ++i)
            if (!ParseXMLInt(parts[i], v[i]))
                return def;
        r = v[0];
        g = v[1];
        b = v[2];
    } else {
        // Exactly six digits, so that each of the three pairs below is complete.
        if (t.size() != 6)
            return def;
        bool ok1 = false, ok2 = false, ok3 = false;
        r = t.mid(0, 2).toInt(&ok1, 16);
        g = t.mid(2, 2).toInt(&ok2, 16);
        b = t.mid(4, 2).toInt(&ok3, 16);
        if (!ok1 || !ok2 || !ok3)
            return def;
    }
    // The masks keep each part within its byte, so a decimal part outside 0 to 255 cannot spill
    // into its neighbour.
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

bool XMLToRange(const QString& text, int& a, int& b)
{
    // The search starts at index 1 so that a leading "-" is a sign: "-3" is the single number -3,
    // "3-7" splits at index 1, and "-3-7" gives -3 and 7.
    const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
    int32_t x = 0, y = 0;
    if (dash > 0) {
        if (!ParseXMLInt(text.left(dash), x) || !ParseXMLInt(text.mid(dash + 1), y))
            throw EConvertError(QStringLiteral("«%1» no es un rango de casillas válido.").arg(text.left(40)));
        // The order is not checked: "7-3" gives a = 7 and b = 3. Both outputs are set only after
        // both halves have parsed.
        a = x;
        b = y;
        return true;
    }
    if (!ParseXMLInt(text, x))
        throw EConvertError(QStringLiteral("«%1» no es un número de casilla válido.").arg(text.left(40)));
    a = b = x;
    return false;
}

namespace {
// The position in the table is the value handed out, so entries must keep their order, and the
// count of 4 passed to IndexIn must match the table.
const char* const kCellTypes[] = {"letter", "block", "void", "clue"};
// Positions equal the integer values of TNumberingMethod. XMLToNumbering and NumberingToXML both
// cast through them, so reordering either side would change the meaning of saved documents.
const char* const kNumbering[] = {"normal", "sequential", "coded", "none"};

// Compares exactly, including case. An unknown text gives 0, the same as the first entry, so
// callers cannot tell the two apart: "letter" and "normal" act as the defaults.
int IndexIn(const QString& text, const char* const* table, int n)
{
    for (int i = 0; i < n; ++i)
        if (text == QLatin1String(table[i]))
            return i;
    return 0;
}

// One row serves both directions: XMLToArrow searches by the two sides, ArrowToXML by the arrow,
// so what is written reads back as the same arrow.
struct TArrowName {
    TDirecClue arrow;
    const char* from;
    const char* to;
};
// The twelve rows cover every pair of two different sides, each once. A pair naming the same side
// twice has no row and reads as NoDirec.
const TArrowName kArrows[] = {
    {TDirecClue::ULeft, "bottom", "left"},   {TDirecClue::UClue, "bottom", "top"},
    {TDirecClue::URight, "bottom", "right"}, {TDirecClue::RUp, "left", "top"},
    {TDirecClue::RClue, "left", "right"},    {TDirecClue::RDown, "left", "bottom"},
    {TDirecClue::DLeft, "top", "left"},      {TDirecClue::DClue, "top", "bottom"},
    {TDirecClue::DRight, "top", "right"},    {TDirecClue::LUp, "right", "top"},
    {TDirecClue::LClue, "right", "left"},    {TDirecClue::LDown, "right", "bottom"},
};

// Here from is a corner and to is a side; otherwise it works like TArrowName.
struct TDiagName {
    TDiagClue arrow;
    const char* from;
    const char* to;
};
// Each corner has two rows, one for each side that does not touch it: from "bottomleft" an arrow
// goes on to "right" or "top".
const TDiagName kDiags[] = {
    {TDiagClue::DiagUpRight, "bottomleft", "right"}, {TDiagClue::DiagRightUp, "bottomleft", "top"},
    {TDiagClue::DiagUpLeft, "bottomright", "left"},  {TDiagClue::DiagLeftUp, "bottomright", "top"},
    {TDiagClue::DiagDownRight, "topleft", "right"},  {TDiagClue::DiagRightDown, "topleft", "bottom"},
    {TDiagClue::DiagDownLeft, "topright", "left"},   {TDiagClue::DiagLeftdown, "topright", "bottom"},
};
} // namespace

int XMLToCellType(const QString& text)
{
    return IndexIn(text, kCellTypes, 4);
}

TNumberingMethod XMLToNumbering(const QString& text)
{
    return TNumberingMethod(IndexIn(text, kNumbering, 4));
}

QString NumberingToXML(TNumberingMethod m)
{
    const int i = int(m);
    // A value outside the table is written as "normal" instead of reading past its end.
    return QLatin1String(kNumbering[i >= 0 && i < 4 ? i : 0]);
}

TDirecClue XMLToArrow(const QString& from, const QString& to)
{
    for (const TArrowName& a : kArrows)
        if (from == QLatin1String(a.from) && to == QLatin1String(a.to))
            return a.arrow;
    // Two empty texts also end here, which is what ArrowToXML writes for an arrow without a row,
    // so "no arrow" survives a round trip.
    return TDirecClue::NoDirec;
}

TDiagClue XMLToDiagArrow(const QString& from, const QString& to)
{
    for (const TDiagName& d : kDiags)
        if (from == QLatin1String(d.from) && to == QLatin1String(d.to))
            return d.arrow;
    // DiagReserved stands for "no diagonal arrow" to the caller, as NoDirec does for the straight
    // ones.
    return TDiagClue::DiagReserved;
}

void ArrowToXML(TDirecClue a, QString& from, QString& to)
{
    for (const TArrowName& n : kArrows)
        if (n.arrow == a) {
            from = QLatin1String(n.from);
            to = QLatin1String(n.to);
            return;
        }
    // Cleared so that texts left in the caller's variables from an earlier arrow are not taken for
    // this one.
    from.clear();
    to.clear();
}

void DiagArrowToXML(TDiagClue d, QString& from, QString& to)
{
    for (const TDiagName& n : kDiags)
        if (n.arrow == d) {
            from = QLatin1String(n.from);
            to = QLatin1String(n.to);
            return;
        }
    from.clear();
    to.clear();
}

QPoint XMLSideToOffset(const QString& from)
{
    // Steps to the neighbouring square with y growing downwards, so "bottom" is (0, 1) and
    // "topright" is (1, -1). The names are those used as from in kArrows and kDiags.
    static const struct {
        const char* name;
        int dx, dy;
    } kSides[] = {{"bottom", 0, 1},      {"left", -1, 0},       {"top", 0, -1},      {"right", 1, 0},
                  {"bottomleft", -1, 1}, {"bottomright", 1, 1}, {"topleft", -1, -1}, {"topright", 1, -1}};
    for (const auto& s : kSides)
        if (from == QLatin1String(s.name))
            return QPoint(s.dx, s.dy);
    // An unknown or empty side gives no step, so the result points back at the square itself.
    return QPoint(0, 0);
}

bool IsValidXMLName(const QString& name)
{
    // Names of the document's own vocabulary: letters, digits, "-", "_",
    // "."; no prefix (a colon would claim a namespace), not starting with a
    // digit, "-", "." or the reserved "xml".
    if (name.isEmpty() || name.size() > 200)
        return false;
    // Applies to the first three letters in any case, so "XmlData" is refused as well as "xml"
    // itself.
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    const QChar first = name.front();
    if (!(first.isLetter() || first == QLatin1Char('_')))
        return false;
    // The loop sees UTF-16 units, so a character stored as a surrogate pair is refused: neither
    // half counts as a letter.
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            continue;
        return false;
    }
    return true;
}

} // namespace qlx
