/*
 * Owns a TDataSet and forwards field declarations and table creation to it. SumOf reads a float
 * column cell by cell through the field's own data set, inside a guard that silences its controls
 * and restores its cursor.
 */
#include "ClientDataSet.h"

#include "ControlsGuard.h"

TZqClientDataSet::TZqClientDataSet()
    : m_dataSet(std::make_unique<TDataSet>())
{ }

TZqClientDataSet::~TZqClientDataSet() = default;

TField *TZqClientDataSet::AddField(TFieldType type, const QString &name, bool visible, const QString &label)
{
    return m_dataSet->AddField(type, name, 0, visible, label);
}

TField *TZqClientDataSet::AddFieldDef(TFieldType type, const QString &name, int size, bool visible,
                                      const QString &label)
{
    TField *f = AddField(type, name, visible, label);
    // Sizes of 20 or less keep the 0 that AddField passes; 50 stays 50, and 300 is capped to 140.
    if (size > 20)
        f->SetSize(std::min(size, 140));
    return f;
}

double TZqClientDataSet::SumOf(TField *field) const
{
    TDataSet *ds = field->DataSet();
    if (!ds->Active())
        return 0;
    TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
    double sum = 0;
    const int idx = field->Index();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const QVariant v = ds->CellValue(i, idx);
        if (!v.isNull())
            sum += v.toDouble();
    }
    return sum;
}
