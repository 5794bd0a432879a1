/*
 * Looks up values in a list of name=value lines by linear search, and turns a failed file write
 * into an exception that carries the reason.
 */
#include "formats/ExportOptions.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"

namespace qlx {

QString OptionValueDef(const QStringList& options, const QString& name, const QString& def)
{
    for (const QString& line : options) {
        const qsizetype eq = line.indexOf(u'=');
        // The first match wins, and the split is at the first equals sign, so a value may hold
        // more of them.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return def;
}

QString OptionValue(const QStringList& options, const QString& name)
{
    return OptionValueDef(options, name, QString());
}

bool OptionPresent(const QStringList& options, const QString& name)
{
    // A name with an empty value counts as present, which OptionValue cannot tell from a missing
    // one.
    for (const QString& line : options) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool OptionBool(const QStringList& options, const QString& name)
{
    // Only the exact text 1 is true; a missing option is false.
    return OptionValue(options, name) == QStringLiteral("1");
}

QString CannotWriteExportMessage(const QString& reason)
{
    return CannotWriteMessage(reason);
}

void WriteExportFile(const QString& fileName, const QByteArray& bytes)
{
    QString reason;
    if (!WriteFileChecked(fileName, bytes, &reason))
        throw EExportError(CannotWriteExportMessage(reason));
}

} // namespace qlx
