#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "forms/Command.h"
#include "grids/GridTypes.h"
#include "grids/Gridcx.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/Dept.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetFindFrm.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "proj/DemoData.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

// Every kind of window runs its commands through the one command path: a
// database error shows one box and leaves the window open and usable, a
// silent abort shows none, and no command starts inside another of the same
// window.
class CommandPath : public ShellTest
{
protected:
    // One command of one kind of window.
    struct Case
    {
        std::string Name;
        // Opens the window (the test shows it).
        std::function<QWidget *()> Open;
        // The table without which the command fails with a database error.
        QString Table;
        // The command as the user starts it.
        std::function<void(QWidget *)> Command;
        // Whether the command went through, once the table is back.
        std::function<bool(QWidget *)> Ran;
        // A command of the same window that ends in a silent abort.
        std::function<void(QWidget *)> Refused;
    };

    struct Box
    {
        QString Message;
        QString ClassName;
    };

    void SetUp() override
    {
        ShellTest::SetUp();
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        TDemoOptions options;
        options.Equipment = 30;
        options.History = false;
        FillDemoData(*db, options);
        AddOperatorRow(u"keeper"_s, u"pw"_s);
        AddOperatorRow(u"wang"_s, u"pw"_s);
        SetExceptionHandler([this](const QString &message, const QString &className) {
            boxes << Box { message, className };
        });
        GridRights::SetCheck([](int right) { CurrentOperator->CheckRight(right); });
    }
    void TearDown() override
    {
        delete window.data();
        assets.reset();
        depts.reset();
        GridRights::SetCheck({});
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    void LoginAsSa()
    {
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    // An operator without a single right: a command that checks one shows
    // the refusal and ends silently.
    void LoginWithoutRights()
    {
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = QString();
    }
    // Modal windows are recorded by name and answered as the case wants;
    // with abort set they give up at once with a silent abort.
    void AnswerModals(int answer, bool abort = false)
    {
        modal.On([this, answer, abort](QDialog *d, int) -> int {
            shown << d->objectName();
            if (abort)
                throw EAbort();
            return answer;
        });
    }
    // Takes the table away (the commands reading it fail) or brings it back.
    void Hide(const QString &table, bool hidden)
    {
        const QString gone = table + u"_gone"_s;
        db->ExecSql(u"alter table %1 rename to %2"_s.arg(hidden ? table : gone, hidden ? gone : table));
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    int FirstAssetId() { return Count(u"select min(Id) from equipments"_s); }
    TAssetEditFrm *OpenCard()
    {
        TAssetData data;
        EXPECT_TRUE(TAssetSet::LoadData(FirstAssetId(), data));
        return OpenAsset(nullptr, nullptr, data);
    }
    std::string ExceptionBoxes() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out << b.ClassName + u": "_s + b.Message;
        return Shown(out);
    }

    template<class W> static W *As(QWidget *w)
    {
        auto *f = qobject_cast<W *>(w);
        if (!f)
            throw std::logic_error("unexpected window " + w->objectName().toStdString());
        return f;
    }

    QList<Case> Cases();

    QList<Box> boxes;
    QStringList shown;
    QPointer<QWidget> window;
    std::unique_ptr<TAssetSet> assets;
    std::unique_ptr<TDeptSet> depts;
    std::optional<TCodeRightData> savedRight;
};

QList<CommandPath::Case> CommandPath::Cases()
{
    const auto card = [](QWidget *w) { return As<TAssetEditFrm>(w); };
    const auto list = [](QWidget *w) { return Find<QListWidget>(As<TOperatorsFrm>(w), u"ListView1"_s); };
    const auto press = [](QWidget *w, const QString &button) { Find<QPushButton>(w, button)->click(); };
    const auto select = [list](QWidget *w, const QString &loginId) {
        const auto items = list(w)->findItems(loginId, Qt::MatchExactly);
        if (items.size() != 1)
            throw std::logic_error("not listed: " + loginId.toStdString());
        items.front()->setSelected(true);
    };
    return {
        // the main window: "查找" opens the find window, then reads the ledger
        { "MainWindowAction",
          [this] {
              auto *form = new TmaintyFrm();
              form->AfterLogin();
              AnswerModals(QDialog::Accepted);
              return form;
          },
          u"equipments"_s, [](QWidget *w) { As<TmaintyFrm>(w)->FindAction1->trigger(); },
          [this](QWidget *w) {
              return shown == QStringList { u"AssetFindFrm"_s } && As<TmaintyFrm>(w)->Grid->EquipmentSet()->Active();
          },
          [this](QWidget *w) {
              LoginWithoutRights();
              As<TmaintyFrm>(w)->AddAction1->trigger();
          } },
        // a dialog's button: the department picker of the find window
        { "DialogButton",
          [this] {
              assets = std::make_unique<TAssetSet>();
              return new TAssetFindFrm(assets->Where);
          },
          u"department"_s, [](QWidget *w) { As<TAssetFindFrm>(w)->btnDept1->click(); },
          [this](QWidget *) { return shown == QStringList { u"DeptEditFrm"_s }; },
          [this](QWidget *w) {
              AnswerModals(QDialog::Rejected, true);
              As<TAssetFindFrm>(w)->btnDept1->click();
          } },
        // a management window's button: deleting an operator
        { "InfoDialogButton", [] { return new TOperatorsFrm(); }, u"operator"_s,
          [this, select, press](QWidget *w) {
              select(w, u"wang"_s);
              prompter->QueueOk(true);
              press(w, u"btnDelete1"_s);
          },
          [this, list](QWidget *w) {
              return Count(u"select count(*) from operator where LoginId='wang'"_s) == 0
                  && list(w)->findItems(u"wang"_s, Qt::MatchExactly).isEmpty();
          },
          [this, select, press](QWidget *w) {
              select(w, u"keeper"_s);
              AnswerModals(QDialog::Rejected, true);
              press(w, u"btnProp1"_s);
          } },
        // a non-modal window: the card steps to the next piece of equipment
        { "NonModalWindowCommand", [this] { return OpenCard(); }, u"equipments"_s,
          [card](QWidget *w) { card(w)->btnNext1->click(); },
          [this, card](QWidget *w) { return card(w)->Mode() == 1 && card(w)->Id() > FirstAssetId(); },
          [this, card](QWidget *w) {
              LoginWithoutRights();
              card(w)->btnNew1->click();
          } },
        // a grid's context menu: saving the column layout
        { "GridContextMenuAction",
          [this] {
              depts = std::make_unique<TDeptSet>();
              depts->Open();
              auto *host = new QWidget();
              host->setObjectName(u"GridHost"_s);
              new TGridcx(host, 9001, depts->DataSet());
              return host;
          },
          u"syscols"_s, [](QWidget *w) { w->findChild<TGridcx *>()->ActionTableStyleSave->trigger(); },
          [this](QWidget *) { return prompter->LastText() == Info(u"列样式保存成功."_s); },
          [this](QWidget *w) {
              LoginWithoutRights();
              w->findChild<TGridcx *>()->ActionColVisible->trigger();
          } },
        // a tree editor: "设置" of the department picker opens the editor
        { "TreeEditorCommand", [] { return new TDeptEditFrm(TTreeEditFrm::TMode::Pick, -1); }, u"department"_s,
          [](QWidget *w) { As<TDeptEditFrm>(w)->btnSetup1->click(); },
          [this](QWidget *) { return shown == QStringList { u"DeptEditFrm"_s }; },
          [this](QWidget *w) {
              LoginWithoutRights();
              As<TDeptEditFrm>(w)->btnSetup1->click();
          } },
        // the equipment card: "确定" saves the record
        { "EquipmentCardSave", [this] { return OpenCard(); }, u"equipments"_s,
          [card](QWidget *w) {
              card(w)->edtEqiName1->setText(u"改名的设备"_s);
              card(w)->edtPartNo1->setText(u"JX-100"_s);
              card(w)->btnOk1->click();
          },
          [this, card](QWidget *w) {
              return card(w)->Mode() == 1
                  && Count(u"select count(*) from equipments where EqiName='改名的设备'"_s) == 1;
          },
          [this, card](QWidget *w) {
              LoginWithoutRights();
              card(w)->edtEqiName1->setText(u"无权改名"_s);
              card(w)->btnOk1->click();
              EXPECT_EQ(card(w)->Mode(), 2);
          } },
    };
}

TEST_P(CommandPath, AnErrorShowsOneBoxAnAbortNoneAndTheWindowGoesOn)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.Name);
        LoginAsSa();
        shown.clear();
        AnswerModals(QDialog::Rejected);
        window = c.Open();
        QWidget *w = window;
        ASSERT_TRUE(w);
        w->show();
        const QString className = QString::fromLatin1(w->metaObject()->className());

        // a database error: one box, named after the window, which stays open
        boxes.clear();
        Hide(c.Table, true);
        c.Command(w);
        Hide(c.Table, false);
        ASSERT_EQ(boxes.size(), 1) << ExceptionBoxes();
        EXPECT_EQ(boxes.front().ClassName, className);
        EXPECT_FALSE(boxes.front().Message.isEmpty());
        ASSERT_TRUE(window);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(CommandRunning(w));

        // the window is usable: the command runs again, now through
        boxes.clear();
        shown.clear();
        prompter->ClearEntries();
        c.Command(w);
        EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();
        EXPECT_TRUE(c.Ran(w));

        // a silent abort: no box, the window still open
        boxes.clear();
        c.Refused(w);
        EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();
        ASSERT_TRUE(window);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(CommandRunning(w));
        delete window.data();
    }
}

// ---------------------------------------------------------------------------
// The guard

namespace {

// A window with buttons whose commands the test writes.
struct TestWindow
{
    explicit TestWindow(const QString &name, int buttons)
    {
        widget.setObjectName(name);
        auto *layout = new QHBoxLayout(&widget);
        for (int i = 0; i < buttons; ++i) {
            auto *b = new QPushButton(u"%1"_s.arg(i), &widget);
            layout->addWidget(b);
            button << b;
        }
    }
    QWidget widget;
    QList<QPushButton *> button;
};

} // namespace

TEST_P(CommandPath, NoCommandStartsInsideAnotherOfItsWindow)
{
    TestWindow first(u"first"_s, 3), other(u"other"_s, 1);
    QStringList ran;
    // the second button's command and the other window's, started from inside
    // the first button's command
    ConnectCommand(first.button[1], &QPushButton::clicked, &first.widget, [&] { ran << u"second"_s; });
    ConnectCommand(other.button[0], &QPushButton::clicked, &other.widget, [&] {
        ran << u"other"_s;
        EXPECT_TRUE(CommandRunning(&first.widget));
        EXPECT_TRUE(CommandRunning(&other.widget));
    });
    // a reaction of the window (its own tab changed by the command) joins it
    ConnectReaction(first.button[2], &QPushButton::toggled, &first.widget,
                    [&](bool on) { ran << u"reaction %1"_s.arg(int(on)); });
    first.button[2]->setCheckable(true);
    ConnectCommand(first.button[0], &QPushButton::clicked, first.button[0], [&] {
        ran << u"first"_s;
        EXPECT_TRUE(CommandRunning(first.button[1]));
        EXPECT_FALSE(RunCommand(&first.widget, [&] { ran << u"nested"_s; }));
        first.button[1]->click();
        other.button[0]->click();
        first.button[2]->setChecked(true);
    });
    first.button[0]->click();
    EXPECT_EQ(ran, (QStringList { u"first"_s, u"other"_s, u"reaction 1"_s })) << Shown(ran);
    EXPECT_FALSE(CommandRunning(&first.widget));
    EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();

    // afterwards every command of the window runs again, the reaction on its
    // own as well
    ran.clear();
    first.button[1]->click();
    first.button[2]->setChecked(false);
    EXPECT_EQ(ran, (QStringList { u"second"_s, u"reaction 0"_s })) << Shown(ran);
}

TEST_P(CommandPath, AReactionsErrorIsReportedOnceWhenItsCommandEnds)
{
    TestWindow w(u"window"_s, 2);
    w.button[1]->setCheckable(true);
    QStringList ran;
    ConnectReaction(w.button[1], &QPushButton::toggled, &w.widget, [&] {
        ran << u"reaction"_s;
        throw EDatabaseError(u"读取失败"_s);
    });
    ConnectCommand(w.button[0], &QPushButton::clicked, &w.widget, [&] {
        w.button[1]->toggle();
        // the command goes on; the box waits for its end
        EXPECT_TRUE(boxes.isEmpty());
        ran << u"command"_s;
        w.button[1]->toggle();
    });
    w.button[0]->click();
    EXPECT_EQ(ran, (QStringList { u"reaction"_s, u"command"_s, u"reaction"_s })) << Shown(ran);
    ASSERT_EQ(boxes.size(), 1) << ExceptionBoxes();
    EXPECT_EQ(boxes.front().Message, u"读取失败"_s);
    EXPECT_EQ(boxes.front().ClassName, u"QWidget"_s);

    // on its own the reaction is a command of its own, with its own box
    boxes.clear();
    w.button[1]->toggle();
    EXPECT_EQ(boxes.size(), 1) << ExceptionBoxes();
    // a silent abort inside a command shows nothing and ends only the command
    boxes.clear();
    EXPECT_FALSE(RunCommand(&w.widget, [] { throw EAbort(); }));
    EXPECT_TRUE(RunCommand(&w.widget, [] {}));
    EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();
}

TEST_P(CommandPath, ABusyDatabaseIsSaidPlainlyWithoutADefectReport)
{
    TestWindow w(u"window"_s, 1);
    prompter->ClearEntries();
    EXPECT_FALSE(RunCommand(&w.widget, [] { throw TDatabase::BusyError(true, u"database is locked\r\ncommit"_s); }));
    EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();
    ASSERT_EQ(prompter->Entries().size(), 1);
    EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter->LastText(), u"\r\n"_s + TDatabase::BusyError(true, QString()).Message() + u"\t"_s);
    EXPECT_FALSE(prompter->LastText().contains(u"commit"_s));
    EXPECT_TRUE(RunCommand(&w.widget, [] {}));
}

TEST_P(CommandPath, AModalDialogRunsItsCommandsWhileItsOwnerWaits)
{
    LoginAsSa();
    TOperatorsFrm form;
    const auto items = Find<QListWidget>(&form, u"ListView1"_s)->findItems(u"wang"_s, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    items.front()->setSelected(true);
    // while the editor is open over the list, the list's own commands are
    // refused and the editor's run
    modal.On([&](QDialog *d, int) -> int {
        auto *editor = As<TOperatorEditorFrm>(d);
        Find<QPushButton>(&form, u"btnDelete1"_s)->click();
        EXPECT_EQ(Count(u"select count(*) from operator where LoginId='wang'"_s), 1);
        Type(editor, { { u"edtName1"_s, u"王工"_s } });
        return PressOk(editor);
    });
    Find<QPushButton>(&form, u"btnProp1"_s)->click();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    EXPECT_EQ(OperatorValue(u"Name"_s, u"wang"_s), u"王工"_s);
    EXPECT_TRUE(boxes.isEmpty()) << ExceptionBoxes();
}

ZQ_INSTANTIATE_ENGINES(CommandPath);
