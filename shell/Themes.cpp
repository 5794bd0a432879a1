/*
 * Turns a theme setting into a look for the whole program or for one window. SetTheme records the
 * setting, resolves it through the desktop's colour scheme if need be, then installs either the
 * system's style or a Fusion-based style with a palette built from the colour table. The system's
 * style name and palette are captured once, before the first replacement, so that SetTheme and
 * ApplyThemeToWidget can go back to them. g_themeLock guards the setting and the colour scheme
 * source; the active style's name and the kept system look are used without it.
 */
#include "shell/Themes.h"

#include "platform/Canvas.h"
#include "platform/MsgBox.h"
#include "base/ui/Controls.h"
#include "base/ui/Icons.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace qlx {

namespace {

// The colours of one named style; every named style draws with Fusion.
struct TThemeColors {
    // Compared exactly, case included, with the name in the setting.
    const char* Name;
    // Written as 0xRRGGBB without alpha; QColor makes them opaque. The rows below are filled by
    // position, so a column added or moved here must change in each row.
    QRgb Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText, Link;
};

// clang-format off
const TThemeColors kThemeColors[] = {
    {"Aqua Light Slate",       0xd9e1e8, 0x1b2631, 0xf4f7fa, 0xe6ecf1, 0x1b2631, 0xc9d5df, 0x1b2631, 0x3b8fc4, 0xffffff, 0x1f6fa8},
    {"Glossy",                 0x2b2b2b, 0xe8e8e8, 0x1e1e1e, 0x2a2a2a, 0xf0f0f0, 0x3c3c3c, 0xf0f0f0, 0x5c9ded, 0x000000, 0x8cc4ff},
    {"Glow",                   0x252830, 0xdfe3ea, 0x1b1d22, 0x262930, 0xe6e9ef, 0x343844, 0xe6e9ef, 0x37b6e8, 0x10141a, 0x6fd2f7},
    {"Iceberg Classico",       0xe3eaef, 0x1e2a33, 0xffffff, 0xeef3f6, 0x1e2a33, 0xd2dde5, 0x1e2a33, 0x5f8fb0, 0xffffff, 0x2c6a96},
    {"Sky",                    0xdcebf7, 0x13263a, 0xffffff, 0xebf4fb, 0x13263a, 0xc4dcf0, 0x13263a, 0x3399e0, 0xffffff, 0x0b6bbf},
    {"Slate Classico",         0xc7ccd1, 0x16191c, 0xeef0f2, 0xdde1e4, 0x16191c, 0xb4bbc2, 0x16191c, 0x55687a, 0xffffff, 0x2f4f6f},
    {"Tablet Dark",            0x1f1f1f, 0xf2f2f2, 0x141414, 0x222222, 0xf2f2f2, 0x2d2d2d, 0xf2f2f2, 0x2a7fd4, 0xffffff, 0x6db3ff},
    {"Tablet Light",           0xf7f7f7, 0x111111, 0xffffff, 0xf0f0f0, 0x111111, 0xe8e8e8, 0x111111, 0x2a7fd4, 0xffffff, 0x0a5cb8},
    {"Windows Dark",           0x2d2d30, 0xf1f1f1, 0x1e1e1e, 0x252526, 0xf1f1f1, 0x3e3e42, 0xf1f1f1, 0x007acc, 0xffffff, 0x4aa3ff},
    {"Windows Slate Gray",     0x4a545e, 0xf0f2f4, 0x3a424a, 0x444d56, 0xf0f2f4, 0x5a6570, 0xf0f2f4, 0x8fb0cf, 0x111820, 0xa9cdf0},
    {"Windows White Smoke",    0xf5f5f5, 0x202020, 0xffffff, 0xf0f0f0, 0x202020, 0xe6e6e6, 0x202020, 0x4d8fd6, 0xffffff, 0x1a66b3},
    {"Windows11 Modern Dark",  0x202020, 0xffffff, 0x1c1c1c, 0x272727, 0xffffff, 0x2d2d2d, 0xffffff, 0x4cc2ff, 0x000000, 0x99ebff},
    {"Windows11 Modern Light", 0xf3f3f3, 0x1b1b1b, 0xffffff, 0xf9f9f9, 0x1b1b1b, 0xfbfbfb, 0x1b1b1b, 0x005fb8, 0xffffff, 0x003e92},
    {"Windows11 Polar Dark",   0x1a2330, 0xe9eef5, 0x131a24, 0x1d2735, 0xe9eef5, 0x263243, 0xe9eef5, 0x6aa7e0, 0x0b1119, 0x9ccbf5},
    {"Windows11 Polar Light",  0xeef2f7, 0x18212b, 0xffffff, 0xf5f8fb, 0x18212b, 0xe1e8f0, 0x18212b, 0x2f74c0, 0xffffff, 0x1d5a9e},
};
// clang-format on

std::mutex g_themeLock;
// May be null by choice once g_schemeSourceSet is true; the desktop then counts as light.
std::shared_ptr<IColorSchemeSource> g_schemeSource;
// Tells "no source given yet", which brings in the portal's, from a source deliberately set to
// null.
bool g_schemeSourceSet = false;
// Kept as given, not resolved: "Windows match" stays "Windows match" here.
QString g_themeSetting;
// The resolved name of the style SetTheme installed last; empty means the system's look.
QString g_activeStyle;
// Qt's own look, taken before the first named style replaced it.
bool g_systemLookKept = false;
// A name and not a pointer, because QApplication deletes its old style when another one is set;
// SystemStyle makes a new instance from it.
QString g_systemStyleName;
// Null until KeepSystemLook has run under a QApplication, so its readers test it first.
QPalette* g_systemPalette = nullptr;

// The named styles' look: Fusion, whose check boxes and radio buttons
// outline their indicators a shade darker than the window, which vanishes
// on a dark window; there the outline takes the text colour instead.
class TThemeStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it is given.
    TThemeStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    // Fusion draws the element first and the outline goes over it, so check marks and other
    // primitives keep Fusion's drawing.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !option)
            return;
        // Lightness runs from 0 to 255. "Tablet Dark" with window 0x1f1f1f has 31 and gets the
        // outline; "Sky" with 0xdcebf7 has 233 and returns here.
        const QColor window = option->palette.color(QPalette::Window);
        if (window.lightness() >= 128)
            return;
        QColor edge = option->palette.color(QPalette::WindowText);
        // Partly transparent, and fainter for a disabled box: 170 of 255 is two thirds, 90 about
        // one third.
        edge.setAlpha(option->state & State_Enabled ? 170 : 90);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel inwards on each side puts the one-pixel pen on whole pixels and inside the
        // rectangle; a box 13 wide is stroked from 0.5 to 12.5.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(r);
        else
            painter->drawRoundedRect(r, 1.5, 1.5);
        painter->restore();
    }
};

const TThemeColors* FindThemeColors(const QString& name)
{
    for (const TThemeColors& c : kThemeColors)
        if (name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

// Must run before any style or palette is replaced, or it would keep a named style's look as the
// system's. Without a QApplication it leaves the flag false, so a later call can still take the
// look.
void KeepSystemLook()
{
    if (g_systemLookKept || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    g_systemLookKept = true;
    g_systemStyleName = QApplication::style()->name();
    g_systemPalette = new QPalette(QApplication::palette());
    KeepSystemColours(*g_systemPalette);
}

// Makes a new style on each call, for the caller to hand over. Fusion steps in when no name was
// kept or the factory does not know it.
QStyle* SystemStyle()
{
    QStyle* style = g_systemStyleName.isEmpty() ? nullptr : QStyleFactory::create(g_systemStyleName);
    return style ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// The portal answers ReadOne with the value, Read with the value wrapped
// once more; both come back as variants holding variants.
std::optional<bool> DarkFromPortalReply(const QDBusMessage& reply)
{
    // An error reply, such as for an unknown method or a timeout, is no answer and not "light".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant v = reply.arguments().constFirst();
    // Peels one wrapper per round: ReadOne's answer takes one, Read's two. The bound of three
    // stops on deeper nesting, which then fails the number conversion below.
    for (int depth = 0; depth < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    // 1: the user prefers dark; 0 (no preference) and 2 (light) are light.
    return scheme == 1;
}

class TPortalColorScheme : public IColorSchemeSource {
public:
    // Blocks the calling thread while it waits. With no session bus it gives up at once.
    std::optional<bool> PrefersDark() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return std::nullopt;
        const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
        const QString iface = QStringLiteral("org.freedesktop.portal.Settings");
        const QVariantList args{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")};
        // A desktop without the portal must not hold up the start.
        constexpr int kPortalTimeoutMs = 1000;
        // Read is asked only when ReadOne gave no usable answer. Both may run into the timeout, so
        // the wait can reach two seconds.
        for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, method);
            call.setArguments(args);
            const std::optional<bool> dark = DarkFromPortalReply(bus.call(call, QDBus::Block, kPortalTimeoutMs));
            // Tests that there is an answer, not that it is dark: a light answer ends the loop
            // too.
            if (dark)
                return dark;
        }
        return std::nullopt;
    }
};

} // namespace

QStyle* MakeThemeStyle()
{
    return new TThemeStyle;
}

std::shared_ptr<IColorSchemeSource> MakePortalColorSchemeSource()
{
    return std::make_shared<TPortalColorScheme>();
}

// The swap leaves the former source in the parameter, which is returned. The result is null when
// none was in place yet, as the portal's is made only on the first question. Passing null is
// allowed and keeps the portal from being asked.
std::shared_ptr<IColorSchemeSource> SetColorSchemeSource(std::shared_ptr<IColorSchemeSource> source)
{
    std::lock_guard lock(g_themeLock);
    std::swap(source, g_schemeSource);
    g_schemeSourceSet = true;
    return source;
}

bool SystemUsesDarkMode()
{
    std::shared_ptr<IColorSchemeSource> source;
    {
        // Only the pointer is copied under the lock. The question itself may block on the bus, and
        // the copy keeps the source alive if another replaces it meanwhile.
        std::lock_guard lock(g_themeLock);
        if (!g_schemeSourceSet) {
            g_schemeSource = MakePortalColorSchemeSource();
            g_schemeSourceSet = true;
        }
        source = g_schemeSource;
    }
    if (!source)
        return false;
    // A source that throws counts as unreadable, and so as light, so that the theme can still be
    // set.
    try {
        return source->PrefersDark().value_or(false);
    } catch (const std::exception&) {
        return false;
    }
}

// Asks the desktop anew on each call with "Windows match", so two calls can differ if the user
// changes the mode in between.
QString ResolveTheme(const QString& setting)
{
    if (setting == kThemeMatch)
        return SystemUsesDarkMode() ? kThemeModernDark : kThemeSystem;
    return setting;
}

QStringList ThemeStyleNames()
{
    QStringList names;
    for (const TThemeColors& c : kThemeColors)
        names << QString::fromLatin1(c.Name);
    // Sorted by character code, so a space comes before a digit: "Windows White Smoke" precedes
    // "Windows11 Modern Dark".
    std::sort(names.begin(), names.end());
    return names;
}

// False for "Windows" and "Windows match" as well, since neither has a row in the table.
bool IsThemeStyle(const QString& name)
{
    return FindThemeColors(name) != nullptr;
}

// An unknown name gives a default palette, so callers check IsThemeStyle first. Roles without a
// column in the table are derived from the window, button and link colours.
QPalette ThemePalette(const QString& name)
{
    const TThemeColors* c = FindThemeColors(name);
    if (!c)
        return QPalette();
    QPalette p;
    const QColor window(c->Window), button(c->Button), text(c->Text);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, QColor(c->WindowText));
    p.setColor(QPalette::Base, QColor(c->Base));
    p.setColor(QPalette::AlternateBase, QColor(c->AlternateBase));
    p.setColor(QPalette::ToolTipBase, QColor(c->Base));
    p.setColor(QPalette::ToolTipText, text);
    // Moves the window colour towards the text: on "Tablet Dark" a value of 31 rises to about 68,
    // on "Tablet Light" 247 falls to about 154.
    p.setColor(QPalette::PlaceholderText,
               QColor(c->Window).lightness() < 128 ? window.lighter(220) : window.darker(160));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, QColor(c->ButtonText));
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(c->Highlight));
    p.setColor(QPalette::HighlightedText, QColor(c->HighlightedText));
    p.setColor(QPalette::Link, QColor(c->Link));
    p.setColor(QPalette::LinkVisited, QColor(c->Link).darker(130));
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Disabled texts halfway to their background.
    auto blend = [](const QColor& a, const QColor& b) {
        // The mean of each channel: on "Tablet Light" 17 for the text and 247 for the window give
        // 132.
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    // The calls above set a role for all colour groups at once, so the disabled colours must come
    // after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, blend(QColor(c->WindowText), window));
    p.setColor(QPalette::Disabled, QPalette::Text, blend(text, QColor(c->Base)));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, blend(QColor(c->ButtonText), button));
    p.setColor(QPalette::Disabled, QPalette::Highlight, blend(QColor(c->Highlight), window));
    return p;
}

// Needs the GUI thread, as it changes the application's style and palette. Without a QApplication
// only the setting is recorded.
void SetTheme(const QString& setting)
{
    {
        // Recorded before the name is checked, so CurrentThemeSetting reports a refused name too,
        // while ActiveThemeStyle keeps the one in use.
        std::lock_guard lock(g_themeLock);
        g_themeSetting = setting;
    }
    const QString style = ResolveTheme(setting);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    KeepSystemLook();
    if (style.isEmpty() || style == kThemeSystem) {
        // With the system's look already on there is nothing to undo, and style, palette and icons
        // are left alone.
        if (!g_activeStyle.isEmpty()) {
            QApplication::setStyle(SystemStyle());
            if (g_systemPalette)
                QApplication::setPalette(*g_systemPalette);
            g_activeStyle.clear();
            ChooseIconTheme(IsDarkStyle());
        }
        return;
    }
    // Reached only by names outside the table: "Windows match" has become "Windows" or a style
    // with a row by now.
    if (!IsThemeStyle(style)) {
        MsgBox(QStringLiteral("El estilo \"%1\" no está disponible; se mantiene el aspecto actual.").arg(style),
               QStringLiteral("Tema de Windows"), MB_OK | MB_ICONERROR);
        return;
    }
    // The application takes ownership of the style. The palette follows it so that the table's
    // colours are the ones that stay.
    QApplication::setStyle(MakeThemeStyle());
    QApplication::setPalette(ThemePalette(style));
    g_activeStyle = style;
    // Icons drawn for light backgrounds vanish on a dark one.
    ChooseIconTheme(IsDarkStyle());
}

QString CurrentThemeSetting()
{
    std::lock_guard lock(g_themeLock);
    return g_themeSetting;
}

// Forgets the setting only; the style and palette on screen stay.
void ClearThemeSetting()
{
    std::lock_guard lock(g_themeLock);
    g_themeSetting.clear();
}

// Differs from CurrentThemeSetting under "Windows match": on a dark desktop this gives "Windows11
// Modern Dark".
QString ActiveThemeStyle()
{
    return g_activeStyle;
}

// Unlike SetTheme, an unknown name quietly gives the system's look. The name is not resolved
// either, so "Windows match" must go through ResolveTheme first to follow the desktop.
void ApplyThemeToWidget(QWidget* widget, const QString& styleName)
{
    if (!widget)
        return;
    KeepSystemLook();
    const bool system = styleName.isEmpty() || styleName == kThemeSystem || !IsThemeStyle(styleName);
    QStyle* style = system ? SystemStyle() : MakeThemeStyle();
    if (!style)
        return;
    // The style lives as long as the window it draws; an earlier preview's
    // style goes once nothing uses it any more.
    style->setParent(widget);
    // QWidget::setStyle does not reach child widgets, so each existing one is set in turn. Widgets
    // added later keep the application's style.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    // Already includes the new style, whose parent was set above; the test against style below
    // keeps it from being deleted.
    const QList<QStyle*> before = widget->findChildren<QStyle*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : widgets)
        w->setStyle(style);
    for (QStyle* old : before)
        if (old != style)
            old->deleteLater();
    const QPalette palette
        = system ? (g_systemPalette ? *g_systemPalette : style->standardPalette()) : ThemePalette(styleName);
    // Set on the top widget alone, since Qt passes a palette on to child widgets.
    widget->setPalette(palette);
}

} // namespace qlx
