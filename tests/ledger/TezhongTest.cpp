/*
 * Tests, run once per database engine, for an item's periodic inspection settings: computing the
 * next due date, saving and deleting the settings, and recording an inspection. The fixture's
 * Settings fills the record the way a new item's dialog does. The tests then reach the same data
 * in two ways: through TTezhong, which checks rights and prompts the user, and through
 * TTezhongSet, which reads and writes the rows. The database, the prompter and the logged-in
 * operator come from MaintenanceTest and are shared within each test.
 */
#include "MaintenanceTest.h"
#include "maintenance/TezhongSet.h"

using namespace Qt::StringLiterals;

// The initial units: 1 day "d", 2 week "ww", 3 month "m", 4 year "yyyy".
class TezhongTest : public MaintenanceTest
{
protected:
    // Settings of item 1 as the dialog fills them for a new item.
    TTezhongData Settings(int count, int unit)
    {
        // AssetId 1 is the item the fixture already holds; Load later reports its code JX-001, its
        // department and its manufacturer from that item's row.
        TTezhongData d;
        d.AssetId = 1;
        d.Checktype = u"定期检验"_s;
        d.UseCode = u"容A-001"_s;
        d.Designer = u"设计院"_s;
        d.Installer = u"安装公司"_s;
        d.Checkdays = count;
        d.DaysUnit.Id = unit;
        d.Careman = u"负责人甲"_s;
        d.Remarks = u"压力容器"_s;
        return d;
    }
};

// Computed the same on both engines, from what each one stores and reads.
TEST_P(TezhongTest, TheNextDueDateAddsThePeriodClampedToTheMonthsEnd)
{
    // Each case gives the last inspection date, or null for none, plus the period count and unit
    // id, and the expected next date. Months and years clamp to the month's end: 31 Jan 2024 + 1
    // month gives 29 Feb, and 30 Nov 2024 + 3 months gives 28 Feb 2025.
    const struct
    {
        const char *what;
        QVariant last;
        int count, unit;
        QVariant next;
    } cases[] = {
        { "days", At(2024, 5, 6), 10, 1, At(2024, 5, 16) },
        { "two weeks are 14 days", At(2024, 5, 6), 2, 2, At(2024, 5, 20) },
        { "weeks over a year's end", At(2024, 12, 25, 9, 30), 1, 2, At(2025, 1, 1, 9, 30) },
        { "a month", At(2024, 5, 6), 1, 3, At(2024, 6, 6) },
        { "31 Jan + 1 month in a leap year", At(2024, 1, 31), 1, 3, At(2024, 2, 29) },
        { "31 Jan + 1 month", At(2023, 1, 31), 1, 3, At(2023, 2, 28) },
        { "31 Mar + 1 month", At(2024, 3, 31), 1, 3, At(2024, 4, 30) },
        { "months over a year's end", At(2024, 11, 30), 3, 3, At(2025, 2, 28) },
        { "a year", At(2023, 7, 1), 1, 4, At(2024, 7, 1) },
        { "29 Feb + 1 year", At(2024, 2, 29), 1, 4, At(2025, 2, 28) },
        { "29 Feb + 4 years", At(2024, 2, 29), 4, 4, At(2028, 2, 29) },
        { "no inspection yet", QVariant(), 1, 4, QVariant() },
    };
    // Each case gets its own item 100+n and checkup n, so no case reads another case's rows.
    int assetId = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++assetId;
        db->ExecSql(u"insert into equipments(Id, Code) values (:Id, :Code)"_s,
                    { Param(u"Id"_s, 100 + assetId), Param(u"Code"_s, u"TZ-%1"_s.arg(assetId)) });
        // With no last date, no checkup row is written and LastChkId stays null. The next date
        // must then come out null as well.
        QVariant chk;
        if (!c.last.isNull()) {
            chk = assetId;
            db->ExecSql(u"insert into checkups(Id, AssetId, ChkDate) values (:Id, :AssetId, :ChkDate)"_s,
                        { Param(u"Id"_s, assetId), Param(u"AssetId"_s, 100 + assetId), Param(u"ChkDate"_s, c.last) });
        }
        db->ExecSql(u"insert into tezhongs(AssetId, Checkdays, DaysUnitId, LastChkId) values (:AssetId, :Count, "
                    u":Unit, :Chk)"_s,
                    { Param(u"AssetId"_s, 100 + assetId), Param(u"Count"_s, c.count), Param(u"Unit"_s, c.unit),
                      Param(u"Chk"_s, chk) });
        TTezhongData d;
        // LoadData computes the date when it reads one record. The filtered Open below computes it
        // in the list query, and both must agree.
        ASSERT_TRUE(TTezhongSet::LoadData(100 + assetId, d));
        EXPECT_EQ(d.NextChkdate, c.next);
        EXPECT_EQ(d.LastChkdate, c.last);
        // the list computes it alike
        TTezhongSet set;
        set.Where->AssetIdFld->SetAsInteger(100 + assetId);
        ASSERT_EQ(set.Open(), 1);
        EXPECT_EQ(set.NextChkdateFld->IsNull() ? QVariant() : QVariant(set.NextChkdateFld->AsDateTime()), c.next);
    }
    // A unit code outside the four known ones gives no date.
    EXPECT_TRUE(NextCheckDate(At(2024, 5, 6), 1, u"q"_s).isNull());
    TTezhongSet all;
    // Unfiltered, the set holds one row for each case inserted above.
    EXPECT_EQ(all.Open(), assetId);
}

TEST_P(TezhongTest, SettingsAreInsertedThenUpdatedAndNeedAPeriodUnit)
{
    // Saving, deleting and opening are each allowed by a separate right.
    LogIn(u"wang"_s, u"王五"_s, { Rights::TezhongSave, Rights::TezhongDelete, Rights::TezhongOpen });
    EXPECT_TRUE(TTezhong::CanOpen());
    // The four initial units; index 1 is the two-letter week unit.
    const TCareUnitDatas units = TCareUnitSet::LoadAll();
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units.at(1).Code, u"ww"_s);
    EXPECT_EQ(units.at(1).Name, u"周"_s);

    TTezhongData d;
    // Item 1 has no settings yet, so Load fails and the first Save inserts.
    EXPECT_FALSE(TTezhong::Load(1, d));
    d = Settings(2, 2);
    ASSERT_TRUE(TTezhong::Save(d));
    TTezhongData loaded;
    ASSERT_TRUE(TTezhong::Load(1, loaded));
    EXPECT_EQ(loaded.AssetCode, u"JX-001"_s);
    EXPECT_EQ(loaded.AssetUseDept, u"一车间"_s);
    EXPECT_EQ(loaded.Manufactory, u"沈阳机床"_s);
    EXPECT_EQ(loaded.UseCode, u"容A-001"_s);
    // CheckPeriod joins the count and the unit's name, so 2 with the week unit gives "2周".
    EXPECT_EQ(loaded.CheckPeriod, u"2周"_s);
    EXPECT_EQ(loaded.DaysUnit.Code, u"ww"_s);
    EXPECT_TRUE(loaded.LastChkId.isNull());
    EXPECT_TRUE(loaded.NextChkdate.isNull());

    loaded.Checkdays = 1;
    loaded.DaysUnit.Id = 4;
    loaded.Remarks = u"改"_s;
    // A second Save of the loaded record updates the same row; the count check confirms that no
    // second row was added.
    ASSERT_TRUE(TTezhong::Save(loaded));
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs"_s).toInt(), 1);
    ASSERT_TRUE(TTezhong::Load(1, loaded));
    EXPECT_EQ(loaded.CheckPeriod, u"1年"_s);
    EXPECT_EQ(loaded.Remarks, u"改"_s);

    // A unit that is not there: refused with the message, nothing written.
    const QString rows = Dump(u"tezhongs"_s, u"AssetId"_s);
    // The empty-table case comes last because the delete of careunits is not undone. After it,
    // even unit 1 no longer exists.
    const struct
    {
        const char *what;
        int unit;
        bool emptyTable;
    } refusals[] = { { "unknown unit", 9, false }, { "no unit chosen", 0, false }, { "no units at all", 1, true } };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.what);
        if (c.emptyTable)
            db->ExecSql(u"delete from careunits"_s);
        prompter->ClearEntries();
        TTezhongData bad = loaded;
        bad.DaysUnit.Id = c.unit;
        EXPECT_FALSE(TTezhong::Save(bad));
        // The prompt text is the refusal message framed by a CRLF before it and a tab after it.
        EXPECT_EQ(prompter->LastText(), u"\r\n"_s + TTezhong::NoUnitText() + u"\t"_s);
        EXPECT_FALSE(TTezhongSet::SaveData(bad));
        // A RowVer of -1 makes this an insert for item 2, and it must be refused like the update.
        bad.AssetId = 2; // an insert is refused too
        bad.RowVer = -1;
        EXPECT_FALSE(TTezhongSet::SaveData(bad));
        EXPECT_EQ(Dump(u"tezhongs"_s, u"AssetId"_s), rows);
    }

    // A false answer to the confirmation makes Delete return false and keep the row. The next
    // Delete is answered true.
    prompter->QueueOk(false);
    EXPECT_FALSE(TTezhong::Delete(1, loaded.RowVer));
    prompter->QueueOk();
    EXPECT_TRUE(TTezhong::Delete(1, loaded.RowVer));
    EXPECT_FALSE(TTezhong::Load(1, loaded));
    // Logging in again without rights makes Save, Delete and CanOpen each throw EAbort.
    LogIn(u"zhao"_s, u"赵六"_s);
    EXPECT_THROW(TTezhong::Save(d), EAbort);
    EXPECT_THROW(TTezhong::Delete(1, 0), EAbort);
    EXPECT_THROW(TTezhong::CanOpen(), EAbort);
}

// An inspection and the settings' link to it are written together.
TEST_P(TezhongTest, RecordingAnInspectionMakesItTheLatestInOneStep)
{
    TTezhongData settings = Settings(6, 3);
    ASSERT_TRUE(TTezhongSet::SaveData(settings));
    int id = 0;
    // AddCheckup updates the row version through this reference, so settings keeps the version of
    // the latest write.
    int &version = settings.RowVer;
    ASSERT_TRUE(TTezhong::AddCheckup(1, version, u"JY-2024-01"_s, At(2024, 1, 31), u"检验员"_s, id));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(version, 1);
    TTezhongData d;
    ASSERT_TRUE(TTezhong::Load(1, d));
    EXPECT_EQ(d.LastChkId.toInt(), 1);
    EXPECT_EQ(d.LastChkdate.toDateTime(), At(2024, 1, 31));
    // 31 Jan + 6 months is 31 Jul. After the second inspection, 31 Aug + 6 months clamps to 28 Feb
    // 2025.
    EXPECT_EQ(d.NextChkdate.toDateTime(), At(2024, 7, 31));
    ASSERT_TRUE(TTezhong::AddCheckup(1, version, u"JY-2024-02"_s, At(2024, 8, 31), u"检验员"_s, id));
    EXPECT_EQ(id, 2);
    ASSERT_TRUE(TTezhong::Load(1, d));
    EXPECT_EQ(d.NextChkdate.toDateTime(), At(2025, 2, 28));

    // An item without settings: neither the inspection nor a link is written.
    const QString checkups = Dump(u"checkups"_s);
    // Both start at -1 so the test can see that a refused AddCheckup leaves the id untouched.
    int other = -1;
    int none = -1;
    EXPECT_FALSE(TTezhongSet::AddCheckup(2, none, u"JY-X"_s, At(2024, 9, 1), u"检验员"_s, other));
    EXPECT_EQ(other, -1);
    EXPECT_EQ(Dump(u"checkups"_s), checkups);
    LogIn(u"zhao"_s, u"赵六"_s);
    // Without rights, the call throws before any checkup row is written.
    EXPECT_THROW(TTezhong::AddCheckup(1, version, u"JY-Y"_s, At(2024, 9, 1), u"检验员"_s, other), EAbort);
    EXPECT_EQ(Dump(u"checkups"_s), checkups);
}

// Runs every TezhongTest case on each database engine.
ZQ_INSTANTIATE_ENGINES(TezhongTest);
