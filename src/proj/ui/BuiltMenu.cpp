/*
 * Helpers for menus and lists whose trailing items come from table rows. Each item keeps its row's
 * integer key in its data: IntRef wraps the key and IntOf reads it back, so a handler can find the
 * row. ClearBuiltItems and AddBuiltItem together rebuild a menu's tail. FillTitleList and the two
 * Selected readers serve the list dialogs.
 */
#include "BuiltMenu.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "data/ZqLib.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

using namespace Qt::StringLiterals;

void ClearBuiltItems(QMenu *menu)
{
    const QList<QAction *> actions = menu->actions();
    qsizetype last = -1;
    // Finds the last separator. For Open, sep, Print, sep, DocA, DocB it is index 3, so only DocA
    // and DocB are removed.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator())
            last = i;
    }
    if (last < 0)
        return; // a menu without a separator has no built part
    for (qsizetype i = last + 1; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        // Only actions the menu owns are deleted, and deleteLater destroys them once control
        // returns to the event loop.
        if (actions[i]->parent() == menu)
            actions[i]->deleteLater();
    }
}

QAction *AddBuiltItem(QMenu *menu, const QString &title, int id, const QString &note)
{
    // '&' marks a mnemonic and a tab starts the shortcut column of a caption
    QString caption = title;
    // For example, "R&D\tPlan" becomes the caption "R&&D Plan", shown as "R&D Plan".
    caption.replace(u'&', u"&&"_s).replace(u'\t', u' ');
    QAction *a = menu->addAction(caption);
    a->setData(IntRef(id));
    if (!note.isEmpty()) {
        a->setToolTip(note);
        a->setStatusTip(note);
    }
    return a;
}

namespace {
// Where an entry of a title list keeps its row's version.
constexpr int VersionRole = Qt::UserRole + 1;
} // namespace

void FillTitleList(QListWidget *list, const TDataSet *ds, const TField *title, const TField *id, const TField *version)
{
    list->clear();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        auto *item = new QListWidgetItem(ds->CellValue(i, title->Index()).toString(), list);
        // The key goes under UserRole and the version under VersionRole. Without a version field,
        // SelectedTitleVersion reads an unset value and gives 0.
        item->setData(Qt::UserRole, IntRef(ds->CellValue(i, id->Index()).toInt()));
        if (version)
            item->setData(VersionRole, ds->CellValue(i, version->Index()).toInt());
    }
}

int SelectedTitleId(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    // Only the first selected entry counts.
    return items.isEmpty() ? 0 : IntOf(items.front()->data(Qt::UserRole));
}

int SelectedTitleVersion(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? 0 : items.front()->data(VersionRole).toInt();
}
