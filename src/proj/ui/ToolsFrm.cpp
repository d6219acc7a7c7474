/*
 * Manages the tool links and runs them. The dialog lists the links and opens TToolEditorFrm for a
 * new or selected link. It deletes a link guarded by the row version the list read. RunLink starts
 * a link according to its launch kind, and RebuildToolsMenu turns each stored link into a menu
 * action that loads its link by key when triggered. SetProgramStarter can replace how programs are
 * started.
 */
#include "ToolsFrm.h"

#include "BuiltMenu.h"
#include "ToolEditorFrm.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/FileOpener.h"
#include "proj/Link.h"
#include "proj/Operator.h"
#include "ui_ToolsFrm.h"

#include <QAction>
#include <QMenu>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// While empty, programs start through QProcess::startDetached.
ProgramStarter g_starter;

const QString Gone = u"这个链接已不存在,它可能已被其他工作站删除."_s;

} // namespace

ProgramStarter SetProgramStarter(ProgramStarter starter)
{
    // The previous starter is returned, so the caller can put it back.
    ProgramStarter old = std::move(g_starter);
    g_starter = std::move(starter);
    return old;
}

TToolsFrm::TToolsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
    , ui(new Ui::ToolsFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"ToolsFrm"_s);
    setWindowTitle(u"工具菜单设置"_s);
    reload();
    ConnectCommand(ui->btnNew1, &QPushButton::clicked, this, &TToolsFrm::btnNew1Click);
    ConnectCommand(ui->btnProp1, &QPushButton::clicked, this, &TToolsFrm::btnProp1Click);
    ConnectCommand(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TToolsFrm::btnProp1Click);
    ConnectCommand(ui->btnDelete1, &QPushButton::clicked, this, &TToolsFrm::btnDelete1Click);
}

TToolsFrm::~TToolsFrm()
{
    delete ui;
}

void TToolsFrm::reload()
{
    TLinkSet set;
    // Each list entry carries the row's key and version.
    FillTitleList(ui->ListBox1, set.DataSet(), set.TitleField, set.IdField, set.RowVerField);
}

int TToolsFrm::selectedId()
{
    const int id = SelectedTitleId(ui->ListBox1);
    // A key of 0 means nothing is selected.
    if (id == 0)
        GPrompter().Message(Prompter::Icon::Information, u"请先从列表中选中一个项目再操作."_s, u"提示"_s);
    return id;
}

void TToolsFrm::btnNew1Click()
{
    TLink link;
    TToolEditorFrm editor(&link, this);
    if (ExecModal(&editor) == QDialog::Accepted)
        reload();
}

void TToolsFrm::btnProp1Click()
{
    const int id = selectedId();
    if (id == 0)
        return;
    TLink link;
    // The link is loaded fresh, so the editor works on the row as it is now.
    if (!link.LoadById(id)) {
        ShowInfo(Gone);
        return;
    }
    TToolEditorFrm editor(&link, this);
    if (ExecModal(&editor) == QDialog::Accepted)
        ui->ListBox1->selectedItems().front()->setText(link.Title);
}

void TToolsFrm::btnDelete1Click()
{
    const int id = selectedId();
    if (id == 0)
        return;
    QListWidgetItem *item = ui->ListBox1->selectedItems().front();
    if (!ConfirmDelete(item->text()))
        return;
    // deleted as the list read it: one changed elsewhere meanwhile is kept,
    // one deleted elsewhere is gone as asked
    TLink link;
    link.Id = id;
    // The version comes from the list entry, so the delete applies only to the row as the list
    // read it.
    link.RowVer = SelectedTitleVersion(ui->ListBox1);
    if (SaveOrReload(
            [&link] {
                link.Delete();
                return true;
            },
            [this] { reload(); }))
        delete item;
}

void ShowToolLinks(QWidget *parent)
{
    // The right is checked before the dialog is built.
    CurrentOperator->CheckRight(Rights::ToolMenu);
    // Without a parent, the dialog is owned by the main form.
    TToolsFrm form(parent ? parent : ZqMainForm());
    ExecModal(&form);
}

void RunLink(const TLink &link)
{
    const TLinkLaunch launch = link.Launch();
    switch (launch.Kind) {
    case TLinkLaunch::TKind::Web:
        OpenLink(launch.Url);
        return;
    case TLinkLaunch::TKind::Document:
        OpenDocument(launch.Url.toLocalFile());
        return;
    case TLinkLaunch::TKind::Program: {
        // An installed starter takes precedence over startDetached, and either one's false answer
        // leads to the message.
        const bool started = g_starter ? g_starter(launch.Program, launch.Arguments)
                                       : QProcess::startDetached(launch.Program, launch.Arguments);
        if (!started)
            ShowInfo(u"无法启动程序 %1."_s.arg(launch.Program));
        return;
    }
    case TLinkLaunch::TKind::Missing:
    case TLinkLaunch::TKind::Refused:
        // A missing or refused link shows the problem text from Launch.
        ShowInfo(launch.Problem);
        return;
    }
}

void RunStoredLink(int id)
{
    TLink link;
    if (!link.LoadById(id)) {
        ShowInfo(Gone);
        return;
    }
    RunLink(link);
}

void RebuildToolsMenu(QMenu *menu, QWidget *owner)
{
    // Built items are cleared before the rows are added, so each call rebuilds the menu from the
    // current links.
    ClearBuiltItems(menu);
    TLinkSet set;
    TDataSet *ds = set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int id = ds->CellValue(i, set.IdField->Index()).toInt();
        QAction *a = AddBuiltItem(menu, ds->CellValue(i, set.TitleField->Index()).toString(), id,
                                  ds->CellValue(i, set.NoteField->Index()).toString());
        // Each action captures only the key, so the link is loaded when the action is triggered,
        // and a link deleted meanwhile shows Gone.
        ConnectCommand(a, &QAction::triggered, owner, [id] { RunStoredLink(id); });
    }
}
