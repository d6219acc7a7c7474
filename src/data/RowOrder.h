#pragma once

#include <QtGlobal>
#include <algorithm>
#include <utility>
#include <vector>

class TDataSet;

// The one order of client-side sorts, the data set's sort text and a grid's
// title clicks alike: rows are compared key by key, each key a field in
// ascending or descending order; stored fields by their typed cells (nulls
// first), calculated fields by their values. Rows that compare equal keep
// the order they had.
class TRowOrder
{
public:
    using TKeys = std::vector<std::pair<int, bool>>; // field index, descending

    TRowOrder(const TDataSet &ds, TKeys keys);

    // Below, at or above zero as physical row a sorts before, with or after b.
    int Compare(qint64 a, qint64 b) const;

    // Sorts items that stand for rows (physicalOf gives an item's physical
    // row); items that compare equal keep their order.
    template<typename T, typename F> void Sort(std::vector<T> &rows, F physicalOf) const
    {
        std::stable_sort(rows.begin(), rows.end(), [this, &physicalOf](const T &a, const T &b) {
            return Compare(qint64(physicalOf(a)), qint64(physicalOf(b))) < 0;
        });
    }

private:
    const TDataSet &m_ds;
    TKeys m_keys;
};
