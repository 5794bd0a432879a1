// The look of the program: resolving "Windows match" through the desktop's
// colour scheme, applying a setting, and the theme dialog.

#include "shell/ThemeDi.h"
#include "shell/Themes.h"

#include "platform/Canvas.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qlx;
using namespace qlx::test;

namespace {

// Applies theme settings and works the theme dialog against a fake desktop colour scheme, then
// checks the application's style and palette and the dialog's widgets. The fixture installs the
// fake scheme before a test runs; the test sets its answer, calls SetTheme, which resolves the
// match setting through that source, and reads back the active style. Dialog tests go through
// OpenDialog, whose callbacks only record the saved setting and the restart in the fixture. Style
// and palette belong to the whole process, so TearDown has to bring the system look back before
// the next SetUp captures it.
class TFakeColorScheme : public IColorSchemeSource {
public:
    std::optional<bool> PrefersDark() override
    {
        ++Asked;
        // Throwing stands for a desktop that cannot be asked, which differs from the empty answer
        // of one that has no preference.
        if (Fails)
            throw std::runtime_error("no bus");
        return Dark;
    }
    // True is dark, false is light, and empty, the initial value, is no preference.
    std::optional<bool> Dark;
    bool Fails = false;
    int Asked = 0;
};

// A fake desktop for each test; the program's look and setting go back to
// the system's afterwards.
class ThemesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheme = std::make_shared<TFakeColorScheme>();
        previous = SetColorSchemeSource(scheme);
        // Captured before the test body applies a theme, so these two hold the look that the
        // system setting must restore.
        systemStyle = QApplication::style()->name();
        systemWindow = QApplication::palette().color(QPalette::Window);
    }
    void TearDown() override
    {
        // SetTheme also records its argument as the current setting, so the setting is cleared
        // after the look is restored. The earlier colour source comes back last.
        SetTheme(kThemeSystem);
        ClearThemeSetting();
        SetColorSchemeSource(previous);
    }

    // A dialog as the main window opens it, with its restart recorded.
    TThemeDi* OpenDialog(bool windows)
    {
        TThemeDi::TActions actions;
        // Both callbacks capture the fixture, so the dialog must be gone before the fixture is.
        actions.SaveSetting = [this](const QString& s) {
            saved << s;
        };
        actions.Restart = [this] {
            ++restarts;
        };
        // There is no parent to free the dialog. It frees itself after OK or Cancel; a test that
        // ends in neither way has to delete it.
        auto* d = new TThemeDi(nullptr, std::move(actions));
        d->Init(windows);
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    static void Settle()
    {
        // Several rounds, because handling one event can post another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<TFakeColorScheme> scheme;
    std::shared_ptr<IColorSchemeSource> previous;
    QString systemStyle;
    QColor systemWindow;
    QStringList saved;
    int restarts = 0;
};

} // namespace

TEST_F(ThemesTest, WindowsMatchFollowsTheDesktop)
{
    struct Case {
        const char* what;
        QString setting;
        std::optional<bool> dark;
        bool fails;
        QString expected;
    };
    // Only the match setting depends on the desktop: the last three cases have a dark one and
    // still expect their setting back unchanged, even the empty one. In the failing case the fake
    // throws before it returns anything, so ResolveTheme must catch the exception and go on as for
    // a light desktop.
    const Case cases[] = {
        {"dark desktop", kThemeMatch, true, false, kThemeModernDark},
        {"light desktop", kThemeMatch, false, false, kThemeSystem},
        {"no answer counts as light", kThemeMatch, std::nullopt, false, kThemeSystem},
        {"a failing bus counts as light", kThemeMatch, std::nullopt, true, kThemeSystem},
        {"a named style stays", "Glow", true, false, "Glow"},
        {"the system look stays", kThemeSystem, true, false, kThemeSystem},
        {"empty stays", "", true, false, ""},
    };
    for (const Case& c : cases) {
        scheme->Dark = c.dark;
        scheme->Fails = c.fails;
        EXPECT_EQ(ResolveTheme(c.setting), c.expected) << c.what;
    }
}

TEST_F(ThemesTest, TheStylesOfTheProgram)
{
    const QStringList names = ThemeStyleNames();
    EXPECT_TRUE(names.contains(kThemeModernDark));
    // The system look is a setting without a style of its own, so it must not be offered among the
    // style names.
    EXPECT_FALSE(names.contains(kThemeSystem));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // QColor lightness runs from 0 to 255, so the dark window must fall in the lowest quarter and
    // the light one in the highest.
    EXPECT_TRUE(ThemePalette(kThemeModernDark).color(QPalette::Window).lightness() < 64);
    EXPECT_TRUE(ThemePalette("Windows11 Modern Light").color(QPalette::Window).lightness() > 192);
    // Text is readable on every style's own background.
    for (const QString& n : names) {
        // Base is the background of lists and edit fields. The absolute difference serves light
        // and dark styles alike: lightness 230 on 40 passes with 190, 140 on 60 fails with 80.
        const QPalette p = ThemePalette(n);
        EXPECT_GT(std::abs(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness()), 100)
            << n.toStdString();
    }
}

TEST_F(ThemesTest, SetThemeChangesTheWholeProgramAndBack)
{
    scheme->Dark = true;
    SetTheme(kThemeMatch);
    // The setting and the style it leads to are kept apart: the setting stays at match while the
    // active style is the dark one it resolved to.
    EXPECT_EQ(CurrentThemeSetting(), kThemeMatch);
    EXPECT_EQ(ActiveThemeStyle(), kThemeModernDark);
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->baseStyle()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ThemePalette(kThemeModernDark).color(QPalette::Window));

    SetTheme(kThemeSystem);
    // The system look is reported as an empty style name; the dialog tests use this to choose the
    // argument for Init.
    EXPECT_EQ(ActiveThemeStyle(), "");
    EXPECT_EQ(QApplication::style()->name(), systemStyle);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), systemWindow);

    // Light desktop: the system's look.
    scheme->Dark = false;
    SetTheme(kThemeMatch);
    EXPECT_EQ(ActiveThemeStyle(), "");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), systemWindow);
}

TEST_F(ThemesTest, ADarkStyleLeavesTheGridInTheDesktopsWindowColours)
{
    // Read while the system look is active, as the reference for the checks under the dark style.
    const TColor window = ColorToRGB(clSysWindow), text = ColorToRGB(clSysWindowText);
    SetTheme(kThemeModernDark);
    // If the style's own base colour equalled the desktop's window colour, the checks below would
    // pass without proving anything.
    ASSERT_NE(QApplication::palette().color(QPalette::Base), ToQColor(window)) << "the style is dark";
    // Squares and their letters, on screen, in pictures and on paper.
    EXPECT_EQ(ColorToRGB(clSysWindow), window);
    EXPECT_EQ(ColorToRGB(clSysWindowText), text);
    SetTheme(kThemeSystem);
    EXPECT_EQ(ColorToRGB(clSysWindow), window);
}

// On a dark style a check box's and a radio button's indicator stands out
// from the window: its outline is far lighter than the window colour.
TEST_F(ThemesTest, ADarkStyleOutlinesCheckBoxesAndRadioButtons)
{
    auto edgeContrast = [](QWidget& w, const QColor& window) {
        // The widget is never shown or laid out, so it needs its size set before it is rendered.
        w.setFixedSize(w.sizeHint());
        QImage shot(w.size(), QImage::Format_RGB32);
        w.render(&shot);
        // The lightest pixel in the indicator's square at the left.
        const int side = std::min(shot.height(), 18);
        // Starting at 0 means that an outline darker than the window gives 0, not a negative
        // value. With a window lightness of 43 and an outline of 140 the result is 97, above the
        // limit of 80.
        int best = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                best = std::max(best, QColor(shot.pixel(x, y)).lightness() - window.lightness());
        return best;
    };
    for (const char* name : {"Windows11 Modern Dark", "Tablet Dark", "Windows Dark"}) {
        SetTheme(QString::fromLatin1(name));
        const QColor window = QApplication::palette().color(QPalette::Window);
        QCheckBox check(QStringLiteral("X"));
        QRadioButton radio(QStringLiteral("X"));
        EXPECT_GE(edgeContrast(check, window), 80) << name;
        EXPECT_GE(edgeContrast(radio, window), 80) << name;
    }
    SetTheme(kThemeSystem);
}

TEST_F(ThemesTest, AnUnknownStyleIsRefusedWithAMessage)
{
    // A named style comes first, so that a refusal, which keeps Glow, can be told from a fall back
    // to the system look, which would leave the name empty.
    SetTheme("Glow");
    ASSERT_EQ(ActiveThemeStyle(), "Glow");
    MsgBoxes().Clear();
    SetTheme("No Such Style");
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains("No Such Style"));
    EXPECT_EQ(ActiveThemeStyle(), "Glow");
}

TEST_F(ThemesTest, TheDialogOpensOnTheChoiceInUse)
{
    struct Case {
        const char* what;
        QString setting;
        bool dark;
        const char* ticked;
        QString selected;
        bool preview;
    };
    // The ticked button follows the resolved style as well as the stored setting: match on a light
    // desktop ticks DefRadio, as the system look results, while on a dark one it ticks WinDefRadio
    // and selects the dark style in the list.
    const Case cases[] = {
        {"system look, match stored", kThemeMatch, false, "DefRadio", "", false},
        {"system look, nothing stored", "", false, "DefRadio", "", false},
        {"dark by match", kThemeMatch, true, "WinDefRadio", kThemeModernDark, true},
        {"a named style", "Sky", false, "CustomRadio", "Sky", true},
    };
    for (const Case& c : cases) {
        scheme->Dark = c.dark;
        SetTheme(c.setting);
        TThemeDi* d = OpenDialog(ActiveThemeStyle().isEmpty());
        EXPECT_EQ(d->Old, c.setting) << c.what;
        auto* ticked = d->findChild<QRadioButton*>(c.ticked);
        ASSERT_NE(ticked, nullptr);
        EXPECT_TRUE(ticked->isChecked()) << c.what;
        QListWidget* list = d->findChild<QListWidget*>("InstThemes");
        EXPECT_EQ(list->currentItem() ? list->currentItem()->text() : QString(), c.selected) << c.what;
        EXPECT_EQ(d->findChild<QGroupBox*>("Preview")->isVisible(), c.preview) << c.what;
        // Opening the dialog is no choice yet, so the button waits for a click.
        EXPECT_FALSE(d->findChild<QPushButton*>("OKBtn")->isEnabled()) << c.what;
        delete d;
    }
}

TEST_F(ThemesTest, CustomWithoutAStyleKeepsRestartOff)
{
    TThemeDi* d = OpenDialog(true);
    auto* ok = d->findChild<QPushButton*>("OKBtn");
    // CustomRadio alone names no style, so there is nothing to restart with. WinDefRadio is a
    // complete choice and enables the button at once.
    d->findChild<QRadioButton*>("CustomRadio")->click();
    Settle();
    EXPECT_FALSE(ok->isEnabled());
    d->findChild<QRadioButton*>("WinDefRadio")->click();
    Settle();
    EXPECT_TRUE(ok->isEnabled());
    delete d;
}

TEST_F(ThemesTest, OKWritesAndRestartsOnlyOnAChange)
{
    struct Case {
        const char* what;
        QString stored;
        bool darkBefore; // the desktop when the program started
        const char* choose; // a radio button, or a style name of the list
        QStringList saved;
        int restarts;
    };
    // A click enables OK even for the choice already in use; the comparison with the stored
    // setting shows only in what OK does. Sky chosen over Sky saves nothing and does not restart,
    // while going from Glow to the default saves the system setting and restarts once.
    const Case cases[] = {
        {"system look, default again", "", false, "DefRadio", {}, 0},
        {"system look, match chosen", "", false, "WinDefRadio", {kThemeMatch}, 1},
        {"match stored, match again", kThemeMatch, true, "WinDefRadio", {}, 0},
        {"a style, back to the default", "Glow", false, "DefRadio", {kThemeSystem}, 1},
        {"a style chosen from the list", "", false, "Sky", {"Sky"}, 1},
        {"the same style again", "Sky", false, "Sky", {}, 0},
    };
    for (const Case& c : cases) {
        // The records belong to the fixture and would otherwise carry over from the case before.
        saved.clear();
        restarts = 0;
        scheme->Dark = c.darkBefore;
        SetTheme(c.stored);
        TThemeDi* d = OpenDialog(ActiveThemeStyle().isEmpty());
        QPointer<TThemeDi> alive(d);
        // The text is first tried as a radio button's object name; if there is no such button, it
        // is a style in the list.
        if (auto* radio = d->findChild<QRadioButton*>(c.choose)) {
            radio->click();
        } else {
            QListWidget* list = d->findChild<QListWidget*>("InstThemes");
            const QList<QListWidgetItem*> items = list->findItems(c.choose, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << c.what;
            list->setCurrentItem(items[0]);
            // setCurrentItem moves the selection without a click, so the click handler is called
            // by hand. It must tick CustomRadio itself.
            d->InstThemesClick();
            EXPECT_TRUE(d->findChild<QRadioButton*>("CustomRadio")->isChecked()) << c.what;
        }
        Settle();
        auto* ok = d->findChild<QPushButton*>("OKBtn");
        ASSERT_TRUE(ok->isEnabled()) << c.what;
        ok->click();
        Settle();
        // A deferred delete waits for an event loop, and none runs here. Asking for this event
        // type delivers it, so the guarded pointer can show that the dialog is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(saved, c.saved) << c.what;
        EXPECT_EQ(restarts, c.restarts) << c.what;
        EXPECT_TRUE(alive.isNull()) << c.what << ": the dialog closes and frees itself";
        // Does nothing once the dialog has freed itself, as the pointer is then null; it cleans up
        // only when the expectation above failed.
        delete alive.data();
    }
}

TEST_F(ThemesTest, CancelChangesNothing)
{
    TThemeDi* d = OpenDialog(true);
    QPointer<TThemeDi> alive(d);
    // A real change is chosen first, so that cancelling has something to discard.
    d->findChild<QRadioButton*>("WinDefRadio")->click();
    Settle();
    d->findChild<QPushButton*>("Button2")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(alive.isNull());
    // Only the dialog previewed the choice: the program's look is as it was.
    EXPECT_EQ(QApplication::style()->name(), systemStyle);
}
