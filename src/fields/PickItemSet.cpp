#include "PickItemSet.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/NewKeys.h"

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
}

RPickItems TPickItemSet::LoadAll()
{
    RPickItems out;
    TPickItemSet set;
    set.OpenSql(u"select Id, Label, Items from pickitems order by Id"_s);
    const TDataSet *ds = set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        RPickItem item;
        item.Id = ds->CellValue(i, set.m_id->Index()).toInt();
        item.Label = ds->CellValue(i, set.m_label->Index()).toString();
        item.Items = ds->CellValue(i, set.m_items->Index()).toString();
        out << item;
    }
    return out;
}

bool TPickItemSet::SaveAll(RPickItems &items)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"pickitems"_s);

    QSet<int> kept;
    for (const RPickItem &item : items)
        if (item.Id > 0)
            kept.insert(item.Id);
    {
        TRecordSet stored(db);
        stored.OpenSql(u"select Id from pickitems"_s);
        const TDataSet *ds = stored.DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i) {
            const int id = ds->CellValue(i, 0).toInt();
            if (kept.contains(id))
                continue;
            db->ExecSql(u"delete from pickitems where Id=:Id"_s, { Param(u"Id"_s, id) });
            // a later list may get this id again: no field may point at it then
            db->ExecSql(u"update fields set PickId=:NoList where PickId=:Id"_s,
                        { Param(u"NoList"_s, QVariant()), Param(u"Id"_s, id) });
        }
    }

    QList<int> newIds(items.size(), 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const RPickItem &item = items[i];
        int rows = 0;
        if (item.Id < 1) {
            newIds[i] = keys.Next();
            rows = db->ExecSql(
                u"insert into pickitems(Label, Items, Id)values(:Label, :Items, :Id)"_s,
                { Param(u"Label"_s, item.Label), Param(u"Items"_s, item.Items), Param(u"Id"_s, newIds[i]) });
        } else {
            rows = db->ExecSql(
                u"update pickitems set Label=:Label, Items=:Items where Id=:Id"_s,
                { Param(u"Label"_s, item.Label), Param(u"Items"_s, item.Items), Param(u"Id"_s, item.Id) });
        }
        if (rows != 1) {
            transaction.Rollback();
            return false;
        }
    }
    transaction.Commit();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (newIds[i] > 0)
            items[i].Id = newIds[i];
    return true;
}
