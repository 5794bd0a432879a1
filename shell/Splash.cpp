#include "shell/Splash.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qlx {

TSplash::TSplash(const QString& versionedTitle, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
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
    auto* version = new QLabel(QStringLiteral("Versión 11"), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->setContentsMargins(40, 30, 40, 30);
    adjustSize();
}

} // namespace qlx
