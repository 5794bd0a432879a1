// The puzzle as one RTF document for word processors: grid pictures (an
// enhanced metafile beside an old-style one for readers that take only
// that), the clue lists, then the answers, citations, fill-in and search
// words, in text columns when asked for, the solutions after them.

#include "gridio/ClueLists.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "grid/Grid.h"

namespace qlx {

namespace {

// Converts hundredths of a millimetre to twips: 1440 twips per 2540 units reduces to 72/127. The
// product is taken in 64 bits so that a large size can't overflow, and the division drops the
// fraction: 2540 gives 1440, 1000 gives 566.
int HmmToTwips(int hmm)
{
    return int(int64_t(hmm) * 72 / 127);
}

QString RTFEmfPicture(TGrid& g, TExportWhat what)
{
    const TEmfPicture pic = g.GetMetaFile(what);
    // The picw and pich values stay in hundredths of a millimetre, while the goal sizes are in
    // twips.
    return QStringLiteral("{\\pict\\emfblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
               .arg(pic.SizeHmm.cx)
               .arg(pic.SizeHmm.cy)
               .arg(HmmToTwips(pic.SizeHmm.cx))
               .arg(HmmToTwips(pic.SizeHmm.cy))
        + BytesToHex(pic.Bytes) + u'}';
}

// One picture kind: in a shape, or in a frame beside the columns.
QString RTFPicturePart(TGrid& g, TExportWhat what, const TRTFOpts& opts, bool shapeMode, bool columns)
{
    QString t;
    // Shape mode returns early with the enhanced metafile only; the old-style picture and the
    // paragraphs after it belong to the other path.
    if (shapeMode) {
        const TEmfPicture size = g.GetMetaFile(what);
        t += QStringLiteral("{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright%1\\shpbottom%2")
                 .arg(HmmToTwips(size.SizeHmm.cx))
                 .arg(HmmToTwips(size.SizeHmm.cy));
        t += QStringLiteral("\\shpfhdr0\\shpbxmargin\\shpbxignore\\shpbymargin\\shpbyignore");
        // Wrap 2 lets text run beside the shape, wrap 1 keeps it above and below. The posh value
        // further down goes with it: 3 places the shape at the right, 1 at the left.
        t += opts.ColsRight ? QStringLiteral("\\shpwr2") : QStringLiteral("\\shpwr1");
        t += QStringLiteral("\\shpfblwtxt0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLockAspectRatio}{\\sv 1}}"
                            "{\\sp{\\sn dyWrapDistBottom}{\\sv 114305}}{\\sp{\\sn dxWrapDistLeft}{\\sv 114305}}"
                            "{\\sp{\\sn dxWrapDistRight}{\\sv 114305}}");
        t += opts.ColsRight ? QStringLiteral("{\\sp{\\sn posh}{\\sv 3}}") : QStringLiteral("{\\sp{\\sn posh}{\\sv 1}}");
        // The four closing braces end the pib value, its property, shpinst and shp.
        t += QStringLiteral("{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}{\\sp{\\sn pib}{\\sv ")
            + RTFEmfPicture(g, what) + QStringLiteral("}}}}");
        return t;
    }
    const bool frame = columns && !opts.BelowOnly;
    const TOldMetaFile old = g.GetOldMetaFile(what);
    if (frame) {
        // The frame as wide as the grid: without a width a reader may make
        // it as wide as one text column and cut the grid off.
        t += QStringLiteral("{\\phmrg\\absw%1").arg(HmmToTwips(std::max(old.XExt, opts.GridFrameWidth)));
        if (opts.ColsRight)
            t += QStringLiteral("\\posxr");
        // Only a frame wider than the grid leaves room to align within it.
        if (opts.GridFrameWidth > old.XExt)
            t += opts.ColsRight ? QStringLiteral("\\qr") : QStringLiteral("\\ql");
        t += QStringLiteral("\\dfrmtxtx250\\pvpara");
        t += opts.WrapText ? QStringLiteral("\\dfrmtxtx250") : QStringLiteral("\\nowrap");
    }
    // Readers that know shppict take the enhanced picture and skip the nonshppict group. The plain
    // brace in the other branch keeps the nesting equal, so the brace after the old-style picture
    // closes either one.
    if (g.HasEmf() || opts.LatestFormat)
        t += QStringLiteral("{\\*\\shppict") + RTFEmfPicture(g, what) + QStringLiteral("}{\\nonshppict");
    else
        t += u'{';
    t += QStringLiteral("{\\pict\\wmetafile8\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
             .arg(old.XExt)
             .arg(old.YExt)
             .arg(HmmToTwips(old.XExt))
             .arg(HmmToTwips(old.YExt))
        + BytesToHex(old.Bits) + u'}';
    t += QStringLiteral("}{\\par\\par}\r");
    if (frame)
        t += u'}';
    return t;
}

} // namespace

QByteArray TGrid::GetRTFText(TExportWhats whatToDo, const TRTFOpts& opts)
{
    int fonIndex = 0;
    QString text = GetRTFClueStart(fonIndex);
    TRTFOpts o = opts;
    o.FonIndex = fonIndex;
    o.AFormat = TRichFormat::RTF;
    // A numbered list counts as wanted only when the grid has clue lists.
    auto wants = [&](TExportWhat w) {
        return whatToDo.Has(w) && !(IsNumberedList(w) && !HasClueLists());
    };

    bool shapeMode = o.LatestFormat && o.NumColumns >= 2 && !wants(ExpKeyWordGrid) && !wants(ExpLetterGrid)
        && !wants(ExpKeyWordgridSol);
    // Every shape is written at the same zero offset, so at most one of these three pictures may
    // use shape mode.
    if (int(wants(ExpSolution)) + int(wants(ExpNumSolution)) + int(wants(ExpPuzzle)) > 1)
        shapeMode = false;
    const bool columns = o.NumColumns > 1;
    const bool anyList
        = wants(ExpClues) || wants(ExpFillIn) || wants(ExpAnswers) || wants(ExpCitations) || wants(ExpSearchWords);
    // A section without a page break, so the columns can start on the current page, 200 twips
    // apart.
    const QString columnSection = columns && anyList
        ? QStringLiteral("\\sect\\sectd\\sbknone\\cols") + QString::number(o.NumColumns) + QStringLiteral("\\colsx200")
        : QString();
    auto listPart = [&](TExportWhat what) {
        text += GetFormattedClues(what, o) + QStringLiteral("\\pard{\\par\\par}\r");
    };
    auto solutions = [&] {
        for (TExportWhat what : {ExpSolution, ExpLetterGridSol, ExpKeyWordgridSol, ExpNumSolution})
            if (wants(what))
                text += RTFPicturePart(*this, what, o, shapeMode, columns);
    };
    const bool centred
        = o.BelowOnly && o.CentredGrid && (wants(ExpPuzzle) || wants(ExpLetterGrid) || wants(ExpKeyWordGrid));

    // This condition and the one after the pictures are exact opposites, so the column section is
    // written once, either before or after the grids.
    if (!o.BelowOnly && !(shapeMode && o.ColsRight))
        text += columnSection;
    if (centred)
        text += QStringLiteral("\\qc ");
    for (TExportWhat what : {ExpPuzzle, ExpKeyWordGrid, ExpLetterGrid})
        if (wants(what))
            text += RTFPicturePart(*this, what, o, shapeMode, columns);
    if (centred)
        text += QStringLiteral("\\ql ");
    // In one column the solutions come before the clues; with several columns they follow the
    // clues but still precede the answers and other lists.
    if (!columns)
        solutions();
    if (o.BelowOnly || (shapeMode && o.ColsRight))
        text += columnSection;
    if (wants(ExpClues))
        listPart(ExpClues);
    if (columns) {
        // Solutions exported with the puzzle start on a new page in one column, and the lists
        // after them stay in that section.
        if (wants(ExpPuzzle)
            && (wants(ExpSolution) || wants(ExpNumSolution) || wants(ExpLetterGridSol) || wants(ExpKeyWordgridSol)))
            text += QStringLiteral("\\pard\\sect\\sbkpage\\cols1\\pard ");
        solutions();
    }
    for (TExportWhat what : {ExpAnswers, ExpCitations, ExpFillIn, ExpSearchWords})
        if (wants(what))
            listPart(what);
    // Drops the last blank paragraphs so the document doesn't end in empty lines. The marker has
    // 10 characters; a carriage return puts it 11 from the end, and a frame's closing brace 12.
    // This must run before the final brace is added, which would shift those distances.
    const qsizetype tail = text.lastIndexOf(QStringLiteral("{\\par\\par}"));
    if (tail >= 0 && tail >= text.size() - 12)
        text.remove(tail, 10);
    text += u'}';
    return StringToCharset(text, ClueSettings().ClueFont.Charset());
}

} // namespace qlx
