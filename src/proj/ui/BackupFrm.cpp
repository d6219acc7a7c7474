/*
 * Runs the backup dialog. The generated form in ClientArea holds four plan radio buttons and a
 * folder edit, and SetSettings/Settings map them to and from TBackupSettings, with the plan stored
 * as the index of the checked button. The backup and restore buttons act on GDatabase at once,
 * apart from OK. A successful restore marks the dialog and rejects it. ShowBackupSettings checks
 * the right, loads the stored settings, loops until they save or the user cancels, then calls
 * AfterRestore if a restore took place.
 */
#include "BackupFrm.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "proj/Operator.h"
#include "ui_BackupFrm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString BackupFilter = u"备份文件(*.bak);;所有文件(*.*)"_s;

QList<QRadioButton *> planButtons(const Ui::BackupFrm *ui)
{
    // The position in this list is the plan's TypeId, so the order must not change.
    return { ui->rbPlan0, ui->rbPlan1, ui->rbPlan2, ui->rbPlan3 };
}

void inform(const QString &text)
{
    // Each message starts with a blank line.
    GPrompter().Message(Prompter::Icon::Information, u"\r\n"_s + text);
}

} // namespace

TFrmBackup::TFrmBackup(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::BackupFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"BackupFrm"_s);
    setWindowTitle(u"备份设置与恢复"_s);
    ClientArea->layout()->setContentsMargins(0, 0, 0, 0);
    // the two commands on the left of the bottom row
    btnBackup1 = new QPushButton(u"备份"_s, this);
    btnBackup1->setObjectName(u"btnBackup1"_s);
    btnRestore1 = new QPushButton(u"恢复"_s, this);
    btnRestore1->setObjectName(u"btnRestore1"_s);
    // Indexes 0 and 1 put both buttons before the base dialog's own buttons in m_buttonRow.
    m_buttonRow->insertWidget(0, btnBackup1);
    m_buttonRow->insertWidget(1, btnRestore1);
    ConnectCommand(ui->btnDir1, &QToolButton::clicked, this, &TFrmBackup::PickFolder);
    ConnectCommand(btnBackup1, &QPushButton::clicked, this, &TFrmBackup::Backup);
    ConnectCommand(btnRestore1, &QPushButton::clicked, this, &TFrmBackup::Restore);
    // Plan 0 is the default until SetSettings replaces it.
    ui->rbPlan0->setChecked(true);
}

TFrmBackup::~TFrmBackup()
{
    delete ui;
}

void TFrmBackup::SetSettings(const TBackupSettings &settings)
{
    const QList<QRadioButton *> plans = planButtons(ui);
    // QList::value falls back to the first button for a TypeId out of range, e.g. 7 or -1.
    plans.value(settings.TypeId, plans.front())->setChecked(true);
    ui->edtDir1->setText(settings.BackDir);
}

TBackupSettings TFrmBackup::Settings() const
{
    TBackupSettings s;
    const QList<QRadioButton *> plans = planButtons(ui);
    // When no button is checked, TypeId keeps the value TBackupSettings starts with.
    for (int i = 0; i < plans.size(); ++i)
        if (plans[i]->isChecked())
            s.TypeId = i;
    s.BackDir = BackupFolderText(ui->edtDir1->text().trimmed());
    return s;
}

void TFrmBackup::PickFolder()
{
    const QString chosen = GPrompter().PickFolder(u"选择目录"_s, ui->edtDir1->text().trimmed());
    if (!chosen.isEmpty())
        ui->edtDir1->setText(BackupFolderText(chosen));
}

void TFrmBackup::Backup()
{
    // The folder in the edit is the dialog's starting place; cancelling gives an empty name and
    // does nothing.
    QString file = GPrompter().SaveFile(u"备份"_s, ui->edtDir1->text().trimmed(), BackupFilter);
    if (file.isEmpty())
        return;
    // Only a name with no extension gets ".bak": "daily" becomes "daily.bak", while "daily.zip" is
    // kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += u".bak"_s;
    try {
        // Only EZqError is caught and shown; any other exception leaves the handler.
        BackupDatabase(*GDatabase, file);
    } catch (const EZqError &e) {
        inform(e.Message());
        return;
    }
    inform(u"备份操作执行成功!"_s);
}

void TFrmBackup::Restore()
{
    const QString file = GPrompter().OpenFile(u"恢复"_s, ui->edtDir1->text().trimmed(), BackupFilter);
    if (file.isEmpty())
        return;
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n您确定要进行数据恢复操作吗?\t"_s))
        return;
    try {
        RestoreDatabase(*GDatabase, file);
    } catch (const EZqError &e) {
        inform(e.Message());
        return;
    }
    inform(u"恢复操作执行成功!"_s);
    // what the program holds was read from the database before the restore
    m_restored = true;
    // Rejecting rather than accepting ends the loop in ShowBackupSettings without saving the
    // settings; Restored() then triggers AfterRestore.
    reject();
}

void ShowBackupSettings(QWidget *owner)
{
    CurrentOperator->CheckRight(Rights::Backup);
    TFrmBackup dialog(owner);
    dialog.SetSettings(LoadBackupSettings(*GDatabase));
    // Each accepted pass tries to save. A failure shows its message and reopens the dialog with
    // the user's entries still in it.
    while (ExecModal(&dialog) == QDialog::Accepted) {
        try {
            SaveBackupSettings(*GDatabase, dialog.Settings());
            return;
        } catch (const EZqError &e) {
            ShowInfo(e.Message());
        }
    }
    // AfterRestore is called only if the program has set it.
    if (dialog.Restored() && TFrmBackup::AfterRestore)
        TFrmBackup::AfterRestore();
}
