/*
 * Builds a title-and-version panel that stands alone as a frameless start-up window or sits inside
 * the about dialog. The dialog takes over the panel's version label, finding it by object name,
 * and completes its text when shown. Key presses and mouse presses, including those on child
 * widgets, all end in reject().
 */
#include "shell/Splash.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qlx {

// Without a parent the panel is a frameless splash window; with one it is an ordinary child that a
// layout can hold.
TSplash::TSplash(const QString& versionedTitle, QWidget* parent)
    : QWidget(parent,
              parent ? Qt::WindowFlags(Qt::Widget) : Qt::WindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint))
{
    setObjectName(QStringLiteral("AboutDi"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(versionedTitle, this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    // The same version as the about box: the splash is that box.
    auto* version = new QLabel(QStringLiteral("Versión: ") + QLatin1String(TAboutDi::kVersion), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->setContentsMargins(40, 30, 40, 30);
    adjustSize();
}

TAboutDi::TAboutDi(const QString& versionedTitle, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Acerca de"));
    auto* layout = new QVBoxLayout(this);
    auto* splash = new TSplash(versionedTitle, this);
    layout->addWidget(splash);
    // The lookup depends on the name TSplash gave the label, so it must come before the renaming
    // below; a mismatch would leave a null pointer that the next line dereferences.
    VersionLab = splash->findChild<QLabel*>(QStringLiteral("VersionLabel"));
    VersionLab->setObjectName(QStringLiteral("VersionLab"));
    VersionLab->setText(QStringLiteral("Versión: "));
    CopyLab = new QLabel(QStringLiteral("© Quorlex. Todos los derechos reservados."), this);
    CopyLab->setObjectName(QStringLiteral("CopyLab"));
    CopyLab->setAlignment(Qt::AlignCenter);
    layout->addWidget(CopyLab);
    // A click anywhere on the box closes it, the labels included.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TAboutDi::showEvent(QShowEvent* event)
{
    // The constructor leaves only the prefix, so the first show yields "Versión: 11.35"; the
    // suffix test keeps a later show from appending the number again.
    if (!VersionLab->text().endsWith(QLatin1String(kVersion)))
        VersionLab->setText(VersionLab->text() + QLatin1String(kVersion));
    QDialog::showEvent(event);
}

void TAboutDi::keyPressEvent(QKeyEvent*)
{
    reject();
}

void TAboutDi::mousePressEvent(QMouseEvent*)
{
    reject();
}

bool TAboutDi::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the press, so the clicked child never handles it.
    if (event->type() == QEvent::MouseButtonPress) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
