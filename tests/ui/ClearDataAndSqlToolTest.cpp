/*
 * Tests the data commands of the main window by triggering its actions and answering the dialogs
 * and prompts they raise with scripted replies. SetUp replaces the restart function and the
 * exception handler with recorders, so a test counts restarts and collects error messages instead
 * of restarting or showing boxes; TearDown puts both back after deleting the window. The row
 * counts of moves, equipments and department show what a clearing removed: partial clearing
 * empties moves only, full clearing all three, and a failed or cancelled one none. The SQL tool
 * and upgrade tests check that only sa may use them and that a failing SQL line rolls back the
 * lines before it. The last test checks which command-line arguments a restart passes on.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "data/Schema.h"
#include "forms/Command.h"
#include "ledger/CodeRight.h"
#include "proj/ui/ClearDataFrm.h"
#include "proj/ui/SqlToolFrm.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>

using namespace Qt::StringLiterals;

// The file menu's clearing and upgrade and the tools menu's SQL tool, driven
// from the main window with "sa" logged in, on a database with a transfer,
// a piece of equipment and a department.
class DataCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        // SetRestartFunction hands back the previous function so TearDown can restore it.
        oldRestart = SetRestartFunction([this] { ++restarts; });
        // Only the message is kept; the second argument, the class name, is ignored here.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // One row in each counted table, linked equipment to department and move to equipment, so
        // Counts starts at {1, 1, 1}.
        db->ExecSql(u"insert into department (Id, Code, Name) values (1, '01', '机修车间')"_s);
        db->ExecSql(u"insert into equipments (Id, Code, EqiName, UseDeptId) values (1, 'JX-001', '车床', 1)"_s);
        db->ExecSql(u"insert into moves (Id, AssetId) values (1, 1)"_s);
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        // The window goes before the handlers are restored, so nothing it does while being
        // destroyed reaches the originals.
        delete form;
        SetExceptionHandler({});
        SetRestartFunction(oldRestart);
        ShellTest::TearDown();
    }
    int Count(const QString &table) { return Scalar(u"select count(*) from %1"_s.arg(table)).toInt(); }
    // The order moves, equipments, department is the order of every expected list below.
    QList<int> Counts() { return { Count(u"moves"_s), Count(u"equipments"_s), Count(u"department"_s) }; }
    // Triggers the action found by object name, as choosing it from the menu would.
    void Trigger(const QString &action) { Find<QAction>(form, action)->trigger(); }

    TmaintyFrm *form = nullptr;
    int restarts = 0;
    QStringList errors;
    RestartFunction oldRestart;
};

TEST_P(DataCommands, ClearingWantsAChoiceAndAConfirmationThenRestarts)
{
    // Expected twice in the prompt list below, once declined and once accepted.
    const QString confirm = u"\r您确定要删除 所选中的数据 吗?\t\t"_s;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TClearDataFrm>(d);
        EXPECT_EQ(f->windowTitle(), u"数据清理"_s);
        QStringList labels;
        for (const QString &name : { u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Label4"_s, u"Label5"_s })
            labels << Find<QLabel>(f, name)->text();
        EXPECT_EQ(labels,
                  (QStringList { u"警告："_s, u"数据清除之后将不可恢复！"_s, u"请选择清除范围:"_s,
                                 u"设备保养、变更、维修、事故记录，备件申购、消耗、安装、维修等"_s,
                                 u"除以上的各类业务数据外，还包括清除设备信息及部份系统数据"_s }));
        auto *part = Find<QRadioButton>(f, u"rbPart1"_s);
        auto *all = Find<QRadioButton>(f, u"rbAll1"_s);
        EXPECT_EQ(part->text(), u"部份数据，包括："_s);
        EXPECT_EQ(all->text(), u"所有数据，包括设备基础信息部份"_s);
        EXPECT_FALSE(part->isChecked());
        EXPECT_FALSE(all->isChecked());
        // With neither radio button checked the scope is None, which is what makes OK refuse.
        EXPECT_EQ(f->Scope(), TClearScope::None);

        // no choice: told so, and the dialog stays
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->Texts(), QStringList { Info(u"必须选择要清除的数据范围!"_s) });
        // the confirmation declined: nothing is cleared
        part->click();
        prompter->QueueOk(false);
        // A declined confirmation also returns Rejected and keeps the dialog for a third press.
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->LastText(), confirm);
        EXPECT_EQ(Counts(), (QList<int> { 1, 1, 1 }));
        prompter->QueueOk(true);
        return PressOk(f);
    });
    Trigger(u"ClearDataAction1"_s);
    EXPECT_EQ(modal.calls, 1);
    // The partial scope empties moves but keeps equipment and departments.
    EXPECT_EQ(Counts(), (QList<int> { 0, 1, 1 }));
    // Prompts in order: the missing choice, the declined and the accepted confirmation, then the
    // note before the restart.
    EXPECT_EQ(prompter->Texts(),
              (QStringList { Info(u"必须选择要清除的数据范围!"_s), confirm, confirm,
                             Info(u"操作已完成,软件将需要重新启动!"_s) }));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(errors.isEmpty());

    // everything, this time
    prompter->ClearEntries();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TClearDataFrm>(d);
        Find<QRadioButton>(f, u"rbAll1"_s)->click();
        prompter->QueueOk(true);
        return PressOk(f);
    });
    Trigger(u"ClearDataAction1"_s);
    EXPECT_EQ(Counts(), (QList<int> { 0, 0, 0 }));
    EXPECT_EQ(restarts, 2);
}

TEST_P(DataCommands, ClearingCancelledOrFailedKeepsEverythingAndTheProgramRunsOn)
{
    // cancelled
    modal.On([&](QDialog *d, int) -> int {
        Find<QRadioButton>(d, u"rbAll1"_s)->click();
        return PressCancel(As<TClearDataFrm>(d));
    });
    Trigger(u"ClearDataAction1"_s);
    EXPECT_EQ(modal.calls, 1);
    // Cancel comes before any confirmation, so no prompt appears at all.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());

    // a statement fails half-way: the error is shown, the dialog stays, and
    // what was deleted before it is back
    db->ExecSql(u"alter table parts rename to parts_gone"_s);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TClearDataFrm>(d);
        Find<QRadioButton>(f, u"rbAll1"_s)->click();
        prompter->QueueOk(true);
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.value(0).contains(u"delete from parts"_s)) << errors.value(0).toStdString();
        return PressCancel(f);
    });
    Trigger(u"ClearDataAction1"_s);
    // The table is renamed back before counting; {1, 1, 1} then shows that the earlier deletions
    // were undone.
    db->ExecSql(u"alter table parts_gone rename to parts"_s);
    EXPECT_EQ(Counts(), (QList<int> { 1, 1, 1 }));
    EXPECT_EQ(restarts, 0);
    // The failure went to the exception handler, so the only prompt is the confirmation.
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r您确定要删除 所选中的数据 吗?\t\t"_s });
}

TEST_P(DataCommands, ClearingNeedsItsRight)
{
    // ClearDataDialog is called directly; right 0 is the number ExpectRightRefused checks.
    ExpectRightRefused([this] { ClearDataDialog(form); }, 0);
    EXPECT_EQ(Counts(), (QList<int> { 1, 1, 1 }));
}

TEST_P(DataCommands, TheSqlToolRunsTheLinesInOneTransactionForSaOnly)
{
    // another operator is refused, whatever his rights
    CurrentOperator->LoginId = u"clerk"_s;
    // Rights 0, 1 and 100001 do not help; the refusal rests on the login alone.
    CurrentOperator->Rights = u",0,,1,,100001,"_s;
    Trigger(u"SqlToolAction1"_s);
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"只有系统管理员 sa 可以使用SQL工具."_s) });
    // Refused before any tool window is created under the main window.
    EXPECT_EQ(form->findChild<TSqlToolFrm *>(), nullptr);

    CurrentOperator->LoadOperator(u"sa"_s);
    prompter->ClearEntries();
    Trigger(u"SqlToolAction1"_s);
    // A QPointer, so the deletion after close can be seen at the end.
    QPointer<TSqlToolFrm> tool = form->findChild<TSqlToolFrm *>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->windowTitle(), u"SQL工具"_s);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(tool->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(tool->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto *memo = Find<QPlainTextEdit>(tool, u"Memo1"_s);
    auto *exec = Find<QPushButton>(tool, u"btnExec1"_s);
    EXPECT_EQ(exec->text(), u"执行"_s);

    // Both statements take effect, so the empty line between them does not stop the run.
    memo->setPlainText(u"update equipments set EqiName='铣床' where Id=1\n\ndelete from moves\n"_s);
    exec->click();
    EXPECT_EQ(prompter->Texts(), QStringList { Info(u"执行完成!"_s) });
    EXPECT_EQ(Scalar(u"select EqiName from equipments where Id=1"_s).toString(), u"铣床"_s);
    EXPECT_EQ(Count(u"moves"_s), 0);

    // a failing line undoes the lines before it
    prompter->ClearEntries();
    // The delete would succeed alone; the failing second line must undo it, which the count of 1
    // confirms.
    memo->setPlainText(u"delete from equipments\nupdate nosuchtable set a=1"_s);
    exec->click();
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n执行失败,提示如下: "_s)) << Shown(prompter->Texts());
    EXPECT_TRUE(prompter->LastText().contains(u"nosuchtable"_s)) << Shown(prompter->Texts());
    EXPECT_EQ(Count(u"equipments"_s), 1);
    // The failure also ends the transaction instead of leaving it open.
    EXPECT_FALSE(db->InTransaction());
    EXPECT_TRUE(errors.isEmpty());

    // freed when closed
    tool->close();
    // Runs pending deferred deletes so the closed tool is destroyed now and the QPointer turns
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tool.isNull());
}

TEST_P(DataCommands, UpgradeBringsAnOlderDatabaseUpToDateAfterAskingAndTellsWhenItIsCurrent)
{
    Trigger(u"UpgradeAction1"_s);
    EXPECT_EQ(prompter->Texts(),
              QStringList { Info(u"当前数据库已是最新版本 (版本 %1),不需要升级。"_s.arg(TSchema::CurrentVersion)) });

    // Leaves only version 1 recorded and an empty report table, so the database looks older and
    // the upgrade has work to do.
    db->ExecSql(u"delete from schema_version where Version>1"_s);
    db->ExecSql(u"delete from report"_s);
    // cancelled, then upgraded without a backup
    for (bool agree : { false, true }) {
        SCOPED_TRACE(agree);
        prompter->ClearEntries();
        // No means upgrade without a backup; Cancel ends the command with the database left at
        // version 1.
        prompter->QueueAnswer(agree ? Prompter::Answer::No : Prompter::Answer::Cancel);
        Trigger(u"UpgradeAction1"_s);
        EXPECT_EQ(prompter->Entries().value(0).kind, ScriptedPrompter::Kind::YesNoCancel);
        // On agreement a second message follows the question.
        EXPECT_EQ(prompter->Entries().size(), agree ? 2 : 1) << Shown(prompter->Texts());
        EXPECT_EQ(TSchema::Version(*db), agree ? TSchema::CurrentVersion : 1);
        // The upgrade fills the report table again, so a non-empty table marks an upgrade that
        // ran.
        EXPECT_EQ(Count(u"report"_s) > 0, agree);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(DataCommands, OnlySaUpgradesTheSharedDatabase)
{
    db->ExecSql(u"delete from schema_version where Version>1"_s);
    // another operator is refused, whatever his rights, and nothing is asked
    for (const QString &login : { u"clerk"_s, u"SA2"_s }) {
        SCOPED_TRACE(login.toStdString());
        CurrentOperator->LoginId = login;
        CurrentOperator->Rights = u",0,,1,,9,,100001,"_s;
        prompter->ClearEntries();
        Trigger(u"UpgradeAction1"_s);
        EXPECT_EQ(prompter->Texts(), QStringList { Info(u"只有系统管理员 sa 可以升级数据库."_s) })
            << Shown(prompter->Texts());
        EXPECT_EQ(TSchema::Version(*db), 1);
    }
    EXPECT_TRUE(errors.isEmpty());
}

ZQ_INSTANTIATE_ENGINES(DataCommands);

TEST(Restart, AfterClearingTheProgramOpensTheSameDatabaseAgain)
{
    // The first argument is the program's own path.
    const QStringList args { u"/opt/chengheng"_s, u"--home"_s, u"/data/zq"_s, u"--db-config"_s, u"--demo"_s };
    // In both calls the program path and --db-config are dropped; the flag decides whether --demo
    // is kept.
    EXPECT_EQ(RestartArguments(args, true), (QStringList { u"--home"_s, u"/data/zq"_s, u"--demo"_s }));
    EXPECT_EQ(RestartArguments(args, false), (QStringList { u"--home"_s, u"/data/zq"_s }));
}
