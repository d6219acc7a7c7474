/*
 * Dialog that edits one RField. EditField fills the controls through setField, keeps the caller's
 * save operation and runs the dialog modally. CloseQuery requires a caption and a type, builds the
 * record with Field() and hands it to the save operation. Only when that returns true does m_field
 * take the record and the close go ahead, and EditField then copies m_field back to the caller.
 * The drop-down choice lists every pick list, and its "..." button opens the pick list editor and
 * then refills the choice.
 */
#include "FieldEditFrm.h"

#include "FieldItemFrm.h"
#include "data/Prompter.h"
#include "fields/PickItemSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/ZqMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

TFieldEditFrm::TFieldEditFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(u"FieldEditFrm"_s);
    setWindowTitle(u"字段"_s);
    OkBtn1->setObjectName(u"Button1"_s);
    OkBtn1->setText(u"确定"_s);
    CancelBtn1->setObjectName(u"Button2"_s);

    auto *form = new QFormLayout(ClientArea);
    edtFieldLabel1 = new QLineEdit(ClientArea);
    edtFieldLabel1->setObjectName(u"edtFieldLabel1"_s);
    // Captions longer than 50 characters are cut off at input.
    edtFieldLabel1->setMaxLength(50);
    form->addRow(u"项目名称"_s, edtFieldLabel1);

    edtFieldType1 = new QComboBox(ClientArea);
    edtFieldType1->setObjectName(u"edtFieldType1"_s);
    // the position in the list is the type code
    edtFieldType1->addItems({ u"数字型"_s, u"字符型"_s, u"日期型"_s, u"备注型"_s, u"布尔型"_s, u"整数型"_s });
    form->addRow(u"项目类型"_s, edtFieldType1);

    auto *pickRow = new QHBoxLayout();
    ComboBox1 = new QComboBox(ClientArea);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    pickRow->addWidget(ComboBox1, 1);
    Button3 = new QPushButton(u"..."_s, ClientArea);
    Button3->setObjectName(u"Button3"_s);
    Button3->setFixedWidth(28);
    pickRow->addWidget(Button3);
    form->addRow(u"下拉选项"_s, pickRow);

    auto *optionRow = new QHBoxLayout();
    Edit1 = new QSpinBox(ClientArea);
    Edit1->setObjectName(u"Edit1"_s);
    // The spin box clamps values to 0 through RField::MaxDecimals, including the value setField
    // passes in.
    Edit1->setRange(0, RField::MaxDecimals);
    // the number changes only by its arrows
    if (auto *text = Edit1->findChild<QLineEdit *>())
        text->setReadOnly(true);
    optionRow->addWidget(Edit1);
    optionRow->addSpacing(16);
    CheckBox1 = new QCheckBox(u"只能选择"_s, ClientArea);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    optionRow->addWidget(CheckBox1);
    optionRow->addStretch(1);
    form->addRow(u"小数位"_s, optionRow);

    edtFieldNote1 = new TzqMemo(ClientArea);
    edtFieldNote1->setObjectName(u"edtFieldNote1"_s);
    form->addRow(u"备    注"_s, edtFieldNote1);
    resize(380, 320);

    ConnectCommand(Button3, &QPushButton::clicked, this, &TFieldEditFrm::editPickLists);
}

void TFieldEditFrm::FillPickLists(int pickId)
{
    ComboBox1->clear();
    // The "(无)" entry carries data 0, so a PickId of 0 stands for no list.
    ComboBox1->addItem(u"(无)"_s, 0);
    for (const RPickItem &item : TPickItemSet::LoadAll())
        ComboBox1->addItem(item.Label, item.Id);
    // findData gives -1 for an id that is not among the lists. For example, a pickId of 5 that is
    // missing selects index 0 ("(无)").
    const int at = pickId > 0 ? ComboBox1->findData(pickId) : -1;
    ComboBox1->setCurrentIndex(at < 0 ? 0 : at);
}

void TFieldEditFrm::setField(const RField &field)
{
    m_field = field;
    edtFieldLabel1->setText(field.FldLabel);
    // An out-of-range type code leaves nothing selected, which CloseQuery rejects, so the user
    // must pick a type.
    edtFieldType1->setCurrentIndex(field.FldType >= 0 && field.FldType <= FieldTypes::Last ? field.FldType : -1);
    // a stored field's column has its type
    edtFieldType1->setEnabled(field.Id == 0);
    edtFieldNote1->setPlainText(field.FldNote);
    Edit1->setValue(field.Decimals);
    CheckBox1->setChecked(field.PickOnly);
    FillPickLists(field.PickId);
}

int TFieldEditFrm::EditField(RField &field, SaveOperation save)
{
    setField(field);
    // The operation is kept for CloseQuery, which runs while the dialog is executing.
    m_save = std::move(save);
    const int result = ExecModal(this);
    if (result == QDialog::Accepted)
        field = m_field;
    return result;
}

RField TFieldEditFrm::Field() const
{
    // Copying m_field keeps the members the dialog does not show, such as Id and the system flags.
    RField f = m_field;
    f.FldLabel = edtFieldLabel1->text();
    // The combo index is the type code, because the types were added in code order.
    f.FldType = edtFieldType1->currentIndex();
    f.FldNote = edtFieldNote1->toPlainText();
    f.PickId = ComboBox1->currentData().toInt();
    f.Decimals = Edit1->value();
    f.PickOnly = CheckBox1->isChecked();
    return f;
}

bool TFieldEditFrm::CloseQuery()
{
    if (edtFieldLabel1->text().isEmpty()) {
        GPrompter().Message(Prompter::Icon::Information, u"\r\n项目名称必须填写\t"_s);
        edtFieldLabel1->setFocus();
        return false;
    }
    if (edtFieldType1->currentIndex() < 0) {
        GPrompter().Message(Prompter::Icon::Information, u"\r\n项目类型必须填写\t"_s);
        edtFieldType1->setFocus();
        return false;
    }
    RField f = Field();
    // Without a save operation, or when it fails, OK leaves the dialog open.
    if (!m_save || !m_save(f))
        return false;
    // The record is taken after saving, since the operation receives it by reference and may have
    // changed it.
    m_field = f;
    return true;
}

void TFieldEditFrm::editPickLists()
{
    // The choice is remembered because FillPickLists clears it. If that list no longer exists
    // afterwards, the choice falls back to "(无)".
    const int current = ComboBox1->currentData().toInt();
    if (EditPickItems(this))
        FillPickLists(current);
}
