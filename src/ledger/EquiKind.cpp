/*
 * Reads and writes table equikinds for the mark picker and its editor. The set maps each cached
 * row to a TEquikindData and keeps the chosen ids that Checkeds reads and CheckByNames extends.
 * SaveAll stands apart from any open set: it compares the edited list with the list as read and,
 * in one transaction on GDatabase, deletes, updates and inserts only the rows that differ, each on
 * its version read.
 */
#include "EquiKind.h"

#include "TreeCodes.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

TEquikindSet::TEquikindSet(TDatabase *db)
    : TChoiceSetOf(u"equikinds"_s, db)
{
    KindNameFld = DeclareField(TFieldType::WideString, u"KindName"_s, KindNameWidth, true, u"名称"_s);
    KindNoteFld = DeclareField(TFieldType::WideString, u"KindNote"_s, KindNoteWidth, true, u"说明"_s);
    RowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

TEquikindData TEquikindSet::RowData(int row) const
{
    const TDataSet *ds = DataSet();
    TEquikindData d;
    // A null Id cell reads as 0, which SaveAll treats as a new row.
    d.Id = ds->CellValue(row, IdFld->Index()).toInt();
    d.KindName = ds->CellValue(row, KindNameFld->Index()).toString();
    d.KindNote = ds->CellValue(row, KindNoteFld->Index()).toString();
    d.RowVer = ds->CellValue(row, RowVerFld->Index()).toInt();
    return d;
}

void TEquikindSet::SetData(const TEquikindData &data)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    IdFld->SetAsInteger(data.Id);
    KindNameFld->SetAsString(data.KindName);
    KindNoteFld->SetAsString(data.KindNote);
    RowVerFld->SetAsInteger(data.RowVer);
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
    // Answers the first matching row, so of several rows with one name only the first is chosen;
    // -1 when none matches.
    const auto rowOf = [ds, this](const QString &name) {
        for (int i = 0; i < ds->RecordCount(); ++i)
            if (ds->CellValue(i, KindNameFld->Index()).toString() == name)
                return i;
        return -1;
    };
    // A closed set chooses nothing, yet the views are still refreshed.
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

bool TEquikindSet::SaveAll(TEquikindDatas &kinds, const TEquikindDatas &read)
{
    // Works on a copy: cut texts, new ids and versions reach kinds only after the commit.
    TEquikindDatas list = kinds;
    QStringList cut;
    for (TEquikindData &k : list) {
        CutText(k.KindName, KindNameWidth, u"名称"_s, cut);
        CutText(k.KindNote, KindNoteWidth, u"说明"_s, cut);
    }
    // Example: read ids 3, 4, 5 and list ids 3, 0, 5 with 5 renamed give Added [1], Changed [2],
    // Removed the row 4 and Kept [3, 5].
    const TListChanges<TEquikindData> changes = ListChangesOf(list, read, [](const TEquikindData &k) { return k.Id; });
    ShowCutTexts(cut, KindNameWidth);

    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    TNewKeys keys(db, u"equikinds"_s);
    const auto params = [](const TEquikindData &k) {
        return TDBParameters { Param(u"KindName"_s, k.KindName), Param(u"KindNote"_s, k.KindNote) };
    };
    // keys from the table as read, before any row goes
    for (const qsizetype i : changes.Added)
        list[i].Id = keys.Next();
    for (const TEquikindData &k : changes.Removed)
        WriteListRow(k.KindName, [&] { return RowVersion::Delete(db, u"equikinds"_s, u"Id"_s, k.Id, k.RowVer); });
    for (const qsizetype i : changes.Changed) {
        TEquikindData &k = list[i];
        // The version the update leaves on the row is kept, so the list saved again without a new
        // read still matches.
        k.RowVer = WriteListRow(k.KindName, [&] {
            return RowVersion::Update(db, u"equikinds"_s, u"KindName=:KindName, KindNote=:KindNote"_s, params(k),
                                      u"Id"_s, k.Id, k.RowVer);
        });
    }
    for (const qsizetype i : changes.Added) {
        TEquikindData &k = list[i];
        k.RowVer = 0;
        if (db->ExecSql(u"insert into equikinds( KindName, KindNote, Id)values(:KindName,:KindNote,:Id)"_s,
                        params(k) + TDBParameters { Param(u"Id"_s, k.Id) })
            != 1)
            return false; // the guard rolls back
    }
    keys.Commit();
    transaction.Commit();
    kinds = list;
    return true;
}
