#include "data/ControlsGuard.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "fields/CoderSet.h"
#include "support/TestDb.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

class CoderTest : public DbTest
{
protected:
    void TearDown() override
    {
        TCoderSet::SetReadHook({});
        DbTest::TearDown();
    }
    void AddRule(int id, const QString &kind, const QString &label, const QString &code, const QVariant &maxId,
                 int digit)
    {
        db->ExecSql(u"insert into codes(Id, Kind, Label, Code, MaxId, Digit)values(:Id, :Kind, :Label, :Code, "
                    u":MaxId, :Digit)"_s,
                    { Param(u"Id"_s, id), Param(u"Kind"_s, kind), Param(u"Label"_s, label), Param(u"Code"_s, code),
                      Param(u"MaxId"_s, maxId), Param(u"Digit"_s, digit) });
    }
    void AddEquipment(int id, const QString &code)
    {
        db->ExecSql(u"insert into equipments(Id, Code)values(:Id, :Code)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code) });
    }
    QVariant StoredMaxId(int id) { return Scalar(u"select MaxId from codes where Id=:Id"_s, { Param(u"Id"_s, id) }); }
    // The stored rules as "Id:Kind/Label/Code/MaxId/Digit", in id order.
    QStringList StoredRules()
    {
        TRecordSet set(db);
        set.OpenSql(u"select Id, Kind, Label, Code, MaxId, Digit from codes order by Id"_s);
        QStringList out;
        const TDataSet *ds = set.DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i)
            out << u"%1:%2/%3/%4/%5/%6"_s.arg(ds->CellText(i, 0), ds->CellText(i, 1), ds->CellText(i, 2),
                                              ds->CellText(i, 3), ds->CellText(i, 4), ds->CellText(i, 5));
        return out;
    }
    // Opens the set on the rule with the id.
    static void OpenAt(TCoderSet &set, int id)
    {
        set.Open();
        ASSERT_TRUE(set.DataSet()->Locate(u"Id"_s, id));
    }
};

TEST_P(CoderTest, NextNumberPadsToItsDigitsAndStoresTheNumberAtOnce)
{
    struct Case
    {
        const char *what;
        QVariant maxId;
        int digit;
        QString number; // empty with error: it fails
        QString error;
        QVariant stored;
    };
    const Case cases[] = {
        { "three digits", 7, 3, u"008"_s, {}, 8 },  { "no counter yet", QVariant(), 4, u"0001"_s, {}, 1 },
        { "exactly full", 98, 2, u"99"_s, {}, 99 }, { "outgrown", 99, 2, {}, u"编号越位100"_s, 99 },
        { "no digits", 5, 0, {}, {}, 5 },           { "negative digits", 5, -1, {}, {}, 5 },
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddRule(++id, u"序号"_s, QString::fromUtf8(c.what), u"CK"_s, c.maxId, c.digit);
        TCoderSet set;
        OpenAt(set, id);
        if (c.error.isEmpty()) {
            EXPECT_EQ(set.NextNumber(), c.number);
            EXPECT_EQ(set.MaxIdFld()->Value(), c.stored);
        } else {
            try {
                set.NextNumber();
                ADD_FAILURE() << "no error";
            } catch (const EZqError &e) {
                EXPECT_EQ(e.Message(), c.error);
            }
        }
        EXPECT_EQ(StoredMaxId(id), c.stored);
    }
}

// The generator lists segments by name and each segment's items by label, and
// makes the code in that order whatever order the rules were added in.
TEST_P(CoderTest, TheCodeIsMadeSegmentBySegmentInTheirOrder)
{
    AddRule(1, u"C序号"_s, u"流水"_s, u"-"_s, 7, 3);
    AddRule(2, u"A类别"_s, u"机床"_s, u"JC"_s, 0, 0);
    AddRule(3, u"B年份"_s, u"2026"_s, u"26"_s, 0, 0);
    AddRule(4, u"A类别"_s, u"仪表"_s, u"YB"_s, 0, 0);
    AddRule(5, u"A类别"_s, u"车辆"_s, u"CL"_s, 0, 0);

    TCoderSet set;
    set.Open();
    EXPECT_EQ(set.Segments(), (QStringList { u"A类别"_s, u"B年份"_s, u"C序号"_s }));
    QStringList labels { u"仪表"_s, u"机床"_s, u"车辆"_s };
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(set.Items(u"A类别"_s), labels);

    const QMap<QString, QString> chosen {
        { u"C序号"_s, u"流水"_s }, { u"A类别"_s, u"机床"_s }, { u"B年份"_s, u"2026"_s }, { u"D不存在"_s, u"x"_s }
    };
    EXPECT_EQ(set.MakeCode(chosen), u"JC26-008"_s);
    EXPECT_EQ(set.MakeCode(chosen), u"JC26-009"_s);
    // a choice that matches no rule adds nothing
    EXPECT_EQ(set.MakeCode({ { u"A类别"_s, u"没有"_s }, { u"C序号"_s, u"流水"_s } }), u"-010"_s);
    EXPECT_EQ(StoredMaxId(1), QVariant(10));
}

// A number whose code is already in the ledger is passed over and counted as
// used; the check covers the whole code so far, and codes that go on after it.
TEST_P(CoderTest, NumbersOfCodesAlreadyInTheLedgerArePassedOver)
{
    struct Case
    {
        const char *what;
        QStringList ledger;
        QString prefix;
        QVariant maxId;
        int digit;
        QString number; // empty: fails with error
        QString error;
        int stored;
    };
    const Case cases[] = {
        { "two used", { u"CK008"_s, u"CK009"_s, u"CK011"_s }, {}, 7, 3, u"010"_s, {}, 10 },
        { "used with the code before", { u"A-CK001"_s, u"CK002"_s }, u"A-"_s, 0, 3, u"002"_s, {}, 2 },
        { "used with more after it", { u"CK001-X"_s }, {}, 0, 3, u"002"_s, {}, 2 },
        { "another prefix is no use", { u"B-CK001"_s }, u"A-"_s, 0, 3, u"001"_s, {}, 1 },
        { "outgrown while passing over", { u"CK9"_s }, {}, 8, 1, {}, u"编号越位10"_s, 8 },
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db->ExecSql(u"delete from equipments"_s);
        int eq = 0;
        for (const QString &code : c.ledger)
            AddEquipment(++eq, code);
        AddRule(++id, u"序号"_s, QString::fromUtf8(c.what), u"CK"_s, c.maxId, c.digit);
        TCoderSet set;
        OpenAt(set, id);
        if (c.error.isEmpty()) {
            EXPECT_EQ(set.NextNumber(c.prefix), c.number);
        } else {
            try {
                set.NextNumber(c.prefix);
                ADD_FAILURE() << "no error";
            } catch (const EZqError &e) {
                EXPECT_EQ(e.Message(), c.error);
            }
        }
        EXPECT_EQ(StoredMaxId(id), QVariant(c.stored));
    }
}

// Two generators opened at the same time: the second never hands out what the
// first took, neither from the rules it read at opening nor when the first
// takes its number between the second's reading and writing the counter.
TEST_P(CoderTest, TwoGeneratorsNeverHandOutTheSameNumber)
{
    AddRule(1, u"序号"_s, u"流水"_s, u"CK"_s, 7, 3);
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    TCoderSet mine;
    TCoderSet theirs(&other);
    OpenAt(mine, 1);
    OpenAt(theirs, 1);

    EXPECT_EQ(theirs.NextNumber(), u"008"_s);
    EXPECT_EQ(mine.NextNumber(), u"009"_s); // read as 7 when it opened

    QStringList taken;
    TCoderSet::SetReadHook([&](TDatabase &reading) {
        if (&reading == db && taken.isEmpty())
            taken << theirs.NextNumber();
    });
    EXPECT_EQ(mine.NextNumber(), u"011"_s);
    EXPECT_EQ(taken, QStringList { u"010"_s });
    EXPECT_EQ(StoredMaxId(1), QVariant(11));
}

// Two workstations taking numbers as fast as they can, each on its own
// connection and thread.
TEST_P(CoderTest, TwoWorkstationsTakingManyNumbersAtOnceNeverShareOne)
{
    AddRule(1, u"序号"_s, u"流水"_s, u"CK"_s, 0, 4);
    constexpr int rounds = 60;
    QStringList numbers[2];
    QString errors[2];
    auto take = [&](int station) {
        try {
            TDatabase conn;
            if (!conn.Connect(test->ConnectionString())) {
                errors[station] = u"no connection"_s;
                return;
            }
            TCoderSet set(&conn);
            set.Open();
            set.DataSet()->First();
            for (int i = 0; i < rounds; ++i)
                numbers[station] << set.NextNumber();
        } catch (const EZqError &e) {
            errors[station] = e.Message();
        }
    };
    std::thread first(take, 0);
    std::thread second(take, 1);
    first.join();
    second.join();
    ASSERT_EQ(errors[0], QString());
    ASSERT_EQ(errors[1], QString());

    QSet<QString> all;
    for (const QStringList &list : numbers) {
        ASSERT_EQ(list.size(), rounds);
        for (const QString &n : list)
            all.insert(n);
    }
    EXPECT_EQ(all.size(), 2 * rounds);
    EXPECT_TRUE(all.contains(u"0001"_s));
    EXPECT_TRUE(all.contains(u"%1"_s.arg(2 * rounds, 4, 10, QChar(u'0'))));
    EXPECT_EQ(StoredMaxId(1), QVariant(2 * rounds));
}

// Saving writes rows kept, added and removed; a row added and removed before
// saving is never written; a counter the user left alone is not written back,
// so numbers taken meanwhile elsewhere stay taken.
TEST_P(CoderTest, SaveAllWritesTheChangesAndLeavesTheCountersAlone)
{
    AddRule(1, u"A类别"_s, u"机床"_s, u"JC"_s, 3, 0);
    AddRule(2, u"B序号"_s, u"流水"_s, u"-"_s, 7, 3);
    AddRule(3, u"B序号"_s, u"旧的"_s, u"*"_s, 2, 2);
    TCoderSet set;
    set.Open();
    TDataSet *ds = set.DataSet();

    // another workstation takes a number after the settings have read the rules
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    TCoderSet generator(&other);
    OpenAt(generator, 2);
    EXPECT_EQ(generator.NextNumber(), u"008"_s);

    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    ds->Edit();
    set.LabelFld()->SetAsString(u"流水号"_s);
    ds->Post();
    ASSERT_TRUE(ds->Locate(u"Id"_s, 1));
    ds->Edit();
    set.MaxIdFld()->SetAsInteger(40); // deliberately
    ds->Post();
    ASSERT_TRUE(ds->Locate(u"Id"_s, 3));
    set.MarkDeleted();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_FALSE(ds->Locate(u"Id"_s, 3));

    ds->Append();
    set.KindFld()->SetAsString(u"C临时"_s);
    ds->Post();
    set.MarkDeleted(); // added and removed: never written
    ds->Append();
    set.KindFld()->SetAsString(u"C后缀"_s);
    set.LabelFld()->SetAsString(u"甲"_s);
    set.CodeFld()->SetAsString(u"J"_s);
    set.DigitFld()->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 3);

    // the new rule does not take the id of the rule deleted with it
    ASSERT_TRUE(set.SaveAll());
    EXPECT_EQ(StoredRules(),
              (QStringList { u"1:A类别/机床/JC/40/0"_s, u"2:B序号/流水号/-/8/3"_s, u"4:C后缀/甲/J//2"_s }));
    // read again: the new row has its id and is current, the filter holds
    EXPECT_TRUE(ds->Filtered());
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(set.IdFld()->AsInteger(), 4);
    EXPECT_EQ(ds->RecordCount(), 3);
    ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
    EXPECT_EQ(set.MaxIdFld()->Value(), QVariant(8));
}

// A counter the user changed is written only over the value the user saw; when
// another workstation took a number meanwhile nothing of the save is written.
// A failing statement leaves nothing written either.
TEST_P(CoderTest, SaveAllIsOneTransaction)
{
    AddRule(1, u"A类别"_s, u"机床"_s, u"JC"_s, 0, 0);
    AddRule(2, u"B序号"_s, u"流水"_s, u"-"_s, 7, 3);
    const QStringList before = StoredRules();

    {
        SCOPED_TRACE("counter moved meanwhile");
        TCoderSet set;
        set.Open();
        TDataSet *ds = set.DataSet();
        ASSERT_TRUE(ds->Locate(u"Id"_s, 1));
        set.MarkDeleted();
        ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
        ds->Edit();
        set.MaxIdFld()->SetAsInteger(100);
        ds->Post();
        ds->Append();
        set.KindFld()->SetAsString(u"C后缀"_s);
        ds->Post();

        TCoderSet generator;
        OpenAt(generator, 2);
        EXPECT_EQ(generator.NextNumber(), u"008"_s);
        QStringList expected = before;
        expected[1] = u"2:B序号/流水/-/8/3"_s;

        EXPECT_THROW(set.SaveAll(), EStaleRow);
        EXPECT_EQ(StoredRules(), expected);
        // the user's changes are still there to look at
        EXPECT_TRUE(ds->Filtered());
        EXPECT_FALSE(ds->ControlsDisabled());
        EXPECT_EQ(ds->RecordCount(), 2);
        EXPECT_FALSE(ds->Locate(u"Id"_s, 1));
        ASSERT_TRUE(ds->Locate(u"Id"_s, 2));
        EXPECT_EQ(set.MaxIdFld()->Value(), QVariant(100));
    }
    {
        SCOPED_TRACE("a statement fails");
        db->ExecSql(u"update codes set MaxId=7 where Id=2"_s);
        TCoderSet set;
        set.Open();
        TDataSet *ds = set.DataSet();
        ASSERT_TRUE(ds->Locate(u"Id"_s, 1));
        set.MarkDeleted(); // the delete runs first, then the update fails
        db->ExecSql(u"alter table codes rename column Digit to Digits"_s);
        EXPECT_THROW(set.SaveAll(), EDatabaseError);
        db->ExecSql(u"alter table codes rename column Digits to Digit"_s);
        EXPECT_EQ(StoredRules(), before);
        EXPECT_TRUE(ds->Filtered());
        EXPECT_FALSE(ds->ControlsDisabled());
        EXPECT_EQ(ds->RecordCount(), 1);
    }
}

// The settings write only the rules the user changed, each only while it is
// as the settings read it: a rule changed or deleted elsewhere meanwhile is
// not saved over (nothing of the save is written), one the user left alone
// keeps the other change.
TEST_P(CoderTest, ARuleChangedOrDeletedElsewhereIsNotSavedOver)
{
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    const struct
    {
        const char *what;
        std::function<void()> elsewhere;
        bool gone;
    } cases[] = {
        { "the settings of another workstation",
          [&] {
              TCoderSet theirs(&other);
              OpenAt(theirs, 1);
              theirs.DataSet()->Edit();
              theirs.CodeFld()->SetAsString(u"TA"_s);
              theirs.DataSet()->Post();
              ASSERT_TRUE(theirs.SaveAll());
          },
          false },
        { "a statement", [&] { other.ExecSql(u"update codes set Code='TA' where Id=1"_s); }, false },
        { "a delete", [&] { other.ExecSql(u"delete from codes where Id=1"_s); }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db->ExecSql(u"delete from codes"_s);
        AddRule(1, u"A类别"_s, u"机床"_s, u"JC"_s, 3, 2);
        AddRule(2, u"B序号"_s, u"流水"_s, u"-"_s, 7, 3);
        TCoderSet mine;
        OpenAt(mine, 1);
        TDataSet *ds = mine.DataSet();
        ds->Edit();
        mine.LabelFld()->SetAsString(u"我的"_s);
        ds->Post();
        ds->Append();
        mine.KindFld()->SetAsString(u"C后缀"_s);
        ds->Post();

        c.elsewhere();
        const QStringList theirs = StoredRules();
        try {
            mine.SaveAll();
            ADD_FAILURE() << "a stale rule was saved";
        } catch (const EStaleRow &e) {
            EXPECT_EQ(e.Gone(), c.gone);
        }
        EXPECT_EQ(StoredRules(), theirs) << "nothing of the save is written";
        EXPECT_EQ(ds->RecordCount(), 3) << "the user's changes stay in view";
    }

    // a rule the user left alone keeps what another workstation made of it
    db->ExecSql(u"delete from codes"_s);
    AddRule(1, u"A类别"_s, u"机床"_s, u"JC"_s, 3, 2);
    AddRule(2, u"B序号"_s, u"流水"_s, u"-"_s, 7, 3);
    TCoderSet mine;
    OpenAt(mine, 2);
    mine.DataSet()->Edit();
    mine.LabelFld()->SetAsString(u"流水号"_s);
    mine.DataSet()->Post();
    other.ExecSql(u"update codes set Code='TA' where Id=1"_s);
    ASSERT_TRUE(mine.SaveAll());
    EXPECT_EQ(StoredRules(), (QStringList { u"1:A类别/机床/TA/3/2"_s, u"2:B序号/流水号/-/7/3"_s }));
    EXPECT_EQ(Scalar(u"select RowVer from codes where Id=2"_s).toInt(), 1);
}

TEST_P(CoderTest, ARuleTextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    AddRule(1, u"A类别"_s, u"机床"_s, u"JC"_s, 3, 2);
    const QStringList before = StoredRules();
    const struct
    {
        QString label;
        TField *(TCoderSet::*field)() const;
    } columns[] = { { u"段名"_s, &TCoderSet::KindFld },
                    { u"项目"_s, &TCoderSet::LabelFld },
                    { u"代码"_s, &TCoderSet::CodeFld } };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.label.toStdString());
        TCoderSet set;
        OpenAt(set, 1);
        set.DataSet()->Edit();
        (set.*c.field)()->SetAsString(QString(51, u'码'));
        set.DataSet()->Post();
        try {
            set.SaveAll();
            ADD_FAILURE() << "a text too long was written";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), u"\"%1\" 不能超过 50 个字."_s.arg(c.label));
        }
        EXPECT_EQ(StoredRules(), before);
    }
}

ZQ_INSTANTIATE_ENGINES(CoderTest);
