#pragma once

#include "ChangeListFrm.h"
#include "changes/DiscardSet.h"

class QPushButton;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;

// "设备报废": an item leaves service; approving stamps the request only.
class TDiscardEditFrm : public TChangeEditFrm
{
    Q_OBJECT

public:
    // The right to open the editor is checked first (aborting).
    static TDiscardEditFrm *Create(QWidget *parent);

    TzqDateTimePicker *edtDisDate1;
    TzqComboBox *edtDisKind1;
    TzqEdit *edtDisCost1;
    TzqEdit *edtDisReason1;
    TzqComboBox *edtHandman1;
    TzqMemo *edtRemarks1;

    // The record the boxes make: what "确定" saves and "审核" approves; the
    // key, the item, the writer and the approval stamp are those shown.
    TDiscardData Data() const;
    const TDiscardData &Shown() const { return m_data; }

protected:
    explicit TDiscardEditFrm(QWidget *parent);

    void ShowBlank() override;
    bool LoadRecord(int id) override;
    // An item that already has its one discard shows it on request instead
    // of starting a second.
    TStart StartNew(const TAssetData &asset) override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool CheckRecord() override;
    bool SeekRecord(int &id, int direction) override { return TDiscard::Seek(id, direction); }
    int RecordId() const override { return m_data.Id; }
    int RecordAssetId() const override { return m_data.AssetId; }
    bool RecordApproved() const override { return !m_data.CheckTime.isNull(); }
    TChangeOpenFrm::TSetup OpenSetup() const override;
    std::unique_ptr<TQuerySet> OpenRecordSet(int id) const override { return OpenSingleRecord<TDiscardSet>(id); }

private:
    void showRecord(const TDiscardData &d);

    TDiscardData m_data;
};

// "设备报废中心": the discards, pending ones first.
class TDiscardListFrm : public TChangeListFrm
{
    Q_OBJECT

public:
    explicit TDiscardListFrm(QWidget *parent = nullptr);

    TDiscardSet *DiscardSet() const { return static_cast<TDiscardSet *>(Set()); }

    TzqEdit *edtAssetCode1;
    QPushButton *btnAssetCode1;
    TzqDateTimePicker *edtDisDate1;
    TzqDateTimePicker *edtDisDate2;
    TzqComboBox *edtDisKind1;
    TzqComboBox *edtDisReason1;

protected:
    std::unique_ptr<TChangeSet> MakeSet() const override;
    void CopyFilter(TChangeWhere *where) override;
    void ClearFilterBoxes() override;
    TChangeEditFrm *MakeEditor() override { return TDiscardEditFrm::Create(ZqMainForm()); }
};
