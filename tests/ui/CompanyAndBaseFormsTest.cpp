/*
 * Drives the company information dialog, the database connection dialog and the shared base-window
 * helpers through GoogleTest. Each dialog test first registers a handler with `modal.On`, then
 * calls the function that opens the dialog. The handler receives the dialog, fills or checks its
 * controls, presses a button and returns the dialog's result. Afterwards the test checks the
 * database, the settings file and the messages `prompter` collected. The company tests share a
 * cleared Company table, and the connection tests swap their own `TDatabase` into `GDatabase`. The
 * base-form tests are tables of inputs and expected outputs for static placement and hit-test
 * functions.
 */
#include "ShellTestSupport.h"
#include "data/ConnectionString.h"
#include "data/Schema.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Company information

class CompanyWindow : public ShellTest
{
protected:
    // Runs the base set-up first, then empties Company so every test starts with no row, which the
    // insert-then-update test depends on.
    void SetUp() override
    {
        ShellTest::SetUp();
        db->ExecSql(u"delete from Company"_s);
    }
    QString Stored(const QString &column)
    {
        // Reads row Id=0 because that is the row the dialog writes. The column name is pasted into
        // the SQL by arg, so pass only names taken from the fields table or literals.
        return Scalar(u"select %1 from Company where Id=0"_s.arg(column)).toString();
    }

    // control, its column, a value
    const QList<std::tuple<QString, QString, QString>> fields {
        { u"EdtCompany1"_s, u"CompanyName"_s, u"澄衡机械厂"_s },
        { u"EdtLawMan1"_s, u"Manager"_s, u"李四"_s },
        { u"EdtTel1"_s, u"Tel"_s, u"0571-88880000"_s },
        { u"EdtAddress1"_s, u"Address"_s, u"杭州市文一路1号"_s },
        { u"edtZip1"_s, u"Zip"_s, u"310000"_s },
        { u"EdtFax1"_s, u"Fax"_s, u"0571-88880001"_s },
    };
};

// The first OK on an empty table must insert exactly one row with Id 0. The second OK must update
// that row rather than add another, so the count stays 1 while CompanyName changes and the other
// columns keep their values.
TEST_P(CompanyWindow, EmptyTableOpensEmptyAndOkInsertsRowZeroThenUpdatesIt)
{
    // The embedded line break checks that the memo's text round-trips through the Profile column
    // with its lines intact.
    const QString profile = u"第一行\n第二行"_s;
    TCompany company;
    LoadCompany(company);
    // Must be registered before EditCompany below, which opens the dialog modally and only returns
    // once this handler has pressed a button.
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        EXPECT_TRUE(f->OkBtn1->isEnabled());
        // Each field is checked to be empty, since the table is empty, before its value is typed.
        for (const auto &[control, column, value] : fields) {
            EXPECT_EQ(Text(f, control), QString()) << control.toStdString();
            Type(f, { { control, value } });
        }
        auto *memo = Find<QPlainTextEdit>(f, u"MemIntrol1"_s);
        EXPECT_EQ(memo->toPlainText(), QString());
        memo->setPlainText(profile);
        return PressOk(f);
    });
    // false opens the dialog editable; the read-only test passes true and finds OK disabled.
    EditCompany(company, false);
    ASSERT_EQ(Scalar(u"select count(*) from Company"_s).toInt(), 1);
    EXPECT_EQ(Scalar(u"select Id from Company"_s).toInt(), 0);
    for (const auto &[control, column, value] : fields)
        EXPECT_EQ(Stored(column), value) << column.toStdString();
    EXPECT_EQ(Stored(u"Profile"_s), profile);
    // The TCompany passed in is refreshed from what was saved, not only the table.
    EXPECT_EQ(company.CompanyName, u"澄衡机械厂"_s);

    // the next edit shows the row and updates it in place
    LoadCompany(company);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        for (const auto &[control, column, value] : fields)
            EXPECT_EQ(Text(f, control), value) << control.toStdString();
        EXPECT_EQ(Find<QPlainTextEdit>(f, u"MemIntrol1"_s)->toPlainText(), profile);
        Type(f, { { u"EdtCompany1"_s, u"澄衡机械二厂"_s } });
        return PressOk(f);
    });
    EditCompany(company, false);
    EXPECT_EQ(Scalar(u"select count(*) from Company"_s).toInt(), 1);
    EXPECT_EQ(Stored(u"CompanyName"_s), u"澄衡机械二厂"_s);
    EXPECT_EQ(Stored(u"Manager"_s), u"李四"_s);
    EXPECT_EQ(Stored(u"Profile"_s), profile);
    // An empty prompter list means neither save showed any message.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

// Enter must move focus through the six edits in table order and land on the memo without closing
// the dialog or saving.
TEST_P(CompanyWindow, EnterMovesFieldByFieldTheMemoTakesLineBreaksAndOkSaves)
{
    TCompany company;
    LoadCompany(company);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        // Showing and activating the window is needed for focus changes and key presses to reach
        // the widgets.
        ShowActive(f);
        auto *memo = Find<QPlainTextEdit>(f, u"MemIntrol1"_s);
        // Focus starts on the first field so the loop can check each step from a known point.
        Edit(f, std::get<0>(fields.front()))->setFocus();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const auto &[control, column, value] = fields[i];
            SCOPED_TRACE(control.toStdString());
            EXPECT_EQ(QApplication::focusWidget(), Edit(f, control));
            Type(f, { { control, value } });
            PressEnter();
            EXPECT_TRUE(f->isVisible());
            // After the last edit, Enter hands focus to the memo rather than to another edit.
            EXPECT_EQ(QApplication::focusWidget(),
                      i + 1 < fields.size() ? static_cast<QWidget *>(Edit(f, std::get<0>(fields[i + 1]))) : memo);
        }
        // the memo keeps Enter for its lines
        QTest::keyClicks(memo, u"a"_s);
        // Inside the memo, Enter becomes a line break, giving "a\nb", instead of moving focus or
        // closing.
        PressEnter();
        QTest::keyClicks(memo, u"b"_s);
        EXPECT_EQ(memo->toPlainText(), u"a\nb"_s);
        EXPECT_EQ(QApplication::focusWidget(), memo);
        EXPECT_TRUE(f->isVisible());
        // The table is still empty here, so none of the Enter presses saved anything; only OK
        // does.
        EXPECT_EQ(Scalar(u"select count(*) from Company"_s).toInt(), 0);
        return PressOk(f);
    });
    EditCompany(company, false);
    // A single showing proves that no Enter press closed the dialog and reopened it.
    EXPECT_EQ(modal.calls, 1);
    for (const auto &[control, column, value] : fields)
        EXPECT_EQ(Stored(column), value) << column.toStdString();
    EXPECT_EQ(Stored(u"Profile"_s), u"a\nb"_s);
}

// In read-only mode OK is disabled, so typing and then pressing OK leave both the table and the
// passed TCompany unchanged.
TEST_P(CompanyWindow, ReadOnlyDisablesOkAndCancelSavesNothing)
{
    TCompany company;
    company.CompanyName = u"澄衡"_s;
    // A stored row is needed so the read-only dialog has a name to display.
    SaveCompany(company);
    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        EXPECT_FALSE(f->OkBtn1->isEnabled());
        EXPECT_EQ(Text(f, u"EdtCompany1"_s), u"澄衡"_s);
        Type(f, { { u"EdtCompany1"_s, u"改过"_s } });
        // PressOk on a disabled button does not close the dialog, which therefore still reports
        // Rejected until Cancel is pressed.
        EXPECT_EQ(PressOk(f), QDialog::Rejected); // the disabled button does nothing
        return PressCancel(f);
    });
    EditCompany(company, true);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Stored(u"CompanyName"_s), u"澄衡"_s);
    EXPECT_EQ(company.CompanyName, u"澄衡"_s);
}

// Without the right, ShowCompanyInfo is refused; once the operator's Rights string holds the same
// code between commas, the dialog opens editable and shows GCompany's name.
TEST_P(CompanyWindow, ShowCompanyInfoNeedsItsRight)
{
    ExpectRightRefused(ShowCompanyInfo, 10000);

    // GCompany may be unset in this shell, so one is created before it is modified.
    if (!GCompany)
        GCompany = new TCompany();
    // A copy is kept and written back right after ShowCompanyInfo, so later tests see the global
    // as it was.
    const TCompany saved = *GCompany;
    GCompany->CompanyName = u"澄衡"_s;
    // Clears the refusal message left by ExpectRightRefused so the final check sees only what this
    // call produced.
    prompter->ClearEntries();
    CurrentOperator->Rights = u",10000,"_s;
    QString shown;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCompanyInfoFrm>(d);
        // The name is captured inside the handler because the dialog no longer exists once
        // ShowCompanyInfo returns.
        shown = Text(f, u"EdtCompany1"_s);
        EXPECT_TRUE(f->OkBtn1->isEnabled());
        return PressCancel(f);
    });
    ShowCompanyInfo();
    *GCompany = saved;
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(shown, u"澄衡"_s);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

// The TEST_P cases above only run once they are instantiated; this macro supplies their parameter
// values.
ZQ_INSTANTIATE_ENGINES(CompanyWindow);

// ---------------------------------------------------------------------------
// Connection dialog: a data folder of its own, and a connection of its own
// standing in for GDatabase.

class ConnectionDialog : public testing::Test
{
protected:
    // Pointing the data folder at a fresh temporary directory keeps cfg.ini and the default
    // database per test. The own TDatabase replaces GDatabase so ConnectDatabase works on a
    // connection the test can inspect.
    void SetUp() override
    {
        ZqPaths::SetDataFolder(home.path());
        prompter = std::make_unique<ScriptedPrompter>();
        own = std::make_unique<TDatabase>();
        saved = GDatabase;
        GDatabase = own.get();
    }
    // Restores GDatabase before own is destroyed, so the global never points at a freed
    // connection.
    void TearDown() override
    {
        GDatabase = saved;
        own.reset();
        prompter.reset();
    }
    // Writes raw keys into the "db" group of cfg.ini. This lets a test build settings, such as a
    // provider with no server values, without going through TConfiger.
    static void WriteDbKeys(const TextValues &keys)
    {
        QSettings s(TConfiger::ConfigPath(), QSettings::IniFormat);
        for (const auto &[key, value] : keys)
            s.setValue(u"db/"_s + key, value);
    }

    // The directory and everything written into it are removed when the fixture is destroyed.
    QTemporaryDir home;
    ModalScript modal;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<TDatabase> own;
    TDatabase *saved = nullptr;
};

TEST_F(ConnectionDialog, WithoutCfgIniOpensTheDefaultDatabaseWithoutAsking)
{
    // The precondition is a fresh folder with no settings file, which is what makes
    // ConnectDatabase fall back to the default database.
    ASSERT_FALSE(QFile::exists(TConfiger::ConfigPath()));
    EXPECT_TRUE(ConnectDatabase()); // any window fails the test
    EXPECT_TRUE(own->Connected());
    const QString path = ZqPaths::DefaultDatabasePath();
    // The default database must be created under the temporary folder, not elsewhere on the
    // machine.
    EXPECT_TRUE(path.startsWith(QDir(home.path()).absolutePath())) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(own->DataSource(), path);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    TRecordSet operators(own.get());
    // The freshly made default database is expected to give 1 when its operator table is queried.
    EXPECT_EQ(operators.OpenSql(u"select LoginId from operator"_s), 1);
}

// Provider 0 with no server values cannot connect, so ConnectDatabase reports the failure first
// and then opens the dialog on the "mssql" page. Button2 closes it without a retry, so the call
// returns false.
TEST_F(ConnectionDialog, ServerWithoutSettingsShowsTheFailureThenTheDialog)
{
    WriteDbKeys({ { u"providerIdx"_s, u"0"_s } });
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TDBConfigFrm>(d);
        EXPECT_EQ(prompter->Entries().size(), 1); // the failure comes first
        EXPECT_EQ(Find<QComboBox>(f, u"ComboBox1"_s)->currentIndex(), 0);
        EXPECT_EQ(Find<QStackedWidget>(f, u"Notebook1"_s)->currentWidget()->objectName(), u"mssql"_s);
        Find<QPushButton>(f, u"Button2"_s)->click();
        return f->result();
    });
    EXPECT_FALSE(ConnectDatabase());
    EXPECT_EQ(modal.calls, 1);
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n连接时失败,提示如下:\r\n"_s)) << Shown(prompter->Texts());
    EXPECT_FALSE(own->Connected());
}

// The saved settings name a missing file. The dialog shows them, the click switches to the default
// database and Button1 saves and accepts. ConnectDatabase then retries with the new settings and
// succeeds; the single prompter entry is the first failure.
TEST_F(ConnectionDialog, RetriesWithTheSettingsJustSaved)
{
    const QString missing = home.filePath(u"missing.db"_s);
    TConfiger c;
    c.ProviderIdx = TConfiger::ProviderFile;
    c.DefaultCon = false;
    c.JetFile = missing;
    c.Save();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TDBConfigFrm>(d);
        auto *useDefault = Find<QCheckBox>(f, u"jetDefaultCheckBox1"_s);
        EXPECT_FALSE(useDefault->isChecked());
        EXPECT_EQ(Text(f, u"jetfileEdit1"_s), missing);
        useDefault->click();
        Find<QPushButton>(f, u"Button1"_s)->click();
        return f->result();
    });
    EXPECT_TRUE(ConnectDatabase());
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
    EXPECT_EQ(own->DataSource(), ZqPaths::DefaultDatabasePath());
    // A fresh TConfiger reads cfg.ini again, proving the checkbox change was written to disk.
    EXPECT_TRUE(TConfiger().DefaultCon);
}

// With true, ConnectDatabase shows the dialog before any attempt. Label1, the failure notice, is
// hidden on that first showing and appears only if the dialog has to come back after a failed
// attempt.
TEST_F(ConnectionDialog, AskedFirstItOpensBeforeTheFirstAttempt)
{
    struct Case
    {
        const char *what;
        bool brokenSettings; // a missing database file
        bool save; // OK on the first showing, with the default database
        int showings;
        bool connected;
    };
    // In the third case Cancel keeps the missing file, so the attempt fails, the dialog returns
    // with the notice and Cancel gives up; that makes two showings and no connection. With good
    // settings, Cancel still connects after one showing.
    const Case cases[] = {
        { "broken settings corrected", true, true, 1, true },
        { "good settings kept", false, false, 1, true },
        { "broken settings kept", true, false, 2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a closed connection, no messages and no settings file, so nothing
        // carries over from the previous case.
        own->Close();
        prompter->ClearEntries();
        QFile::remove(TConfiger::ConfigPath());
        TConfiger before;
        // DefaultCon true means the default database is used and the missing file is ignored;
        // false makes the missing file the database, which is the broken case.
        before.DefaultCon = !c.brokenSettings;
        before.JetFile = home.filePath(u"missing.db"_s);
        before.Save();
        // Kept to prove that a cancelled dialog leaves cfg.ini byte for byte as it was.
        const QByteArray saved = FileBytes(TConfiger::ConfigPath());
        QList<bool> noticeShown;
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TDBConfigFrm>(d);
            // Records the notice's visibility at each showing, so the order false, true can be
            // checked after the call.
            noticeShown << !Find<QLabel>(f, u"Label1"_s)->isHidden();
            if (c.save && noticeShown.size() == 1) {
                Find<QCheckBox>(f, u"jetDefaultCheckBox1"_s)->setChecked(true);
                Find<QPushButton>(f, u"Button1"_s)->click();
            } else {
                Find<QPushButton>(f, u"Button2"_s)->click();
            }
            return f->result();
        });
        EXPECT_EQ(ConnectDatabase(true), c.connected);
        EXPECT_EQ(modal.calls, c.showings);
        // the failure notice only after a failed attempt
        EXPECT_EQ(noticeShown, c.showings == 1 ? QList<bool> { false } : (QList<bool> { false, true }));
        // Only the failed case leaves a message; a successful connection shows none.
        EXPECT_EQ(prompter->Entries().size(), c.connected ? 0 : 1) << Shown(prompter->Texts());
        if (c.connected) {
            EXPECT_EQ(own->DataSource(), ZqPaths::DefaultDatabasePath());
        }
        if (!c.save) {
            EXPECT_EQ(FileBytes(TConfiger::ConfigPath()), saved);
        }
        // DefaultCon ends true either when the user saved the default choice or when the settings
        // were good to begin with.
        EXPECT_EQ(TConfiger().DefaultCon, c.save || !c.brokenSettings);
    }
}

// The stacked pages must follow the provider combo, both when the form opens with providerIdx 2
// and on each later choice. The loop goes back to 0 to check that switching backwards also works.
TEST_F(ConnectionDialog, PagesFollowTheProviderList)
{
    WriteDbKeys({ { u"providerIdx"_s, u"2"_s } });
    TDBConfigFrm form;
    auto *providers = Find<QComboBox>(&form, u"ComboBox1"_s);
    const auto *pages = Find<QStackedWidget>(&form, u"Notebook1"_s);
    EXPECT_EQ(providers->currentIndex(), 2);
    EXPECT_EQ(pages->currentWidget()->objectName(), u"zqdip"_s);
    const QStringList names { u"mssql"_s, u"jet4"_s, u"zqdip"_s };
    ASSERT_EQ(providers->count(), names.size());
    ASSERT_EQ(pages->count(), names.size());
    for (int i : { 0, 1, 2, 0 }) {
        providers->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated in Qt, so the signal a user's choice would
        // send is emitted by hand.
        Q_EMIT providers->activated(i);
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(pages->currentWidget()->objectName(), names[i]);
    }
}

// Each bad port is refused with an Information message, and focus moves to the port edit. Neither
// the changed server nor the port is saved, so cfg.ini keeps its bytes and MssqlServer stays
// "db1".
TEST_F(ConnectionDialog, RefusesAPortThatIsNotANumberAndSavesNothing)
{
    TConfiger c;
    c.MssqlServer = u"db1"_s;
    c.MssqlPort = 5433;
    c.Save();
    const QByteArray before = FileBytes(TConfiger::ConfigPath());
    ASSERT_FALSE(before.isEmpty());
    // The bad values include an empty string and a number with a space inside, which are refused
    // just like letters.
    for (const QString &port : { u"abc"_s, QString(), u"54x"_s, u"5 433"_s }) {
        SCOPED_TRACE(port.toStdString());
        prompter->ClearEntries();
        TDBConfigFrm form;
        EXPECT_EQ(Text(&form, u"mssqlPortEdit1"_s), u"5433"_s);
        Type(&form, { { u"mssqlServerEdit1"_s, u"db2"_s }, { u"mssqlPortEdit1"_s, port } });
        // Focus is put on another edit first, so the focus check proves the dialog moved it to the
        // port edit.
        Edit(&form, u"mssqlServerEdit1"_s)->setFocus();
        // The result is forced to Rejected beforehand, so a value left from an earlier run cannot
        // make the check pass.
        form.setResult(QDialog::Rejected);
        Find<QPushButton>(&form, u"Button1"_s)->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        ASSERT_EQ(prompter->Entries().size(), 1);
        EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Information);
        EXPECT_EQ(form.focusWidget(), Edit(&form, u"mssqlPortEdit1"_s));
        EXPECT_EQ(FileBytes(TConfiger::ConfigPath()), before);
        EXPECT_EQ(TConfiger().MssqlServer, u"db1"_s);
    }
}

// Button1 saves every page's values, not just the chosen provider's, and accepts the dialog.
// Surrounding spaces are trimmed, so " pg.example " is saved as "pg.example" and " 6543 " as 6543.
// Index 0 is saved as ProviderServer.
TEST_F(ConnectionDialog, SavesEveryValueAndAccepts)
{
    TDBConfigFrm form;
    Find<QComboBox>(&form, u"ComboBox1"_s)->setCurrentIndex(0);
    Type(&form,
         { { u"mssqlServerEdit1"_s, u" pg.example "_s },
           { u"mssqlDbEdit1"_s, u"zq"_s },
           { u"mssqlUserEdit1"_s, u"u1"_s },
           { u"mssqlPwEdit1"_s, u"s3cret"_s },
           { u"mssqlPortEdit1"_s, u" 6543 "_s },
           { u"jetfileEdit1"_s, u"/srv/zq.db"_s },
           { u"jetUserEdit1"_s, u"ju"_s },
           { u"jetPwEdit1"_s, u"jp"_s },
           { u"edtDipUrl1"_s, u"http://dip.example/cfg"_s },
           { u"edtDipUser1"_s, u"me"_s } });
    form.setResult(QDialog::Rejected);
    Find<QPushButton>(&form, u"Button1"_s)->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());

    TConfiger c;
    EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderServer);
    EXPECT_EQ(c.MssqlPort, 6543);
    // DefaultCon is true because the form opened with no cfg.ini, where the default connection is
    // on, and the test never cleared it.
    EXPECT_TRUE(c.DefaultCon);
    const QStringList values { c.MssqlServer, c.MssqlDb, c.MssqlUser, c.MssqlPw, c.JetFile,
                               c.JetUser,     c.JetPw,   c.DipUrl,    c.DipUser };
    EXPECT_EQ(values,
              (QStringList { u"pg.example"_s, u"zq"_s, u"u1"_s, u"s3cret"_s, u"/srv/zq.db"_s, u"ju"_s, u"jp"_s,
                             u"http://dip.example/cfg"_s, u"me"_s }))
        << Shown(values);
    // The server settings turn into a connection string whose keys read back as the typed values,
    // with the Postgres provider.
    const QString conn = c.GetConnectionString();
    const TextValues parts { { u"Provider"_s, TDatabase::PostgresProvider },
                             { u"Data Source"_s, u"pg.example"_s },
                             { u"Initial Catalog"_s, u"zq"_s },
                             { u"User ID"_s, u"u1"_s },
                             { u"Password"_s, u"s3cret"_s } };
    for (const auto &[key, value] : parts)
        EXPECT_EQ(TDatabase::ConnectionValueOf(conn, key), value) << key.toStdString() << " in " << conn.toStdString();

    EXPECT_FALSE(FileBytes(TConfiger::ConfigPath()).contains("s3cret")); // kept scrambled
}

// Semicolons, quotes and equals signs in server values, and a semicolon in a file path, must
// survive saving and come back whole through ConnectionValueOf. The password contains "Port=1" to
// check it is not taken as a key of its own.
TEST_F(ConnectionDialog, ValuesWithSemicolonsQuotesAndKeysReadBackWhole)
{
    const TextValues server { { u"mssqlServerEdit1"_s, u"PortServer"_s },
                              { u"mssqlDbEdit1"_s, u"zq;1"_s },
                              { u"mssqlUserEdit1"_s, u"u=1"_s },
                              { u"mssqlPwEdit1"_s, u"a;b\"c'Port=1"_s },
                              { u"mssqlPortEdit1"_s, u"6543"_s } };
    {
        // Each form lives in its own block so it is gone before the settings are read back.
        TDBConfigFrm form;
        Find<QComboBox>(&form, u"ComboBox1"_s)->setCurrentIndex(TConfiger::ProviderServer);
        Type(&form, server);
        Find<QPushButton>(&form, u"Button1"_s)->click();
    }
    const QString conn = TConfiger().GetConnectionString();
    const TextValues parts { { u"Provider"_s, TDatabase::PostgresProvider },
                             { u"Data Source"_s, u"PortServer"_s },
                             { u"Initial Catalog"_s, u"zq;1"_s },
                             { u"User ID"_s, u"u=1"_s },
                             { u"Password"_s, u"a;b\"c'Port=1"_s },
                             { u"Port"_s, QString() } }; // the port is kept with the server's alias
    for (const auto &[key, value] : parts)
        EXPECT_EQ(TDatabase::ConnectionValueOf(conn, key), value) << key.toStdString() << " in " << conn.toStdString();

    const QString file = home.filePath(u"a;b.db"_s);
    {
        TDBConfigFrm form;
        Find<QComboBox>(&form, u"ComboBox1"_s)->setCurrentIndex(TConfiger::ProviderFile);
        // The default database is switched off so the typed file path is the one saved as the data
        // source.
        Find<QCheckBox>(&form, u"jetDefaultCheckBox1"_s)->setChecked(false);
        Type(&form, { { u"jetfileEdit1"_s, file } });
        Find<QPushButton>(&form, u"Button1"_s)->click();
    }
    EXPECT_EQ(TDatabase::ConnectionValueOf(TConfiger().GetConnectionString(), u"Data Source"_s), file);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

// A database without this program's tables, whether the default one or a chosen file, is refused
// with a message naming its path; then the dialog comes up, and Button2 gives up.
TEST_F(ConnectionDialog, ADatabaseOfAnotherApplicationIsNamedThenTheDialogComes)
{
    struct Case
    {
        const char *what;
        bool defaultDatabase;
    };
    for (const Case &c : { Case { "the default database", true }, Case { "a chosen file", false } }) {
        SCOPED_TRACE(c.what);
        prompter->ClearEntries();
        const QString path = c.defaultDatabase ? ZqPaths::DefaultDatabasePath() : home.filePath(u"other.db"_s);
        {
            // The scope closes this connection before ConnectDatabase opens the same file.
            TDatabase other;
            ASSERT_TRUE(other.Connect(TConnectionString::SQLiteFile(path), true));
            // The file holds only an unrelated table, which is what makes it belong to another
            // application.
            other.ExecCommand(u"create table invoices (Id integer)"_s);
        }
        TConfiger settings;
        settings.ProviderIdx = TConfiger::ProviderFile;
        settings.DefaultCon = c.defaultDatabase;
        settings.JetFile = path;
        settings.Save();
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TDBConfigFrm>(d);
            EXPECT_EQ(prompter->Entries().size(), 1); // the message comes first
            Find<QPushButton>(f, u"Button2"_s)->click();
            return f->result();
        });
        EXPECT_FALSE(ConnectDatabase());
        EXPECT_EQ(modal.calls, 1);
        ASSERT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
        // The message is expected exactly, including the leading line break and the trailing tab.
        EXPECT_EQ(prompter->LastText(), u"\r\n不是本系统的数据库: %1\t"_s.arg(path));
        EXPECT_FALSE(own->Connected());
    }
}

TEST_F(ConnectionDialog, AnOlderDatabaseIsBroughtUpToDateWhenTheUserAgreesAndANewerOneRefused)
{
    // Three rounds run on the same default database. A version-1 database is declined and then
    // upgraded, and afterwards a database newer than the program is refused.
    const QString path = ZqPaths::DefaultDatabasePath();
    {
        // as an older program left it
        TDatabase made;
        ASSERT_TRUE(made.Connect(TConnectionString::SQLiteFile(path), true));
        // The full schema is created, then the report rows and all version rows above 1 are
        // deleted, leaving the file as a version-1 database.
        TSchema::Create(made);
        made.ExecSql(u"delete from report"_s);
        made.ExecSql(u"delete from schema_version where Version>1"_s);
    }
    // the user is asked first: declining leaves it as it was, and the
    // connection dialog comes up again
    const QString question = u"该数据库是旧版本的程序建立的 (版本 1),需要升级到版本 %1 才能使用。\r\n"
                             u"升级之后,旧版本的程序将不能再打开它。\r\n\r\n现在升级吗?"_s.arg(TSchema::CurrentVersion);
    // The queued false answers the upgrade question with No. A message follows, the dialog comes
    // up and Button2 gives up.
    prompter->QueueOk(false);
    modal.On([&](QDialog *d, int) -> int {
        Find<QPushButton>(As<TDBConfigFrm>(d), u"Button2"_s)->click();
        return d->result();
    });
    EXPECT_FALSE(ConnectDatabase());
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(prompter->Texts(), (QStringList { question, Info(u"数据库没有升级,本程序不能使用它。"_s) }));
    EXPECT_FALSE(own->Connected());
    {
        TDatabase old;
        ASSERT_TRUE(old.Connect(TConnectionString::SQLiteFile(path)));
        // Reopening the file confirms that declining left it at version 1.
        EXPECT_EQ(TSchema::Version(old), 1);
    }

    prompter->ClearEntries();
    prompter->QueueOk(true);
    // The Yes answer upgrades the database and connects without any dialog, so this handler must
    // never run; modal.calls stays 0.
    modal.On([](QDialog *, int) -> int { return QDialog::Rejected; });
    EXPECT_TRUE(ConnectDatabase());
    EXPECT_EQ(modal.calls, 0);
    EXPECT_EQ(prompter->Texts(),
              (QStringList { question, Info(u"数据库已升级到版本 %1。"_s.arg(TSchema::CurrentVersion)) }));
    EXPECT_EQ(TSchema::Version(*own), TSchema::CurrentVersion);
    TRecordSet reports(own.get());
    reports.OpenSql(u"select count(*) from report"_s);
    // The upgrade refills the report table, which the set-up emptied, with every shipped report.
    EXPECT_EQ(reports.DataSet()->Field(0)->AsInteger(), TSchema::ShippedReports().size());

    // Recording a version one above the current one makes the database newer than the program.
    own->ExecSql(u"insert into schema_version (Version) values (:Version)"_s,
                 { Param(u"Version"_s, TSchema::CurrentVersion + 1) });
    // Closing forces the next ConnectDatabase to open the file again and check its version.
    own->Close();
    prompter->ClearEntries();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TDBConfigFrm>(d);
        EXPECT_EQ(prompter->Entries().size(), 1); // the reason comes first
        Find<QPushButton>(f, u"Button2"_s)->click();
        return f->result();
    });
    EXPECT_FALSE(ConnectDatabase());
    EXPECT_EQ(modal.calls, 1);
    ASSERT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
    // Only the start of the reason is checked, up to the newer version number.
    EXPECT_TRUE(prompter->LastText().startsWith(
        u"\r\n无法使用该数据库:\r\n数据库的版本 (%1)"_s.arg(TSchema::CurrentVersion + 1)))
        << Shown(prompter->Texts());
    EXPECT_FALSE(own->Connected());
}

// The file path, browse button, user and password controls must be disabled while the
// default-connection box is checked. The loop goes true, false, true to check both directions.
TEST_F(ConnectionDialog, DefaultConnectionDisablesTheFileControls)
{
    TDBConfigFrm form; // without cfg.ini the default connection is on
    auto *useDefault = Find<QCheckBox>(&form, u"jetDefaultCheckBox1"_s);
    const QList<QWidget *> controls { Edit(&form, u"jetfileEdit1"_s), Find<QToolButton>(&form, u"jetFileButton1"_s),
                                      Edit(&form, u"jetUserEdit1"_s), Edit(&form, u"jetPwEdit1"_s) };
    for (bool checked : { true, false, true }) {
        // click is used instead of setChecked, so the change travels the same signal path as a
        // user's click.
        if (useDefault->isChecked() != checked)
            useDefault->click();
        ASSERT_EQ(useDefault->isChecked(), checked);
        for (const QWidget *w : controls)
            EXPECT_EQ(w->isEnabled(), !checked) << w->objectName().toStdString() << (checked ? " default" : " custom");
    }
}

// ---------------------------------------------------------------------------
// Base forms

TEST(BaseForms, PlaceAtCentresOnThePointerInsideTheScreen)
{
    // Per the cases, the window is centred on the pointer: cursor 640,400 and a 400x300 window
    // give 640-200 = 440 and 400-150 = 250. An x of exactly 0 is kept. Below 0 it becomes 20, for
    // example cursor 100 gives -100, which becomes 20. Above 1280-400-20 = 860 it becomes 860. A y
    // below 0 becomes 20, and above 800-300-50 = 450 it becomes 450. Odd sizes halve with
    // truncation: 401/2 = 200. On a screen starting at x=1280, 1100 is pulled to 1280+20 = 1300.
    const QRect screen(0, 0, 1280, 800);
    const QSize window(400, 300);
    struct Case
    {
        const char *what;
        QRect screen;
        QSize window;
        QPoint cursor, topLeft;
    };
    const Case cases[] = {
        { "centred on the pointer", screen, window, { 640, 400 }, { 440, 250 } },
        { "near the left edge", screen, window, { 100, 400 }, { 20, 250 } },
        { "left edge just reached", screen, window, { 200, 400 }, { 0, 250 } },
        { "near the right edge", screen, window, { 1250, 400 }, { 1280 - 400 - 20, 250 } },
        { "right margin just reached", screen, window, { 1060, 400 }, { 860, 250 } },
        { "near the top", screen, window, { 640, 10 }, { 440, 20 } },
        { "near the bottom", screen, window, { 640, 790 }, { 440, 800 - 300 - 50 } },
        { "bottom margin just reached", screen, window, { 640, 600 }, { 440, 450 } },
        { "halves truncated", screen, { 401, 301 }, { 640, 400 }, { 440, 250 } },
        { "second screen", { 1280, 0, 1920, 1080 }, window, { 1300, 500 }, { 1300, 350 } },
    };
    for (const Case &c : cases) {
        const QPoint p = TaFrm::PlaceAt(c.screen, c.window, c.cursor);
        EXPECT_EQ(p, c.topLeft) << c.what << ": got " << p.x() << "," << p.y();
    }
}

TEST(BaseForms, HitTestGrabsCornersAndEdgeBands)
{
    using H = TaFrm::THit;
    // On a 200x100 window the cases expect these zones. The top-left square covers x and y up to
    // 9. The top-right square covers x from 191 and y up to 9, and the bottom-left square x up to
    // 9 and y from 91. The left and top bands cover 0 to 4, the right band 196 to 199 and the
    // bottom band 96 to 99. Any other point is Client.
    const QSize size(200, 100);
    struct Case
    {
        const char *what;
        QPoint at;
        H hit;
    };
    const Case cases[] = {
        { "top-left corner", { 0, 0 }, H::TopLeft },
        { "top-left square", { 9, 9 }, H::TopLeft },
        { "top-right corner", { 199, 0 }, H::TopRight },
        { "top-right square", { 191, 9 }, H::TopRight },
        { "bottom-right square", { 195, 95 }, H::BottomRight },
        { "bottom-left square", { 5, 91 }, H::BottomLeft },
        { "left band", { 4, 50 }, H::Left },
        { "top band", { 100, 4 }, H::Top },
        { "right band", { 196, 50 }, H::Right },
        { "bottom band", { 100, 96 }, H::Bottom },
        { "beside the top-left square", { 10, 4 }, H::Top },
        { "beside the top-right square", { 190, 0 }, H::Top },
        { "past the left band", { 5, 50 }, H::Client },
        { "past the top band", { 100, 5 }, H::Client },
        { "past the right band", { 195, 50 }, H::Client },
        { "past the bottom band", { 100, 95 }, H::Client },
        { "middle", { 100, 50 }, H::Client },
    };
    for (const Case &c : cases)
        EXPECT_EQ(static_cast<int>(TaFrm::HitTest(c.at, size)), static_cast<int>(c.hit)) << c.what;
}

// Every window kind made here gets the stay-on-top flag and is deleted once closed. That includes
// KeepMe, which clears WA_DeleteOnClose in its close handler before the base handler runs.
TEST(BaseForms, FloatingWindowsStayOnTopAndAreFreedWhenClosed)
{
    // a descendant whose close handler asks to be kept is freed all the same
    struct KeepMe : TWinFrm
    {
        void closeEvent(QCloseEvent *e) override
        {
            setAttribute(Qt::WA_DeleteOnClose, false);
            TWinFrm::closeEvent(e);
        }
    };
    const std::function<TWinFrm *()> makers[] = {
        [] { return new TWinFrm(); },
        [] { return static_cast<TWinFrm *>(new TListFrm()); },
        [] { return static_cast<TWinFrm *>(new KeepMe()); },
    };
    for (std::size_t i = 0; i < std::size(makers); ++i) {
        SCOPED_TRACE(i);
        QPointer<TWinFrm> w = makers[i]();
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        w->show();
        EXPECT_TRUE(w->close());
        // Deferred deletes are only carried out when posted events are processed, so this call
        // lets a deleteLater take effect before the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // Cleans up if the window survived despite the failed check; deleting a null pointer does
        // nothing.
        delete w.data();
    }
}

// An operator editor window gives the topic "OperatorEditor". PageOf maps each known topic to
// ":/help/<topic>.html" and falls back to the index page for an unknown or empty topic.
TEST(BaseForms, HelpTopicIsTheWindowNameWithoutItsSuffix)
{
    const TOperatorEditorFrm editor;
    EXPECT_EQ(HelpTopicOf(&editor), u"OperatorEditor"_s);
    for (const QString &topic :
         { u"Login"_s, u"PasswordChanger"_s, u"Operators"_s, u"OperatorEditor"_s, u"CompanyInfo"_s, u"DBConfig"_s })
        EXPECT_EQ(THelpViewer::PageOf(topic), u":/help/%1.html"_s.arg(topic)) << topic.toStdString();
    for (const QString &unknown : { u"NoSuchWindow"_s, QString() })
        EXPECT_EQ(THelpViewer::PageOf(unknown), u":/help/index.html"_s) << unknown.toStdString();
}

// Each listed topic must resolve to its own page rather than to the index fallback.
TEST(HelpPages, EveryWindowOfTheProgramHasItsOwnPage)
{
    const char16_t *topics[] = { u"mainty",          u"Login",    u"PasswordChanger", u"Operators", u"OperatorEditor",
                                 u"CompanyInfo",     u"DBConfig", u"DeptEdit",        u"Equicata",  u"Equikind",
                                 u"EquiStatusEdit",  u"PickList", u"AssetEdit",       u"AssetFind", u"AssetPick",
                                 u"CodeRightEditor", u"faq" };
    for (const char16_t *topic : topics) {
        const QString t = QString::fromUtf16(topic);
        EXPECT_EQ(THelpViewer::PageOf(t), u":/help/%1.html"_s.arg(t)) << t.toStdString();
    }
}
