/*
 * Drives the rental editor, its open dialog and the rental list through their widgets, and checks
 * both the windows and the rents table. SetUp fills demo data with twelve items and no history,
 * logs in as sa, and saves one rental per Sample on consecutive items from the lowest equipment
 * Id, keeping their keys in ids in sample order. Dates are given as days from today, so each run
 * checks the same cases whatever the date. Windows a test opens pass through Keep and are deleted
 * in TearDown, along with any rental list still open, before the code right saved in SetUp is
 * restored.
 */
#include "ShellTestSupport.h"
#include "changes/RentSet.h"
#include "changes/ui/ChangeWindows.h"
#include "changes/ui/RentFrms.h"
#include "data/RowVersion.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetPickFrm.h"
#include "proj/DemoData.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

// The rental editor and the rental list, driven as the user drives them, on
// a ledger with a handful of rentals around today.
class RentWindows : public ShellTest
{
protected:
    // A rental of the sample, its dates as days from today.
    struct Sample
    {
        QString Lessee, Linkman, Linktel;
        // Signed and Begins are days from today; an empty Ends or Returned is stored as NULL,
        // meaning the rental has no due date or has not been returned.
        int Signed, Begins;
        std::optional<int> Ends, Returned;
    };

    void SetUp() override
    {
        ShellTest::SetUp();
        // Saved so TearDown can restore the code right; when none was saved, TearDown falls back
        // to UnrestrictedCodeRight.
        if (CurrentCodeRight)
            savedRight = *CurrentCodeRight;
        // Errors go into errors instead of a window, and TearDown fails the test if any were
        // collected.
        SetExceptionHandler([this](const QString &message, const QString &) { errors << message; });
        TDemoOptions options;
        options.Equipment = 12;
        options.History = false;
        FillDemoData(*db, options);
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);

        today = QDate::currentDate();
        // due on the Wednesday of this week: always within it
        const int wednesday = int(today.daysTo(WeekFirstDay(today).addDays(3)));
        // Six rentals: 0 is due this week; 1 and 5 are overdue by 20 and 40 days; 2 is due in 60
        // days; 3 was returned yesterday; 4 has no due date. Samples 1 and 5 were signed 70 days
        // ago, 3 was signed 100 days ago, and the rest were signed today.
        samples = {
            { u"华东租赁"_s, u"王五"_s, u"021-5550001"_s, 0, 0, wednesday, {} },
            { u"北方机械"_s, u"赵六"_s, u"13900002222"_s, -70, -60, -20, {} },
            { u"南方工程"_s, u"钱七"_s, u"0755-1234"_s, 0, 0, 60, {} },
            { u"西部建设"_s, u"孙八"_s, u"028-9999"_s, -100, -90, -5, -1 },
            { u"东方物流"_s, u"周九"_s, u"13700003333"_s, 0, 0, {}, {} },
            { u"中原设备"_s, u"吴十"_s, u"0371-1111"_s, -70, -60, -40, {} },
        };
        const int firstAsset = Count(u"select min(Id) from equipments"_s);
        for (int i = 0; i < samples.size(); ++i) {
            const Sample &s = samples.at(i);
            TRentData d;
            // Sample i goes on item firstAsset + i, and its day price is 10 + i, so sample 2 costs
            // 12 a day.
            d.AssetId = firstAsset + i;
            d.Lessee = s.Lessee;
            d.Linkman = s.Linkman;
            d.Linktel = s.Linktel;
            d.RentDate = Day(s.Signed);
            d.BeginDate = Day(s.Begins);
            d.EndDate = s.Ends ? Day(*s.Ends) : QVariant();
            d.ReturnDate = s.Returned ? Day(*s.Returned) : QVariant();
            d.DayPrice = 10 + i;
            ASSERT_TRUE(TRentSet::SaveData(d));
            ids << d.Id;
        }
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << Shown(errors);
        for (QPointer<QWidget> &w : windows)
            delete w.data();
        // The rental list may still be open after a test; it is deleted here so that a later test
        // does not find it open.
        if (QPointer<TChangeListFrm> list = OpenChangeList(TChangeKind::Rent))
            delete list.data();
        SetExceptionHandler({});
        if (CurrentCodeRight)
            *CurrentCodeRight = savedRight ? *savedRight : UnrestrictedCodeRight();
        ShellTest::TearDown();
    }

    // Midnight of the day fromToday days from today, wrapped in a QVariant ready for a date field.
    static QVariant Day(int fromToday) { return QDateTime(QDate::currentDate().addDays(fromToday), QTime(0, 0)); }
    int Count(const QString &sql, const TDBParameters &params = {}) { return Scalar(sql, params).toInt(); }
    // The column name is pasted into the SQL text; only the key is bound as a parameter.
    QVariant Column(int id, const QString &column)
    {
        return Scalar(u"select %1 from rents where Id=:Id"_s.arg(column), { Param(u"Id"_s, id) });
    }
    TAssetData Asset(int id)
    {
        TAssetData a;
        EXPECT_TRUE(TAssetSet::LoadData(id, a));
        return a;
    }
    // Stored as a QPointer: a window deleted by its own close leaves a null entry, and TearDown's
    // delete then does nothing.
    template<class W> W *Keep(W *w)
    {
        windows << QPointer<QWidget>(w);
        return w;
    }
    TRentEditFrm *Open(int id)
    {
        auto *editor = qobject_cast<TRentEditFrm *>(OpenChange(TChangeKind::Rent, id));
        EXPECT_NE(editor, nullptr);
        return Keep(editor);
    }
    // The open editor showing the rental (a new one: with the key 0).
    TRentEditFrm *ShownIn(int id)
    {
        // Looks through every top-level widget, so it finds editors the list opened as well as
        // those from Open; the match is kept for TearDown.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TRentEditFrm *>(w); e && e->Shown().Id == id)
                return Keep(e);
        return nullptr;
    }
    TRentListFrm *List()
    {
        auto *list = qobject_cast<TRentListFrm *>(ShowChangeList(TChangeKind::Rent));
        EXPECT_NE(list, nullptr);
        return list;
    }
    // The keys the list shows, in ascending order.
    static QList<int> Listed(const TChangeListFrm *list)
    {
        // Moves the list's cursor through rows 1 to RecordCount and then sorts the keys, so
        // comparisons ignore the list's own row order.
        QList<int> out;
        TDataSet *ds = list->Set()->DataSet();
        for (int r = 1; r <= ds->RecordCount(); ++r) {
            ds->SetRecNo(r);
            out << list->Set()->IdFld->AsInteger();
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The keys of the samples that pass.
    QList<int> Where(const std::function<bool(const Sample &)> &pass) const
    {
        // The keys come out in sample order.
        QList<int> out;
        for (int i = 0; i < samples.size(); ++i)
            if (pass(samples.at(i)))
                out << ids.at(i);
        return out;
    }
    // A rental counts as out as long as it has no return date.
    static bool Out(const Sample &s) { return !s.Returned; }
    // A date chosen by hand, as the user picks it in the calendar and ticks
    // the box.
    static void Pick(TzqDateTimePicker *p, const QDate &date)
    {
        // The checkbox is ticked only when the picker shows one; a picker without a checkbox takes
        // the date alone.
        p->Editor()->setDate(date);
        if (p->ShowCheckBox())
            p->CheckBox()->setChecked(true);
    }
    static void Untick(TzqDateTimePicker *p) { p->CheckBox()->setChecked(false); }

    QDate today;
    QList<Sample> samples;
    QList<int> ids;
    QStringList errors;
    QList<QPointer<QWidget>> windows;
    std::optional<TCodeRightData> savedRight;
};

TEST_P(RentWindows, EditorRunsThroughItsModes)
{
    // The new rental is for the item with the highest Id.
    const TAssetData asset = Asset(Count(u"select max(Id) from equipments"_s));
    auto *editor = Keep(qobject_cast<TRentEditFrm *>(NewChange(TChangeKind::Rent, asset)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"设备租赁"_s);
    EXPECT_EQ(editor->objectName(), u"RentEditFrm"_s);
    // no approval and no stamps for rentals
    EXPECT_EQ(editor->findChild<QPushButton *>(u"btnCheck1"_s), nullptr);
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"txtBillman1"_s), nullptr);
    // a new rental: the item, today twice, no end and no return, no price
    EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(editor->txtAssetCode1->text(), asset.Code);
    EXPECT_EQ(editor->edtRentdate1->AsDate(), QVariant(today));
    EXPECT_EQ(editor->edtBegindate1->AsDate(), QVariant(today));
    EXPECT_TRUE(editor->edtEndDate1->AsDate().isNull());
    EXPECT_TRUE(editor->edtReturnDate1->AsDate().isNull());
    EXPECT_EQ(editor->edtDayPrice1->text(), u"0"_s);
    EXPECT_EQ(editor->edtTotalFund1->text(), u"0"_s);
    EXPECT_TRUE(editor->btnOk1->isEnabled());
    EXPECT_FALSE(editor->actNew1->isEnabled());

    // 确定 stores it: mode 1, the row as typed
    editor->edtLessee1->setText(u"新租户"_s);
    editor->edtContractCode1->setText(u"HT-001"_s);
    Pick(editor->edtEndDate1, today.addDays(9));
    editor->edtDayPrice1->setText(u"12.5"_s);
    editor->edtTotalFund1->setText(u"100"_s);
    editor->edtHandman1->setEditText(u"老张"_s);
    editor->btnOk1->click();
    // After 确定 the editor is in saved mode, its key is greater than every sample's, and the stored
    // row matches what was typed, end date included.
    ASSERT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
    const int id = editor->Shown().Id;
    ASSERT_GT(id, ids.back());
    EXPECT_EQ(Column(id, u"AssetId"_s).toInt(), asset.Id);
    EXPECT_EQ(Column(id, u"Lessee"_s).toString(), u"新租户"_s);
    EXPECT_EQ(Column(id, u"ContractCode"_s).toString(), u"HT-001"_s);
    EXPECT_EQ(Column(id, u"Handman"_s).toString(), u"老张"_s);
    EXPECT_DOUBLE_EQ(Column(id, u"DayPrice"_s).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Column(id, u"TotalFund"_s).toDouble(), 100);
    EXPECT_EQ(Column(id, u"EndDate"_s).toDateTime().date(), today.addDays(9));
    EXPECT_TRUE(Column(id, u"ReturnDate"_s).isNull());
    EXPECT_TRUE(editor->actDelete1->isEnabled());
    EXPECT_TRUE(editor->actNew1->isEnabled());
    EXPECT_FALSE(editor->btnOk1->isEnabled());
    EXPECT_TRUE(editor->actPrint1->isEnabled());

    // every field is watched: a change by hand starts editing, 取消 brings the
    // stored rental back
    const struct
    {
        const char *Name;
        std::function<void()> Change;
        std::function<bool()> Restored;
    } fields[] = {
        { "签约日期", [&] { Pick(editor->edtRentdate1, today.addDays(-3)); },
          [&] { return editor->edtRentdate1->AsDate() == QVariant(today); } },
        { "合同编号", [&] { editor->edtContractCode1->setText(u"X"_s); },
          [&] { return editor->edtContractCode1->text() == u"HT-001"_s; } },
        { "承租方", [&] { editor->edtLessee1->setText(u"X"_s); },
          [&] { return editor->edtLessee1->text() == u"新租户"_s; } },
        { "联系人", [&] { editor->edtLinkman1->setText(u"X"_s); },
          [&] { return editor->edtLinkman1->text().isEmpty(); } },
        { "联系电话", [&] { editor->edtLinktel1->setText(u"X"_s); },
          [&] { return editor->edtLinktel1->text().isEmpty(); } },
        { "起租日期", [&] { Pick(editor->edtBegindate1, today.addDays(1)); },
          [&] { return editor->edtBegindate1->AsDate() == QVariant(today); } },
        { "到期日期", [&] { Untick(editor->edtEndDate1); },
          [&] { return editor->edtEndDate1->AsDate() == QVariant(today.addDays(9)); } },
        { "单价(天)", [&] { editor->edtDayPrice1->setText(u"7"_s); },
          [&] { return editor->edtDayPrice1->text() == u"12.5"_s; } },
        { "总价", [&] { editor->edtTotalFund1->setText(u"7"_s); },
          [&] { return editor->edtTotalFund1->text() == u"100"_s; } },
        { "经办人", [&] { editor->edtHandman1->setEditText(u"X"_s); },
          [&] { return editor->edtHandman1->currentText() == u"老张"_s; } },
        { "主要条款", [&] { editor->edtContents1->setPlainText(u"X"_s); },
          [&] { return editor->edtContents1->toPlainText().isEmpty(); } },
        { "备注", [&] { editor->edtNotes1->setText(u"X"_s); }, [&] { return editor->edtNotes1->text().isEmpty(); } },
        { "归还日期", [&] { Pick(editor->edtReturnDate1, today); },
          [&] { return editor->edtReturnDate1->AsDate().isNull(); } },
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.Name);
        // Each field starts from saved mode, because 取消 on the previous entry returned the editor
        // there.
        ASSERT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
        f.Change();
        EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdEditing);
        editor->btnCancel1->click();
        EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
        EXPECT_TRUE(f.Restored());
    }

    // 删除 asks, and on OK the row goes and the editor is blank
    prompter->ClearEntries();
    // The prompt is answered OK in advance; the editor then goes blank, disables its boxes and 删除,
    // and the row leaves the table.
    prompter->QueueOk(true);
    editor->actDelete1->trigger();
    EXPECT_EQ(prompter->Texts(), QStringList { u"\r\n确定要删除记录吗?\t"_s }) << Shown(prompter->Texts());
    EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdBlank);
    EXPECT_EQ(Count(u"select count(*) from rents where Id=:Id"_s, { Param(u"Id"_s, id) }), 0);
    EXPECT_TRUE(editor->txtAssetCode1->text().isEmpty());
    EXPECT_FALSE(editor->edtLessee1->isEnabled());
    EXPECT_FALSE(editor->actDelete1->isEnabled());
}

TEST_P(RentWindows, RentDaysAndRentFollowTheBoxesAndAreNeverStored)
{
    // Sample 2 runs from today to 60 days on at 12 a day: that is 61 days, because both ends
    // count, and 61 × 12 = 732.
    TRentEditFrm *editor = Open(ids.at(2));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->txtRentDays1->isReadOnly());
    EXPECT_TRUE(editor->txtRent1->isReadOnly());
    // as loaded: from today for 61 days at 12 a day
    EXPECT_EQ(editor->txtRentDays1->text(), u"61"_s);
    EXPECT_EQ(editor->txtRent1->text(), u"732"_s);

    const struct
    {
        int Begins;
        std::optional<int> Ends;
        QString Price, Days, Rent;
    } cases[] = {
        { 0, 0, u"100"_s, u"1"_s, u"100"_s }, // both ends count
        { 0, 9, u"12.5"_s, u"10"_s, u"125"_s }, { 3, 9, u""_s, u"7"_s, u"0"_s }, // no price: nothing to pay
        { 5, 0, u"100"_s, u"0"_s, u"0"_s }, // ends before it begins
        { 0, {}, u"100"_s, u""_s, u""_s }, // no end: nothing to count
    };
    // Each case sets start, end and price, then reads the two read-only boxes. For example, 0 to 9
    // at 12.5 gives 10 days and 125, while 5 to 0 ends before it begins and gives 0 days.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Days.toStdString() + " days at " + c.Price.toStdString());
        Pick(editor->edtBegindate1, today.addDays(c.Begins));
        if (c.Ends)
            Pick(editor->edtEndDate1, today.addDays(*c.Ends));
        else
            Untick(editor->edtEndDate1);
        editor->edtDayPrice1->setText(c.Price);
        EXPECT_EQ(editor->txtRentDays1->text(), c.Days);
        EXPECT_EQ(editor->txtRent1->text(), c.Rent);
    }

    // saving keeps the total as typed, whatever the rent; loading computes
    // the boxes again from what is stored
    Pick(editor->edtBegindate1, today);
    Pick(editor->edtEndDate1, today.addDays(4));
    editor->edtDayPrice1->setText(u"20"_s);
    editor->edtTotalFund1->setText(u"55"_s);
    editor->btnOk1->click();
    ASSERT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
    EXPECT_DOUBLE_EQ(Column(ids.at(2), u"TotalFund"_s).toDouble(), 55);
    EXPECT_DOUBLE_EQ(Column(ids.at(2), u"DayPrice"_s).toDouble(), 20);
    TRentEditFrm *again = Open(ids.at(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->txtRentDays1->text(), u"5"_s);
    EXPECT_EQ(again->txtRent1->text(), u"100"_s);
    EXPECT_EQ(again->edtTotalFund1->text(), u"55"_s);
}

TEST_P(RentWindows, ClosingAsksAndKeepsTheWindowUnlessItMayGo)
{
    const struct
    {
        const char *Name;
        Prompter::Answer Answer;
        bool RowGone; // the save is refused: the rental is gone
        bool Closes;
        QString Stored; // the lessee in the table afterwards
    } cases[] = {
        { "yes saves and closes", Prompter::Answer::Yes, false, true, u"改过"_s },
        { "yes with a failing save stays", Prompter::Answer::Yes, true, false, QString() },
        { "no closes unsaved", Prompter::Answer::No, false, true, u"南方工程"_s },
        { "cancel stays", Prompter::Answer::Cancel, false, false, u"南方工程"_s },
    };
    // Each case edits sample 2's lessee, answers the save question and closes. Yes saves and
    // closes, No closes unsaved, and Cancel stays. When the row was deleted first, Yes's save
    // fails and the window stays in editing mode.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TRentEditFrm> editor = Open(ids.at(2));
        ASSERT_TRUE(editor);
        editor->show();
        editor->edtLessee1->setText(u"改过"_s);
        ASSERT_EQ(editor->Mode(), TChangeEditFrm::mdEditing);
        // Deleting the row behind the editor's back makes the save on Yes fail, which adds
        // RowVersion::GoneText to the prompts.
        if (c.RowGone)
            db->ExecSql(u"delete from rents where Id=:Id"_s, { Param(u"Id"_s, ids.at(2)) });
        prompter->ClearEntries();
        prompter->QueueAnswer(c.Answer);
        editor->close();
        // Runs pending deferred deletions, so any deleteLater issued while closing takes effect
        // before the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList expected { u"\r\n数据已经修改,是否需要保存?\t"_s };
        if (c.RowGone)
            expected << RowVersion::GoneText();
        EXPECT_EQ(prompter->Texts(), expected) << Shown(prompter->Texts());
        EXPECT_EQ(editor.isNull(), c.Closes);
        if (!c.Closes) {
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdEditing);
            EXPECT_EQ(editor->edtLessee1->text(), u"改过"_s);
        }
        if (c.RowGone)
            EXPECT_EQ(Count(u"select count(*) from rents"_s), samples.size() - 1);
        else
            EXPECT_EQ(Column(ids.at(2), u"Lessee"_s).toString(), c.Stored);
        // back as it was for the next case
        delete editor.data();
        // The deleted rental is saved again as a new row and ids[2] takes its new key, which the
        // later cases use; in the other cases only the lessee is put back.
        if (c.RowGone) {
            TRentData d;
            d.AssetId = Count(u"select min(Id) from equipments"_s);
            d.Lessee = u"南方工程"_s;
            d.BeginDate = Day(0);
            d.EndDate = Day(60);
            ASSERT_TRUE(TRentSet::SaveData(d));
            ids[2] = d.Id;
        } else
            db->ExecSql(u"update rents set Lessee=:L where Id=:Id"_s,
                        { Param(u"L"_s, u"南方工程"_s), Param(u"Id"_s, ids.at(2)) });
    }
}

TEST_P(RentWindows, OpenDialogAnswersOkOnlyWhenARentalWasLoaded)
{
    TRentEditFrm *editor = Open(ids.at(0));
    ASSERT_NE(editor, nullptr);
    const int gone = ids.at(1), wanted = ids.at(3);
    QList<int> listed;
    // Runs in place of the modal open dialog; the value it returns is the result actOpen1 sees.
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TChangeOpenFrm>(d);
        EXPECT_EQ(form->objectName(), u"RentOpenFrm"_s);
        EXPECT_EQ(form->windowTitle(), u"打开..."_s);
        EXPECT_EQ(form->Grid1->Tag, 173);
        QStringList labels;
        for (const QLabel *l : form->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(u"日期"_s) && labels.contains(u"截止"_s)) << Shown(labels);
        // every rental at first, returned ones too
        TDataSet *ds = form->Set()->DataSet();
        // All six keys are gathered before anything is deleted, the returned rental included.
        for (int r = 1; r <= ds->RecordCount(); ++r) {
            ds->SetRecNo(r);
            listed << form->Set()->IdFld->AsInteger();
        }
        // a rental deleted meanwhile is not loaded: the dialog stays
        EXPECT_TRUE(ds->Locate(u"Id"_s, gone));
        // The row is deleted after the dialog read it, so OK finds nothing to load; the result
        // stays Rejected and the editor keeps showing ids.at(0).
        db->ExecSql(u"delete from rents where Id=:Id"_s, { Param(u"Id"_s, gone) });
        form->setResult(QDialog::Rejected);
        form->btnOk1->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_EQ(editor->Shown().Id, ids.at(0));
        // the signing dates narrow the list
        form->lkpDate1->SetAsDate(today.addDays(-80));
        form->lkpDate2->SetAsDate(today.addDays(-1));
        form->btnFind1->click();
        EXPECT_EQ(ds->RecordCount(), 1); // the other one signed 70 days ago went
        form->lkpDate1->SetAsDate(QVariant());
        form->btnFind1->click();
        EXPECT_TRUE(ds->Locate(u"Id"_s, wanted));
        // OK on sample 3 loads it and accepts the dialog, leaving the editor in saved mode on
        // 西部建设.
        form->btnOk1->click();
        return form->result();
    });
    editor->actOpen1->trigger();
    EXPECT_EQ(modal.calls, 1);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, ids);
    EXPECT_EQ(editor->Shown().Id, wanted);
    EXPECT_EQ(editor->edtLessee1->text(), u"西部建设"_s);
    EXPECT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
}

TEST_P(RentWindows, ListNeedsItsRightAndOpensOnTheRentalsOut)
{
    // Without right 156 the list is refused and nothing is left open.
    ExpectRightRefused([] { ShowChangeList(TChangeKind::Rent); }, 156);
    EXPECT_EQ(OpenChangeList(TChangeKind::Rent), nullptr);
    // Only the rights string changes; the operator is still otherwise sa.
    CurrentOperator->Rights = u",156,"_s;
    TRentListFrm *list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), u"设备租赁中心"_s);
    EXPECT_EQ(list->objectName(), u"RentListFrm"_s);
    EXPECT_EQ(list->Grid1->Tag, 171);
    EXPECT_EQ(list->actNew1->text(), u"新增"_s);
    EXPECT_EQ(list->actOpen1->text(), u"打开"_s);
    // The list opens on the 所有未归还 option, which shows every sample except the returned sample 3.
    EXPECT_EQ(Listed(list), Where(Out));
    EXPECT_EQ(list->edtStatus1->currentText(), u"所有未归还"_s);
    QStringList offered;
    for (int i = 0; i < list->edtStatus1->count(); ++i)
        offered << list->edtStatus1->itemText(i);
    EXPECT_EQ(offered, (QStringList { u"不限"_s, u"本周到期"_s, u"超期未还"_s, u"所有已归还"_s, u"所有未归还"_s }));

    // the quick labels count and, clicked, list what they count
    const struct
    {
        QString Name, Caption;
        QList<int> Expected;
    } labels[] = {
        { u"lblThisMonth1"_s, u"本月签约"_s, Where([](const Sample &s) { return s.Signed == 0; }) },
        { u"lblUnreturn1"_s, u"租赁中"_s, Where(Out) },
        { u"lblThisWeek1"_s, u"本周到期"_s, { ids.at(0) } },
    };
    // 本月签约 counts samples 0, 2 and 4, signed today; 租赁中 counts the five that are out; 本周到期 counts
    // only sample 0. Each label shows its caption followed by the count in brackets, as in 租赁中(5).
    for (const auto &l : labels) {
        SCOPED_TRACE(l.Name.toStdString());
        EXPECT_EQ(list->QuickLabelText(l.Name), u"%1(%2)"_s.arg(l.Caption).arg(l.Expected.size()));
        list->ClickQuickLabel(l.Name);
        EXPECT_EQ(Listed(list), l.Expected);
    }

    // the list already open is asked for again: the right is checked anew
    ExpectRightRefused([] { ShowChangeList(TChangeKind::Rent); }, 156);
    CurrentOperator->Rights = u",156,"_s;
    EXPECT_EQ(List(), list);
}

TEST_P(RentWindows, FilterBoxesAndTheOptionNarrowTheList)
{
    TRentListFrm *list = List();
    ASSERT_NE(list, nullptr);
    // Out rentals whose end date lies between from and today. With from at -30, sample 1 (ended 20
    // days ago) passes and sample 5 (ended 40 days ago) does not, while sample 0 passes only if
    // its Wednesday is today or already past.
    const auto overdueSince = [this](int from) {
        return Where([this, from](const Sample &s) { return Out(s) && s.Ends && *s.Ends <= 0 && *s.Ends >= from; });
    };
    const struct
    {
        const char *Name;
        std::function<void()> Fill;
        QList<int> Expected;
    } cases[] = {
        { "nothing lists everything", [] {}, ids },
        { "the lessee text found only in the contact details",
          [&] { list->edtLessee1->setText(u"00002222"_s); },
          { ids.at(1) } },
        { "the lessee text found in the contact person", [&] { list->edtLessee1->setText(u"钱七"_s); }, { ids.at(2) } },
        { "a lessee text with a wildcard matches literally", [&] { list->edtLessee1->setText(u"%"_s); }, {} },
        { "signing dates",
          [&] {
              // Signed between 80 and 1 days ago: samples 1 and 5, both signed 70 days ago; sample
              // 3, signed 100 days ago, is left out.
              Pick(list->edtRentDate1, today.addDays(-80));
              Pick(list->edtRentDate2, today.addDays(-1));
          },
          { ids.at(1), ids.at(5) } },
        { "return dates", [&] { Pick(list->edtReturnDate2, today); }, { ids.at(3) } },
        { "due this week ignores the end dates typed",
          [&] {
              // These end dates alone would pick sample 2, due in 60 days, but 本周到期 replaces them
              // and lists sample 0.
              Pick(list->edtEndDate1, today.addDays(50));
              Pick(list->edtEndDate2, today.addDays(70));
              list->edtStatus1->setCurrentIndex(1);
          },
          { ids.at(0) } },
        { "overdue keeps the first end date typed",
          [&] {
              // Under 超期未还 the typed start date stays as the earliest end date, so sample 5, which
              // ended 40 days ago, drops out.
              Pick(list->edtEndDate1, today.addDays(-30));
              list->edtStatus1->setCurrentIndex(2);
          },
          overdueSince(-30) },
        { "overdue", [&] { list->edtStatus1->setCurrentIndex(2); }, overdueSince(-10000) },
        { "all returned", [&] { list->edtStatus1->setCurrentIndex(3); }, { ids.at(3) } },
        { "all out", [&] { list->edtStatus1->setCurrentIndex(4); }, Where(Out) },
        { "any", [&] { list->edtStatus1->setCurrentIndex(0); }, ids },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // 重置 runs before each case, so boxes filled for the previous case do not narrow this one.
        list->btnReset1->click();
        // 重置 empties every box and the option
        EXPECT_TRUE(list->edtLessee1->text().isEmpty());
        EXPECT_TRUE(list->edtAssetCode1->text().isEmpty());
        for (TzqDateTimePicker *p : { list->edtRentDate1, list->edtRentDate2, list->edtEndDate1, list->edtEndDate2,
                                      list->edtReturnDate1, list->edtReturnDate2 })
            EXPECT_TRUE(p->AsDate().isNull()) << p->objectName().toStdString();
        // Reset leaves no option selected, index -1, which differs from the 所有未归还 option the list
        // opened on.
        EXPECT_EQ(list->edtStatus1->currentIndex(), -1);
        c.Fill();
        list->btnFind1->click();
        EXPECT_EQ(Listed(list), c.Expected);
    }
    // the overdue option's latest end is today, its earliest the one typed
    list->btnReset1->click();
    Pick(list->edtEndDate1, today.addDays(-30));
    list->edtStatus1->setCurrentIndex(2);
    list->btnFind1->click();
    // Reads the criteria object the search filled rather than the boxes, so this checks what the
    // query was actually given.
    const TRentWhere *w = list->RentSet()->Where;
    EXPECT_EQ(w->EndDate1Fld->AsDateTime().date(), today.addDays(-30));
    EXPECT_EQ(w->EndDate2Fld->AsDateTime().date(), today);
    EXPECT_FALSE(w->IsReturnFld->AsBoolean());
}

TEST_P(RentWindows, ListFollowsTheEditorsAndPicksEquipment)
{
    TRentListFrm *list = List();
    ASSERT_NE(list, nullptr);
    // "..." puts the picked item's code into the box
    const TAssetData picked = Asset(Count(u"select max(Id) from equipments"_s));
    // The picker dialog is answered with the highest-Id item, and that item's code lands in the
    // asset code box.
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_TRUE(form->SelectId(picked.Id));
        return PressOk(form);
    });
    list->btnAssetCode1->click();
    EXPECT_EQ(list->edtAssetCode1->text(), picked.Code);

    // a rental given its return date leaves the list at once, and stays out
    // when searched again with the boxes as they were at first
    list->btnReset1->click();
    // The list is searched with only the Out option, so sample 2 is among the rows.
    list->edtStatus1->setCurrentIndex(int(TRentOption::Out));
    list->btnFind1->click();
    ASSERT_TRUE(list->Set()->DataSet()->Locate(u"Id"_s, ids.at(2)));
    // From here on any modal window counts as a failure: opening from the list must show the
    // editor without a dialog.
    modal.On([](QDialog *d, int) -> int {
        ADD_FAILURE() << "unexpected window " << d->objectName().toStdString();
        return QDialog::Rejected;
    });
    list->actOpen1->trigger();
    TRentEditFrm *editor = ShownIn(ids.at(2));
    ASSERT_NE(editor, nullptr);
    // Giving sample 2 a return date and saving drops it from the list and from the 租赁中 count at
    // once, without a new search.
    Pick(editor->edtReturnDate1, today);
    editor->btnOk1->click();
    ASSERT_EQ(editor->Mode(), TChangeEditFrm::mdSaved);
    QList<int> out = Where(Out);
    out.removeOne(ids.at(2));
    EXPECT_EQ(Listed(list), out);
    EXPECT_EQ(list->QuickLabelText(u"lblUnreturn1"_s), u"租赁中(%1)"_s.arg(out.size()));
    // A new search with the same boxes still leaves it out, which shows the row was stored as
    // returned.
    list->btnFind1->click();
    EXPECT_EQ(Listed(list), out);

    // 新增: the picker, then a new rental whose save joins the list
    modal.On([&](QDialog *d, int) -> int {
        auto *form = As<TAssetPickFrm>(d);
        EXPECT_TRUE(form->SelectId(picked.Id));
        return PressOk(form);
    });
    // 新增 shows the picker, then a new editor with key 0, found through ShownIn(0); saving it adds
    // its key to the list and to the count.
    list->actNew1->trigger();
    TRentEditFrm *added = ShownIn(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Mode(), TChangeEditFrm::mdEditing);
    EXPECT_EQ(added->txtAssetCode1->text(), picked.Code);
    added->edtLessee1->setText(u"新客户"_s);
    added->btnOk1->click();
    ASSERT_EQ(added->Mode(), TChangeEditFrm::mdSaved);
    out << added->Shown().Id;
    EXPECT_EQ(Listed(list), out);
    EXPECT_EQ(list->QuickLabelText(u"lblUnreturn1"_s), u"租赁中(%1)"_s.arg(out.size()));
}

TEST_P(RentWindows, StepsThroughTheTableOrThroughItsList)
{
    // without a list: the neighbouring keys of the whole table
    TRentEditFrm *editor = Open(ids.at(2));
    ASSERT_NE(editor, nullptr);
    editor->actPrior1->trigger();
    EXPECT_EQ(editor->Shown().Id, ids.at(1));
    editor->actNext1->trigger();
    editor->actNext1->trigger();
    EXPECT_EQ(editor->Shown().Id, ids.at(3)); // returned ones too
    EXPECT_EQ(editor->edtLessee1->text(), u"西部建设"_s);
    TRentEditFrm *last = Open(ids.back());
    ASSERT_NE(last, nullptr);
    // At the last key, Next stays where it is and leaves the editor in saved mode.
    last->actNext1->trigger();
    EXPECT_EQ(last->Shown().Id, ids.back());
    EXPECT_EQ(last->Mode(), TChangeEditFrm::mdSaved);

    // from the list: its rows, the returned rental not among them
    TRentListFrm *list = List();
    ASSERT_NE(list, nullptr);
    QList<int> rows;
    TDataSet *ds = list->Set()->DataSet();
    // The keys are gathered in the list's own order, unsorted, because stepping follows that
    // order.
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << list->Set()->IdFld->AsInteger();
    const qsizetype at = rows.indexOf(ids.at(2));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, rows.size());
    // The list cursor is put on sample 2 before 打开, so the editor opens bound to the list; Next
    // then goes to the list's next row, and the returned sample 3 is not among those rows.
    ASSERT_TRUE(ds->Locate(u"Id"_s, ids.at(2)));
    list->actOpen1->trigger();
    TRentEditFrm *bound = ShownIn(ids.at(2));
    ASSERT_NE(bound, nullptr);
    bound->actNext1->trigger();
    EXPECT_EQ(bound->Shown().Id, rows.at(at + 1));
    EXPECT_FALSE(rows.contains(ids.at(3)));
}

// The TEST_P cases above are instantiated through ZQ_INSTANTIATE_ENGINES, which supplies their
// parameter values.
ZQ_INSTANTIATE_ENGINES(RentWindows);
