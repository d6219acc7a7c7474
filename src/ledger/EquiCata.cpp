#include "EquiCata.h"

#include "TreeCodes.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "fields/BoxSet.h"

using namespace Qt::StringLiterals;

namespace {

const QString SaveFailed = u"保存失败, 没有返回成功值."_s;

// The values of a category's columns, the key apart.
TDBParameters cataParams(const TEquiCataData &c)
{
    return { Param(u"Code"_s, c.Code),   Param(u"Name"_s, c.Name),   Param(u"Note"_s, c.Note),
             Param(u"SlfId"_s, c.SlfId), Param(u"PrtId"_s, c.PrtId), Param(u"BoxId"_s, c.BoxId) };
}

void check(bool ok)
{
    if (!ok)
        throw EZqError(SaveFailed);
}

// Whether the box row is there. A category whose box has gone (or that never
// had one) is still removed; only a box that exists has to be deleted.
bool boxExists(TDatabase *db, int boxId)
{
    if (boxId <= 0)
        return false;
    TRecordSet set(db);
    set.OpenSql(u"select count(*) from editbox where Id=:Id"_s, { Param(u"Id"_s, boxId) });
    return set.DataSet()->Field(0)->AsInteger() > 0;
}

} // namespace

TEquiCataSet::TEquiCataSet(TDatabase *db)
    : TQuerySet(db)
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, true);
    CodeFld = DeclareField(TFieldType::WideString, u"Code"_s, -1, true);
    NameFld = DeclareField(TFieldType::WideString, u"Name"_s, -1, true);
    NoteFld = DeclareField(TFieldType::WideString, u"Note"_s, -1, true);
    SlfIdFld = DeclareField(TFieldType::Integer, u"SlfId"_s, -1, true);
    PrtIdFld = DeclareField(TFieldType::Integer, u"PrtId"_s, -1, true);
    BoxIdFld = DeclareField(TFieldType::Integer, u"BoxId"_s, -1, true);
    RowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

int TEquiCataSet::Open()
{
    return OpenSql(u"select * from equicatas order by SlfId"_s);
}

TEquiCataData TEquiCataSet::GetData() const
{
    TEquiCataData c;
    c.Id = IdFld->AsInteger();
    c.Code = CodeFld->AsString();
    c.Name = NameFld->AsString();
    c.Note = NoteFld->AsString();
    c.SlfId = SlfIdFld->AsInteger();
    c.PrtId = PrtIdFld->AsInteger();
    c.BoxId = BoxIdFld->AsInteger();
    c.RowVer = RowVerFld->AsInteger();
    return c;
}

void TEquiCataSet::CodeNames(RStats &stats) const
{
    CodeNamesOf(*this, CodeFld, NameFld, stats);
}

TCodeNodes TEquiCataSet::CodeNodes() const
{
    return CodeNodesOf(*this, IdFld, CodeFld, NameFld, SlfIdFld, PrtIdFld);
}

bool TEquiCataSet::SaveTree(TEquiCataDatas &catas, const TEquiCataDatas &read)
{
    TDatabase *db = GDatabase;
    if (!db)
        throw EDatabaseError(u"数据库没有连接"_s);

    // Work on a copy: ids, boxes and versions reach the caller only with a
    // save that went through, so a repeated attempt after a failure creates
    // them again.
    TEquiCataDatas list = catas;
    QStringList cuts;
    for (TEquiCataData &c : list) {
        CheckCodeWidth(c.Code, c.Name);
        FitText(c.Name, TreeTextWidth, u"分类名称"_s, cuts);
        FitText(c.Note, TreeTextWidth, u"备注"_s, cuts);
    }
    const TListChanges<TEquiCataData> changes = ListChangesOf(list, read, [](const TEquiCataData &c) { return c.Id; });
    ShowCuts(cuts);

    TTransaction transaction(db);
    // held from before the first change to the commit: a second workstation
    // saving the tree at the same moment waits, then finds what this one
    // changed and is refused
    TNewKeys keys(db, u"equicatas"_s);
    CheckTreeAndTakeKeys(db, u"equicatas"_s, keys, read, list, changes.Added);

    for (const TEquiCataData &c : changes.Removed) {
        WriteListRow(c.Name, [&] { return RowVersion::Delete(db, u"equicatas"_s, u"Id"_s, c.Id, c.RowVer); });
        // the row was unchanged, so its box is the one read
        if (boxExists(db, c.BoxId))
            check(TBoxSet::DeleteBox(c.BoxId));
        db->ExecSql(u"update equipments set CataId=null, %1 where CataId=:Id"_s.arg(RowVersion::StampSql(*db)),
                    TDBParameters { Param(u"Id"_s, c.Id) } + RowVersion::StampParams());
    }

    for (const qsizetype i : changes.Changed) {
        TEquiCataData &c = list[i];
        c.RowVer = WriteListRow(c.Name, [&] {
            return RowVersion::Update(
                db, u"equicatas"_s, u"Code=:Code, Name=:Name, [Note]=:Note, SlfId=:SlfId, PrtId=:PrtId, BoxId=:BoxId"_s,
                cataParams(c), u"Id"_s, c.Id, c.RowVer);
        });
    }
    for (const qsizetype i : changes.Added) {
        TEquiCataData &c = list[i];
        c.RowVer = 0;
        int boxId = 0;
        check(TBoxSet::CreateBox(EquipmentExtTableId, boxId));
        c.BoxId = boxId;
        check(db->ExecSql(u"insert into equicatas(Code, Name, [Note], SlfId, PrtId, BoxId, Id)"
                          u"values(:Code, :Name, :Note, :SlfId, :PrtId, :BoxId, :Id)"_s,
                          cataParams(c) + TDBParameters { Param(u"Id"_s, c.Id) })
              == 1);
    }
    keys.Commit();
    transaction.Commit();
    catas = list;
    return true;
}
