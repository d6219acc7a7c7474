#include "EquiKind.h"

#include "data/NewKeys.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

namespace {

QString choiceMark(int id)
{
    return u","_s + QString::number(id) + u","_s;
}

} // namespace

TEquikindSet::TEquikindSet(TDatabase *db)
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
    KindNameFld = DeclareField(TFieldType::WideString, u"KindName"_s, KindNameWidth, true, u"名称"_s);
    KindNoteFld = DeclareField(TFieldType::WideString, u"KindNote"_s, KindNoteWidth, true, u"说明"_s);
}

int TEquikindSet::Open()
{
    return OpenSql(u"select d.* from equikinds d order by d.Id"_s);
}

TEquikindData TEquikindSet::rowData(int viewIndex) const
{
    const TDataSet *ds = DataSet();
    TEquikindData d;
    d.Id = ds->CellValue(viewIndex, IdFld->Index()).toInt();
    d.KindName = ds->CellValue(viewIndex, KindNameFld->Index()).toString();
    d.KindNote = ds->CellValue(viewIndex, KindNoteFld->Index()).toString();
    return d;
}

TEquikindData TEquikindSet::GetData() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return {};
    return rowData(ds->RecNo() - 1);
}

void TEquikindSet::SetData(const TEquikindData &data)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    IdFld->SetAsInteger(data.Id);
    KindNameFld->SetAsString(data.KindName);
    KindNoteFld->SetAsString(data.KindNote);
    ds->Post();
}

TEquikindDatas TEquikindSet::AllRows() const
{
    TEquikindDatas out;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return out;
    for (int i = 0; i < ds->RecordCount(); ++i)
        out << rowData(i);
    return out;
}

bool TEquikindSet::chosen(int id) const
{
    return m_checked.contains(choiceMark(id));
}

void TEquikindSet::choose(int id)
{
    if (!chosen(id))
        m_checked += choiceMark(id);
}

bool TEquikindSet::RowChecked() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return false;
    return chosen(GetData().Id);
}

void TEquikindSet::SetRowChecked(bool checked)
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return;
    const int id = GetData().Id;
    if (checked) {
        choose(id);
    } else {
        const QString mark = choiceMark(id);
        const qsizetype at = m_checked.indexOf(mark);
        if (at >= 0)
            m_checked.replace(at, mark.size(), u","_s);
    }
    refreshRow();
}

TEquikindDatas TEquikindSet::Checkeds() const
{
    TEquikindDatas out;
    for (const TEquikindData &d : AllRows())
        if (chosen(d.Id))
            out << d;
    return out;
}

void TEquikindSet::CheckByNames(const QStringList &names)
{
    const TDataSet *ds = DataSet();
    const auto rowOf = [ds, this](const QString &name) {
        for (int i = 0; i < ds->RecordCount(); ++i)
            if (ds->CellValue(i, KindNameFld->Index()).toString() == name)
                return i;
        return -1;
    };
    if (ds->Active()) {
        for (const QString &name : names) {
            if (name.trimmed().isEmpty())
                continue;
            int row = rowOf(name);
            // a line taken from a memo may still carry a line break or blanks
            if (row < 0 && name.trimmed() != name)
                row = rowOf(name.trimmed());
            if (row >= 0)
                choose(ds->CellValue(row, IdFld->Index()).toInt());
        }
    }
    refreshAll();
}

void TEquikindSet::UncheckAll()
{
    m_checked.clear();
    refreshAll();
}

bool TEquikindSet::ShowCheckBox() const
{
    return CheckBoxFld->Visible();
}

void TEquikindSet::SetShowCheckBox(bool show)
{
    CheckBoxFld->SetVisible(show);
}

void TEquikindSet::refreshRow()
{
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->RecNo() > 0 && !ds->ControlsDisabled())
        emit ds->recordChanged(ds->RecNo() - 1);
}

void TEquikindSet::refreshAll()
{
    TDataSet *ds = DataSet();
    if (ds->Active() && !ds->ControlsDisabled())
        emit ds->dataSetChanged();
}

bool TEquikindSet::SaveAll(TEquikindDatas &kinds)
{
    TEquikindDatas list = kinds;
    QStringList cut;
    for (TEquikindData &k : list) {
        if (CutToWidth(k.KindName, KindNameWidth))
            cut << u"名称: "_s + k.KindName;
        if (CutToWidth(k.KindNote, KindNoteWidth))
            cut << u"说明: "_s + k.KindNote;
    }
    if (!cut.isEmpty())
        ShowInfo(u"以下文字超过了%1个字,已截断后保存:\r\n"_s.arg(KindNameWidth) + cut.join(u"\r\n"_s));

    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"equikinds"_s);
    QString keep = u"-1"_s;
    for (TEquikindData &k : list) {
        QString sql;
        if (k.Id < 1) {
            k.Id = keys.Next();
            sql = u"insert into equikinds( KindName, KindNote, Id)values(:KindName,:KindNote,:Id)"_s;
        } else {
            sql = u"update equikinds set KindName=:KindName, KindNote=:KindNote where Id=:Id"_s;
        }
        const TDBParameters params { Param(u"KindName"_s, k.KindName), Param(u"KindNote"_s, k.KindNote),
                                     Param(u"Id"_s, k.Id) };
        if (db->ExecSql(sql, params) != 1)
            return false; // the guard rolls back
        keep += u", "_s + QString::number(k.Id);
    }
    // the keep-list holds only integers of our own
    db->ExecSql(u"delete from equikinds where Id not in(%1)"_s.arg(keep));
    transaction.Commit();
    kinds = list;
    return true;
}
