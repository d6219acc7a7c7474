#pragma once

#include "forms/BaseForms.h"
#include "ledger/ui/ChartFrm.h"

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TGridcx;
class TRepairAssetStat;
class TRepairDeptStat;
class TRepairStat;

// "维修统计": the number and the cost of the repair orders per item of
// equipment or per department, over the months, quarters, years or weekdays
// of the repair date. 统计 counts for the chosen object; 时段 and 内容 only
// choose the columns shown of the figures counted.
class TRepairStatFrm : public TListFrm
{
    Q_OBJECT

public:
    explicit TRepairStatFrm(QWidget *parent = nullptr);
    ~TRepairStatFrm() override;

    enum TObject { obAsset = 0, obDept = 1 };
    enum TPeriod { pdMonth = 0, pdQuarter = 1, pdYear = 2, pdWeek = 3 };
    enum TContent { ctCount = 0, ctCost = 1, ctBoth = 2 };

    QComboBox *edtObject1; // 对象
    QComboBox *edtPeriod1; // 时段
    QComboBox *edtContent1; // 内容
    QPushButton *Button1; // 统计
    QPushButton *btnChart1; // 绘图
    QPushButton *btnMenu1; // 功能▼: the grid's context menu
    QProgressBar *ProgressBar1;
    QStackedWidget *Pages1; // the hint, the equipment grid, the department grid
    QLabel *lblHint1; // "请选择条件统计"

    // Created at the first count of their object.
    TGridcx *AssetGrid1 = nullptr;
    TGridcx *DeptGrid1 = nullptr;

    TRepairAssetStat *AssetStat() const { return m_assets.get(); }
    TRepairDeptStat *DeptStat() const { return m_depts.get(); }
    // The grid of the figures shown, nullptr before a count.
    TGridcx *ShownGrid() const;

    // The commands.
    void StatAction();
    void ChartAction();
    void MenuAction();

    // Shows only the columns of the chosen period and content, in the layout
    // stored for the object, period and content.
    void ShowColumns();
    static int LayoutKey(int object, int period, int content);

    // What the chart shows for the current row of the equipment figures: the
    // twelve months' numbers or costs; nothing for the third content.
    TChartDatas ChartItems() const;

private:
    TGridcx *newGrid(TRepairStat *stat, int page);
    void objectChanged();

    std::unique_ptr<TRepairAssetStat> m_assets;
    std::unique_ptr<TRepairDeptStat> m_depts;
};

// Shows the repair statistics, or brings the open window to the front.
TRepairStatFrm *ShowRepairStat();
