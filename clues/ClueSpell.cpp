/*
 * Walks through a clue text word by word and asks the decider about each word that no rule lets
 * pass. Lookups go through word lists made per key length when first needed. Answers to ignore or
 * add a word are remembered by key in the speller, so they hold for later texts checked with the
 * same object. Added words reach the real list when MergeAdded is called.
 */
#include "clues/ClueSpell.h"

#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

namespace qlx {

namespace {

bool SpellApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

bool SpellAllDigits(const QString& s)
{
    // all_of is true for an empty range, so the empty string is ruled out first.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// The run of letters and digits that starts at or after from: [start, end).
bool NextSpellWord(const QString& text, int from, int& start, int& end)
{
    start = from;
    while (start < text.size() && !text[start].isLetterOrNumber())
        ++start;
    if (start >= text.size())
        return false;
    end = start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    return true;
}

} // namespace

TClueSpeller::TClueSpeller(TWordList& list, const TSpellRec& rec)
    : m_list(list)
    , m_rec(rec)
{
}

// Defined here, where TWideAutoWordList is a complete type; the header just declares it, and the
// unique_ptr array needs its destructor.
TClueSpeller::~TClueSpeller() = default;

bool TClueSpeller::IsKnownKey(const QString& key)
{
    if (key.size() < m_rec.MinSpellLen || SpellAllDigits(key))
        return true;
    // The lists are indexed by key length, and this test keeps the index within the array's 50
    // entries, 0 to 49.
    if (key.size() > MaxKeyLength)
        return false;
    std::unique_ptr<TWideAutoWordList>& l = m_lists[size_t(key.size())];
    if (!l)
        l = TWideAutoWordList::Create(int(key.size()), &m_list, m_rec.MinSpellScore, false, false);
    // Without a list for this length the word counts as unknown, and creating the list is tried
    // again next time.
    return l && l->HasKey(key);
}

bool TClueSpeller::CheckText(ISpellText& text, ISpellDecider& decider)
{
    int pos = 0;
    QString prevKey;
    // A word start minus one is at least -1, so -2 means that no previous word adjoins.
    int prevEnd = -2;
    for (;;) {
        // Read anew each round, because a replacement changes the text and shifts what follows.
        const QString t = text.Text();
        int start = 0;
        int end = 0;
        if (!NextSpellWord(t, pos, start, end))
            return true;
        pos = end;
        const QString w = t.mid(start, end - start);
        const QString upper = m_list.GetEquivEscaped(w, false);
        const QString key = m_list.UnPunctEquiv(w);
        // Records the neighbour before any rule skips the word, so that in "l'eau" the short "l"
        // is still there to be joined to "eau". The earlier key counts only if exactly one
        // character lies between the words.
        const QString thisPrevKey = prevEnd == start - 1 ? prevKey : QString();
        prevKey = key;
        prevEnd = end;
        if (w.size() < m_rec.MinSpellLen)
            continue;
        // A word at the very start of the text is still checked, since its capital says nothing
        // about a name.
        if (m_rec.IgnoreCap && start > 0 && !upper.isEmpty() && upper[0] == w[0])
            continue;
        if (m_rec.IgnoreUpper && upper == w)
            continue;
        if (m_ignoreAll.count(key) || m_addedKeys.count(key))
            continue;
        if (IsKnownKey(key))
            continue;
        // "l'eau", "aujourd'hui": the word with its neighbour across the
        // apostrophe.
        if (start > 0 && SpellApostrophe(t[start - 1]) && !thisPrevKey.isEmpty() && IsKnownKey(thisPrevKey + key))
            continue;
        if (end < t.size() && SpellApostrophe(t[end])) {
            int nextStart = 0;
            int nextEnd = 0;
            if (NextSpellWord(t, end + 1, nextStart, nextEnd) && nextStart == end + 1
                && IsKnownKey(key + m_list.UnPunctEquiv(t.mid(nextStart, nextEnd - nextStart))))
                continue;
        }
        text.Select(start, int(w.size()));
        QString replacement = w;
        // The limit on adding agrees with MaxKeyLength: a key of 50 or more could not be looked up
        // afterwards.
        switch (decider.Decide(w, key.size() < 50, replacement)) {
        case TSpellAnswer::Cancel: return false;
        case TSpellAnswer::Add:
            m_addedKeys.insert(key);
            m_addedWords << w;
            break;
        case TSpellAnswer::IgnoreAll: m_ignoreAll.insert(key); break;
        case TSpellAnswer::Ignore: break;
        case TSpellAnswer::Change:
            text.Replace(start, int(w.size()), replacement);
            // Goes on behind the new text, so the replacement itself is not checked, and the next
            // word is not joined to the key of the word that was replaced.
            pos = start + int(replacement.size());
            prevEnd = -2;
            break;
        }
    }
}

void TClueSpeller::KeepAdded(const QStringList& words)
{
    for (const QString& w : words) {
        const QString key = m_list.UnPunctEquiv(w);
        // Words with the same key count once, and the first spelling is the one that gets merged.
        if (m_addedKeys.insert(key).second)
            m_addedWords << w;
    }
}

void TClueSpeller::MergeAdded(int score)
{
    if (m_addedWords.isEmpty())
        return;
    TMergeWordRec opts;
    opts.SetToNotChangeBy = true;
    // The clamp keeps the score within what int8_t can hold.
    opts.SetToIfSame = int8_t(std::clamp(score, 0, 100));
    m_list.MergeList(m_addedWords, opts, score, false, QStringLiteral("Palabras en pistas"), true, false);
    m_addedWords.clear();
    m_addedKeys.clear();
}

} // namespace qlx
