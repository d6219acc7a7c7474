/*
 * Runs the documents window for one piece of equipment: a toolbar and a grid over m_list's data
 * set. ShowEquipment opens the list. Adding stores a picked file path as a new row; opening loads
 * the stored bytes, writes them to a copy through SafeFiles and opens that copy; deleting removes
 * the current row. Every copy path is kept in m_copies and removed when a close is accepted or the
 * window is destroyed. updateActions enables Open and Delete only while the data set is active and
 * has rows, and runs on each data-set signal connected to it.
 */
#include "AssetDocFrm.h"

#include "data/Prompter.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/FileOpener.h"
#include "grids/ZqGridcx.h"
#include "grids/ZqPopupMenu.h"
#include "proj/Operator.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAssetDocFrm::TAssetDocFrm(QWidget *parent)
    : TWinFrm(parent)
    , m_list(std::make_unique<TAssetDocList>())
{
    setObjectName(u"AssetDocFrm"_s);
    setWindowTitle(u"文档"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = NewToolBar(this);
    AddAction1 = NewToolAction(ToolBar1, u"AddAction1"_s, u"添加"_s, QStyle::SP_FileDialogNewFolder);
    OpenAction1 = NewToolAction(ToolBar1, u"OpenAction1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    DeleteAction1 = NewToolAction(ToolBar1, u"DeleteAction1"_s, u"删除"_s, QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    CloseAction1 = NewToolAction(ToolBar1, u"CloseAction1"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    auto *gridPanel = new QWidget(this);
    Grid1 = new TzqGridcx(gridPanel, GridKey, m_list->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);
    // 打开 above the grid's own items, 删除 below them
    Grid1->PopupMenuZq->AddSeparator(0);
    Grid1->PopupMenuZq->AddAction(OpenAction1, 0);
    Grid1->PopupMenuZq->AddSeparator();
    Grid1->PopupMenuZq->AddAction(DeleteAction1);

    ConnectCommand(AddAction1, &QAction::triggered, this, &TAssetDocFrm::AddDocumentAction);
    ConnectCommand(OpenAction1, &QAction::triggered, this, &TAssetDocFrm::OpenDocumentAction);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TAssetDocFrm::DeleteDocumentAction);
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TAssetDocFrm::OpenDocumentAction);
    connect(CloseAction1, &QAction::triggered, this, &QWidget::close);
    TDataSet *ds = m_list->DataSet();
    // Reopening the set, changing its state, and inserting or removing rows all run updateActions
    // again, so the two actions follow the row count.
    for (auto signal : { &TDataSet::dataSetChanged, &TDataSet::stateChanged })
        connect(ds, signal, this, &TAssetDocFrm::updateActions);
    connect(ds, &TDataSet::rowInserted, this, &TAssetDocFrm::updateActions);
    connect(ds, &TDataSet::rowRemoved, this, &TAssetDocFrm::updateActions);

    resize(640, 360);
    // Open and Delete start disabled, because no data set is open before ShowEquipment.
    updateActions();
}

TAssetDocFrm::~TAssetDocFrm()
{
    // Copies are also removed when the window is destroyed without an accepted close.
    removeCopies();
}

void TAssetDocFrm::updateActions()
{
    const TDataSet *ds = m_list->DataSet();
    const bool rows = ds->Active() && !ds->IsEmpty();
    OpenAction1->setEnabled(rows);
    DeleteAction1->setEnabled(rows);
}

void TAssetDocFrm::ShowEquipment(int eqiId)
{
    m_eqiId = eqiId;
    m_list->Open(eqiId);
    updateActions();
}

void TAssetDocFrm::AddDocumentAction()
{
    // CanAdd is called before the equipment check and before the file prompt.
    TAssetDocList::CanAdd();
    if (m_eqiId <= 0)
        return;
    const QString path = GPrompter().OpenFile(u"添加文档"_s, QString(), u"所有文件 (*)"_s);
    if (path.isEmpty())
        return;
    TDocumentData d;
    d.EqiId = m_eqiId;
    const QDateTime now = QDateTime::currentDateTime();
    // The time is rebuilt from hour, minute and second, which drops the milliseconds; e.g.
    // 10:15:30.482 is stored as 10:15:30.
    d.GetDate = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Subject takes only the file name, while FileName keeps the full path.
    d.Subject = QFileInfo(path).fileName();
    d.FileName = path;
    // With no current operator, Handman is left empty.
    d.Handman = CurrentOperator ? CurrentOperator->LoginId : QString();
    // a file for equipment deleted elsewhere is refused with the message
    SaveOrReload([this, &d] { return m_list->Save(d); }, {});
    // Called after the save whatever its outcome, so the actions match the rows left in the set.
    updateActions();
}

void TAssetDocFrm::OpenDocumentAction()
{
    const TDataSet *ds = m_list->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    const TDocumentData d = m_list->Set()->AsData();
    const std::optional<QByteArray> bytes = TDocumentSet::LoadDocument(d.Id);
    // An empty result is taken to mean the row is no longer in the database.
    if (!bytes) {
        ShowInfo(u"这个文档已经不在数据库中了:\r\n%1"_s.arg(d.Subject));
        return;
    }
    // a private copy under a cleaned name: the stored name never leads
    // outside the folder, and the copy is never executable
    const QString copy = SafeFiles::WriteDocumentCopy(*bytes, d.Subject);
    // The path is listed before opening, so the copy is still removed if OpenDocument does not
    // return.
    m_copies.append(copy);
    OpenDocument(copy);
}

void TAssetDocFrm::DeleteDocumentAction()
{
    SaveOrReload([this] { return m_list->Delete(); }, [this] { m_list->Open(m_eqiId); });
    updateActions();
}

void TAssetDocFrm::removeCopies()
{
    // The list is cleared after removal, so the destructor's second call has nothing left to
    // remove.
    SafeFiles::RemoveCopies(m_copies);
    m_copies.clear();
}

void TAssetDocFrm::closeEvent(QCloseEvent *event)
{
    // The base handler runs first and may ignore the event; copies are removed only when the close
    // goes ahead, so a refused close leaves open documents in place.
    TWinFrm::closeEvent(event);
    if (event->isAccepted())
        removeCopies();
}
