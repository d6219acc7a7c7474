/*
 * Compares two physical rows key by key for TRowOrder; a later key decides only when every earlier
 * key ties.
 */
#include "RowOrder.h"

#include "DataSet.h"

TRowOrder::TRowOrder(const TDataSet &ds, TKeys keys)
    : m_ds(ds)
    , m_keys(std::move(keys))
{ }

int TRowOrder::Compare(qint64 a, qint64 b) const
{
    for (const auto &[field, desc] : m_keys) {
        int c;
        // Calculated fields have no stored column, so their variant values are compared; an
        // unordered pair counts as equal.
        if (m_ds.Field(field)->Calculated()) {
            const QPartialOrdering o = QVariant::compare(m_ds.RowValue(a, field), m_ds.RowValue(b, field));
            c = o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
        } else {
            c = m_ds.Column(field).Compare(std::size_t(a), std::size_t(b));
        }
        if (c)
            return desc ? -c : c;
    }
    return 0;
}
