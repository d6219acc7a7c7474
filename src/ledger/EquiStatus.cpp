#include "EquiStatus.h"

#include "data/NewKeys.h"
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
}

TEquiStateData TEquiStatusSet::RowData(int row) const
{
    const TDataSet *ds = DataSet();
    TEquiStateData d;
    const QVariant id = ds->CellValue(row, IdFld->Index());
    if (!id.isNull())
        d.Id = id.toInt();
    d.Name = ds->CellValue(row, StatusFld->Index()).toString();
    d.IsGood = ds->CellValue(row, IsGoodFld->Index()).toBool();
    d.ForceColor = ds->CellValue(row, ForceColorFld->Index()).toString();
    return d;
}

void TEquiStatusSet::SetAsData(const TEquiStateData &data)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    IdFld->SetValue(data.Id.isNull() ? QVariant() : QVariant(data.Id.toInt()));
    StatusFld->SetAsString(data.Name);
    IsGoodFld->SetAsBoolean(data.IsGood);
    ForceColorFld->SetAsString(data.ForceColor);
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

bool TEquiStatusSet::SaveAll(REquiStatus &statuses)
{
    REquiStatus list = statuses;
    QStringList cut;
    for (TEquiStateData &s : list) {
        CutText(s.Name, NameWidth, u"状态"_s, cut);
        CutText(s.ForceColor, ForceColorWidth, u"颜色"_s, cut);
    }
    ShowCutTexts(cut, NameWidth);

    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"equistatus"_s);
    QString keep = u"-1"_s;
    for (TEquiStateData &s : list) {
        int id = s.IdValue();
        QString sql;
        if (id > 0) {
            sql = u"update equistatus set Name=:Name, IsGood=:IsGood, ForceColor=:ForceColor where Id=:Id"_s;
        } else {
            id = keys.Next();
            sql = u"insert into equistatus( Name, IsGood, ForceColor,Id)values(:Name,:IsGood,:ForceColor,:Id)"_s;
        }
        const TDBParameters params { Param(u"Name"_s, s.Name), Param(u"IsGood"_s, s.IsGood),
                                     Param(u"ForceColor"_s, s.ForceColor), Param(u"Id"_s, id) };
        if (db->ExecSql(sql, params) != 1)
            return false; // the guard rolls back
        s.Id = id;
        keep += u", "_s + QString::number(id);
    }
    // the keep-list holds only integers of our own; equipment of a removed
    // status loses it, so a later status that takes the freed id is not
    // given to that equipment by mistake
    db->ExecSql(u"update equipments set StatusId=null where StatusId not in(%1)"_s.arg(keep));
    db->ExecSql(u"delete from equistatus where Id not in(%1)"_s.arg(keep));
    transaction.Commit();
    statuses = list;
    return true;
}
