/*
 * Builds the discard editor and the discard list on top of the shared change windows. The editor
 * keeps the last shown record in m_data. Data() copies it and overwrites only the fields held by
 * the boxes, so the key, the item and the stamps go to TDiscard's Save, Delete and Check
 * unchanged. Starting a new discard first looks for one already on file for the item. The list
 * copies its filter boxes into a TDiscardWhere, offers quick labels for the current month and for
 * pending records, and opens on the pending ones.
 */
#include "DiscardFrms.h"

#include "data/Prompter.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "proj/Operator.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

TzqComboBox *freeTextBox(QWidget *parent, const QString &name)
{
    // An editable combo box, so any text can be typed and read back through currentText.
    auto *c = new TzqComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// The editor

TDiscardEditFrm *TDiscardEditFrm::Create(QWidget *parent)
{
    // CheckRight aborts creation when the operator lacks the right. With no operator set, no check
    // is made.
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::DiscardView);
    return new TDiscardEditFrm(parent);
}

TDiscardEditFrm::TDiscardEditFrm(QWidget *parent)
    : TChangeEditFrm(TChangeKind::Discard, u"设备报废"_s, parent)
{
    setObjectName(u"DiscardEditFrm"_s);
    edtDisDate1 = new TzqDateTimePicker(this);
    edtDisDate1->setObjectName(u"edtDisDate1"_s);
    edtDisKind1 = freeTextBox(this, u"edtDisKind1"_s);
    edtDisCost1 = new TzqEdit(this);
    edtDisCost1->setObjectName(u"edtDisCost1"_s);
    edtDisCost1->SetEditType(etNumber);
    edtDisReason1 = new TzqEdit(this);
    edtDisReason1->setObjectName(u"edtDisReason1"_s);
    edtHandman1 = freeTextBox(this, u"edtHandman1"_s);
    edtRemarks1 = new TzqMemo(this);
    edtRemarks1->setObjectName(u"edtRemarks1"_s);
    edtRemarks1->setFixedHeight(64);

    AddField(u"报废日期"_s, edtDisDate1, 2, 0);
    AddField(u"清理方式"_s, edtDisKind1, 2, 2);
    AddField(u"清理费用"_s, edtDisCost1, 3, 0);
    AddField(u"经手人"_s, edtHandman1, 3, 2);
    AddField(u"报废原因"_s, edtDisReason1, 4, 0, 3);
    AddField(u"备注"_s, edtRemarks1, 5, 0, 3);

    for (QWidget *w : std::initializer_list<QWidget *> { edtDisDate1, edtDisKind1, edtDisCost1, edtDisReason1,
                                                         edtHandman1, edtRemarks1 })
        AddRequestField(w);
    // the cost and the person in charge can be typed in without editing
    for (QWidget *w : std::initializer_list<QWidget *> { edtDisDate1, edtDisKind1, edtDisReason1, edtRemarks1 })
        Watch(w);
    // Finish comes last, after every field is added and watched.
    Finish();
}

void TDiscardEditFrm::showRecord(const TDiscardData &d)
{
    // m_data is set first, so a later Data() starts from this record.
    m_data = d;
    ShowAsset(d);
    ShowStamps(d);
    // A record with no date shows today's date in the box.
    edtDisDate1->SetAsDate(d.DisDate.isNull() ? QVariant(QDate::currentDate()) : d.DisDate);
    edtDisKind1->setEditText(d.DisKind);
    edtDisCost1->SetAsVariant(d.DisCost);
    edtDisReason1->setText(d.DisReason);
    edtHandman1->setEditText(d.Handman);
    edtRemarks1->setPlainText(d.Remarks);
}

TDiscardData TDiscardEditFrm::Data() const
{
    TDiscardData d = m_data;
    const QVariant date = edtDisDate1->AsDate();
    // The box's date is stored as midnight of that day. An empty box gives a null date.
    d.DisDate = date.isNull() ? QVariant() : QVariant(QDateTime(date.toDate(), QTime(0, 0)));
    d.DisKind = edtDisKind1->currentText();
    d.DisCost = edtDisCost1->AsVariant();
    d.DisReason = edtDisReason1->text();
    d.Handman = edtHandman1->currentText();
    d.Remarks = edtRemarks1->toPlainText();
    return d;
}

void TDiscardEditFrm::ShowBlank()
{
    // A default record shows empty boxes and today's date.
    showRecord(TDiscardData());
}

bool TDiscardEditFrm::LoadRecord(int id)
{
    TDiscardData d;
    if (!TDiscard::Load(id, d))
        return false;
    // The key is set from the argument after loading.
    d.Id = id;
    showRecord(d);
    return true;
}

TChangeEditFrm::TStart TDiscardEditFrm::StartNew(const TAssetData &asset)
{
    int id = 0;
    // When the item already has a discard, the user is asked whether to view it. Declining, or a
    // failed load, starts nothing.
    if (TDiscardSet::FindByAsset(asset.Id, id)) {
        if (!GPrompter().OkCancel(Prompter::Icon::Question, u"\r\n该设备已经报废,是否查看相关信息?\t"_s))
            return TStart::Nothing;
        return LoadRecord(id) ? TStart::Shown : TStart::Nothing;
    }
    TDiscardData d;
    TakeAsset(d, asset);
    // A new discard defaults to today at midnight.
    d.DisDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    StartStamps(d);
    showRecord(d);
    return TStart::New;
}

bool TDiscardEditFrm::SaveRecord()
{
    TDiscardData d = Data();
    if (!TDiscard::Save(d))
        return false;
    // The record just saved is shown again, so m_data follows it.
    showRecord(d);
    return true;
}

bool TDiscardEditFrm::DeleteRecord()
{
    // Deletes by the record the boxes make, which carries the shown key.
    return TDiscard::Delete(Data());
}

bool TDiscardEditFrm::CheckRecord()
{
    TDiscardData d = Data();
    // whether this approves or revokes follows the stored row
    d.SetStamp(m_data.Stamp());
    // On failure the boxes and m_data stay as they were.
    if (!TDiscard::Check(d))
        return false;
    // show what is stored now
    if (!LoadRecord(d.Id))
        showRecord(d);
    return true;
}

TChangeOpenFrm::TSetup TDiscardEditFrm::OpenSetup() const
{
    TChangeOpenFrm::TSetup setup;
    // The open dialog gets a factory, so it reads discards through a set of its own.
    setup.MakeSet = [] { return std::unique_ptr<TChangeSet>(new TDiscardSet()); };
    setup.LayoutKey = 257;
    setup.Label1 = u"日期"_s;
    setup.Label2 = u"截止"_s;
    setup.Picker1 = u"lkpDisDate1"_s;
    setup.Picker2 = u"lkpDisDate2"_s;
    // Turns the picked range into whole days, from 00:00 of the first day to 23:59:59 of the last.
    setup.SetRange = [](TChangeWhere *where, const QVariant &from, const QVariant &to) {
        auto *w = static_cast<TDiscardWhere *>(where);
        w->DisDate1Fld->SetValue(DayStart(from));
        w->DisDate2Fld->SetValue(DayEnd(to));
    };
    return setup;
}

// ---------------------------------------------------------------------------
// The list

TDiscardListFrm::TDiscardListFrm(QWidget *parent)
    : TChangeListFrm(TChangeKind::Discard, u"设备报废中心"_s, std::unique_ptr<TChangeSet>(new TDiscardSet()), 206,
                     u"申请"_s, u"查看"_s, parent)
{
    setObjectName(u"DiscardListFrm"_s);
    // The base creates the code box and its "..." button and returns the button through the
    // reference.
    edtAssetCode1 = NewAssetCodeBox(btnAssetCode1);
    edtDisDate1 = NewDateBox(u"edtDisDate1"_s);
    edtDisDate2 = NewDateBox(u"edtDisDate2"_s);
    edtDisKind1 = freeTextBox(pnlFilter1, u"edtDisKind1"_s);
    edtDisReason1 = freeTextBox(pnlFilter1, u"edtDisReason1"_s);

    // Row 0 holds the code and the date range in columns 2 and 4. Row 1 holds the kind and the
    // reason.
    AddFilter(u"设备编号"_s, WithButton(edtAssetCode1, btnAssetCode1), 0, 0);
    AddFilter(u"报废日期"_s, edtDisDate1, 0, 2);
    AddFilter(u"至"_s, edtDisDate2, 0, 4);
    AddFilter(u"清理方式"_s, edtDisKind1, 1, 0);
    AddFilter(u"报废原因"_s, edtDisReason1, 1, 2);

    // Pending means not yet checked. The same filter serves the label and the first open, so the
    // list opens on the rows the 待审核 label counts.
    const auto pending = [](TChangeWhere *w) { static_cast<TDiscardWhere *>(w)->CheckedFld->SetAsBoolean(false); };
    // The month is read from the local clock each time the labels are counted: 00:00 of its first
    // day to 23:59:59 of its last.
    AddQuickLabel(u"lblThisMonth1"_s, u"本月申请(%d)"_s, [](TChangeWhere *where) {
        auto *w = static_cast<TDiscardWhere *>(where);
        w->DisDate1Fld->SetValue(DayStart(MonthFirstDay()));
        w->DisDate2Fld->SetValue(DayEnd(MonthLastDay()));
    });
    AddQuickLabel(u"lblUnchecks1"_s, u"待审核(%d)"_s, pending);
    // Finish runs after both labels exist, so both are counted.
    Finish(pending);
}

std::unique_ptr<TChangeSet> TDiscardListFrm::MakeSet() const
{
    return std::unique_ptr<TChangeSet>(new TDiscardSet());
}

void TDiscardListFrm::CopyFilter(TChangeWhere *where)
{
    auto *w = static_cast<TDiscardWhere *>(where);
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    // An empty date box gives a null bound through DayStart and DayEnd.
    w->DisDate1Fld->SetValue(DayStart(edtDisDate1->AsDate()));
    w->DisDate2Fld->SetValue(DayEnd(edtDisDate2->AsDate()));
    // Kind and reason are read as typed from the editable combo boxes.
    w->DisKindFld->SetAsString(edtDisKind1->currentText());
    w->DisReasonFld->SetAsString(edtDisReason1->currentText());
}

void TDiscardListFrm::ClearFilterBoxes()
{
    edtAssetCode1->clear();
    // A null QVariant empties the date boxes.
    edtDisDate1->SetAsDate(QVariant());
    edtDisDate2->SetAsDate(QVariant());
    edtDisKind1->setEditText(QString());
    edtDisReason1->setEditText(QString());
}
