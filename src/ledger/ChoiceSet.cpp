/*
 * Keeps which rows of a short list are chosen as a text of ",id," marks, and exposes that choice
 * through a calculated check column. Open reads the rows and then calls RowsRead. The calculated
 * column, the checked-id queries and SetRowChecked all test ids against the marks, and each change
 * signals the views so grids repaint.
 */
#include "ChoiceSet.h"

#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

namespace {

// Commas on both sides keep id 1 from matching inside ",11,"; for example, 7 gives ",7,".
QString choiceMark(int id)
{
    return u","_s + QString::number(id) + u","_s;
}

} // namespace

TChoiceSet::TChoiceSet(const QString &table, TDatabase *db)
    : TQuerySet(db)
    , m_table(table)
{
    // The lambda reads IdFld only when a row is shown, which is after the constructor has declared
    // IdFld below.
    CheckBoxFld = DeclareCalcField(
        TFieldType::Boolean, u"CheckBox"_s,
        [this](std::size_t row) {
            const QVariant id = DataSet()->RowValue(qint64(row), IdFld->Index());
            return QVariant(!id.isNull() && Chosen(id.toInt()));
        },
        false, u"选择"_s);
    CheckBoxFld->SetDisplayValues(u"√;"_s);
    CheckBoxFld->SetDisplayWidth(40);
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
}

int TChoiceSet::Open()
{
    // the table name is one of our own, never outside input
    const int rows = OpenSql(u"select d.* from %1 d order by d.Id"_s.arg(m_table));
    RowsRead();
    return rows;
}

int TChoiceSet::CurrentRow() const
{
    const TDataSet *ds = DataSet();
    if (!ds->Active() || ds->RecNo() == 0)
        return -1;
    return ds->RecNo() - 1;
}

bool TChoiceSet::Chosen(int id) const
{
    return m_checked.contains(choiceMark(id));
}

void TChoiceSet::Choose(int id)
{
    // Appending only when the mark is absent keeps one mark per id.
    if (!Chosen(id))
        m_checked += choiceMark(id);
}

bool TChoiceSet::RowChecked() const
{
    const int row = CurrentRow();
    if (row < 0)
        return false;
    return Chosen(DataSet()->CellValue(row, IdFld->Index()).toInt());
}

void TChoiceSet::SetRowChecked(bool checked)
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const int id = DataSet()->CellValue(row, IdFld->Index()).toInt();
    if (checked) {
        Choose(id);
    } else {
        const QString mark = choiceMark(id);
        const qsizetype at = m_checked.indexOf(mark);
        // Replacing ",3," with a single comma keeps the neighbours' delimiters, so ",3,,5,"
        // becomes ",,5,".
        if (at >= 0)
            m_checked.replace(at, mark.size(), u","_s);
    }
    refreshRow();
}

QList<int> TChoiceSet::CheckedIds() const
{
    QList<int> ids;
    const TDataSet *ds = DataSet();
    if (!ds->Active())
        return ids;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const QVariant id = ds->CellValue(i, IdFld->Index());
        if (!id.isNull() && Chosen(id.toInt()))
            ids << id.toInt();
    }
    return ids;
}

void TChoiceSet::SetCheckedIds(const QList<int> &ids)
{
    // Each id is kept only if some row carries it, and the views are told once at the end.
    m_checked.clear();
    const TDataSet *ds = DataSet();
    if (ds->Active()) {
        for (const int id : ids) {
            for (int i = 0; i < ds->RecordCount(); ++i) {
                const QVariant rowId = ds->CellValue(i, IdFld->Index());
                if (!rowId.isNull() && rowId.toInt() == id) {
                    Choose(id);
                    break;
                }
            }
        }
    }
    RefreshAll();
}

void TChoiceSet::UncheckAll()
{
    m_checked.clear();
    RefreshAll();
}

bool TChoiceSet::ShowCheckBox() const
{
    return CheckBoxFld->Visible();
}

void TChoiceSet::SetShowCheckBox(bool show)
{
    CheckBoxFld->SetVisible(show);
}

void TChoiceSet::refreshRow()
{
    TDataSet *ds = DataSet();
    if (ds->Active() && ds->RecNo() > 0 && !ds->ControlsDisabled())
        emit ds->recordChanged(ds->RecNo() - 1);
}

void TChoiceSet::RefreshAll()
{
    TDataSet *ds = DataSet();
    // No signal is sent while controls are disabled or the set is closed.
    if (ds->Active() && !ds->ControlsDisabled())
        emit ds->dataSetChanged();
}

void TChoiceSet::CutText(QString &text, int width, const QString &label, QStringList &cut)
{
    if (CutToWidth(text, width))
        cut << label + u": "_s + text;
}

void TChoiceSet::ShowCutTexts(const QStringList &cut, int width)
{
    if (!cut.isEmpty())
        ShowInfo(u"以下文字超过了%1个字,已截断后保存:\r\n"_s.arg(width) + cut.join(u"\r\n"_s));
}
