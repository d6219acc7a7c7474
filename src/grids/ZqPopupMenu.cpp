/*
 * Builds menu contents in code. insertAt turns an index into an insert-before, and Clear deletes
 * only actions whose parent is the menu itself, as AddItem always makes them and AddSeparator does
 * when no submenu is given.
 */
#include "ZqPopupMenu.h"

#include "forms/Command.h"

#include <QAction>
#include <QList>
#include <QPoint>
#include <utility>

using namespace Qt::StringLiterals;

TzqPopupMenu::TzqPopupMenu(QWidget *parent)
    : QMenu(parent)
{ }

void TzqPopupMenu::insertAt(QMenu *menu, QAction *action, int position)
{
    const QList<QAction *> items = menu->actions();
    // Position 2 in a menu of five inserts before the third item, so the new action becomes index
    // 2; 5 or more, or any negative value, appends.
    if (position < 0 || position >= items.size())
        menu->addAction(action);
    else
        menu->insertAction(items.at(position), action);
}

QAction *TzqPopupMenu::AddItem(const QString &caption, bool atTop, std::function<void()> handler)
{
    auto *action = new QAction(this);
    if (caption == u"-"_s) {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        // an item is a command of the window the menu belongs to
        QWidget *owner = parentWidget() ? parentWidget() : this;
        // Separators and items without a handler get no connection.
        if (handler)
            ConnectCommand(action, &QAction::triggered, owner, std::move(handler));
    }
    insertAt(this, action, atTop ? 0 : -1);
    return action;
}

QAction *TzqPopupMenu::AddAction(QAction *action, int position, QMenu *parent)
{
    insertAt(parent ? parent : this, action, position);
    return action;
}

QAction *TzqPopupMenu::AddSeparator(int position, QMenu *parent)
{
    QMenu *menu = parent ? parent : this;
    auto *action = new QAction(menu);
    action->setSeparator(true);
    insertAt(menu, action, position);
    return action;
}

void TzqPopupMenu::Clear()
{
    const QList<QAction *> items = actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        QAction *action = items.at(i);
        removeAction(action);
        // Actions owned by another object are only taken out of the menu.
        if (action->parent() == this)
            delete action;
    }
}

void TzqPopupMenu::PopupUnder(QWidget *control)
{
    popup(control->mapToGlobal(QPoint(0, control->height())));
}
