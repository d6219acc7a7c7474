/*
 * Creates the shared module object. Its constructor records it in the global PubFrm pointer and
 * installs its exception handler, and it holds two checkable view actions that start checked. An
 * exception handed to the handler is shown as an error box with Yes and No; only Yes opens the
 * modal defect-report form. The destructor removes the handler and clears the pointer if it still
 * names this object.
 */
#include "PubFrm.h"

#include "DefectReportFrm.h"
#include "ZqApplication.h"
#include "data/Prompter.h"
#include "forms/ExecModal.h"

#include <QAction>
#include <QApplication>
#include <QStyle>

using namespace Qt::StringLiterals;

// Cleared by the destructor only while it still points at that object, so destroying one instance
// does not erase another that registered later.
TPubFrm *PubFrm = nullptr;

TPubFrm::TPubFrm(QObject *parent)
    : QObject(parent)
{
    setObjectName(u"PubFrm"_s);
    menuTreeAction1 = new QAction(u"导航栏"_s, this);
    menuTreeAction1->setObjectName(u"menuTreeAction1"_s);
    menuTreeAction1->setCheckable(true);
    menuTreeAction1->setChecked(true);
    mainTabAction1 = new QAction(u"标题栏"_s, this);
    mainTabAction1->setObjectName(u"mainTabAction1"_s);
    mainTabAction1->setCheckable(true);
    mainTabAction1->setChecked(true);
    PubFrm = this;
    // The handler captures this; the destructor installs an empty handler, so no call reaches a
    // destroyed object.
    SetExceptionHandler(
        [this](const QString &message, const QString &className) { ApplicationEvents1Exception(message, className); });
}

TPubFrm::~TPubFrm()
{
    SetExceptionHandler({});
    if (PubFrm == this)
        PubFrm = nullptr;
}

QString TPubFrm::ExceptionText(const QString &message)
{
    return u"\r\n非常抱歉,系统遇到如下异常:\r\n\r\n"_s + message
        + u"\r\n\r\n您可以点击\"是\"将此问题作为Bug发送到我们的网站上!"_s
        + u"\r\n如需帮助,请将错误报告交给贵单位的系统管理员。"_s;
}

void TPubFrm::ApplicationEvents1Exception(const QString &message, const QString &className)
{
    if (!GPrompter().YesNo(Prompter::Icon::Error, ExceptionText(message)))
        return;
    // The form is a local object shown modally on top of the active window, and it is destroyed
    // when this method returns.
    TDefectReportFrm form(message, className, QApplication::activeWindow());
    ExecModal(&form);
}

QIcon TPubFrm::Icon(const QString &name) const
{
    // When the platform theme has no icon by that name, the style's generic file icon is used
    // instead.
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}
