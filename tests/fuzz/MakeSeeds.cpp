// Writes the seed corpus of the fuzz targets that the program's own writers
// can make: a 5 x 5 and a 15 x 15 puzzle in each puzzle format, a small word
// list, a clue database and web-template settings. scripts/fuzz --seeds runs
// it and copies the test fixtures and shipped templates beside them.
// Usage: fuzz_make_seeds <corpus folder>

#include "FuzzSupport.h"

#include "clues/ClueDatabase.h"
#include "export/JavaAppProps.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/MaestroFile.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "tests/grid/GridFakes.h"
#include "wordlists/WordList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

using namespace qlx;

namespace {

QString g_root;

void Put(const QString& reader, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_root + u'/' + reader);
    QFile f(g_root + u'/' + reader + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

std::unique_ptr<TGrid> Puzzle(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows[0].size()), int(rows.size()));
    test::Paint(*g, rows);
    g->GetNewNumbers();
    g->Texts().TitleText = QStringLiteral("Semilla");
    g->Texts().AuthorText = QStringLiteral("Quorlex");
    int n = 0;
    for (int y = 1; y <= g->ymax(); ++y)
        for (int x = 1; x <= g->xmax(); ++x)
            for (bool across : {true, false})
                if (g->GetSq(x, y)->HasStart(across))
                    g->GetSq(x, y)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
    return g;
}

void WritePuzzle(TGrid& g, const QString& stem)
{
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        g.SaveToStream(b, false);
        Put(QStringLiteral("NativeFile"), stem + QStringLiteral(".qlx"), bytes);
    }
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("quorlex");
        TGridXMLOptions o;
        QString err;
        g.GetXML(top, o, err);
        std::ostringstream s;
        doc.save(s);
        Put(QStringLiteral("XmlPuzzle"), stem + QStringLiteral(".xml"), QByteArray::fromStdString(s.str()));
    }
    Put(QStringLiteral("Puz"), stem + QStringLiteral(".puz"), AcrossFileBytes(g, {}));
    Put(QStringLiteral("IPuz"), stem + QStringLiteral(".ipuz"), IPuzFileBytes(g, {}));
    Put(QStringLiteral("Maestro"), stem + QStringLiteral(".cmo"), MaestroFileBytes(g, {}));
    bool lost = false;
    Put(QStringLiteral("Crossdown"), stem + QStringLiteral(".xwd"), CrossdownFileBytes(g, lost));
    QByteArray text = "<TITLE>\n" + g.Texts().TitleText.toUtf8() + "\n<GRID>\n";
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            text += sq->IsLet() ? sq->LetterText().toUtf8() : QByteArray("#");
        }
        text += '\n';
    }
    text += "\nACROSS\n1. Pista uno\nDOWN\n1. Pista dos\n";
    Put(QStringLiteral("TextPuzzle"), stem + QStringLiteral(".txt"), text);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    fuzz::Init(&argc, &argv);
    g_root = QString::fromLocal8Bit(argv[1]);

    WritePuzzle(*Puzzle({"CASAS", "A#R#O", "SALTO", "O#O#L", "SOPAS"}), QStringLiteral("5x5"));
    std::vector<QString> rows;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int y = 0; y < 15; ++y) {
        QString row;
        for (int x = 0; x < 15; ++x)
            row += (x % 5 == 4 && y % 4 == 3) || (y % 5 == 4 && x % 4 == 3) ? QChar(u'#')
                                                                            : letters[(x * 7 + y * 3) % 26];
        rows.push_back(row);
    }
    WritePuzzle(*Puzzle(rows), QStringLiteral("15x15"));

    const QString scratch = fuzz::ScratchFile({}, QStringLiteral(".lst"));
    for (int charset : {-2, 0}) {
        QFile::remove(scratch);
        TWordList::MakeNew(scratch, QStringLiteral("Semilla"), charset);
        {
            TWordList list(scratch);
            list.WriteWords({{QStringLiteral("casa"), 50},
                             {QStringLiteral("árbol"), 60},
                             {QStringLiteral("ice-cream"), 20},
                             {QStringLiteral("OSO"), 90}});
        }
        QFile f(scratch);
        f.open(QIODevice::ReadOnly);
        Put(QStringLiteral("WordList"), charset == -2 ? QStringLiteral("utf8.lst") : QStringLiteral("ansi.lst"),
            f.readAll());
    }

    const QString dbFile = fuzz::ScratchFile({}, QStringLiteral(".cdb"));
    QFile::remove(dbFile);
    {
        TClueDatabase db(dbFile, true);
        TClueDataList clues;
        for (const auto& [word, clue] : {std::pair{"CASA", "Hogar"}, std::pair{"ÁRBOL", "Tiene hojas"}}) {
            auto d = std::make_unique<TClueData>();
            d->Word = QString::fromUtf8(word);
            d->Clue = QString::fromUtf8(clue);
            d->Date = QDate(2026, 12, 15);
            clues.push_back(std::move(d));
        }
        db.MergeClues(clues, cmaNewCopy, false);
        db.Disconnect();
    }
    QFile db(dbFile);
    db.open(QIODevice::ReadOnly);
    Put(QStringLiteral("ClueDatabase"), QStringLiteral("clues.cdb"), db.readAll());

    TJavaAppProps props;
    Put(QStringLiteral("JavaSet"), QStringLiteral("default.set"), JavaSetFileBytes(props));
    return 0;
}
