#pragma once

#include "forms/BaseForms.h"

#include <QList>
#include <QString>

class QChart;
class QChartView;
class QComboBox;
class QListWidget;
class QPushButton;
class QStackedWidget;

// One item of a chart: its label, its value and whether it is drawn.
struct TChartData
{
    QString Label;
    double Value = 0;
    bool Shown = true;
};
using TChartDatas = QList<TChartData>;

// "图形分析": the items as a pie or a bar chart, each in the chart's own
// colour. "重绘" turns to a tick list of the items, where the operator picks
// those to draw; "打印" prints the chart as it is shown.
class TChartFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    enum TKind { Pie, Bar };

    explicit TChartFrm(QWidget *parent = nullptr);

    QStackedWidget *Pages1; // the chart, the item list
    QWidget *ChartPage1;
    QComboBox *cbKind1; // 饼形图, 柱形图
    QPushButton *btnRedraw1; // 重绘
    QPushButton *btnPrint1; // 打印
    QChartView *ChartView1;
    QWidget *ItemPage1;
    QListWidget *lstItems1;
    QPushButton *btnAll1; // 全选
    QPushButton *btnInvert1; // 反选
    QPushButton *btnDraw1; // 绘图

    // Takes the items and the title and draws them.
    void SetItems(const TChartDatas &items, const QString &title);
    const TChartDatas &Items() const { return m_items; }
    QChart *Chart() const;

    // Draws the shown items as the chosen kind of chart.
    void Draw();
    // The item page, ticked as the items are shown.
    void RedrawAction();
    void SelectAllAction();
    void InvertAction();
    // Reads the ticks back, turns to the chart and draws it again.
    void DrawItemsAction();
    // The print dialog, then the chart on one page (a PDF file through the
    // dialog's printing to a file).
    void PrintAction();

private:
    TChartDatas m_items;
};

// Opens the chart window (modal) on the items.
void ShowChart(const TChartDatas &items, const QString &title, QWidget *parent = nullptr);
