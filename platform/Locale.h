#pragma once
// The locale settings that the text code asks the system for: the ANSI code
// page (which picks the 8-bit encoding of charset -1) and the user's language.
// Both are plain settings here, set once at start from config.ini; they are
// atomics so worker threads may read them at any time.

#include <QLocale>
#include <QString>

#include <cstdint>

namespace qlx {

// The system's ANSI code page; 1252 unless set.
uint32_t SystemAnsiCodePage();
void SetSystemAnsiCodePage(uint32_t codePage);

// The user's default language identifier (primary language in the low ten
// bits, sublanguage above); Spanish (0x0C0A) unless set.
uint16_t UserDefaultLangID();
void SetUserDefaultLangID(uint16_t langId);

// The user's language as a locale (for collation); follows the language
// identifier, Spanish when the language is not one the program knows.
QLocale UserLocale();
// Sets the user's language from its ISO 639 code ("es", "en", ...) as
// config.ini names it; an unknown code leaves the setting unchanged and
// returns false.
bool SetUserLanguage(const QString& code);

constexpr uint16_t PrimaryLangID(uint16_t langId)
{
    return uint16_t(langId & 0x3FF);
}

} // namespace qlx
