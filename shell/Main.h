#pragma once
// The main window: a multiple-document frame that holds every puzzle window.

#include <QMainWindow>

class QMdiArea;

namespace qlx {

class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    QMdiArea* MdiArea() const { return m_mdi; }

private:
    QMdiArea* m_mdi = nullptr;
};

// The one main window of the program (null before it is created).
TMain* MainForm();

} // namespace qlx
