#include "shell/DefaultTemplate.h"

#include "grid/Grid.h"
#include "gridio/FileHeader.h"

#include <QBuffer>

namespace qlx {

QByteArray DefaultTemplateBytes()
{
    TGrid grid(kDefaultTemplateSide, kDefaultTemplateSide);
    // Fixed values where a new grid would draw or measure its own, so the
    // file is the same on every build.
    grid.UnNumberedClueKey = 0;
    grid.CellSize = 25;
    grid.FName.clear();
    grid.Fileformat = kNativeFileVersion;
    // A crossword's blocks usually keep the half-turn symmetry.
    grid.Sym = TSymmetry::NormSym;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteFileHeader(buf);
    grid.Save(buf, true);
    return bytes;
}

} // namespace qlx
