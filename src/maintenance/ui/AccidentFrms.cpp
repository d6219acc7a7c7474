/*
 * Builds the three accident windows and the functions that open them: a modal picker of reports,
 * an editor for one report, and a filtered list of reports. The editor reads a record with
 * TAccident::Load, writes it into its boxes through display() inside quietly(), and rebuilds a
 * record from the boxes with Data(). A save or delete runs through SaveOrReload and then calls
 * notify(), whose singleton signal makes each open list reread its rows. A list that opens an
 * editor binds callbacks to it, so stepping follows the list's rows and saves or deletes update
 * that list's set. Lists and editors share the notifier, and ShowAccidentList keeps at most one
 * list in a static guarded pointer.
 */
#include "AccidentFrms.h"

#include "AccidentCountFrm.h"
#include "RepairEditFrm.h"
#include "changes/ui/ChangeEditFrm.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/ColumnLimits.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/FilterPanel.h"
#include "proj/PickListSet.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The template groups of one accident report and of the list.
constexpr int AccidentPrintGroup = 135;
constexpr int AccidentListPrintGroup = 116;

// Named edit box; readOnly is for boxes the user only reads, such as the item's code and name in
// the editor.
TzqEdit *edit(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// A 28-pixel "..." button that sits beside a read-only record box and opens its picker.
QPushButton *dotsButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(u"..."_s, parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    return b;
}

// Used by both the editor and the list, which each keep the result as their ToolBar1.
QToolBar *newToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return bar;
}

// Called only after a save or delete has succeeded, so lists reload only for real changes.
void notify(int id)
{
    TAccidentNotifier::Instance()->Notify(id);
}

} // namespace

// A function-local static, created on the first call and then shared by all editors and lists for
// the program's life.
TAccidentNotifier *TAccidentNotifier::Instance()
{
    static TAccidentNotifier notifier;
    return &notifier;
}

// ---------------------------------------------------------------------------
// The open dialog

TAccidentOpenFrm::TAccidentOpenFrm(QWidget *parent)
    : TaFrm(parent)
    , m_set(std::make_unique<TAccidentSet>())
{
    setObjectName(u"AccidentOpenFrm"_s);
    setWindowTitle(u"打开..."_s);
    setModal(true);
    resize(630, 500);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout();
    edtAccdate1 = NewFilterDateBox(this, u"edtAccdate1"_s);
    edtAccdate2 = NewFilterDateBox(this, u"edtAccdate2"_s);
    bar->addWidget(new QLabel(u"事故日期"_s, this));
    bar->addWidget(edtAccdate1);
    bar->addWidget(new QLabel(u"截止日期"_s, this));
    bar->addWidget(edtAccdate2);
    btnFind1 = new QPushButton(u"查询"_s, this);
    btnFind1->setObjectName(u"btnFind1"_s);
    bar->addWidget(btnFind1);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *gridPanel = new QWidget(this);
    // The grid shows the set's dataset, so each Open of the set refills the grid.
    Grid1 = new TGridcx(gridPanel, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);

    layout->addLayout(NewOkCancelRow(this, btnOk1, btnCancel1));

    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TAccidentOpenFrm::FindAction);
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TAccidentOpenFrm::OkAction);
    // A double click picks the row, the same as "确定".
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TAccidentOpenFrm::OkAction);
    // Cancel is a plain connection, so it closes the dialog with reject and hands no key to
    // OnPick.
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);

    // the newest reports at first
    m_set->Where->Clear();
    // Where is cleared before the first query so that it carries no date limits, and only the
    // NewestCount newest rows are read.
    m_set->Open(NewestCount);
}

TAccidentOpenFrm::~TAccidentOpenFrm() = default;

void TAccidentOpenFrm::ShowHelp(const QString &topic)
{
    // An empty topic with a parent resolves to the help of the parent's top-level window, so help
    // in the dialog shows the editor's page; a given topic passes through unchanged.
    TaFrm::ShowHelp(topic.isEmpty() && parentWidget() ? HelpTopicOf(parentWidget()->window()) : topic);
}

void TAccidentOpenFrm::FindAction()
{
    TAccidentWhere *w = m_set->Where;
    // Clearing first drops the bounds of the previous search; an empty date box then leaves its
    // bound unset, so a range may be open at either end.
    w->Clear();
    // the end date takes in its whole day
    const QVariant from = edtAccdate1->AsDate(), to = edtAccdate2->AsDate();
    if (!from.isNull())
        w->AccDate1Fld->SetAsDateTime(QDateTime(from.toDate(), QTime(0, 0)));
    if (!to.isNull())
        w->AccDate2Fld->SetAsDateTime(QDateTime(to.toDate(), QTime(0, 0)));
    // Opened without a count, unlike the constructor, so every match is read.
    m_set->Open();
}

void TAccidentOpenFrm::OkAction()
{
    // With no query open or no rows there is no key to hand on.
    if (!m_set->Active() || m_set->DataSet()->IsEmpty())
        return;
    const int id = m_set->IdFld->AsInteger();
    // The dialog closes only when OnPick exists and returns true; the editor's OnPick fails when
    // the report can no longer be loaded, and the dialog then stays open.
    if (OnPick && OnPick(id))
        accept();
}

// ---------------------------------------------------------------------------
// The editor

TAccidentEditorFrm::TAccidentEditorFrm(QWidget *parent)
    : TWinFrm(parent)
{
    setObjectName(u"AccidentEditorFrm"_s);
    setWindowTitle(u"事故报告"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);

    ToolBar1 = newToolBar(this);
    actNew1 = NewToolAction(ToolBar1, u"actNew1"_s, u"添加"_s, QStyle::SP_FileIcon);
    actDelete1 = NewToolAction(ToolBar1, u"actDelete1"_s, u"删除"_s, QStyle::SP_TrashIcon);
    actOpen1 = NewToolAction(ToolBar1, u"actOpen1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    actPrior1 = NewToolAction(ToolBar1, u"actPrior1"_s, u"前一张"_s, QStyle::SP_ArrowBack);
    actNext1 = NewToolAction(ToolBar1, u"actNext1"_s, u"后一张"_s, QStyle::SP_ArrowForward);
    ToolBar1->addSeparator();
    actPrint1 = NewToolAction(ToolBar1, u"actPrint1"_s, u"打印"_s, QStyle::SP_DriveFDIcon);
    actRepair1 = NewToolAction(ToolBar1, u"actRepair1"_s, u"维修"_s, QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    actExit1 = NewToolAction(ToolBar1, u"actExit1"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    auto *body = new QWidget(this);
    body->setObjectName(u"pnlEdit1"_s);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 6, 10, 0);
    lblTitle1 = new QLabel(u"事故报告单"_s, body);
    lblTitle1->setObjectName(u"lblTitle1"_s);
    QFont heading = lblTitle1->font();
    heading.setPointSize(heading.pointSize() + 6);
    heading.setBold(true);
    lblTitle1->setFont(heading);
    lblTitle1->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(lblTitle1);
    lblCode1 = new QLabel(body);
    lblCode1->setObjectName(u"lblCode1"_s);
    lblCode1->setAlignment(Qt::AlignRight);
    bodyLayout->addWidget(lblCode1);

    // The four item boxes are read-only: only NewAccident or a loaded record fills them.
    Edit4 = edit(body, u"Edit4"_s, true);
    Edit5 = edit(body, u"Edit5"_s, true);
    Edit6 = edit(body, u"Edit6"_s, true);
    Edit7 = edit(body, u"Edit7"_s, true);
    dtpAccDate1 = new TzqDateTimePicker(body);
    dtpAccDate1->setObjectName(u"dtpAccDate1"_s);
    // The department is never typed; btnDept1's picker fills it.
    edtDept1 = new TzqRecEdit(body);
    edtDept1->setObjectName(u"edtDept1"_s);
    edtDept1->setReadOnly(true);
    btnDept1 = dotsButton(body, u"btnDept1"_s);
    Edit2 = edit(body, u"Edit2"_s);
    Edit1 = edit(body, u"Edit1"_s);
    Edit3 = edit(body, u"Edit3"_s);
    Edit8 = edit(body, u"Edit8"_s);
    cmbAccClass1 = NewPickListBox(body, u"cmbAccClass1"_s, PickListSlot::AccidentGrade);
    cmbAccProp1 = NewPickListBox(body, u"cmbAccProp1"_s, PickListSlot::AccidentNature);
    edtAccMoney1 = edit(body, u"edtAccMoney1"_s);
    // etNumber limits the loss box to numbers, and AsVariant later reads it as a number, or as
    // null when it is empty.
    edtAccMoney1->SetEditType(etNumber);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Each label goes right-aligned before its box and is the box's buddy; columns 1 and 3
    // stretch, so the boxes take the spare width.
    const auto add = [grid, body](const QString &label, QWidget *box, int row, int column) {
        auto *l = new QLabel(label, body);
        l->setBuddy(box);
        grid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, column + 1);
    };
    add(u"设备编号"_s, Edit4, 0, 0);
    add(u"设备名称"_s, Edit5, 0, 2);
    add(u"型号规格"_s, Edit6, 1, 0);
    add(u"制造厂商"_s, Edit7, 1, 2);
    add(u"事故日期"_s, dtpAccDate1, 2, 0);
    add(u"事故部门"_s, WithButton(body, edtDept1, btnDept1), 2, 2);
    add(u"事故地点"_s, Edit2, 3, 0);
    add(u"责任人"_s, Edit1, 3, 2);
    add(u"设备状态"_s, Edit3, 4, 0);
    add(u"报告人"_s, Edit8, 4, 2);
    add(u"事故级别"_s, cmbAccClass1, 5, 0);
    add(u"事故性质"_s, cmbAccProp1, 5, 2);
    add(u"经济损失"_s, edtAccMoney1, 6, 0);
    bodyLayout->addLayout(grid);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(u"PageControl1"_s);
    const auto page = [this](const QString &name, const QString &caption) {
        auto *memo = new TzqMemo(PageControl1);
        memo->setObjectName(name);
        PageControl1->addTab(memo, caption);
        return memo;
    };
    Memo1 = page(u"Memo1"_s, u"事故经过"_s);
    Memo2 = page(u"Memo2"_s, u"事故调查"_s);
    Memo3 = page(u"Memo3"_s, u"防范总结"_s);
    bodyLayout->addWidget(PageControl1, 1);
    layout->addWidget(body, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    btnOk1 = new QPushButton(u"确定"_s, this);
    btnOk1->setObjectName(u"btnOk1"_s);
    btnCancel1 = new QPushButton(u"取消"_s, this);
    btnCancel1->setObjectName(u"btnCancel1"_s);
    buttons->addWidget(btnOk1);
    buttons->addWidget(btnCancel1);
    layout->addLayout(buttons);

    // setMode enables or disables every widget in this list together, which includes the read-only
    // item boxes and btnDept1, so a blank editor offers nothing to edit.
    m_fields = { Edit4, Edit5, Edit6,        Edit7,       dtpAccDate1,  edtDept1, btnDept1, Edit2, Edit1,
                 Edit3, Edit8, cmbAccClass1, cmbAccProp1, edtAccMoney1, Memo1,    Memo2,    Memo3 };
    const auto changed = [this] { fieldChanged(); };
    // The item boxes are not watched, because only code fills them.
    for (TzqEdit *e : { Edit2, Edit1, Edit3, Edit8, edtAccMoney1 })
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(edtDept1, &TzqRecEdit::RecordChanged, this, changed);
    connect(dtpAccDate1, &TzqDateTimePicker::changed, this, changed);
    // Both signals are needed because the lists are editable: typed text changes editTextChanged
    // without changing the index.
    for (TzqComboBox *c : { cmbAccClass1, cmbAccProp1 }) {
        connect(c, &QComboBox::currentIndexChanged, this, changed);
        connect(c, &QComboBox::editTextChanged, this, changed);
    }
    for (TzqMemo *m : { Memo1, Memo2, Memo3 })
        connect(m, &QPlainTextEdit::textChanged, this, changed);

    ConnectCommand(actNew1, &QAction::triggered, this, &TAccidentEditorFrm::NewAction);
    ConnectCommand(actDelete1, &QAction::triggered, this, &TAccidentEditorFrm::DeleteAction);
    ConnectCommand(actOpen1, &QAction::triggered, this, &TAccidentEditorFrm::OpenAction);
    ConnectCommand(actPrior1, &QAction::triggered, this, &TAccidentEditorFrm::PriorAction);
    ConnectCommand(actNext1, &QAction::triggered, this, &TAccidentEditorFrm::NextAction);
    ConnectCommand(actPrint1, &QAction::triggered, this, &TAccidentEditorFrm::PrintAction);
    // 维修: a repair order of the report shown
    ConnectCommand(actRepair1, &QAction::triggered, this, [this] {
        // Delegates to NewAccidentRepair only in saved mode; setMode also disables the action
        // otherwise.
        if (m_mode == mdSaved)
            NewAccidentRepair(m_data);
    });
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TAccidentEditorFrm::OkAction);
    ConnectCommand(btnCancel1, &QPushButton::clicked, this, &TAccidentEditorFrm::CancelAction);
    ConnectCommand(btnDept1, &QPushButton::clicked, this, [this] { edtDept1->PickDeptAction(); });
    // closing asks its question outside any command, so that "是" can save
    connect(actExit1, &QAction::triggered, this, &QWidget::close);

    LimitToColumns(this, u"accidents"_s);
    // Never smaller than 640 by 560, even when the size hint is smaller.
    resize(qMax(sizeHint().width(), 640), qMax(sizeHint().height(), 560));
    // Filling the blank record inside quietly keeps fieldChanged from reacting; blank mode then
    // disables the boxes.
    quietly([this] { display(TAccidentData()); });
    setMode(mdBlank);
}

TAccidentEditorFrm::~TAccidentEditorFrm() = default;

// Restores the previous flag, not false, so nested calls work; the catch restores it before
// rethrowing, so an exception never leaves the editor blind to later edits.
void TAccidentEditorFrm::quietly(const std::function<void()> &fill)
{
    const bool was = m_quiet;
    m_quiet = true;
    try {
        fill();
    } catch (...) {
        m_quiet = was;
        throw;
    }
    m_quiet = was;
}

void TAccidentEditorFrm::display(const TAccidentData &d)
{
    // Kept first because Data() starts from m_data, which carries the fields that have no editable
    // box: the key, the item and the number.
    m_data = d;
    lblCode1->setText(u"NO."_s + d.Code);
    Edit4->setText(d.AssetCode);
    Edit5->setText(d.AssetName);
    Edit6->setText(d.AssetPartno);
    Edit7->setText(d.AssetManufactory);
    // A report without a date shows today in the picker, and Data() then stores that day at
    // midnight.
    dtpAccDate1->SetAsDate(d.AccDate.isNull() ? QVariant(QDate::currentDate()) : QVariant(d.AccDate.toDate()));
    // A department is shown only for a positive key; otherwise the box is emptied.
    if (d.AccDeptId > 0) {
        TDeptData dept;
        dept.Id = d.AccDeptId;
        dept.Code = d.AccDeptCode;
        dept.Name = d.AccDeptName;
        edtDept1->SetDept(dept);
    } else
        edtDept1->ClearRecord();
    Edit2->setText(d.AccFixplace);
    Edit1->setText(d.AccFunctionary);
    Edit3->setText(d.AccStatus);
    Edit8->setText(d.Reportman);
    cmbAccClass1->setEditText(d.AccClass);
    cmbAccProp1->setEditText(d.AccProp);
    edtAccMoney1->SetAsVariant(d.AccMoney);
    Memo1->setPlainText(d.AccBrief);
    Memo2->setPlainText(d.Invests);
    Memo3->setPlainText(d.Summery);
}

TAccidentData TAccidentEditorFrm::Data() const
{
    // Starts from the shown record, so the key, the item and the number pass through unchanged.
    TAccidentData d = m_data;
    // the day as picked; a stored time of day stays while the day does
    const QVariant day = dtpAccDate1->AsDate();
    // Example: a stored 14:30 stays 14:30 while the picker keeps the same day; picking another day
    // gives midnight of that day.
    if (day.isNull())
        d.AccDate = QVariant();
    else if (m_data.AccDate.isNull() || m_data.AccDate.toDate() != day.toDate())
        d.AccDate = QDateTime(day.toDate(), QTime(0, 0));
    if (const TDeptData *dept = edtDept1->Dept()) {
        d.AccDeptId = dept->Id;
        d.AccDeptCode = dept->Code;
        d.AccDeptName = dept->Name;
    } else {
        d.AccDeptId = 0;
        d.AccDeptCode.clear();
        d.AccDeptName.clear();
    }
    d.AccFixplace = Edit2->text();
    d.AccFunctionary = Edit1->text();
    d.AccStatus = Edit3->text();
    d.Reportman = Edit8->text();
    // currentText is used, so free text typed into the grade or nature box is saved as it stands.
    d.AccClass = cmbAccClass1->currentText();
    d.AccProp = cmbAccProp1->currentText();
    d.AccMoney = edtAccMoney1->AsVariant();
    d.AccBrief = Memo1->toPlainText();
    d.Invests = Memo2->toPlainText();
    d.Summery = Memo3->toPlainText();
    return d;
}

void TAccidentEditorFrm::fieldChanged()
{
    // Only a saved report turns into editing; while display() fills the boxes m_quiet blocks this,
    // and in blank mode the boxes are disabled.
    if (!m_quiet && m_mode == mdSaved)
        setMode(mdEditing);
}

void TAccidentEditorFrm::setMode(int mode)
{
    // Blank enables only New and Open. Saved enables every toolbar action and the boxes, but not
    // OK or Cancel. Editing enables the boxes, OK and Cancel, and disables New, Open, Delete,
    // stepping, Print and Repair.
    m_mode = mode;
    const bool saved = mode == mdSaved, editing = mode == mdEditing;
    actNew1->setEnabled(!editing);
    actOpen1->setEnabled(!editing);
    for (QAction *a : { actDelete1, actPrior1, actNext1 })
        a->setEnabled(saved);
    actPrint1->setEnabled(saved);
    actRepair1->setEnabled(saved);
    btnOk1->setEnabled(editing);
    btnCancel1->setEnabled(editing);
    for (QWidget *w : std::as_const(m_fields))
        w->setEnabled(saved || editing);
}

std::function<void()> TAccidentEditorFrm::reloader()
{
    // The key is taken now, so the reload targets the report shown when the save or delete began;
    // a new report (key 0) reloads nothing.
    const int id = m_data.Id;
    return [this, id] {
        if (id > 0)
            LoadAccident(id);
    };
}

bool TAccidentEditorFrm::LoadAccident(int id)
{
    TAccidentData d;
    // A key of zero or less fails without a query; on failure the boxes and mode stay as they
    // were.
    if (id <= 0 || !TAccident::Load(id, d))
        return false;
    quietly([&] { display(d); });
    setMode(mdSaved);
    return true;
}

void TAccidentEditorFrm::NewAccident(const TAssetData &asset)
{
    TAccidentData d;
    d.AssetId = asset.Id;
    d.AssetCode = asset.Code;
    d.AssetName = asset.EqiName;
    // With no CurrentCodeRight everything shows; otherwise model and maker appear only when the
    // right allows it, and HiddenValueText replaces them when it doesn't.
    const bool partno = !CurrentCodeRight || CurrentCodeRight->PartnoVisible;
    const bool factory = !CurrentCodeRight || CurrentCodeRight->FactoryVisible;
    d.AssetPartno = partno ? asset.PartNo : HiddenValueText();
    d.AssetManufactory = factory ? asset.Manufactory : HiddenValueText();
    d.AccDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    // an item without a department gives a report without one
    d.AccDeptId = asset.UseDeptId.isNull() ? 0 : asset.UseDeptId.toInt();
    // Only the name is copied, and only with a positive key; the department code stays empty.
    d.AccDeptName = d.AccDeptId > 0 ? asset.UseDeptName : QString();
    d.AccFixplace = asset.FixPlace;
    d.AccFunctionary = asset.Functionary;
    d.AccStatus = asset.Status.Name;
    quietly([&] { display(d); });
    // The report has key 0 and goes straight into editing, so "确定" saves it as new.
    setMode(mdEditing);
}

void TAccidentEditorFrm::NewAction()
{
    // the picker starts on the item shown
    TAssetData asset;
    // Only the key is set, enough for the picker to start on the item now shown; PickAsset fills
    // the rest when the user picks one.
    asset.Id = m_data.AssetId;
    if (PickAsset(this, asset))
        NewAccident(asset);
}

bool TAccidentEditorFrm::OkAction()
{
    if (m_mode != mdEditing)
        return false;
    TAccidentData d = Data();
    // Stays true when SaveOrReload returns false without running the save, so "保存失败" appears only
    // for a save that ran and failed.
    bool refused = true;
    const bool saved = SaveOrReload(
        [&] {
            const bool done = TAccident::Save(d);
            refused = false;
            return done;
        },
        reloader());
    if (!saved) {
        if (!refused)
            ShowInfo(u"保存失败"_s);
        return false;
    }
    // show what is stored now
    if (!LoadAccident(d.Id)) {
        quietly([&] { display(d); });
        setMode(mdSaved);
    }
    // The list receives m_data, the record as reloaded, not the boxes' values.
    if (OnSaved)
        OnSaved(m_data);
    notify(m_data.Id);
    return true;
}

void TAccidentEditorFrm::CancelAction()
{
    // A stored report is reloaded, which discards the edits; a new report, or one that no longer
    // loads, leaves the editor blank.
    if (m_data.Id > 0 && LoadAccident(m_data.Id))
        return;
    quietly([this] { display(TAccidentData()); });
    setMode(mdBlank);
}

bool TAccidentEditorFrm::DeleteAction()
{
    if (m_mode != mdSaved)
        return false;
    // Taken before display() clears m_data, because the callback and notify need the key
    // afterwards.
    const int id = m_data.Id;
    // Delete gets Data(); in saved mode this matches the shown record, since any edit would have
    // switched to editing.
    if (!SaveOrReload([this] { return TAccident::Delete(Data()); }, reloader()))
        return false;
    if (OnDeleted)
        OnDeleted(id);
    quietly([this] { display(TAccidentData()); });
    setMode(mdBlank);
    notify(id);
    return true;
}

void TAccidentEditorFrm::OpenAction()
{
    // The editor is the dialog's parent, which is what lets the dialog's ShowHelp find the
    // editor's topic.
    TAccidentOpenFrm dialog(this);
    dialog.OnPick = [this](int id) { return LoadAccident(id); };
    ExecModal(&dialog);
}

void TAccidentEditorFrm::step(bool forward)
{
    int id = m_data.Id;
    // A bound list decides the neighbour and moves id in place; false means there is none in that
    // direction. Without a list, TAccident::Seek is asked, with 2 going forward and 1 going back,
    // and a result of zero or less stops.
    if (forward ? OnNext : OnPrior) {
        if (!(forward ? OnNext(id) : OnPrior(id)))
            return;
    } else if (!TAccident::Seek(id, forward ? 2 : 1) || id <= 0)
        return;
    // If the neighbour no longer loads, the current report stays shown.
    LoadAccident(id);
}

void TAccidentEditorFrm::PrintAction()
{
    // Only a stored report prints, and from a fresh single-record query, so unsaved edits never
    // reach the paper.
    if (m_data.Id <= 0)
        return;
    TAccident::CanPrint();
    const std::unique_ptr<TQuerySet> record = OpenSingleRecord<TAccidentSet>(m_data.Id);
    // record stays in scope until PrintDialog returns, so its dataset lives for the whole dialog.
    TProjRep::PrintDialog(this, { record->DataSet() }, AccidentPrintGroup);
}

void TAccidentEditorFrm::closeEvent(QCloseEvent *event)
{
    // Only editing asks; MayCloseEdited is given OkAction as the save, and ignoring the event
    // keeps the window open.
    if (m_mode == mdEditing && !MayCloseEdited(this, [this] { return OkAction(); })) {
        event->ignore();
        return;
    }
    TWinFrm::closeEvent(event);
}

// ---------------------------------------------------------------------------
// The list

TAccidentListFrm::TAccidentListFrm(QWidget *parent)
    : TListFrm(parent)
    , m_set(std::make_unique<TAccidentList>())
{
    setObjectName(u"AccidentListFrm"_s);
    setWindowTitle(u"设备事故"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The menu's two checkable actions are returned through ToolBarAction1 and FindPanelAction1
    // and are wired below to show or hide the bars.
    MenuBar1 = NewListViewMenu(this, ToolBarAction1, FindPanelAction1);
    layout->setMenuBar(MenuBar1);

    ToolBar1 = newToolBar(this);
    NewAction1 = NewToolAction(ToolBar1, u"NewAction1"_s, u"登记"_s, QStyle::SP_FileIcon);
    EditAction1 = NewToolAction(ToolBar1, u"EditAction1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    PrintAction1 = NewToolAction(ToolBar1, u"PrintAction1"_s, u"打印"_s, QStyle::SP_DriveFDIcon);
    StatAction1 = NewToolAction(ToolBar1, u"StatAction1"_s, u"统计"_s, QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    CloseAction1 = NewToolAction(ToolBar1, u"CloseAction1"_s, u"返回"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    buildFilter();
    layout->addWidget(FindPanel1);

    auto *gridPanel = new QWidget(this);
    Grid1 = new TGridcx(gridPanel, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);

    connect(ToolBarAction1, &QAction::toggled, ToolBar1, &QWidget::setVisible);
    connect(FindPanelAction1, &QAction::toggled, FindPanel1, &QWidget::setVisible);
    connect(CloseAction1, &QAction::triggered, this, &QWidget::close);
    ConnectCommand(NewAction1, &QAction::triggered, this, &TAccidentListFrm::NewAction);
    // Opens or raises the count window with this list as owner.
    ConnectCommand(StatAction1, &QAction::triggered, this, [this] { ShowAccidentCount(this); });
    ConnectCommand(EditAction1, &QAction::triggered, this, &TAccidentListFrm::OpenAction);
    ConnectCommand(PrintAction1, &QAction::triggered, this, &TAccidentListFrm::PrintAction);
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TAccidentListFrm::OpenAction);
    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TAccidentListFrm::FindAction);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TAccidentListFrm::ResetAction);
    // The key in the signal is ignored: any saved or deleted report rereads the whole list.
    // Because the connection's context is the list, it ends when the list is destroyed.
    connect(TAccidentNotifier::Instance(), &TAccidentNotifier::changed, this,
            [this] { RunReaction(this, [this] { Reload(); }); });

    // every report at first
    m_set->Where->Clear();
    // Where is cleared, so the first query has no conditions.
    m_set->Open();
}

TAccidentListFrm::~TAccidentListFrm() = default;

void TAccidentListFrm::buildFilter()
{
    FindPanel1 = new QWidget(this);
    FindPanel1->setObjectName(u"FindPanel1"_s);
    // The layout object lives only during this call; the boxes it places stay as children of
    // FindPanel1.
    TFilterLayout filter(FindPanel1, u"查询"_s, btnFind1, btnReset1);
    const auto add
        = [&filter](const QString &label, QWidget *box, int row, int column) { filter.Add(label, box, row, column); };

    edtAccDate1 = NewFilterDateBox(FindPanel1, u"edtAccDate1"_s);
    edtAccDate2 = NewFilterDateBox(FindPanel1, u"edtAccDate2"_s);
    edtAccClass1 = NewPickListBox(FindPanel1, u"edtAccClass1"_s, PickListSlot::AccidentGrade);
    edtAccProp1 = NewPickListBox(FindPanel1, u"edtAccProp1"_s, PickListSlot::AccidentNature);
    edtAccMoney1 = edit(FindPanel1, u"edtAccMoney1"_s);
    edtAccMoney2 = edit(FindPanel1, u"edtAccMoney2"_s);
    for (TzqEdit *e : { edtAccMoney1, edtAccMoney2 })
        e->SetEditType(etNumber);
    edtKeyword1 = edit(FindPanel1, u"edtKeyword1"_s);
    edtAssetCode1 = edit(FindPanel1, u"edtAssetCode1"_s);
    edtEquiCata1 = new TzqRecEdit(FindPanel1);
    edtEquiCata1->setObjectName(u"edtEquiCata1"_s);
    edtEquiCata1->setReadOnly(true);
    btnEquiCata1 = dotsButton(FindPanel1, u"btnEquiCata1"_s);
    edtUseDept1 = new TzqRecEdit(FindPanel1);
    edtUseDept1->setObjectName(u"edtUseDept1"_s);
    edtUseDept1->setReadOnly(true);
    btnUseDept1 = dotsButton(FindPanel1, u"btnUseDept1"_s);
    edtIsRepaired1 = new QComboBox(FindPanel1);
    edtIsRepaired1->setObjectName(u"edtIsRepaired1"_s);
    // Index 0 (不限) means no condition; FindAction reads indexes 1 and 2 as yes and no.
    edtIsRepaired1->addItems({ u"不限"_s, u"已维修"_s, u"未维修"_s });

    add(u"事故日期"_s, edtAccDate1, 0, 0);
    add(u"至"_s, edtAccDate2, 0, 2);
    add(u"设备编号"_s, edtAssetCode1, 0, 4);
    add(u"事故级别"_s, edtAccClass1, 1, 0);
    add(u"事故性质"_s, edtAccProp1, 1, 2);
    add(u"设备分类"_s, WithButton(FindPanel1, edtEquiCata1, btnEquiCata1), 1, 4);
    add(u"经济损失"_s, edtAccMoney1, 2, 0);
    add(u"至"_s, edtAccMoney2, 2, 2);
    add(u"使用部门"_s, WithButton(FindPanel1, edtUseDept1, btnUseDept1), 2, 4);
    add(u"关键字"_s, edtKeyword1, 3, 0);
    add(u"是否维修"_s, edtIsRepaired1, 3, 2);

    ConnectCommand(btnEquiCata1, &QPushButton::clicked, this, [this] { edtEquiCata1->PickCataAction(); });
    ConnectCommand(btnUseDept1, &QPushButton::clicked, this, [this] { edtUseDept1->PickDeptAction(); });
    // Enter finds and Escape resets while the focus is in the panel
    new TFilterPanelKeys(
        FindPanel1, [this] { FindAction(); }, [this] { ResetAction(); });
}

void TAccidentListFrm::ResetAction()
{
    // Only the boxes are cleared; the grid keeps its rows until the next "查询".
    for (TzqDateTimePicker *p : { edtAccDate1, edtAccDate2 })
        p->SetAsDate(QVariant());
    for (TzqComboBox *c : { edtAccClass1, edtAccProp1 }) {
        // An index of -1 alone would leave typed text, so the edit text is cleared as well.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    for (TzqEdit *e : { edtAccMoney1, edtAccMoney2, edtKeyword1, edtAssetCode1 })
        e->clear();
    edtEquiCata1->ClearRecord();
    edtUseDept1->ClearRecord();
    edtIsRepaired1->setCurrentIndex(0);
}

void TAccidentListFrm::FindAction()
{
    TAccidentWhere *w = m_set->Where;
    // Cleared first so no condition from the previous search lingers; an empty date or money box
    // leaves its bound unset.
    w->Clear();
    const auto date = [](TField *f, const TzqDateTimePicker *p) {
        const QVariant d = p->AsDate();
        if (!d.isNull())
            f->SetAsDateTime(QDateTime(d.toDate(), QTime(0, 0)));
    };
    // the end date takes in its whole day
    date(w->AccDate1Fld, edtAccDate1);
    date(w->AccDate2Fld, edtAccDate2);
    w->AccClassFld->SetAsString(edtAccClass1->currentText());
    w->AccPropFld->SetAsString(edtAccProp1->currentText());
    const auto money = [](TField *f, const TzqEdit *e) {
        const QVariant v = e->AsVariant();
        if (!v.isNull())
            f->SetAsFloat(v.toDouble());
    };
    money(w->AccMoney1Fld, edtAccMoney1);
    money(w->AccMoney2Fld, edtAccMoney2);
    w->KeywordFld->SetAsString(edtKeyword1->text());
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    // the category and the department with those below them
    if (const TEquiCataData *c = edtEquiCata1->Cata())
        w->EquicataCodeFld->SetAsString(c->Code);
    if (const TDeptData *d = edtUseDept1->Dept())
        w->AccDeptCodeFld->SetAsString(d->Code);
    // Index 1 sets true, index 2 sets false, and index 0 sets nothing.
    if (edtIsRepaired1->currentIndex() > 0)
        w->IsRepairedFld->SetAsBoolean(edtIsRepaired1->currentIndex() == 1);
    m_set->Open();
}

void TAccidentListFrm::PrintAction()
{
    TAccident::CanPrint();
    // Nothing is printed when the grid's check fails.
    if (!Grid1->CheckDataSet())
        return;
    // The filter's dataset goes along so the templates can print the conditions next to the rows.
    TProjRep::PrintDialog(this, { m_set->DataSet(), m_set->Where->DataSet() }, AccidentListPrintGroup);
}

void TAccidentListFrm::Reload()
{
    // A list that was never opened has nothing to reread.
    if (m_set->Active())
        m_set->RefreshAt(m_set->IdFld);
}

void TAccidentListFrm::bind(TAccidentEditorFrm *editor)
{
    // The guarded pointer becomes null when the list is destroyed, so an editor that outlives it
    // steps nowhere and its saves and deletes update no list.
    QPointer<TAccidentListFrm> list(this);
    editor->OnPrior = [list](int &id) { return list && list->Set()->PriorId(id); };
    editor->OnNext = [list](int &id) { return list && list->Set()->NextId(id); };
    editor->OnDeleted = [list](int id) {
        if (list)
            list->Set()->Deleted(id);
    };
    editor->OnSaved = [list](const TAccidentData &d) {
        if (list)
            list->Set()->Saved(d);
    };
}

void TAccidentListFrm::NewAction()
{
    TAssetData asset;
    // Cancelling the item choice opens no editor.
    if (!ChooseAsset(asset, this))
        return;
    // The editor's parent is the main form, not the list, so it stays open when the list closes;
    // bind ties it to the list only through the callbacks.
    auto *editor = new TAccidentEditorFrm(ZqMainForm());
    bind(editor);
    editor->show();
    editor->NewAccident(asset);
}

void TAccidentListFrm::OpenAction()
{
    if (!m_set->Active() || m_set->DataSet()->IsEmpty())
        return;
    // The key of the grid's current row.
    const int id = m_set->IdFld->AsInteger();
    auto *editor = new TAccidentEditorFrm(ZqMainForm());
    bind(editor);
    // A row whose report has gone is never shown: the editor is deleted before it appears.
    if (!editor->LoadAccident(id)) {
        delete editor;
        ShowInfo(u"该记录已不存在."_s);
        return;
    }
    editor->show();
}

// ---------------------------------------------------------------------------

namespace {

QPointer<TAccidentListFrm> &theList()
{
    // A function-local static guarded pointer, which becomes null when the list is destroyed, so
    // the next ShowAccidentList builds a new one.
    static QPointer<TAccidentListFrm> list;
    return list;
}

} // namespace

TAccidentListFrm *OpenAccidentList()
{
    return theList().data();
}

TAccidentListFrm *ShowAccidentList()
{
    // The right is checked on every call, even when an existing list is only raised.
    TAccident::CanOpenList();
    QPointer<TAccidentListFrm> &list = theList();
    // At most one list is built; later calls reuse it.
    if (!list)
        list = new TAccidentListFrm(ZqMainForm());
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

TAccidentEditorFrm *OpenAccidentEditor(int id)
{
    // This editor is bound to no list, so stepping uses TAccident::Seek, and lists learn of its
    // saves only through the notifier.
    auto *editor = new TAccidentEditorFrm(ZqMainForm());
    if (!editor->LoadAccident(id)) {
        delete editor;
        ShowInfo(u"该记录已不存在."_s);
        return nullptr;
    }
    editor->show();
    return editor;
}

TAccidentEditorFrm *NewAccidentEditor(const TAssetData &asset)
{
    // Unbound as well; the editor is shown before it is filled and then waits in editing mode.
    auto *editor = new TAccidentEditorFrm(ZqMainForm());
    editor->show();
    editor->NewAccident(asset);
    return editor;
}
