// The word tools give exactly the words of the list that fit what the user
// asked. Queries are drawn from the whole pattern language (wildcards,
// classes, "^x", "#", "@", the ":" and ";" marks, lengths, scores, and
// regular expressions with lookarounds, escapes and POSIX classes), many of
// them from the list's own words, on lists under every letter map the list
// dialogs offer. The reference below matches the words directly, following
// the pattern language's own rules: a small backtracking matcher over the
// word's letters, never the program's translation into expressions. The
// slot suggestions (with and without crossings) are checked against a
// brute-force look through the list, by written form.

#include "tests/wordlists/ListHelpers.h"
#include "Property.h"
#include "TestSupport.h"

#include "wordlists/PatternSearch.h"
#include "wordlists/SlotSuggestions.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/ui/SmallListDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace qlx;

namespace {

// The caller's vowel class, as the find window hands it on.
const QString kVowels = QStringLiteral("[AEIOUÁÉÍÓÚÜÙÝaeiouáéíóúüùý]");
// The letters the generated words are made of: plain, accented, both cases.
const QString kLetters = QStringLiteral("aeiounstrcáéíüùýñçAENSÑÜ");
const QString kSeparators = QStringLiteral(" -'");

struct TMapChoice {
    int Charset = kCharsetUTF8;
    TEquivSetting Equiv = eqAccents;
    TPunctOptions Punc;
};

std::ostream& operator<<(std::ostream& os, const TMapChoice& m)
{
    return os << "charset " << m.Charset << " equiv " << int(m.Equiv) << " punc " << int(m.Punc.PunctSetting) << " '"
              << m.Punc.Custom.toStdString() << "'";
}

// Every letter map the list dialogs offer: the equivalence of a new list's
// dialog by the punctuation choices of the letter-map dialog, each on a
// Unicode and a single-byte list. The custom choice ignores the apostrophe
// and the full stop only, so on those lists a hyphen is one of the letters.
const std::vector<TMapChoice>& OfferedMaps()
{
    static const std::vector<TMapChoice> maps = [] {
        std::vector<TMapChoice> out;
        TListNameDi names(nullptr);
        TEquivLetDi letters(nullptr);
        for (QAbstractButton* m : names.MappingGroup->buttons()) {
            for (QAbstractButton* p : letters.PuncGroup->buttons()) {
                for (int charset : {kCharsetUTF8, 0}) {
                    TMapChoice c;
                    c.Charset = charset;
                    c.Equiv = TEquivSetting(names.MappingGroup->id(m));
                    c.Punc.PunctSetting = TPunctSetting(letters.PuncGroup->id(p));
                    if (c.Punc.PunctSetting == puncCustom)
                        c.Punc.Custom = QStringLiteral("'.");
                    out.push_back(c);
                }
            }
        }
        return out;
    }();
    return maps;
}

// ---------------------------------------------------------------- words

rc::Gen<QChar> GenLetter()
{
    return rc::gen::map(rc::gen::inRange<int>(0, int(kLetters.size())), [](int i) { return kLetters[i]; });
}

// A word of 1 to 6 letters, sometimes with one space, hyphen or apostrophe
// between two letters.
rc::Gen<QString> GenWord()
{
    return rc::gen::exec([] {
        const int n = *rc::gen::inRange(1, 7);
        QString w;
        for (int i = 0; i < n; ++i)
            w += *GenLetter();
        if (n >= 2 && *rc::gen::inRange(0, 4) == 0) {
            const int at = *rc::gen::inRange(1, n);
            w.insert(at, kSeparators[*rc::gen::inRange(0, 3)]);
            // Now and then a second one, between two other letters.
            const int again = *rc::gen::inRange(1, int(w.size()));
            if (*rc::gen::inRange(0, 2) == 0 && !kSeparators.contains(w[again - 1]) && !kSeparators.contains(w[again]))
                w.insert(again, kSeparators[*rc::gen::inRange(0, 3)]);
        }
        return w;
    });
}

struct TListCase {
    TMapChoice Map;
    std::vector<std::pair<QString, int>> Words;
};

rc::Gen<TListCase> GenList()
{
    return rc::gen::exec([] {
        TListCase c;
        c.Map = *rc::gen::elementOf(OfferedMaps());
        const int n = *rc::gen::inRange(1, 40);
        std::set<QString> seen;
        for (int i = 0; i < n; ++i) {
            const QString w = *GenWord();
            if (seen.insert(w).second)
                c.Words.push_back({w, *rc::gen::inRange(0, 61)});
        }
        return c;
    });
}

// A stored word and its score.
struct TStored {
    QString Form;
    int Score = 0;
};

// The list made from the case, and the words it holds as stored.
struct TBuiltList {
    std::unique_ptr<TWordList> List;
    std::vector<TStored> Words;
};

TBuiltList Build(const TListCase& c, const QString& name)
{
    TBuiltList b;
    std::vector<TScoredWord> words;
    for (const auto& [w, s] : c.Words)
        words.push_back({w, s});
    b.List = test::MakeList(test::TempFile(name), c.Map.Charset, {}, c.Map.Equiv, c.Map.Punc);
    b.List->WriteWords(words);
    for (const QString& line : test::AllWords(*b.List)) {
        const qsizetype tab = line.lastIndexOf(u'\t');
        b.Words.push_back({line.left(tab), line.mid(tab + 1).toInt()});
    }
    return b;
}

// ---------------------------------------------------------------- the reference's rules

// How a pattern compares letters on one list.
struct TRules {
    const char16_t* Map = nullptr;
    bool CaseSensitive = false; // ":": letters as written
    bool Punct = false; // spaces, hyphens and apostrophes count
    std::set<char16_t> VowelKeys; // the vowels as the comparison sees them

    char16_t Key(char16_t c) const
    {
        if (CaseSensitive)
            return c;
        const char16_t m = Map[c];
        return m > 1 ? m : c;
    }
    bool Same(char16_t patternLetter, char16_t s) const { return Key(patternLetter) == s; }
    static bool IsSeparator(char16_t c) { return c == u' ' || c == u'-' || c == u'\''; }
    // What a wildcard may stand for: a letter of the word.
    bool IsLetter(char16_t s) const { return !(Punct && IsSeparator(s)); }
    bool IsVowel(char16_t s) const { return VowelKeys.count(s) > 0; }
    bool IsConsonant(char16_t s) const
    {
        const QChar q(s);
        return (q.isLetterOrNumber() || s == u'_') && !IsVowel(s);
    }
    // The word as the pattern sees it: in the punctuation-sensitive mode
    // the whole written form, otherwise the characters the list does not
    // ignore; letters in their keys unless compared as written.
    QString Subject(const QString& w) const
    {
        QString out;
        for (QChar q : w) {
            const char16_t c = q.unicode();
            if (!Punct && Map[c] == 0)
                continue;
            out += QChar(Map[c] == 0 ? c : Key(c));
        }
        return out;
    }
};

TRules MakeRules(const TWordList& l, bool caseSensitive, bool punct)
{
    TRules r;
    r.Map = l.Map();
    r.CaseSensitive = caseSensitive;
    r.Punct = punct;
    for (QChar v : kVowels.mid(1, kVowels.size() - 2)) {
        if (caseSensitive) {
            r.VowelKeys.insert(v.toLower().unicode());
            r.VowelKeys.insert(v.toUpper().unicode());
        } else {
            r.VowelKeys.insert(r.Key(v.unicode()));
        }
    }
    return r;
}

int LetterCount(const char16_t* map, const QString& w)
{
    return int(std::count_if(w.begin(), w.end(), [&](QChar c) { return map[c.unicode()] != 0; }));
}

// ---------------------------------------------------------------- wildcard patterns

enum class W { Letter, Any, Dot, Star, Stars, Consonant, Vowel, Set, NotSet, CaretSet, NotLetter, Separator };

struct TWild {
    W Kind = W::Letter;
    QString Chars; // the letter, the set's letters or the separator
};

QString Render(const std::vector<TWild>& p)
{
    QString out;
    for (const TWild& e : p) {
        switch (e.Kind) {
        case W::Letter:
        case W::Separator: out += e.Chars; break;
        case W::Any: out += u'?'; break;
        case W::Dot: out += u'.'; break;
        case W::Star: out += u'*'; break;
        case W::Stars: out += QStringLiteral("***"); break;
        case W::Consonant: out += u'#'; break;
        case W::Vowel: out += u'@'; break;
        case W::Set: out += u'[' + e.Chars + u']'; break;
        case W::NotSet: out += QStringLiteral("[^") + e.Chars + u']'; break;
        case W::CaretSet: out += QStringLiteral("^[") + e.Chars + u']'; break;
        case W::NotLetter: out += u'^' + e.Chars; break;
        }
    }
    return out;
}

// One element against the subject's character s.
bool FitsOne(const TRules& r, const TWild& e, char16_t s)
{
    switch (e.Kind) {
    case W::Letter: return r.Same(e.Chars[0].unicode(), s);
    case W::Separator: return s == e.Chars[0].unicode();
    case W::Any:
    case W::Dot: return r.IsLetter(s);
    case W::Consonant: return r.IsLetter(s) && r.IsConsonant(s);
    case W::Vowel: return r.IsLetter(s) && r.IsVowel(s);
    case W::Set: return std::any_of(e.Chars.begin(), e.Chars.end(), [&](QChar c) { return r.Same(c.unicode(), s); });
    case W::NotSet:
    case W::CaretSet:
        return r.IsLetter(s)
            && std::none_of(e.Chars.begin(), e.Chars.end(), [&](QChar c) { return r.Same(c.unicode(), s); });
    case W::NotLetter: return r.IsLetter(s) && !r.Same(e.Chars[0].unicode(), s);
    case W::Star:
    case W::Stars: break;
    }
    return false;
}

// The whole subject against the elements from i on, from position at on.
bool WildFits(const TRules& r, const std::vector<TWild>& p, size_t i, const QString& s, int at)
{
    if (i == p.size())
        return at == s.size();
    const TWild& e = p[i];
    if (!r.Punct && e.Kind == W::Separator)
        return WildFits(r, p, i + 1, s, at); // left out of the pattern
    if (e.Kind == W::Star || e.Kind == W::Stars) {
        for (int end = at;; ++end) {
            if (WildFits(r, p, i + 1, s, end))
                return true;
            if (end == s.size() || !r.IsLetter(s[end].unicode()))
                return false;
        }
    }
    return at < s.size() && FitsOne(r, e, s[at].unicode()) && WildFits(r, p, i + 1, s, at + 1);
}

rc::Gen<QString> GenSet()
{
    return rc::gen::exec([] {
        const int n = *rc::gen::inRange(1, 4);
        QString s;
        for (int i = 0; i < n; ++i)
            s += *GenLetter();
        return s;
    });
}

// One element of any kind but the separator.
rc::Gen<TWild> GenWildElement()
{
    return rc::gen::exec([] {
        const std::vector<W> kinds = {W::Letter,    W::Letter, W::Letter, W::Any,    W::Dot,      W::Star,     W::Stars,
                                      W::Consonant, W::Vowel,  W::Set,    W::NotSet, W::CaretSet, W::NotLetter};
        TWild e;
        e.Kind = *rc::gen::elementOf(kinds);
        if (e.Kind == W::Letter || e.Kind == W::NotLetter)
            e.Chars = *GenLetter();
        else if (e.Kind == W::Set || e.Kind == W::NotSet || e.Kind == W::CaretSet)
            e.Chars = *GenSet();
        return e;
    });
}

// A wildcard pattern: made up, or a word of the list with some of its
// letters turned into wildcards (and its marks kept or left out).
rc::Gen<std::vector<TWild>> GenWildPattern(const std::vector<TStored>& words)
{
    return rc::gen::exec([words] {
        std::vector<TWild> p;
        if (!words.empty() && *rc::gen::inRange(0, 3) > 0) {
            const QString w = (*rc::gen::elementOf(words)).Form;
            for (QChar c : w) {
                if (TRules::IsSeparator(c.unicode())) {
                    if (*rc::gen::inRange(0, 2) == 0)
                        p.push_back({W::Separator, QString(c)});
                    continue;
                }
                if (*rc::gen::inRange(0, 3) == 0)
                    p.push_back(*GenWildElement());
                else
                    p.push_back({W::Letter, QString(c)});
            }
        } else {
            const int n = *rc::gen::inRange(1, 7);
            for (int i = 0; i < n; ++i)
                p.push_back(*GenWildElement());
            if (n >= 2 && *rc::gen::inRange(0, 4) == 0) {
                const int at = *rc::gen::inRange(1, n);
                p.insert(p.begin() + at, TWild{W::Separator, QString(kSeparators[*rc::gen::inRange(0, 3)])});
            }
        }
        return p;
    });
}

// ---------------------------------------------------------------- regular expressions

enum class R { Letter, Any, Word, Digit, Class, Group, Ahead, NotAhead, Behind, NotBehind };
enum class LetterForm { Plain, Hex, ShortHex, Named, Quoted };
enum class Posix { None, Alpha, Alnum, Digit };

struct TRx {
    R Kind = R::Letter;
    QChar Letter;
    LetterForm Form = LetterForm::Plain;
    QString Members; // a class's letters
    Posix PosixClass = Posix::None;
    bool Negated = false;
    std::vector<std::vector<TRx>> Alternatives; // a group's, or the lookaround's one
    int Min = 1, Max = 1; // Max -1: no limit
};

struct TRegExCase {
    bool Start = false, End = false;
    std::vector<TRx> Body;
};

QString RenderLetter(QChar c, LetterForm form)
{
    const unsigned u = c.unicode();
    switch (form) {
    case LetterForm::Plain: return QString(c);
    case LetterForm::Hex: return QStringLiteral("\\x{%1}").arg(u, 0, 16);
    case LetterForm::ShortHex:
        return u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\x{%1}").arg(u, 0, 16);
    case LetterForm::Named: return QStringLiteral("\\N{U+%1}").arg(u, 0, 16);
    case LetterForm::Quoted: return QStringLiteral("\\Q") + c + QStringLiteral("\\E");
    }
    return QString(c);
}

QString RenderSeq(const std::vector<TRx>& seq);

QString RenderOne(const TRx& e)
{
    QString out;
    switch (e.Kind) {
    case R::Letter:
        out = RenderLetter(e.Letter, e.Form);
        // A repeat after "\E" would reach only the quoted text's last letter.
        if (e.Form == LetterForm::Quoted && !(e.Min == 1 && e.Max == 1))
            out = QStringLiteral("(?:") + out + u')';
        break;
    case R::Any: out = QStringLiteral("."); break;
    case R::Word: out = QStringLiteral("\\w"); break;
    case R::Digit: out = QStringLiteral("\\d"); break;
    case R::Class: {
        out = e.Negated ? QStringLiteral("[^") : QStringLiteral("[");
        for (QChar c : e.Members)
            out += e.Form == LetterForm::Hex ? RenderLetter(c, LetterForm::Hex) : QString(c);
        if (e.PosixClass == Posix::Alpha)
            out += QStringLiteral("[:alpha:]");
        else if (e.PosixClass == Posix::Alnum)
            out += QStringLiteral("[:alnum:]");
        else if (e.PosixClass == Posix::Digit)
            out += QStringLiteral("[:digit:]");
        out += u']';
        break;
    }
    case R::Group: {
        QStringList alts;
        for (const auto& a : e.Alternatives)
            alts << RenderSeq(a);
        out = (e.Negated ? QStringLiteral("(") : QStringLiteral("(?:")) + alts.join(u'|') + u')';
        break;
    }
    case R::Ahead: out = QStringLiteral("(?=") + RenderSeq(e.Alternatives[0]) + u')'; break;
    case R::NotAhead: out = QStringLiteral("(?!") + RenderSeq(e.Alternatives[0]) + u')'; break;
    case R::Behind: out = QStringLiteral("(?<=") + RenderSeq(e.Alternatives[0]) + u')'; break;
    case R::NotBehind: out = QStringLiteral("(?<!") + RenderSeq(e.Alternatives[0]) + u')'; break;
    }
    if (e.Min == 1 && e.Max == 1)
        return out;
    if (e.Min == 0 && e.Max == 1)
        return out + u'?';
    if (e.Min == 0 && e.Max == -1)
        return out + u'*';
    if (e.Min == 1 && e.Max == -1)
        return out + u'+';
    if (e.Max == -1)
        return out + QStringLiteral("{%1,}").arg(e.Min);
    if (e.Min == e.Max)
        return out + QStringLiteral("{%1}").arg(e.Min);
    return out + QStringLiteral("{%1,%2}").arg(e.Min).arg(e.Max);
}

QString RenderSeq(const std::vector<TRx>& seq)
{
    QString out;
    for (const TRx& e : seq)
        out += RenderOne(e);
    return out;
}

QString Render(const TRegExCase& c)
{
    return (c.Start ? QStringLiteral("^") : QString()) + RenderSeq(c.Body) + (c.End ? QStringLiteral("$") : QString());
}

using TCont = std::function<bool(int)>;

bool RxSeq(const TRules& r, const std::vector<TRx>& seq, size_t i, const QString& s, int at, const TCont& k);

// One occurrence of e at `at`, then k with the position after it.
bool RxOnce(const TRules& r, const TRx& e, const QString& s, int at, const TCont& k)
{
    auto one = [&](bool fits) {
        return fits && k(at + 1);
    };
    const char16_t c = at < s.size() ? s[at].unicode() : 0;
    const bool more = at < s.size();
    switch (e.Kind) {
    case R::Letter: return more && one(r.Same(e.Letter.unicode(), c));
    case R::Any: return more && one(true);
    case R::Word: return more && one(QChar(c).isLetterOrNumber() || c == u'_');
    case R::Digit: return more && one(QChar(c).isDigit());
    case R::Class: {
        if (!more)
            return false;
        bool in = std::any_of(e.Members.begin(), e.Members.end(), [&](QChar m) { return r.Same(m.unicode(), c); });
        const QChar q(c);
        in = in || (e.PosixClass == Posix::Alpha && q.isLetter())
            || (e.PosixClass == Posix::Alnum && q.isLetterOrNumber()) || (e.PosixClass == Posix::Digit && q.isDigit());
        return one(in != e.Negated);
    }
    case R::Group:
        return std::any_of(e.Alternatives.begin(), e.Alternatives.end(),
                           [&](const std::vector<TRx>& a) { return RxSeq(r, a, 0, s, at, k); });
    case R::Ahead:
    case R::NotAhead: {
        const bool found = RxSeq(r, e.Alternatives[0], 0, s, at, [](int) { return true; });
        return found == (e.Kind == R::Ahead) && k(at);
    }
    case R::Behind:
    case R::NotBehind: {
        const int n = int(e.Alternatives[0].size()); // one character each
        const bool found = at >= n && RxSeq(r, e.Alternatives[0], 0, s, at - n, [at](int end) { return end == at; });
        return found == (e.Kind == R::Behind) && k(at);
    }
    }
    return false;
}

// e repeated from `count` times on.
bool RxRepeat(const TRules& r, const TRx& e, const QString& s, int at, int count, const TCont& k)
{
    if (count >= e.Min && k(at))
        return true;
    if (e.Max != -1 && count >= e.Max)
        return false;
    return RxOnce(r, e, s, at, [&](int next) {
        // An empty pass adds nothing once the least count is reached.
        if (next == at && count >= e.Min)
            return false;
        return RxRepeat(r, e, s, next, count + 1, k);
    });
}

bool RxSeq(const TRules& r, const std::vector<TRx>& seq, size_t i, const QString& s, int at, const TCont& k)
{
    if (i == seq.size())
        return k(at);
    return RxRepeat(r, seq[i], s, at, 0, [&](int next) { return RxSeq(r, seq, i + 1, s, next, k); });
}

bool RxFits(const TRules& r, const TRegExCase& c, const QString& s)
{
    for (int start = 0; start <= s.size(); ++start) {
        if (c.Start && start > 0)
            break;
        if (RxSeq(r, c.Body, 0, s, start, [&](int end) { return !c.End || end == s.size(); }))
            return true;
    }
    return false;
}

rc::Gen<LetterForm> GenLetterForm()
{
    return rc::gen::element(LetterForm::Plain, LetterForm::Plain, LetterForm::Plain, LetterForm::Hex,
                            LetterForm::ShortHex, LetterForm::Named, LetterForm::Quoted);
}

// An element that stands for one character, never repeated.
rc::Gen<TRx> GenRxChar()
{
    return rc::gen::exec([] {
        TRx e;
        e.Kind = *rc::gen::element(R::Letter, R::Letter, R::Letter, R::Any, R::Word, R::Digit, R::Class);
        if (e.Kind == R::Letter) {
            e.Letter = *GenLetter();
            e.Form = *GenLetterForm();
        } else if (e.Kind == R::Class) {
            e.Members = *GenSet();
            e.Form = *rc::gen::element(LetterForm::Plain, LetterForm::Hex);
            e.PosixClass = *rc::gen::element(Posix::None, Posix::None, Posix::Alpha, Posix::Alnum, Posix::Digit);
            e.Negated = *rc::gen::inRange(0, 3) == 0;
        }
        return e;
    });
}

void Quantify(TRx& e)
{
    switch (*rc::gen::inRange(0, 10)) {
    case 0: e.Min = 0, e.Max = 1; break;
    case 1: e.Min = 0, e.Max = -1; break;
    case 2: e.Min = 1, e.Max = -1; break;
    case 3:
        e.Min = *rc::gen::inRange(0, 3);
        e.Max = e.Min + *rc::gen::inRange(0, 3);
        break;
    case 4: e.Min = *rc::gen::inRange(1, 3), e.Max = -1; break;
    default: break;
    }
}

rc::Gen<std::vector<TRx>> GenRxSeq(int depth);

rc::Gen<TRx> GenRxElement(int depth)
{
    return rc::gen::exec([depth] {
        const int pick = *rc::gen::inRange(0, depth > 0 ? 10 : 6);
        TRx e;
        if (pick < 6) {
            e = *GenRxChar();
            Quantify(e);
            return e;
        }
        if (pick < 8) {
            e.Kind = R::Group;
            e.Negated = *rc::gen::inRange(0, 2) == 0; // a capturing group
            const int n = *rc::gen::inRange(1, 3);
            for (int i = 0; i < n; ++i)
                e.Alternatives.push_back(*GenRxSeq(depth - 1));
            Quantify(e);
            return e;
        }
        e.Kind = *rc::gen::element(R::Ahead, R::NotAhead, R::Behind, R::NotBehind);
        if (e.Kind == R::Behind || e.Kind == R::NotBehind) {
            // A look behind has a fixed length: single characters only.
            std::vector<TRx> chars;
            const int n = *rc::gen::inRange(1, 3);
            for (int i = 0; i < n; ++i)
                chars.push_back(*GenRxChar());
            e.Alternatives.push_back(chars);
        } else {
            e.Alternatives.push_back(*GenRxSeq(depth - 1));
        }
        return e;
    });
}

rc::Gen<std::vector<TRx>> GenRxSeq(int depth)
{
    return rc::gen::exec([depth] {
        std::vector<TRx> seq;
        const int n = *rc::gen::inRange(1, 4);
        for (int i = 0; i < n; ++i)
            seq.push_back(*GenRxElement(depth));
        return seq;
    });
}

// An expression: made up, or a word of the list written as one with some
// of its letters replaced, repeated or looked around.
rc::Gen<TRegExCase> GenRegEx(const std::vector<TStored>& words)
{
    return rc::gen::exec([words] {
        TRegExCase c;
        c.Start = *rc::gen::inRange(0, 3) > 0;
        c.End = *rc::gen::inRange(0, 3) > 0;
        if (!words.empty() && *rc::gen::inRange(0, 2) == 0) {
            const QString w = (*rc::gen::elementOf(words)).Form;
            for (QChar ch : w) {
                if (*rc::gen::inRange(0, 4) == 0) {
                    c.Body.push_back(*GenRxElement(1));
                } else {
                    TRx e;
                    e.Letter = ch;
                    e.Form = TRules::IsSeparator(ch.unicode()) ? LetterForm::Plain : *GenLetterForm();
                    c.Body.push_back(e);
                }
            }
        } else {
            c.Body = *GenRxSeq(2);
        }
        return c;
    });
}

// ---------------------------------------------------------------- running a query

struct TQuery {
    QString Prefix; // "", ":", ";", ";:" or ":;"
    int MinLen = 1, MaxLen = 50;
    bool Scored = false; // the one-call scored search, with its score tests
    int MinScore = -1;
    TScoreSet Scores;
    int DefaultMin = 5;
};

rc::Gen<TQuery> GenQuery(const std::vector<TStored>& words)
{
    return rc::gen::exec([words] {
        TQuery q;
        q.Prefix = *rc::gen::element(QString(), QString(), QString(), QStringLiteral(":"), QStringLiteral(";"),
                                     QStringLiteral(";:"), QStringLiteral(":;"));
        q.MinLen = *rc::gen::element(1, 1, 1, 2, 3, 4);
        q.MaxLen = *rc::gen::element(50, 50, 3, 4, 6);
        q.Scored = *rc::gen::inRange(0, 2) == 0;
        q.DefaultMin = *rc::gen::inRange(0, 40);
        q.MinScore = *rc::gen::element(-1, 0, 10, 30);
        if (q.Scored && !words.empty() && *rc::gen::inRange(0, 3) == 0)
            for (int i = *rc::gen::inRange(1, 4); i > 0; --i)
                q.Scores.set(size_t((*rc::gen::elementOf(words)).Score));
        return q;
    });
}

// The written forms the program lists for the query.
std::set<QString> ProgramFinds(TWordList& l, const QString& text, const TQuery& q)
{
    DefaultFindMinScore = q.DefaultMin;
    TFoundWords found;
    if (q.Scored) {
        FindPatternWords(&l, text, found, false, q.MinScore, q.Scores, nullptr, kVowels, q.MaxLen, q.MinLen);
        std::set<QString> out;
        for (const QString& w : found.Words())
            out.insert(w.chopped(1)); // the score character
        return out;
    }
    TWordFinder wf;
    wf.InitFinder(&l, text, kVowels);
    wf.GetSortedMatches(&l, found, q.MinLen, q.MaxLen, nullptr, 0, false);
    const QStringList words = found.Words();
    return {words.begin(), words.end()};
}

// The words of the list that pass the query's length and score tests and
// that `fits` accepts.
std::set<QString> ReferenceFinds(const TBuiltList& b, const TQuery& q, const std::function<bool(const QString&)>& fits)
{
    std::set<QString> out;
    const int minScore = q.Scored && q.MinScore != -1 ? q.MinScore : q.DefaultMin;
    for (const TStored& w : b.Words) {
        const int n = LetterCount(b.List->Map(), w.Form);
        if (n < q.MinLen || n > q.MaxLen || w.Score < minScore)
            continue;
        if (q.Scored && q.Scores.any() && !q.Scores[size_t(w.Score)])
            continue;
        if (fits(w.Form))
            out.insert(w.Form);
    }
    return out;
}

// The modes the prefix and the pattern's own characters set.
void Modes(const TQuery& q, const QString& text, bool& caseSensitive, bool& punct)
{
    caseSensitive = q.Prefix.contains(u':');
    const bool semi = q.Prefix.contains(u';');
    punct = semi || text.contains(u' ') || text.contains(u'-') || text.contains(u'\'');
}

QString Describe(const std::set<QString>& s)
{
    QStringList l(s.begin(), s.end());
    return l.join(QStringLiteral(" | "));
}

} // namespace

// ---------------------------------------------------------------- the properties

QLX_PROP(WordSearchProperty, WildcardPatternsListExactlyTheFittingWords, 400, ())
{
    const TListCase lc = *GenList();
    const TBuiltList b = Build(lc, QStringLiteral("wild.lst"));
    const std::vector<TWild> p = *GenWildPattern(b.Words);
    const TQuery q = *GenQuery(b.Words);
    const QString text = Render(p);
    bool cs = false, punct = false;
    Modes(q, text, cs, punct);
    const TRules rules = MakeRules(*b.List, cs, punct);
    const auto expected
        = ReferenceFinds(b, q, [&](const QString& w) { return WildFits(rules, p, 0, rules.Subject(w), 0); });
    if (punct && text == QStringLiteral("*")) {
        // Every word of the list: refused as too vague, and said so.
        RC_ASSERT_THROWS_AS(ProgramFinds(*b.List, q.Prefix + text, q), EAbort);
        return;
    }
    const auto got = ProgramFinds(*b.List, q.Prefix + text, q);
    RC_LOG() << lc.Map << " pattern " << (q.Prefix + text).toStdString() << " len " << q.MinLen << ".." << q.MaxLen
             << " scored " << q.Scored << " min " << q.MinScore << " default " << q.DefaultMin << "\n expected "
             << Describe(expected).toStdString() << "\n got " << Describe(got).toStdString() << "\n";
    RC_ASSERT(got == expected);
}

QLX_PROP(WordSearchProperty, RegularExpressionsListExactlyTheMatchingWords, 400, ())
{
    const TListCase lc = *GenList();
    const TBuiltList b = Build(lc, QStringLiteral("regex.lst"));
    const TRegExCase rx = *GenRegEx(b.Words);
    TQuery q = *GenQuery(b.Words);
    // An expression says itself where blanks and marks go; ";" is a mark of
    // wildcard patterns (it asks for the pattern's own count of them).
    q.Prefix.remove(u';');
    const QString body = Render(rx);
    // A leading backslash marks an expression and is removed.
    const QString text = QStringLiteral("\\") + body;
    bool cs = false, punct = false;
    Modes(q, body, cs, punct);
    const TRules rules = MakeRules(*b.List, cs, punct);
    const auto expected = ReferenceFinds(b, q, [&](const QString& w) { return RxFits(rules, rx, rules.Subject(w)); });
    const auto got = ProgramFinds(*b.List, q.Prefix + text, q);
    RC_LOG() << lc.Map << " expression " << (q.Prefix + text).toStdString() << " len " << q.MinLen << ".." << q.MaxLen
             << " scored " << q.Scored << " min " << q.MinScore << " default " << q.DefaultMin << "\n expected "
             << Describe(expected).toStdString() << "\n got " << Describe(got).toStdString() << "\n";
    RC_ASSERT(got == expected);
}

namespace {

struct TSlotCase {
    QString Template; // kOpenLetter for open squares
    std::vector<TSlotInterlock> Interlocks;
};

// The letters of a stored word as the list compares them.
QString KeyLetters(const TWordList& l, const QString& w)
{
    return MakeRules(l, false, false).Subject(w);
}

// A slot cut from a word of the list (its letters kept or opened, a letter
// sometimes written in another case or accent), with crossing slots cut
// from words of the default list at some of the open squares.
rc::Gen<TSlotCase> GenSlot(const TBuiltList& searched, const TBuiltList& crossings)
{
    return rc::gen::exec([&searched, &crossings] {
        TSlotCase c;
        const QString w = (*rc::gen::elementOf(searched.Words)).Form;
        for (QChar ch : w) {
            if (searched.List->Map()[ch.unicode()] == 0)
                continue;
            const bool letter = kLetters.contains(ch);
            const int pick = *rc::gen::inRange(0, 6);
            c.Template += !letter || pick < 2 ? QChar(kOpenLetter) : pick == 2 ? *GenLetter() : ch;
        }
        c.Interlocks.assign(size_t(c.Template.size()), TSlotInterlock());
        for (qsizetype i = 0; i < c.Template.size(); ++i) {
            if (c.Template[i].unicode() != kOpenLetter || *rc::gen::inRange(0, 3) == 0)
                continue;
            const QString x = (*rc::gen::elementOf(crossings.Words)).Form;
            QString text;
            for (QChar ch : KeyLetters(*crossings.List, x))
                text += *rc::gen::inRange(0, 3) == 0 || !kLetters.contains(ch) ? QChar(kOpenLetter) : ch;
            if (text.isEmpty())
                continue;
            const int pos = *rc::gen::inRange(0, int(text.size()));
            text[pos] = QChar(kOpenLetter);
            c.Interlocks[size_t(i)] = {text, pos + 1};
        }
        return c;
    });
}

// Letters of a template or a key against a word's key letters.
bool FitsTemplate(const TRules& r, const QString& tmpl, const QString& key)
{
    if (tmpl.size() != key.size())
        return false;
    for (qsizetype i = 0; i < tmpl.size(); ++i)
        if (tmpl[i].unicode() != kOpenLetter && !r.Same(tmpl[i].unicode(), key[i].unicode()))
            return false;
    return true;
}

} // namespace

QLX_PROP(WordSearchProperty, SlotSuggestionsOfferEverySpellingThatFits, 300, ())
{
    const TListCase lc = *GenList();
    const TBuiltList def = Build(lc, QStringLiteral("default.lst"));
    // The words offered come from the default list or from another list
    // under the same letter map.
    const bool other = *rc::gen::inRange(0, 3) == 0;
    TListCase lc2 = *GenList();
    lc2.Map = lc.Map;
    const TBuiltList second = other ? Build(lc2, QStringLiteral("other.lst")) : TBuiltList();
    const TBuiltList& searched = other ? second : def;
    RC_PRE(!searched.Words.empty() && !def.Words.empty());
    const TSlotCase slot = *GenSlot(searched, def);
    RC_PRE(!slot.Template.isEmpty());
    const bool cross = *rc::gen::inRange(0, 2) == 0;
    const int minScore = *rc::gen::inRange(0, 40);
    const TRules rules = MakeRules(*def.List, false, false);

    std::set<QString> expected;
    std::set<QString> got;
    TFoundWords found;
    if (!cross) {
        // Without crossings: the pattern search of the slot's letters.
        DefaultFindMinScore = minScore;
        QString text = slot.Template;
        text.replace(QChar(kOpenLetter), u'?');
        PlainSlotSuggestions(*searched.List, text, kVowels, 10000, found);
        for (const TStored& w : searched.Words)
            if (w.Score >= minScore && FitsTemplate(rules, slot.Template, KeyLetters(*searched.List, w.Form)))
                expected.insert(w.Form);
    } else {
        TIntersectRequest r;
        r.DefaultList = def.List.get();
        r.Searched = searched.List.get();
        r.Template = slot.Template;
        r.Interlocks = slot.Interlocks;
        r.MinScore = minScore;
        IntersectSlotSuggestions(r, found);
        // A letter at an open square must let its crossing slot keep a word
        // of the default list.
        auto crossingKeeps = [&](const TSlotInterlock& lock, QChar letter) {
            QString text = lock.Text;
            text[lock.Pos - 1] = letter;
            return std::any_of(def.Words.begin(), def.Words.end(), [&](const TStored& x) {
                return x.Score >= minScore && FitsTemplate(rules, text, KeyLetters(*def.List, x.Form));
            });
        };
        for (const TStored& w : searched.Words) {
            const QString key = KeyLetters(*searched.List, w.Form);
            if (w.Score < minScore || !FitsTemplate(rules, slot.Template, key))
                continue;
            bool fits = true;
            for (qsizetype i = 0; i < key.size() && fits; ++i)
                if (!slot.Interlocks[size_t(i)].Text.isEmpty())
                    fits = crossingKeeps(slot.Interlocks[size_t(i)], key[i]);
            if (fits)
                expected.insert(w.Form);
        }
    }
    for (const QString& w : found.Words())
        got.insert(w);
    QString locks;
    for (const TSlotInterlock& l : slot.Interlocks)
        locks += QString(l.Text).replace(QChar(kOpenLetter), u'?') + u'/' + QString::number(l.Pos) + u' ';
    RC_LOG() << lc.Map << " slot " << QString(slot.Template).replace(QChar(kOpenLetter), u'?').toStdString()
             << " crossings " << locks.toStdString() << " cross " << cross << " other " << other << " min " << minScore
             << "\n expected " << Describe(expected).toStdString() << "\n got " << Describe(got).toStdString() << "\n";
    RC_ASSERT(got == expected);
    RC_ASSERT(found.Count() == int(got.size())); // each spelling once
}
