/*
 * Joins tags for display and appends new ones to the caller's list.
 */
#include "clues/ClueTags.h"

namespace qlx {

QString TagsToText(const QStringList& tags)
{
    return tags.join(QStringLiteral(", "));
}

bool AddTagTo(QStringList& tags, const QString& tag)
{
    const QString t = tag.trimmed();
    // Comparison is case-sensitive: "rojo" is added beside "Rojo".
    if (t.isEmpty() || tags.contains(t))
        return false;
    tags.append(t);
    return true;
}

} // namespace qlx
