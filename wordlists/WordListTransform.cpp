// Changes to every word or every score of a list: scores, capitals and
// punctuation, replacements, pattern filters and the character set. They all
// go through the list's rewrite (a new file beside the list, renamed over it
// while the lock is held), never into the file in place: a failure half way
// leaves the list as it was, and a change that failed can be made again
// without applying twice.

#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "platform/MsgBox.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordListRewrite.h"

#include <QThread>

#include <cmath>

namespace qlx {

namespace {

// The clamp comes before the cast, since casting a double beyond the int range is undefined. The
// cast cuts off fractions, which costs nothing here because callers pass whole numbers.
int Clamp100(double v)
{
    return int(std::clamp(v, 0.0, 100.0));
}

using TLenBuckets = std::array<std::vector<TScoredWord>, lst::MaxLen + 1>;

// The scored-word form: the written form followed by the score character.
QString ScoredText(const TScoredWord& w)
{
    // A score of 0 makes the last character U+0000, which QString stores like any other. Take the
    // score off by position, never by looking for a terminator.
    return w.Form + QChar(char16_t(std::clamp(w.Score, 0, 100)));
}

} // namespace

// The steps run in a fixed order and each works on the result of the one before. Dashes become
// hyphens before hyphens are removed: with ChangeDashes and RemoveHyphen both set, an en dash
// between a and b disappears, while with RemoveHyphen alone it stays. The result may be empty or
// of another length, so the caller has to measure it again.
QString CleanWordForm(const QString& form, const TWordCleanOptions& o)
{
    QString w = form;
    if (o.RemExtraPunct || o.RemAllPunct)
        w = CleanListWord(w);
    if (o.ChangeDashes)
        for (QChar& c : w)
            if (c == QChar(0x2011) || c == QChar(0x2012) || c == QChar(0x2013) || c == QChar(0x2014)
                || c == QChar(0xFE58))
                c = u'-';
    if (o.RemAllPunct)
        w.removeIf([](QChar c) { return c == u' ' || c == u'\'' || c == u'-' || c == u'.'; });
    else if (o.RemoveHyphen)
        w.remove(u'-');
    if (o.RemoveQuotes) {
        // The size test keeps a lone quote from counting as both its own opening and closing mark.
        // Only one outer pair goes; quotes inside the word stay.
        if (w.size() >= 2 && (w.front() == u'"' || w.front() == QChar(0x201C))
            && (w.back() == u'"' || w.back() == QChar(0x201D)))
            w = w.mid(1, w.size() - 2);
    } else if (o.SmartQuotes) {
        // In pairs: an unpaired last quote stays straight.
        qsizetype open = -1;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != u'"')
                continue;
            // The first quote of a pair is only remembered here. It is changed once its partner
            // turns up, so three straight quotes give one curly pair and one straight quote.
            if (open < 0) {
                open = i;
            } else {
                w[open] = QChar(0x201C);
                w[i] = QChar(0x201D);
                open = -1;
            }
        }
    }
    // Only pairs in one case are joined: "Ij" stays two characters. Each replacement makes the
    // form one character shorter.
    if (o.MapIJ) {
        w.replace(QStringLiteral("ij"), QString(QChar(0x0133)));
        w.replace(QStringLiteral("IJ"), QString(QChar(0x0132)));
    }
    // A capital ligature gives a capital and a small letter, even in a word all in capitals:
    // U+00C6 followed by "ON" becomes "AeON". Each replacement makes the form one character
    // longer.
    if (o.SplitAE) {
        w.replace(QChar(0x00E6), QStringLiteral("ae"));
        w.replace(QChar(0x00C6), QStringLiteral("Ae"));
        w.replace(QChar(0x0153), QStringLiteral("oe"));
        w.replace(QChar(0x0276), QStringLiteral("oe"));
        w.replace(QChar(0x0152), QStringLiteral("Oe"));
    }
    if (o.StripAccents)
        w = RemoveAccents(w);
    return w;
}

// Works in one of three modes: add aVal, set to aVal (scores equal to ofVal, or all of them when
// it is -1), or multiply by scale. A scale of exactly 1.0 selects the setting mode. Rounding then
// applies to every score, also to those ofVal left alone: with ofVal 50, aVal 60 and round 10, a
// score of 47 still becomes 50.
int ChangedScore(int s, bool change, int aVal, int ofVal, int round, double scale)
{
    // A step of 0 would divide by zero: it means no rounding.
    if (round <= 0)
        round = 1;
    if (change)
        s = Clamp100(double(s) + aVal);
    else if (scale == 1.0) {
        if (ofVal == -1 || s == ofVal)
            s = std::clamp(aVal, 0, 100);
    } else {
        // The product is rounded while still a fraction: 47 at scale 0.5 with round 5 is 4.7
        // steps, so 5 steps, so 25. In the default rounding mode nearbyint takes halves to the
        // even step, so 2.5 steps become 2.
        s = Clamp100(std::nearbyint(scale * s / round) * round);
    }
    // The clamp is needed again because rounding up can pass 100: with round 60, a score of 100 is
    // 1.67 steps, becomes 120 and is cut to 100.
    if (round != 1)
        s = Clamp100(round * std::nearbyint(double(s) / round));
    return s;
}

// Unpacks an installed score: the range of b gives the base score and its last digit, taken from
// 10, gives bits for the variants. For b = 47 the base is 50 and the bits are 3, so variants 0, 1
// and 3 get 50, but variant 2 tests bit 4 and gets 3. It must run once per score: a result of 3
// put through again has bits 7 and gives 10.
int InstallScore(int b, int variant)
{
    if (b == 80)
        return variant == 3 ? 50 : 3;
    const int base = b > 30 ? 50 : b > 10 ? 25 : 10;
    const int low = b > 30 ? 3 : 2;
    const int flags = 10 - b % 10;
    const int flag = variant == 0 ? 1 : variant == 2 ? 4 : 2;
    // A last digit of 0 gives bits 10, which lack 1 and 4. The second test is what gives such
    // scores the base for every variant.
    return (flags & flag) || b % 10 == 0 ? base : low;
}

// Goes through the list one length at a time, so only one length is in memory. The forms and their
// order don't change, so nothing is sorted or moved to another length. The score function is
// called once per word.
void TWordList::RescoreAll(const std::function<int(int)>& score)
{
    RunRewrite([&] {
        const TMergeWordRec none;
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (!HasLen(len))
                continue;
            std::vector<TScoredWord> words;
            ReadBlock(len, words);
            for (TScoredWord& w : words)
                w.Score = score(w.Score);
            AddStringList(&words, nullptr, len, none, false, true);
        }
    });
}

void TWordList::ChangeScores(bool change, int aVal, int ofVal, int round, double scale)
{
    QueryModify();
    RescoreAll([&](int s) { return ChangedScore(s, change, aVal, ofVal, round, scale); });
}

bool TWordList::ChangeInstallScores(int englishLanguage)
{
    const int variant = std::clamp(englishLanguage, 0, 3);
    // The retry starts from the old scores, because a failed rewrite didn't replace the file. That
    // matters here, since InstallScore gives other values when applied to its own results. The
    // wait blocks the calling thread.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            RescoreAll([&](int s) { return InstallScore(s, variant); });
            return true;
        } catch (const std::exception&) {
            // Another program may hold the file for a moment: once more
            // after a second, then the list stays as installed.
            if (attempt == 0)
                QThread::msleep(1000);
        }
    }
    return false;
}

// ---------------------------------------------------------------- rewrites

std::vector<TScoredWord> TWordList::ReadAllWords()
{
    // ReadBlock adds to the vector, so the words come out by rising length, in list order within
    // each. The cancel check after each length leaves by exception, before the caller has written
    // anything.
    std::vector<TScoredWord> all;
    for (int len = 1; len <= lst::MaxLen; ++len) {
        if (HasLen(len))
            ReadBlock(len, all);
        CheckCancel();
    }
    return all;
}

// Empties the buckets as it writes them; they can't be used afterwards. The index is the letter
// length and slot 0 is never written. Without sortUnique the words are written in the order given,
// so the caller answers for that order.
void TWordList::WriteBuckets(TLenBuckets& buckets, bool sortUnique)
{
    const TMergeWordRec none;
    for (int len = 1; len <= lst::MaxLen; ++len) {
        std::vector<TScoredWord>& words = buckets[size_t(len)];
        // unique only drops neighbours, so the sort has to come first. It compares the exact text:
        // "Oslo" and "oslo" both stay, while of two "Oslo" with scores 30 and 60, in that order,
        // the 30 is kept.
        if (sortUnique) {
            // The first of equal written forms is kept.
            std::stable_sort(words.begin(), words.end(),
                             [](const TScoredWord& a, const TScoredWord& b) { return a.Form < b.Form; });
            words.erase(std::unique(words.begin(), words.end(),
                                    [](const TScoredWord& a, const TScoredWord& b) { return a.Form == b.Form; }),
                        words.end());
        }
        if (WaitDi) {
            WaitDi->SetLength(QString::number(len));
            WaitDi->Pump();
        }
        // Every length is written: one without words leaves the index.
        AddStringList(&words, nullptr, len, none, false, true);
        words.clear();
        // clear alone would keep the memory reserved while the remaining lengths are written.
        words.shrink_to_fit();
    }
}

// Each word is cleaned, mapped to the new case, stripped of punctuation if asked, and put in the
// bucket of its new length. Since any step can change the length, the whole list is read before
// the first block is written. Words that Holdable refuses are left out of the new file.
void TWordList::ChangeCase(TChangeCase c, bool unPunct, TRemDupWord remDup, const TWordCleanOptions& clean)
{
    QueryModify();
    ShowWaitDi(Name());
    if (WaitDi) {
        WaitDi->Grey(IListWait::Added);
        WaitDi->Grey(IListWait::Duplicates);
    }
    const uint16_t lang = uint16_t(Locale);
    const auto mapCase = [&](const QString& w) {
        switch (c) {
        case Case_NoChange: return w;
        case Case_lower: return CaseMapText(w, lang, LCMAP_LOWERCASE);
        case Case_Upper: return CaseMapText(w, lang, LCMAP_UPPERCASE);
        case Case_first: return w.isEmpty() ? w : CaseMapText(w.left(1), lang, LCMAP_UPPERCASE) + w.mid(1);
        // Only a space starts a new word: "new york" gives "New York", but "jean-luc" gives
        // "Jean-luc". Capitals already inside a word stay.
        case Case_Initial: {
            QString out = w;
            for (qsizetype i = 0; i < out.size(); ++i)
                if (i == 0 || out[i - 1] == u' ')
                    out[i] = QChar(CaseMapChar(out[i].unicode(), lang, LCMAP_UPPERCASE));
            return out;
        }
        case Case_Title: return TitleCase(w);
        case Case_Equiv: {
            QString out = w;
            for (QChar& ch : out) {
                // A 1 marks a character the list refuses: it stays as written.
                const char16_t m = Map()[ch.unicode()];
                if (m > 1)
                    ch = QChar(m);
            }
            return out;
        }
        }
        return w;
    };
    try {
        RunRewrite([&] {
            TLenBuckets buckets;
            for (TScoredWord& w : ReadAllWords()) {
                QString form = clean.Any() ? CleanWordForm(w.Form, clean) : w.Form;
                form = mapCase(form);
                // A map value of 0 marks the characters to drop. This runs after the case mapping,
                // so it judges the characters as they will be written.
                if (unPunct)
                    form.removeIf([&](QChar ch) { return Map()[ch.unicode()] == 0; });
                int len = 0;
                if (Holdable(form, len))
                    buckets[size_t(len)].push_back({std::move(form), w.Score});
            }
            if (remDup != RemNone) {
                for (auto& words : buckets) {
                    if (words.size() < 2)
                        continue;
                    // One written form per letter key: the higher score, else
                    // the form with more or fewer capitals as asked.
                    std::vector<std::pair<QString, size_t>> keys;
                    keys.reserve(words.size());
                    // Keys are sorted with the index of their word, so the words themselves stay
                    // put. The stable sort leaves words with the same key in list order.
                    for (size_t i = 0; i < words.size(); ++i)
                        keys.push_back({UnPunctEquiv(words[i].Form), i});
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
                    std::vector<TScoredWord> kept;
                    kept.reserve(words.size());
                    QString lastKey;
                    for (const auto& [key, i] : keys) {
                        TScoredWord& w = words[i];
                        // The test for an empty result is needed because the first key may itself
                        // be empty and would then equal the fresh lastKey, with no kept word to
                        // compare with.
                        if (kept.empty() || key != lastKey) {
                            kept.push_back(std::move(w));
                            lastKey = key;
                            continue;
                        }
                        TScoredWord& k = kept.back();
                        bool replace = w.Score > k.Score;
                        if (!replace) {
                            const TFormPtr a = MakeForm(w.Form), b = MakeForm(k.Form);
                            const int cmp = CompareWrittenForms(a, b);
                            FreeForm(a);
                            FreeForm(b);
                            replace = (remDup == RemPreferUpper && cmp > 0) || (remDup == RemPreferLower && cmp < 0);
                        }
                        if (replace)
                            k = std::move(w);
                    }
                    words = std::move(kept);
                }
            }
            // Sorting is needed here: new capitals change the order of the forms, and duplicate
            // removal leaves them in key order.
            WriteBuckets(buckets, true);
        });
    } catch (...) {
        // The wait display is also ended on a cancel or an error, before the exception goes on to
        // the caller.
        FinishWait(true);
        throw;
    }
    FinishWait(true);
}

// proc gets the form with its score as last character and must return the same shape: "casa" with
// score 50 arrives as "casa2", as 50 is the code of "2". A result under two characters has no room
// for a letter and a score, and drops the word.
void TWordList::ChangeEachWord(const TChangeWordProc& proc)
{
    QueryModify();
    RunRewrite([&] {
        TLenBuckets buckets;
        for (const TScoredWord& w : ReadAllWords()) {
            const QString out = proc(ScoredText(w));
            if (out.size() < 2)
                continue;
            // The last character is taken as the score whatever it is. A proc that returned plain
            // "casa" would store "cas" with score 97, the code of "a".
            QString form = out.left(out.size() - 1);
            int len = 0;
            if (Holdable(form, len))
                buckets[size_t(len)].push_back({std::move(form), out.back().unicode()});
        }
        WriteBuckets(buckets, true);
    });
}

// The lookup takes the whole written form, capitals and punctuation included. The old score is
// carried over to the replacement. An empty replacement deletes the word, since only the score
// character is left.
void TWordList::ChangePunctDict(const QHash<QString, QString>& dict)
{
    ChangeEachWord([&](const QString& scored) {
        const QString form = scored.left(scored.size() - 1);
        const auto it = dict.constFind(form);
        return it == dict.cend() ? scored : *it + scored.back();
    });
}

// The list is replaced by what the search returns, so a search that finds nothing leaves a list
// without words. The replacement applies to the found words only, after the search.
void TWordList::FilterWithPattern(const QString& pat, const QString& vowels, bool notPattern, const QString& inRep,
                                  const QString& outRep)
{
    QueryModify();
    // Both expressions are compiled before the list is touched: a bad one
    // changes nothing.
    std::unique_ptr<TRegEx> rep;
    if (!inRep.isEmpty())
        rep = std::make_unique<TRegEx>(inRep);
    ShowWaitDi(Name());
    if (WaitDi) {
        WaitDi->Grey(IListWait::Added);
        WaitDi->Grey(IListWait::Duplicates);
    }
    try {
        RunRewrite([&] {
            TFoundWords found;
            FindPatternWords(this, pat, found, notPattern, 0, {}, nullptr, vowels, lst::MaxLen, 1);
            // The search ends quietly on a cancel: nothing of a part may be written.
            CheckCancel();
            TLenBuckets buckets;
            for (const TFoundWord& f : found.Items) {
                // The last character of a found word isn't part of the form; the score comes from
                // its own field.
                QString form = f.Word.left(f.Word.size() - 1);
                if (rep)
                    form = rep->ReplaceAll(form, outRep);
                int len = 0;
                if (Holdable(form, len))
                    buckets[size_t(len)].push_back({std::move(form), f.Score});
            }
            // Replaced forms may be out of order or equal to each other, so they are always
            // sorted. Otherwise, a list with fixed sorting keeps the order in which the words were
            // found.
            WriteBuckets(buckets, rep || !isFixedSorting);
        });
    } catch (...) {
        FinishWait(true);
        throw;
    }
    FinishWait(true);
}

namespace {

// The byte of each character in a single-byte character set (0: none).
std::vector<uint8_t> CharsetBytes(int charset)
{
    TLetterMapToWide chars{};
    MakeLetterMapToWide(chars, charset);
    // One entry for each 16-bit value, so any QChar can be used as an index without a range check.
    std::vector<uint8_t> bytes(65536, 0);
    // Running downwards lets the lowest byte win when several bytes stand for the same character.
    // Byte 0 is left out because 0 means that there is no byte.
    for (int b = 255; b >= 1; --b) {
        const char16_t c = chars[size_t(b)];
        if ((c == u'?' && b != '?') || c == 0xFFFD)
            continue;
        bytes[c] = uint8_t(b);
    }
    return bytes;
}

} // namespace

int TWordList::CountUnencodable(int newSet)
{
    if (newSet == kCharsetUTF8)
        return 0;
    const std::vector<uint8_t> bytes = CharsetBytes(newSet);
    // Counts words, not characters: the inner loop stops at the first character without a byte.
    int lost = 0;
    ReadLock lock(*this);
    for (const TScoredWord& w : ReadAllWords())
        for (QChar c : w.Form)
            if (bytes[c.unicode()] == 0) {
                ++lost;
                break;
            }
    return lost;
}

// Switches the list in memory to the new set and fills in the header block of the running rewrite.
// It needs m_rw, so it may only run inside RunRewrite, and only after all words have been read.
void TWordList::AdoptCharset(int newSet, const TPunctOptions& punc)
{
    // These are copies, because the members are rebuilt below before the old values are used.
    const std::vector<char16_t> oldWide = WideEquivLetMap;
    const bool oldUtf8 = IsUtf8();
    const TLetterMapToWide oldChars = m_byteChars;
    // The old index describes bytes of the old set: nothing more is read
    // from it (the new file's index is read when it is in place, the old
    // one again on failure).
    m_info.Present.fill(false);
    for (auto& r : m_byteRanges)
        r.clear();
    FontID = newSet;
    TLstInfo& info = m_rw->Info;
    if (newSet == kCharsetUTF8) {
        Locale = lst::DefaultLocale;
        SetByteTables();
        const TWideLetterMap m = MakeWideCaseMapLocale(uint16_t(Locale), LCMAP_UPPERCASE, true);
        WideEquivLetMap.assign(m.Data().begin(), m.Data().end());
        ApplyPunc(WideEquivLetMap.data(), punc);
        // The equivalences of the old characters come along.
        for (int b = 32; b < 256; ++b) {
            // In a UTF-8 list the number is the character itself, so only equivalences from 32 to
            // 255 are carried over. In a single-byte list the old table turns the byte into its
            // character.
            const char16_t c = oldUtf8 ? char16_t(b) : oldChars[size_t(b)];
            if (oldWide[c] > 1)
                WideEquivLetMap[c] = oldWide[c];
        }
        info.Id = lst::IdUtf8;
        info.InfoText = ListInfo.toUtf8();
    } else {
        Locale = CharsetToLangID(FontID);
        SetByteTables();
        MakeCaseMap(EquivLetMap, FontID, LCMAP_UPPERCASE);
        for (int b = 32; b < 256; ++b) {
            const char16_t c = m_byteChars[size_t(b)];
            // If the old map took é as E, the byte of é now maps to 69, the byte of E. When the
            // new set has no byte for the old equivalent, the value from MakeCaseMap stays.
            const char16_t v = oldWide[c];
            if (v == 0)
                EquivLetMap[size_t(b)] = 0;
            else if (m_charToByte[v] != 0)
                EquivLetMap[size_t(b)] = m_charToByte[v];
        }
        // The wide map is derived from the byte map, so this has to follow the loop above.
        SetWideEquivLetMapFromA(TPunctOptions{puncBasic, {}});
        info.Id = lst::IdSingle;
        info.InfoText = StringToCharset(ListInfo, FontID);
    }
}

void TWordList::ConvertCharset(int newSet)
{
    if (newSet == FontID)
        return;
    QueryModify();
    // Spans the count, the question and the rewrite. A refusal throws before the rewrite starts,
    // so the list and its tables are unchanged.
    Hold hold(*this);
    const int lost = CountUnencodable(newSet);
    if (lost > 0
        && MsgBoxWnd(OnGetForm ? OnGetForm() : nullptr,
                     QStringLiteral("%1 palabras no se pueden escribir en el nuevo conjunto de caracteres y se "
                                    "perderán. ¿Convertir la lista de todos modos?")
                         .arg(lost),
                     QStringLiteral("Listas de palabras"), MB_YESNO | MB_ICONWARNING)
            != IDYES)
        throw EAbort();
    const TPunctOptions punc = GetPunctSetting();
    // Without sorting, the words of each length are written in the order they were read.
    RewriteRemapped([&] { AdoptCharset(newSet, punc); }, false);
}

// The order is fixed: read everything under the old tables, call remap, then measure each word
// again under the new ones. Calling remap earlier would decode the old blocks with the wrong
// tables.
void TWordList::RewriteRemapped(const std::function<void()>& remap, bool sortUnique)
{
    ShowWaitDi(Name());
    try {
        RunRewrite([&] {
            std::vector<TScoredWord> all = ReadAllWords();
            remap();
            // Letter lengths follow the new map.
            TLenBuckets buckets;
            for (TScoredWord& w : all) {
                int len = 0;
                if (Holdable(w.Form, len))
                    buckets[size_t(len)].push_back(std::move(w));
            }
            all.clear();
            WriteBuckets(buckets, sortUnique);
        });
    } catch (...) {
        FinishWait(true);
        throw;
    }
    FinishWait(true);
}

// Tries the new map in memory first and compares it with the old one. If no letter length can
// change, saving the headers is enough; otherwise the maps are put back and the whole list is
// rewritten.
void TWordList::ChangeLetterMap(const std::vector<char16_t>& wideMap, const TLetterMap& byteMap,
                                const TPunctOptions& punc)
{
    QueryModify();
    Hold hold(*this);
    const auto apply = [&] {
        if (IsUtf8()) {
            // A map of another size is ignored and the current one kept; the punctuation settings
            // are still applied.
            if (wideMap.size() == WideEquivLetMap.size())
                WideEquivLetMap = wideMap;
            SetPunc(punc);
        } else {
            EquivLetMap = byteMap;
            SetWideEquivLetMapFromA(punc);
        }
    };
    const std::vector<char16_t> oldWide = WideEquivLetMap;
    const TLetterMap oldByte = EquivLetMap;
    const TLetterMapToWide oldToWide = EquivLetMapToWide;
    const TLetterMapToUTF8 oldToUtf8 = CodeToUTF8;
    const auto restore = [&] {
        WideEquivLetMap = oldWide;
        EquivLetMap = oldByte;
        EquivLetMapToWide = oldToWide;
        CodeToUTF8 = oldToUtf8;
    };
    apply();
    bool lengthsMayChange = false;
    // Only characters that become or stop being 0 or 1 matter. Changing é from E to É keeps both
    // values above 1, so the blocks can stay; changing a hyphen from 0 to itself forces a rewrite.
    // The wide map serves for both kinds of list, since apply refreshes it from the byte map.
    for (size_t c = 0; c < oldWide.size() && !lengthsMayChange; ++c)
        lengthsMayChange
            = (oldWide[c] == 0) != (WideEquivLetMap[c] == 0) || (oldWide[c] == 1) != (WideEquivLetMap[c] == 1);
    if (!lengthsMayChange) {
        try {
            SaveHeaders();
        } catch (...) {
            // Without this the list in memory would use a map that its file doesn't have.
            restore();
            throw;
        }
        return;
    }
    // The words are read under the old map, then placed by the new one.
    restore();
    // apply runs a second time here, from the restored state. Sorting is needed because words that
    // move to another length are added in reading order, not in their place in the alphabet.
    RewriteRemapped(apply, true);
}

} // namespace qlx
