#pragma once

#include "changes/ui/ChangeEditFrm.h"
#include "ledger/AssetSet.h"
#include "maintenance/AccidentSet.h"
#include "maintenance/RepairSet.h"

#include <QPointer>
#include <optional>

class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;

// "维修工单": one repair order with its equipment, fault, repair, costs,
// acceptance and approval. Orders raised for an item itself ("其他维修") are
// written here; orders of the other kinds belong to their sources and are
// shown read-only with the source's number (they can still be approved).
class TRepairEditFrm : public TChangeEditFrm
{
    Q_OBJECT

public:
    // The right to open an order is checked first (aborting).
    static TRepairEditFrm *Create(QWidget *parent);

    // The set the editor was opened from: 上一个 and 下一个 move its cursor
    // and a delete drops its row. Followed while owner lives; without an
    // owner the set must outlive the editor. Without a set the steps go
    // through the table by key.
    void SetCallingSet(TRepairSet *set, QObject *owner = nullptr);

    TzqEdit *txtSourceName1; // 维修类别
    TzqEdit *txtSourceCode1; // 相关单号
    TzqEdit *txtCode1; // 工单编号
    TzqDateTimePicker *edtRepairDate1;
    TzqMemo *edtTrouble1;
    TzqComboBox *edtHandman1;
    TzqComboBox *edtRepairFactory1;
    TzqEdit *edtRepairmans1;
    TzqMemo *edtRepairDetails1;
    TzqEdit *edtRepairCost1;
    TzqEdit *edtPartcost1;
    TzqEdit *edtRepairHours1;
    TzqDateTimePicker *edtFinishDate1;
    TzqComboBox *edtAcpman1;
    TzqDateTimePicker *edtAcpDate1;
    TzqEdit *edtRemark1;

    // The record the boxes make: what "确定" saves and "审核" approves; the
    // key, the number, the source, the item, the writer and the approval
    // stamp are those shown.
    TRepairData Data() const;
    const TRepairData &Shown() const { return m_data; }

protected:
    explicit TRepairEditFrm(QWidget *parent);

    void ShowBlank() override;
    bool LoadRecord(int id) override;
    TStart StartNew(const TAssetData &asset) override;
    friend TRepairEditFrm *NewAccidentRepair(const TAccidentData &accident);
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool CheckRecord() override;
    bool SeekRecord(int &id, int direction) override { return TRepair::Seek(id, direction); }
    int RecordId() const override { return m_data.Id; }
    int RecordAssetId() const override { return m_data.AssetId; }
    bool RecordApproved() const override { return !m_data.CheckTime.isNull(); }
    bool RecordEditable() const override;
    TChangeOpenFrm::TSetup OpenSetup() const override;
    std::unique_ptr<TQuerySet> OpenRecordSet(int id) const override { return OpenSingleRecord<TRepairSet>(id); }

private:
    void showOrder(const TRepairData &d);
    TRepairSet *callingSet() const;
    bool stepSet(bool forward, int &id) const;

    TRepairData m_data;
    // The accident a new order is raised from, while it is filled.
    std::optional<TAccidentData> m_accident;
    TRepairSet *m_set = nullptr;
    QPointer<QObject> m_setOwner;
    bool m_owned = false; // whether m_setOwner was given
};

// An editor on the saved order with the key, stepping through callingSet
// when given (see SetCallingSet); nullptr (and a message) when the order is
// gone. The right to open it is checked first (aborting).
TRepairEditFrm *OpenRepair(int id, TRepairSet *callingSet = nullptr, QObject *setOwner = nullptr);
// An editor on a new order of the item itself ("其他维修").
TRepairEditFrm *NewRepair(const TAssetData &asset, TRepairSet *callingSet = nullptr, QObject *setOwner = nullptr);
// An editor on a new order raised from the accident (its fault the
// accident's description).
TRepairEditFrm *NewAccidentRepair(const TAccidentData &accident);
