/*
 * Builds a two-page filter dialog over a data set: the first page lists the data set's filterable
 * text fields, the second takes a keyword. Each list item carries its field index in Qt::UserRole,
 * which Button3Click reads back to build the row predicate. Choosing a field, by Next or a double
 * click, turns to the keyword page. OK or Enter there installs the filter, switches filtering on
 * and closes with accept. Both cancel buttons reject without touching the data set.
 */
#include "FltrDlgFrm.h"

#include "data/DataSet.h"
#include "forms/Command.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *makeButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter belongs to the keyword box, not to whichever button is default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFltrDlgFrm::TFltrDlgFrm(TDataSet *dataSet, QWidget *parent)
    : QDialog(parent)
    , m_dataSet(dataSet)
{
    setObjectName(u"FltrDlgFrm"_s);
    setWindowTitle(u"过滤"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(300, 320);

    auto *layout = new QVBoxLayout(this);
    Panels = new QStackedWidget(this);
    Panels->setObjectName(u"Panels"_s);
    layout->addWidget(Panels);

    Panel1 = new QWidget(Panels);
    Panel1->setObjectName(u"Panel1"_s);
    auto *first = new QVBoxLayout(Panel1);
    Label1 = new QLabel(u"请选择过滤项目"_s, Panel1);
    Label1->setObjectName(u"Label1"_s);
    ListBox1 = new QListWidget(Panel1);
    ListBox1->setObjectName(u"ListBox1"_s);
    Label2 = new QLabel(u"双击选择快捷确认"_s, Panel1);
    Label2->setObjectName(u"Label2"_s);
    Button1 = makeButton(u"下一步"_s, u"Button1"_s, Panel1);
    Button2 = makeButton(u"取消"_s, u"Button2"_s, Panel1);
    first->addWidget(Label1);
    first->addWidget(ListBox1);
    first->addWidget(Label2);
    auto *firstButtons = new QHBoxLayout();
    firstButtons->addStretch();
    firstButtons->addWidget(Button1);
    firstButtons->addWidget(Button2);
    first->addLayout(firstButtons);
    Panels->addWidget(Panel1);

    Panel2 = new QWidget(Panels);
    Panel2->setObjectName(u"Panel2"_s);
    auto *second = new QVBoxLayout(Panel2);
    Label3 = new QLabel(u"请输入关键字"_s, Panel2);
    Label3->setObjectName(u"Label3"_s);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(u"Edit1"_s);
    Button3 = makeButton(u"确定"_s, u"Button3"_s, Panel2);
    Button4 = makeButton(u"取消"_s, u"Button4"_s, Panel2);
    second->addWidget(Label3);
    second->addWidget(Edit1);
    second->addStretch();
    auto *secondButtons = new QHBoxLayout();
    secondButtons->addStretch();
    secondButtons->addWidget(Button3);
    secondButtons->addWidget(Button4);
    second->addLayout(secondButtons);
    Panels->addWidget(Panel2);
    // The dialog always opens on the field page; Button1Click is the only way to the keyword page.
    Panels->setCurrentWidget(Panel1);

    // The filterable fields: stored, visible text fields, in field order.
    if (m_dataSet) {
        // A data set with no qualifying text field leaves the list empty, so Next can never be
        // enabled.
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            const TField *f = m_dataSet->Field(i);
            const bool text = f->DataType() == TFieldType::String || f->DataType() == TFieldType::WideString;
            if (!text || f->Calculated() || !f->Visible() || f->Concealed())
                continue;
            auto *item = new QListWidgetItem(f->DisplayLabel(), ListBox1);
            // The stored index, not the list row, identifies the field later, because skipped
            // fields make the two differ.
            item->setData(Qt::UserRole, i);
        }
    }
    // Next starts disabled until a field is selected; Button1Click checks the selection again
    // because the double click calls it directly.
    Button1->setEnabled(false);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { Button1->setEnabled(!ListBox1->selectedItems().isEmpty()); });
    // Making the item current first selects it in the list's default single selection mode, so
    // Button1Click finds a selection.
    ConnectCommand(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        Button1Click();
    });
    ConnectCommand(Button1, &QPushButton::clicked, this, &TFltrDlgFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the keyword box applies the filter just as OK does.
    ConnectCommand(Edit1, &QLineEdit::returnPressed, this, &TFltrDlgFrm::Button3Click);
    ConnectCommand(Button3, &QPushButton::clicked, this, &TFltrDlgFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TFltrDlgFrm::Button1Click()
{
    if (ListBox1->selectedItems().isEmpty())
        return;
    Panels->setCurrentWidget(Panel2);
    Edit1->setFocus();
}

void TFltrDlgFrm::Button3Click()
{
    // The first selected item is the chosen field; with none, or with no data set, nothing changes
    // and the dialog stays open.
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    const QListWidgetItem *item = chosen.isEmpty() ? nullptr : chosen.front();
    if (!m_dataSet || !item)
        return;
    const int field = item->data(Qt::UserRole).toInt();
    const QString keyword = Edit1->text();
    // An empty keyword installs a predicate that keeps every row, so filtering is switched on yet
    // all rows show.
    if (keyword.isEmpty()) {
        m_dataSet->SetFilter([](qint64) { return true; });
    } else {
        // The keyword is compared as text, never put into an expression.
        const TDataSet *ds = m_dataSet;
        // The captures are by value, so the predicate does not depend on the dialog after it
        // closes; it keeps rows whose value as text contains the keyword ignoring case, e.g.
        // keyword "ab" keeps "CAB-1" but not "a-b".
        m_dataSet->SetFilter([ds, field, keyword](qint64 row) {
            return ds->RowValue(row, field).toString().contains(keyword, Qt::CaseInsensitive);
        });
    }
    // Filtering is switched on after the predicate is installed, whatever the keyword.
    m_dataSet->SetFiltered(true);
    accept();
}
