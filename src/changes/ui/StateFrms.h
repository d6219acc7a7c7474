#pragma once

#include "ChangeListFrm.h"
#include "changes/StateSet.h"

class QPushButton;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;
class TzqRecComboBox;

// "设备状态": one change of an item's status to another.
class TStateEditFrm : public TChangeEditFrm
{
    Q_OBJECT

public:
    // The right to open the editor is checked first (aborting).
    static TStateEditFrm *Create(QWidget *parent);

    TzqDateTimePicker *edtChgDate1;
    TzqEdit *edtState1; // the status before: shown only, no picker
    TzqRecComboBox *edtState2; // every status; none selected for a new change
    TzqMemo *edtRemarks1;

    // The record the boxes make: what "确定" saves and "审核" approves; the
    // key, the item, the status before, the writer and the approval stamp
    // are those shown.
    TStateData Data() const;
    const TStateData &Shown() const { return m_data; }

protected:
    explicit TStateEditFrm(QWidget *parent);

    void ShowBlank() override;
    bool LoadRecord(int id) override;
    TStart StartNew(const TAssetData &asset) override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool CheckRecord() override;
    bool SeekRecord(int &id, int direction) override { return TState::Seek(id, direction); }
    int RecordId() const override { return m_data.Id; }
    int RecordAssetId() const override { return m_data.AssetId; }
    bool RecordApproved() const override { return !m_data.CheckTime.isNull(); }
    TChangeOpenFrm::TSetup OpenSetup() const override;
    std::unique_ptr<TQuerySet> OpenRecordSet(int id) const override { return OpenSingleRecord<TStateSet>(id); }

private:
    void showRecord(const TStateData &d);

    TStateData m_data;
};

// "设备状态变更": the status changes, pending ones first.
class TStateListFrm : public TChangeListFrm
{
    Q_OBJECT

public:
    explicit TStateListFrm(QWidget *parent = nullptr);

    TStateSet *StateSet() const { return static_cast<TStateSet *>(Set()); }

    TzqEdit *edtAssetCode1;
    QPushButton *btnAssetCode1;
    TzqDateTimePicker *edtChgDate1;
    TzqDateTimePicker *edtChgDate2;
    TzqRecComboBox *edtState1; // no selection: any status before
    TzqRecComboBox *edtState2; // no selection: any status after

protected:
    std::unique_ptr<TChangeSet> MakeSet() const override;
    void CopyFilter(TChangeWhere *where) override;
    void ClearFilterBoxes() override;
    TChangeEditFrm *MakeEditor() override { return TStateEditFrm::Create(ZqMainForm()); }
};
