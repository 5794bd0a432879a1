// Metafile pictures as a puzzle, a template or a pasted picture carries
// them: played onto a raster of a fixed size (as the grid shows them), onto
// a raster with their own mapping records honoured, and rendered at their
// own size. Every record is drawn, not only parsed: the drawing is where a
// picture under an extreme mapping costs.

#include "FuzzSupport.h"

#include "platform/MetafilePlayer.h"
#include "platform/PainterCanvas.h"

#include <QImage>

QLX_FUZZ_INIT
QLX_FUZZ_DRAWS_TEXT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qlx::fuzz::Bytes(data, size);
    qlx::TMetafileInfo info;
    if (!qlx::MetafilePlayer::Inspect(bytes, info))
        return 0;
    qlx::TMetafileLimits limits;
    // The picture's own size kept small: a frame the file claims big costs
    // the fuzzer time, not the player's checks.
    limits.maxPixels = 256 * 256;
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        qlx::PainterCanvas canvas(&image);
        const qlx::TRect fit(10, 10, 150, 110);
        qlx::MetafilePlayer::Play(bytes, canvas, &fit, limits);
    }
    {
        qlx::PainterCanvas canvas(&image);
        qlx::MetafilePlayer::Play(bytes, canvas, nullptr, limits);
    }
    qlx::MetafilePlayer::Render(bytes, limits);
    return 0;
}
