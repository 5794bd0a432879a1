#pragma once
// File helpers of the setup program: digests that tell an installed file
// from one the user changed, and a copy that replaces read-only targets.

#include <QString>

#include <cstdint>

namespace qlx {

// The file's size in bytes; -1 when it cannot be read.
int64_t GetFileSize(const QString& fileName);

// The MD5 digest of the file's bytes as 32 lower-case hexadecimal digits;
// empty when the file cannot be read.
QString FileMD5(const QString& fileName);

// Two readable files of the same size and the same digest.
bool FilesEqual(const QString& a, const QString& b);

// Copies source over target: the target's write protection is lifted
// first, the copy is written beside it and replaces it only when whole
// (CopyFileChecked), and the target is left writable by its owner. Returns
// whether the copy succeeded; a failed copy leaves the old target as it
// was and names the cause in *reason.
bool CopyFileForce(const QString& source, const QString& target, QString* reason = nullptr);

} // namespace qlx
