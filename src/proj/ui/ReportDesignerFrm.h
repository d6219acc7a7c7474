#pragma once

#include "forms/BaseForms.h"
#include "proj/ReportStore.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TRep;
class TReportTemplate;

// "报表设计": the template of one report row as text with its markup
// highlighted; beside it the fields of the print job's data sets and the
// variables (a double click inserts the tag at the cursor) and a live
// preview of the template on the first rows of the job's data.
// 保存 writes the template into its row, 打开文件 and 另存为 read and write
// template files, 预览 shows the whole job as it prints, 关闭 asks to save
// changes. New report rows are made in the print dialog, not here.
class TReportDesignerFrm : public TaFrm
{
    Q_OBJECT

public:
    // The job supplies the data and the variables; row is the template row
    // opened (key, group, title and the stored text).
    TReportDesignerFrm(TRep &rep, const TReportRow &row, QWidget *parent = nullptr);
    ~TReportDesignerFrm() override;

    QToolBar *ToolBar1;
    QAction *SaveAction1;
    QAction *OpenAction1;
    QAction *SaveAsAction1;
    QAction *PreviewAction1;
    QAction *CloseAction1;
    QTreeWidget *FieldTree1;
    QPlainTextEdit *Editor1;
    QTextBrowser *Preview1;
    QLabel *StatusLabel1;

    // The row saved to (a template deleted meanwhile is saved as a new row),
    // with its version and the text last saved or read.
    const TReportRow &Row() const { return m_row; }
    // Whether the template was saved into the database.
    bool Saved() const { return m_saved; }
    // Whether the text differs from what was last saved.
    bool Modified() const;

    // The entry of a data set's field, "count", "sum_X" or "rows" (owner
    // "d0", "d1", ...), or of a variable or code section (owner empty);
    // nullptr when there is none.
    QTreeWidgetItem *Entry(const QString &owner, const QString &name) const;
    // The text a double click on the entry inserts at the cursor: a field
    // is {{Name}} inside its data set's rows section, else {{d0.Name}}; a
    // section comes as its opening and closing tag around the selection.
    // Empty for a heading.
    QString TagFor(const QTreeWidgetItem *item) const;
    void InsertTag(const QTreeWidgetItem *item);

    // Fills the preview now (typing fills it after a short pause).
    void UpdatePreview();

    // The commands (public for tests). SaveClick answers whether the
    // template was saved: a template changed elsewhere since it was opened is
    // not overwritten; the user is told who changed it and may read it
    // again (the text typed here stays one 撤销 away).
    bool SaveClick();
    void OpenClick();
    void SaveAsClick();
    void PreviewClick();
    void CloseClick();

    // Rows of each data set the live preview is filled from.
    static constexpr int PreviewRows = 50;
    // The pause in typing after which the preview follows.
    static constexpr int PreviewPauseMs = 400;
    // Template files larger than this are refused.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

public slots:
    // Escape and the window's close button ask to save changes first.
    void reject() override;

private:
    void fillEntries();
    void preparePreviewData();
    bool queryClose();
    // Reads the row again: its version, and its text in place of the
    // editor's as one edit.
    void reloadRow();
    void setStatus(const QString &text, bool error);
    // What the open sections before the cursor leave: the data set whose
    // rows section the cursor is in, empty when none.
    QString rowsSectionAtCursor() const;

    TRep &m_rep;
    TReportRow m_row;
    bool m_saved = false;
    std::unique_ptr<TReportTemplate> m_preview;
    std::vector<std::unique_ptr<TDataSet>> m_previewSets;
    QString m_rowsNote;
    QTimer *m_pause;
};
