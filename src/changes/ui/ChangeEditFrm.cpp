/*
 * Builds the shared editor of change requests and its "打开..." dialog, plus the helpers both use. A
 * kind's constructor passes through the base constructor (toolbar, equipment boxes, buttons), adds
 * its own fields, and ends with Finish, which shows a blank request. Every command asks the kind's
 * virtuals to do the data work, wrapped in Quietly so filling boxes is not taken as an edit. Save,
 * delete and approval run through reloadAfterRefusal. setMode then decides which actions and boxes
 * are enabled. A successful change is broadcast through the TChangeNotifier singleton. The open
 * dialog lists either a change set or a plain query set and hands the picked key back through
 * OnPick.
 */
#include "ChangeEditFrm.h"

#include "data/Database.h"
#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/ColumnLimits.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/Gridcx.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetPickFrm.h"
#include "proj/Approval.h"
#include "proj/Operator.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChangeNotifier *TChangeNotifier::Instance()
{
    // A function-local static: built on the first call and shared by every caller, so all views
    // connect to the same signal.
    static TChangeNotifier notifier;
    return &notifier;
}

namespace {

// The table the records of a kind are saved in.
QString kindTable(TChangeKind kind)
{
    // Gives the table whose column limits Finish applies. A value outside the enum falls through
    // to an empty name.
    switch (kind) {
    case TChangeKind::Move:
        return u"moves"_s;
    case TChangeKind::State:
        return u"states"_s;
    case TChangeKind::Discard:
        return u"discards"_s;
    case TChangeKind::Rent:
        return u"rents"_s;
    case TChangeKind::Repair:
        return u"repairs"_s;
    }
    return QString();
}

} // namespace

TPrintGroups PrintGroups(TChangeKind kind)
{
    // The values are in field order: the print right, the record template group, then the list
    // template group. A value outside the enum yields all zeros.
    switch (kind) {
    case TChangeKind::Move:
        return { Rights::MovePrint, 159, 100 };
    case TChangeKind::State:
        return { Rights::StatePrint, 160, 161 };
    case TChangeKind::Discard:
        return { Rights::DiscardPrint, 162, 163 };
    case TChangeKind::Rent:
        return { Rights::RentPrint, 136, 137 };
    case TChangeKind::Repair:
        return { Rights::RepairPrint, 102, 101 };
    }
    return {};
}

bool MayCloseEdited(QWidget *window, const std::function<bool()> &save)
{
    // Cancel keeps the window, No lets it close unsaved, and Yes goes on to save.
    const Prompter::Answer answer
        = GPrompter().YesNoCancel(Prompter::Icon::Information, u"\r\n数据已经修改,是否需要保存?\t"_s);
    if (answer == Prompter::Answer::Cancel)
        return false;
    if (answer == Prompter::Answer::No)
        return true;
    bool saved = false;
    // saved is only set when save returns inside the command. If the command ends without reaching
    // the assignment, the answer stays false and the window keeps what was typed.
    RunCommand(window, [&] { saved = save(); });
    return saved;
}

QString StampText(const QVariant &value)
{
    // Null, invalid, and values that do not convert to a valid date-time all show as an empty box.
    if (value.isNull() || !value.isValid())
        return QString();
    const QDateTime dt = ZqDate::ToDateTime(value);
    return dt.isValid() ? ZqDate::DateTimeToStr(dt) : QString();
}

// ---------------------------------------------------------------------------
// The open dialog

TChangeOpenFrm::TChangeOpenFrm(const TSetup &setup, QWidget *parent)
    : TaFrm(parent)
    , m_setup(setup)
{
    // With MakeSet the dialog keeps a typed pointer in m_set while m_query owns the object, so
    // m_set lives exactly as long as m_query. Without it m_set stays null and openRange takes the
    // query path.
    if (setup.MakeSet) {
        std::unique_ptr<TChangeSet> set = setup.MakeSet();
        m_set = set.get();
        m_query = std::move(set);
    } else
        m_query = setup.MakeQuerySet();
    setWindowTitle(u"打开..."_s);
    setModal(true);
    resize(660, 500);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout();
    // Each picker shows a check box that starts cleared.
    const auto picker = [this](const QString &name) {
        auto *p = new TzqDateTimePicker(this);
        p->setObjectName(name);
        p->SetShowCheckBox(true);
        p->SetChecked(false);
        return p;
    };
    bar->addWidget(new QLabel(setup.Label1, this));
    lkpDate1 = picker(setup.Picker1);
    bar->addWidget(lkpDate1);
    bar->addWidget(new QLabel(setup.Label2, this));
    lkpDate2 = picker(setup.Picker2);
    bar->addWidget(lkpDate2);
    btnFind1 = new QPushButton(u"查找"_s, this);
    btnFind1->setObjectName(u"btnFind1"_s);
    btnReset1 = new QPushButton(u"重置"_s, this);
    btnReset1->setObjectName(u"btnReset1"_s);
    bar->addWidget(btnFind1);
    bar->addWidget(btnReset1);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *gridPanel = new QWidget(this);
    // The grid is bound to m_query's data set, so it works for both a change set and another query
    // set.
    Grid1 = new TGridcx(gridPanel, setup.LayoutKey, m_query->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);

    layout->addLayout(NewOkCancelRow(this, btnOk1, btnCancel1));

    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TChangeOpenFrm::FindAction);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TChangeOpenFrm::ResetAction);
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TChangeOpenFrm::OkAction);
    // A double click runs the same command as "确定".
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TChangeOpenFrm::OkAction);
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);

    // every request at first
    openRange(QVariant(), QVariant());
}

TChangeOpenFrm::~TChangeOpenFrm() = default;

void TChangeOpenFrm::ShowHelp(const QString &topic)
{
    // With no topic given, the dialog shows the help of the window that opened it.
    TaFrm::ShowHelp(topic.isEmpty() && parentWidget() ? HelpTopicOf(parentWidget()->window()) : topic);
}

void TChangeOpenFrm::openRange(const QVariant &from, const QVariant &to)
{
    // For a plain query set, the setup's callback both applies the range and opens the set.
    if (!m_set) {
        m_setup.OpenQueryRange(m_query.get(), from, to);
        return;
    }
    // The filter is cleared first so a previous range does not linger. For example, Reset followed
    // by Find passes two Nulls, SetRange is skipped, and every row is listed again.
    m_set->Filter()->Clear();
    if (!from.isNull() || !to.isNull())
        m_setup.SetRange(m_set->Filter(), from, to);
    m_set->Open();
}

void TChangeOpenFrm::FindAction()
{
    openRange(lkpDate1->AsDate(), lkpDate2->AsDate());
}

void TChangeOpenFrm::ResetAction()
{
    // Only clears the pickers; the list keeps its last range until Find is pressed.
    lkpDate1->SetAsDate(QVariant());
    lkpDate2->SetAsDate(QVariant());
}

void TChangeOpenFrm::OkAction()
{
    // Does nothing on a closed or empty set, so the Id read below always has a current row.
    if (!m_query->Active() || m_query->DataSet()->IsEmpty())
        return;
    const int id = m_query->FieldByName(u"Id"_s)->AsInteger();
    // The dialog stays open when there is no OnPick or it returns false, meaning the editor did
    // not show the record.
    if (OnPick && OnPick(id))
        accept();
}

// ---------------------------------------------------------------------------
// The editor

TChangeEditFrm::TChangeEditFrm(TChangeKind kind, const QString &caption, QWidget *parent)
    : TWinFrm(parent)
    , m_kind(kind)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);

    ToolBar1 = NewToolBar(this);
    const auto action = [this](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        return NewToolAction(ToolBar1, name, text, icon);
    };
    actNew1 = action(u"actNew1"_s, u"新增"_s, QStyle::SP_FileIcon);
    actDelete1 = action(u"actDelete1"_s, u"删除"_s, QStyle::SP_TrashIcon);
    actOpen1 = action(u"actOpen1"_s, u"打开"_s, QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    actPrior1 = action(u"actPrior1"_s, u"上一个"_s, QStyle::SP_ArrowBack);
    actNext1 = action(u"actNext1"_s, u"下一个"_s, QStyle::SP_ArrowForward);
    ToolBar1->addSeparator();
    actPrint1 = action(u"actPrint1"_s, u"打印"_s, QStyle::SP_DriveFDIcon);
    ToolBar1->addSeparator();
    actExit1 = action(u"actExit1"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    auto *body = new QWidget(this);
    body->setObjectName(u"pnlEdit1"_s);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 6, 10, 0);
    FieldGrid = new QGridLayout();
    FieldGrid->setHorizontalSpacing(8);
    FieldGrid->setColumnStretch(1, 1);
    FieldGrid->setColumnStretch(3, 1);
    bodyLayout->addLayout(FieldGrid);
    bodyLayout->addStretch(1);
    layout->addWidget(body, 1);

    const auto box = [this](const QString &name) {
        auto *e = new TzqEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    txtAssetCode1 = box(u"txtAssetCode1"_s);
    txtAssetName1 = box(u"txtAssetName1"_s);
    txtAssetPartno1 = box(u"txtAssetPartno1"_s);
    AddField(u"设备编号"_s, txtAssetCode1, 0, 0);
    AddField(u"设备名称"_s, txtAssetName1, 0, 2);
    AddField(u"型号规格"_s, txtAssetPartno1, 1, 0, 3);
    // Rentals get no stamp boxes. The null pointers are what Finish and ShowStamps test.
    if (kind != TChangeKind::Rent) {
        txtBillman1 = box(u"txtBillman1"_s);
        txtBillTime1 = box(u"txtBillTime1"_s);
        txtCheckman1 = box(u"txtCheckman1"_s);
        txtCheckTime1 = box(u"txtCheckTime1"_s);
    }

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(10, 0, 10, 0);
    // Hidden until setMode enters mdApproved.
    lblApproved1 = new QLabel(Approval::ApprovedEditText(), this);
    lblApproved1->setObjectName(u"lblApproved1"_s);
    lblApproved1->setStyleSheet(u"color: #b00000"_s);
    lblApproved1->setVisible(false);
    buttons->addWidget(lblApproved1);
    buttons->addStretch(1);
    btnOk1 = new QPushButton(u"确定"_s, this);
    btnOk1->setObjectName(u"btnOk1"_s);
    btnCancel1 = new QPushButton(u"取消"_s, this);
    btnCancel1->setObjectName(u"btnCancel1"_s);
    buttons->addWidget(btnOk1);
    buttons->addWidget(btnCancel1);
    // Only requests can be approved, so rentals leave btnCheck1 null and setMode skips it.
    if (kind != TChangeKind::Rent) {
        btnCheck1 = new QPushButton(u"审核"_s, this);
        btnCheck1->setObjectName(u"btnCheck1"_s);
        buttons->addWidget(btnCheck1);
        ConnectCommand(btnCheck1, &QPushButton::clicked, this, &TChangeEditFrm::CheckAction);
    }
    layout->addLayout(buttons);

    ConnectCommand(actNew1, &QAction::triggered, this, &TChangeEditFrm::NewAction);
    ConnectCommand(actDelete1, &QAction::triggered, this, &TChangeEditFrm::DeleteAction);
    ConnectCommand(actOpen1, &QAction::triggered, this, &TChangeEditFrm::OpenAction);
    ConnectCommand(actPrior1, &QAction::triggered, this, &TChangeEditFrm::PriorAction);
    ConnectCommand(actNext1, &QAction::triggered, this, &TChangeEditFrm::NextAction);
    ConnectCommand(actPrint1, &QAction::triggered, this, &TChangeEditFrm::PrintAction);
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TChangeEditFrm::OkAction);
    ConnectCommand(btnCancel1, &QPushButton::clicked, this, &TChangeEditFrm::CancelAction);
    // closing asks its question outside any command, so that "是" can save
    connect(actExit1, &QAction::triggered, this, &QWidget::close);
}

TChangeEditFrm::~TChangeEditFrm() = default;

QLabel *TChangeEditFrm::AddField(const QString &label, QWidget *box, int row, int column, int span)
{
    // The buddy lets the label's mnemonic focus the box.
    auto *l = new QLabel(label, this);
    l->setBuddy(box);
    FieldGrid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
    // The box takes the column after its label and spans span columns. For example, row 1, column
    // 0, span 3 fills columns 1 to 3, across the row.
    FieldGrid->addWidget(box, row, column + 1, 1, span);
    return l;
}

void TChangeEditFrm::Watch(QWidget *box)
{
    // Widgets of any other class are silently left unwatched.
    const auto changed = [this] { fieldChanged(); };
    if (auto *e = qobject_cast<QLineEdit *>(box))
        connect(e, &QLineEdit::textChanged, this, changed);
    else if (auto *c = qobject_cast<QComboBox *>(box)) {
        connect(c, &QComboBox::currentIndexChanged, this, changed);
        // Editable combos also report typed text, not only a change of index.
        if (c->isEditable())
            connect(c, &QComboBox::editTextChanged, this, changed);
    } else if (auto *p = qobject_cast<TzqDateTimePicker *>(box))
        connect(p, &TzqDateTimePicker::changed, this, changed);
    else if (auto *t = qobject_cast<QTextEdit *>(box))
        connect(t, &QTextEdit::textChanged, this, changed);
    else if (auto *pt = qobject_cast<QPlainTextEdit *>(box))
        connect(pt, &QPlainTextEdit::textChanged, this, changed);
}

void TChangeEditFrm::Finish()
{
    if (txtBillman1) {
        // rowCount gives the next free row. If the kind used rows 0 to 3, the stamps go in rows 4
        // and 5.
        int row = FieldGrid->rowCount();
        AddField(u"制单人"_s, txtBillman1, row, 0);
        AddField(u"制单时间"_s, txtBillTime1, row, 2);
        ++row;
        AddField(u"审核人"_s, txtCheckman1, row, 0);
        AddField(u"审核时间"_s, txtCheckTime1, row, 2);
    }
    LimitToColumns(this, kindTable(m_kind));
    resize(qMax(sizeHint().width(), 620), qMax(sizeHint().height(), 420));
    // The blank is filled quietly, then the mode is set explicitly, because fieldChanged would not
    // move mdBlank anyway.
    Quietly([this] { ShowBlank(); });
    setMode(mdBlank);
}

void TChangeEditFrm::Quietly(const std::function<void()> &fill)
{
    // The previous flag is restored rather than cleared, so a nested Quietly does not end the
    // outer one. It is also restored before an exception propagates.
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

void TChangeEditFrm::ShowAsset(const TChangeData &d)
{
    txtAssetCode1->setText(d.AssetCode);
    txtAssetName1->setText(d.AssetName);
    txtAssetPartno1->setText(d.AssetPartno);
}

void TChangeEditFrm::TakeAsset(TChangeData &d, const TAssetData &asset)
{
    d.AssetId = asset.Id;
    d.AssetCode = asset.Code;
    d.AssetName = asset.EqiName;
    // The model is masked only when there is a code right that hides it; with no code right the
    // real model is taken.
    d.AssetPartno = CurrentCodeRight && !CurrentCodeRight->PartnoVisible ? HiddenValueText() : asset.PartNo;
}

void TChangeEditFrm::StartStamps(TRequestData &d)
{
    d.Billman = CurrentOperator ? CurrentOperator->Name : QString();
    // Uses the server's time when a database is available, otherwise the local clock.
    d.BillTime = GDatabase ? QVariant(GDatabase->ServerNow()) : QVariant(QDateTime::currentDateTime());
    d.Checkman.clear();
    d.CheckTime = QVariant();
}

void TChangeEditFrm::ShowStamps(const TRequestData &d)
{
    if (!txtBillman1)
        return;
    txtBillman1->setText(d.Billman);
    txtBillTime1->setText(StampText(d.BillTime));
    txtCheckman1->setText(d.Checkman);
    txtCheckTime1->setText(StampText(d.CheckTime));
}

void TChangeEditFrm::fieldChanged()
{
    // Only the first hand edit of a saved, editable record counts. Quiet fills, blank and approved
    // records, and further edits while editing change nothing.
    if (!m_quiet && m_mode == mdSaved && RecordEditable())
        setMode(mdEditing);
}

void TChangeEditFrm::setMode(int mode)
{
    m_mode = mode;
    const bool saved = mode == mdSaved, editing = mode == mdEditing, approved = mode == mdApproved;
    // Navigation and opening are disabled while editing, so unsaved edits cannot be left behind by
    // moving to another record.
    for (QAction *a : { actNew1, actOpen1, actPrior1, actNext1 })
        a->setEnabled(!editing);
    const bool editable = RecordEditable();
    actDelete1->setEnabled(saved && editable);
    // A rental prints once saved; a request prints when saved or approved.
    const bool printable = m_kind == TChangeKind::Rent ? saved : saved || approved;
    actPrint1->setEnabled(printable);
    btnOk1->setEnabled(editing);
    btnCancel1->setEnabled(editing);
    if (btnCheck1) {
        // Approval toggles: "审核" on a saved request, "反审核" on an approved one.
        btnCheck1->setEnabled(saved || approved);
        btnCheck1->setText(approved ? u"反审核"_s : u"审核"_s);
    }
    // the window says why nothing of an approved request can be changed
    lblApproved1->setVisible(approved);
    // Blank and approved modes, and records that are not editable, keep the kind's boxes disabled.
    for (QWidget *w : std::as_const(m_fields))
        w->setEnabled((saved || editing) && editable);
}

void TChangeEditFrm::afterShown()
{
    // Every successful show ends here, so the mode follows the stored approval.
    setMode(RecordApproved() ? mdApproved : mdSaved);
}

void TChangeEditFrm::notify(int id, int assetId)
{
    TChangeNotifier::Instance()->Notify(m_kind, id, assetId);
}

bool TChangeEditFrm::LoadRequest(int id)
{
    bool found = false;
    // A key of 0 or less is never loaded. When nothing is found the mode is left as it was.
    Quietly([&] { found = id > 0 && LoadRecord(id); });
    if (found)
        afterShown();
    return found;
}

void TChangeEditFrm::NewRequest(const TAssetData &asset)
{
    TStart start = TStart::Nothing;
    // New starts editing, Shown takes the mode of the shown record, and Nothing leaves the editor
    // unchanged.
    Quietly([&] { start = StartNew(asset); });
    if (start == TStart::New)
        setMode(mdEditing);
    else if (start == TStart::Shown)
        afterShown();
}

void TChangeEditFrm::NewAction()
{
    TAssetData asset;
    if (ChooseAsset(asset, this))
        NewRequest(asset);
}

bool TChangeEditFrm::reloadAfterRefusal(const std::function<bool()> &work)
{
    // The key is taken before the work, so a refused save of a new record (key 0 or less) reloads
    // nothing.
    const int id = RecordId();
    return SaveOrReload(work, [this, id] {
        if (id > 0)
            LoadRequest(id);
    });
}

bool TChangeEditFrm::OkAction()
{
    if (m_mode != mdEditing)
        return false;
    // refused stays true unless SaveRecord returned inside the work. So "保存失败." is shown only for
    // a rental whose own save returned false; a refusal has already been reported by SaveOrReload.
    bool refused = true;
    const bool saved = reloadAfterRefusal([&] {
        bool done = false;
        Quietly([&] { done = SaveRecord(); });
        refused = false;
        return done;
    });
    if (!saved) {
        if (!refused && m_kind == TChangeKind::Rent)
            ShowInfo(u"保存失败."_s);
        return false;
    }
    setMode(mdSaved);
    // Read after the save, so an insert reports its new key.
    const int id = RecordId();
    if (OnSaved)
        OnSaved(id);
    notify(id, RecordAssetId());
    return true;
}

void TChangeEditFrm::CancelAction()
{
    // Cancel shows the stored record again; a new unsaved request, or one no longer found, falls
    // back to a blank.
    const int id = RecordId();
    if (id > 0 && LoadRequest(id))
        return;
    Quietly([this] { ShowBlank(); });
    setMode(mdBlank);
}

bool TChangeEditFrm::DeleteAction()
{
    if (m_mode != mdSaved || !RecordEditable())
        return false;
    // Both keys are taken before the delete, while the record still supplies them, for OnDeleted
    // and the notification.
    const int id = RecordId(), assetId = RecordAssetId();
    if (!reloadAfterRefusal([this] { return DeleteRecord(); }))
        return false;
    if (OnDeleted)
        OnDeleted(id);
    Quietly([this] { ShowBlank(); });
    setMode(mdBlank);
    notify(id, assetId);
    return true;
}

bool TChangeEditFrm::CheckAction()
{
    // After success, afterShown recomputes the mode from the stored approval, flipping between
    // saved and approved.
    if (m_mode != mdSaved && m_mode != mdApproved)
        return false;
    const bool done = reloadAfterRefusal([this] {
        bool checked = false;
        Quietly([&] { checked = CheckRecord(); });
        return checked;
    });
    if (!done)
        return false;
    afterShown();
    notify(RecordId(), RecordAssetId());
    return true;
}

void TChangeEditFrm::OpenAction()
{
    TChangeOpenFrm dialog(OpenSetup(), this);
    // The dialog's name follows the editor's, e.g. "XEditFrm" becomes "XOpenFrm".
    dialog.setObjectName(objectName().replace(u"EditFrm"_s, u"OpenFrm"_s));
    dialog.OnPick = [this](int id) { return LoadRequest(id); };
    ExecModal(&dialog);
}

void TChangeEditFrm::step(bool forward)
{
    int id = RecordId();
    // A list's callbacks take priority and move id by reference. The kind's own seek must also
    // yield a positive key before anything is loaded.
    if (forward ? OnNext : OnPrior) {
        if (!(forward ? OnNext(id) : OnPrior(id)))
            return;
    } else if (!SeekRecord(id, forward ? TRequestSet::SeekNext : TRequestSet::SeekPrior) || id <= 0)
        return;
    LoadRequest(id);
}

void TChangeEditFrm::PrintAction()
{
    const int id = RecordId();
    if (id <= 0)
        return;
    const TPrintGroups groups = PrintGroups(m_kind);
    // Checks the kind's print right when an operator is logged in.
    if (CurrentOperator)
        CurrentOperator->CheckRight(groups.Right);
    // Prints the record as stored, read into a set of its own, so unsaved edits are not printed.
    const std::unique_ptr<TQuerySet> record = OpenRecordSet(id);
    TProjRep::PrintDialog(this, { record->DataSet() }, groups.Record);
}

void TChangeEditFrm::closeEvent(QCloseEvent *event)
{
    // Only unsaved edits prompt. "是" runs OkAction, and a failed save ignores the close so the
    // window stays.
    if (m_mode == mdEditing && !MayCloseEdited(this, [this] { return OkAction(); })) {
        event->ignore();
        return;
    }
    TWinFrm::closeEvent(event);
}
