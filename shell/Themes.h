#pragma once
// The program's look: the system's own (Qt's default style) or one of the
// named styles it carries, chosen by the setting "Windows theme" and applied
// once at start. "Windows match" follows the desktop's light or dark mode.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPalette;
class QStyle;
class QWidget;

namespace qlx {

inline const QString kThemeSystem = QStringLiteral("Windows");
inline const QString kThemeMatch = QStringLiteral("Windows match");
inline const QString kThemeModernDark = QStringLiteral("Windows11 Modern Dark");

// The desktop's colour scheme: true for dark, false for light, nothing when
// it cannot be read.
class IColorSchemeSource {
public:
    virtual ~IColorSchemeSource() = default;
    virtual std::optional<bool> PrefersDark() = 0;
};

// The desktop portal's "color-scheme" setting on the session bus.
std::shared_ptr<IColorSchemeSource> MakePortalColorSchemeSource();

// The source the program asks (the portal's until replaced); returns the
// previous one.
std::shared_ptr<IColorSchemeSource> SetColorSchemeSource(std::shared_ptr<IColorSchemeSource> source);

// Whether the desktop runs dark; an unreadable mode counts as light.
bool SystemUsesDarkMode();

// "Windows match" becomes the dark style or "Windows"; other settings stay.
QString ResolveTheme(const QString& setting);

// The style the named styles draw with (a new one, owned by the caller):
// Fusion, with check boxes and radio buttons outlined in the text colour on
// dark windows.
QStyle* MakeThemeStyle();

// The names of the styles the program carries (without "Windows"), sorted.
QStringList ThemeStyleNames();
bool IsThemeStyle(const QString& name);
// The colours of a named style.
QPalette ThemePalette(const QString& name);

// Applies a setting to the whole program and keeps it as the current one.
// A name that is no style of ours is refused with a message and leaves the
// look as it was.
void SetTheme(const QString& setting);
// The setting last given to SetTheme (empty before and after the run).
QString CurrentThemeSetting();
void ClearThemeSetting();
// The named style in use, empty while the system's look is on.
QString ActiveThemeStyle();

// Gives one window and everything in it a look ("Windows" or empty: the
// system's), leaving the rest of the program as it is.
void ApplyThemeToWidget(QWidget* widget, const QString& styleName);

} // namespace qlx
