#pragma once
// Zip archives built in memory: the caller writes the bytes through the
// checked writer, so a failed write never costs the old file.

#include <QByteArray>

#include <utility>
#include <vector>

namespace qlx {

struct TZipEntry {
    const char* name; // UTF-8, "/" between folders
    const QByteArray* data;
};

// The archive of the entries in order; deflated at the strongest level when
// best is set, else at libzip's default. Empty when libzip refused.
QByteArray ZipBytes(const std::vector<TZipEntry>& entries, bool best = false);

} // namespace qlx
