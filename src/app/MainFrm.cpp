/*
 * Builds and runs the main window. The constructor splits a navigation panel from a vertical
 * splitter, with the find bar and equipment grid above and the details below. createMenus then
 * builds the menus, the toolbar and the grid's context menu around actions that open the ledger,
 * maintenance and project windows. Grid->EquipmentSet() is the shared state: queries, refreshes,
 * imports, deletes, printing and the status line all act on it. createCentre must run before
 * createMenus, which connects to its buttons and grid. Relogin and closing first close every other
 * visible window; AfterLogin applies the new code rights and runs the query again.
 */
#include "MainFrm.h"

#include "DBConfigFrm.h"
#include "Main.h"
#include "Startup.h"
#include "changes/ui/ChangeWindows.h"
#include "data/ControlsGuard.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/ZqLib.h"
#include "fields/ui/OptionLabelsFrm.h"
#include "forms/BaseForms.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/DataSetModel.h"
#include "grids/ZqEdit.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetFindFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/AssetStatFrm.h"
#include "ledger/ui/CodeRightEditorFrm.h"
#include "ledger/ui/DeptEditFrm.h"
#include "ledger/ui/EquiCataFrm.h"
#include "ledger/ui/EquipmentGrid.h"
#include "ledger/ui/ImportWizardFrm.h"
#include "maintenance/ui/AccidentCountFrm.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairListFrm.h"
#include "maintenance/ui/RepairStatFrm.h"
#include "proj/Operator.h"
#include "proj/ReportStore.h"
#include "proj/ZqProj.h"
#include "proj/ui/AboutFrm.h"
#include "proj/ui/BackupFrm.h"
#include "proj/ui/ClearDataFrm.h"
#include "proj/ui/CompanyInfoFrm.h"
#include "proj/ui/DailyTipFrm.h"
#include "proj/ui/DocsFrm.h"
#include "proj/ui/FeedbackFrm.h"
#include "proj/ui/HelpLinks.h"
#include "proj/ui/OperatorsFrm.h"
#include "proj/ui/PasswordChangerFrm.h"
#include "proj/ui/PickListsFrm.h"
#include "proj/ui/ProjRep.h"
#include "proj/ui/SqlToolFrm.h"
#include "proj/ui/ToolsFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Tries the candidates in order and stops at the first one that is found on the PATH and starts;
// when none does, the message names the first candidate as an example to install.
bool StartDesktopProgram(const QString &what, const QStringList &candidates)
{
    for (const QString &program : candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    ShowInfo(u"没有找到%1,请先安装一个(例如 %2)."_s.arg(what, candidates.value(0)));
    return false;
}

TmaintyFrm::TmaintyFrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"maintyFrm"_s);
    // Closing deletes the window, so the destructor runs and unregisters it as the main form.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZqProj::MainCaption());
    resize(1200, 760);
    // The destructor clears this registration only if it still names this window.
    SetZqMainForm(this);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"Splitter1"_s);
    setCentralWidget(splitter);
    pnlLeft1 = new QWidget(splitter);
    pnlLeft1->setObjectName(u"pnlLeft1"_s);
    auto *centre = new QSplitter(Qt::Vertical, splitter);
    centre->setObjectName(u"Panel1"_s);
    splitter->addWidget(pnlLeft1);
    splitter->addWidget(centre);
    // Extra width goes to the centre; the starting sizes 240 and 960 add up to the 1200 width set
    // above.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 240, 960 });

    createLeftPanel();
    // the ledger and its find bar above, the details below
    auto *upper = new QWidget(centre);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(2);
    centre->addWidget(upper);
    // createCentre creates Panel2 and Grid, so it must come before they are added to upperLayout.
    createCentre();
    upperLayout->addWidget(Panel2);
    upperLayout->addWidget(Grid, 1);
    // pnlBottom1 is added right after, so createDetails must come first.
    createDetails();
    centre->addWidget(pnlBottom1);
    // The ledger part gets three shares of the height for each share of the details.
    centre->setStretchFactor(0, 3);
    centre->setStretchFactor(1, 1);

    // Menus come last because their actions connect to Grid, Panel2, pnlBottom1 and the find bar's
    // buttons.
    createMenus();
    m_statusLabel = new QLabel(this);
    statusBar()->addWidget(m_statusLabel);
    // Before any login the status leaves out the operator, and the device count too while the set
    // is inactive.
    UpdateStatus();
    // The details stay hidden until selectChanged reports a selected row.
    ShowEquipmentDetails(false);
}

TmaintyFrm::~TmaintyFrm()
{
    // qDeleteAll deletes each pointer that m_details holds.
    qDeleteAll(m_details);
    if (ZqMainForm() == this)
        SetZqMainForm(nullptr);
}

// The action is parented to the window and connected through ConnectCommand; callers place it in
// menus themselves.
QAction *TmaintyFrm::command(const QString &name, const QString &text, std::function<void()> run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    ConnectCommand(a, &QAction::triggered, this, std::move(run));
    return a;
}

// Adds a disabled action straight to the menu with no command connected.
QAction *TmaintyFrm::later(QMenu *menu, const QString &name, const QString &text)
{
    // a command whose window arrives with its own part of the system
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    a->setEnabled(false);
    return a;
}

void TmaintyFrm::createMenus()
{
    FileMenu = menuBar()->addMenu(u"文件(&F)"_s);
    FileMenu->setObjectName(u"FileMenu"_s);
    CompanyAction1 = command(u"CompanyAction1"_s, u"公司信息"_s, [] { ShowCompanyInfo(); });
    OperatorsAction1 = command(u"OperatorsAction1"_s, u"操作员及权限"_s, [] { ShowOperators(); });
    FileMenu->addAction(CompanyAction1);
    FileMenu->addAction(OperatorsAction1);
    FileMenu->addAction(command(u"CodeRightAction1"_s, u"设备权限控制设置"_s, [this] { EditCodeRights(this); }));
    FileMenu->addSeparator();
    FileMenu->addAction(command(u"LabelsAction1"_s, u"标签定义"_s, [this] { EditOptionLabels(this); }));
    FileMenu->addAction(command(u"PickListsAction1"_s, u"下拉选项"_s, [this] { ShowPickLists(this); }));
    FileMenu->addAction(command(u"DeptsAction1"_s, u"部门设置"_s, [this] {
        // The department tree is rebuilt only when EditDepts answers true.
        if (EditDepts(this))
            BuildCodeTree(TreeView2, u"department"_s);
    }));
    FileMenu->addSeparator();
    FileMenu->addAction(command(u"ClearDataAction1"_s, u"初始化数据..."_s, [this] {
        // the cleared database is opened anew, with a new login
        if (ClearDataDialog(this))
            RestartOnSameDatabase();
    }));
    FileMenu->addAction(command(u"UpgradeAction1"_s, u"从旧版本升级..."_s, [] {
        // the schema is that of the database every workstation shares
        if (!CurrentOperator || !CurrentOperator->IsSa()) {
            ShowInfo(u"只有系统管理员 sa 可以升级数据库."_s);
            // EAbort ends the command after the notice.
            throw EAbort();
        }
        UpgradeDatabase();
    }));
    FileMenu->addAction(command(u"BackupAction1"_s, u"备份与恢复"_s, [this] { ShowBackupSettings(this); }));
    FileMenu->addAction(command(u"DBConfigAction1"_s, u"数据库连接..."_s, [this] { EditDBConnection(this); }));
    FileMenu->addSeparator();
    ReloginAction1 = command(u"ReloginAction1"_s, u"重新登陆"_s, [this] { Relogin(); });
    PasswordAction1 = command(u"PasswordAction1"_s, u"更改我的密码"_s, [] { ChangeMyPassword(); });
    FileMenu->addAction(ReloginAction1);
    FileMenu->addAction(PasswordAction1);
    FileMenu->addSeparator();
    // close() goes through closeEvent, so open editors can still refuse.
    ExitAction1 = command(u"ExitAction1"_s, u"退出系统"_s, [this] { close(); });
    FileMenu->addAction(ExitAction1);

    EditMenu = menuBar()->addMenu(u"编辑(&E)"_s);
    EditMenu->setObjectName(u"EditMenu"_s);
    AddAction1 = command(u"AddAction1"_s, u"添加"_s, [this] { NewAsset(this, Grid->EquipmentSet()); });
    AddAction1->setToolTip(u"添加新的设备记录"_s);
    EditMenu->addAction(AddAction1);
    ImportAction1 = command(u"ImportAction1"_s, u"从Excel导入..."_s, [this] {
        // the new equipment shows at once, the list staying where it was
        TAssetSet *set = Grid->EquipmentSet();
        // The set is re-read only if it was open; the status is updated either way, since an
        // import can change the count.
        if (ImportAssets(this) && set->Active())
            set->RefreshAt(set->IdFld);
        UpdateStatus();
    });
    ImportAction1->setToolTip(u"从Excel中导入设备记录"_s);
    EditMenu->addAction(ImportAction1);
    EditMenu->addSeparator();
    FindAction1 = command(u"FindAction1"_s, u"查找"_s, [this] {
        // FindAssets edits the set's Where in place; the query runs again only when it answers
        // true.
        if (FindAssets(this, Grid->EquipmentSet()->Where))
            RunEquipmentQuery();
    });
    FindAction1->setToolTip(u"高级查找设备记录"_s);
    EditMenu->addAction(FindAction1);
    EditMenu->addSeparator();
    ExportAction1 = EditMenu->addAction(u"导出"_s);
    ExportAction1->setObjectName(u"ExportAction1"_s);
    ExportAction1->setToolTip(u"导出设备记录数据"_s); // the exports are in the output menu
    CountAction1 = command(u"CountAction1"_s, u"统计"_s, [this] { ShowAssetStatistics(Grid->EquipmentSet(), this); });
    CountAction1->setToolTip(u"统计当前设备记录信息"_s);
    EditMenu->addAction(CountAction1);
    EditMenu->addSeparator();
    DeleteAction1 = command(u"DeleteAction1"_s, u"删除"_s, [this] { deleteEquipment(); });
    DeleteAction1->setToolTip(u"删除当前选中的设备记录"_s);
    EditMenu->addAction(DeleteAction1);
    // OpenAction1 sits in no menu bar menu; double-click and the grid's context menu reach it.
    OpenAction1 = command(u"OpenAction1"_s, u"打开"_s, [this] {
        TAssetSet *set = Grid->EquipmentSet();
        // An inactive or empty set opens nothing.
        if (set->Active() && !set->DataSet()->IsEmpty())
            OpenAsset(this, set, set->AsData());
    });
    connect(Grid, &TzqGridcx::dblClicked, OpenAction1, &QAction::trigger);
    // the find bar: "..." finds, "添加" drops down the adding commands
    connect(btnReset1, &QPushButton::clicked, FindAction1, &QAction::trigger);
    // createCentre leaves these buttons disabled; they are enabled only once connected here.
    btnReset1->setEnabled(true);
    auto *addMenu = new TzqPopupMenu(this);
    addMenu->AddAction(AddAction1);
    addMenu->AddSeparator();
    addMenu->AddAction(ImportAction1);
    // addMenu is a child of the window and is captured by pointer, so it outlives this function.
    connect(Button1, &QPushButton::clicked, this, [this, addMenu] { addMenu->PopupUnder(Button1); });
    Button1->setEnabled(true);
    connect(Button2, &QPushButton::clicked, CountAction1, &QAction::trigger);
    Button2->setEnabled(true);
    RefreshAction1 = command(u"RefreshAction1"_s, u"刷新"_s, [this] {
        TAssetSet *set = Grid->EquipmentSet();
        // Before the first query the set is inactive and refresh does nothing.
        if (set->Active())
            set->RefreshAt(set->IdFld);
    });
    RefreshAction1->setToolTip(u"重新读取设备记录"_s);

    // filled with the print menu's items by RebuildPrintMenu
    OutputMenu = menuBar()->addMenu(u"输出(&U)"_s);
    OutputMenu->setObjectName(u"OutputMenu"_s);

    ViewMenu = menuBar()->addMenu(u"视图(&V)"_s);
    ViewMenu->setObjectName(u"ViewMenu"_s);
    // Each toggle starts checked, matching a visible widget, and toggled shows or hides that
    // widget.
    const auto toggle = [this](const QString &name, const QString &text, QWidget *w) {
        QAction *a = ViewMenu->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, w, &QWidget::setVisible);
        return a;
    };
    NavigatorAction1 = toggle(u"NavigatorAction1"_s, u"导航栏"_s, pnlLeft1);
    // ToolBar1 must exist before toggle is given it.
    ToolBar1 = addToolBar(u"工具栏"_s);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarAction1 = toggle(u"ToolBarAction1"_s, u"工具栏"_s, ToolBar1);
    FindBarAction1 = toggle(u"FindBarAction1"_s, u"查找栏"_s, Panel2);
    DetailsAction1 = toggle(u"DetailsAction1"_s, u"详情栏"_s, pnlBottom1);
    ViewMenu->addSeparator();
    ViewMenu->addAction(RefreshAction1);
    ViewMenu->addSeparator();
    MoveListAction1 = command(u"MoveListAction1"_s, u"设备调拨台账"_s, [] { ShowChangeList(TChangeKind::Move); });
    StateListAction1
        = command(u"StateListAction1"_s, u"设备状态变更台账"_s, [] { ShowChangeList(TChangeKind::State); });
    DiscardListAction1
        = command(u"DiscardListAction1"_s, u"设备报废台账"_s, [] { ShowChangeList(TChangeKind::Discard); });
    RentListAction1 = command(u"RentListAction1"_s, u"设备租赁台账"_s, [] { ShowChangeList(TChangeKind::Rent); });
    for (QAction *a : { MoveListAction1, StateListAction1, DiscardListAction1, RentListAction1 })
        ViewMenu->addAction(a);
    ViewMenu->addSeparator();
    // RepairStatAction1 has no member pointer; the report menu below finds it by object name.
    RepairListAction1 = command(u"RepairListAction1"_s, u"设备维修台账"_s, [] { ShowRepairList(); });
    ViewMenu->addAction(RepairListAction1);
    AccidentListAction1 = command(u"AccidentListAction1"_s, u"事故台账"_s, [] { ShowAccidentList(); });
    ViewMenu->addAction(command(u"RepairStatAction1"_s, u"维修统计"_s, [] { ShowRepairStat(); }));
    ViewMenu->addSeparator();
    ViewMenu->addAction(AccidentListAction1);
    ViewMenu->addAction(command(u"AccidentCountAction1"_s, u"事故统计"_s, [] { ShowAccidentCount(); }));

    ToolsMenu = menuBar()->addMenu(u"工具(&T)"_s);
    ToolsMenu->setObjectName(u"ToolsMenu"_s);
    ToolsMenu->addAction(command(u"SqlToolAction1"_s, u"SQL工具"_s, [this] { ShowSqlTool(this); }));
    ToolsMenu->addSeparator();
    ToolsMenu->addAction(command(u"NotepadAction1"_s, u"记事本"_s, [] {
        StartDesktopProgram(u"文本编辑器"_s,
                            { u"gnome-text-editor"_s, u"gedit"_s, u"kwrite"_s, u"kate"_s, u"mousepad"_s, u"xed"_s,
                              u"pluma"_s, u"leafpad"_s });
    }));
    ToolsMenu->addAction(command(u"CalculatorAction1"_s, u"计算器"_s, [] {
        StartDesktopProgram(
            u"计算器"_s,
            { u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"mate-calc"_s, u"qalculate-gtk"_s, u"xcalc"_s });
    }));
    ToolsMenu->addSeparator();
    // the links follow the last separator; the same for the documents
    ToolsMenu->addAction(command(u"ToolLinksAction1"_s, u"工具箱设置..."_s, [this] {
        // The tools menu is rebuilt after the links dialog returns, so edits show at once.
        ShowToolLinks(this);
        RebuildToolsMenu(ToolsMenu, this);
    }));
    ToolsMenu->addSeparator();
    DocsMenu = menuBar()->addMenu(u"文档(&D)"_s);
    DocsMenu->setObjectName(u"DocsMenu"_s);
    DocsMenu->addAction(command(u"DocumentsAction1"_s, u"文档管理..."_s, [this] {
        ShowDocuments(this);
        // The documents menu is rebuilt the same way after its dialog.
        RebuildDocumentsMenu(DocsMenu, this);
    }));
    DocsMenu->addSeparator();

    HelpMenu = menuBar()->addMenu(u"帮助(&H)"_s);
    HelpMenu->setObjectName(u"HelpMenu"_s);
    HelpMenu->addAction(command(u"HelpAction1"_s, u"帮助文件"_s, [this] { ShowHelp(); }));
    HelpMenu->addAction(command(u"FaqAction1"_s, u"常见问题"_s, [this] { ShowHelp(u"faq"_s); }));
    HelpMenu->addSeparator();
    HelpMenu->addAction(command(u"ReadmeAction1"_s, u"自述文件"_s, [this] { ShowHelp(u"readme"_s); }));
    HelpMenu->addAction(command(u"WhatsNewAction1"_s, u"最新功能"_s, [this] { ShowHelp(u"whatsnew"_s); }));
    HelpMenu->addSeparator();
    HelpMenu->addAction(command(u"DailyTipAction1"_s, u"每日一帖"_s, [] { ShowDailyTips(); }));
    HelpMenu->addAction(command(u"FeedbackAction1"_s, u"在线反馈"_s, [] { ShowFeedback(); }));
    HelpMenu->addSeparator();
    HelpMenu->addAction(command(u"WebSiteAction1"_s, u"浏览官方网站"_s, [] { BrowseWebSite(); }));
    HelpMenu->addAction(command(u"MailAction1"_s, u"发送电子邮件..."_s, [] { SendMailMessage(); }));
    HelpMenu->addSeparator();
    HelpMenu->addAction(command(u"AboutAction1"_s, u"关于..."_s, [] { ShowAbout(); }));
    // F1 calls ShowHelp with an empty topic, which resolves to this window's own topic.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    ConnectCommand(help, &QShortcut::activated, this, [this] { ShowHelp(); });

    // the toolbar
    QAction *nav = ToolBar1->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), u"导航"_s);
    // Toggles the panel directly and leaves NavigatorAction1's check mark as it was.
    connect(nav, &QAction::triggered, this, [this] { pnlLeft1->setVisible(!pnlLeft1->isVisible()); });
    QAction *det = ToolBar1->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), u"详情"_s);
    connect(det, &QAction::triggered, this, [this] { pnlBottom1->setVisible(!pnlBottom1->isVisible()); });
    ToolBar1->addSeparator();
    // the lists
    QAction *moves = ToolBar1->addAction(style()->standardIcon(QStyle::SP_ArrowRight), u"调拨"_s);
    moves->setObjectName(u"MoveListButton1"_s);
    connect(moves, &QAction::triggered, MoveListAction1, &QAction::trigger);
    QAction *repairs = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), u"维修"_s);
    repairs->setObjectName(u"RepairListButton1"_s);
    connect(repairs, &QAction::triggered, RepairListAction1, &QAction::trigger);
    QAction *discards = ToolBar1->addAction(style()->standardIcon(QStyle::SP_TrashIcon), u"报废"_s);
    discards->setObjectName(u"DiscardListButton1"_s);
    connect(discards, &QAction::triggered, DiscardListAction1, &QAction::trigger);
    ToolBar1->addSeparator();
    // "报表" drops down the lists
    auto *reports = new QMenu(this);
    reports->setObjectName(u"ReportMenu1"_s);
    for (QAction *a : { MoveListAction1, StateListAction1, DiscardListAction1 })
        reports->addAction(a);
    reports->addSeparator();
    // The same QAction objects are placed in both menus, so either entry runs one command.
    for (QAction *a : ViewMenu->actions())
        if (a->objectName() == u"RepairListAction1" || a->objectName() == u"RepairStatAction1")
            reports->addAction(a);
    auto *reportButton = new QToolButton(ToolBar1);
    reportButton->setObjectName(u"ReportButton1"_s);
    reportButton->setText(u"报表"_s);
    reportButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    reportButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    reportButton->setPopupMode(QToolButton::InstantPopup);
    reportButton->setMenu(reports);
    ToolBar1->addWidget(reportButton);
    // "打印" drops down the ledger's templates and exports
    PrintMenu1 = new QMenu(this);
    PrintMenu1->setObjectName(u"PrintMenu1"_s);
    PrintButton1 = new QToolButton(ToolBar1);
    PrintButton1->setObjectName(u"PrintButton1"_s);
    PrintButton1->setText(u"打印"_s);
    PrintButton1->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    PrintButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    PrintButton1->setPopupMode(QToolButton::InstantPopup);
    PrintButton1->setMenu(PrintMenu1);
    ToolBar1->addWidget(PrintButton1);
    ToolBar1->addSeparator();
    QAction *quit = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), u"  退出  "_s);
    ConnectCommand(quit, &QAction::triggered, this, [this] { close(); });

    // the ledger's context menu: 打开, -, 刷新, the grid's own items, -, 删除
    Grid->PopupMenuZq->AddSeparator(0);
    Grid->PopupMenuZq->AddAction(RefreshAction1, 0);
    Grid->PopupMenuZq->AddSeparator(0);
    Grid->PopupMenuZq->AddAction(OpenAction1, 0);
    Grid->PopupMenuZq->AddSeparator();
    Grid->PopupMenuZq->AddAction(DeleteAction1);

    // The dynamic menus are filled after their fixed items exist.
    RebuildPrintMenu();
    RebuildToolsMenu(ToolsMenu, this);
    RebuildDocumentsMenu(DocsMenu, this);
}

void TmaintyFrm::RebuildPrintMenu()
{
    // the items of the last build go once the command that rebuilds has
    // returned (it may be one of them); the grid's exports stay the grid's
    for (QMenu *menu : { PrintMenu1, OutputMenu }) {
        // actions() answers a list by value, so removing entries during the loop leaves the
        // iteration intact.
        for (QAction *a : menu->actions()) {
            menu->removeAction(a);
            // Only actions parented to the menu are deleted; the grid's exports are only removed
            // and are added again below.
            if (a->parent() == menu)
                a->deleteLater();
        }
    }
    const auto hint = [](QAction *a, const QString &text) {
        a->setToolTip(text);
        a->setStatusTip(text);
    };
    // Recreated on every build and parented to PrintMenu1, so the next build deletes it.
    PrintDesignAction1 = new QAction(u"打印设计..."_s, PrintMenu1);
    PrintDesignAction1->setObjectName(u"PrintDesignAction1"_s);
    hint(PrintDesignAction1, u"选择报表样式打印设备台账,或设计报表样式"_s);
    ConnectCommand(PrintDesignAction1, &QAction::triggered, this, [this] { printDesign(); });
    PrintMenu1->addAction(PrintDesignAction1);
    PrintMenu1->addSeparator();
    TRepSet reports;
    // One item per report in LedgerPrintGroup, in the order the data set returns them.
    reports.Open(LedgerPrintGroup);
    TDataSet *ds = reports.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int id = reports.IdField->AsInteger();
        auto *item = new QAction(reports.TitleField->AsString(), PrintMenu1);
        item->setData(id);
        hint(item, u"用报表样式“%1”打印设备台账"_s.arg(item->text()));
        // id is captured by value, so each item prints its own report.
        ConnectCommand(item, &QAction::triggered, this, [this, id] { printDirect(id); });
        PrintMenu1->addAction(item);
    }
    PrintMenu1->addSeparator();
    PrintMenu1->addAction(Grid->ActionExport2Excel);
    PrintMenu1->addAction(Grid->ActionExport2Html);

    // "输出(&U)": copies of the same items running the same commands
    for (QAction *a : PrintMenu1->actions()) {
        if (a->isSeparator()) {
            OutputMenu->addSeparator();
            continue;
        }
        auto *copy = new QAction(a->text(), OutputMenu);
        copy->setData(a->data());
        hint(copy, a->statusTip());
        connect(copy, &QAction::triggered, a, &QAction::trigger);
        OutputMenu->addAction(copy);
    }
}

void TmaintyFrm::printDesign()
{
    TProjRep::PrintDialog(this, { Grid->EquipmentSet()->DataSet() }, LedgerPrintGroup);
    // Rebuilt afterwards so the menu lists the group's reports as they stand after the dialog.
    RebuildPrintMenu();
}

void TmaintyFrm::printDirect(int reportId)
{
    TDataSet *ledger = Grid->EquipmentSet()->DataSet();
    // the ledger's views stay quiet meanwhile and return to the row in focus
    TControlsGuard quiet(*ledger, TControlsGuard::RestoreCursor);
    TProjRep::PrintDirect(this, { ledger }, reportId);
}

void TmaintyFrm::createCentre()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(u"Panel2"_s);
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(new QLabel(u"关键字"_s, Panel2));
    edtKeyword1 = new TzqEdit(Panel2);
    edtKeyword1->setObjectName(u"edtKeyword1"_s);
    edtKeyword1->SetTabOnEnter(false);
    edtKeyword1->setClearButtonEnabled(true);
    edtKeyword1->setPlaceholderText(u"输入编号、名称、型号、厂家等文字即时筛选"_s);
    bar->addWidget(edtKeyword1, 1);
    btnReset1 = new QPushButton(u"..."_s, Panel2);
    btnReset1->setObjectName(u"btnReset1"_s);
    btnReset1->setToolTip(u"更多的查找条件"_s);
    // btnReset1, Button1 and Button2 stay disabled until createMenus connects them; Button3 is
    // connected below and stays enabled.
    btnReset1->setEnabled(false);
    Button1 = new QPushButton(u"添加"_s, Panel2);
    Button1->setObjectName(u"Button1"_s);
    Button1->setEnabled(false);
    Button2 = new QPushButton(u"统计"_s, Panel2);
    Button2->setObjectName(u"Button2"_s);
    Button2->setEnabled(false);
    Button3 = new QPushButton(u"更多▼"_s, Panel2);
    Button3->setObjectName(u"Button3"_s);
    for (QPushButton *b : { btnReset1, Button1, Button2, Button3 })
        bar->addWidget(b);

    Grid = new TEquipmentGrid(this);
    Grid->setObjectName(u"EquipmentGrid"_s);
    ConnectReaction(edtKeyword1, &QLineEdit::textChanged, this,
                    [this](const QString &text) { Grid->QuickFilter(text); });
    // Button3 drops down the grid's own popup menu.
    connect(Button3, &QPushButton::clicked, this, [this] { Grid->PopupUnder(Button3); });
    ConnectReaction(Grid, &TzqGridcx::selectChanged, this, [this](bool selected) { ShowEquipmentDetails(selected); });
}

void TmaintyFrm::UpdateStatus()
{
    QString text;
    // The operator is named only when a login id is set: an empty name gives just the id, a name N
    // with id x gives "N (x)".
    if (CurrentOperator && !CurrentOperator->LoginId.isEmpty())
        text = u"操作员: %1    "_s.arg(CurrentOperator->Name.isEmpty()
                                           ? CurrentOperator->LoginId
                                           : CurrentOperator->Name + u" ("_s + CurrentOperator->LoginId + u')');
    if (GDatabase && GDatabase->Connected())
        text += GDatabase->IsSqlServer()
            ? u"数据库: %1/%2"_s.arg(GDatabase->DataSource(), GDatabase->ConnectionValue(u"Initial Catalog"_s))
            : u"数据库: %1"_s.arg(GDatabase->DataSource());
    // The count appears only while the set is open.
    if (Grid && Grid->EquipmentSet()->Active())
        text += u"    设备: %1 台"_s.arg(Grid->RowCount());
    m_statusLabel->setText(text);
}

void TmaintyFrm::ShowHelp(const QString &topic)
{
    // An empty topic falls back to this window's help topic.
    ShowHelpTopic(topic.isEmpty() ? HelpTopicOf(this) : topic);
}

void TmaintyFrm::RunEquipmentQuery()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // show the wait cursor; no input reaches the windows meanwhile
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TAssetSet *set = Grid->EquipmentSet();
    try {
        TControlsGuard quiet(*set->DataSet());
        set->Open();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // The guard's scope has ended by now, so the views are live again before the status reads the
    // count.
    QApplication::restoreOverrideCursor();
    UpdateStatus();
}

void TmaintyFrm::AfterLogin()
{
    // The new code rights reach the set before the query below runs.
    if (CurrentCodeRight)
        Grid->EquipmentSet()->SetCodeRight(*CurrentCodeRight);
    TabControl1->setCurrentIndex(0);
    // Called by hand because setCurrentIndex signals only a change, and tab 0 may already be
    // current.
    navigationTabChanged(0);
    QTreeWidgetItem *first = TreeView1->topLevelItem(0);
    if (!first) {
        // With no categories, only the status is refreshed.
        UpdateStatus(); // no categories: nothing is queried, the operator is named all the same
        return;
    }
    // setCurrentItem on the item already current signals no change, so in that case the query is
    // run here.
    if (TreeView1->currentItem() == first)
        RunEquipmentQuery();
    else
        TreeView1->setCurrentItem(first);
    UpdateStatus();
}

void TmaintyFrm::Relogin()
{
    // no window may stay open with the previous operator's rights and limits:
    // each is closed first (an editor asks about its edits and may refuse)
    if (!closeOwnedWindows())
        return;
    // MainFacade may be null; a cancelled login skips AfterLogin, but the windows closed above
    // stay closed.
    if (MainFacade && MainFacade->Login())
        AfterLogin();
}

bool TmaintyFrm::closeOwnedWindows()
{
    // QPointer turns a window deleted while another closes into null, so it is skipped below.
    QList<QPointer<QWidget>> windows;
    // Direct child windows go first, then other visible top-level windows not yet listed; the main
    // window itself is excluded.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible())
            windows << w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !windows.contains(w))
            windows << w;
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        // The first window that refuses stops the loop and answers false; windows already closed
        // stay closed.
        if (w && w->isVisible() && !w->close())
            return false;
    }
    return true;
}

void TmaintyFrm::deleteEquipment()
{
    TAssetSet *set = Grid->EquipmentSet();
    if (!set->Active() || set->DataSet()->IsEmpty())
        return;
    // The data is copied first, so its Id is still at hand after the delete.
    const TAssetData data = set->AsData();
    // The row leaves the grid only when SaveOrReload answers true.
    if (SaveOrReload([&data] { return TAsset::Delete(data); }, {}))
        set->RemoveRow(data.Id);
}

void TmaintyFrm::closeEvent(QCloseEvent *event)
{
    // every window it owns (the editors ask about their edits)
    if (!closeOwnedWindows()) {
        // Ignoring the event keeps the main window and its windows open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TmaintyFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Maximized only on the first show, so later shows keep the size the user chose.
    if (!m_shown) {
        m_shown = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}
