#pragma once

#include "changes/ChangeSet.h"
#include "changes/RequestSet.h"
#include "forms/BaseForms.h"
#include "ledger/AssetSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolBar;
class TGridcx;
class TzqDateTimePicker;
class TzqEdit;

// The four kinds of change records, and the repair orders, whose editor
// stands on the same base.
enum class TChangeKind { Move, State, Discard, Rent, Repair };

// Tells every open view that a change record was saved, deleted, approved or
// revoked, so that lists, quick labels, the ledger row of its equipment, the
// details pane and the pending approvals show the new state at once.
class TChangeNotifier : public QObject
{
    Q_OBJECT

public:
    static TChangeNotifier *Instance();
    void Notify(TChangeKind kind, int id, int assetId) { emit changed(kind, id, assetId); }

signals:
    void changed(TChangeKind kind, int id, int assetId);
};

// What each kind prints: the right to print one record, the template group
// of one record and that of the list.
struct TPrintGroups
{
    int Right;
    int Record;
    int List;
};
TPrintGroups PrintGroups(TChangeKind kind);

// A set of its own holding only the record with the key, read as an editor
// reads a single record: the operator's masks, no limits on rows.
template<class TSet> std::unique_ptr<TQuerySet> OpenSingleRecord(int id)
{
    auto set = std::make_unique<TSet>();
    set->SetCodeRight(set->CodeRight().MasksOnly());
    set->Where->IdFld->SetAsInteger(id);
    set->Open();
    return set;
}

// Closing an editor whose edits are not saved: asks "数据已经修改,是否需要
// 保存?"; "是" saves as a command of the window (a failed save keeps the
// window and what was typed), "否" closes without saving, "取消" keeps the
// window. Answers whether the window may close.
bool MayCloseEdited(QWidget *window, const std::function<bool()> &save);

// "打开...": the requests of one kind between two optional dates; "确定" or a
// double click hands the row's key to OnPick, and the window closes with OK
// when the editor showed it.
class TChangeOpenFrm : public TaFrm
{
    Q_OBJECT

public:
    // What the dialog of a kind shows and how it filters.
    struct TSetup
    {
        std::function<std::unique_ptr<TChangeSet>()> MakeSet;
        int LayoutKey = 0;
        QString Label1; // beside the first date
        QString Label2; // beside the second date
        QString Picker1; // object names of the two pickers
        QString Picker2;
        // Sets the kind's date criteria (Null: none).
        std::function<void(TChangeWhere *, const QVariant &from, const QVariant &to)> SetRange;
        // A set that is not a change set, used when MakeSet is empty: made
        // by MakeQuerySet and read by OpenQueryRange with only the date
        // criteria (Null: none). Its rows' key is the column Id.
        std::function<std::unique_ptr<TQuerySet>()> MakeQuerySet;
        std::function<void(TQuerySet *, const QVariant &from, const QVariant &to)> OpenQueryRange;
    };

    explicit TChangeOpenFrm(const TSetup &setup, QWidget *parent = nullptr);
    ~TChangeOpenFrm() override;

    std::function<bool(int id)> OnPick;

    TzqDateTimePicker *lkpDate1;
    TzqDateTimePicker *lkpDate2;
    QPushButton *btnFind1;
    QPushButton *btnReset1;
    TGridcx *Grid1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;

    // The change set shown; nullptr when the dialog shows another set.
    TChangeSet *Set() const { return m_set; }
    // The set shown, whatever its class.
    TQuerySet *QuerySet() const { return m_query.get(); }
    // The help of the editor that opened the dialog.
    void ShowHelp(const QString &topic = QString()) override;
    void FindAction();
    void ResetAction();
    void OkAction();

private:
    void openRange(const QVariant &from, const QVariant &to);

    TSetup m_setup;
    std::unique_ptr<TQuerySet> m_query;
    TChangeSet *m_set = nullptr; // m_query as a change set
};

// Base of the editors of transfers, status changes, discards and rentals:
// the edit panel with its toolbar, the equipment boxes, the kind's fields,
// the stamp boxes (requests only) and the buttons "确定", "取消" and "审核".
//
// Modes: 0 blank, 1 a saved pending request (or a saved rental), 2 editing,
// 3 an approved request. Changing a watched field in mode 1 starts editing;
// the other fields can be typed into without it. An approved request is
// frozen: its boxes stay disabled and the window says why (lblApproved1).
//
// A save, delete or approval that finds the record changed or deleted at
// another workstation since it was shown changes nothing; the window says so
// and offers to show the record as it is now (SaveOrReload).
class TChangeEditFrm : public TWinFrm
{
    Q_OBJECT

public:
    enum TMode { mdBlank = 0, mdSaved = 1, mdEditing = 2, mdApproved = 3 };

    ~TChangeEditFrm() override;

    TChangeKind Kind() const { return m_kind; }
    int Mode() const { return m_mode; }

    // Set by a list that opens the editor: after a save, after a delete
    // (with the key) and for stepping through the list's rows.
    std::function<void(int id)> OnSaved;
    std::function<bool(int id)> OnDeleted;
    std::function<bool(int &id)> OnPrior;
    std::function<bool(int &id)> OnNext;

    QToolBar *ToolBar1;
    QAction *actNew1; // 新增
    QAction *actDelete1; // 删除
    QAction *actOpen1; // 打开
    QAction *actPrior1; // 上一个
    QAction *actNext1; // 下一个
    QAction *actPrint1; // 打印
    QAction *actExit1; // 退出
    QPushButton *btnOk1;
    QPushButton *btnCancel1;
    QPushButton *btnCheck1 = nullptr; // 审核 / 反审核; none for rentals
    QLabel *lblApproved1; // why an approved request cannot be changed

    // The equipment of the request: display values only.
    TzqEdit *txtAssetCode1;
    TzqEdit *txtAssetName1;
    TzqEdit *txtAssetPartno1;
    // The writer, the approver and their times (requests only); read-only.
    TzqEdit *txtBillman1 = nullptr;
    TzqEdit *txtBillTime1 = nullptr;
    TzqEdit *txtCheckman1 = nullptr;
    TzqEdit *txtCheckTime1 = nullptr;

    // Shows the request with the key; false, with the editor as it was,
    // when there is none.
    bool LoadRequest(int id);
    // Fills a new request for the equipment (mode 2); a kind may show an
    // existing record instead.
    void NewRequest(const TAssetData &asset);

    // The commands.
    void NewAction();
    bool OkAction();
    void CancelAction();
    bool DeleteAction();
    bool CheckAction();
    void OpenAction();
    void PriorAction() { step(false); }
    void NextAction() { step(true); }
    // The kind's right to print, then the print dialog for the record as
    // stored, in a set of its own.
    void PrintAction();

protected:
    TChangeEditFrm(TChangeKind kind, const QString &caption, QWidget *parent);

    // The grid of the kind's fields: four columns (label, box, label, box).
    QGridLayout *FieldGrid;
    // A label and a box in the next row, on the left or across the row.
    QLabel *AddField(const QString &label, QWidget *box, int row, int column, int span = 1);
    // A box enabled with the request's fields.
    void AddRequestField(QWidget *box) { m_fields.append(box); }
    // A box whose change by hand moves a saved request to editing.
    void Watch(QWidget *box);
    // Adds the stamp boxes below the fields and shows a blank request: the
    // kind's constructor ends with it.
    void Finish();

    // Shows the common values of a record; the stamp boxes are for requests.
    void ShowAsset(const TChangeData &d);
    // The equipment's values a new request starts from, the model masked
    // where the operator may not see it.
    static void TakeAsset(TChangeData &d, const TAssetData &asset);
    // A new request's writer (the logged-in operator) and time (the
    // server's), pending.
    static void StartStamps(TRequestData &d);
    void ShowStamps(const TRequestData &d);

    // What a new request does for an item.
    enum class TStart { New, Shown, Nothing };

    // The kind's part. Show* are called with the watched fields quiet.
    virtual void ShowBlank() = 0;
    virtual bool LoadRecord(int id) = 0;
    virtual TStart StartNew(const TAssetData &asset) = 0;
    virtual bool SaveRecord() = 0;
    virtual bool DeleteRecord() = 0;
    virtual bool CheckRecord() { return false; }
    virtual bool SeekRecord(int &id, int direction) = 0;
    virtual int RecordId() const = 0;
    virtual int RecordAssetId() const = 0;
    // Whether the request as stored is approved.
    virtual bool RecordApproved() const { return false; }
    // Whether the record shown may be changed here: a record that may not
    // keeps its boxes disabled and cannot be deleted (approval stays).
    virtual bool RecordEditable() const { return true; }
    virtual TChangeOpenFrm::TSetup OpenSetup() const = 0;
    // The record with the key in a set of the kind's own, for printing it.
    virtual std::unique_ptr<TQuerySet> OpenRecordSet(int id) const = 0;

    void closeEvent(QCloseEvent *event) override;

    // Runs work that fills the boxes without it counting as an edit.
    void Quietly(const std::function<void()> &fill);

private:
    // Runs a save, delete or approval; when it was refused as the record
    // changed meanwhile, says so and offers to show the record as it is now.
    bool reloadAfterRefusal(const std::function<bool()> &work);
    void setMode(int mode);
    void afterShown();
    void fieldChanged();
    void step(bool forward);
    void notify(int id, int assetId);

    TChangeKind m_kind;
    int m_mode = mdBlank;
    bool m_quiet = false;
    QList<QWidget *> m_fields;
};

// Text of a date-time value for the stamp boxes ("" for Null).
QString StampText(const QVariant &value);
