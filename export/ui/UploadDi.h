#pragma once
// "Exportar A Web": after a page export, the files that were written, a
// button that opens the page, and dragging the files out (as copies) to
// another folder, for instance one synchronised with a web server.

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace qlx {

class TUploadDi : public QDialog {
    Q_OBJECT
public:
    explicit TUploadDi(QWidget* parent = nullptr);

    // The page's full path and its folder (with a trailing "/").
    QString HTMLName;
    QString FileDir;
    QListWidget* Files;
    QLabel* JavaHint;
    QPushButton* ViewBut;
    QPushButton* OKBtn;
    QPushButton* HelpBtn;

    // Where a mouse button went down on the list.
    QPoint DragPoint;
    // Starts the drag of the given paths (copy only); tests replace it.
    std::function<void(const QStringList&)> StartDrag;

    // Fills the window for a page and its files (relative to its folder).
    void SetPage(const QString& htmlName, const QStringList& files, const QString& hint);
    void ViewButClick();
    // Applies the drag rule to a mouse move; true when a drag started.
    bool ListMouseMove(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlx
