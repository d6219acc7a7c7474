/*
 * Extends the shared grid with data-set commands. Title clicks cycle a per-column sort mark and
 * rewrite the data set's sort text. The sort, filter, export, layout and batch-update commands
 * each open a dialog or a file and then act on the bound data set. The marks list is shared by the
 * title suffix callback, TitleClicked and SortClick, which clears it. Key presses in the view
 * reach eventFilter first: it moves columns or the record itself, then emits keyDown for every
 * key.
 */
#include "ZqDBGrid.h"

#include "BatchUpdateFrm.h"
#include "DataSetModel.h"
#include "FileOpener.h"
#include "FltrDlgFrm.h"
#include "GridTypes.h"
#include "SortFrm.h"
#include "ZqPopupMenu.h"
#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/ExecModal.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

using namespace Qt::StringLiterals;

TzqDBGrid::TzqDBGrid(QWidget *parent)
    : TzqGridcx(parent)
{
    View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // rows and rectangles may be selected, never everything at once
    View->setCornerButtonEnabled(false);
    // The filter sees each key before the view does, so eventFilter can keep the arrows from the
    // view's own handling.
    View->installEventFilter(this);
    // The model asks for a suffix per column when it draws the titles. A marked column gets an
    // arrow, up for ascending and down for descending; any other column gets none.
    Model->TitleSuffix = [this](int column) {
        for (const auto &[c, desc] : m_marks)
            if (c == column)
                return desc ? u" ▲"_s : u" ▼"_s;
        return QString();
    };
}

TzqDBGrid::~TzqDBGrid()
{
    // Cleared so that the model holds no callable reaching into this grid after it is gone.
    Model->TitleSuffix = {};
}

void TzqDBGrid::SetLayoutId(int key)
{
    // Stored before loading, so that SaveLayoutClick later writes the layout back under the same
    // key.
    m_layoutId = key;
    LoadLayout(key);
}

bool TzqDBGrid::CheckDataSource()
{
    // Each failed check shows a message and returns false, so callers simply return on false. A
    // closed data set counts as having no data.
    if (!DataSet()) {
        ShowInfo(u"系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"_s);
        return false;
    }
    if (!DataSet()->Active()) {
        ShowInfo(u"系统提示: 请先打开数据再操作!"_s);
        return false;
    }
    return true;
}

void TzqDBGrid::PopupButtonClick(QWidget *sender)
{
    PopupUnder(sender);
}

void TzqDBGrid::TitleClicked(int column)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Columns without a field and calculated columns take no mark.
    const TField *clicked = Model->Field(column);
    if (!clicked || clicked->Calculated())
        return;
    // none, then ascending, then descending, then none again
    qsizetype at = -1;
    // TitleClicked appends a column only when it is not found, and SortClick clears the list, so
    // each column appears at most once and the last match is the only one.
    for (qsizetype i = 0; i < m_marks.size(); ++i)
        if (m_marks[i].first == column)
            at = i;
    if (at < 0)
        m_marks.append({ column, false });
    else if (!m_marks[at].second)
        m_marks[at].second = true;
    else
        m_marks.remove(at);
    // The sort text is rebuilt from every mark in marking order, so the first column marked is the
    // main key. With Code alone marked ascending, the text is "Code, " and chop(2) leaves "Code".
    // Once the last mark is removed the text stays empty and the data set loses its sort.
    QString sort;
    for (const auto &[c, desc] : m_marks)
        sort += Model->Field(c)->FieldName() + (desc ? u" DESC , "_s : u", "_s);
    sort.chop(2);
    ds->SetSortText(sort);
    // Redraws the titles so that the suffix callback shows the new arrows.
    Model->TitlesChanged();
}

void TzqDBGrid::SortClick()
{
    if (!CheckDataSource())
        return;
    TSortFrm dialog(this);
    // true lists the hidden fields too; the current sort text then presets the order and
    // directions.
    dialog.LoadFields(DataSet(), true);
    dialog.SetSortString(DataSet()->SortText());
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    // the sort command replaces the title marks
    m_marks.clear();
    // The dialog's sort is not shown as title arrows, because the marks were just cleared.
    DataSet()->SetSortText(dialog.SortString());
    Model->TitlesChanged();
}

void TzqDBGrid::FilterClick()
{
    if (!CheckDataSource())
        return;
    TFltrDlgFrm dialog(DataSet(), this);
    ExecModal(&dialog);
}

void TzqDBGrid::SaveLayoutClick()
{
    GridRights::Check(GridRights::SaveLayout);
    // A key set through SetLayoutId wins; without one (0 or less), the grid's Tag is the key.
    SaveLayout(m_layoutId > 0 ? m_layoutId : Tag);
    // reported whatever the save did
    ShowInfo(u"列样式保存成功."_s);
}

void TzqDBGrid::SaveToExcelClick()
{
    GridRights::Check(GridRights::Export);
    if (!DataSet())
        return;
    QString path, cut;
    // Either call may throw EZqError; its message is shown and no file is opened.
    try {
        path = ExcelExportPath(window()->windowTitle());
        cut = WriteExport(int(Export::TFormat::Excel), path, DataSet()->Active());
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return;
    }
    // A non-empty text returned by WriteExport is shown before the file opens.
    if (!cut.isEmpty())
        ShowInfo(cut);
    OpenDocument(path);
}

void TzqDBGrid::SaveToHtmlClick()
{
    GridRights::Check(GridRights::Export);
    if (!DataSet())
        return;
    QString path = GPrompter().SaveFile(u"导出到Html网页文件"_s, QString(), u"网页文件 (*.htm *.html)"_s);
    // An empty path ends the command without exporting.
    if (path.isEmpty())
        return;
    // "report" becomes "report.html", while "report.HTM" is kept as it is.
    if (!path.endsWith(u".htm"_s, Qt::CaseInsensitive) && !path.endsWith(u".html"_s, Qt::CaseInsensitive))
        path += u".html"_s;
    try {
        WriteExport(int(Export::TFormat::Html), path, DataSet()->Active());
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return;
    }
    if (GPrompter().OkCancel(Prompter::Icon::Information, u"\r\n导出成功,是否现在就打开?    "_s))
        OpenDocument(path);
}

void TzqDBGrid::BatchUpdateClick()
{
    TDataSet *ds = DataSet();
    if (!ds) {
        ShowInfo(u"没有指定数据集DataSet, 操作被取消."_s);
        return;
    }
    if (!BatchProc) {
        ShowInfo(u"没有指定更新过程BatchProc, 操作被取消."_s);
        return;
    }
    TBatchUpdateFrm dialog(this);
    // Only visible, non-calculated and writable columns are offered, in the order the view shows
    // them.
    for (int c : ColumnsInViewOrder()) {
        const TField *f = Model->Field(c);
        if (f->Visible() && !f->Calculated() && !f->ReadOnly())
            dialog.AddItem(f->DisplayLabel(), f->FieldName());
    }
    // The data set may have been closed while the dialog was open; then nothing is written.
    if (ExecModal(&dialog) != QDialog::Accepted || !ds->Active())
        return;
    TField *field = ds->FieldByName(dialog.FieldName());
    // A value that CheckBatchValue rejects ends the command before any row changes.
    if (!CheckBatchValue(field, dialog.Value()))
        return;
    const QVariant value(dialog.Value());
    const QList<int> selected = SelectedRows();
    // The guard lives until the loop ends, so it spans every edit and post.
    TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
    // Rows are visited in record order, not selection order. SelectedRows counts from 0 while
    // record numbers start at 1, hence row + 1. Each row is edited and posted, and BatchProc runs
    // before the next row.
    for (int row = 0; row < ds->RecordCount(); ++row) {
        if (!selected.contains(row))
            continue;
        ds->SetRecNo(row + 1);
        ds->Edit();
        field->SetValue(value);
        ds->Post();
        BatchProc();
    }
}

bool TzqDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == View && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool handled = true;
        TDataSet *ds = DataSet();
        const QModelIndex current = View->currentIndex();
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const QList<int> order = ColumnsInViewOrder();
            // With no current cell, pos is 0, so Left finds nothing and Right starts from the
            // second column shown. With order [3, 0, 1] and column 0 current, pos is 1 and Right
            // tries order[2]. Hidden columns are stepped over until a visible one is found.
            int pos = current.isValid() ? int(order.indexOf(current.column())) : 0;
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            for (int p = pos + step; p >= 0 && p < order.size(); p += step)
                if (ColumnVisible(order[p])) {
                    // With no current row, the cell goes to row 0.
                    View->setCurrentIndex(Model->index(std::max(0, current.row()), order[p]));
                    break;
                }
            break;
        }
        // Up and Down move the data set's record, not the view's cell. They count as handled even
        // with no open data set, so the view never sees them.
        case Qt::Key_Up:
            if (ds && ds->Active())
                ds->Prior();
            break;
        case Qt::Key_Down:
            if (ds && ds->Active())
                ds->Next();
            break;
        default:
            // no selection of everything at once
            handled = key->matches(QKeySequence::SelectAll);
            break;
        }
        // every key, the arrows included, then goes to the window's handler
        emit keyDown(key->key(), key->modifiers());
        if (handled)
            return true;
    }
    return TzqGridcx::eventFilter(watched, event);
}
