/*
 * Builds a zip archive in a growing libzip memory source, then reopens that source and copies it
 * out. Each failure it checks for returns an empty array, with the two holders freeing what was
 * opened.
 */
#include "platform/ZipBytes.h"

#include <zip.h>

#include <memory>

namespace qlx {

namespace {

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

} // namespace

QByteArray ZipBytes(const std::vector<TZipEntry>& entries, bool best)
{
    zip_error_t err;
    zip_error_init(&err);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &err));
    zip_error_fini(&err);
    if (!buffer)
        return {};
    zip_error_init(&err);
    std::unique_ptr<zip_t, ZipDiscard> z(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &err));
    zip_error_fini(&err);
    if (!z)
        return {};
    // The archive took over the reference when it opened, and closing drops it. This second one
    // keeps the buffer readable afterwards.
    zip_source_keep(buffer.get());
    for (const TZipEntry& e : entries) {
        // The last argument 0 leaves the bytes with the caller: they are read only in zip_close
        // and must live until then.
        zip_source_t* src = zip_source_buffer(z.get(), e.data->constData(), zip_uint64_t(e.data->size()), 0);
        if (!src)
            return {};
        const zip_int64_t index = zip_file_add(z.get(), e.name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // libzip takes the source over only when adding succeeds.
            zip_source_free(src);
            return {};
        }
        if (best)
            zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z.get()) != 0)
        return {};
    (void)z.release(); // closed
    QByteArray out;
    if (zip_source_open(buffer.get()) != 0)
        return {};
    char chunk[16384];
    for (;;) {
        const zip_int64_t n = zip_source_read(buffer.get(), chunk, sizeof chunk);
        if (n <= 0)
            break;
        out.append(chunk, qsizetype(n));
    }
    zip_source_close(buffer.get());
    return out;
}

} // namespace qlx
