/*
 * Exercises repair orders in the maintenance module: saving, loading and updating an order; its
 * stamp-based number; two connections saving at once; approval and revocation; refused deletions;
 * and the filtered repair list. Order builds an unsaved order and Saved writes it through
 * TRepairSet::SaveData, which fills in the key and number. Listed opens a set and collects its
 * keys in list order. Most tests snapshot a table with Dump before a refused operation and compare
 * afterwards, so a refusal is shown to have written nothing. The prompter's recorded texts show
 * which messages and questions the code under test produced.
 */
#include "MaintenanceTest.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "maintenance/RepairSet.h"
#include "maintenance/StampCode.h"
#include "support/KeyRace.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Expected as the last prompter text whenever someone other than the order's approver tries to
// revoke the approval.
const QString NotApprover = u"\r\n您不是审核人不能进行反审核\t"_s;
// Message of the EZqError raised by every path that tries to delete an approved order.
const QString Refused = u"该记录已审核,不能删除,请先反审核"_s;
// The delete confirmation question; the deletion test counts how often it was shown.
const QString AskDelete = u"\r\n确定要删除记录吗?\t"_s;

} // namespace

// Fixture helpers for building, saving and listing repair orders on top of the maintenance test
// database.
class RepairOrderTest : public MaintenanceTest
{
protected:
    // A new order of the item, as the editor fills it.
    TRepairData Order(int asset, const QString &trouble)
    {
        TRepairData r;
        r.AssetId = asset;
        // Fixed repair and bill times keep the loaded values comparable; the number is stamped
        // from the server clock, not from these.
        r.RepairDate = At(2024, 5, 6, 8, 30);
        r.Trouble = trouble;
        r.Handman = u"张三"_s;
        r.RepairFactory = u"华通机修"_s;
        r.RepairCost = 120.5;
        // The logged-in operator's name. The load test expects the administrator's name here, so
        // that is the default login.
        r.Billman = op.Name;
        r.BillTime = At(2024, 5, 6, 9);
        return r;
    }
    // EXPECT rather than ASSERT, so a failed save is reported and the order is still returned for
    // the checks that follow.
    TRepairData Saved(int asset, const QString &trouble = u"液压泄漏"_s)
    {
        TRepairData r = Order(asset, trouble);
        EXPECT_TRUE(TRepairSet::SaveData(r));
        return r;
    }
    // The keys the repair list shows, in its order.
    static QList<int> Listed(TRepairSet &set)
    {
        // Open runs the query with the set's code right and Where filter as they stand, so callers
        // configure the set before calling Listed.
        set.Open();
        QList<int> ids;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        return ids;
    }
};

TEST_P(RepairOrderTest, SavesAnOrderOfTheItemWithItsNumberAndLoadsIt)
{
    // The two server-time readings bracket the save. The number holds the time only to the second,
    // so the lower bound is widened by one second to allow for truncation.
    const QDateTime before = db->ServerNow();
    TRepairData r = Saved(2);
    const QDateTime after = db->ServerNow();
    // The first order in an empty table gets key 1.
    EXPECT_EQ(r.Id, 1);
    // The number is "WX" followed by the save time in yyyyMMddhhmmss, 14 digits in all.
    static const QRegularExpression number(u"^WX(\\d{14})$"_s);
    const QRegularExpressionMatch m = number.match(r.Code);
    ASSERT_TRUE(m.hasMatch()) << r.Code.toStdString();
    const QDateTime stamp = QDateTime::fromString(m.captured(1), u"yyyyMMddhhmmss"_s);
    EXPECT_GE(stamp, before.addSecs(-1));
    EXPECT_LE(stamp, after);
    // An order entered in the editor without an accident source is of the other kind.
    EXPECT_EQ(r.SourceKind, TRepairSet::OtherKind);
    // The order's item is stored in the EqiId column.
    EXPECT_EQ(Scalar(u"select EqiId from repairs where Id=1"_s).toInt(), 2);
    // A new order is unapproved, so its approval time stays null.
    EXPECT_TRUE(Scalar(u"select CheckTime from repairs where Id=1"_s).isNull());

    // a stamp written elsewhere before the order is read (a test of the
    // update below: it keeps it)
    db->ExecSql(u"update repairs set Checkman='某人'"_s);
    TRepairData loaded;
    // Load also fills the display fields joined from the source kind and the item (code, model,
    // using department), which SaveData does not return.
    ASSERT_TRUE(TRepair::Load(1, loaded));
    EXPECT_EQ(loaded.Code, r.Code);
    EXPECT_EQ(loaded.SourceName, u"其他维修"_s);
    EXPECT_EQ(loaded.AssetCode, u"JX-002"_s);
    EXPECT_EQ(loaded.AssetPartno, u"X5032"_s);
    EXPECT_EQ(loaded.AssetUseDept, u"机加班"_s);
    EXPECT_EQ(loaded.RepairDate, At(2024, 5, 6, 8, 30));
    EXPECT_EQ(loaded.Trouble, u"液压泄漏"_s);
    EXPECT_DOUBLE_EQ(loaded.RepairCost.toDouble(), 120.5);
    EXPECT_TRUE(loaded.Partcost.isNull());
    EXPECT_TRUE(loaded.FinishDate.isNull());
    EXPECT_EQ(loaded.Billman, u"系统管理员"_s);

    // An update keeps the key, the number and the stamp; the item may change.
    loaded.AssetId = 3;
    loaded.FinishDate = At(2024, 5, 8);
    loaded.Partcost = 30.0;
    // Save on an order with a key takes the update path. The checks below show it rewrites the
    // item and the finish date but leaves the approval columns alone.
    ASSERT_TRUE(TRepair::Save(loaded));
    EXPECT_EQ(loaded.Id, 1);
    TRepairData again;
    ASSERT_TRUE(TRepairSet::LoadData(1, again));
    EXPECT_EQ(again.Code, r.Code);
    EXPECT_EQ(again.AssetCode, u"DQ-010"_s);
    EXPECT_EQ(again.FinishDate.toDateTime(), At(2024, 5, 8));
    EXPECT_DOUBLE_EQ(again.Partcost.toDouble(), 30.0);
    // The approver name written directly before loading survives the update, so the update does
    // not write Checkman.
    EXPECT_EQ(again.Checkman, u"某人"_s);

    // A new order without an item is refused, nothing written.
    const QString rows = Dump(u"repairs"_s);
    TRepairData none = Order(0, u"无设备"_s);
    // Both the class operation and the business class refuse item 0, and the prompter shows the
    // request to pick an item.
    EXPECT_FALSE(TRepairSet::SaveData(none));
    EXPECT_FALSE(TRepair::Save(none));
    EXPECT_EQ(prompter->LastText(), u"\r\n请选择设备.\t"_s);
    // The refused order keeps key 0; no key is taken for it.
    EXPECT_EQ(none.Id, 0);
    EXPECT_EQ(Dump(u"repairs"_s), rows);
    // Loading a key that does not exist returns false and resets the record's key to 0.
    EXPECT_FALSE(TRepairSet::LoadData(9, loaded));
    EXPECT_EQ(loaded.Id, 0);

    // Stepping runs over the whole table.
    Saved(1);
    int id = 0;
    // With orders 1 and 2 stored, mode 3 from no key lands on key 2 and mode 1 lands on key 1, so
    // stepping covers the whole table, not a filtered list.
    ASSERT_TRUE(TRepair::Seek(id, 3));
    EXPECT_EQ(id, 2);
    ASSERT_TRUE(TRepair::Seek(id, 1));
    EXPECT_EQ(id, 1);
}

// Numbers are the time to the second; what stands in the table decides the
// suffix, so that a number is never given twice.
TEST_P(RepairOrderTest, NumbersStayUniqueWithinOneSecond)
{
    // The moment being numbered is 2024-05-06 09:15:07, which gives the bare numbers wx and sg
    // below.
    const QDateTime at = At(2024, 5, 6, 9, 15).addSecs(7);
    const QString wx = u"WX20240506091507"_s;
    const QString sg = u"SGBG20240506091507"_s;
    // Each case names a prefix, the codes already in the table, and the number NewStampCode must
    // produce.
    const struct
    {
        const char *what;
        QString prefix;
        QStringList taken;
        QString expected;
    } cases[] = {
        { "free second", u"WX"_s, {}, wx },
        { "another second taken", u"WX"_s, { u"WX20240506091506"_s, u"WX20240506091508"_s }, wx },
        { "second taken", u"WX"_s, { wx }, wx + u"-2"_s },
        { "two taken", u"WX"_s, { wx, wx + u"-2"_s }, wx + u"-3"_s },
        { "a gap is used", u"WX"_s, { wx, wx + u"-3"_s }, wx + u"-2"_s },
        { "only a suffix taken", u"WX"_s, { wx + u"-2"_s }, wx },
        { "the width holds: next second",
          u"SGBG"_s,
          { sg, sg + u"-2"_s, sg + u"-3"_s, sg + u"-4"_s, sg + u"-5"_s, sg + u"-6"_s, sg + u"-7"_s, sg + u"-8"_s,
            sg + u"-9"_s },
          u"SGBG20240506091508"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table holding only its own taken codes.
        db->ExecSql(u"delete from accidents"_s);
        int id = 0;
        for (const QString &code : c.taken)
            db->ExecSql(u"insert into accidents(Id, Code) values (:Id, :Code)"_s,
                        { Param(u"Id"_s, ++id), Param(u"Code"_s, code) });
        // The suffix is the lowest free one from -2 up. With wx and wx-3 taken the result is wx-2,
        // and with only wx-2 taken the bare wx is free. The SGBG case fills the bare number and -2
        // through -9, so no one-digit suffix is left and the next second, 091508, is used instead.
        EXPECT_EQ(NewStampCode(db, u"accidents"_s, c.prefix, at), c.expected);
    }

    // Saved orders: the seconds around now are all taken, so every order
    // needs a suffix, and two saved at once never share one.
    const QDateTime now = db->ServerNow();
    // Keys from 101 keep the seeded rows apart from the orders saved next.
    int id = 100;
    // Seeds bare numbers from two seconds before now to thirty seconds after, so any save during
    // that span finds its second taken.
    for (int s = -2; s <= 30; ++s)
        db->ExecSql(u"insert into repairs(Id, Code) values (:Id, :Code)"_s,
                    { Param(u"Id"_s, ++id),
                      Param(u"Code"_s, QString(u"WX"_s + now.addSecs(s).toString(u"yyyyMMddhhmmss"_s))) });
    QSet<QString> codes;
    for (int n = 0; n < 3; ++n) {
        // Items 1, 2 and 3 in turn. Each save has to pick a suffix, and consecutive saves in the
        // same second must not reuse one.
        const TRepairData r = Saved(1 + n % 3);
        static const QRegularExpression suffixed(u"^WX\\d{14}-\\d+$"_s);
        EXPECT_TRUE(suffixed.match(r.Code).hasMatch()) << r.Code.toStdString();
        codes << r.Code;
    }
    EXPECT_EQ(codes.size(), 3);
    // Equal distinct and total counts mean no code in the table occurs twice, seeded rows
    // included.
    EXPECT_EQ(Scalar(u"select count(distinct Code) from repairs"_s).toInt(),
              Scalar(u"select count(*) from repairs"_s).toInt());
}

// Another workstation numbers its order at the moment this one has taken
// its key: it waits, then sees this order's number and takes another, also
// within the same second.
TEST_P(RepairOrderTest, TwoWorkstationsSavingAtOnceGetNumbersOfTheirOwn)
{
    // Same seeding as above: 33 rows with keys 101 to 133, so the next key given out is 134.
    const QDateTime now = db->ServerNow();
    int id = 100;
    for (int s = -2; s <= 30; ++s)
        db->ExecSql(u"insert into repairs(Id, Code) values (:Id, :Code)"_s,
                    { Param(u"Id"_s, ++id),
                      Param(u"Code"_s, QString(u"WX"_s + now.addSecs(s).toString(u"yyyyMMddhhmmss"_s))) });
    // The lambda runs on a second connection as the other workstation. It takes a key through
    // TNewKeys, inserts an order of item 2 numbered by NewStampCode, and commits. The race checks
    // below show it started while this save held its key and did not get there first.
    KeyRace race(
        *db, test->ConnectionString(), u"repairs"_s,
        [](TDatabase &other) {
            TNewKeys keys(&other, u"repairs"_s);
            const int key = keys.Next();
            other.ExecSql(u"insert into repairs(Id, Code, EqiId)values(:Id, :Code, 2)"_s,
                          { Param(u"Id"_s, key),
                            Param(u"Code"_s, NewStampCode(&other, u"repairs"_s, u"WX"_s, other.ServerNow())) });
            keys.Commit();
        },
        500ms);
    // This save takes key 134 and the bare number of the current second is seeded, so it ends with
    // -2.
    const TRepairData mine = Saved(1);
    // Finish returns the other side's error text, which is empty when its insert succeeded.
    const QString theirError = race.Finish();
    EXPECT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    EXPECT_TRUE(race.Started());
    EXPECT_FALSE(race.OtherFirst());
    EXPECT_EQ(mine.Id, 134);
    // The other workstation waited and then took the next key, 135, and a number different from
    // this one.
    EXPECT_EQ(Scalar(u"select Id from repairs where EqiId=2"_s).toInt(), 135);
    const QString theirs = Scalar(u"select Code from repairs where EqiId=2"_s).toString();
    EXPECT_TRUE(mine.Code.endsWith(u"-2"_s)) << mine.Code.toStdString();
    EXPECT_NE(theirs, mine.Code);
    EXPECT_EQ(Scalar(u"select count(distinct Code) from repairs"_s).toInt(),
              Scalar(u"select count(*) from repairs"_s).toInt());
}

// Approving stamps the order only; only its approver revokes it, "sa"
// included; an order approved or revoked meanwhile elsewhere is not stamped
// again.
TEST_P(RepairOrderTest, ApprovalAndRevocationFollowTheApproversRules)
{
    Saved(1);
    // Snapshot of the items, to show that approving writes nothing outside the order.
    const QString items = Dump(u"equipments"_s);
    TRepairData r;
    ASSERT_TRUE(TRepairSet::LoadData(1, r));
    LogIn(u"li"_s, u"李审核"_s, { Rights::RepairCheck });
    // Check on a pending order approves it and stamps the operator's name and the time into both
    // the record and the row.
    ASSERT_TRUE(TRepair::Check(r));
    EXPECT_EQ(r.Checkman, u"李审核"_s);
    EXPECT_FALSE(r.CheckTime.isNull());
    EXPECT_EQ(Scalar(u"select Checkman from repairs where Id=1"_s).toString(), u"李审核"_s);
    EXPECT_FALSE(Scalar(u"select CheckTime from repairs where Id=1"_s).isNull());
    EXPECT_EQ(Dump(u"equipments"_s), items);

    // Each revoker logs in and calls Check on the approved order. Only the approver who still
    // holds the approval right revokes it; the administrator gets the same refusal as any other
    // operator.
    const struct
    {
        const char *what;
        QString login, name;
        QList<int> rights;
        bool done;
        QString shown;
    } revokers[] = {
        { "another operator", u"wang"_s, u"王五"_s, { Rights::RepairCheck }, false, NotApprover },
        { "sa", u"sa"_s, u"系统管理员"_s, {}, false, NotApprover },
        { "the approver without the right",
          u"li"_s,
          u"李审核"_s,
          {},
          false,
          u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(141).\t"_s },
        { "the approver", u"li"_s, u"李审核"_s, { Rights::RepairCheck }, true, QString() },
    };
    for (const auto &c : revokers) {
        SCOPED_TRACE(c.what);
        // Cleared so LastText shows this case's message, or nothing for the successful case.
        prompter->ClearEntries();
        LogIn(c.login, c.name, c.rights);
        TRepairData mine;
        ASSERT_TRUE(TRepairSet::LoadData(1, mine));
        const TRepairData read = mine;
        bool done = false;
        // A refusal may abort with EAbort after showing its text; done then stays false.
        try {
            done = TRepair::Check(mine);
        } catch (const EAbort &) { }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(prompter->LastText(), c.shown);
        if (done) {
            EXPECT_TRUE(mine.Checkman.isEmpty());
            EXPECT_TRUE(mine.CheckTime.isNull());
            EXPECT_TRUE(Scalar(u"select CheckTime from repairs where Id=1"_s).isNull());
        } else {
            // A refused revocation leaves both the record and the row approved by the original
            // approver.
            EXPECT_EQ(mine.Checkman, read.Checkman);
            EXPECT_EQ(Scalar(u"select Checkman from repairs where Id=1"_s).toString(), u"李审核"_s);
        }
    }

    // Read pending, approved elsewhere meanwhile: refused, nothing is written.
    TRepairData stale;
    // The order is pending again here, after the approver's revocation in the last case above.
    ASSERT_TRUE(TRepairSet::LoadData(1, stale));
    db->ExecSql(u"update repairs set Checkman='别人', CheckTime=:At where Id=1"_s,
                { Param(u"At"_s, At(2024, 5, 7, 10)) });
    // Check sees the row changed since it was read and throws EStaleRow. The record's approval
    // time stays null and the other approver stays in the row.
    EXPECT_THROW(TRepair::Check(stale), EStaleRow);
    EXPECT_TRUE(stale.CheckTime.isNull());
    EXPECT_EQ(Scalar(u"select Checkman from repairs where Id=1"_s).toString(), u"别人"_s);
}

TEST_P(RepairOrderTest, AnApprovedOrderIsNeverDeleted)
{
    Saved(1);
    Saved(2);
    // Order 1 is approved by a direct statement; order 2 stays pending.
    db->ExecSql(u"update repairs set Checkman='李审核', CheckTime=:At where Id=1"_s,
                { Param(u"At"_s, At(2024, 5, 7, 10)) });
    LogIn(u"wang"_s, u"王五"_s, { Rights::RepairWrite });
    const QString rows = Dump(u"repairs"_s);
    TRepairData approved;
    ASSERT_TRUE(TRepairSet::LoadData(1, approved));
    // Three paths that must all raise the Refused error and leave the table untouched.
    const struct
    {
        const char *what;
        std::function<bool()> remove;
    } refused[] = {
        { "class operation", [&] { return TRepairSet::DeleteData(1, approved.RowVer); } },
        { "business class", [&] { return TRepair::Delete(approved); } },
        // the record read before the approval: the statement itself refuses
        { "stale record",
          [&] {
              // A copy made to look pending passes the record-level check and reaches the
              // confirmation question (answered yes), so the refusal has to come from the delete
              // statement itself.
              TRepairData stale = approved;
              stale.CheckTime = QVariant();
              prompter->QueueOk();
              return TRepair::Delete(stale);
          } },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        try {
            c.remove();
            ADD_FAILURE() << "an approved order was deleted";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), Refused);
        }
        EXPECT_EQ(Dump(u"repairs"_s), rows);
    }
    // no question before the refusal of a record known to be approved
    EXPECT_EQ(prompter->Texts().count(AskDelete), 1);

    TRepairData pending;
    ASSERT_TRUE(TRepairSet::LoadData(2, pending));
    // Answering no cancels the delete: false, nothing removed.
    prompter->QueueOk(false);
    EXPECT_FALSE(TRepair::Delete(pending));
    EXPECT_EQ(Dump(u"repairs"_s), rows);
    prompter->QueueOk();
    // Answering yes deletes the pending order, leaving only order 1.
    EXPECT_TRUE(TRepair::Delete(pending));
    EXPECT_EQ(Scalar(u"select count(*) from repairs"_s).toInt(), 1);
    // Deleting a row that is already gone returns false instead of throwing.
    EXPECT_FALSE(TRepairSet::DeleteData(2, pending.RowVer));
    LogIn(u"zhao"_s, u"赵六"_s);
    // An operator without the write right is stopped with EAbort.
    EXPECT_THROW(TRepair::Delete(pending), EAbort);
}

// The operator's limits narrow the list as they narrow the ledger; the
// filter's approver, acceptor, contractor and department (with its
// sub-departments) apply; an order with two sources lists once.
TEST_P(RepairOrderTest, TheListKeepsToTheOperatorsLimitsAndTheFilter)
{
    // Accident 1 concerns item 3; order 4 below points at it.
    db->ExecSql(u"insert into accidents(Id, Code, AssetId) values (1, 'SG-1', 3)"_s);
    for (int asset = 1; asset <= 3; ++asset)
        Saved(asset);
    // Only order 2 gets an approver, an acceptor and a contractor different from the one Order
    // fills in.
    db->ExecSql(u"update repairs set Checkman='李审核', Acpman='验收丙', RepairFactory='联合机电' where Id=2"_s);
    // order 4: an accident repair of item 3 that also names item 1
    db->ExecSql(u"insert into repairs(Id, Code, AccId, EqiId) values (4, 'WX-4', 1, 1)"_s);

    const TCodeRightData open = UnrestrictedCodeRight();
    TCodeRightData prefix = open;
    prefix.Prefix = u"JX"_s;
    TCodeRightData wild = open;
    // An underscore in the prefix is matched as itself, not as a wildcard, so no item code
    // matches.
    wild.Prefix = u"J_"_s;
    TCodeRightData dept01 = open;
    dept01.Depts = { Dept(1, u"01"_s) };
    TCodeRightData gone = open;
    // A department entry with key 0 matches no department, so the list is empty.
    gone.Depts = { Dept(0, QString()) };
    const struct
    {
        const char *what;
        TCodeRightData right;
        QList<int> ids;
    } limits[] = {
        { "unrestricted", open, { 1, 2, 3, 4 } },
        { "code prefix", prefix, { 1, 2 } },
        { "prefix taken literally", wild, {} },
        { "department with its sub-departments", dept01, { 1, 2 } },
        { "a removed department allows nothing", gone, {} },
    };
    // Under the JX prefix only orders 1 and 2 list. Order 4 is not listed although its EqiId is 1,
    // because it counts under the accident's item 3.
    for (const auto &c : limits) {
        SCOPED_TRACE(c.what);
        TRepairSet set;
        set.SetCodeRight(c.right);
        EXPECT_EQ(Listed(set), c.ids);
    }

    // masks, through the logged-in operator's record
    TCodeRightData hidden = Limited();
    hidden.FactoryVisible = true;
    // The global record applies to every set created while it is set, and is reset below so the
    // filter cases run unrestricted.
    CurrentCodeRight = &hidden;
    {
        TRepairSet set;
        EXPECT_EQ(Listed(set), (QList<int> { 1, 2, 3, 4 }));
        set.DataSet()->First();
        const TRepairData r = set.Repair();
        EXPECT_EQ(r.AssetPartno, HiddenValueText());
        EXPECT_EQ(r.AssetManufactory, u"沈阳机床"_s);
        EXPECT_TRUE(set.FieldByName(u"AssetPartno"_s)->Concealed());
        EXPECT_FALSE(set.FieldByName(u"AssetManufactory"_s)->Concealed());
    }
    hidden.FactoryVisible = false;
    hidden.Depts = { Dept(4, u"02"_s) };
    TRepairData outside;
    // LoadData still finds the order, but with the departments narrowed every masked field reads
    // as the hidden text.
    ASSERT_TRUE(TRepairSet::LoadData(1, outside)); // outside the departments: loads, masked
    EXPECT_EQ(outside.AssetManufactory, HiddenValueText());
    EXPECT_EQ(outside.AssetPartno, HiddenValueText());
    CurrentCodeRight = nullptr;

    // Each criterion is written straight into the Where dataset's field. Texts match from their
    // beginning: "李" finds order 2's approver and the contractor text finds orders 1 and 3, since
    // order 2's contractor was changed.
    const struct
    {
        const char *what;
        QString field;
        QVariant value;
        QList<int> ids;
    } criteria[] = {
        { "approver", u"Checkman"_s, u"李"_s, { 2 } },
        { "acceptor", u"Acpman"_s, u"验收"_s, { 2 } },
        { "contractor", u"RepairFactory"_s, u"华通"_s, { 1, 3 } },
        { "department code with its sub-departments", u"AssetUseDeptCode"_s, u"01"_s, { 1, 2 } },
        { "department code 02", u"AssetUseDeptCode"_s, u"02"_s, { 3, 4 } },
        { "approver taken literally", u"Checkman"_s, u"%"_s, {} },
        { "the second source does not list it again", u"AssetId"_s, 1, { 1 } },
        { "listed under the accident", u"SourceKind"_s, 4, { 4 } },
    };
    for (const auto &c : criteria) {
        SCOPED_TRACE(c.what);
        TRepairSet set;
        // The value goes onto the filter field directly; Open then applies it.
        set.Where->DataSet()->FieldByName(c.field)->SetValue(c.value);
        EXPECT_EQ(Listed(set), c.ids);
    }
}

// Instantiates the parameterized fixture for the engines the macro supplies.
ZQ_INSTANTIATE_ENGINES(RepairOrderTest);
