#pragma once

#include "forms/BaseForms.h"
#include "ledger/AssetSet.h"
#include "maintenance/AccidentSet.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class TGridcx;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqMemo;
class TzqRecEdit;

// Tells every open accident list that a report was saved or deleted, so that
// it reads its rows again.
class TAccidentNotifier : public QObject
{
    Q_OBJECT

public:
    static TAccidentNotifier *Instance();
    void Notify(int id) { emit changed(id); }

signals:
    void changed(int id);
};

// "打开...": the ten newest reports, or those of a date range after "查询";
// "确定" or a double click hands the row's key to OnPick, and the window
// closes with OK when the editor showed it.
class TAccidentOpenFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TAccidentOpenFrm(QWidget *parent = nullptr);
    ~TAccidentOpenFrm() override;

    static constexpr int GridKey = 182;
    static constexpr int NewestCount = 10;

    std::function<bool(int id)> OnPick;

    TzqDateTimePicker *edtAccdate1;
    TzqDateTimePicker *edtAccdate2;
    QPushButton *btnFind1; // 查询
    TGridcx *Grid1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;

    TAccidentSet *Set() const { return m_set.get(); }
    // The help of the editor that opened the dialog.
    void ShowHelp(const QString &topic = QString()) override;
    void FindAction();
    void OkAction();

private:
    std::unique_ptr<TAccidentSet> m_set;
};

// "事故报告": one accident report with its item, the circumstances and three
// texts on their pages.
//
// Modes: 0 blank, 1 a saved report, 2 editing. Changing one of the watched
// boxes in mode 1 starts editing; the item's boxes are shown, never typed.
// A save or delete that finds the report changed or deleted at another
// workstation since it was shown changes nothing; the window says so and
// offers to show the report as it is now.
class TAccidentEditorFrm : public TWinFrm
{
    Q_OBJECT

public:
    enum TMode { mdBlank = 0, mdSaved = 1, mdEditing = 2 };

    explicit TAccidentEditorFrm(QWidget *parent = nullptr);
    ~TAccidentEditorFrm() override;

    int Mode() const { return m_mode; }

    // Set by a list that opens the editor: after a save, after a delete and
    // for stepping through the list's rows.
    std::function<void(const TAccidentData &d)> OnSaved;
    std::function<void(int id)> OnDeleted;
    std::function<bool(int &id)> OnPrior;
    std::function<bool(int &id)> OnNext;

    QToolBar *ToolBar1;
    QAction *actNew1; // 添加
    QAction *actDelete1; // 删除
    QAction *actOpen1; // 打开
    QAction *actPrior1; // 前一张
    QAction *actNext1; // 后一张
    QAction *actPrint1; // 打印
    QAction *actRepair1; // 维修
    QAction *actExit1; // 退出
    QLabel *lblTitle1;
    QLabel *lblCode1; // "NO." and the report's number
    TzqEdit *Edit4; // the item: code, name, model, maker
    TzqEdit *Edit5;
    TzqEdit *Edit6;
    TzqEdit *Edit7;
    TzqDateTimePicker *dtpAccDate1;
    TzqRecEdit *edtDept1;
    QPushButton *btnDept1;
    TzqEdit *Edit2; // place
    TzqEdit *Edit1; // operator responsible
    TzqEdit *Edit3; // the item's state
    TzqEdit *Edit8; // reporter
    TzqComboBox *cmbAccClass1;
    TzqComboBox *cmbAccProp1;
    TzqEdit *edtAccMoney1;
    QTabWidget *PageControl1;
    TzqMemo *Memo1; // 事故经过
    TzqMemo *Memo2; // 事故调查
    TzqMemo *Memo3; // 防范总结
    QPushButton *btnOk1;
    QPushButton *btnCancel1;

    // The record the boxes make: what "确定" saves.
    TAccidentData Data() const;
    const TAccidentData &Shown() const { return m_data; }

    // Shows the report with the key (mode 1); false, with the editor as it
    // was, when there is none.
    bool LoadAccident(int id);
    // Fills a new report for the item (mode 2).
    void NewAccident(const TAssetData &asset);

    // The commands.
    void NewAction();
    bool OkAction();
    void CancelAction();
    bool DeleteAction();
    void OpenAction();
    void PriorAction() { step(false); }
    void NextAction() { step(true); }
    // Right 155, then the print dialog for the report as stored.
    void PrintAction();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Shows the report shown now as it is stored (after a refused save).
    std::function<void()> reloader();
    void display(const TAccidentData &d);
    void setMode(int mode);
    void fieldChanged();
    void step(bool forward);
    void quietly(const std::function<void()> &fill);

    TAccidentData m_data;
    int m_mode = mdBlank;
    bool m_quiet = false;
    QList<QWidget *> m_fields;
};

// "设备事故": every accident report, narrowed by the filter panel. The list
// follows every save and delete made in any accident editor.
class TAccidentListFrm : public TListFrm
{
    Q_OBJECT

public:
    explicit TAccidentListFrm(QWidget *parent = nullptr);
    ~TAccidentListFrm() override;

    static constexpr int GridKey = 123;

    TAccidentList *Set() const { return m_set.get(); }

    QMenuBar *MenuBar1;
    QAction *ToolBarAction1; // shows or hides the toolbar
    QAction *FindPanelAction1; // shows or hides the filter panel
    QToolBar *ToolBar1;
    QAction *NewAction1; // 登记
    QAction *EditAction1; // 打开
    QAction *PrintAction1; // 打印
    QAction *StatAction1; // 统计
    QAction *CloseAction1; // 返回

    QWidget *FindPanel1;
    TzqDateTimePicker *edtAccDate1;
    TzqDateTimePicker *edtAccDate2;
    TzqComboBox *edtAccClass1;
    TzqComboBox *edtAccProp1;
    TzqEdit *edtAccMoney1;
    TzqEdit *edtAccMoney2;
    TzqEdit *edtKeyword1;
    TzqEdit *edtAssetCode1;
    TzqRecEdit *edtEquiCata1;
    QPushButton *btnEquiCata1;
    TzqRecEdit *edtUseDept1;
    QPushButton *btnUseDept1;
    QComboBox *edtIsRepaired1; // 不限, 已维修, 未维修
    QPushButton *btnFind1; // 查询
    QPushButton *btnReset1; // 重置

    TGridcx *Grid1;

    // The commands.
    void FindAction();
    void ResetAction();
    void NewAction();
    void OpenAction();
    // Right 155, then the print dialog for the list templates with the
    // list's rows and its filter; without an open list the grid's message.
    void PrintAction();

    // Reads the list again with the same filter, staying on the same row.
    void Reload();

private:
    void buildFilter();
    void bind(TAccidentEditorFrm *editor);

    std::unique_ptr<TAccidentList> m_set;
};

// Shows the accident list after the right to open it, or brings the open
// one to the front (aborting without the right).
TAccidentListFrm *ShowAccidentList();
// The open accident list, or nullptr.
TAccidentListFrm *OpenAccidentList();
// An editor on the saved report with the key; nullptr (and a message) when
// there is none.
TAccidentEditorFrm *OpenAccidentEditor(int id);
// An editor on a new report for the item.
TAccidentEditorFrm *NewAccidentEditor(const TAssetData &asset);
