#pragma once

#include "ChartFrm.h"
#include "forms/BaseForms.h"
#include "ledger/AssetStatusCountSet.h"

#include <QStringList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class TAssetSet;
class TEqiCountSet;
class TGridcx;

// "设备统计": the equipment the ledger shows, counted and summed. The page
// "状态统计" crosses two dimensions (statuses, categories, departments) over
// a value field; "其他统计" counts per value of one ledger column and draws
// the counts as a chart. Nothing is read from the database: the tables are
// made from the ledger's rows in view.
class TAssetStatFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    // LEDGER must outlive the window.
    explicit TAssetStatFrm(TAssetSet *ledger, QWidget *parent = nullptr);
    ~TAssetStatFrm() override;

    // Layout keys of the grids and report groups of their print commands.
    static constexpr int CrossGridKey = 149;
    static constexpr int GroupGridKey = 105;
    static constexpr int CrossReportGroup = 132;
    static constexpr int GroupReportGroup = 105;

    QTabWidget *PageControl1;

    // 状态统计
    QWidget *StatusPage1;
    QComboBox *cbRow1; // 行
    QComboBox *cbCol1; // 列
    QComboBox *cbField1; // 字段
    QPushButton *btnCount1; // 统计
    QCheckBox *chkDescendants1; // 上级部门包括下级部门的统计
    QPushButton *btnMenu1; // 功能▼
    TGridcx *Grid1;
    QAction *PrintAction1; // 打印...

    // 其他统计
    QWidget *GroupPage1;
    QListWidget *lstFields1;
    QLabel *lblField1;
    QPushButton *btnMenu2; // 功能▼
    QPushButton *btnDraw1; // 绘图
    TGridcx *Grid2;
    QAction *PrintAction2; // 打印...

    TAssetStatusCountSet *CrossTable() const { return m_cross.get(); }
    TEqiCountSet *Groups() const { return m_groups.get(); }

    // "统计": the cross table of the chosen dimensions and value field;
    // nothing while one of the three is not chosen.
    void CountAction();
    // The check box: parents with or without their sub-trees, when there is
    // a table.
    void DescendantsAction(bool include);
    // A click in the list of group fields.
    void CountByAction(QListWidgetItem *item);
    // "绘图": the group table as a chart.
    void DrawAction();
    // The chart items of the group table: label, count, shown.
    TChartDatas ChartItems() const;
    void PrintCrossAction();
    void PrintGroupsAction();

private:
    TStatDimensions m_dimensions;
    std::unique_ptr<TAssetStatusCountSet> m_cross;
    std::unique_ptr<TEqiCountSet> m_groups;
};

// The main window's "统计" over its ledger: right 统计查阅权限 first
// (aborting); while the window is open (modal) the ledger keeps still, and
// afterwards it is on the row it was on.
void ShowAssetStatistics(TAssetSet *ledger, QWidget *parent = nullptr);
