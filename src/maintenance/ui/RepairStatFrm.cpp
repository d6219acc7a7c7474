/*
 * Counts repair orders per item of equipment or per department through a TRepairAssetStat or
 * TRepairDeptStat, each created at the first count of its object and kept for the window's life,
 * and shows the figures in one grid per object on a stacked page. StatAction runs the count behind
 * a progress bar, hands the data set to the object's grid and adds footer sums. ShowColumns then
 * loads the stored layout for object, period and content and shows only the figure columns of the
 * chosen buckets and content letter. Changing the object returns to the hint page until the next
 * count, while period and content only re-choose columns of figures already counted.
 */
#include "RepairStatFrm.h"

#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/DataSetModel.h"
#include "grids/Gridcx.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/CodeRight.h"
#include "maintenance/RepairStat.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Indexes of Pages1; the constructor inserts the pages in this order, so ShownGrid can map the
// current index back to a grid.
enum TPage { pgHint = 0, pgAsset = 1, pgDept = 2 };

// Positions in TRepairStat::BucketNames: the months take the first twelve, the quarters four from
// 12 and the weekdays seven from 16, which periodBuckets cuts out with mid.
constexpr int MonthCount = 12;
constexpr int FirstQuarter = 12, QuarterCount = 4;
constexpr int FirstWeekday = 16, WeekdayCount = 7;

// The content letter of the figure columns: count, cost, both as text.
constexpr char16_t ContentLetters[] = u"ABX";

// A figure column split into its bucket ("Jan", "Total", "Year2024") and its
// content letter; false for a descriptive column.
bool splitFigure(const QString &name, QString &bucket, QChar &letter)
{
    // Read once, on the first call; apart from year columns, a name counts as a figure only when
    // it is a known bucket followed by one letter.
    static const QStringList buckets = TRepairStat::BucketNames();
    // year columns carry the letter before the year: "YearA2024"
    if (name.startsWith(u"Year") && name.size() > 5) {
        // Worked: "YearA2024" gives letter 'A' and bucket "Year2024", the same bucket
        // periodBuckets builds for 2024; "YearA" is too short and falls through to the lookup
        // below.
        letter = name.at(4);
        bucket = u"Year"_s + name.mid(5);
        return true;
    }
    // Otherwise the last character is the letter: "JanB" gives bucket "Jan" and letter 'B' when
    // "Jan" is among the bucket names, while a descriptive column such as "AssetCode" fails the
    // lookup and returns false, leaving bucket and letter untouched.
    if (name.size() < 2 || !buckets.contains(name.chopped(1)))
        return false;
    letter = name.back();
    bucket = name.chopped(1);
    return true;
}

// The buckets of a period, the total last.
QStringList periodBuckets(int period, const QList<int> &years)
{
    const QStringList names = TRepairStat::BucketNames();
    QStringList out;
    // Any period other than month, quarter or year falls to the weekdays; the year buckets come
    // only from the years passed in.
    switch (period) {
    case TRepairStatFrm::pdMonth:
        out = names.mid(0, MonthCount);
        break;
    case TRepairStatFrm::pdQuarter:
        out = names.mid(FirstQuarter, QuarterCount);
        break;
    case TRepairStatFrm::pdYear:
        for (int year : years)
            out << u"Year%1"_s.arg(year);
        break;
    default:
        out = names.mid(FirstWeekday, WeekdayCount);
        break;
    }
    // Total is appended for every period, so the total column of the chosen content shows in every
    // view.
    out << u"Total"_s;
    return out;
}

// Starts on the first item; the item order of each box follows TObject, TPeriod and TContent, so
// currentIndex can be compared with those enums.
QComboBox *choice(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TRepairStatFrm::TRepairStatFrm(QWidget *parent)
    : TListFrm(parent)
{
    setObjectName(u"RepairStatFrm"_s);
    setWindowTitle(u"维修统计"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *bar = new QHBoxLayout;
    edtObject1 = choice(this, u"edtObject1"_s, { u"设备"_s, u"部门"_s });
    edtPeriod1 = choice(this, u"edtPeriod1"_s, { u"月度环比"_s, u"季度环比"_s, u"年度环比"_s, u"周环比"_s });
    edtContent1 = choice(this, u"edtContent1"_s, { u"维修频率(次)"_s, u"维修资金(元)"_s, u"资金和频率(元次)"_s });
    for (const auto &[label, box] : { std::pair { u"对象"_s, edtObject1 }, std::pair { u"时段"_s, edtPeriod1 },
                                      std::pair { u"内容"_s, edtContent1 } }) {
        auto *l = new QLabel(label, this);
        l->setBuddy(box);
        bar->addWidget(l);
        bar->addWidget(box);
        bar->addSpacing(8);
    }
    Button1 = button(this, u"Button1"_s, u"统计"_s);
    btnChart1 = button(this, u"btnChart1"_s, u"绘图"_s);
    btnMenu1 = button(this, u"btnMenu1"_s, u"功能▼"_s);
    for (QPushButton *b : { Button1, btnChart1, btnMenu1 })
        bar->addWidget(b);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    // A range of 0..1 until the first progress report sets the real count.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    bar->addWidget(ProgressBar1, 1);
    bar->addStretch();
    layout->addLayout(bar);

    Pages1 = new QStackedWidget(this);
    Pages1->setObjectName(u"Pages1"_s);
    lblHint1 = new QLabel(u"请选择条件统计"_s, Pages1);
    lblHint1->setObjectName(u"lblHint1"_s);
    lblHint1->setAlignment(Qt::AlignCenter);
    Pages1->insertWidget(pgHint, lblHint1);
    // the grids' places; each grid arrives with the first count of its object
    Pages1->insertWidget(pgAsset, new QWidget(Pages1));
    Pages1->insertWidget(pgDept, new QWidget(Pages1));
    Pages1->setCurrentIndex(pgHint);
    layout->addWidget(Pages1, 1);

    // nothing to draw or to offer before a count
    btnChart1->setEnabled(false);
    btnMenu1->setEnabled(false);

    // The object resets to the hint page, while period and content only re-show columns of figures
    // already counted.
    ConnectCommand(Button1, &QPushButton::clicked, this, &TRepairStatFrm::StatAction);
    ConnectCommand(btnChart1, &QPushButton::clicked, this, &TRepairStatFrm::ChartAction);
    ConnectCommand(btnMenu1, &QPushButton::clicked, this, &TRepairStatFrm::MenuAction);
    ConnectReaction(edtObject1, &QComboBox::currentIndexChanged, this, &TRepairStatFrm::objectChanged);
    ConnectReaction(edtPeriod1, &QComboBox::currentIndexChanged, this, &TRepairStatFrm::ShowColumns);
    ConnectReaction(edtContent1, &QComboBox::currentIndexChanged, this, &TRepairStatFrm::ShowColumns);
}

TRepairStatFrm::~TRepairStatFrm()
{
    // the grids go before the figures they show
    delete Pages1;
    // The unique_ptr members m_assets and m_depts are destroyed only after this body, so deleting
    // the pages here removes the grids, their children, first.
    Pages1 = nullptr;
}

int TRepairStatFrm::LayoutKey(int object, int period, int content)
{
    // Worked: equipment, quarter, cost gives 220 + 1 = 221; department, week, both gives 239 + 2 =
    // 241. An out-of-range period or content returns 0, and any object other than obDept uses the
    // equipment keys.
    static constexpr int assets[] = { 217, 220, 226, 223 };
    static constexpr int depts[] = { 230, 233, 236, 239 };
    if (period < 0 || period > pdWeek || content < 0 || content > ctBoth)
        return 0;
    return (object == obDept ? depts : assets)[period] + content;
}

TGridcx *TRepairStatFrm::ShownGrid() const
{
    switch (Pages1->currentIndex()) {
    case pgAsset:
        return AssetGrid1;
    case pgDept:
        return DeptGrid1;
    default:
        return nullptr;
    }
}

TGridcx *TRepairStatFrm::newGrid(TRepairStat *stat, int page)
{
    // The grid is parented to the placeholder panel of its page and takes its layout key from the
    // current period and content; only the equipment grid opens the chart on a double click.
    QWidget *panel = Pages1->widget(page);
    auto *grid = new TGridcx(
        panel, LayoutKey(page == pgDept ? obDept : obAsset, edtPeriod1->currentIndex(), edtContent1->currentIndex()),
        stat->DataSet());
    grid->setObjectName(page == pgDept ? u"DeptGrid1"_s : u"AssetGrid1"_s);
    if (page == pgAsset)
        ConnectCommand(grid, &TzqGridcx::dblClicked, this, &TRepairStatFrm::ChartAction);
    return grid;
}

void TRepairStatFrm::StatAction()
{
    const bool depts = edtObject1->currentIndex() == obDept;
    TRepairStat *stat;
    if (depts) {
        if (!m_depts)
            m_depts = std::make_unique<TRepairDeptStat>();
        stat = m_depts.get();
    } else {
        if (!m_assets)
            m_assets = std::make_unique<TRepairAssetStat>();
        stat = m_assets.get();
    }
    // A reference to the member, so a grid created below is stored straight into AssetGrid1 or
    // DeptGrid1.
    TGridcx *&grid = depts ? DeptGrid1 : AssetGrid1;
    // the figures show again only when the count went through
    Pages1->setCurrentIndex(pgHint);
    btnChart1->setEnabled(false);
    btnMenu1->setEnabled(false);
    // the grid lets go of the columns while they are rebuilt
    if (grid) {
        grid->ClearFooterSums();
        grid->SetDataSet(nullptr);
    }

    // A guard whose destructor runs whenever StatAction leaves, also when Calculate throws: it
    // unhooks the progress callback, hides the bar and restores the cursor set just below.
    struct TRun
    {
        QProgressBar *bar;
        TRepairStat *stat;
        ~TRun()
        {
            stat->OnProgress = {};
            bar->hide();
            QApplication::restoreOverrideCursor();
        }
    } run { ProgressBar1, stat };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // lays the bar out before the count keeps the event loop waiting
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Worked: for 250 rows the step is 2, so the bar moves at even positions and at 250; below 200
    // rows the step is 1 and every position shows. The range changes only when the count differs
    // from the current maximum.
    stat->OnProgress = [bar = ProgressBar1](int count, int position) {
        if (bar->maximum() != count)
            bar->setRange(0, count);
        // a step per hundredth is all the eye sees
        const int step = std::max(1, count / 100);
        if (position == count || position % step == 0)
            bar->setValue(position);
    };
    // the operator logged in now
    stat->SetCodeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight());
    // Calculate rebuilds the data set, which is why the grid was detached above before it runs.
    stat->Calculate();

    // A grid made by an earlier count gets the data set back; the first count of an object creates
    // its grid.
    if (grid)
        grid->SetDataSet(stat->DataSet());
    else
        grid = newGrid(stat, depts ? pgDept : pgAsset);
    // the footer sums the numbers and the costs of the columns shown
    TDataSet *ds = stat->DataSet();
    // Count and cost columns of every bucket get a footer sum, including those the current period
    // hides; the 'X' columns hold text and are left out.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        QString bucket;
        QChar letter;
        if (splitFigure(ds->Field(i)->FieldName(), bucket, letter) && letter != u'X')
            grid->AddFooterSum(ds->Field(i));
    }
    Pages1->setCurrentIndex(depts ? pgDept : pgAsset);
    ShowColumns();
    // Only the equipment figures can be charted.
    btnChart1->setEnabled(!depts);
    btnMenu1->setEnabled(true);
}

void TRepairStatFrm::ShowColumns()
{
    TGridcx *grid = ShownGrid();
    // Nothing to do before a count, or while the grid is detached during one.
    if (!grid || !grid->DataSet())
        return;
    const int object = grid == DeptGrid1 ? obDept : obAsset;
    const int period = edtPeriod1->currentIndex();
    const int content = edtContent1->currentIndex();
    const TRepairStat *stat = object == obDept ? static_cast<TRepairStat *>(m_depts.get()) : m_assets.get();
    const int key = LayoutKey(object, period, content);
    grid->Tag = key;
    grid->LoadLayout(key);
    // the stored layout places the columns; which figures show is the choice's
    const QStringList buckets = periodBuckets(period, stat->Years());
    // Worked: with period month and content cost, a figure column shows only when its letter is
    // 'B' and its bucket is one of the twelve months or Total.
    const QChar wanted = content >= 0 && content <= ctBoth ? QChar(ContentLetters[content]) : QChar();
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        const TField *f = grid->Model->Field(c);
        QString bucket;
        QChar letter;
        // Descriptive columns keep the visibility the loaded layout gave them.
        if (f && splitFigure(f->FieldName(), bucket, letter))
            grid->SetColumnVisible(c, letter == wanted && buckets.contains(bucket));
    }
}

void TRepairStatFrm::objectChanged()
{
    // another object's figures need a count of their own
    Pages1->setCurrentIndex(pgHint);
    btnChart1->setEnabled(false);
    btnMenu1->setEnabled(false);
}

TChartDatas TRepairStatFrm::ChartItems() const
{
    TChartDatas items;
    const int content = edtContent1->currentIndex();
    // The third content is text with no figure to draw, so it yields no items, and neither does a
    // missing equipment count.
    if (!m_assets || (content != ctCount && content != ctCost))
        return items;
    TDataSet *ds = m_assets->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return items;
    const QStringList names = TRepairStat::BucketNames();
    // Reads the current row's twelve month columns for the chosen letter; a null figure is drawn
    // as 0.
    for (int m = 0; m < MonthCount; ++m) {
        const TField *f = ds->FieldByName(names[m] + QChar(ContentLetters[content]));
        items.append({ f->DisplayLabel(), f->IsNull() ? 0.0 : f->AsFloat(), true });
    }
    return items;
}

void TRepairStatFrm::ChartAction()
{
    // only the equipment figures are drawn
    if (!AssetGrid1 || ShownGrid() != AssetGrid1)
        return;
    const TChartDatas items = ChartItems();
    if (items.isEmpty())
        return;
    TDataSet *ds = m_assets->DataSet();
    // The title joins code, name and content with spaces; trimmed only drops the blanks at either
    // end when the code or the content is empty.
    const QString title = QStringList { ds->FieldByName(u"AssetCode"_s)->AsString(),
                                        ds->FieldByName(u"AssetName"_s)->AsString(), edtContent1->currentText() }
                              .join(u' ')
                              .trimmed();
    TChartFrm chart(this);
    // the months read best side by side
    chart.cbKind1->setCurrentIndex(TChartFrm::Bar);
    chart.SetItems(items, title);
    ExecModal(&chart);
}

void TRepairStatFrm::MenuAction()
{
    // Pops the shown grid's own menu under the button; before a count there is no grid and nothing
    // happens.
    if (TGridcx *grid = ShownGrid())
        grid->PopupUnder(btnMenu1);
}

TRepairStatFrm *ShowRepairStat()
{
    // The QPointer turns null once the window is destroyed, so the next call builds a new one
    // under the main form.
    static QPointer<TRepairStatFrm> window;
    if (!window)
        window = new TRepairStatFrm(ZqMainForm());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
