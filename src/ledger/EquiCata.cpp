#include "EquiCata.h"

#include "TreeCodes.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "fields/BoxSet.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString SaveFailed = u"保存失败, 没有返回成功值."_s;

TDBParameters cataParams(const TEquiCataData &c)
{
    return { Param(u"Code"_s, c.Code),   Param(u"Name"_s, c.Name),   Param(u"Note"_s, c.Note),
             Param(u"SlfId"_s, c.SlfId), Param(u"PrtId"_s, c.PrtId), Param(u"BoxId"_s, c.BoxId),
             Param(u"Id"_s, c.Id) };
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

bool TEquiCataSet::SaveTree(TEquiCataDatas &catas)
{
    TDatabase *db = GDatabase;
    if (!db)
        throw EDatabaseError(u"数据库没有连接"_s);

    // Work on a copy: ids and boxes reach the caller only with a save that
    // went through, so a repeated attempt after a failure creates them again.
    TEquiCataDatas list = catas;
    QStringList cuts;
    for (TEquiCataData &c : list) {
        CheckCodeWidth(c.Code, c.Name);
        FitText(c.Name, TreeTextWidth, u"分类名称"_s, cuts);
        FitText(c.Note, TreeTextWidth, u"备注"_s, cuts);
    }
    ShowCuts(cuts);

    QList<int> ids;
    for (const TEquiCataData &c : list)
        ids << c.Id;
    const QString keep = KeepList(ids);

    TTransaction transaction(db);
    // The new keys of the table are held from here to the commit, before
    // anything changes: a second workstation saving the whole tree at once
    // waits until this one has committed and then replaces the whole tree, so
    // the last save wins with a consistent tree instead of a mixture of both.
    TNewKeys keys(db, u"equicatas"_s);

    QList<std::pair<int, int>> removed; // id, box
    {
        TRecordSet set(db);
        set.OpenSql(u"select Id, BoxId from equicatas where Id not in(%1)"_s.arg(keep));
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            removed << std::pair { ds->Field(0)->AsInteger(), ds->Field(1)->AsInteger() };
    }
    for (const auto &[id, boxId] : removed) {
        if (boxExists(db, boxId))
            check(TBoxSet::DeleteBox(boxId));
        db->ExecSql(u"update equipments set CataId=null where CataId=:Id"_s, { Param(u"Id"_s, id) });
        check(db->ExecSql(u"delete from equicatas where Id=:Id"_s, { Param(u"Id"_s, id) }) == 1);
    }

    for (TEquiCataData &c : list) {
        if (c.Id > 0) {
            check(db->ExecSql(u"update equicatas set Code=:Code, Name=:Name, [Note]=:Note, SlfId=:SlfId, "
                              u"PrtId=:PrtId, BoxId=:BoxId where Id=:Id"_s,
                              cataParams(c))
                  == 1);
            continue;
        }
        c.Id = keys.Next();
        int boxId = 0;
        check(TBoxSet::CreateBox(EquipmentExtTableId, boxId));
        c.BoxId = boxId;
        check(db->ExecSql(u"insert into equicatas(Code, Name, [Note], SlfId, PrtId, BoxId, Id)"
                          u"values(:Code, :Name, :Note, :SlfId, :PrtId, :BoxId, :Id)"_s,
                          cataParams(c))
              == 1);
    }
    transaction.Commit();
    catas = list;
    return true;
}
