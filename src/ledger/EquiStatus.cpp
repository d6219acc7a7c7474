/*
 * Reads and writes table equistatus for the status pickers and their editor. Ids are held as
 * QVariant so that a row without one stays null; IdValue turns that into 0 for the code lists, the
 * choice and the change comparison. SaveAll copies the edited list, cuts its texts and works out
 * the changes against the list as read. In one transaction it then deletes, updates and inserts
 * only those rows, clearing the status of equipment that used a deleted row.
 */
#include "EquiStatus.h"

#include "TreeCodes.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"

#include <QStringList>

using namespace Qt::StringLiterals;

TEquiStatusSet::TEquiStatusSet(TDatabase *db)
    : TChoiceSetOf(u"equistatus"_s, db)
{
    StatusFld = DeclareField(TFieldType::WideString, u"Name"_s, NameWidth, true, u"状态"_s);
    IsGoodFld = DeclareField(TFieldType::Boolean, u"IsGood"_s, -1, true, u"完好"_s);
    IsGoodFld->SetDisplayValues(u"是;"_s);
    ForceColorFld = DeclareField(TFieldType::WideString, u"ForceColor"_s, ForceColorWidth, true, u"颜色"_s);
    RowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

TEquiStateData TEquiStatusSet::RowData(int row) const
{
    const TDataSet *ds = DataSet();
    TEquiStateData d;
    const QVariant id = ds->CellValue(row, IdFld->Index());
    // Without this check a null key would read as 0; the record keeps it null instead.
    if (!id.isNull())
        d.Id = id.toInt();
    d.Name = ds->CellValue(row, StatusFld->Index()).toString();
    d.IsGood = ds->CellValue(row, IsGoodFld->Index()).toBool();
    d.ForceColor = ds->CellValue(row, ForceColorFld->Index()).toString();
    d.RowVer = ds->CellValue(row, RowVerFld->Index()).toInt();
    return d;
}

void TEquiStatusSet::SetAsData(const TEquiStateData &data)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    // A null Id goes back as a null cell, not 0.
    IdFld->SetValue(data.Id.isNull() ? QVariant() : QVariant(data.Id.toInt()));
    StatusFld->SetAsString(data.Name);
    IsGoodFld->SetAsBoolean(data.IsGood);
    ForceColorFld->SetAsString(data.ForceColor);
    RowVerFld->SetAsInteger(data.RowVer);
    ds->Post();
}

RStats TEquiStatusSet::CodeNames() const
{
    RStats out;
    for (const TEquiStateData &d : AllRows())
        out << RStat { QString::number(d.IdValue()), d.Name };
    return out;
}

REquiStatus TEquiStatusSet::Checkeds() const
{
    REquiStatus out;
    for (const TEquiStateData &d : AllRows())
        if (!d.Id.isNull() && Chosen(d.IdValue()))
            out << d;
    return out;
}

void TEquiStatusSet::SetCheckeds(const REquiStatus &statuses)
{
    QList<int> ids;
    for (const TEquiStateData &s : statuses)
        if (!s.Id.isNull())
            ids << s.IdValue();
    SetCheckedIds(ids);
}

bool TEquiStatusSet::SaveAll(REquiStatus &statuses, const REquiStatus &read)
{
    REquiStatus list = statuses;
    QStringList cut;
    for (TEquiStateData &s : list) {
        CutText(s.Name, NameWidth, u"状态"_s, cut);
        CutText(s.ForceColor, ForceColorWidth, u"颜色"_s, cut);
    }
    const TListChanges<TEquiStateData> changes
        = ListChangesOf(list, read, [](const TEquiStateData &s) { return s.IdValue(); });
    ShowCutTexts(cut, NameWidth);

    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"equistatus"_s);
    const auto params = [](const TEquiStateData &s) {
        return TDBParameters { Param(u"Name"_s, s.Name), Param(u"IsGood"_s, s.IsGood),
                               Param(u"ForceColor"_s, s.ForceColor) };
    };
    // keys from the table as read, before any row goes
    QList<int> newIds;
    // newIds[n] belongs to the row at Added[n]; for example, Added [1, 3] takes two keys, the
    // first for row 1.
    for (qsizetype n = 0; n < changes.Added.size(); ++n)
        newIds << keys.Next();
    for (const TEquiStateData &s : changes.Removed) {
        WriteListRow(s.Name, [&] { return RowVersion::Delete(db, u"equistatus"_s, u"Id"_s, s.IdValue(), s.RowVer); });
        // keys are never handed out twice, but equipment must not show a
        // status that is gone
        db->ExecSql(u"update equipments set StatusId=null, %1 where StatusId=:Id"_s.arg(RowVersion::StampSql(*db)),
                    TDBParameters { Param(u"Id"_s, s.IdValue()) } + RowVersion::StampParams());
    }
    for (const qsizetype i : changes.Changed) {
        TEquiStateData &s = list[i];
        // The version the update leaves is kept, so a later save without a new read still matches.
        s.RowVer = WriteListRow(s.Name, [&] {
            return RowVersion::Update(db, u"equistatus"_s, u"Name=:Name, IsGood=:IsGood, ForceColor=:ForceColor"_s,
                                      params(s), u"Id"_s, s.IdValue(), s.RowVer);
        });
    }
    for (qsizetype n = 0; n < changes.Added.size(); ++n) {
        TEquiStateData &s = list[changes.Added.at(n)];
        const int id = newIds.at(n);
        // Exactly one row must be inserted; anything else ends the save before the keys or the
        // transaction are committed.
        if (db->ExecSql(u"insert into equistatus( Name, IsGood, ForceColor,Id)values(:Name,:IsGood,:ForceColor,:Id)"_s,
                        params(s) + TDBParameters { Param(u"Id"_s, id) })
            != 1)
            return false; // the guard rolls back
        s.Id = id;
        s.RowVer = 0;
    }
    keys.Commit();
    transaction.Commit();
    statuses = list;
    return true;
}
