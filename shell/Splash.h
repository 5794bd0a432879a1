#pragma once
// The about box as shown while the program starts: title, version and the
// maker, without buttons; and the same box shown from the Help menu.

#include <QDialog>
#include <QWidget>

class QLabel;

namespace qlx {

class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(const QString& versionedTitle, QWidget* parent = nullptr);
};

// "Acerca de...": the splash's title and version with the maker's notice; a
// key or a click closes it.
class TAboutDi : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kVersion = "11.35";

    TAboutDi(const QString& versionedTitle, QWidget* parent = nullptr);
    QLabel* VersionLab = nullptr;
    QLabel* CopyLab = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlx
