/*
 * Implements an in-memory table stored by column, with a cursor. TColumn objects hold the cells by
 * physical row, m_deleted marks removed rows, and m_view lists the visible physical rows in
 * display order after filter and sort. m_viewPos is an inverse of m_view that is rebuilt only when
 * needed. Loading runs BeginLoad, filling the columns, then EndLoad; editing runs Edit, Append or
 * Insert into a buffer, then Post or Cancel, and navigation posts a pending edit first through
 * CheckBrowseMode. Signals announce changes, and m_generation counts changes to stored values so
 * that cached searches know when to recompute.
 */
#include "DataSet.h"

#include "Errors.h"
#include "RowOrder.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

TDataSet::TDataSet(QObject *parent)
    : QObject(parent)
{ }

TDataSet::~TDataSet() = default;

TField *TDataSet::AddField(TFieldType type, const QString &name, int size, bool visible, const QString &label)
{
    // Names are compared without case, so "Name" and "NAME" clash. Adding a field closes the data
    // set, so every column starts empty and all lengths stay equal.
    if (FindField(name))
        throw EZqError(u"字段 %1 重复定义"_s.arg(name));
    Close();
    // A field's index is its position, which is also the index of its column in m_columns; the two
    // vectors always grow and shrink together.
    auto f = std::make_unique<TField>(this, int(m_fields.size()), type, name);
    if (size > 0)
        f->SetSize(size);
    f->SetVisible(visible);
    f->SetDisplayLabel(label);
    m_fields.push_back(std::move(f));
    m_columns.push_back(std::make_unique<TColumn>(type));
    return m_fields.back().get();
}

TField *TDataSet::AddCalcField(TFieldType type, const QString &name, TField::CalcFunc calc, bool visible,
                               const QString &label)
{
    TField *f = AddField(type, name, 0, visible, label);
    f->SetCalc(std::move(calc));
    return f;
}

void TDataSet::ClearFields()
{
    Close();
    m_fields.clear();
    m_columns.clear();
    // the sort text holds for the fields of the next load
    m_sortKeys.clear();
}

TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw EZqError(u"字段 '%1' 不存在"_s.arg(name));
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EZqError(u"数据集没有打开,无法执行该操作"_s);
}

void TDataSet::CreateDataSet()
{
    BeginLoad();
    EndLoad();
}

void TDataSet::Close()
{
    // An inactive data set with no rows returns early, so repeated closes send no reset.
    if (m_state == dsInactive && m_rowCount == 0)
        return;
    m_state = dsInactive;
    for (auto &c : m_columns)
        c->Clear();
    m_rowCount = 0;
    m_deleted = {};
    m_view = {};
    m_viewPos = {};
    m_viewPosValid = false;
    m_buffer.clear();
    m_editRow = -1;
    m_insertPending = false;
    m_cursor = -1;
    m_bof = m_eof = true;
    notifyReset();
}

void TDataSet::BeginLoad(std::size_t expectedRows)
{
    Close();
    for (auto &c : m_columns) {
        c->Clear();
        if (!c || expectedRows == 0)
            continue;
        c->Reserve(expectedRows);
    }
}

void TDataSet::EndLoad()
{
    // The row count comes from the first column, and every other column must match it. With no
    // fields the data set opens with zero rows.
    m_rowCount = m_columns.empty() ? 0 : m_columns.front()->Size();
    for (const auto &c : m_columns)
        if (c->Size() != m_rowCount)
            throw EZqError(u"数据集的列长度不一致"_s);
    m_deleted.assign(m_rowCount, false);
    // A new generation makes cached filter marks recompute for the loaded content.
    ++m_generation;
    m_state = dsBrowse;
    // Keys are resolved from the stored text only when ClearFields dropped them, so a sort set
    // before the fields were rebuilt still applies to the new load.
    if (m_sortKeys.empty() && !m_sortText.isEmpty())
        resolveSortKeys();
    rebuildView();
    // Resetting the cursor here and sending the notifications explicitly makes each load send
    // exactly one reset and one scroll.
    m_cursor = -1;
    setCursor(m_view.empty() ? -1 : 0, false);
    notifyReset();
    notifyScroll();
}

void TDataSet::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rowCount);
    const bool useFilter = m_filtered && m_filter;
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        if (m_deleted[r])
            continue;
        // The row being edited, if there is one, stays in the view whatever the filter says.
        if (useFilter && qint64(r) != m_editRow && !m_filter(qint64(r)))
            continue;
        m_view.push_back(std::uint32_t(r));
    }
    m_viewPosValid = false;
    applySort();
}

bool TDataSet::placeSorted(qint64 physicalRow)
{
    const int idx = ViewIndexOf(physicalRow);
    if (m_sortKeys.empty() || idx < 0)
        return false;
    const qint64 current = CurrentRow();
    m_view.erase(m_view.begin() + idx);
    // after the rows that compare equal, as a sort of all rows would put it
    const TRowOrder order(*this, m_sortKeys);
    // With ascending keys 1, 3, 3, 7 and a row keyed 3, upper_bound gives position 3, after both
    // 3s.
    const auto at
        = std::upper_bound(m_view.begin(), m_view.end(), physicalRow,
                           [&order](qint64 row, std::uint32_t other) { return order.Compare(row, qint64(other)) < 0; });
    const int to = int(at - m_view.begin());
    m_view.insert(at, std::uint32_t(physicalRow));
    m_viewPosValid = false;
    // Moving the row shifted the positions between its old and new place, so the cursor is found
    // again by its physical row.
    if (to == idx)
        return false;
    const int cursor = ViewIndexOf(current);
    if (cursor >= 0)
        m_cursor = cursor;
    return true;
}

void TDataSet::resolveSortKeys()
{
    // fields named by the sort text that the data set does not have (any
    // more) are left out
    m_sortKeys.clear();
    // Each comma-separated part is a field name, optionally followed by DESC in any case; any
    // other second word means ascending.
    for (const QString &part : m_sortText.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (const TField *f = FindField(words.front()))
            m_sortKeys.emplace_back(f->Index(),
                                    words.size() > 1 && words[1].compare(u"DESC"_s, Qt::CaseInsensitive) == 0);
    }
}

void TDataSet::applySort()
{
    if (m_sortKeys.empty())
        return;
    // The view already holds physical rows, so the key projection is the identity.
    TRowOrder(*this, m_sortKeys).Sort(m_view, [](std::uint32_t row) { return row; });
    m_viewPosValid = false;
}

int TDataSet::ViewIndexOf(qint64 physicalRow) const
{
    if (physicalRow < 0 || std::size_t(physicalRow) >= m_rowCount)
        return -1;
    // The inverse is rebuilt in one pass only after something invalidated it; rows outside the
    // view map to -1.
    if (!m_viewPosValid) {
        m_viewPos.assign(m_rowCount, -1);
        for (std::size_t i = 0; i < m_view.size(); ++i)
            m_viewPos[m_view[i]] = std::int32_t(i);
        m_viewPosValid = true;
    }
    return m_viewPos[std::size_t(physicalRow)];
}

qint64 TDataSet::CurrentRow() const
{
    if (m_cursor < 0 || std::size_t(m_cursor) >= m_view.size())
        return -1;
    return m_view[std::size_t(m_cursor)];
}

void TDataSet::setCursor(int viewIndex, bool notify)
{
    const int old = m_cursor;
    m_cursor = viewIndex;
    // An empty view forces the cursor to -1 and turns both ends on, whatever index was asked for.
    if (m_view.empty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    // A scroll is sent only when the index really changes, which is why callers set m_cursor to -2
    // first when they need one.
    if (notify && old != m_cursor)
        notifyScroll();
}

void TDataSet::notifyReset()
{
    // While controls are disabled, notifications are only recorded; EnableControls sends them
    // later.
    if (m_disableCount > 0) {
        m_resetPending = true;
        return;
    }
    emit dataSetChanged();
}

void TDataSet::notifyScroll()
{
    if (m_disableCount > 0) {
        m_scrollPending = true;
        return;
    }
    emit cursorMoved(m_cursor);
    if (AfterScroll)
        AfterScroll(*this);
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // The record number is 1-based and clamped: on a view of 5 rows, 0 goes to the first row and 9
    // to the last.
    if (m_view.empty())
        return;
    m_bof = m_eof = false;
    setCursor(std::clamp(recNo, 1, int(m_view.size())) - 1);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    setCursor(m_view.empty() ? -1 : 0);
    // The end flags are set after setCursor, because setCursor turns them on only for an empty
    // view.
    m_bof = true;
    m_eof = m_view.empty();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    // On the last row Next sets eof without moving, which ends loops over the view.
    if (m_view.empty() || m_cursor + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    setCursor(m_cursor + 1);
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (m_view.empty() || m_cursor <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    setCursor(m_cursor - 1);
}

int TDataSet::MoveBy(int distance)
{
    const int from = m_cursor;
    // Steps one row at a time and stops at an end. From view index 2 of 5, MoveBy(4) stops at
    // index 4 and answers 2. If eof is already set, a forward move does nothing.
    if (distance > 0)
        for (int i = 0; i < distance && !m_eof; ++i)
            Next();
    else
        for (int i = 0; i < -distance && !m_bof; ++i)
            Prior();
    return m_cursor - from;
}

bool TDataSet::BookmarkValid(TBookmark b) const
{
    // A bookmark is a physical row. It is valid only while that row is in the current view, so a
    // filtered-out or deleted row is invalid.
    return Active() && ViewIndexOf(b) >= 0;
}

void TDataSet::GotoBookmark(TBookmark b)
{
    CheckActive();
    CheckBrowseMode();
    const int idx = ViewIndexOf(b);
    if (idx < 0)
        throw EZqError(u"书签所指的记录不存在"_s);
    m_bof = m_eof = false;
    setCursor(idx);
}

namespace {

bool textMatches(const QString &cell, const QVariant &wanted, int options)
{
    const QString w = wanted.toString();
    const Qt::CaseSensitivity cs = (options & TDataSet::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial key is a prefix test on the text form of the wanted value.
    if (options & TDataSet::loPartialKey)
        return cell.startsWith(w, cs);
    return cell.compare(w, cs) == 0;
}

bool valueMatches(const TColumn *col, const TField *f, qint64 row, const QVariant &cell, const QVariant &wanted,
                  int options)
{
    // Stored dates and integers are compared straight from the column, so Locate builds no
    // QVariant cell for them.
    const bool storedDate = col && f->DataType() == TFieldType::DateTime && !f->Calculated();
    const bool storedInt = col && IsIntType(f->DataType()) && !f->Calculated();
    // the cell is not read for stored dates and integers: ask the column
    if (wanted.isNull() || !wanted.isValid())
        return storedDate || storedInt ? col->IsNull(std::size_t(row)) : cell.isNull();
    if (col && IsIntType(f->DataType()) && !f->Calculated()) {
        bool ok = false;
        // A wanted value that does not convert to an integer matches no row; both 42 and "42"
        // match a stored 42.
        const qlonglong w = wanted.toLongLong(&ok);
        if (!ok)
            return false;
        return !col->IsNull(std::size_t(row)) && col->Int(std::size_t(row)) == w;
    }
    if (storedDate) {
        // the packed value itself, or its text, without a date-time per row
        if (col->IsNull(std::size_t(row)))
            return false;
        // A text value is compared with the column's text form, so partial keys work on dates. Any
        // other value is packed and must be equal.
        if (wanted.typeId() == QMetaType::QString)
            return textMatches(col->Text(std::size_t(row)), wanted, options);
        ZqDate::Packed w;
        return ZqDate::ToPacked(wanted, w) && col->Packed(std::size_t(row)) == w;
    }
    if (cell.isNull())
        return false;
    // Text fields, and any wanted text, compare as text, and a DateTime cell reaching here is
    // formatted first. Other values are coerced to the field's type and must compare equivalent.
    if (IsTextType(f->DataType()) || wanted.typeId() == QMetaType::QString)
        return textMatches(f->DataType() == TFieldType::DateTime ? f->FormatValue(cell) : cell.toString(), wanted,
                           options);
    const QVariant coerced = TColumn::Coerce(f->DataType(), wanted);
    return QVariant::compare(cell, coerced) == QPartialOrdering::Equivalent;
}

} // namespace

bool TDataSet::Locate(const QString &fieldNames, const QVariantList &values, int options)
{
    CheckActive();
    CheckBrowseMode();
    // Names are separated by semicolons and paired with values by position; an unknown name throws
    // through FieldByName.
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw EZqError(u"定位的字段与值的个数不同"_s);
    std::vector<const TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n.trimmed()));
    // The scan follows view order, so the first match in display order becomes current; without a
    // match the cursor stays where it was.
    for (std::size_t i = 0; i < m_view.size(); ++i) {
        const qint64 row = m_view[i];
        bool all = true;
        for (std::size_t k = 0; k < fields.size() && all; ++k) {
            const TField *f = fields[k];
            const TColumn *col = f->Calculated() ? nullptr : m_columns[std::size_t(f->Index())].get();
            QVariant cell;
            // The cell is fetched only for the fields where valueMatches reads it.
            if (!col || !(IsIntType(f->DataType()) || f->DataType() == TFieldType::DateTime))
                cell = RowValue(row, f->Index());
            all = valueMatches(col, f, row, cell, values[int(k)], options);
        }
        if (all) {
            m_bof = m_eof = false;
            setCursor(int(i));
            return true;
        }
    }
    return false;
}

void TDataSet::beginEdit(TState state, qint64 row)
{
    // The buffer holds one value per field. For an edit, the stored values of non-calculated
    // fields are copied in; for an insert, every value starts null.
    m_buffer.assign(m_fields.size(), QVariant());
    if (row >= 0 && state == dsEdit)
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (!m_fields[i]->Calculated())
                m_buffer[i] = m_columns[i]->Value(std::size_t(row));
    m_editRow = row;
    m_state = state;
    emit stateChanged();
}

void TDataSet::endEdit()
{
    m_buffer.clear();
    m_editRow = -1;
    m_insertPending = false;
    m_state = dsBrowse;
    emit stateChanged();
}

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Edit on an empty view appends a new row instead.
    if (m_view.empty()) {
        Append();
        return;
    }
    beginEdit(dsEdit, CurrentRow());
}

void TDataSet::appendPhysicalRow()
{
    // Every column grows by one null cell, so their lengths stay equal.
    ++m_generation;
    for (auto &c : m_columns)
        c->AppendNull();
    ++m_rowCount;
    m_deleted.push_back(false);
    m_viewPosValid = false;
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    // This reads whether positions were valid before appendPhysicalRow clears that flag.
    const bool positionsValid = m_viewPosValid;
    appendPhysicalRow();
    m_view.push_back(std::uint32_t(m_rowCount - 1));
    // the new row goes to the end of the view: the positions of the others
    // stay, so rows appended one after the other never rebuild them all
    if (positionsValid) {
        m_viewPos.push_back(std::int32_t(m_view.size() - 1));
        m_viewPosValid = true;
    }
    // The new row goes to the end of the view whatever the sort order; Post moves it to its sorted
    // place.
    m_insertPending = true;
    m_bof = m_eof = false;
    m_cursor = int(m_view.size()) - 1;
    beginEdit(dsInsert, qint64(m_rowCount - 1));
    // While controls are disabled, the insert is recorded as a pending reset.
    if (m_disableCount > 0)
        m_resetPending = true;
    else
        emit rowInserted(m_cursor);
    notifyScroll();
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    // The new physical row is added at the end of the columns, but in the view it goes at the
    // cursor and pushes the rest down, so every view position becomes stale.
    const int at = m_cursor < 0 ? 0 : m_cursor;
    appendPhysicalRow();
    m_view.insert(m_view.begin() + at, std::uint32_t(m_rowCount - 1));
    m_viewPosValid = false;
    m_insertPending = true;
    m_bof = m_eof = false;
    m_cursor = at;
    beginEdit(dsInsert, qint64(m_rowCount - 1));
    if (m_disableCount > 0)
        m_resetPending = true;
    else
        emit rowInserted(m_cursor);
    notifyScroll();
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TDataSet::Post()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Controls write their pending values into the buffer first. BeforePost then runs before
    // anything is stored, so an exception from it leaves the columns untouched.
    UpdateRecord();
    if (BeforePost)
        BeforePost(*this);
    const std::size_t row = std::size_t(m_editRow);
    const bool inserted = m_state == dsInsert;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i]->Calculated())
            m_columns[i]->Set(row, m_buffer[i]);
    ++m_generation;
    endEdit();
    // Only inserted rows are moved into sort order; an edited row keeps its view position even if
    // its key changed. A move sends a full reset, otherwise only the changed row is announced.
    if (inserted && placeSorted(qint64(row))) {
        notifyReset();
        notifyScroll();
    } else {
        const int idx = ViewIndexOf(qint64(row));
        if (m_disableCount > 0)
            m_resetPending = true;
        else if (idx >= 0)
            emit recordChanged(idx);
    }
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    // Cancelling an edit only drops the buffer, since the stored values were never touched.
    if (m_state == dsEdit) {
        const int idx = ViewIndexOf(m_editRow);
        endEdit();
        if (m_disableCount > 0)
            m_resetPending = true;
        else if (idx >= 0)
            emit recordChanged(idx);
        return;
    }
    if (m_state != dsInsert)
        return;
    const qint64 row = m_editRow;
    endEdit();
    const int idx = ViewIndexOf(row);
    // A cancelled insert stays in the columns and is only marked deleted, so physical row numbers
    // never shift.
    m_deleted[std::size_t(row)] = true;
    if (idx >= 0) {
        m_view.erase(m_view.begin() + idx);
        m_viewPosValid = false;
        if (m_disableCount > 0)
            m_resetPending = true;
        else
            emit rowRemoved(idx);
        // The cursor goes to the row before the removed one, or to the first row: removing index 3
        // of 6 leaves 5 rows with the cursor on index 2.
        const int next = m_view.empty() ? -1 : std::min(idx > 0 ? idx - 1 : 0, int(m_view.size()) - 1);
        m_cursor = -2; // force a scroll notification
        setCursor(next);
    }
}

void TDataSet::CheckBrowseMode()
{
    // Navigation and structural calls go through here, so a pending edit is posted rather than
    // lost.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

void TDataSet::UpdateRecord()
{
    if (m_state == dsEdit || m_state == dsInsert)
        emit updateRecordRequested();
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting an unposted new row cancels it. An edit in progress is discarded before the current
    // row is deleted.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (m_view.empty())
        throw EZqError(u"数据集为空,不能删除记录"_s);
    const int idx = m_cursor;
    m_deleted[m_view[std::size_t(idx)]] = true;
    m_view.erase(m_view.begin() + idx);
    m_viewPosValid = false;
    if (m_disableCount > 0)
        m_resetPending = true;
    else
        emit rowRemoved(idx);
    m_cursor = -2;
    // The cursor keeps its index, which now holds the following row, or it moves to the new last
    // row when the last row was deleted.
    setCursor(m_view.empty() ? -1 : std::min(idx, int(m_view.size()) - 1));
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

QVariant TDataSet::RowValue(qint64 physicalRow, int fieldIndex) const
{
    const TField *f = m_fields[std::size_t(fieldIndex)].get();
    // The row under edit is read from the buffer, so unposted values show everywhere; calculated
    // fields are computed from the physical row.
    if (physicalRow == m_editRow && (m_state == dsEdit || m_state == dsInsert) && !f->Calculated())
        return m_buffer[std::size_t(fieldIndex)];
    if (f->Calculated())
        return f->Calc()(std::size_t(physicalRow));
    return m_columns[std::size_t(fieldIndex)]->Value(std::size_t(physicalRow));
}

QVariant TDataSet::CellValue(int viewIndex, int fieldIndex) const
{
    return RowValue(m_view[std::size_t(viewIndex)], fieldIndex);
}

bool TDataSet::CellIsNull(int viewIndex, int fieldIndex) const
{
    const qint64 row = m_view[std::size_t(viewIndex)];
    const TField *f = m_fields[std::size_t(fieldIndex)].get();
    // Calculated fields and the row under edit need the full value; other cells ask the column
    // directly.
    if (f->Calculated() || (row == m_editRow && m_state != dsBrowse))
        return RowValue(row, fieldIndex).isNull();
    return m_columns[std::size_t(fieldIndex)]->IsNull(std::size_t(row));
}

QString TDataSet::CellText(int viewIndex, int fieldIndex) const
{
    return RowText(m_view[std::size_t(viewIndex)], fieldIndex);
}

QString TDataSet::RowText(qint64 physicalRow, int fieldIndex) const
{
    const TField *f = m_fields[std::size_t(fieldIndex)].get();
    // Stored texts and dates use the column's own formatting. Everything else, including the row
    // under edit, goes through FormatValue.
    if (!f->Calculated() && !(physicalRow == m_editRow && m_state != dsBrowse)) {
        // stored cells of texts and dates are formatted from their storage
        const TColumn &col = *m_columns[std::size_t(fieldIndex)];
        if (IsTextType(f->DataType()) || f->DataType() == TFieldType::DateTime)
            return col.Text(std::size_t(physicalRow));
    }
    return f->FormatValue(RowValue(physicalRow, fieldIndex));
}

QVariant TDataSet::CurrentValue(const TField *f) const
{
    CheckActive();
    const qint64 row = CurrentRow();
    if (row < 0)
        return QVariant();
    return RowValue(row, f->Index());
}

void TDataSet::SetCurrentValue(const TField *f, const QVariant &v)
{
    CheckActive();
    if (f->Calculated())
        throw EZqError(u"计算字段 %1 不能修改"_s.arg(f->FieldName()));
    if (m_state != dsEdit && m_state != dsInsert)
        throw EZqError(u"数据集不在编辑状态,不能修改字段 %1"_s.arg(f->FieldName()));
    // The value is coerced to the field's type as it enters the buffer, and the row is announced
    // at once unless controls are disabled.
    m_buffer[std::size_t(f->Index())] = TColumn::Coerce(f->DataType(), v);
    const int idx = ViewIndexOf(m_editRow);
    if (m_disableCount == 0 && idx >= 0)
        emit recordChanged(idx);
}

void TDataSet::SetFilter(TFilterFunc f)
{
    // Toggling the filter off and on makes a new function take effect at once.
    m_filter = std::move(f);
    if (m_filtered && Active()) {
        SetFiltered(false);
        SetFiltered(true);
    }
}

void TDataSet::SetFiltered(bool on)
{
    // Turning the filter on while it is already on still rebuilds the view, which SetFilter relies
    // on. Turning it off when it is already off does nothing.
    if (on == m_filtered && !(on && Active()))
        return;
    m_filtered = on;
    if (!Active())
        return;
    CheckBrowseMode();
    // The current physical row is found again in the new view. When it has been filtered out, the
    // cursor goes to the first row.
    const qint64 keep = CurrentRow();
    rebuildView();
    const int idx = ViewIndexOf(keep);
    m_cursor = -2;
    setCursor(idx >= 0 ? idx : (m_view.empty() ? -1 : 0), false);
    m_bof = m_eof = m_view.empty();
    notifyReset();
    notifyScroll();
}

TDataSet::TFilterFunc TDataSet::MakeContainsFilter(const QList<int> &fieldIndexes, const QString &text) const
{
    // Letters outside ASCII that have a case need the full comparison; all
    // others (Chinese, digits, ASCII letters) are searched in the stored bytes.
    bool simple = true;
    for (const QChar ch : text)
        if (ch.unicode() > 127 && (ch.isUpper() || ch.isLower()))
            simple = false;
    QByteArray needle = text.toUtf8();
    // Only ASCII capitals are lowered in the UTF-8 needle: "Abc" becomes "abc", and the bytes of
    // other characters stay as they are.
    for (char &c : needle)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    std::vector<int> text_fields;
    std::vector<int> other_fields;
    for (int idx : fieldIndexes) {
        const TField *f = m_fields[std::size_t(idx)].get();
        // Stored text fields are searched in their columns; calculated fields and other types are
        // matched through their display text.
        if (IsTextType(f->DataType()) && !f->Calculated())
            text_fields.push_back(idx);
        else
            other_fields.push_back(idx);
    }
    // The text fields are searched a column at a time into a mark per row,
    // again whenever the stored values changed since the last search.
    struct TMarks
    {
        // The generation starts at the largest value, so the first call fills the marks.
        quint64 generation = ~quint64(0);
        std::vector<std::uint8_t> marks;
    };
    // The marks are shared by every copy of the predicate, so the copies reuse one search.
    auto state = std::make_shared<TMarks>();
    // The predicate captures this, so it must not outlive the data set.
    return [this, simple, needle, text, text_fields, other_fields, state](qint64 row) {
        if (simple && state->generation != m_generation) {
            state->marks.assign(m_rowCount, 0);
            for (int idx : text_fields)
                m_columns[std::size_t(idx)]->MarkContaining(needle, state->marks);
            state->generation = m_generation;
        }
        if (simple) {
            // A row past the end of the marks counts as unmarked.
            if (std::size_t(row) < state->marks.size() && state->marks[std::size_t(row)])
                return true;
        } else {
            for (int idx : text_fields)
                if (m_columns[std::size_t(idx)]->Text(std::size_t(row)).contains(text, Qt::CaseInsensitive))
                    return true;
        }
        for (int idx : other_fields)
            if (RowText(row, idx).contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    };
}

void TDataSet::SetSortText(const QString &text)
{
    // Unlike resolveSortKeys, an unknown field throws here, before the sort text or keys change.
    std::vector<std::pair<int, bool>> keys;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const TField *f = FieldByName(words.front());
        const bool desc = words.size() > 1 && words[1].compare(u"DESC"_s, Qt::CaseInsensitive) == 0;
        keys.emplace_back(f->Index(), desc);
    }
    m_sortText = text;
    m_sortKeys = std::move(keys);
    // When the data set is inactive, the keys are kept and the next EndLoad applies them.
    if (!Active())
        return;
    CheckBrowseMode();
    const qint64 keep = CurrentRow();
    rebuildView();
    const int idx = ViewIndexOf(keep);
    m_cursor = -2;
    setCursor(idx >= 0 ? idx : (m_view.empty() ? -1 : 0), false);
    notifyReset();
    notifyScroll();
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // Extra EnableControls calls are ignored; only the outermost call sends what was deferred.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const bool reset = m_resetPending, scroll = m_scrollPending;
    m_resetPending = m_scrollPending = false;
    if (reset)
        emit dataSetChanged();
    // A reset is always followed by a cursor report, but AfterScroll runs only when a scroll
    // itself was deferred.
    if (scroll || reset) {
        emit cursorMoved(m_cursor);
        if (scroll && AfterScroll)
            AfterScroll(*this);
    }
}
