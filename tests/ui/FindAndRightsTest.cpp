/*
 * Tests the find window, the asset picker and the code-rights editor against a database filled
 * with demo ledger rows. Each modal window is driven through `modal.On`, whose callback gets the
 * shown dialog and its call number. The callback fills the form and presses OK or Cancel, and the
 * test then checks what the calling function wrote back. Expected results come from a direct SQL
 * read of the ledger (ReadLedger), independent of the code under test, and are compared with what
 * a TAssetSet lists. SetUp runs before every test and leaves the operator sa logged in with sa's
 * code rights applied.
 */
#include "ShellTestSupport.h"
#include "data/DataSet.h"
#include "data/DateUtils.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetFindFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/CodeRightEditorFrm.h"
#include "ledger/ui/DeptEditFrm.h"
#include "proj/DemoData.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One ledger row as the database has it, for checking what a filter lists.
struct LedgerRow
{
    int Id = 0;
    // DeptCode and CataCode come from left joins on department and equicatas. The expectations
    // match them by code prefix, the same way the window's department and category criteria are
    // checked.
    QString Code, EqiName, PartNo, Manufactory, Remark, FundSource, DeptCode, CataCode;
    QDate BuyDate;
    int StatusId = 0;
};

} // namespace

class FindAndRights : public ShellTest
{
protected:
    // Order matters here: the base fixture runs first, then 100 demo equipments are written
    // without history. Only then are sa's login and code rights applied, so every set opened later
    // runs under sa's rights.
    void SetUp() override
    {
        ShellTest::SetUp();
        TDemoOptions options;
        options.Equipment = 100;
        options.History = false;
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }

    QList<LedgerRow> ReadLedger()
    {
        TQuerySet q(db);
        // Rows are ordered by Id because the tests compare expected id lists element by element
        // with what TAssetSet lists. A difference in order alone fails them.
        q.OpenSql(u"select e.Id, e.Code, e.EqiName, e.PartNo, e.Manufactory, e.Remark, e.FundSource, "
                  u"d.Code as DeptCode, k.Code as CataCode, e.BuyDate, e.StatusId from (equipments e "
                  u"left join department d on e.UseDeptId=d.Id) left join equicatas k on e.CataId=k.Id "
                  u"order by e.Id"_s);
        QList<LedgerRow> rows;
        TDataSet *ds = q.DataSet();
        const auto text = [ds](const QString &name) { return ds->FieldByName(name)->AsString(); };
        for (ds->First(); !ds->Eof(); ds->Next()) {
            LedgerRow r;
            r.Id = ds->FieldByName(u"Id"_s)->AsInteger();
            r.Code = text(u"Code"_s);
            r.EqiName = text(u"EqiName"_s);
            r.PartNo = text(u"PartNo"_s);
            r.Manufactory = text(u"Manufactory"_s);
            r.Remark = text(u"Remark"_s);
            r.FundSource = text(u"FundSource"_s);
            r.DeptCode = text(u"DeptCode"_s);
            r.CataCode = text(u"CataCode"_s);
            // Only the date part is kept. The purchase-date case compares these values with QDate
            // arithmetic.
            r.BuyDate = ZqDate::ToDateTime(ds->FieldByName(u"BuyDate"_s)->Value()).date();
            r.StatusId = ds->FieldByName(u"StatusId"_s)->AsInteger();
            rows << r;
        }
        return rows;
    }

    // Walks the set's own dataset from first to last row. The set's cursor is left at the end.
    static QList<int> Ids(TAssetSet &set)
    {
        QList<int> ids;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids << set.IdFld->AsInteger();
        return ids;
    }

    TDeptData Dept(const QString &code)
    {
        TDeptData d;
        // The department is looked up by code, and its name is then read by the id found. The
        // result carries the Id, Code and Name that SetDept and the picker checks use.
        d.Id = Scalar(u"select Id from department where Code=:Code"_s, { Param(u"Code"_s, code) }).toInt();
        d.Code = code;
        d.Name = Scalar(u"select Name from department where Id=:Id"_s, { Param(u"Id"_s, d.Id) }).toString();
        return d;
    }

    // A department without sub-departments, which the picker hands out on OK.
    TDeptData LeafDept(int skip = 0)
    {
        TQuerySet q(db);
        // A leaf is a department whose SlfId no other row names as PrtId. `skip` selects the
        // skip-th leaf in Id order, with SetRecNo counting from 1. So LeafDept(0) and LeafDept(1)
        // give two different departments.
        q.OpenSql(u"select d.Code from department d where not exists "
                  u"(select 1 from department c where c.PrtId=d.SlfId) order by d.Id"_s);
        q.DataSet()->SetRecNo(skip + 1);
        return Dept(q.DataSet()->FieldByName(u"Code"_s)->AsString());
    }

    // Picks the department in the picker window shown through ExecModal.
    static int PickIn(QDialog *d, int deptId)
    {
        auto *picker = As<TDeptEditFrm>(d);
        // The picker's OK result becomes the modal result, so the window that opened the picker
        // sees an accepted pick.
        EXPECT_TRUE(picker->SelectId(deptId));
        return PressOk(picker);
    }

    void AddOperators()
    {
        // Adds two operators, wang and li, with an empty second argument. The rights-editor tests
        // expect exactly these two to be listed, and sa not.
        AddOperatorRow(u"wang"_s, u""_s);
        AddOperatorRow(u"li"_s, u""_s);
    }

    static const TCodeRightData *RightOf(const TCodeRightDatas &rights, const QString &loginId)
    {
        // Returns a pointer into `rights`, so the list must outlive the pointer. Returns null when
        // no entry has that login id.
        for (const TCodeRightData &r : rights)
            if (r.LoginId == loginId)
                return &r;
        return nullptr;
    }
};

// ---------------------------------------------------------------------------
// Find window

TEST_P(FindAndRights, FindWritesItsCriteriaAndTheLedgerListsTheMatchingRows)
{
    const QList<LedgerRow> all = ReadLedger();
    // At least 50 rows are required so that the middle index and the rows after it exist.
    ASSERT_GE(all.size(), 50);
    // a row from the middle with every value the cases start from
    qsizetype at = all.size() / 2;
    const auto complete = [](const LedgerRow &r) {
        return !r.Code.isEmpty() && !r.EqiName.isEmpty() && !r.FundSource.isEmpty() && !r.DeptCode.isEmpty()
            && !r.CataCode.isEmpty() && r.StatusId > 0;
    };
    // Walks forward from the middle to the first row with every value a case starts from. The
    // assert fails if no such row follows the middle.
    while (at < all.size() && !complete(all.at(at)))
        ++at;
    ASSERT_LT(at, all.size());
    const LedgerRow &probe = all.at(at);

    // an upper purchase date on which nothing was bought, so the bound itself never matters
    QList<QDate> dates;
    for (const LedgerRow &r : all)
        if (r.BuyDate.isValid())
            dates << r.BuyDate;
    std::sort(dates.begin(), dates.end());
    ASSERT_FALSE(dates.isEmpty());
    // Starts at the median purchase date and moves one day at a time until no row was bought on
    // that day. Because no row falls on the bound, `BuyDate < bound` gives the same rows whether
    // the window treats the bound as inclusive or exclusive. For example, if the 4th and 5th both
    // have purchases and the 6th has none, the bound becomes the 6th.
    QDate bound = dates.at(dates.size() / 2);
    while (dates.contains(bound))
        bound = bound.addDays(1);

    // The first two characters of a real name, so the name criterion is tested as a substring
    // match.
    const QString nameCut = probe.EqiName.left(2);
    TDeptData dept = Dept(probe.DeptCode);
    TEquiCataData cata;
    cata.Code = probe.CataCode;
    cata.Name = u"x"_s;
    TEquiStateData status;
    status.Id = probe.StatusId;
    // The probe's own code is the keyword, so the probe row always matches. hasKeyword checks the
    // same five text fields, ignoring case.
    const QString keyword = probe.Code;
    const auto hasKeyword = [&keyword](const LedgerRow &r) {
        for (const QString &t : { r.Code, r.EqiName, r.PartNo, r.Manufactory, r.Remark })
            if (t.contains(keyword, Qt::CaseInsensitive))
                return true;
        return false;
    };

    // `fill` sets the window's controls. `expected` is applied to every ledger row to build the id
    // list the filtered set must return.
    struct Case
    {
        const char *name;
        std::function<void(TAssetFindFrm *)> fill;
        std::function<bool(const LedgerRow &)> expected;
    };
    const QList<Case> cases = {
        { "name and fund source",
          [&](TAssetFindFrm *f) {
              f->edtEqiName1->setText(nameCut);
              f->cbxFundSource1->setEditText(probe.FundSource);
          },
          [&](const LedgerRow &r) { return r.EqiName.contains(nameCut) && r.FundSource == probe.FundSource; } },
        { "department and status",
          [&](TAssetFindFrm *f) {
              f->SetDept(dept);
              f->SetStatuses({ status });
          },
          [&](const LedgerRow &r) { return r.DeptCode.startsWith(dept.Code) && r.StatusId == probe.StatusId; } },
        { "only the upper purchase date", [&](TAssetFindFrm *f) { f->dtpBuyDate2->SetAsDate(bound); },
          [&](const LedgerRow &r) { return r.BuyDate.isValid() && r.BuyDate < bound; } },
        { "category and keyword",
          [&](TAssetFindFrm *f) {
              f->SetCata(cata);
              f->edtKeyword1->setText(keyword);
          },
          [&](const LedgerRow &r) { return r.CataCode.startsWith(cata.Code) && hasKeyword(r); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAssetSet set(db);
        // A fresh set with a cleared filter for each case, so no criterion from an earlier case
        // carries over.
        set.Where->Clear();
        // The handler is installed again each round so that it captures the current case.
        modal.On([&](QDialog *d, int) -> int {
            auto *form = As<TAssetFindFrm>(d);
            c.fill(form);
            return PressOk(form);
        });
        ASSERT_TRUE(FindAssets(nullptr, set.Where));
        set.Open();
        QList<int> expected;
        for (const LedgerRow &r : all)
            if (c.expected(r))
                expected << r.Id;
        // An empty expectation would make the comparison below pass even if the filter did
        // nothing, so each case must select at least one row.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(Ids(set), expected);
    }
    // No message box was shown during any of the four searches.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(FindAndRights, FindOpensEmptyWritesOverItsOwnCriteriaAndKeepsTheOthers)
{
    TAssetSet set(db);
    TAssetWhere *w = set.Where;
    w->Clear();
    // The criteria are prefilled on purpose. Code, category and fund source belong to the find
    // window; factory code, remark, the Tezhong flag and the asset ids do not.
    w->CodeFld->SetAsString(u"OLD"_s);
    w->CataCodeFld->SetAsString(u"01"_s); // set by the category tree
    w->FundSourceFld->SetAsString(u"自筹"_s);
    w->FactoryCodeFld->SetAsString(u"F-1"_s);
    w->RemarkFld->SetAsString(u"备注"_s);
    w->TezhongIfFld->SetAsBoolean(true);
    w->SetAssetIds({ 3, 4 });
    const TDeptData dept = LeafDept();

    modal.On([&](QDialog *d, int call) -> int {
        // Call 2 is the department picker opened by btnDept1. Every other call is the find window
        // itself.
        if (call == 2)
            return PickIn(d, dept.Id);
        auto *form = As<TAssetFindFrm>(d);
        // The window opens empty even though the filter already holds a code and a fund source.
        EXPECT_EQ(form->windowTitle(), u"查找"_s);
        EXPECT_EQ(form->edtCode1->text(), QString());
        EXPECT_EQ(form->cbxFundSource1->currentText(), QString());
        EXPECT_FALSE(form->dtpBuyDate1->Checked());
        form->btnDept1->click(); // the department picker, shown second
        EXPECT_EQ(form->edtDept1->text(), dept.Name);
        EXPECT_EQ(form->Dept().value_or(TDeptData()).Code, dept.Code);
        // Backspace in the read-only box lets go of the department
        QTest::keyClick(form->edtDept1, Qt::Key_Backspace);
        EXPECT_FALSE(form->Dept().has_value());
        EXPECT_EQ(form->edtDept1->text(), QString());
        form->edtCode1->setText(u"JX"_s);
        return PressOk(form);
    });
    ASSERT_TRUE(FindAssets(nullptr, w));
    // Two dialogs in all: the find window and the department picker.
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(w->CodeFld->AsString(), u"JX"_s);
    // The department picked and then released with Backspace leaves no department criterion.
    EXPECT_EQ(w->DeptCodeFld->AsString(), QString());
    EXPECT_EQ(w->CataCodeFld->AsString(), QString()); // no category chosen: the criterion is emptied
    EXPECT_EQ(w->FundSourceFld->AsString(), QString());
    EXPECT_TRUE(w->BuyDate1Fld->IsNull());
    EXPECT_TRUE(w->BuyDate2Fld->IsNull());
    // what the window does not own stays
    EXPECT_EQ(w->FactoryCodeFld->AsString(), u"F-1"_s);
    EXPECT_EQ(w->RemarkFld->AsString(), u"备注"_s);
    EXPECT_TRUE(w->TezhongIfFld->AsBoolean());
    EXPECT_EQ(w->AssetIds(), (TAssetIdArray { 3, 4 }));
}

TEST_P(FindAndRights, CancelLeavesTheFilterAsItWas)
{
    TAssetSet set(db);
    TAssetWhere *w = set.Where;
    w->Clear();
    w->CodeFld->SetAsString(u"OLD"_s);
    w->CataCodeFld->SetAsString(u"01"_s);
    modal.On([](QDialog *d, int) -> int {
        auto *form = As<TAssetFindFrm>(d);
        form->edtCode1->setText(u"NEW"_s);
        form->dtpBuyDate1->SetAsDate(QDate(2020, 1, 1));
        return PressCancel(form);
    });
    // FindAssets answers false on Cancel, and nothing typed in the window reaches the filter.
    EXPECT_FALSE(FindAssets(nullptr, w));
    EXPECT_EQ(w->CodeFld->AsString(), u"OLD"_s);
    EXPECT_EQ(w->CataCodeFld->AsString(), u"01"_s);
    EXPECT_TRUE(w->BuyDate1Fld->IsNull());
}

// ---------------------------------------------------------------------------
// Picker

TEST_P(FindAndRights, PickerStartsAtTheGivenIdAndReturnsTheChosenRow)
{
    const QList<LedgerRow> all = ReadLedger();
    // Indices 3 and 7 must exist.
    ASSERT_GE(all.size(), 10);
    const LedgerRow &start = all.at(3);
    const LedgerRow &chosen = all.at(7);
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"请选择设备"_s);
        EXPECT_EQ(form->Grid1->Tag, TAssetPickFrm::GridKey);
        // Under sa's rights the picker lists every ledger row.
        EXPECT_EQ(form->Grid1->RowCount(), all.size());
        EXPECT_TRUE(form->OkBtn1->isEnabled());
        // The window opens on the row whose id was passed in `data`.
        EXPECT_EQ(form->Current().Id, start.Id);
        EXPECT_TRUE(form->SelectId(chosen.Id));
        return PressOk(form);
    });
    TAssetData data;
    data.Id = start.Id;
    ASSERT_TRUE(PickAsset(nullptr, data));
    // On OK the chosen row's Id, Code and EqiName are written back into `data`.
    EXPECT_EQ(data.Id, chosen.Id);
    EXPECT_EQ(data.Code, chosen.Code);
    EXPECT_EQ(data.EqiName, chosen.EqiName);

    // an id that is not listed leaves the first row current; cancel answers false
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_EQ(form->Current().Id, all.front().Id);
        return PressCancel(form);
    });
    data.Id = 999999;
    EXPECT_FALSE(PickAsset(nullptr, data));
    // On Cancel `data` is left as it was.
    EXPECT_EQ(data.Id, 999999);
}

TEST_P(FindAndRights, PickerCallbackDecidesAndChooseAssetNeedsNone)
{
    const QList<LedgerRow> all = ReadLedger();
    // the callback refuses once: the window stays open
    int offered = 0;
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        // The first OK is refused because the callback returns false on its first offer. The
        // second OK is accepted, so the callback runs exactly twice.
        EXPECT_EQ(PressOk(form), QDialog::Rejected);
        return PressOk(form);
    });
    // The start id of -1 is not a listed id.
    EXPECT_TRUE(PickAsset(-1, [&](const TAssetData &) { return ++offered > 1; }));
    EXPECT_EQ(offered, 2);

    // without a callback "确定" is off for PickAsset ...
    modal.On([](QDialog *d, int) -> int {
        EXPECT_FALSE(As<TAssetPickFrm>(d)->OkBtn1->isEnabled());
        return PressCancel(As<TAssetPickFrm>(d));
    });
    // With an empty callback PickAsset has nothing to accept, so only Cancel closes it.
    EXPECT_FALSE(PickAsset(-1, {}));

    // ... and on for ChooseAsset, which returns the current row
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_TRUE(form->OkBtn1->isEnabled());
        EXPECT_TRUE(form->SelectId(all.at(2).Id));
        return PressOk(form);
    });
    TAssetData data;
    ASSERT_TRUE(ChooseAsset(data));
    EXPECT_EQ(data.Id, all.at(2).Id);
}

TEST_P(FindAndRights, PickerSearchBoxNarrowsTheGridAsItIsTyped)
{
    const QList<LedgerRow> all = ReadLedger();
    const QString code = all.at(5).Code;
    ASSERT_FALSE(code.isEmpty());
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_EQ(form->edtSearch1->text(), QString());
        // Setting the text narrows the grid at once, without pressing any button.
        form->edtSearch1->setText(code);
        const int narrowed = form->Grid1->RowCount();
        EXPECT_GE(narrowed, 1);
        // At least one row is left and fewer than all, so the search has really filtered.
        EXPECT_LT(narrowed, all.size());
        TDataSet *ds = form->Assets()->DataSet();
        // Every row still shown contains the searched code in at least one of its cell texts,
        // ignoring case.
        for (int r = 0; r < ds->RecordCount(); ++r) {
            bool found = false;
            for (int f = 0; f < ds->FieldCount() && !found; ++f)
                found = ds->CellText(r, f).contains(code, Qt::CaseInsensitive);
            EXPECT_TRUE(found) << "row " << r;
        }
        EXPECT_TRUE(form->SelectId(all.at(5).Id));
        // the narrowed grid still hands out its current row
        return PressOk(form);
    });
    TAssetData data;
    ASSERT_TRUE(ChooseAsset(data));
    EXPECT_EQ(data.Code, code);

    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        form->edtSearch1->setText(u"没有这样的设备"_s);
        EXPECT_EQ(form->Grid1->RowCount(), 0);
        // An emptied grid refuses OK.
        EXPECT_EQ(PressOk(form), QDialog::Rejected); // nothing to choose
        form->edtSearch1->clear();
        // Clearing the box restores every row.
        EXPECT_EQ(form->Grid1->RowCount(), all.size());
        return PressCancel(form);
    });
    EXPECT_FALSE(ChooseAsset(data));
}

// ---------------------------------------------------------------------------
// Access rights editor

TEST_P(FindAndRights, RightsEditorWritesEveryChangeIntoTheSelectedOperatorAndSaves)
{
    AddOperators();
    const TDeptData dept = LeafDept();
    modal.On([&](QDialog *d, int call) -> int {
        // Call 2 is the department picker opened by btnAdd1.
        if (call == 2)
            return PickIn(d, dept.Id);
        auto *form = As<TCodeRightEditorFrm>(d);
        EXPECT_EQ(form->windowTitle(), u"高级权限"_s);
        QStringList listed;
        for (int i = 0; i < form->ListBox1->topLevelItemCount(); ++i)
            listed << form->ListBox1->topLevelItem(i)->text(0);
        // Only the operators added here are listed, not sa, and the first one starts current.
        EXPECT_EQ(listed.size(), 2) << Shown(listed);
        EXPECT_TRUE(listed.contains(u"wang"_s) && listed.contains(u"li"_s)) << Shown(listed);
        EXPECT_FALSE(listed.contains(u"sa"_s));
        EXPECT_EQ(form->ListBox1->currentItem(), form->ListBox1->topLevelItem(0));

        EXPECT_TRUE(form->SelectOperator(u"wang"_s));
        // a new operator starts with nothing granted
        EXPECT_TRUE(form->RadioButton2->isChecked());
        EXPECT_EQ(form->Edit1->text(), QString());
        EXPECT_FALSE(form->CheckBox1->isChecked());
        // Choosing RadioButton1 is saved as IsFree. btnAdd1 opens the picker, which adds one
        // department.
        form->RadioButton1->click();
        form->Edit1->setText(u"A1"_s);
        form->btnAdd1->click();
        EXPECT_EQ(form->ListView1->topLevelItemCount(), 1);
        form->CheckBox1->click();
        form->CheckBox3->click();
        form->CheckBox5->click();

        // away and back: the record kept every change
        EXPECT_TRUE(form->SelectOperator(u"li"_s));
        EXPECT_EQ(form->Edit1->text(), QString());
        EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);
        EXPECT_TRUE(form->SelectOperator(u"wang"_s));
        EXPECT_EQ(form->lblOperator1->text(), u"wang"_s);
        EXPECT_TRUE(form->RadioButton1->isChecked());
        EXPECT_EQ(form->Edit1->text(), u"A1"_s);
        EXPECT_EQ(form->ListView1->topLevelItem(0)->text(0), dept.Name);
        EXPECT_TRUE(form->CheckBox1->isChecked());
        EXPECT_FALSE(form->CheckBox2->isChecked());
        EXPECT_TRUE(form->CheckBox3->isChecked());
        // Clicking OK and returning the form's own result hands the dialog's real outcome back to
        // ExecModal.
        form->OkBtn1->click();
        return form->result();
    });
    EditCodeRights(nullptr);
    EXPECT_EQ(modal.calls, 2);

    // Reading back from the database proves that OK saved the edits, not only that the form kept
    // them.
    const TCodeRightDatas saved = LoadCodeRights();
    const TCodeRightData *wang = RightOf(saved, u"wang"_s);
    const TCodeRightData *li = RightOf(saved, u"li"_s);
    ASSERT_TRUE(wang && li);
    EXPECT_TRUE(wang->IsFree);
    EXPECT_EQ(wang->Prefix, u"A1"_s);
    ASSERT_EQ(wang->Depts.size(), 1);
    EXPECT_EQ(wang->Depts.front().Id, dept.Id);
    EXPECT_EQ(wang->Depts.front().Code, dept.Code);
    // CheckBox1, 3 and 5 were clicked. In the order below they map to ValueVisible, FactoryVisible
    // and ChangeHint, so the wanted pattern is true, false, true, false, true.
    const bool wangFlags[]
        = { wang->ValueVisible, wang->PartnoVisible, wang->FactoryVisible, wang->DayEdit, wang->ChangeHint };
    const bool wanted[] = { true, false, true, false, true };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wangFlags[i], wanted[i]) << "flag " << i;
    // li was only visited, never changed, so it is saved with nothing granted.
    EXPECT_EQ(li->Prefix, QString());
    EXPECT_TRUE(li->Depts.isEmpty());
    EXPECT_FALSE(li->ValueVisible || li->IsFree);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(FindAndRights, RightsEditorRemovesADepartmentAndCancelSavesNothing)
{
    AddOperators();
    const TDeptData first = LeafDept(0);
    const TDeptData second = LeafDept(1);
    // li gets two departments written straight through SaveCodeRights, without the editor.
    TCodeRightDatas rights = LoadCodeRights();
    for (TCodeRightData &r : rights)
        if (r.LoginId == u"li")
            r.Depts = { first, second };
    ASSERT_TRUE(SaveCodeRights(rights));

    // 取消: the prefix typed and the department removed are forgotten
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TCodeRightEditorFrm>(d);
        EXPECT_TRUE(form->SelectOperator(u"li"_s));
        form->Edit1->setText(u"B"_s);
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
        form->btnDelete1->click();
        form->CancelBtn1->click();
        return form->result();
    });
    EditCodeRights(nullptr);
    const TCodeRightDatas kept = LoadCodeRights();
    const TCodeRightData *li = RightOf(kept, u"li"_s);
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(li->Prefix, QString());
    // Both departments are still stored after Cancel.
    EXPECT_EQ(li->Depts.size(), 2);

    // 确定: the first department goes, the second stays
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TCodeRightEditorFrm>(d);
        EXPECT_TRUE(form->SelectOperator(u"li"_s));
        EXPECT_EQ(form->ListView1->topLevelItemCount(), 2);
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
        form->btnDelete1->click();
        EXPECT_EQ(form->ListView1->topLevelItemCount(), 1);
        form->OkBtn1->click();
        return form->result();
    });
    EditCodeRights(nullptr);
    const TCodeRightDatas saved = LoadCodeRights();
    li = RightOf(saved, u"li"_s);
    ASSERT_NE(li, nullptr);
    ASSERT_EQ(li->Depts.size(), 1);
    EXPECT_EQ(li->Depts.front().Id, second.Id);
    // one row left, under a key never given out before
    EXPECT_EQ(Scalar(u"select count(*) from deptrights"_s).toInt(), 1);
    // The earlier save wrote two rows. An Id of 3 for the one left means the kept department was
    // stored again under a new key instead of keeping its old row.
    EXPECT_EQ(Scalar(u"select min(Id) from deptrights"_s).toInt(), 3);
}

TEST_P(FindAndRights, RightsEditorShowsALimitWhoseDepartmentIsGone)
{
    AddOperators();
    const TDeptData gone = LeafDept(0);
    TCodeRightDatas rights = LoadCodeRights();
    for (TCodeRightData &r : rights)
        if (r.LoginId == u"li")
            r.Depts = { gone };
    ASSERT_TRUE(SaveCodeRights(rights));
    // the department is removed in the department window
    TDeptSet depts(db);
    // Reads the whole department tree once as the old state. The kept list is the same tree
    // without the department li is limited to.
    depts.Open();
    TDeptDatas read, kept;
    for (depts.DataSet()->First(); !depts.DataSet()->Eof(); depts.DataSet()->Next()) {
        read << depts.AsData();
        if (depts.IdFld->AsInteger() != gone.Id)
            kept << depts.AsData();
    }
    // SaveTree gets the new list and the old one, so the department missing from the new list is
    // deleted.
    ASSERT_TRUE(TDeptSet::SaveTree(kept, read));

    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TCodeRightEditorFrm>(d);
        EXPECT_TRUE(form->SelectOperator(u"li"_s));
        EXPECT_EQ(form->ListView1->topLevelItemCount(), 1);
        if (form->ListView1->topLevelItemCount() == 1) {
            // The limit is still listed, with a fixed text in place of the missing department's
            // name.
            EXPECT_EQ(form->ListView1->topLevelItem(0)->text(0), u"(已删除的部门)"_s);
        }
        form->OkBtn1->click();
        return form->result();
    });
    EditCodeRights(nullptr);
    // Only the editor was shown; no picker was opened.
    EXPECT_EQ(modal.calls, 1);
    const TCodeRightDatas saved = LoadCodeRights();
    const TCodeRightData *li = RightOf(saved, u"li"_s);
    ASSERT_NE(li, nullptr);
    // After OK li is still department-limited even though that department no longer exists.
    EXPECT_TRUE(li->DeptLimited());

    // logged in, li sees no equipment at all
    TOperator who;
    // Only the login id is set on this operator. SetupCurrentCodeRight then applies li's saved
    // rights.
    who.LoginId = u"li"_s;
    SetupCurrentCodeRight(who);
    TAssetSet set;
    set.Open();
    // The only department li may see is gone, so the set lists no rows at all.
    EXPECT_EQ(set.RecordCount(), 0);
    // sa's rights are restored before the final check so that the rest of the test runs as sa
    // again.
    SetupCurrentCodeRight(*CurrentOperator);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(FindAndRights, RightsEditorNeedsItsRight)
{
    // Gets EditCodeRights and Rights::CodeRight, the right it needs; the editor must refuse to
    // open without that right.
    ExpectRightRefused([] { EditCodeRights(nullptr); }, Rights::CodeRight);
}

// Runs every FindAndRights test once for each engine the macro supplies.
ZQ_INSTANTIATE_ENGINES(FindAndRights);
