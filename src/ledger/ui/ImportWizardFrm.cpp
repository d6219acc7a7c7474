/*
 * Runs a four-page import: it opens a workbook and reads one sheet, maps the sheet's column titles
 * to the target's fields, builds rows into the target's data set, and saves them. The Next button
 * drives this. On page 0, openWorkbook creates the reader and reads sheet 0 into m_sheet, which
 * TSheetModel shows through a pointer. Leaving page 1 runs fillMapping, and leaving page 2 runs
 * buildRows with Mapping(). On page 3, OK saves only when no row is rejected, and Prior clears the
 * built rows so they are built again. Every long step reports through progress(), which repaints
 * the window.
 */
#include "ImportWizardFrm.h"

#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "data/DateUtils.h"
#include "data/Errors.h"
#include "data/ImportTarget.h"
#include "data/NumberText.h"
#include "data/Prompter.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/DataSetModel.h"
#include "grids/FileOpener.h"
#include "grids/ZqDBGrid.h"
#include "grids/ZqPopupMenu.h"
#include "ledger/AssetImporter.h"
#include "ledger/AssetSet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

// The cells of a sheet as read, for the source grid: one column per title.
class TSheetModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model keeps only a pointer, so callers pass null before the pointed-to sheet is
    // replaced, as closeWorkbook and readSheet do. The reset makes the view ask again for counts
    // and cells.
    void SetSheet(const TSheetData *sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The table is flat: any valid parent has no children, and with no sheet the grid is
        // empty.
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->Rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The column count follows the titles, so a cell past the last title is never shown.
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->Titles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_sheet || role != Qt::DisplayRole)
            return QVariant();
        const std::vector<QVariant> &row = m_sheet->Rows[std::size_t(index.row())];
        // Rows may be shorter than the titles; missing cells show empty.
        if (std::size_t(index.column()) >= row.size())
            return QVariant();
        const QVariant &v = row[std::size_t(index.column())];
        // Doubles, dates and date-times are turned into text by the program's own helpers; any
        // other value goes to the view as read.
        switch (v.typeId()) {
        case QMetaType::Double:
            return FloatToText(v.toDouble());
        case QMetaType::QDate:
            return ZqDate::DateToStr(v.toDate());
        case QMetaType::QDateTime:
            return ZqDate::DateTimeToStr(v.toDateTime());
        default:
            return v;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!m_sheet || role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Horizontal)
            return m_sheet->Titles.value(section);
        // The vertical header shows the sheet's own row number when the reader gave one, otherwise
        // section + 2; for example, section 0 shows 2.
        return std::size_t(section) < m_sheet->RowNumbers.size() ? m_sheet->RowNumbers[std::size_t(section)]
                                                                 : section + 2;
    }

private:
    const TSheetData *m_sheet = nullptr;
};

// The rows built: rejected ones in red.
class TImportGrid : public TzqDBGrid
{
public:
    TImportGrid(QWidget *parent, TImportTarget *target)
        : TzqDBGrid(parent)
        , m_target(target)
    { }

protected:
    // The visible row is turned into the data set's physical row before asking the target, because
    // RejectReason is given that physical row. Any non-empty reason paints the whole row red.
    QVariant CellForeground(int dataSetRow, int fieldIndex) const override
    {
        const TDataSet *ds = DataSet();
        if (ds && dataSetRow >= 0 && dataSetRow < ds->RecordCount()
            && !m_target->RejectReason(ds->PhysicalRow(dataSetRow)).isEmpty())
            return QColor(Qt::red);
        return TzqDBGrid::CellForeground(dataSetRow, fieldIndex);
    }

private:
    // Not owned; the target must outlive the grid.
    TImportTarget *m_target;
};

namespace {

// Every label wraps. A bold label is also scaled by 1.2; for example, 9 pt becomes 10.8 pt.
QLabel *newLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        label->setFont(f);
    }
    return label;
}

} // namespace

// All four pages are built here at once. The mapping grid gets one row per target label, and page
// 4's grid is bound to the target's row data set, so rows built later appear without rebinding.
TImportWizardFrm::TImportWizardFrm(TImportTarget *target, std::function<QString()> templatePath, QWidget *parent)
    : TaFrm(parent)
    , m_target(target)
    , m_templatePath(std::move(templatePath))
{
    setObjectName(u"ImportWizardFrm"_s);
    setWindowTitle(u"导入"_s);
    resize(860, 560);
    Position = poMainFormCenter;

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    layout->addWidget(PageControl1, 1);

    // page 1: the file and the template
    auto *page1 = new QWidget(PageControl1);
    page1->setObjectName(u"TabSheet1"_s);
    auto *p1 = new QVBoxLayout(page1);
    p1->addWidget(newLabel(u"欢迎使用数据导入向导。"_s, page1, true));
    p1->addSpacing(16);
    p1->addWidget(newLabel(u"请选择将要导入的 Excel 文件"_s, page1));
    auto *fileRow = new QHBoxLayout();
    edtFile1 = new QLineEdit(page1);
    edtFile1->setObjectName(u"edtFile1"_s);
    btnBrowse1 = new QPushButton(u"..."_s, page1);
    btnBrowse1->setObjectName(u"btnBrowse1"_s);
    btnBrowse1->setFixedWidth(btnBrowse1->fontMetrics().horizontalAdvance(u"...."_s) + 16);
    fileRow->addWidget(edtFile1, 1);
    fileRow->addWidget(btnBrowse1);
    p1->addLayout(fileRow);
    p1->addSpacing(16);
    auto *templateLabel = newLabel(u"您可以参照此 Excel 模版来制作源文件"_s, page1);
    p1->addWidget(templateLabel);
    auto *templateRow = new QHBoxLayout();
    edtTemplate1 = new QLineEdit(page1);
    edtTemplate1->setObjectName(u"edtTemplate1"_s);
    edtTemplate1->setReadOnly(true);
    btnTemplate1 = new QPushButton(u"打开"_s, page1);
    btnTemplate1->setObjectName(u"btnTemplate1"_s);
    templateRow->addWidget(edtTemplate1, 1);
    templateRow->addWidget(btnTemplate1);
    p1->addLayout(templateRow);
    p1->addStretch(1);
    PageControl1->addWidget(page1);
    // With a template function, it is called now just to show the path. Without one, the label,
    // the path field and the button are hidden, and btnTemplate1Click does nothing.
    if (m_templatePath) {
        try {
            edtTemplate1->setText(m_templatePath());
        } catch (const EZqError &) {
            // "打开" tells why there is none
        }
    } else {
        templateLabel->hide();
        edtTemplate1->hide();
        btnTemplate1->hide();
    }

    // page 2: the sheet
    auto *page2 = new QWidget(PageControl1);
    page2->setObjectName(u"TabSheet2"_s);
    auto *p2 = new QVBoxLayout(page2);
    auto *sheetRow = new QHBoxLayout();
    sheetRow->addWidget(newLabel(u"请选择一个表名："_s, page2));
    cbSheet1 = new QComboBox(page2);
    cbSheet1->setObjectName(u"cbSheet1"_s);
    cbSheet1->setMinimumWidth(200);
    sheetRow->addWidget(cbSheet1);
    sheetRow->addStretch(1);
    p2->addLayout(sheetRow);
    SourceGrid1 = new QTableView(page2);
    SourceGrid1->setObjectName(u"SourceGrid1"_s);
    // The model is parented to the source grid, so it is deleted with it; it reads m_sheet, which
    // this window owns.
    m_sheetModel = new TSheetModel(SourceGrid1);
    SourceGrid1->setModel(m_sheetModel);
    // The row height follows the font height plus 6 pixels.
    SourceGrid1->verticalHeader()->setDefaultSectionSize(SourceGrid1->fontMetrics().height() + 6);
    SourceGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p2->addWidget(SourceGrid1, 1);
    p2->addWidget(newLabel(u"提示：以上是将要导入的数据，请检查是否有误。"_s, page2));
    PageControl1->addWidget(page2);

    // page 3: the mapping
    auto *page3 = new QWidget(PageControl1);
    page3->setObjectName(u"TabSheet3"_s);
    auto *p3 = new QHBoxLayout(page3);
    auto *notes = new QVBoxLayout();
    notes->addWidget(newLabel(u"指定对应关系"_s, page3, true));
    notes->addSpacing(8);
    notes->addWidget(newLabel(u"目标字段"_s, page3, false));
    notes->addWidget(newLabel(u"是指本系统中该资料的项目名称(中文)"_s, page3));
    notes->addSpacing(8);
    notes->addWidget(newLabel(u"源字段"_s, page3));
    notes->addWidget(newLabel(u"是指源文件中各列的标题名称"_s, page3));
    notes->addSpacing(8);
    notes->addWidget(newLabel(u"请从源字段列表中选择相应的项目来匹配目标字段"_s, page3));
    notes->addWidget(newLabel(u"但是有些目标字段是必须的"_s, page3));
    notes->addWidget(newLabel(u"若没有对应的源字段,则将该源字段设为空白即可"_s, page3));
    notes->addStretch(1);
    auto *notesBox = new QWidget(page3);
    notesBox->setLayout(notes);
    notesBox->setFixedWidth(260);
    p3->addWidget(notesBox);
    MappingGrid1 = new QTableWidget(page3);
    MappingGrid1->setObjectName(u"MappingGrid1"_s);
    MappingGrid1->setColumnCount(2);
    MappingGrid1->setHorizontalHeaderLabels({ u"目标字段"_s, u"源字段"_s });
    MappingGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    MappingGrid1->horizontalHeader()->setStretchLastSection(true);
    MappingGrid1->verticalHeader()->hide();
    MappingGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row t of the mapping grid stands for target t. Mapping() and SetMapping use the same index,
    // so the row order must follow TargetLabels.
    const QStringList labels = m_target->TargetLabels();
    MappingGrid1->setRowCount(int(labels.size()));
    for (int t = 0; t < labels.size(); ++t) {
        MappingGrid1->setItem(t, 0, new QTableWidgetItem(labels[t]));
        // The combo boxes stay empty until fillMapping fills them on leaving page 2.
        auto *box = new QComboBox(MappingGrid1);
        box->setObjectName(u"cbSource%1"_s.arg(t));
        MappingGrid1->setCellWidget(t, 1, box);
    }
    p3->addWidget(MappingGrid1, 1);
    PageControl1->addWidget(page3);

    // page 4: the rows built
    auto *page4 = new QWidget(PageControl1);
    page4->setObjectName(u"TabSheet4"_s);
    auto *p4 = new QVBoxLayout(page4);
    p4->addWidget(newLabel(u"确认导入以下数据:"_s, page4));
    auto *gridArea = new QWidget(page4);
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Grid1 = new TImportGrid(gridArea, m_target);
    Grid1->setObjectName(u"Grid1"_s);
    gridLayout->addWidget(Grid1);
    // The grid shows the target's row data set itself, not a copy.
    Grid1->SetDataSet(m_target->Rows());
    Grid1->SetLayoutId(TAssetSet::LayoutKey);
    // the reason of a rejected row comes first, where it is seen
    if (TField *problem = m_target->Rows()->FindField(u"ImportProblem"_s)) {
        const int column = Grid1->ColumnOf(problem);
        // A column index below 0 means the grid shows no column for the field; the move is then
        // skipped.
        if (column >= 0) {
            QHeaderView *header = Grid1->View->horizontalHeader();
            // The section is moved by its visual position to the front, and it is shown even if
            // the saved layout hid it.
            header->moveSection(header->visualIndex(column), 0);
            Grid1->SetColumnVisible(column, true);
        }
    }
    p4->addWidget(gridArea, 1);
    lblRejected1 = newLabel(QString(), page4);
    lblRejected1->setObjectName(u"lblRejected1"_s);
    QPalette red = lblRejected1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblRejected1->setPalette(red);
    p4->addWidget(lblRejected1);
    PageControl1->addWidget(page4);
    DeleteAction1 = Grid1->PopupMenuZq->AddItem(u"删除"_s, true, [this] { DeleteRowsClick(); });
    DeleteAction1->setObjectName(u"DeleteAction1"_s);
    BatchAction1 = Grid1->PopupMenuZq->AddItem(u"批量修改选中行的该栏值"_s, true, [this] { BatchModifyClick(); });
    BatchAction1->setObjectName(u"BatchAction1"_s);
    Grid1->PopupMenuZq->AddSeparator(2);

    // One progress bar serves reading, building and saving; it is hidden between those steps.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // Auto-default is off so that Return in a line edit does not press whichever button last had
    // focus.
    const auto button = [this, buttons](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPrior1 = button(u"btnPrior1"_s, u"上一步(&P)"_s);
    btnNext1 = button(u"btnNext1"_s, u"下一步(&N)"_s);
    btnOk1 = button(u"btnOk1"_s, u"确定"_s);
    btnCancel1 = button(u"btnCancel1"_s, u"取消"_s);
    layout->addLayout(buttons);

    ConnectCommand(btnBrowse1, &QPushButton::clicked, this, &TImportWizardFrm::btnBrowse1Click);
    ConnectCommand(btnTemplate1, &QPushButton::clicked, this, &TImportWizardFrm::btnTemplate1Click);
    ConnectCommand(btnPrior1, &QPushButton::clicked, this, &TImportWizardFrm::btnPrior1Click);
    ConnectCommand(btnNext1, &QPushButton::clicked, this, &TImportWizardFrm::btnNext1Click);
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TImportWizardFrm::btnOk1Click);
    ConnectCommand(btnCancel1, &QPushButton::clicked, this, [this] { reject(); });
    // A sheet chosen in the combo box is read at once; openWorkbook blocks this signal while it
    // refills the list.
    ConnectReaction(cbSheet1, &QComboBox::currentIndexChanged, this, &TImportWizardFrm::cbSheet1Change);
    showPage(0);
}

TImportWizardFrm::~TImportWizardFrm()
{
    // the grid lets go of the rows before their owner does
    delete Grid1;
    Grid1 = nullptr;
}

int TImportWizardFrm::Page() const
{
    return PageControl1->currentIndex();
}

// Prior is on for every page but the first, Next for pages 0 to 2, and OK only on page 3. For
// example, page 2 has Prior and Next on and OK off.
void TImportWizardFrm::showPage(int page)
{
    PageControl1->setCurrentIndex(page);
    btnPrior1->setEnabled(page > 0);
    btnNext1->setEnabled(page < 3);
    btnOk1->setEnabled(page == 3);
    if (page == 0)
        edtFile1->setFocus();
}

// The maximum is at least 1, so a total of 0 still gives a fixed range rather than a busy bar, and
// done is capped at that maximum; for example, done 5 with total 0 shows 1 of 1. User input is
// excluded while events are processed, so clicks cannot re-enter the wizard mid-step.
void TImportWizardFrm::progress(int done, int total)
{
    ProgressBar1->setMaximum(std::max(total, 1));
    ProgressBar1->setValue(std::min(done, std::max(total, 1)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TImportWizardFrm::btnBrowse1Click()
{
    // The dialog opens in the folder of the path already typed; with an empty field, QFileInfo
    // gives ".".
    const QString path = GPrompter().OpenFile(u"打开"_s, QFileInfo(edtFile1->text()).path(),
                                              u"Excel文件 (*.xlsx *.xls *.csv);;所有文件 (*)"_s);
    if (!path.isEmpty())
        edtFile1->setText(path);
}

// The open workbook and the sheet shown are dropped before the template's path is obtained and
// opened.
void TImportWizardFrm::btnTemplate1Click()
{
    if (!m_templatePath)
        return;
    closeWorkbook();
    const QString path = m_templatePath();
    edtTemplate1->setText(path);
    OpenDocument(path);
}

// The order matters: the model lets go of m_sheet before m_sheet is replaced, and the reader is
// released last.
void TImportWizardFrm::closeWorkbook()
{
    m_sheetModel->SetSheet(nullptr);
    m_sheet = TSheetData();
    m_reader.reset();
}

bool TImportWizardFrm::openWorkbook()
{
    const QString path = edtFile1->text().trimmed();
    // An empty path, a missing file or a directory is refused before anything is closed, so a
    // workbook opened earlier stays as it was.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        GPrompter().Message(Prompter::Icon::Warning, u"\r\n源文件%1不存在,请检查."_s.arg(path));
        edtFile1->setFocus();
        return false;
    }
    closeWorkbook();
    QStringList sheets;
    try {
        m_reader = TWorkbookReader::Open(path);
        sheets = m_reader->SheetNames();
        // A workbook without sheets takes the same path as a failed open.
        if (sheets.isEmpty())
            throw EZqError(u"文件中没有表."_s);
    } catch (const EZqError &e) {
        // The reader may already exist when SheetNames failed or returned nothing. Resetting it
        // keeps page 1's Next check from passing.
        m_reader.reset();
        GPrompter().Message(Prompter::Icon::Warning, u"\r\n无法读取源文件%1:\r\n%2"_s.arg(path, e.Message()));
        edtFile1->setFocus();
        return false;
    }
    {
        // With signals blocked, filling the combo box does not trigger a read for each item; sheet
        // 0 is read once, below.
        const QSignalBlocker quiet(cbSheet1);
        cbSheet1->clear();
        cbSheet1->addItems(sheets);
        cbSheet1->setCurrentIndex(0);
    }
    readSheet(0);
    return true;
}

// The shown sheet is cleared first, so a failed read leaves an empty grid rather than the previous
// sheet. An index of -1, from a cleared combo box, only clears.
void TImportWizardFrm::readSheet(int index)
{
    m_sheetModel->SetSheet(nullptr);
    m_sheet = TSheetData();
    if (!m_reader || index < 0)
        return;
    ProgressBar1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The callback returns true every time, so reading always continues to the end.
        m_sheet = m_reader->ReadSheet(index, [this](int done, int total) {
            progress(done, total);
            return true;
        });
    } catch (const EZqError &e) {
        // The cursor is restored and the bar hidden before the message box, so the box does not
        // show under a wait cursor.
        QApplication::restoreOverrideCursor();
        ProgressBar1->hide();
        GPrompter().Message(Prompter::Icon::Warning,
                            u"\r\n无法读取表%1:\r\n%2"_s.arg(cbSheet1->itemText(index), e.Message()));
        return;
    }
    QApplication::restoreOverrideCursor();
    ProgressBar1->hide();
    // The model gets the sheet back only after a read that succeeded.
    m_sheetModel->SetSheet(&m_sheet);
}

void TImportWizardFrm::cbSheet1Change(int index)
{
    readSheet(index);
}

// Manual choices are replaced each time page 1 is left. The first choice is the empty string,
// meaning "no source". Titles are added without blanks or duplicates; for example, titles "名称",
// "", "名称", "型号" give the choices "", "名称", "型号". A default entry that is missing or not among the
// choices has indexOf -1, which is clamped to 0, the empty choice.
void TImportWizardFrm::fillMapping()
{
    const QStringList mapping = Import::DefaultMapping(m_target->TargetLabels(), m_sheet.Titles);
    QStringList choices { QString() };
    for (const QString &title : m_sheet.Titles)
        if (!title.isEmpty() && !choices.contains(title))
            choices << title;
    for (int t = 0; t < MappingGrid1->rowCount(); ++t) {
        auto *box = static_cast<QComboBox *>(MappingGrid1->cellWidget(t, 1));
        box->clear();
        box->addItems(choices);
        box->setCurrentIndex(std::max(0, int(choices.indexOf(mapping.value(t)))));
    }
}

// Returns one entry per mapping row, in target order, taken from the combo box's text.
QStringList TImportWizardFrm::Mapping() const
{
    QStringList mapping;
    for (int t = 0; t < MappingGrid1->rowCount(); ++t)
        mapping << static_cast<QComboBox *>(MappingGrid1->cellWidget(t, 1))->currentText();
    return mapping;
}

// The target must be a row of the mapping grid. A source that is not among the choices selects the
// empty entry.
void TImportWizardFrm::SetMapping(int target, const QString &source)
{
    auto *box = static_cast<QComboBox *>(MappingGrid1->cellWidget(target, 1));
    box->setCurrentIndex(std::max(0, box->findText(source)));
}

// The rows are built from the current sheet and mapping under a TControlsGuard on the target's
// data set. First makes the first built row current inside that scope, before the guard ends.
void TImportWizardFrm::buildRows()
{
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TControlsGuard quiet(*m_target->Rows());
        Import::BuildRows(*m_target, m_sheet, Mapping(), [this](int done, int total) { progress(done, total); });
        m_target->Rows()->First();
    }
    QApplication::restoreOverrideCursor();
    ProgressBar1->hide();
    // The reason stands first; the grid scrolls to the current cell's column,
    // which would otherwise be the first field, right of the reason, and
    // push the reason's start under the row numbers.
    if (TField *problem = m_target->Rows()->FindField(u"ImportProblem"_s)) {
        const int column = Grid1->ColumnOf(problem);
        // With no current index, row -1 becomes 0. The row-count check then skips the empty result
        // of a build that produced no rows.
        const int row = std::max(0, Grid1->View->currentIndex().row());
        if (column >= 0 && row < Grid1->Model->rowCount())
            Grid1->View->selectionModel()->setCurrentIndex(
                Grid1->Model->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The scroll is reset after the current cell is set, since setting it can scroll the view away
    // from the start.
    Grid1->View->horizontalScrollBar()->setValue(0);
    updateRejected();
}

// The label is empty when nothing is rejected. Repainting the viewport makes the row colours
// follow the target's current reject reasons.
void TImportWizardFrm::updateRejected()
{
    const int rejected = m_target->RejectedCount();
    lblRejected1->setText(
        rejected == 0
            ? QString()
            : u"有%1行不能导入(红色显示的行, 原因见\"不能导入的原因\"一栏), 请修改或删除这些行."_s.arg(rejected));
    Grid1->View->viewport()->update();
}

// Going back from page 3 discards the built rows; the next Next from page 2 builds them again from
// the mapping then chosen.
void TImportWizardFrm::btnPrior1Click()
{
    const int page = Page();
    if (page == 3) {
        // the rows are built anew from the mapping
        m_target->ClearRows();
        ProgressBar1->setValue(0);
    }
    if (page > 0)
        showPage(page - 1);
}

// Each page moves on only when its step can run. Page 0 needs an opened workbook, and page 1 needs
// a reader and a chosen sheet.
void TImportWizardFrm::btnNext1Click()
{
    switch (Page()) {
    case 0:
        if (openWorkbook())
            showPage(1);
        return;
    case 1:
        if (!m_reader || cbSheet1->currentIndex() < 0)
            return;
        fillMapping();
        showPage(2);
        return;
    case 2:
        buildRows();
        showPage(3);
        return;
    default:
        return;
    }
}

void TImportWizardFrm::btnOk1Click()
{
    // OK counts only on page 3. It refuses when there are no rows or any rejected rows, before
    // anything is saved.
    if (Page() != 3)
        return;
    if (m_target->RowCount() == 0) {
        GPrompter().Message(Prompter::Icon::Warning, u"\r\n没有可以导入的数据.\t"_s);
        return;
    }
    if (const int rejected = m_target->RejectedCount(); rejected > 0) {
        GPrompter().Message(Prompter::Icon::Warning,
                            u"\r\n还有%1行不能导入(红色显示的行),请修改或删除这些行后再导入.\t"_s.arg(rejected));
        return;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int saved = 0;
    try {
        saved = m_target->Save(false, [this](int done, int total) { progress(done, total); });
    } catch (const EZqError &e) {
        QApplication::restoreOverrideCursor();
        ProgressBar1->hide();
        // The label and colours are refreshed after a save on every path, since the save can
        // change which rows are rejected.
        updateRejected();
        GPrompter().Message(Prompter::Icon::Warning, u"\r\n数据导入失败, 没有导入任何数据:\r\n%1"_s.arg(e.Message()));
        return;
    }
    QApplication::restoreOverrideCursor();
    ProgressBar1->hide();
    updateRejected();
    // A save that returns 0 rows saved is reported with the rejected count that Save left behind.
    if (saved == 0) {
        // a name was removed meanwhile
        GPrompter().Message(
            Prompter::Icon::Warning,
            u"\r\n还有%1行不能导入(红色显示的行),请修改或删除这些行后再导入.\t"_s.arg(m_target->RejectedCount()));
        return;
    }
    GPrompter().Message(Prompter::Icon::Information, u"\r\n恭喜,数据导入成功.\t\t"_s);
    // The dialog is accepted only after at least one row was saved.
    accept();
}

// Only a field that TargetOfField maps to a target can be changed. The input starts with the first
// selected row's text, and an empty answer stores a null value.
void TImportWizardFrm::BatchModifyClick()
{
    TDataSet *ds = m_target->Rows();
    const TField *field = Grid1->FocusedField();
    const QList<int> rows = Grid1->SelectedRows();
    if (!field || rows.isEmpty() || ds->IsEmpty())
        return;
    const int target = m_target->TargetOfField(field->Index());
    if (target < 0) {
        GPrompter().Message(Prompter::Icon::Warning,
                            u"\r\n\"%1\"一栏不能修改, 请选择要导入的一栏.\t"_s.arg(field->DisplayLabel()));
        return;
    }
    const std::optional<QString> value = GPrompter().Input(
        u"批量修改选中行的该栏值"_s, u"将选中的%1行的\"%2\"改为:"_s.arg(rows.size()).arg(field->DisplayLabel()),
        ds->CellText(rows.first(), field->Index()));
    if (!value)
        return;
    // Physical rows are collected before any write, and SetRowValue takes them in that form.
    std::vector<qint64> physical;
    for (int row : rows)
        physical.push_back(ds->PhysicalRow(row));
    {
        TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
        for (qint64 row : physical)
            m_target->SetRowValue(row, target, value->isEmpty() ? QVariant() : QVariant(*value));
    }
    updateRejected();
}

// The user must confirm first. The physical rows are collected before any removal, so each removal
// takes a row as it was selected.
void TImportWizardFrm::DeleteRowsClick()
{
    TDataSet *ds = m_target->Rows();
    const QList<int> rows = Grid1->SelectedRows();
    if (rows.isEmpty() || ds->IsEmpty())
        return;
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"确定要删除所选中的行吗?"_s))
        return;
    std::vector<qint64> physical;
    for (int row : rows)
        physical.push_back(ds->PhysicalRow(row));
    {
        TControlsGuard quiet(*ds);
        for (qint64 row : physical)
            m_target->RemoveRow(row);
    }
    updateRejected();
}

// The wizard is installed as the importer's callback and runs inside importer.Run(), one modal
// form on the stack per call. It is parented to ZqMainForm when no owner is given, and the
// callback's result is whether the form was accepted.
bool ImportAssets(QWidget *owner)
{
    TAssetImporter importer;
    TAssetImporter::SetWizard([owner](TAssetImporter &i) {
        TImportWizardFrm form(&i, &TAssetImporter::TemplatePath, owner ? owner : ZqMainForm());
        return ExecModal(&form) == QDialog::Accepted;
    });
    return importer.Run();
}
