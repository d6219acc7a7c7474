/*
 * Builds the two-page export wizard and runs the export. The constructor fills the available list
 * from the data set's fields, storing each field's index under Qt::UserRole; moving entries
 * between the lists carries that index along, and Execute turns the chosen list into export
 * columns in its order. The radio ids index FormatChoices, which also supplies the file-dialog
 * filter and the extension applied when the format changes. OK on the last page goes through
 * accept, which runs CloseQuery's checks, then Execute, and closes only when both succeed.
 */
#include "DataExporterFrm.h"

#include "FileOpener.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/BaseForms.h"
#include "forms/Command.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The output formats in the order of the radio group. The Excel choice
// writes a real workbook, so its file gets the .xlsx extension.
struct TFormatChoice
{
    // Text of the radio button.
    QStringView Caption;
    // Extension put on the file name when this format is picked, without the dot.
    QStringView Extension;
    // Filter handed to the save-file prompt.
    QStringView Filter;
    Export::TFormat Format;
};

// Position here is the button id in RadioGroup1Items, so FormatIndex indexes this array directly.
const TFormatChoice FormatChoices[] = {
    { u"文本文件 (*.txt)", u"txt", u"文本文件(*.txt)", Export::TFormat::Text },
    { u"Microsoft Excel电子表格 (*.xlsx)", u"xlsx", u"Microsoft Excel 电子表格 (*.xlsx)", Export::TFormat::Excel },
    { u"网页 (*.html)", u"html", u"网页文件(*.htm *.html)", Export::TFormat::Html },
    { u"CSV文件 (*.csv)", u"csv", u"CSV文件(*.csv)", Export::TFormat::Csv },
};
constexpr int FormatCount = int(std::size(FormatChoices));

// The name with its extension replaced (or added when it has none).
QString changeFileExt(const QString &name, QStringView ext)
{
    // Only a dot after the last slash starts an extension: with csv, "C:/data.v2/out" becomes
    // "C:/data.v2/out.csv", while with xlsx "a/b.txt" becomes "a/b.xlsx"; "report" with html
    // becomes "report.html".
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > slash ? name.left(dot) : name;
    return base + u"."_s + ext.toString();
}

QPushButton *makeButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // No button becomes the default by taking focus, so Enter goes only to the one set as default.
    b->setAutoDefault(false);
    return b;
}

QLabel *makeLabel(const QString &caption, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TDataExporterFrm::TDataExporterFrm(TDataSet *dataSet, QWidget *parent)
    : QDialog(parent)
    , m_dataSet(dataSet)
{
    setObjectName(u"DataExporterFrm"_s);
    setWindowTitle(u"导出..."_s);
    resize(520, 420);

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1);

    // Page one: the columns.
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(u"TabSheet1"_s);
    auto *columnsPage = new QVBoxLayout(TabSheet1);
    auto *lists = new QHBoxLayout();
    auto *available = new QVBoxLayout();
    Label1 = makeLabel(u"可选项"_s, u"Label1"_s, TabSheet1);
    ListBox1 = new QListWidget(TabSheet1);
    ListBox1->setObjectName(u"ListBox1"_s);
    available->addWidget(Label1);
    available->addWidget(ListBox1);
    lists->addLayout(available);
    auto *moves = new QVBoxLayout();
    AddBtn1 = makeButton(u" >"_s, u"AddBtn1"_s, TabSheet1);
    RemoveBtn1 = makeButton(u"< "_s, u"RemoveBtn1"_s, TabSheet1);
    moves->addStretch();
    moves->addWidget(AddBtn1);
    moves->addWidget(RemoveBtn1);
    moves->addStretch();
    lists->addLayout(moves);
    auto *chosen = new QVBoxLayout();
    Label2 = makeLabel(u"已选项"_s, u"Label2"_s, TabSheet1);
    ListBox2 = new QListWidget(TabSheet1);
    ListBox2->setObjectName(u"ListBox2"_s);
    chosen->addWidget(Label2);
    chosen->addWidget(ListBox2);
    lists->addLayout(chosen);
    auto *order = new QVBoxLayout();
    upBtn1 = makeButton(u"上移"_s, u"upBtn1"_s, TabSheet1);
    downBtn1 = makeButton(u"下移"_s, u"downBtn1"_s, TabSheet1);
    order->addStretch();
    order->addWidget(upBtn1);
    order->addWidget(downBtn1);
    order->addStretch();
    lists->addLayout(order);
    columnsPage->addLayout(lists);
    Label4 = makeLabel(u"请从左边列表框中双击或点击\">\"按纽选择您将要导出的列,上下移动按纽可以调整列的前后位置."_s,
                       u"Label4"_s, TabSheet1);
    Label4->setWordWrap(true);
    columnsPage->addWidget(Label4);
    PageControl1->addTab(TabSheet1, u"选择数据列"_s);

    // Page two: format and file.
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(u"TabSheet2"_s);
    auto *outputPage = new QVBoxLayout(TabSheet2);
    RadioGroup1 = new QGroupBox(u"输出格式"_s, TabSheet2);
    RadioGroup1->setObjectName(u"RadioGroup1"_s);
    auto *radios = new QVBoxLayout(RadioGroup1);
    // The group is not a widget; it gives the radios exclusive checking and numeric ids.
    RadioGroup1Items = new QButtonGroup(this);
    RadioGroup1Items->setExclusive(true);
    for (int i = 0; i < FormatCount; ++i) {
        auto *radio = new QRadioButton(FormatChoices[i].Caption.toString(), RadioGroup1);
        radio->setObjectName(u"RadioGroup1Item%1"_s.arg(i));
        // The id equals the FormatChoices index that RadioGroup1Click and Execute look up.
        RadioGroup1Items->addButton(radio, i);
        radios->addWidget(radio);
    }
    outputPage->addWidget(RadioGroup1);
    auto *file = new QHBoxLayout();
    Label3 = makeLabel(u"文件"_s, u"Label3"_s, TabSheet2);
    edtFileName1 = new QLineEdit(TabSheet2);
    edtFileName1->setObjectName(u"edtFileName1"_s);
    Label3->setBuddy(edtFileName1);
    Button2 = makeButton(u"浏览..."_s, u"Button2"_s, TabSheet2);
    file->addWidget(Label3);
    file->addWidget(edtFileName1, 1);
    file->addWidget(Button2);
    outputPage->addLayout(file);
    outputPage->addStretch();
    PageControl1->addTab(TabSheet2, u"输出"_s);

    auto *buttons = new QHBoxLayout();
    Button6 = makeButton(u"帮助"_s, u"Button6"_s, this);
    buttons->addWidget(Button6);
    buttons->addStretch();
    PriBtn1 = makeButton(u"上一步(&P)"_s, u"PriBtn1"_s, this);
    NxtBtn1 = makeButton(u"下一步(&N)"_s, u"NxtBtn1"_s, this);
    NxtBtn1->setDefault(true);
    Button1 = makeButton(u"取消"_s, u"Button1"_s, this);
    buttons->addWidget(PriBtn1);
    buttons->addWidget(NxtBtn1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    // Every field is available, hidden ones included, in field order; a
    // concealed value is not.
    if (m_dataSet) {
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            if (m_dataSet->Field(i)->Concealed())
                continue;
            auto *item = new QListWidgetItem(m_dataSet->Field(i)->DisplayLabel(), ListBox1);
            // The field index travels with the item between lists, so Execute writes the right
            // field even when two labels are equal.
            item->setData(Qt::UserRole, i);
        }
    }

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // moveItem works on the current row, so the double-clicked item is made current first.
    ConnectCommand(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        ListBox1DblClick();
    });
    ConnectCommand(ListBox2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ListBox2->setCurrentItem(item);
        ListBox2DblClick();
    });
    ConnectCommand(AddBtn1, &QPushButton::clicked, this, &TDataExporterFrm::AddBtn1Click);
    ConnectCommand(RemoveBtn1, &QPushButton::clicked, this, &TDataExporterFrm::RemoveBtn1Click);
    ConnectCommand(upBtn1, &QPushButton::clicked, this, &TDataExporterFrm::upBtn1Click);
    ConnectCommand(downBtn1, &QPushButton::clicked, this, &TDataExporterFrm::downBtn1Click);
    // idToggled fires for the button losing its check too; only the newly checked one triggers
    // RadioGroup1Click, once per change.
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });
    ConnectCommand(Button2, &QPushButton::clicked, this, &TDataExporterFrm::Button2Click);
    ConnectCommand(PriBtn1, &QPushButton::clicked, this, &TDataExporterFrm::PriBtn1Click);
    ConnectCommand(NxtBtn1, &QPushButton::clicked, this, &TDataExporterFrm::NxtBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    ConnectCommand(Button6, &QPushButton::clicked, this, [] { ShowHelpTopic(u"DataExporter"_s); });

    // Starts on the columns page with the output tab hidden.
    showPage(0);
    updateButtons();
}

QString TDataExporterFrm::SelectedFields() const
{
    QStringList labels;
    for (int i = 0; i < ListBox2->count(); ++i)
        labels << ListBox2->item(i)->text();
    // Labels are joined with CR LF and no trailing line break; an empty chosen list gives an empty
    // string.
    return labels.join(u"\r\n"_s);
}

void TDataExporterFrm::SetSelectedFields(const QString &text)
{
    // Splitting on LF and dropping a trailing CR reads both CR LF and LF text; blank lines are
    // skipped.
    for (QString name : text.split(u'\n')) {
        if (name.endsWith(u'\r'))
            name.chop(1);
        if (name.isEmpty())
            continue;
        // With duplicate labels, each occurrence in the text moves the next remaining entry with
        // that label.
        for (int i = 0; i < ListBox1->count(); ++i) {
            if (ListBox1->item(i)->text() == name) {
                // The item itself moves, keeping its field index.
                ListBox2->addItem(ListBox1->takeItem(i));
                break;
            }
        }
    }
    updateButtons();
}

int TDataExporterFrm::FormatIndex() const
{
    // -1 until a radio is checked, and none is checked at opening.
    return RadioGroup1Items->checkedId();
}

void TDataExporterFrm::SetFormatIndex(int index)
{
    // An id outside 0 to 3 has no button and changes nothing; checking a button runs
    // RadioGroup1Click through the toggle signal.
    if (QAbstractButton *b = RadioGroup1Items->button(index))
        b->setChecked(true);
}

void TDataExporterFrm::AddBtn1Click()
{
    moveItem(ListBox1, ListBox2, true);
}

void TDataExporterFrm::RemoveBtn1Click()
{
    moveItem(ListBox2, ListBox1, true);
}

void TDataExporterFrm::ListBox1DblClick()
{
    moveItem(ListBox1, ListBox2, false);
}

void TDataExporterFrm::ListBox2DblClick()
{
    moveItem(ListBox2, ListBox1, false);
}

void TDataExporterFrm::upBtn1Click()
{
    const int row = ListBox2->currentRow();
    // Nothing current, or already first.
    if (row <= 0)
        return;
    // takeItem then insertItem keeps the same item; the current row follows it, so repeated clicks
    // keep moving it.
    ListBox2->insertItem(row - 1, ListBox2->takeItem(row));
    ListBox2->setCurrentRow(row - 1);
}

void TDataExporterFrm::downBtn1Click()
{
    const int row = ListBox2->currentRow();
    // Nothing current, or already last.
    if (row < 0 || row >= ListBox2->count() - 1)
        return;
    ListBox2->insertItem(row + 1, ListBox2->takeItem(row));
    ListBox2->setCurrentRow(row + 1);
}

// A move appends the entry to the other list; the source keeps a selection at
// the same place (or the one before when its last entry went).
void TDataExporterFrm::moveItem(QListWidget *from, QListWidget *to, bool fromButton)
{
    const int row = from->currentRow();
    if (row < 0 || row >= from->count())
        return;
    to->addItem(from->takeItem(row));
    // Example: three entries with the last current leave two after the take, and row min(2, 1) = 1
    // becomes current; an emptied list gets -1.
    from->setCurrentRow(from->count() > 0 ? std::min(row, from->count() - 1) : -1);
    updateButtons();
    // After a button click focus returns to the source list so the keyboard keeps working there; a
    // double click already leaves it there.
    if (fromButton)
        from->setFocus();
}

void TDataExporterFrm::updateButtons()
{
    // Each button acts on the current row of its list, so it is enabled only while that list has
    // one.
    AddBtn1->setEnabled(ListBox1->currentRow() >= 0 && ListBox1->count() > 0);
    const bool chosen = ListBox2->currentRow() >= 0 && ListBox2->count() > 0;
    RemoveBtn1->setEnabled(chosen);
    upBtn1->setEnabled(chosen);
    downBtn1->setEnabled(chosen);
}

void TDataExporterFrm::RadioGroup1Click()
{
    // Runs whenever a radio becomes checked, by click or SetFormatIndex; its filter and extension
    // are kept for Button2Click.
    const int index = FormatIndex();
    if (index < 0 || index >= FormatCount)
        return;
    m_filter = FormatChoices[index].Filter.toString();
    m_defaultExt = FormatChoices[index].Extension.toString();
    const QString name = edtFileName1->text();
    // A name already typed gets the new extension at once; an empty name stays empty.
    if (!name.isEmpty())
        edtFileName1->setText(changeFileExt(name, FormatChoices[index].Extension));
}

void TDataExporterFrm::Button2Click()
{
    QString filter = m_filter;
    // Before a format is chosen the prompt offers all four filters, separated by ";;".
    if (filter.isEmpty()) {
        QStringList all;
        for (const TFormatChoice &c : FormatChoices)
            all << c.Filter.toString();
        filter = all.join(u";;"_s);
    }
    QString name = GPrompter().SaveFile(u"另存为"_s, edtFileName1->text().trimmed(), filter);
    if (name.isEmpty())
        return;
    // Example: with csv chosen, "out" becomes "out.csv", while "out.txt" keeps its own extension.
    if (!m_defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u"."_s + m_defaultExt;
    edtFileName1->setText(name);
}

void TDataExporterFrm::showPage(int index)
{
    // Only the tab of the page shown is visible, so the pages are reached
    // through the buttons alone.
    PageControl1->setTabVisible(index, true);
    // The target tab is shown and made current before the others are hidden, so the tab being
    // hidden is never the current one.
    PageControl1->setCurrentIndex(index);
    for (int i = 0; i < PageControl1->count(); ++i)
        if (i != index)
            PageControl1->setTabVisible(i, false);
    const bool last = index == PageControl1->count() - 1;
    // On the last page Next becomes OK, keeping the &N mnemonic.
    NxtBtn1->setText(last ? u"确定(&N)"_s : u"下一步(&N)"_s);
    PriBtn1->setEnabled(index > 0);
}

void TDataExporterFrm::PriBtn1Click()
{
    const int index = PageControl1->currentIndex();
    if (index > 0)
        showPage(index - 1);
}

void TDataExporterFrm::NxtBtn1Click()
{
    const int index = PageControl1->currentIndex();
    // Next on the last page goes through accept, with all its checks.
    if (index < PageControl1->count() - 1)
        showPage(index + 1);
    else
        accept();
}

void TDataExporterFrm::accept()
{
    // The checks run before anything is written; either step failing keeps the dialog open.
    if (!CloseQuery() || !Execute())
        return;
    QDialog::accept();
}

bool TDataExporterFrm::CloseQuery()
{
    Prompter &p = GPrompter();
    // Each failed check shows its message and leaves the dialog open on the current page.
    if (ListBox2->count() == 0) {
        p.Message(Prompter::Icon::Information, u"没有选择任何要导出的列,请返回上一步并选择."_s);
        return false;
    }
    if (FormatIndex() < 0) {
        p.Message(Prompter::Icon::Information, u"必须指定要导出的格式."_s);
        return false;
    }
    const QString path = edtFileName1->text().trimmed();
    if (path.isEmpty()) {
        p.Message(Prompter::Icon::Information, u"必须指定要导出的文件位置."_s);
        edtFileName1->setFocus();
        return false;
    }
    // Declining the overwrite leaves the existing file alone and the dialog open.
    if (QFileInfo::exists(path) && !p.YesNo(Prompter::Icon::Warning, u"\r\n该文件已经存在,是否继续执行并覆盖文件?"_s))
        return false;
    return true;
}

bool TDataExporterFrm::Execute()
{
    // Without a data set nothing is written and the dialog stays open, with no message.
    if (!m_dataSet)
        return false;
    QList<Export::TColumn> columns;
    for (int i = 0; i < ListBox2->count(); ++i) {
        Export::TColumn c;
        c.Caption = ListBox2->item(i)->text();
        // Columns follow the chosen list's order; the stored field index, not the label, picks the
        // data.
        c.FieldIndex = ListBox2->item(i)->data(Qt::UserRole).toInt();
        columns << c;
    }
    const QString path = edtFileName1->text().trimmed();
    Export::TResult result;
    try {
        // FormatIndex is at least 0 here because CloseQuery ran first in accept.
        result = Export::WriteDataSet(*m_dataSet, columns, FormatChoices[FormatIndex()].Format, path);
    } catch (const EZqError &e) {
        // The old file, if any, is untouched; the user may pick another place.
        ShowInfo(e.Message());
        return false;
    }
    // The count is the data set's record count.
    QString question = u"\r\n数据导出成功,共 %1条记录,是否现在就打开?    "_s.arg(m_dataSet->RecordCount());
    if (!result.CutRows.isEmpty())
        question += u"\r\n\r\n"_s + Export::CutRowsMessage(result);
    // Cancel only declines opening; the file is written, so the answer is still true and the
    // dialog closes.
    if (GPrompter().OkCancel(Prompter::Icon::Information, question))
        OpenDocument(path);
    return true;
}
