#include "MainFrm.h"

#include "data/Database.h"
#include "proj/ZqProj.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

TmaintyFrm::TmaintyFrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"TmaintyFrm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZqProj::MainCaption());
    resize(1024, 700);

    QMenu *system = menuBar()->addMenu(u"系统(&S)"_s);
    QAction *exit = system->addAction(u"退出(&X)"_s);
    exit->setObjectName(u"actExit"_s);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    auto *central = new QLabel(this);
    central->setAlignment(Qt::AlignCenter);
    central->setText(ZqProj::AppTitle);
    central->setStyleSheet(u"font-size: 28px; color: #3b5b85;"_s);
    setCentralWidget(central);

    if (GDatabase) {
        const QString where = GDatabase->IsSqlServer()
            ? u"数据库: %1:%2/%3"_s.arg(GDatabase->DataSource(), GDatabase->ConnectionValue(u"Port"_s),
                                      GDatabase->ConnectionValue(u"Initial Catalog"_s))
            : u"数据库: %1"_s.arg(GDatabase->DataSource());
        statusBar()->addWidget(new QLabel(where, this));
    }
}

void TmaintyFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}
