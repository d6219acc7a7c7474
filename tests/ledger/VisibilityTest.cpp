#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/RentSet.h"
#include "changes/StateSet.h"
#include "data/DataSet.h"
#include "data/LayoutStore.h"
#include "data/RecordSet.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/Dept.h"
#include "ledger/EquipmentxSet.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"
#include "maintenance/TezhongSet.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

// What an operator limited by the access control finds in the ledger: a
// search never matches a value he may not see, and removing departments never
// widens a department limit.
class Visibility : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_savedOperator = CurrentOperator;
        m_savedRight = CurrentCodeRight;
        op.LoginId = u"sa"_s;
        CurrentOperator = &op;
        right = UnrestrictedCodeRight(u"sa"_s);
        CurrentCodeRight = &right;

        // 生产部 with its 一车间, 行政部, 仓库; one piece of equipment in each
        // and one without a department
        addDept(1, u"1."_s, u"生产部"_s);
        addDept(2, u"1.3."_s, u"一车间"_s);
        addDept(3, u"2."_s, u"行政部"_s);
        addDept(4, u"3."_s, u"仓库"_s);
        addEquipment(1, u"A01"_s, u"车床"_s, u"SECRET-PN-47"_s, u"秘密机床厂"_s, 1, 52000.5);
        addEquipment(2, u"A02"_s, u"铣床"_s, u"X5032"_s, u"北京第一机床厂"_s, 2, 8000.0);
        addEquipment(3, u"B01"_s, u"复印机"_s, u"IR-2520"_s, u"佳能"_s, 3, 12000.0);
        addEquipment(4, u"C01"_s, u"叉车"_s, u"CPD30"_s, u"合力"_s, 4, 90000.0);
        addEquipment(5, u"D01"_s, u"台钻"_s, u"Z4116"_s, u"西湖"_s, 0, 900.0);
        for (const QString &login : { u"li"_s, u"wang"_s })
            db->ExecSql(u"insert into [operator](LoginId, Name) values(:L, :L)"_s, { Param(u"L"_s, login) });
    }
    void TearDown() override
    {
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    void addDept(int id, const QString &code, const QString &name)
    {
        db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values(:Id, :Code, :Name, :Id, 0)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name) });
    }
    void addEquipment(int id, const QString &code, const QString &name, const QString &partNo, const QString &maker,
                      int deptId, double value)
    {
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, Manufactory, UseDeptId, OriginalValue) "
                    u"values(:Id, :Code, :Name, :PartNo, :Maker, :Dept, :Value)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"PartNo"_s, partNo),
                      Param(u"Maker"_s, maker), Param(u"Dept"_s, deptId > 0 ? QVariant(deptId) : QVariant()),
                      Param(u"Value"_s, value) });
    }

    // The ids of the rows the set shows, through its filter when it has one.
    static QList<int> shownIds(TAssetSet &set)
    {
        QList<int> ids;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        return ids;
    }

    // The ledger as the operator with that record lists it, the criteria set
    // by fill.
    static QList<int> listed(const TCodeRightData &access, const std::function<void(TAssetWhere &)> &fill)
    {
        TAssetSet set;
        set.SetCodeRight(access);
        fill(*set.Where);
        set.Open();
        return shownIds(set);
    }

    // The ledger as the operator lists it, narrowed by the grid's quick
    // filter (the same as the tool's export --keyword).
    static QList<int> quickFiltered(const TCodeRightData &access, const QString &text)
    {
        TAssetSet set;
        set.SetCodeRight(access);
        set.Open();
        TDataSet *ds = set.DataSet();
        ds->SetFilter(ds->MakeContainsFilter(TLayoutStore::KeywordFields(*ds), text));
        ds->SetFiltered(true);
        return shownIds(set);
    }

    // The record of an operator who may see what is given and nothing more.
    static TCodeRightData limited(bool partNo, bool maker, bool value)
    {
        TCodeRightData r = UnrestrictedCodeRight(u"li"_s);
        r.IsFree = false;
        r.PartnoVisible = partNo;
        r.FactoryVisible = maker;
        r.ValueVisible = value;
        return r;
    }

    // Removes the departments through the department window's save.
    void removeDepts(const QList<int> &ids)
    {
        TDeptSet set(db);
        set.Open();
        TDeptDatas read, kept;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            read << set.AsData();
            if (!ids.contains(set.IdFld->AsInteger()))
                kept << set.AsData();
        }
        ASSERT_TRUE(TDeptSet::SaveTree(kept, read));
    }

    void limitTo(const QString &login, const QList<int> &deptIds)
    {
        int id = Scalar(u"select max(Id) from deptrights"_s).toInt();
        for (int dept : deptIds)
            db->ExecSql(u"insert into deptrights(Id, OperatorId, DeptId) values(:Id, :L, :D)"_s,
                        { Param(u"Id"_s, ++id), Param(u"L"_s, login), Param(u"D"_s, dept) });
    }

    // What the operator sees after logging in.
    QList<int> ledgerOf(const QString &login)
    {
        TOperator who;
        who.LoginId = login;
        SetupCurrentCodeRight(who);
        TAssetSet set;
        set.Open();
        return shownIds(set);
    }

    TOperator op;
    TCodeRightData right;

private:
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};

TEST_P(Visibility, SearchesMatchOnlyWhatTheOperatorSees)
{
    const QList<int> all { 1, 2, 3, 4, 5 };
    const QList<int> none;
    // the same criterion as a keyword (typed in the find window or the tool)
    // and through the grid's quick filter; then as the find window's model or
    // maker criterion. Expected: for an operator who sees neither model nor
    // maker, for one who sees the maker only, and for one who sees both.
    enum Kind { Keyword, PartNo, Maker };
    const struct
    {
        const char *what;
        Kind kind;
        QString text;
        QList<int> hidden, makerShown, shown;
    } cases[] = {
        { "a hidden model", Keyword, u"SECRET-PN-47"_s, none, none, { 1 } },
        { "part of it, another case", Keyword, u"secret"_s, none, none, { 1 } },
        { "a hidden maker", Keyword, u"秘密机床厂"_s, none, { 1 }, { 1 } },
        { "a code, always shown", Keyword, u"A0"_s, { 1, 2 }, { 1, 2 }, { 1, 2 } },
        { "a name, always shown", Keyword, u"床"_s, { 1, 2 }, { 1, 2 }, { 1, 2 } },
        { "what a hidden value shows", Keyword, u"无权限"_s, all, all, none },
        { "part of that", Keyword, u"权限"_s, all, all, none },
        { "a quote", Keyword, u"' or 1=1 --"_s, none, none, none },
        { "a wildcard", Keyword, u"%"_s, none, none, none },
        { "model criterion on a hidden model", PartNo, u"SECRET"_s, none, none, { 1 } },
        { "model criterion on what is shown", PartNo, u"无权限"_s, all, all, none },
        { "maker criterion on a hidden maker", Maker, u"秘密"_s, none, { 1 }, { 1 } },
        { "maker criterion on what is shown", Maker, u"无权限"_s, all, none, none },
    };
    const TCodeRightData rights[]
        = { limited(false, false, false), limited(false, true, false), limited(true, true, true) };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> *wanted[] = { &c.hidden, &c.makerShown, &c.shown };
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            const QList<int> found = listed(rights[r], [&c](TAssetWhere &w) {
                TField *f = c.kind == Keyword ? w.KeywordFld : c.kind == PartNo ? w.PartNoFld : w.ManufactoryFld;
                f->SetAsString(c.text);
            });
            EXPECT_EQ(found, *wanted[r]);
            if (c.kind == Keyword) {
                EXPECT_EQ(quickFiltered(rights[r], c.text), *wanted[r]) << "quick filter";
            }
        }
    }
}

TEST_P(Visibility, HiddenValuesAreConcealedFromEverySearchSortAndExport)
{
    TAssetSet set;
    const TField *guarded[] = { set.PartNoFld, set.ManufactoryFld, set.OriginalValueFld };
    for (bool hidden : { true, false }) {
        SCOPED_TRACE(hidden);
        set.SetCodeRight(limited(!hidden, !hidden, !hidden));
        set.Open();
        for (const TField *f : guarded)
            EXPECT_EQ(f->Concealed(), hidden) << f->FieldName().toStdString();
        const QList<int> keyword = TLayoutStore::KeywordFields(*set.DataSet());
        EXPECT_EQ(keyword.contains(set.PartNoFld->Index()), !hidden);
        EXPECT_EQ(keyword.contains(set.ManufactoryFld->Index()), !hidden);
        // the display copies are searched either way
        EXPECT_TRUE(keyword.contains(set.FieldByName(u"PartNo1"_s)->Index()));
    }
    // the card still writes back the true values
    set.SetCodeRight(limited(false, false, false));
    set.Where->AstIdFld->SetAsInteger(1);
    set.Open();
    EXPECT_EQ(set.AsData().PartNo, u"SECRET-PN-47"_s);
    EXPECT_DOUBLE_EQ(set.AsData().OriginalValue.toDouble(), 52000.5);
}

TEST_P(Visibility, RemovingDepartmentsNeverLiftsADepartmentLimit)
{
    const struct
    {
        const char *what;
        QList<int> allowed; // li's departments
        QList<int> removed; // departments removed in the department window
        QList<int> ledger; // what li then sees
    } cases[] = {
        { "his only department removed", { 2 }, { 2 }, {} },
        { "every department of his removed", { 2, 3 }, { 2, 3 }, {} },
        { "one of two removed", { 1, 3 }, { 3 }, { 1, 2 } },
        { "a department he was not given", { 3 }, { 4 }, { 3 } },
        { "a parent of his department", { 2 }, { 1 }, { 2 } },
        { "not limited", {}, { 2, 3 }, { 1, 2, 3, 4, 5 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db->ExecSql(u"delete from deptrights"_s);
        limitTo(u"li"_s, c.allowed);
        limitTo(u"wang"_s, { 4 });
        removeDepts(c.removed);
        EXPECT_EQ(ledgerOf(u"li"_s), c.ledger);
        // the access-control window shows him limited
        const TCodeRightDatas rights = LoadCodeRights();
        for (const TCodeRightData &r : rights)
            if (r.LoginId == u"li") {
                EXPECT_EQ(r.DeptLimited(), !c.allowed.isEmpty());
            }
        EXPECT_EQ(ledgerOf(u"wang"_s), c.removed.contains(4) ? QList<int>() : QList<int> { 4 });
        // the equipment and departments come back for the next case
        db->ExecSql(u"delete from department"_s);
        addDept(1, u"1."_s, u"生产部"_s);
        addDept(2, u"1.3."_s, u"一车间"_s);
        addDept(3, u"2."_s, u"行政部"_s);
        addDept(4, u"3."_s, u"仓库"_s);
        for (int id = 1; id <= 4; ++id)
            db->ExecSql(u"update equipments set UseDeptId=:Id where Id=:Id"_s, { Param(u"Id"_s, id) });
    }
}

TEST_P(Visibility, AnAllowanceForARemovedDepartmentAllowsNothingAndIsShown)
{
    // li was limited to 行政部 and 仓库; both go, and a new department takes
    // the freed largest id: it must not become his
    limitTo(u"li"_s, { 3, 4 });
    removeDepts({ 3, 4 });
    EXPECT_EQ(Scalar(u"select count(*) from deptrights where DeptId is not null"_s).toInt(), 0);
    addDept(4, u"4."_s, u"新部门"_s);
    db->ExecSql(u"update equipments set UseDeptId=4 where Id=5"_s);
    EXPECT_TRUE(ledgerOf(u"li"_s).isEmpty());

    TCodeRightDatas rights = LoadCodeRights();
    TCodeRightData *li = nullptr;
    for (TCodeRightData &r : rights)
        if (r.LoginId == u"li")
            li = &r;
    ASSERT_NE(li, nullptr);
    ASSERT_EQ(li->Depts.size(), 1);
    EXPECT_EQ(li->Depts.front().Id, 0);
    EXPECT_EQ(li->Depts.front().Name, RemovedDeptText());

    // saved again by the access-control window, he stays limited; given a
    // department besides, he sees its equipment
    ASSERT_TRUE(SaveCodeRights(rights));
    EXPECT_TRUE(ledgerOf(u"li"_s).isEmpty());
    TDeptData office;
    office.Id = 1;
    office.Code = u"1."_s;
    li->Depts << office;
    ASSERT_TRUE(SaveCodeRights(rights));
    EXPECT_EQ(ledgerOf(u"li"_s), (QList<int> { 1, 2 }));
    // an allowance naming a department that went without the window (a
    // cleared table) also allows nothing
    db->ExecSql(u"delete from deptrights"_s);
    limitTo(u"li"_s, { 99 });
    EXPECT_TRUE(ledgerOf(u"li"_s).isEmpty());
    // taking the entry off in the window is what lifts the limit
    db->ExecSql(u"delete from deptrights"_s);
    EXPECT_EQ(ledgerOf(u"li"_s), (QList<int> { 1, 2, 3, 4, 5 }));
}

// Every list that shows columns of the equipment it joins hides the model
// and maker from an operator who may not see them, as the ledger does: a
// field that holds such a value is concealed (no view, search, sort or
// export reads it).
TEST_P(Visibility, EveryListOfItemsConcealsWhatTheOperatorMayNotSee)
{
    // one row of each kind, all of item 1, whose model and maker are secret
    for (const QString &table :
         { u"accessories(Id, EqiId"_s, u"rents(Id, AssetId"_s, u"moves(Id, AssetId"_s, u"states(Id, AssetId"_s,
           u"discards(Id, AssetId"_s, u"repairs(Id, EqiId"_s, u"accidents(Id, AssetId"_s })
        db->ExecSql(u"insert into "_s + table + u") values(1, 1)"_s);
    db->ExecSql(u"insert into tezhongs(AssetId) values(1)"_s);

    const struct
    {
        const char *name;
        std::function<std::unique_ptr<TSqlSet>()> open;
    } lists[] = {
        { "ledger",
          [] {
              auto s = std::make_unique<TAssetSet>();
              s->Open();
              return s;
          } },
        { "accessories",
          [] {
              auto s = std::make_unique<TAccessoriesSet>();
              s->Open();
              return s;
          } },
        { "special equipment",
          [] {
              auto s = std::make_unique<TTezhongSet>();
              s->Open();
              return s;
          } },
        { "extension",
          [] {
              auto s = std::make_unique<TEquipmentxSet>();
              s->OpenExtension(1);
              return s;
          } },
        { "rentals",
          [] {
              auto s = std::make_unique<TRentSet>();
              s->Open();
              return s;
          } },
        { "transfers",
          [] {
              auto s = std::make_unique<TMoveSet>();
              s->Open();
              return s;
          } },
        { "status changes",
          [] {
              auto s = std::make_unique<TStateSet>();
              s->Open();
              return s;
          } },
        { "discards",
          [] {
              auto s = std::make_unique<TDiscardSet>();
              s->Open();
              return s;
          } },
        { "repairs",
          [] {
              auto s = std::make_unique<TRepairSet>();
              s->Open();
              return s;
          } },
        { "accidents",
          [] {
              auto s = std::make_unique<TAccidentSet>();
              s->Open();
              return s;
          } },
    };
    const QString secrets[] = { u"SECRET-PN-47"_s, u"秘密机床厂"_s };
    for (const bool hidden : { true, false }) {
        TCodeRightData access = limited(!hidden, !hidden, !hidden);
        CurrentCodeRight = &access;
        for (const auto &list : lists) {
            SCOPED_TRACE(std::string(list.name) + (hidden ? ", hidden" : ", shown"));
            const std::unique_ptr<TSqlSet> set = list.open();
            TDataSet *ds = set->DataSet();
            ASSERT_GT(ds->RecordCount(), 0);
            QStringList shown; // the fields that show a secret
            for (ds->First(); !ds->Eof(); ds->Next())
                for (int i = 0; i < ds->FieldCount(); ++i) {
                    const TField *f = ds->Field(i);
                    for (const QString &secret : secrets)
                        if (!f->Concealed() && f->AsString() == secret && !shown.contains(f->FieldName()))
                            shown << f->FieldName();
                }
            // shown, the values are there; hidden, nowhere outside concealed fields
            if (hidden)
                EXPECT_EQ(shown, QStringList()) << list.name;
            else
                EXPECT_FALSE(shown.isEmpty()) << list.name;
        }
    }
}

ZQ_INSTANTIATE_ENGINES(Visibility);
