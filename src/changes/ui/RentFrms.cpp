/*
 * Builds the rental editor and the rental list. The editor lays its boxes out in a grid and passes
 * each one to AddRequestField and Watch. It fills the boxes from a TRentData through showRecord
 * and reads them back through Data, and saving and deleting go through TRent with that record.
 * showRent recomputes the read-only days and rent from a scratch record whenever the start date,
 * end date or day price changes, so those results are never saved. The list copies its filter
 * boxes into a TRentWhere and then applies the status option, which it reads through the Options
 * table in the same row order as the option box's captions.
 */
#include "RentFrms.h"

#include "data/NumberText.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"

#include <QGridLayout>
#include <QPushButton>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

TzqEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    return e;
}

// mayBeEmpty turns on the picker's check box; the editor passes true only for the end and return
// dates, the two a rental may lack.
TzqDateTimePicker *picker(QWidget *parent, const QString &name, bool mayBeEmpty)
{
    auto *p = new TzqDateTimePicker(parent);
    p->setObjectName(name);
    p->SetShowCheckBox(mayBeEmpty);
    return p;
}

// A right-aligned box of the number edit type, used for the day price and the total.
TzqEdit *number(QWidget *parent, const QString &name)
{
    TzqEdit *e = edit(parent, name);
    e->SetEditType(etNumber);
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// A date as stored: the day at midnight; Null for no date.
QVariant storedDay(const QVariant &date)
{
    // Drops the time of day, so dates from pickers and stored dates count days alike and a null
    // picker value stays null.
    return date.isNull() ? QVariant() : QVariant(QDateTime(date.toDate(), QTime(0, 0)));
}

// The text of a number box as a price; false while it is no number.
bool priceOf(const TzqEdit *box, double &value)
{
    const QString t = box->text().trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Option() indexes this by the row of edtStatus1, so its order must match the five captions added
// there: 不限, 本周到期, 超期未还, 所有已归还, 所有未归还.
const TRentOption Options[]
    = { TRentOption::Any, TRentOption::DueThisWeek, TRentOption::Overdue, TRentOption::Returned, TRentOption::Out };

} // namespace

// ---------------------------------------------------------------------------
// The editor

TRentEditFrm *TRentEditFrm::Create(QWidget *parent)
{
    // No operator right is checked before building, unlike TStateEditFrm::Create.
    return new TRentEditFrm(parent);
}

TRentEditFrm::TRentEditFrm(QWidget *parent)
    : TChangeEditFrm(TChangeKind::Rent, u"设备租赁"_s, parent)
{
    setObjectName(u"RentEditFrm"_s);
    // Only the end and return pickers may be left empty; the signing and start dates always hold a
    // day.
    edtRentdate1 = picker(this, u"edtRentdate1"_s, false);
    edtContractCode1 = edit(this, u"edtContractCode1"_s);
    edtLessee1 = edit(this, u"edtLessee1"_s);
    edtLinkman1 = edit(this, u"edtLinkman1"_s);
    edtLinktel1 = edit(this, u"edtLinktel1"_s);
    edtBegindate1 = picker(this, u"edtBegindate1"_s, false);
    edtEndDate1 = picker(this, u"edtEndDate1"_s, true);
    edtDayPrice1 = number(this, u"edtDayPrice1"_s);
    edtTotalFund1 = number(this, u"edtTotalFund1"_s);
    edtHandman1 = new TzqComboBox(this);
    edtHandman1->setObjectName(u"edtHandman1"_s);
    edtHandman1->setEditable(true);
    edtContents1 = new TzqMemo(this);
    edtContents1->setObjectName(u"edtContents1"_s);
    edtContents1->setFixedHeight(64);
    edtNotes1 = edit(this, u"edtNotes1"_s);
    edtReturnDate1 = picker(this, u"edtReturnDate1"_s, true);
    // The days and rent boxes are read-only and are written only by showRent.
    txtRentDays1 = edit(this, u"txtRentDays1"_s);
    txtRentDays1->setReadOnly(true);
    txtRentDays1->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtRent1 = edit(this, u"txtRent1"_s);
    txtRent1->setReadOnly(true);
    txtRent1->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);

    AddField(u"签约日期"_s, edtRentdate1, 2, 0);
    AddField(u"合同编号"_s, edtContractCode1, 2, 2);
    AddField(u"承租方"_s, edtLessee1, 3, 0);
    AddField(u"联系人"_s, edtLinkman1, 3, 2);
    AddField(u"联系电话"_s, edtLinktel1, 4, 0);
    AddField(u"经办人"_s, edtHandman1, 4, 2);
    AddField(u"起租日期"_s, edtBegindate1, 5, 0);
    AddField(u"到期日期"_s, edtEndDate1, 5, 2);
    AddField(u"单价(天)"_s, edtDayPrice1, 6, 0);
    AddField(u"总价"_s, edtTotalFund1, 6, 2);
    AddField(u"租赁天数"_s, txtRentDays1, 7, 0);
    AddField(u"租金"_s, txtRent1, 7, 2);
    AddField(u"归还日期"_s, edtReturnDate1, 8, 0);
    AddField(u"主要条款"_s, edtContents1, 9, 0, 3);
    AddField(u"备注"_s, edtNotes1, 10, 0, 3);

    // The two computed boxes are left out of this list, so they are never passed to
    // AddRequestField or Watch.
    const std::initializer_list<QWidget *> fields { edtRentdate1,  edtContractCode1, edtLessee1,   edtLinkman1,
                                                    edtLinktel1,   edtBegindate1,    edtEndDate1,  edtDayPrice1,
                                                    edtTotalFund1, edtHandman1,      edtContents1, edtNotes1,
                                                    edtReturnDate1 };
    for (QWidget *w : fields) {
        AddRequestField(w);
        Watch(w);
    }
    // the days and the rent follow the dates and the price as they are typed
    connect(edtBegindate1, &TzqDateTimePicker::changed, this, &TRentEditFrm::showRent);
    connect(edtEndDate1, &TzqDateTimePicker::changed, this, &TRentEditFrm::showRent);
    // textChanged fires on every keystroke, so while the price is half typed and does not parse,
    // the rent box stays blank until it does.
    connect(edtDayPrice1, &QLineEdit::textChanged, this, &TRentEditFrm::showRent);
    Finish();
}

void TRentEditFrm::showRecord(const TRentData &d)
{
    // m_data is kept so Data starts from it and carries the key, the item and any fields no box
    // shows.
    m_data = d;
    ShowAsset(d);
    // A record with no signing or start date shows today in those pickers, while a missing end or
    // return date stays empty.
    edtRentdate1->SetAsDate(d.RentDate.isNull() ? QVariant(QDate::currentDate()) : d.RentDate);
    edtContractCode1->setText(d.ContractCode);
    edtLessee1->setText(d.Lessee);
    edtLinkman1->setText(d.Linkman);
    edtLinktel1->setText(d.Linktel);
    edtBegindate1->SetAsDate(d.BeginDate.isNull() ? QVariant(QDate::currentDate()) : d.BeginDate);
    edtEndDate1->SetAsDate(d.EndDate);
    edtDayPrice1->setText(FloatToText(d.DayPrice));
    edtTotalFund1->setText(FloatToText(d.TotalFund));
    edtHandman1->setEditText(d.Handman);
    edtContents1->setPlainText(d.Contents);
    edtNotes1->setText(d.Notes);
    edtReturnDate1->SetAsDate(d.ReturnDate);
    // Called last so the results match all the boxes as finally set, whatever signals fired while
    // they were being filled.
    showRent();
}

void TRentEditFrm::showRent()
{
    // A scratch record with only the start, end and price filled, so RentDays and Rent are
    // computed from the boxes without touching m_data.
    TRentData d;
    d.BeginDate = storedDay(edtBegindate1->AsDate());
    d.EndDate = storedDay(edtEndDate1->AsDate());
    const bool priced = priceOf(edtDayPrice1, d.DayPrice);
    // Without both dates neither result is shown, even when the price is valid.
    if (d.BeginDate.isNull() || d.EndDate.isNull()) {
        txtRentDays1->clear();
        txtRent1->clear();
        return;
    }
    txtRentDays1->setText(QString::number(d.RentDays()));
    // With both dates set but a price such as "abc", the days are shown and the rent is blanked;
    // with an empty price the rent is computed from 0.
    txtRent1->setText(priced ? FloatToText(d.Rent()) : QString());
}

TRentData TRentEditFrm::Data() const
{
    // Starting from m_data keeps the key and the item that are shown; every other stored field is
    // overwritten from its box.
    TRentData d = m_data;
    d.RentDate = storedDay(edtRentdate1->AsDate());
    d.ContractCode = edtContractCode1->text();
    d.Lessee = edtLessee1->text();
    d.Linkman = edtLinkman1->text();
    d.Linktel = edtLinktel1->text();
    d.BeginDate = storedDay(edtBegindate1->AsDate());
    d.EndDate = storedDay(edtEndDate1->AsDate());
    d.DayPrice = edtDayPrice1->AsDouble();
    d.TotalFund = edtTotalFund1->AsDouble();
    d.Handman = edtHandman1->currentText();
    d.Contents = edtContents1->toPlainText();
    d.Notes = edtNotes1->text();
    d.ReturnDate = storedDay(edtReturnDate1->AsDate());
    return d;
}

void TRentEditFrm::ShowBlank()
{
    // A default record has null dates, so showRecord puts today in the signing and start pickers.
    showRecord(TRentData());
}

bool TRentEditFrm::LoadRecord(int id)
{
    TRentData d;
    if (!TRent::Load(id, d))
        return false;
    // The key is set from the argument after loading, so RecordId and a later save or delete carry
    // the key that was asked for.
    d.Id = id;
    showRecord(d);
    return true;
}

TChangeEditFrm::TStart TRentEditFrm::StartNew(const TAssetData &asset)
{
    TRentData d;
    TakeAsset(d, asset);
    // A new rental is signed and starts today at midnight; the end and return dates stay null, so
    // it is shown as still out.
    d.RentDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    d.BeginDate = d.RentDate;
    showRecord(d);
    return TStart::New;
}

bool TRentEditFrm::SaveRecord()
{
    TRentData d = Data();
    if (!TRent::Save(d))
        return false;
    // Only after a successful save are the boxes and m_data refilled from d as TRent::Save left
    // it; on failure the typed values stay in the boxes.
    showRecord(d);
    return true;
}

bool TRentEditFrm::DeleteRecord()
{
    // The record passed on takes its key from m_data through Data.
    return TRent::Delete(Data());
}

TChangeOpenFrm::TSetup TRentEditFrm::OpenSetup() const
{
    TChangeOpenFrm::TSetup setup;
    setup.MakeSet = [] { return std::unique_ptr<TChangeSet>(new TRentSet()); };
    setup.LayoutKey = 173;
    setup.Label1 = u"日期"_s;
    setup.Label2 = u"截止"_s;
    setup.Picker1 = u"lkpRentdate1"_s;
    setup.Picker2 = u"lkpRentdate2"_s;
    // The chosen from and to dates go through DayStart and DayEnd before they bound the signing
    // date, the same way CopyFilter treats the list's boxes.
    setup.SetRange = [](TChangeWhere *where, const QVariant &from, const QVariant &to) {
        auto *w = static_cast<TRentWhere *>(where);
        w->RentDate1Fld->SetValue(DayStart(from));
        w->RentDate2Fld->SetValue(DayEnd(to));
    };
    return setup;
}

// ---------------------------------------------------------------------------
// The list

TRentListFrm::TRentListFrm(QWidget *parent)
    : TChangeListFrm(TChangeKind::Rent, u"设备租赁中心"_s, std::unique_ptr<TChangeSet>(new TRentSet()), 171, u"新增"_s,
                     u"打开"_s, parent)
{
    setObjectName(u"RentListFrm"_s);
    edtLessee1 = new TzqEdit(pnlFilter1);
    edtLessee1->setObjectName(u"edtLessee1"_s);
    edtAssetCode1 = NewAssetCodeBox(btnAssetCode1);
    edtRentDate1 = NewDateBox(u"edtRentDate1"_s);
    edtRentDate2 = NewDateBox(u"edtRentDate2"_s);
    edtEndDate1 = NewDateBox(u"edtEndDate1"_s);
    edtEndDate2 = NewDateBox(u"edtEndDate2"_s);
    edtReturnDate1 = NewDateBox(u"edtReturnDate1"_s);
    edtReturnDate2 = NewDateBox(u"edtReturnDate2"_s);
    edtStatus1 = new TzqComboBox(pnlFilter1);
    edtStatus1->setObjectName(u"edtStatus1"_s);
    edtStatus1->addItems({ u"不限"_s, u"本周到期"_s, u"超期未还"_s, u"所有已归还"_s, u"所有未归还"_s });
    // the boxes say what the first list shows: the rentals still out
    edtStatus1->setCurrentIndex(int(TRentOption::Out));

    AddFilter(u"承租方"_s, edtLessee1, 0, 0);
    AddFilter(u"签约日期"_s, edtRentDate1, 0, 2);
    AddFilter(u"至"_s, edtRentDate2, 0, 4);
    AddFilter(u"设备编号"_s, WithButton(edtAssetCode1, btnAssetCode1), 1, 0);
    AddFilter(u"到期日期"_s, edtEndDate1, 1, 2);
    AddFilter(u"至"_s, edtEndDate2, 1, 4);
    AddFilter(u"选项"_s, edtStatus1, 2, 0);
    AddFilter(u"归还日期"_s, edtReturnDate1, 2, 2);
    AddFilter(u"至"_s, edtReturnDate2, 2, 4);

    // Each call captures its own TRentLabel, so the three quick labels apply different filters
    // through TRentWhere::ApplyLabel.
    const auto label = [](TRentLabel which) {
        return [which](TChangeWhere *w) { static_cast<TRentWhere *>(w)->ApplyLabel(which); };
    };
    AddQuickLabel(u"lblThisMonth1"_s, u"本月签约(%d)"_s, label(TRentLabel::SignedThisMonth));
    AddQuickLabel(u"lblUnreturn1"_s, u"租赁中(%d)"_s, label(TRentLabel::Out));
    AddQuickLabel(u"lblThisWeek1"_s, u"本周到期(%d)"_s, label(TRentLabel::DueThisWeek));
    // The starting filter asks only for rentals that are not returned, which matches the option
    // box set to Out above.
    Finish([](TChangeWhere *w) { static_cast<TRentWhere *>(w)->IsReturnFld->SetAsBoolean(false); });
}

std::unique_ptr<TChangeSet> TRentListFrm::MakeSet() const
{
    return std::unique_ptr<TChangeSet>(new TRentSet());
}

TRentOption TRentListFrm::Option() const
{
    const int i = edtStatus1->currentIndex();
    // A row outside the table, such as the -1 left by ClearFilterBoxes, falls back to Any; row 4
    // gives Out.
    return i >= 0 && i < int(std::size(Options)) ? Options[i] : TRentOption::Any;
}

void TRentListFrm::CopyFilter(TChangeWhere *where)
{
    auto *w = static_cast<TRentWhere *>(where);
    w->LesseeFld->SetAsString(edtLessee1->text());
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    // Each range passes its lower box through DayStart and its upper box through DayEnd before it
    // is written to the where.
    w->RentDate1Fld->SetValue(DayStart(edtRentDate1->AsDate()));
    w->RentDate2Fld->SetValue(DayEnd(edtRentDate2->AsDate()));
    w->EndDate1Fld->SetValue(DayStart(edtEndDate1->AsDate()));
    w->EndDate2Fld->SetValue(DayEnd(edtEndDate2->AsDate()));
    w->ReturnDate1Fld->SetValue(DayStart(edtReturnDate1->AsDate()));
    w->ReturnDate2Fld->SetValue(DayEnd(edtReturnDate2->AsDate()));
    w->ApplyOption(Option());
}

void TRentListFrm::ClearFilterBoxes()
{
    edtLessee1->clear();
    edtAssetCode1->clear();
    for (TzqDateTimePicker *p :
         { edtRentDate1, edtRentDate2, edtEndDate1, edtEndDate2, edtReturnDate1, edtReturnDate2 })
        p->SetAsDate(QVariant());
    // Row -1 leaves no option selected, which Option() reads as Any.
    edtStatus1->setCurrentIndex(-1);
}
