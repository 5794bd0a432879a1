// A picture as a puzzle file stores it: the first byte picks the stored
// kind (icon, bitmap, metafile, PNG, JPEG, SVG, other), the rest is the
// picture. It is decoded as that kind and drawn as the grid draws it, at a
// cell's size; the pixels it gives are read back so nothing is left unused.

#include "FuzzSupport.h"

#include "grid/Squares.h"
#include "gridio/GridPictures.h"

#include <QImage>

QLX_FUZZ_INIT
QLX_FUZZ_DRAWS_TEXT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % 7;
    const QByteArray bytes = qlx::fuzz::Bytes(data + 1, size - 1);
    qlx::fuzz::Refusing([&] {
        qlx::TGridImage image;
        image.SetFilePicture(qlx::TPictureKind(kind), bytes);
        // A metafile is drawn as the grid draws it, at the size shown; its
        // own size (up to the player's pixel limit) is the metafile
        // target's to play, where the fuzzer's memory checks do not make
        // each large picture a second's work.
        const QImage decoded
            = kind == int(qlx::TPictureKind::Metafile) ? QImage() : qlx::DecodePicture(image.FilePicture());
        // A raster picture of many millions of pixels (within the decoders'
        // allocation limit) takes the scaler seconds under the fuzzer's
        // memory checks: its speed is the benchmarks' to watch.
        if (qint64(decoded.width()) * decoded.height() > (qint64(1) << 22))
            return;
        const QImage& shown = image.ShownCopy(QSize(48, 40));
        volatile int seen = decoded.width() + (shown.isNull() ? 0 : int(shown.pixel(0, 0)));
        (void)seen;
    });
    return 0;
}
