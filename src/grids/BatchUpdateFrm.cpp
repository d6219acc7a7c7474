/*
 * Builds the batch-update dialog and gives callers its choices: each combo entry shows a label and
 * carries a field name as item data, and the edit holds the value as typed. Callers fill the list
 * with AddItem, which leaves nothing chosen, then run the dialog and read FieldName and Value;
 * accept keeps the dialog open while no entry is chosen.
 */
#include "BatchUpdateFrm.h"

#include "forms/Command.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBatchUpdateFrm::TBatchUpdateFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"BatchUpdateFrm"_s);
    setWindowTitle(u"修改"_s);
    resize(320, 160);

    auto *layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(u"批量更新"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(GroupBox1);
    Label1 = new QLabel(u"项目"_s, GroupBox1);
    Label1->setObjectName(u"Label1"_s);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(false);
    Label1->setBuddy(ComboBox1);
    Label2 = new QLabel(u"值为"_s, GroupBox1);
    Label2->setObjectName(u"Label2"_s);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(u"Edit1"_s);
    Label2->setBuddy(Edit1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Button1 = new QPushButton(u"确定"_s, this);
    Button1->setObjectName(u"Button1"_s);
    // OK is the default button, so Enter in the value edit tries to close with OK.
    Button1->setDefault(true);
    Button2 = new QPushButton(u"取消"_s, this);
    Button2->setObjectName(u"Button2"_s);
    // Keeps Cancel from becoming the default when it has focus, so Enter still goes to OK then.
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    ConnectCommand(Button1, &QPushButton::clicked, this, &TBatchUpdateFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TBatchUpdateFrm::AddItem(const QString &label, const QString &fieldName)
{
    // Read before addItem, because adding to an empty combo box makes index 0 current.
    const bool first = ComboBox1->count() == 0;
    ComboBox1->addItem(label, fieldName);
    // A combo box picks its first entry by itself; here the user chooses.
    if (first)
        ComboBox1->setCurrentIndex(-1);
}

int TBatchUpdateFrm::ItemIndex() const
{
    return ComboBox1->currentIndex();
}

void TBatchUpdateFrm::SetItemIndex(int index)
{
    ComboBox1->setCurrentIndex(index);
}

QString TBatchUpdateFrm::FieldName() const
{
    // With nothing chosen the answer is a null string, not the data of any entry.
    return ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentData().toString();
}

QString TBatchUpdateFrm::Value() const
{
    return Edit1->text();
}

void TBatchUpdateFrm::SetValue(const QString &value)
{
    Edit1->setText(value);
}

void TBatchUpdateFrm::accept()
{
    // No message is shown; the click or Enter is ignored until a field is picked.
    if (ComboBox1->currentIndex() < 0)
        return;
    QDialog::accept();
}
