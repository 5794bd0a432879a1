#pragma once
// The settings of the installed language edition, read from config.ini
// beside the programs before any window exists and read-only afterwards.

#include <QString>
#include <QStringList>

#include <optional>

namespace qlx {

struct TLanguageSettings {
    QString ProgNameRoot = QStringLiteral("Quorlex");
    QString BaseRegKey = QStringLiteral("\\Software\\Quorlex");
    QString ProductRegKey = QStringLiteral("\\Software\\Quorlex\\11");
    QString VersionedTitle = QStringLiteral("Quorlex 11");
    int SmallestWindowWidth = 608;
    QString LanguageCode = QStringLiteral("EN");
    QString LanguageName;
    QString ProgramFileName = QStringLiteral("qlx.exe");
    QString DefaultName = QStringLiteral("Default");
    QString StandardName = QStringLiteral("Standard");
    QString AmericanName = QStringLiteral("American");
    QString ShapeName = QStringLiteral("Shape");
    QString AcrossSingular; // empty: the caller's own word for across
    QString DownSingular;
    // The lines of config.ini, kept for the new-puzzle wizard's buttons;
    // none when there is no file or it could not be read to the end.
    std::optional<QStringList> ConfigList;
};

// The program-wide settings (defaults until InitLanguageSettings ran).
const TLanguageSettings& LanguageSettings();

// Sets the defaults, then reads programFolder/config.ini when it exists.
// A key that is missing keeps its default; a present but empty value
// replaces it (the singular direction words only replace when not empty).
// A SmallestWindowWidth that is not a number stops the reading: settings
// read so far stay, the others keep their defaults, no list is kept.
void InitLanguageSettings(const QString& programFolder);

// The word list that a setting naming no list of lists stands for, decided
// here for the setup program and the application alike: the configured
// default name when a list has it, else the list shipped for the edition's
// language ("spanish" for "ES", "english" for "EN") when there, else the
// configured default name.
QString DefaultWordListName(const QString& defaultName, const QString& languageCode, const QStringList& lists);

// The value of name in a list of name=value lines (names compared without
// regard to letter case); found tells whether the name was there.
QString NameValue(const QStringList& lines, const QString& name, bool* found = nullptr);

} // namespace qlx
