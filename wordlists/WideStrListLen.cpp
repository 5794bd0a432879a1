/*
 * Builds and reshapes lists of equal-length words. Each entry pairs a fixed-length key, kept in
 * one shared store of code units, with a score and an optional written form on the heap that the
 * list owns. GetWStrList decodes a word list's records into such a list and sorts it; merging,
 * deleting and removing duplicates depend on that key order. ApplyWordSubstitutions rewrites the
 * keys of lists of several lengths and hands each word to the list of its new length. After
 * entries are dropped or merged, RebuildStore lines key slots and entries up again for lookups by
 * key pointer.
 */
#include "wordlists/WideStrListLen.h"

#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace qlx {

// ---------------------------------------------------------------- forms

namespace {

// A form is a length byte followed by that many UTF-8 bytes, with no terminator, so 255 bytes is
// the most it can hold. The caller owns the result and releases it with FreeForm.
TFormPtr FormFromBytes(const char* bytes, int n)
{
    n = std::clamp(n, 0, 255);
    auto* f = new uint8_t[size_t(n) + 1];
    f[0] = uint8_t(n);
    if (n > 0)
        std::memcpy(f + 1, bytes, size_t(n));
    return f;
}

} // namespace

TFormPtr MakeForm(const QString& s)
{
    return MakeForm(QStringView(s));
}

TFormPtr MakeForm(QStringView s)
{
    // Most written forms are plain ASCII: copied without a UTF-8 buffer.
    if (s.size() <= 255 && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        // Below 0x80 one code unit is exactly one UTF-8 byte, so the unit count serves as the
        // length byte.
        auto* f = new uint8_t[size_t(s.size()) + 1];
        f[0] = uint8_t(s.size());
        for (qsizetype i = 0; i < s.size(); ++i)
            f[i + 1] = uint8_t(s[i].unicode());
        return f;
    }
    QByteArray u = s.toUtf8();
    // Example: with a two-byte character at bytes 254 and 255, u[255] is a continuation byte, so
    // the cut moves back to 254 and the whole character goes. Had the character started at 255,
    // the cut would stay there.
    if (u.size() > 255) {
        qsizetype cut = 255;
        // Never end inside a character: step back over continuation bytes.
        while (cut > 0 && (uint8_t(u[cut]) & 0xC0) == 0x80)
            --cut;
        u.truncate(cut);
    }
    return FormFromBytes(u.constData(), int(u.size()));
}

TFormPtr CopyForm(const uint8_t* form)
{
    // Null stays null, which keeps "no form" distinct from a form of length 0; FormText reads both
    // as an empty string.
    if (!form)
        return nullptr;
    return FormFromBytes(reinterpret_cast<const char*>(form + 1), form[0]);
}

void FreeForm(TFormPtr form)
{
    delete[] form;
}

QString FormText(const uint8_t* form)
{
    if (!form)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(form + 1), form[0]);
}

// ---------------------------------------------------------------- helpers

int CompareLetters(const char16_t* a, const char16_t* b, int n)
{
    // Plain code unit order, without locale or case folding. Sorting, merging and duplicate
    // removal share this one order, so a change here has to suit them all.
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return int(a[i]) - int(b[i]);
    return 0;
}

// Positive when a has the lower code units, which for ASCII letters means more capitals: "Ab"
// against "ab" gives 97 - 65 = 32. Spaces, apostrophes and hyphens are left out first so that the
// letters line up; units beyond the shorter text do not count.
int CompareWrittenForms(const uint8_t* a, const uint8_t* b)
{
    auto decode = [](const uint8_t* f) {
        QByteArray bytes;
        if (f) {
            for (int i = 1; i <= f[0]; ++i) {
                const char c = char(f[i]);
                if (c != ' ' && c != '\'' && c != '-')
                    bytes.append(c);
            }
        }
        return QString::fromUtf8(bytes);
    };
    const QString sa = decode(a);
    const QString sb = decode(b);
    const qsizetype n = std::min(sa.size(), sb.size());
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += int(sb[i].unicode()) - int(sa[i].unicode());
    return sum;
}

bool IsMappedRebusChar(char16_t c, int& index)
{
    // Codes 10 to 31 give indexes 0 to 21. For other characters index is left as it was, so
    // callers must test the result first.
    if (c >= 10 && c <= 31) {
        index = c - 10;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- TWideStrListLen

// Any length: list words stop at 50 letters, but black-listed entries read
// along a grid of multi-letter squares may be longer.
TWideStrListLen::TWideStrListLen(int aSize, int aDelta, int aLen, bool noFormattedForms)
    : Delta(std::max(aDelta, 1))
    , Len(std::max(aLen, 1))
    , NoForms(noFormattedForms)
{
    m_items.resize(size_t(std::max(aSize, 0)));
    m_store.resize(m_items.size() * size_t(Len));
}

TWideStrListLen::~TWideStrListLen()
{
    Clear();
}

void TWideStrListLen::Clear()
{
    // Only the first FCount records own a form; slots past the count are spare room.
    for (int i = 0; i < FCount; ++i) {
        FreeForm(m_items[size_t(i)].Form);
        m_items[size_t(i)].Form = nullptr;
    }
    FCount = 0;
    m_items.clear();
    m_store.clear();
}

uint32_t TWideStrListLen::Random(uint32_t n)
{
    return (Rng ? *Rng : GlobalRandom()).Below(n);
}

// Lays the keys out in entry order, so that entry i has its key at slot i. The keys may come from
// the present store, from another list's store or from a caller's buffer, which must all live
// until the copying is done.
void TWideStrListLen::RebuildStore(size_t capacity)
{
    capacity = std::max(capacity, size_t(FCount));
    std::vector<char16_t> store(capacity * size_t(Len));
    for (int i = 0; i < FCount; ++i) {
        char16_t* dst = store.data() + size_t(i) * size_t(Len);
        std::memcpy(dst, m_items[size_t(i)].Comp, size_t(Len) * sizeof(char16_t));
        m_items[size_t(i)].Comp = dst;
    }
    // Moving the vector keeps its buffer, so the Comp pointers just set stay valid. The old store
    // is released only now, after its keys were read.
    m_store = std::move(store);
}

void TWideStrListLen::EnsureRoom()
{
    if (size_t(FCount) == m_items.size())
        m_items.resize(m_items.size() + size_t(Delta));
    // The new key goes to slot FCount of the store; a store cut to the count
    // by a rebuild (or reallocated by growth) is laid out again in entry
    // order, so keys and entries stay paired even after a sort.
    if (m_store.size() < m_items.size() * size_t(Len))
        RebuildStore(m_items.size());
}

TUniStringRec2& TWideStrListLen::PutKey(const char16_t* comp, uint8_t score)
{
    // This comes before dst is worked out because it may replace the store. For the same reason
    // comp must not point into this list's own store.
    EnsureRoom();
    char16_t* dst = m_store.data() + size_t(FCount) * size_t(Len);
    std::memcpy(dst, comp, size_t(Len) * sizeof(char16_t));
    TUniStringRec2& r = m_items[size_t(FCount)];
    r.Comp = dst;
    r.Score = score;
    return r;
}

void TWideStrListLen::Add(const char16_t* comp, const uint8_t* form, uint8_t score)
{
    // The pointer overloads read exactly Len code units from comp without a check. The count rises
    // only once the form is made, so an exception on the way leaves the new entry uncounted.
    TUniStringRec2& r = PutKey(comp, score);
    r.Form = NoForms ? nullptr : CopyForm(form);
    ++FCount;
}

void TWideStrListLen::Add(const char16_t* comp, const QString& form, uint8_t score)
{
    TUniStringRec2& r = PutKey(comp, score);
    r.Form = NoForms ? nullptr : MakeForm(form);
    ++FCount;
}

void TWideStrListLen::Add(const char16_t* comp, QStringView form, uint8_t score)
{
    TUniStringRec2& r = PutKey(comp, score);
    r.Form = NoForms ? nullptr : MakeForm(form);
    ++FCount;
}

void TWideStrListLen::Add(const QString& key, const QString& form, uint8_t score)
{
    // A key of another length is ignored silently; the raw copy in PutKey would otherwise read the
    // wrong number of units.
    if (key.size() != Len)
        return;
    Add(reinterpret_cast<const char16_t*>(key.utf16()), form, score);
}

// Only the records move; the store keeps its layout and each Comp goes along with its record.
// After a sort that moved something, slot numbers no longer equal entry numbers until RebuildStore
// runs. Entries with equal keys end up in no particular order.
void TWideStrListLen::Sort()
{
    if (FCount < 2)
        return;
    const int n = Len;
    const auto less = [n](const TUniStringRec2& a, const TUniStringRec2& b) {
        return CompareLetters(a.Comp, b.Comp, n) < 0;
    };
    // Lists mostly come in order already: one pass tells.
    if (std::is_sorted(m_items.begin(), m_items.begin() + FCount, less))
        return;
    std::sort(m_items.begin(), m_items.begin() + FCount, less);
}

// Turns a key pointer into an entry by its slot number, which holds only while store and entries
// are in the same order. A pointer into the middle of a key works too: with Len 5, offset 12 gives
// 12 / 5 = entry 2.
TUniStringRec2* TWideStrListLen::ItemForP(const char16_t* p)
{
    const char16_t* store = CompStore();
    if (!store || !p || p < store)
        return nullptr;
    const ptrdiff_t i = (p - store) / Len;
    if (i < 0 || i >= FCount)
        return nullptr;
    return &m_items[size_t(i)];
}

QString TWideStrListLen::FormattedWd(const char16_t* p)
{
    const TUniStringRec2* r = ItemForP(p);
    return r ? FormText(r->Form) : QString();
}

TFormPtr TWideStrListLen::FormattedWdP(const char16_t* p)
{
    TUniStringRec2* r = ItemForP(p);
    return r ? r->Form : nullptr;
}

void TWideStrListLen::ChangeWdFormat(const char16_t* p, const QString& newS)
{
    TUniStringRec2* r = ItemForP(p);
    if (!r)
        return;
    // The old form is released first, so pointers obtained from FormattedWdP for this word are
    // dead afterwards.
    FreeForm(r->Form);
    r->Form = MakeForm(newS);
}

void TWideStrListLen::DeleteList(const TWideStrListLen* addList)
{
    if (!addList || addList->FCount == 0 || FCount == 0)
        return;
    // Both lists are sorted: one pass over the added list serves.
    int j = 0;
    // The cursor j only moves forward, which relies on DropWhere asking once per entry in list
    // order. It stays put on a match, so further entries with the same key are dropped as well.
    // Own keys B, D, D against C, D: B stops at C and stays, then both D entries meet D and go.
    // The added list's keys must have the same length as these.
    DropWhere([&](const TUniStringRec2& e) {
        int c = -1;
        while (j < addList->FCount && (c = CompareLetters(e.Comp, addList->Item(j).Comp, Len)) > 0)
            ++j;
        return j < addList->FCount && c == 0;
    });
}

void TWideStrListLen::DeletePattern(TRegEx& iReg)
{
    DropWhere([&](const TUniStringRec2& e) { return iReg.Match(e.Comp, size_t(Len)); });
}

// Calls drop once for each entry, from first to last, and frees the forms of those it accepts.
// Kept records are copied with their form pointers, so ownership passes on without copying text.
void TWideStrListLen::DropWhere(const std::function<bool(const TUniStringRec2&)>& drop)
{
    std::vector<TUniStringRec2> kept;
    kept.reserve(size_t(FCount));
    for (int i = 0; i < FCount; ++i) {
        TUniStringRec2& e = m_items[size_t(i)];
        if (drop(e)) {
            FreeForm(e.Form);
            e.Form = nullptr;
        } else {
            kept.push_back(e);
        }
    }
    // With nothing dropped, the entries and the store stay untouched, including their spare room.
    if (int(kept.size()) == FCount)
        return;
    FCount = int(kept.size());
    m_items = std::move(kept);
    RebuildStore(size_t(FCount));
}

// Merges two sorted lists without duplicates in one pass; for a key in both, the added entry
// replaces the own one. The written forms move over, so addList keeps its keys but loses the forms
// taken from it.
void TWideStrListLen::MergeList(TWideStrListLen* addList, uint8_t scoreInc)
{
    if (!addList || addList->FCount == 0 || addList->Len != Len)
        return;
    std::vector<TUniStringRec2> out;
    out.resize(size_t(FCount) + size_t(addList->FCount));
    std::vector<TFormPtr> replaced;
    size_t w = 0;
    int i = 0;
    int j = 0;
    auto takeAdded = [&](TUniStringRec2& a) {
        out[w] = a;
        // The sum must stay within 255, since the cast wraps around: 100 + 101 gives 201, but 200
        // + 101 would give 45.
        out[w].Score = uint8_t(a.Score + scoreInc);
        if (NoForms) {
            out[w].Form = nullptr; // this list keeps no forms: the added one stays with its owner
        } else {
            // Clearing the source pointer leaves a single owner; otherwise both lists would free
            // the same form.
            a.Form = nullptr;
        }
        ++w;
    };
    while (i < FCount && j < addList->FCount) {
        TUniStringRec2& own = m_items[size_t(i)];
        TUniStringRec2& add = addList->m_items[size_t(j)];
        const int c = CompareLetters(own.Comp, add.Comp, Len);
        if (c < 0) {
            out[w++] = own;
            ++i;
        } else {
            takeAdded(add);
            ++j;
            if (c == 0) {
                replaced.push_back(own.Form);
                ++i;
            }
        }
    }
    for (; i < FCount; ++i)
        out[w++] = m_items[size_t(i)];
    for (; j < addList->FCount; ++j)
        takeAdded(addList->m_items[size_t(j)]);
    for (TFormPtr f : replaced)
        FreeForm(f);
    FCount = int(w);
    // Up to 4000 unused records are kept as room for later additions. The store is then shorter
    // than the entry array, which EnsureRoom notices on the next Add.
    if (out.size() > w + 4000)
        out.resize(w);
    m_items = std::move(out);
    // Keys of the added entries point into the other list's store: copy them.
    RebuildStore(size_t(FCount));
}

// Needs equal keys next to each other, as Sort leaves them. Survivors are packed towards the front
// at w while i reads ahead. With doRandom, entries are shuffled only among those sharing a first
// letter, so each letter still occupies one unbroken run.
void TWideStrListLen::RemoveDuplicates(bool doRandom, TRemDupWord punctOpt, bool itemsOnly)
{
    if (FCount < 2)
        return;
    int w = 0;
    bool haveLetter = false;
    char16_t letter = 0;
    int groupStart = 0;
    auto shuffle = [&](int start, int end) {
        const int size = end - start;
        if (!doRandom || size <= 0)
            return;
        for (int j = start; j < end; ++j)
            std::swap(m_items[size_t(j)], m_items[size_t(start) + Random(uint32_t(size))]);
    };
    for (int i = 0; i < FCount; ++i) {
        TUniStringRec2 e = m_items[size_t(i)];
        // The last kept entry is the one to compare with, so a letter group may be shuffled only
        // once a key with another first letter has shown up. An earlier shuffle could move that
        // entry away and let a duplicate through.
        if (w == 0 || CompareLetters(e.Comp, m_items[size_t(w - 1)].Comp, Len) != 0) {
            if (!haveLetter || e.Comp[0] != letter) {
                if (haveLetter)
                    shuffle(groupStart, w);
                haveLetter = true;
                letter = e.Comp[0];
                groupStart = w;
            }
            m_items[size_t(w++)] = e;
            continue;
        }
        TUniStringRec2& kept = m_items[size_t(w - 1)];
        // A higher score replaces the kept entry. With RemNone and equal scores, the entry met
        // first stays.
        bool replace = e.Score > kept.Score;
        if (!replace && punctOpt != RemNone && e.Form && kept.Form) {
            const int cmp = CompareWrittenForms(e.Form, kept.Form);
            replace = (punctOpt == RemPreferUpper && cmp > 0) || (punctOpt == RemPreferLower && cmp < 0);
        }
        if (replace) {
            FreeForm(kept.Form);
            // The whole record is taken over, key pointer, form and score together. The other form
            // has just been freed, so each surviving form has one owner.
            kept = e;
        } else {
            FreeForm(e.Form);
        }
    }
    if (haveLetter)
        shuffle(groupStart, w);
    // The tail still holds copies of pointers that were moved forward or freed; clearing them
    // prevents a second use.
    for (int i = w; i < FCount; ++i)
        m_items[size_t(i)].Form = nullptr;
    FCount = w;
    if (!itemsOnly)
        RebuildStore(size_t(FCount));
}

// Takes over the forms of inItems, while the keys are copied into this list's own store at the
// end. The buffers behind the keys must therefore live until this returns, and inItems must not
// point into this list's entries.
void TWideStrListLen::SetFromItems(const TUniStringRec2* inItems, int aCount)
{
    for (int i = 0; i < FCount; ++i)
        FreeForm(m_items[size_t(i)].Form);
    m_items.assign(inItems, inItems + std::max(aCount, 0));
    FCount = std::max(aCount, 0);
    if (NoForms)
        for (TUniStringRec2& r : m_items) {
            FreeForm(r.Form);
            r.Form = nullptr;
        }
    Sort();
    // The shuffle is always on here, so the result is grouped by first letter but no longer in key
    // order. Code that needs sorted keys, such as MergeList, has to sort again.
    RemoveDuplicates(true, RemNone, true);
    RebuildStore(size_t(FCount));
}

void TWideStrListLen::RemapLetters(const TWideLetterMap& letMap)
{
    if (FCount == 0)
        return;
    // Works on the store in place, and a mapping of 0 leaves the letter as it is. The entries are
    // not sorted again, although their keys may now compare differently.
    for (char16_t& c : m_store) {
        const char16_t m = letMap[c];
        if (m != 0)
            c = m;
    }
}

// ---------------------------------------------------------------- TStrListLen

TStrListLen::TStrListLen(int aSize, int aDelta, int aLen, bool ownsForms)
    : Size(std::max(aSize, 0))
    , Delta(std::max(aDelta, 1))
    , FOwnsForms(ownsForms)
    , Len(std::clamp(aLen, 1, 50))
{
    m_forms.assign(size_t(Size), nullptr);
    m_store.assign(size_t(Size) * size_t(Len + 1), 0);
}

TStrListLen::~TStrListLen()
{
    if (FOwnsForms)
        for (TFormPtr f : m_forms)
            FreeForm(f);
}

int TStrListLen::AddEntry()
{
    // Growth can move the key store, so key pointers taken earlier must not be used after an entry
    // was added.
    if (size_t(FCount) == m_forms.size()) {
        m_forms.resize(m_forms.size() + size_t(Delta), nullptr);
        m_store.resize(m_forms.size() * size_t(Len + 1), 0);
    }
    return FCount++;
}

void TStrListLen::SetForm(int i, TFormPtr form)
{
    if (i < 0 || i >= FCount)
        return;
    // Only an owning list frees the form it replaces; otherwise the old form remains its holder's
    // responsibility.
    if (FOwnsForms)
        FreeForm(m_forms[size_t(i)]);
    m_forms[size_t(i)] = form;
}

int TStrListLen::IndexOf(const uint8_t* p) const
{
    if (!p || m_store.empty() || p < m_store.data())
        return -1;
    // Each key takes Len + 1 bytes: with Len 5, offset 13 gives 13 / 6 = entry 2.
    const ptrdiff_t i = (p - m_store.data()) / (Len + 1);
    return i < FCount ? int(i) : -1;
}

QString TStrListLen::FormattedWd(const uint8_t* p)
{
    const int i = IndexOf(p);
    return i < 0 ? QString() : FormText(m_forms[size_t(i)]);
}

TFormPtr TStrListLen::FormattedWdP(const uint8_t* p)
{
    const int i = IndexOf(p);
    return i < 0 ? nullptr : m_forms[size_t(i)];
}

TFormPtr TStrListLen::ChangeWdFormat(const uint8_t* p, const QString& newS)
{
    const int i = IndexOf(p);
    if (i < 0)
        return nullptr;
    // The returned pointer is the one stored in the list. An owning list frees it later, so the
    // caller must not.
    TFormPtr f = MakeForm(newS);
    SetForm(i, f);
    return f;
}

// ---------------------------------------------------------------- substitutions

QString MultiReplace(TRegEx& expr, const QString& text, const TTwoWordStringList& pairs)
{
    // Where a find text occurs twice, the first pair counts.
    QHash<QString, QString> replacement;
    for (int i = 0; i < pairs.Count(); ++i) {
        const TStringRec r = pairs.TwoWords(i);
        if (!replacement.contains(r.Comp))
            replacement.insert(r.Comp, r.Form);
    }
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t n = size_t(text.size());
    std::vector<std::pair<size_t, size_t>> matches;
    matches.reserve(4096);
    size_t pos = 0;
    size_t ms = 0;
    size_t me = 0;
    // The matches are gathered over the unchanged text, so replaced text is not searched again.
    // With A to B and B to A, "AB" becomes "BA"; replacing pair after pair would give "BB" and
    // then "AA". An empty match moves the position on by one, or the loop would never end.
    while (pos <= n && expr.Find(s, n, pos, ms, me)) {
        matches.emplace_back(ms, me);
        pos = me > ms ? me : me + 1;
    }
    if (matches.empty())
        return text;
    qsizetype outLen = text.size();
    for (const auto& [a, b] : matches)
        outLen += replacement.value(text.mid(qsizetype(a), qsizetype(b - a))).size() - qsizetype(b - a);
    QString out;
    out.reserve(outLen);
    size_t last = 0;
    for (const auto& [a, b] : matches) {
        out.append(QStringView(text).mid(qsizetype(last), qsizetype(a - last)));
        out.append(replacement.value(text.mid(qsizetype(a), qsizetype(b - a))));
        last = b;
    }
    out.append(QStringView(text).mid(qsizetype(last)));
    return out;
}

void ApplyWordSubstitutions(std::array<TWideStrListLen*, 51>& lists, const std::array<bool, 51>& lengths,
                            const TTwoWordStringList& pairs, int8_t rebusScore, const std::atomic<int>& abort)
{
    if (pairs.Count() == 0)
        return;
    // Find texts are letters of words, never operators: each is quoted.
    QString exprText = QStringLiteral("(?:");
    int plainPairs = 0;
    bool rebusPair = false;
    for (int i = 0; i < pairs.Count(); ++i) {
        const TStringRec r = pairs.TwoWords(i);
        exprText += QuoteRegEx(r.Comp) + u'|';
        // A replacement made of a single unit from 10 to 31 is a rebus code, the same range
        // IsMappedRebusChar accepts.
        const bool code = r.Form.size() == 1 && r.Form[0].unicode() >= 10 && r.Form[0].unicode() <= 31;
        if (code)
            rebusPair = true;
        else
            ++plainPairs;
    }
    exprText.chop(1);
    exprText += u')';
    std::unique_ptr<TRegEx> expr;
    // From two ordinary pairs on, a single pass keeps one pair from altering another's result.
    // Otherwise the pairs are applied in turn, each seeing what the earlier ones produced.
    if (plainPairs >= 2)
        expr = std::make_unique<TRegEx>(exprText);

    std::array<std::vector<TUniStringRec2>, 51> collectors;
    for (int len = 2; len <= 50; ++len)
        if (lengths[size_t(len)])
            collectors[size_t(len)].reserve(size_t(lists[size_t(len)] ? lists[size_t(len)]->FCount : 0) + 16000);
    std::vector<QString> texts; // the rewritten keys, alive until the lists took them
    // Collected forms belong to no list until SetFromItems takes them, so an early end has to free
    // them here.
    auto freeCollected = [&] {
        for (auto& c : collectors)
            for (TUniStringRec2& r : c)
                FreeForm(r.Form);
    };

    for (int len = 1; len <= 50; ++len) {
        TWideStrListLen* l = lists[size_t(len)];
        if (!l || l->FCount == 0)
            continue;
        // An abort is noticed only between lengths. Lists read by then still have their keys, but
        // their forms have been taken and freed.
        if (abort.load(std::memory_order_relaxed) != 0) {
            freeCollected();
            return;
        }
        // All keys of one length go into a single text, each ended by a null unit, so the
        // replacement runs once per list rather than once per word. The nulls mark the word ends
        // even when the words change length, so find texts and replacements must not contain one.
        QString text;
        text.reserve(qsizetype(l->FCount) * (len + 1));
        for (int i = 0; i < l->FCount; ++i) {
            text.append(QStringView(l->Item(i).Comp, len));
            text.append(QChar(u'\0'));
        }
        if (expr) {
            text = MultiReplace(*expr, text, pairs);
        } else {
            for (int i = 0; i < pairs.Count(); ++i) {
                const TStringRec r = pairs.TwoWords(i);
                text.replace(r.Comp, r.Form, Qt::CaseSensitive);
            }
        }
        // The collected records point into this string's characters. These stay where they are
        // when the vector grows, since only the string objects move.
        texts.push_back(text);
        const QString& kept = texts.back();
        const char16_t* p = reinterpret_cast<const char16_t*>(kept.utf16());
        const char16_t* end = p + kept.size();
        int i = 0;
        while (p < end && i < l->FCount) {
            const char16_t* q = p;
            while (q < end && *q != 0)
                ++q;
            // The new length picks the collector: if QU becomes one rebus code, a four-letter QUIT
            // goes to length 3. A word whose new length is not wanted is dropped along with its
            // form.
            const int n = int(q - p);
            TUniStringRec2& e = l->Item(i);
            if (n >= 1 && n <= 50 && lengths[size_t(n)]) {
                collectors[size_t(n)].push_back({p, e.Form, e.Score});
            } else {
                FreeForm(e.Form);
            }
            // The form now belongs to the collector or is gone, so the list must not free it
            // again.
            e.Form = nullptr;
            ++i;
            p = q + 1;
        }
    }

    // The lists are refilled only after every length was read, because words may move to a list of
    // another length.
    for (int len = 1; len <= 50; ++len) {
        if (!lengths[size_t(len)])
            continue;
        TWideStrListLen* l = lists[size_t(len)];
        auto& c = collectors[size_t(len)];
        if (!l) {
            for (TUniStringRec2& r : c)
                FreeForm(r.Form);
            c.clear();
            continue;
        }
        // No word ended up with this length, so the old keys must go too.
        if (c.empty()) {
            l->Clear();
            continue;
        }
        if (l->Len != len) {
            for (TUniStringRec2& r : c)
                FreeForm(r.Form);
            c.clear();
            continue;
        }
        l->SetFromItems(c.data(), int(c.size()));
        // This discards only the records; their forms now belong to the list.
        c.clear();
        if (rebusScore != 0 && rebusPair) {
            for (int i = 0; i < l->FCount; ++i) {
                TUniStringRec2& r = l->Item(i);
                int dummy = 0;
                if (!std::any_of(r.Comp, r.Comp + len, [&](char16_t ch) { return IsMappedRebusChar(ch, dummy); }))
                    continue;
                // The raise stays inside the word's band: an ordinary word
                // never becomes a theme word, nor a theme word an ordinary one.
                const bool theme = r.Score > 100;
                // With a raise of 10, an ordinary 95 stops at 100; with -5, a theme word's 103
                // stops at 101.
                const int lo = theme ? 101 : 0;
                const int hi = theme ? 201 : 100;
                r.Score = uint8_t(std::clamp(int(r.Score) + rebusScore, lo, hi));
            }
        }
    }
}

// ---------------------------------------------------------------- from a word list

std::unique_ptr<TWideStrListLen> GetWStrList(TWordList& list, int len, int aMin, bool noFormattedForms)
{
    // Only the read holds the list: the decoding and the sort work on the
    // records' own copy, so calls for different lengths on several threads
    // overlap.
    const TLengthRecords rec = list.ReadLength(len);
    const QByteArray& data = rec.Data;
    // The byte count divided by 3 is only a first guess at the number of words; Add grows the list
    // in steps of 500 when it falls short.
    auto out = std::make_unique<TWideStrListLen>(int(data.size() / 3), 500, len, noFormattedForms);
    const char16_t* map = rec.Map.data();
    std::vector<char16_t> key(size_t(lst::MaxFormBytes) * 2);
    if (!data.isEmpty()) {
        // A minimum of 0 or more keeps scores from aMin upwards, a negative one keeps scores up to
        // -aMin: 50 keeps 50 and above, -50 keeps 50 and below. Characters mapped to 0 are left
        // out of the key, and the key must then have exactly len letters. UTF-8 records keep their
        // bytes as the form, others are encoded again from the decoded text.
        const bool ok = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()),
                                      rec.Pos, len, {}, [&](const uint8_t* form, int n, uint8_t score, uint32_t) {
                                          if (aMin >= 0 ? score < aMin : score > -aMin)
                                              return true;
                                          const QString w = rec.Decode(form, n);
                                          int k = 0;
                                          for (QChar c : w) {
                                              const char16_t m = map[c.unicode()];
                                              if (m != 0)
                                                  key[size_t(k++)] = m;
                                          }
                                          if (k != len)
                                              return true; // not a word of this letter count under the map
                                          if (noFormattedForms)
                                              out->Add(key.data(), static_cast<const uint8_t*>(nullptr), score);
                                          else if (rec.Utf8) {
                                              uint8_t f[lst::MaxFormBytes + 1];
                                              f[0] = uint8_t(std::min(n, lst::MaxFormBytes));
                                              std::memcpy(f + 1, form, f[0]);
                                              out->Add(key.data(), f, score);
                                          } else
                                              out->Add(key.data(), w, score);
                                          return true;
                                      });
        if (!ok)
            throw SimpleMessageException(
                QStringLiteral("La lista de palabras está incompleta o dañada:\n%1").arg(list.FileName));
    }
    // Words that share a key are still all present; RemoveDuplicates can choose among them now
    // that they are neighbours.
    out->Sort();
    return out;
}

} // namespace qlx
