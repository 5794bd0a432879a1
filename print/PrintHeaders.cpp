// The header band at the top of a page: a left and a right part side by
// side, the main part below them, each a rich-text template whose "%" fields
// the grid fills for the page. The default headers live in the settings file.

#include "print/Printout.h"
#include "print/PrintText.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Streams.h"
#include "richtext/RichDocument.h"
#include "richtext/RichEdit.h"
#include "grid/Grid.h"
#include "platform/Canvas.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

namespace qlx {

QStringList ReadDefaultHeaders(const QString& fileName)
{
    QStringList list;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        try {
            ReadStringList(list, file, kCharsetAnsi);
        } catch (const std::exception&) {
            list.clear();
        }
    }
    // Printing needs three parts; a list that cannot be read prints none.
    if (list.size() < 3)
        list = QStringList{QString(), QString(), QString()};
    return list;
}

void WriteDefaultHeaders(const QString& fileName, const QStringList& headers)
{
    TCheckedSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        WriteStringList(headers, file, kCharsetAnsi);
        if (file.commit())
            return;
    }
    throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo %1:\n%2")
                                     .arg(QFileInfo(fileName).fileName(), SpanishReason(file.errorString())));
}

QStringList ShippedDefaultHeaders()
{
    const QString start = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard");
    return {start + QStringLiteral("\\f0\\fs24\\b %T\\par}"),
            start + QStringLiteral("\\qr\\f0\\fs20 P\\'e1gina %G\\par}"), QString()};
}

QByteArray ShippedSettingsFileBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteStringList(ShippedDefaultHeaders(), buffer, kCharsetAnsi);
    return buffer.data();
}

namespace {

// One header part loaded as rich text (plain text when it is no RTF),
// its fields filled for the page.
void LoadPart(TRichTextBuffer& edit, const QString& text, const TGrid& grid, int pageNumber)
{
    QFont font = edit.Document()->defaultFont();
    font.setPointSize(11);
    edit.Document()->setDefaultFont(font);
    if (text.trimmed().startsWith(QLatin1StringView("{\\rtf")))
        edit.SetRTFText(text);
    else
        edit.SetPlainContent(text);
    grid.FixHeader(edit, pageNumber);
}

} // namespace

void TPrintout::PrintHeaders(int pageNumber)
{
    const QStringList& source = TheGrid->Texts().Headers.isEmpty() ? Host().DefaultHeaders() : TheGrid->Texts().Headers;
    const bool useB = HeaderOpt == THeadOpt::HeadB || (HeaderOpt == THeadOpt::HeadAthenB && pageNumber > 1);
    const int first = useB && source.size() > 3 ? 3 : 0;

    TCanvas& canvas = *PrintCanvas;
    canvas.SetMapMode(MM_TWIPS);
    canvas.SetWindowOrg(0, 0);
    // The band with its gap never takes the whole page: at least a
    // centimetre stays for what follows, so a huge header cannot start pages
    // forever.
    const int bandBottom = HiMetricToTwips(std::max(0, MaxPrintLen - 1500));

    // Draws one part from top (twips below the top margin); its height.
    auto part = [&](int index, int left, int right, int top) {
        TRichTextBuffer edit;
        LoadPart(edit, source.value(first + index), *TheGrid, pageNumber);
        QTextDocument& doc = *edit.Document();
        if (DocumentText(doc).trimmed().isEmpty())
            return 0; // a part without text takes no room
        LayoutInTwips(doc, right - left);
        const int height = DocumentHeight(doc);
        const int room = bandBottom - top;
        if (room <= 0)
            return 0;
        const int shown = std::min(height, room);
        canvas.DrawDocument(TRect(left, -(TopMar + top), right, -(TopMar + top + shown)), doc, height > room);
        return shown;
    };

    const int top = HiMetricToTwips(LengthPrinted);
    const int leftH = part(0, LeftMar, LeftMar + TotW / 2 - TotW / 10, top);
    const int rightH = part(1, LeftMar + TotW / 2, LeftMar + TotW, top);
    LengthPrinted += TwipsToHiMetric(std::max(leftH, rightH));
    const int mainH = part(2, LeftMar, LeftMar + TotW, HiMetricToTwips(LengthPrinted));
    LengthPrinted += TwipsToHiMetric(mainH);
    if (LengthPrinted != 0)
        LengthPrinted += 500; // the gap between the header and the first grid
    HeaderPrinted = uint32_t(LengthPrinted);
}

} // namespace qlx
