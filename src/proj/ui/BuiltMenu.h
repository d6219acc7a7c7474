#pragma once

#include <QString>

class QAction;
class QMenu;

// Menus whose last part is built from table rows (the documents, the tool
// links): the built items follow the menu's last separator.

// Removes every item after the menu's last separator (nothing when it has
// none).
void ClearBuiltItems(QMenu *menu);
// Appends an item for a row: the title as caption (taken literally, no
// mnemonic), the key as its data, the note as hint.
QAction *AddBuiltItem(QMenu *menu, const QString &title, int id, const QString &note);
