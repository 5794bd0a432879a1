#include "platform/ui/MsgBoxDialog.h"
#include "shell/Main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlex"));
    QApplication::setOrganizationName(QStringLiteral("Quorlex"));
    qlx::InstallQtMsgBoxResponder();
    qlx::TMain main;
    main.show();
    return app.exec();
}
