// The puzzle as a PDF file with the user's print settings, written by the
// printout: the file is made beside the target and then put in its place.

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/Language.h"
#include "print/Printout.h"
#include "grid/Grid.h"
#include "gridio/GridRender.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace qlx {

TPrintOptions TGrid::PDFFileOptions() const
{
    TPrintOptions po;
    const bool clues = HasClues();
    po.CopyNum = 1;
    po.PrintPuz = true;
    po.PrintSol = false;
    po.FillIn = IsWordSearch();
    po.Clues = clues;
    po.ColNum = clues ? 4 : 1;
    po.CluesBelow = !clues;
    po.Onepage = true;
    po.WantPrintHeaders = true;
    po.HeaderB = uint8_t(THeadOpt::HeadA);
    int align = 0;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(LanguageSettings().ProductRegKey) && reg.ValueExists(QStringLiteral("Word Print"))
        && reg.ValueExists(QStringLiteral("Word Print2"))) {
        try {
            const uint32_t p1 = uint32_t(reg.ReadInteger(QStringLiteral("Word Print")));
            const uint32_t p2 = uint32_t(reg.ReadInteger(QStringLiteral("Word Print2")));
            if (clues) {
                po.ColNum = std::max(1, int(p1 >> 16));
                po.CluesBelow = (p1 & 8) != 0;
            }
            po.WantPrintHeaders = (p1 & 2) != 0;
            po.Onepage = (p1 & 4) != 0;
            po.HeaderB = uint8_t((p1 & 16) ? THeadOpt::HeadB : THeadOpt::HeadA);
            align = (p2 & 32) ? 1 : 0;
        } catch (const ERegistryException&) {
            // A value of another type: the defaults below.
        }
    } else if (clues) {
        const int n = GetTotClues(false);
        po.Onepage = true;
        if (n > 100)
            po.ColNum = 5;
        else if (n <= 30)
            po.CluesBelow = true;
        else
            po.ColNum = 4;
    }
    po.PuzAlign = (po.CluesBelow || !clues) ? TPuzAlign(align) : TPuzAlign::prPuzright;
    return po;
}

void TGrid::GetPDFFile(const QString& FName, IPrintHost* host)
{
    FixClueFontSizes();
    TPrintOptions po = PDFFileOptions();
    // The PDF is made beside the target and then put in its place, so that
    // a target that cannot be replaced stays as it was and keeps its
    // permissions.
    QTemporaryDir work(OwnTempTemplate(QFileInfo(FName).absolutePath()));
    const QString temp = work.isValid() ? work.filePath(QStringLiteral("out.pdf")) : QString();
    QByteArray bytes;
    if (!temp.isEmpty()) {
        TPrintout printout(host);
        printout.Opts = &po;
        printout.WritePDF(*this, temp);
        QFile made(temp);
        if (made.open(QIODevice::ReadOnly))
            bytes = made.readAll();
    }
    QString reason;
    if (bytes.isEmpty() || !WriteFileChecked(FName, bytes, &reason)) {
        MsgBox(CannotWriteMessage(reason), ExportCaption(), MB_OK | MB_ICONERROR);
        throw EAbort();
    }
}

} // namespace qlx
