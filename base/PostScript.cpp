/*
 * Turns drawing calls into PostScript text. A drawing method formats one command and adds it to
 * the caller's list of lines, while colour, line width and save/restore commands are joined to the
 * last line where they can be. Byte strings go out escaped; Unicode text goes out as runs of
 * re-encoded bytes, and each new character beyond ASCII takes a slot in a numbered face.
 * UnicodeFontDefinitions describes those faces, so it has to be called after the last text is
 * drawn, and its lines have to be executed before the drawing's.
 */
#include "base/PostScript.h"

#include <QStringView>

namespace qlx {

namespace {

// The light-theme values of the system colours that drawings may carry.
uint32_t ResolveColour(uint32_t colour)
{
    // Only a top byte of exactly 0x80 marks a system colour, with its index in the low byte:
    // 0x8000000F gives 0xF0F0F0. Other values pass through unchanged.
    if ((colour & 0xFF000000u) != 0x80000000u)
        return colour;
    switch (colour & 0xFF) {
    case 5: // window
    case 14: // highlighted text
    case 20: // 3-D highlight
        return 0xFFFFFF;
    case 15: return 0xF0F0F0; // button face
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    case 13: return 0xD77800; // highlight
    default: return 0x000000; // text colours and the rest
    }
}

// Always with a decimal point: the C library's formatting would follow the
// desktop's locale once the toolkit has set it, and PostScript reads "0,5"
// as two tokens.
QString Component(uint32_t value)
{
    // The caller shifts the wanted byte down and the mask drops what lies above it. 120 gives
    // 0.470588235294118, while 0 and 255 give a plain 0 and 1.
    return QString::number(double(value & 0xFF) / 255.0, 'g', 15);
}

// Compared as text with the end of a line, so it must stay spelled just as SetRGB writes these two
// colours.
const QString kWhiteThenBlack = QStringLiteral("1 1 1 st 0 0 0 st");

} // namespace

// Makes bytes fit for a PostScript string in parentheses: parentheses and backslashes get a
// backslash in front, and bytes from 128 up become a backslash and three octal digits.
QString FixHighAscChars(const QByteArray& s)
{
    QString out;
    out.reserve(s.size());
    for (char ch : s) {
        // char may be signed; without the cast a byte such as 0xE9 would be negative and miss the
        // test for 128 and above.
        const uint8_t b = uint8_t(ch);
        if (b == '(' || b == ')' || b == '\\') {
            out.append(u'\\');
            out.append(QChar(b));
        } else if (b >= 128) {
            // The byte is cut into two, three and three bits: 0xE9 is 233, which gives 3, 5 and 1,
            // written \351.
            out.append(u'\\');
            out.append(QChar(u'0' + (b >> 6)));
            out.append(QChar(u'0' + ((b >> 3) & 7)));
            out.append(QChar(u'0' + (b & 7)));
        } else {
            out.append(QChar(b));
        }
    }
    return out;
}

// The list stays the caller's and is only pointed to, so it must not be null and must live as long
// as the drawing goes on.
TScripter::TScripter(QStringList* lines)
    : L(lines)
{
}

void TScripter::Add(const QString& line)
{
    L->append(line);
}

// Puts in no separator, so callers start their text with a blank; otherwise it would fuse with the
// last token. An empty list gets the text as its first line.
void TScripter::Append(const QString& text)
{
    if (L->isEmpty())
        L->append(text);
    else
        L->last() += text;
}

// The command takes height and width before the corner: left 10, top 20, right 110, bottom 50
// gives "30 100 10 20 b".
void TScripter::DrawRect(int left, int top, int right, int bottom)
{
    Add(QStringLiteral("%1 %2 %3 %4 b").arg(bottom - top).arg(right - left).arg(left).arg(top));
}

void TScripter::DrawRect(const QRect& r)
{
    // x + width is the edge itself; QRect::right() is one less and would make the rectangle a unit
    // too narrow.
    DrawRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

void TScripter::DrawCircle(int x, int y, int r)
{
    Add(QStringLiteral("newpath %1 %2 %3 0 360 arc stroke").arg(x).arg(y).arg(r));
}

// Draws a circle about the middle of the rectangle with half its width as radius; the height only
// moves the centre. Halves are whole numbers: x 10 and width 21 give centre 20 and radius 10.
void TScripter::Ellipse(const QRect& r)
{
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    DrawCircle((left + right) / 2, (top + bottom) / 2, (right - left) / 2);
}

// The arc operator adds 360 to an end angle below the start. So 170 to 110 covers 300 degrees and
// leaves out 110 to 170, while 70 to 20 covers 310 and leaves out 20 to 70.
void TScripter::ArcCorner(const QRect& r, bool leftCorner)
{
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    Add(QStringLiteral("newpath %1 %2 %3 %4 %5 arc stroke")
            .arg((left + right) / 2)
            .arg((top + bottom) / 2)
            .arg((right - left) / 2)
            .arg(leftCorner ? 170 : 70)
            .arg(leftCorner ? 110 : 20));
}

void TScripter::MoveTo(int x, int y)
{
    Add(QStringLiteral("%1 %2 m").arg(x).arg(y));
}

void TScripter::LineTo(int x, int y)
{
    Add(QStringLiteral("%1 %2 t s").arg(x).arg(y));
}

// Writes the whole outline as one line: the points (0,0), (5,0) and (5,5) give "0 0 m 5 0 t 5 5 t
// p". An empty list still writes the final "p".
void TScripter::Polygon(const QList<QPoint>& points)
{
    QString line;
    for (qsizetype i = 0; i < points.size(); ++i)
        line += QStringLiteral("%1 %2 %3 ")
                    .arg(points[i].x())
                    .arg(points[i].y())
                    .arg(i == 0 ? QStringLiteral("m") : QStringLiteral("t"));
    Add(line + u'p');
}

namespace {

// "(text)" followed by the rest of a command. The text is put in as it is,
// never through QString::arg: a "%2" in it must not take a later argument.
QString TextCommand(const QByteArray& text, const QString& rest)
{
    return QLatin1Char('(') + FixHighAscChars(text) + QLatin1Char(')') + rest;
}

} // namespace

// Only the fixed part takes its numbers through arg; TextCommand then sets the escaped text in
// front of it.
void TScripter::TextOut(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" %1 %2 n").arg(left).arg(top)));
}

void TScripter::TextOutC(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" cn %1 a %2 m sh").arg(left).arg(top)));
}

void TScripter::TextOutR(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" rt %1 a %2 m sh").arg(left).arg(top)));
}

void TScripter::TextOutRT(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" rt %1 a %2 n").arg(left).arg(top)));
}

void TScripter::CharOut(int x, int y, char c)
{
    CharOut(x, y, QByteArray(1, c));
}

// Here y is written before x, unlike in TextOut: the letter A at x 3, y 7 gives "(A) 7 3 d".
void TScripter::CharOut(int x, int y, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" %1 %2 d").arg(y).arg(x)));
}

namespace {

// Glyph names of the standard font naming, by code point: what a font's
// character table is looked up with (a "uniXXXX" name is tried as well).
const char* const kAsciiNames
    = "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk plus "
      "comma hyphen period slash zero one two three four five six seven eight nine colon semicolon less equal "
      "greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft backslash bracketright "
      "asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright "
      "asciitilde";
// One name for each code from U+00A0, found by position: Eacute has index 41, hence U+00C9. A name
// added or dropped would shift all that follow.
const char* const kLatin1Names
    = "space exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine guillemotleft "
      "logicalnot hyphen registered macron degree plusminus twosuperior threesuperior acute mu paragraph "
      "periodcentered cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters "
      "questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
      "Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis "
      "multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex "
      "atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
      "eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex udieresis "
      "yacute thorn ydieresis";
// Found by position as well, from U+0100 on: Aogonek is the fifth name, so U+0104.
const char* const kLatinExtANames
    = "Amacron amacron Abreve abreve Aogonek aogonek Cacute cacute Ccircumflex ccircumflex Cdotaccent cdotaccent "
      "Ccaron ccaron Dcaron dcaron Dcroat dcroat Emacron emacron Ebreve ebreve Edotaccent edotaccent Eogonek "
      "eogonek Ecaron ecaron Gcircumflex gcircumflex Gbreve gbreve Gdotaccent gdotaccent Gcommaaccent "
      "gcommaaccent Hcircumflex hcircumflex Hbar hbar Itilde itilde Imacron imacron Ibreve ibreve Iogonek iogonek "
      "Idotaccent dotlessi IJ ij Jcircumflex jcircumflex Kcommaaccent kcommaaccent kgreenlandic Lacute lacute "
      "Lcommaaccent lcommaaccent Lcaron lcaron Ldot ldot Lslash lslash Nacute nacute Ncommaaccent ncommaaccent "
      "Ncaron ncaron napostrophe Eng eng Omacron omacron Obreve obreve Ohungarumlaut ohungarumlaut OE oe Racute "
      "racute Rcommaaccent rcommaaccent Rcaron rcaron Sacute sacute Scircumflex scircumflex Scedilla scedilla "
      "Scaron scaron Tcommaaccent tcommaaccent Tcaron tcaron Tbar tbar Utilde utilde Umacron umacron Ubreve "
      "ubreve Uring uring Uhungarumlaut uhungarumlaut Uogonek uogonek Wcircumflex wcircumflex Ycircumflex "
      "ycircumflex Ydieresis Zacute zacute Zdotaccent zdotaccent Zcaron zcaron longs";
// From U+0384; "-" where no letter is.
const char* const kGreekNames
    = "tonos dieresistonos Alphatonos anoteleia Epsilontonos Etatonos Iotatonos - Omicrontonos - Upsilontonos "
      "Omegatonos iotadieresistonos Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi "
      "Omicron Pi Rho - Sigma Tau Upsilon Phi Chi Psi Omega Iotadieresis Upsilondieresis alphatonos epsilontonos "
      "etatonos iotatonos upsilondieresistonos alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu "
      "nu xi omicron pi rho sigma1 sigma tau upsilon phi chi psi omega iotadieresis upsilondieresis omicrontonos "
      "upsilontonos omegatonos";

// Cuts at every single blank. A doubled blank in a table would give an empty name and move the
// later ones by one code.
QList<QByteArray> Split(const char* names)
{
    return QByteArray(names).split(' ');
}

// The standard numbers of the Cyrillic letters' names.
int CyrillicNumber(char32_t c)
{
    static const std::map<char32_t, int> kOthers
        = {{0x401, 10023}, {0x402, 10051}, {0x403, 10052}, {0x404, 10053}, {0x405, 10054}, {0x406, 10055},
           {0x407, 10056}, {0x408, 10057}, {0x409, 10058}, {0x40A, 10059}, {0x40B, 10060}, {0x40C, 10061},
           {0x40E, 10062}, {0x40F, 10145}, {0x451, 10071}, {0x452, 10099}, {0x453, 10100}, {0x454, 10101},
           {0x455, 10102}, {0x456, 10103}, {0x457, 10104}, {0x458, 10105}, {0x459, 10106}, {0x45A, 10107},
           {0x45B, 10108}, {0x45C, 10109}, {0x45E, 10110}, {0x45F, 10193}, {0x490, 10050}, {0x491, 10098}};
    if (c >= 0x410 && c <= 0x415)
        return 10017 + int(c - 0x410);
    // The run is split because 10023 belongs to U+0401: U+0415 is 10022 and U+0416 is 10024.
    if (c >= 0x416 && c <= 0x42F)
        return 10024 + int(c - 0x416);
    if (c >= 0x430 && c <= 0x435)
        return 10065 + int(c - 0x430);
    // The small letters have the same gap, 10071 for U+0451, so U+0436 is 10072.
    if (c >= 0x436 && c <= 0x44F)
        return 10072 + int(c - 0x436);
    const auto it = kOthers.find(c);
    // 0 stands for "no number"; GlyphNames then adds no afii name.
    return it == kOthers.end() ? 0 : it->second;
}

// The names a font may call a character by, the usual one first.
QList<QByteArray> GlyphNames(char32_t c)
{
    static const QList<QByteArray> ascii = Split(kAsciiNames), latin1 = Split(kLatin1Names),
                                   extA = Split(kLatinExtANames), greek = Split(kGreekNames);
    static const std::map<char32_t, QByteArray> kPunctuation
        = {{0x192, "florin"},         {0x2C6, "circumflex"},      {0x2C7, "caron"},
           {0x2D8, "breve"},          {0x2D9, "dotaccent"},       {0x2DA, "ring"},
           {0x2DB, "ogonek"},         {0x2DC, "tilde"},           {0x2DD, "hungarumlaut"},
           {0x2013, "endash"},        {0x2014, "emdash"},         {0x2018, "quoteleft"},
           {0x2019, "quoteright"},    {0x201A, "quotesinglbase"}, {0x201C, "quotedblleft"},
           {0x201D, "quotedblright"}, {0x201E, "quotedblbase"},   {0x2020, "dagger"},
           {0x2021, "daggerdbl"},     {0x2022, "bullet"},         {0x2026, "ellipsis"},
           {0x2030, "perthousand"},   {0x2039, "guilsinglleft"},  {0x203A, "guilsinglright"},
           {0x20AC, "Euro"},          {0x2122, "trademark"},      {0x2212, "minus"}};
    QList<QByteArray> out;
    // Upper-case hex padded with zeros: U+00E9 gives "uni00E9" and U+1F600 gives "u1F600".
    const QByteArray hex = QByteArray::number(uint(c), 16).toUpper();
    const QByteArray uni = c <= 0xFFFF ? "uni" + hex.rightJustified(4, '0') : "u" + hex.rightJustified(5, '0');
    // Greek letters by their code first: a reader takes "mu" for the micro
    // sign and "Delta" for the increment.
    if (c >= 0x384 && c <= 0x3CE)
        out << uni;
    // Adds the name at the character's place in a table that starts at the code first. The
    // subtraction is unsigned and wraps for a smaller c, so the c >= first test must come before
    // the index is used.
    auto at = [&](const QList<QByteArray>& names, char32_t first) {
        const qsizetype i = qsizetype(c - first);
        if (c >= first && i < names.size() && names[i] != "-")
            out << names[i];
    };
    at(ascii, 0x20);
    at(latin1, 0xA0);
    at(extA, 0x100);
    at(greek, 0x384);
    if (const int n = CyrillicNumber(c))
        out << "afii" + QByteArray::number(n);
    if (const auto it = kPunctuation.find(c); it != kPunctuation.end())
        out << it->second;
    // Added for every character, so the list is never empty; the PostScript procedure ug takes its
    // first element without a test.
    out << uni;
    return out;
}

// Codes a re-encoded face gives to characters beyond ASCII.
std::vector<int> FreeCodes()
{
    // Gives 159 codes, 0x80 to 0xFF and then 0x01 to 0x1F. Printable ASCII keeps its own codes,
    // and 0 and 0x7F stay unused. UnicodeCode and UnicodeFontDefinitions both rely on this order.
    std::vector<int> codes;
    for (int c = 0x80; c <= 0xFF; ++c)
        codes.push_back(c);
    for (int c = 0x01; c < 0x20; ++c)
        codes.push_back(c);
    return codes;
}

} // namespace

// Returns the face and the code within it for a character. Face -1 means that any face will do,
// since printable ASCII sits at its own codes in all of them. Other characters keep the slot of
// their first use.
std::pair<int, int> TScripter::UnicodeCode(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return {-1, int(c)};
    if (const auto it = m_unicodeCodes.find(c); it != m_unicodeCodes.end())
        return it->second;
    static const std::vector<int> free = FreeCodes();
    // A new face starts when the last one has used all its codes: the first character gets face 0,
    // code 0x80, and the 160th different one gets face 1, code 0x80.
    if (m_unicodeFaces.empty() || m_unicodeFaces.back().size() == free.size())
        m_unicodeFaces.emplace_back();
    m_unicodeFaces.back().push_back(c);
    const std::pair<int, int> code{int(m_unicodeFaces.size()) - 1, free[m_unicodeFaces.back().size() - 1]};
    m_unicodeCodes[c] = code;
    return code;
}

// Writes one line for the ul procedure, which centres the text on x and narrows it to width if
// needed. A width below 1 is raised to 1, so that the narrowing never scales to zero.
void TScripter::UnicodeTextOutC(int x, int y, int width, int size, const QString& text)
{
    if (text.isEmpty())
        return;
    // The font in force at the first Unicode text becomes the base of all the faces; a later
    // change of FontString does not reach them.
    if (m_unicodeBase.isEmpty())
        m_unicodeBase = FontString;
    // A text of ASCII only still calls the procedures, defined with the
    // first face.
    if (m_unicodeFaces.empty())
        m_unicodeFaces.emplace_back();
    // Runs of characters of one face: "[(run) face (run) face ...]".
    QString runs;
    // Collects the bytes of the current run; face stays -1 until a character beyond ASCII settles
    // it.
    QByteArray run;
    int face = -1;
    auto flush = [&] {
        if (run.isEmpty())
            return;
        // Every code outside printable ASCII as octal: a raw line break in
        // a string would reach the reader as another code.
        runs += u'(';
        // Octal codes are padded to three digits, so that a digit following in the text is not
        // read as part of them: code 1 becomes \001.
        for (char ch : run) {
            const uint8_t b = uint8_t(ch);
            if (b == '(' || b == ')' || b == '\\' || b < 0x20 || b >= 0x7F)
                runs += u'\\';
            runs += b < 0x20 || b >= 0x7F ? QString::number(b, 8).rightJustified(3, u'0') : QString(QChar(b));
        }
        // A run of ASCII alone has no face yet and is given face 0, which exists by now.
        runs += QStringLiteral(") ") + QString::number(std::max(0, face)) + u' ';
        run.clear();
    };
    for (char32_t c : text.toUcs4()) {
        // Controls and line breaks have no glyph; a blank stands for them.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
            c = u' ';
        const auto [f, code] = UnicodeCode(c);
        // Only a change between two real faces ends a run. ASCII before the first such character
        // joins its run, and ASCII after it stays in the current one, so "a", a face 0 character
        // and "b" make a single run.
        if (f >= 0 && f != face && face >= 0)
            flush();
        if (f >= 0)
            face = f;
        // Codes from 0x80 up may turn negative as char; flush casts them back to uint8_t.
        run += char(code);
    }
    // The last run has no face change after it to send it out.
    flush();
    // The text is put in as it is, never through QString::arg.
    Add(u'[' + runs + QStringLiteral("] %1 %2 %3 %4 ul").arg(x).arg(y).arg(std::max(1, width)).arg(size));
}

// Returns the procedures and faces that the ul lines need, or nothing when no Unicode text was
// drawn. Nothing is added to the drawing's own list, so the caller has to place these lines.
QStringList TScripter::UnicodeFontDefinitions() const
{
    if (m_unicodeFaces.empty())
        return {};
    QStringList out;
    // CS holds the glyph table of the base font, or an empty dictionary when the font has none. In
    // that case ug finds no match and leaves the first name of each list.
    out << QStringLiteral("/CS ") + m_unicodeBase
            + QStringLiteral(" findfont dup /CharStrings known {/CharStrings get} {pop 0 dict} ifelse def");
    // The first of a character's names that the face knows.
    out << QStringLiteral("/ug {dup 0 get exch {dup CS exch known {exch pop exit} if pop} forall} bind def");
    // ue copies a font with a new encoding under a new name. The FID entry is left out of the copy
    // because definefont puts in its own.
    out << QStringLiteral("/ue {exch findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall "
                          "/Encoding exch def currentdict end definefont pop} bind def");
    // Must be the same sequence that UnicodeCode handed codes out from, or the bytes already
    // written would show other glyphs.
    static const std::vector<int> free = FreeCodes();
    static const QList<QByteArray> ascii = Split(kAsciiNames);
    QString fonts;
    for (size_t f = 0; f < m_unicodeFaces.size(); ++f) {
        // Starts with all 256 places undefined, so codes that no character took, 0 and 0x7F among
        // them, still have an entry.
        std::vector<QString> names(256, QStringLiteral("/.notdef"));
        for (qsizetype i = 0; i < ascii.size(); ++i)
            names[size_t(0x20 + i)] = u'/' + QString::fromLatin1(ascii[i]);
        for (size_t i = 0; i < m_unicodeFaces[f].size(); ++i) {
            QString candidates;
            for (const QByteArray& n : GlyphNames(m_unicodeFaces[f][i]))
                candidates += u'/' + QString::fromLatin1(n) + u' ';
            // Written as a call that the reader resolves while it builds the array: an e with
            // acute in the first slot makes place 0x80 "[/eacute /uni00E9] ug".
            names[size_t(free[i])] = u'[' + candidates.trimmed() + QStringLiteral("] ug");
        }
        out << QStringLiteral("/U%1 %2 [").arg(f).arg(m_unicodeBase);
        // Eight names a line make 32 lines for each face.
        for (size_t i = 0; i < 256; i += 8) {
            QStringList row;
            for (size_t j = i; j < i + 8; ++j)
                row << names[j];
            out << row.join(u' ');
        }
        out << QStringLiteral("] ue");
        fonts += QStringLiteral(" /U%1 findfont").arg(f);
    }
    // UF lists the faces in number order, so the number after each run in a ul line is its index
    // here.
    out << QStringLiteral("/UF [") + fonts + QStringLiteral(" ] def");
    // uset reads usz, which ul sets from its last argument, so it works only from within ul.
    out << QStringLiteral("/uset {UF exch get usz scalefont setfont} bind def");
    // uwid adds up the widths of the runs. It steps by two because ur alternates string and face
    // number, and it selects each face before measuring.
    out << QStringLiteral("/uwid {0 0 2 ur length 1 sub {dup 1 add ur exch get uset ur exch get stringwidth pop add} "
                          "for} bind def");
    // A line wider than its place is narrowed to it, never let over its
    // neighbours.
    out << QStringLiteral("/ul {/usz exch def /uw exch def /uy exch def /ux exch def /ur exch def uwid /utw exch def "
                          "gsave ux uy translate utw uw gt {uw utw div 1 scale} if utw -2 div 0 moveto "
                          "0 2 ur length 1 sub {dup 1 add ur exch get uset ur exch get show} for grestore} bind def");
    // In ul the start is half the text's width to the left, taken after the scaling: a text 200
    // wide in a place of 100 is scaled by 0.5, so the start at -100 lands 50 left of x.
    return out;
}

void TScripter::SetFont(int size)
{
    Add(FontString + QStringLiteral(" sf ") + QString::number(size) + QStringLiteral(" scalefont setfont"));
    CurFontSize = size;
}

void TScripter::SetLineWidth(int width)
{
    Append(QStringLiteral(" %1 setlinewidth").arg(width));
    lastLineWidth = width;
}

void TScripter::GSave()
{
    Append(QStringLiteral(" gsave"));
}

void TScripter::GRestore()
{
    Append(QStringLiteral(" grestore"));
    // The reader returns to the colour it had at the gsave, which is not recorded here. -1 equals
    // no colour from 0 to 0xFFFFFF, so the next SetRGB writes its colour again.
    CurCol = -1;
}

void TScripter::SetRGB(uint32_t colour)
{
    const uint32_t c = ResolveColour(colour);
    // Noted before the early return below. Greys count as colours too; only pure black and white
    // do not.
    if (c != 0 && c != 0xFFFFFF)
        HasColors = true;
    if (int32_t(c) == CurCol)
        return;
    // The lowest byte is written first: 0xD77800 gives 0, then 0.470588235294118 for 0x78, then
    // 0.843137254901961 for 0xD7.
    const QString text
        = u' ' + Component(c) + u' ' + Component(c >> 8) + u' ' + Component(c >> 16) + QStringLiteral(" st");
    // Colours are joined to the last line until it reaches 220 characters; the next one then
    // starts a line of its own.
    if (L->isEmpty() || L->last().size() >= 220) {
        Add(text);
    } else {
        QString& line = L->last();
        line += text;
        // White immediately followed by black draws nothing: drop both, but
        // only as whole tokens, never the tail of a number such as 0.1254901...1
        const qsizetype start = line.size() - kWhiteThenBlack.size();
        if (line.endsWith(kWhiteThenBlack) && (start == 0 || line[start - 1] == u' '))
            line.truncate(start);
    }
    CurCol = int32_t(c);
}

} // namespace qlx
