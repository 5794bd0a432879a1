/*
 * Drives real Qt widgets and dialogs and checks what a user would see: link label, scaling glyph
 * buttons, number box, symbol icons, hint window, file dialogs and saved window bounds. Synthetic
 * events and timers play the user, while replaceable hooks (URL opener, hint presenter, file
 * dialog responder) catch what would leave the program. Those hooks, the application palette, the
 * icon theme and the mask of switched-off hints are shared by the whole process, so a test that
 * changes one restores or clears it at its end. Modal windows are answered by timers started
 * before the call that blocks.
 */
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/SettingFile.h"
#include "base/ui/Controls.h"
#include "base/ui/Dialogs.h"
#include "base/ui/HintForm.h"
#include "base/ui/Icons.h"
#include "base/OwnIcons.h"
#include "base/ui/WindowProcs.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QFileDialog>
#include "base/ui/FileDialogs.h"

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// sendEvent delivers straight to the widget, so its handler has run when this returns and no event
// loop is needed. The release names the left button as the one that changed but reports none still
// held, as Qt does for a real click.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos = {2, 2})
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// With a single colour, one pixel tells which source picture a glyph was made from, and its size
// tells how it was scaled.
QImage Solid(int size, QColor c)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

// ---- TUrlLabel ------------------------------------------------------------------

TEST(UrlLabel, ClickOpensTheAddressThroughOpenURL)
{
    std::vector<QString> opened;
    // The opener records the address and reports success, so no browser starts.
    auto old = SetUrlOpener([&](const QUrl& u) {
        opened.push_back(u.toString());
        return true;
    });
    TUrlLabel label;
    label.setText("web");
    label.resize(100, 20);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 0x80));

    label.SetURL("  example.com/help  ");
    SendMouse(&label, QEvent::MouseButtonPress);
    EXPECT_EQ(label.FontColor(), QColor(0x80, 0, 0x80)); // active colour while held
    SendMouse(&label, QEvent::MouseButtonRelease);
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 0x80));
    // The count is taken after a press and a release: one full click must give exactly one call.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.com/help");

    // Local files are never handed on.
    label.SetURL("file:///etc/passwd");
    SendMouse(&label, QEvent::MouseButtonPress);
    SendMouse(&label, QEvent::MouseButtonRelease);
    // A bare absolute path must be refused like the file: address above, so the count stays at 1.
    label.SetURL("/usr/bin/xterm");
    SendMouse(&label, QEvent::MouseButtonPress);
    SendMouse(&label, QEvent::MouseButtonRelease);
    EXPECT_EQ(opened.size(), 1u);
    // The opener holds a reference to the local vector and must not outlive this test.
    SetUrlOpener(old);
}

// ---- TDPISpeedButton ---------------------------------------------------------------------

TEST(DPISpeedButton, HighResolutionGlyphFollowsTheScale)
{
    TDPISpeedButton b;
    b.SetGlyph(Solid(16, Qt::red));
    b.SetHighResGlyph(Solid(32, Qt::blue));
    // 144 dpi is 1.5 times 96, so the shown glyph measures 16 * 1.5 = 24 pixels, while GetLowRes
    // still returns the designed 16. Scaling must not overwrite the designed picture, or the
    // return to 96 below could not show it again.
    b.ChangeScale(144, 144);
    EXPECT_EQ(b.Glyph().size(), QSize(24, 24));
    EXPECT_EQ(b.GetLowRes().size(), QSize(16, 16));
    b.ChangeScale(96, 96);
    EXPECT_EQ(b.Glyph().size(), QSize(16, 16));
    EXPECT_EQ(b.Glyph().pixelColor(8, 8), QColor(Qt::red));
    b.ChangeScale(120, 120); // not above 120: the designed glyph
    EXPECT_EQ(b.Glyph().size(), QSize(16, 16));
}

TEST(DPISpeedButton, UnscaledHighResAndDoubledLowRes)
{
    const QString file = test::TempDir() + "/hi.bmp";
    ASSERT_TRUE(Solid(32, Qt::green).save(file));
    TDPISpeedButton b;
    b.SetGlyph(Solid(16, Qt::red));
    ASSERT_TRUE(b.LoadHighRes(file));
    // Loading from a file switches scaling of the high-resolution picture off; it is then shown at
    // its own 32 pixels or not at all.
    EXPECT_FALSE(b.ScaleHighRes);
    b.ChangeScale(144, 144);
    EXPECT_EQ(b.Glyph().size(), QSize(16, 16)); // unscaled glyph only above 191
    b.ChangeScale(192, 192);
    EXPECT_EQ(b.Glyph().size(), QSize(32, 32));

    // Dropping the high-resolution picture rebuilds the glyph at once: it is back to 16 pixels
    // with no ChangeScale in between.
    b.ClearExtended();
    EXPECT_TRUE(b.ScaleHighRes);
    EXPECT_EQ(b.Glyph().size(), QSize(16, 16));
    // With no high-resolution picture left, the designed one is doubled at 192 dpi: 16 * 2 = 32.
    // The red pixel proves the source, since the dropped picture was green.
    b.ScaleLowRes = true;
    b.ChangeScale(192, 192);
    EXPECT_EQ(b.Glyph().size(), QSize(32, 32));
    EXPECT_EQ(b.Glyph().pixelColor(16, 16), QColor(Qt::red));
}

TEST(DPISpeedButton, InvertColors)
{
    TDPISpeedButton b;
    b.SetGlyph(Solid(4, QColor(255, 0, 16)));
    b.SetHighResGlyph(Solid(8, QColor(0, 0, 0)));
    b.InvertColors();
    // Each channel becomes 255 minus itself: (255, 0, 16) gives (0, 255, 239). Both pictures are
    // inverted, so a later change of scale does not bring the old colours back.
    EXPECT_EQ(b.Glyph().pixelColor(1, 1), QColor(0, 255, 239));
    EXPECT_EQ(b.HighResGlyph().pixelColor(1, 1), QColor(255, 255, 255));
}

TEST(DropDownSpeedButton, DrawsItsArrowGlyph)
{
    TDropDownSpeedButton b;
    b.resize(40, 24);
    b.ChangeScale(96, 96);
    // Three quarters of the height of 24 would be 18, but the glyph stops at 15 at this scale.
    EXPECT_EQ(b.Glyph().size(), QSize(15, 15));
    const QColor arrow = b.palette().color(QPalette::ButtonText);
    // Colours come from the button's own palette, so the test does not depend on the style in use.
    // rgb() reduces both sides to 8 bits a channel before they are compared.
    EXPECT_EQ(b.Glyph().pixelColor(7, 7).rgb(), arrow.rgb()); // the arrow's middle
    EXPECT_EQ(b.Glyph().pixelColor(0, 0).rgb(), b.palette().color(QPalette::Button).rgb());
    b.resize(40, 12);
    // The scale is set again after the resize so that the glyph is worked out from the new height:
    // 12 * 3 / 4 = 9.
    b.ChangeScale(96, 96);
    EXPECT_EQ(b.Glyph().size(), QSize(9, 9)); // three quarters of the height
    // A right-to-left layout is how Qt places a button's icon to the right of its text.
    EXPECT_EQ(b.layoutDirection(), Qt::RightToLeft);
}

TEST(DpiImage, DrawsSmoothlyStretched)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixelColor(0, 0, Qt::black);
    src.setPixelColor(1, 0, Qt::white);
    QImage out(8, 1, QImage::Format_RGB32);
    QPainter p(&out);
    // Two pixels are stretched over eight. Without smoothing, pixel 4 would come from source pixel
    // 1 and be pure white, so a value strictly between 0 and 255 shows blending.
    DrawHalftone(p, out.rect(), src);
    // The painter must be finished before the image's pixels are read.
    p.end();
    const int mid = qGray(out.pixel(4, 0));
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 255); // blended, not a hard edge
}

// ---- TIntNumberBox ---------------------------------------------------------------------

TEST(IntNumberBox, ReportsOnlyWholeNumbersNotBelowTheMinimum)
{
    TIntNumberBox box;
    box.setMinimum(2);
    box.SetMaxValueInt(50);
    box.SetIncrement(5);
    int changes = 0;
    QObject::connect(&box, &TIntNumberBox::Changed, [&] { ++changes; });
    // The inner line edit is reached directly to play typing. setText emits textChanged but not
    // textEdited, so the box has to follow the former for the count to move.
    QLineEdit* edit = box.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // "1" is a whole number but lies below the minimum of 2; the other texts are no numbers. The
    // counter is never reset, so it must still be 0 after each.
    for (const char* text : {"1", "", "abc", " "}) {
        edit->setText(text);
        EXPECT_EQ(changes, 0) << text;
    }
    edit->setText("12");
    EXPECT_EQ(changes, 1);
    // A value set by the program is signalled as well, and only once: the counter goes from 1 to
    // 2.
    box.SetValue(20);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box.Value(), 20);
    EXPECT_EQ(box.Increment(), 5);
    EXPECT_EQ(box.MaxValueInt(), 50);
}

// ---- Other controls -----------------------------------------------------------------

TEST(ActivityIndicator, WhiteUnderADarkStyle)
{
    const QPalette old = QApplication::palette();
    EXPECT_FALSE(IsDarkStyle());
    EXPECT_EQ(TActivityIndicator().IndicatorColor(), QColor(Qt::black));
    // Only the window colour is darkened, which is enough for IsDarkStyle. The indicator is
    // constructed after the change, so it need not follow a palette that changes during its life.
    QPalette dark = old;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    EXPECT_TRUE(IsDarkStyle());
    EXPECT_EQ(TActivityIndicator().IndicatorColor(), QColor(Qt::white));
    QApplication::setPalette(old);
}

TEST(AlwaysEnabledForm, EnablesItselfAgain)
{
    TAlwaysEnabledForm form;
    form.setEnabled(false);
    // Disabling works at first; the form enables itself only when the event loop runs, hence
    // processEvents before the second check.
    EXPECT_FALSE(form.isEnabled());
    QApplication::processEvents();
    EXPECT_TRUE(form.isEnabled());
}

TEST(SmallHelpers, EnableGroupTouchesDirectChildrenOnly)
{
    QGroupBox group;
    auto* a = new QPushButton(&group);
    auto* inner = new QWidget(&group);
    auto* deep = new QPushButton(inner);
    deep->setEnabled(true);
    // The button inside the inner widget is not touched itself: Qt disables it with its parent and
    // enables it with its parent again, as long as it was not disabled on its own.
    EnableGroup(&group, false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(group.isEnabled());
    EnableGroup(&group, true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(deep->isEnabled());
}

TEST(SmallHelpers, SymbolGlyphs)
{
    QPushButton b;
    SetSymbolGlyph(&b, "options");
    // Without a picture from an icon theme the button shows a character, here the gear U+2699.
    EXPECT_EQ(b.text(), QString(QChar(0x2699)));
    SetSymbolGlyph(&b, "find");
    EXPECT_FALSE(b.text().isEmpty());
    try {
        SetSymbolGlyph(&b, "search");
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(), "Unknown button type");
    }
}

// With an icon theme (scripts/setup installs one) the option and find
// buttons show its gear and magnifier; an action keeps its caption.
TEST(SmallHelpers, SymbolGlyphsTakeTheIconThemesPictures)
{
    const QString before = QIcon::themeName();
    ASSERT_FALSE(ChooseIconTheme(false).isEmpty()) << "no icon theme with the standard names is installed";
    QPushButton b;
    SetSymbolGlyph(&b, "options");
    EXPECT_FALSE(b.icon().isNull());
    EXPECT_TRUE(b.text().isEmpty());
    QAction a(QStringLiteral("Buscar"));
    SetSymbolGlyph(&a, "find");
    EXPECT_FALSE(a.icon().isNull());
    EXPECT_EQ(a.text(), QStringLiteral("Buscar"));
    // A dark palette takes the theme's dark variant where there is one.
    const QString dark = ChooseIconTheme(true);
    EXPECT_FALSE(dark.isEmpty());
    // The dark variant's name is fixed for this theme family only; for other themes it is enough
    // that some theme is chosen.
    if (QIcon::themeName().startsWith(QStringLiteral("breeze"))) {
        EXPECT_EQ(dark, QStringLiteral("breeze-dark"));
    }
    QIcon::setThemeName(before);
}

// Our own drawings travel inside the program: the program icon and the
// pictures of the buttons no theme name fits.
TEST(SmallHelpers, OwnIconsAreDrawn)
{
    // The pixmap is asked for, not just the icon: a QIcon made from a file name can be non-null
    // although nothing can be drawn from it.
    EXPECT_FALSE(ProgramIcon().pixmap(32).isNull());
    EXPECT_TRUE(ProgramIconSvg().startsWith("<svg"));
    for (const char* name : {"qlx-autofill.svg", "qlx-clue.svg", "qlx-insight.svg", "style-american.svg"})
        EXPECT_FALSE(OwnIcon(QString::fromLatin1(name)).pixmap(24).isNull()) << name;
    EXPECT_TRUE(OwnIcon(QStringLiteral("missing.svg")).isNull());
    EXPECT_TRUE(OwnIconPath(QStringLiteral("missing.svg")).isEmpty());
}

// ---- Hint window -------------------------------------------------------------------------

TEST(HintForm, ControlsAndAnswers)
{
    HintRequest r{"Consejo", "Una línea\ny otra más larga que la primera", 0x4, "", HINT_CANCEL, 0};
    THintForm form(r);
    EXPECT_EQ(form.windowTitle(), "Consejo");
    auto* label = form.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), r.text);
    auto* ok = form.findChild<QPushButton*>("OK");
    auto* cancel = form.findChild<QPushButton*>("Cancel");
    auto* dontShow = form.findChild<QPushButton*>("Button2");
    ASSERT_TRUE(ok && cancel && dontShow);
    EXPECT_EQ(dontShow->text(), "&No me muestre nuevamente");
    // isHidden is asked because the form is never shown: isVisible would be false for every child.
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_GE(form.width(), label->width() + 2 * label->x());
    EXPECT_EQ(ok->y(), dontShow->y());
    // QRect::bottom() is y + height - 1, hence the + 1. The gap between text and buttons is one
    // button height: a label at y 10 with height 30 and a button height of 25 put the row at 10 +
    // 30 + 25 = 65.
    EXPECT_EQ(dontShow->y(), label->geometry().bottom() + 1 + ok->height());
    cancel->click();
    EXPECT_EQ(form.Answer(), IDCANCEL);

    THintForm info(HintRequest{"c", "t", 0x4, "", HINT_OK, 0});
    // The Cancel button exists in every form and is merely hidden when only OK is asked for, so
    // looking it up by name still works.
    EXPECT_TRUE(info.findChild<QPushButton*>("Cancel")->isHidden());
    info.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(info.Answer(), IDHINTOFF);
}

TEST(HintForm, ALongParagraphWrapsAndKeepsItsButtonsInTheWindow)
{
    // 37 characters twelve times, less the trailing blank, make 443 characters without a line
    // break, far too wide for one line within 640 pixels.
    const QString longText = QStringLiteral("Una frase larga sin saltos de línea. ").repeated(12).trimmed();
    THintForm form(HintRequest{"Consejo", longText, 0x4, "", HINT_CANCEL, 0});
    auto* label = form.findChild<QLabel*>("Label1");
    auto* cancel = form.findChild<QPushButton*>("Cancel");
    auto* dontShow = form.findChild<QPushButton*>("Button2");
    ASSERT_TRUE(label && cancel && dontShow);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_LE(form.width(), 640);
    EXPECT_GE(label->height(), 3 * label->fontMetrics().height()); // the whole text, on several lines
    EXPECT_LE(cancel->geometry().right(), form.width());
    EXPECT_EQ(dontShow->y(), label->geometry().bottom() + 1 + cancel->height());
}

// Hint texts break their lines with carriage returns (alone or before a
// line feed): each is a line of its own, not a blank.
TEST(HintForm, ACarriageReturnBreaksTheLine)
{
    const struct {
        const char* text;
        int lines;
    } cases[] = {
        {"Primera línea.\r\rSegunda línea.", 3},
        {"Primera línea.\r\nSegunda línea.", 2},
        {"Una.\rDos.\rTres.", 3},
        {"Una sola línea.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        THintForm form(HintRequest{"Consejo", QString::fromUtf8(c.text), 0x4, "", HINT_OK, 0});
        auto* label = form.findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().contains(QLatin1Char('\r')));
        // Lines are counted by line feeds: two carriage returns in a row leave an empty line
        // between the sentences (3 lines), while a carriage return with a line feed is one break
        // (2 lines).
        EXPECT_EQ(label->text().count(QLatin1Char('\n')) + 1, c.lines);
        EXPECT_GE(label->height(), c.lines * label->fontMetrics().height());
    }
}

TEST(HintForm, ShowHintDlgThroughTheWindow)
{
    SetHintsOffMask(0);
    InstallHintForm();
    // Queued before ShowHintDlg, which blocks in its own event loop; the timer fires inside that
    // loop, when the form is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<THintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->Button2->click();
    });
    // The caller sees IDOK, not IDHINTOFF: switching a hint off counts as agreeing, even where
    // Cancel is offered. The hint's bit, 0x40, goes into the mask.
    EXPECT_EQ(ShowHintDlg("c", "t", 0x40, "", HINT_CANCEL), IDOK);
    EXPECT_EQ(HintsOffMask() & 0x40u, 0x40u);
    // No timer is queued this time, so a window opening here would block the test. With the bit
    // set the answer comes at once.
    EXPECT_EQ(ShowHintDlg("c", "t", 0x40, "", HINT_CANCEL), IDOK); // no window now
    SetHintPresenter(nullptr);
    SetHintsOffMask(0);
}

// ---- Dialogs ---------------------------------------------------------------------------------

TEST(FileDialogs, AnsweredByTheResponder)
{
    const QString dir = test::TempDir();
    QFile(dir + "/a.lst").open(QIODevice::WriteOnly);
    std::vector<FileDialogRequest> asked;
    std::optional<QString> answer;
    // The responder reads the local variable by reference, so each assignment below sets the next
    // answer; an empty optional stands for a cancelled dialog.
    auto old = SetFileDialogResponder([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });

    answer = dir;
    EXPECT_EQ(BrowseFolderDlg(nullptr), dir);
    EXPECT_EQ(asked.back().kind, FileDialogRequest::Folder);
    answer = dir + "/missing";
    // A folder that does not exist is turned into an empty result, although the dialog was
    // answered.
    EXPECT_EQ(BrowseForFolder("Carpeta", dir), "");
    EXPECT_EQ(asked.back().directory, dir);

    QString file;
    answer = dir + "/a.lst";
    EXPECT_TRUE(OpenFileDlg(nullptr, "Abrir", "Listas", dir, file, ".lst"));
    EXPECT_EQ(file, dir + "/a.lst");
    // The extension is passed with its dot and used in two forms: the pattern *.lst in the filter,
    // and the suffix without the dot.
    EXPECT_EQ(asked.back().filter, "Listas (*.lst)");
    EXPECT_EQ(asked.back().defaultSuffix, "lst");
    answer = std::nullopt;
    QString untouched = "x";
    EXPECT_FALSE(OpenFileDlg(nullptr, "Abrir", "Listas", dir, untouched, ".lst"));
    // A cancelled dialog must leave the caller's file name as it was.
    EXPECT_EQ(untouched, "x");

    answer = dir + "/words";
    // The chosen name has no extension, so .txt is added. Each string becomes a line with its own
    // line feed, the last one too.
    EXPECT_TRUE(SaveStringsAsText({"uno", "dos"}, nullptr));
    EXPECT_EQ(asked.back().filter, "Archivo de texto (*.txt)");
    EXPECT_EQ(LoadTextFile(dir + "/words.txt"), "uno\ndos\n");
    int len = 0;
    EXPECT_EQ(DetectFileEncoding(dir + "/words.txt", len).kind, TEncoding::UTF8);
    answer = std::nullopt;
    EXPECT_FALSE(SaveStringsAsText({"x"}, nullptr));
    SetFileDialogResponder(old);
}

// ---- Window placement ---------------------------------------------------------------------

TEST(WindowPlacement, GetSizeKeepsTheHeightWithH)
{
    auto settings = TSettingFile::CreateIni(test::TempDir() + "/s.ini");
    settings->OpenKey("\\Windows", true);
    QWidget form;
    QWidget panel(&form);
    form.setGeometry(50, 60, 400, 300);
    SaveSize(*settings, &form, "Main");
    settings->WriteRect("PP Main", QRect(1, 2, 30, 40));
    // An unreadable panel value must not disturb the restore of the form or of the first panel.
    settings->WriteString("PP1 Main", "broken");

    QWidget other;
    QWidget otherPanel(&other), secondPanel(&other);
    other.setGeometry(10, 10, 200, 150);
    GetSize(*settings, &other, "Main", "H", {&otherPanel, &secondPanel});
    // With "H" the position and the width of 400 come from the saved bounds, while the height
    // stays at the current 150 instead of 300.
    EXPECT_EQ(other.geometry(), QRect(50, 60, 400, 150));
    EXPECT_EQ(otherPanel.geometry(), QRect(1, 2, 30, 40));

    QWidget third;
    third.setGeometry(5, 5, 100, 100);
    GetSize(*settings, &third, "Unknown");
    EXPECT_EQ(third.geometry(), QRect(5, 5, 100, 100));
}

TEST(WindowPlacement, FitFormToMonitorUsesTheWorkArea)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    QWidget form;
    form.setGeometry(work.x() + 10, work.y() + 10, work.width() + 300, 100);
    FitFormToMonitor(&form, screen);
    // The form is wider than the work area, so it is moved to the left edge and cut to the area's
    // width; moving alone could not make it fit.
    EXPECT_EQ(form.geometry().x(), work.x());
    EXPECT_EQ(form.geometry().width(), work.width());
}

// A file type whose name lists its patterns already shows them once.
TEST(FileDialogs, ATypeNamingItsPatternsShowsThemOnce)
{
    // Without a responder the real Qt dialog opens, whose filters can then be read.
    IFileDialogResponder* previous = SetFileDialogResponder(nullptr);
    TSaveDialogRequest request;
    request.title = QStringLiteral("Guardar");
    request.folder = test::TempDir();
    request.fileTypes = FileTypesFromFilter(QStringLiteral("Archivo HTML (*.html;*.htm)|*.html;*.htm|Texto|*.txt"));
    QStringList shown;
    QTimer poll;
    // The dialog appears inside the blocking call at no known moment, so the timer keeps looking
    // until it is the active modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The filters are copied before reject, which ends the dialog.
        shown = d->nameFilters();
        d->reject();
    });
    poll.start(10);
    EXPECT_FALSE(ExecSaveDialog(nullptr, request).has_value());
    poll.stop();
    SetFileDialogResponder(previous);
    // The patterns in the first name are replaced by Qt's blank-separated form, not followed by a
    // second list; the second name has none and gets its own added.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Archivo HTML (*.html *.htm)"), QStringLiteral("Texto (*.txt)")}));
}
