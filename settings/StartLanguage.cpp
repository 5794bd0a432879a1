#include "settings/StartLanguage.h"

#include "base/Language.h"

namespace qlx {

TStartLanguage ReadStartLanguage(const QString& programFolder)
{
    // The language file is read once, by the base library; start-up only
    // takes the few values it needs before any window exists.
    InitLanguageSettings(programFolder);
    const TLanguageSettings& settings = LanguageSettings();
    TStartLanguage language;
    language.productRoot = settings.ProgNameRoot;
    language.languageCode = settings.LanguageCode;
    language.defaultName = settings.DefaultName;
    return language;
}

} // namespace qlx
