// The .cmo format, as the open command reads it: at most 16 MB, the parse,
// then the puzzle into a grid of its size.

#include "FuzzSupport.h"

#include "gridio/FileHeader.h"
#include "formats/MaestroFile.h"
#include "grid/Grid.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qlx::fuzz::Bytes(data, std::min<size_t>(size, 16 * 1024 * 1024));
    qlx::fuzz::Refusing([&] {
        const qlx::TMaestroFile file = qlx::ReadMaestro(bytes);
        if (file.width < 1 || file.height < 1 || file.width > qlx::kMaxGridSide || file.height > qlx::kMaxGridSide)
            return;
        qlx::TGrid grid(file.width, file.height);
        qlx::MaestroToGrid(file, grid, size % 2 == 0);
    });
    return 0;
}
