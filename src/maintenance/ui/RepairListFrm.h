#pragma once

#include "forms/BaseForms.h"
#include "maintenance/RepairSet.h"

#include <QSet>
#include <memory>

class QAction;
class QComboBox;
class QMenuBar;
class QPushButton;
class QToolBar;
class TGrid;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqRecEdit;

// "设备维修台账": the repair orders of all six kinds, unfinished ones in blue,
// narrowed by the filter panel. The list follows every save, delete,
// approval and revocation made in any repair-order editor.
class TRepairListFrm : public TListFrm
{
    Q_OBJECT

public:
    explicit TRepairListFrm(QWidget *parent = nullptr);
    ~TRepairListFrm() override;

    TRepairSet *Set() const { return m_set.get(); }

    QMenuBar *MenuBar1;
    QAction *ToolBarAction1; // shows or hides the toolbar
    QAction *FindPanelAction1; // shows or hides the filter panel
    QToolBar *ToolBar1;
    QAction *EditAction1; // 打开
    QAction *PrintAction1; // 打印
    QAction *StatAction1; // 统计
    QAction *CloseAction1; // 返回
    QAction *RowHideAction1; // 隐藏
    QAction *DeleAction1; // 删除: stays inert

    QWidget *FindPanel1;
    QComboBox *edtRepairSource1;
    TzqEdit *edtAssetCode1;
    QPushButton *btnAssetCode1;
    TzqDateTimePicker *edtRepairDate1;
    TzqDateTimePicker *edtRepairDate2;
    TzqDateTimePicker *edtFinishDate1;
    TzqDateTimePicker *edtFinishDate2;
    QComboBox *edtIsFinish1;
    TzqComboBox *edtRepairHandman1;
    TzqRecEdit *edtAssetUseDept1;
    QPushButton *btnAssetUseDept1;
    TzqEdit *edtRepairRemark1;
    TzqComboBox *edtRepairSanctionman1;
    TzqComboBox *edtRepairFactory1;
    QPushButton *btnFind1; // 查询
    QPushButton *btnReset1; // 重置

    TGrid *Grid1;

    // The commands.
    void FindAction();
    void ResetAction();
    void HideRowAction();
    // Opens the order of the current row in the editor, which steps through
    // this list.
    void EditAction();
    // The print dialog for the list templates with the list's rows and its
    // filter; without an open list the grid's message.
    void PrintAction();

    // Reads the list again with the same filter, staying on the same row;
    // the rows hidden since the last query stay hidden.
    void Reload();

    // Layout key of the grid.
    static constexpr int GridKey = 101;

private:
    void buildFilter();
    std::unique_ptr<TRepairSet> m_set;
    QSet<int> m_hidden; // the orders hidden with 隐藏 since the last query
};

// Shows the repair list, or brings the open one to the front.
TRepairListFrm *ShowRepairList();
