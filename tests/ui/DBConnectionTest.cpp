/*
 * Tests the main window's command for changing the database connection, and the argument list a
 * restart passes on. The fixture logs in as sa and swaps the restart hook for a counter, so a test
 * can see whether a restart was asked for. It then builds the main form and finds the command's
 * action by its object name. Each test triggers that action. The shared modal hook plays the user
 * in the connection dialog, and the scripted prompter answers the questions that follow. TearDown
 * deletes the form and then puts the previous restart hook back, the reverse of SetUp's order.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "ledger/CodeRight.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

using namespace Qt::StringLiterals;

// The main window's command that switches databases: sa only, the
// connection dialog on the current settings, then the restart question.
class ConnectionCommand : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first; the login, the rights and the form below build on it.
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        // The code rights follow the operator just loaded, so the form is built with sa's rights.
        SetupCurrentCodeRight(*CurrentOperator);
        // The previous hook is kept for TearDown; the replacement only counts, so a test checks
        // restarts through this number.
        oldRestart = SetRestartFunction([this] { ++restarts; });
        form = new TmaintyFrm();
        action = Find<QAction>(form, u"DBConfigAction1"_s);
    }
    void TearDown() override
    {
        delete form;
        SetRestartFunction(oldRestart);
        ShellTest::TearDown();
    }

    TmaintyFrm *form = nullptr;
    QAction *action = nullptr;
    // Calls to the replaced restart hook; the second test sets it back to 0 for each case.
    int restarts = 0;
    RestartFunction oldRestart;
};

TEST_P(ConnectionCommand, OnlySaOpensTheConnectionDialogFromTheFileMenu)
{
    EXPECT_TRUE(form->FileMenu->actions().contains(action));
    EXPECT_EQ(action->text(), u"数据库连接..."_s);
    EXPECT_TRUE(action->isEnabled());

    // "SA2" is refused like "clerk", so a login that only starts with the letters sa does not
    // pass. Both logins get the same rights text, so only the login differs between the two.
    for (const QString &login : { u"clerk"_s, u"SA2"_s }) {
        SCOPED_TRACE(login.toStdString());
        CurrentOperator->LoginId = login;
        CurrentOperator->Rights = u",1,,9,,10000,,100001,"_s;
        prompter->ClearEntries();
        // The hook would accept, so a call count of 0 shows the dialog never opened.
        modal.On([](QDialog *, int) -> int { return QDialog::Accepted; });
        action->trigger();
        EXPECT_EQ(modal.calls, 0);
        EXPECT_EQ(prompter->Texts(), QStringList { Info(u"只有系统管理员 sa 可以更改数据库连接."_s) })
            << Shown(prompter->Texts());
        EXPECT_EQ(restarts, 0);
        // A refusal writes no configuration file.
        EXPECT_FALSE(QFile::exists(TConfiger::ConfigPath()));
    }
}

TEST_P(ConnectionCommand, SavedSettingsOfferARestartOnTheNewDatabase)
{
    // The question is compared whole, including the leading CR LF pair and the trailing tab.
    const QString question = u"\r\n数据库连接设置已保存,重新启动程序后生效.\r\n是否现在重新启动程序?\t"_s;
    struct Case
    {
        const char *what;
        bool save;
        bool restartNow;
    };
    for (const Case &c : { Case { "saved, restart now", true, true }, Case { "saved, restart later", true, false },
                           Case { "cancelled", false, false } }) {
        SCOPED_TRACE(c.what);
        restarts = 0;
        prompter->ClearEntries();
        // Each case writes its own starting file, and its bytes become the baseline that the
        // cancelled case must leave untouched.
        QFile::remove(TConfiger::ConfigPath());
        TConfiger before;
        before.ProviderIdx = TConfiger::ProviderFile;
        before.MssqlServer = u"old.example"_s;
        before.Save();
        const QByteArray saved = FileBytes(TConfiger::ConfigPath());
        // Only a save reaches the restart question, so only then is an answer queued.
        if (c.save)
            prompter->QueueYes(c.restartNow);
        // The hook checks that the dialog opened on the stored settings with the notice label
        // hidden. It then switches to the server provider, types the server fields, and clicks
        // Button1 to save or Button2 to cancel. The dialog's own result goes back to the caller.
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TDBConfigFrm>(d);
            // opened by choice: no notice of a failed connection, the current settings
            EXPECT_TRUE(Find<QLabel>(f, u"Label1"_s)->isHidden());
            EXPECT_EQ(Text(f, u"mssqlServerEdit1"_s), u"old.example"_s);
            EXPECT_EQ(Find<QComboBox>(f, u"ComboBox1"_s)->currentIndex(), TConfiger::ProviderFile);
            Find<QComboBox>(f, u"ComboBox1"_s)->setCurrentIndex(TConfiger::ProviderServer);
            Type(f,
                 { { u"mssqlServerEdit1"_s, u"pg.example"_s },
                   { u"mssqlDbEdit1"_s, u"zq"_s },
                   { u"mssqlUserEdit1"_s, u"u1"_s },
                   { u"mssqlPwEdit1"_s, u"s3cret"_s },
                   { u"mssqlPortEdit1"_s, u"6543"_s } });
            Find<QPushButton>(f, c.save ? u"Button1"_s : u"Button2"_s)->click();
            return f->result();
        });
        action->trigger();
        EXPECT_EQ(modal.calls, 1);
        EXPECT_EQ(restarts, c.restartNow ? 1 : 0);
        if (!c.save) {
            EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
            EXPECT_EQ(FileBytes(TConfiger::ConfigPath()), saved);
            continue;
        }
        ASSERT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
        EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::YesNo);
        EXPECT_EQ(prompter->LastText(), question);
        // A fresh TConfiger reads what the dialog saved; the port typed as the text "6543" comes
        // back as the number 6543.
        const TConfiger after;
        EXPECT_EQ(after.ProviderIdx, TConfiger::ProviderServer);
        EXPECT_EQ(after.MssqlServer, u"pg.example"_s);
        EXPECT_EQ(after.MssqlPort, 6543);
        EXPECT_EQ(after.MssqlPw, u"s3cret"_s);
    }
    // the program goes on with the database it has
    EXPECT_TRUE(db->Connected());
}

// Runs each TEST_P above for every parameter this macro supplies.
ZQ_INSTANTIATE_ENGINES(ConnectionCommand);

// RestartArguments drops the first element and the one-time flags. From the seven arguments here,
// the program path, "--db-config" and "--demo" go, and the four left keep their order, "/data/zq"
// included. A list holding only the program path gives an empty list. With true as the second
// argument, "--demo" is kept, so five are left.
TEST(Restart, StartsAgainWithTheSameArgumentsButTheOneTimeChoices)
{
    const QStringList args { u"/opt/chengheng"_s, u"--home"_s,    u"/data/zq"_s, u"--db-config"_s,
                             u"--demo"_s,         u"-platform"_s, u"xcb"_s };
    EXPECT_EQ(RestartArguments(args), (QStringList { u"--home"_s, u"/data/zq"_s, u"-platform"_s, u"xcb"_s }));
    EXPECT_TRUE(RestartArguments({ u"/opt/chengheng"_s }).isEmpty());
    // after a restore the program opens the database it was started with
    EXPECT_EQ(RestartArguments(args, true),
              (QStringList { u"--home"_s, u"/data/zq"_s, u"--demo"_s, u"-platform"_s, u"xcb"_s }));
}
