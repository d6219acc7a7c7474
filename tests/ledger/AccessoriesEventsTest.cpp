/*
 * Tests accessory and equipment-note records on each engine. It covers saving, listing by
 * equipment, updating, deleting with row versions, the cached list objects TAssetAcsList and
 * TAssetEventList, rights checks, and removal together with the equipment. The fixture builds on
 * MaintenanceTest, whose database already holds three pieces of equipment; tests switch users with
 * LogIn and read prompts through prompter. Describe flattens a record into one pipe-joined string
 * so whole records compare in a single assertion. Chuck builds a fully filled accessory.
 */
#include "MaintenanceTest.h"
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetSet.h"
#include "ledger/EqiEventSet.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString Describe(const TAccessoryData &d)
{
    // A null number prints as "<null>" rather than 0, so a null F2 and a zero F3 still compare as
    // different.
    const auto number = [](const QVariant &v) { return v.isNull() ? u"<null>"_s : QString::number(v.toDouble()); };
    return QStringList { QString::number(d.Id),
                         QString::number(d.EqiId),
                         d.ProductName,
                         d.PartNo,
                         d.Madein,
                         d.Unit,
                         d.ClassA,
                         d.S1,
                         d.S2,
                         d.S3,
                         number(d.F1),
                         number(d.F2),
                         number(d.F3),
                         d.Remark }
        .join(u'|');
}

TAccessoryData Chuck(int eqiId)
{
    TAccessoryData d;
    d.EqiId = eqiId;
    d.ProductName = u"三爪卡盘"_s;
    d.PartNo = u"K11-250"_s;
    d.Madein = u"烟台"_s;
    d.Unit = u"套"_s;
    d.ClassA = u"随机附件"_s;
    d.S1 = u"甲"_s;
    d.S2 = u"乙"_s;
    d.S3 = u"丙"_s;
    d.F1 = 1.5;
    // F2 null and F3 zero let the list test see that an empty number stays null and 0 stays 0.
    d.F2 = QVariant();
    d.F3 = 0.0;
    d.Remark = u"出厂配套"_s;
    return d;
}

} // namespace

// Items 1 to 3 of the fixture; "sa" holds every right.
class AccessoriesEvents : public MaintenanceTest
{
protected:
    // The expected refusal text carries the number of the missing right, e.g. the AssetAdd value
    // for adding an accessory.
    QString Refusal(int right) const { return u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t"_s.arg(right); }
    int Count(const QString &table) { return Scalar(u"select count(*) from %1"_s.arg(table)).toInt(); }
};

TEST_P(AccessoriesEvents, AnAccessoryIsInsertedUpdatedListedWithItsEquipmentAndDeleted)
{
    TAccessoryData first = Chuck(1);
    ASSERT_TRUE(TAccessoriesSet::SaveData(first));
    // SaveData writes the new Id back into the passed record; the first row of an empty table gets
    // 1.
    EXPECT_EQ(first.Id, 1);
    TAccessoryData other = Chuck(2);
    other.ProductName = u"顶尖"_s;
    ASSERT_TRUE(TAccessoriesSet::SaveData(other));
    EXPECT_EQ(other.Id, 2);

    // the list of one piece of equipment, with the values of that piece
    TAccessoriesSet set;
    // Filters the list to equipment 1; Open answers the number of rows read.
    set.Where->AssetIdFld->SetAsInteger(1);
    ASSERT_EQ(set.Open(), 1);
    EXPECT_EQ(Describe(set.AsData()), Describe(first));
    // The equipment columns are joined in from the fixture's item 1.
    EXPECT_EQ(set.FieldByName(u"AssetCode"_s)->AsString(), u"JX-001"_s);
    EXPECT_EQ(set.FieldByName(u"AssetName"_s)->AsString(), u"车床"_s);
    EXPECT_EQ(set.FieldByName(u"AssetUseDept"_s)->AsString(), u"一车间"_s);
    EXPECT_TRUE(set.F2Fld->IsNull()); // an empty number stays null
    EXPECT_FALSE(set.F3Fld->IsNull()); // and 0 stays 0

    first.ProductName = u"四爪卡盘"_s;
    first.F1 = QVariant();
    first.F2 = -2.25;
    ASSERT_TRUE(TAccessoriesSet::SaveData(first));
    EXPECT_EQ(first.Id, 1);
    set.Open();
    EXPECT_EQ(Describe(set.AsData()), Describe(first));

    // a row that is not there any more is neither saved nor deleted
    ASSERT_TRUE(TAccessoriesSet::DeleteData(1, first.RowVer));
    EXPECT_FALSE(TAccessoriesSet::DeleteData(1, first.RowVer));
    // Saving a deleted row throws EStaleRow instead of inserting it again, so only the row of
    // equipment 2 is left.
    EXPECT_THROW(TAccessoriesSet::SaveData(first), EStaleRow);
    EXPECT_EQ(Count(u"accessories"_s), 1);
    EXPECT_EQ(set.Open(), 0);
}

TEST_P(AccessoriesEvents, ANoteIsInsertedUpdatedListedPerEquipmentAndDeleted)
{
    TEqiEventData note;
    note.EqiId = 3;
    note.EvnDate = At(2024, 3, 8, 14, 30);
    note.Details = u"更换冷却油\r\n第二行"_s;
    ASSERT_TRUE(TEqiEventSet::SaveData(note));
    EXPECT_EQ(note.Id, 1);
    // Id 0 makes this a new row; EqiId 1 puts it on another piece of equipment than the first
    // note.
    TEqiEventData other { 0, 1, At(2024, 1, 2), u"巡检"_s };
    ASSERT_TRUE(TEqiEventSet::SaveData(other));
    EXPECT_EQ(other.Id, 2);

    TEqiEventSet set;
    // Only notes of equipment 3 are listed, so the note of equipment 1 is left out.
    ASSERT_EQ(set.Open(3), 1);
    TEqiEventData read = set.AsData();
    EXPECT_EQ(read.Id, 1);
    EXPECT_EQ(read.EqiId, 3);
    EXPECT_EQ(read.EvnDate.toDateTime(), At(2024, 3, 8, 14, 30));
    EXPECT_EQ(read.Details, note.Details);

    note.Details = u"改过"_s;
    note.EvnDate = At(2024, 3, 9);
    ASSERT_TRUE(TEqiEventSet::SaveData(note));
    set.Open(3);
    EXPECT_EQ(set.AsData().Details, u"改过"_s);
    EXPECT_EQ(set.AsData().EvnDate.toDateTime(), At(2024, 3, 9));

    ASSERT_TRUE(TEqiEventSet::DeleteData(1, note.RowVer));
    EXPECT_FALSE(TEqiEventSet::DeleteData(1, note.RowVer));
    EXPECT_THROW(TEqiEventSet::SaveData(note), EStaleRow);
    EXPECT_EQ(set.Open(3), 0);
    EXPECT_EQ(set.Open(1), 1);
}

// The list objects update their cached rows after a save or a delete, without
// reading the list again.
TEST_P(AccessoriesEvents, TheListObjectsKeepTheirCachedRowsInStep)
{
    TAssetAcsList accessories;
    // The list starts empty for equipment 2, and Save adds the new row to its cache.
    ASSERT_EQ(accessories.OpenFor(2), 0);
    TAccessoryData d = Chuck(2);
    ASSERT_TRUE(accessories.Save(d));
    // a row another workstation adds meanwhile is not read back
    TAccessoryData theirs = Chuck(2);
    // Saved directly, not through the list, so the count staying at 1 shows the list did not read
    // again.
    ASSERT_TRUE(TAccessoriesSet::SaveData(theirs));
    ASSERT_EQ(accessories.DataSet()->RecordCount(), 1);
    EXPECT_EQ(Describe(accessories.Set()->AsData()), Describe(d));
    // the new row shows its equipment as the list does
    EXPECT_EQ(accessories.Set()->FieldByName(u"AssetCode"_s)->AsString(), u"JX-002"_s);
    // The location is compared with the database rather than a literal, since only the joined
    // value matters.
    EXPECT_EQ(accessories.Set()->FieldByName(u"AssetFixplace"_s)->AsString(),
              Scalar(u"select Fixplace from equipments where Id=2"_s).toString());
    d.Unit = u"件"_s;
    // d now carries its Id and row version, so this save updates the same cached row in place.
    ASSERT_TRUE(accessories.Save(d));
    EXPECT_EQ(accessories.DataSet()->RecordCount(), 1);
    EXPECT_EQ(accessories.Set()->UnitFld->AsString(), u"件"_s);
    EXPECT_EQ(accessories.Set()->FieldByName(u"AssetCode"_s)->AsString(), u"JX-002"_s);

    TAssetEventList notes;
    ASSERT_EQ(notes.OpenFor(1), 0);
    TEqiEventData n { 0, 1, At(2024, 5, 6), u"大修"_s };
    ASSERT_TRUE(notes.Save(n));
    EXPECT_EQ(notes.DataSet()->RecordCount(), 1);
    EXPECT_EQ(notes.IdFld()->AsInteger(), n.Id);

    // deleting asks first; Cancel keeps the row
    const struct
    {
        const char *what;
        std::function<bool()> remove;
        TDataSet *rows;
        QString table;
    } lists[] = {
        { "accessories", [&] { return accessories.Delete(); }, accessories.DataSet(), u"accessories"_s },
        { "notes", [&] { return notes.Delete(); }, notes.DataSet(), u"eqievents"_s },
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.what);
        const int stored = Count(l.table);
        // Cleared first so that entry 0 is the prompt of this delete.
        prompter->ClearEntries();
        // false answers the confirmation with Cancel, so the row must stay in both the cache and
        // the table.
        prompter->QueueOk(false);
        EXPECT_FALSE(l.remove());
        ASSERT_EQ(prompter->Entries().size(), 1);
        EXPECT_EQ(prompter->Entries()[0].text, u"\r\n确定要删除记录吗?\t"_s);
        EXPECT_EQ(prompter->Entries()[0].icon, Prompter::Icon::Warning);
        EXPECT_EQ(l.rows->RecordCount(), 1);
        prompter->QueueOk(true);
        EXPECT_TRUE(l.remove());
        EXPECT_EQ(l.rows->RecordCount(), 0);
        // After OK the row leaves both the cache and the table, one fewer in each.
        EXPECT_EQ(Count(l.table), stored - 1);
        // an empty list asks nothing
        prompter->ClearEntries();
        EXPECT_FALSE(l.remove());
        EXPECT_TRUE(prompter->Entries().isEmpty());
    }
}

TEST_P(AccessoriesEvents, EveryChangeChecksItsRightAndAbortsWithTheMessage)
{
    TAccessoryData saved = Chuck(1);
    ASSERT_TRUE(TAccessoriesSet::SaveData(saved));
    TEqiEventData note { 0, 1, At(2024, 5, 6), u"大修"_s };
    ASSERT_TRUE(TEqiEventSet::SaveData(note));
    TAssetAcsList accessories;
    accessories.OpenFor(1);
    TAssetEventList notes;
    notes.OpenFor(1);

    const struct
    {
        const char *what;
        std::function<void()> command;
        int right;
    } cases[] = {
        { "add an accessory", [] { TAssetAcsList::CanAdd(); }, Rights::AssetAdd },
        { "save a new accessory",
          [&] {
              TAccessoryData d = Chuck(1);
              accessories.Save(d);
          },
          Rights::AssetAdd },
        { "change an accessory", [] { TAssetAcsList::CanEdit(); }, Rights::AssetEdit },
        { "save a changed accessory",
          [&] {
              TAccessoryData d = saved;
              accessories.Save(d);
          },
          Rights::AssetEdit },
        { "delete an accessory", [&] { accessories.Delete(); }, Rights::AssetDelete },
        { "read notes", [] { TAssetEventList::CanView(); }, Rights::NoteView },
        { "write notes", [] { TAssetEventList::CanEdit(); }, Rights::NoteEdit },
        { "save a note",
          [&] {
              TEqiEventData d = note;
              notes.Save(d);
          },
          Rights::NoteEdit },
        { "delete a note", [&] { notes.Delete(); }, Rights::NoteEdit },
    };
    const QList<int> all { Rights::AssetAdd, Rights::AssetEdit, Rights::AssetDelete, Rights::NoteView,
                           Rights::NoteEdit };
    // Each command runs as a user holding every right but the one it needs, so the refusal can
    // only come from that right, e.g. deleting a note is refused for lacking NoteEdit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> others = all;
        others.removeAll(c.right);
        LogIn(u"clerk"_s, u"职员"_s, others);
        prompter->ClearEntries();
        EXPECT_THROW(c.command(), EAbort);
        // Exactly one prompt is expected, carrying the missing right's number.
        EXPECT_EQ(prompter->Texts(), QStringList { Refusal(c.right) });
    }
    // nothing was written, and the cached rows are as they were
    EXPECT_EQ(Count(u"accessories"_s), 1);
    EXPECT_EQ(Count(u"eqievents"_s), 1);
    EXPECT_EQ(accessories.DataSet()->RecordCount(), 1);
    EXPECT_EQ(notes.DataSet()->RecordCount(), 1);
    EXPECT_EQ(Describe(accessories.Set()->AsData()), Describe(saved));

    // With NoteView alone, viewing passes while MayEdit answers false rather than aborting.
    LogIn(u"reader"_s, u"只读"_s, { Rights::NoteView });
    EXPECT_TRUE(TAssetEventList::CanView());
    EXPECT_FALSE(TAssetEventList::MayEdit());
}

// Deleting a piece of equipment takes its accessories and notes with it.
TEST_P(AccessoriesEvents, DeletingTheEquipmentRemovesItsAccessoriesAndNotes)
{
    // Equipment 1 gets two accessories and two notes, and equipment 2 one of each, so deleting
    // equipment 1 must leave exactly one of each.
    for (int eqi : { 1, 1, 2 }) {
        TAccessoryData a = Chuck(eqi);
        ASSERT_TRUE(TAccessoriesSet::SaveData(a));
        TEqiEventData n { 0, eqi, At(2024, 5, 6), u"记事"_s };
        ASSERT_TRUE(TEqiEventSet::SaveData(n));
    }
    ASSERT_TRUE(TAssetSet::DeleteData(1));
    EXPECT_EQ(Scalar(u"select count(*) from accessories where EqiId=1"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"select count(*) from eqievents where EqiId=1"_s).toInt(), 0);
    EXPECT_EQ(Count(u"accessories"_s), 1);
    EXPECT_EQ(Count(u"eqievents"_s), 1);
}

// Runs every test of this fixture once per database engine.
ZQ_INSTANTIATE_ENGINES(AccessoriesEvents);
