/*
 * Exercises the equipment extension's field editors: the field list, the field dialog, the box
 * designer and the drop-down list editor. The fixture helpers read query results back as
 * pipe-joined text. They add fields and boxes through TEquiFieldSet, TBoxSet and TBoxFieldSet, and
 * feed the forms clicks, input-method commits and mouse drags the way real input would arrive.
 * Each test hands modal.On a handler that acts inside whichever dialog opens. It then checks the
 * stored tables, the columns of equipmentsx and the texts recorded by prompter. Handlers that
 * serve several dialogs tell them apart with qobject_cast.
 */
#include "ShellTestSupport.h"
#include "fields/BoxFieldSet.h"
#include "fields/BoxSet.h"
#include "fields/EquiFieldSet.h"
#include "fields/PickItemSet.h"
#include "fields/ui/EditBoxFrm.h"
#include "fields/ui/FieldEditFrm.h"
#include "fields/ui/FieldItemFrm.h"
#include "fields/ui/FieldMainFrm.h"
#include "grids/DataSetModel.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqMemo.h"

#include <QAction>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// The box designer, the field list, the field dialog and the drop-down list
// editor of the equipment extension.
class FieldEditors : public ShellTest
{
protected:
    // Opens the query with the given parameters and turns each record into one string of its
    // cells' text. Whole result sets can then be compared as string lists. A query with no rows
    // gives an empty list.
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
            // Example: a record with Id 4, FldName fld4 and caption 功率 becomes "4|fld4|功率".
            rows << cells.join(u'|');
        }
        return rows;
    }
    // The extension's fields in their order: id, column, caption.
    QStringList Fields()
    {
        // Ordering by Id after FldIndex keeps fields that share an index in a fixed order.
        return Rows(u"select Id, FldName, FldLabel from fields where TabId=1 order by FldIndex, Id"_s);
    }
    // Takes the first '|' section of each row of Fields, so it lists ids in display order, e.g.
    // {1, 2, 3, 5, 4} after field 5 moves up.
    QList<int> FieldOrder()
    {
        QList<int> ids;
        for (const QString &row : Fields())
            ids << row.section(u'|', 0, 0).toInt();
        return ids;
    }
    // The fields of a box with both positions: field id, edit left/top, label left/top.
    QStringList BoxRows(int box)
    {
        return Rows(u"select FldId, PosLeft, PosTop, LabelLeft, LabelTop from boxfields where BoxId=:BoxId "
                    u"order by FldId"_s,
                    { Param(u"BoxId"_s, box) });
    }
    // QSqlRecord::indexOf gives -1 for an unknown name, so this tells whether saving or deleting a
    // field added or dropped its column.
    bool HasColumn(const QString &name) { return db->Connection().record(u"equipmentsx"_s).indexOf(name) >= 0; }

    // Throws instead of using an ASSERT macro, because those only work in functions returning
    // void. The tests read the Id of the returned record after Save has run.
    RField AddField(const QString &label, bool visible = true)
    {
        TEquiFieldSet set(db);
        set.Open();
        RField f;
        f.FldLabel = label;
        f.FldType = FieldTypes::Text;
        f.IsPhysic = true;
        f.IsVisible = visible;
        if (!set.Save(f))
            throw std::logic_error("field not saved");
        return f;
    }
    // A box of the extension with its system fields and the given fields at
    // their positions (edit left, top, label left, top).
    int MakeBox(const QList<std::pair<RField, QList<int>>> &placed)
    {
        // CreateBox reports the new box's id through its out parameter.
        int box = 0;
        if (!TBoxSet::CreateBox(TEquiFieldSet::TableId, box))
            throw std::logic_error("box not made");
        // With true, the list starts with the box's system fields, so the saved box keeps them
        // alongside the placed ones.
        RBoxFields fields = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, box, true);
        for (const auto &[field, at] : placed) {
            RBoxField e;
            e.Field = field;
            // Each position list needs four values in the order edit left, edit top, label left,
            // label top.
            e.PosLeft = at[0];
            e.PosTop = at[1];
            e.LabelLeft = at[2];
            e.LabelTop = at[3];
            fields << e;
        }
        if (!TBoxFieldSet::SaveBoxFields(box, fields))
            throw std::logic_error("box not saved");
        return box;
    }

    // A click on the cell of a field in the row of the id, as the view reports it.
    static void ClickCell(TFieldMainFrm *list, int id, const TField *field)
    {
        const TDataSet *ds = list->Grid1->DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            if (ds->CellValue(r, list->FieldSet()->IdFld()->Index()).toInt() == id) {
                emit list->Grid1->View->clicked(
                    list->Grid1->Model->index(list->Grid1->Model->ModelRow(r), list->Grid1->ColumnOf(field)));
                return;
            }
        }
        throw std::logic_error("no row with id " + std::to_string(id));
    }
    // Clicking the checkbox column toggles whether the field is chosen; ClickCell on another
    // column does not.
    static void Tick(TFieldMainFrm *list, int id) { ClickCell(list, id, list->FieldSet()->CheckBoxFld()); }
    // Only moves the data set's current record, which is the field that Edit, Up, Down and Delete
    // then act on.
    static void GoTo(TFieldMainFrm *list, int id)
    {
        if (!list->FieldSet()->DataSet()->Locate(u"Id"_s, id))
            throw std::logic_error("no field " + std::to_string(id));
    }

    // Text typed into a control, as an input method hands it over.
    static void TypeText(QWidget *control, const QString &text)
    {
        // A committed input-method string reaches the control as user input, so handlers reacting
        // to typing run, which setText alone would not trigger.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(control, &typed);
    }
    // A drag with the left button from a point of a control by an offset, as
    // the mouse delivers it.
    static void Drag(QWidget *control, const QPoint &by)
    {
        // Presses at (5,5), moves with the left button held and releases at the offset, shifting
        // local and global points alike. Example: an edit at (100,20) dragged by (40,15) should
        // end at (140,35).
        const QPoint from(5, 5);
        const QPoint global = control->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(control, &release);
    }
};

TEST_P(FieldEditors, FieldListAddsChangesMovesAndDeletesFields)
{
    TFieldMainFrm list;
    list.Init(std::make_unique<TEquiFieldSet>(db));
    EXPECT_EQ(list.windowTitle(), u"字段列表 - 设备扩展"_s);
    QStringList titles;
    // Only visible columns are collected, in the order the view shows them rather than model
    // order.
    for (int c : list.Grid1->ColumnsInViewOrder())
        if (list.Grid1->ColumnVisible(c))
            titles << list.Grid1->Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList { u"选择"_s, u"项目名称"_s, u"顺序"_s, u"备注"_s }));

    // two new fields, each through the field dialog
    const struct
    {
        QString label;
        int type;
        int decimals;
        bool pickOnly;
    } added[] = { { u"功率"_s, FieldTypes::Number, 2, false }, { u"产地"_s, FieldTypes::Text, 0, true } };
    for (const auto &a : added) {
        SCOPED_TRACE(a.label.toStdString());
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TFieldEditFrm>(d);
            EXPECT_TRUE(f->edtFieldType1->isEnabled());
            f->edtFieldLabel1->setText(a.label);
            f->edtFieldType1->setCurrentIndex(a.type);
            f->Edit1->setValue(a.decimals);
            f->CheckBox1->setChecked(a.pickOnly);
            return PressOk(f);
        });
        // The count reads 1 on both rounds: one dialog per trigger.
        list.NewAction1->trigger();
        EXPECT_EQ(modal.calls, 1);
    }
    // The new ids follow the three system fields. FldName is "fld" plus the id, and FldIndex
    // matches the id here. PickOnly is compared with a bound true, so the check holds however the
    // engine stores booleans.
    EXPECT_EQ(Rows(u"select Id, FldName, FldType, FldLabel, FldIndex, Decimals, "
                   u"case when PickOnly=:Yes then 'Y' else 'N' end from fields where Id>3 order by Id"_s,
                   { Param(u"Yes"_s, true) }),
              (QStringList { u"4|fld4|0|功率|4|2|N"_s, u"5|fld5|1|产地|5|0|Y"_s }));
    EXPECT_TRUE(HasColumn(u"fld4"_s));
    EXPECT_TRUE(HasColumn(u"fld5"_s));
    // listed at the end, in the order they were added
    const TDataSet *ds = list.FieldSet()->DataSet();
    // Three system fields plus the two new ones.
    ASSERT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(ds->CellValue(3, list.FieldSet()->IdFld()->Index()).toInt(), 4);
    EXPECT_EQ(ds->CellValue(4, list.FieldSet()->IdFld()->Index()).toInt(), 5);

    // a change: the type stays fixed, the rest is written
    GoTo(&list, 4);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TFieldEditFrm>(d);
        // An existing field's type can't be changed, but its current value is still shown.
        EXPECT_FALSE(f->edtFieldType1->isEnabled());
        EXPECT_EQ(f->edtFieldType1->currentText(), u"数字型"_s);
        EXPECT_EQ(f->edtFieldLabel1->text(), u"功率"_s);
        EXPECT_EQ(f->Edit1->value(), 2);
        f->edtFieldLabel1->setText(u"额定功率"_s);
        f->Edit1->setValue(3);
        return PressOk(f);
    });
    list.EditAction1->trigger();
    EXPECT_EQ(modal.calls, 1);
    // Caption and decimals are written; FldType stays 0.
    EXPECT_EQ(Rows(u"select FldLabel, FldType, Decimals from fields where Id=4"_s), QStringList { u"额定功率|0|3"_s });
    // The list's current record already holds the new caption.
    EXPECT_EQ(list.FieldSet()->AsData().FldLabel, u"额定功率"_s);

    // up and down swap with the neighbour and stay on the same field
    GoTo(&list, 5);
    // Up swaps field 5 with field 4, and Down swaps them back; the current record stays on 5 both
    // times.
    list.UpAction1->trigger();
    EXPECT_EQ(FieldOrder(), (QList<int> { 1, 2, 3, 5, 4 }));
    EXPECT_EQ(list.FieldSet()->AsData().Id, 5);
    list.DownAction1->trigger();
    EXPECT_EQ(FieldOrder(), (QList<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(list.FieldSet()->AsData().Id, 5);

    // deleting asks first; cancelled, nothing goes
    const QString warning = u"\r\n确定要删除该字段吗? 相关数据也会被删除!\t"_s;
    prompter->ClearEntries();
    // The queued answer cancels the next confirmation, so the column and the row both remain.
    prompter->QueueOk(false);
    list.DeleteAction1->trigger();
    EXPECT_EQ(prompter->Texts(), QStringList { warning });
    EXPECT_TRUE(HasColumn(u"fld5"_s));
    EXPECT_EQ(FieldOrder().size(), 5);
    prompter->QueueOk(true);
    list.DeleteAction1->trigger();
    // Confirmed: the column is dropped and the row leaves both the table and the open data set.
    EXPECT_FALSE(HasColumn(u"fld5"_s));
    EXPECT_EQ(FieldOrder(), (QList<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(list.FieldSet()->DataSet()->RecordCount(), 4);
    // Both prompts are listed, since nothing cleared the entries between the two deletes.
    EXPECT_EQ(prompter->Texts(), (QStringList { warning, warning }));
}

TEST_P(FieldEditors, FieldDialogChecksCaptionAndTypeAndOffersTheLists)
{
    // Both lists are saved with Id 0 and stored with ids 1 and 2, in this order.
    RPickItems lists { { 0, u"颜色"_s, u"红\r\n绿"_s }, { 0, u"产地"_s, u"上海"_s } };
    ASSERT_TRUE(TPickItemSet::SaveAll(lists, {}));

    int saves = 0;
    // The stub counts calls and sets Id 9, so the test can tell whether EditField passed the
    // record to it.
    auto save = [&saves](RField &f) {
        ++saves;
        f.Id = 9;
        return true;
    };
    const struct
    {
        const char *what;
        QString label;
        int type;
        QString message;
        const char *focus;
    } refused[] = {
        { "no caption", QString(), 1, u"项目名称必须填写"_s, "edtFieldLabel1" },
        { "no type", u"功率"_s, -1, u"项目类型必须填写"_s, "edtFieldType1" },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        prompter->ClearEntries();
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TFieldEditFrm>(d);
            // Shown and activated, so a focus change inside the dialog can be observed.
            ShowActive(f);
            f->edtFieldLabel1->setText(c.label);
            f->edtFieldType1->setCurrentIndex(c.type);
            return PressOk(f);
        });
        RField field;
        TFieldEditFrm dialog;
        // Refused input shows an information message naming the missing value and moves focus to
        // that control. The dialog ends Rejected and save is never called.
        EXPECT_EQ(dialog.EditField(field, save), QDialog::Rejected);
        EXPECT_EQ(prompter->Texts(), QStringList { Info(c.message) });
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QWidget *>(QString::fromUtf8(c.focus)));
        EXPECT_EQ(saves, 0);
    }

    // the drop-down choice: "(无)", then the lists in id order; an unknown
    // list leaves "(无)"
    const struct
    {
        int pickId;
        QString shown;
    } picks[] = { { 2, u"产地"_s }, { 0, u"(无)"_s }, { 7, u"(无)"_s } };
    for (const auto &p : picks) {
        SCOPED_TRACE(p.pickId);
        RField field;
        field.Id = 5;
        field.FldLabel = u"功率"_s;
        field.FldType = FieldTypes::Text;
        field.PickId = p.pickId;
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TFieldEditFrm>(d);
            QStringList offered;
            for (int i = 0; i < f->ComboBox1->count(); ++i)
                offered << f->ComboBox1->itemText(i);
            EXPECT_EQ(offered, (QStringList { u"(无)"_s, u"颜色"_s, u"产地"_s }));
            EXPECT_EQ(f->ComboBox1->currentText(), p.shown);
            // Here index 1 is the list with id 1, so PickId comes back as 1.
            f->ComboBox1->setCurrentIndex(1);
            return PressOk(f);
        });
        TFieldEditFrm dialog;
        // Accepted, and the Id set by save is seen in field, so save works on the caller's record.
        EXPECT_EQ(dialog.EditField(field, save), QDialog::Accepted);
        EXPECT_EQ(field.PickId, 1);
        EXPECT_EQ(field.Id, 9);
    }
}

TEST_P(FieldEditors, BoxDesignerKeepsDraggedPositions)
{
    const RField power = AddField(u"功率"_s);
    const RField origin = AddField(u"产地"_s);
    const RField hidden = AddField(u"内部编号"_s, false);
    // Each list is edit left, edit top, label left, label top; the hidden field sits far off at
    // (300,300).
    const int box = MakeBox(
        { { power, { 100, 20, 10, 20 } }, { origin, { 100, 50, 10, 50 } }, { hidden, { 300, 300, 200, 300 } } });
    // Snapshot to compare against after the cancelled round.
    const QStringList before = BoxRows(box);

    const struct
    {
        const char *what;
        bool ok;
    } cases[] = { { "cancelled", false }, { "confirmed", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        modal.On([&](QDialog *d, int) -> int {
            auto *f = As<TEditBoxFrm>(d);
            EXPECT_EQ(f->windowTitle(), u"自定义"_s);
            // hidden fields, the system ones among them, are not shown
            EXPECT_EQ(f->EditOf(hidden.Id), nullptr);
            EXPECT_EQ(f->EditOf(1), nullptr);
            QLineEdit *edit = f->EditOf(power.Id);
            QLabel *label = f->LabelOf(power.Id);
            // Returning here turns a missing control into a test failure rather than a null
            // dereference.
            if (!edit || !label) {
                ADD_FAILURE() << "field not shown";
                return QDialog::Rejected;
            }
            EXPECT_EQ(edit->text(), u"功率"_s);
            EXPECT_EQ(label->text(), u"功率"_s);
            EXPECT_EQ(edit->pos(), QPoint(100, 20));
            EXPECT_EQ(label->pos(), QPoint(10, 20));
            // dragged with the mouse, and moved as a program would
            Drag(edit, QPoint(40, 15));
            EXPECT_EQ(edit->pos(), QPoint(140, 35));
            Drag(label, QPoint(-30, 5)); // not beyond the left edge
            // (10,20) moved by (-30,5) would give x = -20. The label stops at x = 0, while y
            // becomes 25.
            EXPECT_EQ(label->pos(), QPoint(0, 25));
            // Moved without mouse events; the stored positions come from where the controls stand.
            f->EditOf(origin.Id)->move(120, 90);
            f->LabelOf(origin.Id)->move(15, 90);
            if (!c.ok) {
                // Button2 cancels; the dialog's result is passed back as the handler's return
                // value.
                f->Button2->click();
                return f->result();
            }
            f->btnOk1->click();
            return f->result();
        });
        // DesignEquiBox reports true only when the designer was confirmed.
        EXPECT_EQ(DesignEquiBox(nullptr, box), c.ok);
        EXPECT_EQ(modal.calls, 1);
        if (!c.ok) {
            // Cancelling stores nothing, although the controls were moved.
            EXPECT_EQ(BoxRows(box), before);
            continue;
        }
        const QStringList after = BoxRows(box);
        // Gives everything after the field id in that field's row, or an empty string when the
        // field isn't in the box.
        const auto row = [&after](int fieldId) {
            for (const QString &r : after)
                if (r.section(u'|', 0, 0).toInt() == fieldId)
                    return r.section(u'|', 1);
            return QString();
        };
        EXPECT_EQ(row(power.Id), u"140|35|0|25"_s);
        EXPECT_EQ(row(origin.Id), u"120|90|15|90"_s);
        // The hidden field has no control, so its stored positions are left as they were.
        EXPECT_EQ(row(hidden.Id), u"300|300|200|300"_s);
        EXPECT_EQ(after.size(), before.size());
    }
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(FieldEditors, ChoosingFieldsPlacesNewOnesAndTakesOutUntickedOnes)
{
    const RField power = AddField(u"功率"_s);
    const RField origin = AddField(u"产地"_s);
    const int box = MakeBox({ { power, { 100, 60, 10, 60 } } });
    // System fields have ids 1 to 3, below any added field, so ordering by FldId puts their rows
    // first.
    const QStringList systemRows = BoxRows(box).mid(0, 3);

    int newId = 0;
    // One handler serves three nested dialogs: the designer, the field list its Button1 opens, and
    // the field dialog the list's NewAction1 opens. The casts pick which one is showing.
    modal.On([&](QDialog *d, int) -> int {
        if (auto *designer = qobject_cast<TEditBoxFrm *>(d)) {
            // Button1 opens the field list modally; once it returns, the designer shows the new
            // choice of fields.
            designer->Button1->click();
            // the new field and the ticked one stand at the corner, the unticked one is gone
            EXPECT_EQ(designer->EditOf(power.Id), nullptr);
            for (int id : { origin.Id, newId }) {
                SCOPED_TRACE(id);
                QLineEdit *edit = designer->EditOf(id);
                // Both newly chosen fields start with edit and label at (10,10).
                EXPECT_TRUE(edit && edit->pos() == QPoint(10, 10));
                EXPECT_TRUE(designer->LabelOf(id) && designer->LabelOf(id)->pos() == QPoint(10, 10));
            }
            if (QLineEdit *edit = designer->EditOf(newId)) {
                EXPECT_EQ(edit->text(), u"出厂编号"_s);
            }
            designer->btnOk1->click();
            return designer->result();
        }
        if (auto *list = qobject_cast<TFieldMainFrm *>(d)) {
            // the box's fields are ticked, the system fields always
            const TFieldSet *set = list->FieldSet();
            RFields ticked = set->CheckedFields();
            QList<int> ids;
            for (const RField &f : ticked)
                ids << f.Id;
            // Only power was placed in the box, so origin starts unticked.
            EXPECT_EQ(ids, (QList<int> { 1, 2, 3, power.Id }));
            // Clicking power's box unticks it; clicking origin's ticks it.
            Tick(list, power.Id);
            Tick(list, origin.Id);
            list->NewAction1->trigger();
            // After NewAction1 the current record is the new field. Its id is read here, before
            // the designer checks run after the list closes.
            newId = list->FieldSet()->AsData().Id;
            Tick(list, newId);
            // a click elsewhere in a row ticks nothing
            ClickCell(list, power.Id, list->FieldSet()->FieldByName(u"FldLabel"_s));
            return PressOk(list);
        }
        auto *f = As<TFieldEditFrm>(d);
        f->edtFieldLabel1->setText(u"出厂编号"_s);
        f->edtFieldType1->setCurrentIndex(FieldTypes::Text);
        return PressOk(f);
    });
    EXPECT_TRUE(DesignEquiBox(nullptr, box));
    EXPECT_EQ(modal.calls, 3);
    ASSERT_GT(newId, origin.Id);
    EXPECT_TRUE(HasColumn(TFieldSet::ColumnNameOf(newId)));
    // Each chosen field is stored with all four positions at 10; the unticked power loses its row.
    const QStringList placed { u"%1|10|10|10|10"_s.arg(origin.Id), u"%1|10|10|10|10"_s.arg(newId) };
    EXPECT_EQ(BoxRows(box), systemRows + placed);
    // the box as an editing form loads it: the new field is there to be filled
    const RBoxFields shown = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, box, false);
    QStringList labels;
    for (const RBoxField &e : shown)
        labels << e.Field.FldLabel;
    EXPECT_EQ(labels, (QStringList { u"产地"_s, u"出厂编号"_s }));
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(FieldEditors, PickListEditorEditsTheListsAndIsEmptyWithoutASelection)
{
    RPickItems lists { { 0, u"颜色"_s, u"红\r\n绿"_s }, { 0, u"产地"_s, u"上海"_s } };
    ASSERT_TRUE(TPickItemSet::SaveAll(lists, {}));

    TFieldItemFrm form;
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(form.TreeView1->currentItem(), form.TreeView1->topLevelItem(0));
    EXPECT_EQ(form.Edit1->text(), u"颜色"_s);
    // The stored CR LF separators appear as plain line breaks in the memo.
    EXPECT_EQ(form.Memo1->toPlainText(), u"红\n绿"_s);
    EXPECT_TRUE(form.Edit1->isEnabled());

    // typing renames the node at once and changes the entries
    form.Edit1->clear();
    TypeText(form.Edit1, u"色彩"_s);
    EXPECT_EQ(form.TreeView1->topLevelItem(0)->text(0), u"色彩"_s);
    form.Memo1->setPlainText(u"红\n绿\n蓝"_s);

    // a new list is selected with its name ready to be typed over
    form.Button1->click();
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(form.TreeView1->currentItem(), form.TreeView1->topLevelItem(2));
    EXPECT_EQ(form.Edit1->text(), u"新的项目"_s);
    EXPECT_EQ(form.Edit1->selectedText(), u"新的项目"_s);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());

    // deleting selects the one before; the first one's follower
    form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(1));
    form.Button4->click();
    EXPECT_EQ(form.Edit1->text(), u"色彩"_s);
    EXPECT_EQ(form.Memo1->toPlainText(), u"红\n绿\n蓝"_s);
    const RPickItems shown = form.Items();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Id, 1);
    // The unsaved new list still has Id 0.
    EXPECT_EQ(shown[1].Id, 0);
    EXPECT_EQ(shown[1].Label, u"新的项目"_s);

    // Deleting the first list selects its follower, the new list; the next delete empties the
    // tree.
    form.Button4->click();
    EXPECT_EQ(form.Edit1->text(), u"新的项目"_s);
    form.Button4->click();
    // nothing selected: nothing to show or edit
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(form.Edit1->isEnabled());
    EXPECT_FALSE(form.Memo1->isEnabled());
    EXPECT_FALSE(form.Button4->isEnabled());
    // nothing is stored before OK
    EXPECT_EQ(TPickItemSet::LoadAll().size(), 2);
    EXPECT_EQ(PressOk(&form), QDialog::Accepted);
    EXPECT_TRUE(TPickItemSet::LoadAll().isEmpty());
}

TEST_P(FieldEditors, PickListEditorStoresOnOkAndTheFieldDialogOffersTheNewList)
{
    RPickItems lists { { 0, u"颜色"_s, u"红"_s } };
    ASSERT_TRUE(TPickItemSet::SaveAll(lists, {}));
    modal.On([&](QDialog *d, int) -> int {
        if (auto *items = qobject_cast<TFieldItemFrm *>(d)) {
            items->Button1->click();
            // The whole default name is selected, so the typed text replaces it.
            items->Edit1->selectAll();
            TypeText(items->Edit1, u"产地"_s);
            items->Memo1->setPlainText(u"上海\n北京"_s);
            return PressOk(items);
        }
        auto *f = As<TFieldEditFrm>(d);
        // Index 1 is 颜色; Button3 opens the list editor over the field dialog.
        f->ComboBox1->setCurrentIndex(1);
        f->Button3->click();
        // the choice is filled again and stays on the list chosen before
        EXPECT_EQ(f->ComboBox1->count(), 3);
        EXPECT_EQ(f->ComboBox1->itemText(2), u"产地"_s);
        EXPECT_EQ(f->ComboBox1->currentText(), u"颜色"_s);
        // The field dialog is cancelled, yet the list editor already stored its lists on its own
        // OK.
        return PressCancel(f);
    });
    RField field;
    TFieldEditFrm dialog;
    EXPECT_EQ(dialog.EditField(field, [](RField &) { return true; }), QDialog::Rejected);
    EXPECT_EQ(modal.calls, 2);
    // The new list gets id 2, and its items keep the plain line breaks typed into the memo.
    EXPECT_EQ(Rows(u"select Id, Label, Items from pickitems order by Id"_s),
              (QStringList { u"1|颜色|红"_s, u"2|产地|上海\n北京"_s }));
}

TEST_P(FieldEditors, EachWindowHasItsHelpPage)
{
    const TEditBoxFrm designer;
    const TFieldMainFrm list;
    const TFieldEditFrm field;
    const TFieldItemFrm items;
    const struct
    {
        const QWidget *window;
        QString topic;
    } cases[] = {
        { &designer, u"EditBox"_s },
        { &list, u"FieldMain"_s },
        { &field, u"FieldEdit"_s },
        { &items, u"FieldItem"_s },
    };
    for (const auto &c : cases) {
        // Each window names its help topic, and PageOf turns a topic into the resource path
        // :/help/<topic>.html.
        EXPECT_EQ(HelpTopicOf(c.window), c.topic);
        EXPECT_EQ(THelpViewer::PageOf(c.topic), u":/help/%1.html"_s.arg(c.topic)) << c.topic.toStdString();
    }
}

// Each test runs once for every engine the macro instantiates.
ZQ_INSTANTIATE_ENGINES(FieldEditors);
