/*
 * Fills the one TLanguageSettings object from config.ini in the program folder and picks the
 * default word list. InitLanguageSettings first resets everything to defaults, then splits the
 * file into lines and looks up each key with NameValue; LanguageSettings hands out the same object
 * read-only, so a reference kept by a caller sees the new values after another call.
 */
#include "base/Language.h"

#include "base/GeneralProcs.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

TLanguageSettings& Settings()
{
    static TLanguageSettings settings;
    return settings;
}

// Surrounding blanks and control characters go.
QString TrimValue(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

class ConfigFormatError { };

} // namespace

const TLanguageSettings& LanguageSettings()
{
    return Settings();
}

QString NameValue(const QStringList& lines, const QString& name, bool* found)
{
    // The first line with the name wins, and only its first "=" separates: "Default = a=b" gives
    // "a=b". found tells an empty value from an absent name.
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (TrimValue(line.left(eq)).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return TrimValue(line.mid(eq + 1));
        }
    }
    if (found)
        *found = false;
    return {};
}

QString DefaultWordListName(const QString& defaultName, const QString& languageCode, const QStringList& lists)
{
    const QString code = languageCode.left(2).toUpper();
    const QString shipped = code == QStringLiteral("ES") ? QStringLiteral("spanish")
        : code == QStringLiteral("EN")                   ? QStringLiteral("english")
                                                         : QString();
    // The configured name goes before the shipped one, and the list's own spelling is returned:
    // with an empty defaultName and code "es-MX", "spanish" finds "Spanish". With no match
    // defaultName comes back, though it is not in the list.
    for (const QString& wanted : {defaultName, shipped}) {
        for (const QString& name : lists)
            if (!wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
                return name;
    }
    return defaultName;
}

void InitLanguageSettings(const QString& programFolder)
{
    TLanguageSettings& s = Settings();
    s = TLanguageSettings();
    const QString file = QDir(QDir::fromNativeSeparators(programFolder)).filePath(QStringLiteral("config.ini"));
    if (!QFileInfo(file).isFile())
        return;
    try {
        const QStringList lines = RemoveCR(LoadTextFile(file)).split(u'\n');
        s.ConfigList = lines;
        // Leaves target alone when the key is absent, so the default survives; a key with nothing
        // after "=" does overwrite it with empty text.
        auto read = [&](const char* key, QString& target) {
            bool found = false;
            const QString v = NameValue(lines, QLatin1StringView(key), &found);
            if (found)
                target = v;
            return found;
        };

        QString root;
        if (read("ProgNameRoot", root)) {
            s.ProgNameRoot = root;
            s.BaseRegKey = QStringLiteral("\\Software\\") + root;
            s.ProductRegKey = s.BaseRegKey + QStringLiteral("\\11");
            s.VersionedTitle = root + QStringLiteral(" 11");
        }
        QString width;
        if (read("SmallestWindowWidth", width)) {
            bool ok = false;
            const int w = width.toInt(&ok);
            // Leaves for the catch below, so the order of the reads matters: with
            // "SmallestWindowWidth=abc" the ProgNameRoot values are already set, while Language
            // and all that follows keep their defaults.
            if (!ok)
                throw ConfigFormatError();
            s.SmallestWindowWidth = w;
        }
        QString lang;
        if (read("Language", lang)) {
            s.LanguageCode = lang;
            // Only the first two letters count here: "ES-mx" gives "qlx_es.exe" and user language
            // "es", while LanguageCode keeps the full value.
            s.ProgramFileName = QStringLiteral("qlx_") + lang.left(2).toLower() + QStringLiteral(".exe");
            // The user's language of the text code is the edition's language.
            SetUserLanguage(lang.left(2).toLower());
        }
        read("LangName", s.LanguageName);
        read("Default", s.DefaultName);
        read("Standard", s.StandardName);
        read("Shape", s.ShapeName);
        read("American", s.AmericanName);
        QString word;
        // Unlike the names above, an empty word does not replace the default.
        if (read("AcrossSingular", word) && !word.isEmpty())
            s.AcrossSingular = word;
        word.clear();
        if (read("DownSingular", word) && !word.isEmpty())
            s.DownSingular = word;
    } catch (...) {
        // An unreadable file or value: what was read stays, the rest keeps
        // its default, and the wizard gets no configured buttons.
        s.ConfigList.reset();
    }
}

} // namespace qlx
