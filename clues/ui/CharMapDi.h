#pragma once
// The insert-character window: a button for each of the 128 upper
// characters of a font's 8-bit character set, for letters the keyboard
// lacks. One window serves the program: the puzzle window types into its
// grid through it, the clue editor into the clue text.

#include "base/Font.h"

#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;

namespace qlx {

class TGrid;

// What the window asks of the program when it becomes active: whether the
// clue editor is shown (the window then keeps the editor's target), and the
// grid of the active puzzle window (none: no puzzle is open).
class ICharMapHost {
public:
    virtual ~ICharMapHost() = default;
    virtual bool ClueEditorVisible() const = 0;
    virtual TGrid* ActiveGrid() const = 0;
};

class TLetButton : public QPushButton {
    Q_OBJECT
public:
    TLetButton(int code, QWidget* parent);
    int Tag() const { return m_code; }
    QChar Letter;

private:
    int m_code;
};

class TCharMapDi : public QWidget {
    Q_OBJECT
public:
    explicit TCharMapDi(QWidget* parent = nullptr);

    // Takes a font: the buttons show its character set at 10 points.
    void SetNewFont(const TFont& AF);
    // Receives each chosen character; empty: nothing receives them.
    std::function<void(QChar)> InsertLet;
    // The font last given.
    const TFont& Font() const { return F; }
    // The character set the buttons show.
    int PanelCharset() const { return m_panelCharset; }
    TLetButton* Button(int code) const { return Buts[size_t(code - 128)]; }

    QWidget* ButPan = nullptr;
    QWidget* Background = nullptr;
    QComboBox* LangBox = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void SetFontButtons();
    void LangBoxChange(int index);

    TFont F;
    int m_panelCharset = 0;
    std::array<TLetButton*, 128> Buts{};
};

// The program's host of the window (the shell installs it; none in tests
// that do not need one).
void SetCharMapHost(ICharMapHost* host);
// The window, when it exists.
TCharMapDi* CharMapDi();
// The window, made on first use.
TCharMapDi* GetCharMapDi();
// Frees the window, if any.
void FreeCharMapDi();

} // namespace qlx
