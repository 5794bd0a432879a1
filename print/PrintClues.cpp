// The clue lists and fill-in lists printed below the grids: each clue's own
// rich text laid out in a text document at the column width, its number
// label, the headings and the answers drawn on the page canvas. A full
// column continues in the next column or on a new page, at the clue that did
// not fit.

#include "print/Printout.h"
#include "print/PrintText.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "grid/ClueRichEdit.h"
#include "richtext/RichEdit.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/Canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace qlx {

// Text documents are laid out on a device of 1440 dots per inch, so that
// their widths and heights are twips.
QPaintDevice* TwipsDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(56693); // 1440 per inch
        image.setDotsPerMeterY(56693);
        return image;
    }();
    return &device;
}

QFont DocumentFont(const TFont& f)
{
    QFont font = f.Font();
    font.setPointSizeF(std::max(1, f.Size()));
    return font;
}

void LayoutInTwips(QTextDocument& doc, int width)
{
    doc.documentLayout()->setPaintDevice(TwipsDevice());
    doc.setDocumentMargin(0);
    doc.setTextWidth(std::max(1, width));
}

void PrepareDocument(QTextDocument& doc, const TFont& font, int width)
{
    doc.setDefaultFont(DocumentFont(font));
    LayoutInTwips(doc, width);
}

int DocumentHeight(const QTextDocument& doc)
{
    return int(std::ceil(doc.documentLayout()->documentSize().height()));
}

namespace {

bool OnlyDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The lines of a laid-out document from the line holding character from:
// the character after the last whole line that fits in room (at least one
// line, so a clue always moves on) and the height of that band; the
// document's end when the rest fits.
std::pair<int, int> LinesThatFit(const QTextDocument& doc, int from, int room)
{
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    double top = -1;
    int end = from, height = 0;
    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
        const QTextLayout* tl = block.layout();
        if (!tl)
            continue;
        const double blockTop = layout->blockBoundingRect(block).top();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int start = block.position() + line.textStart();
            const int stop = start + line.textLength();
            if (stop <= from && !(start == from && line.textLength() == 0))
                continue;
            if (top < 0)
                top = blockTop + line.y();
            const int bottom = int(std::ceil(blockTop + line.y() + line.height() - top));
            if (bottom > room && end > from)
                return {end, height};
            end = stop;
            height = bottom;
        }
        // The block's separator belongs to its last line.
        end = std::max(end, block.position() + block.length());
    }
    return {std::max(end, from + 1), height};
}

constexpr int Across = 0;
constexpr int Down = 1;
size_t ResumeSlot(bool across)
{
    return across ? Across : Down;
}

} // namespace

// One run of PrintClues: the list's measures and where it has got to.
struct TPrintout::ClueRun {
    TPrintout& P;
    TGrid& G;
    bool answers;
    bool fillIn;
    const TCluePropRec& props;

    TFont clueFont;
    TFont labelFont;
    int lineHeight = 0;
    int between = 0;
    int colWidth = 0;
    int labelWidth = 0;
    int screenLabelWidth = 0;
    int textIndent = 0;
    int labelX = 0;
    QString numSuffix;
    int curY = 0;
    int savedLeftMar = 0;
    std::array<int, 2> resume{0, 0};
    std::array<bool, 2> headed{false, false}; // the direction's heading is out
    // Where a clue taller than a page goes on in the next column or page
    // (a character of its document), per direction; 0 = from its start.
    std::array<int, 2> goesOn{0, 0};
    bool joinRow = false; // by position without answers: a row is one entry

    TRichTextBuffer edit; // the clue being printed
    QTextDocument& doc;
    QTextDocument answer; // its answer

    ClueRun(TPrintout& p, bool withAnswers, bool fill)
        : P(p)
        , G(*p.TheGrid)
        , answers(withAnswers)
        , fillIn(fill)
        , props(p.TheGrid->ClueSettings().ClueProps)
        , doc(*edit.Document())
    {
    }

    TCanvas& C() const { return *P.PrintCanvas; }
    int Twips(int hiMetric) const { return HiMetricToTwips(hiMetric); }
    int Bottom() const { return P.TotH; }
    // Nothing but the header is above current y on this page: a clue that
    // does not fit here fits nowhere.
    bool AtPageTop() const { return curY <= Twips(int(P.HeaderPrinted)); }

    void PrepareClueFont()
    {
        C().SetMapMode(MM_TWIPS);
        C().SetWindowOrg(0, 0);
        C().SetFont(clueFont);
        C().SetFontHeight(-lineHeight);
        C().SetBkMode(TRANSPARENT);
    }

    void NewPage()
    {
        P.LengthPrinted = 1;
        P.LeftMar = savedLeftMar;
        P.NewPage();
        curY = Twips(P.LengthPrinted);
        PrepareClueFont();
    }

    // The right-hand column of a two-column list.
    void RightColumn()
    {
        P.LeftMar = savedLeftMar + P.TotW / 2;
        curY = Twips(P.LengthPrinted);
    }

    // A line of text drawn directly on the page: y is the top of the line.
    void DrawLine(int x, int y, unsigned align, const QString& text)
    {
        C().SetTextAlign(align | TA_TOP);
        C().TextOut(x, -(P.TopMar + y), text);
    }

    void Start()
    {
        const int fontSize = std::max(1, G.ClueSettings().ClueFont.Size());
        if (P.LengthPrinted == 1 // the marker of a finished list: its page is taken
            || P.MaxPrintLen - P.LengthPrinted < fontSize * 10000 / 72
            || (P.Opts->SeparatePages && P.LengthPrinted != int(P.HeaderPrinted)))
            P.NewPage();
        clueFont = G.ClueSettings().ClueFont;
        clueFont.SetSize(fontSize);
        labelFont = clueFont;
        labelFont.SetStyle(props.NumBold ? uint8_t(clueFont.Style() | fsBold) : uint8_t(clueFont.Style() & ~fsBold));
        lineHeight = fontSize * 1440 / 72;
        between = Twips(props.BetweenSpace);
        const TCluePrintoutRec ratios = P.Host().CluePrintout();
        colWidth = answers ? P.TotW * ratios.ClueWidthRatio / 100 : P.TotW * (100 - ratios.ColumnSpace) / 200;
        joinRow = props.ClueNumbering == TClueNumbering::ClByPosition && !answers;
        PrepareClueFont();
        const bool roman = props.ClueNumbering == TClueNumbering::ClByPosition
            && (G.Look().RowNumbering == TSideNumbering::SnRoman
                || G.Look().ColumnNumbering == TSideNumbering::SnRoman);
        const QString sample = roman  ? QStringLiteral("XVII.")
            : G.GetMaxClueNum() < 100 ? QStringLiteral("99.")
                                      : QStringLiteral("199.");
        C().SetFont(labelFont);
        C().SetFontHeight(-lineHeight);
        labelWidth = C().TextWidth(sample);
        screenLabelWidth = ScreenWidth(sample);
        C().SetFont(clueFont);
        C().SetFontHeight(-lineHeight);
        textIndent = fillIn ? 0 : Twips(props.NumSpace) + labelWidth;
        labelX = props.NumAlign == TClueNumAlign::numAlignRight ? labelWidth : 0;
        numSuffix = props.NumPeriod ? QStringLiteral(".") : QString();
        curY = Twips(P.LengthPrinted);
        savedLeftMar = P.LeftMar;
    }

    int ScreenWidth(const QString& label) const
    {
        return P.Host().ScreenTextWidth(label, labelFont.Name(), labelFont.Size(), props.NumBold);
    }

    // ---- one clue

    // The clue's own rich text in the document; " (format)" after it as the
    // print format asks. By position without answers the clues of a row are
    // collected, joined by ". ".
    void LoadClue(TClue& clue)
    {
        QString suffix;
        if (props.PrintFormat == 1 || (props.PrintFormat == 2 && !OnlyDigits(clue.Format)))
            suffix = clue.Format;
        PrepareDocument(doc, clueFont, 1);
        ClueToRichEdit(clue, edit, G, &clueFont, false, suffix);
        LayoutInTwips(doc, 1);
    }

    void AppendClue(TClue* clue, bool first)
    {
        if (first) {
            edit.StreamReplaceSel = false;
            edit.Clear();
        }
        edit.StreamReplaceSel = true;
        edit.SetSelection(edit.TextLength(), edit.TextLength());
        if (!first) {
            QTextCursor c = edit.TextCursor();
            c.insertText(QStringLiteral(". "), FontCharFormat(clueFont));
            edit.SetTextCursor(c);
        }
        TClue missing;
        missing.TextClue = P.Host().NoClueTxt().isEmpty() ? QStringLiteral(" ") : P.Host().NoClueTxt();
        TClue* c = clue && TClue::HasClue(clue) ? clue : &missing;
        LoadClue(*c);
        edit.StreamReplaceSel = false;
        m_rowStarted = true;
    }
    bool m_rowStarted = false;

    // The label: a chain's head shows the chain's number text.
    void DrawLabel(const TClue* c, QString label, bool hanging)
    {
        if (c->Links && c->Links->PreviousPos.x() == 0 && !c->Links->NumberText.isEmpty())
            label = c->Links->NumberText;
        if (label.isEmpty())
            return;
        label += numSuffix;
        C().SetFont(labelFont);
        C().SetFontHeight(-lineHeight);
        if (hanging)
            DrawLine(P.LeftMar, curY - 1, TA_LEFT, label);
        else if (props.NumAlign == TClueNumAlign::numAlignRight)
            DrawLine(P.LeftMar + labelX, curY - 1, TA_RIGHT, label);
        else
            DrawLine(P.LeftMar, curY - 1, TA_LEFT, label);
        C().SetFont(clueFont);
        C().SetFontHeight(-lineHeight);
    }

    // Prints one entry; false when it does not fit (the caller resumes at it).
    bool PrintClue(TClue* clue, const QPoint& pos, bool across, QString label)
    {
        const bool continuation = clue && clue->Links && clue->Links->PreviousPos.x() != 0;
        if (continuation && clue->Links->LinkText.isEmpty())
            return true;
        if (props.NumAlign == TClueNumAlign::numAlignHide)
            label.clear();
        P.Pump();
        if (P.WantCancel())
            throw EPrintAbort();

        // A missing clue prints the missing-clue text, a clue without text a
        // blank with its format; both keep the clue's links.
        TClue placeholder;
        bool isPlaceholder = false;
        TClue* c = clue;
        if (!continuation && !TClue::HasClue(clue)) {
            isPlaceholder = true;
            if (clue) {
                placeholder.Format = clue->Format;
                placeholder.TextClue = QStringLiteral(" ");
                if (clue->Links)
                    placeholder.Links = std::make_unique<TLink>(*clue->Links);
            } else {
                const QString missing = P.Host().NoClueTxt();
                placeholder.TextClue = missing.isEmpty() ? QStringLiteral(" ") : missing;
            }
            c = &placeholder;
        }

        // Labels of four or more characters hang outside the text block.
        const bool hanging = label.size() >= 4;
        const int firstIndent = hanging ? ScreenWidth(label) - screenLabelWidth : 0;

        if (joinRow) {
            m_rowStarted = false; // the row's text is in the document already
        } else if (continuation) {
            TClue link;
            link.TextClue = clue->Links->LinkText;
            LoadClue(link);
        } else {
            LoadClue(*c);
        }
        if (doc.isEmpty()) {
            edit.SetPlainContent(QStringLiteral(" "));
            LayoutInTwips(doc, 1);
        }
        const int left = P.LeftMar + textIndent, right = P.LeftMar + colWidth;
        doc.setTextWidth(std::max(1, right - left));
        if (firstIndent != 0) {
            QTextCursor all(&doc);
            all.select(QTextCursor::Document);
            QTextBlockFormat f;
            f.setTextIndent(firstIndent);
            all.mergeBlockFormat(f);
        }
        const int room = Bottom() - curY;
        const int height = DocumentHeight(doc);
        bool fits = room >= lineHeight && height <= room;
        // A clue taller than a page goes on from the line that did not fit,
        // in the next column or page; its label and answer go with its
        // first part.
        int& from = goesOn[ResumeSlot(across)];
        const bool tall = from > 0 || (height > room && AtPageTop());

        // The answer beside the clue.
        int answerHeight = 0;
        const bool withAnswer = answers && !continuation && from == 0;
        const int aLeft = P.LeftMar + colWidth + P.TotW * P.Host().CluePrintout().GutterRatio / 100;
        if (withAnswer && (fits || tall)) {
            QString word = G.GetSolutionWord(pos, across, false, false);
            if (P.Host().UppercaseAnswers().Has(TUpperCaseAnswer::UpperReview))
                word = QLocale().toUpper(word);
            QStringList extra;
            if (P.Opts->Tags && clue && clue->HasTags())
                extra << clue->Tags.join(QStringLiteral(", "));
            if (P.Opts->Explanations && clue && !clue->Citation.isEmpty() && !IsURLOrRelativePath(clue->Citation))
                extra << clue->Citation;
            if (!extra.isEmpty())
                word += QStringLiteral("   (") + extra.join(QStringLiteral("; ")) + QLatin1Char(')');
            PrepareDocument(answer, clueFont, P.LeftMar + P.TotW - aLeft);
            answer.setPlainText(word);
            answerHeight = DocumentHeight(answer);
            fits = fits && curY + answerHeight <= Bottom();
        }
        auto drawAnswer = [&] {
            if (withAnswer && !answer.isEmpty())
                C().DrawDocument(TRect(aLeft, -(P.TopMar + curY), P.LeftMar + P.TotW,
                                       -(P.TopMar + curY + std::min(answerHeight, room))),
                                 answer, answerHeight > room);
        };
        if (tall) {
            const int end = doc.characterCount() - 1;
            const auto [to, band] = LinesThatFit(doc, from, std::max(room, 1));
            const bool last = to >= end;
            if (!(answers && isPlaceholder))
                C().DrawDocumentLines(TRect(left, -(P.TopMar + curY), right, -(P.TopMar + curY + std::min(band, room))),
                                      doc, from, std::min(to, end));
            if (from == 0) {
                drawAnswer();
                DrawLabel(c, label, hanging);
            }
            curY = last ? curY + std::max(band, withAnswer ? answerHeight : 0) + between : Bottom();
            from = last ? 0 : to;
            return last;
        }
        if (!fits && !AtPageTop())
            return false;
        // A clue whose answer is taller than a page: cut at the bottom margin.
        const bool clipped = !fits;

        if (!(answers && isPlaceholder))
            C().DrawDocument(TRect(left, -(P.TopMar + curY), right, -(P.TopMar + curY + std::min(height, room))), doc,
                             clipped);
        drawAnswer();

        DrawLabel(c, label, hanging);
        curY = std::max(curY + height, curY + answerHeight) + between;
        if (clipped)
            curY = std::max(curY, Bottom());
        return true;
    }

    // ---- headings

    // A heading line; false when the heading moved the list to the right
    // column (fill-in lists only).
    void PrintHeading(const QString& text, bool fillInLeftColumn)
    {
        if (Bottom() - curY < 5 * lineHeight) {
            if (fillInLeftColumn)
                RightColumn();
            else
                NewPage();
        }
        TFont head = clueFont;
        uint8_t style = 0;
        if (props.HeadStyle & HeadBold)
            style |= fsBold;
        if (props.HeadStyle & HeadItalic)
            style |= fsItalic;
        if (props.HeadStyle & HeadUnderline)
            style |= fsUnderline;
        head.SetStyle(style);
        C().SetFont(head);
        C().SetFontHeight(-lineHeight);
        if (props.HeadCentred)
            DrawLine(answers ? P.LeftMar + P.TotW / 2 : P.LeftMar + colWidth / 2, curY, TA_CENTER, text);
        else
            DrawLine(P.LeftMar + textIndent, curY, TA_LEFT, text);
        curY += between * 3 / 2 + lineHeight;
        C().SetFont(clueFont);
        C().SetFontHeight(-lineHeight);
    }

    // ---- the direction loop

    // The clues of one direction from its resume index; false when the
    // column filled up (the resume index then points at the clue to retry).
    bool PrintDirection(bool across)
    {
        int& from = resume[ResumeSlot(across)];
        switch (props.ClueNumbering) {
        case TClueNumbering::ClByPosition: return PrintByPosition(across, from);
        case TClueNumbering::ClRandomByDirec: {
            const std::vector<TGrid::TClueListItem> list = G.GetUnnumberedClues(&across);
            for (int k = from; k < int(list.size()); ++k) {
                const TGrid::TClueListItem& e = list[size_t(k)];
                if (!PrintClue(e.Sq->Clue(e.Across), e.Sq->Pos(), e.Across, e.Text)) {
                    from = k;
                    return false;
                }
            }
            return true;
        }
        default: break;
        }
        int counter = 0;
        for (int i = 0; i < G.xmaxymax(); ++i) {
            TSquare* sq = G.Square(i);
            if (sq->HasAClueStart())
                ++counter;
            if (i < from || !sq->HasClueStartDirec(across))
                continue;
            if (!PrintClue(sq->Clue(across), sq->Pos(), across, sq->NumberString(across, QString::number(counter)))) {
                from = i;
                return false;
            }
        }
        return true;
    }

    // Rows (across) or columns (down), each labelled with its side label.
    bool PrintByPosition(bool across, int& from)
    {
        const int lines = across ? G.ymax() : G.xmax();
        const int length = across ? G.xmax() : G.ymax();
        for (int line = 1; line <= lines; ++line) {
            bool first = true;
            for (int k = 1; k <= length; ++k) {
                const int x = across ? k : line, y = across ? line : k;
                const int index = across ? (y - 1) * G.xmax() + x - 1 : (x - 1) * G.ymax() + y - 1;
                TSquare* sq = G.GetSq(x, y);
                if (index < from || !sq->HasClueStartDirec(across))
                    continue;
                const QString label = G.SideNumber(!across, line);
                if (joinRow) {
                    AppendClue(sq->Clue(across), first);
                    first = false;
                    continue;
                }
                if (!PrintClue(sq->Clue(across), sq->Pos(), across, first ? label : QString())) {
                    from = index; // with answers a row resumes at its clue
                    return false;
                }
                first = false;
            }
            if (joinRow && !first) {
                const int rowStart = across ? (line - 1) * G.xmax() : (line - 1) * G.ymax();
                if (!PrintClue(nullptr, QPoint(), across, G.SideNumber(!across, line))) {
                    from = rowStart;
                    return false;
                }
            }
        }
        return true;
    }

    void DirectionLoop()
    {
        while (resume[Across] != -1 || resume[Down] != -1) {
            for (bool across : {true, false}) {
                int& from = resume[ResumeSlot(across)];
                if (from == -1)
                    continue;
                if (!answers) {
                    curY = Twips(P.LengthPrinted);
                    P.LeftMar = across ? savedLeftMar
                                       : savedLeftMar + P.TotW * P.Host().CluePrintout().ColumnSpace / 200 + P.TotW / 2;
                }
                if (!headed[ResumeSlot(across)] && G.GetNumClues(across, false) > 0)
                    PrintHeading(across ? props.AcrossText : props.DownText, false);
                headed[ResumeSlot(across)] = true;
                C().SetTextAlign(props.NumAlign == TClueNumAlign::numAlignRight ? TA_RIGHT : TA_LEFT);
                if (!PrintDirection(across)) {
                    if (answers)
                        break;
                    continue;
                }
                curY += lineHeight;
                from = -1;
            }
            if (resume[Across] != -1 || resume[Down] != -1)
                NewPage();
        }
    }

    // ---- lists without directions

    bool InLeftColumn() const { return P.LeftMar == savedLeftMar; }

    // Letter lists sorted by answer and numberless lists: both directions in
    // one list that flows down the left column, then the right one.
    void PrintClueList()
    {
        P.LeftMar = savedLeftMar;
        const std::vector<TGrid::TClueListItem> list = props.ClueNumbering == TClueNumbering::ClByLetter
            ? G.GetLetterClues(true, nullptr)
            : G.GetUnnumberedClues(nullptr);
        C().SetTextAlign(props.NumAlign == TClueNumAlign::numAlignRight ? TA_RIGHT : TA_LEFT);
        for (size_t k = 0; k < list.size();) {
            const TGrid::TClueListItem& e = list[k];
            if (PrintClue(e.Sq->Clue(e.Across), e.Sq->Pos(), e.Across, e.Text)) {
                ++k;
                continue;
            }
            if (answers || !InLeftColumn())
                NewPage();
            else
                RightColumn();
        }
    }

    // One word of a fill-in list; false when it does not fit here.
    bool PrintFillInWord(const QString& word)
    {
        P.Pump();
        if (P.WantCancel())
            throw EPrintAbort();
        const TUpperCaseAnswers upper = P.Host().UppercaseAnswers();
        const QString text = upper.Has(TUpperCaseAnswer::UpperFillin) || upper.Has(TUpperCaseAnswer::UpperReview)
            ? QLocale().toUpper(word)
            : word;
        PrepareDocument(doc, clueFont, colWidth);
        edit.SetPlainContent(text.isEmpty() ? QStringLiteral(" ") : text);
        LayoutInTwips(doc, colWidth);
        const int room = Bottom() - curY;
        const int height = DocumentHeight(doc);
        const bool fits = room >= lineHeight && height <= room;
        if (!fits && !AtPageTop())
            return false;
        C().DrawDocument(TRect(P.LeftMar, -(P.TopMar + curY), P.LeftMar + colWidth,
                               -(P.TopMar + curY + std::min(height, std::max(room, 1)))),
                         doc, !fits);
        curY = fits ? curY + height + between : Bottom();
        return true;
    }

    // The answers grouped by length, shortest first, each group under its
    // heading (a word search lists its keywords without headings).
    void PrintFillInLists()
    {
        TGrid::TFillInArr lists;
        G.SetFillIns(lists, P.Host().UppercaseAnswers().Has(TUpperCaseAnswer::UpperFillin) ? ExpUpper : ExpInitialCap);
        C().SetTextAlign(TA_LEFT);
        for (const auto& [length, words] : lists) {
            if (words.isEmpty())
                continue;
            if (!G.IsWordSearch()) {
                PrepareClueFont();
                PrintHeading(G.GetFillInNumStr(length, words.size() == 1), InLeftColumn());
            }
            for (qsizetype k = 0; k < words.size();) {
                if (PrintFillInWord(words[k])) {
                    ++k;
                    continue;
                }
                if (InLeftColumn())
                    RightColumn();
                else
                    NewPage();
            }
        }
    }

    void Finish()
    {
        P.SetGridOrigin();
        P.LeftMar = savedLeftMar;
        P.LengthPrinted = 1;
    }
};

void TPrintout::PrintClues(bool withAnswers, bool fillIn)
{
    const TClueNumbering numbering = TheGrid->ClueSettings().ClueProps.ClueNumbering;
    ClueRun run(*this, withAnswers && !fillIn, fillIn);
    run.Start();
    try {
        if (fillIn)
            run.PrintFillInLists();
        else if (numbering == TClueNumbering::ClByLetter || numbering == TClueNumbering::ClNumberless)
            run.PrintClueList();
        else
            run.DirectionLoop();
    } catch (...) {
        run.Finish();
        throw;
    }
    run.Finish();
}

} // namespace qlx
