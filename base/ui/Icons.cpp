#include "base/ui/Icons.h"

#include "base/OwnIcons.h"
#include "base/ui/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

// A name every usable theme has; a theme without it is taken as not having
// the standard names at all.
const QString kProbeName = QStringLiteral("document-open");

bool ThemeInstalled(const QString& theme)
{
    for (const QString& folder : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(folder).filePath(theme + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

bool ThemeHasStandardNames(const QString& theme)
{
    if (theme.isEmpty() || theme == QStringLiteral("hicolor"))
        return false;
    const QString before = QIcon::themeName();
    QIcon::setThemeName(theme);
    const bool has = QIcon::hasThemeIcon(kProbeName);
    QIcon::setThemeName(before);
    return has;
}

QString& DesktopTheme()
{
    // The theme the platform chose before we changed anything.
    static QString theme = QIcon::themeName();
    return theme;
}

} // namespace

QIcon OwnIcon(const QString& fileName)
{
    const QString path = OwnIconPath(fileName);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon ProgramIcon()
{
    return OwnIcon(QStringLiteral("quorlex.svg"));
}

QIcon ThemedIcon(const QStringList& names, const QString& ownFile)
{
    for (const QString& name : names)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return ownFile.isEmpty() ? QIcon() : OwnIcon(ownFile);
}

QString ChooseIconTheme(bool dark)
{
    const QString desktop = DesktopTheme();
    // The desktop's theme follows the desktop's colours; it is kept while
    // the program shows them too.
    if (!dark && ThemeHasStandardNames(desktop)) {
        QIcon::setThemeName(desktop);
        return desktop;
    }
    const QStringList candidates = dark ? QStringList{QStringLiteral("breeze-dark"), QStringLiteral("Adwaita")}
                                        : QStringList{QStringLiteral("breeze"), QStringLiteral("Adwaita")};
    for (const QString& theme : candidates) {
        if (ThemeInstalled(theme) && ThemeHasStandardNames(theme)) {
            QIcon::setThemeName(theme);
            // Names one theme lacks come from the other.
            QIcon::setFallbackThemeName(theme.startsWith(QStringLiteral("breeze")) ? QStringLiteral("Adwaita")
                                                                                   : QStringLiteral("hicolor"));
            return theme;
        }
    }
    if (ThemeHasStandardNames(desktop)) {
        QIcon::setThemeName(desktop);
        return desktop;
    }
    return {};
}

void SetUpProgramIcons()
{
    DesktopTheme();
    QApplication::setWindowIcon(ProgramIcon());
    ChooseIconTheme(IsDarkStyle());
}

} // namespace qlx
