#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "grids/FileOpener.h"
#include "proj/KeyValue.h"
#include "proj/ZqProj.h"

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
        m_savedKeyValue = GKeyValue;
        GKeyValue = new TKeyValue2();
        if (!GCompany)
            GCompany = new TCompany();
        m_savedCompany = *GCompany;
        CurrentOperator->LoadOperator(u"sa"_s);
        m_savedOpener = SetDocumentOpener([this](const QString &address) {
            opened << address;
            return true;
        });
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        delete form;
        SetDocumentOpener(m_savedOpener);
        *GCompany = m_savedCompany;
        delete GKeyValue;
        GKeyValue = m_savedKeyValue;
        ShellTest::TearDown();
    }
    QAction *Action(const QString &name) { return Find<QAction>(form, name); }
    // The start-up box as stored, read past the cache.
    bool StoredTipPrompt() { return Scalar(u"select Vbool from keyvalue where KeyId=1"_s).toBool(); }
    QStringList ReportFiles() { return QDir(home.filePath(u"reports"_s)).entryList({ u"feedback-*.txt"_s }); }

    TmaintyFrm *form = nullptr;
    QStringList opened;

private:
    TKeyValue2 *m_savedKeyValue = nullptr;
    TCompany m_savedCompany;
    DocumentOpener m_savedOpener;
};

TEST_P(HelpMenu, ListsItsItemsInOrder)
{
    QStringList texts;
    for (const QAction *a : form->HelpMenu->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    EXPECT_EQ(texts, (QStringList { u"帮助文件"_s, u"常见问题"_s, u"自述文件"_s, u"最新功能"_s })) << Shown(texts);
}

TEST_P(HelpMenu, ReadmeAndWhatsNewAreShownInTheHelpViewer)
{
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
        const QString page = u":/help/%1.html"_s.arg(c.topic);
        EXPECT_EQ(THelpViewer::PageOf(c.topic), page); // shipped with the program
        THelpViewer *viewer = THelpViewer::Instance();
        EXPECT_EQ(viewer->Browser->source(), QUrl(u"qrc"_s + page));
        EXPECT_TRUE(viewer->Browser->toPlainText().contains(c.heading)) << viewer->Browser->toPlainText().toStdString();
        viewer->close();
    }
    EXPECT_TRUE(prompter->Texts().isEmpty()) << Shown(prompter->Texts());
}

ZQ_INSTANTIATE_ENGINES(HelpMenu);
