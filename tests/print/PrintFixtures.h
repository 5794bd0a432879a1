#pragma once
// Small puzzles, a headless print host and a printout with a header band of
// fixed height for the printout tests.

#include "print/Printout.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "tests/grid/GridFakes.h"

#include <functional>
#include <vector>

namespace qlx::test {

// Every square a letter A, B, C... with normal numbers.
inline void MakeLetters(TGrid& g)
{
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    for (int i = 0; i < g.xmaxymax(); ++i)
        g.Square(i)->SetLetterText(QString(QChar(u'A' + i % 26)));
    g.GetNewNumbers();
}

// Clues in DejaVu Sans under "Horizontales" and "Verticales": each clue
// "Horizontal pista N" or "Vertical pista N" (N its square, from 1),
// followed by `words` words "palabra".
inline void WriteClues(TGrid& g, int words = 0, int fontSize = 10)
{
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), fontSize);
    g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
    g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->HasClueStartDirec(across)) {
                QString text = QStringLiteral("%1 pista %2").arg(across ? "Horizontal" : "Vertical").arg(i + 1);
                for (int w = 0; w < words; ++w)
                    text += QStringLiteral(" palabra");
                g.Square(i)->GetMakeClue(across)->TextClue = text;
            }
}

// A code of n entries "1=A", "2=B"...
inline QStringList Code(int n)
{
    QStringList code;
    for (int i = 0; i < n; ++i)
        code << QStringLiteral("%1=%2").arg(i + 1).arg(QChar(u'A' + i));
    return code;
}

class PrintHost : public IPrintHost {
public:
    void StatusMsg(const QString& text) override { status = text; }
    void ProcessMessages() override
    {
        ++pumps;
        if (onProcess)
            onProcess();
    }
    void EnableMainWindow(bool enable) override { enabled = enable; }
    TPageSetup PageSetup() const override { return margins; }
    TCluePrintoutRec CluePrintout() const override { return ratios; }
    QString NoClueTxt() const override { return noClue; }
    TUpperCaseAnswers UppercaseAnswers() const override { return upper; }

    TPageSetup margins{2500, 2300, 2400, 2300};
    TCluePrintoutRec ratios;
    QString noClue;
    TUpperCaseAnswers upper;
    QString status = QStringLiteral("unset");
    bool enabled = true;
    int pumps = 0;
    std::function<void()> onProcess;
};

// A header band of a fixed height on the pages that get one.
class HeaderPrintout : public TPrintout {
public:
    HeaderPrintout(IPrintHost* host, int height)
        : TPrintout(host)
        , m_height(height)
    {
    }
    std::vector<int> headerPages;

protected:
    void PrintHeaders(int pageNumber) override
    {
        headerPages.push_back(pageNumber);
        LengthPrinted += m_height;
        HeaderPrinted = uint32_t(LengthPrinted);
    }

private:
    int m_height;
};

} // namespace qlx::test
