#include "MainFrm.h"

#include "BaseForms.h"
#include "CompanyInfoFrm.h"
#include "Main.h"
#include "OperatorsFrm.h"
#include "PasswordChangerFrm.h"
#include "ZqApplication.h"
#include "ledger/ui/DeptEditFrm.h"
#include "proj/ui/PickListsFrm.h"
#include "data/Database.h"
#include "proj/Operator.h"
#include "proj/ZqProj.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

using namespace Qt::StringLiterals;

TmaintyFrm::TmaintyFrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"maintyFrm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZqProj::MainCaption());
    resize(1024, 700);
    SetZqMainForm(this);

    FileMenu = menuBar()->addMenu(u"文件(&F)"_s);
    FileMenu->setObjectName(u"FileMenu"_s);
    CompanyAction1 = addCommand(FileMenu, u"CompanyAction1"_s, u"公司信息"_s, [] { ShowCompanyInfo(); });
    OperatorsAction1 = addCommand(FileMenu, u"OperatorsAction1"_s, u"操作员及权限"_s, [] { ShowOperators(); });
    // commands whose windows arrive with their own parts of the system
    const auto later = [this](const QString &name, const QString &text) {
        QAction *a = FileMenu->addAction(text);
        a->setObjectName(name);
        a->setEnabled(false);
    };
    later(u"CodeRightAction1"_s, u"设备权限控制设置"_s);
    FileMenu->addSeparator();
    later(u"LabelsAction1"_s, u"标签定义"_s);
    addCommand(FileMenu, u"PickListsAction1"_s, u"下拉选项"_s, [this] { ShowPickLists(this); });
    addCommand(FileMenu, u"DeptsAction1"_s, u"部门设置"_s, [this] { EditDepts(this); });
    FileMenu->addSeparator();
    later(u"ClearDataAction1"_s, u"初始化数据..."_s);
    later(u"UpgradeAction1"_s, u"从旧版本升级..."_s);
    later(u"BackupAction1"_s, u"备份与恢复"_s);
    FileMenu->addSeparator();
    ReloginAction1 = addCommand(FileMenu, u"ReloginAction1"_s, u"重新登陆"_s, &TmaintyFrm::Relogin);
    PasswordAction1 = addCommand(FileMenu, u"PasswordAction1"_s, u"更改我的密码"_s, [] { ChangeMyPassword(); });
    FileMenu->addSeparator();
    ExitAction1 = addCommand(FileMenu, u"ExitAction1"_s, u"退出系统"_s, [this] { close(); });

    HelpMenu = menuBar()->addMenu(u"帮助(&H)"_s);
    HelpMenu->setObjectName(u"HelpMenu"_s);
    addCommand(HelpMenu, u"HelpAction1"_s, u"帮助文件"_s, [this] { ShowHelp(); });
    addCommand(HelpMenu, u"FaqAction1"_s, u"常见问题"_s, [this] { ShowHelp(u"faq"_s); });

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });

    auto *central = new QLabel(this);
    central->setAlignment(Qt::AlignCenter);
    central->setText(ZqProj::AppTitle);
    central->setStyleSheet(u"font-size: 28px; color: #3b5b85;"_s);
    setCentralWidget(central);

    m_operatorLabel = new QLabel(this);
    statusBar()->addWidget(m_operatorLabel);
    UpdateStatus();
}

TmaintyFrm::~TmaintyFrm()
{
    if (ZqMainForm() == this)
        SetZqMainForm(nullptr);
}

QAction *TmaintyFrm::addCommand(QMenu *menu, const QString &name, const QString &text, void (TmaintyFrm::*slot)())
{
    return addCommand(menu, name, text, [this, slot] { (this->*slot)(); });
}

QAction *TmaintyFrm::addCommand(QMenu *menu, const QString &name, const QString &text, std::function<void()> command)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [command = std::move(command), name] { RunCommand(command, name); });
    return a;
}

void TmaintyFrm::Relogin()
{
    if (MainFacade && MainFacade->Login())
        UpdateStatus();
}

void TmaintyFrm::UpdateStatus()
{
    QString text;
    if (CurrentOperator && !CurrentOperator->LoginId.isEmpty())
        text = u"操作员: %1    "_s.arg(CurrentOperator->Name.isEmpty() ? CurrentOperator->LoginId
                                                                    : CurrentOperator->Name + u" ("_s
                                                                          + CurrentOperator->LoginId + u')');
    if (GDatabase && GDatabase->Connected())
        text += GDatabase->IsSqlServer()
            ? u"数据库: %1/%2"_s.arg(GDatabase->DataSource(), GDatabase->ConnectionValue(u"Initial Catalog"_s))
            : u"数据库: %1"_s.arg(GDatabase->DataSource());
    m_operatorLabel->setText(text);
}

void TmaintyFrm::ShowHelp(const QString &topic)
{
    ShowHelpTopic(topic.isEmpty() ? HelpTopicOf(this) : topic);
}

void TmaintyFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}
