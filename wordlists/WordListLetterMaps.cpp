/*
 * Turns characters into the letters a word list compares, counts and filters by, using a table
 * with one entry per UTF-16 code unit. Entry 0 means the character is ignored, 1 that the list
 * does not allow it, and other values are the equivalent that stands in for it. The free functions
 * take the table as a raw pointer and must be able to index it with any code unit. The TWordList
 * members further down build and replace that table, for single-byte lists from a 256-entry byte
 * map, and pass it to the free functions. Words often carry trailing characters such as a score,
 * which callers exclude through `endSkip`.
 */
#include "wordlists/WordListLetterMaps.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"

#include <QChar>

namespace qlx {

QString InvalidListCharsMessage()
{
    return QStringLiteral(
        "Caracteres inválidos o corrupción en la lista. Para arreglar la lista, intente exportarla a texto "
        "plano y reimportarla.");
}

bool IsPunctuation(char16_t c)
{
    // The soft hyphen U+00AD is a format character in Unicode, so isPunct alone would miss it.
    return c == 0x00AD || QChar::isPunct(char32_t(c));
}

bool IsSymbolChar(char16_t c)
{
    return QChar::isSymbol(char32_t(c));
}

bool IsControlChar(char16_t c)
{
    return QChar::category(char32_t(c)) == QChar::Other_Control;
}

bool IsWhiteSpace(char16_t c)
{
    return QChar::isSpace(char32_t(c));
}

bool IsLetterChar(char16_t c)
{
    return QChar::isLetter(char32_t(c));
}

bool IsDigitChar(char16_t c)
{
    // Decimal digits only: characters such as superscripts and fractions are numbers in Unicode
    // but fail this test.
    return QChar::category(char32_t(c)) == QChar::Number_DecimalDigit;
}

// Counts the characters with a nonzero entry among all but the last `endSkip` units, or returns -1
// at the first one the list does not allow. With the hyphen ignored, "CO-OP" plus one score
// character and endSkip 1 gives n = 5 and a length of 4. A string no longer than `endSkip` gives
// 0.
int LetterLength(const char16_t* map, const QString& s, int endSkip)
{
    const qsizetype n = s.size() - endSkip;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    int len = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t m = map[p[i]];
        if (m == 1)
            return -1;
        if (m != 0)
            ++len;
    }
    return len;
}

// Builds the comparison key: ignored characters drop out and the others are replaced by their
// equivalents. Entry 1 is not treated specially, so callers that must reject disallowed characters
// need LetterLength first.
QString UnPunctEquiv(const char16_t* map, const QString& s, int endSkip)
{
    const qsizetype n = s.size() - endSkip;
    QString out;
    // `n` is negative when the string is shorter than `endSkip`; the loop then does nothing, but
    // reserve still needs a valid size.
    out.reserve(std::max<qsizetype>(n, 0));
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t m = map[p[i]];
        if (m != 0)
            out.append(QChar(m));
    }
    return out;
}

// Drops the same characters as UnPunctEquiv but keeps the rest as written, so case and accents
// survive.
QString UnPunc(const char16_t* map, const QString& s, int endSkip)
{
    const qsizetype n = s.size() - endSkip;
    QString out;
    out.reserve(std::max<qsizetype>(n, 0));
    for (qsizetype i = 0; i < n; ++i) {
        if (map[s[i].unicode()] != 0)
            out.append(s[i]);
    }
    return out;
}

QString GetEquivEscaped(const char16_t* map, const QString& s, bool esc)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const char16_t m = map[c];
        // Ignored characters stay in place here, unlike in UnPunctEquiv. The backslash is looked
        // up in the source text, not in `out`, so the test still works if the map replaces the
        // backslash itself.
        if (m == 0 || (esc && i > 0 && s[i - 1] == u'\\'))
            out.append(QChar(c));
        else
            out.append(QChar(m));
    }
    return out;
}

QString GetEquivTo(const char16_t* map, char16_t c)
{
    QString out;
    const char16_t m = map[c];
    // An ignored character has no equivalents; without this exit the result would list all the
    // ignored characters.
    if (m == 0)
        return out;
    // The counter is wider than char16_t because a 16-bit one would wrap at 0xFFFF and the loop
    // would never end.
    for (uint32_t u = 0x20; u <= 0xFFFF; ++u) {
        if (map[u] == m)
            out.append(QChar(char16_t(u)));
    }
    return out;
}

namespace {

// Walks two words in step over the items a comparison looks at. `item`
// returns the value compared for a character, or 0 to skip it. Two words
// with no items at all cannot be ordered and raise the list-characters error.
template <typename Item> int WalkCompare(const QString& s1, const QString& s2, int endSkip, Item item)
{
    const qsizetype n1 = s1.size() - endSkip;
    const qsizetype n2 = s2.size() - endSkip;
    qsizetype i = 0, j = 0;
    bool any = false;
    for (;;) {
        char16_t a = 0, b = 0;
        // Each word skips its own ignored characters, so the two indexes can drift apart: with the
        // hyphen skipped, "A-B" and "AB" match at indexes 2 and 1.
        while (i < n1 && (a = item(s1[i].unicode())) == 0)
            ++i;
        while (j < n2 && (b = item(s2[j].unicode())) == 0)
            ++j;
        const bool end1 = i >= n1, end2 = j >= n2;
        // The end tests must come before `a` and `b` are compared, since a finished word leaves a
        // 0 that is not an item. When one word runs out first it sorts first, so "AB" against
        // "ABC" gives -1.
        if (end1 && end2) {
            if (!any)
                throw SimpleMessageException(InvalidListCharsMessage());
            return 0;
        }
        if (end2)
            return 1;
        if (end1)
            return -1;
        any = true;
        if (a != b)
            return int(a) - int(b);
        ++i;
        ++j;
    }
}

} // namespace

// Orders two words by their equivalents; the sign of the result matters, not its size.
int CompareEquiv(const char16_t* map, const QString& s1, const QString& s2, int endSkip)
{
    // Words with nothing before the skipped tail are ordered by size here, because WalkCompare
    // would throw if both were empty.
    if (s1.size() <= endSkip || s2.size() <= endSkip)
        return int(s1.size() - s2.size());
    return WalkCompare(s1, s2, endSkip, [map](char16_t c) { return map[c]; });
}

// Tells whether two words have the same letters as written. The map only decides which characters
// are skipped, so "Ab" and "A-b" agree when the hyphen is ignored, while "AB" and "Ab" do not.
bool CompareCase(const char16_t* map, const QString& s1, const QString& s2, int endSkip)
{
    if (s1.size() <= endSkip || s2.size() <= endSkip)
        return s1.size() == s2.size();
    return WalkCompare(s1, s2, endSkip, [map](char16_t c) { return map[c] != 0 ? c : char16_t(0); }) == 0;
}

bool CompareBasicPunc(const char16_t* map, const QString& s1, const QString& s2, int endSkip)
{
    if (s1.size() <= endSkip || s2.size() <= endSkip)
        return s1.size() == s2.size();
    return WalkCompare(s1, s2, endSkip,
                       [map](char16_t c) -> char16_t {
                           const char16_t m = map[c];
                           if (m != 0)
                               return m;
                           // Space, apostrophe and hyphen count as themselves even when the list
                           // ignores them, so "CO-OP" and "COOP" differ at the third character.
                           // Other ignored characters are still skipped.
                           return (c == u' ' || c == u'\'' || c == u'-') ? c : char16_t(0);
                       })
        == 0;
}

// Only ever writes zeros, so it cannot bring back a letter that an earlier setting removed; going
// to a looser setting needs a freshly built map. White space and control characters become ignored
// under each setting, which is why the basic branch names just the hyphen and apostrophe.
void ApplyPunc(char16_t* map, const TPunctOptions& punc)
{
    for (uint32_t u = 32; u <= 0xFFFF; ++u) {
        const char16_t c = char16_t(u);
        // Surrogate halves are neither letters nor digits, so the non-alphanumeric setting also
        // ignores characters outside the 16-bit range.
        if ((punc.PunctSetting == puncNonAlphanumeric && !IsLetterChar(c) && !IsDigitChar(c))
            || (punc.PunctSetting == puncAll && IsPunctuation(c)) || IsWhiteSpace(c) || IsControlChar(c))
            map[u] = 0;
    }
    if (punc.PunctSetting == puncCustom) {
        for (QChar c : punc.Custom)
            map[c.unicode()] = 0;
    } else if (punc.PunctSetting == puncBasic) {
        map[u'-'] = 0;
        map[u'\''] = 0;
    }
}

namespace {

// Visits the candidate characters in byte order when a 256-entry byte table is given, otherwise in
// code unit order. PunctSettingOf compares strings collected by this walk, so the order must stay
// the same for all its users.
template <typename Fn> void ForEachListChar(const char16_t* singleByteChars, Fn fn)
{
    if (singleByteChars) {
        // Bytes in order; a code page maps each byte to one character.
        for (int b = 33; b < 256; ++b)
            fn(singleByteChars[b]);
    } else {
        for (uint32_t u = 0x21; u <= 0xFFFF; ++u)
            fn(char16_t(u));
    }
}

} // namespace

QString GetPunctIgnore(const char16_t* map, bool whiteSpace, const char16_t* singleByteChars)
{
    QString out;
    ForEachListChar(singleByteChars, [&](char16_t c) {
        // A byte table may yield a character below 0x21 even for a byte above 32, so the limit is
        // tested again on the character.
        if (c < 0x21 || map[c] != 0)
            return;
        if (!whiteSpace && (IsWhiteSpace(c) || IsControlChar(c)))
            return;
        out.append(QChar(c));
    });
    return out;
}

// Works out the setting from the map alone, by collecting the ignored characters and comparing
// them with what each named setting would ignore. `Custom` stays filled in even when a named
// setting is found.
TPunctOptions PunctSettingOf(const char16_t* map, const char16_t* singleByteChars)
{
    TPunctOptions r;
    r.Custom = GetPunctIgnore(map, false, singleByteChars);
    // The apostrophe (39) comes before the hyphen (45) in the walk, so this is the one order in
    // which the pair can appear.
    if (r.Custom == QStringLiteral("'-")) {
        r.PunctSetting = puncBasic;
        return r;
    }
    QString a, b;
    ForEachListChar(singleByteChars, [&](char16_t c) {
        if (c < 0x21 || IsWhiteSpace(c) || IsControlChar(c))
            return;
        // `a` and `b` leave out white space and control characters, just as `Custom` does;
        // otherwise the equality tests below could not succeed.
        if (!IsLetterChar(c) && !IsDigitChar(c))
            a.append(QChar(c));
        if (IsPunctuation(c))
            b.append(QChar(c));
    });
    if (r.Custom == a)
        r.PunctSetting = puncNonAlphanumeric;
    else if (r.Custom == b)
        r.PunctSetting = puncAll;
    else
        r.PunctSetting = puncCustom;
    return r;
}

// Compares only which characters are ignored, not what the others turn into. A map that sends "a"
// to "A" agrees with one that keeps "a", and characters that either list disallows are passed
// over.
bool MapsAgree(const char16_t* a, const char16_t* b)
{
    for (uint32_t u = 32; u <= 0xFFFF; ++u) {
        if (a[u] == 1 || b[u] == 1)
            continue;
        if ((a[u] == 0) != (b[u] == 0))
            return false;
    }
    return true;
}

// Computes the format classes of a word whose last character is its score. A string with nothing
// before the score gets no class at all.
TFormatFilters WordClasses(const char16_t* map, const QString& scored, uint16_t langId)
{
    TFormatFilters r;
    const qsizetype n = scored.size() - 1;
    if (n <= 0)
        return r;
    const QString w = scored.left(n);
    // The loop below indexes `upper` and `lower` with positions of `w`, so the case mapping must
    // not make the text shorter.
    const QString upper = CaseMapText(w, langId, LCMAP_UPPERCASE);
    const QString lower = CaseMapText(w, langId, LCMAP_LOWERCASE);
    const bool isLower = w == lower;
    const bool isUpper = w == upper;
    // Only the first character may be a capital: "New york" passes, while "New York" fails here
    // but passes the per-word test `isInitial`. A text without cased characters, such as "123", is
    // both lower and upper.
    const bool isCap = w[0] == upper[0] && w.mid(1) == lower.mid(1);
    bool isInitial = true;
    bool wordStart = true;
    bool space = false, hyphenIn = false, hyphenEdge = false, apostrophe = false, extraPunc = false;
    bool az = true, alphabetic = true, alphanumeric = true, number = false, symbol = false, nonLatin = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        if (c == u' ') {
            space = true;
            wordStart = true;
        } else if (c == u'-') {
            if (i == 0 || i == n - 1)
                hyphenEdge = true;
            else
                hyphenIn = true;
        } else if (c == u'\'') {
            apostrophe = true;
        } else if (IsPunctuation(c)) {
            extraPunc = true;
        }
        if (c >= u'0' && c <= u'9')
            number = true;
        if (IsSymbolChar(c))
            symbol = true;
        if (IsNonLatinLetter(QChar(c)))
            nonLatin = true;
        // `wordStart` is cleared only by a letter of the list, so an ignored apostrophe in "'Tis"
        // leaves the T as the first letter. Only a space starts a new word, so "Jean-Paul" is not
        // initial: its P is compared with the lower-case form.
        if (map[c] != 0) {
            // A letter of the list.
            if (wordStart) {
                if (w[i] != upper[i])
                    isInitial = false;
                wordStart = false;
            } else if (w[i] != lower[i]) {
                isInitial = false;
            }
            if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
                az = false;
            const bool sym = IsSymbolChar(c);
            if (!IsLetterChar(c) || sym)
                alphabetic = false;
            if (!(IsLetterChar(c) || IsDigitChar(c)) || sym)
                alphanumeric = false;
        }
    }
    bool azEquiv = true, alnumEquiv = true;
    // The two Equiv classes look at the key rather than the text: if the map folds "É" to "E",
    // "ÉL" fails `az` but passes `azEquiv`. An empty key leaves both true.
    const QString key = UnPunctEquiv(map, w, 0);
    for (QChar k : key) {
        const char16_t c = k.unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letter)
            azEquiv = false;
        if (!letter && !(c >= u'0' && c <= u'9'))
            alnumEquiv = false;
    }
    r[FormSel_Lower] = isLower;
    r[FormSel_Upper] = isUpper;
    r[FormSel_Capitalized] = isCap;
    r[FormSel_Initial] = isInitial;
    // Mixed is what the other four case classes leave over, for example "McDonald".
    r[FormSel_Mixed] = !(isLower || isUpper || isCap || isInitial);
    r[FormSel_SingeWord] = !space;
    r[FormSel_MultiWord] = space;
    r[FormSel_Hypenated] = hyphenIn;
    r[Form_PrePostFix] = hyphenEdge;
    r[FormSel_Apostrophe] = apostrophe;
    r[FormSel_ExtraPunc] = extraPunc;
    r[FormSel_AZ] = az;
    r[FormSel_AZEquiv] = azEquiv;
    r[FormSel_AlphaNumericEquiv] = alnumEquiv;
    r[FormSel_Alphabetic] = alphabetic;
    r[FormSel_Alphanumeric] = alphanumeric;
    r[FormSel_Number] = number;
    r[FormSel_Symbol] = symbol;
    r[FormSel_NonLatin] = nonLatin;
    return r;
}

bool PassesFormatFilter(const char16_t* map, const QString& scored, uint16_t langId, const TListReadFilter& filter)
{
    // With no class selected each word passes, even if `FormatExclude` is set.
    if (filter.FormatFilters.none())
        return true;
    const TFormatFilters classes = WordClasses(map, scored, langId);
    // The start value is the answer when the loop finds nothing decisive: true for "all selected
    // classes", false for "at least one".
    bool pass = filter.FormatAnd;
    for (int k = 0; k < kFormatFilterCount; ++k) {
        if (!filter.FormatFilters[k])
            continue;
        if (filter.FormatAnd && !classes[k]) {
            pass = false;
            break;
        }
        if (!filter.FormatAnd && classes[k]) {
            pass = true;
            break;
        }
    }
    // Exclusion inverts the result. With upper and number both required, "ABC1" matches and is
    // rejected under exclusion, while "ABC" lacks the number and is let through.
    return pass != filter.FormatExclude;
}

QString StripWordSeparators(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c != u' ' && c != u'\'' && c != u'-')
            out.append(c);
    }
    return out;
}

// Working byte by byte is sound for UTF-8 too, since bytes of multi-byte characters are 128 or
// more and cannot equal these three separators.
QByteArray StripWordSeparators(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != ' ' && c != '\'' && c != '-')
            out.append(c);
    }
    return out;
}

} // namespace qlx

// ------------------------------------------------------------ TWordList

#include "wordlists/WordList.h"

namespace qlx {

std::vector<char16_t> BuildWideEquivMap(TEquivSetting equiv, const TPunctOptions& punc)
{
    const bool lettersOnly = punc.PunctSetting == puncAll;
    TWideLetterMap m;
    switch (equiv) {
    case eqAccents: m = MakeWideFoldMap(lettersOnly); break;
    case eqCase: m = MakeWideCaseMap(0, LCMAP_UPPERCASE, lettersOnly); break;
    case eqNone: m = InitWideLetterMap(lettersOnly); break;
    }
    std::vector<char16_t> map(m.Data().begin(), m.Data().end());
    // For puncAll the map builders already received `lettersOnly`; the other settings are applied
    // to the finished map.
    if (punc.PunctSetting != puncAll)
        ApplyPunc(map.data(), punc);
    return map;
}

// Rebuilds the maps from scratch, so letters that an earlier setting ignored can return. In
// single-byte lists the byte map must be filled before the wide map, which is derived from it.
void TWordList::SetEquiv(TEquivSetting equiv, const TPunctOptions& punc)
{
    if (IsUtf8()) {
        WideEquivLetMap = BuildWideEquivMap(equiv, punc);
    } else {
        switch (equiv) {
        case eqAccents: MakeAccentFoldMap(EquivLetMap, FontID); break;
        case eqCase: MakeCaseMap(EquivLetMap, FontID, LCMAP_UPPERCASE); break;
        case eqNone:
            for (int i = 0; i < 256; ++i)
                EquivLetMap[i] = uint8_t(i);
            InitCtrlCharMap(EquivLetMap);
            break;
        }
        SetWideEquivLetMapFromA(punc);
    }
    SaveHeaders();
}

void TWordList::SetPunc(const TPunctOptions& punc)
{
    // Narrows the current wide map in place, which must already have its 65,536 entries. Use
    // SetEquiv to make ignored characters count again.
    ApplyPunc(WideEquivLetMap.data(), punc);
}

// Derives the wide map, the byte-to-wide map and the UTF-8 form of each byte from EquivLetMap,
// which must be filled beforehand. It also writes to EquivLetMap, clearing the bytes that `punc`
// ignores.
void TWordList::SetWideEquivLetMapFromA(const TPunctOptions& punc)
{
    auto& wide = WideEquivLetMap;
    // Everything starts as disallowed, so characters the code page lacks keep entry 1 and make
    // LetterLength return -1.
    wide.assign(65536, 1);
    for (int i = 0; i <= 32; ++i)
        wide[i] = 0;
    for (int b = 0; b < 32; ++b) {
        EquivLetMapToWide[b] = 0;
        CodeToUTF8[b] = TUTF8Code{1, {char(b), 0, 0}};
    }
    for (int b = 32; b < 256; ++b) {
        const char16_t c = m_byteChars[b];
        const QByteArray u = QString(QChar(c)).toUtf8();
        TUTF8Code code;
        // A single UTF-16 unit needs at most three bytes in UTF-8, which is what TUTF8Code is
        // filled with.
        code.length = uint8_t(std::min<qsizetype>(u.size(), 3));
        std::copy_n(u.constData(), code.length, code.bytes);
        CodeToUTF8[b] = code;
        const bool ws = IsWhiteSpace(c), ctrl = IsControlChar(c);
        bool ignored = EquivLetMap[b] == 0;
        switch (punc.PunctSetting) {
        case puncAll: ignored = ignored || ws || IsPunctuation(c) || ctrl; break;
        case puncNonAlphanumeric: ignored = ignored || (!IsLetterChar(c) && !IsDigitChar(c)); break;
        case puncCustom: ignored = ignored || ws || ctrl || punc.Custom.contains(QChar(c)); break;
        // Space, apostrophe and hyphen by their byte values.
        case puncBasic: ignored = ignored || b == 32 || b == 39 || b == 45; break;
        }
        // A byte the code page leaves undefined must not claim the
        // character another byte stands for.
        const bool owns = !m_charToByte.empty() && m_charToByte[c] == b;
        if (ignored) {
            EquivLetMap[b] = 0;
            EquivLetMapToWide[b] = 0;
            if (owns)
                wide[c] = 0;
        } else {
            // The equivalent is a byte, so it goes through the byte table to become a character:
            // if byte 97 maps to 65 and the code page is ASCII there, "a" gets "A".
            const char16_t m = m_byteChars[EquivLetMap[b]];
            EquivLetMapToWide[b] = m;
            if (owns)
                wide[c] = m;
        }
    }
}

TPunctOptions TWordList::GetPunctSetting() const
{
    return PunctSettingOf(Map(), SingleByteChars());
}

QString TWordList::GetPunctIgnore(bool whiteSpace) const
{
    return qlx::GetPunctIgnore(Map(), whiteSpace, SingleByteChars());
}

// Replaces the current equivalents with an upper-casing map, by locale for UTF-8 lists and by
// character set with basic punctuation for single-byte ones.
void TWordList::WriteCharSet()
{
    if (IsUtf8()) {
        const TWideLetterMap m = MakeWideCaseMapLocale(uint16_t(Locale), LCMAP_UPPERCASE, true);
        WideEquivLetMap.assign(m.Data().begin(), m.Data().end());
    } else {
        MakeCaseMap(EquivLetMap, FontID, LCMAP_UPPERCASE);
        SetWideEquivLetMapFromA(TPunctOptions{puncBasic, {}});
    }
    SaveHeaders();
}

// Copies the maps together because they describe the same letters in different forms. The
// byte-to-character tables are not copied, so the byte maps fit only if both lists use the same
// code page.
void TWordList::SetSameSettings(const TWordList& other)
{
    Locale = other.Locale;
    WideEquivLetMap = other.WideEquivLetMap;
    EquivLetMap = other.EquivLetMap;
    EquivLetMapToWide = other.EquivLetMapToWide;
    CodeToUTF8 = other.CodeToUTF8;
}

QString TWordList::GetEquivTo(QChar c) const
{
    return qlx::GetEquivTo(Map(), c.unicode());
}

QString TWordList::UnPunctEquiv(const QString& s, int endSkip) const
{
    return qlx::UnPunctEquiv(Map(), s, endSkip);
}

QString TWordList::UnPunc(const QString& s, int endSkip) const
{
    return qlx::UnPunc(Map(), s, endSkip);
}

QString TWordList::GetEquivEscaped(const QString& s, bool esc) const
{
    return qlx::GetEquivEscaped(Map(), s, esc);
}

// Decodes a string whose first byte is its length and replaces letters by their equivalents,
// keeping ignored characters as they are.
QString TWordList::GetEquivDecode(const QByteArray& shortString, int charset) const
{
    if (shortString.isEmpty())
        return {};
    // The length byte is capped by the bytes present: a length of 5 followed by two bytes reads
    // only two.
    const int n = std::min<int>(uint8_t(shortString[0]), int(shortString.size()) - 1);
    const QByteArray bytes = shortString.mid(1, n);
    const QString s = charset == kCharsetUTF8 ? QString::fromUtf8(bytes) : CharsetToString(bytes, charset);
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t m = WideEquivLetMap[s[i].unicode()];
        out[i] = m == 0 ? s[i] : QChar(m);
    }
    return out;
}

int TWordList::LetterLength(const QString& s, int endSkip) const
{
    return qlx::LetterLength(Map(), s, endSkip);
}

int TWordList::CompareEquiv(const QString& s1, const QString& s2, int endSkip) const
{
    return qlx::CompareEquiv(Map(), s1, s2, endSkip);
}

// Yields the same letters CompareEquiv walks over, so for words with letters, comparing keys by
// code unit gives the same order without walking the map again. A word of ignored characters gives
// an empty key instead of an exception.
QString TWordList::EquivKey(const QString& s, int endSkip) const
{
    const char16_t* map = Map();
    QString key;
    const qsizetype n = s.size() - endSkip;
    key.reserve(std::max<qsizetype>(0, n));
    for (qsizetype i = 0; i < n; ++i)
        if (const char16_t m = map[s[i].unicode()])
            key += QChar(m);
    return key;
}

bool TWordList::CompareCase(const QString& s1, const QString& s2, int endSkip) const
{
    return qlx::CompareCase(Map(), s1, s2, endSkip);
}

bool TWordList::CompareBasicPunc(const QString& s1, const QString& s2, int endSkip) const
{
    return qlx::CompareBasicPunc(Map(), s1, s2, endSkip);
}

TFormatFilters TWordList::WordClasses(const QString& scored) const
{
    // Case mapping takes a 16-bit language id, so only the low half of `Locale` is passed on.
    return qlx::WordClasses(Map(), scored, uint16_t(Locale));
}

bool TWordList::PassesFormatFilter(const QString& scored, const TListReadFilter& filter) const
{
    return qlx::PassesFormatFilter(Map(), scored, uint16_t(Locale), filter);
}

bool TWordList::MapAgrees(const TWordList& other) const
{
    return MapsAgree(Map(), other.Map());
}

} // namespace qlx
