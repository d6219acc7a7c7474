/*
 * Drives the asset card through its buttons and boxes against demo data and checks both what the
 * card shows and what reaches the equipments table. SetUp seeds fifty items without history, logs
 * in as sa, builds the current code right from that operator and opens a ledger set that most
 * tests hand to the card. TearDown fails the test if the command wrapper caught any error, deletes
 * the card while its ledger still exists, and puts the shared access record back. The tests read
 * mode 0 as an empty card, 1 as a shown record and 2 as an edit in progress.
 */
#include "ShellTestSupport.h"
#include "forms/Command.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquiCataFrm.h"
#include "proj/DemoData.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

class AssetEdit : public ShellTest
{
protected:
    // The access record is copied before any test writes into it, as the prefix and hidden-value
    // tests do, so TearDown can restore it.
    void SetUp() override
    {
        ShellTest::SetUp();
        // With no current record, savedRight stays empty and TearDown falls back to
        // UnrestrictedCodeRight.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // a command that fails inside the card is caught by the command
        // wrapper; every test expects none
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        TDemoOptions options;
        options.Equipment = 50;
        options.History = false;
        FillDemoData(*db, options);
        // The operator is loaded first because SetupCurrentCodeRight builds the access record from
        // it.
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
        // The set is opened only after the demo rows exist, so its cached rows include them.
        set = std::make_unique<TAssetSet>();
        set->Open();
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        SetExceptionHandler({});
        // The card was handed set.get(), so it goes before the set; a null QPointer makes this a
        // delete of nullptr, which does nothing.
        delete card.data();
        set.reset();
        // the access record is shared by every test: leave it as found
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    // The Ids of the set's first rows, the cursor left on the first.
    QList<int> FirstIds(int n)
    {
        QList<int> ids;
        for (int r = 1; r <= n && r <= set->RecordCount(); ++r) {
            set->DataSet()->SetRecNo(r);
            ids << set->IdFld->AsInteger();
        }
        // Returning to the first row keeps the cursor where OpenFirst and the card expect it.
        set->DataSet()->First();
        return ids;
    }
    TAssetEditFrm *OpenFirst()
    {
        set->DataSet()->First();
        card = OpenAsset(nullptr, set.get(), set->AsData());
        return card;
    }
    // Reads the row back from the database rather than from the card; on a failed load the test
    // records a failure and gets a default TAssetData.
    TAssetData Stored(int id)
    {
        TAssetData d;
        EXPECT_TRUE(TAssetSet::LoadData(id, d)) << id;
        return d;
    }
    // Answers the department and category pickers with the given records.
    void AnswerPickers(const TDeptData &dept, const TEquiCataData &cata)
    {
        // Any dialog other than the two pickers fails the test and is rejected, so an extra prompt
        // cannot go unnoticed.
        modal.On([dept, cata](QDialog *d, int) -> int {
            if (auto *f = qobject_cast<TDeptEditFrm *>(d)) {
                f->OnPick(dept);
                return QDialog::Accepted;
            }
            if (auto *f = qobject_cast<TEquicataEditFrm *>(d)) {
                f->OnPick(cata);
                return QDialog::Accepted;
            }
            ADD_FAILURE() << "unexpected window " << d->objectName().toStdString();
            return QDialog::Rejected;
        });
    }
    void TypeRequired(const QString &code, const QString &name, const QString &partNo)
    {
        card->edtCode1->setText(code);
        card->edtEqiName1->setText(name);
        card->edtPartNo1->setText(partNo);
    }

    // card is a QPointer, so it reads null once the window is destroyed, and TearDown's delete
    // stays harmless.
    std::unique_ptr<TAssetSet> set;
    QPointer<TAssetEditFrm> card;
    std::optional<TCodeRightData> savedRight;
    QStringList errors;
};

TEST_P(AssetEdit, ANewRecordIsSavedWithItsValuesAndAppendedToTheLedger)
{
    const int rows = set->RecordCount();
    // A new card starts in edit mode with the logged-in operator as Addman before anything is
    // typed.
    card = NewAsset(nullptr, set.get());
    EXPECT_EQ(card->objectName(), u"AssetEditFrm"_s);
    EXPECT_EQ(card->windowTitle(), u"设备登记"_s);
    EXPECT_EQ(card->Mode(), 2);
    EXPECT_EQ(card->Data().Addman, u"sa"_s);

    TDeptData dept;
    // max(Id) picks a row that exists; the ASSERT_GT below stops the test on an empty table, where
    // max is null and toInt gives 0.
    dept.Id = Scalar(u"select max(Id) from department"_s).toInt();
    dept.Name = Scalar(u"select Name from department where Id=%1"_s.arg(dept.Id)).toString();
    TEquiCataData cata;
    cata.Id = Scalar(u"select max(Id) from equicatas"_s).toInt();
    cata.Name = Scalar(u"select Name from equicatas where Id=%1"_s.arg(cata.Id)).toString();
    ASSERT_GT(dept.Id, 0);
    ASSERT_GT(cata.Id, 0);
    AnswerPickers(dept, cata);
    card->btnUseDept1->click();
    card->btnCata1->click();
    // Exactly one modal per picker button; each picked record fills its box, and the department
    // box keeps the Id in its Tag.
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(card->edtUseDept1->Tag(), dept.Id);
    EXPECT_EQ(card->edtUseDept1->text(), dept.Name);
    EXPECT_EQ(card->edtCata1->text(), cata.Name);

    TypeRequired(u"NEW-001"_s, u"数控车床"_s, u"CK6150"_s);
    card->edtManufactory1->setText(u"沈阳机床"_s);
    card->edtOriginalValue1->setText(u"12345.5"_s);
    card->edtDurableYears1->setText(u"8"_s);
    card->dtpBuyDate1->SetAsDate(QDate(2023, 4, 5));
    // An empty QVariant leaves the date unticked, which must be stored as null rather than as some
    // default date.
    card->dtpFactoryDate1->SetAsDate(QVariant()); // unchecked: no date
    card->lstKinds1->addItems({ u"特种设备"_s, u"重点设备"_s });
    card->memRemark1->setPlainText(u"第一台"_s);
    card->btnOk1->click();

    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    ASSERT_EQ(card->Mode(), 1);
    const int id = card->Id();
    ASSERT_GT(id, 0);
    // The number label is "NO." followed by the new Id, e.g. "NO.57" for Id 57.
    EXPECT_EQ(card->findChild<QLabel *>(u"lblNo1"_s)->text(), u"NO.%1"_s.arg(id));
    // appended to the cached rows with its new Id
    EXPECT_EQ(set->RecordCount(), rows + 1);
    ASSERT_TRUE(set->DataSet()->Locate(u"Id"_s, id));
    EXPECT_EQ(set->CodeFld->AsString(), u"NEW-001"_s);

    const TAssetData d = Stored(id);
    EXPECT_EQ(d.Code, u"NEW-001"_s);
    EXPECT_EQ(d.EqiName, u"数控车床"_s);
    EXPECT_EQ(d.PartNo, u"CK6150"_s);
    EXPECT_EQ(d.Manufactory, u"沈阳机床"_s);
    EXPECT_DOUBLE_EQ(d.OriginalValue.toDouble(), 12345.5);
    EXPECT_EQ(d.DurableYears.toInt(), 8);
    EXPECT_EQ(d.BuyDate.toDateTime().date(), QDate(2023, 4, 5));
    EXPECT_TRUE(d.FactoryDate.isNull());
    EXPECT_EQ(d.UseDeptId.toInt(), dept.Id);
    EXPECT_EQ(d.CataId.toInt(), cata.Id);
    // The list's entries are stored as one string joined by CRLF.
    EXPECT_EQ(d.Kinds, u"特种设备\r\n重点设备"_s);
    EXPECT_EQ(d.Remark, u"第一台"_s);
    EXPECT_EQ(d.Addman, u"sa"_s);
}

TEST_P(AssetEdit, MissingRequiredValuesKeepTheCardOpenWithTheInput)
{
    const struct
    {
        const char16_t *code, *name, *partNo, *message;
    } cases[] = {
        { u"", u"车床", u"C6140", u"\r\n设备编号必须填写.\t" },
        { u"  ", u"", u"", u"\r\n设备编号必须填写.\t" },
        { u"A-1", u" ", u"C6140", u"\r\n设备名称必须填写.\t" },
        { u"A-1", u"车床", u"   ", u"\r\n型号规格必须填写.\t" },
    };
    const int stored = Count(u"select count(*) from equipments"_s);
    // One card serves every case; the prompts are cleared before each click so exactly one warning
    // belongs to that case.
    card = NewAsset(nullptr, set.get());
    for (const auto &c : cases) {
        const QString code = QString::fromUtf16(c.code), name = QString::fromUtf16(c.name);
        TypeRequired(code, name, QString::fromUtf16(c.partNo));
        prompter->ClearEntries();
        card->btnOk1->click();
        ASSERT_EQ(prompter->Entries().size(), 1) << Shown(prompter->Texts());
        EXPECT_EQ(prompter->Entries().front().text, QString::fromUtf16(c.message));
        EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::Warning);
        // The card stays in edit mode and keeps what was typed, and the row count below proves
        // nothing was inserted.
        EXPECT_EQ(card->Mode(), 2);
        EXPECT_EQ(card->edtCode1->text(), code);
        EXPECT_EQ(card->edtEqiName1->text(), name);
    }
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), stored);
}

TEST_P(AssetEdit, ACodeOutsideThePrefixIsRefused)
{
    // Writes into the shared access record; TearDown restores it.
    CurrentCodeRight->Prefix = u"ZX"_s;
    const int rows = set->RecordCount();
    card = NewAsset(nullptr, set.get());
    TypeRequired(u"AB-7"_s, u"钻床"_s, u"Z3040"_s);
    card->btnOk1->click();
    // The refused code leaves no row and no cached row; the same card then saves once the code
    // starts with the prefix.
    EXPECT_EQ(prompter->LastText(), u"\r\n编码不符合要求.\t"_s);
    EXPECT_EQ(card->Mode(), 2);
    EXPECT_EQ(card->edtCode1->text(), u"AB-7"_s);
    EXPECT_EQ(Count(u"select count(*) from equipments where Code='AB-7'"_s), 0);
    EXPECT_EQ(set->RecordCount(), rows);

    card->edtCode1->setText(u"ZX-7"_s);
    card->btnOk1->click();
    EXPECT_EQ(card->Mode(), 1);
    EXPECT_EQ(Count(u"select count(*) from equipments where Code='ZX-7'"_s), 1);
    EXPECT_EQ(set->RecordCount(), rows + 1);
}

TEST_P(AssetEdit, CommandsFollowTheMode)
{
    // A card built without a ledger and without a record starts in mode 0.
    card = new TAssetEditFrm();
    const struct
    {
        // Each row holds a pointer to one button member and whether that button is enabled in
        // modes 0, 1 and 2.
        QPushButton *TAssetEditFrm::*button;
        bool mode0, mode1, mode2;
    } table[] = {
        { &TAssetEditFrm::btnNew1, true, true, false },     { &TAssetEditFrm::btnDelete1, false, true, false },
        { &TAssetEditFrm::btnPrior1, false, true, false },  { &TAssetEditFrm::btnNext1, false, true, false },
        { &TAssetEditFrm::btnOk1, false, false, true },     { &TAssetEditFrm::btnCancel1, false, false, true },
        { &TAssetEditFrm::btnUseDept1, false, true, true }, { &TAssetEditFrm::btnCata1, false, true, true },
        { &TAssetEditFrm::btnStatus1, true, true, true },   { &TAssetEditFrm::btnKinds1, true, true, true },
        { &TAssetEditFrm::btnExit1, true, true, true },     { &TAssetEditFrm::btnPrint1, false, true, false },
        { &TAssetEditFrm::btnPhoto1, false, true, false },  { &TAssetEditFrm::btnCustom1, false, true, false },
        { &TAssetEditFrm::btnCode1, false, true, true },    { &TAssetEditFrm::btnDoc1, false, true, false },
        { &TAssetEditFrm::btnNote1, false, true, false },   { &TAssetEditFrm::btnAccessory1, false, true, false },
    };
    auto expectMode = [&](int mode) {
        TAssetEditFrm *c = card.data();
        // ASSERT_EQ inside the lambda only leaves the lambda, so a wrong mode still lets the test
        // go on to its later steps.
        ASSERT_EQ(c->Mode(), mode);
        for (const auto &row : table) {
            const bool want = mode == 0 ? row.mode0 : mode == 1 ? row.mode1 : row.mode2;
            EXPECT_EQ((c->*row.button)->isEnabled(), want)
                << (c->*row.button)->objectName().toStdString() << " in mode " << mode;
        }
        // The code box is disabled only on the empty card, while the kinds list stays enabled in
        // every mode.
        EXPECT_EQ(card->edtCode1->isEnabled(), mode != 0);
        EXPECT_TRUE(card->lstKinds1->isEnabled());
    };
    expectMode(0);
    set->DataSet()->First();
    card->ShowRecord(set->AsData());
    expectMode(1);
    // Typing into any box moves a shown record into edit mode; Cancel returns to mode 1, and New
    // gives mode 2 with Id 0.
    card->edtFixPlace1->setText(u"三号厂房"_s); // any change means editing
    expectMode(2);
    card->btnCancel1->click();
    expectMode(1);
    card->btnNew1->click();
    expectMode(2);
    EXPECT_EQ(card->Id(), 0);
}

TEST_P(AssetEdit, SteppingFollowsTheLedgerAndStopsAtItsEnds)
{
    const QList<int> ids = FirstIds(2);
    ASSERT_EQ(ids.size(), 2);
    OpenFirst();
    EXPECT_EQ(card->Id(), ids[0]);
    card->btnNext1->click();
    EXPECT_EQ(card->Mode(), 1);
    EXPECT_EQ(card->Id(), ids[1]);
    EXPECT_EQ(card->edtCode1->text(), Stored(ids[1]).Code);
    card->btnPrior1->click();
    EXPECT_EQ(card->Id(), ids[0]);
    // before the first row: an empty card
    card->btnPrior1->click();
    EXPECT_EQ(card->Mode(), 0);
    EXPECT_EQ(card->Id(), 0);
    EXPECT_TRUE(card->edtCode1->text().isEmpty());
}

TEST_P(AssetEdit, WithoutALedgerSteppingRunsThroughTheTableById)
{
    const int first = Scalar(u"select min(Id) from equipments"_s).toInt();
    // second is the smallest Id above first, so stepping without a ledger follows Id order in the
    // table, not a cached row order.
    const int second = Scalar(u"select min(Id) from equipments where Id>%1"_s.arg(first)).toInt();
    card = new TAssetEditFrm();
    ASSERT_TRUE(card->LoadRecord(first));
    card->btnNext1->click();
    EXPECT_EQ(card->Id(), second);
    card->btnPrior1->click();
    EXPECT_EQ(card->Id(), first);
    card->btnPrior1->click();
    EXPECT_EQ(card->Mode(), 0);
    // No record with this Id is expected, so LoadRecord returns false.
    EXPECT_FALSE(card->LoadRecord(first + 100000));
}

TEST_P(AssetEdit, DeleteAsksRemovesAndStepsOn)
{
    const QList<int> ids = FirstIds(2);
    ASSERT_EQ(ids.size(), 2);
    const int rows = set->RecordCount();
    OpenFirst();

    // Declining the confirmation leaves the card, the table row and the cached row untouched.
    prompter->QueueOk(false);
    card->btnDelete1->click();
    EXPECT_EQ(prompter->LastText(), u"\r\n确定要删除记录吗?\t"_s);
    EXPECT_EQ(card->Id(), ids[0]);
    EXPECT_EQ(Count(u"select count(*) from equipments where Id=%1"_s.arg(ids[0])), 1);

    // Once confirmed, the row is gone from the table and from the cached rows, and the card shows
    // the next row, ids[1].
    prompter->QueueOk(true);
    card->btnDelete1->click();
    EXPECT_EQ(Count(u"select count(*) from equipments where Id=%1"_s.arg(ids[0])), 0);
    EXPECT_EQ(set->RecordCount(), rows - 1);
    EXPECT_FALSE(set->DataSet()->Locate(u"Id"_s, ids[0]));
    EXPECT_EQ(card->Mode(), 1);
    EXPECT_EQ(card->Id(), ids[1]);
}

TEST_P(AssetEdit, DeletingTheOnlyRecordLeavesAnEmptyCard)
{
    const int id = Scalar(u"select max(Id) from equipments"_s).toInt();
    // Narrowing the filter to one Id leaves a ledger of exactly one row, so deleting it leaves
    // nothing to step to.
    set->Where->Clear();
    set->Where->AstIdFld->SetAsInteger(id);
    set->Open();
    ASSERT_EQ(set->RecordCount(), 1);
    OpenFirst();
    prompter->QueueOk(true);
    card->btnDelete1->click();
    EXPECT_EQ(set->RecordCount(), 0);
    EXPECT_EQ(card->Mode(), 0);
    EXPECT_EQ(card->Id(), 0);
}

TEST_P(AssetEdit, CancelGoesBackToTheLastRecordShown)
{
    OpenFirst();
    const int id = card->Id();
    const QString code = card->edtCode1->text();
    card->edtCode1->setText(u"changed"_s);
    card->btnCancel1->click();
    EXPECT_EQ(card->Mode(), 1);
    EXPECT_EQ(card->edtCode1->text(), code);

    // Cancelling a new record goes back to the record shown before New, here the first row.
    card->btnNew1->click();
    EXPECT_EQ(card->Id(), 0);
    card->btnCancel1->click();
    EXPECT_EQ(card->Id(), id);
    EXPECT_EQ(card->Mode(), 1);

    // a new record with nothing shown before: an empty card
    delete card.data();
    card = NewAsset(nullptr, set.get());
    card->btnCancel1->click();
    EXPECT_EQ(card->Mode(), 0);
}

TEST_P(AssetEdit, UntickingADateEditsAndSavesNoDate)
{
    const int id = Scalar(u"select min(Id) from equipments where BuyDate is not null"_s).toInt();
    ASSERT_GT(id, 0);
    card = OpenAsset(nullptr, set.get(), Stored(id));
    ASSERT_TRUE(card->dtpBuyDate1->Checked());
    // Unticking the date's box counts as an edit, and saving stores a null date.
    card->dtpBuyDate1->CheckBox()->click();
    EXPECT_EQ(card->Mode(), 2);
    card->btnOk1->click();
    EXPECT_EQ(card->Mode(), 1);
    EXPECT_TRUE(Stored(id).BuyDate.isNull());
}

TEST_P(AssetEdit, ACardSavedOverAChangedRowSaysSoAndReadsItAgainOnYes)
{
    OpenFirst();
    const int id = card->Id();
    // Each round changes FixPlace behind the card, edits DurableYears on the card and saves: round
    // false answers 否 to the question, round true answers 是.
    const TDBParameters key { Param(u"Id"_s, id) };
    for (const bool reread : { false, true }) {
        // another workstation moves the item meanwhile
        const QString place = reread ? u"三号库房"_s : u"二号库房"_s;
        db->ExecSql(u"update equipments set Fixplace=:P where Id=:Id"_s, key + TDBParameters { Param(u"P"_s, place) });
        card->edtDurableYears1->setText(u"17"_s);
        prompter->ClearEntries();
        prompter->QueueYes(reread);
        card->btnOk1->click();
        ASSERT_EQ(prompter->Entries().size(), 1);
        EXPECT_TRUE(prompter->LastText().startsWith(u"该记录已于 "_s)) << prompter->LastText().toStdString();
        EXPECT_TRUE(prompter->LastText().endsWith(u"是否重新读取该记录?"_s)) << prompter->LastText().toStdString();
        // In both rounds the save is not written: the other change stays and 17 never reaches the
        // row.
        EXPECT_EQ(Stored(id).FixPlace, place) << "the other change stays";
        EXPECT_NE(Stored(id).DurableYears.toInt(), 17);
        // on 否 the edit stays on the card; on 是 the card shows the row as it is now
        EXPECT_EQ(card->edtFixPlace1->text() == place, reread);
        // On 否 the card keeps the edit in mode 2 and still shows the old place; on 是 it reloads
        // the row in mode 1 with the new place.
        EXPECT_EQ(card->Mode(), reread ? 1 : 2);
    }
    // read again, the change saves
    card->edtDurableYears1->setText(u"17"_s);
    card->btnOk1->click();
    EXPECT_EQ(Stored(id).DurableYears.toInt(), 17);
    EXPECT_EQ(Stored(id).FixPlace, u"三号库房"_s);
}

TEST_P(AssetEdit, EveryBoxTakesNoMoreThanItsColumnHolds)
{
    OpenFirst();
    const struct
    {
        QLineEdit *box;
        int width;
    } boxes[] = { { card->edtCode1, 30 },
                  { card->edtFixPlace1, 50 },
                  { card->cbxFunctionary1->lineEdit(), 20 },
                  { card->cbxChkAcpt1->lineEdit(), 20 },
                  { card->edtFinanceType1, 20 } };
    for (const auto &b : boxes) {
        ASSERT_NE(b.box, nullptr);
        b.box->clear();
        // Inserting five more characters than the limit keeps only the limit, e.g. 30 of 35 in the
        // code box; the two combo boxes are checked through their line edits.
        b.box->insert(QString(b.width + 5, u'长'));
        EXPECT_EQ(b.box->text().size(), b.width) << b.box->objectName().toStdString();
    }
}

TEST_P(AssetEdit, HiddenValuesShowStarsAndKeepTheirTrueValuesOnSave)
{
    const int id = Scalar(u"select min(Id) from equipments where PartNo<>'' and Manufactory<>'' "
                          u"and OriginalValue>0"_s)
                       .toInt();
    ASSERT_GT(id, 0);
    const TAssetData before = Stored(id);
    // The rights are switched off before the card opens; TearDown restores the shared record.
    CurrentCodeRight->ValueVisible = false;
    CurrentCodeRight->PartnoVisible = false;
    CurrentCodeRight->FactoryVisible = false;
    card = OpenAsset(nullptr, set.get(), before);

    const struct
    {
        const char16_t *label, *box;
        QString value;
    } guarded[] = { { u"lblPartNo1", u"edtPartNo1", before.PartNo },
                    { u"lblManufactory1", u"edtManufactory1", before.Manufactory },
                    { u"lblOriginalValue1", u"edtOriginalValue1", QString() } };
    for (const auto &g : guarded) {
        const QString box = QString::fromUtf16(g.box);
        SCOPED_TRACE(box.toStdString());
        EXPECT_FALSE(Find<QLabel>(card, QString::fromUtf16(g.label))->isEnabled());
        QLineEdit *edit = Edit(card, box);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(edit->text().isEmpty());
        // Each hidden box shows only stars. For part number and manufacturer the star count equals
        // the true length; the value box is only checked to be non-empty stars.
        EXPECT_EQ(edit->text(), QString(edit->text().size(), u'*'));
        if (!g.value.isEmpty()) {
            EXPECT_EQ(edit->text().size(), g.value.size());
        }
    }

    const QString renamed = before.EqiName + u"-改"_s;
    card->edtEqiName1->setText(renamed);
    // Saving another change must write the true hidden values back, not the stars shown in the
    // boxes.
    card->btnOk1->click();
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    const TAssetData after = Stored(id);
    EXPECT_EQ(after.EqiName, renamed);
    EXPECT_EQ(after.PartNo, before.PartNo);
    EXPECT_EQ(after.Manufactory, before.Manufactory);
    EXPECT_DOUBLE_EQ(after.OriginalValue.toDouble(), before.OriginalValue.toDouble());

    // a new record cannot get a model, so it cannot be saved
    card->btnNew1->click();
    // The part number box cannot be filled while it is hidden, so a new record stops at the
    // part-number message and stays in edit mode.
    EXPECT_TRUE(card->edtPartNo1->text().isEmpty());
    card->edtCode1->setText(u"H-1"_s);
    card->edtEqiName1->setText(u"磨床"_s);
    card->btnOk1->click();
    EXPECT_EQ(prompter->LastText(), u"\r\n型号规格必须填写.\t"_s);
    EXPECT_EQ(card->Mode(), 2);
}

TEST_P(AssetEdit, TheCardShowsValuesWithoutBinaryNoise)
{
    const QList<int> ids = FirstIds(1);
    ASSERT_EQ(ids.size(), 1);
    db->ExecSql(u"update equipments set OriginalValue=:Value where Id=:Id"_s,
                { Param(u"Value"_s, 0.1 + 0.2), Param(u"Id"_s, ids.front()) });
    // Reopening rereads the changed row into the cached rows before the card is opened on it.
    set->Open();
    OpenFirst();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->edtOriginalValue1->text(), u"0.3"_s);
    EXPECT_EQ(set->OriginalValueFld->DisplayText(), u"0.3"_s);
}

ZQ_INSTANTIATE_ENGINES(AssetEdit);
