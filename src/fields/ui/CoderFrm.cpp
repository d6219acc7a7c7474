/*
 * Builds the dialog for the equipment code rules in one of two modes. The constructor creates the
 * rule set and then one layout. Generating shows one row per segment in a read-only table, with a
 * non-editable combo box per row. Settings puts the opened rule set into an editable grid with "+"
 * and "-" buttons. CloseQuery decides whether OK closes the dialog: Settings saves every rule
 * through SaveOrReload, and Generating builds the code from the current choices and hands it to
 * the callback. GenerateCode and EditCodeRules run the dialog modally, with the main form as
 * parent when none is given.
 */
#include "CoderFrm.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "data/Prompter.h"
#include "fields/CoderSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/DataSetModel.h"
#include "grids/ZqDBGrid.h"
#include "proj/Operator.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The cell editors of the rules take no more than their column holds.
class TWidthDelegate : public QStyledItemDelegate
{
public:
    // The model is kept to find the TField behind each column of the grid.
    TWidthDelegate(TDataSetModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A non-line editor, or a field whose Size is 0 or less, keeps the default length. A field
        // of Size 10 gets an editor that takes at most 10 characters.
        const TField *field = m_model->Field(index.column());
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && field && field->Size() > 0)
            line->setMaxLength(field->Size());
        return editor;
    }

private:
    TDataSetModel *m_model;
};

} // namespace

TCoderFrm::TCoderFrm(Mode mode, QWidget *parent)
    : TADlgFrm(parent)
    , m_mode(mode)
{
    // The right is checked before anything is built or opened, so a refusal leaves no set open.
    if (mode == Settings)
        CurrentOperator->CheckRight(Rights::Options);
    // The set is created before either build, since both builds read from it.
    m_coder = std::make_unique<TCoderSet>();
    if (mode == Generating)
        buildGenerator();
    else
        buildSettings();
}

TCoderFrm::~TCoderFrm()
{
    // the grid's model lets go of the set before the set goes
    if (DBGrid1)
        DBGrid1->SetDataSet(nullptr);
}

void TCoderFrm::buildGenerator()
{
    setObjectName(u"CoderFrm"_s);
    setWindowTitle(u"自动编号"_s);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    // Nothing in the table is editable; a value is chosen only through the combo boxes that
    // BuildRows places in column 1.
    ValueListEditor1 = new QTableWidget(0, 2, ClientArea);
    ValueListEditor1->setObjectName(u"ValueListEditor1"_s);
    ValueListEditor1->setHorizontalHeaderLabels({ u"段"_s, u"值"_s });
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueListEditor1->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(ValueListEditor1);

    btnSetup1 = new QPushButton(u"设置"_s, this);
    btnSetup1->setObjectName(u"btnSetup1"_s);
    // Inserting at position 0 puts "设置" ahead of the other buttons in the row.
    m_buttonRow->insertWidget(0, btnSetup1);
    ConnectCommand(btnSetup1, &QPushButton::clicked, this, &TCoderFrm::btnSetup1Click);
    // OK stays disabled until SetCallback supplies a callback.
    OkBtn1->setEnabled(false);
    resize(360, 300);
    BuildRows();
}

void TCoderFrm::buildSettings()
{
    setObjectName(u"CoderSettingsFrm"_s);
    setWindowTitle(u"编号规则"_s);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(u"设备的自动编号规则"_s, ClientArea);
    Label1->setObjectName(u"Label1"_s);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    layout->addWidget(Label1);
    Label2 = new QLabel(u"   注: 段名是指编码的分段, 在同一个分段下可以设置多个项目, 项目由代码应用到编号中, "
                        u"编数指项目的当前计数, 位数指项目的编数长度."_s,
                        ClientArea);
    Label2->setObjectName(u"Label2"_s);
    Label2->setWordWrap(true);
    layout->addWidget(Label2);

    // The set is opened before the grid attaches to it. Id is made read-only so that no key can be
    // typed.
    m_coder->Open();
    m_coder->IdFld()->SetReadOnly(true);
    DBGrid1 = new TzqDBGrid(ClientArea);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->Model->Editable = true;
    DBGrid1->View->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->View->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->View->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->SetDataSet(m_coder->DataSet());
    // The delegate is parented to the view and caps each cell editor at its field's size.
    DBGrid1->View->setItemDelegate(new TWidthDelegate(DBGrid1->Model, DBGrid1->View));
    DBGrid1->SetLayoutId(RulesLayoutId);
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout();
    btnAdd1 = new QPushButton(u"+"_s, ClientArea);
    btnAdd1->setObjectName(u"btnAdd1"_s);
    btnDelete1 = new QPushButton(u"-"_s, ClientArea);
    btnDelete1->setObjectName(u"btnDelete1"_s);
    for (QPushButton *b : { btnAdd1, btnDelete1 }) {
        b->setFixedWidth(32);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TCoderFrm::btnAdd1Click);
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TCoderFrm::btnDelete1Click);
    // any change makes something to save
    connect(DBGrid1->Model, &TDataSetModel::valueEdited, this, [this] { OkBtn1->setEnabled(true); });
    // OK stays off until an edit, an add or a delete gives something to save.
    OkBtn1->setEnabled(false);
    resize(560, 400);
}

void TCoderFrm::SetCallback(Callback callback)
{
    m_callback = std::move(callback);
    // In Settings the current state is kept. In Generating, OK is enabled only when the callback
    // is non-empty, so an empty std::function leaves it disabled.
    OkBtn1->setEnabled(m_mode == Settings ? OkBtn1->isEnabled() : bool(m_callback));
}

void TCoderFrm::BuildRows()
{
    // The set is reopened so that rules saved in the settings show up. The row count goes to 0
    // first so the old items and combo boxes are dropped before the new rows are made.
    m_coder->Open();
    ValueListEditor1->setRowCount(0);
    const QStringList segments = m_coder->Segments();
    ValueListEditor1->setRowCount(int(segments.size()));
    for (int r = 0; r < segments.size(); ++r) {
        auto *title = new QTableWidgetItem(segments[r]);
        title->setFlags(Qt::ItemIsEnabled);
        ValueListEditor1->setItem(r, 0, title);
        // a choice among the segment's items; nothing can be typed
        auto *box = new QComboBox(ValueListEditor1);
        box->setEditable(false);
        box->addItems(m_coder->Items(segments[r]));
        // Each row starts on its first item, or on no item (-1) when the segment has no items.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        ValueListEditor1->setCellWidget(r, 1, box);
    }
}

QString TCoderFrm::Choice(const QString &segment) const
{
    return choices().value(segment);
}

bool TCoderFrm::Choose(const QString &segment, const QString &item)
{
    // Only the first row whose title matches exactly is used. False means no such row or no such
    // item, and in that case the choice is left unchanged.
    for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
        if (ValueListEditor1->item(r, 0)->text() != segment)
            continue;
        auto *box = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(r, 1));
        const int i = box ? box->findText(item) : -1;
        if (i < 0)
            return false;
        box->setCurrentIndex(i);
        return true;
    }
    return false;
}

QMap<QString, QString> TCoderFrm::choices() const
{
    QMap<QString, QString> out;
    // In Settings mode the table is never built, so the map stays empty.
    if (!ValueListEditor1)
        return out;
    for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
        const auto *box = qobject_cast<const QComboBox *>(ValueListEditor1->cellWidget(r, 1));
        // A row without a combo box gives an empty value. If two rows had the same title, QMap
        // would keep only the later one.
        out.insert(ValueListEditor1->item(r, 0)->text(), box ? box->currentText() : QString());
    }
    return out;
}

void TCoderFrm::btnSetup1Click()
{
    // The rows are rebuilt only when the settings closed with OK.
    if (EditCodeRules(this))
        BuildRows();
}

void TCoderFrm::btnAdd1Click()
{
    TDataSet *ds = m_coder->DataSet();
    // Pending edits are posted before a new rule is appended and posted at once, so the new rule
    // is a row of the set before its cells are edited.
    m_coder->FlushAndPost();
    ds->Append();
    ds->Post();
    OkBtn1->setEnabled(true);
    // RecNo() - 1 turns the current record number into a dataset row, which is then mapped to the
    // model row. The editor opens on that row's Kind cell.
    const int row = DBGrid1->Model->ModelRow(ds->RecNo() - 1);
    const QModelIndex kind = DBGrid1->Model->index(row, DBGrid1->ColumnOf(m_coder->KindFld()));
    DBGrid1->View->setFocus();
    DBGrid1->View->setCurrentIndex(kind);
    DBGrid1->View->edit(kind);
}

void TCoderFrm::btnDelete1Click()
{
    // With no rows there is nothing to mark, and the OK state is left unchanged.
    if (m_coder->DataSet()->IsEmpty())
        return;
    m_coder->MarkDeleted();
    OkBtn1->setEnabled(true);
}

bool TCoderFrm::CloseQuery()
{
    if (m_mode == Settings) {
        // a rule changed elsewhere since the settings read it: the words, and
        // on request the rules as they are now, to be changed again
        return SaveOrReload([this] { return m_coder->SaveAll(); },
                            [this] {
                                // After a reload the grid matches what is stored again, so OK goes
                                // back to disabled.
                                m_coder->Open();
                                OkBtn1->setEnabled(false);
                            });
    }
    // Without a callback, OK never closes the generator.
    if (!m_callback)
        return false;
    // a number wider than its digits fails here, before the callback
    const QString code = m_coder->MakeCode(choices());
    // The dialog closes only when the callback takes the code.
    return m_callback(code);
}

bool GenerateCode(QWidget *parent, const TCoderFrm::Callback &callback)
{
    // The form lives on the stack for the modal run and is destroyed when the call returns.
    TCoderFrm form(TCoderFrm::Generating, parent ? parent : ZqMainForm());
    form.SetCallback(callback);
    return ExecModal(&form) == QDialog::Accepted;
}

bool EditCodeRules(QWidget *parent)
{
    // The answer is true only when CloseQuery's save let the dialog close with OK.
    TCoderFrm form(TCoderFrm::Settings, parent ? parent : ZqMainForm());
    return ExecModal(&form) == QDialog::Accepted;
}
