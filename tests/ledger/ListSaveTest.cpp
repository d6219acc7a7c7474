#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "fields/PickItemSet.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/EquiKind.h"
#include "ledger/EquiStatus.h"
#include "ledger/TreeCodes.h"
#include "support/TestDb.h"

#include <functional>

using namespace Qt::StringLiterals;

// Every list an editor reads and saves later (the department and category
// trees, the statuses, the kinds and the drop-down lists of the user
// fields), saved from two workstations: a save writes only what its editor
// changed, and never a row that changed elsewhere since it was read.

namespace {

// One kind of list, seen the same way for every kind: how its editor reads
// it, how the save is called, how a row is named, renamed and added.
template<class Data> struct TListKind
{
    QString table;
    QString nameColumn;
    std::function<QList<Data>()> read; // through GDatabase
    std::function<bool(QList<Data> &, const QList<Data> &)> save;
    std::function<int(const Data &)> id;
    std::function<QString &(Data &)> name;
    std::function<void(QList<Data> &, const QString &)> append; // a new row at the end
};

// A new node at the top level after the last one, numbered as the window
// numbers it.
template<class Data> void AppendTopLevel(QList<Data> &list, const QString &name)
{
    Data d;
    d.Name = name;
    d.SlfId = int(list.size()) + 1;
    d.Code = u"%1."_s.arg(d.SlfId);
    list << d;
}

TListKind<TDeptData> Depts()
{
    return { u"department"_s,
             u"Name"_s,
             [] {
                 TDeptSet set;
                 set.Open();
                 TDeptDatas out;
                 for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
                     out << set.AsData();
                 return out;
             },
             &TDeptSet::SaveTree,
             [](const TDeptData &d) { return d.Id; },
             [](TDeptData &d) -> QString & { return d.Name; },
             &AppendTopLevel<TDeptData> };
}

TListKind<TEquiCataData> Catas()
{
    return { u"equicatas"_s,
             u"Name"_s,
             [] {
                 TEquiCataSet set;
                 set.Open();
                 TEquiCataDatas out;
                 for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
                     out << set.GetData();
                 return out;
             },
             &TEquiCataSet::SaveTree,
             [](const TEquiCataData &c) { return c.Id; },
             [](TEquiCataData &c) -> QString & { return c.Name; },
             &AppendTopLevel<TEquiCataData> };
}

TListKind<TEquiStateData> Statuses()
{
    return { u"equistatus"_s,
             u"Name"_s,
             [] {
                 TEquiStatusSet set;
                 set.Open();
                 return set.ReadRows();
             },
             &TEquiStatusSet::SaveAll,
             [](const TEquiStateData &s) { return s.IdValue(); },
             [](TEquiStateData &s) -> QString & { return s.Name; },
             [](REquiStatus &list, const QString &name) {
                 list << TEquiStateData { QVariant(), name, true, u"clRed"_s };
             } };
}

TListKind<TEquikindData> Kinds()
{
    return { u"equikinds"_s,
             u"KindName"_s,
             [] {
                 TEquikindSet set;
                 set.Open();
                 return set.ReadRows();
             },
             &TEquikindSet::SaveAll,
             [](const TEquikindData &k) { return k.Id; },
             [](TEquikindData &k) -> QString & { return k.KindName; },
             [](TEquikindDatas &list, const QString &name) {
                 list << TEquikindData { 0, name, QString() };
             } };
}

TListKind<RPickItem> PickItems()
{
    return { u"pickitems"_s,
             u"Label"_s,
             &TPickItemSet::LoadAll,
             &TPickItemSet::SaveAll,
             [](const RPickItem &p) { return p.Id; },
             [](RPickItem &p) -> QString & { return p.Label; },
             [](RPickItems &list, const QString &name) {
                 list << RPickItem { 0, name, u"甲\r\n乙"_s };
             } };
}

} // namespace

class ListSave : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // three rows of each list; the last of each is what the other
        // workstation changes, with a piece of equipment that uses it
        const QStringList names { u"甲"_s, u"乙"_s, u"丙"_s };
        db->ExecSql(u"delete from equistatus"_s);
        for (int i = 0; i < 3; ++i) {
            const TDBParameters p { Param(u"Id"_s, i + 1), Param(u"Name"_s, names[i]),
                                    Param(u"Code"_s, u"%1."_s.arg(i + 1)), Param(u"Slf"_s, i + 1) };
            db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values(:Id, :Code, :Name, :Slf, 0)"_s,
                        p);
            db->ExecSql(u"insert into editbox(Id) values(:Id)"_s, { Param(u"Id"_s, 100 + i + 1) });
            db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId, PrtId, BoxId) "
                        u"values(:Id, :Code, :Name, :Slf, 0, :Box)"_s,
                        p + TDBParameters { Param(u"Box"_s, 100 + i + 1) });
            db->ExecSql(u"insert into equistatus(Id, Name, IsGood, ForceColor) values(:Id, :Name, :Good, 'clRed')"_s,
                        { Param(u"Id"_s, i + 1), Param(u"Name"_s, names[i]), Param(u"Good"_s, true) });
            db->ExecSql(u"insert into equikinds(Id, KindName, KindNote) values(:Id, :Name, '')"_s,
                        { Param(u"Id"_s, i + 1), Param(u"Name"_s, names[i]) });
            db->ExecSql(u"insert into pickitems(Id, Label, Items) values(:Id, :Name, '')"_s,
                        { Param(u"Id"_s, i + 1), Param(u"Name"_s, names[i]) });
        }
        db->ExecSql(u"insert into equipments(Id, Code, UseDeptId, CataId, StatusId) values(1, 'E1', 3, 3, 3)"_s);
        db->ExecSql(u"update fields set PickId=3 where Id=(select min(Id) from fields)"_s);
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
    }
    void TearDown() override
    {
        RowVersion::SetWriter(QString());
        DbTest::TearDown();
    }

    // Every row of the tables a save of the lists may write, the versions,
    // writers and key marks included.
    QStringList Snapshot()
    {
        QStringList out;
        for (const QString &table : { u"department"_s, u"equicatas"_s, u"equistatus"_s, u"equikinds"_s, u"pickitems"_s,
                                      u"equipments"_s, u"editbox"_s, u"fields"_s, u"deptrights"_s })
            out << Rows(u"select * from %1 order by Id"_s.arg(table));
        out << Rows(u"select * from keyseq order by TableName"_s);
        return out;
    }
    QStringList Rows(const QString &sql)
    {
        TRecordSet set(db);
        set.OpenSql(sql);
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int i = 0; i < ds->RecordCount(); ++i) {
            QStringList cells;
            for (int f = 0; f < ds->FieldCount(); ++f)
                cells << ds->CellText(i, f);
            rows << cells.join(u'|');
        }
        return rows;
    }
    // Id -> RowVer of a table.
    QMap<int, int> Versions(const QString &table)
    {
        QMap<int, int> out;
        TRecordSet set(db);
        set.OpenSql(u"select Id, RowVer from %1"_s.arg(table));
        for (int i = 0; i < set.DataSet()->RecordCount(); ++i)
            out.insert(set.DataSet()->CellValue(i, 0).toInt(), set.DataSet()->CellValue(i, 1).toInt());
        return out;
    }

    // Runs f as the other workstation (GDatabase is its connection).
    void Elsewhere(const std::function<void()> &f)
    {
        TDatabase *saved = GDatabase;
        GDatabase = &other;
        try {
            f();
        } catch (...) {
            GDatabase = saved;
            throw;
        }
        GDatabase = saved;
    }

    template<class Data> void StaleListsAreRefused(const TListKind<Data> &kind);
    template<class Data> void OnlyTheChangedRowIsWritten(const TListKind<Data> &kind);

    TDatabase other;
};

// Here the list is read; elsewhere its last row is changed (through the
// program or by a typed statement) or deleted; here that row is renamed or
// removed, the first row renamed and a row added. The save is refused and
// writes nothing at all.
template<class Data> void ListSave::StaleListsAreRefused(const TListKind<Data> &kind)
{
    enum class Here { Rename, Remove };
    enum class There { Program, Statement, Delete };
    const struct
    {
        const char *what;
        Here here;
        There there;
    } cases[] = {
        { "renamed here, changed elsewhere by the program", Here::Rename, There::Program },
        { "renamed here, changed elsewhere by a statement", Here::Rename, There::Statement },
        { "removed here, changed elsewhere by the program", Here::Remove, There::Program },
        { "removed here, changed elsewhere by a statement", Here::Remove, There::Statement },
        { "renamed here, deleted elsewhere", Here::Rename, There::Delete },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const QList<Data> read = kind.read();
        ASSERT_GE(read.size(), 3);
        const int target = kind.id(read.last());
        const QString changed = u"别处%1"_s.arg(round);
        switch (c.there) {
        case There::Program:
            Elsewhere([&] {
                QList<Data> theirs = kind.read();
                kind.name(theirs.last()) = changed;
                ASSERT_TRUE(kind.save(theirs, kind.read()));
            });
            break;
        case There::Statement:
            other.ExecSql(u"update %1 set %2=:Name where Id=:Id"_s.arg(kind.table, kind.nameColumn),
                          { Param(u"Name"_s, changed), Param(u"Id"_s, target) });
            break;
        case There::Delete:
            Elsewhere([&] {
                const QList<Data> theirs = kind.read();
                QList<Data> without = theirs.mid(0, theirs.size() - 1);
                ASSERT_TRUE(kind.save(without, theirs));
            });
            break;
        }
        const QStringList before = Snapshot();

        QList<Data> list = read;
        kind.name(list.first()) = u"首行%1"_s.arg(round); // written before the refusal, then taken back
        if (c.here == Here::Remove)
            list.removeLast();
        else
            kind.name(list.last()) = u"此处改名"_s;
        kind.append(list, u"新增%1"_s.arg(round));
        const QList<Data> sent = list;
        try {
            kind.save(list, read);
            ADD_FAILURE() << "the stale list was saved";
        } catch (const EStaleRow &e) {
            EXPECT_TRUE(e.Message().contains(u"您的改动没有保存"_s)) << e.Message().toStdString();
            EXPECT_FALSE(e.Gone()) << "a list can always be read again";
        }
        EXPECT_EQ(Snapshot(), before);
        ASSERT_EQ(list.size(), sent.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            EXPECT_EQ(kind.id(list.at(i)), kind.id(sent.at(i))) << "no id for a row that was not saved";
            EXPECT_EQ(list.at(i).RowVer, sent.at(i).RowVer);
        }

        // read again, the same edits go through
        if (c.there != There::Delete) {
            QList<Data> again = kind.read();
            const QList<Data> reread = again;
            kind.name(again.first()) = u"首行%1"_s.arg(round);
            again.removeLast();
            ASSERT_TRUE(kind.save(again, reread));
            EXPECT_EQ(
                Scalar(u"select count(*) from %1 where Id=:Id"_s.arg(kind.table), { Param(u"Id"_s, target) }).toInt(),
                0);
        }
        // a fresh row to change in the next round
        QList<Data> refill = kind.read();
        const QList<Data> current = refill;
        kind.append(refill, u"补%1"_s.arg(round));
        ASSERT_TRUE(kind.save(refill, current));
    }
}

// One renamed row: its version moves and it names its writer, the other rows
// keep theirs; the returned list saved again, or the list saved unchanged,
// writes nothing and succeeds.
template<class Data> void ListSave::OnlyTheChangedRowIsWritten(const TListKind<Data> &kind)
{
    RowVersion::SetWriter(u"张三"_s);
    const QList<Data> read = kind.read();
    const QMap<int, int> before = Versions(kind.table);
    const QStringList untouched = Snapshot();
    QList<Data> same = read;
    ASSERT_TRUE(kind.save(same, read));
    EXPECT_EQ(Snapshot(), untouched) << "an unchanged list writes nothing";

    QList<Data> list = read;
    kind.name(list[1]) = u"改名"_s;
    ASSERT_TRUE(kind.save(list, read));
    QMap<int, int> expected = before;
    ++expected[kind.id(list[1])];
    EXPECT_EQ(Versions(kind.table), expected);
    EXPECT_EQ(list[1].RowVer, expected[kind.id(list[1])]);
    EXPECT_EQ(Scalar(u"select RowMan from %1 where Id=:Id"_s.arg(kind.table), { Param(u"Id"_s, kind.id(list[1])) })
                  .toString(),
              u"张三"_s);

    const QStringList saved = Snapshot();
    const QList<Data> returned = list;
    ASSERT_TRUE(kind.save(list, returned));
    EXPECT_EQ(Snapshot(), saved) << "the returned list saved again writes nothing";
}

TEST_P(ListSave, AStaleDepartmentTreeIsRefused)
{
    StaleListsAreRefused(Depts());
}

TEST_P(ListSave, AStaleCategoryTreeIsRefused)
{
    StaleListsAreRefused(Catas());
}

TEST_P(ListSave, AStaleStatusListIsRefused)
{
    StaleListsAreRefused(Statuses());
}

TEST_P(ListSave, AStaleKindListIsRefused)
{
    StaleListsAreRefused(Kinds());
}

TEST_P(ListSave, AStaleFieldPickListIsRefused)
{
    StaleListsAreRefused(PickItems());
}

TEST_P(ListSave, OnlyTheChangedRowOfAListIsWritten)
{
    {
        SCOPED_TRACE("departments");
        OnlyTheChangedRowIsWritten(Depts());
    }
    {
        SCOPED_TRACE("categories");
        OnlyTheChangedRowIsWritten(Catas());
    }
    {
        SCOPED_TRACE("statuses");
        OnlyTheChangedRowIsWritten(Statuses());
    }
    {
        SCOPED_TRACE("kinds");
        OnlyTheChangedRowIsWritten(Kinds());
    }
    {
        SCOPED_TRACE("drop-down lists");
        OnlyTheChangedRowIsWritten(PickItems());
    }
}

TEST_P(ListSave, ARowAddedElsewhereStaysInAListAndRefusesATree)
{
    // a flat list keeps the row it did not read, and saves
    const REquiStatus read = Statuses().read();
    Elsewhere([] {
        REquiStatus theirs = Statuses().read();
        const REquiStatus current = theirs;
        theirs << TEquiStateData { QVariant(), u"外借"_s, true, u"clPurple"_s };
        ASSERT_TRUE(TEquiStatusSet::SaveAll(theirs, current));
    });
    REquiStatus list = read;
    list[0].Name = u"在用"_s;
    list.removeLast();
    ASSERT_TRUE(TEquiStatusSet::SaveAll(list, read));
    EXPECT_EQ(Rows(u"select Name from equistatus order by Id"_s), (QStringList { u"在用"_s, u"乙"_s, u"外借"_s }));
    EXPECT_TRUE(Scalar(u"select StatusId from equipments where Id=1"_s).isNull());

    // a tree does not: the positions it numbers do not know the new row
    const TDeptDatas depts = Depts().read();
    Elsewhere([] {
        TDeptDatas theirs = Depts().read();
        const TDeptDatas current = theirs;
        AppendTopLevel(theirs, u"丁"_s);
        ASSERT_TRUE(TDeptSet::SaveTree(theirs, current));
    });
    const QStringList before = Snapshot();
    TDeptDatas tree = depts;
    tree[0].Name = u"总部"_s;
    try {
        TDeptSet::SaveTree(tree, depts);
        ADD_FAILURE() << "the stale tree was saved";
    } catch (const EStaleRow &e) {
        EXPECT_EQ(e.Message(), ListChangedText());
    }
    EXPECT_EQ(Snapshot(), before);
}

ZQ_INSTANTIATE_ENGINES(ListSave);
