/*
 * Ties help topic numbers to windows and menu items through a dynamic property, and opens them
 * through one shared callback. Lookups climb the parent chain until a number other than 0 turns
 * up. Until SetHelpTopicOpener is called, ShowHelpTopic returns false.
 */
#include "base/ui/HelpTopics.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace qlx {

namespace {
std::function<bool(int)>& Opener()
{
    static std::function<bool(int)> opener;
    return opener;
}
} // namespace

void SetHelpTopicOpener(std::function<bool(int)> opener)
{
    Opener() = std::move(opener);
}

bool ShowHelpTopic(int context)
{
    return Opener() && Opener()(context);
}

void SetHelpContext(QObject* windowOrItem, int context)
{
    windowOrItem->setProperty("helpContext", context);
}

int HelpContextOf(const QWidget* widget)
{
    for (const QObject* o = widget; o; o = o->parent())
        if (const int context = o->property("helpContext").toInt(); context != 0)
            return context;
    return 0;
}

int ItemHelpContext(const QAction* item)
{
    return item ? item->property("helpContext").toInt() : 0;
}

int MenuHelpContext(const QMenu* menu)
{
    if (const int context = ItemHelpContext(menu->activeAction()); context != 0)
        return context;
    return HelpContextOf(menu);
}

QPushButton* NewHelpButton(QWidget* window, const QString& caption)
{
    auto* button = new QPushButton(caption, window);
    button->setObjectName(QStringLiteral("HelpBtn"));
    // Keeps Enter in a dialog from triggering help.
    button->setAutoDefault(false);
    // The topic is looked up at click time, so SetHelpContext may come later.
    QObject::connect(button, &QPushButton::clicked, window, [button] { ShowHelpTopic(HelpContextOf(button)); });
    return button;
}

} // namespace qlx
