#include "MaintenanceTest.h"
#include "changes/DiscardSet.h"
#include "changes/MoveSet.h"
#include "changes/RentSet.h"
#include "changes/StateSet.h"
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "data/Schema.h"
#include "ledger/AssetSet.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"
#include "maintenance/TezhongSet.h"
#include "proj/Approval.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a workstation does later with a record it read: save it with one
// text changed, delete it, approve or revoke it (the business command).
using TSave = std::function<bool(const QString &text)>;
using TStep = std::function<bool()>;

// One kind of record as the windows edit it.
struct TKind
{
    const char *Name;
    QString Table;
    QString Key; // the key column
    QString Text; // the column a save changes
    // Saves a new record of the item; key then holds its key.
    std::function<bool(int asset, int &key)> Add;
    // Each reads the record with the key now.
    std::function<TSave(int key)> Edit;
    std::function<TStep(int key)> Remove;
    std::function<TStep(int key)> Check; // none for records never approved
};

template<class TData> TData Loaded(bool (*load)(int, TData &), int key)
{
    TData d;
    EXPECT_TRUE(load(key, d)) << "no record " << key;
    return d;
}

std::vector<TKind> Kinds()
{
    std::vector<TKind> kinds;
    kinds.push_back({
        "transfer",
        u"moves"_s,
        u"Id"_s,
        u"Fixplace2"_s,
        [](int asset, int &key) {
            TMoveData m;
            m.AssetId = asset;
            m.UseDeptId1 = asset;
            m.Fixplace1 = u"厂房%1"_s.arg(asset);
            m.Functionary1 = u"操作员%1"_s.arg(asset);
            m.UseDeptId2 = 4;
            m.Fixplace2 = u"新厂房"_s;
            m.Functionary2 = u"接收人"_s;
            const bool saved = TMoveSet::SaveData(m);
            key = m.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [m = Loaded(&TMoveSet::LoadData, key)](const QString &text) mutable {
                m.Fixplace2 = text;
                return TMoveSet::SaveData(m);
            };
        },
        [](int key) -> TStep {
            return [m = Loaded(&TMoveSet::LoadData, key)] { return TMoveSet::DeleteData(m.Id, m.RowVer); };
        },
        [](int key) -> TStep { return [m = Loaded(&TMoveSet::LoadData, key)]() mutable { return TMove::Check(m); }; },
    });
    kinds.push_back({
        "status change",
        u"states"_s,
        u"Id"_s,
        u"Remarks"_s,
        [](int asset, int &key) {
            TStateData s;
            s.AssetId = asset;
            s.StateId1 = 1;
            s.StateId2 = 2;
            const bool saved = TStateSet::SaveData(s);
            key = s.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [s = Loaded(&TStateSet::LoadData, key)](const QString &text) mutable {
                s.Remarks = text;
                return TStateSet::SaveData(s);
            };
        },
        [](int key) -> TStep {
            return [s = Loaded(&TStateSet::LoadData, key)] { return TStateSet::DeleteData(s.Id, s.RowVer); };
        },
        [](int key) -> TStep { return [s = Loaded(&TStateSet::LoadData, key)]() mutable { return TState::Check(s); }; },
    });
    kinds.push_back({
        "discard",
        u"discards"_s,
        u"Id"_s,
        u"DisReason"_s,
        [](int asset, int &key) {
            TDiscardData d;
            d.AssetId = asset;
            d.DisReason = u"老化"_s;
            const bool saved = TDiscardSet::SaveData(d);
            key = d.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [d = Loaded(&TDiscardSet::LoadData, key)](const QString &text) mutable {
                d.DisReason = text;
                return TDiscardSet::SaveData(d);
            };
        },
        [](int key) -> TStep {
            return [d = Loaded(&TDiscardSet::LoadData, key)] { return TDiscardSet::DeleteData(d.Id, d.RowVer); };
        },
        [](int key) -> TStep {
            return [d = Loaded(&TDiscardSet::LoadData, key)]() mutable { return TDiscard::Check(d); };
        },
    });
    kinds.push_back({
        "repair order",
        u"repairs"_s,
        u"Id"_s,
        u"Remark"_s,
        [](int asset, int &key) {
            TRepairData r;
            r.AssetId = asset;
            r.RepairDate = QDateTime(QDate(2024, 5, 6), QTime(8, 30));
            r.Trouble = u"液压泄漏"_s;
            const bool saved = TRepairSet::SaveData(r);
            key = r.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [r = Loaded(&TRepairSet::LoadData, key)](const QString &text) mutable {
                r.Remark = text;
                return TRepairSet::SaveData(r);
            };
        },
        [](int key) -> TStep {
            return [r = Loaded(&TRepairSet::LoadData, key)] { return TRepairSet::DeleteData(r.Id, r.RowVer); };
        },
        [](int key) -> TStep {
            return [r = Loaded(&TRepairSet::LoadData, key)]() mutable { return TRepair::Check(r); };
        },
    });
    kinds.push_back({
        "rental",
        u"rents"_s,
        u"Id"_s,
        u"Lessee"_s,
        [](int asset, int &key) {
            TRentData r;
            r.AssetId = asset;
            r.Lessee = u"南方工程"_s;
            const bool saved = TRentSet::SaveData(r);
            key = r.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [r = Loaded(&TRentSet::LoadData, key)](const QString &text) mutable {
                r.Lessee = text;
                return TRentSet::SaveData(r);
            };
        },
        [](int key) -> TStep {
            return [r = Loaded(&TRentSet::LoadData, key)] { return TRentSet::DeleteData(r.Id, r.RowVer); };
        },
        {},
    });
    kinds.push_back({
        "accident report",
        u"accidents"_s,
        u"Id"_s,
        u"Reportman"_s,
        [](int asset, int &key) {
            TAccidentData a;
            a.AssetId = asset;
            a.AccDate = QDateTime(QDate(2024, 5, 6), QTime(8, 30));
            a.Reportman = u"报告人"_s;
            const bool saved = TAccidentSet::SaveData(a);
            key = a.Id;
            return saved;
        },
        [](int key) -> TSave {
            return [a = Loaded(&TAccidentSet::LoadData, key)](const QString &text) mutable {
                a.Reportman = text;
                return TAccidentSet::SaveData(a);
            };
        },
        [](int key) -> TStep {
            return [a = Loaded(&TAccidentSet::LoadData, key)] { return TAccidentSet::DeleteData(a.Id, a.RowVer); };
        },
        {},
    });
    kinds.push_back({
        "inspection settings",
        u"tezhongs"_s,
        u"AssetId"_s,
        u"Careman"_s,
        [](int asset, int &key) {
            TTezhongData t;
            t.AssetId = asset;
            t.Checkdays = 1;
            t.DaysUnit.Id = 3;
            t.Careman = u"负责人"_s;
            const bool saved = TTezhongSet::SaveData(t);
            key = t.AssetId;
            return saved;
        },
        [](int key) -> TSave {
            return [t = Loaded(&TTezhongSet::LoadData, key)](const QString &text) mutable {
                t.Careman = text;
                return TTezhongSet::SaveData(t);
            };
        },
        [](int key) -> TStep {
            return [t = Loaded(&TTezhongSet::LoadData, key)] { return TTezhongSet::DeleteData(t.AssetId, t.RowVer); };
        },
        {},
    });
    return kinds;
}

// The output of a workstation process so far; waits up to a minute for a
// line that starts with start.
bool WaitForLine(QProcess &p, QString &out, const QString &start)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        out += QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &line : out.split(u'\n'))
            if (line.startsWith(start))
                return true;
        if (timer.elapsed() > 60000 || p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(200);
    }
}

} // namespace

// Two workstations on one database, "sa" logged in at both; the operations
// run on the first unless a Workstation puts the second in its place.
class StaleRecordTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        m_writer = RowVersion::Writer();
        RowVersion::SetWriter(u"系统管理员"_s);
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
    }
    void TearDown() override
    {
        TRequestSet::SetApplyHook({});
        RowVersion::SetWriter(m_writer);
        other.Close();
        MaintenanceTest::TearDown();
    }

    // The other workstation in place of this one while it lives, under the
    // writer's name.
    struct Workstation
    {
        Workstation(TDatabase *db, const QString &writer)
            : saved(GDatabase)
            , savedWriter(RowVersion::Writer())
        {
            GDatabase = db;
            RowVersion::SetWriter(writer);
        }
        ~Workstation()
        {
            GDatabase = saved;
            RowVersion::SetWriter(savedWriter);
        }
        TDatabase *saved;
        QString savedWriter;
    };

    int Create(const TKind &k, int asset = 1)
    {
        int key = 0;
        EXPECT_TRUE(k.Add(asset, key)) << k.Name;
        return key;
    }
    QVariant Stored(const TKind &k, const QString &column, int key)
    {
        return Scalar(u"select %1 from %2 where %3=:K"_s.arg(column, k.Table, k.Key), { Param(u"K"_s, key) });
    }
    QString Rows(const TKind &k) { return Dump(k.Table, k.Key) + u"\n--\n"_s + Dump(u"equipments"_s); }

    TDatabase other;

private:
    QString m_writer;
};

// Read here, changed at the other workstation (by the program, by a
// statement typed anywhere, or deleted), then saved or deleted here: refused
// with words that say who changed it, nothing written, the other change kept.
TEST_P(StaleRecordTest, ASaveOrDeleteOfARecordChangedElsewhereIsRefused)
{
    enum class Elsewhere { Program, Statement, Deleted };
    for (const TKind &k : Kinds()) {
        for (Elsewhere how : { Elsewhere::Program, Elsewhere::Statement, Elsewhere::Deleted }) {
            SCOPED_TRACE(testing::Message() << k.Name << " case " << int(how));
            const int key = Create(k);
            const TSave save = k.Edit(key);
            const TStep remove = k.Remove(key);
            const TDBParameters where { Param(u"K"_s, key) };
            switch (how) {
            case Elsewhere::Program: {
                Workstation there(&other, u"李四"_s);
                ASSERT_TRUE(k.Edit(key)(u"他们的"_s));
                break;
            }
            case Elsewhere::Statement:
                other.ExecSql(u"update %1 set %2='语句' where %3=:K"_s.arg(k.Table, k.Text, k.Key), where);
                break;
            case Elsewhere::Deleted:
                other.ExecSql(u"delete from %1 where %2=:K"_s.arg(k.Table, k.Key), where);
                break;
            }
            const QString rows = Rows(k);
            const QString words = RowVersion::StaleText(db, k.Table, k.Key, key);
            if (how == Elsewhere::Program) {
                EXPECT_TRUE(words.contains(u"李四"_s)) << words.toStdString();
            } else if (how == Elsewhere::Statement) {
                EXPECT_TRUE(words.contains(u"其他程序或语句"_s)) << words.toStdString();
            }
            try {
                save(u"我的"_s);
                ADD_FAILURE() << "a stale record was saved";
            } catch (const EStaleRow &e) {
                EXPECT_EQ(e.Message(), words);
                EXPECT_EQ(e.Gone(), how == Elsewhere::Deleted);
            }
            EXPECT_EQ(Rows(k), rows);
            if (how == Elsewhere::Deleted) {
                EXPECT_FALSE(remove());
            } else {
                EXPECT_THROW(remove(), EStaleRow);
            }
            EXPECT_EQ(Rows(k), rows);
            db->ExecSql(u"delete from %1"_s.arg(k.Table));
        }
    }
}

// Read and saved with nothing changed meanwhile: written, the version moves
// on, and the same record saves again and is deleted.
TEST_P(StaleRecordTest, AnUnchangedRecordSavesAgainAndAgainAndIsDeleted)
{
    for (const TKind &k : Kinds()) {
        SCOPED_TRACE(k.Name);
        const int key = Create(k);
        const int version = Stored(k, RowVersion::Column, key).toInt();
        const TSave save = k.Edit(key);
        ASSERT_TRUE(save(u"一"_s));
        EXPECT_EQ(Stored(k, RowVersion::Column, key).toInt(), version + 1);
        EXPECT_EQ(Stored(k, u"RowMan"_s, key).toString(), u"系统管理员"_s);
        ASSERT_TRUE(save(u"二"_s));
        EXPECT_EQ(Stored(k, RowVersion::Column, key).toInt(), version + 2);
        EXPECT_EQ(Stored(k, k.Text, key).toString(), u"二"_s);
        EXPECT_TRUE(k.Remove(key)());
        EXPECT_EQ(Scalar(u"select count(*) from %1"_s.arg(k.Table)).toInt(), 0);
    }
}

// An approved request or order is frozen: neither the record read before
// the approval nor one read after it saves or deletes, and the words say
// why. The approval moved the version of the item it changed, with its
// writer, so that a card read before it is refused too.
TEST_P(StaleRecordTest, AnApprovedRecordIsFrozenUntilItsApprovalIsRevoked)
{
    for (const TKind &k : Kinds()) {
        if (!k.Check)
            continue;
        SCOPED_TRACE(k.Name);
        const int key = Create(k);
        TAssetData card;
        ASSERT_TRUE(TAssetSet::LoadData(1, card));
        const TSave before = k.Edit(key);
        const TStep removeBefore = k.Remove(key);
        ASSERT_TRUE(k.Check(key)());
        const TSave after = k.Edit(key);
        const TStep removeAfter = k.Remove(key);
        const QString rows = Rows(k);
        for (const TSave &save : { before, after }) {
            try {
                save(u"改"_s);
                ADD_FAILURE() << "an approved record was saved";
            } catch (const EStaleRow &e) {
                EXPECT_EQ(e.Message(), Approval::ApprovedEditText());
            }
        }
        for (const TStep &remove : { removeBefore, removeAfter }) {
            try {
                remove();
                ADD_FAILURE() << "an approved record was deleted";
            } catch (const EZqError &e) {
                EXPECT_EQ(e.Message(), Approval::ApprovedDeleteText());
            }
        }
        EXPECT_EQ(Rows(k), rows);
        if (k.Table == u"moves"_s || k.Table == u"states"_s) {
            EXPECT_EQ(Scalar(u"select RowMan from equipments where Id=1"_s).toString(), u"系统管理员"_s);
            card.EqiName = u"卡片"_s;
            EXPECT_THROW(TAssetSet::SaveData(card), EStaleRow);
        }
        // revoked, it is pending again and saves
        ASSERT_TRUE(k.Check(key)());
        EXPECT_TRUE(k.Edit(key)(u"改"_s));
        db->ExecSql(u"delete from %1"_s.arg(k.Table));
    }
}

// The approval is recorded with the approver's login. Approved by 张三, the
// approval revoked by him at another workstation and approved again by 李四:
// 张三's editor that still shows his own approval cannot revoke 李四's.
// Another operator of the same name is not the approver either; an approval
// stored before logins were kept is revoked by the approver's name.
TEST_P(StaleRecordTest, OnlyTheApprovalAsReadIsRevokedAndOnlyByItsLogin)
{
    const QList<int> rights { Rights::MoveCheck, Rights::StateCheck, Rights::DiscardCheck, Rights::RepairCheck };
    for (const TKind &k : Kinds()) {
        if (!k.Check)
            continue;
        SCOPED_TRACE(k.Name);
        const int key = Create(k);
        LogIn(u"zhang"_s, u"张三"_s, rights);
        TStep mine = k.Check(key);
        ASSERT_TRUE(mine());
        EXPECT_EQ(Stored(k, u"CheckLogin"_s, key).toString(), u"zhang"_s);
        {
            Workstation there(&other, u"张三"_s);
            ASSERT_TRUE(k.Check(key)()); // revoked
            LogIn(u"li"_s, u"李四"_s, rights);
            ASSERT_TRUE(k.Check(key)()); // approved again
        }
        LogIn(u"zhang"_s, u"张三"_s, rights);
        const QString rows = Rows(k);
        EXPECT_THROW(mine(), EStaleRow);
        EXPECT_EQ(Rows(k), rows);
        EXPECT_EQ(Stored(k, u"Checkman"_s, key).toString(), u"李四"_s);

        // 李四's approval read afresh: another 李四 may not revoke it
        LogIn(u"li2"_s, u"李四"_s, rights);
        prompter->ClearEntries();
        EXPECT_FALSE(k.Check(key)());
        EXPECT_EQ(prompter->LastText(), u"\r\n"_s + Approval::NotApproverText() + u"\t"_s);
        EXPECT_EQ(Rows(k), rows);

        // an approval without a login goes by the approver's name
        db->ExecSql(u"update %1 set CheckLogin=null"_s.arg(k.Table));
        EXPECT_TRUE(k.Check(key)());
        EXPECT_TRUE(Stored(k, u"CheckTime"_s, key).isNull());
        EXPECT_TRUE(Stored(k, u"CheckLogin"_s, key).isNull());
        LogIn(u"sa"_s, u"系统管理员"_s);
        db->ExecSql(u"delete from %1"_s.arg(k.Table));
    }
}

// A transfer saved at another workstation while it is being approved here:
// the save waits for the approval and is refused, so that what was applied to
// the item is what the approved transfer says.
TEST_P(StaleRecordTest, AnEditSavedDuringAnApprovalWaitsAndIsRefused)
{
    const TKind transfer = Kinds().front();
    const int key = Create(transfer);
    QProcess editor;
    editor.start(QString::fromUtf8(CHENGHENG_APPROVE_WORKER),
                 { test->ConnectionString(), u"save"_s, u"move"_s, QString::number(key), u"P3"_s });
    QString out;
    ASSERT_TRUE(WaitForLine(editor, out, u"loaded"_s)) << out.toStdString();

    bool applied = false;
    TRequestSet::SetApplyHook([&] {
        applied = true;
        editor.write("go\n");
        EXPECT_TRUE(WaitForLine(editor, out, u"saving"_s)) << out.toStdString();
        QThread::msleep(500); // the save is under way and waits
    });
    TMoveData m;
    ASSERT_TRUE(TMoveSet::LoadData(key, m));
    ASSERT_TRUE(TMove::Check(m));
    TRequestSet::SetApplyHook({});
    EXPECT_TRUE(applied);
    ASSERT_TRUE(editor.waitForFinished(60000));
    out += QString::fromUtf8(editor.readAllStandardOutput());
    EXPECT_TRUE(out.contains(u"move %1 0 stale\n"_s.arg(key))) << out.toStdString();
    EXPECT_TRUE(out.contains(u"text "_s + Approval::ApprovedEditText())) << out.toStdString();
    EXPECT_EQ(Stored(transfer, u"Fixplace2"_s, key).toString(), u"新厂房"_s);
    EXPECT_EQ(Scalar(u"select Fixplace from equipments where Id=1"_s).toString(), u"新厂房"_s);
    EXPECT_FALSE(Stored(transfer, u"CheckTime"_s, key).isNull());
}

// Two workstations approve the same request, both read it pending: exactly
// one approval is applied, the other changes nothing and says so.
TEST_P(StaleRecordTest, TwoApprovalsOfOneRequestAtOnceExactlyOneWins)
{
    const std::vector<TKind> kinds = Kinds();
    for (const TKind &k : { kinds.at(0), kinds.at(1) }) {
        SCOPED_TRACE(k.Name);
        const int key = Create(k, 2);
        const QString kindArg = k.Table == u"moves"_s ? u"move"_s : u"state"_s;
        std::vector<std::unique_ptr<QProcess>> running;
        std::vector<QString> outs(2);
        for (int i = 0; i < 2; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QString::fromUtf8(CHENGHENG_APPROVE_WORKER),
                     { test->ConnectionString(), u"approve"_s, kindArg, QString::number(key), u"wait"_s });
            ASSERT_TRUE(WaitForLine(*p, outs[std::size_t(i)], u"loaded"_s)) << outs[std::size_t(i)].toStdString();
            running.push_back(std::move(p));
        }
        for (auto &p : running)
            p->write("go\n");
        int applied = 0, stale = 0;
        for (std::size_t i = 0; i < running.size(); ++i) {
            ASSERT_TRUE(running[i]->waitForFinished(60000));
            const QString out = outs[i] + QString::fromUtf8(running[i]->readAllStandardOutput());
            EXPECT_EQ(running[i]->exitCode(), 0) << out.toStdString();
            applied += out.contains(u" applied\n"_s);
            stale += out.contains(u" stale\n"_s) && out.contains(u"\ntext "_s);
        }
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(stale, 1);
        EXPECT_EQ(Stored(k, RowVersion::Column, key).toInt(), 1);
        EXPECT_FALSE(Stored(k, u"CheckTime"_s, key).isNull());
    }
}

// A record of an item deleted at another workstation is refused in the
// transaction that would write it; so is an order raised from an accident
// deleted meanwhile.
TEST_P(StaleRecordTest, NoRecordIsWrittenForAnItemDeletedElsewhere)
{
    other.ExecSql(u"delete from equipments where Id=3"_s);
    for (const TKind &k : Kinds()) {
        SCOPED_TRACE(k.Name);
        const QString rows = Rows(k);
        int key = 0;
        try {
            k.Add(3, key);
            ADD_FAILURE() << "a record of a deleted item was written";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), u"该设备已被删除(可能是在其他工作站上),记录没有保存。"_s);
        }
        EXPECT_EQ(Rows(k), rows);
    }

    TAccidentData accident;
    accident.AssetId = 1;
    ASSERT_TRUE(TAccidentSet::SaveData(accident));
    other.ExecSql(u"delete from accidents"_s);
    TRepairData order;
    order.SourceKind = TRepairSet::AccidentKind;
    order.SourceId = accident.Id;
    order.AssetId = 1;
    try {
        TRepairSet::SaveData(order);
        ADD_FAILURE() << "an order of a deleted accident was written";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), TRepairSet::AccidentGoneText());
    }
    EXPECT_EQ(Scalar(u"select count(*) from repairs"_s).toInt(), 0);
}

// An inspection is recorded only while the settings are as read: one
// recorded elsewhere meanwhile is not overtaken, and the new inspection goes
// back with the refusal.
TEST_P(StaleRecordTest, AnInspectionIsRecordedOnlyOnTheSettingsAsRead)
{
    const TKind settings = Kinds().back();
    const int key = Create(settings);
    TTezhongData mine;
    ASSERT_TRUE(TTezhongSet::LoadData(key, mine));
    int theirs = 0, version = 0;
    {
        Workstation there(&other, u"李四"_s);
        TTezhongData d;
        ASSERT_TRUE(TTezhongSet::LoadData(key, d));
        version = d.RowVer;
        ASSERT_TRUE(TTezhongSet::AddCheckup(key, version, u"JY-1"_s, QDateTime(QDate(2024, 6, 1), QTime()), u"检验员"_s,
                                            theirs));
    }
    const QString rows = Dump(u"checkups"_s) + Dump(u"tezhongs"_s, u"AssetId"_s);
    int id = 0;
    EXPECT_THROW(
        TTezhongSet::AddCheckup(key, mine.RowVer, u"JY-0"_s, QDateTime(QDate(2024, 1, 1), QTime()), u"检验员"_s, id),
        EStaleRow);
    EXPECT_EQ(Dump(u"checkups"_s) + Dump(u"tezhongs"_s, u"AssetId"_s), rows);
    // as read now it goes, and the settings' version moves with it
    ASSERT_TRUE(
        TTezhongSet::AddCheckup(key, version, u"JY-2"_s, QDateTime(QDate(2024, 7, 1), QTime()), u"检验员"_s, id));
    EXPECT_EQ(version, Stored(settings, RowVersion::Column, key).toInt());
    EXPECT_EQ(Stored(settings, u"LastChkId"_s, key).toInt(), id);
}

// The operator after a transfer goes into the item's narrower column when
// it is approved: a longer one is refused before anything is written, on
// both engines, by the save and by the approval of one stored anyway. So is
// an approver's name longer than the column of his stamp.
TEST_P(StaleRecordTest, AnOperatorTooLongForTheItemIsRefusedCleanly)
{
    const int width = TSchema::TextWidth(u"equipments"_s, u"Functionary"_s);
    ASSERT_EQ(width, 20);
    const QString tooLong = QString(width + 1, u'长');
    const QString refusal = TSchema::TooLongText(u"现操作员"_s, width);
    const TKind transfer = Kinds().front();
    const int key = Create(transfer);
    const QString rows = Rows(transfer);

    TMoveData m;
    ASSERT_TRUE(TMoveSet::LoadData(key, m));
    TMoveData added = m;
    added.Id = 0;
    for (TMoveData *d : { &m, &added }) {
        d->Functionary2 = tooLong;
        try {
            TMoveSet::SaveData(*d);
            ADD_FAILURE() << "a too long operator was saved";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), refusal);
        }
        EXPECT_EQ(Rows(transfer), rows);
    }

    // stored by a statement (the request's own column is wider): the
    // approval says so and changes nothing
    db->ExecSql(u"update moves set Functionary2=:F"_s, { Param(u"F"_s, tooLong) });
    const QString stored = Rows(transfer);
    ASSERT_TRUE(TMoveSet::LoadData(key, m));
    try {
        TMove::Check(m);
        ADD_FAILURE() << "a too long operator was approved";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), refusal);
    }
    EXPECT_EQ(Rows(transfer), stored);
    EXPECT_TRUE(m.CheckTime.isNull());

    // an approver whose name is longer than the order's column
    const TKind order = Kinds().at(3);
    const int orderKey = Create(order);
    const QString orders = Rows(order);
    LogIn(u"long"_s, QString(21, u'名'), { Rights::RepairCheck });
    try {
        order.Check(orderKey)();
        ADD_FAILURE() << "a too long approver was written";
    } catch (const EZqError &e) {
        EXPECT_EQ(e.Message(), TSchema::TooLongText(u"Checkman"_s, 20));
    }
    EXPECT_EQ(Rows(order), orders);
}

ZQ_INSTANTIATE_ENGINES(StaleRecordTest);
