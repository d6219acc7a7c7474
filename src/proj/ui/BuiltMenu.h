#pragma once

#include <QString>

class QAction;
class QListWidget;
class QMenu;
class TDataSet;
class TField;

// Menus whose last part is built from table rows (the documents, the tool
// links): the built items follow the menu's last separator.

// Removes every item after the menu's last separator (nothing when it has
// none).
void ClearBuiltItems(QMenu *menu);
// Appends an item for a row: the title as caption (taken literally, no
// mnemonic), the key as its data, the note as hint.
QAction *AddBuiltItem(QMenu *menu, const QString &title, int id, const QString &note);

// The dialogs that keep such rows show them as a list of titles, each entry
// carrying its row's key and, when version is given, its row's version as
// read.
void FillTitleList(QListWidget *list, const TDataSet *ds, const TField *title, const TField *id,
                   const TField *version = nullptr);
// The key of the selected entry; 0 without a selection.
int SelectedTitleId(const QListWidget *list);
// The version of the selected entry's row as the list read it.
int SelectedTitleVersion(const QListWidget *list);
