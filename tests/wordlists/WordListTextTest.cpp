// Lists made from text files and written out as text: encodings, chunk
// edges, over-long lines, the line rules, and the list conversion command.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "platform/Locale.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListChange.h"

#include <QClipboard>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>

using namespace qlx;
using qlx::test::AllWords;
using qlx::test::FileBytes;
using qlx::test::TempFile;
using qlx::test::WriteBytes;

namespace {

// Text → list → text with ";" scores: the lines, sorted as the export sorts.
QStringList RoundTrip(const QString& name, const QByteArray& bytes, std::optional<TEncoding> enc = std::nullopt)
{
    const QString txt = TempFile(name + ".txt");
    const QString lst = TempFile(name + ".lst");
    const QString out = TempFile(name + ".out.txt");
    WriteBytes(txt, bytes);
    MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, enc, QStringLiteral(";"), QStringLiteral("prueba"),
                          0, puncBasic, QString(), WordImp_Any);
    TWordList l(lst);
    l.SaveToText(out, QStringLiteral(";"), TEncoding::Utf8());
    QString text = LoadTextFile(out, TEncoding::Utf8());
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines;
}

const QStringList kExpected = {"árbol;0", "casa;70", "Ñandú;100", "perro;50"};
const QString kText = QStringLiteral("casa;70\r\nárbol;0\nÑandú;100\r\nperro\r\n");

QByteArray Utf16(const QString& s, bool bigEndian)
{
    QByteArray b = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        b.append(bigEndian ? hi : lo);
        b.append(bigEndian ? lo : hi);
    }
    return b;
}

// The export sorts in the user's language: Spanish for these tests.
struct SpanishLocale {
    QLocale before;
    SpanishLocale() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    ~SpanishLocale() { QLocale::setDefault(before); }
};

} // namespace

TEST(TextRoundTrip, KeepsEveryWordAndScoreInEveryEncoding)
{
    SpanishLocale es;
    SetSystemAnsiCodePage(1252);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"utf8", kText.toUtf8()},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + kText.toUtf8()},
        {"ansi", StringToCharset(kText, 0)}, // not valid UTF-8: the ANSI code page
        {"utf16le", Utf16(kText, false)},
        {"utf16be", Utf16(kText, true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.name, c.bytes), kExpected) << c.name;
}

TEST(TextRoundTrip, ChunkEdgesAndLinesWithoutBreak)
{
    // A CR LF pair split by the 500,000-byte edge: the CR is the chunk's
    // last byte.
    const QByteArray filler = "relleno;10\r\n";
    const int k = (499999 - 12) / int(filler.size());
    const int rest = 499999 - k * int(filler.size());
    const QByteArray split = filler.repeated(k) + "borde;" + QByteArray(rest - 7, ' ') + "8" + "\r\nsol;7\r\n";
    ASSERT_EQ(split[499999], '\r');
    EXPECT_EQ(RoundTrip("split", split), (QStringList{"borde;8", "relleno;10", "sol;7"}));

    // A 2 MB line without any break, then words: the line is skipped, the
    // words after it are read, and the import ends.
    QByteArray longLine = "antes;5\n" + QByteArray(2 * 1024 * 1024, 'a') + "\ndespués;6\n";
    EXPECT_EQ(RoundTrip("long", longLine), (QStringList{"antes;5", "después;6"}));
}

TEST(TextLines, TableOfLineRules)
{
    struct Case {
        QByteArray line;
        QStringList expect;
    };
    const std::vector<Case> cases = {
        {"palabra;abc", {"palabra;abc;50"}},
        {"palabra;150", {"palabra;100"}},
        {"  espacio ; 30  ", {"espacio;30"}},
        {"a;b;20", {"a;b;20"}},
        {QByteArray(300, 'z'), {}},
        {"bajo;3", {}}, // below the minimum score
        {"x*y;40", {"x*y;40"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString txt = TempFile(QStringLiteral("line%1.txt").arg(n));
        const QString lst = TempFile(QStringLiteral("line%1.lst").arg(n));
        const QString out = TempFile(QStringLiteral("line%1.out").arg(n++));
        WriteBytes(txt, c.line + "\n");
        MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"), QString(), 5,
                              puncAll, QString(), WordImp_Any);
        TWordList l(lst);
        l.SaveToText(out, QStringLiteral(";"), TEncoding::Utf8());
        EXPECT_EQ(LoadTextFile(out, TEncoding::Utf8()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), c.expect)
            << c.line.constData();
    }
}

TEST(TextImport, FiltersAndBlockedCharacters)
{
    const QString txt = TempFile("filters.txt");
    WriteBytes(txt, QStringLiteral("casa\nniño\nR2D2\nπόλη\n").toUtf8());
    struct Case {
        TWordImportFilter filter;
        QStringList expect;
    };
    const std::vector<Case> cases = {
        {WordImp_Any, {"casa", "niño", "πόλη", "R2D2"}},
        {WordImp_Alphabetic, {"casa", "niño", "πόλη"}},
        {WordItem_AZ, {"casa"}},
        {WordItem_AZEquiv, {"casa", "niño"}},
        {WordItem_AlphanumericEquiv, {"casa", "niño", "R2D2"}},
        {WordItem_LatinAlphabetic, {"casa", "niño"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString lst = TempFile(QStringLiteral("filter%1.lst").arg(n++));
        MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"), QString(), 0,
                              puncAll, QString(), c.filter);
        TWordList l(lst);
        QStringList got = l.GetStrings({}, 1, 50, 0);
        QStringList want = c.expect;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << int(c.filter);
    }
    // Blocked characters skip the word.
    const QString lst = TempFile("blocked.lst");
    TWordList::MakeNew(lst, QString(), kCharsetUTF8);
    TWordList l(lst);
    l.MergeTextFile({txt}, 50, TMergeWordRec{}, false, std::nullopt, QStringLiteral(";"), false, 0, false, WordImp_Any,
                    QStringLiteral("ñ2"));
    QStringList got = l.GetStrings({}, 1, 50, 0);
    got.sort();
    EXPECT_EQ(got, (QStringList{"casa", "πόλη"}));
}

TEST(ConvertList, CharsetNamesAndSafeOutput)
{
    const QString in = TempFile("conv.txt");
    WriteBytes(in, "uno;10\ndos;20\n");
    struct Case {
        const char* charset;
        int expect;
    };
    const std::vector<Case> cases
        = {{"utf-8", kCharsetUTF8}, {"UTF8", kCharsetUTF8}, {"cyrillic", 204}, {"west european", 0}, {"Baltic", 186}};
    int n = 0;
    for (const Case& c : cases) {
        const QString out = TempFile(QStringLiteral("conv%1.lst").arg(n++));
        ConvertList(QJsonObject{{"infile", in}, {"outfile", out}, {"charset", c.charset}});
        TWordList l(out);
        EXPECT_EQ(l.FontID, c.expect) << c.charset;
        EXPECT_EQ(l.GetWordScore(QStringLiteral("dos")), 20) << c.charset;
    }

    // An unknown charset: nothing written, an existing output untouched.
    const QString kept = TempFile("kept.lst");
    TWordList::MakeNew(kept, QStringLiteral("vieja"), kCharsetUTF8);
    const QByteArray before = FileBytes(kept);
    try {
        ConvertList(QJsonObject{{"infile", in}, {"outfile", kept}, {"charset", "klingon"}});
        ADD_FAILURE() << "no exception";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid charset"));
    }
    EXPECT_EQ(FileBytes(kept), before);
    const QString none = TempFile("none.lst");
    EXPECT_THROW(ConvertList(QJsonObject{{"infile", in}, {"outfile", none}, {"charset", "klingon"}}),
                 SimpleMessageException);
    EXPECT_FALSE(QFile::exists(none));

    // A file that is not a word list is never replaced; a missing input
    // leaves an existing list as it was and no temporary behind.
    const QString text = TempFile("notalist.txt");
    WriteBytes(text, "mis notas\n");
    EXPECT_THROW(ConvertList(QJsonObject{{"infile", in}, {"outfile", text}}), SimpleMessageException);
    EXPECT_EQ(FileBytes(text), QByteArray("mis notas\n"));
    const QStringList filesBefore = QDir(qlx::test::TempDir()).entryList(QDir::Files);
    EXPECT_THROW(ConvertList(QJsonObject{{"infile", TempFile("missing.txt")}, {"outfile", kept}}),
                 SimpleMessageException);
    EXPECT_EQ(FileBytes(kept), before);
    EXPECT_EQ(QDir(qlx::test::TempDir()).entryList(QDir::Files), filesBefore);
}

// A conversion over an existing list replaces it like every other change:
// the old version is kept in the backup folder, or in the trash when the
// batch run knows none.
TEST(ConvertList, AListReplacedIsKept)
{
    const QString in = TempFile("keep.txt");
    WriteBytes(in, "uno;10\ndos;20\n");
    // The trash lives in the user's data folder, which a user has.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    for (const bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder ? "backup folder" : "no backup folder");
        const QString dir = qlx::test::TempDir() + (withFolder ? "/kf" : "/kt");
        QDir().mkpath(dir + "/lists");
        const QString out = dir + "/lists/grande.lst";
        qlx::test::MakeList(out, kCharsetUTF8, {{"casa", 50}, {"perro", 40}, {"gato", 30}});
        const QByteArray old = FileBytes(out);
        SetListBackupFolder(withFolder ? dir + "/backups/" : QString());
        ConvertList(QJsonObject{{"infile", in}, {"outfile", out}});
        SetListBackupFolder(QString());
        EXPECT_EQ(TWordList(out).GetWordScore(QStringLiteral("dos")), 20);
        QStringList kept;
        const QString where = withFolder
            ? dir + "/backups"
            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
        for (const QString& f : QDir(where).entryList(QDir::Files))
            if (FileBytes(where + "/" + f) == old)
                kept << f;
        EXPECT_EQ(kept.size(), 1) << where.toStdString();
    }
}

TEST(SaveToText, WithoutSeparatorAndToTheClipboard)
{
    SpanishLocale es;
    auto l = qlx::test::MakeList(TempFile("clip.lst"), kCharsetUTF8, {{"Casa", 0}, {"árbol", 3}, {"beta", 9}});
    const QString out = TempFile("plain.txt");
    l->SaveToText(out, QString(), TEncoding::Utf16LE());
    const QByteArray bytes = FileBytes(out);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(LoadTextFile(out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{"árbol", "beta", "Casa"}));
    l->SaveToText(QString(), QStringLiteral(";"), TEncoding::Utf8());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("árbol;3\r\nbeta;9\r\nCasa;0\r\n"));
    // Our own UTF-16 export reads back as the same words.
    const QString back = TempFile("back.lst");
    MakeListFromTextFiles({out}, back, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"), QString(), 0,
                          puncBasic, QString(), WordImp_Any);
    TWordList b(back);
    EXPECT_EQ(b.NumWords, 3u);
    EXPECT_EQ(b.GetWordScore(QStringLiteral("árbol")), 50);
}

TEST(ListTextRoundTrip, EveryExportFormReadsBackWordByWordAndScoreByScore)
{
    SpanishLocale es;
    SetSystemAnsiCodePage(1252);
    const std::vector<TScoredWord> words = {
        {"casa", 70},       {"Ñandú", 100}, {"ice cream", 20},       {"rock'n'roll", 1},    {"árbol", 0},
        {"Nueva York", 35}, {"x", 99},      {QString(50, u'a'), 50}, {"pan-de-azúcar", 64},
    };
    auto source = qlx::test::MakeList(TempFile("source.lst"), kCharsetUTF8, words);
    const QStringList expected = AllWords(*source);
    struct Sep {
        const char* name;
        QString sep;
    } seps[] = {{"semicolon", ";"}, {"tab", "\t"}, {"bar", "|"}, {"dash", " - "}, {"comma", ","}, {"none", ""}};
    struct Enc {
        const char* name;
        TEncoding enc;
    } encs[] = {{"utf8", TEncoding::Utf8()}, {"utf16", TEncoding::Utf16LE()}, {"ansi", TEncoding::AnsiEnc()}};
    for (const Sep& s : seps) {
        for (const Enc& e : encs) {
            SCOPED_TRACE(std::string(s.name) + "/" + e.name);
            const QString text = TempFile(QStringLiteral("%1-%2.txt").arg(s.name, e.name));
            EXPECT_EQ(source->SaveToText(text, s.sep, e.enc), 0);
            // Dropped on the list window: a new list made from the file. A
            // separator other than the format's own and the tab reads as
            // well as words without scores: the drop asks, and reads the
            // answer.
            const QString target = TempFile(QStringLiteral("%1-%2.lst").arg(s.name, e.name));
            const bool own = s.sep == QStringLiteral(";") || s.sep == QStringLiteral("\t") || s.sep.isEmpty();
            std::optional<QString> answer;
            if (!own) {
                EXPECT_THROW(PlaceDroppedList(text, target, nullptr), EUnknownSeparator);
                answer = s.sep;
            }
            const TTextImportReport report = PlaceDroppedList(text, target, nullptr, answer);
            EXPECT_EQ(report.Lines, 0) << report.Examples.join(u'\n').toStdString();
            TWordList back(target);
            if (s.sep.isEmpty()) {
                // Without scores every word comes back with the default score.
                QStringList forms;
                for (const QString& w : AllWords(back))
                    forms << w.section(u'\t', 0, 0);
                QStringList want;
                for (const QString& w : expected)
                    want << w.section(u'\t', 0, 0);
                EXPECT_EQ(forms, want);
            } else {
                EXPECT_EQ(AllWords(back), expected);
            }
        }
    }
}

// Every form in which the program writes a list as text, read back by each
// reader of text lists without being told the separator.
TEST(ListTextRoundTrip, EveryExportFormReadsBackThroughTheDropTheMergeAndTheBatchCommand)
{
    SpanishLocale es;
    SetSystemAnsiCodePage(1252);
    struct WordSet {
        const char* name;
        std::vector<TScoredWord> words;
    } sets[] = {
        {"punctuation at the end",
         {{"etc.", 10},
          {"Sr.", 20},
          {"¡olé!", 30},
          {"¿qué?", 40},
          {"casa", 70},
          {"perro", 5},
          {"gato", 15},
          {"mesa", 25},
          {"silla", 35},
          {"luna", 45},
          {"sol", 55},
          {"mar", 65},
          {"río", 75},
          {"flor", 95}}},
        {"separator characters",
         {{"a:b", 10},
          {"uno,dos", 20},
          {"ida - vuelta", 30},
          {"y/o", 40},
          {"e=mc", 50},
          {"sí;no", 60},
          {"pro|contra", 70},
          {"casa", 80},
          {"lo mismo", 90}}},
        {"spaces, Ñ and accents",
         {{"Ñandú", 100},
          {"ice cream", 20},
          {"Nueva York", 35},
          {"árbol", 0},
          {"pingüino", 12},
          {"canción", 88},
          {"AÑO NUEVO", 45},
          {"x", 99},
          {"route 66", 66}}},
    };
    const QString seps[] = {";", ":", ",", " - ", "/", "=", " ", "|", "\t", ""};
    const TExportCharSet charsets[]
        = {TExportCharSet::Utf8, TExportCharSet::Unicode, TExportCharSet::OfList, TExportCharSet::Windows};
    int rows = 0, asked = 0, eightBit = 0;
    for (const WordSet& set : sets) {
        const QString base = TempFile(QString::number(rows));
        QDir().mkpath(base);
        auto source = qlx::test::MakeList(base + "/source.lst", kCharsetUTF8, set.words, eqAccents, {puncAll, {}});
        ASSERT_EQ(source->NumWords, set.words.size()) << set.name;
        const QStringList scored = AllWords(*source);
        QStringList unscored;
        for (const QString& w : scored)
            unscored << w.section(u'\t', 0, 0) + QStringLiteral("\t50");
        unscored.sort();
        for (const QString& sep : seps) {
            for (TExportCharSet charset : charsets) {
                const QString name = QStringLiteral("%1/%2-%3").arg(base).arg(rows).arg(int(charset));
                const QString text = name + ".txt";
                ASSERT_EQ(source->SaveToText(text, sep, ExportEncoding(charset, kCharsetUTF8)), 0);
                const QStringList& expected = sep.isEmpty() ? unscored : scored;
                const std::string trace = std::string(set.name) + " / separator \"" + sep.toStdString()
                    + "\" / charset " + std::to_string(int(charset));
                // Where the lines read as well another way (words that end in
                // a mark or a number, a separator other than the format's
                // own), every reader asks, names the export's separator among
                // the readings, and takes the answer.
                const TScoreSeparatorGuess guess = GuessScoreSeparator(LoadTextFile(text), ";", false);
                const bool asks = !guess.Certain;
                const auto anyEnds = [&](bool (*test)(QChar)) {
                    return std::any_of(set.words.begin(), set.words.end(),
                                       [&](const TScoredWord& w) { return test(w.Form.back()); });
                };
                if (sep.isEmpty()) {
                    EXPECT_EQ(asks, anyEnds([](QChar c) { return c.isDigit(); })) << trace;
                }
                if (sep == QStringLiteral(";")) {
                    EXPECT_EQ(asks, anyEnds([](QChar c) { return !c.isLetterOrNumber(); })) << trace;
                }
                // A tab: a reading that leaves one inside a word does not fit.
                if (sep == QStringLiteral("\t")) {
                    EXPECT_FALSE(asks) << trace;
                }
                if (asks) {
                    EXPECT_TRUE(guess.Readings.contains(sep)) << trace;
                    ++asked;
                }
                const std::optional<QString> answer = asks ? std::optional<QString>(sep) : std::nullopt;
                // Dropped on the list window.
                if (asks) {
                    EXPECT_THROW(PlaceDroppedList(text, name + ".drop.lst", nullptr), EUnknownSeparator) << trace;
                }
                const TTextImportReport dropped = PlaceDroppedList(text, name + ".drop.lst", nullptr, answer);
                EXPECT_EQ(dropped.Lines, 0) << trace;
                EXPECT_EQ(AllWords(*std::make_unique<TWordList>(name + ".drop.lst")), expected) << trace << " (drop)";
                // Merged into an empty list.
                auto merged = qlx::test::MakeList(name + ".merge.lst", kCharsetUTF8, {}, eqAccents, {puncAll, {}});
                TMergeWordRec opts;
                const TTextImportReport merge
                    = merged->MergeTextFile({text}, 50, opts, false, std::nullopt, answer.value_or(guess.Separator),
                                            false, 0, false, WordImp_Any, QString());
                EXPECT_EQ(merge.Lines, 0) << trace;
                EXPECT_EQ(AllWords(*merged), expected) << trace << " (merge)";
                // The batch conversion, told no separator: it fails unless
                // told. Eight-bit text it cannot show the user: where the
                // code pages read its words differently, it fails naming
                // them and writes nothing.
                QJsonObject options{{"infile", text}, {"outfile", name + ".batch.lst"}};
                if (NeedsCodePage(text)) {
                    EXPECT_EQ(charset, TExportCharSet::Windows) << trace;
                    try {
                        ConvertList(options);
                        ADD_FAILURE() << trace << ": read in one code page";
                    } catch (const SimpleMessageException& e) {
                        EXPECT_TRUE(e.Message().contains(QStringLiteral("Griego (1253): «")))
                            << e.Message().toStdString();
                    }
                    EXPECT_FALSE(QFileInfo::exists(name + ".batch.lst")) << trace;
                    ++eightBit;
                    ++rows;
                    continue;
                }
                if (asks) {
                    EXPECT_THROW(ConvertList(options), SimpleMessageException) << trace;
                    EXPECT_FALSE(QFileInfo::exists(name + ".batch.lst")) << trace;
                    options.insert("score_separator", sep);
                }
                const TTextImportReport batch = ConvertList(options);
                EXPECT_EQ(batch.Lines, 0) << trace;
                EXPECT_EQ(AllWords(*std::make_unique<TWordList>(name + ".batch.lst")), expected) << trace << " (batch)";
                ++rows;
            }
        }
    }
    EXPECT_EQ(rows, 120);
    EXPECT_EQ(asked, 92);
    // Every set holds an accent: the Windows export of each, under every
    // separator.
    EXPECT_EQ(eightBit, 30);
}

// Lines that share no separator are never made into words with their
// scores glued on: the drop asks before it writes, the batch fails.
TEST(ListTextRoundTrip, AnUnknownSeparatorIsAskedForOrFailsNamingTheLine)
{
    const QString mixed = TempFile("mixed.txt");
    WriteBytes(mixed, "casa:70\r\nperro|5\r\ngato,9\r\nmesa#4\r\n");
    const QString target = TempFile("mixed.lst");
    try {
        PlaceDroppedList(mixed, target, nullptr);
        ADD_FAILURE() << "the drop guessed";
    } catch (const EUnknownSeparator& e) {
        EXPECT_EQ(e.LineNo, 1);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("línea 1"))) << e.Message().toStdString();
        for (const char* reading : {"sin puntajes", "separador «:»", "separador «|»", "separador «,»", "separador «#»"})
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(reading))) << e.Message().toStdString();
        EXPECT_EQ(e.Preview.first(), QStringLiteral("casa:70"));
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    // The separator the user then chooses is the one taken.
    PlaceDroppedList(mixed, target, nullptr, QStringLiteral("|"));
    TWordList chosen(target);
    EXPECT_EQ(chosen.GetWordScore(QStringLiteral("perro")), 5);

    struct Case {
        const char* name;
        QByteArray text;
        QJsonValue separator; // undefined: not given
        int line; // 0: converts
        QStringList words;
    } cases[] = {
        {"tab found",
         "casa\t70\r\nperro\t5\r\nÑandú\t100\r\n",
         QJsonValue(),
         0,
         {"casa\t70", "perro\t5", "Ñandú\t100"}},
        // The tab reading alone leaves no tab inside a word.
        {"one reading fits", "casa\t70\r\nperro|5\r\n", QJsonValue(), 0, {"casa\t70", "perro|5\t50"}},
        {"no reading fits", "casa\t70\r\nper\tro|5\r\n", QJsonValue(), 2, {}},
        {"named separator not used", "casa;70\r\nperro\t5\r\n", QJsonValue(";"), 2, {}},
        {"named separator used", "casa\t70\r\nperro\t5\r\n", QJsonValue("\t"), 0, {"casa\t70", "perro\t5"}},
        {"words that end in a number",
         "route 66\r\ncasa\r\nperro\r\n",
         QJsonValue(";"),
         0,
         {"casa\t50", "perro\t50", "route 66\t50"}},
        // A named separator: a line without it is a word with the default score.
        {"named separator, one line without a score",
         "casa;70\r\nperro;5\r\nroute 66\r\n",
         QJsonValue(";"),
         0,
         {"casa\t70", "perro\t5", "route 66\t50"}},
        // Not named: a few lines scored with a mark read either way.
        {"a minority scored with a colon", "casa:70\r\nperro\r\ngato\r\nmesa\r\n", QJsonValue(), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = TempFile(QStringLiteral("batch-%1.txt").arg(c.name));
        const QString out = TempFile(QStringLiteral("batch-%1.lst").arg(c.name));
        WriteBytes(in, c.text);
        QJsonObject options{{"infile", in}, {"outfile", out}};
        if (!c.separator.isUndefined())
            options.insert("score_separator", c.separator);
        if (c.line == 0) {
            ConvertList(options);
            TWordList l(out);
            EXPECT_EQ(AllWords(l), c.words);
            continue;
        }
        try {
            ConvertList(options);
            ADD_FAILURE() << "converted";
        } catch (const SimpleMessageException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("línea %1").arg(c.line))) << e.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// UTF-16 without a byte-order mark, in any script, is read as UTF-16; bytes
// that hold NULs but do not read as it stop the import before it writes.
TEST(ListTextRoundTrip, Utf16WithoutAMarkInEveryScript)
{
    const QString scripts[] = {
        QStringLiteral("ωμέγα;10\r\nάλφα;20\r\nβήτα;30\r\n"),
        QStringLiteral("дом;10\r\nкот;20\r\n"),
        QStringLiteral("שלום;10\r\nבית;20\r\n"),
        QStringLiteral("سلام;10\r\nكتاب;20\r\n"),
        QStringLiteral("नमस्ते;10\r\nघर;20\r\n"),
        QStringLiteral("こんにちは;10\r\nねこ;20\r\n"),
        QStringLiteral("사랑;10\r\n집;20\r\n"),
        QStringLiteral("ภาษา;10\r\nบ้าน;20\r\n"),
        QStringLiteral("Ñandú;10\r\nárbol;20\r\n"),
    };
    int n = 0;
    for (const QString& text : scripts) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(text.toStdString() + (bigEndian ? " BE" : " LE"));
            const QByteArray bytes = Utf16(text, bigEndian).mid(2);
            ASSERT_TRUE(Utf16WithoutMark(bytes).has_value());
            EXPECT_EQ(Utf16WithoutMark(bytes)->kind, bigEndian ? TEncoding::UTF16BE : TEncoding::UTF16LE);
            const QString in = TempFile(QStringLiteral("script%1.txt").arg(n));
            const QString out = TempFile(QStringLiteral("script%1.lst").arg(n++));
            WriteBytes(in, bytes);
            ConvertList(QJsonObject{{"infile", in}, {"outfile", out}});
            TWordList l(out);
            QStringList want;
            for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                want << line.section(u';', 0, 0) + u'\t' + line.section(u';', 1);
            want.sort();
            EXPECT_EQ(AllWords(l), want);
        }
    }
    // Eight-bit text is never taken for UTF-16.
    EXPECT_FALSE(Utf16WithoutMark("\xF1\x61nd\xFA;10\r\n\xE1rbol;20\r\n").has_value());
    EXPECT_FALSE(Utf16WithoutMark(QStringLiteral("ωμέγα;10\r\n").toUtf8()).has_value());
    // NULs in what is not UTF-16: nothing is written.
    const QString odd = TempFile("nul.txt");
    WriteBytes(odd, QByteArray("ab\0\x01\x02\0cd\r\n\0\0\x03", 13));
    const QString out = TempFile("nul.lst");
    EXPECT_THROW(ConvertList(QJsonObject{{"infile", odd}, {"outfile", out}}), SimpleMessageException);
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Every reading the lines show is read in full: where all that fit give the
// same list it is taken, else every one is named and none is taken.
TEST(ListTextRoundTrip, SeparatorDetection)
{
    struct Case {
        const char* name;
        QString text;
        QStringList readings; // one: taken; more: asked among; none: no reading fits
    } cases[] = {
        {"given one used", "casa;70\nperro;50\n", {";"}},
        {"tab", "casa\t70\nÑandú\t100\nperro\t5\n", {"\t"}},
        {"padded custom", "casa - 70\nperro - 5\n", {"", " ", " - "}},
        {"words that end in punctuation", "etc.:10\ncasa:70\nSr.:5\n¡olé!:90\n", {"", ":", ".:", "!:"}},
        {"a space, words with spaces", "ice cream 20\nNueva York 35\ncasa 70\n", {"", " "}},
        {"words only", "casa\nperro\nÑandú\n", {""}},
        {"a few words end in a number", "route 66\ncasa\nperro\ngato\n", {"", " "}},
        // The tab reading is the only one that leaves no tab in a word.
        {"mixed, one reading fits", "casa\t70\nperro|5\ngato,9\n", {"\t"}},
        {"mixed, no reading fits", "casa\t70\nper\tro|5\n", {}},
        // Words that end in a blank and a number, without scores.
        {"Apolo among words", "Apolo 11\nApolo 13\nBoeing 747\nFórmula 1\nLuna\n", {"", " "}},
        {"every word ends in a number", "Apolo 11\nApolo 13\nFórmula 1\n", {"", " "}},
        // Every word ending in the same mark: the mark or the separator.
        {"every word ends in a period", "Dr.:10\netc.:20\nSr.:30\n", {"", ":", ".:"}},
        {"every word ends in a hyphen, tab", "anti-\t10\npre-\t20\n", {"\t", "-\t"}},
        {"one word with a mark, shrunk from a generated case", "a.\t0\r\n", {"\t", ".\t"}},
        {"every word ends in a hyphen, blank dash", "anti- - 10\npre- - 20\n", {"", " ", " - ", "- - "}},
        {"the default separator after a mark", "Dr.;10\netc.;20\n", {";", ".;"}},
        // A typed separator with letters: the text every line shares.
        {"pts", "casa pts 70\nperro pts 5\n", {"", " ", " pts "}},
        {"letters only", "casapts70\nmesapts5\n", {"", "s", "ts", "pts", "apts", "sapts"}},
        {"scored words that end alike", "casa;5\nmesa;7\n", {";"}},
        // A few lines scored with a mark: the words with it, or the scores.
        {"a minority scored", "casa:70\nperro\ngato\nmesa\n", {"", ":"}},
        {"words such as F-16", "F-16\nB-52\nMiG-29\n", {"", "-"}},
        // Nothing crashes the reader.
        {"no lines", "", {""}},
        {"blank lines only", "\n \r\n\t\n", {""}},
        {"one line, a letter and a number", "A4", {""}},
        {"every line a letter and a number", "A4\r\nB12\r\nMP3\r\nMP4\r\n", {""}},
        {"every line a number", "1\n2\n1984\n", {""}},
        {"every line alike", "casa;5\ncasa;5\ncasa;5\n", {";"}},
        {"a line without a word", ";70\n", {}},
        // Words the program's own export writes without scores.
        {"a verse", "Juan 3:16\nMateo 5:9\nLuna\n", {"", ":"}},
        {"a fraction and a slash", "24/7\n1/2\n", {"", "/"}},
        {"a version after a blank", "Windows 3.1\ncasa\n", {"", ".", " "}},
        {"a time", "10:30\n", {"", ":"}},
        {"a version after a letter", "v2.0\n", {"", "."}},
        // Scores the format does not hold: a reading to ask about.
        {"decimal scores", "casa;50.5\nperro;60.5\n", {";", "."}},
        {"a negative score", "casa;-5\nperro;5\n", {";", "-", ";-"}},
        {"a score above 100", "casa;150\nperro;5\n", {";"}},
        // Scored lines, one without a score, one word ending in a number.
        {"a mixed list", "hola;50\nadios;60\nperro\nboeing 747\n", {";", " "}},
        {"a mixed list, a letter before the number", "hola;50\nadios;60\nperro\nMP3\n", {";", ""}},
        // A word exported without scores that ends in the format's
        // separator and a number is, alone, a scored line: shrunk from a
        // generated case, kept to show what the format itself says.
        {"an unscored word holding the format's separator, alone", "aaaa00;0\r\n", {";"}},
        // A few words without scores that hold the format's separator.
        {"a few lines scored among many", "casa\nperro\ngato\nsí;1\n", {"", ";"}},
        {"one line unscored among many scored", "casa;1\nperro;2\ngato;3\nmesa\n", {";"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScoreSeparatorGuess g = GuessScoreSeparator(c.text, QStringLiteral(";"), false);
        if (c.readings.size() == 1) {
            EXPECT_TRUE(g.Certain) << g.Differences.toStdString();
            EXPECT_EQ(g.Separator, c.readings.front());
            continue;
        }
        EXPECT_FALSE(g.Certain);
        QStringList got = g.Readings, want = c.readings;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        EXPECT_FALSE(UnknownSeparatorMessage(g).isEmpty());
        if (!want.isEmpty()) {
            // The first line where the readings part, each reading named.
            EXPECT_TRUE(UnknownSeparatorMessage(g).contains(QStringLiteral("línea 1"))
                        || UnknownSeparatorMessage(g).contains(QStringLiteral("línea 3"))
                        || UnknownSeparatorMessage(g).contains(QStringLiteral("línea 4")))
                << g.Differences.toStdString();
            EXPECT_EQ(g.Differences.count(QStringLiteral("\n    ")) % want.size(), 0) << g.Differences.toStdString();
        } else {
            EXPECT_GT(g.LineNo, 0);
        }
    }
}

// The faults of reading a list whose lines end in numbers, through the
// drop and the batch conversion: the list as written, or asked.
TEST(ListTextRoundTrip, LinesEndingInNumbersReadAsWrittenOrAsked)
{
    struct Case {
        const char* name;
        QByteArray text;
        QStringList words; // empty: asked
    } cases[] = {
        {"one line, a letter and a number", "A4\r\n", {"A4\t50"}},
        {"letters and numbers, as the export writes them",
         "A4\r\nB12\r\nMP3\r\nMP4\r\n",
         {"A4\t50", "B12\t50", "MP3\t50", "MP4\t50"}},
        {"a verse", "Juan 3:16\r\nMateo 5:9\r\n", {}},
        {"a fraction", "24/7\r\n", {}},
        {"a version", "Windows 3.1\r\nv2.0\r\n", {}},
        {"a time", "10:30\r\n", {}},
        {"decimal scores", "casa;50.5\r\nperro;60.5\r\n", {}},
        {"a mixed list", "hola;50\r\nadios;60\r\nperro\r\nboeing 747\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = TempFile(QStringLiteral("ends.txt"));
        WriteBytes(text, c.text);
        const QString dropped = TempFile(QStringLiteral("ends.drop.lst"));
        const QString batch = TempFile(QStringLiteral("ends.batch.lst"));
        QFile::remove(dropped);
        QFile::remove(batch);
        if (c.words.isEmpty()) {
            EXPECT_THROW(PlaceDroppedList(text, dropped, nullptr), EUnknownSeparator);
            EXPECT_FALSE(QFileInfo::exists(dropped));
            EXPECT_THROW(ConvertList(QJsonObject{{"infile", text}, {"outfile", batch}}), SimpleMessageException);
            EXPECT_FALSE(QFileInfo::exists(batch));
            continue;
        }
        EXPECT_EQ(PlaceDroppedList(text, dropped, nullptr).Lines, 0);
        EXPECT_EQ(AllWords(*std::make_unique<TWordList>(dropped)), c.words);
        EXPECT_EQ(ConvertList(QJsonObject{{"infile", text}, {"outfile", batch}}).Lines, 0);
        EXPECT_EQ(AllWords(*std::make_unique<TWordList>(batch)), c.words);
    }
}

TEST(ListTextRoundTrip, LinesNotTakenAsWrittenAreReported)
{
    // Told the wrong separator, the tab lines would have become "casa70".
    const QString txt = TempFile("tabs.txt");
    WriteBytes(txt, QByteArray("casa\t70\r\nperro;5\r\n") + QByteArray(300, 'x') + "\r\n");
    const QString lst = TempFile("tabs.lst");
    const TTextImportReport r
        = MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"), QString(),
                                0, puncAll, QString(), WordImp_Any);
    EXPECT_EQ(r.Lines, 2);
    ASSERT_EQ(r.Examples.size(), 2);
    EXPECT_EQ(r.Examples[0], QStringLiteral("línea 1: casa→70"));
    EXPECT_TRUE(r.Examples[1].startsWith(QStringLiteral("línea 3: xxx")));
    EXPECT_FALSE(TextImportWarning(r).isEmpty());
    EXPECT_TRUE(TextImportWarning(TTextImportReport{}).isEmpty());
}

// Every line the import drops or changes is counted, by its reason; lines
// that only look glued are read apart.
TEST(ListTextRoundTrip, EveryChangedLineIsCountedByReason)
{
    struct Case {
        const char* name;
        QString text;
        QStringList words;
        std::map<QString, int> reasons;
    } cases[] = {
        {"a repeated word's second score",
         "casa;70\nperro;5\ncasa;20\n",
         {"casa\t70", "perro\t5"},
         {{"repetidas con otro puntaje (queda el primero)", 1}}},
        {"the same word twice with its score", "casa;70\ncasa;70\n", {"casa\t70"}, {}},
        {"a byte-order mark where two exports were joined",
         "casa;70\r\n\uFEFFperro;5\r\n",
         {"casa\t70", "perro\t5"},
         {{"con marcas invisibles dentro de la palabra, quitadas", 1}}},
        {"a right-to-left mark inside a word",
         "ca\u200Fsa;70\n",
         {"casa\t70"},
         {{"con marcas invisibles dentro de la palabra, quitadas", 1}}},
        {"a zero-width joiner is part of the word", "a\u200Db;70\n", {"a\u200Db\t70"}, {}},
        {"next-line and line separators end lines",
         "casa;70\u0085perro;5\u2028gato;9\u2029mesa;1\n",
         {"casa\t70", "gato\t9", "mesa\t1", "perro\t5"},
         {}},
        {"a no-break space before the separator",
         "casa\u00A0;70\n",
         {"casa\t70"},
         {{"con caracteres cambiados al limpiar el texto", 1}}},
        {"full-width digits",
         "casa;\uFF17\uFF10\n",
         {"casa;70\t50"},
         {{"con caracteres cambiados al limpiar el texto", 1}}},
        {"decomposed letters, and both forms",
         "n\u0303andu\u0301;70\nñandú;20\ncafe\u0301;5\n",
         {"café\t5", "ñandú\t70"},
         {{"con letras descompuestas, guardadas compuestas", 2}, {"repetidas con otro puntaje (queda el primero)", 1}}},
        {"scores past 100, below 0 and with decimals",
         "casa;150\nperro;-5\ngato;50.5\nmesa;7,4\nsol;+9\nluna;100000000000000000000\n",
         {"casa\t100", "gato\t51", "luna\t100", "mesa\t7", "perro\t0", "sol\t9"},
         {{"con un puntaje mayor que 100, leído como 100", 2},
          {"con un puntaje negativo, leído como 0", 1},
          {"con un puntaje con decimales, redondeado", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString txt = TempFile("reasons.txt");
        WriteBytes(txt, c.text.toUtf8());
        const QString lst = TempFile("reasons.lst");
        const TTextImportReport r
            = MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"),
                                    QString(), 0, puncAll, QString(), WordImp_Any);
        TWordList l(lst);
        EXPECT_EQ(AllWords(l), c.words);
        EXPECT_EQ(r.Reasons, c.reasons);
        int total = 0;
        for (const auto& [reason, count] : c.reasons)
            total += count;
        EXPECT_EQ(r.Lines, total);
        if (total > 0) {
            EXPECT_TRUE(TextImportWarning(r).contains(c.reasons.begin()->first));
        }
    }
    // The repeated word is shown as the line that gave it another score.
    {
        const QString txt = TempFile("again.txt");
        WriteBytes(txt, "casa;70\nperro;5\n\ncasa;20\ncasa;70\n");
        const QString lst = TempFile("again.lst");
        const TTextImportReport r
            = MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"),
                                    QString(), 0, puncAll, QString(), WordImp_Any);
        EXPECT_EQ(r.Examples, QStringList{QStringLiteral("línea 4: casa;20")});
    }
    // A line of a megabyte, longer than a chunk, is counted once, and the
    // lines after it keep their numbers.
    const QString txt = TempFile("mega.txt");
    WriteBytes(txt, "uno;1\n" + QByteArray(1024 * 1024, 'a') + "\ndos;2\n" + QByteArray(300, 'b') + "\n");
    const QString lst = TempFile("mega.lst");
    const TTextImportReport r
        = MakeListFromTextFiles({txt}, lst, kCharsetUTF8, eqAccents, 50, std::nullopt, QStringLiteral(";"), QString(),
                                0, puncAll, QString(), WordImp_Any);
    EXPECT_EQ(r.Lines, 2);
    EXPECT_EQ(r.Reasons.at(QStringLiteral("de 256 caracteres o más")), 2);
    ASSERT_EQ(r.Examples.size(), 2);
    EXPECT_TRUE(r.Examples[0].startsWith(QStringLiteral("línea 2: aaa")));
    EXPECT_TRUE(r.Examples[1].startsWith(QStringLiteral("línea 4: bbb")));
}

// A list exported "De la lista de palabras" in its code page has no mark:
// the drop shows it in the code page its letters read best in, to be
// confirmed before anything is written.
TEST(ListTextRoundTrip, EightBitTextIsGuessedInTheCodePageOfItsLetters)
{
    SetSystemAnsiCodePage(1252);
    struct Case {
        uint32_t page;
        QString text;
    } cases[] = {
        {1254, "şehir;10\r\nçiçek;20\r\ngüzel;30\r\nığdır;40\r\n"},
        {1253, "ωμέγα;10\r\nάλφα;20\r\nβήτα;30\r\n"},
        {1251, "дом;10\r\nкот;20\r\nмышь;30\r\n"},
        {1257, "ąžuolas;10\r\nšuo;20\r\nžėlė;30\r\n"},
        {1250, "łódź;10\r\nžluťoučký;20\r\nkůň;30\r\n"},
        {1252, "Ñandú;10\r\nárbol;20\r\ncanción;30\r\n"},
        {1255, "שלום;10\r\nבית;20\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const QByteArray bytes = TEncoding::FromCodePage(c.page).Encode(c.text);
        ASSERT_EQ(TEncoding::FromCodePage(c.page).Decode(bytes), c.text);
        EXPECT_EQ(GuessCodePage(bytes), c.page);
        const QString txt = TempFile(QStringLiteral("page%1.txt").arg(n++));
        WriteBytes(txt, bytes);
        EXPECT_TRUE(NeedsCodePage(txt));
    }
    // UTF-8, marked text and plain ASCII need no choice.
    const QString utf8 = TempFile("utf8.txt");
    WriteBytes(utf8, QStringLiteral("şehir;10\r\n").toUtf8());
    EXPECT_FALSE(NeedsCodePage(utf8));
    const QString ascii = TempFile("ascii.txt");
    WriteBytes(ascii, "casa;10\r\n");
    EXPECT_FALSE(NeedsCodePage(ascii));
    const QString utf16 = TempFile("utf16.txt");
    WriteBytes(utf16, Utf16(QStringLiteral("şehir;10\r\n"), false));
    EXPECT_FALSE(NeedsCodePage(utf16));
}

TEST(ListTextRoundTrip, Utf16WithoutAMarkKeepsWholeScores)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        QByteArray bytes = Utf16(QStringLiteral("casa;70\r\nÑandú;100\r\nperro;15\r\n"), bigEndian).mid(2);
        const QString txt = TempFile(bigEndian ? "be.txt" : "le.txt");
        WriteBytes(txt, bytes);
        const QString target = TempFile(bigEndian ? "be.lst" : "le.lst");
        PlaceDroppedList(txt, target, nullptr);
        TWordList l(target);
        EXPECT_EQ(AllWords(l), (QStringList{"casa\t70", "perro\t15", "Ñandú\t100"}));
    }
    EXPECT_FALSE(Utf16WithoutMark("casa;70\r\n").has_value());
    EXPECT_FALSE(Utf16WithoutMark(QByteArray("c\0", 2)).has_value());
}

// The batch conversion cannot show eight-bit text in a code page the user
// picks, as the drop does: where the code pages the drop offers read the
// file's words differently, it fails naming each reading of the first lines
// where they part, and writes nothing; where they all read alike it takes
// the file.
TEST(ListTextRoundTrip, BatchConversionFailsWhereCodePagesReadEightBitTextDifferently)
{
    SetSystemAnsiCodePage(1252);
    const struct {
        const char* name;
        QByteArray bytes;
        // Each a reading the message names; none when the file is taken.
        std::vector<QString> named;
        QStringList words;
    } rows[] = {
        {"accents of code page 1252",
         "perro;10\r\ncaf\xE9;80\r\n\xD1"
         "and\xFA;90\r\n",
         {QStringLiteral("línea 2:\n    Europa central (1250): «café;80»"),
          QStringLiteral("Cirílico (1251): «cafй;80»"), QStringLiteral("Europa occidental (1252): «café;80»"),
          QStringLiteral("línea 3:")},
         {}},
        {"Greek of code page 1253", "\xE1\xE2\xE3;5\r\n", {QStringLiteral("Griego (1253): «αβγ;5»")}, {}},
        // The generated case that found it first.
        {"a\xC3\xB1. and a tab",
         "a\xF1.\t0\r\n",
         {QStringLiteral("línea 1:"), QStringLiteral("Europa occidental (1252): «añ.\t0»")},
         {}},
        {"pure ASCII", "casa;70\r\nperro;10\r\n", {}, {"casa\t70", "perro\t10"}},
    };
    for (const auto& row : rows) {
        const QString in = TempFile("eight.txt");
        WriteBytes(in, row.bytes);
        const QString out = TempFile("eight.lst");
        QFile::remove(out);
        if (row.named.empty()) {
            ConvertList(QJsonObject{{"infile", in}, {"outfile", out}});
            EXPECT_EQ(AllWords(*std::make_unique<TWordList>(out)), row.words) << row.name;
            continue;
        }
        try {
            ConvertList(QJsonObject{{"infile", in}, {"outfile", out}});
            ADD_FAILURE() << row.name << ": read in the system's code page";
        } catch (const SimpleMessageException& e) {
            for (const QString& named : row.named)
                EXPECT_TRUE(e.Message().contains(named)) << row.name << ": " << e.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(out)) << row.name;
    }
    // Bytes that every code page reads alike: the no-break space and the
    // copyright sign.
    EXPECT_TRUE(CodePageDifferences("casa\xA0\xA9;70\r\n").isEmpty());
    EXPECT_FALSE(CodePageDifferences("caf\xE9;70\r\n").isEmpty());
}

TEST(ListTextRoundTrip, AnAnsiExportCountsWhatItCannotWrite)
{
    SpanishLocale es;
    SetSystemAnsiCodePage(1252);
    auto l = qlx::test::MakeList(TempFile("greek.lst"), kCharsetUTF8, {{"ωμέγα", 10}, {"casa", 20}, {"Ñandú", 30}});
    EXPECT_EQ(l->SaveToText(TempFile("greek.txt"), QStringLiteral(";"), TEncoding::AnsiEnc()), 5);
    EXPECT_EQ(l->SaveToText(TempFile("greek8.txt"), QStringLiteral(";"), TEncoding::Utf8()), 0);
    EXPECT_FALSE(UnencodableWarning(5).isEmpty());
    EXPECT_TRUE(UnencodableWarning(0).isEmpty());
}
