/*
 * Builds the accident analysis window: a toolbar to print or close, a filter panel with a from and
 * a to accident date, and a grid bound to the TAccidentCountSet's data. FindAction copies the
 * boxes into the set's criteria, takes the logged-in operator's code right and reopens the set.
 * The constructor resets and finds once, so the window opens with figures. ShowAccidentCount keeps
 * one window and brings it forward.
 */
#include "AccidentCountFrm.h"

#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqDateTimePicker.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/FilterPanel.h"
#include "maintenance/AccidentSet.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAccidentCountFrm::TAccidentCountFrm(QWidget *parent)
    : TListFrm(parent)
    , m_set(std::make_unique<TAccidentCountSet>())
{
    setObjectName(u"AccidentCountFrm"_s);
    setWindowTitle(u"事故分析"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    ToolBar1 = NewToolBar(this);
    PrintAction1 = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DriveFDIcon), u"打印"_s);
    PrintAction1->setObjectName(u"PrintAction1"_s);
    ToolBar1->addSeparator();
    CloseAction1 = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), u"返回"_s);
    CloseAction1->setObjectName(u"CloseAction1"_s);
    layout->addWidget(ToolBar1);

    FindPanel1 = new QWidget(this);
    FindPanel1->setObjectName(u"FindPanel1"_s);
    TFilterLayout filter(FindPanel1, u"查询"_s, btnFind1, btnReset1);
    dtpAccDate1 = NewFilterDateBox(FindPanel1, u"dtpAccDate1"_s);
    dtpAccDate2 = NewFilterDateBox(FindPanel1, u"dtpAccDate2"_s);
    filter.Add(u"事故日期"_s, dtpAccDate1, 0, 0);
    filter.Add(u"至"_s, dtpAccDate2, 0, 2);
    // Enter finds and Escape resets while the focus is in the panel
    new TFilterPanelKeys(
        FindPanel1, [this] { FindAction(); }, [this] { ResetAction(); });
    layout->addWidget(FindPanel1);

    auto *gridPanel = new QWidget(this);
    Grid1 = new TGridcx(gridPanel, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);

    ConnectCommand(PrintAction1, &QAction::triggered, this, &TAccidentCountFrm::PrintAction);
    connect(CloseAction1, &QAction::triggered, this, &QWidget::close);
    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TAccidentCountFrm::FindAction);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TAccidentCountFrm::ResetAction);

    // this year's accidents up to now, as the boxes say
    ResetAction();
    FindAction();
}

TAccidentCountFrm::~TAccidentCountFrm()
{
    // the grid goes before the figures it shows
    delete Grid1;
    Grid1 = nullptr;
}

void TAccidentCountFrm::ResetAction()
{
    // The range starts on the first day of the current year and has no end, so every later
    // accident is taken.
    dtpAccDate1->SetAsDate(QDate(QDate::currentDate().year(), 1, 1));
    dtpAccDate2->SetAsDate(QVariant());
}

void TAccidentCountFrm::FindAction()
{
    TAccidentCountWhere *w = m_set->Where;
    // Cleared first so that a box emptied since the last find drops its bound.
    w->Clear();
    // an empty box sets no bound; the end date takes in its whole day
    const auto date = [](TField *f, const TzqDateTimePicker *p) {
        const QVariant d = p->AsDate();
        if (!d.isNull())
            f->SetAsDateTime(QDateTime(d.toDate(), QTime(0, 0)));
    };
    date(w->AccDate1Fld, dtpAccDate1);
    date(w->AccDate2Fld, dtpAccDate2);
    // the operator logged in now
    m_set->SetCodeRight(CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight());
    m_set->Open();
}

void TAccidentCountFrm::PrintAction()
{
    // Nothing is printed when the grid's check fails.
    if (!Grid1->CheckDataSet())
        return;
    // The criteria are handed to the print dialog with the figures, so a report can show the date
    // range.
    TProjRep::PrintDialog(this, { m_set->DataSet(), m_set->Where->DataSet() }, PrintGroup);
}

TAccidentCountFrm *ShowAccidentCount(QWidget *owner)
{
    // The right check runs before any window is built or shown.
    TAccident::CanOpenList();
    // QPointer turns null once the window is destroyed, so a later call builds a new one;
    // otherwise the same window is shown and raised.
    static QPointer<TAccidentCountFrm> window;
    if (!window)
        window = new TAccidentCountFrm(owner ? owner : ZqMainForm());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
