/*
 * Presents the outcome of a page export: the written files, a hint line and a button that opens
 * the page. SetPage has to run before the window is of use, because the view button and the drag
 * both build on the page path and folder it stores. Mouse events of the list arrive through an
 * event filter, where a press records the starting point and each move is judged by ListMouseMove.
 * Once that accepts a move, it passes full paths to StartDrag, a replaceable function.
 */
#include "export/ui/UploadDi.h"
#include "base/ui/HelpTopics.h"

#include "base/OSProcs.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace qlx {

TUploadDi::TUploadDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UploadDi"));
    SetHelpContext(this, 5016);
    setWindowTitle(QStringLiteral("Exportar A Web"));
    auto* layout = new QVBoxLayout(this);
    auto* made = new QLabel(QStringLiteral("Página web creada con éxito."), this);
    made->setObjectName(QStringLiteral("Label1"));
    QFont bold = made->font();
    bold.setBold(true);
    made->setFont(bold);
    layout->addWidget(made);
    auto* listed = new QLabel(QStringLiteral("Los siguientes archivos han sido exportados:"), this);
    listed->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(listed);
    Files = new QListWidget(this);
    Files->setObjectName(QStringLiteral("Files"));
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An item view receives its mouse events on the viewport, not on the list widget itself, so a
    // filter on Files alone would miss them.
    Files->viewport()->installEventFilter(this);
    layout->addWidget(Files);
    JavaHint = new QLabel(this);
    JavaHint->setObjectName(QStringLiteral("JavaHint"));
    layout->addWidget(JavaHint);
    auto* view = new QLabel(QStringLiteral("Haga clic en Ver Página para ver el sitio web. Cuando suba la página web "
                                           "asegúrese de copiar todos los archivos."),
                            this);
    view->setObjectName(QStringLiteral("Label3"));
    view->setWordWrap(true);
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    ViewBut = new QPushButton(QStringLiteral("&Ver página"), this);
    ViewBut->setObjectName(QStringLiteral("ViewBut"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    HelpBtn = NewHelpButton(this, QStringLiteral("&Ayuda"));
    buttons->addWidget(ViewBut);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    connect(ViewBut, &QPushButton::clicked, this, &TUploadDi::ViewButClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Nothing is freed here: the drag takes ownership of the mime data, and Qt deletes the drag
    // object when the drag is over.
    StartDrag = [this](const QStringList& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Copy is the only action offered, so a drop target cannot ask for a move that would take
        // the files out of the export folder.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    };
}

void TUploadDi::SetPage(const QString& htmlName, const QStringList& files, const QString& hint)
{
    HTMLName = htmlName;
    FileDir = QFileInfo(htmlName).absolutePath();
    // absolutePath ends in a slash only for a root, so "/web/a.html" gives "/web/" here while "/"
    // is not doubled. ListMouseMove joins the names straight onto this.
    if (!FileDir.endsWith(u'/'))
        FileDir += u'/';
    Files->clear();
    Files->addItems(files);
    JavaHint->setText(hint);
}

void TUploadDi::ViewButClick()
{
    // Only the page just written, as a local file.
    OpenLocalPage(HTMLName);
    OKBtn->setFocus();
}

bool TUploadDi::ListMouseMove(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The whole set of held buttons is compared, so left and right together do not count. With
    // Ctrl or Shift the move is left to the list.
    if ((buttons != Qt::LeftButton && buttons != Qt::RightButton) || modifiers != Qt::NoModifier)
        return false;
    // The distance is taken per axis: from a press at (50,50), a move to (59,41) is still no drag,
    // while (60,50) is one.
    if (std::abs(pos.x() - DragPoint.x()) < 10 && std::abs(pos.y() - DragPoint.y()) < 10)
        return false;
    // The export is dragged as a whole, whatever was selected before; selecting all the rows shows
    // that to the user.
    Files->selectAll();
    QStringList paths;
    for (int i = 0; i < Files->count(); ++i)
        paths << FileDir + Files->item(i)->text();
    if (StartDrag)
        StartDrag(paths);
    return true;
}

bool TUploadDi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Files->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            DragPoint = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            // A move that started a drag is consumed here, otherwise the list would also use it to
            // change the selection.
            if (ListMouseMove(m->position().toPoint(), m->buttons(), m->modifiers()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
