/*
 * Exercises the option-label dialog, the coding-rule window and the asset card's code button
 * against each database engine the parameterised fixture is instantiated for. Each test seeds rows
 * directly, then registers a handler with modal.On that inspects and drives the dialog when the
 * entry function opens it. After the entry function returns, the test checks the tables through
 * the fixture helpers. The fixture swaps in a fresh TOptions bound to the test database for every
 * test and restores the previous global afterwards, so writes made through the dialogs never reach
 * another test's options object.
 */
#include "ShellTestSupport.h"
#include "data/RowVersion.h"
#include "fields/CoderSet.h"
#include "fields/ui/CoderFrm.h"
#include "fields/ui/OptionLabelsFrm.h"
#include "forms/Command.h"
#include "grids/DataSetModel.h"
#include "grids/ZqDBGrid.h"
#include "grids/ZqGridcx.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/ui/AssetEditFrm.h"
#include "proj/OptionLabels.h"
#include "proj/Options.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// The label dialog, the coding-rule windows and the card's code button

class LabelsAndCoding : public ShellTest
{
protected:
    // The shared setup runs first because the new TOptions needs db; logging in as sa lets the
    // entry functions pass their rights check, which the rights test overrides through
    // ExpectRightRefused.
    void SetUp() override
    {
        ShellTest::SetUp();
        m_savedOptions = GOptions;
        GOptions = new TOptions(db);
        CurrentOperator->LoginId = u"sa"_s;
    }
    // Undoes SetUp in reverse order: the test's TOptions is deleted before the saved pointer is
    // put back, and the label state is reset before the shared teardown closes the database.
    void TearDown() override
    {
        delete GOptions;
        GOptions = m_savedOptions;
        ResetOptionLabels();
        ShellTest::TearDown();
    }

    // Reads the raw List text of one options row, so a check sees what reached the table rather
    // than what a cached label accessor returns.
    QString Stored(int slot)
    {
        return Scalar(u"select List from options where [Key]=:Key"_s, { Param(u"Key"_s, slot) }).toString();
    }
    // Writes a rule straight into codes, bypassing the window, so the dialog under test opens on
    // known rows.
    void AddRule(int id, const QString &kind, const QString &label, const QString &code, int maxId, int digit)
    {
        db->ExecSql(u"insert into codes(Id, Kind, Label, Code, MaxId, Digit)"
                    u"values(:Id, :Kind, :Label, :Code, :MaxId, :Digit)"_s,
                    { Param(u"Id"_s, id), Param(u"Kind"_s, kind), Param(u"Label"_s, label), Param(u"Code"_s, code),
                      Param(u"MaxId"_s, maxId), Param(u"Digit"_s, digit) });
    }
    // The stored rules as "Id:Kind/Label/Code/MaxId/Digit", in id order.
    QStringList Rules()
    {
        // CellText renders a null cell as an empty string; a rule added in the window without a
        // number count comes out as "3:C/丙/Z//1".
        TRecordSet set(db);
        set.OpenSql(u"select Id, Kind, Label, Code, MaxId, Digit from codes order by Id"_s);
        QStringList out;
        const TDataSet *ds = set.DataSet();
        for (int i = 0; i < ds->RecordCount(); ++i)
            out << u"%1:%2/%3/%4/%5/%6"_s.arg(ds->CellText(i, 0), ds->CellText(i, 1), ds->CellText(i, 2),
                                              ds->CellText(i, 3), ds->CellText(i, 4), ds->CellText(i, 5));
        return out;
    }
    // Types into a cell of the rule grid, in the row shown at that place.
    static void SetCell(TCoderFrm *f, int row, TField *field, const QVariant &value)
    {
        // Writes through the model as the grid's editor would; the asserts stop the test when the
        // field has no column (an invalid index) or the cell is read-only.
        TDataSetModel *model = f->DBGrid1->Model;
        const QModelIndex cell = model->index(row, f->DBGrid1->ColumnOf(field));
        ASSERT_TRUE(cell.isValid());
        ASSERT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
        ASSERT_TRUE(model->setData(cell, value));
    }
    // Rows are found by the raw Id value because view rows shift as rules are added or hidden; -1
    // means the rule is not shown, which the delete check relies on.
    static int RowOf(TCoderFrm *f, int id)
    {
        TDataSetModel *model = f->DBGrid1->Model;
        const int column = f->DBGrid1->ColumnOf(f->Coder()->IdFld());
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, column), TDataSetModel::RawValueRole).toInt() == id)
                return r;
        return -1;
    }
    // Only the row matters to the buttons; column 1 just yields a valid index in it.
    static void Select(TCoderFrm *f, int row) { f->DBGrid1->View->setCurrentIndex(f->DBGrid1->Model->index(row, 1)); }
    // Selecting the node first loads its text into Edit1, so the key event that follows replaces
    // that whole text and, unlike setText, goes through the same edit path as a user's keystroke.
    static void TypeLabel(TOptionLabelsFrm *f, int slot, const QString &text)
    {
        f->TreeView1->setCurrentItem(f->LabelNode(slot));
        // typed as the user types: a key whose text replaces the selection
        f->Edit1->selectAll();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(f->Edit1, &key);
    }

private:
    // The global options object in force before SetUp, restored in TearDown.
    TOptions *m_savedOptions = nullptr;
};

// Cancel runs before confirm, so the confirmed pass still starts from the default captions and
// both passes expect the same dialog contents.
TEST_P(LabelsAndCoding, LabelDialogWritesTheSlotsAndLaterWindowsShowThem)
{
    const struct
    {
        const char *what;
        bool ok;
    } cases[] = { { "cancelled", false }, { "confirmed", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TOptionLabelsFrm>(d);
            EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(f)), u":/help/OptionLabels.html"_s);
            EXPECT_EQ(f->TreeView1->topLevelItemCount(), 2);
            QTreeWidgetItem *ledger = f->TreeView1->topLevelItem(0);
            EXPECT_EQ(ledger->text(0), u"设备台账"_s);
            EXPECT_TRUE(ledger->isExpanded());
            EXPECT_EQ(ledger->childCount(), 16);
            EXPECT_EQ(f->TreeView1->topLevelItem(1)->text(0), u"附件"_s);
            EXPECT_EQ(f->TreeView1->topLevelItem(1)->childCount(), 6);
            // a group node edits nothing
            EXPECT_FALSE(f->Edit1->isEnabled());

            // LedgerStr1 + 1 is the node read back as LabelNode(26); Label1 shows that slot's
            // default caption, not the typed text.
            TypeLabel(f, LabelSlot::LedgerStr1 + 1, u"出厂批号"_s);
            EXPECT_TRUE(f->Edit1->isEnabled());
            EXPECT_EQ(f->Label1->text(), u"字符型2"_s);
            EXPECT_EQ(f->LabelNode(26)->text(0), u"出厂批号"_s) << "the node follows the typing";
            TypeLabel(f, LabelSlot::LedgerFloat1 + 2, u"功率因数"_s);
            TypeLabel(f, LabelSlot::AccessoryFloat1, u"单价"_s);
            EXPECT_EQ(f->Label1->text(), u"数字型1"_s);
            // back on an edited node: the edited text, not the stored one
            f->TreeView1->setCurrentItem(f->LabelNode(26));
            EXPECT_EQ(f->Edit1->text(), u"出厂批号"_s);
            // another workstation changes a row the dialog does not edit
            db->ExecSql(u"update options set List=:List where [Key]=10"_s, { Param(u"List"_s, u"别处改的"_s) });
            return c.ok ? PressOk(f) : PressCancel(f);
        });
        EXPECT_EQ(EditOptionLabels(nullptr), c.ok);
        EXPECT_EQ(modal.calls, 1);
        // Cancelled, the slots keep their defaults; confirmed, the typed captions are stored.
        EXPECT_EQ(Stored(26), c.ok ? u"出厂批号"_s : u"字符型2"_s);
        EXPECT_EQ(Stored(33), c.ok ? u"功率因数"_s : u"数字型3"_s);
        EXPECT_EQ(Stored(47), c.ok ? u"单价"_s : u"数字型1"_s);
        EXPECT_EQ(Stored(25), u"字符型1"_s);
        EXPECT_EQ(Stored(10), u"别处改的"_s);
        // The label accessors return the saved caption straight after the dialog closes, without
        // reopening anything.
        EXPECT_EQ(LedgerStrLabel(2), c.ok ? u"出厂批号"_s : u"字符型2"_s);
        EXPECT_EQ(AccessoryFloatLabel(1), c.ok ? u"单价"_s : u"数字型1"_s);
    }

    // a filter and a grid made now show the new caption, no restart needed
    TAssetWhere where;
    // The grid is built after the dialog, so its header reads the caption that is now stored for
    // Str2.
    TzqGridcx grid(nullptr, 0, where.DataSet());
    const int column = grid.ColumnOf(where.Str2Fld);
    ASSERT_GE(column, 0);
    EXPECT_EQ(grid.Model->headerData(column, Qt::Horizontal).toString(), u"出厂批号"_s);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(LabelsAndCoding, AccessoryLabelsOnlyAndRightsRefused)
{
    // The accessory entry shows only the accessory group, so ledger slot 26 has no node at all.
    modal.On([](QDialog *d, int) -> int {
        auto *f = As<TOptionLabelsFrm>(d);
        EXPECT_EQ(f->TreeView1->topLevelItemCount(), 1);
        EXPECT_EQ(f->TreeView1->topLevelItem(0)->text(0), u"附件"_s);
        EXPECT_TRUE(f->TreeView1->topLevelItem(0)->isExpanded());
        EXPECT_EQ(f->LabelNode(26), nullptr);
        TypeLabel(f, LabelSlot::AccessoryStr1, u"材质"_s);
        return PressOk(f);
    });
    EXPECT_TRUE(EditAccessoryLabels(nullptr));
    EXPECT_EQ(Stored(43), u"材质"_s);
    EXPECT_EQ(AccessoryStrLabel(1), u"材质"_s);

    // Both entry points are refused while lacking Rights::Options, even though EditAccessoryLabels
    // above succeeded.
    ExpectRightRefused([] { EditOptionLabels(nullptr); }, Rights::Options);
    ExpectRightRefused([] { EditCodeRules(nullptr); }, Rights::Options);
}

TEST_P(LabelsAndCoding, RuleSettingsKeepChangesLocalUntilOkAndLeaveTakenNumbers)
{
    AddRule(1, u"A"_s, u"甲"_s, u"X"_s, 3, 2);
    AddRule(2, u"B"_s, u"乙"_s, u"Y"_s, 0, 0);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCoderFrm>(d);
        EXPECT_EQ(f->windowTitle(), u"编号规则"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(f)), u":/help/CoderSettings.html"_s);
        EXPECT_EQ(f->Label1->text(), u"设备的自动编号规则"_s);
        // OK stays disabled until something in the grid changes.
        EXPECT_FALSE(f->OkBtn1->isEnabled());
        EXPECT_EQ(f->DBGrid1->LayoutId(), 131);
        EXPECT_EQ(f->DBGrid1->Model->rowCount(), 2);
        QStringList titles;
        for (int c = 0; c < f->DBGrid1->ColumnCount(); ++c)
            titles << f->DBGrid1->Model->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList { u"Id"_s, u"段名"_s, u"项目"_s, u"代码"_s, u"编数"_s, u"位数"_s }));

        // "+": a new row with its marker, the focus on its segment name
        f->btnAdd1->click();
        EXPECT_TRUE(f->OkBtn1->isEnabled());
        EXPECT_EQ(f->DBGrid1->Model->rowCount(), 3);
        EXPECT_EQ(f->DBGrid1->View->currentIndex().row(), 2);
        EXPECT_EQ(f->DBGrid1->View->currentIndex().column(), f->DBGrid1->ColumnOf(f->Coder()->KindFld()));
        // The new row carries a DeleId value of 1, read from the current record of the rule set.
        EXPECT_EQ(f->Coder()->DataSet()->FindField(u"DeleId"_s)->AsInteger(), 1);
        SetCell(f, 2, f->Coder()->KindFld(), u"C"_s);
        SetCell(f, 2, f->Coder()->LabelFld(), u"丙"_s);
        SetCell(f, 2, f->Coder()->CodeFld(), u"Z"_s);
        SetCell(f, 2, f->Coder()->DigitFld(), 1);
        // added and removed again: never written
        f->btnAdd1->click();
        SetCell(f, 3, f->Coder()->KindFld(), u"D"_s);
        f->btnDelete1->click();
        EXPECT_EQ(f->DBGrid1->Model->rowCount(), 3);
        // "-" on a stored rule hides it until saved
        Select(f, RowOf(f, 2));
        f->btnDelete1->click();
        EXPECT_EQ(f->DBGrid1->Model->rowCount(), 2);
        EXPECT_EQ(RowOf(f, 2), -1);
        EXPECT_EQ(Rules().size(), 2) << "nothing written before OK";
        SetCell(f, RowOf(f, 1), f->Coder()->LabelFld(), u"甲一"_s);
        // the Id is the table's, not the user's
        EXPECT_FALSE(f->DBGrid1->Model->flags(f->DBGrid1->Model->index(0, 0)) & Qt::ItemIsEditable);
        // meanwhile another workstation takes numbers of rule 1
        db->ExecSql(u"update codes set MaxId=7 where Id=1"_s);
        return PressOk(f);
    });
    EXPECT_TRUE(EditCodeRules(nullptr));
    // Rule 2 is gone, rule 1 has its new label with the other station's MaxId of 7, and the added
    // rule receives Id 3 from the table with an empty MaxId.
    EXPECT_EQ(Rules(), (QStringList { u"1:A/甲一/X/7/2"_s, u"3:C/丙/Z//1"_s }));
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(LabelsAndCoding, RuleSettingsSaveAllOrNothing)
{
    AddRule(1, u"A"_s, u"甲"_s, u"X"_s, 3, 2);
    AddRule(2, u"B"_s, u"乙"_s, u"Y"_s, 0, 0);
    const QStringList before = Rules();
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCoderFrm>(d);
        // Two stored rules are edited and one is added, so a partial save would leave at least one
        // of them in the table.
        SetCell(f, RowOf(f, 1), f->Coder()->CodeFld(), u"XX"_s);
        SetCell(f, RowOf(f, 2), f->Coder()->CodeFld(), u"YY"_s);
        f->btnAdd1->click();
        SetCell(f, 2, f->Coder()->KindFld(), u"C"_s);
        // rule 2 is deleted elsewhere before the save
        db->ExecSql(u"delete from codes where Id=2"_s);
        EXPECT_EQ(PressOk(f), QDialog::Rejected) << "the dialog stays open";
        EXPECT_EQ(prompter->LastText(), RowVersion::GoneText());
        EXPECT_EQ(f->DBGrid1->Model->rowCount(), 3) << "the user's changes stay in view";
        return PressCancel(f);
    });
    EXPECT_FALSE(EditCodeRules(nullptr));
    // Only rule 1 remains, exactly as seeded: its "XX" code was not written and the new kind C was
    // not inserted.
    EXPECT_EQ(Rules(), QStringList { before.first() }) << "rule 1 not changed, C not added";
}

TEST_P(LabelsAndCoding, CardCodeButtonGeneratesACodeThatIsNotUsedYet)
{
    // Kind A has two rules, so the generator's A box offers two items; rule 1 starts at MaxId 0
    // with 3 digits.
    AddRule(1, u"A"_s, u"车床"_s, u"CC"_s, 0, 3);
    AddRule(2, u"A"_s, u"钻床"_s, u"ZC"_s, 5, 3);
    AddRule(3, u"B"_s, u"2026"_s, u"-26"_s, 0, 0);
    // The existing code CC001-26 is what the generator must step over when it numbers rule 1.
    db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo)values(1, 'CC001-26', '车床', 'C6140')"_s);
    TAssetData shown;
    ASSERT_TRUE(TAssetSet::LoadData(1, shown));
    auto *card = new TAssetEditFrm();
    card->ShowRecord(shown);
    ASSERT_EQ(card->Mode(), 1);
    ASSERT_TRUE(card->btnCode1->isEnabled());

    // Call 1 is the generator; call 2 is the settings window that its btnSetup1 opens while call 1
    // is still running.
    modal.On([&](QDialog *d, int call) -> int {
        if (call == 2) {
            // "设置" from the generator: a new segment
            auto *f = As<TCoderFrm>(d);
            f->btnAdd1->click();
            SetCell(f, 3, f->Coder()->KindFld(), u"C"_s);
            SetCell(f, 3, f->Coder()->LabelFld(), u"x"_s);
            SetCell(f, 3, f->Coder()->CodeFld(), u"-X"_s);
            return PressOk(f);
        }
        auto *f = As<TCoderFrm>(d);
        EXPECT_EQ(f->windowTitle(), u"自动编号"_s);
        EXPECT_EQ(THelpViewer::PageOf(HelpTopicOf(f)), u":/help/Coder.html"_s);
        EXPECT_EQ(f->ValueListEditor1->horizontalHeaderItem(0)->text(), u"段"_s);
        EXPECT_EQ(f->ValueListEditor1->horizontalHeaderItem(1)->text(), u"值"_s);
        EXPECT_EQ(f->ValueListEditor1->rowCount(), 2);
        EXPECT_EQ(f->Choice(u"B"_s), u"2026"_s) << "each segment starts on its first item";
        auto *box = qobject_cast<QComboBox *>(f->ValueListEditor1->cellWidget(0, 1));
        EXPECT_TRUE(box && !box->isEditable());
        EXPECT_EQ(box ? box->count() : 0, 2);
        f->btnSetup1->click();
        // After the settings window closes, the generator rebuilds its rows, so the new kind C
        // appears as a third segment.
        EXPECT_EQ(f->ValueListEditor1->rowCount(), 3) << "rows rebuilt after the settings";
        EXPECT_TRUE(f->Choose(u"A"_s, u"车床"_s));
        return PressOk(f);
    });
    card->btnCode1->click();
    EXPECT_EQ(modal.calls, 2);
    // 001 is taken by a piece of equipment: passed over and counted as used
    EXPECT_EQ(card->edtCode1->text(), u"CC002-26-X"_s);
    EXPECT_EQ(card->Mode(), 2);
    // Rule 1 ends at MaxId 2, counting both the skipped 001 and the used 002; rule 2 was not
    // chosen and stays at 5.
    EXPECT_EQ(Scalar(u"select MaxId from codes where Id=1"_s).toInt(), 2);
    EXPECT_EQ(Scalar(u"select MaxId from codes where Id=2"_s).toInt(), 5);

    // a number wider than its digits: the error, and the box keeps its code
    db->ExecSql(u"update codes set MaxId=999 where Id=1"_s);
    QStringList errors;
    // The handler collects error messages instead of showing them; it is cleared right after the
    // click so later code gets the default handling back.
    SetExceptionHandler([&errors](const QString &message, const QString &) { errors << message; });
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TCoderFrm>(d);
        f->Choose(u"A"_s, u"车床"_s);
        EXPECT_EQ(PressOk(f), QDialog::Rejected);
        return PressCancel(f);
    });
    card->btnCode1->click();
    SetExceptionHandler({});
    EXPECT_EQ(errors, QStringList { u"编号越位1000"_s });
    EXPECT_EQ(card->edtCode1->text(), u"CC002-26-X"_s);
    // The card was created with new and no parent, so it is deleted here.
    delete card;
}

ZQ_INSTANTIATE_ENGINES(LabelsAndCoding);
