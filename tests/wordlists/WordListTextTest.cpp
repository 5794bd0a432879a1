// Lists made from text files and written out as text: encodings, chunk
// edges, over-long lines, the line rules, and the list conversion command.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "platform/Locale.h"
#include "wordlists/WordListChange.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

using namespace qlx;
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
