// The puzzle's lists as one RTF document for word processors: the clue
// lists, then the answers, citations, fill-in and search words, in text
// columns when asked for.

#include "gridio/ClueLists.h"

#include "base/CodePages.h"
#include "grid/Grid.h"

namespace qlx {

QByteArray TGrid::GetRTFText(TExportWhats whatToDo, const TRTFOpts& opts)
{
    int fonIndex = 0;
    QString text = GetRTFClueStart(fonIndex);
    TRTFOpts o = opts;
    o.FonIndex = fonIndex;
    o.AFormat = TRichFormat::RTF;
    const bool anyList = whatToDo.Has(ExpClues) || whatToDo.Has(ExpFillIn) || whatToDo.Has(ExpAnswers)
        || whatToDo.Has(ExpCitations) || whatToDo.Has(ExpSearchWords);
    if (o.NumColumns > 1 && anyList)
        text += QStringLiteral("\\sect\\sectd\\sbknone\\cols") + QString::number(o.NumColumns) + QStringLiteral("\\colsx200");
    auto listPart = [&](TExportWhat what) {
        text += GetFormattedClues(what, o) + QStringLiteral("\\pard{\\par\\par}\r");
    };
    if (whatToDo.Has(ExpClues))
        listPart(ExpClues);
    for (TExportWhat what : {ExpAnswers, ExpCitations, ExpFillIn, ExpSearchWords})
        if (whatToDo.Has(what))
            listPart(what);
    const qsizetype tail = text.lastIndexOf(QStringLiteral("{\\par\\par}"));
    if (tail >= 0 && tail >= text.size() - 12)
        text.remove(tail, 10);
    text += u'}';
    return StringToCharset(text, ClueFont.Charset());
}

} // namespace qlx
