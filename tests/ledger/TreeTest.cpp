/*
 * Tests the helpers that number a department or category tree, and the SaveTree of departments and
 * equipment categories on each engine. A tree is written as records with depths in display order.
 * ParentsOfDepths turns the depths into parent indexes, and RenumberTree turns those into gapless
 * positions (SlfId), parent positions (PrtId) and dotted path codes. Numbered stamps these onto
 * the records as the window would. SaveTree then receives that list together with the records as
 * last read. The tests check new ids, deletions and what they clear on equipment, refusal of stale
 * lists with nothing written, writing only changed rows, cutting long texts, and code length.
 */
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/TreeCodes.h"
#include "support/TestDb.h"

#include <QMap>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Parent indexes of a tree written as depths in display order.
QList<int> ParentsOfDepths(const QList<int> &depths)
{
    // A node's parent is the last node seen one level up. For depths {0,1,1,0,1} this gives
    // {-1,0,0,-1,3}. Each depth may exceed the one before it by at most one, otherwise
    // lastAt.at(depth - 1) reads past the list.
    QList<int> parents;
    QList<int> lastAt; // the last node seen at each depth
    for (qsizetype i = 0; i < depths.size(); ++i) {
        const int depth = depths.at(i);
        parents << (depth == 0 ? -1 : lastAt.at(depth - 1));
        // Shrinking lastAt drops deeper levels, so a later node can never hang under a node of a
        // branch already closed.
        lastAt.resize(depth + 1);
        lastAt[depth] = int(i);
    }
    return parents;
}

// Records placed at the given depths, numbered the way the window numbers
// them before a save.
template<class Data> QList<Data> Numbered(const QList<std::pair<Data, int>> &nodes)
{
    // Only SlfId, PrtId and Code are replaced. Id, RowVer and the texts stay as passed in, so
    // stored records keep their identity and new ones stay new.
    QList<int> depths;
    QList<Data> out;
    for (const auto &[rec, depth] : nodes) {
        out << rec;
        depths << depth;
    }
    const TTreePositions positions = RenumberTree(ParentsOfDepths(depths));
    for (qsizetype i = 0; i < out.size(); ++i) {
        out[i].SlfId = positions.at(i).SlfId;
        out[i].PrtId = positions.at(i).PrtId;
        out[i].Code = positions.at(i).Code;
    }
    return out;
}

// A record with only a name, which SaveTree adds as a new department and gives an id.
TDeptData NewDept(const QString &name)
{
    TDeptData d;
    d.Name = name;
    return d;
}

TEquiCataData NewCata(const QString &name)
{
    TEquiCataData c;
    c.Name = name;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Positions and codes

TEST(TreeCodes, RenumberingGivesGaplessPositionsAndPathCodes)
{
    // prtIds hold the parent's position, with 0 for the top level. A code is the parent's code
    // followed by the node's own position and a dot. In "after a move", B takes position 3 under D
    // at 2, so its code is "2.3.".
    struct Case
    {
        const char *what;
        QList<int> depths;
        QList<int> prtIds;
        QStringList codes;
    };
    const QList<Case> cases {
        { "empty tree", {}, {}, {} },
        { "one department", { 0 }, { 0 }, { u"1."_s } },
        { "a chain", { 0, 1, 2 }, { 0, 1, 2 }, { u"1."_s, u"1.2."_s, u"1.2.3."_s } },
        { "siblings and a second root",
          { 0, 1, 1, 0, 1 },
          { 0, 1, 1, 0, 4 },
          { u"1."_s, u"1.2."_s, u"1.3."_s, u"4."_s, u"4.5."_s } },
        // A(B(C)),D after B was dragged onto D: A, D, B, C
        { "after a move", { 0, 0, 1, 2 }, { 0, 0, 2, 3 }, { u"1."_s, u"2."_s, u"2.3."_s, u"2.3.4."_s } },
        { "back to the top level", { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { u"1."_s, u"1.2."_s, u"3."_s, u"4."_s } },
    };
    for (const Case &c : cases) {
        const TTreePositions got = RenumberTree(ParentsOfDepths(c.depths));
        ASSERT_EQ(got.size(), c.depths.size()) << c.what;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i).SlfId, i + 1) << c.what << " node " << i;
            EXPECT_EQ(got.at(i).PrtId, c.prtIds.at(i)) << c.what << " node " << i;
            EXPECT_EQ(got.at(i).Code, c.codes.at(i)) << c.what << " node " << i;
        }
    }
}

TEST(TreeCodes, RenumberingRefusesAParentThatDoesNotComeFirst)
{
    // A parent index must be -1 or point to an earlier node. A node pointing at itself, at a later
    // node, or at an index below -1 is refused.
    for (const QList<int> &parents : { QList<int> { 0 }, QList<int> { -1, 2, 1 }, QList<int> { -2 } })
        EXPECT_THROW(RenumberTree(parents), EZqError);
}

TEST(TreeCodes, RowsHangUnderTheFirstNodeInDisplayOrderWithTheirParentsPosition)
{
    // TreeParentsOf hangs a row under the first row, in display order, whose SlfId equals its
    // PrtId. A PrtId that matches no row, or only a row read later, leaves the row at the top
    // level.
    struct Case
    {
        const char *what;
        QList<std::pair<int, int>> rows; // SlfId, PrtId in reading order
        QList<int> parents;
    };
    // In "twin positions", the last row (6 under 5) hangs under row 3, the 5 under A, which is
    // shown before the other 5 under B.
    const QList<Case> cases {
        { "a saved tree", { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 1 }, { 5, 0 } }, { -1, 0, 1, 0, -1 } },
        { "a parent read later stays apart", { { 1, 3 }, { 2, 0 }, { 3, 0 } }, { -1, -1, -1 } },
        { "an unknown parent", { { 1, 0 }, { 2, 9 } }, { -1, -1 } },
        // X (5, under A) is shown before Y (5, under B) although read after it
        { "twin positions", { { 1, 0 }, { 2, 0 }, { 5, 2 }, { 5, 1 }, { 6, 5 } }, { -1, -1, 1, 0, 3 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TreeParentsOf(c.rows), c.parents) << c.what;
}

TEST(TreeCodes, TextsAreCutToWholeCharacters)
{
    // Widths count characters, not UTF-16 units: the emoji is a surrogate pair and is kept whole,
    // so "ab😀" is three characters.
    const QString smile = u"😀"_s;
    struct Case
    {
        QString text;
        int width;
        QString kept;
    };
    const QList<Case> cases {
        { u"设备部"_s, 3, u"设备部"_s },
        { u"设备动力部"_s, 3, u"设备动"_s },
        { u"ab"_s + smile + u"cd"_s, 3, u"ab"_s + smile },
        { QString(), 5, QString() },
    };
    for (const Case &c : cases) {
        QStringList cuts;
        QString text = c.text;
        FitText(text, c.width, u"名称"_s, cuts);
        EXPECT_EQ(text, c.kept);
        // Each cut adds one entry to cuts; a text that fits, the empty one included, adds none.
        EXPECT_EQ(cuts.size(), c.kept == c.text ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------
// Saving the trees

class TreeTest : public DbTest
{
protected:
    // Writes a row directly, without SaveTree, so the code and positions passed in must already
    // follow the path-code rule.
    void AddDept(int id, const QString &code, const QString &name, int slf, int prt, const QString &linkman = QString())
    {
        db->ExecSql(u"insert into department(Id, Code, Name, Linkman, SlfId, PrtId)"
                    u"values(:Id, :Code, :Name, :Linkman, :SlfId, :PrtId)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"Linkman"_s, linkman),
                      Param(u"SlfId"_s, slf), Param(u"PrtId"_s, prt) });
    }
    // 总部(10) [生产部(11) [一车间(12)], 设备部(13)], 分厂(20)
    void SeedDepts()
    {
        AddDept(10, u"1."_s, u"总部"_s, 1, 0);
        AddDept(11, u"1.2."_s, u"生产部"_s, 2, 1);
        AddDept(12, u"1.2.3."_s, u"一车间"_s, 3, 2);
        AddDept(13, u"1.4."_s, u"设备部"_s, 4, 1, u"王工"_s);
        AddDept(20, u"5."_s, u"分厂"_s, 5, 0);
    }
    // A reference is written only when it is above 0; otherwise it stays null, which EquipmentRef
    // reports as 0.
    void AddEquipment(int id, int deptId, int cataId = 0)
    {
        db->ExecSql(u"insert into equipments(Id, Code) values(:Id, :Code)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, u"E%1"_s.arg(id)) });
        if (deptId > 0)
            db->ExecSql(u"update equipments set UseDeptId=:D where Id=:Id"_s,
                        { Param(u"D"_s, deptId), Param(u"Id"_s, id) });
        if (cataId > 0)
            db->ExecSql(u"update equipments set CataId=:C where Id=:Id"_s,
                        { Param(u"C"_s, cataId), Param(u"Id"_s, id) });
    }
    // The using department (or category) of a piece of equipment; 0 for none.
    int EquipmentRef(const QString &column, int id)
    {
        const QVariant v = Scalar(u"select %1 from equipments where Id=:Id"_s.arg(column), { Param(u"Id"_s, id) });
        return v.isNull() ? 0 : v.toInt();
    }
    // The stored records by id.
    QMap<int, TDeptData> Stored()
    {
        // Keyed by Id; the tests pass its values to SaveTree as the list last read.
        TDeptSet set(db);
        set.Open();
        QMap<int, TDeptData> out;
        for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
            out.insert(set.IdFld->AsInteger(), set.AsData());
        return out;
    }
    // The categories as an editor reads them.
    TEquiCataDatas StoredCatas()
    {
        TEquiCataSet set(db);
        set.Open();
        TEquiCataDatas out;
        for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
            out << set.GetData();
        return out;
    }
    // The table as "Id Code Name SlfId PrtId" in position order.
    QStringList Rows(const QString &table)
    {
        TRecordSet set(db);
        // Ordered by position, so two snapshots compare row for row.
        set.OpenSql(u"select Id, Code, Name, SlfId, PrtId from %1 order by SlfId"_s.arg(table));
        QStringList out;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << u"%1 %2 %3 %4 %5"_s.arg(ds->Field(0)->AsString(), ds->Field(1)->AsString(), ds->Field(2)->AsString(),
                                           ds->Field(3)->AsString(), ds->Field(4)->AsString());
        return out;
    }
    // Positions 1, 2, 3 ... without gaps, each code its parent's code and its
    // own position.
    void ExpectConsistent(const QString &table)
    {
        // In position order a parent's row comes before its children's, so its code is already in
        // codeOf. A parent position that is not found yields "?" and fails the code check.
        TRecordSet set(db);
        set.OpenSql(u"select SlfId, PrtId, Code from %1 order by SlfId"_s.arg(table));
        QMap<int, QString> codeOf;
        int expected = 0;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int slf = ds->Field(0)->AsInteger(), prt = ds->Field(1)->AsInteger();
            EXPECT_EQ(slf, ++expected);
            const QString parentCode = prt == 0 ? QString() : codeOf.value(prt, u"?"_s);
            EXPECT_EQ(ds->Field(2)->AsString(), parentCode + u"%1."_s.arg(slf));
            codeOf.insert(slf, ds->Field(2)->AsString());
        }
    }
    // Two system field definitions and one ordinary one. The category tests expect two boxfields
    // for each new box, which matches the two system definitions.
    void AddSystemFieldDefinitions()
    {
        struct Def
        {
            int id;
            QString name;
            bool system;
        };
        // the fixture's own definitions in place of those of a new database
        db->ExecSql(u"delete from fields"_s);
        for (const Def &d : { Def { 1, u"StyleId"_s, true }, Def { 2, u"BoxId"_s, true }, Def { 3, u"fld3"_s, false } })
            db->ExecSql(u"insert into fields(Id, TabId, FldName, FldType, FldLabel, FldIndex, IsSystem, IsPhysic, "
                        u"IsVisible)values(:Id, 1, :FldName, 5, :FldName, :Id, :IsSystem, :IsPhysic, :IsVisible)"_s,
                        { Param(u"Id"_s, d.id), Param(u"FldName"_s, d.name), Param(u"IsSystem"_s, d.system),
                          Param(u"IsPhysic"_s, true), Param(u"IsVisible"_s, false) });
    }
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }

    // A second workstation on the same database; SaveTree writes through
    // whichever connection is current.
    struct Workstation
    {
        // Swaps the global connection for the scope's lifetime and restores it in the destructor,
        // also when a save throws.
        explicit Workstation(TDatabase *db)
            : saved(GDatabase)
        {
            GDatabase = db;
        }
        ~Workstation() { GDatabase = saved; }
        TDatabase *saved;
    };
};

TEST_P(TreeTest, SaveRenumbersMovesAndDeletesASubTreeWithTheEquipmentOfIt)
{
    SeedDepts();
    AddEquipment(1, 12);
    AddEquipment(2, 13);
    AddEquipment(3, 20);
    // Equipment 4 has no using department and must keep none.
    AddEquipment(4, 0);
    // an operator allowed to see 一车间 (12) and 设备部 (13)
    for (int i = 1; i <= 2; ++i)
        db->ExecSql(u"insert into deptrights(Id, OperatorId, DeptId)values(:Id, 'li', :D)"_s,
                    { Param(u"Id"_s, i), Param(u"D"_s, 11 + i) });
    const QMap<int, TDeptData> stored = Stored();
    // 生产部 and its 一车间 are deleted; 设备部 is dragged under 分厂 and gets
    // a new child; 总部 goes last
    TDeptDatas list
        = Numbered<TDeptData>({ { stored[20], 0 }, { stored[13], 1 }, { NewDept(u"新部门"_s), 2 }, { stored[10], 0 } });
    ASSERT_TRUE(TDeptSet::SaveTree(list, stored.values()));

    EXPECT_EQ(
        Rows(u"department"_s),
        (QStringList { u"20 1. 分厂 1 0"_s, u"13 1.2. 设备部 2 1"_s, u"21 1.2.3. 新部门 3 2"_s, u"10 4. 总部 4 0"_s }))
        << Rows(u"department"_s).join(u" | "_s).toStdString();
    // The new department gets 21, above every id the table held.
    EXPECT_EQ(list.at(2).Id, 21);
    // The linkman survives because the record taken from Stored carries it.
    EXPECT_EQ(Scalar(u"select Linkman from department where Id=13"_s).toString(), u"王工"_s);
    const QList<std::pair<int, int>> usedBy { { 1, 0 }, { 2, 13 }, { 3, 20 }, { 4, 0 } };
    // Equipment 1 used 一车间, which was deleted, so its department is cleared. The others keep
    // theirs.
    for (const auto &[equipment, dept] : usedBy)
        EXPECT_EQ(EquipmentRef(u"UseDeptId"_s, equipment), dept) << "equipment " << equipment;
    // the allowance for the removed department is gone with it
    EXPECT_EQ(Count(u"select count(*) from deptrights where DeptId=12"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from deptrights where DeptId=13"_s), 1);
    ExpectConsistent(u"department"_s);
    // No text was too long, so no message was shown.
    EXPECT_TRUE(prompter->Entries().isEmpty());
}

TEST_P(TreeTest, NewDepartmentsCountUpAndNeverTakeAnIdThatWasInUse)
{
    struct Case
    {
        const char *what;
        bool keepNine;
        QList<int> newIds;
    };
    // the second case deletes 9 in the same save, after 10 and 11 were
    // given out and deleted: neither comes back
    for (const Case &c :
         { Case { "both kept", true, { 10, 11 } }, Case { "the largest deleted", false, { 12, 13 } } }) {
        // The department rows are cleared at the start of each case, but the key sequence is not.
        // Ids given out in the first case are therefore never handed out again.
        db->ExecSql(u"delete from department"_s);
        AddDept(5, u"1."_s, u"甲"_s, 1, 0);
        AddDept(9, u"2."_s, u"乙"_s, 2, 0);
        const QMap<int, TDeptData> stored = Stored();
        QList<std::pair<TDeptData, int>> nodes { { NewDept(u"新一"_s), 0 },
                                                 { stored[5], 0 },
                                                 { NewDept(u"新二"_s), 1 } };
        if (c.keepNine)
            nodes.prepend(std::pair { stored[9], 0 });
        TDeptDatas list = Numbered(nodes);
        ASSERT_TRUE(TDeptSet::SaveTree(list, stored.values())) << c.what;
        // With 乙 (9) put first, the new records sit at indexes 1 and 3; without it, at 0 and 2.
        const int first = c.keepNine ? 1 : 0;
        EXPECT_EQ((QList<int> { list.at(first).Id, list.at(first + 2).Id }), c.newIds) << c.what;
        for (int id : c.newIds)
            EXPECT_EQ(Count(u"select count(*) from department where Id=:Id"_s, { Param(u"Id"_s, id) }), 1) << c.what;
        EXPECT_EQ(Count(u"select count(*) from department"_s), c.keepNine ? 4 : 3) << c.what;
    }
}

// The record for 设备部 was read before another connection changed it, so its RowVer is stale when
// SaveTree compares it.
TEST_P(TreeTest, AFailedSaveLeavesTheDatabaseAndTheListAsTheyWere)
{
    SeedDepts();
    AddEquipment(1, 20);
    const QMap<int, TDeptData> stored = Stored();
    // 分厂 is left out (deleted), 设备部 renamed and a new department added
    TDeptData renamed = stored[13];
    renamed.Name = u"设备动力部"_s;
    const TDeptDatas original = Numbered<TDeptData>(
        { { stored[10], 0 }, { stored[11], 1 }, { stored[12], 2 }, { renamed, 1 }, { NewDept(u"新部门"_s), 1 } });
    // meanwhile 设备部 changes elsewhere
    db->ExecSql(u"update department set Linkman='李工' where Id=13"_s);
    const QStringList before = Rows(u"department"_s);
    const QVariant mark = Scalar(u"select LastKey from keyseq where TableName='department'"_s);
    TDeptDatas list = original;
    try {
        TDeptSet::SaveTree(list, stored.values());
        ADD_FAILURE() << "the save went through";
    } catch (const EStaleRow &e) {
        // The refusal names the stale record by its edited name in quotes.
        EXPECT_TRUE(e.Message().startsWith(u"\"设备动力部\" 该记录已于"_s)) << e.Message().toStdString();
        EXPECT_FALSE(e.Gone()) << "a tree can always be read again";
    }
    EXPECT_EQ(Rows(u"department"_s), before);
    EXPECT_EQ(EquipmentRef(u"UseDeptId"_s, 1), 20);
    // After the failure the new record still has no id, the renamed record keeps its old RowVer,
    // and the key sequence is unchanged.
    EXPECT_EQ(list.at(4).Id, 0);
    EXPECT_EQ(list.at(3).RowVer, stored[13].RowVer);
    EXPECT_EQ(Scalar(u"select LastKey from keyseq where TableName='department'"_s), mark) << "no key was given out";

    // read again, the same edits save, the new department included
    const QMap<int, TDeptData> again = Stored();
    renamed = again[13];
    renamed.Name = u"设备动力部"_s;
    list = Numbered<TDeptData>(
        { { again[10], 0 }, { again[11], 1 }, { again[12], 2 }, { renamed, 1 }, { NewDept(u"新部门"_s), 1 } });
    ASSERT_TRUE(TDeptSet::SaveTree(list, again.values()));
    EXPECT_EQ(list.at(4).Id, 21); // above every id the table held
    EXPECT_EQ(Count(u"select count(*) from department"_s), 5);
    EXPECT_EQ(Scalar(u"select Linkman from department where Id=13"_s).toString(), u"李工"_s);
    // 分厂 is deleted in this save, so equipment 1 loses its department.
    EXPECT_EQ(EquipmentRef(u"UseDeptId"_s, 1), 0);
}

TEST_P(TreeTest, AnEmptyTreeDeletesEveryDepartmentAndEveryUsingDepartment)
{
    SeedDepts();
    AddEquipment(1, 10);
    AddEquipment(2, 12);
    TDeptDatas none;
    // Every stored record is missing from an empty list, so all are deleted. The equipment rows
    // stay, and only their department references are cleared.
    ASSERT_TRUE(TDeptSet::SaveTree(none, Stored().values()));
    EXPECT_EQ(Count(u"select count(*) from department"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from equipments where UseDeptId is not null"_s), 0);
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 2);
}

TEST_P(TreeTest, TwoWorkstationsAStaleTreeIsRefusedAndTheOtherDepartmentStays)
{
    SeedDepts();
    // A second connection to the same database stands for another workstation, and it reads its
    // tree before the first save.
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    const QMap<int, TDeptData> mine = Stored();
    TDeptSet theirSet(&other);
    theirSet.Open();
    QMap<int, TDeptData> theirs;
    for (theirSet.DataSet()->First(); !theirSet.DataSet()->Eof(); theirSet.DataSet()->Next())
        theirs.insert(theirSet.IdFld->AsInteger(), theirSet.AsData());

    // here: a new department under 总部, and equipment put in it
    TDeptDatas here = Numbered<TDeptData>({ { mine[10], 0 },
                                            { mine[11], 1 },
                                            { mine[12], 2 },
                                            { mine[13], 1 },
                                            { NewDept(u"甲"_s), 1 },
                                            { mine[20], 0 } });
    // Here the new department 甲 gets 21 and, just after, equipment that uses it.
    ASSERT_TRUE(TDeptSet::SaveTree(here, mine.values()));
    ASSERT_EQ(here.at(4).Id, 21);
    AddEquipment(1, 21);
    const QStringList saved = Rows(u"department"_s);

    // there, later, from the tree read before: 分厂 renamed and moved first,
    // 乙 added. The tree there does not know 甲: the save is refused and
    // writes nothing, 甲 and its equipment stay.
    TDeptData renamed = theirs[20];
    renamed.Name = u"一分厂"_s;
    const TDeptDatas sent = Numbered<TDeptData>({ { renamed, 0 },
                                                  { NewDept(u"乙"_s), 1 },
                                                  { theirs[10], 0 },
                                                  { theirs[11], 1 },
                                                  { theirs[12], 2 },
                                                  { theirs[13], 1 } });
    TDeptDatas there = sent;
    {
        Workstation second(&other);
        try {
            TDeptSet::SaveTree(there, theirs.values());
            ADD_FAILURE() << "a stale tree was saved";
        } catch (const EStaleRow &e) {
            // The other workstation's list lacks 甲, which now exists, so the whole save is refused
            // with the list-changed message.
            EXPECT_EQ(e.Message(), ListChangedText());
        }
    }
    EXPECT_EQ(Rows(u"department"_s), saved) << Rows(u"department"_s).join(u" | "_s).toStdString();
    EXPECT_EQ(EquipmentRef(u"UseDeptId"_s, 1), 21);
    // A refused save leaves the caller's list exactly as it was sent.
    EXPECT_EQ(there, sent) << "the list is left as it was sent";

    // there, with the tree read again, 设备部 is deleted; here, still with
    // the tree of the first save, it is renamed: refused, the tree there stays
    theirSet.Open();
    TDeptDatas reread;
    for (theirSet.DataSet()->First(); !theirSet.DataSet()->Eof(); theirSet.DataSet()->Next())
        reread << theirSet.AsData();
    TDeptDatas without = reread;
    without.removeIf([](const TDeptData &d) { return d.Id == 13; });
    without = Numbered<TDeptData>(
        { { without[0], 0 }, { without[1], 1 }, { without[2], 2 }, { without[3], 1 }, { without[4], 0 } });
    {
        Workstation second(&other);
        ASSERT_TRUE(TDeptSet::SaveTree(without, reread));
    }
    const QStringList afterThere = Rows(u"department"_s);
    ASSERT_EQ(afterThere.size(), 5);
    // here still carries the versions of its own save, and 设备部 has since been deleted there, so
    // renaming it is refused.
    TDeptDatas stale = here;
    stale[3].Name = u"设备动力部"_s;
    try {
        TDeptSet::SaveTree(stale, here);
        ADD_FAILURE() << "a stale tree was saved";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Message().startsWith(u"\"设备动力部\" "_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(Rows(u"department"_s), afterThere);
    ExpectConsistent(u"department"_s);
}

TEST_P(TreeTest, ASaveWritesOnlyTheDepartmentsWhoseValuesOrPositionsChanged)
{
    SeedDepts();
    RowVersion::SetWriter(u"张三"_s);
    const QMap<int, TDeptData> stored = Stored();
    // Reads each department's RowVer by id, so the test can see which rows a save wrote.
    const auto versions = [this] {
        QMap<int, int> out;
        TRecordSet set(db);
        set.OpenSql(u"select Id, RowVer from department"_s);
        for (int i = 0; i < set.DataSet()->RecordCount(); ++i)
            out.insert(set.DataSet()->CellValue(i, 0).toInt(), set.DataSet()->CellValue(i, 1).toInt());
        return out;
    };
    // The cases build on each other: each one reads the tree saved by the case before, and
    // expected accumulates the version bumps.
    const QMap<int, int> before = versions();
    struct Case
    {
        const char *what;
        QList<std::pair<int, int>> tree; // id and depth in display order
        QString linkman; // typed for 一车间 (12)
        QList<int> written;
    };
    // 总部(10) [生产部(11) [一车间(12)], 设备部(13)], 分厂(20)
    const QList<Case> cases {
        { "nothing changed", { { 10, 0 }, { 11, 1 }, { 12, 2 }, { 13, 1 }, { 20, 0 } }, QString(), {} },
        { "one text typed", { { 10, 0 }, { 11, 1 }, { 12, 2 }, { 13, 1 }, { 20, 0 } }, u"赵工"_s, { 12 } },
        // 分厂 dragged under 设备部 keeps its position number
        { "a move that keeps the numbers",
          { { 10, 0 }, { 11, 1 }, { 12, 2 }, { 13, 1 }, { 20, 2 } },
          QString(),
          { 20 } },
        // 生产部 dragged to the top level: 设备部 and 分厂 move up
        { "a renumbering", { { 10, 0 }, { 13, 1 }, { 20, 2 }, { 11, 0 }, { 12, 1 } }, QString(), { 11, 12, 13, 20 } },
    };
    QMap<int, int> expected = before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<int, TDeptData> read = Stored();
        QList<std::pair<TDeptData, int>> nodes;
        for (const auto &[id, depth] : c.tree) {
            TDeptData d = read[id];
            if (id == 12 && !c.linkman.isEmpty())
                d.Linkman = c.linkman;
            nodes << std::pair { d, depth };
        }
        TDeptDatas list = Numbered(nodes);
        ASSERT_TRUE(TDeptSet::SaveTree(list, read.values()));
        for (int id : c.written)
            ++expected[id];
        EXPECT_EQ(versions(), expected);
        for (const TDeptData &d : list)
            EXPECT_EQ(d.RowVer, expected[d.Id]) << "the list holds the stored versions";
        for (int id : c.written)
            EXPECT_EQ(Scalar(u"select RowMan from department where Id=:Id"_s, { Param(u"Id"_s, id) }).toString(),
                      u"张三"_s);
        ExpectConsistent(u"department"_s);
        // the same list saved again writes nothing
        const TDeptDatas again = list;
        // Saving the same list again, as both the edited and the read list, changes nothing and so
        // writes no row.
        ASSERT_TRUE(TDeptSet::SaveTree(list, again));
        EXPECT_EQ(versions(), expected);
    }
    // Clears the writer name so later tests do not record it.
    RowVersion::SetWriter(QString());
}

// Moving 生产部 changes 分厂's position from 5 to 3. 分厂 therefore has to be written, and its version
// check fails against the linkman written elsewhere.
TEST_P(TreeTest, ARenumberingThatMustTouchADepartmentChangedElsewhereIsRefused)
{
    SeedDepts();
    const QMap<int, TDeptData> read = Stored();
    // elsewhere 分厂 gets a linkman; here 生产部 is dragged to the top level,
    // which renumbers 分厂 as well
    db->ExecSql(u"update department set Linkman='钱工' where Id=20"_s);
    const QStringList before = Rows(u"department"_s);
    TDeptDatas list
        = Numbered<TDeptData>({ { read[10], 0 }, { read[13], 1 }, { read[20], 0 }, { read[11], 0 }, { read[12], 1 } });
    try {
        TDeptSet::SaveTree(list, read.values());
        ADD_FAILURE() << "the save went through";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Message().startsWith(u"\"分厂\" "_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(Rows(u"department"_s), before);
    EXPECT_EQ(Scalar(u"select Linkman from department where Id=20"_s).toString(), u"钱工"_s);

    // a save that leaves 分厂 where it is goes through and keeps its linkman
    list = Numbered<TDeptData>({ { read[10], 0 }, { read[11], 1 }, { read[12], 2 }, { read[13], 1 }, { read[20], 0 } });
    list[3].Name = u"设备动力部"_s;
    ASSERT_TRUE(TDeptSet::SaveTree(list, read.values()));
    EXPECT_EQ(Scalar(u"select Name from department where Id=13"_s).toString(), u"设备动力部"_s);
    EXPECT_EQ(Scalar(u"select Linkman from department where Id=20"_s).toString(), u"钱工"_s);
}

TEST_P(TreeTest, CategoriesGetAFieldBoxAndLoseItWithTheirEquipmentWhenDeleted)
{
    AddSystemFieldDefinitions();
    // Each new category must get its own edit box, numbered from 101, with two box fields at
    // 10,10. The box id is stored on the category.
    TEquiCataDatas list
        = Numbered<TEquiCataData>({ { NewCata(u"电气"_s), 0 }, { NewCata(u"电机"_s), 1 }, { NewCata(u"机械"_s), 0 } });
    ASSERT_TRUE(TEquiCataSet::SaveTree(list, {}));
    QList<int> boxes;
    for (const TEquiCataData &c : list) {
        EXPECT_GE(c.BoxId, 101) << c.Name.toStdString();
        EXPECT_FALSE(boxes.contains(c.BoxId));
        boxes << c.BoxId;
        EXPECT_EQ(Count(u"select count(*) from editbox where Id=:Id"_s, { Param(u"Id"_s, c.BoxId) }), 1);
        EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:Id and PosTop=10 and LabelLeft=10"_s,
                        { Param(u"Id"_s, c.BoxId) }),
                  2);
        EXPECT_EQ(Scalar(u"select BoxId from equicatas where Id=:Id"_s, { Param(u"Id"_s, c.Id) }).toInt(), c.BoxId);
    }
    EXPECT_EQ((QList<int> { list.at(0).Id, list.at(1).Id, list.at(2).Id }), (QList<int> { 1, 2, 3 }));
    AddEquipment(1, 0, list.at(1).Id);
    AddEquipment(2, 0, list.at(2).Id);
    // a category whose box has gone is removed all the same
    db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId, PrtId, BoxId)values(7, '4.', '旧', 4, 0, 555)"_s);

    // 电机 and 旧 deleted, 机械 dragged under 电气: boxes stay with their categories
    const TEquiCataData electric = list.at(0), mechanic = list.at(2), motor = list.at(1);
    TEquiCataDatas next = Numbered<TEquiCataData>({ { electric, 0 }, { mechanic, 1 } });
    ASSERT_TRUE(TEquiCataSet::SaveTree(next, StoredCatas()));
    EXPECT_EQ(Rows(u"equicatas"_s), (QStringList { u"1 1. 电气 1 0"_s, u"3 1.2. 机械 2 1"_s }));
    EXPECT_EQ(Scalar(u"select BoxId from equicatas where Id=3"_s).toInt(), mechanic.BoxId);
    // 电机 is deleted together with its box and box fields, and its equipment loses the category. 机械
    // moves but keeps its id and box.
    EXPECT_EQ(Count(u"select count(*) from editbox where Id=:Id"_s, { Param(u"Id"_s, motor.BoxId) }), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:Id"_s, { Param(u"Id"_s, motor.BoxId) }), 0);
    EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:Id"_s, { Param(u"Id"_s, mechanic.BoxId) }), 2);
    EXPECT_EQ(EquipmentRef(u"CataId"_s, 1), 0);
    EXPECT_EQ(EquipmentRef(u"CataId"_s, 2), mechanic.Id);
    ExpectConsistent(u"equicatas"_s);
}

TEST_P(TreeTest, AFailedCategorySaveKeepsEveryBoxAndCategory)
{
    AddSystemFieldDefinitions();
    TEquiCataDatas list = Numbered<TEquiCataData>({ { NewCata(u"电气"_s), 0 }, { NewCata(u"电机"_s), 1 } });
    ASSERT_TRUE(TEquiCataSet::SaveTree(list, {}));
    AddEquipment(1, 0, list.at(1).Id);
    // the engine refuses a category named "refused" from now on
    if (IsPg())
        db->ExecSql(u"alter table equicatas add constraint refuse_name check (Name <> 'refused')"_s);
    else
        db->ExecSql(u"create trigger refuse_name before insert on equicatas when new.Name = 'refused' "
                    u"begin select raise(abort, 'refused'); end"_s);
    struct Case
    {
        const char *what;
        bool changedElsewhere; // else the engine refuses the new category
    };
    // The first case makes the read stale with an update after reading and expects EStaleRow. The
    // second reads again and fails on the insert instead, with EDatabaseError.
    for (const Case &c : { Case { "电气 changed elsewhere", true }, Case { "a statement error", false } }) {
        SCOPED_TRACE(c.what);
        const TEquiCataDatas read = StoredCatas();
        if (c.changedElsewhere)
            db->ExecSql(u"update equicatas set [Note]='别处' where Id=:Id"_s, { Param(u"Id"_s, list.at(0).Id) });
        const QStringList before = Rows(u"equicatas"_s);
        const int boxes = Count(u"select count(*) from editbox"_s);
        const int boxFields = Count(u"select count(*) from boxfields"_s);
        // 电机 deleted (its box with it), 电气 renamed, a new one (a new box)
        TEquiCataData renamed = read.at(0);
        renamed.Name = u"电气类"_s;
        TEquiCataDatas failing = Numbered<TEquiCataData>(
            { { renamed, 0 }, { NewCata(c.changedElsewhere ? u"新分类"_s : u"refused"_s), 1 } });
        if (c.changedElsewhere)
            EXPECT_THROW(TEquiCataSet::SaveTree(failing, read), EStaleRow);
        else
            EXPECT_THROW(TEquiCataSet::SaveTree(failing, read), EDatabaseError);
        EXPECT_EQ(Rows(u"equicatas"_s), before);
        EXPECT_EQ(Count(u"select count(*) from editbox"_s), boxes);
        EXPECT_EQ(Count(u"select count(*) from boxfields"_s), boxFields);
        EXPECT_EQ(EquipmentRef(u"CataId"_s, 1), list.at(1).Id);
        // Either way the new category is left without an id or a box.
        EXPECT_EQ(failing.at(1).Id, 0);
        EXPECT_EQ(failing.at(1).BoxId, 0);
    }
}

TEST_P(TreeTest, NamesAreStoredExactlyAsTyped)
{
    // Quotes, SQL-like text, percent signs, a %1 placeholder, a backslash and a bracketed column
    // name must all reach both tables unchanged.
    const QStringList names { u"O'Brien 车间"_s, u"\"引号\"部"_s, u"a'); delete from department; --"_s,
                              u"100% 合格"_s,    u"%1 部"_s,      u"反斜杠\\部"_s,
                              u"[Note]"_s };
    QList<std::pair<TDeptData, int>> depts;
    QList<std::pair<TEquiCataData, int>> catas;
    for (const QString &name : names) {
        depts << std::pair { NewDept(name), 0 };
        catas << std::pair { NewCata(name), 0 };
    }
    TDeptDatas deptList = Numbered(depts);
    TEquiCataDatas cataList = Numbered(catas);
    ASSERT_TRUE(TDeptSet::SaveTree(deptList, {}));
    ASSERT_TRUE(TEquiCataSet::SaveTree(cataList, {}));

    TDeptSet deptSet(db);
    ASSERT_EQ(deptSet.Open(), names.size());
    TEquiCataSet cataSet(db);
    ASSERT_EQ(cataSet.Open(), names.size());
    RStats deptNames, cataNames;
    deptSet.CodeNames(deptNames);
    cataSet.CodeNames(cataNames);
    // Open reads in position order, so the names come back in the order typed.
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(deptNames.at(i).Name, names.at(i));
        EXPECT_EQ(cataNames.at(i).Name, names.at(i));
    }
}

TEST_P(TreeTest, TextsLongerThanTheirColumnAreCutWithAMessage)
{
    // The name (55) and linkman (60) exceed 50 characters and are cut. The address is exactly 50
    // and the memo has no limit.
    TDeptData dept = NewDept(QString(55, u'长'));
    dept.Linkman = QString(60, u'x');
    dept.Address = QString(50, u'址'); // fits
    dept.Note = QString(500, u'备'); // a memo has no limit
    // 49 characters, one surrogate pair and 'x' make 51 characters. Cutting to 50 drops only the
    // 'x' and keeps the emoji whole.
    TDeptData astral = NewDept(QString(49, u'设') + u"😀x"_s); // 51 characters
    TDeptDatas depts = Numbered<TDeptData>({ { dept, 0 }, { astral, 0 } });
    ASSERT_TRUE(TDeptSet::SaveTree(depts, {}));

    // The cuts of every record in a save are reported in a single information message. It names
    // the cut columns but not the address.
    ASSERT_EQ(prompter->Entries().size(), 1) << prompter->Texts().join(u" | "_s).toStdString();
    const QString message = prompter->LastText();
    EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Information);
    EXPECT_TRUE(message.contains(u"部门名称"_s) && message.contains(u"联系人"_s) && !message.contains(u"地址"_s))
        << message.toStdString();
    const QString keptName = QString(50, u'长');
    const QString keptAstral = QString(49, u'设') + u"😀"_s;
    // The list itself holds the cut texts after the save, not only the table.
    EXPECT_EQ(depts.at(0).Name, keptName);
    EXPECT_EQ(depts.at(1).Name, keptAstral);
    const QList<std::pair<QString, QString>> stored { { u"Name"_s, keptName },
                                                      { u"Linkman"_s, QString(50, u'x') },
                                                      { u"Address"_s, dept.Address },
                                                      { u"[Note]"_s, dept.Note } };
    for (const auto &[column, value] : stored)
        EXPECT_EQ(Scalar(u"select %1 from department where Id=1"_s.arg(column)).toString(), value)
            << column.toStdString();
    EXPECT_EQ(Scalar(u"select Name from department where Id=2"_s).toString(), keptAstral);

    prompter->ClearEntries();
    // A category's name and note are both cut to 50 characters, and both columns are named in one
    // message.
    TEquiCataData cata = NewCata(QString(51, u'类'));
    cata.Note = QString(60, u'注');
    TEquiCataDatas catas = Numbered<TEquiCataData>({ { cata, 0 } });
    ASSERT_TRUE(TEquiCataSet::SaveTree(catas, {}));
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().contains(u"分类名称"_s) && prompter->LastText().contains(u"备注"_s));
    EXPECT_EQ(Scalar(u"select Name from equicatas"_s).toString(), QString(50, u'类'));
    EXPECT_EQ(Scalar(u"select [Note] from equicatas"_s).toString(), QString(50, u'注'));
}

TEST_P(TreeTest, ATreeTooDeepForItsCodesIsRefusedBeforeAnythingIsWritten)
{
    SeedDepts();
    const QStringList before = Rows(u"department"_s);
    QList<std::pair<TDeptData, int>> chain;
    // Positions 1–9 take two characters each (18) and 10–20 take three each (33), so the deepest
    // code has 51 characters.
    for (int depth = 0; depth < 20; ++depth) // codes reach "1.2.3. ... 20." (51 characters)
        chain << std::pair { NewDept(u"层%1"_s.arg(depth)), depth };
    TDeptDatas list = Numbered(chain);
    ASSERT_GT(list.last().Code.size(), 50);
    // The code length is checked before any write, so the seeded rows are unchanged.
    EXPECT_THROW(TDeptSet::SaveTree(list, Stored().values()), EZqError);
    EXPECT_EQ(Rows(u"department"_s), before);
}

TEST_P(TreeTest, SetsReadInPositionOrderAndKeepTheCurrentRow)
{
    SeedDepts();
    TDeptSet depts(db);
    ASSERT_EQ(depts.Open(), 5);
    // SetRecNo counts from 1: record 4 in position order is 设备部 (13).
    depts.DataSet()->SetRecNo(4);
    RStats stats;
    depts.CodeNames(stats);
    ASSERT_EQ(stats.size(), 5);
    EXPECT_EQ(stats.at(2).Code, u"1.2.3."_s);
    EXPECT_EQ(stats.at(2).Name, u"一车间"_s);
    // CodeNames walks every row but leaves the current row where it was.
    EXPECT_EQ(depts.DataSet()->RecNo(), 4);
    const TDeptData d = depts.AsData();
    EXPECT_EQ(d.Id, 13);
    EXPECT_EQ(d.Code, u"1.4."_s);
    EXPECT_EQ(d.Linkman, u"王工"_s);
    EXPECT_EQ(d.SlfId, 4);
    EXPECT_EQ(d.PrtId, 1);
    EXPECT_EQ(depts.NameFld->DisplayLabel(), u"名称"_s);
    EXPECT_FALSE(depts.IdFld->Visible());

    // These categories are inserted out of position order. Open still returns them by SlfId, so
    // Last is the one at position 2.
    db->ExecSql(u"insert into equicatas(Id, Code, Name, [Note], SlfId, PrtId, BoxId)"
                u"values(4, '2.', '机械', '注', 2, 0, 102)"_s);
    db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId, PrtId, BoxId)values(3, '1.', '电气', 1, 0, 101)"_s);
    TEquiCataSet catas(db);
    ASSERT_EQ(catas.Open(), 2);
    catas.DataSet()->Last();
    const TEquiCataData c = catas.GetData();
    EXPECT_EQ((QList<int> { c.Id, c.SlfId, c.PrtId, c.BoxId }), (QList<int> { 4, 2, 0, 102 }));
    EXPECT_EQ(c.Note, u"注"_s);
    catas.CodeNames(stats);
    EXPECT_EQ(stats.at(0).Name, u"电气"_s);
    EXPECT_EQ(catas.DataSet()->RecNo(), 2);
}

// Runs every TreeTest case on each database engine.
ZQ_INSTANTIATE_ENGINES(TreeTest);
