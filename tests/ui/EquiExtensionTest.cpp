/*
 * Drives the equipment extension window against a database: SetUp adds two equipment records,
 * AddField saves physical fields through TEquiFieldSet, and AddStyle creates a style through
 * TEquiStyleSet and lays its box out through TBoxFieldSet. Open builds a fresh TEquiEditFrm for
 * one asset and Choose picks a style, after which the window builds one editor per placed field.
 * Tests fill those editors, click save and read the equipmentsx columns back with SQL, or reopen
 * the window to check what it shows. Replies to questions and inputs are queued on the prompter,
 * and modal dialogs are answered through the modal hook before the button that opens them is
 * clicked.
 */
#include "ShellTestSupport.h"
#include "data/DateUtils.h"
#include "fields/BoxFieldSet.h"
#include "fields/EquiFieldSet.h"
#include "fields/ui/EditBoxFrm.h"
#include "fields/ui/FieldEditFrm.h"
#include "fields/ui/FieldMainFrm.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/EquiStyleSet.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/EquiEditFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

// The extension window of a piece of equipment: its styles, its editors and
// the values it reads and writes.
class EquiExtension : public ShellTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it supplies db, the prompter and the current
        // operator used below.
        ShellTest::SetUp();
        CurrentOperator->LoginId = u"sa"_s;
        // Two equipment records, so one can get an extension row while the other starts without
        // one.
        for (int id : { 1, 2 })
            db->ExecSql(
                u"insert into equipments(Id, Code, EqiName)values(:Id, :Code, :Name)"_s,
                { Param(u"Id"_s, id), Param(u"Code"_s, u"EX-%1"_s.arg(id)), Param(u"Name"_s, u"机床%1"_s.arg(id)) });
    }
    void TearDown() override
    {
        // window is a QPointer, so a window already closed and deleted by a save gives null here
        // and nothing is deleted twice.
        delete window.data();
        ShellTest::TearDown();
    }

    // Also used to fetch a single Id, since it only converts the first column of the result to an
    // integer.
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }
    // Reads the column list of equipmentsx from the connection, to see whether a physical field
    // got its column.
    bool HasColumn(const QString &name) { return db->Connection().record(u"equipmentsx"_s).indexOf(name) >= 0; }

    RField AddField(const QString &label, int type, int decimals = 0, int pickId = 0, bool pickOnly = false)
    {
        TEquiFieldSet set(db);
        set.Open();
        RField f;
        f.FldLabel = label;
        f.FldType = type;
        f.IsPhysic = true;
        f.IsVisible = true;
        f.Decimals = decimals;
        f.PickId = pickId;
        f.PickOnly = pickOnly;
        // Failure is thrown because the helper returns a value and cannot use ASSERT; the tests
        // then use the Id and FldName that Save left in f.
        if (!set.Save(f))
            throw std::logic_error("field not saved");
        return f;
    }
    // A style whose box holds the system fields and the given fields, the
    // n-th at (120, 10 + 30 n) with its caption at (10, 10 + 30 n).
    TEquiStyleData AddStyle(const QString &name, const RFields &placed = {})
    {
        TEquiStyleData style;
        style.Name = name;
        if (!TEquiStyleSet::AddStyle(style))
            throw std::logic_error("style not added");
        // The third argument makes LoadBox return the box with its system fields, which must be
        // saved back along with the new ones.
        RBoxFields fields = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, style.BoxId, true);
        for (qsizetype i = 0; i < placed.size(); ++i) {
            RBoxField e;
            e.Field = placed[i];
            e.PosLeft = 120;
            e.PosTop = 10 + 30 * int(i);
            e.LabelLeft = 10;
            e.LabelTop = 10 + 30 * int(i);
            fields << e;
        }
        if (!TBoxFieldSet::SaveBoxFields(style.BoxId, fields))
            throw std::logic_error("box not saved");
        return style;
    }
    TEquiEditFrm *Open(int assetId)
    {
        // Any earlier window is deleted first, so each Open starts from a newly built window that
        // reads the record again.
        delete window.data();
        window = new TEquiEditFrm();
        window->ShowExtension(assetId);
        window->show();
        return window.data();
    }
    void Choose(const TEquiStyleData &style)
    {
        // ASSERT only leaves this helper; the calling test goes on, so a missing style shows up as
        // later failures too.
        const int at = window->cbxStyle1->findText(style.Name);
        ASSERT_GE(at, 0);
        window->cbxStyle1->setCurrentIndex(at);
    }
    QVariant StoredStyle(int assetId)
    {
        return Scalar(u"select StyleId from equipmentsx where AssetId=:Id"_s, { Param(u"Id"_s, assetId) });
    }

    QPointer<TEquiEditFrm> window;
};

TEST_P(EquiExtension, ValuesOfEveryTypeAreSavedAndReadBack)
{
    // The pick list has two entries; the trailing line break adds no empty third one.
    db->ExecSql(u"insert into pickitems(Id, Label, Items)values(1, :Label, :Items)"_s,
                { Param(u"Label"_s, u"产地"_s), Param(u"Items"_s, u"上海\n北京\n"_s) });
    const RField number = AddField(u"功率"_s, FieldTypes::Number, 2);
    const RField text = AddField(u"出厂编号"_s, FieldTypes::Text);
    const RField picked = AddField(u"产地"_s, FieldTypes::Text, 0, 1, true);
    const RField date = AddField(u"检定日期"_s, FieldTypes::Date);
    const RField memo = AddField(u"说明"_s, FieldTypes::Memo);
    const RField flag = AddField(u"进口"_s, FieldTypes::Boolean);
    const RField whole = AddField(u"转速"_s, FieldTypes::Integer);
    const TEquiStyleData style = AddStyle(u"机床"_s, { number, text, picked, date, memo, flag, whole });

    // without an extension row no style is chosen and nothing is built
    Open(1);
    EXPECT_EQ(window->cbxStyle1->currentIndex(), -1);
    EXPECT_EQ(window->EditorOf(number.Id), nullptr);
    Choose(style);

    // editors by type, at their places; a check box stands 2 pixels lower
    auto *numberBox = qobject_cast<TzqEdit *>(window->EditorOf(number.Id));
    auto *textBox = qobject_cast<TzqEdit *>(window->EditorOf(text.Id));
    auto *pickBox = qobject_cast<QComboBox *>(window->EditorOf(picked.Id));
    auto *dateBox = qobject_cast<TzqDateTimePicker *>(window->EditorOf(date.Id));
    auto *memoBox = qobject_cast<TzqMemo *>(window->EditorOf(memo.Id));
    auto *flagBox = qobject_cast<QCheckBox *>(window->EditorOf(flag.Id));
    auto *wholeBox = qobject_cast<TzqEdit *>(window->EditorOf(whole.Id));
    ASSERT_TRUE(numberBox && textBox && pickBox && dateBox && memoBox && flagBox && wholeBox);
    EXPECT_EQ(numberBox->EditType(), etNumber);
    EXPECT_EQ(wholeBox->EditType(), etInteger);
    EXPECT_EQ(numberBox->pos(), QPoint(120, 10));
    // The Boolean field is the sixth placed field, so its row is 10 + 30 x 5, and the check box
    // sits two pixels lower.
    EXPECT_EQ(flagBox->pos(), QPoint(120, 10 + 30 * 5 + 2));
    EXPECT_EQ(flagBox->text(), u"进口"_s);
    EXPECT_EQ(window->CaptionOf(memo.Id)->pos(), QPoint(10, 10 + 30 * 4));
    EXPECT_EQ(dateBox->width(), 121);
    EXPECT_TRUE(dateBox->ShowCheckBox());
    EXPECT_FALSE(dateBox->Checked());
    EXPECT_FALSE(pickBox->isEditable()) << "only the entries of the list are taken";
    EXPECT_EQ(pickBox->count(), 2);
    // the system fields get no editor
    EXPECT_EQ(window->EditorOf(Count(u"select Id from fields where TabId=1 and FldName='StyleId'"_s)), nullptr);

    const QDateTime checked(QDate(2026, 3, 14), QTime(9, 30));
    // The number field keeps two decimals, so 12.346 is expected back rounded to 12.35.
    numberBox->setText(u"12.346"_s);
    textBox->setText(u"SN-0042"_s);
    pickBox->setCurrentIndex(1);
    dateBox->SetAsDateTime(checked);
    memoBox->setPlainText(u"第一行\n第二行"_s);
    flagBox->setChecked(true);
    wholeBox->setText(u"1450"_s);
    window->btnSave1->click();
    // Saving closes the window, which may also delete it, so both outcomes are accepted.
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "a saved record closes the window";
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());

    const auto stored
        = [&](const RField &f) { return Scalar(u"select %1 from equipmentsx where AssetId=1"_s.arg(f.FldName)); };
    EXPECT_EQ(StoredStyle(1).toInt(), style.Id);
    EXPECT_DOUBLE_EQ(stored(number).toDouble(), 12.35) << "kept with its two decimal places";
    EXPECT_EQ(stored(text).toString(), u"SN-0042"_s);
    EXPECT_EQ(stored(picked).toString(), u"北京"_s);
    // The stored date is matched in SQL with the date-time as a parameter rather than read back as
    // a value.
    EXPECT_EQ(Count(u"select count(*) from equipmentsx where AssetId=1 and %1=:V"_s.arg(date.FldName),
                    { Param(u"V"_s, checked) }),
              1);
    EXPECT_EQ(stored(memo).toString(), u"第一行\n第二行"_s);
    EXPECT_TRUE(stored(flag).toBool());
    EXPECT_EQ(stored(whole).toInt(), 1450);

    // opened again: the stored style is chosen and every editor shows its value
    Open(1);
    EXPECT_EQ(window->cbxStyle1->currentText(), style.Name);
    EXPECT_EQ(qobject_cast<TzqEdit *>(window->EditorOf(number.Id))->text(), u"12.35"_s);
    EXPECT_EQ(qobject_cast<TzqEdit *>(window->EditorOf(text.Id))->text(), u"SN-0042"_s);
    EXPECT_EQ(qobject_cast<QComboBox *>(window->EditorOf(picked.Id))->currentText(), u"北京"_s);
    EXPECT_EQ(qobject_cast<TzqDateTimePicker *>(window->EditorOf(date.Id))->AsDateTime().toDateTime(), checked);
    EXPECT_EQ(qobject_cast<TzqMemo *>(window->EditorOf(memo.Id))->toPlainText(), u"第一行\n第二行"_s);
    EXPECT_TRUE(qobject_cast<QCheckBox *>(window->EditorOf(flag.Id))->isChecked());
    EXPECT_EQ(qobject_cast<TzqEdit *>(window->EditorOf(whole.Id))->text(), u"1450"_s);

    // emptied editors store nulls (texts and memos too), a check box false
    qobject_cast<TzqEdit *>(window->EditorOf(number.Id))->clear();
    qobject_cast<TzqEdit *>(window->EditorOf(text.Id))->clear();
    qobject_cast<TzqDateTimePicker *>(window->EditorOf(date.Id))->SetChecked(false);
    qobject_cast<TzqMemo *>(window->EditorOf(memo.Id))->clear();
    qobject_cast<QCheckBox *>(window->EditorOf(flag.Id))->setChecked(false);
    qobject_cast<TzqEdit *>(window->EditorOf(whole.Id))->clear();
    window->btnSave1->click();
    for (const RField &f : { number, text, date, memo, whole })
        EXPECT_TRUE(stored(f).isNull()) << f.FldLabel.toStdString();
    EXPECT_FALSE(stored(flag).isNull());
    EXPECT_FALSE(stored(flag).toBool());
    // The second save updates the same extension row, so there is still only one.
    EXPECT_EQ(Count(u"select count(*) from equipmentsx"_s), 1);
}

TEST_P(EquiExtension, NullBooleanShowsUncheckedAndSavesFalse)
{
    const RField flag = AddField(u"进口"_s, FieldTypes::Boolean);
    const TEquiStyleData style = AddStyle(u"机床"_s, { flag });
    // The row is inserted with only the style, so the Boolean column starts as null.
    db->ExecSql(u"insert into equipmentsx(AssetId, StyleId)values(2, :StyleId)"_s, { Param(u"StyleId"_s, style.Id) });
    Open(2);
    auto *box = qobject_cast<QCheckBox *>(window->EditorOf(flag.Id));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    window->btnSave1->click();
    const QVariant stored = Scalar(u"select %1 from equipmentsx where AssetId=2"_s.arg(flag.FldName));
    EXPECT_FALSE(stored.isNull());
    EXPECT_FALSE(stored.toBool());
}

TEST_P(EquiExtension, NewStyleSavesAtOnceAndNeedsAName)
{
    Open(1);
    // Each refused case lists the typed name and the prompter texts expected: the input question,
    // then the error.
    const struct
    {
        QString typed;
        QStringList shown;
    } refused[] = {
        { u"   "_s, { u"请输入名称"_s, u"\r\n必须填写名称\t"_s } },
    };
    for (const auto &c : refused) {
        prompter->ClearEntries();
        prompter->QueueInput(c.typed);
        window->btnNew1->click();
        EXPECT_EQ(prompter->Texts(), c.shown) << Shown(prompter->Texts());
        EXPECT_EQ(window->cbxStyle1->count(), 0);
    }
    // A cancelled input gives nullopt, and no style is made.
    prompter->QueueInput(std::nullopt);
    window->btnNew1->click();
    EXPECT_EQ(window->cbxStyle1->count(), 0);

    prompter->ClearEntries();
    // The surrounding spaces are trimmed from the stored name.
    prompter->QueueInput(u" 车床 "_s);
    window->btnNew1->click();
    ASSERT_EQ(window->Styles().size(), 1);
    const TEquiStyleData style = window->Styles().first();
    EXPECT_EQ(style.Name, u"车床"_s);
    EXPECT_EQ(window->cbxStyle1->currentText(), u"车床"_s);
    EXPECT_EQ(Count(u"select count(*) from equistyles where Id=:Id and BoxId=:BoxId"_s,
                    { Param(u"Id"_s, style.Id), Param(u"BoxId"_s, style.BoxId) }),
              1);
    // saved with the new style at once, without designing it first
    window->btnSave1->click();
    // The entries were cleared before the name was asked, so the save itself must add no message.
    EXPECT_EQ(prompter->Texts(), QStringList { u"请输入名称"_s }) << Shown(prompter->Texts());
    EXPECT_EQ(StoredStyle(1).toInt(), style.Id);

    // renamed: the list and the table follow
    Open(1);
    EXPECT_EQ(window->cbxStyle1->currentText(), u"车床"_s);
    prompter->QueueInput(u"数控车床"_s);
    window->btnRename1->click();
    EXPECT_EQ(window->cbxStyle1->currentText(), u"数控车床"_s);
    EXPECT_EQ(Scalar(u"select Name from equistyles where Id=:Id"_s, { Param(u"Id"_s, style.Id) }).toString(),
              u"数控车床"_s);
    // a blank new name is refused like a blank name of a new style
    prompter->ClearEntries();
    // A blank rename is refused, and both the list and the stored name keep the previous name.
    prompter->QueueInput(u"  "_s);
    window->btnRename1->click();
    EXPECT_TRUE(prompter->Texts().contains(u"\r\n必须填写名称\t"_s)) << Shown(prompter->Texts());
    EXPECT_EQ(window->cbxStyle1->currentText(), u"数控车床"_s);
    EXPECT_EQ(Scalar(u"select Name from equistyles where Id=:Id"_s, { Param(u"Id"_s, style.Id) }).toString(),
              u"数控车床"_s);
}

TEST_P(EquiExtension, DeletingAStyleInUseMovesItsRecords)
{
    const RField text = AddField(u"出厂编号"_s, FieldTypes::Text);
    const TEquiStyleData first = AddStyle(u"通用"_s, { text });
    const TEquiStyleData used = AddStyle(u"机床"_s, { text });
    db->ExecSql(u"insert into equipmentsx(AssetId, StyleId, %1)values(1, :StyleId, :Value)"_s.arg(text.FldName),
                { Param(u"StyleId"_s, used.Id), Param(u"Value"_s, u"SN-1"_s) });
    // The box of the style to delete must have rows, so their removal can be checked.
    const int boxRows
        = Count(u"select count(*) from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, used.BoxId) });
    ASSERT_GT(boxRows, 0);

    const QString question = u"\r\n有 1 条扩展记录使用样式\"机床\", 删除后这些记录改用样式\"通用\".\r\n"
                             u"确定要删除项目吗?\t"_s;
    const struct
    {
        const char *what;
        bool ok;
    } cases[] = { { "cancelled", false }, { "confirmed", true } };
    // Cancelled runs first, so the confirmed case still finds the style, its box rows and the
    // record's style intact.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Open(1);
        ASSERT_EQ(window->cbxStyle1->currentText(), used.Name);
        prompter->ClearEntries();
        prompter->QueueOk(c.ok);
        window->btnDelete1->click();
        EXPECT_EQ(prompter->Texts(), QStringList { question }) << Shown(prompter->Texts());
        EXPECT_EQ(Count(u"select count(*) from equistyles where Id=:Id"_s, { Param(u"Id"_s, used.Id) }), c.ok ? 0 : 1);
        EXPECT_EQ(Count(u"select count(*) from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, used.BoxId) }),
                  c.ok ? 0 : boxRows);
        // Confirming removes the style and its box rows and moves the record to the remaining
        // style.
        EXPECT_EQ(StoredStyle(1).toInt(), c.ok ? first.Id : used.Id);
    }
    // the record shows its values with the style it moved to
    EXPECT_EQ(window->cbxStyle1->currentText(), first.Name);
    Open(1);
    EXPECT_EQ(window->cbxStyle1->currentText(), first.Name);
    auto *edit = qobject_cast<TzqEdit *>(window->EditorOf(text.Id));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), u"SN-1"_s);

    // the last style cannot go while records use it
    prompter->ClearEntries();
    // No reply is queued, because only an information message is expected when no other style can
    // take over.
    window->btnDelete1->click();
    EXPECT_EQ(prompter->Texts(),
              QStringList { Info(u"有 1 条扩展记录使用样式\"通用\", 没有别的样式可以接替, 不能删除."_s) });
    EXPECT_EQ(Count(u"select count(*) from equistyles"_s), 1);

    // a style nobody uses goes after the plain question
    const TEquiStyleData spare = AddStyle(u"备用"_s);
    // Asset 2 has no extension row, so the spare style is used by no record and only the plain
    // question is asked.
    Open(2);
    Choose(spare);
    prompter->ClearEntries();
    prompter->QueueOk(true);
    window->btnDelete1->click();
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n确定要删除项目吗?\t"_s });
    EXPECT_EQ(Count(u"select count(*) from equistyles"_s), 1);
    // Deleting the style also removes its box from editbox.
    EXPECT_EQ(Count(u"select count(*) from editbox where Id=:Id"_s, { Param(u"Id"_s, spare.BoxId) }), 0);
}

TEST_P(EquiExtension, DesignedFieldShowsItsEditorAtOnce)
{
    const TEquiStyleData style = AddStyle(u"机床"_s);
    Open(1);
    Choose(style);
    int newId = 0;
    // Each modal dialog is answered by its type; the last branch takes the field editor, giving
    // the new field a label and the Integer type.
    modal.On([&](QDialog *d, int) -> int {
        if (auto *designer = qobject_cast<TEditBoxFrm *>(d)) {
            designer->Button1->click();
            designer->btnOk1->click();
            return designer->result();
        }
        if (auto *list = qobject_cast<TFieldMainFrm *>(d)) {
            list->NewAction1->trigger();
            newId = list->FieldSet()->AsData().Id;
            // The new field is added to the checked fields, so pressing OK in the list places it
            // in the box.
            list->FieldSet()->SetCheckedFields(list->FieldSet()->CheckedFields() << list->FieldSet()->AsData());
            return PressOk(list);
        }
        auto *f = As<TFieldEditFrm>(d);
        f->edtFieldLabel1->setText(u"额定电压"_s);
        f->edtFieldType1->setCurrentIndex(FieldTypes::Integer);
        return PressOk(f);
    });
    window->btnDesign1->click();
    EXPECT_EQ(modal.calls, 3);
    ASSERT_GT(newId, 0);
    // The designed field is physical, so it gets its own column in equipmentsx.
    EXPECT_TRUE(HasColumn(TFieldSet::ColumnNameOf(newId)));
    auto *edit = qobject_cast<TzqEdit *>(window->EditorOf(newId));
    ASSERT_TRUE(edit) << "the new field is there to be filled";
    EXPECT_EQ(edit->EditType(), etInteger);
    EXPECT_EQ(qobject_cast<QLabel *>(window->CaptionOf(newId))->text(), u"额定电压"_s);
    edit->setText(u"380"_s);
    window->btnSave1->click();
    EXPECT_EQ(Scalar(u"select %1 from equipmentsx where AssetId=1"_s.arg(TFieldSet::ColumnNameOf(newId))).toInt(), 380);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(EquiExtension, RightsGuardTheWindowAndTheStyleCommands)
{
    // Building the window without right 119 is refused.
    ExpectRightRefused([] { TEquiEditFrm refused; }, 119);

    const struct
    {
        QString rights;
        bool customize;
    } cases[] = { { u",119,"_s, false }, { u",119,,216,"_s, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        // A login other than the one SetUp uses, so the rights list set here decides what is
        // allowed.
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = c.rights;
        Open(1);
        // The four style commands are enabled only with the second rights list, which adds 216;
        // saving stays enabled in both cases.
        for (QPushButton *b : { window->btnNew1, window->btnDelete1, window->btnRename1, window->btnDesign1 })
            EXPECT_EQ(b->isEnabled(), c.customize) << b->text().toStdString();
        EXPECT_TRUE(window->btnSave1->isEnabled());
    }
}

TEST_P(EquiExtension, CardOpensTheWindowForItsRecord)
{
    const RField text = AddField(u"出厂编号"_s, FieldTypes::Text);
    const TEquiStyleData style = AddStyle(u"机床"_s, { text });
    db->ExecSql(u"insert into equipmentsx(AssetId, StyleId, %1)values(2, :StyleId, :Value)"_s.arg(text.FldName),
                { Param(u"StyleId"_s, style.Id), Param(u"Value"_s, u"SN-2"_s) });
    QPointer<TAssetEditFrm> card = new TAssetEditFrm();
    TAssetData asset;
    asset.Id = 2;
    asset.Code = u"EX-2"_s;
    card->ShowRecord(asset);
    // The card holds asset 2, whose extension row was inserted above.
    ASSERT_TRUE(card->btnCustom1->isEnabled());
    card->btnCustom1->click();
    // The extension window is made as a child of the card, so it is found among the card's
    // children.
    window = card->findChild<TEquiEditFrm *>();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    auto *edit = qobject_cast<TzqEdit *>(window->EditorOf(text.Id));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), u"SN-2"_s);
    // The window is deleted together with the card, so the fixture pointer is cleared first and
    // TearDown has nothing to delete.
    window = nullptr;
    delete card.data();
}

// Instantiates the parameterized suite; without an instantiation none of the TEST_P cases above
// would run.
ZQ_INSTANTIATE_ENGINES(EquiExtension);
