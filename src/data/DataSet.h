#pragma once

#include "Column.h"
#include "Field.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

// A client-side data set: typed fields over columnar storage, a cursor over the
// rows in view (after filter and sort), local edit, append, post, cancel and
// delete, locate, bookmarks, calculated fields and change notifications for the
// views that show it. Nothing here touches a database; record sets fill it and
// write through explicit statements.
class TDataSet : public QObject
{
    Q_OBJECT

public:
    enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };
    enum TLocateOption { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };
    using TBookmark = qint64; // a physical row; -1 for none

    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // Fields. Adding or removing fields closes the data set.
    TField *AddField(TFieldType type, const QString &name, int size = 0, bool visible = true,
                     const QString &label = QString());
    TField *AddCalcField(TFieldType type, const QString &name, TField::CalcFunc calc, bool visible = true,
                         const QString &label = QString());
    void ClearFields();
    int FieldCount() const { return int(m_fields.size()); }
    TField *Field(int index) const { return m_fields[std::size_t(index)].get(); }
    TField *FindField(const QString &name) const; // case-insensitive; nullptr when absent
    TField *FieldByName(const QString &name) const; // throws when absent
    QVariant FieldValues(const QString &name) const { return FieldByName(name)->Value(); }
    TColumn &Column(int index) { return *m_columns[std::size_t(index)]; }
    const TColumn &Column(int index) const { return *m_columns[std::size_t(index)]; }

    // Opening and closing. CreateDataSet opens empty; the readers of the record
    // sets fill the columns between BeginLoad and EndLoad.
    bool Active() const { return m_state != dsInactive; }
    void CreateDataSet();
    void Close();
    void BeginLoad(std::size_t expectedRows = 0);
    void EndLoad();
    // Throws the closed-set error when not active.
    void CheckActive() const;

    // Rows in view and the cursor (row numbers are 1-based, 0 when empty).
    int RecordCount() const { return int(m_view.size()); }
    bool IsEmpty() const { return m_view.empty(); }
    int RecNo() const { return m_cursor < 0 ? 0 : m_cursor + 1; }
    void SetRecNo(int recNo);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    // Physical row under the cursor, or -1.
    qint64 CurrentRow() const;
    qint64 PhysicalRow(int viewIndex) const { return m_view[std::size_t(viewIndex)]; }
    int ViewIndexOf(qint64 physicalRow) const; // -1 when the row is not in view

    // Bookmarks are physical rows; they survive sorting and filtering.
    TBookmark GetBookmark() const { return CurrentRow(); }
    bool BookmarkValid(TBookmark b) const;
    void GotoBookmark(TBookmark b);

    bool Locate(const QString &fieldNames, const QVariantList &values, int options = loNone);
    bool Locate(const QString &fieldName, const QVariant &value, int options = loNone)
    {
        return Locate(fieldName, QVariantList { value }, options);
    }

    // Local editing. Post stores the edit buffer in the row; nothing reaches a
    // database.
    TState State() const { return m_state; }
    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert, like leaving a row does.
    void CheckBrowseMode();
    // Asks the controls bound to this data set to copy their pending input into
    // the edit buffer.
    void UpdateRecord();

    // Values of any row, for views; the row being edited shows its buffer.
    QVariant CellValue(int viewIndex, int fieldIndex) const;
    QVariant RowValue(qint64 physicalRow, int fieldIndex) const;
    QString CellText(int viewIndex, int fieldIndex) const;
    // The text of a cell as CellText gives it, for a physical row.
    QString RowText(qint64 physicalRow, int fieldIndex) const;
    bool CellIsNull(int viewIndex, int fieldIndex) const;

    // Filter as a predicate on physical rows.
    using TFilterFunc = std::function<bool(qint64 physicalRow)>;
    void SetFilter(TFilterFunc f);
    const TFilterFunc &Filter() const { return m_filter; }
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);

    // A filter keeping rows in which any of the given text fields contains
    // the text (letters compared without regard to case).
    TFilterFunc MakeContainsFilter(const QList<int> &fieldIndexes, const QString &text) const;
    // Changes whenever stored values change (loads, posts, deletes).
    quint64 Generation() const { return m_generation; }

    // Client-side sort by a sort text such as "Code ASC,BuyDate DESC". The
    // sort holds over reloads; a new row takes its place when it is posted.
    void SetSortText(const QString &text);
    QString SortText() const { return m_sortText; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Hooks of the data set's users.
    std::function<void(TDataSet &)> BeforePost;
    std::function<void(TDataSet &)> AfterPost;
    std::function<void(TDataSet &)> OnNewRecord;
    std::function<void(TDataSet &)> AfterScroll;

    // Internal: value of a field in the current row (edit buffer included).
    QVariant CurrentValue(const TField *f) const;
    void SetCurrentValue(const TField *f, const QVariant &v);

signals:
    // Rows were reloaded, filtered or sorted, fields changed, or the data set
    // opened or closed: views reset.
    void dataSetChanged();
    // The values of one row in view changed.
    void recordChanged(int viewIndex);
    void rowInserted(int viewIndex);
    void rowRemoved(int viewIndex);
    void cursorMoved(int viewIndex);
    void stateChanged();
    // Bound controls copy their pending input now.
    void updateRecordRequested();

private:
    void rebuildView();
    void applySort();
    void resolveSortKeys();
    // Moves a row of the view to its place in the sort order; whether it moved.
    bool placeSorted(qint64 physicalRow);
    void setCursor(int viewIndex, bool notify = true);
    void notifyReset();
    void notifyScroll();
    void appendPhysicalRow();
    void beginEdit(TState state, qint64 row);
    void endEdit();

    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<std::unique_ptr<TColumn>> m_columns;
    std::size_t m_rowCount = 0; // physical rows
    std::vector<bool> m_deleted;
    std::vector<std::uint32_t> m_view;
    mutable std::vector<std::int32_t> m_viewPos; // physical -> view index, built on demand
    mutable bool m_viewPosValid = false;
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    TState m_state = dsInactive;
    std::vector<QVariant> m_buffer;
    qint64 m_editRow = -1;
    bool m_insertPending = false;
    TFilterFunc m_filter;
    bool m_filtered = false;
    QString m_sortText;
    std::vector<std::pair<int, bool>> m_sortKeys; // field index, descending
    int m_disableCount = 0;
    bool m_resetPending = false;
    bool m_scrollPending = false;
    quint64 m_generation = 0;
};
