// The program's own puzzle and template file, as the open command reads it:
// the header and size checks, a grid of the announced size, then the whole
// file into it.

#include "FuzzSupport.h"

#include "grid/Grid.h"
#include "gridio/FileHeader.h"

#include <QBuffer>

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = qlx::fuzz::Bytes(data, size);
    if (bytes.isEmpty())
        return 0; // an empty file is a new puzzle under that name
    qlx::fuzz::Refusing([&] {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        const qlx::TFileHeader header = qlx::ReadFileHeader(buf);
        int columns = 0, rows = 0;
        qlx::ReadGridSize(buf, columns, rows);
        qlx::TGrid grid(columns, rows);
        grid.FileState().Fileformat = header.Version;
        grid.Read(buf, true, false, false);
    });
    return 0;
}
