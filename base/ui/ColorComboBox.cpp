/*
 * A combo box for choosing a colour: 17 named colours, a custom one, and optional default and none
 * entries. A table of slots holds the colour behind each index; the setters change slots and
 * flags, then Reload rebuilds the items from them and selects the previous colour again. Selection
 * from code goes through SetSelectedColor, which stays silent, while a user's pick arrives in
 * EntryActivated, which emits colorChosen. The last index shown is remembered so that a cancelled
 * colour dialog can be undone.
 */
#include "base/ui/ColorComboBox.h"

#include "base/ui/ModalDialogs.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace qlx {

namespace {

struct TNamedColor {
    TColor color;
    const char* name;
};

// Red is in the lowest byte: 0x0000FF is "Rojo". The index here is also the entry's index in the
// box.
constexpr TNamedColor kNamed[17] = {
    {0x000000, "Negro"},
    {0x000080, "Marrón"},
    {0x008000, "Verde"},
    {0x008080, "Oliva"},
    {0x800000, "Azul marino"},
    {0x800080, "Púrpura"},
    {0x808000, "Verde brillante"},
    {0x808080, "Gris"},
    {0xC0C0C0, "Plata"},
    {0xE0E0E0, "Gris pálido"},
    {0x0000FF, "Rojo"},
    {0x00FF00, "Lima"},
    {0x00FFFF, "Amarillo"},
    {0xFF0000, "Azul"},
    {0xFF00FF, "Fucsia"},
    {0xFFFF00, "Agua"},
    {0xFFFFFF, "Blanco"},
};

QColor ToQ(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor FromQ(const QColor& c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

} // namespace

TColorComboBox::TColorComboBox(QWidget* parent)
    : QComboBox(parent)
{
    for (int i = 0; i < 17; ++i)
        m_slots[i] = kNamed[i].color;
    m_slots[17] = m_custom;
    m_slots[18] = clNone;
    m_slots[19] = clNone;
    // Must precede Reload, because Swatch draws its pixmaps at the icon size.
    setIconSize(QSize(32, 14));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, &TColorComboBox::EntryActivated);
    Reload();
}

int TColorComboBox::EntryCount() const
{
    // Capped at the 20 slots: with both optional entries and 3 extra ones, 18 + 1 + 1 + 3 = 23
    // gives 20.
    return std::min(20, 18 + int(m_hasDefault) + int(m_hasNone) + m_extra);
}

TColor TColorComboBox::EntryColor(int index) const
{
    if (index == CustomIndex)
        return m_custom;
    return index >= 0 && index < 20 ? m_slots[index] : clNone;
}

QString TColorComboBox::EntryName(int index) const
{
    if (index < 0 || index >= 20)
        return QString();
    if (index < 17)
        return QString::fromUtf8(kNamed[index].name);
    if (index == CustomIndex)
        return QStringLiteral("Personalizar");
    // Slots after the custom entry are named by their content, so an extra entry holding clNone
    // also reads "Ninguno".
    return m_slots[index] == clDefault ? QStringLiteral("Defecto") : QStringLiteral("Ninguno");
}

QIcon TColorComboBox::Swatch(TColor c) const
{
    const TColor shown = c == clDefault ? m_default : c;
    QPixmap pm(iconSize());
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    // Without a brush only the outline is drawn: the look of none, and of a default whose colour
    // is not set.
    if (shown != clNone && shown != clDefault)
        p.setBrush(ToQ(shown));
    // A one-pixel outline covers one pixel more than the size given, so 32 x 14 needs 31 x 13.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

void TColorComboBox::Reload()
{
    const TColor keep = m_selected;
    const bool had = currentIndex() >= 0;
    {
        const QSignalBlocker block(this);
        clear();
        for (int i = 0; i < EntryCount(); ++i)
            addItem(Swatch(EntryColor(i)), EntryName(i));
    }
    // Restored by colour, not index, since entries may have moved or gone. If the default entry
    // was selected and is removed while its colour is 0x0000FF, a red entry is selected instead.
    if (had || count() > 0)
        SetSelectedColor(keep);
}

void TColorComboBox::SetHasDefault(bool on)
{
    m_hasDefault = on;
    m_slots[18] = on ? clDefault : clNone;
    m_slots[19] = clNone;
    Reload();
}

void TColorComboBox::SetHasNone(bool on)
{
    m_hasNone = on;
    // None comes after the default entry when there is one, otherwise it takes its place.
    m_slots[m_hasDefault ? 19 : 18] = clNone;
    Reload();
}

void TColorComboBox::SetExtraEntries(int n)
{
    m_extra = std::max(0, n);
    Reload();
}

void TColorComboBox::SetDefaultColor(TColor c)
{
    m_default = c;
    Reload();
}

void TColorComboBox::SetEntries(bool noneEntry, bool defaultEntry, TColor defaultColor)
{
    m_default = defaultColor;
    m_hasNone = noneEntry;
    // Fills both optional slots and reloads, so the two fields above must be set first.
    SetHasDefault(defaultEntry);
}

void TColorComboBox::SetSelectedColor(TColor c)
{
    const QSignalBlocker block(this);
    m_selected = c;
    const int n = count();
    // Exact values go first, so white selects a white entry even if the default colour is white
    // too. Searching from the end lets the custom entry win over a named one of equal colour.
    for (int i = n - 1; i >= 0; --i) {
        if (EntryColor(i) == c) {
            setCurrentIndex(i);
            m_lastIndex = i;
            return;
        }
    }
    auto rgb = [this](TColor x) {
        return (x == clDefault ? m_default : x) & 0xFFFFFF;
    };
    // None, and a default without a colour, have no RGB value to compare; with no exact entry the
    // box shows nothing selected.
    const bool comparable = c != clNone && (c != clDefault || m_default != clNone);
    if (comparable) {
        for (int i = n - 1; i >= 0; --i) {
            const TColor e = EntryColor(i);
            if (e != clNone && (e != clDefault || m_default != clNone) && rgb(e) == rgb(c)) {
                // The selection takes the entry's value: 0x020000FF matches "Rojo" in its low 24
                // bits and becomes 0x0000FF.
                m_selected = e;
                setCurrentIndex(i);
                m_lastIndex = i;
                return;
            }
        }
    }
    if (!comparable) {
        setCurrentIndex(-1);
        m_lastIndex = -1;
        return;
    }
    c = rgb(c);
    m_custom = c & 0xFFFFFF;
    m_slots[CustomIndex] = m_custom;
    m_selected = m_custom;
    if (n > CustomIndex) {
        setItemIcon(CustomIndex, Swatch(m_custom));
        setCurrentIndex(CustomIndex);
        m_lastIndex = CustomIndex;
    }
}

void TColorComboBox::EntryActivated(int index)
{
    if (index != CustomIndex) {
        m_selected = EntryColor(index);
        m_lastIndex = index;
        emit colorChosen(m_selected);
        return;
    }
    QColorDialog dialog(ToQ(m_custom), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (ExecModal(dialog) != QDialog::Accepted) {
        // Back to what was chosen before.
        const QSignalBlocker block(this);
        // The box already shows the custom entry by now; m_selected was not touched, so only the
        // index goes back.
        setCurrentIndex(m_lastIndex);
        return;
    }
    // The dialog's custom colours are shared by every box of the program
    // (QColorDialog keeps them for the process).
    m_custom = FromQ(dialog.currentColor());
    m_slots[CustomIndex] = m_custom;
    setItemIcon(CustomIndex, Swatch(m_custom));
    SetSelectedColor(m_custom);
    // Emitted here because SetSelectedColor blocks the box's signals while it works.
    emit colorChosen(m_selected);
}

void TColorComboBox::showPopup()
{
    // As wide as the widest name with its swatch, never narrower than the box.
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // Whole steps only: 144 dpi still gives 1, 192 dpi gives 2.
    const int scale = std::max(1, logicalDpiX() / 96);
    int w = widest + iconSize().width() + 12 * scale + 6 * scale;
    if (count() > maxVisibleItems())
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    view()->setMinimumWidth(std::max(w, width()));
    QComboBox::showPopup();
}

} // namespace qlx
