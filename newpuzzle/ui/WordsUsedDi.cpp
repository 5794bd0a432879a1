/*
 * Shows one shared, non-modal dialog with two word lists, used and unused, each of which can be
 * copied as text. The dialog is created on first request and reached through a guarded pointer
 * afterwards. Callers fill it with SetWords and bring it up with ShowAligned; closing with the
 * button only hides it, so its lists stay until the next fill.
 */
#include "newpuzzle/ui/WordsUsedDi.h"

#include "base/ui/Controls.h"
#include "base/ui/WindowProcs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {
// QPointer turns null when the dialog is destroyed, even by its owner's destructor, so no stale
// pointer is returned.
QPointer<TWordsUsedDi> g_instance;
} // namespace

TWordsUsedDi* TWordsUsedDi::Instance()
{
    return g_instance.data();
}

TWordsUsedDi* TWordsUsedDi::GetInstance(QWidget* owner)
{
    // The owner counts only when a dialog is created; later calls return the existing one with its
    // first parent.
    if (!g_instance)
        g_instance = new TWordsUsedDi(owner);
    return g_instance.data();
}

void TWordsUsedDi::FreeInstance()
{
    // Deleting null does nothing, so this may be called with no dialog present.
    delete g_instance.data();
}

TWordsUsedDi::TWordsUsedDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("WordsUsedDi"));
    setWindowTitle(QStringLiteral("Palabras"));
    setModal(false);
    Tabs = new QTabWidget(this);
    ShowWholeTitles(Tabs);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    UsedList = new QListWidget;
    UsedList->setObjectName(QStringLiteral("UsedList"));
    auto* unusedPage = new QWidget;
    UnusedList = new QListWidget(unusedPage);
    UnusedList->setObjectName(QStringLiteral("UnusedList"));
    auto* note = new QLabel(QStringLiteral("Verifique las opciones de relleno para evitar palabras similares si le "
                                           "sorprende que no se estén utilizando palabras."),
                            unusedPage);
    note->setWordWrap(true);
    auto* uv = new QVBoxLayout(unusedPage);
    uv->addWidget(note);
    uv->addWidget(UnusedList, 1);
    Tabs->addTab(UsedList, QStringLiteral("Palabras usadas"));
    Tabs->addTab(unusedPage, QStringLiteral("Palabras no usadas"));
    Button1 = new QPushButton(QStringLiteral("Cerrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
    // Both actions share one slot, which picks its list by the current tab.
    for (QListWidget* l : {UsedList, UnusedList}) {
        l->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* copy = new QAction(QStringLiteral("Copiar al portapapeles"), l);
        copy->setObjectName(QStringLiteral("Copytoclipboard1"));
        connect(copy, &QAction::triggered, this, &TWordsUsedDi::Copytoclipboard1Click);
        l->addAction(copy);
    }
    auto* v = new QVBoxLayout(this);
    v->addWidget(Tabs, 1);
    v->addWidget(Button1, 0, Qt::AlignRight);
    resize(260, 420);
}

void TWordsUsedDi::SetWords(const QStringList& used, const QStringList* unused)
{
    UsedList->clear();
    UsedList->addItems(used);
    // Index 1 is the unused page, so this depends on the order of the addTab calls.
    Tabs->setTabVisible(1, unused != nullptr);
    UnusedList->clear();
    if (unused)
        UnusedList->addItems(*unused);
}

void TWordsUsedDi::ShowAligned()
{
    // A visible window keeps its position; a hidden one is placed again: right of the owner, else
    // left, else centred on it. With the owner at x 100, 800 wide, a 260 wide dialog and a screen
    // edge of 1920, 1160 fits and it goes to x 900.
    if (!isVisible()) {
        if (QWidget* main = parentWidget()) {
            const QRect m = FrameGeometry(main);
            const QScreen* screen = main->screen();
            const int screenW = screen ? screen->availableGeometry().right() + 1 : m.right() + 1;
            const int w = FrameGeometry(this).width();
            if (m.left() + m.width() + w < screenW)
                move(m.left() + m.width(), m.top());
            else if (m.left() - w > 0)
                move(m.left() - w, m.top());
            else
                move(m.center() - rect().center());
        }
    }
    show();
    raise();
}

void TWordsUsedDi::Copytoclipboard1Click()
{
    const QListWidget* l = Tabs->currentIndex() == 0 ? UsedList : UnusedList;
    QStringList lines;
    for (int i = 0; i < l->count(); ++i)
        lines << l->item(i)->text();
    // Line breaks go only between words, and an empty list sets empty text.
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

} // namespace qlx
