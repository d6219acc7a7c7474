/*
 * Checks that importing a one-row CSV through the main window's import action adds that equipment
 * to the open ledger, and that without the right the action only shows a refusal. SetUp fills 50
 * demo equipment rows, logs in as sa with its code rights and builds the main form, and TearDown
 * deletes that form before the base tear-down.
 */
#include "ShellTestSupport.h"
#include "app/MainFrm.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/EquipmentGrid.h"
#include "ledger/ui/ImportWizardFrm.h"
#include "proj/DemoData.h"

using namespace Qt::StringLiterals;

class MainWindowImport : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TDemoOptions options;
        options.Equipment = 50;
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        form = new TmaintyFrm();
    }
    void TearDown() override
    {
        delete form;
        ShellTest::TearDown();
    }
    TmaintyFrm *form = nullptr;
};

TEST_P(MainWindowImport, AnImportShowsTheNewEquipmentInTheLedger)
{
    form->AfterLogin();
    TAssetSet *set = form->Grid->EquipmentSet();
    ASSERT_GT(set->RecordCount(), 0);
    set->DataSet()->First();
    // The CSV reuses the first row's category name, so the new row names a category that exists.
    const QString category = set->CataNameFld->AsString();
    const int rows = set->RecordCount();
    const QString file = home.filePath(u"new.csv"_s);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(u"设备编号,设备名称,设备分类\r\nIMP-1,新车床,%1\r\n"_s.arg(category).toUtf8());
    f.close();

    // The hook answers only the import wizard: it sets the file, steps through three pages and
    // presses OK. Any other dialog is rejected. The previous hook is put back right after the
    // trigger.
    const ExecModalHook old = SetExecModalHook([&file](QDialog *d) {
        auto *w = qobject_cast<TImportWizardFrm *>(d);
        if (!w)
            return int(QDialog::Rejected);
        w->edtFile1->setText(file);
        for (int page = 0; page < 3; ++page)
            w->btnNext1->click();
        w->btnOk1->click();
        return w->result();
    });
    ASSERT_TRUE(form->ImportAction1->isEnabled());
    form->ImportAction1->trigger();
    SetExecModalHook(old);
    EXPECT_EQ(prompter->LastText(), u"\r\n恭喜,数据导入成功.\t\t"_s);
    // The test runs no query of its own, yet the set holds exactly one row more.
    EXPECT_EQ(set->RecordCount(), rows + 1);
    EXPECT_TRUE(set->DataSet()->Locate(u"Code"_s, u"IMP-1"_s));

    // without the right: the message and no wizard
    CurrentOperator->LoginId = u"clerk"_s;
    // A login other than sa with no rights, so the action must be refused.
    CurrentOperator->Rights.clear();
    form->ImportAction1->trigger();
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(121).\t"_s);
}

ZQ_INSTANTIATE_ENGINES(MainWindowImport);
