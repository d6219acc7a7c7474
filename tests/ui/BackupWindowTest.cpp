/*
 * Drives the backup settings dialog through ShowBackupSettings for each engine the suite is
 * instantiated with, answering its modal loop and file prompts with scripted replies. SetUp logs
 * in an operator holding right 9, stores plan 2 and a temporary folder as the backup settings, and
 * swaps TFrmBackup::AfterRestore for a counter, so a restore is observed instead of restarting the
 * program. The tests check what OK and Cancel store, where the folder picker starts, and a backup
 * that a later restore brings back, told apart by a marker row in the link table.
 */
#include "ShellTestSupport.h"
#include "proj/Backup.h"
#include "proj/ui/BackupFrm.h"

#include <QGroupBox>
#include <QRadioButton>

using namespace Qt::StringLiterals;

class BackupWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CurrentOperator->LoginId = u"admin"_s;
        // Right 9 alone, written between commas; OpeningNeedsTheBackupRight passes the same number
        // to ExpectRightRefused.
        CurrentOperator->Rights = u",9,"_s;
        // Stored with a trailing separator so the dialog shows it unchanged and every file dialog
        // starts exactly here, as the Dirs checks expect.
        folder = backups.path() + u'/';
        SaveBackupSettings(*db, { 2, folder });
        restarts = 0;
        // std::exchange keeps the previous hook for TearDown; the lambda captures this, so it must
        // not outlive the fixture.
        m_savedRestart = std::exchange(TFrmBackup::AfterRestore, [this] { ++restarts; });
    }
    void TearDown() override
    {
        TFrmBackup::AfterRestore = m_savedRestart;
        ShellTest::TearDown();
    }
    QRadioButton *Plan(const QDialog *d, int n) { return Find<QRadioButton>(d, u"rbPlan%1"_s.arg(n)); }
    // Marker and SetMarker tell apart the database as it was backed up from the database as it was
    // changed afterwards.
    QString Marker() { return Scalar(u"select Title from link where Id=1"_s).toString(); }
    void SetMarker(const QString &title)
    {
        // Deleting first lets SetMarker run whether or not row 1 already exists, without a key
        // clash.
        db->ExecSql(u"delete from link where Id=1"_s);
        db->ExecSql(u"insert into link (Id, GroupId, Title) values (1, 0, :Title)"_s, { Param(u"Title"_s, title) });
    }

    QTemporaryDir backups;
    QString folder;
    int restarts = 0;

private:
    std::function<void()> m_savedRestart;
};

TEST_P(BackupWindow, OpeningNeedsTheBackupRight)
{
    ExpectRightRefused([] { ShowBackupSettings(nullptr); }, 9);
}

TEST_P(BackupWindow, ShowsTheStoredPlanAndOkStoresTheFolderWithATrailingSeparator)
{
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFrmBackup>(d);
        EXPECT_EQ(f->windowTitle(), u"备份设置与恢复"_s);
        EXPECT_EQ(Find<QGroupBox>(f, u"RadioGroup1"_s)->title(), u"备份计划"_s);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Plan(f, i)->text(), BackupPlanNames()[i]);
        EXPECT_TRUE(Plan(f, 2)->isChecked());
        EXPECT_EQ(Text(f, u"edtDir1"_s), folder);
        EXPECT_EQ(f->btnBackup1->text(), u"备份"_s);
        EXPECT_EQ(f->btnRestore1->text(), u"恢复"_s);
        Plan(f, 3)->setChecked(true);
        // Typed without a trailing separator; the check after OK shows one is added on save.
        Type(f, { { u"edtDir1"_s, u"/srv/设备备份"_s } });
        return PressOk(f);
    });
    ShowBackupSettings(nullptr);
    EXPECT_EQ(modal.calls, 1);
    TBackupSettings s = LoadBackupSettings(*db);
    EXPECT_EQ(s.TypeId, 3);
    EXPECT_EQ(s.BackDir, u"/srv/设备备份/"_s);

    // Cancel leaves the row alone
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFrmBackup>(d);
        EXPECT_TRUE(Plan(f, 3)->isChecked());
        Plan(f, 0)->setChecked(true);
        Type(f, { { u"edtDir1"_s, u"/tmp/别处"_s } });
        return PressCancel(f);
    });
    ShowBackupSettings(nullptr);
    s = LoadBackupSettings(*db);
    EXPECT_EQ(s.TypeId, 3);
    EXPECT_EQ(s.BackDir, u"/srv/设备备份/"_s);
    // Neither the OK nor the Cancel round brought up any message.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(BackupWindow, TheFolderPickerStartsOnTheFolderAndACancelledPickerKeepsIt)
{
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFrmBackup>(d);
        prompter->QueueFile(u"/home/备份"_s);
        Find<QToolButton>(f, u"btnDir1"_s)->click();
        EXPECT_EQ(Text(f, u"edtDir1"_s), u"/home/备份/"_s);
        // An empty answer is a cancelled picker, which keeps the folder already shown.
        prompter->QueueFile(QString());
        Find<QToolButton>(f, u"btnDir1"_s)->click();
        EXPECT_EQ(Text(f, u"edtDir1"_s), u"/home/备份/"_s);
        return PressOk(f);
    });
    ShowBackupSettings(nullptr);
    // The first picker started in the stored folder, the second in the one just picked.
    EXPECT_EQ(prompter->Dirs(), (QStringList { folder, u"/home/备份/"_s }));
    EXPECT_EQ(prompter->Entries().front().caption, u"选择目录"_s);
    EXPECT_EQ(LoadBackupSettings(*db).BackDir, u"/home/备份/"_s);
}

TEST_P(BackupWindow, BackupThenRestoreThroughTheDialog)
{
    SetMarker(u"备份时"_s);
    const QString file = folder + u"今天"_s;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFrmBackup>(d);
        // the save dialog starts in the folder; a name without an extension gets ".bak"
        prompter->QueueFile(file);
        f->btnBackup1->click();
        EXPECT_EQ(prompter->LastText(), u"\r\n备份操作执行成功!"_s);
        EXPECT_TRUE(QFileInfo::exists(file + u".bak"_s));
        // a folder that does not exist: the failure with its reason
        prompter->QueueFile(folder + u"没有/x.bak"_s);
        f->btnBackup1->click();
        EXPECT_TRUE(prompter->LastText().startsWith(
            u"\r\n备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在.\r\n"_s))
            << prompter->LastText().toStdString();
        return PressCancel(f);
    });
    ShowBackupSettings(nullptr);
    EXPECT_EQ(prompter->Dirs(), (QStringList { folder, folder }));
    // Changed after the backup, so a restore that works puts back the earlier title.
    SetMarker(u"备份之后"_s);

    prompter->ClearEntries();
    // Carries the .bak extension but holds plain text, so only its contents can mark it as no
    // backup.
    const QString notOurs = folder + u"说明.bak"_s;
    QFile text(notOurs);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text");
    text.close();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFrmBackup>(d);
        // answering Cancel to the warning ends the command
        prompter->QueueFile(file + u".bak"_s);
        // Declines the warning that the restore raises before doing anything.
        prompter->QueueOk(false);
        f->btnRestore1->click();
        EXPECT_EQ(prompter->LastText(), u"\r\n您确定要进行数据恢复操作吗?\t"_s);
        EXPECT_EQ(prompter->Entries().back().icon, Prompter::Icon::Warning);
        EXPECT_EQ(Marker(), u"备份之后"_s);
        // a file that is no backup is refused, the dialog stays
        prompter->QueueFile(notOurs);
        prompter->QueueOk(true);
        f->btnRestore1->click();
        EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n不是本系统的备份文件: %1"_s.arg(notOurs)))
            << prompter->LastText().toStdString();
        EXPECT_EQ(Marker(), u"备份之后"_s);
        EXPECT_EQ(f->result(), QDialog::Rejected);
        EXPECT_FALSE(f->Restored());
        // the backup: restored, the dialog closes
        prompter->QueueFile(file + u".bak"_s);
        prompter->QueueOk(true);
        f->btnRestore1->click();
        EXPECT_EQ(prompter->LastText(), u"\r\n恢复操作执行成功!"_s);
        EXPECT_TRUE(f->Restored());
        // A successful restore closes the dialog itself, so the handler hands back whatever result
        // it ended with.
        return f->result();
    });
    ShowBackupSettings(nullptr);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(prompter->Dirs(), (QStringList { folder, folder, folder }));
    EXPECT_EQ(Marker(), u"备份时"_s);
    // the program starts afresh on the restored database
    EXPECT_EQ(restarts, 1);
}

ZQ_INSTANTIATE_ENGINES(BackupWindow);
