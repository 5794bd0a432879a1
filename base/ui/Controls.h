#pragma once
// Small controls that the forms of both programs share.

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <optional>

class QAbstractButton;
class QAction;
class QAbstractItemView;
class QLineEdit;
class QDialogButtonBox;
class QPushButton;
class QDateTimeEdit;
class QPainter;
class QTabBar;
class QTabWidget;

namespace qlx {

// A label that opens its address when clicked (web and mail addresses only,
// through OpenURL) and shows ActiveColor while the button is held.
class TUrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit TUrlLabel(QWidget* parent = nullptr);

    QString URL() const { return m_url; }
    void SetURL(const QString& url) { m_url = url; }
    QColor ActiveColor() const { return m_activeColor; }
    void SetActiveColor(const QColor& c) { m_activeColor = c; }
    QColor FontColor() const;

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void SetFontColor(const QColor& c);
    QString m_url;
    QColor m_activeColor{0x80, 0x00, 0x80};
    QColor m_origFontColor;
    bool m_pressed = false;
};

// A speed button that keeps a sharp glyph at high screen resolutions: a
// high-resolution glyph replaces the designed one above 120 pixels per inch
// (scaled) or above 191 (unscaled, after LoadHighRes).
class TDPISpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TDPISpeedButton(QWidget* parent = nullptr);

    QImage Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& glyph);
    QImage HighResGlyph() const { return m_highRes; }
    void SetHighResGlyph(const QImage& glyph) { m_highRes = glyph; }
    bool ScaleHighRes = true;
    bool ScaleLowRes = false;
    bool TransparentColor = true;

    // Loads the high-resolution glyph from an image file and uses it unscaled.
    bool LoadHighRes(const QString& fileName);
    QImage GetLowRes() const { return m_lowRes ? *m_lowRes : m_glyph; }
    void InvertColors();
    void ClearExtended();
    // m: the target pixels per inch (-1: the screen's, without resizing).
    void ChangeScale(int m, int d, bool isDpiChange = false);

private:
    void UpdateIcon();
    QImage m_glyph;
    QImage m_highRes;
    std::optional<QImage> m_lowRes;
};

// A speed button with its own drop-down arrow to the right of the caption;
// every button of its group may be up.
class TDropDownSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TDropDownSpeedButton(QWidget* parent = nullptr);
    void ChangeScale(int m, int d);
    QImage Glyph() const { return m_glyph; }

private:
    QImage m_glyph;
};

// Draws an image stretched into the rectangle with smooth (halftone) scaling.
void DrawHalftone(QPainter& painter, const QRect& rect, const QImage& image);

// An image control that stretches its picture smoothly.
class TDpiImage : public QWidget {
    Q_OBJECT
public:
    explicit TDpiImage(QWidget* parent = nullptr);
    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_picture;
};

// An integer box whose change notice comes only for a whole number not below
// the minimum (text typed on the way to a valid number is not reported).
class TIntNumberBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TIntNumberBox(QWidget* parent = nullptr);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    int Increment() const { return singleStep(); }
    void SetIncrement(int v) { setSingleStep(v); }
    int MaxValueInt() const { return maximum(); }
    void SetMaxValueInt(int v) { setMaximum(v); }

signals:
    void Changed();

private:
    void TextChanged(const QString& text);
};

// Whether the window colours are dark (luminance of the window colour below
// one half).
bool IsDarkStyle();

// A spinning activity indicator, white on dark styles.
class TActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TActivityIndicator(QWidget* parent = nullptr);
    QColor IndicatorColor() const { return m_color; }
    void SetIndicatorColor(const QColor& c);
    bool Animate() const { return m_timer.isActive(); }
    void SetAnimate(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_color = Qt::black;
    QTimer m_timer;
    int m_frame = 0;
};

// A window that enables itself again whenever something disables it, so
// tool windows stay usable while a modal dialog runs.
class TAlwaysEnabledForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlwaysEnabledForm(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
};

// Sets the enabled state of every direct child of the group.
void EnableGroup(QWidget* group, bool enabled);

// Gives an options ("options") or search ("find") button its symbol; any
// other kind raises SimpleMessageException "Unknown button type".
void SetSymbolGlyph(QAbstractButton* button, const QString& kind);
void SetSymbolGlyph(QAction* action, const QString& kind);

// Room to read: the width a line edit needs to show chars characters of its
// font (frame and margins included), and the height an item view needs to
// show rows rows (header, frame and a horizontal scroll bar included).
int LineEditWidthForChars(const QLineEdit* edit, int chars);
int ItemRowHeight(const QAbstractItemView* view);
int ItemViewHeightForRows(const QAbstractItemView* view, int rows);
// Sets those as the widgets' minimum sizes.
void SetMinimumChars(QLineEdit* edit, int chars);
void SetMinimumRows(QAbstractItemView* view, int rows);

// A tab row asks for the width of every whole title, so that its window is
// made wide enough for them, rather than eliding or scrolling them.
void ShowWholeTitles(QTabBar* tabs);
void ShowWholeTitles(QTabWidget* tabs);

// Date boxes show the day, the month's short name in the program's
// language and the year ("14 dic 2026"), never a time of day.
void ShowDayMonthYear(QDateTimeEdit* box);

// The "OK" (default) and "Cancelar" buttons of a dialog, named OKBtn and
// CancelBtn, accepting and rejecting it; other buttons join the box.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// A label whose access key ("&" in its text) moves to the buddy; without a
// buddy the "&" would show as it stands.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

// A window that needs more room than room (the screen's free area, less
// the window frame): its contents move into a scroll area and the window
// takes the room, so that every control, its OK button too, can be
// reached. A window that fits is only moved onto the room. True when the
// contents now scroll.
bool FitWindowToRoom(QWidget* window, const QRect& room);
// The same for the free area of the window's own screen; before the window
// system reports the window's frame, a usual title bar and border are
// allowed for.
bool FitWindowToScreen(QWidget* window);

} // namespace qlx
