/*
 * Builds the notes window of one piece of equipment as two pages in a stacked widget: a list page
 * whose grid shows the data set of a TAssetEventList, and an editing page with a date picker and a
 * text box. OpenFor lists the notes of an asset and goes back to the list page. Add and Edit put a
 * note on the editing page through showEditor, which keeps its id and row version. OkAction builds
 * a record from those kept values and the controls and saves it through SaveOrReload. The right to
 * read notes is checked before the base window is constructed.
 */
#include "EqiEventFrm.h"

#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqMemo.h"
#include "grids/ZqPopupMenu.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTime>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Creates a child widget of type W under the parent and gives it the object name.
template<class W> W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// autoDefault is switched off, so the button does not become the dialog default when it gets
// focus.
QPushButton *button(QWidget *parent, QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The right is checked before anything of the window is made.
QWidget *viewable(QWidget *parent)
{
    // Runs in the base-class initializer, so an aborting check throws before TWinFrm or any
    // control exists; the parent is passed on unchanged.
    TAssetEventList::CanView();
    return parent;
}

QDateTime nowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds; e.g. 10:15:42.678 becomes 10:15:42.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

} // namespace

// The member initializer creates m_list before the body runs, and buildListPage needs it to hand
// the list's data set to the grid.
TEqiEventFrm::TEqiEventFrm(QWidget *parent)
    : TWinFrm(viewable(parent))
    , m_list(std::make_unique<TAssetEventList>())
{
    setObjectName(u"EqiEventFrm"_s);
    setWindowTitle(u"事件"_s);
    resize(640, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Pages1 = named<QStackedWidget>(this, u"Pages1"_s);
    layout->addWidget(Pages1);
    buildListPage();
    buildEditPage();
    // The window opens on the list page; the editing page stays unused until Add or Edit fills it.
    Pages1->setCurrentWidget(ListPage1);

    // without the right to write notes the list is read only
    const bool mayEdit = TAssetEventList::MayEdit();
    for (QPushButton *b : { btnAdd1, btnEdit1, btnDelete1 })
        b->setEnabled(mayEdit);
    EditAction1->setEnabled(mayEdit);
    DeleteAction1->setEnabled(mayEdit);

    ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TEqiEventFrm::AddAction);
    ConnectCommand(btnEdit1, &QPushButton::clicked, this, &TEqiEventFrm::EditAction);
    ConnectCommand(EditAction1, &QAction::triggered, this, &TEqiEventFrm::EditAction);
    // A double click on the grid and the context menu's 修改 reach the same EditAction as the
    // button.
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TEqiEventFrm::EditAction);
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TEqiEventFrm::DeleteAction);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TEqiEventFrm::DeleteAction);
    ConnectCommand(btnExit1, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(btnOk1, &QPushButton::clicked, this, [this] { OkAction(); });
    ConnectCommand(btnCancel1, &QPushButton::clicked, this, &TEqiEventFrm::CancelAction);
}

TEqiEventFrm::~TEqiEventFrm()
{
    // the grid goes before the set whose data set it shows
    delete Grid1;
    // m_list is destroyed right after this body and before the base QWidget deletes its children,
    // so without the explicit delete the grid would outlive the list whose data set it shows.
    Grid1 = nullptr;
}

void TEqiEventFrm::buildListPage()
{
    ListPage1 = named<QWidget>(Pages1, u"ListPage1"_s);
    auto *layout = new QVBoxLayout(ListPage1);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *commands = new QHBoxLayout();
    btnAdd1 = button(ListPage1, commands, u"btnAdd1"_s, u"添加"_s);
    btnEdit1 = button(ListPage1, commands, u"btnEdit1"_s, u"修改"_s);
    btnDelete1 = button(ListPage1, commands, u"btnDelete1"_s, u"删除"_s);
    commands->addStretch();
    btnExit1 = button(ListPage1, commands, u"btnExit1"_s, u"退出"_s);
    layout->addLayout(commands);

    auto *gridPanel = new QWidget(ListPage1);
    // The grid is parented to gridPanel and takes its column layout from TEquiEventSet::LayoutKey.
    Grid1 = new TzqGridcx(gridPanel, TEqiEventSet::LayoutKey, m_list->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);
    EditAction1 = new QAction(u"修改"_s, this);
    EditAction1->setObjectName(u"EditAction1"_s);
    DeleteAction1 = new QAction(u"删除"_s, this);
    DeleteAction1->setObjectName(u"DeleteAction1"_s);
    Grid1->PopupMenuZq->AddSeparator(0);
    Grid1->PopupMenuZq->AddAction(EditAction1, 0);
    Grid1->PopupMenuZq->AddSeparator();
    Grid1->PopupMenuZq->AddAction(DeleteAction1);
    Pages1->addWidget(ListPage1);
}

void TEqiEventFrm::buildEditPage()
{
    EditPage1 = named<QWidget>(Pages1, u"EditPage1"_s);
    auto *layout = new QVBoxLayout(EditPage1);
    auto *grid = new QGridLayout();
    dtpEvnDate1 = named<TzqDateTimePicker>(EditPage1, u"dtpEvnDate1"_s);
    dtpEvnDate1->SetKind(dtkDate);
    memDetails1 = named<TzqMemo>(EditPage1, u"memDetails1"_s);
    auto *dateLabel = new QLabel(u"日期"_s, EditPage1);
    dateLabel->setBuddy(dtpEvnDate1);
    auto *detailsLabel = new QLabel(u"记事"_s, EditPage1);
    detailsLabel->setBuddy(memDetails1);
    grid->addWidget(dateLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(dtpEvnDate1, 0, 1, Qt::AlignLeft);
    grid->addWidget(detailsLabel, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memDetails1, 1, 1);
    // Column 1 and row 1 take all spare room, so the memo grows with the window while the date
    // picker keeps its left-aligned size.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    layout->addLayout(grid, 1);

    auto *commands = new QHBoxLayout();
    commands->addStretch();
    btnOk1 = button(EditPage1, commands, u"btnOk1"_s, u"确定"_s);
    btnCancel1 = button(EditPage1, commands, u"btnCancel1"_s, u"取消"_s);
    layout->addLayout(commands);
    Pages1->addWidget(EditPage1);
}

bool TEqiEventFrm::Editing() const
{
    // The window is editing exactly while the editing page is the current page; OkAction does
    // nothing otherwise.
    return Pages1->currentWidget() == EditPage1;
}

void TEqiEventFrm::OpenFor(int assetId)
{
    // Switching the asset drops the edited id and always returns to the list page, which discards
    // any unsaved edit.
    m_assetId = assetId;
    m_editedId = 0;
    m_list->OpenFor(assetId);
    Pages1->setCurrentWidget(ListPage1);
}

void TEqiEventFrm::showEditor(const TEqiEventData &d)
{
    // The id and row version are kept for OkAction, which sends them back with the save; a note
    // without a date shows the current time to the second.
    m_editedId = d.Id;
    m_editedVer = d.RowVer;
    dtpEvnDate1->SetAsDateTime(d.EvnDate.isNull() ? QVariant(nowToTheSecond()) : d.EvnDate);
    memDetails1->setPlainText(d.Details);
    Pages1->setCurrentWidget(EditPage1);
    memDetails1->setFocus();
}

void TEqiEventFrm::AddAction()
{
    // The write right is checked here as well, since the command can be reached while its button
    // is disabled.
    TAssetEventList::CanEdit();
    TEqiEventData d;
    d.EqiId = m_assetId;
    d.EvnDate = nowToTheSecond();
    showEditor(d);
}

void TEqiEventFrm::EditAction()
{
    TDataSet *ds = m_list->DataSet();
    // A closed or empty list makes Edit a no-op before the right is checked; otherwise the grid's
    // current row is edited.
    if (!ds->Active() || ds->IsEmpty())
        return;
    TAssetEventList::CanEdit();
    showEditor(m_list->Set()->AsData());
}

void TEqiEventFrm::DeleteAction()
{
    // Deletes the current row; the second lambda reads the asset's list again when SaveOrReload
    // asks for a reload.
    SaveOrReload([this] { return m_list->Delete(); }, [this] { m_list->OpenFor(m_assetId); });
}

bool TEqiEventFrm::OkAction()
{
    if (!Editing())
        return false;
    TEqiEventData d;
    d.Id = m_editedId;
    d.RowVer = m_editedVer;
    d.EqiId = m_assetId;
    d.EvnDate = dtpEvnDate1->AsDateTime();
    d.Details = memDetails1->toPlainText();
    // a failed save keeps the page open
    const auto reload = [this, id = d.Id] {
        m_list->OpenFor(m_assetId);
        if (id > 0 && m_list->DataSet()->Locate(m_list->IdFld()->FieldName(), id))
            showEditor(m_list->Set()->AsData());
        else
            Pages1->setCurrentWidget(ListPage1);
    };
    // Save receives d by reference; its id and version afterwards are copied into m_editedId and
    // m_editedVer.
    if (!SaveOrReload([this, &d] { return m_list->Save(d); }, reload))
        return false;
    m_editedId = d.Id;
    m_editedVer = d.RowVer;
    Pages1->setCurrentWidget(ListPage1);
    return true;
}

void TEqiEventFrm::CancelAction()
{
    Pages1->setCurrentWidget(ListPage1);
}

// The window is shown before the list is opened, and it is not deleted here: it lives as a child
// of the owner.
TEqiEventFrm *ShowEqiEvents(QWidget *owner, int assetId)
{
    auto *w = new TEqiEventFrm(owner);
    w->show();
    w->OpenFor(assetId);
    return w;
}
