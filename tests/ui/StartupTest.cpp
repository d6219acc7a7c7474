/*
 * Tests start-up and error-reporting pieces: the splash form's text and picture, the exception
 * handler reached through event delivery and through RunCommand, and the defect report file. Each
 * test points ZqPaths at a fresh temporary data folder and uses a ScriptedPrompter to answer and
 * record prompts. The exception tests create a TPubFrm, and the first one replaces the modal hook
 * so that the report form saves a file instead of waiting for a user.
 */
#include "app/DefectReportFrm.h"
#include "app/MainFrm.h"
#include "app/PubFrm.h"
#include "app/SplashFrm.h"
#include "app/ZqApplication.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "forms/ExecModal.h"
#include "proj/ZqProj.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(Splash, ShowsItsTextAndAppendsAFullStopForAnEmptyHint)
{
    QTemporaryDir home;
    ZqPaths::SetDataFolder(home.path());
    TSplashFrm splash;
    EXPECT_EQ(splash.Label1->text(), u"正在创建数据连接..."_s);
    EXPECT_TRUE(splash.Image1->pixmap().isNull()); // no splash.jpg: text only
    splash.ShowHint(u"正在连接数据库,请稍候..."_s);
    // An empty hint keeps the last hint and adds one full stop to it.
    splash.ShowHint(QString());
    EXPECT_EQ(splash.Label1->text(), u"正在连接数据库,请稍候...."_s);
}

TEST(Splash, LoadsTheSplashPictureOfTheDataFolder)
{
    QTemporaryDir home;
    ZqPaths::SetDataFolder(home.path());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // splash.jpg must exist before the form is built, since the picture is checked right after
    // construction.
    ASSERT_TRUE(img.save(home.filePath(u"splash.jpg"_s), "JPG"));
    TSplashFrm splash;
    EXPECT_FALSE(splash.Image1->pixmap().isNull());
}

TEST(ExceptionHandler, NotifyCatchesSilentAbortsAndReportsErrors)
{
    QTemporaryDir home;
    ZqPaths::SetDataFolder(home.path());
    ScriptedPrompter prompter;
    TPubFrm pub;
    QString savedPath;
    // The hook returns 1 for any dialog; for the report form it also saves and keeps the path. The
    // old hook is restored at the end.
    const auto old = SetExecModalHook([&](QDialog *d) {
        auto *form = qobject_cast<TDefectReportFrm *>(d);
        savedPath = form ? form->SaveReport() : QString();
        return 1;
    });

    QObject target;
    target.setObjectName(u"target"_s);
    struct Thrower : QObject
    {
        std::function<void()> what;
        // Throws from inside event delivery, so the exception passes through the application's
        // event handling.
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                what();
            return QObject::event(e);
        }
    } thrower;

    // An EAbort is silent and produces no prompt at all.
    thrower.what = [] { throw EAbort(); };
    QEvent e1(QEvent::User);
    QApplication::sendEvent(&thrower, &e1);
    EXPECT_TRUE(prompter.Entries().isEmpty());

    thrower.what = [] { throw EZqError(u"保存失败, 没有返回成功值."_s); };
    // Answering No means no report form is opened.
    prompter.QueueYes(false);
    QEvent e2(QEvent::User);
    QApplication::sendEvent(&thrower, &e2);
    ASSERT_EQ(prompter.Entries().size(), 1);
    EXPECT_EQ(prompter.Entries().front().kind, ScriptedPrompter::Kind::YesNo);
    EXPECT_EQ(prompter.Entries().front().icon, Prompter::Icon::Error);
    const QString text = prompter.LastText();
    EXPECT_TRUE(text.startsWith(
        u"\r\n非常抱歉,系统遇到如下异常:\r\n\r\n保存失败, 没有返回成功值.\r\n\r\n您可以点击\"是\"将此问题作为Bug发送到我们的网站上!"_s))
        << text.toStdString();
    EXPECT_TRUE(savedPath.isEmpty()); // "No": no report form

    // Yes opens the report form, and the hook saves a file under reports in the data folder that
    // contains the error text.
    prompter.QueueYes(true);
    QEvent e3(QEvent::User);
    QApplication::sendEvent(&thrower, &e3);
    ASSERT_FALSE(savedPath.isEmpty());
    QFile f(savedPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(report.contains(u"保存失败, 没有返回成功值."_s));
    EXPECT_TRUE(savedPath.startsWith(home.path() + u"/reports/"_s));
    SetExecModalHook(old);
}

TEST(DefectReport, IsSavedForTheOwnerOnlyAndNeverOverAnotherReport)
{
    QTemporaryDir home;
    ZqPaths::SetDataFolder(home.path());
    ScriptedPrompter prompter;
    const QString reports = home.filePath(u"reports"_s);
    // Returns the permission bits of path without following links, or -1 if lstat fails.
    const auto modeOf = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    TDefectReportFrm form(u"保存失败"_s, u"TmaintyFrm"_s);
    // A zero umask makes the modes checked below come from the code itself rather than from the
    // process mask.
    const mode_t old = ::umask(0);
    const QString first = form.SaveReport(), second = form.SaveReport();
    ::umask(old);
    // Two saves within the same second must still get different names.
    EXPECT_NE(first, second); // the same second: a second name
    EXPECT_EQ(modeOf(reports), 0700);
    for (const QString &path : { first, second }) {
        EXPECT_TRUE(path.startsWith(reports + u"/defect-"_s)) << path.toStdString();
        EXPECT_EQ(modeOf(path), 0600) << path.toStdString();
    }

    // a reports folder others may write to: one message, nothing written
    ASSERT_EQ(::chmod(QFile::encodeName(reports).constData(), 0777), 0);
    // With the folder made writable by others, Save shows one message and writes no third file.
    form.findChild<QPushButton *>(u"btnSave"_s)->click();
    EXPECT_EQ(prompter.LastText(),
              u"\r\n错误报告无法保存。\r\n文件夹 %1 允许其他用户写入,为了安全,程序不能使用它。\r\n"
              u"请用 chmod 700 %1 收回其他用户的权限后再试。\t"_s.arg(reports));
    EXPECT_EQ(QDir(reports).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ExceptionHandler, RunCommandSwallowsAbortsAndReportsErrors)
{
    ScriptedPrompter prompter;
    TPubFrm pub;
    // RunCommand returns true only when the callable finishes. An EAbort gives false with no
    // prompt, and any other exception gives false with a prompt containing its message.
    EXPECT_TRUE(RunCommand([] {}));
    EXPECT_FALSE(RunCommand([] { throw EAbort(); }));
    EXPECT_TRUE(prompter.Entries().isEmpty());
    prompter.QueueYes(false);
    EXPECT_FALSE(RunCommand([] { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(prompter.LastText().contains(u"boom"_s));
}
