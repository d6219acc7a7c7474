/*
 * Exercises the pick-list dialog, the field-list window, and the status and kind windows in both
 * edit and pick modes against each database engine. The fixture installs a fresh TKeyValue2 as
 * GKeyValue for every test and restores the previous one afterwards. Helpers dump whole tables as
 * "|"-joined rows and locate a grid cell by a row's id, so each check compares what the table
 * stores with what the grid shows. Concurrent edits come from a second TDatabase connected with
 * the same connection string. The prompter is fed queued yes/no answers to decide whether a
 * refused save reloads the stored rows or keeps the user's edits.
 */
#include "ShellTestSupport.h"
#include "fields/PickItemSet.h"
#include "fields/ui/FieldItemFrm.h"
#include "grids/DataSetModel.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqMemo.h"
#include "ledger/ui/EquiKindFrm.h"
#include "ledger/ui/EquiStatusEditGrid.h"
#include "ledger/ui/EquiStatusFrm.h"
#include "proj/KeyValue.h"
#include "proj/PickListSet.h"
#include "proj/ui/PickListsFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// The pick-list dialog, the status window and the kinds window

class ListEditors : public ShellTest
{
protected:
    // Runs after the shared setup; the previous global pick-list store is remembered so TearDown
    // can put it back.
    void SetUp() override
    {
        ShellTest::SetUp();
        m_savedKeyValue = GKeyValue;
        GKeyValue = new TKeyValue2();
    }
    // Deletes this test's store before restoring the saved pointer, then runs the shared teardown
    // last.
    void TearDown() override
    {
        delete GKeyValue;
        GKeyValue = m_savedKeyValue;
        ShellTest::TearDown();
    }

    // Tests that open an editor call this first; the rights test does not, and there the editors
    // are refused.
    static void LogInAsSa() { CurrentOperator->LoginId = u"sa"_s; }

    // Every row of a query, cells joined by "|".
    QStringList Rows(const QString &sql, const TDBParameters &params = {})
    {
        TRecordSet set(db);
        set.OpenSql(sql, params);
        const TDataSet *ds = set.DataSet();
        QStringList rows;
        for (int i = 0; i < ds->RecordCount(); ++i) {
            QStringList cells;
            for (int f = 0; f < ds->FieldCount(); ++f)
                cells << ds->CellText(i, f);
            rows << cells.join(u'|');
        }
        return rows;
    }
    QStringList Lists() { return Rows(u"select KeyId, Vstr from keyvalue order by KeyId"_s); }
    // Comparing IsGood with a bound true lets each engine's own boolean storage come out as Y or
    // N.
    QStringList Statuses()
    {
        return Rows(u"select Id, Name, case when IsGood=:Yes then 'Y' else 'N' end as Good, ForceColor "
                    u"from equistatus order by Id"_s,
                    { Param(u"Yes"_s, true) });
    }
    QStringList Kinds() { return Rows(u"select Id, KindName, KindNote from equikinds order by Id"_s); }
    // Seeds kinds with ids 1 to 3 and a null note, so an untouched kind reads as "id|name|".
    void SeedKinds()
    {
        const QStringList names { u"进口"_s, u"精密"_s, u"大型"_s };
        for (int i = 0; i < names.size(); ++i)
            db->ExecSql(u"insert into equikinds(Id, KindName, KindNote) values (:Id, :KindName, :KindNote)"_s,
                        { Param(u"Id"_s, i + 1), Param(u"KindName"_s, names[i]), Param(u"KindNote"_s, QString()) });
    }

    // The grid cell of a field in the row with the id.
    static QModelIndex Cell(const TzqGridcx *grid, const TField *idField, int id, const TField *field)
    {
        // Searches the data set's records rather than the model because the id lives in the
        // record; ModelRow then maps the record to the row the model shows.
        const TDataSet *ds = grid->DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->CellValue(r, idField->Index()).toInt() == id)
                return grid->Model->index(grid->Model->ModelRow(r), grid->ColumnOf(field));
        // Throwing makes a missing id fail loudly instead of handing back an invalid index that
        // later checks would silently accept.
        throw std::logic_error("no row with id " + std::to_string(id));
    }
    // Emits the view's clicked signal directly, which reaches the grid's click handling without
    // needing on-screen geometry.
    static void Click(const TzqGridcx *grid, const QModelIndex &index) { emit grid->View->clicked(index); }
    static QString Shows(const TzqGridcx *grid, const QModelIndex &index)
    {
        // Returns the display-role text, which is what the user reads in the cell.
        return grid->Model->data(index).toString();
    }

private:
    TKeyValue2 *m_savedKeyValue = nullptr;
};

TEST_P(ListEditors, EditorsNeedRightOneButPickersDoNot)
{
    const std::pair<const char *, std::function<void()>> editors[] = {
        { "pick lists", [] { ShowPickLists(nullptr); } },
        { "statuses", [] { EditStatuses(nullptr); } },
        { "kinds", [] { EditKinds(nullptr); } },
    };
    for (const auto &[what, command] : editors) {
        SCOPED_TRACE(what);
        // Each editor is refused when the right numbered 1 is missing.
        ExpectRightRefused(command, 1);
    }
    // the same clerk picks statuses and kinds
    prompter->ClearEntries();
    modal.On([](QDialog *d, int) -> int { return PressOk(As<TADlgFrm>(d)); });
    REquiStatus statuses;
    // Both pickers open without that right and are accepted, one modal call each.
    EXPECT_TRUE(PickStatuses(nullptr, statuses));
    QStringList kinds;
    EXPECT_TRUE(PickKinds(nullptr, kinds));
    EXPECT_EQ(modal.calls, 2);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, PickListTreeShowsTheListsAndLocksGroupNodes)
{
    LogInAsSa();
    TPickListFrm form;
    EXPECT_EQ(form.windowTitle(), u"下拉选项"_s);
    EXPECT_EQ(form.Label1->text(), u"一行一项,切勿空行！"_s);
    QTreeWidget *tree = form.TreeView1;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    const QStringList groups { u"设备台账"_s, u"公共"_s };
    QStringList captions;
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(tree->topLevelItem(g)->text(0), groups[g]);
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            captions << tree->topLevelItem(g)->child(i)->text(0);
    }
    EXPECT_EQ(captions,
              (QStringList { u"资金来源"_s, u"ABC分类"_s, u"验收状态"_s, u"文档类别"_s, u"附件分类"_s, u"维修类别"_s,
                             u"维修厂家"_s, u"事故级别"_s, u"事故性质"_s, u"计量单位"_s, u"职工"_s }));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // A group node greys the memo with the palette's button colour; a list node turns it white.
    const QColor buttonFace = form.palette().color(QPalette::Button);
    const struct
    {
        QTreeWidgetItem *node;
        QString caption;
        bool list;
    } cases[] = {
        { tree->topLevelItem(0), u"设备台账"_s, false },
        { form.ListNode(PickListSlot::Unit), u"计量单位"_s, true },
        { tree->topLevelItem(1), u"公共"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ASSERT_NE(c.node, nullptr);
        tree->setCurrentItem(c.node);
        EXPECT_EQ(form.Label3->text(), c.caption);
        EXPECT_EQ(form.Memo1->isEnabled(), c.list);
        // The stored text uses CRLF line breaks, while the memo holds plain LF, so the expected
        // text is converted before comparing.
        const QString shown
            = c.list ? GKeyValue->GetStr(PickListSlot::Unit).replace(u"\r\n"_s, u"\n"_s) : u"请选择子类"_s;
        EXPECT_EQ(form.Memo1->toPlainText(), shown);
        EXPECT_EQ(form.Memo1->palette().color(QPalette::Base), c.list ? QColor(Qt::white) : buttonFace);
        // Selecting a node alone must not mark it changed, or the dialog would write lists the
        // user only looked at.
        EXPECT_FALSE(c.node->data(0, TPickListFrm::ChangedRole).toBool()) << "looking changes nothing";
    }
}

TEST_P(ListEditors, PickListDialogWritesOnlyTheListsThatChanged)
{
    LogInAsSa();
    // Captured once before both passes; only the fund-source and, when confirmed, the employee
    // rows may differ from it afterwards.
    const QStringList before = Lists();
    const struct
    {
        const char *what;
        bool ok;
    } cases[] = { { "cancelled", false }, { "confirmed", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TPickListFrm>(d);
            // only looked at
            f->TreeView1->setCurrentItem(f->ListNode(PickListSlot::FundSource));
            f->TreeView1->setCurrentItem(f->ListNode(PickListSlot::Employee));
            // The empty middle line is kept as typed and, per the later check, becomes an empty
            // item of its own.
            f->Memo1->setPlainText(u"张三\n\n李四"_s);
            EXPECT_TRUE(f->ListNode(PickListSlot::Employee)->data(0, TPickListFrm::ChangedRole).toBool());
            // another workstation changes a list the dialog only showed
            db->ExecSql(u"update keyvalue set Vstr=:Vstr where KeyId=101"_s, { Param(u"Vstr"_s, u"别处改的"_s) });
            return c.ok ? PressOk(f) : PressCancel(f);
        });
        ShowPickLists(nullptr);
        EXPECT_EQ(modal.calls, 1);
        const QStringList after = Lists();
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            // The key is the first "|" section of a row, for example 114 in "114|张三...".
            const int key = after[i].section(u'|', 0, 0).toInt();
            if (key == PickListSlot::FundSource)
                EXPECT_EQ(after[i], u"101|别处改的"_s);
            else if (key == PickListSlot::Employee && c.ok)
                EXPECT_EQ(after[i], u"114|张三\n\n李四"_s);
            else
                EXPECT_EQ(after[i], before[i]) << key;
        }
    }
    // the blank line is an entry of its own
    GKeyValue->Refresh();
    EXPECT_EQ(PickListOf(PickListSlot::Employee), (QStringList { u"张三"_s, QString(), u"李四"_s }));
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, APickListChangedElsewhereIsRefusedAndCanBeReadAgain)
{
    LogInAsSa();
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    for (const bool reread : { false, true }) {
        SCOPED_TRACE(reread ? "read again" : "kept as typed");
        prompter->ClearEntries();
        // The queued answer decides the reread question: no keeps the edits, yes reloads every
        // list.
        prompter->QueueYes(reread);
        const QString elsewhere = reread ? u"别处的职工"_s : u"别处"_s;
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TPickListFrm>(d);
            f->TreeView1->setCurrentItem(f->ListNode(PickListSlot::Unit));
            f->Memo1->setPlainText(u"台"_s);
            f->TreeView1->setCurrentItem(f->ListNode(PickListSlot::Employee));
            f->Memo1->setPlainText(u"张三"_s);
            // The second connection changes the employee list after the dialog loaded it, so
            // saving that list fails its row-version check.
            other.ExecSql(u"update keyvalue set Vstr=:Vstr where KeyId=114"_s, { Param(u"Vstr"_s, elsewhere) });
            const QStringList stored = Lists();
            EXPECT_EQ(PressOk(f), QDialog::Rejected);
            // Unit was edited too, yet neither list is written: a refused save writes nothing.
            EXPECT_EQ(Lists(), stored) << "nothing written";
            EXPECT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
            EXPECT_TRUE(prompter->LastText().startsWith(u"\"职工\" 该记录已于"_s))
                << prompter->LastText().toStdString();
            if (!reread) {
                EXPECT_EQ(f->Memo1->toPlainText(), u"张三"_s) << "the edits stay";
                return PressCancel(f);
            }
            // every list as stored now, none changed; the employee list still shown
            EXPECT_EQ(f->TreeView1->currentItem(), f->ListNode(PickListSlot::Employee));
            // After the reread the memo shows the other station's text, and Unit's edit to "台" is
            // dropped along with its changed flag.
            EXPECT_EQ(f->Memo1->toPlainText(), elsewhere);
            EXPECT_FALSE(f->ListNode(PickListSlot::Unit)->data(0, TPickListFrm::ChangedRole).toBool());
            f->Memo1->setPlainText(elsewhere + u"\n李四"_s);
            return PressOk(f);
        });
        ShowPickLists(nullptr);
    }
    GKeyValue->Refresh();
    // The first pass's "别处" was overwritten by the second pass's "别处的职工", and the append was then
    // saved on top of it.
    EXPECT_EQ(PickListOf(PickListSlot::Employee), (QStringList { u"别处的职工"_s, u"李四"_s }));
    // Unit's edit was discarded by the reread and never saved in either pass.
    EXPECT_NE(PickListOf(PickListSlot::Unit), QStringList { u"台"_s });
}

TEST_P(ListEditors, FieldListsChangedElsewhereAreRefusedAndCanBeReadAgain)
{
    RPickItems lists { { 0, u"颜色"_s, u"红\r\n绿"_s }, { 0, u"产地"_s, u"上海"_s } };
    // Both lists go in with Id 0; the update below uses lists[0].Id, so it relies on SaveAll
    // having set that id.
    ASSERT_TRUE(TPickItemSet::SaveAll(lists, {}));
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    prompter->QueueYes(true);
    {
        TFieldItemFrm form;
        // 颜色 renamed here and elsewhere, a new list added here
        form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
        form.Edit1->setText(u"色彩"_s);
        // setText does not emit textEdited, so the signal is emitted by hand to make the form
        // register the rename as a user edit.
        emit form.Edit1->textEdited(u"色彩"_s);
        // Button1 adds a new list; the reread below discards it along with the rename.
        form.Button1->click();
        other.ExecSql(u"update pickitems set Items='红' where Id=:Id"_s, { Param(u"Id"_s, lists[0].Id) });
        // Includes RowVer so that the check after the refused save would also catch a version bump
        // without any other change.
        const QStringList stored = Rows(u"select Id, Label, Items, RowVer from pickitems order by Id"_s);
        EXPECT_EQ(PressOk(&form), QDialog::Rejected);
        EXPECT_EQ(Rows(u"select Id, Label, Items, RowVer from pickitems order by Id"_s), stored);
        EXPECT_TRUE(prompter->LastText().startsWith(u"\"色彩\" 该记录已于"_s)) << prompter->LastText().toStdString();
        // read again: the lists as stored, 产地 then renamed and saved
        ASSERT_EQ(form.TreeView1->topLevelItemCount(), 2);
        EXPECT_EQ(form.TreeView1->topLevelItem(0)->text(0), u"颜色"_s);
        EXPECT_EQ(form.Memo1->toPlainText(), u"红"_s);
        form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(1));
        form.Edit1->setText(u"产地省份"_s);
        emit form.Edit1->textEdited(u"产地省份"_s);
        const QVariant colours
            = Scalar(u"select RowVer from pickitems where Id=:Id"_s, { Param(u"Id"_s, lists[0].Id) });
        // The colour list still matches its stored row version, so only the renamed second list is
        // written.
        EXPECT_EQ(PressOk(&form), QDialog::Accepted);
        EXPECT_EQ(Scalar(u"select RowVer from pickitems where Id=:Id"_s, { Param(u"Id"_s, lists[0].Id) }), colours)
            << "an unchanged list is not written";
    }
    EXPECT_EQ(Rows(u"select Label, Items from pickitems order by Id"_s),
              (QStringList { u"颜色|红"_s, u"产地省份|上海"_s }));
}

TEST_P(ListEditors, StatusGridDrawsEveryCellInItsRowsColour)
{
    // Row 8 has a null colour, and row 9 has a value that is not a colour name.
    db->ExecSql(u"insert into equistatus(Id, Name, IsGood, ForceColor) values (8, :Name, :Good, null)"_s,
                { Param(u"Name"_s, u"无色"_s), Param(u"Good"_s, true) });
    db->ExecSql(u"insert into equistatus(Id, Name, IsGood, ForceColor) values (9, :Name, :Good, :Color)"_s,
                { Param(u"Name"_s, u"乱色"_s), Param(u"Good"_s, true), Param(u"Color"_s, u"不是颜色"_s) });
    TEquiStatusEditFrm form(nullptr, TEquiStatusEditFrm::fmEdit);
    auto *grid = qobject_cast<TEquiStatusEditGrid *>(form.Grid());
    ASSERT_NE(grid, nullptr);
    TEquiStatusSet *set = form.Statuses();
    // In edit mode the grid has tag 132, no check-box column, and three visible columns.
    EXPECT_EQ(grid->Tag, 132);
    EXPECT_EQ(grid->ColumnOf(set->CheckBoxFld), -1);
    ASSERT_EQ(grid->ColumnCount(), 3);

    const struct
    {
        int id;
        QVariant colour; // invalid: the default colour
    } cases[] = {
        { 7, QColor(255, 0, 0) }, // clRed
        { 1, QColor(0, 128, 0) }, // clGreen
        { 5, QColor(255, 128, 0) }, // $000080FF: blue, green, red bytes
        { 8, QColor(Qt::black) }, // no colour
        { 9, QVariant() }, // no colour by that name
    };
    for (const auto &c : cases) {
        const QModelIndex first = Cell(grid, set->IdFld, c.id, set->StatusFld);
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            const QVariant shown = grid->Model->index(first.row(), column).data(Qt::ForegroundRole);
            // Every column of the row carries the same foreground: a null colour gives black, and
            // an unknown name gives no foreground at all.
            if (c.colour.isValid())
                EXPECT_EQ(shown.value<QColor>(), c.colour.value<QColor>()) << c.id << " column " << column;
            else
                EXPECT_FALSE(shown.isValid()) << c.id << " column " << column;
        }
    }

    // a selected cell keeps its row's colour on white
    auto *delegate = qobject_cast<TEquiStatusDelegate *>(grid->View->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    // The selection's highlight becomes white with the row colour as its text, so a selected row
    // of id 7 still reads in red.
    delegate->initStyleOption(&option, Cell(grid, set->IdFld, 7, set->ForceColorFld));
    EXPECT_EQ(option.palette.color(QPalette::Highlight), QColor(Qt::white));
    EXPECT_EQ(option.palette.color(QPalette::HighlightedText), QColor(255, 0, 0));

    // a colour typed into the grid recolours the row at once
    ASSERT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 9, set->ForceColorFld), u"clBlue"_s));
    EXPECT_EQ(Cell(grid, set->IdFld, 9, set->StatusFld).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
}

TEST_P(ListEditors, StatusEditorSavesEverythingOnOk)
{
    LogInAsSa();
    TEquiStateData saved;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        EXPECT_EQ(f->windowTitle(), u"设备状态"_s);
        EXPECT_FALSE(f->OkBtn1->isEnabled());
        grid->View->setCurrentIndex(Cell(grid, set->IdFld, 6, set->StatusFld));
        // Deleting id 6 only marks the change in the window; the table is written only on OK.
        f->btnDelete1->click();
        EXPECT_TRUE(f->OkBtn1->isEnabled());
        f->btnAdd1->click();
        const QModelIndex name = grid->View->currentIndex();
        EXPECT_EQ(name.column(), grid->ColumnOf(set->StatusFld));
        EXPECT_EQ(name.row(), grid->Model->rowCount() - 1);
        // A new status starts with the name "新状态", marked good, and coloured clBlack.
        EXPECT_EQ(Shows(grid, name), u"新状态"_s);
        EXPECT_EQ(Shows(grid, name.siblingAtColumn(grid->ColumnOf(set->IsGoodFld))), u"是"_s);
        EXPECT_EQ(Shows(grid, name.siblingAtColumn(grid->ColumnOf(set->ForceColorFld))), u"clBlack"_s);
        EXPECT_TRUE(grid->Model->setData(name, u"外借"_s));
        EXPECT_EQ(Statuses().size(), 7) << "nothing is written before OK";
        return PressOk(f);
    });
    // The callback returns true, so the window accepts and closes after this save.
    ASSERT_TRUE(EditStatuses(nullptr, [&](const TEquiStateData &current) {
        saved = current;
        return true;
    }));
    // Row 6 is gone, and the new status received id 8, the next id after 7.
    EXPECT_EQ(Statuses(),
              (QStringList { u"1|在用|Y|clGreen"_s, u"2|备用|Y|clBlue"_s, u"3|闲置|Y|clTeal"_s, u"4|封存|Y|clGray"_s,
                             u"5|维修|N|$000080FF"_s, u"7|报废|N|clRed"_s, u"8|外借|Y|clBlack"_s }));
    // the callback sees the current row with the id it was saved under
    EXPECT_EQ(saved.IdValue(), 8);
    EXPECT_EQ(saved.Name, u"外借"_s);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, GoodIsTickedInACheckBoxNotTypedAsTrueOrFalse)
{
    LogInAsSa();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        const QModelIndex repair = Cell(grid, set->IdFld, 5, set->IsGoodFld); // 维修: not good
        const QModelIndex spare = Cell(grid, set->IdFld, 2, set->IsGoodFld); // 备用: good
        for (const QModelIndex &cell : { repair, spare }) {
            // The good column is checkable but not editable, so it offers a check box instead of a
            // text or combo editor.
            EXPECT_TRUE(cell.flags().testFlag(Qt::ItemIsUserCheckable));
            EXPECT_FALSE(cell.flags().testFlag(Qt::ItemIsEditable)) << "no editor offering False and True";
        }
        EXPECT_EQ(repair.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(spare.data(Qt::CheckStateRole).toInt(), Qt::Checked);
        // The good column's text is "是" when checked and empty when not.
        EXPECT_EQ(Shows(grid, repair), QString());
        EXPECT_EQ(Shows(grid, spare), u"是"_s);
        // the other columns still type their values
        EXPECT_TRUE(repair.siblingAtColumn(grid->ColumnOf(set->StatusFld)).flags().testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(repair.siblingAtColumn(grid->ColumnOf(set->StatusFld)).data(Qt::CheckStateRole).isValid());

        // a letter opens no editor; the space bar ticks and unticks
        grid->View->setCurrentIndex(repair);
        // Pressing a letter on the good cell must not open a combo editor; only the space bar
        // toggles the box.
        QTest::keyClick(grid->View, Qt::Key_T);
        EXPECT_TRUE(grid->View->findChildren<QComboBox *>().isEmpty());
        QTest::keyClick(grid->View, Qt::Key_Space);
        EXPECT_EQ(repair.data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(Shows(grid, repair), u"是"_s);
        // Toggling a check box counts as a change and enables OK.
        EXPECT_TRUE(f->OkBtn1->isEnabled());
        grid->View->setCurrentIndex(spare);
        QTest::keyClick(grid->View, Qt::Key_Space);
        EXPECT_EQ(spare.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        return PressOk(f);
    });
    ASSERT_TRUE(EditStatuses(nullptr));
    // Id 2 became not good and id 5 good; the other rows are as before.
    EXPECT_EQ(Statuses(),
              (QStringList { u"1|在用|Y|clGreen"_s, u"2|备用|N|clBlue"_s, u"3|闲置|Y|clTeal"_s, u"4|封存|Y|clGray"_s,
                             u"5|维修|Y|$000080FF"_s, u"6|待报废|N|clMaroon"_s, u"7|报废|N|clRed"_s }));
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, FailedStatusSaveKeepsTheWindowAndTheEdits)
{
    LogInAsSa();
    // The refused-save message begins with this text, including its leading CRLF.
    const QString failure = u"\r\n数据保存失败"_s;
    // the engine refuses a new status's name
    if (IsPg())
        db->ExecSql(u"alter table equistatus add constraint refuse_name check (Name <> '新状态')"_s);
    else
        db->ExecSql(u"create trigger refuse_name before insert on equistatus when new.Name = '新状态' "
                    u"begin select raise(abort, 'refused'); end"_s);
    const QStringList before = Statuses();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 2, set->StatusFld), u"备用机"_s));
        f->btnAdd1->click();
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
        EXPECT_TRUE(prompter->LastText().startsWith(failure)) << prompter->LastText().toStdString();
        // Guarded so that front() is never called on an empty list when the size check above has
        // already failed.
        if (!prompter->Entries().isEmpty()) {
            EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Error);
        }
        // The seven stored rows plus the added one stay in the set, and the rename of id 2 is
        // still shown.
        EXPECT_EQ(set->RecordCount(), 8);
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 2, set->StatusFld)), u"备用机"_s);
        return PressCancel(f);
    });
    EXPECT_FALSE(EditStatuses(nullptr));
    // Cancel after the failed save leaves every row as it was, including the rename of id 2.
    EXPECT_EQ(Statuses(), before);
}

TEST_P(ListEditors, StaleStatusAndKindListsAreRefusedAndCanBeReadAgain)
{
    LogInAsSa();
    SeedKinds();
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // One case per table; the functions pick that table's form set, name field and dump, so a
    // single loop checks both windows.
    struct Case
    {
        const char *what;
        QString table;
        QString column;
        std::function<bool()> edit;
        std::function<TChoiceSet *(QDialog *)> set;
        std::function<TField *(TChoiceSet *)> name;
        std::function<QStringList()> rows;
        QStringList stored;
    };
    const QList<Case> cases {
        { "statuses",
          u"equistatus"_s,
          u"Name"_s,
          [] { return EditStatuses(nullptr); },
          [](QDialog *d) -> TChoiceSet * { return As<TEquiStatusEditFrm>(d)->Statuses(); },
          [](TChoiceSet *set) { return static_cast<TEquiStatusSet *>(set)->StatusFld; },
          [this] { return Statuses(); },
          { u"1|在用|Y|clGreen"_s, u"2|备用件|Y|clBlue"_s, u"3|闲置|Y|clTeal"_s, u"4|封存|Y|clGray"_s,
            u"5|维修|N|$000080FF"_s, u"6|待报废|N|clMaroon"_s, u"7|报废|N|clRed"_s } },
        { "kinds",
          u"equikinds"_s,
          u"KindName"_s,
          [] { return EditKinds(nullptr); },
          [](QDialog *d) -> TChoiceSet * { return As<TEquikindEditFrm>(d)->Kinds(); },
          [](TChoiceSet *set) { return static_cast<TEquikindSet *>(set)->KindNameFld; },
          [this] { return Kinds(); },
          { u"1|进口|"_s, u"2|备用件|"_s, u"3|大型|"_s } },
    };
    for (const Case &c : cases) {
        for (const bool reread : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (reread ? ", read again" : ", kept as typed"));
            prompter->ClearEntries();
            prompter->QueueYes(reread);
            modal.On([&](QDialog *d, int) -> int {
                auto *f = As<TListEditFrm>(d);
                TChoiceSet *set = c.set(d);
                TzqGridcx *grid = f->Grid();
                // Row 2 is renamed in the window, and a row is added so that the reread can be
                // shown to drop it.
                EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 2, c.name(set)), u"此处改名"_s));
                f->btnAdd1->click();
                // meanwhile another workstation renames the same row
                other.ExecSql(u"update %1 set %2='备用件' where Id=2"_s.arg(c.table, c.column));
                const QStringList stored = c.rows();
                EXPECT_EQ(PressOk(f), QDialog::Rejected);
                EXPECT_EQ(c.rows(), stored) << "nothing written";
                EXPECT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
                EXPECT_TRUE(prompter->LastText().startsWith(u"\"此处改名\" 该记录已于"_s))
                    << prompter->LastText().toStdString();
                // The message names the edited record, quoted, and ends with the reread question
                // answered by QueueYes.
                EXPECT_TRUE(prompter->LastText().endsWith(u"是否重新读取该记录?"_s));
                if (!reread) {
                    EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 2, c.name(set))), u"此处改名"_s) << "the edits stay";
                    return PressCancel(f);
                }
                // the rows as stored now, without the edits
                EXPECT_EQ(set->RecordCount(), stored.size());
                EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 2, c.name(set))), u"备用件"_s);
                EXPECT_FALSE(f->OkBtn1->isEnabled());
                // another row changed now saves, the other workstation's name kept
                EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 3, c.name(set)), u"第三"_s));
                return PressOk(f);
            });
            // The edit function returns false when the user cancels and true after the reread
            // followed by a successful save.
            EXPECT_EQ(c.edit(), reread);
        }
        QStringList expected = c.stored;
        // The expected rows are the stored ones with the name of the third row replaced, for
        // example "3|闲置|Y|clTeal" becoming "3|第三|Y|clTeal".
        expected[2].replace(expected[2].section(u'|', 1, 1), u"第三"_s);
        EXPECT_EQ(c.rows(), expected) << c.what;
    }
}

TEST_P(ListEditors, ASecondSaveFromTheStatusWindowWritesOnlyItsNewChanges)
{
    LogInAsSa();
    // RowVer is read per id to count how many times a row has been written.
    const auto version = [this](int id) {
        return Scalar(u"select RowVer from equistatus where Id=:Id"_s, { Param(u"Id"_s, id) }).toInt();
    };
    const int before2 = version(2), before3 = version(3);
    int saves = 0;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 2, set->StatusFld), u"备用机"_s));
        f->btnAdd1->click();
        // The first save writes the rename and the new row, but the callback refuses, so PressOk
        // reports Rejected while the window stays open.
        EXPECT_EQ(PressOk(f), QDialog::Rejected); // saved, kept open by the callback
        EXPECT_EQ(version(2), before2 + 1);
        EXPECT_EQ(Scalar(u"select count(*) from equistatus"_s).toInt(), 8);
        EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 3, set->StatusFld), u"闲置中"_s));
        return PressOk(f);
    });
    // ++saves > 1 is false on the first save (1) and true on the second (2), so only the second
    // save closes the window.
    EXPECT_TRUE(EditStatuses(nullptr, [&](const TEquiStateData &) { return ++saves > 1; }));
    EXPECT_EQ(saves, 2);
    // Row 2 gains exactly one version over both saves, showing that the second save writes only
    // row 3.
    EXPECT_EQ(version(2), before2 + 1) << "the first change is not written again";
    EXPECT_EQ(version(3), before3 + 1);
    EXPECT_EQ(Scalar(u"select count(*) from equistatus"_s).toInt(), 8) << "the new status is not inserted twice";
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, AStatusWithoutANameIsRefusedBeforeAnythingIsWritten)
{
    LogInAsSa();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        // A name of only spaces is treated as empty.
        EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 3, set->StatusFld), u"   "_s));
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        EXPECT_EQ(prompter->LastText(), u"\r\n名称不能为空,请输入名称.\t"_s);
        // The set's current record moves to the offending row, so the user sees which status has
        // no name.
        EXPECT_EQ(set->IdFld->AsInteger(), 3); // the nameless row is shown
        return PressCancel(f);
    });
    EXPECT_FALSE(EditStatuses(nullptr));
    // The refusal happens before any write, so id 3 keeps its stored name.
    EXPECT_EQ(Scalar(u"select Name from equistatus where Id=3"_s).toString(), u"闲置"_s);
}

TEST_P(ListEditors, StatusPickersReturnTheChosenStatuses)
{
    // The status passed in with id 2 starts checked in the picker.
    REquiStatus chosen { TEquiStateData { QVariant(2), u"备用"_s, true, u"clBlue"_s } };
    int answers = 0;
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        TzqGridcx *grid = f->Grid();
        EXPECT_EQ(f->windowTitle(), u"选择"_s);
        EXPECT_EQ(grid->Tag, 152);
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 2, set->CheckBoxFld)), u"√"_s);
        Click(grid, Cell(grid, set->IdFld, 5, set->CheckBoxFld));
        // A click outside the choice column must not check a row.
        Click(grid, Cell(grid, set->IdFld, 3, set->StatusFld)); // not the choice column
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 5, set->CheckBoxFld)), u"√"_s);
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 3, set->CheckBoxFld)), QString());
        // the caller refuses once: the window stays
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        return PressOk(f);
    });
    ASSERT_TRUE(PickStatuses(nullptr, chosen, [&](const REquiStatus &picked) {
        EXPECT_EQ(picked.size(), 2);
        return ++answers > 1;
    }));
    // The chosen list comes back in id order, with ids 2 and 5, and with each row's stored name.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].IdValue(), 2);
    EXPECT_EQ(chosen[1].IdValue(), 5);
    EXPECT_EQ(chosen[1].Name, u"维修"_s);

    // picking one: a click chooses only that row
    TEquiStateData one { QVariant(3), u"闲置"_s, true, u"clTeal"_s };
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TEquiStatusEditFrm>(d);
        TEquiStatusSet *set = f->Statuses();
        const auto chosenIds = [set] {
            QList<int> ids;
            for (const TEquiStateData &s : set->Checkeds())
                ids << s.IdValue();
            return ids;
        };
        // PickStatus starts with only the passed-in id checked, and a click on another row
        // replaces that choice instead of adding to it.
        EXPECT_EQ(chosenIds(), QList<int> { 3 });
        Click(f->Grid(), Cell(f->Grid(), set->IdFld, 6, set->CheckBoxFld));
        EXPECT_EQ(chosenIds(), QList<int> { 6 });
        return PressOk(f);
    });
    ASSERT_TRUE(PickStatus(nullptr, one));
    EXPECT_EQ(one.IdValue(), 6);
    EXPECT_EQ(one.Name, u"待报废"_s);
    // The single result is filled from the newly chosen row, including its good flag.
    EXPECT_FALSE(one.IsGood);
}

TEST_P(ListEditors, KindEditorWritesAllOnOkAndNothingOnCancel)
{
    LogInAsSa();
    SeedKinds();
    const QStringList before = Kinds();
    for (bool ok : { false, true }) {
        SCOPED_TRACE(ok ? "confirmed" : "cancelled");
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TEquikindEditFrm>(d);
            TEquikindSet *set = f->Kinds();
            TzqGridcx *grid = f->Grid();
            EXPECT_EQ(f->windowTitle(), u"设备标识"_s);
            // In edit mode the kind grid has tag 188 and no check-box column.
            EXPECT_EQ(grid->Tag, 188);
            EXPECT_EQ(grid->ColumnOf(set->CheckBoxFld), -1);
            EXPECT_FALSE(f->OkBtn1->isEnabled());
            EXPECT_TRUE(grid->Model->setData(Cell(grid, set->IdFld, 2, set->KindNameFld), u"高精密"_s));
            EXPECT_TRUE(f->OkBtn1->isEnabled());
            grid->View->setCurrentIndex(Cell(grid, set->IdFld, 3, set->KindNameFld));
            f->btnDelete1->click();
            // Adding a row puts the cursor on its name cell, which starts with the default text
            // "新标识".
            f->btnAdd1->click();
            const QModelIndex name = grid->View->currentIndex();
            EXPECT_EQ(name.column(), grid->ColumnOf(set->KindNameFld));
            EXPECT_EQ(Shows(grid, name), u"新标识"_s);
            EXPECT_TRUE(grid->Model->setData(name, u"特种"_s));
            EXPECT_TRUE(grid->Model->setData(name.siblingAtColumn(grid->ColumnOf(set->KindNoteFld)), u"需检验"_s));
            EXPECT_EQ(Kinds(), before) << "nothing is written before OK";
            return ok ? PressOk(f) : PressCancel(f);
        });
        EXPECT_EQ(EditKinds(nullptr), ok);
        EXPECT_EQ(modal.calls, 1);
        if (ok)
            EXPECT_EQ(Kinds(), (QStringList { u"1|进口|"_s, u"2|高精密|"_s, u"4|特种|需检验"_s }));
        else
            EXPECT_EQ(Kinds(), before);
    }
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(ListEditors, KindPickerChoosesByClickAndShowsWhatSetupSaved)
{
    LogInAsSa();
    SeedKinds();
    QStringList names { u"精密"_s };
    // Call 2 is the editor that btnSetup1 opens over the picker; call 1 is the picker itself.
    modal.On([&](QDialog *d, int call) -> int {
        if (call == 2) {
            // "设置" opened the editor over the picker
            auto *editor = As<TEquikindEditFrm>(d);
            EXPECT_EQ(editor->Mode(), TEquikindEditFrm::fmEdit);
            TEquikindSet *set = editor->Kinds();
            EXPECT_TRUE(
                editor->Grid()->Model->setData(Cell(editor->Grid(), set->IdFld, 3, set->KindNameFld), u"巨型"_s));
            return PressOk(editor);
        }
        auto *f = As<TEquikindEditFrm>(d);
        TEquikindSet *set = f->Kinds();
        TzqGridcx *grid = f->Grid();
        EXPECT_EQ(f->windowTitle(), u"选择"_s);
        EXPECT_EQ(grid->Tag, 199);
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 2, set->CheckBoxFld)), u"√"_s);
        // Starting with id 2 checked, these clicks check 3, uncheck 2 and check 1.
        for (int id : { 3, 2, 1 })
            Click(grid, Cell(grid, set->IdFld, id, set->CheckBoxFld));
        f->btnSetup1->click();
        // After the setup window closes, the picker shows the saved rename, and row 3 keeps its
        // check mark.
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 3, set->KindNameFld)), u"巨型"_s);
        EXPECT_EQ(Shows(grid, Cell(grid, set->IdFld, 3, set->CheckBoxFld)), u"√"_s);
        return PressOk(f);
    });
    ASSERT_TRUE(PickKinds(nullptr, names));
    EXPECT_EQ(modal.calls, 2);
    // Names come back in id order: ids 1 and 3, not the order in which they were clicked.
    EXPECT_EQ(names, (QStringList { u"进口"_s, u"巨型"_s }));

    // cancelled: the names stay as they were
    modal.On([](QDialog *d, int) -> int { return PressCancel(As<TADlgFrm>(d)); });
    // A cancelled pick returns false and leaves the names as they were.
    EXPECT_FALSE(PickKinds(nullptr, names));
    EXPECT_EQ(names, (QStringList { u"进口"_s, u"巨型"_s }));
}

TEST_P(ListEditors, BothPickersChooseOneRowWhenAskedOrAddUpTheClicks)
{
    SeedKinds();
    TEquikindEditFrm kinds(nullptr, TListEditFrm::fmPick);
    TEquiStatusEditFrm statuses(nullptr, TListEditFrm::fmPick);
    const struct
    {
        const char *what;
        TListEditFrm *form;
        TChoiceSet *set;
        int first, second;
    } cases[] = {
        { "kinds", &kinds, kinds.Kinds(), 1, 3 },
        { "statuses", &statuses, statuses.Statuses(), 2, 5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TzqGridcx *grid = c.form->Grid();
        const auto clickChoice = [&](int id) { Click(grid, Cell(grid, c.set->IdFld, id, c.set->CheckBoxFld)); };
        const auto shows = [&](int id) { return Shows(grid, Cell(grid, c.set->IdFld, id, c.set->CheckBoxFld)); };

        // With SingleChoice set, checking a second row clears the first.
        c.form->SingleChoice = true;
        clickChoice(c.first);
        clickChoice(c.second);
        EXPECT_EQ(c.set->CheckedIds(), QList<int> { c.second });
        EXPECT_EQ(shows(c.first), QString());
        EXPECT_EQ(shows(c.second), u"√"_s);
        // Clicking the already chosen row clears it, leaving nothing chosen for the multi-choice
        // phase.
        clickChoice(c.second); // the chosen row: its choice goes
        EXPECT_TRUE(c.set->CheckedIds().isEmpty());

        c.form->SingleChoice = false;
        clickChoice(c.second);
        clickChoice(c.first);
        // In multi-choice mode, clicks add up, and CheckedIds lists them in id order regardless of
        // click order.
        EXPECT_EQ(c.set->CheckedIds(), (QList<int> { c.first, c.second }));
        EXPECT_EQ(shows(c.first), u"√"_s);
    }
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

ZQ_INSTANTIATE_ENGINES(ListEditors);
