/*
 * Finds the words of a list that match a wildcard pattern or a regular expression, and sorts them.
 * InitFinder reads the prefix marks, the TFinder constructor builds the expression and the least
 * length, GetPatternMatches walks the word lengths, and GetPatternOfLen decodes candidates for
 * Test. Pattern and words go through the same letter map, so both sides must be converted by the
 * same rules. A finder keeps its target, limit and buffers between calls and so serves one search
 * at a time. A cancel or a reached limit travels as an exception that GetPatternMatches absorbs,
 * keeping the words found so far.
 */
#include "wordlists/PatternSearch.h"

#include "platform/MsgBox.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListLetterMaps.h"

#include <QCollator>

#include <algorithm>

namespace qlx {

// Stands in when a search passes -1 as its least score: with 5, list words scored 0 to 4 are left
// out. Atomic, so it can be changed while a search on another thread reads it.
std::atomic<int> DefaultFindMinScore{5};

namespace {

const QString kCaption = QStringLiteral("Find Words");
const QString kInvalid = QStringLiteral("Search pattern is invalid");
const QString kVague = QStringLiteral("Search is too vague");

// Characters with a meaning in patterns or expressions: never letters of a
// word, so key forms leave them alone.
bool IsOperatorChar(char16_t c)
{
    switch (c) {
    case u'?':
    case u'.':
    case u'*':
    case u'#':
    case u'@':
    case u'[':
    case u']':
    case u'^':
    case u'\\':
    case u'(':
    case u')':
    case u'+':
    case u'{':
    case u'}':
    case u'$':
    case u'|': return true;
    default: return false;
    }
}

// A null QChar is no separator, which lets ValidateSearchPattern pass one as the character after
// the last.
bool IsSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'\'';
}

// Shows the message, then unwinds with EAbort. Because it never returns, the switch cases that
// call it need no break and cannot fall into the next case.
[[noreturn]] void PatternError(void* owner, const QString& text)
{
    MsgBoxWnd(owner, text, kCaption, MB_OK | MB_ICONERROR);
    throw EAbort();
}

// UTF-8 bytes to UTF-16 code units; returns the count written (at most n).
int DecodeUtf8(const uint8_t* b, int n, char16_t* out)
{
    int k = 0;
    int i = 0;
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out[k++] = c;
            ++i;
            continue;
        }
        // What a stray lead byte, or a sequence cut off by the end of the input, turns into: one
        // replacement character for one byte, after which decoding goes on at the next byte.
        uint32_t cp = 0xFFFD;
        int len = 1;
        // The bytes C3 B1 give (3 << 6) | 0x31 = 0xF1, the letter ñ. The bound on i keeps the read
        // of the following byte inside the input.
        if ((c & 0xE0) == 0xC0 && i + 1 < n) {
            cp = ((c & 0x1Fu) << 6) | (b[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            cp = ((c & 0x0Fu) << 12) | ((b[i + 1] & 0x3Fu) << 6) | (b[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
            cp = ((c & 0x07u) << 18) | ((b[i + 1] & 0x3Fu) << 12) | ((b[i + 2] & 0x3Fu) << 6) | (b[i + 3] & 0x3Fu);
            len = 4;
        }
        i += len;
        // Beyond 16 bits a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00. Four bytes become two units, so the output never has more units than the
        // input has bytes.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out[k++] = char16_t(0xD800 + (cp >> 10));
            out[k++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[k++] = char16_t(cp > 0xFFFF ? 0xFFFD : cp);
        }
    }
    return k;
}

} // namespace

// ---------------------------------------------------------------- results

bool TFoundWords::Contains(const QString& word) const
{
    return std::any_of(Items.begin(), Items.end(),
                       [&](const TFoundWord& w) { return w.Word.compare(word, Qt::CaseInsensitive) == 0; });
}

QStringList TFoundWords::Words() const
{
    QStringList out;
    out.reserve(qsizetype(Items.size()));
    for (const TFoundWord& w : Items)
        out << w.Word;
    return out;
}

// Orders by a key worked out once per word, then by the word itself in code order, so words with
// equal keys still come out in a fixed order. With an EquivList the key comes from that list's
// letter map, otherwise from the user's collation.
void TFoundWords::Sort()
{
    if (Items.size() < 2)
        return;
    struct Keyed {
        QString Key;
        // Points into Items, so Items must not grow or shrink until the words have been moved out
        // at the end.
        TFoundWord* W;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(Items.size());
    if (EquivList) {
        for (TFoundWord& w : Items)
            keyed.push_back({qlx::UnPunctEquiv(EquivList->Map(), w.Word), &w});
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            const int c = a.Key.compare(b.Key);
            return c != 0 ? c < 0 : a.W->Word < b.W->Word;
        });
    } else {
        // The user's alphabet without regard to case; the C locale's
        // collation is plain code order, so there case is folded by hand.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const bool plain = collator.locale().language() == QLocale::C;
        std::vector<QCollatorSortKey> sortKeys;
        if (!plain) {
            sortKeys.reserve(Items.size());
            for (const TFoundWord& w : Items)
                sortKeys.push_back(collator.sortKey(w.Word));
        }
        // Indexes are sorted instead of words, because sortKeys is matched to Items by position
        // and moving the words during the sort would break the pairing.
        std::vector<size_t> order(Items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const int c
                = plain ? Items[a].Word.compare(Items[b].Word, Qt::CaseInsensitive) : sortKeys[a].compare(sortKeys[b]);
            return c != 0 ? c < 0 : Items[a].Word < Items[b].Word;
        });
        std::vector<TFoundWord> sorted;
        sorted.reserve(Items.size());
        for (size_t i : order)
            sorted.push_back(std::move(Items[i]));
        Items = std::move(sorted);
        return;
    }
    std::vector<TFoundWord> sorted;
    sorted.reserve(Items.size());
    for (Keyed& k : keyed)
        sorted.push_back(std::move(*k.W));
    Items = std::move(sorted);
}

// Moves the words and leaves the other list empty but usable, with its EquivList kept:
// GetPatternMatches fills the same temporary list again for the next length.
void TFoundWords::AppendFrom(TFoundWords& other)
{
    Items.insert(Items.end(), std::make_move_iterator(other.Items.begin()), std::make_move_iterator(other.Items.end()));
    other.Items.clear();
}

// ---------------------------------------------------------------- pattern helpers

bool IsRegExPattern(const QString& s)
{
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'\\':
        case u'(':
        case u'+':
        case u'{':
        case u'$':
        case u'|': return true;
        default: break;
        }
    }
    return false;
}

// Builds an expression anchored at both ends, so that a pattern has to cover the whole word:
// "c?sa*" becomes "^c.sa.*$". When punctuation counts, each wildcard becomes a class that leaves
// out blanks, hyphens, apostrophes and dots, so these match only where the pattern writes them.
QString WildcardToRegEx(const QString& s, bool punctSensitive)
{
    QString p = s;
    // Both spellings of a negated set become one, so that the loop needs a single branch for them:
    // "^[ab]" is read as "[^ab]".
    p.replace(QStringLiteral("^["), QStringLiteral("[^"));
    const QString anyOne = punctSensitive ? QStringLiteral("[^ \\-'\\.]") : QStringLiteral(".");
    auto literal = [](QString& out, QChar c) {
        // An escaped hyphen stands for itself, so it cannot form a range between its neighbours
        // inside a set.
        if (c == u'-' || c == u')' || c == u'}' || c == u'\\')
            out.append(u'\\');
        out.append(c);
    };
    // "One letter not in the set" is a letter: never a blank or a mark
    // where those are matched as written.
    const QString notMarks = punctSensitive ? QStringLiteral(" \\-'\\.") : QString();
    bool inNegated = false;
    QString out = QStringLiteral("^");
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (inNegated && c == u']') {
            out.append(notMarks);
            out.append(c);
            inNegated = false;
        } else if (c == u'[' && i + 1 < p.size() && p[i + 1] == u'^') {
            out.append(QStringLiteral("[^"));
            inNegated = true;
            // Steps over the "^" just written; otherwise the next round would take it for the
            // negation of a single letter.
            ++i;
        } else if (c == u'^' && i + 1 < p.size() && !(i > 0 && p[i - 1] == u'[')) {
            // "^a" becomes "[^a]", or with punctuation counted the same class with the blank, the
            // hyphen, the apostrophe and the dot added. The letter after "^" is used up here.
            out.append(QStringLiteral("[^"));
            literal(out, p[i + 1]);
            out.append(notMarks);
            out.append(u']');
            ++i;
        } else if (c == u'*') {
            // "**" matches what "*" does; as one it cannot backtrack
            // through every way of sharing the letters between them.
            if (i > 0 && p[i - 1] == u'*')
                continue;
            out.append(anyOne);
            out.append(u'*');
        } else if (c == u'?' || c == u'.') {
            // Both stand for one letter, in every mode.
            out.append(anyOne);
        } else {
            literal(out, c);
        }
    }
    out.append(u'$');
    return out;
}

// Replaces "@" with the class of the vowels and "#" with that of the other word characters, then
// compiles. Without vowels both signs reach the expression as they stand. The vowels may come with
// or without their surrounding brackets.
std::unique_ptr<TRegEx> MakePatternRegEx(const QString& pattern, const QString& vowels, bool caseSensitive)
{
    QString p = pattern;
    if (!vowels.isEmpty()) {
        QString inner = vowels;
        if (inner.startsWith(u'['))
            inner.remove(0, 1);
        if (inner.endsWith(u']'))
            inner.chop(1);
        const QString vowelClass = QStringLiteral("[") + inner + u']';
        QString out;
        out.reserve(p.size() + 16);
        for (qsizetype i = 0; i < p.size(); ++i) {
            const QChar c = p[i];
            // An escape is copied as a pair, so an escaped "@" or "#" stays a plain character.
            if (c == u'\\' && i + 1 < p.size()) {
                out.append(c);
                out.append(p[++i]);
            } else if (c == u'@') {
                out.append(vowelClass);
            } else if (c == u'#') {
                // A double negative: neither a non-word character nor a vowel. With the vowels
                // "aeiou" this gives "[^\Waeiou]", which matches "b" but neither "a" nor a hyphen.
                out.append(QStringLiteral("[^\\W") + inner + u']');
            } else {
                out.append(c);
            }
        }
        p = out;
    }
    return std::make_unique<TRegEx>(p, !caseSensitive);
}

namespace {

// A letter of the pattern in key form, written so that the expression
// reads it as that letter whatever it is.
void AppendKeyLetter(QString& out, const char16_t* map, char32_t c, bool regEx)
{
    if (c > 0xFFFF) {
        out.append(QString::fromUcs4(&c, 1));
        return;
    }
    const char16_t u = char16_t(c);
    const char16_t m = map[u];
    const char16_t k = m <= 1 || IsOperatorChar(u) ? u : m;
    if (regEx && !QChar(k).isLetterOrNumber() && k != u)
        out.append(QStringLiteral("\\x{%1}").arg(unsigned(k), 0, 16));
    else
        out.append(QChar(k));
}

// The end of the "{...}" that starts at i (the index of "}"), or -1.
qsizetype BraceEnd(const QString& p, qsizetype i)
{
    if (i >= p.size() || p[i] != u'{')
        return -1;
    const qsizetype close = p.indexOf(u'}', i);
    return close;
}

} // namespace

// Brings a pattern into the form in which Test compares words. A search that ignores case comes
// through here twice, once in InitFinder and once in the TFinder constructor after the wildcards
// are translated, so the output must itself be a readable pattern. In the plain mode each
// character is mapped by itself and operators stay.
QString PatternKeyForm(const char16_t* map, const QString& pattern, bool regEx)
{
    QString out;
    out.reserve(pattern.size());
    const qsizetype n = pattern.size();
    if (!regEx) {
        for (qsizetype i = 0; i < n; ++i)
            AppendKeyLetter(out, map, pattern[i].unicode(), false);
        return out;
    }
    // Only what stands for letters takes the key form: literals, the
    // members of classes, letters written as escapes, and the text inside
    // lookarounds and groups. The expression's own syntax stays as written:
    // option letters, group names, class names, escapes of kinds.
    bool inClass = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = pattern[i].unicode();
        if (c == u'\\') {
            if (i + 1 >= n) {
                out.append(QChar(c));
                break;
            }
            const char16_t e = pattern[i + 1].unicode();
            // A letter written by its code: \x{f1}, \xf1, \N{U+F1}, \o{361}.
            if (e == u'x' || e == u'o' || e == u'N') {
                qsizetype last = -1;
                bool ok = false;
                uint code = 0;
                // For "\x{f1}" at position 0 the brace closes at 5, so two digits are taken from
                // position 3 and read in base 16 as 0xF1. The "\o" form is read in base 8.
                if (const qsizetype close = BraceEnd(pattern, i + 2); close > 0) {
                    QString digits = pattern.mid(i + 3, close - i - 3).trimmed();
                    int base = e == u'o' ? 8 : 16;
                    if (e == u'N') {
                        if (digits.startsWith(QLatin1String("U+"), Qt::CaseInsensitive))
                            digits.remove(0, 2);
                        else
                            digits.clear();
                    }
                    code = digits.toUInt(&ok, base);
                    last = close;
                } else if (e == u'x') {
                    qsizetype j = i + 2;
                    const auto hex = [](char16_t h) {
                        return (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F');
                    };
                    // Without braces at most two digits belong to the code: in "\xf1a" the "a" is
                    // a letter of its own.
                    while (j < n && j < i + 4 && hex(pattern[j].unicode()))
                        ++j;
                    code = pattern.mid(i + 2, j - i - 2).toUInt(&ok, 16);
                    if (j == i + 2) {
                        ok = true; // "\x" alone is the character 0
                        code = 0;
                    }
                    last = j - 1;
                }
                // The map is indexed by one 16-bit unit, so zero, codes above 0xFFFF and surrogate
                // halves are not looked up.
                if (ok && last > i && code > 0 && code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                    // Still written as an escape, so that the expression
                    // stays one (and a second pass leaves it as it is).
                    const char16_t m = map[code];
                    const char16_t k = m <= 1 || IsOperatorChar(char16_t(code)) ? char16_t(code) : m;
                    out.append(QStringLiteral("\\x{%1}").arg(unsigned(k), 0, 16));
                    i = last;
                    continue;
                }
                // Not a letter we can read: as written.
                out.append(pattern.mid(i, (last > i ? last : i + 1) - i + 1));
                i = last > i ? last : i + 1;
                continue;
            }
            // \Q...\E: literal text.
            if (e == u'Q') {
                out.append(QStringLiteral("\\Q"));
                i += 2;
                while (i < n && !(pattern[i] == u'\\' && i + 1 < n && pattern[i + 1] == u'E')) {
                    // Passes false because between \Q and \E a code such as "\x{2b}" would be read
                    // as six separate characters.
                    AppendKeyLetter(out, map, pattern[i].unicode(), false);
                    ++i;
                }
                if (i < n) {
                    out.append(QStringLiteral("\\E"));
                    ++i;
                }
                continue;
            }
            // Any other escape is copied as a pair: mapping the "w" of "\w" or the "d" of "\d"
            // could turn it into a different escape.
            out.append(QChar(c));
            out.append(QChar(e));
            ++i;
            // \p{Lu}, \g{1}, \k{name}, \k<name>, \g<name>: the name is syntax.
            if ((e == u'p' || e == u'P' || e == u'g' || e == u'k') && i + 1 < n) {
                const char16_t open = pattern[i + 1].unicode();
                const char16_t close = open == u'{' ? u'}' : open == u'<' ? u'>' : open == u'\'' ? u'\'' : 0;
                if (close) {
                    out.append(QChar(open));
                    ++i;
                    while (i + 1 < n) {
                        out.append(pattern[++i]);
                        if (pattern[i] == close)
                            break;
                    }
                }
            }
            continue;
        }
        if (inClass) {
            if (c == u'[' && i + 1 < n
                && (pattern[i + 1] == u':' || pattern[i + 1] == u'.' || pattern[i + 1] == u'=')) {
                // A POSIX class name, "[:alpha:]", is syntax.
                const QString closing = QString(pattern[i + 1]) + u']';
                const qsizetype end = pattern.indexOf(closing, i + 2);
                if (end > 0) {
                    out.append(pattern.mid(i, end + 2 - i));
                    // Leaves i on the closing "]" of the class name, so that this bracket is not
                    // taken for the end of the surrounding set.
                    i = end + 1;
                    continue;
                }
            }
            if (c == u']') {
                inClass = false;
                out.append(QChar(c));
                continue;
            }
            AppendKeyLetter(out, map, c, true);
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out.append(QChar(c));
            // "[^" and a first "]" belong to the class's syntax.
            if (i + 1 < n && pattern[i + 1] == u'^')
                out.append(pattern[++i]);
            if (i + 1 < n && pattern[i + 1] == u']')
                out.append(pattern[++i]);
            continue;
        }
        if (c == u'{') {
            // A repeat count "{2,5}" is syntax (digits and commas).
            const qsizetype close = BraceEnd(pattern, i);
            // An opening brace without a closing one falls through and is kept as written, being
            // an operator character.
            if (close > 0) {
                out.append(pattern.mid(i, close - i + 1));
                i = close;
                continue;
            }
        }
        if (c == u'(' && i + 1 < n && pattern[i + 1] == u'?') {
            out.append(QStringLiteral("(?"));
            ++i;
            const char16_t k = i + 1 < n ? pattern[i + 1].unicode() : 0;
            if (k == u'=' || k == u'!' || k == u':' || k == u'|' || k == u'>') {
                // Lookahead, plain and atomic groups: their text is letters.
                out.append(pattern[++i]);
            } else if (k == u'<' && i + 2 < n && (pattern[i + 2] == u'=' || pattern[i + 2] == u'!')) {
                // Lookbehind.
                out.append(pattern.mid(i + 1, 2));
                i += 2;
            } else if (k == u'<' || k == u'\'' || (k == u'P' && i + 2 < n && pattern[i + 2] == u'<')) {
                // A named group: its name is syntax, its text letters.
                const char16_t close = k == u'\'' ? u'\'' : u'>';
                out.append(pattern[++i]);
                if (k == u'P')
                    out.append(pattern[++i]);
                while (i + 1 < n) {
                    out.append(pattern[++i]);
                    if (pattern[i] == close)
                        break;
                }
            } else if (k == u'#') {
                // A comment, to its ")".
                while (i + 1 < n && pattern[i + 1] != u')')
                    out.append(pattern[++i]);
            } else {
                // Options "(?i)", "(?i:", references "(?P=name)", "(?&name)",
                // "(?1)", "(?R)", comments "(?#...)", conditions "(?(1)":
                // syntax up to the ")" or ":" that ends them.
                while (i + 1 < n && pattern[i + 1] != u')' && pattern[i + 1] != u':')
                    out.append(pattern[++i]);
            }
            continue;
        }
        AppendKeyLetter(out, map, c, true);
    }
    return out;
}

// Returns the number of separators in a wildcard pattern, which TFinder keeps as the extra
// characters a match must have: "a-b c" gives 2. Expressions give 0. A pattern that breaks the
// rules is reported to the user and ends in EAbort, so callers get no error value to test.
int ValidateSearchPattern(const QString& s, void* owner, bool checkVague)
{
    QString p = s;
    // Strips the prefix marks but leaves at least one character, so a lone ":" is judged as a
    // pattern.
    while (p.size() >= 2 && (p[0] == u':' || p[0] == u';'))
        p.remove(0, 1);
    if (p.isEmpty())
        PatternError(owner, kInvalid);
    if (checkVague && p == QStringLiteral("*"))
        PatternError(owner, kVague);
    if (IsRegExPattern(p)) {
        if (p.startsWith(u'\\'))
            p.remove(0, 1);
        // The vowels are not known here, so a plain letter stands in for both signs. Building the
        // object is the whole check; it is dropped at once.
        p.replace(u'@', u'a').replace(u'#', u'a');
        TRegEx check(p);
        return 0;
    }
    int seps = 0;
    bool inBrackets = false;
    qsizetype open = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        const QChar next = i + 1 < p.size() ? p[i + 1] : QChar();
        if (IsSeparator(c)) {
            // Separators may not stand inside a set or next to each other: "a-b" passes, "a--b"
            // does not.
            if (inBrackets || IsSeparator(next))
                PatternError(owner, kInvalid);
            ++seps;
            continue;
        }
        if (inBrackets) {
            switch (c.unicode()) {
            case u'#':
            case u'*':
            case u'.':
            case u'?':
            case u'@':
            case u'[': PatternError(owner, kInvalid);
            case u'^':
                // Only as the set's first character: "[^AEIOU]".
                if (i != open + 1)
                    PatternError(owner, kInvalid);
                break;
            case u']':
                if (i == open + 1 || (i == open + 2 && p[open + 1] == u'^'))
                    PatternError(owner, kInvalid); // an empty set
                inBrackets = false;
                break;
            default: break;
            }
            continue;
        }
        switch (c.unicode()) {
        case u'[':
            inBrackets = true;
            open = i;
            break;
        case u']': PatternError(owner, kInvalid);
        case u'^':
            // Outside a set "^" negates what follows, so it needs a successor, and one that is a
            // letter or an opening bracket instead of a wildcard or another "^".
            if (next.isNull())
                PatternError(owner, kInvalid);
            switch (next.unicode()) {
            case u'*':
            case u'.':
            case u'?':
            case u'#':
            case u'@':
            case u'^':
            case u']': PatternError(owner, kInvalid);
            default: break;
            }
            if (IsSeparator(next))
                PatternError(owner, kInvalid);
            break;
        default: break;
        }
    }
    if (inBrackets)
        PatternError(owner, kInvalid);
    return seps;
}

// Filled squares keep their text and empty ones match any letter: "C", "", "SA" give "C?SA". If a
// text holds a character that patterns or the search prefixes treat specially, the result is a
// quoted expression instead, "^...$", and its closing "$" is what makes IsRegExPattern recognise
// it.
QString SquaresToPattern(const QStringList& squareTexts)
{
    static const QString special = QStringLiteral("?.*#@[]^\\()+{}$|:; -'");
    bool literalNeeded = false;
    for (const QString& t : squareTexts)
        for (QChar c : t)
            literalNeeded = literalNeeded || special.contains(c);
    QString out;
    if (!literalNeeded) {
        for (const QString& t : squareTexts)
            out += t.isEmpty() ? QStringLiteral("?") : t;
        return out;
    }
    out = QStringLiteral("^");
    for (const QString& t : squareTexts)
        out += t.isEmpty() ? QStringLiteral(".") : QuoteRegEx(t);
    out += u'$';
    return out;
}

// ---------------------------------------------------------------- TFinder

TFinder::TFinder(const QString& pattern, TWordList* list, bool withPunct, bool caseSensitive, const QString& vowels)
    : PunctSensitive(withPunct)
    , CaseSensitive(caseSensitive)
    , WordList(list)
{
    const bool regEx = IsRegExPattern(pattern);
    Pat = regEx;
    QString p = pattern.trimmed();
    if (!regEx) {
        if (withPunct)
            ExtChs = ValidateSearchPattern(p, nullptr, true);
        else
            p = StripWordSeparators(p);
        bool inBrackets = false;
        for (QChar c : p) {
            if (inBrackets) {
                if (c == u']')
                    inBrackets = false;
                continue;
            }
            switch (c.unicode()) {
            case u'[':
                inBrackets = true;
                Pat = true;
                // A whole set stands for one letter and is counted at its opening; the members are
                // skipped. "[abc]x*" adds 2, as "*" may match nothing.
                ++MinLen;
                break;
            case u'*':
            case u']':
            // Adds no length, since the letter or set it negates is counted by itself.
            case u'^': Pat = true; break;
            case u'#':
            case u'@':
            case u'?':
            case u'.':
                Pat = true;
                ++MinLen;
                break;
            default: ++MinLen; break;
            }
        }
        if (withPunct)
            MinLen -= std::count_if(p.begin(), p.end(), IsSeparator);
        IsFixedLength = !p.contains(u'*');
        p = WildcardToRegEx(p, withPunct);
    } else {
        IsFixedLength = false;
        // A leading backslash only marks the text as an expression and is not part of it.
        if (p.startsWith(u'\\'))
            p.remove(0, 1);
    }
    QString v = vowels;
    // Done after the translation from wildcards, so the expression's own syntax is there to be
    // told from its letters. The vowels are converted too, or the classes built from them would
    // not fit the mapped words.
    if (!caseSensitive && list) {
        p = PatternKeyForm(list->Map(), p, true);
        v = PatternKeyForm(list->Map(), v, false);
    } else if (caseSensitive && !v.isEmpty()) {
        // Letters are compared as written: a vowel in either case is a vowel.
        QString inner = v;
        inner.remove(u'[').remove(u']');
        v = QStringLiteral("[") + inner.toLower() + inner.toUpper() + u']';
    }
    SearchStr = p;
    // Compiled as case sensitive in either mode: where case does not count, the letter map has
    // already been applied to both the pattern and the word.
    IReg = MakePatternRegEx(SearchStr, v, true);
    // Backtracking verbs can make a partial match end early: no narrowing.
    m_anchored = IReg->IsAnchored() && !SearchStr.contains(QStringLiteral("(*"));
    m_firstUnitOk.clear();
}

// Tells whether words starting with this character need reading at all. It must convert the
// character exactly as Test does, or runs holding matches would be skipped. The answer is
// remembered per converted character, since each word length asks again for the same letters.
bool TFinder::FirstUnitMayMatch(char16_t c)
{
    const char16_t m = WordList->Map()[c];
    // A character the comparison leaves out: the next one starts the key.
    if (!PunctSensitive && m == 0)
        return true;
    const char16_t u = (CaseSensitive || m == 0) ? c : m;
    auto it = m_firstUnitOk.find(u);
    if (it == m_firstUnitOk.end())
        it = m_firstUnitOk.emplace(u, IReg->CanStartWith(u)).first;
    return it->second;
}

// Sorts the words into one bucket per letter count, where GetPatternOfLen picks them up.
// ScoredFind must be set before this call: it decides whether the last character is a score to
// leave out of the count. Words with no letters, or with more than lst::MaxLen, are dropped.
void TFinder::SetCustomList(const QStringList& cl)
{
    ClearCustomList();
    const int skip = ScoredFind ? 1 : 0;
    for (const QString& w : cl) {
        if (w.size() <= skip)
            continue;
        const int n = WordList ? qlx::LetterLength(WordList->Map(), w, skip) : int(w.size()) - skip;
        if (n < 1 || n > lst::MaxLen)
            continue;
        CustomList[size_t(n)] << w;
    }
}

void TFinder::ClearCustomList()
{
    for (QStringList& l : CustomList)
        l.clear();
}

// Rewrites the word into the form the pattern has, then matches it. With punctuation counted,
// unmapped characters stay in place; otherwise they are left out, so the pattern sees letters
// only. The buffer is kept between calls, with some spare room, to save an allocation per word.
bool TFinder::Test(const char16_t* chars, int n)
{
    if (m_subject.size() < size_t(n))
        m_subject.resize(size_t(n) + 64);
    const char16_t* map = WordList->Map();
    char16_t* sub = m_subject.data();
    int k = 0;
    if (PunctSensitive) {
        for (int i = 0; i < n; ++i) {
            const char16_t c = chars[i];
            const char16_t m = map[c];
            sub[k++] = (m == 0 || CaseSensitive) ? c : m;
        }
    } else if (CaseSensitive) {
        for (int i = 0; i < n; ++i)
            if (map[chars[i]] != 0)
                sub[k++] = chars[i];
    } else {
        for (int i = 0; i < n; ++i) {
            const char16_t m = map[chars[i]];
            if (m != 0)
                sub[k++] = m;
        }
    }
    return IReg->Match(sub, size_t(k));
}

// A scored search appends the score as one more character and is bound by neither the duplicate
// test nor the limit. Otherwise the limit is tested after adding, so the word that reaches it is
// kept: with 90 words in m_baseCount and a limit of 100, the tenth new word ends the search.
void TFinder::AddMatch(const QString& word, int score)
{
    ++FoundSum;
    if (ScoredFind) {
        AddList->Add(word + QChar(char16_t(score)), score);
        return;
    }
    if (CheckDups && AddList->Contains(word))
        return;
    AddList->Add(word, score);
    if (m_baseCount + AddList->Count() >= MaxToAdd)
        throw EMaxAdded();
}

// Tests the list's words of one length, then the custom words of that length, and adds the hits to
// target. It expects the list to be open for reading, which GetPatternMatches sees to. An empty
// score set lets every score through.
void TFinder::GetPatternOfLen(TFoundWords& target, int len, bool invert, int minScore, const TScoreSet& scores)
{
    AddList = &target;
    CheckDups = false;
    if (minScore == -1)
        minScore = DefaultFindMinScore.load(std::memory_order_relaxed);
    const bool anyScore = scores.none();
    // A word of this character count cannot match a punctuation-sensitive pattern.
    auto lengthFails = [&](int n) {
        if (!PunctSensitive)
            return false;
        // For "a-b" MinLen is 2 and ExtChs is 1, so shorter forms than 3 characters fail, and
        // without wildcards longer ones do too. With SetPunctSensitive the form must hold exactly
        // ExtChs characters beyond its letter count.
        return n < MinLen + ExtChs || (SetPunctSensitive && n != len + ExtChs) || (!Pat && n != MinLen + ExtChs);
    };
    auto consider = [&](const char16_t* chars, int n, int score, bool testScore) {
        if (testScore && (score < minScore || (!anyScore && !scores[size_t(score)])))
            return;
        bool hit = false;
        if (!lengthFails(n))
            hit = Test(chars, n);
        // An inverted search collects the words that fail, including those refused for their
        // length alone. The score test above applies in both directions.
        if (hit != invert)
            AddMatch(QString::fromUtf16(chars, n), score);
    };

    if (WordList->HasLen(len)) {
        const bool utf8 = WordList->IsUtf8();
        // The list's own byte table, taken once for the whole length.
        std::array<char16_t, 256> byteChars{};
        if (!utf8)
            std::copy_n(WordList->SingleByteChars(), byteChars.size(), byteChars.begin());
        char16_t chars[lst::MaxFormBytes * 2 + 2];
        auto readRange = [&](const TStartEnd& range, const QByteArray& prefill) {
            const QByteArray data = WordList->ReadFrom(range);
            const bool ok
                = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()), range.Pos1,
                                len, prefill, [&](const uint8_t* form, int n, uint8_t score, uint32_t) {
                                    // Every word: one slow expression can take long on each.
                                    if (WordList->WantsCancel.load(std::memory_order_relaxed))
                                        throw EAbort();
                                    int k = n;
                                    if (utf8) {
                                        k = DecodeUtf8(form, n, chars);
                                    } else {
                                        for (int i = 0; i < n; ++i)
                                            chars[i] = byteChars[form[i]];
                                    }
                                    consider(chars, k, score, true);
                                    return true;
                                });
            if (!ok)
                throw SimpleMessageException(
                    QStringLiteral("La lista de palabras está incompleta o dañada:\n%1").arg(WordList->FileName));
        };
        // Skipping by first letter needs an expression tied to the start of the word. An inverted
        // search cannot skip, because the words in the skipped runs are the very ones it wants.
        const std::vector<TLetStartDetail>* runs = m_anchored && !invert ? WordList->LetterRuns(len) : nullptr;
        if (runs && !runs->empty()) {
            // Only the runs of first characters the expression can start
            // with; neighbouring runs are read together. A run's first record
            // may keep the bytes its first character shares with the word
            // before it, so a read starts from those bytes.
            const uint32_t blockEnd = WordList->LenRange(len).Pos2;
            TStartEnd pending{};
            char16_t pendingFirst = 0;
            for (size_t i = 0; i < runs->size(); ++i) {
                // A run ends where the next one starts, and the last at the end of the length's
                // block. If A, B and D of the runs A to D may match, A and B are read in one go
                // when C is refused, and D after the loop.
                const TStartEnd run{(*runs)[i].Offset, i + 1 < runs->size() ? (*runs)[i + 1].Offset : blockEnd};
                if (!FirstUnitMayMatch((*runs)[i].Letter)) {
                    if (!pending.Empty())
                        readRange(pending, WordList->RunPrefix(QChar(pendingFirst)));
                    pending = {};
                    continue;
                }
                if (pending.Empty()) {
                    pending = run;
                    pendingFirst = (*runs)[i].Letter;
                } else {
                    pending.Pos2 = run.Pos2;
                }
            }
            if (!pending.Empty())
                readRange(pending, WordList->RunPrefix(QChar(pendingFirst)));
        } else {
            readRange(WordList->LenRange(len), {});
        }
    }

    // The clamp keeps an unusual length inside the array of buckets; SetCustomList puts nothing in
    // bucket 0.
    const QStringList& custom = CustomList[size_t(std::clamp(len, 0, lst::MaxLen))];
    if (!custom.isEmpty()) {
        // Custom words may repeat words the list has just given. The flag is cleared again at the
        // start of the next length.
        CheckDups = true;
        for (const QString& entry : custom) {
            QString w = entry;
            int score = 0;
            if (ScoredFind) {
                score = w.back().unicode();
                w.chop(1);
            }
            if (score > 255)
                continue;
            // Only a scored custom word has a score to test.
            consider(reinterpret_cast<const char16_t*>(w.utf16()), int(w.size()), score, ScoredFind);
        }
    }
}

// Opens the list, goes through the lengths in rising order and closes the list on every path after
// a successful open. With sortByLen each length is collected and sorted by itself before it joins
// target, so shorter words come first; otherwise the matches go straight to target unsorted.
void TFinder::GetPatternMatches(TFoundWords& target, int minLen, int maxLen, bool invert, int minScore,
                                const TScoreSet& scores, bool sortByLen)
{
    try {
        // A list held elsewhere is waited for until the user cancels.
        WordList->OpenForReadCancellable(true);
    } catch (const EAbort&) {
        // The open did not succeed, so there is nothing to close, and target stays as it was.
        return;
    }
    TFoundWords temp;
    // The temporary list has to sort by the same letter equivalences as the target it is appended
    // to.
    temp.EquivList = target.EquivList;
    m_baseCount = 0;
    auto flush = [&] {
        if (sortByLen && temp.Count() > 0) {
            temp.Sort();
            target.AppendFrom(temp);
        }
    };
    try {
        int from = std::max(minLen, MinLen);
        int to = std::min(maxLen, lst::MaxLen);
        if (IsFixedLength) {
            // A fixed pattern of 4 letters asked for lengths 3 to 8 searches length 4 alone. Asked
            // for 5 to 8 it cannot match, and -1 keeps the loop from running.
            if (minLen > MinLen)
                to = -1;
            else
                from = to = std::min(MinLen, to);
        }
        FoundSum = 0;
        for (int len = std::max(from, 1); len <= to; ++len) {
            if (WordList->WantsCancel.load(std::memory_order_relaxed))
                break;
            if (sortByLen) {
                // The temporary list starts empty for each length, so the words already in target
                // are counted here towards the limit.
                m_baseCount = target.Count();
                GetPatternOfLen(temp, len, invert, minScore, scores);
                flush();
            } else {
                GetPatternOfLen(target, len, invert, minScore, scores);
            }
        }
    } catch (const EMaxAdded&) {
        // Reaching the limit is a normal end; the words of the unfinished length still have to be
        // sorted and handed over.
        flush();
    } catch (const EAbort&) {
        // A cancel: the matches so far stand.
        flush();
    } catch (...) {
        flush();
        // Drops the pointer before leaving, as it may refer to the local temporary list.
        AddList = nullptr;
        WordList->CloseForRead(false);
        throw;
    }
    AddList = nullptr;
    WordList->CloseForRead(false);
}

// ---------------------------------------------------------------- TWordFinder

void TWordFinder::InitFinder(TWordList* list, const QString& searchSt, const QString& vowels)
{
    QString s = searchSt;
    if (s.startsWith(QStringLiteral(":;")))
        s = QStringLiteral(";:") + s.mid(2);
    bool semi = false;
    bool caseSensitive = false;
    if (s.startsWith(u';')) {
        semi = true;
        s.remove(0, 1);
        // Asks for a second character, so that a lone ":" stays a pattern instead of becoming an
        // empty one.
        caseSensitive = s.size() >= 2 && s[0] == u':';
    } else {
        caseSensitive = s.size() >= 2 && s[0] == u':';
    }
    if (caseSensitive)
        s.remove(0, 1);
    else if (list && IsRegExPattern(s) && s.startsWith(u'\\'))
        // The leading backslash only marks an expression: what follows it
        // is read as the expression it is, "\\x{f1}" as the letter.
        s = u'\\' + PatternKeyForm(list->Map(), s.mid(1), true);
    else if (list)
        s = PatternKeyForm(list->Map(), s, IsRegExPattern(s));
    const bool punct = semi || s.contains(u' ') || s.contains(u'-') || s.contains(u'\'');
    Finder = std::make_unique<TFinder>(s, list, punct, caseSensitive, vowels);
    Finder->SetPunctSensitive = semi;
}

// InitFinder must have run first. A maxToFind of 0 leaves the finder's limit as it is, and a null
// customList leaves its custom words. Matches sorted length by length are not sorted again, as
// that would mix the lengths.
void TWordFinder::GetSortedMatches(TWordList* list, TFoundWords& sortList, int min, int max,
                                   const QStringList* customList, int maxToFind, bool sortByLen)
{
    sortList.Items.reserve(std::max<size_t>(sortList.Items.capacity(), 10000));
    if (customList)
        Finder->SetCustomList(*customList);
    if (maxToFind != 0)
        Finder->MaxToAdd = maxToFind;
    Finder->WordList = list;
    Finder->GetPatternMatches(sortList, min, max, false, -1, {}, sortByLen);
    if (!sortByLen)
        sortList.Sort();
}

// With a limit of 1 the first match ends the search, so a yes comes early while a no has to go
// through all the lengths.
bool TWordFinder::ListHasMatches(TWordList* list, int min, int max, const QStringList* customList)
{
    TFoundWords found;
    if (customList)
        Finder->SetCustomList(*customList);
    Finder->MaxToAdd = 1;
    Finder->WordList = list;
    Finder->GetPatternMatches(found, min, max, false, -1, {}, false);
    return found.Count() > 0;
}

// Gives entries of word plus score character, in the order found, and without a limit on their
// number.
void FindPatternWords(TWordList* list, const QString& pattern, TFoundWords& target, bool invert, int minScore,
                      const TScoreSet& scores, const QStringList* cl, const QString& vowels, int maxLen, int minLen)
{
    TWordFinder wf;
    wf.InitFinder(list, pattern, vowels);
    // Set before the custom words are handed over, since their letter count depends on it.
    wf.Finder->ScoredFind = true;
    if (cl)
        wf.Finder->SetCustomList(*cl);
    wf.Finder->GetPatternMatches(target, minLen, maxLen, invert, minScore, scores, false);
}

} // namespace qlx
