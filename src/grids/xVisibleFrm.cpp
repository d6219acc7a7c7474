/*
 * Lets the user tick which of a grid's columns to show. SetItems copies the items and writes one
 * row per item, with the caption in column 0 and the mark in column 1, and clicks toggle the mark
 * text. OK copies the marks back into the kept items by row index and accepts; Cancel rejects and
 * leaves the items as SetItems set them.
 */
#include "xVisibleFrm.h"

#include "forms/Command.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

TxVisibleFrm::TxVisibleFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"xVisibleFrm"_s);
    setWindowTitle(u"列选择"_s);
    resize(300, 400);

    auto *layout = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setToolTip(u"双击可改变当前值"_s);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setColumnWidth(0, 180);
    // Cells are never edited in place; the mark changes only through StringGrid1Click.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows keep the order of the grid's columns: the marks are read back
    // by position, so rows cannot be moved here.
    layout->addWidget(StringGrid1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Button3 = new QPushButton(u"确定(&Y)"_s, this);
    Button3->setObjectName(u"Button3"_s);
    Button3->setDefault(true);
    Button4 = new QPushButton(u"取消(&Q)"_s, this);
    Button4->setObjectName(u"Button4"_s);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    layout->addLayout(buttons);

    // The column is ignored, so a click on the caption toggles the mark as well.
    ConnectCommand(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { StringGrid1Click(row); });
    ConnectCommand(Button3, &QPushButton::clicked, this, &TxVisibleFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TxVisibleFrm::SetItems(const RColItems &items)
{
    m_items = items;
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(items.size()));
    // Captions take the button background of the dialog's palette, which sets them apart from the
    // mark column.
    const QBrush grey = palette().brush(QPalette::Button);
    for (int row = 0; row < int(items.size()); ++row) {
        auto *caption = new QTableWidgetItem(items[row].Caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        caption->setBackground(grey);
        StringGrid1->setItem(row, 0, caption);
        auto *mark = new QTableWidgetItem(items[row].Visible ? MarkText() : QString());
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setTextAlignment(Qt::AlignCenter);
        StringGrid1->setItem(row, 1, mark);
    }
}

void TxVisibleFrm::StringGrid1Click(int row)
{
    QTableWidgetItem *mark = StringGrid1->item(row, 1);
    // A row without a mark cell is ignored.
    if (!mark)
        return;
    mark->setText(mark->text() == MarkText() ? QString() : MarkText());
}

void TxVisibleFrm::Button3Click()
{
    // Taking the smaller count keeps both reads in range, and a row with no mark cell reads as
    // hidden. Example: item A shown and B hidden, then a click on row 1 and OK, leave both shown.
    const int rows = std::min(StringGrid1->rowCount(), int(m_items.size()));
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem *mark = StringGrid1->item(row, 1);
        m_items[row].Visible = mark && mark->text() == MarkText();
    }
    accept();
}
