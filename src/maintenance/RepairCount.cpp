#include "RepairCount.h"

#include "RepairSet.h"

using namespace Qt::StringLiterals;

namespace {

// The source column of each repair kind, in kind order.
const QString SourceColumns[TRepairSet::KindCount] = {
    u"DianId"_s, u"DingId"_s, u"HaulId"_s, u"AppId"_s, u"AccId"_s, u"EqiId"_s,
};

// One SELECT per kind, each reaching the equipment through the order's
// source and the department for the operator's limits.
const QString BranchSql[TRepairSet::KindCount] = {
    u"SELECT r.RepairDate, r.RepairCost, i.AssetId, e.UseDeptId, 0 as SourceKind from (((((repairs r left join "
    u"dianblems p on r.DianId=p.DianId) left join diancords d on p.DianId=d.Id) left join dianitems i on "
    u"i.Id=d.ItemId) left join equipments e on i.AssetId=e.Id) left join department a on e.UseDeptId=a.Id) "
    u"where not r.DianId is null"_s,
    u"SELECT r.RepairDate, r.RepairCost, d.AssetId, e.UseDeptId, 1 from (((repairs r left join ding d on "
    u"r.DingId=d.Id) left join equipments e on d.AssetId=e.Id) left join department a on e.UseDeptId=a.Id) "
    u"where not r.DingId is null"_s,
    u"SELECT r.RepairDate, r.RepairCost, d.AssetId, e.UseDeptId, 2 from ((((repairs r left join overhauldl d "
    u"on r.HaulId=d.dlId) left join overhaul m on m.Id=d.BillId) left join equipments e on d.AssetId=e.Id) "
    u"left join department a on e.UseDeptId=a.Id) where not r.HaulId is null"_s,
    u"SELECT r.RepairDate, r.RepairCost, d.AssetId, e.UseDeptId, 3 from (((repairs r left join repairapps d on "
    u"r.AppId=d.Id) left join equipments e on d.AssetId=e.Id) left join department a on e.UseDeptId=a.Id) "
    u"where not r.AppId is null"_s,
    u"SELECT r.RepairDate, r.RepairCost, d.AssetId, e.UseDeptId, 4 from (((repairs r left join accidents d on "
    u"r.AccId=d.Id) left join equipments e on d.AssetId=e.Id) left join department a on e.UseDeptId=a.Id) "
    u"where not r.AccId is null"_s,
    u"SELECT r.RepairDate, r.RepairCost, r.EqiId, e.UseDeptId, 5 from ((repairs r left join equipments e on "
    u"r.EqiId=e.Id) left join department a on e.UseDeptId=a.Id) where not r.EqiId is null"_s,
};

} // namespace

TRepairCount::TRepairCount(TDatabase *db)
    : TQuerySet(db)
    , m_codeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight())
{
    RepairDateFld = DeclareField(TFieldType::DateTime, u"RepairDate"_s, -1, true);
    RepairCostFld = DeclareField(TFieldType::Float, u"RepairCost"_s, -1, true);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, true);
    UseDeptIdFld = DeclareField(TFieldType::Integer, u"UseDeptId"_s, -1, true);
    SourceKindFld = DeclareField(TFieldType::Integer, u"SourceKind"_s, -1, true);
}

int TRepairCount::Open(TRepairWhere *where)
{
    where->FlushEdits();
    // An order without a repair date belongs to no month or year. An item
    // without a code passes the prefix, as in the equipment ledger.
    TConditionBuilder c;
    c.Raw(u" and not r.RepairDate is null"_s);
    m_codeRight.AddRowLimits(c, u"a.Code"_s);
    QStringList branches;
    for (int kind = 0; kind < TRepairSet::KindCount; ++kind) {
        // An order with two sources counts with the first of its kinds only,
        // as the repair list shows it.
        QString firstSource;
        for (int before = 0; before < kind; ++before)
            firstSource += u" and r."_s + SourceColumns[before] + u" is null"_s;
        branches << BranchSql[kind] + where->KindRestriction(kind) + u' ' + c.Text() + firstSource;
    }
    return OpenSql(branches.join(u" union all "_s), c.Params());
}
