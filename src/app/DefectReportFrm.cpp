/*
 * Builds the defect report dialog in code: read-only fields for the error message and where it
 * happened, an editable field for the user's steps, and save and cancel buttons. Save calls
 * SaveReport, which joins the program, time, system and the three fields into UTF-8 text and
 * writes it as a new file in the data folder's reports folder, numbering the name when the plain
 * one is taken. An EZqError from saving is shown and keeps the dialog open; on success the path is
 * shown and the dialog accepts.
 */
#include "DefectReportFrm.h"

#include "data/Errors.h"
#include "data/Paths.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "proj/ZqProj.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDefectReportFrm::TDefectReportFrm(const QString &message, const QString &className, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TDefectReportFrm"_s);
    setWindowTitle(u"错误与缺陷报告"_s);
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    memMessage = new QPlainTextEdit(message, this);
    memMessage->setObjectName(u"memMessage"_s);
    // The message and the location are read-only, so the report carries them as they were passed
    // in; only the steps can be edited.
    memMessage->setReadOnly(true);
    edtClass = new QLineEdit(className, this);
    edtClass->setObjectName(u"edtClass"_s);
    edtClass->setReadOnly(true);
    memSteps = new QPlainTextEdit(this);
    memSteps->setObjectName(u"memSteps"_s);
    memSteps->setPlaceholderText(u"请简单描述出错前您正在做什么,以便我们重现并解决问题。"_s);
    form->addRow(u"错误信息:"_s, memMessage);
    form->addRow(u"出错位置:"_s, edtClass);
    form->addRow(u"操作经过:"_s, memSteps);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(u"保存报告"_s, QDialogButtonBox::AcceptRole);
    save->setObjectName(u"btnSave"_s);
    QPushButton *cancel = buttons->addButton(u"取消"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"btnCancel"_s);
    layout->addWidget(buttons);
    ConnectCommand(save, &QPushButton::clicked, this, [this] {
        QString path;
        try {
            // Any exception other than EZqError is not caught here and leaves this lambda.
            path = SaveReport();
        } catch (const EZqError &e) {
            // this window reports errors itself: its own failure ends here
            ShowInfo(u"错误报告无法保存。\r\n"_s + e.Message());
            return;
        }
        ShowInfo(u"错误报告已保存到:\r\n"_s + path);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TDefectReportFrm::SaveReport()
{
    const QString dir = ZqPaths::DataFolder() + u"/reports"_s;
    // The folder is made before the write, since the file is created inside it.
    SafeFiles::MakeFolder(dir);
    // The time is taken once, so the report text and every file name tried share the same second.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = u"程序: "_s + ZqProj::AppTitle + u' ' + ZqProj::VersionText + u"\n时间: "_s
        + now.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"\n系统: "_s + QSysInfo::prettyProductName() + u"\n出错位置: "_s
        + edtClass->text() + u"\n\n错误信息:\n"_s + memMessage->toPlainText() + u"\n\n操作经过:\n"_s
        + memSteps->toPlainText() + u'\n';
    // a name already taken (by a report of the same second) gets a number
    QString path = dir + u"/defect-"_s + now.toString(u"yyyyMMdd-hhmmss"_s) + u".txt"_s;
    // The first name is defect-<stamp>.txt; while WriteNewFile answers false, the next is tried:
    // defect-<stamp>-2.txt, then -3, and so on.
    for (int n = 2; !SafeFiles::WriteNewFile(path, text.toUtf8()); ++n)
        path = dir + u"/defect-"_s + now.toString(u"yyyyMMdd-hhmmss"_s) + u'-' + QString::number(n) + u".txt"_s;
    // m_savedPath is set only after a successful write, so it stays empty if saving failed.
    m_savedPath = path;
    return path;
}
