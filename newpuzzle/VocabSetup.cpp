/*
 * Prepares the input of a vocabulary fill and keeps its settings and used words between runs.
 * Typed text or lines become a sorted word list, which can then be searched for words lying inside
 * one another. The dialog values go to and from one registry key under the product's key, and
 * loading tolerates a partly filled key. Used words live in a text file beside their theme list:
 * loading remembers the file's encoding, additions keep the list sorted and mark it changed, and
 * saving writes it back in that encoding where it can.
 */
#include "newpuzzle/VocabSetup.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/PreferenceRanges.h"
#include "clues/ClueDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qlx {

namespace {

const QString kVocabFillKey = QStringLiteral("Vocab Fill");

// Ignores case first and lets the exact comparison break ties, so only identical strings rank as
// equal. That puts exact duplicates side by side for std::unique, while "Cat" and "cat" stay
// neighbours but both survive.
bool WordLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Spaces and punctuation go in every case; the index then picks how far letters are merged, and
// any value other than 0 or 1 leaves them as typed.
QString Folded(const QString& word, int equivIndex)
{
    const QString bare = StripSpaceAndPunctuation(word);
    switch (equivIndex) {
    case 0: return IndexKeyStrDefault(bare);
    case 1: return UserUpperCase(bare);
    default: return bare;
    }
}

} // namespace

// Length is measured without spaces and punctuation, but the line is kept as typed: "ice cream"
// counts as 8 letters and keeps its space. Lines under 2 letters, over the limit or over 255 are
// dropped.
QStringList MakeWordList(const QStringList& lines, int limit)
{
    QStringList out;
    for (const QString& line : lines) {
        const qsizetype n = StripSpaceAndPunctuation(line).size();
        if (n >= 2 && n <= limit && n <= 255)
            out << line;
    }
    std::sort(out.begin(), out.end(), WordLess);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Only the ends of the whole text are trimmed; spaces around inner lines stay in the words.
QStringList MakeWordList(const QString& text, int limit)
{
    QString t = text.trimmed();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return MakeWordList(t.split(u'\n'), limit);
}

// Returns the folded forms, not the words as typed. No result can also mean that the list had 100
// words or more and was not searched, since every pair is compared.
std::optional<std::pair<QString, QString>> FindSubWordPair(const QStringList& words, int equivIndex)
{
    if (words.size() >= 100)
        return std::nullopt;
    QStringList norm;
    for (const QString& w : words)
        norm << Folded(w, equivIndex);
    norm.sort();
    for (qsizetype i = 0; i < norm.size(); ++i) {
        for (qsizetype j = i + 1; j < norm.size(); ++j) {
            const QString& a = norm[i];
            const QString& b = norm[j];
            // The list is sorted by letters, not by length, so either word may be the longer one.
            // Empty forms are passed over because every string contains the empty one.
            if (a.isEmpty() || b.isEmpty() || !(a.contains(b) || b.contains(a)))
                continue;
            // PORT in REPORT counts, both having 4 letters or more; ART in CART counts, differing
            // by one; ART in PARTY does not, with 3 letters against 5. Words that fold to the same
            // form count at any length.
            if ((a.size() >= 4 && b.size() >= 4) || std::abs(a.size() - b.size()) <= 1)
                return std::make_pair(a, b);
        }
    }
    return std::nullopt;
}

void SaveVocabFillValues(TRegistry& reg, const QString& productKey, const TVocabFillValues& v)
{
    if (!reg.OpenKey(productKey + u'\\' + kVocabFillKey, true))
        return;
    reg.WriteInteger(QStringLiteral("Use List"), v.UseList);
    // An optional value that is not set is not written, so whatever the key already holds for it
    // stays.
    if (v.WordList)
        reg.WriteString(QStringLiteral("Word list"), *v.WordList);
    reg.WriteInteger(QStringLiteral("Use Blocks"), v.UseBlocks);
    reg.WriteInteger(QStringLiteral("Allow Adjacents"), v.AllowAdjacents);
    reg.WriteInteger(QStringLiteral("Vocab sub words"), v.VocabSubWords);
    reg.WriteInteger(QStringLiteral("Min Length"), v.MinLength);
    reg.WriteInteger(QStringLiteral("Min Score"), v.MinScore);
    reg.WriteInteger(QStringLiteral("Word placement"), int32_t(v.WordPlacement));
    reg.WriteInteger(QStringLiteral("Vocab Substring"), v.VocabSubstring);
    reg.WriteInteger(QStringLiteral("WS Substring"), v.WSSubstring);
    reg.WriteInteger(QStringLiteral("Vocab Equiv"), v.VocabEquiv);
    if (v.WSAlphabet)
        reg.WriteString(QStringLiteral("WS Alphabet"), *v.WSAlphabet);
    if (v.AccidentalList)
        reg.WriteString(QStringLiteral("Accidental list"), *v.AccidentalList);
    if (v.AccidentalScore)
        reg.WriteInteger(QStringLiteral("Accidental score"), *v.AccidentalScore);
    reg.WriteInteger(QStringLiteral("Max words"), v.MaxWords);
    reg.CloseKey();
}

// A number of the table of ranges: within its dialog's range, or its
// default; raises as ReadInteger when missing or mistyped.
namespace {

// The name must have an entry in the range table under this key, as the look-up result is
// dereferenced directly.
int ReadRangedInt(TRegistry& reg, const QString& name)
{
    return int(HeldToRange(*PreferenceRangeOf(kVocabFillKey, name), reg.ReadInteger(name)));
}

} // namespace

// Reads in two stages. The first group is all or nothing: if one value fails, the result is false
// and v is untouched. The second writes straight into v and stops at the first failure, still
// returning true, so the order of its reads decides which values keep what the caller put there.
bool LoadVocabFillValues(TRegistry& reg, const QString& productKey, TVocabFillValues& v)
{
    if (!reg.OpenKeyReadOnly(productKey + u'\\' + kVocabFillKey))
        return false;
    TVocabFillValues r = v;
    try {
        r.UseList = reg.ReadInteger(QStringLiteral("Use List"));
        r.UseBlocks = reg.ReadInteger(QStringLiteral("Use Blocks"));
        r.AllowAdjacents = reg.ReadInteger(QStringLiteral("Allow Adjacents"));
        r.MinLength = ReadRangedInt(reg, QStringLiteral("Min Length"));
        r.MinScore = ReadRangedInt(reg, QStringLiteral("Min Score"));
    } catch (const ERegistryException&) {
        reg.CloseKey();
        return false;
    }
    // Absence or another type gives 0 here instead of failing the whole first group.
    r.VocabSubWords = reg.ValueExists(QStringLiteral("Vocab sub words"))
            && reg.GetDataType(QStringLiteral("Vocab sub words")) == TRegDataType::rdInteger
        ? reg.ReadInteger(QStringLiteral("Vocab sub words"))
        : 0;
    v = r;
    try {
        v.WordPlacement = uint32_t(reg.ReadInteger(QStringLiteral("Word placement")));
        // The sub-string lengths and the accidental list are read only when their flag is set, so
        // a missing one cannot end the group needlessly.
        if (v.WordPlacement & wpWSCheckSubStrings)
            v.WSSubstring = ReadRangedInt(reg, QStringLiteral("WS Substring"));
        if (v.WordPlacement & wpVocabCheckSubstrings)
            v.VocabSubstring = ReadRangedInt(reg, QStringLiteral("Vocab Substring"));
        // Thrown by hand so that a missing string ends the group just as a missing number does;
        // Max words and Vocab Equiv then keep their earlier values.
        if (!reg.ValueExists(QStringLiteral("WS Alphabet")))
            throw ERegistryException(QStringLiteral("WS Alphabet"));
        v.WSAlphabet = reg.ReadString(QStringLiteral("WS Alphabet"));
        v.MaxWords = ReadRangedInt(reg, QStringLiteral("Max words"));
        if (v.WordPlacement & wpBlackListList) {
            if (!reg.ValueExists(QStringLiteral("Accidental list")))
                throw ERegistryException(QStringLiteral("Accidental list"));
            v.AccidentalList = reg.ReadString(QStringLiteral("Accidental list"));
            v.AccidentalScore = ReadRangedInt(reg, QStringLiteral("Accidental score"));
        }
        v.VocabEquiv = reg.ReadInteger(QStringLiteral("Vocab Equiv"));
    } catch (const ERegistryException&) {
        // The values read so far stay.
    }
    reg.CloseKey();
    return true;
}

// Words must stay sorted without regard to case, as the binary searches here and in Contains rely
// on it. A word differing only in case from a stored one is ignored, and Changed is left alone.
void TUsedWordFile::Add(const QString& word)
{
    const auto it = std::lower_bound(Words.begin(), Words.end(), word, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (it != Words.end() && it->compare(word, Qt::CaseInsensitive) == 0)
        return;
    Words.insert(it, word);
    Changed = true;
}

bool TUsedWordFile::Contains(const QString& word) const
{
    const auto it = std::lower_bound(Words.begin(), Words.end(), word, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return it != Words.end() && it->compare(word, Qt::CaseInsensitive) == 0;
}

TUsedWordFile LoadUsedWordFile(const QString& fileName)
{
    TUsedWordFile f;
    if (!QFileInfo::exists(fileName))
        return f;
    try {
        int preamble = 0;
        f.Encoding = DetectFileEncoding(fileName, preamble);
        const QString text = LoadTextFile(fileName);
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const QString w = line.trimmed();
            if (!w.isEmpty())
                f.Add(w);
        }
    } catch (const std::exception&) {
        // Whatever could be read is kept.
    }
    // Add has marked the list as changed while filling it, although nothing differs from the
    // user's point of view yet.
    f.Changed = false;
    return f;
}

// An empty list writes nothing, so an existing file keeps its contents.
void SaveUsedWordFile(const QString& fileName, TUsedWordFile& file)
{
    if (file.Words.isEmpty())
        return;
    const QString text = file.Words.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // A trial conversion whose bytes are discarded: if the code page cannot hold the words, the
    // list switches to UTF-8 and keeps that encoding for later saves.
    if (file.Encoding.kind == TEncoding::Ansi || file.Encoding.kind == TEncoding::CodePage) {
        const uint32_t cp = file.Encoding.kind == TEncoding::Ansi ? SystemAnsiCodePage() : file.Encoding.codePage;
        QByteArray bytes;
        if (!WideToAnsiCP(text, cp, bytes))
            file.Encoding = TEncoding::Utf8();
    }
    SaveTextFile(fileName, text, file.Encoding);
    file.Changed = false;
}

// Only the last extension is replaced: "animals.v2.txt" gives "animals.v2.used" in the same
// folder. Lists that differ only in extension share one file.
QString UsedWordsFileOf(const QString& themeListFile)
{
    const QFileInfo fi(themeListFile);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".used"));
}

} // namespace qlx
