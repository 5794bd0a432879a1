// What a reader cannot see never enters a puzzle from a file: a table of
// format characters and noncharacters, each put into the texts, clues and
// answers of a file of every foreign format, none of them in the grid the
// reader fills, while the visible text around them arrives whole.

#include "TestSupport.h"
#include "base/GeneralProcs.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/MaestroFile.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "formats/TextPuzzleFile.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

struct TMark {
    const char* name;
    char32_t code;
};

const TMark kMarks[] = {
    {"zero-width space", 0x200B},    {"byte-order mark", 0xFEFF}, {"soft hyphen", 0x00AD},
    {"word joiner", 0x2060},         {"tag letter A", 0xE0041},   {"right-to-left override", 0x202E},
    {"noncharacter U+FFFF", 0xFFFF},
};

QString Text(char32_t code)
{
    // Built by hand: a decoder would take U+FEFF for the byte order.
    if (code < 0x10000)
        return QString(QChar(char16_t(code)));
    const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
    return QString(pair, 2);
}

// 3 × 3, CAT / A#E / BED, the mark inside every text, every clue, the
// multi-letter square (1,1) and, where the format has single letters only,
// as the letter of (3,3).
std::unique_ptr<TGrid> Marked(const QString& m, bool singleLetters)
{
    const char* rows[3] = {"CAT", "A#E", "BED"};
    auto g = std::make_unique<TGrid>(3, 3);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) {
            const char c = rows[y - 1][x - 1];
            g->PutChar(c == '#' ? QStringLiteral(" ") : QString(QLatin1Char(c)), g->GetSq(x, y));
        }
    if (singleLetters)
        g->GetSq(3, 3)->SetLetterText(m);
    else
        g->GetSq(1, 1)->SetLetterText(QStringLiteral("C") + m + QStringLiteral("H"));
    g->GetNewNumbers();
    g->Texts().TitleText = QStringLiteral("Mues") + m + QStringLiteral("tra");
    g->Texts().AuthorText = QStringLiteral("Nú") + m + QStringLiteral("ria");
    g->Texts().CopyText = QStringLiteral("© 20") + m + QStringLiteral("26");
    g->Texts().DescriptText = QStringLiteral("No") + m + QStringLiteral("tas");
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasStart(across))
                g->Square(i)->GetMakeClue(across)->TextClue
                    = QStringLiteral("Pis") + m + QStringLiteral("ta %1").arg(++n);
    return g;
}

struct TReader {
    const char* name;
    // Only the soft hyphen has a byte in the code page of a single-byte
    // format; the others cannot be written into such a file.
    bool singleByte;
    // The file's bytes, and the grid its reader fills from them.
    std::function<QByteArray(TGrid&)> write;
    std::function<std::unique_ptr<TGrid>(const QByteArray&)> read;
};

std::unique_ptr<TGrid> ReadPuz(const QByteArray& bytes)
{
    TPuzzle p;
    p.Load(bytes);
    auto g = std::make_unique<TGrid>(p.height, p.width);
    PuzzleToGrid(p, *g, false, false);
    return g;
}

std::unique_ptr<TGrid> ReadIPuzBytes(const QByteArray& bytes)
{
    auto g = std::make_unique<TGrid>(3, 3);
    ReadIPuz(*g, QJsonDocument::fromJson(bytes).object());
    return g;
}

QByteArray XmlBytes(TGrid& g)
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("quorlex");
    TGridXMLOptions o;
    QString err;
    g.GetXML(top, o, err);
    return XMLNodeBytes(top);
}

std::unique_ptr<TGrid> ReadXml(const QByteArray& bytes)
{
    auto g = std::make_unique<TGrid>(3, 3);
    g->LoadFromXML(QString::fromUtf8(bytes));
    return g;
}

// The text puzzle file has no writer: its lines are made here.
QByteArray TextPuzzleBytes(TGrid& g)
{
    QString m = g.Texts().TitleText;
    m.remove(QStringLiteral("Mues")).remove(QStringLiteral("tra"));
    const QString clue = QStringLiteral("Pis") + m + QStringLiteral("ta");
    return (QStringLiteral("<TITLE>\n") + g.Texts().TitleText + QStringLiteral("\n<AUTHOR>\n") + g.Texts().AuthorText
            + QStringLiteral("\n<COPYRIGHT>\n") + g.Texts().CopyText + QStringLiteral("\n\n|C") + m
            + QStringLiteral("H|AT\nA#E\nBED\n\nACROSS\n1 ") + clue + QStringLiteral(" 1\n4 ") + clue
            + QStringLiteral(" 4\nDOWN\n1 ") + clue + QStringLiteral(" 2\n2 ") + clue + QStringLiteral(" 3\n"))
        .toUtf8();
}

std::unique_ptr<TGrid> ReadTextPuzzle(const QByteArray& bytes)
{
    const TTextPuzzle p = ParseTextPuzzle(QString::fromUtf8(bytes).split(QLatin1Char('\n')));
    auto g = std::make_unique<TGrid>(p.height, p.width);
    TextPuzzleToGrid(p, *g);
    return g;
}

const TReader kReaders[] = {
    {".puz", false, [](TGrid& g) { return AcrossFileBytes(g, {}); }, ReadPuz},
    {".puz 1.3", true, [](TGrid& g) { return AcrossFileBytes(g, {}); }, ReadPuz},
    {"iPuz", false, [](TGrid& g) { return IPuzFileBytes(g, {}); }, ReadIPuzBytes},
    {"XML", false, XmlBytes, ReadXml},
    {"text puzzle", false, TextPuzzleBytes, ReadTextPuzzle},
    {".xwd", true,
     [](TGrid& g) {
         bool lost = false;
         return CrossdownFileBytes(g, lost);
     },
     [](const QByteArray& bytes) {
         const TCrossdownFile f = ReadCrossdown(bytes);
         auto g = std::make_unique<TGrid>(f.size, f.size);
         CrossdownToGrid(f, *g, false);
         return g;
     }},
    {".cmo", true, [](TGrid& g) { return MaestroFileBytes(g, {}); },
     [](const QByteArray& bytes) {
         const TMaestroFile f = ReadMaestro(bytes);
         auto g = std::make_unique<TGrid>(f.height, f.width);
         MaestroToGrid(f, *g, false);
         return g;
     }},
};

// Every text of the grid a reader filled, named for the failure message.
std::vector<std::pair<QString, QString>> StoredTexts(const TGrid& g)
{
    std::vector<std::pair<QString, QString>> r = {{"title", g.Texts().TitleText},
                                                  {"author", g.Texts().AuthorText},
                                                  {"copyright", g.Texts().CopyText},
                                                  {"notes", g.Texts().DescriptText},
                                                  {"instructions", g.Texts().Instructions}};
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        r.push_back({QStringLiteral("letter %1").arg(i), sq->LetterText()});
        for (const bool across : {true, false})
            if (const TClue* c = sq->Clue(across)) {
                const QString where = QStringLiteral("clue %1 %2 ").arg(i).arg(across ? "across" : "down");
                r.push_back({where + "text", c->TextClue});
                r.push_back({where + "answer", c->Solution});
                r.push_back({where + "format", c->Format});
            }
    }
    return r;
}

} // namespace

TEST(ImportedInvisibleMarks, NoReaderStoresThem)
{
    int checked = 0;
    for (const TReader& reader : kReaders)
        for (const TMark& mark : kMarks) {
            if (reader.singleByte && mark.code != 0xAD)
                continue;
            if (std::string(reader.name) == "XML" && !IsXmlChar(char16_t(mark.code)))
                continue; // an XML document cannot hold it at all
            SCOPED_TRACE(std::string(reader.name) + ", " + mark.name);
            const QString m = Text(mark.code);
            auto source = Marked(m, reader.singleByte);
            const QByteArray bytes = reader.write(*source);
            // The file holds the mark: the reader meets it.
            // The file holds the mark (in UTF-8, or as its byte of code page
            // 1252): the reader meets it.
            ASSERT_TRUE(bytes.contains(m.toUtf8()) || (mark.code < 0x100 && bytes.contains(char(mark.code))))
                << bytes.toHex().toStdString();
            auto g = reader.read(bytes);
            ++checked;
            bool anyClue = false;
            for (const auto& [where, text] : StoredTexts(*g)) {
                // The soft hyphen belongs to the words it stands in and stays
                // in them; a square's letters never hold it.
                if (mark.code == 0xAD && !where.startsWith(QStringLiteral("letter"))) {
                    anyClue |= text.startsWith(QStringLiteral("Pis\u00ADta "));
                    continue;
                }
                EXPECT_FALSE(text.contains(m)) << where.toStdString() << ": " << text.toStdString();
                anyClue |= text.startsWith(QStringLiteral("Pista "));
            }
            EXPECT_TRUE(anyClue) << "the clues arrive without the mark, or with the soft hyphen where it stood";
        }
    EXPECT_EQ(checked, 4 * 7 - 1 + 3) << "every format with every mark it can hold";
}
