#include "EquiStatus.h"

#include "data/NewKeys.h"
#include "data/ZqLib.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString choiceMark(int id)
{
    return u","_s + QString::number(id) + u","_s;
}

} // namespace

TEquiStatusSet::TEquiStatusSet(TDatabase *db)
    : TQuerySet(db)
{
    CheckBoxFld = DeclareCalcField(
        TFieldType::Boolean, u"CheckBox"_s,
        [this](std::size_t row) {
            const QVariant id = DataSet()->RowValue(qint64(row), IdFld->Index());
            return QVariant(!id.isNull() && chosen(id.toInt()));
        },
        false, u"选择"_s);
    CheckBoxFld->SetDisplayValues(u"√;"_s);
    CheckBoxFld->SetDisplayWidth(40);
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    StatusFld = DeclareField(TFieldType::WideString, u"Name"_s, NameWidth, true, u"状态"_s);
    IsGoodFld = DeclareField(TFieldType::Boolean, u"IsGood"_s, -1, true, u"完好"_s);
    IsGoodFld->SetDisplayValues(u"是;"_s);
    ForceColorFld = DeclareField(TFieldType::WideString, u"ForceColor"_s, ForceColorWidth, true, u"颜色"_s);
}

int TEquiStatusSet::Open()
{
    return OpenSql(u"select d.* from equistatus d order by d.Id"_s);
}

TEquiStateData TEquiStatusSet::rowData(int viewIndex) const
{
    const TDataSet *ds = DataSet();
    TEquiStateData d;
    const QVariant id = ds->CellValue(viewIndex, IdFld->Index());
    if (!id.isNull())
        d.Id = id.toInt();
    d.Name = ds->CellValue(viewIndex, StatusFld->Index()).toString();
    d.IsGood = ds->CellValue(viewIndex, IsGoodFld->Index()).toBool();
    d.ForceColor = ds->CellValue(viewIndex, ForceColorFld->Index()).toString();
    return d;
}

TEquiStateData TEquiStatusSet::AsData() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return {};
    return rowData(ds->RecNo() - 1);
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

REquiStatus TEquiStatusSet::AllRows() const
{
    REquiStatus out;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return out;
    for (int i = 0; i < ds->RecordCount(); ++i)
        out << rowData(i);
    return out;
}

RStats TEquiStatusSet::CodeNames() const
{
    RStats out;
    for (const TEquiStateData &d : AllRows())
        out << RStat { QString::number(d.IdValue()), d.Name };
    return out;
}

bool TEquiStatusSet::chosen(int id) const
{
    return m_checked.contains(choiceMark(id));
}

bool TEquiStatusSet::RowChecked() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return false;
    return chosen(AsData().IdValue());
}

void TEquiStatusSet::SetRowChecked(bool checked)
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return;
    const int id = AsData().IdValue();
    const QString mark = choiceMark(id);
    if (checked) {
        if (!chosen(id))
            m_checked += mark;
    } else {
        const qsizetype at = m_checked.indexOf(mark);
        if (at >= 0)
            m_checked.replace(at, mark.size(), u","_s);
    }
    refreshRow();
}

REquiStatus TEquiStatusSet::Checkeds() const
{
    REquiStatus out;
    for (const TEquiStateData &d : AllRows())
        if (!d.Id.isNull() && chosen(d.IdValue()))
            out << d;
    return out;
}

void TEquiStatusSet::SetCheckeds(const REquiStatus &statuses)
{
    m_checked.clear();
    const TDataSet *ds = DataSet();
    if (ds->Active()) {
        for (const TEquiStateData &s : statuses) {
            if (s.Id.isNull())
                continue;
            const int id = s.IdValue();
            for (int i = 0; i < ds->RecordCount(); ++i) {
                const QVariant rowId = ds->CellValue(i, IdFld->Index());
                if (!rowId.isNull() && rowId.toInt() == id) {
                    if (!chosen(id))
                        m_checked += choiceMark(id);
                    break;
                }
            }
        }
    }
    refreshAll();
}

bool TEquiStatusSet::ShowCheckBox() const
{
    return CheckBoxFld->Visible();
}

void TEquiStatusSet::SetShowCheckBox(bool show)
{
    CheckBoxFld->SetVisible(show);
}

void TEquiStatusSet::refreshRow()
{
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->RecNo() > 0 && !ds->ControlsDisabled())
        emit ds->recordChanged(ds->RecNo() - 1);
}

void TEquiStatusSet::refreshAll()
{
    TDataSet *ds = DataSet();
    if (ds->Active() && !ds->ControlsDisabled())
        emit ds->dataSetChanged();
}

bool TEquiStatusSet::SaveAll(REquiStatus &statuses)
{
    REquiStatus list = statuses;
    QStringList cut;
    for (TEquiStateData &s : list) {
        if (CutToWidth(s.Name, NameWidth))
            cut << u"状态: "_s + s.Name;
        if (CutToWidth(s.ForceColor, ForceColorWidth))
            cut << u"颜色: "_s + s.ForceColor;
    }
    if (!cut.isEmpty())
        ShowInfo(u"以下文字超过了%1个字,已截断后保存:\r\n"_s.arg(NameWidth) + cut.join(u"\r\n"_s));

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
