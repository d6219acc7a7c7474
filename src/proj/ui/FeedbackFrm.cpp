/*
 * Collects a user's feedback in a form built in code and saves it as a UTF-8 text file under the
 * data folder's reports folder; it can also hand the same text to a mail message. CloseQuery is
 * the gate: it refuses empty feedback and performs the save, so an accepted dialog has already
 * written its file and recorded its path and text. ShowFeedback reads those recorded values
 * afterwards instead of building the report again, so the mailed text matches the saved one,
 * timestamp included.
 */
#include "FeedbackFrm.h"

#include "HelpLinks.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/Prompter.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"
#include "forms/ExecModal.h"
#include "proj/KeyValue.h"
#include "proj/Operator.h"
#include "proj/ZqProj.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

// Name and login when both exist, e.g. name N and login id1 give "N (id1)". The login alone when
// there is no name, and empty with no logged-in operator.
QString OperatorText()
{
    if (!CurrentOperator || CurrentOperator->LoginId.isEmpty())
        return QString();
    if (CurrentOperator->Name.isEmpty())
        return CurrentOperator->LoginId;
    return CurrentOperator->Name + u" ("_s + CurrentOperator->LoginId + u')';
}

} // namespace

TFeedbackFrm::TFeedbackFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"FeedbackFrm"_s);
    setWindowTitle(u"在线反馈"_s);
    resize(520, 400);
    auto *form = new QFormLayout(ClientArea);
    form->setContentsMargins(0, 0, 0, 0);
    // Version and operator are read-only. They are fixed at construction and enter the report as
    // shown.
    edtVersion1 = new QLineEdit(ZqProj::VersionText, ClientArea);
    edtVersion1->setObjectName(u"edtVersion1"_s);
    edtVersion1->setReadOnly(true);
    edtOperator1 = new QLineEdit(OperatorText(), ClientArea);
    edtOperator1->setObjectName(u"edtOperator1"_s);
    edtOperator1->setReadOnly(true);
    edtContact1 = new QLineEdit(ClientArea);
    edtContact1->setObjectName(u"edtContact1"_s);
    // Contact is capped at 200 characters; the feedback text itself has no limit.
    edtContact1->setMaxLength(200);
    edtContact1->setPlaceholderText(u"电话或电子邮件,方便我们答复您"_s);
    memFeedback1 = new QPlainTextEdit(ClientArea);
    memFeedback1->setObjectName(u"memFeedback1"_s);
    memFeedback1->setTabChangesFocus(true);
    memFeedback1->setPlaceholderText(u"请写下您的意见、建议或遇到的问题。"_s);
    form->addRow(u"版本"_s, edtVersion1);
    form->addRow(u"操作员"_s, edtOperator1);
    form->addRow(u"联系方式"_s, edtContact1);
    form->addRow(u"反馈内容"_s, memFeedback1);
    OkBtn1->setText(u"保存(&S)"_s);
}

QString TFeedbackFrm::ReportText() const
{
    // Contact and feedback are trimmed, and the time is the moment of the call. The program line
    // carries both the shown version and the build's CHENGHENG_VERSION.
    return u"程序: "_s + ZqProj::AppTitle + u' ' + edtVersion1->text() + u" ("_s + QStringLiteral(CHENGHENG_VERSION)
        + u")\n时间: "_s + QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"\n系统: "_s
        + QSysInfo::prettyProductName() + u"\n操作员: "_s + edtOperator1->text() + u"\n联系方式: "_s
        + edtContact1->text().trimmed() + u"\n\n反馈内容:\n"_s + memFeedback1->toPlainText().trimmed() + u'\n';
}

QString TFeedbackFrm::SaveFeedback()
{
    const QString dir = ZqPaths::DataFolder() + u"/reports"_s;
    SafeFiles::MakeFolder(dir);
    // The stamp has one-second resolution, so two saves in the same second would want the same
    // name; the loop below moves on to a numbered one.
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    // the text may name people and telephone numbers: written for the owner only
    const QString text = ReportText();
    QString path = dir + u"/feedback-"_s + stamp + u".txt"_s;
    // Each false from WriteNewFile moves to the next name: first feedback-STAMP.txt, then
    // feedback-STAMP-2.txt, -3 and so on, until one is written.
    for (int n = 2; !SafeFiles::WriteNewFile(path, text.toUtf8()); ++n)
        path = dir + u"/feedback-"_s + stamp + u'-' + QString::number(n) + u".txt"_s;
    // Path and text are kept only after a successful write, so SavedPath stays empty when no file
    // was made.
    m_savedPath = path;
    m_savedText = text;
    return path;
}

bool TFeedbackFrm::CloseQuery()
{
    // The text is trimmed before the test, so whitespace alone counts as empty.
    if (memFeedback1->toPlainText().trimmed().isEmpty()) {
        ShowInfo(u"请填写反馈内容。"_s);
        memFeedback1->setFocus();
        return false;
    }
    try {
        SaveFeedback();
    } catch (const EZqError &e) {
        ShowInfo(u"反馈无法保存。\r\n"_s + e.Message());
        return false;
    }
    return true;
}

void ShowFeedback()
{
    TFeedbackFrm dialog(ZqMainForm());
    // An empty SavedPath covers a dialog accepted without a save having run.
    if (ExecModal(&dialog) != QDialog::Accepted || dialog.SavedPath().isEmpty())
        return;
    const QString saved = u"感谢您的反馈!反馈已保存到:\r\n"_s + dialog.SavedPath();
    const QString address = GKeyValue->MailAddress().trimmed();
    // With no mail address configured, only the thank-you with the path is shown, with no offer to
    // send.
    if (address.isEmpty()) {
        ShowInfo(saved);
        return;
    }
    if (GPrompter().YesNo(Prompter::Icon::Information,
                          u"\r\n"_s + saved + u"\r\n\r\n是否现在用电子邮件发送给 %1?\t"_s.arg(address)))
        SendMailMessage(ZqProj::AppTitle + u" 在线反馈"_s, dialog.SavedText());
}
