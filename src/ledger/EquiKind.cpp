#include "EquiKind.h"

#include "data/NewKeys.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

TEquikindSet::TEquikindSet(TDatabase *db)
    : TChoiceSetOf(u"equikinds"_s, db)
{
    KindNameFld = DeclareField(TFieldType::WideString, u"KindName"_s, KindNameWidth, true, u"名称"_s);
    KindNoteFld = DeclareField(TFieldType::WideString, u"KindNote"_s, KindNoteWidth, true, u"说明"_s);
}

TEquikindData TEquikindSet::RowData(int row) const
{
    const TDataSet *ds = DataSet();
    TEquikindData d;
    d.Id = ds->CellValue(row, IdFld->Index()).toInt();
    d.KindName = ds->CellValue(row, KindNameFld->Index()).toString();
    d.KindNote = ds->CellValue(row, KindNoteFld->Index()).toString();
    return d;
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

TEquikindDatas TEquikindSet::Checkeds() const
{
    TEquikindDatas out;
    for (const TEquikindData &d : AllRows())
        if (Chosen(d.Id))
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
                Choose(ds->CellValue(row, IdFld->Index()).toInt());
        }
    }
    RefreshAll();
}

bool TEquikindSet::SaveAll(TEquikindDatas &kinds)
{
    TEquikindDatas list = kinds;
    QStringList cut;
    for (TEquikindData &k : list) {
        CutText(k.KindName, KindNameWidth, u"名称"_s, cut);
        CutText(k.KindNote, KindNoteWidth, u"说明"_s, cut);
    }
    ShowCutTexts(cut, KindNameWidth);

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
