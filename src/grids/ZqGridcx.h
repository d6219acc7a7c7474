#pragma once

#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QTableView;
class TDataSet;
class TDataSetModel;
class TField;
class TGridFooter;
class TzqPopupMenu;

// The data grid of the system's lists, pickers and statistics: a read-only,
// row-selecting view of one data set (never owned) with one column per
// visible field, a row-number indicator, cream shading of every other row,
// footer sums, a quick text filter, column layouts kept per layout key in the
// layout store, and a context menu with sorting, column choice, layout saving
// and export to Excel and HTML.
class TzqGridcx : public QWidget
{
    Q_OBJECT

public:
    explicit TzqGridcx(QWidget *parent = nullptr);
    // The form's constructor: fills the parent, shows the data set and loads
    // the layout of the key.
    TzqGridcx(QWidget *parent, int layoutKey, TDataSet *dataSet);
    ~TzqGridcx() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *ds);
    QTableView *View;
    TDataSetModel *Model;
    TzqPopupMenu *PopupMenuZq;
    QAction *ActionExport;
    QAction *ActionExport2Excel;
    QAction *ActionExport2Html;
    QAction *ActionColVisible;
    QAction *ActionTableStyleSave;
    QAction *ActionSort;

    // The layout key (0: none).
    int Tag = 0;
    // Run after each row a batch update changed; without it the batch update
    // refuses to run.
    std::function<void()> BatchUpdate;

    // The layout text: "FieldName=True75" per column in view order, CR LF
    // after each line.
    QString Layout() const;
    void SetLayout(const QString &layout);
    bool LoadLayout(int key);
    virtual bool SaveLayout(int key);
    // Columns for the data set's visible fields, in field order.
    void BuildColumns(bool visible);

    int RowCount() const;
    int SelectedCount() const;
    // Rows of the data set's view that are selected, in selection order.
    QList<int> SelectedRows() const;
    TField *FocusedField() const;
    int ColumnCount() const;
    // The column of a field, -1 when it has none.
    int ColumnOf(const TField *field) const;
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Widens or narrows the columns that have no width of their own (none
    // from a saved layout, the user or SetColumnWidth) to their title and the
    // widest value among the first screen of rows, up to MaxFittedWidth. Only
    // those rows are measured, however many the data set holds. A shown grid
    // does this when it is shown and whenever its rows are reloaded; after the
    // first time a column only grows.
    void FitColumnWidths();
    static constexpr int FittedRows = 50;
    static constexpr int MaxFittedWidth = 300;
    // Columns in the order the user sees them (hidden ones included).
    QList<int> ColumnsInViewOrder() const;
    // Whether the keyboard may put the focus into a column.
    bool ColumnFocusable(int column) const
    {
        return std::find(m_unfocusable.begin(), m_unfocusable.end(), column) == m_unfocusable.end();
    }

    void AddFooterSum(TField *field);
    // No sums any more: before the data set's fields are declared anew.
    void ClearFooterSums();
    QString FooterText(int column) const;
    void SetPlainTextColumn(TField *field, bool focusable);
    // Keeps only rows in which a text field contains the text, also the rows
    // of every later reading of the data set; an empty text removes the
    // filter.
    void QuickFilter(const QString &text);
    void PopupUnder(QWidget *control);
    bool CheckDataSet();

    virtual void SortClick();
    virtual void PickColumnsClick();
    virtual void SaveLayoutClick();
    virtual void SaveToExcelClick();
    virtual void SaveToHtmlClick();
    void ExportClick();
    virtual void BatchUpdateClick();

    // Where the grid writes the workbook it opens for "导出到Excel文档": a new
    // name in the export folder of the data folder, where it stays for the
    // user (it may be edited and saved in the spreadsheet program). Throws
    // EZqError when that folder may not be used.
    static QString ExcelExportPath(const QString &baseName);
    // What the grid last told the user in the status bar (where an export went).
    const QString &LastStatus() const { return m_lastStatus; }

signals:
    void dblClicked();
    void selectChanged(bool selected);
    void editChanged();
    void editValueChanged();
    void focusedItemChanged(int previousColumn, int column);
    void cellClicked(TField *field);
    void cellDblClicked(TField *field);

protected:
    // Cell colours over the data set's view row; the base shades rows at even
    // positions of the data set cream.
    virtual QVariant CellBackground(int dataSetRow, int fieldIndex) const;
    virtual QVariant CellForeground(int dataSetRow, int fieldIndex) const;
    // Whether applying a layout hides the columns it does not name.
    virtual bool LayoutHidesUnnamed() const { return true; }
    // A click on a column title.
    virtual void TitleClicked(int column);
    // Whether the batch update may write the typed value into the field; when
    // the field's type cannot take it, a message names value and field. An
    // empty value empties the field.
    static bool CheckBatchValue(const TField *field, const QString &value);
    // The rows written by the exports: only while the data set is open.
    // Answers the sentence naming the workbook rows whose too long texts were
    // cut, empty when none was.
    QString WriteExport(int format, const QString &path, bool rows);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void syncCursorFromView();
    void syncViewFromCursor();
    void refreshFooter();
    void fitColumns(int from, int to);

    TGridFooter *m_footer;
    std::vector<int> m_widths;
    std::vector<bool> m_widthFixed; // the column keeps its width when fitting
    bool m_widthsFitted = false; // fitted since the columns were built
    int m_settingWidths = 0; // the grid itself sizes or hides columns
    std::vector<int> m_footerFields;
    mutable std::map<int, QString> m_footerCache; // field -> shown sum
    std::vector<int> m_unfocusable;
    bool m_syncing = false;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QString m_lastStatus;

    // Says text in the status bar of the grid's window, else the main window's.
    void ShowStatus(const QString &text);
};
