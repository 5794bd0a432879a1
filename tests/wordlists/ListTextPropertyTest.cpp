// Generated round trips of word lists through text: every word set the
// generators make, written by the list's own export in every form it
// offers, comes back through the drop, the merge and the batch conversion
// word for word and score for score, or the reader asks (fails, in the
// batch) or counts the line it changed. Never a silent difference.

#include "ListHelpers.h"
#include "Property.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "platform/Locale.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListChange.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace qlx;
using qlx::test::AllWords;

namespace {

// Letters of each script a code page of the export holds.
const QString kScripts[] = {
    QStringLiteral("abcdefghijklmnopqrstuvwxyzñáéíóúüç"), // West European
    QStringLiteral("αβγδεζηθικλμνξοπρστυφχψωάέήίόύώ"), // Greek
    QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюяё"), // Cyrillic
    QStringLiteral("abcçdefgğhıijklmnoöprsştuüvyz"), // Turkish
    QStringLiteral("aąbcčdeęėfghiįjklmnoprsštuųūvzž"), // Baltic
    QStringLiteral("aábcčdďeéěfghiíjklłmnňoóőpqrřsštťuúůűvwxyýzž"), // Central European
    QStringLiteral("אבגדהוזחטיכלמנסעפצקרשת"), // Hebrew
    QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي"), // Arabic
};

// The separators the export's box offers or a user types (a typed one
// starts where the word ends: not with a letter or digit).
const QString kSeparators[] = {
    QStringLiteral("\t"),  QStringLiteral(";"),     QStringLiteral(":"),        QStringLiteral(","),
    QStringLiteral(" - "), QStringLiteral("/"),     QStringLiteral("="),        QStringLiteral(" "),
    QStringLiteral("|"),   QStringLiteral(" pts "), QStringLiteral(" puntos "), QStringLiteral("->"),
    QStringLiteral("::"),  QStringLiteral(".;"),    QStringLiteral("  "),       QString(),
};

const QString kMarks = QStringLiteral(".!-'?)");

struct TListCase {
    std::vector<TScoredWord> Words;
    QString Separator;
    TExportCharSet CharSet = TExportCharSet::Utf8;
};

std::ostream& operator<<(std::ostream& os, const TListCase& c)
{
    os << "separator \"" << c.Separator.toStdString() << "\", charset " << int(c.CharSet) << ", words:";
    for (const TScoredWord& w : c.Words)
        os << " [" << w.Form.toStdString() << "|" << w.Score << "]";
    return os;
}

rc::Gen<TListCase> ListCases()
{
    return rc::gen::exec([] {
        TListCase c;
        const int sepKind = *rc::gen::inRange(0, int(std::size(kSeparators)) + 1);
        if (sepKind < int(std::size(kSeparators))) {
            c.Separator = kSeparators[sepKind];
        } else {
            // A typed one: marks, perhaps a few letters between blanks.
            const int n = *rc::gen::inRange(1, 4);
            for (int i = 0; i < n; ++i)
                c.Separator += QStringLiteral(";:,.-/|=#*~")[*rc::gen::inRange(0, 11)];
            if (*rc::gen::arbitrary<bool>())
                c.Separator += QStringLiteral(" pt ");
        }
        c.CharSet = TExportCharSet(*rc::gen::inRange(0, 4));
        const QString& letters = kScripts[*rc::gen::inRange(0, int(std::size(kScripts)))];
        // Each word set's shape: all words ending in the same mark, words
        // ending in a blank and a number, words holding the separator's
        // characters, decomposed letters, blanks and no-break spaces.
        const bool sameMark = *rc::gen::inRange(0, 4) == 0;
        const QChar mark = kMarks[*rc::gen::inRange(0, int(kMarks.size()))];
        const int numbered = *rc::gen::inRange(0, 3); // none, some, all
        const bool sepInside = *rc::gen::arbitrary<bool>();
        const bool decomposed = *rc::gen::inRange(0, 5) == 0;
        const bool blanks = *rc::gen::arbitrary<bool>();
        const int count = *rc::gen::inRange(1, 9);
        std::set<QString> seen;
        for (int k = 0; k < count; ++k) {
            QString w;
            const int len = *rc::gen::inRange(1, 7);
            for (int i = 0; i < len; ++i)
                w += letters[*rc::gen::inRange(0, int(letters.size()))];
            if (sepInside && !c.Separator.isEmpty() && c.Separator != QStringLiteral("\t")
                && *rc::gen::arbitrary<bool>()) {
                const int at = *rc::gen::inRange(1, int(w.size()) + 1);
                w.insert(at, c.Separator.trimmed() + letters[0]);
            }
            if (blanks && *rc::gen::inRange(0, 3) == 0)
                w += (*rc::gen::arbitrary<bool>() ? QStringLiteral(" ") : QStringLiteral("\u00A0")) + letters[1];
            if (decomposed && *rc::gen::arbitrary<bool>())
                w += *rc::gen::arbitrary<bool>() ? QStringLiteral("e\u0301") : QStringLiteral("n\u0303");
            if (numbered == 2 || (numbered == 1 && *rc::gen::arbitrary<bool>()))
                w += QStringLiteral(" %1").arg(*rc::gen::inRange(0, 1000));
            if (sameMark)
                w += mark;
            if (seen.insert(w).second)
                c.Words.push_back({w, *rc::gen::inRange(0, 101)});
        }
        return c;
    });
}

// What a reader did with a file: asked, or the words it read and the lines
// it counted as changed.
struct TReadBack {
    bool Asked = false;
    QStringList Readings;
    QStringList Words;
    int Reported = 0;
};

// Holds when the words read are the words written (composed), every
// difference counted in the report.
bool SameOrReported(const QStringList& written, const TReadBack& got)
{
    const QSet<QString> a(written.begin(), written.end()), b(got.Words.begin(), got.Words.end());
    const qsizetype missing = (a - b).size(), extra = (b - a).size();
    return missing <= got.Reported && extra <= got.Reported;
}

QStringList Composed(const QStringList& words)
{
    QStringList out;
    for (const QString& w : words)
        out << w.normalized(QString::NormalizationForm_C);
    out.removeDuplicates();
    out.sort();
    return out;
}

} // namespace

namespace {

// A folder in memory where the system has one: each case writes several
// files, and a disk's flushes would make thousands of cases take minutes.
QString FastTempTemplate()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qlx-list-XXXXXX")
                                                              : QDir::tempPath() + QStringLiteral("/qlx-list-XXXXXX");
}

// The source and merge lists live through a whole run: their letter maps
// are built once, and each case rewrites their words.
struct TRunLists {
    QTemporaryDir Dir{FastTempTemplate()};
    std::unique_ptr<TWordList> Source
        = qlx::test::MakeList(Dir.filePath("source.lst"), kCharsetUTF8, {}, eqAccents, {puncAll, {}});
    std::unique_ptr<TWordList> Merged
        = qlx::test::MakeList(Dir.filePath("merge.lst"), kCharsetUTF8, {}, eqAccents, {puncAll, {}});
};

TRunLists& RunLists()
{
    static TRunLists lists;
    return lists;
}

// One case written by the list's own export: the words it wrote (composed,
// as "form\tscore", the default score without scores) and the file.
struct TExported {
    QStringList Written;
    QString Text;
    TScoreSeparatorGuess Guess;
    std::optional<QString> Answer; // what the user answers when asked
};

std::optional<TExported> Export(const TListCase& c, const QString& folder)
{
    SetSystemAnsiCodePage(1252);
    TRunLists& lists = RunLists();
    lists.Source->WriteWords(c.Words);
    TExported e;
    e.Written = AllWords(*lists.Source);
    if (e.Written.isEmpty())
        return std::nullopt;
    if (c.Separator.isEmpty())
        for (QString& w : e.Written)
            w = w.section(u'\t', 0, 0) + QStringLiteral("\t50");
    e.Written = Composed(e.Written);
    e.Text = folder + QStringLiteral("/export.txt");
    // Words the code page cannot hold are counted by the export itself.
    if (lists.Source->SaveToText(e.Text, c.Separator, ExportEncoding(c.CharSet, kCharsetUTF8)) != 0)
        return std::nullopt;
    e.Guess = GuessScoreSeparator(LoadTextFile(e.Text), QStringLiteral(";"), false);
    if (!e.Guess.Certain)
        e.Answer = c.Separator;
    return e;
}

} // namespace

// The separator guess and the merge of a text file, over thousands of cases.
QLX_PROP(ListTextProperty, EveryExportMergesBackTheSameOrAsks, 1600, ())
{
    const TListCase c = *ListCases();
    const std::optional<TExported> e = Export(c, RunLists().Dir.path());
    RC_PRE(e.has_value());
    if (!e->Guess.Certain) {
        // Asked: the export's own separator is among the readings offered
        // (blanks around it read the same words).
        RC_ASSERT(std::any_of(e->Guess.Readings.begin(), e->Guess.Readings.end(), [&](const QString& r) {
            return r == c.Separator || (!r.trimmed().isEmpty() && r.trimmed() == c.Separator.trimmed());
        }));
        RC_ASSERT(!e->Guess.Differences.isEmpty());
    }
    // Eight-bit text without a mark is never read in a code page the user
    // did not see: the drop asks for it.
    const QByteArray bytes = qlx::test::FileBytes(e->Text);
    const bool eightBit = std::any_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; })
        && !IsValidUtf8(bytes) && c.CharSet == TExportCharSet::Windows;
    RC_ASSERT(NeedsCodePage(e->Text) == eightBit);
    TWordList& merged = *RunLists().Merged;
    merged.WriteWords({});
    TReadBack merge;
    merge.Reported = merged
                         .MergeTextFile({e->Text}, 50, TMergeWordRec{}, false, std::nullopt,
                                        e->Answer.value_or(e->Guess.Separator), false, 0, false, WordImp_Any, QString())
                         .Lines;
    merge.Words = AllWords(merged);
    RC_ASSERT(SameOrReported(e->Written, merge));
}

// The drop and the batch conversion read what the merge reads: they ask
// (fail, in the batch, naming lines, writing nothing) where it asks.
QLX_PROP(ListTextProperty, TheDropAndTheBatchReadBackTheSameOrAsk, 150, ())
{
    const TListCase c = *ListCases();
    QTemporaryDir dir(FastTempTemplate());
    RC_ASSERT(dir.isValid());
    const std::optional<TExported> e = Export(c, dir.path());
    RC_PRE(e.has_value());

    const QString dropped = dir.filePath("drop.lst");
    if (e->Answer) {
        bool asked = false;
        try {
            PlaceDroppedList(e->Text, dropped, nullptr);
        } catch (const EUnknownSeparator&) {
            asked = true;
        }
        RC_ASSERT(asked);
        RC_ASSERT(!QFileInfo::exists(dropped));
    }
    TReadBack drop;
    drop.Reported = PlaceDroppedList(e->Text, dropped, nullptr, e->Answer).Lines;
    drop.Words = AllWords(*std::make_unique<TWordList>(dropped));
    RC_ASSERT(SameOrReported(e->Written, drop));

    const QString batchOut = dir.filePath("batch.lst");
    QJsonObject options{{"infile", e->Text}, {"outfile", batchOut}};
    // The batch fails with a message that holds the text, writing nothing.
    const auto failsNaming = [&](const QString& text) {
        bool failed = false;
        try {
            ConvertList(options);
        } catch (const SimpleMessageException& x) {
            failed = x.Message().contains(text);
        }
        return failed && !QFileInfo::exists(batchOut);
    };
    // Eight-bit text whose code pages read it differently: the batch fails
    // naming the readings.
    if (NeedsCodePage(e->Text) && !CodePageDifferences(qlx::test::FileBytes(e->Text)).isEmpty()) {
        RC_ASSERT(failsNaming(QStringLiteral("Europa occidental (1252): «")));
        return;
    }
    if (e->Answer) {
        RC_ASSERT(failsNaming(QStringLiteral("línea")));
        options.insert("score_separator", *e->Answer);
    }
    TReadBack batch;
    batch.Reported = ConvertList(options).Lines;
    batch.Words = AllWords(*std::make_unique<TWordList>(batchOut));
    RC_ASSERT(SameOrReported(e->Written, batch));
}
