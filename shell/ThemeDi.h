#pragma once
// The theme dialog: the system's look, the look that follows the desktop's
// light or dark mode, or a named style; a change is written and takes effect
// when the program starts again.

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qlx {

class TThemeDi : public QDialog {
    Q_OBJECT
public:
    // What the dialog's restart does: write the new "Windows theme" and
    // restart the program.
    struct TActions {
        std::function<void(const QString& setting)> SaveSetting;
        std::function<void()> Restart;
    };

    TThemeDi(QWidget* owner, TActions actions);

    // windows: no named style is active. Fills the style list and ticks the
    // choice that is in use.
    void Init(bool windows);

    void CustomRadioClick();
    void InstThemesClick();
    void OKBtnClick();
    void CancelClick();

    // The setting the ticked choice stands for (empty: none chosen).
    QString ChosenSetting() const;

    QRadioButton* DefRadio = nullptr;
    QRadioButton* WinDefRadio = nullptr;
    QRadioButton* CustomRadio = nullptr;
    QListWidget* InstThemes = nullptr;
    QGroupBox* Preview = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* Button2 = nullptr;

    bool IsWin = true;
    QString Old;

protected:
    bool event(QEvent* e) override;

private:
    void ShowChoice();

    TActions m_actions;
    bool m_closing = false;
};

} // namespace qlx
