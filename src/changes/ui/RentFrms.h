#pragma once

#include "ChangeListFrm.h"
#include "changes/RentSet.h"

class QPushButton;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;

// "设备租赁": one item let to an outside party under a contract, open until
// its return date is filled in. Rentals are never approved.
class TRentEditFrm : public TChangeEditFrm
{
    Q_OBJECT

public:
    // Opening the editor asks for no right.
    static TRentEditFrm *Create(QWidget *parent);

    TzqDateTimePicker *edtRentdate1;
    TzqEdit *edtContractCode1;
    TzqEdit *edtLessee1;
    TzqEdit *edtLinkman1;
    TzqEdit *edtLinktel1;
    TzqDateTimePicker *edtBegindate1;
    TzqDateTimePicker *edtEndDate1; // empty until an end is agreed
    TzqEdit *edtDayPrice1;
    TzqEdit *edtTotalFund1;
    TzqComboBox *edtHandman1;
    TzqMemo *edtContents1;
    TzqEdit *edtNotes1;
    TzqDateTimePicker *edtReturnDate1; // empty while the item is out
    // The days and the rent the boxes make; read-only, never stored.
    TzqEdit *txtRentDays1;
    TzqEdit *txtRent1;

    // The record the boxes make: what "确定" saves; the key and the item are
    // those shown.
    TRentData Data() const;
    const TRentData &Shown() const { return m_data; }

protected:
    explicit TRentEditFrm(QWidget *parent);

    void ShowBlank() override;
    bool LoadRecord(int id) override;
    TStart StartNew(const TAssetData &asset) override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool SeekRecord(int &id, int direction) override { return TRent::Seek(id, direction); }
    int RecordId() const override { return m_data.Id; }
    int RecordAssetId() const override { return m_data.AssetId; }
    TChangeOpenFrm::TSetup OpenSetup() const override;
    std::unique_ptr<TQuerySet> OpenRecordSet(int id) const override { return OpenSingleRecord<TRentSet>(id); }

private:
    void showRecord(const TRentData &d);
    // Fills the days and the rent from the dates and the price as typed.
    void showRent();

    TRentData m_data;
};

// "设备租赁中心": the rentals, those still out first.
class TRentListFrm : public TChangeListFrm
{
    Q_OBJECT

public:
    explicit TRentListFrm(QWidget *parent = nullptr);

    TRentSet *RentSet() const { return static_cast<TRentSet *>(Set()); }

    TzqEdit *edtLessee1;
    TzqEdit *edtAssetCode1;
    QPushButton *btnAssetCode1;
    TzqDateTimePicker *edtRentDate1;
    TzqDateTimePicker *edtRentDate2;
    TzqDateTimePicker *edtEndDate1;
    TzqDateTimePicker *edtEndDate2;
    TzqDateTimePicker *edtReturnDate1;
    TzqDateTimePicker *edtReturnDate2;
    TzqComboBox *edtStatus1; // "选项": in the order of TRentOption

    // The option chosen; "不限" when none is.
    TRentOption Option() const;

protected:
    std::unique_ptr<TChangeSet> MakeSet() const override;
    // The boxes, then the option over them.
    void CopyFilter(TChangeWhere *where) override;
    void ClearFilterBoxes() override;
    TChangeEditFrm *MakeEditor() override { return TRentEditFrm::Create(ZqMainForm()); }
};
