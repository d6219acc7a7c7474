/*
 * Loads and saves the named drop-down lists of table pickitems. LoadAll reads every row with its
 * row version through a local set, so no open instance is needed. SaveAll compares the editor's
 * lists with the snapshot it read and, in one transaction, deletes the lists no longer given,
 * inserts the new ones and updates the changed ones on the versions read. writeNamed puts the
 * list's label in front of any stale-row refusal, so the message names the list that failed.
 */
#include "PickItemSet.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>

using namespace Qt::StringLiterals;

TPickItemSet::TPickItemSet(TDatabase *db)
    : TQuerySet(db)
{
    m_id = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    m_label = DeclareField(TFieldType::WideString, u"Label"_s, 50, true, u"项目名称"_s);
    m_items = DeclareField(TFieldType::Memo, u"Items"_s, -1, true, u"下拉项目"_s);
    m_rowVer = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

RPickItems TPickItemSet::LoadAll()
{
    RPickItems out;
    TPickItemSet set;
    // The rows come back in Id order, and RowVer is loaded with them so a later SaveAll can write
    // on the version read.
    set.OpenSql(u"select Id, Label, Items, RowVer from pickitems order by Id"_s);
    const TDataSet *ds = set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        RPickItem item;
        item.Id = ds->CellValue(i, set.m_id->Index()).toInt();
        item.Label = ds->CellValue(i, set.m_label->Index()).toString();
        item.Items = ds->CellValue(i, set.m_items->Index()).toString();
        item.RowVer = ds->CellValue(i, set.m_rowVer->Index()).toInt();
        out << item;
    }
    return out;
}

namespace {

// A refusal of one list's write, with the list's name first.
template<class Write> auto writeNamed(const QString &label, Write write) -> decltype(write())
{
    try {
        return write();
    } catch (const EStaleRow &e) {
        // the lists can always be read again, even when this one has gone
        throw EStaleRow(u"\"%1\" "_s.arg(label) + e.Message(), false);
    }
}

} // namespace

bool TPickItemSet::SaveAll(RPickItems &items, const RPickItems &read)
{
    // The snapshot indexed by Id supplies each list's old name, entries and version for the
    // comparisons below.
    QHash<int, RPickItem> readById;
    for (const RPickItem &item : read)
        readById.insert(item.Id, item);
    QSet<int> kept;
    // This check runs before the transaction opens, so a refusal writes nothing. For example, with
    // read ids 1 and 2, entries with ids 2 and 2 throw on the second 2, and an entry with id 7
    // throws at once.
    for (const RPickItem &item : items) {
        if (item.Id < 1)
            continue;
        if (!readById.contains(item.Id) || kept.contains(item.Id))
            throw EStaleRow(u"列表已被其他工作站修改,您的改动没有保存。请重新打开后再修改。"_s, false);
        kept.insert(item.Id);
    }

    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"pickitems"_s);

    // keys from the table as read, before any row goes
    RPickItems saved = items;
    QList<bool> added(saved.size(), false);
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (saved[i].Id < 1) {
            saved[i].Id = keys.Next();
            saved[i].RowVer = 0;
            added[i] = true;
        }
    }

    for (const RPickItem &item : read) {
        if (kept.contains(item.Id))
            continue;
        // The delete is made on the version that was read. A stale-row refusal is raised again
        // with this list's label in front.
        writeNamed(item.Label, [&] { return RowVersion::Delete(db, u"pickitems"_s, u"Id"_s, item.Id, item.RowVer); });
        // no field may offer a list that is gone
        db->ExecSql(u"update fields set PickId=:NoList where PickId=:Id"_s,
                    { Param(u"NoList"_s, QVariant()), Param(u"Id"_s, item.Id) });
    }

    for (qsizetype i = 0; i < saved.size(); ++i) {
        RPickItem &item = saved[i];
        const TDBParameters params { Param(u"Label"_s, item.Label), Param(u"Items"_s, item.Items) };
        if (added.at(i)) {
            if (db->ExecSql(u"insert into pickitems(Label, Items, Id)values(:Label, :Items, :Id)"_s,
                            params + TDBParameters { Param(u"Id"_s, item.Id) })
                != 1) {
                // A failed insert answers false after the rollback; saved is never copied back, so
                // the caller's entries keep their old ids.
                transaction.Rollback();
                return false;
            }
            continue;
        }
        const RPickItem before = readById.value(item.Id);
        // RowVer is left as read here, so an unchanged entry comes back with the version it had.
        if (item.Label == before.Label && item.Items == before.Items)
            continue; // unchanged: not written
        // The version answered by the update becomes the entry's new RowVer.
        item.RowVer = writeNamed(item.Label, [&] {
            return RowVersion::Update(db, u"pickitems"_s, u"Label=:Label, Items=:Items"_s, params, u"Id"_s, item.Id,
                                      before.RowVer);
        });
    }
    // The keys are committed before the transaction. items is replaced only after both, so a throw
    // at any earlier point leaves the caller's entries as they were.
    keys.Commit();
    transaction.Commit();
    items = saved;
    return true;
}
