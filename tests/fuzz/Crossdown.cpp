// The .xwd format, as the open command reads it: one byte past the long
// layout at most, the parse, then the puzzle into a grid of its size.

#include "FuzzSupport.h"

#include "gridio/FileHeader.h"
#include "formats/CrossdownFile.h"
#include "grid/Grid.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qlx::fuzz::Bytes(data, std::min<size_t>(size, qlx::kCrossdownLongSize + 1));
    qlx::fuzz::Refusing([&] {
        const qlx::TCrossdownFile file = qlx::ReadCrossdown(bytes);
        if (file.size < 1 || file.size > qlx::kMaxGridSide)
            return;
        qlx::TGrid grid(file.size, file.size);
        qlx::CrossdownToGrid(file, grid, size % 2 == 0);
    });
    return 0;
}
