#pragma once
// The application object of the windowed program: an exception that escapes
// an event handler ends in a report the user sees instead of ending the
// program.

#include <QApplication>

namespace qlx {

class TGuardedApplication : public QApplication {
    Q_OBJECT
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace qlx
