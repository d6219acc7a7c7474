/*
 * Drives the accessories and notes windows of the equipment card against rows seeded in SetUp: two
 * equipment rows, an accessory on each, and one note on equipment 1. Tests click buttons, trigger
 * menu actions and answer prompts through prompter, then check the widgets and also the stored
 * rows through Count and Scalar. LogInClerk swaps the current rights partway through a test. The
 * fixture's exception handler collects every message into errors; TearDown requires that list to
 * be empty before it deletes the windows the QPointer members still track and puts the saved
 * global options back.
 */
#include "ShellTestSupport.h"
#include "fields/ui/OptionLabelsFrm.h"
#include "forms/Command.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetSet.h"
#include "ledger/EqiEventSet.h"
#include "ledger/ui/AccessoriesFrm.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/EqiEventFrm.h"
#include "proj/OptionLabels.h"
#include "proj/Options.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// The accessories and notes windows of the equipment card, on two pieces of
// equipment: 1 with one accessory and one note, 2 with one accessory.
class AccessoriesEventsWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The global options are swapped for a fresh set on this database, and TearDown restores
        // the saved pointer after deleting the fresh one.
        m_savedOptions = GOptions;
        GOptions = new TOptions(db);
        CurrentOperator->LoginId = u"sa"_s;
        // Messages are collected instead of shown, so a failing window action shows up as a test
        // failure in TearDown.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Equipment 1 and 2 get codes FJ-1 and FJ-2 and names and part numbers built the same way.
        for (int id : { 1, 2 })
            db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo)values(:Id, :Code, :Name, :PartNo)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"FJ-%1"_s.arg(id)),
                          Param(u"Name"_s, u"机床%1"_s.arg(id)), Param(u"PartNo"_s, u"M%1"_s.arg(id)) });
        // Accessory 1 on equipment 1 has F1 = 2.5; accessory 2 on equipment 2 has a null F1, so
        // both a stored number and a null are present.
        db->ExecSql(u"insert into accessories(Id, EqiId, ProductName, F1)values(1, 1, '卡盘', 2.5), "
                    u"(2, 2, '刀架', null)"_s);
        // The only note, on equipment 1, dated 2024-03-08 09:00, which the double-click case reads
        // back.
        db->ExecSql(u"insert into eqievents(Id, EqiId, EvnDate, Details)values(1, 1, :At, '安装调试')"_s,
                    { Param(u"At"_s, QDateTime(QDate(2024, 3, 8), QTime(9, 0))) });
    }
    void TearDown() override
    {
        // Checked before the handler is removed, so messages raised up to the end of the test are
        // counted.
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        // data() is null for a window already deleted elsewhere, and deleting a null pointer does
        // nothing.
        delete card.data();
        delete accessories.data();
        delete events.data();
        delete GOptions;
        GOptions = m_savedOptions;
        ResetOptionLabels();
        ShellTest::TearDown();
    }

    TAssetData Asset(int id)
    {
        TAssetData d;
        // A failed load is a non-fatal expectation, and the possibly empty data is still returned.
        EXPECT_TRUE(TAssetSet::LoadData(id, d));
        return d;
    }
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    // The current rights become exactly the listed ones, so any right left out is missing.
    void LogInClerk(const QList<int> &rights)
    {
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = RightsText(rights);
    }
    // The refusal text ends with the right's number in parentheses, so each case can tell which
    // right was checked.
    static QString Refusal(int right)
    {
        return Info(u"对不起,您没有该功能的操作权限,请与管理员联系(%1)."_s.arg(right));
    }
    // The captions of the grid's context menu, "-" for a separator.
    static QStringList MenuItems(TzqGridcx *grid)
    {
        QStringList items;
        for (const QAction *a : grid->PopupMenuZq->actions())
            items << (a->isSeparator() ? u"-"_s : a->text());
        return items;
    }
    static QString Column(TzqGridcx *grid, TField *field)
    {
        // The header text of the grid column that ColumnOf finds for the field.
        return grid->Model->headerData(grid->ColumnOf(field), Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // QPointer members turn null if their window is deleted first, which TearDown relies on.
    QPointer<TAssetEditFrm> card;
    QPointer<TAccessoriesFrm> accessories;
    QPointer<TEqiEventFrm> events;
    QStringList errors;

private:
    TOptions *m_savedOptions = nullptr;
};

TEST_P(AccessoriesEventsWindows, AccessoriesAreAddedChangedAndDeletedOnTheTwoPages)
{
    accessories = ShowAccessories(nullptr, Asset(1));
    TAccessoriesFrm *w = accessories;
    EXPECT_EQ(w->windowTitle(), u"附件"_s);
    EXPECT_FALSE(w->Editing());
    // The grid's tag is compared as a bare number.
    EXPECT_EQ(w->Grid1->Tag, 107);
    EXPECT_EQ(w->Grid1->RowCount(), 1);
    const QStringList menu = MenuItems(w->Grid1);
    ASSERT_GE(menu.size(), 3);
    // The menu must end with a separator followed by 删除.
    EXPECT_EQ(menu.mid(menu.size() - 2), (QStringList { u"-"_s, u"删除"_s })) << Shown(menu);

    // a new one, with an empty number box for a null
    w->btnAdd1->click();
    // ASSERT, because the field checks below have no meaning if adding did not start editing.
    ASSERT_TRUE(w->Editing());
    EXPECT_TRUE(w->cbxProductName1->currentText().isEmpty());
    EXPECT_TRUE(w->edtF1->text().isEmpty());
    w->cbxProductName1->setEditText(u"顶尖"_s);
    w->cbxPartNo1->setEditText(u"MT4"_s);
    w->cbxMadein1->setEditText(u"上海"_s);
    w->cbxUnit1->setEditText(u"个"_s);
    w->cbxClassA1->setEditText(u"工具"_s);
    w->edtS1->setText(u"一"_s);
    w->edtF1->setText(u"3.25"_s);
    w->edtF3->setText(u"0"_s);
    w->edtRemark1->setText(u"备用"_s);
    w->btnOk1->click();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(w->Grid1->RowCount(), 2);
    // The new row gets Id 3, after the two seeded ones; F2 was left empty and is stored as null,
    // while F3 typed as "0" is stored as 0.
    EXPECT_EQ(Count(u"select count(*) from accessories where Id=3 and EqiId=1 and ProductName='顶尖' and "
                    u"PartNo='MT4' and Madein='上海' and Unit='个' and ClassA='工具' and S1='一' and F1=3.25 "
                    u"and F2 is null and F3=0 and Remark='备用'"_s),
              1);

    // changing the current row; Cancel leaves it as it was
    w->btnEdit1->click();
    ASSERT_TRUE(w->Editing());
    EXPECT_EQ(w->cbxProductName1->currentText(), u"顶尖"_s);
    EXPECT_EQ(w->edtF1->text(), u"3.25"_s);
    EXPECT_TRUE(w->edtF2->text().isEmpty());
    w->cbxProductName1->setEditText(u"回转顶尖"_s);
    // Cancel discards the typed name, and the stored row still holds 顶尖.
    w->btnCancel1->click();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(Scalar(u"select ProductName from accessories where Id=3"_s).toString(), u"顶尖"_s);
    w->btnEdit1->click();
    w->cbxProductName1->setEditText(u"回转顶尖"_s);
    // Clearing a number box that held a value stores null, not 0.
    w->edtF1->clear();
    w->btnOk1->click();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(Count(u"select count(*) from accessories where Id=3 and ProductName='回转顶尖' and F1 is null"_s), 1);
    // The list's current row reflects the saved change without a reload by the test.
    EXPECT_EQ(w->List()->Set()->ProductNameFld->AsString(), u"回转顶尖"_s);

    // deleting asks; the grid's menu does the same
    prompter->QueueOk(false);
    w->btnDelete1->click();
    EXPECT_EQ(Count(u"select count(*) from accessories where EqiId=1"_s), 2);
    prompter->QueueOk(true);
    // The menu action asks the same question, and this time it is accepted.
    w->DeleteAction1->trigger();
    EXPECT_EQ(Count(u"select count(*) from accessories where Id=3"_s), 0);
    EXPECT_EQ(w->Grid1->RowCount(), 1);
    // Both deletes asked the same question, the declined one and the accepted one.
    EXPECT_EQ(prompter->Texts(), QStringList(2, u"\r\n确定要删除记录吗?\t"_s));
}

// An empty number box is null; a text that is no number is refused with a
// message naming the box, and nothing is stored (never a 0).
TEST_P(AccessoriesEventsWindows, ANumberThatDoesNotParseIsRefused)
{
    accessories = ShowAccessories(nullptr, Asset(1));
    TAccessoriesFrm *w = accessories;
    const struct
    {
        const char *what;
        // A pointer to member, so one loop body can type into each of the three number boxes.
        TzqEdit *TAccessoriesFrm::*box;
        QString text;
        QString message;
    } cases[] = {
        { "letters", &TAccessoriesFrm::edtF1, u"abc"_s, Info(u"数字型1: \"abc\" 不是有效的数字."_s) },
        { "two points", &TAccessoriesFrm::edtF2, u"1.2.3"_s, Info(u"数字型2: \"1.2.3\" 不是有效的数字."_s) },
        { "not finite", &TAccessoriesFrm::edtF3, u"1e999"_s, Info(u"数字型3: \"1e999\" 不是有效的数字."_s) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter->ClearEntries();
        w->btnEdit1->click();
        // Each case starts a fresh edit of accessory 1 and ends with Cancel below, so the cases do
        // not depend on each other.
        ASSERT_TRUE(w->Editing());
        (w->*c.box)->setText(c.text);
        w->btnOk1->click();
        // A refused save keeps the window editing and the typed text in place.
        EXPECT_TRUE(w->Editing());
        EXPECT_EQ(prompter->Texts(), QStringList { c.message });
        // Accessory 1's F1 is still 2.5: the bad text never overwrote it.
        EXPECT_EQ(Scalar(u"select F1 from accessories where Id=1"_s).toDouble(), 2.5);
        // No bad text reached F2 or F3 of any row, not even as 0.
        EXPECT_EQ(Count(u"select count(*) from accessories where F2 is not null or F3 is not null"_s), 0);
        w->btnCancel1->click();
    }
}

TEST_P(AccessoriesEventsWindows, AccessoryCommandsNeedTheirRights)
{
    accessories = ShowAccessories(nullptr, Asset(1));
    TAccessoriesFrm *w = accessories;
    const struct
    {
        const char *what;
        std::function<void()> press;
        int right;
    } cases[] = {
        { "添加", [w] { w->btnAdd1->click(); }, Rights::AssetAdd },
        { "修改", [w] { w->btnEdit1->click(); }, Rights::AssetEdit },
        { "删除", [w] { w->btnDelete1->click(); }, Rights::AssetDelete },
        { "删除 in the menu", [w] { w->DeleteAction1->trigger(); }, Rights::AssetDelete },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The clerk holds the other two rights, so only the right under test is missing; for 删除
        // that is {AssetAdd, AssetEdit}.
        QList<int> others { Rights::AssetAdd, Rights::AssetEdit, Rights::AssetDelete };
        others.removeAll(c.right);
        LogInClerk(others);
        prompter->ClearEntries();
        c.press();
        EXPECT_FALSE(w->Editing());
        EXPECT_EQ(prompter->Texts(), QStringList { Refusal(c.right) });
    }
    // No refused command added or removed a row.
    EXPECT_EQ(Count(u"select count(*) from accessories"_s), 2);
    // saving a change checks again: the right may have gone meanwhile
    CurrentOperator->LoginId = u"sa"_s;
    // The edit is started as "sa", and only then are the rights reduced to AssetAdd.
    w->btnEdit1->click();
    LogInClerk({ Rights::AssetAdd });
    prompter->ClearEntries();
    w->cbxProductName1->setEditText(u"改名"_s);
    w->btnOk1->click();
    // The save is checked against the right held at the moment of OK, so it is refused and the
    // window stays editing.
    EXPECT_TRUE(w->Editing());
    EXPECT_EQ(prompter->Texts(), QStringList { Refusal(Rights::AssetEdit) });
    EXPECT_EQ(Scalar(u"select ProductName from accessories where Id=1"_s).toString(), u"卡盘"_s);
}

// The captions of the spare boxes and columns are the accessory labels as
// they stand when the window is created; "标签" changes them for the next one.
TEST_P(AccessoriesEventsWindows, TheAccessoryLabelsCaptionTheBoxesFromTheNextWindowOn)
{
    accessories = ShowAccessories(nullptr, Asset(1));
    TAccessoriesFrm *w = accessories;
    const QStringList defaults { u"字符型1"_s, u"字符型2"_s, u"字符型3"_s, u"数字型1"_s, u"数字型2"_s, u"数字型3"_s };
    // The six captions in order S1 to S3, then F1 to F3, so index 0 is S1 and index 5 is F3.
    const auto captions = [](TAccessoriesFrm *f) {
        return QStringList { f->lblS1->text(), f->lblS2->text(), f->lblS3->text(),
                             f->lblF1->text(), f->lblF2->text(), f->lblF3->text() };
    };
    const auto columns = [](TAccessoriesFrm *f) {
        TAccessoriesSet *s = f->List()->Set();
        return QStringList { Column(f->Grid1, s->S1Fld), Column(f->Grid1, s->S2Fld), Column(f->Grid1, s->S3Fld),
                             Column(f->Grid1, s->F1Fld), Column(f->Grid1, s->F2Fld), Column(f->Grid1, s->F3Fld) };
    };
    EXPECT_EQ(captions(w), defaults);
    EXPECT_EQ(columns(w), defaults);

    w->btnAdd1->click();
    // The handler stands in for the label dialog opened by btnLabel1 and answers it.
    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TOptionLabelsFrm>(d);
        // only the accessory group
        EXPECT_EQ(f->TreeView1->topLevelItemCount(), 1);
        // AccessoryFloat1 + 2 is the third number slot, the F3 box, which is index 5 of the list.
        for (const auto &[slot, text] : { std::pair { LabelSlot::AccessoryStr1, u"颜色"_s },
                                          std::pair { LabelSlot::AccessoryFloat1 + 2, u"重量"_s } }) {
            f->TreeView1->setCurrentItem(f->LabelNode(slot));
            f->Edit1->selectAll();
            // A key press carrying text replaces the selected text, as typing would.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(f->Edit1, &key);
        }
        return PressOk(As<TADlgFrm>(d));
    });
    w->btnLabel1->click();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(w->Editing());
    // The open window keeps the captions it was built with.
    EXPECT_EQ(captions(w), defaults);

    QStringList renamed = defaults;
    renamed[0] = u"颜色"_s;
    renamed[5] = u"重量"_s;
    // A window created after the change shows the new labels on both the boxes and the grid
    // headers.
    QPointer<TAccessoriesFrm> next = ShowAccessories(nullptr, Asset(1));
    EXPECT_EQ(captions(next), renamed);
    EXPECT_EQ(columns(next), renamed);
    // This second window is not tracked by the fixture, so it is deleted here.
    delete next.data();
}

TEST_P(AccessoriesEventsWindows, NotesAreAddedChangedAndDeletedOnTheTwoPages)
{
    events = ShowEqiEvents(nullptr, 1);
    TEqiEventFrm *w = events;
    EXPECT_EQ(w->windowTitle(), u"事件"_s);
    // The grid's tag is compared as a bare number.
    EXPECT_EQ(w->Grid1->Tag, 121);
    EXPECT_EQ(w->Grid1->RowCount(), 1);
    const QStringList menu = MenuItems(w->Grid1);
    ASSERT_GE(menu.size(), 4);
    // The notes menu starts with 修改 and a separator and ends with a separator and 删除.
    EXPECT_EQ(menu.mid(0, 2), (QStringList { u"修改"_s, u"-"_s })) << Shown(menu);
    EXPECT_EQ(menu.mid(menu.size() - 2), (QStringList { u"-"_s, u"删除"_s })) << Shown(menu);

    // a new note is dated now
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w->btnAdd1->click();
    ASSERT_TRUE(w->Editing());
    const QDateTime dated = w->dtpEvnDate1->AsDateTime().toDateTime();
    EXPECT_GE(dated, before);
    EXPECT_LE(dated, QDateTime::currentDateTime().addSecs(1));
    // The line break in the details is stored as it was typed.
    w->memDetails1->setPlainText(u"更换导轨油\n检查皮带"_s);
    w->btnOk1->click();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(w->Grid1->RowCount(), 2);
    EXPECT_EQ(Count(u"select count(*) from eqievents where Id=2 and EqiId=1"_s), 1);
    EXPECT_EQ(Scalar(u"select Details from eqievents where Id=2"_s).toString(), u"更换导轨油\n检查皮带"_s);

    // a double click changes the current note
    w->List()->DataSet()->First();
    emit w->Grid1->dblClicked();
    ASSERT_TRUE(w->Editing());
    EXPECT_EQ(w->memDetails1->toPlainText(), u"安装调试"_s);
    EXPECT_EQ(w->dtpEvnDate1->AsDate().toDate(), QDate(2024, 3, 8));
    // Only the date part is checked after saving, although a time is set too.
    w->dtpEvnDate1->SetAsDateTime(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    w->memDetails1->setPlainText(u"安装调试完毕"_s);
    w->btnOk1->click();
    EXPECT_FALSE(w->Editing());
    EXPECT_EQ(Scalar(u"select Details from eqievents where Id=1"_s).toString(), u"安装调试完毕"_s);
    EXPECT_EQ(Scalar(u"select EvnDate from eqievents where Id=1"_s).toDateTime().date(), QDate(2024, 3, 10));

    // The menu's 修改 starts the same edit, and Cancel ends it.
    w->EditAction1->trigger();
    ASSERT_TRUE(w->Editing());
    w->btnCancel1->click();
    EXPECT_FALSE(w->Editing());

    // The prompt is answered yes, so the seeded note is deleted and one row is left.
    prompter->QueueOk(true);
    w->btnDelete1->click();
    EXPECT_EQ(Count(u"select count(*) from eqievents where Id=1"_s), 0);
    EXPECT_EQ(w->Grid1->RowCount(), 1);
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n确定要删除记录吗?\t"_s });
}

TEST_P(AccessoriesEventsWindows, NotesWithoutTheRightToWriteAreReadOnly)
{
    // without the right to read them the window does not open
    LogInClerk({ Rights::NoteEdit });
    // Without NoteView, opening throws EAbort after the refusal is shown.
    EXPECT_THROW(ShowEqiEvents(nullptr, 1), EAbort);
    EXPECT_EQ(prompter->Texts(), QStringList { Refusal(Rights::NoteView) });
    // No notes window is left among the top-level widgets after the refusal.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TEqiEventFrm *>(top), nullptr);

    LogInClerk({ Rights::NoteView });
    prompter->ClearEntries();
    events = ShowEqiEvents(nullptr, 1);
    TEqiEventFrm *w = events;
    EXPECT_EQ(w->Grid1->RowCount(), 1);
    // With NoteView alone, every write button and write action is disabled, and only Exit stays
    // usable.
    for (QPushButton *b : { w->btnAdd1, w->btnEdit1, w->btnDelete1 })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->btnExit1->isEnabled());
    EXPECT_FALSE(w->EditAction1->isEnabled());
    EXPECT_FALSE(w->DeleteAction1->isEnabled());
    // Opening read-only shows no message.
    EXPECT_TRUE(prompter->Texts().isEmpty());

    // reached all the same, each is refused
    const struct
    {
        const char *what;
        std::function<void()> command;
    } cases[] = {
        { "double click", [w] { emit w->Grid1->dblClicked(); } },
        { "添加", [w] { RunCommand(w, [w] { w->AddAction(); }); } },
        { "删除", [w] { RunCommand(w, [w] { w->DeleteAction(); }); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter->ClearEntries();
        c.command();
        EXPECT_FALSE(w->Editing());
        EXPECT_EQ(prompter->Texts(), QStringList { Refusal(Rights::NoteEdit) });
    }
    // The refused commands neither added nor deleted a note.
    EXPECT_EQ(Count(u"select count(*) from eqievents"_s), 1);
}

TEST_P(AccessoriesEventsWindows, TheCardOpensBothWindowsAndItsAccessoriesFollowIt)
{
    card = OpenAsset(nullptr, nullptr, Asset(1));
    TAssetEditFrm *c = card;
    EXPECT_TRUE(c->btnAccessory1->isEnabled());
    EXPECT_TRUE(c->btnNote1->isEnabled());

    c->btnAccessory1->click();
    // The accessories window is a child of the card, so findChildren finds it.
    QList<TAccessoriesFrm *> owned = c->findChildren<TAccessoriesFrm *>();
    ASSERT_EQ(owned.size(), 1);
    TAccessoriesFrm *a = owned.first();
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->AssetId(), 1);
    EXPECT_EQ(a->List()->Set()->ProductNameFld->AsString(), u"卡盘"_s);

    // the next record: the same window lists its accessories
    a->btnAdd1->click();
    c->btnNext1->click();
    ASSERT_EQ(c->Id(), 2);
    // The same window now follows equipment 2 and lists its single accessory 刀架.
    EXPECT_EQ(a->AssetId(), 2);
    EXPECT_FALSE(a->Editing());
    EXPECT_EQ(a->Grid1->RowCount(), 1);
    EXPECT_EQ(a->List()->Set()->ProductNameFld->AsString(), u"刀架"_s);

    // pressed again, the window is reused and shown
    a->hide();
    c->btnAccessory1->click();
    EXPECT_EQ(c->findChildren<TAccessoriesFrm *>().size(), 1);
    EXPECT_TRUE(a->isVisible());

    // an empty card: nothing listed, nothing to add to
    c->btnNext1->click();
    ASSERT_EQ(c->Mode(), 0);
    EXPECT_EQ(a->AssetId(), 0);
    EXPECT_EQ(a->Grid1->RowCount(), 0);
    // With no equipment id, Add does not start an edit.
    a->btnAdd1->click();
    EXPECT_FALSE(a->Editing());

    // notes: a new window every time, on the card's record
    c->LoadRecord(1);
    // Two presses open two notes windows, both on equipment 1.
    c->btnNote1->click();
    c->btnNote1->click();
    const QList<TEqiEventFrm *> notes = c->findChildren<TEqiEventFrm *>();
    ASSERT_EQ(notes.size(), 2);
    for (TEqiEventFrm *n : notes) {
        EXPECT_EQ(n->AssetId(), 1);
        EXPECT_EQ(n->Grid1->RowCount(), 1);
    }
    // without the right to read notes, none opens
    LogInClerk({ Rights::AssetAdd });
    c->btnNote1->click();
    EXPECT_EQ(c->findChildren<TEqiEventFrm *>().size(), 2);
    EXPECT_EQ(prompter->Texts(), QStringList { Refusal(Rights::NoteView) });
}

// Instantiates the TEST_P cases above.
ZQ_INSTANTIATE_ENGINES(AccessoriesEventsWindows);
