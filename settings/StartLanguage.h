#pragma once
// The values of the language file config.ini that start-up needs before any
// window exists: the product-name root (which names the registry key and the
// titles), the language code and the default name of lists and templates.
// Kept behind this small record so that the shell does not depend on how the
// language file is read.

#include <QString>

namespace qlx {

struct TStartLanguage {
    QString productRoot = QStringLiteral("Quorlex");
    QString languageCode = QStringLiteral("EN");
    QString defaultName = QStringLiteral("Default");

    // "\Software\" + root + "\11".
    QString ProductKey() const { return QStringLiteral("\\Software\\") + productRoot + QStringLiteral("\\11"); }
    // root + " 11": the name of the user's data folder and of titles.
    QString VersionedTitle() const { return productRoot + QStringLiteral(" 11"); }
};

// Reads config.ini in programFolder through the base library's language
// settings (which it initialises) and returns the values start-up needs.
TStartLanguage ReadStartLanguage(const QString& programFolder);

} // namespace qlx
