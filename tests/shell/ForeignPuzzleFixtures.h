#pragma once
// A small crossword for the foreign-format writers, and a web export port
// that asks nothing, for the tests that open files of other programs.

#include "export/WebExporter.h"
#include "grid/Grid.h"

#include <QString>

#include <memory>
#include <optional>

namespace qlx::test {

// CAT / A#O / BOW with a clue on every slot, as both writers write it.
inline std::unique_ptr<TGrid> SmallCrossword()
{
    auto g = std::make_unique<TGrid>(3, 3);
    const char* rows[3] = {"CAT", "A#O", "BOW"};
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            g->PutChar(rows[y - 1][x - 1] == '#' ? QStringLiteral(" ") : QString(QLatin1Char(rows[y - 1][x - 1])),
                       g->GetSq(x, y));
    g->GetNewNumbers();
    g->Texts().TitleText = QStringLiteral("Tres");
    g->Texts().AuthorText = QStringLiteral("Autora");
    int n = 0;
    for (int i = 0; i < 9; ++i)
        for (const bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasStart(across))
                g->Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
    return g;
}

class SilentWebPort : public IWebExportPort {
public:
    void OpenProgress(const QString&, const QString&) override { }
    void SetProgressLine(const QString&) override { }
    void CloseProgress() override { }
    std::optional<QString> Prompt(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> AskSaveName(const QString&, const QString&, const QString&, const QString&,
                                       const QString&) override
    {
        return std::nullopt;
    }
    void ShowExportedFiles(const QString&, const QString&, const QStringList&, int) override { }
    void WritePDF(TGrid&, const QString&) override { }
};

} // namespace qlx::test
