/*
 * Checks that rows attached to a piece of equipment stay consistent when two workstations share
 * one database. `db` plays this workstation and `other` plays a second connection, and both see
 * item 7, which SetUp inserts. Each test loops over Kinds(), whose entries give add, change and
 * remove callbacks, so one scenario covers accessories, event notes, photos and files. Another
 * workstation's change arrives either through the program, with ChangeElsewhere swapping GDatabase
 * and the writer name, or through plain SQL on `other`. The tests then check which EStaleRow is
 * thrown, what it says, and what is left stored, and that the same step succeeds once the current
 * version is read again.
 */
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetAttach.h"
#include "ledger/DocumentSet.h"
#include "ledger/EqiEventSet.h"
#include "ledger/EqiImageSet.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace Qt::StringLiterals;

// What a piece of equipment carries (accessories, event notes, photos, files)
// between two workstations: nothing is attached to an item deleted elsewhere,
// and a row read earlier is changed or deleted only while it is unchanged.
class StaleAttachmentsTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first because it provides `db` and `test`, which the next lines use.
        DbTest::SetUp();
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
        // Item 7 is the equipment every kind attaches to; the change callbacks hard-code EqiId 7,
        // so they rely on this row.
        db->ExecSql(u"insert into equipments(Id, Code) values (7, 'A-7')"_s);
        // CurrentOperator is replaced by an "sa" operator for the test, and the old pointer is
        // kept so TearDown can put it back.
        m_savedOperator = CurrentOperator;
        op.LoginId = u"sa"_s;
        CurrentOperator = &op;
    }
    void TearDown() override
    {
        CurrentOperator = m_savedOperator;
        // An empty writer name is restored so the next test does not inherit a name set during
        // this one.
        RowVersion::SetWriter(QString());
        other.Close();
        DbTest::TearDown();
    }

    // One kind of row that belongs to a piece of equipment.
    struct Kind
    {
        // Used only as the SCOPED_TRACE label.
        const char *what;
        // Count, Stored and the per-kind cleanups all build their SQL from this table name.
        QString table;
        // Adds a row to the equipment; answers its key (its version is 0).
        std::function<int(StaleAttachmentsTest &t, int eqiId)> add;
        // Saves a change of the row as read at that version, the column's
        // new value being mine (nothing for a kind that is never changed).
        std::function<void(int id, int version, const QString &mine)> change;
        QString column; // the column the change writes
        // The tests expect false when the row is already gone and EStaleRow when it exists at a
        // newer version.
        std::function<bool(int id, int version)> remove;
    };
    // The file kind has an empty change and column because files are only added and deleted; tests
    // that need a change skip it with `if (!k.change)`.
    static QList<Kind> Kinds()
    {
        return {
            { "an accessory", u"accessories"_s,
              [](StaleAttachmentsTest &, int eqiId) {
                  TAccessoryData d;
                  d.EqiId = eqiId;
                  d.ProductName = u"卡盘"_s;
                  TAccessoriesSet::SaveData(d);
                  // The key is read back from `d`, which the save filled in.
                  return d.Id;
              },
              [](int id, int version, const QString &mine) {
                  TAccessoryData d;
                  d.Id = id;
                  d.EqiId = 7;
                  // The row is saved only if its stored version still equals the one read, and a
                  // successful save advances it by one, e.g. 0 to 1.
                  d.RowVer = version;
                  d.ProductName = mine;
                  TAccessoriesSet::SaveData(d);
                  EXPECT_EQ(d.RowVer, version + 1);
              },
              u"ProductName"_s, TAccessoriesSet::DeleteData },
            { "an event note", u"eqievents"_s,
              [](StaleAttachmentsTest &, int eqiId) {
                  TEqiEventData d;
                  d.EqiId = eqiId;
                  d.Details = u"巡检"_s;
                  TEqiEventSet::SaveData(d);
                  return d.Id;
              },
              [](int id, int version, const QString &mine) {
                  TEqiEventData d { id, 7, QVariant(), mine, version };
                  TEqiEventSet::SaveData(d);
                  EXPECT_EQ(d.RowVer, version + 1);
              },
              u"Details"_s, TEqiEventSet::DeleteData },
            { "a photo", u"eqimages"_s,
              [](StaleAttachmentsTest &, int eqiId) {
                  TEqiImage image { 0, eqiId, u".png"_s, u"正面"_s, QByteArray("png") };
                  TEqiImageSet::AddPhoto(image);
                  return image.Id;
              },
              [](int id, int version, const QString &mine) {
                  // RenamePhoto answers the photo's new version, which must be one past the
                  // version it was given.
                  EXPECT_EQ(TEqiImageSet::RenamePhoto(id, version, mine), version + 1);
              },
              u"Subject"_s, TEqiImageSet::DeletePhoto },
            { "a file",
              u"eqifile"_s,
              [](StaleAttachmentsTest &t, int eqiId) {
                  TDocumentData d;
                  d.EqiId = eqiId;
                  d.Subject = u"说明书.txt"_s;
                  // AddDocument is given a path, so a real file is written into the temporary
                  // directory first.
                  d.FileName = t.File();
                  TDocumentSet::AddDocument(d);
                  return d.Id;
              },
              {},
              QString(),
              TDocumentSet::DeleteDocument },
        };
    }

    // Rewrites the same file on each call and answers its path.
    QString File()
    {
        const QString path = dir.filePath(u"说明书.txt"_s);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("manual");
        return path;
    }
    int Count(const QString &table) { return Scalar(u"select count(*) from "_s + table).toInt(); }
    QString Stored(const Kind &k, int id)
    {
        // Only called for kinds that have a change, because the file kind's column is empty.
        return Scalar(u"select %1 from %2 where Id=:Id"_s.arg(k.column, k.table), { Param(u"Id"_s, id) }).toString();
    }
    // A change the program makes on the other workstation, as 王工.
    void ChangeElsewhere(const Kind &k, int id, int version, const QString &theirs)
    {
        // For the length of one change, the program runs on the other connection under the writer
        // 王工, so the stale message here can name who changed the row.
        TDatabase *saved = GDatabase;
        GDatabase = &other;
        RowVersion::SetWriter(u"王工"_s);
        k.change(id, version, theirs);
        RowVersion::SetWriter(QString());
        GDatabase = saved;
    }

    TDatabase other;
    TOperator op;
    // The directory and the files written into it are removed when the fixture is destroyed.
    QTemporaryDir dir;

private:
    TOperator *m_savedOperator = nullptr;
};

TEST_P(StaleAttachmentsTest, NothingIsAttachedToEquipmentDeletedElsewhere)
{
    for (const Kind &k : Kinds()) {
        SCOPED_TRACE(k.what);
        // Item 9 is inserted again on each pass because the previous pass deleted it through
        // `other`.
        db->ExecSql(u"insert into equipments(Id, Code) values (9, 'A-9')"_s);
        other.ExecSql(u"delete from equipments where Id=9"_s); // the window still shows item 9
        try {
            k.add(*this, 9);
            ADD_FAILURE() << "attached to a deleted item";
        } catch (const EStaleRow &e) {
            EXPECT_TRUE(e.Gone());
            EXPECT_EQ(e.Message(), AssetAttach::GoneText());
        }
        // A refused attach leaves no row behind and no open transaction on this connection.
        EXPECT_EQ(Count(k.table), 0);
        EXPECT_FALSE(db->InTransaction());
        // the item that is there takes it
        EXPECT_GT(k.add(*this, 7), 0);
        EXPECT_EQ(Count(k.table), 1);
        // The table is cleared so the next pass starts with no rows.
        db->ExecSql(u"delete from "_s + k.table);
    }
}

TEST_P(StaleAttachmentsTest, ASaveOverARowChangedElsewhereChangesNothingAndKeepsTheOtherChange)
{
    struct Way
    {
        const char *what;
        bool program; // else a plain statement, as in the SQL tool or psql
        // The expected start of the message: a change made by the program names its writer, while
        // a plain statement has no writer to name.
        QString words;
    };
    const Way ways[] = {
        { "by the program", true, u"该记录已被 王工 于 "_s },
        { "by a statement", false, u"该记录已于 "_s },
    };
    for (const Kind &k : Kinds()) {
        if (!k.change)
            continue;
        for (const Way &w : ways) {
            SCOPED_TRACE(std::string(k.what) + ", " + w.what);
            const int id = k.add(*this, 7);
            // Every add leaves its row at version 0.
            const int read = 0; // the version this window read
            if (w.program)
                ChangeElsewhere(k, id, read, u"他的"_s);
            else
                other.ExecSql(u"update %1 set %2='他的' where Id=:Id"_s.arg(k.table, k.column), { Param(u"Id"_s, id) });
            try {
                k.change(id, read, u"我的"_s);
                ADD_FAILURE() << "a stale row was saved";
            } catch (const EStaleRow &e) {
                EXPECT_FALSE(e.Gone());
                EXPECT_TRUE(e.Message().startsWith(w.words)) << e.what();
            }
            EXPECT_EQ(Stored(k, id), u"他的"_s);
            // a stale delete keeps the row too
            EXPECT_THROW(k.remove(id, read), EStaleRow);
            EXPECT_EQ(Count(k.table), 1);

            // read again: the change and then the delete go through
            const int now = RowVersion::Current(db, k.table, u"Id"_s, id);
            EXPECT_EQ(now, read + 1);
            k.change(id, now, u"我的"_s);
            EXPECT_EQ(Stored(k, id), u"我的"_s);
            EXPECT_EQ(RowVersion::Current(db, k.table, u"Id"_s, id), now + 1);
            EXPECT_TRUE(k.remove(id, now + 1));
            EXPECT_EQ(Count(k.table), 0);
        }
    }
}

TEST_P(StaleAttachmentsTest, ARowDeletedElsewhereIsNeitherSavedNorDeletedAgain)
{
    for (const Kind &k : Kinds()) {
        SCOPED_TRACE(k.what);
        const int id = k.add(*this, 7);
        other.ExecSql(u"delete from %1 where Id=:Id"_s.arg(k.table), { Param(u"Id"_s, id) });
        if (k.change) {
            try {
                // Version 0 is the version read, but the row no longer exists, so the failure is
                // Gone rather than a version mismatch.
                k.change(id, 0, u"我的"_s);
                ADD_FAILURE() << "a deleted row was saved";
            } catch (const EStaleRow &e) {
                EXPECT_TRUE(e.Gone());
                EXPECT_EQ(e.Message(), RowVersion::GoneText());
            }
        }
        EXPECT_FALSE(k.remove(id, 0));
        EXPECT_EQ(Count(k.table), 0);
    }
}

// The image window replaces or clears a photo only as it was read.
TEST_P(StaleAttachmentsTest, APhotoChangedElsewhereIsNeitherReplacedNorCleared)
{
    TEqiImage image { 0, 7, u".png"_s, u"正面"_s, QByteArray("theirs") };
    ASSERT_TRUE(TEqiImageSet::AddPhoto(image));
    // Changing only the Subject is enough to move the photo's version, so any replace that uses
    // the old RowVer is stale.
    other.ExecSql(u"update eqimages set Subject='侧面' where Id=:Id"_s, { Param(u"Id"_s, image.Id) });
    // An empty array means clearing the photo, and it is refused in the same way as new bytes.
    for (const QByteArray &mine : { QByteArray("mine"), QByteArray() }) {
        SCOPED_TRACE(mine.isEmpty() ? "cleared" : "replaced");
        EXPECT_THROW(TEqiImageSet::ReplacePhoto(image.Id, image.RowVer, u".jpg"_s, mine), EStaleRow);
        EXPECT_EQ(Scalar(u"select Photo from eqimages"_s).toByteArray(), QByteArray("theirs"));
        EXPECT_EQ(Scalar(u"select Ext from eqimages"_s).toString(), u".png"_s);
    }
    const int now = RowVersion::Current(db, u"eqimages"_s, u"Id"_s, image.Id);
    // With the version read again, the replace goes through and answers one past it.
    EXPECT_EQ(TEqiImageSet::ReplacePhoto(image.Id, now, u".jpg"_s, QByteArray("mine")), now + 1);
    EXPECT_EQ(Scalar(u"select Photo from eqimages"_s).toByteArray(), QByteArray("mine"));
}

// The list objects of the card's windows: a row deleted elsewhere leaves the
// list with the message, one changed elsewhere stays.
TEST_P(StaleAttachmentsTest, TheListsDropARowDeletedElsewhereAndKeepOneChangedElsewhere)
{
    TAssetAcsList accessories;
    TAccessoryData a;
    a.EqiId = 7;
    a.ProductName = u"卡盘"_s;
    ASSERT_TRUE(accessories.Save(a));
    a.ProductName = u"四爪卡盘"_s;
    // The list keeps the version from its own first save, so a second save from the same window is
    // not taken as stale.
    ASSERT_TRUE(accessories.Save(a)) << "a second save from the same window";
    EXPECT_EQ(accessories.Set()->AsData().RowVer, 1);
    TAssetEventList notes;
    TEqiEventData n { 0, 7, QVariant(), u"巡检"_s };
    ASSERT_TRUE(notes.Save(n));
    TAssetDocList files;
    files.Open(7);
    TDocumentData f;
    f.EqiId = 7;
    f.Subject = u"说明书.txt"_s;
    f.FileName = File();
    ASSERT_TRUE(files.Save(f));

    const struct
    {
        const char *what;
        QString table;
        int id;
        std::function<bool()> remove;
        TDataSet *rows;
    } lists[] = {
        { "accessories", u"accessories"_s, a.Id, [&] { return accessories.Delete(); }, accessories.DataSet() },
        { "notes", u"eqievents"_s, n.Id, [&] { return notes.Delete(); }, notes.DataSet() },
        { "files", u"eqifile"_s, f.Id, [&] { return files.Delete(); }, files.DataSet() },
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.what);
        // This sets EqiId to the value it already has, so the data is unchanged; the test still
        // expects the version to move, which makes the list's delete stale.
        other.ExecSql(u"update %1 set EqiId=7 where Id=:Id"_s.arg(l.table), { Param(u"Id"_s, l.id) });
        // An affirmative answer is queued for the prompt the delete raises.
        prompter->QueueOk(true);
        EXPECT_THROW(l.remove(), EStaleRow);
        EXPECT_EQ(Count(l.table), 1);
        // The stale row stays in the list as well as in the table.
        EXPECT_EQ(l.rows->RecordCount(), 1);

        other.ExecSql(u"delete from %1 where Id=:Id"_s.arg(l.table), { Param(u"Id"_s, l.id) });
        prompter->ClearEntries();
        prompter->QueueOk(true);
        // When the row is truly gone, Delete returns false, removes it from the list and shows
        // RowVersion::GoneText.
        EXPECT_FALSE(l.remove());
        EXPECT_EQ(l.rows->RecordCount(), 0);
        EXPECT_EQ(prompter->LastText(), RowVersion::GoneText());
    }
}

TEST_P(StaleAttachmentsTest, AnAccessoryTextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        const char *what;
        std::function<void(TAccessoryData &d, const QString &text)> set;
        int width;
        QString label;
    } columns[] = {
        { "name", [](TAccessoryData &d, const QString &t) { d.ProductName = t; }, 50, u"名称"_s },
        { "unit", [](TAccessoryData &d, const QString &t) { d.Unit = t; }, 20, u"单位"_s },
        { "class", [](TAccessoryData &d, const QString &t) { d.ClassA = t; }, 30, u"分类"_s },
        { "remark", [](TAccessoryData &d, const QString &t) { d.Remark = t; }, 50, u"备注"_s },
    };
    TAccessoryData saved;
    saved.EqiId = 7;
    ASSERT_TRUE(TAccessoriesSet::SaveData(saved));
    for (const auto &c : columns) {
        SCOPED_TRACE(c.what);
        // Both an insert (Id 0) and an update of the saved row are refused, and neither adds a row
        // nor moves the version.
        for (const int id : { 0, saved.Id }) {
            TAccessoryData d = saved;
            d.Id = id;
            // Width is counted in characters: the name column takes 50, so 51 copies of 件 are
            // refused with "名称" and 50 in the message.
            c.set(d, QString(c.width + 1, u'件'));
            try {
                TAccessoriesSet::SaveData(d);
                ADD_FAILURE() << "a text too long was written";
            } catch (const EZqError &e) {
                EXPECT_EQ(e.Message(), u"\"%1\" 不能超过 %2 个字."_s.arg(c.label).arg(c.width));
            }
            EXPECT_EQ(Count(u"accessories"_s), 1);
            EXPECT_EQ(RowVersion::Current(db, u"accessories"_s, u"Id"_s, saved.Id), saved.RowVer);
        }
        // exactly as wide as the column is taken on both engines
        TAccessoryData d = saved;
        // Text exactly as wide as the column must be accepted.
        c.set(d, QString(c.width, u'件'));
        ASSERT_TRUE(TAccessoriesSet::SaveData(d));
        // The new version is carried forward so the next column's update is not refused as stale.
        saved.RowVer = d.RowVer;
    }
}

// Every test in the fixture runs once for each database engine.
ZQ_INSTANTIATE_ENGINES(StaleAttachmentsTest);
