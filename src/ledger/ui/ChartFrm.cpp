/*
 * Shows a list of labelled values as a pie or bar chart in a two-page window: the chart page with
 * the kind, 重绘 and 打印, and a page with a tick list of the items. Both pages share m_items.
 * SetItems stores the items and draws them, and Draw reads each item's Shown flag. RedrawAction
 * copies the flags into the ticks row by row, and DrawItemsAction writes the ticks back by the
 * same position before drawing again. RedrawAction therefore has to fill the list before
 * DrawItemsAction reads it, because rows are matched to items only by index.
 */
#include "ChartFrm.h"

#include "data/Errors.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

using namespace Qt::StringLiterals;

TChartFrm::TChartFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
{
    setObjectName(u"ChartFrm"_s);
    setWindowTitle(u"图形分析"_s);
    resize(760, 520);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    Pages1 = new QStackedWidget(ClientArea);
    Pages1->setObjectName(u"Pages1"_s);
    layout->addWidget(Pages1);

    // the chart with its kind, 重绘 and 打印 above it
    ChartPage1 = new QWidget(Pages1);
    ChartPage1->setObjectName(u"ChartPage1"_s);
    auto *chartLayout = new QVBoxLayout(ChartPage1);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    cbKind1 = new QComboBox(ChartPage1);
    cbKind1->setObjectName(u"cbKind1"_s);
    // The entries must stay in the order of TKind: Draw compares the current index with Bar, so
    // index 0 is the pie and index 1 the bars.
    cbKind1->addItems({ u"饼形图"_s, u"柱形图"_s });
    btnRedraw1 = new QPushButton(u"重绘"_s, ChartPage1);
    btnRedraw1->setObjectName(u"btnRedraw1"_s);
    btnPrint1 = new QPushButton(u"打印"_s, ChartPage1);
    btnPrint1->setObjectName(u"btnPrint1"_s);
    bar->addWidget(cbKind1);
    bar->addStretch(1);
    bar->addWidget(btnRedraw1);
    bar->addWidget(btnPrint1);
    chartLayout->addLayout(bar);
    ChartView1 = new QChartView(new QChart(), ChartPage1);
    ChartView1->setObjectName(u"ChartView1"_s);
    ChartView1->setRenderHint(QPainter::Antialiasing);
    ChartView1->chart()->legend()->setAlignment(Qt::AlignRight);
    chartLayout->addWidget(ChartView1, 1);
    Pages1->addWidget(ChartPage1);

    // the items to tick
    ItemPage1 = new QWidget(Pages1);
    ItemPage1->setObjectName(u"ItemPage1"_s);
    auto *itemLayout = new QVBoxLayout(ItemPage1);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->addWidget(new QLabel(u"请在要绘制的项目前打钩:"_s, ItemPage1));
    lstItems1 = new QListWidget(ItemPage1);
    lstItems1->setObjectName(u"lstItems1"_s);
    itemLayout->addWidget(lstItems1, 1);
    auto *buttons = new QHBoxLayout();
    btnAll1 = new QPushButton(u"全选"_s, ItemPage1);
    btnAll1->setObjectName(u"btnAll1"_s);
    btnInvert1 = new QPushButton(u"反选"_s, ItemPage1);
    btnInvert1->setObjectName(u"btnInvert1"_s);
    btnDraw1 = new QPushButton(u"绘图"_s, ItemPage1);
    btnDraw1->setObjectName(u"btnDraw1"_s);
    buttons->addWidget(btnAll1);
    buttons->addWidget(btnInvert1);
    buttons->addStretch(1);
    buttons->addWidget(btnDraw1);
    itemLayout->addLayout(buttons);
    Pages1->addWidget(ItemPage1);

    // Changing the kind redraws the chart at once, with the same items and ticks.
    ConnectReaction(cbKind1, &QComboBox::currentIndexChanged, this, &TChartFrm::Draw);
    ConnectCommand(btnRedraw1, &QPushButton::clicked, this, &TChartFrm::RedrawAction);
    ConnectCommand(btnPrint1, &QPushButton::clicked, this, &TChartFrm::PrintAction);
    ConnectCommand(btnAll1, &QPushButton::clicked, this, &TChartFrm::SelectAllAction);
    ConnectCommand(btnInvert1, &QPushButton::clicked, this, &TChartFrm::InvertAction);
    ConnectCommand(btnDraw1, &QPushButton::clicked, this, &TChartFrm::DrawItemsAction);
}

QChart *TChartFrm::Chart() const
{
    return ChartView1->chart();
}

void TChartFrm::SetItems(const TChartDatas &items, const QString &title)
{
    // Replaces the items, so ticks from an earlier set are gone; the title survives later redraws
    // because Draw never touches it.
    m_items = items;
    Chart()->setTitle(title);
    Draw();
}

void TChartFrm::Draw()
{
    QChart *chart = Chart();
    // Every redraw starts from an empty chart. removeAllSeries drops the old series, but
    // removeAxis only detaches an axis, so each axis is deleted here as well; without this loop
    // every redraw would add another pair of axes.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (cbKind1->currentIndex() == Bar) {
        // one bar set per item, so that each bar has a colour of its own and
        // the legend names it
        auto *series = new QBarSeries();
        // The largest shown value, used to size the value axis.
        double top = 0;
        for (const TChartData &item : std::as_const(m_items)) {
            if (!item.Shown)
                continue;
            auto *set = new QBarSet(item.Label);
            *set << item.Value;
            // the value above the bar, readable on light colours too
            set->setLabelColor(chart->titleBrush().color());
            series->append(set);
            top = std::max(top, item.Value);
        }
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(series);
        auto *categories = new QBarCategoryAxis();
        // one group of bars, its title hidden: the legend names the bars
        categories->append(u" "_s);
        categories->setGridLineVisible(false);
        categories->setLabelsVisible(false);
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto *values = new QValueAxis();
        // For example, a largest value of 40 asks for 0 to 44 before applyNiceNumbers rounds the
        // bounds. When nothing is shown, or no value is above zero, the range is 0 to 1, so the
        // axis never gets an empty range.
        values->setRange(0, top > 0 ? top * 1.1 : 1); // room for the labels above the bars
        values->applyNiceNumbers();
        values->setLabelFormat(u"%g"_s);
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
    } else {
        // The pie gets only the ticked items, each slice labelled, so the shares are of the shown
        // items' total.
        auto *series = new QPieSeries();
        for (const TChartData &item : std::as_const(m_items)) {
            if (item.Shown)
                series->append(item.Label, item.Value)->setLabelVisible(true);
        }
        chart->addSeries(series);
    }
}

void TChartFrm::RedrawAction()
{
    // The list is rebuilt from m_items on every call, one row per item in the same order, so row i
    // stands for item i when DrawItemsAction reads the ticks.
    lstItems1->clear();
    for (const TChartData &item : std::as_const(m_items)) {
        auto *row = new QListWidgetItem(item.Label, lstItems1);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(item.Shown ? Qt::Checked : Qt::Unchecked);
    }
    Pages1->setCurrentWidget(ItemPage1);
}

void TChartFrm::SelectAllAction()
{
    for (int i = 0; i < lstItems1->count(); ++i)
        lstItems1->item(i)->setCheckState(Qt::Checked);
}

void TChartFrm::InvertAction()
{
    for (int i = 0; i < lstItems1->count(); ++i) {
        QListWidgetItem *row = lstItems1->item(i);
        row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TChartFrm::DrawItemsAction()
{
    // Bounded by both counts, so when the list and the items differ in length the extra items or
    // rows are left alone; before the first RedrawAction the list is empty and no flag changes.
    for (int i = 0; i < lstItems1->count() && i < m_items.size(); ++i)
        m_items[i].Shown = lstItems1->item(i)->checkState() == Qt::Checked;
    Pages1->setCurrentWidget(ChartPage1);
    Draw();
}

void TChartFrm::PrintAction()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(Chart()->title());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印"_s);
    // Cancelling the dialog ends quietly with nothing printed; a painter that cannot start on the
    // printer throws EZqError instead.
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw EZqError(u"无法打印: 打印机没有准备好."_s);
    // the chart as it is shown, as large as the page allows
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    ChartView1->render(&painter, page, ChartView1->viewport()->rect(), Qt::KeepAspectRatio);
    painter.end();
}

void ShowChart(const TChartDatas &items, const QString &title, QWidget *parent)
{
    // Without a parent the main form becomes the parent. The window lives on the stack and
    // receives a copy of the items, so ticks changed in it never reach the caller's list.
    TChartFrm form(parent ? parent : ZqMainForm());
    form.SetItems(items, title);
    ExecModal(&form);
}
