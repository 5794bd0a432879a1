/*
 * Reads the default grid size from template files and keeps a sorted list of the templates in a
 * folder, with names compared without regard to case. Load empties the list and passes the ".ctm"
 * files to Add, which drops an entry of the same name and inserts the new one at its sorted place,
 * so the order holds without a separate sort. Removing or replacing an entry destroys its
 * TTemplate, so references from Template() end there. The plain-name checks use no state of the
 * list.
 */
#include "base/Templates.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace qlx {

namespace {
// The grid size follows the 12-byte file header.
constexpr qint64 kSizeOffset = 12;
const QString kTemplateExt = QStringLiteral(".ctm");
} // namespace

QPoint TTemplate::GetDefSizes() const
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), SpanishReason(f.errorString())));
    uchar bytes[8];
    if (!f.seek(kSizeOffset) || f.read(reinterpret_cast<char*>(bytes), 8) != 8)
        throw EReadError(
            QStringLiteral("La plantilla \"%1\" es demasiado corta para contener el tamaño de la cuadrícula.")
                .arg(QDir::toNativeSeparators(FileName)));
    // Columns come first, then rows: the bytes 0F 00 00 00 0A 00 00 00 give QPoint(15, 10).
    return QPoint(qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4));
}

void TTemplateList::Load(const QString& folder)
{
    m_items.clear();
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*") + kTemplateExt},
                                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : files) {
        // The name filter ignores case on some systems and not on others.
        if (!fi.fileName().endsWith(kTemplateExt, Qt::CaseInsensitive))
            continue;
        // Where the file system tells "A.ctm" from "a.ctm", both reach Add under one name and the
        // later one replaces the earlier.
        Add(fi.fileName().chopped(kTemplateExt.size()), fi.absoluteFilePath());
    }
}

QStringList TTemplateList::Names() const
{
    QStringList names;
    names.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        names << item.name;
    return names;
}

int TTemplateList::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TTemplateList::Add(const QString& name, const QString& fileName)
{
    Remove(name);
    // The first name greater than the new one marks the place: "Beta" goes before "Gamma" in
    // {"alpha", "Gamma"}. With no greater name it goes to the end.
    auto pos = std::find_if(m_items.begin(), m_items.end(),
                            [&](const Item& item) { return item.name.compare(name, Qt::CaseInsensitive) > 0; });
    m_items.insert(pos, Item{name, std::make_unique<TTemplate>(fileName)});
}

void TTemplateList::Remove(const QString& name)
{
    const int i = IndexOf(name);
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

bool IsPlainFileName(const QString& name)
{
    const QString t = name.trimmed();
    // The ".." test looks anywhere in the text, so "a..b" is refused too.
    if (t.isEmpty() || t == QStringLiteral(".") || t.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : t) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

void CheckPlainFileName(const QString& name)
{
    if (!IsPlainFileName(name))
        throw SimpleMessageException(
            QStringLiteral("\"%1\" no es un nombre de archivo válido: escriba un nombre sin carpetas, "
                           "sin \"/\", \"\\\" ni \"..\".")
                .arg(name));
}

} // namespace qlx
