#include "shell/Main.h"

#include <QMdiArea>
#include <QStatusBar>

namespace qlx {

namespace {
TMain* g_main = nullptr;
}

TMain* MainForm()
{
    return g_main;
}

TMain::TMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Quorlex"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_mdi);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(1024, 720);
    g_main = this;
}

TMain::~TMain()
{
    if (g_main == this)
        g_main = nullptr;
}

} // namespace qlx
