/*
 * Tests the main window's help menu once for each database engine the suite is instantiated for.
 * SetUp swaps in a fresh key-value store, keeps a copy of the global company record, logs in "sa",
 * replaces the document opener with one that only records addresses, and then builds the main
 * form. Each test triggers a menu action by its object name and drives the resulting modal window
 * through the modal hook. It then checks the prompter's messages, the recorded addresses, files
 * written under the home reports folder and values read straight from the keyvalue table. TearDown
 * restores each saved global in the reverse order, so later tests see the previous state.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "grids/FileOpener.h"
#include "proj/KeyValue.h"
#include "proj/ZqProj.h"
#include "proj/ui/AboutFrm.h"
#include "proj/ui/DailyTipFrm.h"
#include "proj/ui/FeedbackFrm.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QUrlQuery>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The help menu of the main window and the windows it opens, on a fresh
// database with "sa" logged in; what the desktop would open is recorded.
class HelpMenu : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The old store is kept so TearDown can put it back, and the fresh one gives each test
        // new-database values such as the start-up tip prompt being on.
        m_savedKeyValue = GKeyValue;
        GKeyValue = new TKeyValue2();
        // The company record is created only when absent, so the copy on the next line always has
        // a source to read.
        if (!GCompany)
            GCompany = new TCompany();
        m_savedCompany = *GCompany;
        CurrentOperator->LoadOperator(u"sa"_s);
        // The opener records each address and reports success, so no desktop program starts; the
        // previous opener is returned here and restored in TearDown.
        m_savedOpener = SetDocumentOpener([this](const QString &address) {
            opened << address;
            return true;
        });
        // The form is built only after the login and the recording opener are in place.
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        // The form goes first, before the opener and key-value store it was built with are swapped
        // back.
        delete form;
        SetDocumentOpener(m_savedOpener);
        *GCompany = m_savedCompany;
        delete GKeyValue;
        GKeyValue = m_savedKeyValue;
        ShellTest::TearDown();
    }
    // The action is found by its object name, for example "ReadmeAction1".
    QAction *Action(const QString &name) { return Find<QAction>(form, name); }
    // The start-up box as stored, read past the cache.
    bool StoredTipPrompt() { return Scalar(u"select Vbool from keyvalue where KeyId=1"_s).toBool(); }
    // Only the names are returned, not paths, and the list is empty while the reports folder does
    // not exist.
    QStringList ReportFiles() { return QDir(home.filePath(u"reports"_s)).entryList({ u"feedback-*.txt"_s }); }

    TmaintyFrm *form = nullptr;
    // Every address handed to the opener is appended here, in order; tests clear it between cases.
    QStringList opened;

private:
    TKeyValue2 *m_savedKeyValue = nullptr;
    TCompany m_savedCompany;
    DocumentOpener m_savedOpener;
};

TEST_P(HelpMenu, ListsItsItemsInOrder)
{
    QStringList texts;
    // Separators are skipped so only item texts are compared, and QStringList equality also checks
    // their order.
    for (const QAction *a : form->HelpMenu->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    EXPECT_EQ(texts,
              (QStringList { u"帮助文件"_s, u"常见问题"_s, u"自述文件"_s, u"最新功能"_s, u"每日一帖"_s, u"在线反馈"_s,
                             u"浏览官方网站"_s, u"发送电子邮件..."_s, u"关于..."_s }))
        << Shown(texts);
}

TEST_P(HelpMenu, ReadmeAndWhatsNewAreShownInTheHelpViewer)
{
    // Each case gives the action's object name, the topic the viewer should record and a heading
    // that the page must contain.
    const struct
    {
        const char *action;
        QString topic;
        QString heading;
    } cases[]
        = { { "ReadmeAction1", u"readme"_s, u"自述文件"_s }, { "WhatsNewAction1", u"whatsnew"_s, u"最新功能"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Action(QString::fromLatin1(c.action))->trigger();
        EXPECT_EQ(THelpViewer::LastTopic(), c.topic);
        // The page path is built from the topic, so "readme" gives ":/help/readme.html", and the
        // browser source should then be "qrc:/help/readme.html".
        const QString page = u":/help/%1.html"_s.arg(c.topic);
        EXPECT_EQ(THelpViewer::PageOf(c.topic), page); // shipped with the program
        THelpViewer *viewer = THelpViewer::Instance();
        EXPECT_EQ(viewer->Browser->source(), QUrl(u"qrc"_s + page));
        EXPECT_TRUE(viewer->Browser->toPlainText().contains(c.heading)) << viewer->Browser->toPlainText().toStdString();
        // The viewer is closed before the next case uses it again through Instance.
        viewer->close();
    }
    // Neither item may raise a message box.
    EXPECT_TRUE(prompter->Texts().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(HelpMenu, EachItemOpensItsWindowWithItsOwnHelpPage)
{
    const struct
    {
        const char *action;
        const char *window;
        QString topic;
    } cases[] = {
        { "DailyTipAction1", "DailyTipFrm", u"DailyTip"_s },
        { "FeedbackAction1", "FeedbackFrm", u"Feedback"_s },
        { "AboutAction1", "AboutFrm", u"About"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        QString shown;
        QString topic;
        // The handler records the dialog's object name and help topic, then rejects it, so each
        // window closes without doing anything.
        modal.On([&](QDialog *d, int) -> int {
            shown = d->objectName();
            topic = HelpTopicOf(d);
            return QDialog::Rejected;
        });
        Action(QString::fromLatin1(c.action))->trigger();
        EXPECT_EQ(modal.calls, 1);
        EXPECT_EQ(shown, QString::fromLatin1(c.window));
        EXPECT_EQ(topic, c.topic);
        // The topic's page follows the same pattern, for example "About" gives
        // ":/help/About.html".
        EXPECT_EQ(THelpViewer::PageOf(c.topic), u":/help/%1.html"_s.arg(c.topic));
    }
    EXPECT_TRUE(prompter->Texts().isEmpty()) << Shown(prompter->Texts());
    // Opening these windows must not hand any address to the desktop opener.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(HelpMenu, TipsGoRoundAndTheStartUpBoxIsStored)
{
    const QStringList tips = TDailyTipFrm::Tips();
    // At least 15 tips are required so that the wrap-around steps below move between distinct
    // tips.
    ASSERT_GE(tips.size(), 15);
    const int count = int(tips.size());
    ASSERT_TRUE(GKeyValue->DailyTipPrompt()); // a new database shows the tips at start
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TDailyTipFrm>(d);
        // The expected starting tip is derived from today's date and the tip count, in the same
        // way the window derives it.
        const int today = TDailyTipFrm::TipOfDay(QDate::currentDate(), count);
        EXPECT_EQ(f->TipIndex(), today);
        EXPECT_EQ(f->lblTip1->text(), tips.at(today));
        EXPECT_TRUE(f->chkShowAtStart1->isChecked());
        f->btnNext1->click();
        // Next wraps modulo the count, so with 15 tips and today at 14 it shows tip 0.
        EXPECT_EQ(f->lblTip1->text(), tips.at((today + 1) % count));
        f->btnPrior1->click();
        f->btnPrior1->click();
        // One Next and two Priors leave a net step of -1; adding count keeps the operand
        // non-negative, so today 0 with 15 tips gives (0+15-1)%15 = 14.
        EXPECT_EQ(f->lblTip1->text(), tips.at((today + count - 1) % count));
        // round the ends
        f->ShowTip(0);
        f->btnPrior1->click();
        EXPECT_EQ(f->lblTip1->text(), tips.last());
        // The counter is 1-based and reads "15/15" on the last of 15 tips.
        EXPECT_EQ(f->lblNumber1->text(), u"%1/%1"_s.arg(count));
        f->btnNext1->click();
        EXPECT_EQ(f->lblTip1->text(), tips.first());
        // Clicking the box turns it off, since it started checked.
        f->chkShowAtStart1->click();
        f->btnClose1->click();
        return f->result();
    });
    Action(u"DailyTipAction1"_s)->trigger();
    EXPECT_EQ(modal.calls, 1);
    // The unchecked box must reach the keyvalue table itself, not only the cached value.
    EXPECT_FALSE(StoredTipPrompt());

    // the start-up reads it: nothing now
    modal.On([](QDialog *, int) -> int { return QDialog::Rejected; });
    // A fresh store reads the stored value, standing in for the next start-up.
    TKeyValue2 fresh;
    ASSERT_FALSE(fresh.DailyTipPrompt());
    // With the prompt off, start-up must show no window at all.
    ShowDailyTipsAtStart();
    EXPECT_EQ(modal.calls, 0);

    // set again from the window, the tips appear at the next start
    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TDailyTipFrm>(d);
        EXPECT_FALSE(f->chkShowAtStart1->isChecked());
        // The window now opens unchecked because it reads the stored value, and re-checking it
        // with Accept writes the value back.
        f->chkShowAtStart1->setChecked(true);
        return QDialog::Accepted;
    });
    Action(u"DailyTipAction1"_s)->trigger();
    EXPECT_TRUE(StoredTipPrompt());
    modal.On([](QDialog *d, int) -> int {
        EXPECT_NE(qobject_cast<TDailyTipFrm *>(d), nullptr);
        return QDialog::Accepted;
    });
    // Start-up now shows the tip window, and the stored value stays on afterwards.
    ShowDailyTipsAtStart();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(StoredTipPrompt());
}

TEST_P(HelpMenu, FeedbackIsSavedWithVersionAndOperatorForTheOwnerOnly)
{
    QString feedback = u"希望台账能按购置日期分组。\n谢谢!"_s;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFeedbackFrm>(d);
        EXPECT_EQ(f->edtVersion1->text(), ZqProj::VersionText);
        EXPECT_TRUE(f->edtOperator1->text().contains(u"sa"_s)) << f->edtOperator1->text().toStdString();
        // no text: a message, the window stays
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->LastText(), Info(u"请填写反馈内容。"_s));
        f->edtContact1->setText(u"0571-88886666"_s);
        f->memFeedback1->setPlainText(feedback);
        return PressOk(f);
    });
    Action(u"FeedbackAction1"_s)->trigger();
    const QStringList files = ReportFiles();
    // Exactly one report file is expected, which also fixes which file the message below must
    // name.
    ASSERT_EQ(files.size(), 1);
    const QString path = home.filePath(u"reports/"_s + files.front());
    // The message ends with the full path of the saved file after a CRLF.
    EXPECT_EQ(prompter->LastText(), Info(u"感谢您的反馈!反馈已保存到:\r\n"_s + path));
    const QString text = QString::fromUtf8(FileBytes(path));
    // The saved file must contain the title, both version strings, the operator label, the contact
    // and the full feedback text.
    for (const QString &part : { ZqProj::AppTitle, ZqProj::VersionText, QStringLiteral(CHENGHENG_VERSION),
                                 u"操作员: "_s, u"0571-88886666"_s, feedback })
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    // Because '.' does not match a newline here, the operator label and "sa" must stand on the
    // same line.
    EXPECT_TRUE(text.contains(QRegularExpression(u"操作员: .*sa"_s))) << text.toStdString();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits, and 0600 means owner read and write only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A fresh key-value store has no mail address, so nothing is handed to the opener.
    EXPECT_TRUE(opened.isEmpty()); // no mail address: nothing to mail

    // Cancel saves nothing
    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TFeedbackFrm>(d);
        f->memFeedback1->setPlainText(u"不发了"_s);
        return PressCancel(f);
    });
    Action(u"FeedbackAction1"_s)->trigger();
    // A cancelled window leaves the count at the one file from before.
    EXPECT_EQ(ReportFiles().size(), 1);
}

TEST_P(HelpMenu, FeedbackIsNotWrittenInAReportsFolderOpenToOthers)
{
    const QString reports = home.filePath(u"reports"_s);
    ASSERT_TRUE(QDir().mkdir(reports));
    // chmod sets the mode explicitly, since mkdir's mode can be reduced by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(reports).constData(), 0777), 0);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFeedbackFrm>(d);
        f->memFeedback1->setPlainText(u"希望增加条码打印。"_s);
        // the window stays with the text, saying why
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->LastText(),
                  Info(u"反馈无法保存。\r\n文件夹 %1 允许其他用户写入,为了安全,程序不能使用它。\r\n"
                       u"请用 chmod 700 %1 收回其他用户的权限后再试。"_s.arg(reports)));
        // After the refusal the typed text is still in the window, so it is not lost.
        EXPECT_EQ(f->memFeedback1->toPlainText(), u"希望增加条码打印。"_s);
        return PressCancel(f);
    });
    Action(u"FeedbackAction1"_s)->trigger();
    // The refused save leaves no file behind in the open folder.
    EXPECT_TRUE(QDir(reports).isEmpty());
}

TEST_P(HelpMenu, FeedbackOffersAMailWhenAnAddressIsSet)
{
    GKeyValue->SetMailAddress(u"service@example.com"_s);
    // '&' and '=' separate query items, so this text checks that the body survives URL encoding
    // intact.
    const QString feedback = u"导出 & 打印 = 很方便"_s;
    // Both answers save a file and ask the question, but only "yes" should open a mail address.
    for (const bool yes : { false, true }) {
        SCOPED_TRACE(yes);
        opened.clear();
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TFeedbackFrm>(d);
            f->memFeedback1->setPlainText(feedback);
            return PressOk(f);
        });
        // QueueYes answers the next yes/no question with this value.
        prompter->QueueYes(yes);
        Action(u"FeedbackAction1"_s)->trigger();
        EXPECT_TRUE(prompter->LastText().contains(u"是否现在用电子邮件发送给 service@example.com?"_s))
            << prompter->LastText().toStdString();
        ASSERT_EQ(opened.size(), yes ? 1 : 0);
    }
    // The loop ends on the "yes" pass and clears the list on each pass, so this entry is the
    // mailto address from that pass.
    const QUrl url(opened.front());
    EXPECT_EQ(url.scheme(), u"mailto"_s);
    EXPECT_EQ(url.path(), u"service@example.com"_s);
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), ZqProj::AppTitle + u" 在线反馈"_s);
    const QString body = query.queryItemValue(u"body"_s, QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(feedback)) << body.toStdString();
    EXPECT_TRUE(body.contains(ZqProj::VersionText)) << body.toStdString();
    // A report file is saved on both passes, whatever the answer to the mail question was.
    EXPECT_EQ(ReportFiles().size(), 2); // saved both times
}

TEST_P(HelpMenu, WebSiteAndMailOpenTheStoredAddressesOrSaySoWhenNoneIsSet)
{
    const struct
    {
        const char *action;
        // The key number that the case's address is stored under with SetStr before its action is
        // triggered.
        int key;
        QString address;
        QString opens; // empty: nothing opens
        QString message;
    } cases[] = {
        { "WebSiteAction1", 2, QString(), QString(), u"没有设置官方网站地址。"_s },
        { "WebSiteAction1", 2, u"www.example.com"_s, u"http://www.example.com"_s, QString() },
        { "WebSiteAction1", 2, u"https://example.com/设备"_s, u"https://example.com/%E8%AE%BE%E5%A4%87"_s, QString() },
        { "MailAction1", 3, QString(), QString(), u"没有设置电子邮件地址。"_s },
        { "MailAction1", 3, u"service@example.com"_s,
          u"mailto:service@example.com?subject=%E6%BE%84%E8%A1%A1%E8%AE%BE%E5%A4%87%E7%AE%A1%E7%90%86%E7%B3%BB%E7%BB%9F"_s,
          QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.address.toStdString());
        opened.clear();
        prompter->ClearEntries();
        // An empty address leaves the key unset, which the action reports with a message instead
        // of opening anything.
        GKeyValue->SetStr(c.key, c.address);
        Action(QString::fromLatin1(c.action))->trigger();
        // Each case opens either exactly one address or none.
        EXPECT_EQ(opened, c.opens.isEmpty() ? QStringList() : QStringList { c.opens });
        EXPECT_EQ(prompter->Texts(), c.message.isEmpty() ? QStringList() : QStringList { Info(c.message) })
            << Shown(prompter->Texts());
    }
    // The last case's address is read from the keyvalue table, which shows that SetStr writes
    // through to the database.
    EXPECT_EQ(Scalar(u"select Vstr from keyvalue where KeyId=3"_s).toString(), u"service@example.com"_s);
}

TEST_P(HelpMenu, AboutShowsVersionAndDatabaseAndTheCompanyReadOnly)
{
    GCompany->CompanyName = u"澄衡机械厂"_s;
    GCompany->Tel = u"0571-12345678"_s;
    QString libraries;
    // The company window is the second modal call, opened from inside the About handler by the
    // user-info button.
    modal.On([&](QDialog *d, int call) -> int {
        if (call == 2) { // the company, read-only
            auto *c = As<TCompanyInfoFrm>(d);
            // The disabled OK button together with read-only edits means the About path cannot
            // change the company.
            EXPECT_FALSE(c->OkBtn1->isEnabled());
            EXPECT_EQ(c->CompanyName(), u"澄衡机械厂"_s);
            EXPECT_EQ(c->Tel(), u"0571-12345678"_s);
            EXPECT_TRUE(Edit(c, u"EdtCompany1"_s)->isReadOnly());
            EXPECT_TRUE(Find<QPlainTextEdit>(c, u"MemIntrol1"_s)->isReadOnly());
            return PressCancel(c);
        }
        auto *f = As<TAboutFrm>(d);
        EXPECT_EQ(f->lblVersion1->text(),
                  u"版本: %1 (%2)"_s.arg(ZqProj::VersionText, QStringLiteral(CHENGHENG_VERSION)));
        // The build date must be exactly "编译日期: " followed by a yyyy-MM-dd date and nothing else.
        EXPECT_TRUE(f->lblBuildDate1->text().contains(QRegularExpression(u"^编译日期: \\d{4}-\\d{2}-\\d{2}$"_s)))
            << f->lblBuildDate1->text().toStdString();
        const QString database = f->lblDatabase1->text();
        EXPECT_TRUE(database.contains(db->DataSource())) << database.toStdString();
        // The label names the engine in use, and for PostgreSQL it also names the catalog.
        EXPECT_TRUE(database.contains(IsPg() ? u"PostgreSQL"_s : u"SQLite"_s)) << database.toStdString();
        if (IsPg()) {
            EXPECT_TRUE(database.contains(db->ConnectionValue(u"Initial Catalog"_s))) << database.toStdString();
        }
        const QString password = db->ConnectionValue(u"Password"_s);
        // When the connection has a password, it must not appear in the label.
        if (!password.isEmpty()) {
            EXPECT_FALSE(database.contains(password)) << database.toStdString();
        }
        // The text is kept so the library lines can be checked after the window closes.
        libraries = f->memLibraries1->toPlainText();
        EXPECT_EQ(f->btnUserInfo1->text(), u"用户信息"_s);
        f->btnUserInfo1->click();
        f->CloseBtn1->click();
        // After the close button, the window's own result is returned to the caller.
        return f->result();
    });
    Action(u"AboutAction1"_s)->trigger();
    EXPECT_EQ(modal.calls, 2);
    // Each listed library line must appear somewhere in the libraries text.
    for (const QString &line : { u"Qt "_s, u"LGPL 3"_s, u"SQLite - 公有领域"_s, u"libpq"_s, u"PostgreSQL License"_s,
                                 u"libsodium - ISC"_s, u"libxlsxwriter - BSD 2-Clause"_s })
        EXPECT_TRUE(libraries.contains(line)) << line.toStdString() << " in " << libraries.toStdString();
    EXPECT_TRUE(prompter->Texts().isEmpty()) << Shown(prompter->Texts());
}

// Instantiates the parameterized suite; the tests branch on IsPg for the engine in use.
ZQ_INSTANTIATE_ENGINES(HelpMenu);
