/*
 * Tests the department and equipment-category tree windows, which edit a local copy of the tree
 * and write it to the database only at 确定, as well as their picking mode. SetUp swaps the global
 * key-value store for a fresh one and seeds five departments: SlfId gives each department's
 * position, PrtId is its parent's SlfId (0 at top level), and Code is the dotted path of SlfIds.
 * Each test drives the modal window from a modal.On hook that returns the dialog result, then
 * checks the table with Rows and the tree with Shape. TearDown deletes the replacement store and
 * restores the old one.
 */
#include "ShellTestSupport.h"
#include "forms/Command.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquiCataFrm.h"
#include "proj/KeyValue.h"

#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

// The department and category windows: the tree built from the stored rows,
// editing on a local copy, the save at "确定", picking.
class TreeWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Only the login Id is set; the picking tests below change LoginId and Rights directly.
        CurrentOperator->LoginId = u"sa"_s;
        m_keyValue = GKeyValue;
        // The previous GKeyValue is kept and put back in TearDown, so remembered selections start
        // unset in every test.
        GKeyValue = new TKeyValue2();
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // 总部(10) [生产部(11) [一车间(12)], 设备部(13)], 分厂(20)
        AddDept(10, u"1."_s, u"总部"_s, 1, 0);
        AddDept(11, u"1.2."_s, u"生产部"_s, 2, 1);
        AddDept(12, u"1.2.3."_s, u"一车间"_s, 3, 2);
        AddDept(13, u"1.4."_s, u"设备部"_s, 4, 1, u"王工"_s);
        AddDept(20, u"5."_s, u"分厂"_s, 5, 0);
    }
    void TearDown() override
    {
        SetExceptionHandler({});
        delete GKeyValue;
        GKeyValue = m_keyValue;
        ShellTest::TearDown();
    }

    // slf is the position that Rows sorts by, and prt is the parent's slf, or 0 at top level.
    void AddDept(int id, const QString &code, const QString &name, int slf, int prt, const QString &linkman = QString())
    {
        db->ExecSql(u"insert into department(Id, Code, Name, Linkman, SlfId, PrtId)"
                    u"values(:Id, :Code, :Name, :Linkman, :SlfId, :PrtId)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"Linkman"_s, linkman),
                      Param(u"SlfId"_s, slf), Param(u"PrtId"_s, prt) });
    }
    void AddCata(int id, const QString &code, const QString &name, int slf, int prt)
    {
        // Each category gets its own editbox row with Id 100 plus its Id, so category 2 has box
        // 102, as the category tests expect.
        const int box = 100 + id;
        db->ExecSql(u"insert into editbox(Id)values(:Id)"_s, { Param(u"Id"_s, box) });
        db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId, PrtId, BoxId)"
                    u"values(:Id, :Code, :Name, :SlfId, :PrtId, :BoxId)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"SlfId"_s, slf),
                      Param(u"PrtId"_s, prt), Param(u"BoxId"_s, box) });
    }
    // The table as "Id Code Name SlfId PrtId" in position order.
    QStringList Rows(const QString &table)
    {
        TRecordSet set(db);
        // Sorted by SlfId, which the save renumbers in tree order, so the list reads like the
        // tree.
        set.OpenSql(u"select Id, Code, Name, SlfId, PrtId from %1 order by SlfId"_s.arg(table));
        QStringList out;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << u"%1 %2 %3 %4 %5"_s.arg(ds->Field(0)->AsString(), ds->Field(1)->AsString(), ds->Field(2)->AsString(),
                                           ds->Field(3)->AsString(), ds->Field(4)->AsString());
        return out;
    }

    // The tree as its names in display order, one "-" per level.
    static QStringList Shape(const TTreeEditFrm *form)
    {
        QStringList out;
        // The iterator walks depth first in display order over every item, collapsed ones
        // included, and the depth is counted by climbing parents.
        for (QTreeWidgetItemIterator it(form->Tree()); *it; ++it) {
            int depth = 0;
            for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
                ++depth;
            out << QString(depth, u'-') + (*it)->text(0);
        }
        return out;
    }
    static QTreeWidgetItem *Node(const TTreeEditFrm *form, const QString &name)
    {
        const auto found = form->Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // Names must be unique in the tree; throwing fails the test instead of acting on the wrong
        // node.
        if (found.size() != 1)
            throw std::logic_error("no single node " + name.toStdString());
        return found.front();
    }
    static void Select(const TTreeEditFrm *form, const QString &name)
    {
        form->Tree()->setCurrentItem(Node(form, name));
    }
    static QString Current(const TTreeEditFrm *form)
    {
        const QTreeWidgetItem *item = form->Tree()->currentItem();
        // An empty string means nothing is selected, as the picking tests expect.
        return item ? item->text(0) : QString();
    }
    static void Press(const QObject *form, const QString &button) { Find<QPushButton>(form, button)->click(); }

    QStringList errors;

private:
    TKeyValue2 *m_keyValue = nullptr;
};

TEST_P(TreeWindows, EditingShowsTheTreeAndTheFieldsOfTheSelectedDepartment)
{
    // a parent read after its child leaves the child at top level
    AddDept(30, u"6."_s, u"孤立"_s, 6, 7);
    AddDept(31, u"7."_s, u"后来"_s, 7, 0);
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDeptEditFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"部门"_s);
        EXPECT_EQ(
            Shape(form),
            (QStringList { u"总部"_s, u"-生产部"_s, u"--一车间"_s, u"-设备部"_s, u"分厂"_s, u"孤立"_s, u"后来"_s }))
            << Shown(Shape(form));
        EXPECT_TRUE(form->Tree()->topLevelItem(0)->isExpanded());
        EXPECT_EQ(Find<QLabel>(form, u"lblHint1"_s)->text(), u"可以拖动项目排列顺序"_s);
        // opened at the department asked for
        EXPECT_EQ(Current(form), u"一车间"_s);
        // The parent path joins the ancestor names, each followed by a backslash; a top-level node
        // has an empty path.
        EXPECT_EQ(Text(form, u"edtParent1"_s), u"总部\\生产部\\"_s);
        EXPECT_TRUE(Edit(form, u"edtParent1"_s)->isReadOnly());
        EXPECT_EQ(Text(form, u"edtName1"_s), u"一车间"_s);

        Select(form, u"设备部"_s);
        EXPECT_EQ(Text(form, u"edtParent1"_s), u"总部\\"_s);
        EXPECT_EQ(Text(form, u"edtLinkman1"_s), u"王工"_s);
        Select(form, u"分厂"_s);
        EXPECT_EQ(Text(form, u"edtParent1"_s), QString());
        EXPECT_EQ(Text(form, u"edtLinkman1"_s), QString());

        // without a selection nothing can be typed or deleted
        form->Tree()->setCurrentItem(nullptr);
        for (const QString &name : { u"edtName1"_s, u"edtLinkman1"_s, u"edtLinkTel1"_s, u"edtAddress1"_s })
            EXPECT_FALSE(Edit(form, name)->isEnabled()) << name.toStdString();
        EXPECT_FALSE(Find<QPlainTextEdit>(form, u"memNote1"_s)->isEnabled());
        EXPECT_FALSE(form->btnDelete1->isEnabled());
        EXPECT_FALSE(form->Modified());
        return PressCancel(form);
    });
    // The window opens at department 12 and returns false after 取消.
    EXPECT_FALSE(EditDepts(nullptr, 12));
    EXPECT_EQ(modal.calls, 1);
}

TEST_P(TreeWindows, TypedValuesAndNewDepartmentsReachTheDatabaseOnlyAtOk)
{
    // A shared department set is opened so the test can check that it follows the save; it is
    // deleted and the global cleared at the end.
    GDeptSet = new TDeptSet();
    GDeptSet->Open();
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDeptEditFrm>(d);
        EXPECT_EQ(Current(form), u"总部"_s);
        Select(form, u"设备部"_s);
        // Typing a name renames the node at once, and SelectedDept carries the typed values before
        // any save.
        Type(form, { { u"edtName1"_s, u"设备动力部"_s }, { u"edtLinkTel1"_s, u"8001"_s } });
        Find<QPlainTextEdit>(form, u"memNote1"_s)->setPlainText(u"二楼"_s);
        EXPECT_EQ(Current(form), u"设备动力部"_s);
        EXPECT_EQ(form->SelectedDept()->LinkTel, u"8001"_s);
        EXPECT_TRUE(form->Modified());

        // btnAdd1 adds a child of the selected node, named 新的分类 with its text selected and Id 0
        // until it is saved.
        Press(form, u"btnAdd1"_s);
        EXPECT_EQ(Shape(form).at(4), u"--新的分类"_s) << Shown(Shape(form));
        EXPECT_EQ(Current(form), u"新的分类"_s);
        EXPECT_EQ(Edit(form, u"edtName1"_s)->selectedText(), u"新的分类"_s);
        EXPECT_EQ(Text(form, u"edtParent1"_s), u"总部\\设备动力部\\"_s);
        EXPECT_EQ(form->SelectedDept()->Id, 0);
        Type(form, { { u"edtName1"_s, u"维修班"_s } });
        // nothing written yet
        EXPECT_EQ(Rows(u"department"_s).size(), 5);
        EXPECT_EQ(Scalar(u"select Name from department where Id=13"_s).toString(), u"设备部"_s);
        return PressOk(form);
    });
    EXPECT_TRUE(EditDepts(nullptr));
    // After 确定 the table follows the tree: the new department gets Id 21, SlfId 5 and Code 1.4.5.
    // under 设备动力部, while 分厂 moves from SlfId 5 to 6 with Code 6.
    EXPECT_EQ(Rows(u"department"_s),
              (QStringList { u"10 1. 总部 1 0"_s, u"11 1.2. 生产部 2 1"_s, u"12 1.2.3. 一车间 3 2"_s,
                             u"13 1.4. 设备动力部 4 1"_s, u"21 1.4.5. 维修班 5 4"_s, u"20 6. 分厂 6 0"_s }))
        << Shown(Rows(u"department"_s));
    const QList<std::pair<QString, QString>> stored { { u"LinkTel"_s, u"8001"_s },
                                                      { u"[Note]"_s, u"二楼"_s },
                                                      { u"Linkman"_s, u"王工"_s } };
    // The typed LinkTel and Note are stored, and the untyped Linkman keeps its value; Note is
    // bracketed in the SQL.
    for (const auto &[column, value] : stored)
        EXPECT_EQ(Scalar(u"select %1 from department where Id=13"_s.arg(column)).toString(), value);
    EXPECT_EQ(GDeptSet->RecordCount(), 6); // the shared list follows
    delete GDeptSet;
    GDeptSet = nullptr;
}

TEST_P(TreeWindows, ANodeWithoutANameIsRefusedWithTheTreeKept)
{
    modal.On([&](QDialog *d, int call) -> int {
        auto *form = As<TDeptEditFrm>(d);
        // Any later call is cancelled at once.
        if (call > 1)
            return PressCancel(form);
        Select(form, u"设备部"_s);
        Press(form, u"btnAdd1"_s);
        Type(form, { { u"edtName1"_s, u"  "_s } });
        // The result is set to Rejected first, so an accepted close would show; a name of only
        // spaces is refused, and the nameless node stays selected.
        d->setResult(QDialog::Rejected);
        PressOk(form);
        EXPECT_EQ(d->result(), QDialog::Rejected); // still open
        EXPECT_EQ(prompter->LastText(), u"\r\n名称不能为空,请输入名称.\t"_s);
        EXPECT_EQ(form->SelectedDept()->Id, 0); // the nameless node is shown
        return PressCancel(form);
    });
    EXPECT_FALSE(EditDepts(nullptr));
    EXPECT_EQ(Rows(u"department"_s).size(), 5);
}

TEST_P(TreeWindows, DeletingAsksFirstAndRemovesTheSubTreeAtTheSave)
{
    // Equipment 1 uses 一车间 (Id 12), which lies under 生产部; equipment 2 uses 设备部 (Id 13).
    db->ExecSql(u"insert into equipments(Id, Code, UseDeptId) values(1, 'E1', 12)"_s);
    db->ExecSql(u"insert into equipments(Id, Code, UseDeptId) values(2, 'E2', 13)"_s);
    // Four confirmations, taken in order: the first delete is declined, then 生产部, 分厂 and the new
    // node are confirmed.
    for (bool answer : { false, true, true, true })
        prompter->QueueOk(answer);
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDeptEditFrm>(d);
        Select(form, u"生产部"_s);
        Press(form, u"btnDelete1"_s); // cancelled
        EXPECT_EQ(Shape(form).size(), 5);
        EXPECT_FALSE(form->Modified());
        Press(form, u"btnDelete1"_s);
        // Deleting 生产部 removes its child 一车间 too, and its question names the whole subtree.
        EXPECT_EQ(Shape(form), (QStringList { u"总部"_s, u"-设备部"_s, u"分厂"_s })) << Shown(Shape(form));
        Select(form, u"分厂"_s);
        Press(form, u"btnDelete1"_s);
        // a department added and deleted again leaves no trace
        Select(form, u"设备部"_s);
        Press(form, u"btnAdd1"_s);
        Press(form, u"btnDelete1"_s);
        EXPECT_EQ(Shape(form), (QStringList { u"总部"_s, u"-设备部"_s })) << Shown(Shape(form));
        // Still five rows, because deletions wait for 确定.
        EXPECT_EQ(Rows(u"department"_s).size(), 5);
        return PressOk(form);
    });
    EXPECT_TRUE(EditDepts(nullptr));
    EXPECT_EQ(
        prompter->Texts(),
        (QStringList { u"\r\n确定要删除 生产部 及其以下所有子项吗?"_s, u"\r\n确定要删除 生产部 及其以下所有子项吗?"_s,
                       u"\r\n确定要删除 分厂 吗?"_s, u"\r\n确定要删除 新的分类 吗?"_s }))
        << Shown(prompter->Texts());
    // After the save, 设备部 is renumbered to SlfId 2 and Code 1.2.; the equipment on the deleted 一车间
    // loses its department, while the other keeps 13.
    EXPECT_EQ(Rows(u"department"_s), (QStringList { u"10 1. 总部 1 0"_s, u"13 1.2. 设备部 2 1"_s }))
        << Shown(Rows(u"department"_s));
    EXPECT_TRUE(Scalar(u"select UseDeptId from equipments where Id=1"_s).isNull());
    EXPECT_EQ(Scalar(u"select UseDeptId from equipments where Id=2"_s).toInt(), 13);
}

TEST_P(TreeWindows, DragsAreRefusedOntoThemselvesTheirParentAndTheirDescendants)
{
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDeptEditFrm>(d);
        // A null name maps to a null item, which stands for a drop on the empty area.
        const auto node = [form](const char16_t *name) -> QTreeWidgetItem * {
            return name ? Node(form, QString::fromUtf16(name)) : nullptr;
        };
        struct Case
        {
            const char16_t *source;
            const char16_t *target; // nullptr: the empty area
            bool allowed;
        };
        // A node cannot go onto itself, its parent or a descendant; a top-level node cannot go
        // onto the empty area, where it already is, but a child can.
        const QList<Case> cases {
            { u"生产部", u"生产部", false }, { u"生产部", u"总部", false },  { u"生产部", u"一车间", false },
            { u"总部", u"一车间", false },   { u"总部", nullptr, false },    { u"生产部", nullptr, true },
            { u"生产部", u"分厂", true },    { u"一车间", u"设备部", true }, { u"分厂", u"一车间", true },
        };
        for (const Case &c : cases) {
            const QString what
                = QString::fromUtf16(c.source) + u" → "_s + (c.target ? QString::fromUtf16(c.target) : u"(空白)"_s);
            EXPECT_EQ(TTreeEditFrm::CanDropNode(node(c.source), node(c.target)), c.allowed) << what.toStdString();
        }
        const QStringList before = Shape(form);
        // A refused drop changes neither the tree nor the modified flag.
        EXPECT_FALSE(form->DropNode(node(u"生产部"), node(u"一车间")));
        EXPECT_EQ(Shape(form), before);
        EXPECT_FALSE(form->Modified());

        // Dropping 生产部 onto 分厂 moves it together with its child, selects it and updates the parent
        // path.
        EXPECT_TRUE(form->DropNode(node(u"生产部"), node(u"分厂")));
        EXPECT_EQ(Shape(form), (QStringList { u"总部"_s, u"-设备部"_s, u"分厂"_s, u"-生产部"_s, u"--一车间"_s }))
            << Shown(Shape(form));
        EXPECT_EQ(Current(form), u"生产部"_s);
        EXPECT_EQ(Text(form, u"edtParent1"_s), u"分厂\\"_s);
        EXPECT_TRUE(form->Modified());
        EXPECT_TRUE(form->DropNode(node(u"一车间"), nullptr));
        EXPECT_EQ(Shape(form).last(), u"一车间"_s);
        return PressOk(form);
    });
    EXPECT_TRUE(EditDepts(nullptr));
    // Codes and SlfIds follow the new order: 分厂 gets 3., 生产部 3.4., and 一车间, now at top level, gets
    // 5. with PrtId 0.
    EXPECT_EQ(Rows(u"department"_s),
              (QStringList { u"10 1. 总部 1 0"_s, u"13 1.2. 设备部 2 1"_s, u"20 3. 分厂 3 0"_s, u"11 3.4. 生产部 4 3"_s,
                             u"12 5. 一车间 5 0"_s }))
        << Shown(Rows(u"department"_s));
}

TEST_P(TreeWindows, AFailedSaveKeepsTheWindowOpenWithEveryEdit)
{
    QStringList before;
    // the engine refuses the new department's name
    if (IsPg())
        db->ExecSql(u"alter table department add constraint refuse_name check (Name <> 'refused')"_s);
    else
        db->ExecSql(u"create trigger refuse_name before insert on department when new.Name = 'refused' "
                    u"begin select raise(abort, 'refused'); end"_s);
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TDeptEditFrm>(d);
        Select(form, u"设备部"_s);
        Type(form, { { u"edtName1"_s, u"设备动力部"_s } });
        Press(form, u"btnAdd1"_s);
        Type(form, { { u"edtName1"_s, u"refused"_s } });
        // The table is read just before 确定, so the final check shows that the failed save left no
        // change, not even the rename of 设备部 made before the refused insert.
        before = Rows(u"department"_s);
        EXPECT_EQ(PressOk(form), QDialog::Rejected);
        // The engine error reaches the exception handler once, and the window keeps every edit,
        // with the unsaved node still at Id 0.
        EXPECT_EQ(errors.size(), 1) << Shown(errors);
        EXPECT_TRUE(errors.value(0).contains(u"refused"_s)) << Shown(errors);
        EXPECT_TRUE(form->Modified());
        EXPECT_EQ(Shape(form),
                  (QStringList { u"总部"_s, u"-生产部"_s, u"--一车间"_s, u"-设备动力部"_s, u"--refused"_s, u"分厂"_s }))
            << Shown(Shape(form));
        EXPECT_EQ(Current(form), u"refused"_s);
        Select(form, u"设备动力部"_s);
        EXPECT_EQ(Text(form, u"edtName1"_s), u"设备动力部"_s);
        EXPECT_EQ(form->SelectedDept()->Id, 13);
        // The tree items are TDeptNode objects that hold the record, so the cast reads the node's
        // own Id.
        EXPECT_EQ(static_cast<const TDeptNode *>(Node(form, u"refused"_s))->Rec.Id, 0);
        return PressCancel(form);
    });
    EXPECT_FALSE(EditDepts(nullptr));
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(Rows(u"department"_s), before);
    EXPECT_EQ(before.size(), 5);
}

TEST_P(TreeWindows, ATreeChangedElsewhereIsRefusedAndCanBeReadAgain)
{
    // A second connection changes the row, as another workstation would, while the window holds
    // its copy.
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    // Two passes: declining to read again keeps the edits and ends with 取消; accepting reloads the
    // tree, and the retyped change is saved. The second pass renames 设备科, left by the first pass,
    // to 设备处.
    for (const bool reread : { false, true }) {
        SCOPED_TRACE(reread ? "read again" : "kept as typed");
        prompter->ClearEntries();
        prompter->QueueYes(reread);
        const QString shown = reread ? u"设备科"_s : u"设备部"_s; // the name the window reads
        modal.On([&](QDialog *d, int) -> int {
            auto *form = As<TDeptEditFrm>(d);
            Select(form, shown);
            Type(form, { { u"edtLinkman1"_s, u"李工"_s } });
            Press(form, u"btnAdd1"_s);
            // meanwhile another workstation renames the department
            other.ExecSql(u"update department set Name=:Name where Id=13"_s,
                          { Param(u"Name"_s, reread ? u"设备处"_s : u"设备科"_s) });
            const QStringList stored = Rows(u"department"_s);
            EXPECT_EQ(PressOk(form), QDialog::Rejected);
            EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
            EXPECT_EQ(Rows(u"department"_s), stored) << "nothing written";
            EXPECT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
            const QString question = prompter->LastText();
            // The question starts with the name the window had read and ends by asking whether to
            // read the record again; nothing is written before it is answered.
            EXPECT_TRUE(question.startsWith(u"\"%1\" 该记录已于"_s.arg(shown))) << question.toStdString();
            EXPECT_TRUE(question.endsWith(u"是否重新读取该记录?"_s)) << question.toStdString();
            if (!reread) {
                EXPECT_TRUE(form->Modified());
                EXPECT_EQ(Shape(form).size(), 6) << "the edits stay";
                return PressCancel(form);
            }
            // the tree as stored now, the edits dropped, the department still selected
            EXPECT_FALSE(form->Modified());
            EXPECT_EQ(Shape(form), (QStringList { u"总部"_s, u"-生产部"_s, u"--一车间"_s, u"-设备处"_s, u"分厂"_s }))
                << Shown(Shape(form));
            EXPECT_EQ(Current(form), u"设备处"_s);
            EXPECT_EQ(Text(form, u"edtLinkman1"_s), u"王工"_s);
            // typed again, the save goes through and keeps the other name
            Type(form, { { u"edtLinkman1"_s, u"李工"_s } });
            return PressOk(form);
        });
        // EditDepts returns true only in the pass that saved.
        EXPECT_EQ(EditDepts(nullptr), reread);
    }
    // The final row keeps the other connection's name together with the retyped Linkman.
    EXPECT_EQ(Scalar(u"select Name from department where Id=13"_s).toString(), u"设备处"_s);
    EXPECT_EQ(Scalar(u"select Linkman from department where Id=13"_s).toString(), u"李工"_s);
    EXPECT_EQ(Rows(u"department"_s).size(), 5);
}

TEST_P(TreeWindows, PickingHandsBackTheChosenDepartmentWithoutAnyRight)
{
    // A clerk without rights can still pick; the picking window has no field panel but does have a
    // setup button.
    CurrentOperator->LoginId = u"clerk"_s;
    CurrentOperator->Rights = QString();
    modal.On([&](QDialog *d, int call) -> int {
        auto *form = As<TDeptEditFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"选择..."_s);
        EXPECT_EQ(form->findChild<QWidget *>(u"pnlFields1"_s), nullptr);
        EXPECT_NE(form->btnSetup1, nullptr);
        // The first call opens at department 12, and 分厂 is chosen and handed back with its Id,
        // Name and Code.
        if (call == 1) {
            EXPECT_EQ(Current(form), u"一车间"_s);
            Select(form, u"分厂"_s);
            return PressOk(form);
        }
        // nothing selected: "确定" does nothing, nor a double click on a parent
        EXPECT_EQ(Current(form), QString());
        EXPECT_EQ(PressOk(form), QDialog::Rejected);
        form->setResult(QDialog::Rejected);
        emit form->Tree()->itemDoubleClicked(Node(form, u"生产部"_s), 0);
        EXPECT_EQ(form->result(), QDialog::Rejected);
        emit form->Tree()->itemDoubleClicked(Node(form, u"一车间"_s), 0);
        return form->result();
    });
    TDeptData dept;
    dept.Id = 12;
    ASSERT_TRUE(PickDept(nullptr, dept));
    EXPECT_EQ(dept.Id, 20);
    EXPECT_EQ(dept.Name, u"分厂"_s);
    EXPECT_EQ(dept.Code, u"5."_s);

    dept.Id = -1;
    ASSERT_TRUE(PickDept(nullptr, dept));
    EXPECT_EQ(dept.Id, 12);
    EXPECT_EQ(dept.Code, u"1.2.3."_s);
    // Neither pass shows any prompt.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(TreeWindows, PickingSetupNeedsTheRightAndReadsTheTreeAgainAfterOk)
{
    CurrentOperator->LoginId = u"clerk"_s;
    CurrentOperator->Rights = QString();
    modal.On([&](QDialog *d, int call) -> int {
        if (call == 1) {
            auto *form = As<TDeptEditFrm>(d);
            // Without right 108, setup shows only the refusal message and opens no second window;
            // with 108 in Rights, it opens the editor as the second modal call.
            Press(form, u"btnSetup1"_s); // refused: the message only
            EXPECT_EQ(modal.calls, 1);
            EXPECT_EQ(prompter->Texts(), QStringList { Info(u"对不起,您没有该功能的操作权限,请与管理员联系(108)."_s) })
                << Shown(prompter->Texts());
            CurrentOperator->Rights = u",108,"_s;
            Press(form, u"btnSetup1"_s);
            EXPECT_EQ(modal.calls, 2);
            Select(form, u"新的分类"_s);
            return PressOk(form);
        }
        auto *editor = As<TDeptEditFrm>(d);
        EXPECT_EQ(editor->Mode(), TTreeEditFrm::TMode::Edit);
        // With nothing selected, btnAdd1 adds the new node last at top level.
        editor->Tree()->setCurrentItem(nullptr);
        Press(editor, u"btnAdd1"_s);
        EXPECT_EQ(Shape(editor).last(), u"新的分类"_s);
        return PressOk(editor);
    });
    TDeptData dept;
    ASSERT_TRUE(PickDept(nullptr, dept));
    // After the editor's 确定 the picker reads the tree again, so it finds the new department: Id 21
    // and Code 6., the sixth top-level position.
    EXPECT_EQ(dept.Id, 21);
    EXPECT_EQ(dept.Code, u"6."_s);
}

TEST_P(TreeWindows, TheCategoryEditorStartsAtTheLastCategoryAndSavesNewOnesWithABox)
{
    AddCata(1, u"1."_s, u"电气"_s, 1, 0);
    AddCata(2, u"1.2."_s, u"电机"_s, 2, 1);
    AddCata(3, u"3."_s, u"机械"_s, 3, 0);
    // The slot holds category 2, so the editor opens at 电机.
    GKeyValue->SetInt(TEquicataEditFrm::LastCataSlot, 2);
    modal.On([&](QDialog *d, int call) -> int {
        auto *form = As<TEquicataEditFrm>(d);
        // The second call opens at 液压, the category selected when the first call closed.
        if (call == 2) {
            EXPECT_EQ(Current(form), u"液压"_s);
            Select(form, u"电气"_s);
            return PressCancel(form);
        }
        EXPECT_EQ(form->windowTitle(), u"设备分类"_s);
        EXPECT_EQ(Shape(form), (QStringList { u"电气"_s, u"-电机"_s, u"机械"_s })) << Shown(Shape(form));
        EXPECT_EQ(Current(form), u"电机"_s);
        EXPECT_EQ(Text(form, u"edtParent1"_s), u"电气\\"_s);
        // The category form has no Linkman field, and its layout button is disabled in editing.
        EXPECT_EQ(form->findChild<QLineEdit *>(u"edtLinkman1"_s), nullptr);
        EXPECT_FALSE(form->btnLayout1->isEnabled());
        EXPECT_EQ(Find<QLabel>(form, u"lblHint1"_s)->text(), u"可以拖动项目排列顺序"_s);
        Type(form, { { u"edtNote1"_s, u"含变频器"_s } });
        Select(form, u"机械"_s);
        Press(form, u"btnAdd1"_s);
        Type(form, { { u"edtName1"_s, u"液压"_s } });
        return PressOk(form);
    });
    EXPECT_TRUE(EditCatas(nullptr));
    EXPECT_EQ(Rows(u"equicatas"_s),
              (QStringList { u"1 1. 电气 1 0"_s, u"2 1.2. 电机 2 1"_s, u"3 3. 机械 3 0"_s, u"4 3.4. 液压 4 3"_s }))
        << Shown(Rows(u"equicatas"_s));
    EXPECT_EQ(Scalar(u"select [Note] from equicatas where Id=2"_s).toString(), u"含变频器"_s);
    // The existing category keeps box 102, and the new 液压 with Id 4 gets box 104, whose editbox
    // row exists.
    EXPECT_EQ(Scalar(u"select BoxId from equicatas where Id=2"_s).toInt(), 102);
    const int box = Scalar(u"select BoxId from equicatas where Id=4"_s).toInt();
    EXPECT_EQ(box, 104);
    EXPECT_EQ(Scalar(u"select count(*) from editbox where Id=:Id"_s, { Param(u"Id"_s, box) }).toInt(), 1);
    // the category selected at the close is remembered, also after a cancel
    EXPECT_EQ(GKeyValue->GetInt(TEquicataEditFrm::LastCataSlot), 4);
    // The cancelled run closed on 电气, so Id 1 is remembered, and a freshly constructed TKeyValue2
    // reads that same 1.
    EXPECT_FALSE(EditCatas(nullptr));
    EXPECT_EQ(modal.calls, 2);
    TKeyValue2 stored;
    EXPECT_EQ(stored.GetInt(TEquicataEditFrm::LastCataSlot), 1);
}

TEST_P(TreeWindows, PickingACategoryHandsBackItsRecordWithTheBox)
{
    AddCata(1, u"1."_s, u"电气"_s, 1, 0);
    // Picking opens at the passed Id 3 and fills in Name, Code and BoxId, which is 103 as AddCata
    // set it.
    AddCata(3, u"2."_s, u"机械"_s, 2, 0);
    CurrentOperator->LoginId = u"clerk"_s;
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TEquicataEditFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"选择..."_s);
        EXPECT_EQ(Current(form), u"机械"_s);
        EXPECT_EQ(form->btnLayout1, nullptr);
        return PressOk(form);
    });
    TEquiCataData cata;
    cata.Id = 3;
    ASSERT_TRUE(PickCata(nullptr, cata));
    EXPECT_EQ(cata.Name, u"机械"_s);
    EXPECT_EQ(cata.Code, u"2."_s);
    EXPECT_EQ(cata.BoxId, 103);
    EXPECT_EQ(GKeyValue->GetInt(TEquicataEditFrm::LastCataSlot), 0); // picking does not remember
}

TEST_P(TreeWindows, EditingNeedsItsRight)
{
    // Department editing needs right 108, and category editing needs right 199.
    ExpectRightRefused([] { EditDepts(nullptr); }, 108);
    ExpectRightRefused([] { EditCatas(nullptr); }, 199);
}

ZQ_INSTANTIATE_ENGINES(TreeWindows);
