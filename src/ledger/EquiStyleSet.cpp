/*
 * Handles the styles of the equipment extension window, each a row of equistyles tied to its own
 * field box. Adding, renaming and deleting each run on GDatabase. A delete first checks the
 * version read, then moves equipment records off the style and removes the box's fields, the box
 * and the style together in one transaction.
 */
#include "EquiStyleSet.h"

#include "data/Database.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "fields/BoxSet.h"
#include "fields/EquiFieldSet.h"

using namespace Qt::StringLiterals;

TEquiStyleDatas TEquiStyleSet::LoadStyles()
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select Id, Name, BoxId, RowVer from equistyles order by Id"_s);
    TEquiStyleDatas out;
    const TDataSet *ds = set.DataSet();
    for (int row = 0; row < ds->RecordCount(); ++row)
        out << TEquiStyleData { ds->CellValue(row, 0).toInt(), ds->CellValue(row, 1).toString(),
                                ds->CellValue(row, 2).toInt(), ds->CellValue(row, 3).toInt() };
    return out;
}

bool TEquiStyleSet::AddStyle(TEquiStyleData &style)
{
    TDatabase *db = GDatabase;
    // the box gets the system fields of the extension, which must be defined
    TEquiFieldSet fields(db);
    fields.Open();
    TTransaction transaction(db);
    TNewKeys keys(db, u"equistyles"_s);
    RowVersion::CheckWidths(u"equistyles"_s, { Param(u"Name"_s, style.Name) });
    const int id = keys.Next();
    int boxId = 0;
    // The insert runs only once the box exists; if either fails, both are rolled back and the key
    // is not committed.
    const bool ok = TBoxSet::CreateBox(TEquiFieldSet::TableId, boxId)
        && db->ExecSql(u"insert into equistyles(Name, BoxId, Id)values(:Name,:BoxId,:Id)"_s,
                       { Param(u"Name"_s, style.Name), Param(u"BoxId"_s, boxId), Param(u"Id"_s, id) })
            == 1;
    if (!ok) {
        transaction.Rollback();
        return false;
    }
    keys.Commit();
    transaction.Commit();
    // The record changes only after the commit.
    style.Id = id;
    style.BoxId = boxId;
    style.RowVer = 0;
    return true;
}

bool TEquiStyleSet::RenameStyle(TEquiStyleData &style)
{
    // RowVersion::Update's new version replaces the one read; the answer is always true.
    style.RowVer = RowVersion::Update(GDatabase, u"equistyles"_s, u"Name=:Name"_s, { Param(u"Name"_s, style.Name) },
                                      u"Id"_s, style.Id, style.RowVer);
    return true;
}

int TEquiStyleSet::UseCount(int styleId)
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select count(*) from equipmentsx where StyleId=:Id"_s, { Param(u"Id"_s, styleId) });
    return set.DataSet()->CellValue(0, 0).toInt();
}

int TEquiStyleSet::DefaultStyleId(int exceptId)
{
    TRecordSet set(GDatabase);
    set.OpenSql(u"select min(Id) from equistyles where Id<>:Id"_s, { Param(u"Id"_s, exceptId) });
    const QVariant v = set.DataSet()->CellValue(0, 0);
    // min over no rows is null, answered as 0. Example: styles 1, 2, 3 with exceptId 1 give 2.
    return v.isNull() ? 0 : v.toInt();
}

bool TEquiStyleSet::DeleteStyle(const TEquiStyleData &style)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    // a style renamed or deleted meanwhile elsewhere stays as it is
    if (RowVersion::Current(db, u"equistyles"_s, u"Id"_s, style.Id) != style.RowVer)
        throw EStaleRow(RowVersion::StaleText(db, u"equistyles"_s, u"Id"_s, style.Id),
                        RowVersion::Current(db, u"equistyles"_s, u"Id"_s, style.Id) < 0);
    if (UseCount(style.Id) > 0) {
        const int target = DefaultStyleId(style.Id);
        if (target <= 0) {
            transaction.Rollback();
            return false;
        }
        db->ExecSql(u"update equipmentsx set StyleId=:Target where StyleId=:Id"_s,
                    { Param(u"Target"_s, target), Param(u"Id"_s, style.Id) });
    }
    // The box's fields go before the box itself, and both before the style row, whose delete must
    // hit exactly one row.
    db->ExecSql(u"delete from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, style.BoxId) });
    db->ExecSql(u"delete from editbox where Id=:BoxId"_s, { Param(u"BoxId"_s, style.BoxId) });
    if (db->ExecSql(u"delete from equistyles where Id=:Id"_s, { Param(u"Id"_s, style.Id) }) != 1) {
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    return true;
}
