/*
 * Edits per-operator equipment rights in one dialog: the operators on the left, and for the
 * selected one the code prefix rule, the allowed departments and five visibility flags. reload
 * reads every record into m_rights and keeps a copy in m_loaded. Each list row carries the index
 * of its record, which Selected resolves. Control signals go through write straight into the
 * selected record, while showSelected fills the controls with m_showing set so that filling never
 * writes back. 确定 hands both lists to SaveCodeRights through SaveOrReload and closes only on
 * success.
 */
#include "CodeRightEditorFrm.h"

#include "DeptEditFrm.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "proj/Operator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// A one-column tree that looks and acts like a read-only list.
QTreeWidget *newList(QWidget *parent, const QString &name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

QCheckBox *newCheck(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

TCodeRightEditorFrm::TCodeRightEditorFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(u"CodeRightEditorFrm"_s);
    setWindowTitle(u"高级权限"_s);
    setModal(true);
    Position = poOwnerFormCenter;

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout();
    outer->addLayout(body, 1);

    ListBox1 = newList(this, u"ListBox1"_s);
    ListBox1->setFixedWidth(150);
    body->addWidget(ListBox1);

    auto *right = new QVBoxLayout();
    body->addLayout(right, 1);
    auto *opRow = new QHBoxLayout();
    opRow->addWidget(new QLabel(u"操作员"_s, this));
    lblOperator1 = new QLabel(this);
    lblOperator1->setObjectName(u"lblOperator1"_s);
    opRow->addWidget(lblOperator1, 1);
    right->addLayout(opRow);

    GroupBox1 = new QGroupBox(u"通过设备编码控制"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *g1 = new QGridLayout(GroupBox1);
    RadioButton1 = new QRadioButton(u"不限制"_s, GroupBox1);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"只能增、删、改、查询符合以下编码规则的设备资料"_s, GroupBox1);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaxLength(50);
    auto *prefixLabel = new QLabel(u"前缀"_s, GroupBox1);
    prefixLabel->setBuddy(Edit1);
    g1->addWidget(RadioButton1, 0, 0, 1, 2);
    g1->addWidget(RadioButton2, 1, 0, 1, 2);
    g1->addWidget(prefixLabel, 2, 0);
    g1->addWidget(Edit1, 2, 1);
    right->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(u"通过使用部门控制"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->addWidget(new QLabel(u"只能查询以下部门的设备记录"_s, GroupBox2), 0, 0, 1, 2);
    ListView1 = newList(GroupBox2, u"ListView1"_s);
    g2->addWidget(ListView1, 1, 0, 3, 1);
    btnAdd1 = new QPushButton(u"添加"_s, GroupBox2);
    btnAdd1->setObjectName(u"btnAdd1"_s);
    btnAdd1->setAutoDefault(false);
    btnDelete1 = new QPushButton(u"删除"_s, GroupBox2);
    btnDelete1->setObjectName(u"btnDelete1"_s);
    btnDelete1->setAutoDefault(false);
    g2->addWidget(btnAdd1, 1, 1);
    g2->addWidget(btnDelete1, 2, 1);
    g2->setRowStretch(3, 1);
    right->addWidget(GroupBox2, 1);

    GroupBox3 = new QGroupBox(u"对信息的保密控制,请在允许查看的信息前打钩"_s, this);
    GroupBox3->setObjectName(u"GroupBox3"_s);
    auto *g3 = new QVBoxLayout(GroupBox3);
    CheckBox1 = newCheck(GroupBox3, u"CheckBox1"_s, u"设备原值"_s);
    CheckBox2 = newCheck(GroupBox3, u"CheckBox2"_s, u"型号规格(默认)"_s);
    CheckBox3 = newCheck(GroupBox3, u"CheckBox3"_s, u"制造厂家(默认)"_s);
    CheckBox4 = newCheck(GroupBox3, u"CheckBox4"_s, u"用户只能修改当天的设备"_s);
    CheckBox5 = newCheck(GroupBox3, u"CheckBox5"_s, u"启动时提示待批的设备变更申请"_s);
    for (QCheckBox *c : { CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5 })
        g3->addWidget(c);
    right->addWidget(GroupBox3);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    OkBtn1 = new QPushButton(u"确定"_s, this);
    OkBtn1->setObjectName(u"OkBtn1"_s);
    OkBtn1->setDefault(true);
    CancelBtn1 = new QPushButton(u"取消"_s, this);
    CancelBtn1->setObjectName(u"CancelBtn1"_s);
    buttons->addWidget(OkBtn1);
    buttons->addWidget(CancelBtn1);
    outer->addLayout(buttons);

    // every change lands in the selected operator's record at once
    connect(RadioButton1, &QRadioButton::toggled, this,
            [this](bool on) { write([on](TCodeRightData &r) { r.IsFree = on; }); });
    // Only RadioButton1 is connected: the two buttons share a parent and exclude each other, so
    // choosing RadioButton2 unchecks RadioButton1, and its toggled(false) clears IsFree.
    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString &text) { write([&text](TCodeRightData &r) { r.Prefix = text; }); });
    // flag binds a check box to one bool member of the record through a pointer-to-member, so each
    // toggle sets record.*member to the box's new state.
    const auto flag = [this](QCheckBox *box, bool TCodeRightData::*member) {
        QObject::connect(box, &QCheckBox::toggled, this,
                         [this, member](bool on) { write([member, on](TCodeRightData &r) { r.*member = on; }); });
    };
    flag(CheckBox1, &TCodeRightData::ValueVisible);
    flag(CheckBox2, &TCodeRightData::PartnoVisible);
    flag(CheckBox3, &TCodeRightData::FactoryVisible);
    flag(CheckBox4, &TCodeRightData::DayEdit);
    flag(CheckBox5, &TCodeRightData::ChangeHint);

    // Changing the selected operator refills every control from that operator's record.
    connect(ListBox1, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
    ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TCodeRightEditorFrm::btnAdd1Click);
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TCodeRightEditorFrm::btnDelete1Click);
    ConnectCommand(OkBtn1, &QPushButton::clicked, this, &TCodeRightEditorFrm::btnOk1Click);
    connect(CancelBtn1, &QPushButton::clicked, this, &QDialog::reject);

    // The records are read in the constructor, so the window opens on the first operator, or with
    // the groups disabled when there are none.
    reload();
}

void TCodeRightEditorFrm::reload()
{
    m_rights = LoadCodeRights();
    // m_loaded keeps the records as read, the baseline that SaveCodeRights receives next to the
    // edited m_rights.
    m_loaded = m_rights;
    ListBox1->clear();
    for (qsizetype i = 0; i < m_rights.size(); ++i) {
        auto *item = new QTreeWidgetItem(ListBox1, QStringList { m_rights.at(i).LoginId });
        // The row stores its index into m_rights; Selected reads it back, and it stays valid until
        // the next reload rebuilds both the list and the records.
        item->setData(0, Qt::UserRole, IntRef(int(i)));
    }
    if (ListBox1->topLevelItemCount() > 0)
        ListBox1->setCurrentItem(ListBox1->topLevelItem(0));
    // Called even with no operators, so the controls show the default record and the groups are
    // turned off.
    showSelected();
}

TCodeRightData *TCodeRightEditorFrm::Selected()
{
    const QTreeWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return nullptr;
    const int index = IntOf(item->data(0, Qt::UserRole));
    // An index outside m_rights gives nullptr rather than a wrong record.
    return index >= 0 && index < m_rights.size() ? &m_rights[index] : nullptr;
}

bool TCodeRightEditorFrm::SelectOperator(const QString &loginId)
{
    for (int i = 0; i < ListBox1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListBox1->topLevelItem(i);
        // Matches the row text, the login id, exactly; the first match wins, and selecting it
        // refills the controls.
        if (item->text(0) == loginId) {
            ListBox1->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TCodeRightEditorFrm::write(const std::function<void(TCodeRightData &)> &change)
{
    // While showSelected fills the controls, their signals land here. Ignoring them keeps a record
    // from being rewritten with what the controls make of it, such as a prefix that Edit1's
    // 50-character limit has cut short.
    if (m_showing)
        return;
    if (TCodeRightData *r = Selected())
        change(*r);
}

void TCodeRightEditorFrm::showDepts(const TDeptDatas &depts)
{
    ListView1->clear();
    for (const TDeptData &d : depts) {
        auto *item = new QTreeWidgetItem(ListView1, QStringList { d.Name });
        item->setData(0, Qt::UserRole, IntRef(d.Id));
    }
}

void TCodeRightEditorFrm::showSelected()
{
    m_showing = true;
    const TCodeRightData *r = Selected();
    // With nothing selected, a default record fills the controls and the three groups are
    // disabled, so no edit can be made without a record to hold it.
    const TCodeRightData empty {};
    const TCodeRightData &rec = r ? *r : empty;
    lblOperator1->setText(rec.LoginId);
    (rec.IsFree ? RadioButton1 : RadioButton2)->setChecked(true);
    Edit1->setText(rec.Prefix);
    showDepts(rec.Depts);
    CheckBox1->setChecked(rec.ValueVisible);
    CheckBox2->setChecked(rec.PartnoVisible);
    CheckBox3->setChecked(rec.FactoryVisible);
    CheckBox4->setChecked(rec.DayEdit);
    CheckBox5->setChecked(rec.ChangeHint);
    for (QWidget *w : std::initializer_list<QWidget *> { GroupBox1, GroupBox2, GroupBox3 })
        w->setEnabled(r != nullptr);
    m_showing = false;
}

void TCodeRightEditorFrm::btnAdd1Click()
{
    TCodeRightData *r = Selected();
    if (!r)
        return;
    // The picker works on a copy so that the list can show each pick as it is made; the copy
    // replaces the record's list only when the picker is accepted.
    TDeptDatas depts = r->Depts;
    const bool ok = PickDept(this, -1, [this, &depts](const TDeptData &picked) {
        // A department already listed, compared by Id, is skipped, so picking it twice adds it
        // once.
        for (const TDeptData &d : depts)
            if (d.Id == picked.Id)
                return; // listed already
        depts << picked;
        showDepts(depts);
    });
    if (ok)
        r->Depts = depts;
    // Shows the record's own list again, which after a cancel drops the picks shown during
    // picking: with A listed, picking B and then cancelling shows A alone.
    showDepts(r->Depts);
}

void TCodeRightEditorFrm::btnDelete1Click()
{
    TCodeRightData *r = Selected();
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!r || !item)
        return;
    // The row is the index into Depts because showDepts lists them in order; a row beyond the list
    // is ignored.
    const int row = ListView1->indexOfTopLevelItem(item);
    if (row < 0 || row >= r->Depts.size())
        return;
    r->Depts.removeAt(row);
    showDepts(r->Depts);
    // The selection stays on the same row or moves to the new last one: deleting row 2 of three
    // selects row 1, and deleting row 0 selects the new row 0. An emptied list has no selection.
    if (!r->Depts.isEmpty())
        ListView1->setCurrentItem(ListView1->topLevelItem(std::min<int>(row, int(r->Depts.size()) - 1)));
}

void TCodeRightEditorFrm::btnOk1Click()
{
    // The dialog closes only when SaveOrReload reports true; the second lambda hands it reload,
    // which rereads m_rights and m_loaded and refills the window.
    if (SaveOrReload([this] { return SaveCodeRights(m_rights, m_loaded); }, [this] { reload(); }))
        accept();
}

void EditCodeRights(QWidget *parent)
{
    // The right is checked before the window is built, and so before the constructor first reads
    // the records.
    CurrentOperator->CheckRight(Rights::CodeRight);
    TCodeRightEditorFrm form(parent ? parent : ZqMainForm());
    ExecModal(&form);
}
