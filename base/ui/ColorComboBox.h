#pragma once
// The colour drop-down box of the program's dialogs: seventeen named
// colours, a custom entry that opens the colour dialog, and optional entries
// for the default colour and for no colour. Colours are 0x00BBGGRR values
// with the sentinels clDefault and clNone.

#include "base/PuzzleTypes.h"

#include <QComboBox>

namespace qlx {

class TColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget* parent = nullptr);

    // The custom entry's index; the optional entries follow it.
    static constexpr int CustomIndex = 17;

    TColor SelectedColor() const { return m_selected; }
    // Selects the entry of exactly this colour, else one of the same RGB
    // value (the default entry counts as DefaultColor), else nothing for no
    // colour, else the custom entry with this colour.
    void SetSelectedColor(TColor c);
    TColor CustomColor() const { return m_custom; }
    // The colour the default entry stands for (its swatch).
    TColor DefaultColor() const { return m_default; }
    void SetDefaultColor(TColor c);
    bool HasDefault() const { return m_hasDefault; }
    void SetHasDefault(bool on);
    bool HasNone() const { return m_hasNone; }
    void SetHasNone(bool on);
    // Extra entries beyond the standard count (a box raised by one shows
    // the slot after the custom entry even without a default entry).
    void SetExtraEntries(int n);

    // The entry at an index: its colour and name.
    TColor EntryColor(int index) const;
    QString EntryName(int index) const;
    int EntryCount() const;
    // Rebuilds the entries, keeping the selected colour.
    void Reload();

    // The entries of the older form: with a no-colour and a default entry.
    void SetEntries(bool noneEntry, bool defaultEntry, TColor defaultColor);
    TColor Selected() const { return currentIndex() < 0 ? clNone : m_selected; }
    void SetSelected(TColor c) { SetSelectedColor(c); }
    bool HasChoice() const { return currentIndex() >= 0; }

signals:
    // The user chose a colour (also through the colour dialog).
    void colorChosen(TColor c);

protected:
    void showPopup() override;

private:
    void EntryActivated(int index);
    QIcon Swatch(TColor c) const;
    TColor m_slots[20];
    TColor m_selected = 0;
    TColor m_custom = 0x808081;
    TColor m_default = clNone;
    bool m_hasDefault = false;
    bool m_hasNone = false;
    int m_extra = 0;
    int m_lastIndex = -1;
};

} // namespace qlx
