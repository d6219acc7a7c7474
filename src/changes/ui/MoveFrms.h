#pragma once

#include "ChangeListFrm.h"
#include "changes/MoveSet.h"

class QPushButton;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;
class TzqRecEdit;

// "设备调拨": one transfer of an item from its department, place and operator
// to new ones.
class TMoveEditFrm : public TChangeEditFrm
{
    Q_OBJECT

public:
    // The right to open the editor is checked first (aborting).
    static TMoveEditFrm *Create(QWidget *parent);

    TzqDateTimePicker *edtMoveDate1;
    TzqEdit *edtUseDept1;
    TzqEdit *edtFixplace1;
    TzqEdit *edtFunctionary1;
    TzqRecEdit *edtUseDept2;
    QPushButton *btnUseDept2;
    TzqEdit *edtFixplace2;
    TzqEdit *edtFunctionary2;
    TzqComboBox *edtHandman1;
    TzqMemo *edtMoveReason1;
    TzqEdit *edtNotes1;

    // The record the boxes make: what "确定" saves and "审核" approves; the
    // key, the item, the writer and the approval stamp are those shown.
    TMoveData Data() const;
    const TMoveData &Shown() const { return m_data; }

protected:
    explicit TMoveEditFrm(QWidget *parent);

    void ShowBlank() override;
    bool LoadRecord(int id) override;
    TStart StartNew(const TAssetData &asset) override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool CheckRecord() override;
    bool SeekRecord(int &id, int direction) override { return TMove::Seek(id, direction); }
    int RecordId() const override { return m_data.Id; }
    int RecordAssetId() const override { return m_data.AssetId; }
    bool RecordApproved() const override { return !m_data.CheckTime.isNull(); }
    TChangeOpenFrm::TSetup OpenSetup() const override;
    std::unique_ptr<TQuerySet> OpenRecordSet(int id) const override { return OpenSingleRecord<TMoveSet>(id); }

private:
    void showRecord(const TMoveData &d);

    TMoveData m_data;
};

// "设备调拨": the transfers, pending ones first.
class TMoveListFrm : public TChangeListFrm
{
    Q_OBJECT

public:
    explicit TMoveListFrm(QWidget *parent = nullptr);

    TMoveSet *MoveSet() const { return static_cast<TMoveSet *>(Set()); }

    TzqEdit *edtAssetCode1;
    QPushButton *btnAssetCode1;
    TzqDateTimePicker *edtMoveDate1;
    TzqDateTimePicker *edtMoveDate2;
    TzqRecEdit *edtUseDept11;
    QPushButton *btnUseDept11;
    TzqRecEdit *edtUseDept21;
    QPushButton *btnUseDept21;
    TzqEdit *edtMoveReason1;

protected:
    std::unique_ptr<TChangeSet> MakeSet() const override;
    void CopyFilter(TChangeWhere *where) override;
    void ClearFilterBoxes() override;
    TChangeEditFrm *MakeEditor() override { return TMoveEditFrm::Create(ZqMainForm()); }
};
