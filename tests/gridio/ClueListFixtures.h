#pragma once
// Small puzzles with clues for the clue-list and plain-text tests, a host
// with the main window's clue settings, and golden files under
// tests/data/cluelists (QLX_UPDATE_GOLDEN=1 writes them anew).

#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qlx::test {

// A host with the main window's text for a missing clue.
inline FakeGridHost ClueHost()
{
    FakeGridHost host;
    host.noClueTxt = QStringLiteral("Ninguna pista");
    return host;
}

inline void SetClue(TGrid& g, int x, int y, bool across, const QString& text, const QString& format = QString())
{
    TClue* c = g.GetSq(x, y)->GetMakeClue(across);
    c->TextClue = text;
    c->PlainText = true;
    if (!format.isEmpty())
        c->Format = format;
}

inline void SetRichClue(TGrid& g, int x, int y, bool across, const QByteArray& rtf)
{
    TClue* c = g.GetSq(x, y)->GetMakeClue(across);
    c->RTFClue = rtf;
    c->TextClue.clear();
    c->PlainText = false;
}

// A grid from rows (see Paint) with a clue font and the given numbering.
inline std::unique_ptr<TGrid> MakeClueGrid(const std::vector<QString>& rows, IGridHost* host)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()), host);
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
    g->ClueSettings().ClueFont.SetCharset(0);
    g->ClueSettings().ClueFontList = {QStringLiteral("fnil\\fcharset0 Arial;")};
    g->ClueFontListChange();
    g->ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
    g->ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
    g->ClueSettings().ClueProps.SeeText = QStringLiteral("Ver %s");
    Paint(*g, rows);
    g->GetNewNumbers();
    return g;
}

// The crossword templates the program ships, the default first: each gives
// its puzzles their clue settings.
inline QStringList ShippedCrosswordTemplates()
{
    return {QStringLiteral("Default"), QStringLiteral("American"),         QStringLiteral("Standard"),
            QStringLiteral("Barred"),  QStringLiteral("Clues in squares"), QStringLiteral("Coded"),
            QStringLiteral("Shape")};
}

// A grid from rows (see Paint) made as "Archivo > Nuevo..." makes a puzzle
// of another size from a shipped template: its settings, not its squares.
inline std::unique_ptr<TGrid> TemplateClueGrid(const QString& templateName, const std::vector<QString>& rows,
                                               IGridHost* host)
{
    QFile f(DataFile(QStringLiteral("../../data/Templates/%1.ctm").arg(templateName)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << templateName.toStdString();
    const TFileHeader header = ReadFileHeader(f);
    int columns = 0, height = 0;
    ReadGridSize(f, columns, height);
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()), host);
    g->FileState().Fileformat = header.Version;
    g->Read(f, columns == int(rows[0].size()) && height == int(rows.size()), false, false);
    Paint(*g, rows);
    g->GetNewNumbers();
    return g;
}

inline QString GoldenPath(const QString& name)
{
    return qlx::test::DataFile(QStringLiteral("cluelists/") + name);
}

// Compares text with its golden file; QLX_UPDATE_GOLDEN=1 rewrites the file.
inline void ExpectGolden(const QString& name, const QString& text)
{
    QFile f(GoldenPath(name));
    if (qEnvironmentVariableIsSet("QLX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), text.toStdString()) << name.toStdString();
}

} // namespace qlx::test
