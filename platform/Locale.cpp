/*
 * Keeps the ANSI code page and the user's language identifier in two process-wide atomics, and
 * maps languages to and from two-letter codes through one table. Relaxed access is enough because
 * each value stands alone and no other data is published through it.
 */
#include "platform/Locale.h"

#include <atomic>

namespace qlx {

namespace {
std::atomic<uint32_t> g_ansiCodePage{1252};
std::atomic<uint16_t> g_userLangId{0x0C0A};
struct Language {
    uint16_t primary;
    const char* code;
};

// Primary language identifiers of the languages the program may run in.
constexpr Language kLanguages[] = {
    {0x03, "ca"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0A, "es"},
    {0x0B, "fi"}, {0x0C, "fr"}, {0x0E, "hu"}, {0x10, "it"}, {0x13, "nl"}, {0x14, "nb"}, {0x14, "no"},
    {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1D, "sv"},
    {0x1F, "tr"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"}, {0x27, "lt"},
};

} // namespace

QLocale UserLocale()
{
    const uint16_t primary = PrimaryLangID(UserDefaultLangID());
    // The first match wins, so 0x14 gives "nb"; the "no" entry serves SetUserLanguage, where
    // either code sets 0x0414.
    for (const Language& l : kLanguages)
        if (l.primary == primary)
            return QLocale(QString::fromLatin1(l.code));
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

bool SetUserLanguage(const QString& code)
{
    // Only the first two letters count, in either case: "EN" and "en_GB" both set 0x0409.
    const QString lang = code.left(2).toLower();
    for (const Language& l : kLanguages)
        if (lang == QLatin1String(l.code)) {
            // Spanish is the modern sort; the others their default sublanguage.
            SetUserDefaultLangID(l.primary == 0x0A ? uint16_t(0x0C0A) : uint16_t(0x0400 | l.primary));
            return true;
        }
    return false;
}

uint32_t SystemAnsiCodePage()
{
    return g_ansiCodePage.load(std::memory_order_relaxed);
}
void SetSystemAnsiCodePage(uint32_t codePage)
{
    g_ansiCodePage.store(codePage, std::memory_order_relaxed);
}

uint16_t UserDefaultLangID()
{
    return g_userLangId.load(std::memory_order_relaxed);
}
void SetUserDefaultLangID(uint16_t langId)
{
    g_userLangId.store(langId, std::memory_order_relaxed);
}

} // namespace qlx
