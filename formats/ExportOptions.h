#pragma once
// What every export writer shares: the option list of name=value lines and
// the safe write of the finished file.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qlx {

// Options are name=value lines; names compare without letter case.
QString OptionValueDef(const QStringList& options, const QString& name, const QString& def);
QString OptionValue(const QStringList& options, const QString& name);
bool OptionPresent(const QStringList& options, const QString& name);
bool OptionBool(const QStringList& options, const QString& name);

// The message of a target that cannot be written, with the system's reason
// when there is one.
QString CannotWriteExportMessage(const QString& reason = QString());

// Writes bytes through a temporary file that replaces the target only when
// everything was written; a target that cannot be written raises
// EExportError with the "cannot write" message.
void WriteExportFile(const QString& fileName, const QByteArray& bytes);

} // namespace qlx
