/*
 * Runs the administrator's SQL text. On 执行, the memo's whole text goes through RunSqlTool against
 * GDatabase, and the result is reported in a message. Each show maximizes the window. ShowSqlTool
 * opens the window only for the sa operator.
 */
#include "SqlToolFrm.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "proj/Operator.h"
#include "proj/SqlTool.h"
#include "ui_SqlToolFrm.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSqlToolFrm::TSqlToolFrm(QWidget *parent)
    : TWinFrm(parent)
    , ui(new Ui::SqlToolFrm)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *client = new QWidget(this);
    // The generated form is built on a child widget inside a zero-margin layout, so it fills the
    // window.
    ui->setupUi(client);
    layout->addWidget(client);
    setObjectName(u"SqlToolFrm"_s);
    setWindowTitle(u"SQL工具"_s);
    ConnectCommand(ui->btnExec1, &QPushButton::clicked, this, &TSqlToolFrm::btnExec1Click);
}

TSqlToolFrm::~TSqlToolFrm()
{
    // ui is a plain object, not a QObject child, so it is freed here.
    delete ui;
}

void TSqlToolFrm::showEvent(QShowEvent *event)
{
    TWinFrm::showEvent(event);
    // after the placement every window gets, which would undo it
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TSqlToolFrm::btnExec1Click()
{
    try {
        RunSqlTool(*GDatabase, ui->Memo1->toPlainText());
    } catch (const EZqError &e) {
        // the transaction has been rolled back on the way out
        ShowInfo(u"执行失败,提示如下: %1"_s.arg(e.Message()));
        return;
    }
    ShowInfo(u"执行完成!"_s);
}

TSqlToolFrm *ShowSqlTool(QWidget *owner)
{
    if (!CurrentOperator->IsSa()) {
        ShowInfo(u"只有系统管理员 sa 可以使用SQL工具."_s);
        // EAbort ends the calling command after the refusal message.
        throw EAbort();
    }
    auto *form = new TSqlToolFrm(owner);
    form->show();
    return form;
}
