/*
 * Defines the equipment registration card and two helper boxes it uses. TzqRecEdit shows a picked
 * department, category or asset as text while keeping the record in m_rec and its id in m_tag, and
 * emits RecordChanged whenever they change. TzqRecComboBox loads one of three lists (equipment
 * statuses, care units or fixed repair sources) and maps the selected index back to an entry.
 * TAssetEditFrm builds the card, applies the current code right's masks and then runs in three
 * modes: 0 nothing shown, 1 a record shown, 2 editing. Any change in a box moves it to mode 2
 * unless fill is loading a record. fill writes a TAssetData into the boxes and Data reads one
 * back.
 */
#include "AssetEditFrm.h"

#include "DeptEditFrm.h"
#include "EquiCataFrm.h"
#include "EquiEditFrm.h"
#include "data/DateUtils.h"
#include "data/Schema.h"
#include "data/ZqLib.h"
#include "fields/ui/CoderFrm.h"
#include "forms/Command.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqMemo.h"
#include "ledger/CodeRight.h"
#include "proj/PickListSet.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// TzqRecEdit

std::function<bool(QWidget *, TAssetData &)> TzqRecEdit::AssetPicker;

TzqRecEdit::TzqRecEdit(QWidget *parent)
    : TzqEdit(parent)
{ }

// Every setter ends here, so text, tag and RecordChanged always change together; the signal fires
// even when the text stays the same.
void TzqRecEdit::hold(int tag, const QString &text)
{
    m_tag = tag;
    setText(text);
    emit RecordChanged();
}

// m_rec holds one record kind at a time; the department's id becomes the tag and its name the
// text.
void TzqRecEdit::SetDept(const TDeptData &dept)
{
    m_rec = dept;
    hold(dept.Id, dept.Name);
}

void TzqRecEdit::SetCata(const TEquiCataData &cata)
{
    m_rec = cata;
    hold(cata.Id, cata.Name);
}

void TzqRecEdit::SetAsset(const TAssetData &asset)
{
    m_rec = asset;
    hold(asset.Id, asset.Code);
}

// monostate marks that no record is held; the tag becomes 0 and the text empty.
void TzqRecEdit::ClearRecord()
{
    m_rec = std::monostate();
    hold(0, QString());
}

// The picker starts from the held department's id, or -1 when none is held. A cancelled pick
// returns false and leaves the box as it was.
bool TzqRecEdit::PickDeptAction()
{
    TDeptData dept;
    dept.Id = Dept() ? Dept()->Id : -1;
    if (!PickDept(window(), dept))
        return false;
    SetDept(dept);
    return true;
}

// Unlike the department picker, this one always starts from id -1 and is not given the held
// category.
bool TzqRecEdit::PickCataAction()
{
    TEquiCataData cata;
    cata.Id = -1;
    if (!PickCata(window(), cata))
        return false;
    SetCata(cata);
    return true;
}

// AssetPicker is a static hook shared by every box; while it is unset the pick returns false.
bool TzqRecEdit::PickAssetAction()
{
    if (!AssetPicker)
        return false;
    TAssetData asset;
    if (!AssetPicker(window(), asset))
        return false;
    SetAsset(asset);
    return true;
}

void TzqRecEdit::keyPressEvent(QKeyEvent *event)
{
    // Backspace in a read-only box that holds a record clears the record. Other keys, and boxes
    // that are editable or hold nothing, go to TzqEdit.
    if (event->key() == Qt::Key_Backspace && isReadOnly() && HasRecord()) {
        ClearRecord();
        event->accept();
        return;
    }
    TzqEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TzqRecComboBox

TzqRecComboBox::TzqRecComboBox(QWidget *parent)
    : TzqComboBox(parent)
{ }

// Each load clears the other lists, so only the accessors of the list loaded last give answers;
// combo item i is m_statuses[i]. The first status is selected, or none when the set is empty.
void TzqRecComboBox::LoadStatuses()
{
    TEquiStatusSet set;
    set.Open();
    m_statuses = set.AllRows();
    m_units.clear();
    clear();
    for (const TEquiStateData &s : std::as_const(m_statuses))
        addItem(s.Name);
    setCurrentIndex(m_statuses.isEmpty() ? -1 : 0);
}

const TEquiStateData *TzqRecComboBox::SelectedStatus() const
{
    const int i = currentIndex();
    // A current index of -1 or beyond the list gives null.
    if (i < 0 || i >= m_statuses.size())
        return nullptr;
    return &m_statuses[i];
}

void TzqRecComboBox::SelectStatus(const TEquiStateData &status)
{
    int found = -1;
    // A null status id selects nothing (index -1); otherwise ids are compared through IdValue.
    if (!status.Id.isNull()) {
        for (int i = 0; i < m_statuses.size(); ++i) {
            if (m_statuses[i].IdValue() == status.IdValue()) {
                found = i;
                break;
            }
        }
    }
    setCurrentIndex(found);
}

void TzqRecComboBox::LoadCareUnits()
{
    // Each care unit's id is kept as item data next to its name.
    m_units = TCareUnitSet::LoadAll();
    m_statuses.clear();
    clear();
    for (const TCareUnitData &u : std::as_const(m_units))
        addItem(u.Name, u.Id);
    setCurrentIndex(m_units.isEmpty() ? -1 : 0);
}

const TCareUnitData *TzqRecComboBox::SelectedCareUnit() const
{
    const int i = currentIndex();
    if (i < 0 || i >= m_units.size())
        return nullptr;
    return &m_units[i];
}

// An id not in the list leaves the current selection as it was, whereas SelectStatus clears it.
void TzqRecComboBox::SelectCareUnit(int id)
{
    for (int i = 0; i < m_units.size(); ++i)
        if (m_units[i].Id == id) {
            setCurrentIndex(i);
            return;
        }
}

void TzqRecComboBox::LoadRepairSources()
{
    // The item data is the position in this fixed list, e.g. 临修申请 carries 3; nothing is selected
    // at first.
    static const QStringList sources
        = { u"点检问题"_s, u"定期保养"_s, u"检修计划"_s, u"临修申请"_s, u"事故维修"_s, u"其他维修"_s };
    m_statuses.clear();
    m_units.clear();
    clear();
    for (int i = 0; i < sources.size(); ++i)
        addItem(sources[i], i);
    setCurrentIndex(-1);
}

int TzqRecComboBox::SelectedSource() const
{
    const QVariant v = currentData();
    // -1 when nothing is selected.
    return v.isValid() ? v.toInt() : -1;
}

// ---------------------------------------------------------------------------
// TAssetEditFrm: building the card

namespace {

QPushButton *dotsButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(u"..."_s, parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    b->setAutoDefault(false);
    // NoFocus takes the button out of the tab order, so tabbing moves from box to box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *commandButton(QWidget *parent, QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // the row of fifteen commands may shrink to the captions, so the card
    // fits a screen 1280 pixels wide
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 16);
    row->addWidget(b);
    return b;
}

template<class W> W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

QString maskOf(const QString &text)
{
    // Builds the mask from the text's length, so a masked box shows how long the hidden value is
    // and not what it is.
    return RepeatChar(u'*', int(text.size()));
}

} // namespace

// The drop-down lists and edit types are set before connectChanges runs, so filling the combo
// boxes sends no signal to dataChanged and cannot switch the card into editing.
TAssetEditFrm::TAssetEditFrm(QWidget *parent)
    : TWinFrm(parent)
{
    setObjectName(u"AssetEditFrm"_s);
    setWindowTitle(u"设备登记"_s);
    buildControls();

    // the lists the drop-downs offer; typed text is taken as it is
    edtOriginalValue1->SetEditType(etNumber);
    edtDurableYears1->SetEditType(etInteger);
    edtDepreciationYears1->SetEditType(etNumber);
    cbxStatus1->LoadStatuses();
    cbxChkAcpt1->addItems(PickListOf(PickListSlot::AcceptState));
    cbxFunctionary1->addItems(PickListOf(PickListSlot::Employee));
    cbxAbcKind1->addItems(PickListOf(PickListSlot::AbcClass));
    cbxFundSource1->addItems(PickListOf(PickListSlot::FundSource));

    maskGuarded();
    connectCommands();
    connectChanges();
    ShowEmpty();
}

TAssetEditFrm::~TAssetEditFrm() = default;

void TAssetEditFrm::buildControls()
{
    auto *main = new QVBoxLayout(this);

    auto *commands = new QHBoxLayout();
    btnNew1 = commandButton(this, commands, u"btnNew1"_s, u"新建"_s);
    btnOpen1 = commandButton(this, commands, u"btnOpen1"_s, u"打开"_s);
    btnDelete1 = commandButton(this, commands, u"btnDelete1"_s, u"删除"_s);
    btnOk1 = commandButton(this, commands, u"btnOk1"_s, u"确定"_s);
    btnCancel1 = commandButton(this, commands, u"btnCancel1"_s, u"取消"_s);
    btnPrior1 = commandButton(this, commands, u"btnPrior1"_s, u"前一张"_s);
    btnNext1 = commandButton(this, commands, u"btnNext1"_s, u"后一张"_s);
    btnPrint1 = commandButton(this, commands, u"btnPrint1"_s, u"打印"_s);
    btnPhoto1 = commandButton(this, commands, u"btnPhoto1"_s, u"图片"_s);
    btnDoc1 = commandButton(this, commands, u"btnDoc1"_s, u"文档"_s);
    btnNote1 = commandButton(this, commands, u"btnNote1"_s, u"记事"_s);
    btnAccessory1 = commandButton(this, commands, u"btnAccessory1"_s, u"附件"_s);
    btnCustom1 = commandButton(this, commands, u"btnCustom1"_s, u"自定义"_s);
    btnSpecial1 = commandButton(this, commands, u"btnSpecial1"_s, u"特种设备"_s);
    commands->addStretch();
    btnExit1 = commandButton(this, commands, u"btnExit1"_s, u"退出"_s);
    main->addLayout(commands);

    auto *head = new QHBoxLayout();
    lblTitle1 = named<QLabel>(this, u"lblTitle1"_s);
    lblTitle1->setText(u"设备台账登记卡"_s);
    QFont big = lblTitle1->font();
    // The title font is 1.6 times the label's default size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle1->setFont(big);
    lblNo1 = named<QLabel>(this, u"lblNo1"_s);
    head->addStretch();
    head->addWidget(lblTitle1);
    head->addStretch();
    head->addWidget(lblNo1);
    main->addLayout(head);

    edtCode1 = named<TzqEdit>(this, u"edtCode1"_s);
    edtEqiName1 = named<TzqEdit>(this, u"edtEqiName1"_s);
    edtPartNo1 = named<TzqEdit>(this, u"edtPartNo1"_s);
    edtManufactory1 = named<TzqEdit>(this, u"edtManufactory1"_s);
    dtpFactoryDate1 = named<TzqDateTimePicker>(this, u"dtpFactoryDate1"_s);
    edtFactoryCode1 = named<TzqEdit>(this, u"edtFactoryCode1"_s);
    edtMainCode1 = named<TzqEdit>(this, u"edtMainCode1"_s);
    cbxStatus1 = named<TzqRecComboBox>(this, u"cbxStatus1"_s);
    cbxChkAcpt1 = named<TzqComboBox>(this, u"cbxChkAcpt1"_s);
    edtFixPlace1 = named<TzqEdit>(this, u"edtFixPlace1"_s);
    edtUseDept1 = named<TzqRecEdit>(this, u"edtUseDept1"_s);
    cbxFunctionary1 = named<TzqComboBox>(this, u"cbxFunctionary1"_s);
    cbxAbcKind1 = named<TzqComboBox>(this, u"cbxAbcKind1"_s);
    edtCata1 = named<TzqRecEdit>(this, u"edtCata1"_s);
    lstKinds1 = named<QListWidget>(this, u"lstKinds1"_s);
    dtpBuyDate1 = named<TzqDateTimePicker>(this, u"dtpBuyDate1"_s);
    cbxFundSource1 = named<TzqComboBox>(this, u"cbxFundSource1"_s);
    edtOriginalValue1 = named<TzqEdit>(this, u"edtOriginalValue1"_s);
    dtpUseDate1 = named<TzqDateTimePicker>(this, u"dtpUseDate1"_s);
    edtDurableYears1 = named<TzqEdit>(this, u"edtDurableYears1"_s);
    edtFinanceType1 = named<TzqEdit>(this, u"edtFinanceType1"_s);
    edtDepreciationYears1 = named<TzqEdit>(this, u"edtDepreciationYears1"_s);
    memRemark1 = named<TzqMemo>(this, u"memRemark1"_s);

    // The check box on each date picker lets a date be left unset.
    for (TzqDateTimePicker *p : { dtpFactoryDate1, dtpBuyDate1, dtpUseDate1 })
        p->SetShowCheckBox(true);
    for (TzqComboBox *c : { cbxChkAcpt1, cbxFunctionary1, cbxAbcKind1, cbxFundSource1 })
        c->setEditable(true);
    // no box takes more than its column holds
    const std::pair<QLineEdit *, QString> widths[] = {
        { edtCode1, u"Code"_s },
        { edtEqiName1, u"EqiName"_s },
        { edtPartNo1, u"PartNo"_s },
        { edtManufactory1, u"Manufactory"_s },
        { edtFactoryCode1, u"FactoryCode"_s },
        { edtMainCode1, u"MainCode"_s },
        { edtFixPlace1, u"Fixplace"_s },
        { edtFinanceType1, u"FinanceType"_s },
        { edtDepreciationYears1, u"DepreciationYears"_s },
        { cbxChkAcpt1->lineEdit(), u"ChkAcpt"_s },
        { cbxFunctionary1->lineEdit(), u"Functionary"_s },
        { cbxAbcKind1->lineEdit(), u"AbcKind"_s },
        { cbxFundSource1->lineEdit(), u"FundSource"_s },
    };
    // TSchema::TextWidth gives the column's width in the equipments table; a width of 0 or less,
    // or a combo box without a line edit, leaves that box without a cap.
    for (const auto &[box, column] : widths)
        if (const int width = TSchema::TextWidth(u"equipments"_s, column); box && width > 0)
            box->setMaxLength(width);
    // the department and category boxes show what was picked
    edtUseDept1->setReadOnly(true);
    edtCata1->setReadOnly(true);
    lstKinds1->setMaximumHeight(64);
    memRemark1->setMaximumHeight(72);

    btnCode1 = dotsButton(this, u"btnCode1"_s);
    btnStatus1 = dotsButton(this, u"btnStatus1"_s);
    btnUseDept1 = dotsButton(this, u"btnUseDept1"_s);
    btnCata1 = dotsButton(this, u"btnCata1"_s);
    btnKinds1 = dotsButton(this, u"btnKinds1"_s);

    auto *grid = new QGridLayout();
    // Like the accessories form, card column col uses grid columns 2*col and 2*col+1. A dots
    // button, when given, shares the box's cell in a row layout where the box takes the extra
    // width. The named label is returned so a caller can keep it.
    auto place = [this, grid](int row, int col, const QString &name, const QString &caption, QWidget *box,
                              QPushButton *dots = nullptr) {
        auto *label = named<QLabel>(this, name);
        label->setText(caption);
        label->setBuddy(box);
        grid->addWidget(label, row, col * 2, Qt::AlignRight | Qt::AlignVCenter);
        if (dots) {
            auto *pair = new QHBoxLayout();
            pair->setSpacing(2);
            pair->addWidget(box, 1);
            pair->addWidget(dots);
            grid->addLayout(pair, row, col * 2 + 1);
        } else {
            grid->addWidget(box, row, col * 2 + 1);
        }
        return label;
    };
    place(0, 0, u"lblCode1"_s, u"设备编号"_s, edtCode1, btnCode1);
    place(0, 1, u"lblEqiName1"_s, u"设备名称"_s, edtEqiName1);
    lblPartNo1 = place(1, 0, u"lblPartNo1"_s, u"型号规格"_s, edtPartNo1);
    lblManufactory1 = place(1, 1, u"lblManufactory1"_s, u"制造厂家"_s, edtManufactory1);
    place(2, 0, u"lblFactoryDate1"_s, u"出厂日期"_s, dtpFactoryDate1);
    place(2, 1, u"lblFactoryCode1"_s, u"出厂编号"_s, edtFactoryCode1);
    place(3, 0, u"lblMainCode1"_s, u"主机编号"_s, edtMainCode1);
    place(3, 1, u"lblStatus1"_s, u"设备状况"_s, cbxStatus1, btnStatus1);
    place(4, 0, u"lblChkAcpt1"_s, u"验收情况"_s, cbxChkAcpt1);
    place(4, 1, u"lblFixPlace1"_s, u"安装地点"_s, edtFixPlace1);
    place(5, 0, u"lblUseDept1"_s, u"使用部门"_s, edtUseDept1, btnUseDept1);
    place(5, 1, u"lblFunctionary1"_s, u"操作人员"_s, cbxFunctionary1);
    place(6, 0, u"lblAbcKind1"_s, u"ABC分类"_s, cbxAbcKind1);
    place(6, 1, u"lblCata1"_s, u"设备分类"_s, edtCata1, btnCata1);
    place(7, 0, u"lblKinds1"_s, u"设备标识"_s, lstKinds1, btnKinds1);
    place(7, 1, u"lblBuyDate1"_s, u"购置日期"_s, dtpBuyDate1);
    place(8, 0, u"lblFundSource1"_s, u"资金来源"_s, cbxFundSource1);
    lblOriginalValue1 = place(8, 1, u"lblOriginalValue1"_s, u"设备原值"_s, edtOriginalValue1);
    place(9, 0, u"lblUseDate1"_s, u"启用日期"_s, dtpUseDate1);
    place(9, 1, u"lblDurableYears1"_s, u"耐用年限"_s, edtDurableYears1);
    place(10, 0, u"lblFinanceType1"_s, u"财务类别"_s, edtFinanceType1);
    place(10, 1, u"lblDepreciationYears1"_s, u"折旧年限"_s, edtDepreciationYears1);
    auto *remark = named<QLabel>(this, u"lblRemark1"_s);
    remark->setText(u"备注"_s);
    // The remark caption aligns to the top of the taller memo box, and the memo spans grid columns
    // 1 to 3.
    grid->addWidget(remark, 11, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memRemark1, 11, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    main->addLayout(grid);

    auto *foot = new QHBoxLayout();
    // The caption label is named after the value label with Caption added, e.g. lblAddman1Caption;
    // only the value label is returned and kept.
    auto footLabel = [this, foot](const QString &name, const QString &caption) {
        auto *title = new QLabel(caption, this);
        title->setObjectName(QString(name + u"Caption"_s));
        auto *value = named<QLabel>(this, name);
        foot->addWidget(title);
        foot->addWidget(value);
        return value;
    };
    lblAddman1 = footLabel(u"lblAddman1"_s, u"创建人"_s);
    foot->addSpacing(24);
    lblAddTime1 = footLabel(u"lblAddTime1"_s, u"创建时间"_s);
    foot->addStretch();
    main->addLayout(foot);
}

void TAssetEditFrm::maskGuarded()
{
    // Without a current code right the unrestricted one is used. The three flags are read later by
    // setMode, fill and Data.
    const TCodeRightData right = CurrentCodeRight ? *CurrentCodeRight : UnrestrictedCodeRight();
    m_maskValue = !right.ValueVisible;
    m_maskManufactory = !right.FactoryVisible;
    m_maskPartNo = !right.PartnoVisible;
    const struct
    {
        bool masked;
        QLabel *label;
        TzqEdit *box;
    } guarded[] = { { m_maskValue, lblOriginalValue1, edtOriginalValue1 },
                    { m_maskManufactory, lblManufactory1, edtManufactory1 },
                    { m_maskPartNo, lblPartNo1, edtPartNo1 } };
    for (const auto &g : guarded) {
        if (!g.masked)
            continue;
        // A hidden field gets a disabled label and a read-only box; its box is disabled later by
        // setMode.
        g.label->setEnabled(false);
        g.box->setReadOnly(true);
    }
}

void TAssetEditFrm::connectCommands()
{
    // a refused right ends a command silently, any other error is shown
    auto bind = [this](QPushButton *b, std::function<void()> command) {
        ConnectCommand(b, &QPushButton::clicked, this, std::move(command));
    };
    bind(btnNew1, [this] {
        // CanAdd is called before NewRecord.
        TAsset::CanAdd();
        NewRecord();
    });
    bind(btnOpen1, [this] {
        // AssetOpener is a hook that may be unset; the record it chooses comes back through the
        // callback into ShowRecord.
        if (AssetOpener)
            AssetOpener(this, [this](const TAssetData &d) { ShowRecord(d); });
    });
    bind(btnSpecial1, [this] {
        // Both this command and the custom fields act only on a record shown in mode 1, not while
        // editing.
        if (SpecialEditor && m_mode == 1)
            SpecialEditor(this, Data());
    });
    bind(btnCustom1, [this] {
        if (m_mode == 1)
            ShowEquiExtension(this, Id());
    });
    bind(btnPhoto1, [this] { PhotosAction(); });
    bind(btnDoc1, [this] { DocumentsAction(); });
    bind(btnAccessory1, [this] { AccessoriesAction(); });
    bind(btnNote1, [this] { NotesAction(); });
    bind(btnDelete1, [this] { Delete(); });
    bind(btnPrint1, [this] { Print(); });
    bind(btnOk1, [this] { Save(); });
    bind(btnCancel1, [this] { Cancel(); });
    bind(btnPrior1, [this] { Prior(); });
    bind(btnNext1, [this] { Next(); });
    bind(btnExit1, [this] { close(); });
    bind(btnCode1, [this] {
        // the generated code goes into the box, which makes the card editing
        GenerateCode(this, [this](const QString &code) {
            edtCode1->setText(code);
            // Returning true reports that the code was taken.
            return true;
        });
    });
    bind(btnStatus1, [this] { EditStatusesAction(); });
    bind(btnKinds1, [this] { PickKindsAction(); });
    bind(btnUseDept1, [this] { edtUseDept1->PickDeptAction(); });
    bind(btnCata1, [this] { edtCata1->PickCataAction(); });
}

void TAssetEditFrm::connectChanges()
{
    // The two TzqRecEdits are connected both here and through RecordChanged, so one pick can call
    // dataChanged twice; the second call finds mode 2 already set and does nothing.
    for (TzqEdit *e : { edtCode1, edtEqiName1, edtPartNo1, edtManufactory1, edtFactoryCode1, edtMainCode1, edtFixPlace1,
                        edtOriginalValue1, edtDurableYears1, edtFinanceType1, edtDepreciationYears1,
                        static_cast<TzqEdit *>(edtUseDept1), static_cast<TzqEdit *>(edtCata1) })
        connect(e, &QLineEdit::textChanged, this, &TAssetEditFrm::dataChanged);
    for (TzqRecEdit *e : { edtUseDept1, edtCata1 })
        connect(e, &TzqRecEdit::RecordChanged, this, &TAssetEditFrm::dataChanged);
    for (TzqDateTimePicker *p : { dtpFactoryDate1, dtpBuyDate1, dtpUseDate1 })
        connect(p, &TzqDateTimePicker::changed, this, &TAssetEditFrm::dataChanged);
    for (TzqComboBox *c : { cbxChkAcpt1, cbxFunctionary1, cbxAbcKind1, cbxFundSource1 })
        connect(c, &QComboBox::currentTextChanged, this, &TAssetEditFrm::dataChanged);
    // The status box is not editable, so its index is what changes.
    connect(cbxStatus1, &QComboBox::currentIndexChanged, this, &TAssetEditFrm::dataChanged);
    connect(memRemark1, &QPlainTextEdit::textChanged, this, &TAssetEditFrm::dataChanged);
}

void TAssetEditFrm::dataChanged()
{
    // While fill is loading (m_loading) changes are ignored, so showing a record is not taken for
    // an edit.
    if (!m_loading && m_mode != 2)
        setMode(2);
}

void TAssetEditFrm::setMode(int mode)
{
    // New and Open are off while editing, record commands work only in mode 1, and OK and Cancel
    // only in mode 2. Open and the special-equipment command also need their hooks to be set.
    m_mode = mode;
    const bool none = mode == 0, shown = mode == 1, editing = mode == 2;
    btnNew1->setEnabled(!editing);
    btnOpen1->setEnabled(!editing && bool(AssetOpener));
    btnDelete1->setEnabled(shown);
    btnPrior1->setEnabled(shown);
    btnNext1->setEnabled(shown);
    btnPrint1->setEnabled(shown);
    btnSpecial1->setEnabled(shown && bool(SpecialEditor));
    btnOk1->setEnabled(editing);
    btnCancel1->setEnabled(editing);
    btnPhoto1->setEnabled(shown);
    btnDoc1->setEnabled(shown);
    btnNote1->setEnabled(shown);
    btnAccessory1->setEnabled(shown);
    btnCustom1->setEnabled(shown);

    // Boxes are enabled in modes 1 and 2; the three masked boxes stay disabled in every mode.
    for (QWidget *w : std::initializer_list<QWidget *> {
             edtCode1,    edtEqiName1,    dtpFactoryDate1, edtFactoryCode1,  edtMainCode1,    cbxStatus1,
             cbxChkAcpt1, edtFixPlace1,   edtUseDept1,     cbxFunctionary1,  cbxAbcKind1,     edtCata1,
             dtpBuyDate1, cbxFundSource1, dtpUseDate1,     edtDurableYears1, edtFinanceType1, edtDepreciationYears1,
             memRemark1,  btnUseDept1,    btnCata1 })
        w->setEnabled(!none);
    edtPartNo1->setEnabled(!none && !m_maskPartNo);
    edtManufactory1->setEnabled(!none && !m_maskManufactory);
    edtOriginalValue1->setEnabled(!none && !m_maskValue);
    btnCode1->setEnabled(!none);
    // The kinds list and the status and kinds buttons stay enabled in all three modes.
    lstKinds1->setEnabled(true);
    btnStatus1->setEnabled(true);
    btnKinds1->setEnabled(true);
}

void TAssetEditFrm::fill(const TAssetData &d)
{
    // The real part number, maker and value are kept in members, because masked boxes show only
    // stars and Data must return the stored values.
    m_loading = true;
    edtCode1->setText(d.Code);
    edtEqiName1->setText(d.EqiName);
    m_partNo = d.PartNo;
    m_manufactory = d.Manufactory;
    m_originalValue = d.OriginalValue;
    edtPartNo1->setText(m_maskPartNo ? maskOf(d.PartNo) : d.PartNo);
    edtManufactory1->setText(m_maskManufactory ? maskOf(d.Manufactory) : d.Manufactory);
    // The value goes in through SetAsVariant first, so the stars count the characters of the value
    // as the box shows it.
    edtOriginalValue1->SetAsVariant(d.OriginalValue);
    if (m_maskValue)
        edtOriginalValue1->setText(maskOf(edtOriginalValue1->text()));
    dtpFactoryDate1->SetAsDate(d.FactoryDate);
    edtFactoryCode1->setText(d.FactoryCode);
    edtMainCode1->setText(d.MainCode);
    cbxStatus1->SelectStatus(d.Status);
    cbxChkAcpt1->setEditText(d.ChkAcpt);
    edtFixPlace1->setText(d.FixPlace);
    // A null or non-positive department id clears the box rather than holding a record with id 0.
    if (d.UseDeptId.isNull() || d.UseDeptId.toInt() <= 0) {
        edtUseDept1->ClearRecord();
    } else {
        TDeptData dept;
        dept.Id = d.UseDeptId.toInt();
        dept.Name = d.UseDeptName;
        edtUseDept1->SetDept(dept);
    }
    cbxFunctionary1->setEditText(d.Functionary);
    cbxAbcKind1->setEditText(d.AbcKind);
    if (d.CataId.isNull() || d.CataId.toInt() <= 0) {
        edtCata1->ClearRecord();
    } else {
        TEquiCataData cata;
        cata.Id = d.CataId.toInt();
        cata.Name = d.CataName;
        edtCata1->SetCata(cata);
    }
    lstKinds1->clear();
    // Kinds is split on newlines with carriage returns removed, so text separated by either form
    // loads; blank lines are dropped, e.g. "A\r\n\r\nB" gives the two items A and B.
    for (QString line : d.Kinds.split(u'\n')) {
        line.remove(u'\r');
        if (!line.trimmed().isEmpty())
            lstKinds1->addItem(line);
    }
    dtpBuyDate1->SetAsDate(d.BuyDate);
    cbxFundSource1->setEditText(d.FundSource);
    dtpUseDate1->SetAsDate(d.UseDate);
    edtDurableYears1->SetAsVariant(d.DurableYears);
    edtFinanceType1->setText(d.FinanceType);
    edtDepreciationYears1->setText(d.DepreciationYears.isNull() ? QString() : d.DepreciationYears.toString());
    memRemark1->setPlainText(d.Remark);
    m_addman = d.Addman;
    m_addTime = d.AddTime;
    lblAddman1->setText(d.Addman);
    lblAddTime1->setText(d.AddTime.isValid() ? d.AddTime.toString(ZqDate::LongDateFormat) : QString());
    // e.g. Id 42 shows as NO.42.
    lblNo1->setText(u"NO.%1"_s.arg(d.Id));
    m_loading = false;
}

QStringList TAssetEditFrm::kindLines() const
{
    QStringList lines;
    for (int i = 0; i < lstKinds1->count(); ++i)
        lines << lstKinds1->item(i)->text();
    return lines;
}

TAssetData TAssetEditFrm::Data() const
{
    TAssetData d;
    d.Id = m_id;
    d.RowVer = m_rowVer;
    d.Code = edtCode1->text();
    d.EqiName = edtEqiName1->text();
    // Masked fields return the values fill kept, not the star text in the box.
    d.PartNo = m_maskPartNo ? m_partNo : edtPartNo1->text();
    d.Manufactory = m_maskManufactory ? m_manufactory : edtManufactory1->text();
    d.OriginalValue = m_maskValue ? m_originalValue : edtOriginalValue1->AsVariant();
    d.FactoryDate = dtpFactoryDate1->AsDate();
    d.FactoryCode = edtFactoryCode1->text();
    d.MainCode = edtMainCode1->text();
    // With no status selected, d.Status keeps its default.
    if (const TEquiStateData *s = cbxStatus1->SelectedStatus())
        d.Status = *s;
    d.ChkAcpt = cbxChkAcpt1->currentText();
    d.FixPlace = edtFixPlace1->text();
    // The id is set only while a record is held, but the name text is always copied.
    if (edtUseDept1->HasRecord())
        d.UseDeptId = edtUseDept1->Tag();
    d.UseDeptName = edtUseDept1->text();
    d.Functionary = cbxFunctionary1->currentText();
    d.AbcKind = cbxAbcKind1->currentText();
    if (edtCata1->HasRecord())
        d.CataId = edtCata1->Tag();
    d.CataName = edtCata1->text();
    // Joining with CRLF undoes fill's split, minus the blank lines it dropped.
    d.Kinds = kindLines().join(u"\r\n"_s);
    d.BuyDate = dtpBuyDate1->AsDate();
    d.FundSource = cbxFundSource1->currentText();
    d.UseDate = dtpUseDate1->AsDate();
    d.DurableYears = edtDurableYears1->AsVariant();
    d.FinanceType = edtFinanceType1->text();
    const QString depreciation = edtDepreciationYears1->text().trimmed();
    // Blank or all-space text leaves DepreciationYears null.
    if (!depreciation.isEmpty())
        d.DepreciationYears = depreciation; // a text column
    d.Remark = memRemark1->toPlainText();
    d.Addman = m_addman;
    d.AddTime = m_addTime;
    return d;
}
