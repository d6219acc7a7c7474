#pragma once

#include <QMenu>
#include <functional>

class QAction;

// A context menu with the helpers the windows use to build their menus in
// code.
class TzqPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TzqPopupMenu(QWidget *parent = nullptr);

    // A new item with that caption calling the handler, first or last in the
    // menu. The caption "-" makes a separator.
    QAction *AddItem(const QString &caption, bool atTop, std::function<void()> handler);
    // Puts the action into the menu (or into the submenu given) at the
    // position; -1 or a position past the end appends it.
    QAction *AddAction(QAction *action, int position = -1, QMenu *parent = nullptr);
    QAction *AddSeparator(int position = -1, QMenu *parent = nullptr);
    // Removes every top-level item, the last first. Items the menu made
    // itself are deleted; actions given to AddAction stay with their owner.
    void Clear();
    // Opens the menu at the control's bottom-left corner.
    void PopupUnder(QWidget *control);

private:
    static void insertAt(QMenu *menu, QAction *action, int position);
};
