/*
 * A property dialog for one operator. The caller reads and writes its fields through getter and
 * setter pairs; the dialog stores nothing itself. Rights appear as checkable items, each carrying
 * its number in Qt::UserRole; the caller adds them once through AddRightItem, and RightsText and
 * RightsTextHas convert them to and from the rights text. CloseQuery checks only the login name
 * and the two matching passwords, leaving storage to the caller.
 */
#include "OperatorEditorFrm.h"

#include "data/ZqLib.h"
#include "proj/Operator.h"
#include "ui_OperatorEditorFrm.h"

#include <QListWidgetItem>

using namespace Qt::StringLiterals;

TOperatorEditorFrm::TOperatorEditorFrm(QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::OperatorEditorFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"OperatorEditorFrm"_s);
    setWindowTitle(u"操作员属性"_s);
    // Double-clicking an item also toggles its check, besides clicking its check box.
    connect(ui->CheckListBox1, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

TOperatorEditorFrm::~TOperatorEditorFrm()
{
    delete ui;
}

void TOperatorEditorFrm::AddRightItem(const QString &name, int number)
{
    auto *item = new QListWidgetItem(name, ui->CheckListBox1);
    item->setData(Qt::UserRole, number);
    // Without ItemIsUserCheckable the check box would not respond to the user.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void TOperatorEditorFrm::Clear()
{
    ui->edtUserId1->clear();
    ui->edtUserId1->setEnabled(true);
    ui->edtName1->clear();
    ui->edtContact1->clear();
    ui->edtNote1->clear();
    ui->edtPassword1->clear();
    ui->edtPassword2->clear();
    // The hint is cleared so that a new operator does not see the keep-old-password note left by
    // SetUserId from an earlier edit.
    ui->lblPasswordHint->clear();
    SetRights(QString());
    // Focus goes to the login name last, after every field is emptied.
    ui->edtUserId1->setFocus();
}

QString TOperatorEditorFrm::UserId() const
{
    return ui->edtUserId1->text();
}

void TOperatorEditorFrm::SetUserId(const QString &id)
{
    ui->edtUserId1->setText(id);
    // An empty id leaves the field enabled, which is how a new operator is entered. This method
    // never re-enables the field, so Clear must run first to undo an earlier disable.
    if (!id.isEmpty()) {
        ui->edtUserId1->setEnabled(false);
        ui->lblPasswordHint->setText(u"两个密码框都不填写时,保留原来的密码."_s);
        ui->edtName1->setFocus();
    }
}

QString TOperatorEditorFrm::Passwd() const
{
    return ui->edtPassword1->text();
}

void TOperatorEditorFrm::SetPasswd(const QString &password)
{
    // Both fields get the same value, so CloseQuery's comparison passes for a password set here.
    ui->edtPassword1->setText(password);
    ui->edtPassword2->setText(password);
}

QString TOperatorEditorFrm::EmpName() const
{
    return ui->edtName1->text();
}

void TOperatorEditorFrm::SetEmpName(const QString &v)
{
    ui->edtName1->setText(v);
}

QString TOperatorEditorFrm::EmpTel() const
{
    return ui->edtContact1->text();
}

void TOperatorEditorFrm::SetEmpTel(const QString &v)
{
    ui->edtContact1->setText(v);
}

QString TOperatorEditorFrm::EmpNote() const
{
    return ui->edtNote1->text();
}

void TOperatorEditorFrm::SetEmpNote(const QString &v)
{
    ui->edtNote1->setText(v);
}

QString TOperatorEditorFrm::Rights() const
{
    QList<int> numbers;
    // Checked items are collected in list order, which is the order AddRightItem added them.
    for (int i = 0; i < ui->CheckListBox1->count(); ++i) {
        const QListWidgetItem *item = ui->CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            numbers << item->data(Qt::UserRole).toInt();
    }
    return RightsText(numbers);
}

void TOperatorEditorFrm::SetRights(const QString &rights)
{
    for (int i = 0; i < ui->CheckListBox1->count(); ++i) {
        QListWidgetItem *item = ui->CheckListBox1->item(i);
        item->setCheckState(RightsTextHas(rights, item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

bool TOperatorEditorFrm::CloseQuery()
{
    // The login name is trimmed for this test only; UserId still answers the untrimmed text.
    if (ui->edtUserId1->text().trimmed().isEmpty()) {
        ShowInfo(u"必须填写登陆名."_s);
        ui->edtUserId1->setFocus();
        return false;
    }
    // Two empty fields are equal and pass.
    if (ui->edtPassword1->text() != ui->edtPassword2->text()) {
        ShowInfo(u"两次输入的密码不一样,请重新输入."_s);
        ui->edtPassword1->clear();
        ui->edtPassword2->clear();
        ui->edtPassword1->setFocus();
        return false;
    }
    return true;
}
