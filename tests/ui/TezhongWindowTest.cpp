/*
 * Tests the special-equipment settings window for the equipment row with Id 7. The first 确定
 * inserts a tezhongs row and later ones update it; an inspection is recorded, and the next due
 * date follows from the period. A period without units is refused, and deleting asks first. Open
 * creates the window and shows item 7, and Stored reads one column of that item's tezhongs row.
 * Exceptions are collected in errors and fail the test in TearDown.
 */
#include "ShellTestSupport.h"
#include "forms/Command.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "maintenance/TezhongSet.h"
#include "maintenance/ui/TezhongEditFrm.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <memory>

using namespace Qt::StringLiterals;

// One item of equipment, "sa" logged in, the four period units of a new
// database (天, 周, 月, 年).
class TezhongWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        // Id 7 is fixed, so Item and Stored can name it directly; only the columns the window
        // shows are filled.
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, Manufactory, Fixplace) "
                    u"values (7, 'TZ-007', '桥式起重机', 'QD10t', '大连起重', '三号厂房')"_s);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        ShellTest::TearDown();
    }
    TAssetData Item()
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(7, d));
        return d;
    }
    std::unique_ptr<TTezhongEditFrm> Open()
    {
        // The unique_ptr frees each window at the end of the test that opened it.
        std::unique_ptr<TTezhongEditFrm> f(TTezhongEditFrm::Create(nullptr));
        f->Show(Item());
        return f;
    }
    // The column name is spliced into the SQL text and is not bound as a parameter.
    QVariant Stored(const QString &column) { return Scalar(u"select %1 from tezhongs where AssetId=7"_s.arg(column)); }
    QStringList errors;
};

TEST_P(TezhongWindow, NewSettingsAreInsertedThenUpdated)
{
    auto f = Open();
    EXPECT_EQ(f->txtAssetCode1->text(), u"TZ-007"_s);
    EXPECT_EQ(f->txtAssetName1->text(), u"桥式起重机"_s);
    // A new setting defaults to a period of 1 in the first unit.
    EXPECT_EQ(f->edtCheckdays1->text(), u"1"_s);
    EXPECT_EQ(f->edtDaysUnit1->currentText(), u"天"_s) << "the first unit";
    EXPECT_FALSE(f->btnDelete1->isEnabled());
    EXPECT_FALSE(f->btnCheckup1->isEnabled()) << "an inspection needs stored settings";
    f->edtUseCode1->setText(u"沪QZ-1001"_s);
    f->edtCheckdays1->setText(u"2"_s);
    f->edtDaysUnit1->setCurrentIndex(f->edtDaysUnit1->findText(u"周"_s));
    ASSERT_TRUE(f->OkAction());
    EXPECT_EQ(Stored(u"UseCode"_s).toString(), u"沪QZ-1001"_s);
    EXPECT_EQ(Stored(u"Checkdays"_s).toInt(), 2);
    // 周 is stored as unit Id 2, the second of the four units in a new database.
    EXPECT_EQ(Stored(u"DaysUnitId"_s).toInt(), 2);
    EXPECT_TRUE(f->btnCheckup1->isEnabled());

    // a second 确定 updates the same row
    f->edtCareman1->setEditText(u"赵工"_s);
    ASSERT_TRUE(f->OkAction());
    // The second 确定 updates in place, so there is still only one row.
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs"_s).toInt(), 1);
    EXPECT_EQ(Stored(u"Careman"_s).toString(), u"赵工"_s);

    // reopened: the stored unit is selected
    auto again = Open();
    EXPECT_EQ(again->edtDaysUnit1->currentText(), u"周"_s);
    EXPECT_EQ(again->edtUseCode1->text(), u"沪QZ-1001"_s);
}

TEST_P(TezhongWindow, AnInspectionIsRecordedAndTheNextOneFallsDue)
{
    auto f = Open();
    f->edtCheckdays1->setText(u"2"_s);
    f->edtDaysUnit1->setCurrentIndex(f->edtDaysUnit1->findText(u"周"_s));
    ASSERT_TRUE(f->OkAction());
    // The inspection dialog hook fills in the date and the inspector and accepts; with a period of
    // 2 周, the next date falls two weeks after the inspection date, and LastChkId points to the
    // new checkups row.
    modal.On([](QDialog *d, int) -> int {
        d->findChild<TzqDateTimePicker *>(u"edtChkDate1"_s)->SetAsDate(QDate(2026, 3, 2));
        d->findChild<QLineEdit *>(u"edtChkman1"_s)->setText(u"检验员"_s);
        return QDialog::Accepted;
    });
    ASSERT_TRUE(f->CheckupAction());
    EXPECT_EQ(Scalar(u"select count(*) from checkups where AssetId=7"_s).toInt(), 1);
    EXPECT_EQ(Stored(u"LastChkId"_s).toInt(), Scalar(u"select Id from checkups"_s).toInt());
    EXPECT_EQ(f->txtLastChkdate1->text(), u"2026-03-02"_s);
    EXPECT_EQ(f->txtNextChkdate1->text(), u"2026-03-16"_s) << "two weeks later";
}

TEST_P(TezhongWindow, APeriodWithoutAUnitIsRefusedAndDeleteAsks)
{
    // With no units, the unit box is empty, and 确定 fails with the NoUnitText info and writes
    // nothing.
    db->ExecSql(u"delete from careunits"_s);
    auto f = Open();
    EXPECT_EQ(f->edtDaysUnit1->count(), 0);
    EXPECT_FALSE(f->OkAction());
    EXPECT_EQ(prompter->Texts(), QStringList { Info(TTezhong::NoUnitText()) });
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs"_s).toInt(), 0);

    // One unit with Id 3 makes saving possible; the declined confirmation keeps the row, and the
    // confirmed one removes it.
    db->ExecSql(u"insert into careunits(Id, Code, Name) values (3, 'm', '月')"_s);
    auto g = Open();
    ASSERT_TRUE(g->OkAction());
    prompter->QueueOk(false);
    EXPECT_FALSE(g->DeleteAction());
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs"_s).toInt(), 1);
    prompter->QueueOk(true);
    EXPECT_TRUE(g->DeleteAction());
    EXPECT_EQ(Scalar(u"select count(*) from tezhongs"_s).toInt(), 0);
}

TEST_P(TezhongWindow, TheCardOpensItForASavedPiece)
{
    // SpecialEditor is a static hook, replaced here and set back at the end, so other tests see
    // the previous one.
    auto old = TAssetEditFrm::SpecialEditor;
    int opened = 0;
    TAssetEditFrm::SpecialEditor = [&opened](QWidget *, const TAssetData &asset) {
        EXPECT_EQ(asset.Id, 7);
        ++opened;
    };
    auto card = std::make_unique<TAssetEditFrm>();
    card->ShowRecord(Item());
    ASSERT_TRUE(card->btnSpecial1->isEnabled());
    card->btnSpecial1->click();
    EXPECT_EQ(opened, 1);
    // After NewRecord no saved record is shown, so the button is disabled.
    card->NewRecord();
    EXPECT_FALSE(card->btnSpecial1->isEnabled()) << "only for a saved piece";
    TAssetEditFrm::SpecialEditor = old;
}

TEST_P(TezhongWindow, OpeningNeedsItsRight)
{
    // Create must be refused with right 165; deleting a null pointer does nothing.
    ExpectRightRefused([] { delete TTezhongEditFrm::Create(nullptr); }, 165);
}

ZQ_INSTANTIATE_ENGINES(TezhongWindow);
