/*
 * Builds tables that give the form a character is compared under, and turns words into keys with
 * them. A wide table is filled while a unique_ptr still owns it: it starts as the identity or with
 * separators set to 0, is then case mapped and, for the fold map, reduced to ASCII capitals. Adopt
 * hands it to a TWideLetterMap as const, and Key, KeyInto and LetterLength read it, skipping units
 * that map to 0. The 8-bit maps are filled in place in the caller's array. The text helpers at the
 * end clean and compare strings without a table.
 */
#include "base/LetterMaps.h"

#include <algorithm>

namespace qlx {

namespace {

const std::shared_ptr<const TWideLetterMap::Table>& IdentityTable()
{
    // A local static is built once even when several threads ask first, and default-constructed
    // maps share it.
    static const std::shared_ptr<const TWideLetterMap::Table> table = [] {
        auto t = std::make_shared<TWideLetterMap::Table>();
        for (int c = 0; c < 65536; ++c)
            (*t)[c] = char16_t(c);
        return std::shared_ptr<const TWideLetterMap::Table>(std::move(t));
    }();
    return table;
}

std::unique_ptr<TWideLetterMap::Table> InitTable(bool lettersOnly)
{
    auto t = std::make_unique<TWideLetterMap::Table>();
    for (int c = 0; c < 65536; ++c)
        (*t)[c] = (c <= 32 || (lettersOnly && IsSpacePunctOrControl(QChar(char16_t(c))))) ? char16_t(0) : char16_t(c);
    return t;
}

// The code of a character in a single-byte charset, or -1 when it has none.
int ByteOf(char16_t ch, int charset)
{
    // The byte counts only if it converts back to the same character, so a substitute is not taken
    // for the letter.
    const uint8_t b = WideCharToCharset(QChar(ch), charset);
    return CharsetCharToWide(b, charset).unicode() == ch ? b : -1;
}

} // namespace

bool IsSpacePunctOrControl(QChar ch)
{
    return ch.isSpace() || ch.isPunct() || ch.unicode() == 0x00AD || ch.category() == QChar::Other_Control;
}

void InitCtrlCharMap(TLetterMap& map)
{
    // Writes just the first 33 entries; the others stay as the caller had them.
    for (int c = 0; c <= 32; ++c)
        map[c] = uint8_t(c);
}

void MakeCaseMap(TLetterMap& map, int charset, uint32_t flags)
{
    const int cs = ResolveCharset(charset);
    const uint16_t lang = CharsetToLangID(cs);
    for (int b = 0; b < 256; ++b) {
        map[b] = uint8_t(b);
        const char16_t wide = CharsetCharToWide(uint8_t(b), cs).unicode();
        const char16_t mapped = CaseMapChar(wide, lang, flags);
        if (mapped == wide)
            continue;
        // A case form without a code in this charset leaves the byte mapped to itself.
        const int code = ByteOf(mapped, cs);
        if (code >= 0)
            map[b] = uint8_t(code);
    }
    // Turkish pairs i with U+0130 and U+0131 with I, so these entries replace what the loop
    // stored: in upper case 'i' goes to the code of U+0130, not to 'I'.
    if (cs == TURKISH_CHARSET) {
        const int dotted = ByteOf(0x0130, cs);
        const int dotless = ByteOf(0x0131, cs);
        if (flags & LCMAP_UPPERCASE) {
            map[uint8_t('i')] = uint8_t(dotted);
            map[dotless] = uint8_t('I');
        } else if (flags & LCMAP_LOWERCASE) {
            map[dotted] = uint8_t('i');
            map[uint8_t('I')] = uint8_t(dotless);
        }
    }
}

void MakeAccentFoldMap(TLetterMap& map, int charset)
{
    MakeCaseMap(map, charset, LCMAP_UPPERCASE);
    // The codes below are Western positions; in other charsets they can be other letters, so those
    // keep the plain upper-case map.
    if (charset != 0 && charset != 1)
        return;
    // Small letters need ranges of their own because a byte is looked up only once: 233 (é) goes
    // straight to 'E', as 201 (É) does. The signs at 215 and 247 fall between the ranges and stay.
    auto fold = [&](int from, int to, char letter) {
        for (int c = from; c <= to; ++c)
            map[c] = uint8_t(letter);
    };
    fold(192, 197, 'A');
    fold(224, 229, 'A');
    fold(200, 203, 'E');
    fold(232, 235, 'E');
    fold(204, 207, 'I');
    fold(236, 239, 'I');
    fold(210, 214, 'O');
    fold(242, 246, 'O');
    fold(216, 216, 'O');
    fold(248, 248, 'O');
    fold(217, 220, 'U');
    fold(249, 252, 'U');
    fold(209, 209, 'N');
    fold(241, 241, 'N');
    fold(199, 199, 'C');
    fold(231, 231, 'C');
    fold(138, 138, 'S');
    fold(154, 154, 'S');
    fold(142, 142, 'Z');
    fold(158, 158, 'Z');
    fold(159, 159, 'Y');
    fold(255, 255, 'Y');
}

void MakeLetterMapToWide(TLetterMapToWide& map, int charset)
{
    for (int b = 0; b < 256; ++b)
        map[b] = CharsetCharToWide(uint8_t(b), charset).unicode();
}

void MakeLetterMapToUTF8(TLetterMapToUTF8& map, int charset)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray utf8 = QString(CharsetCharToWide(uint8_t(b), charset)).toUtf8();
        // One UTF-16 unit needs at most 3 UTF-8 bytes, as the euro sign does, so the limit guards
        // the array without cutting a character.
        map[b].length = uint8_t(std::min<qsizetype>(utf8.size(), 3));
        std::copy_n(utf8.constData(), map[b].length, map[b].bytes);
    }
}

TWideLetterMap::TWideLetterMap()
    : m_table(IdentityTable())
{
}

TWideLetterMap::TWideLetterMap(const Table& table)
    : m_table(std::make_shared<const Table>(table))
{
}

TWideLetterMap TWideLetterMap::Adopt(std::unique_ptr<Table> table)
{
    return TWideLetterMap(std::shared_ptr<const Table>(std::move(table)));
}

void TWideLetterMap::KeyInto(QStringView word, QString& out) const
{
    // A unit gives at most one key unit, so the word's length is room enough. The word must not be
    // a view of out, whose buffer is overwritten here.
    out.resize(word.size());
    QChar* d = out.data();
    const Table& t = *m_table;
    qsizetype n = 0;
    for (QChar c : word) {
        const char16_t m = t[c.unicode()];
        if (m != 0)
            d[n++] = QChar(m);
    }
    out.truncate(n);
}

QString TWideLetterMap::Key(QStringView word) const
{
    QString out;
    KeyInto(word, out);
    return out;
}

int TWideLetterMap::LetterLength(QStringView word) const
{
    // Equals the size of Key(word), without building the string.
    const Table& t = *m_table;
    return int(std::count_if(word.begin(), word.end(), [&](QChar c) { return t[c.unicode()] != 0; }));
}

TWideLetterMap InitWideLetterMap(bool lettersOnly)
{
    return TWideLetterMap::Adopt(InitTable(lettersOnly));
}

TWideLetterMap MakeWideCaseMapLocale(uint16_t locale, uint32_t flags, bool lettersOnly)
{
    std::unique_ptr<TWideLetterMap::Table> t;
    if (lettersOnly) {
        t = InitTable(true);
    } else {
        // Starting from the identity keeps codes 1 to 32 from being dropped here, unlike
        // InitWideLetterMap(false), which sets them to 0.
        t = std::make_unique<TWideLetterMap::Table>(*IdentityTable());
    }
    for (int c = 0; c < 65536; ++c)
        (*t)[c] = CaseMapChar((*t)[c], locale, flags);
    // Dropping is decided again by the source character, so it holds whatever the case mapping
    // made of the zeros.
    if (lettersOnly)
        for (int c = 1; c < 65536; ++c)
            if (IsSpacePunctOrControl(QChar(char16_t(c))))
                (*t)[c] = 0;
    return TWideLetterMap::Adopt(std::move(t));
}

TWideLetterMap MakeWideCaseMap(int charset, uint32_t flags, bool lettersOnly)
{
    return MakeWideCaseMapLocale(CharsetToLangID(ResolveCharset(charset)), flags, lettersOnly);
}

TWideLetterMap MakeWideFoldMap(bool lettersOnly)
{
    const TWideLetterMap caseMap = MakeWideCaseMap(0, LCMAP_UPPERCASE, lettersOnly);
    auto t = std::make_unique<TWideLetterMap::Table>(caseMap.Data());
    for (int c = 0x20; c <= 0x1FFF; ++c) {
        const QChar ch{char16_t(c)};
        // Dropped entries must stay dropped, and only letters are folded.
        if ((*t)[c] <= 1 || !ch.isLetter() || ch.isSymbol())
            continue;
        char a = 0;
        if (!ToASCIIChar(ch, a))
            continue;
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        // A base that is not a letter is refused and the upper-case entry stays. With 'e' as the
        // base of é, the step above makes it 'E', the same entry as for É.
        if (a >= 'A' && QChar(char16_t(a)).isLetter())
            (*t)[c] = char16_t(a);
    }
    return TWideLetterMap::Adopt(std::move(t));
}

QString LCMapForCharset(const QString& text, int charset, uint32_t flags)
{
    return CaseMapText(text, CharsetToLangID(ResolveCharset(charset)), flags);
}

QString StripSpaceAndPunctuation(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!IsSpacePunctOrControl(c))
            out.append(c);
    return out;
}

// Case, separators and accents are ignored, so "Café!" matches "CAFE". Lengths must agree after
// stripping, and two texts of nothing but separators count as equal.
bool SameWordLoose(const QString& a, const QString& b)
{
    const QString x = UserUpperCase(StripSpaceAndPunctuation(a));
    const QString y = UserUpperCase(StripSpaceAndPunctuation(b));
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x[i] == y[i])
            continue;
        char ca = 0, cb = 0;
        if (!x[i].isLetter() || !y[i].isLetter() || !ToASCIIChar(x[i], ca) || !ToASCIIChar(y[i], cb) || ca != cb)
            return false;
    }
    return true;
}

// Drops a fixed set, narrower than StripSpaceAndPunctuation: "rock-'n'-roll" becomes "rocknroll",
// but brackets and curly quotes stay.
QString StripSeparators(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\t':
        case u' ':
        case u'!':
        case u'\'':
        case u',':
        case u'-':
        case u'.':
        case u'?':
        case u'_': continue;
        default: out.append(c);
        }
    }
    return out;
}

QString CleanListWord(const QString& text, int keepLast)
{
    // With keepLast 1 the last character bypasses the cleaning and is put back at the end.
    const bool keep = keepLast == 1 && !text.isEmpty();
    const QStringView body = keep ? QStringView(text).left(text.size() - 1) : QStringView(text);
    // Beside a left quote, U+2019 is not turned into an apostrophe and is dropped below as
    // punctuation; without one, "don’t" becomes "don't".
    const bool keepRightQuote = text.contains(QChar(0x2018));
    QString out;
    out.reserve(text.size());
    for (QChar c : body) {
        char16_t u = c.unicode();
        if (u == 0x00A0)
            u = u' ';
        else if (u == 0x2011)
            u = u'-';
        else if (u == 0x2019 && !keepRightQuote)
            u = u'\'';
        if (u < 0x20)
            continue;
        const QChar ch(u);
        if (u != u'\'' && u != u'-' && u != u' ' && IsSpacePunctOrControl(ch))
            continue;
        // Testing the output rather than the input also joins spaces around a dropped character:
        // "a , b" gives "a b".
        if (u == u' ' && (out.isEmpty() || out.back() == u' '))
            continue;
        out.append(ch);
    }
    // Trimming comes before the kept character returns, so "word *" with keepLast 1 gives "word*".
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    if (keep)
        out.append(text.back());
    return out;
}

bool IsSearchPattern(const QString& word)
{
    // A lone "#" or "@" is an ordinary word here; in longer text one listed character is enough.
    if (word.size() == 1)
        return word[0] == u'*' || word[0] == u'?';
    static const QString kPatternChars = QStringLiteral("*?#@[$\\{+^");
    return std::any_of(word.begin(), word.end(), [](QChar c) { return kPatternChars.contains(c); });
}

QString SortLetters(const QString& word)
{
    if (word.size() < 2)
        return word;
    QString out = word;
    // Orders by code unit, not by language, so capitals precede small letters; "tea" and "eat"
    // both give "aet".
    std::sort(out.begin(), out.end(), [](QChar a, QChar b) { return a.unicode() < b.unicode(); });
    return out;
}

bool VowelLettersValid(const QString& letters)
{
    static const QString kRefused = QStringLiteral(" #*,-?@[]^\\");
    // none_of is true for an empty string, hence the separate test.
    return !letters.isEmpty()
        && std::none_of(letters.begin(), letters.end(), [](QChar c) { return kRefused.contains(c); });
}

} // namespace qlx
