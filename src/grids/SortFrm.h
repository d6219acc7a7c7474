#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class TDataSet;

// "排序": the sortable fields of a data set, each with its direction
// (ascending, descending or not sorted); the row order is the priority. It
// reads and writes the client-side sort text of the data set.
class TSortFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TSortFrm(QWidget *parent = nullptr);

    QTableWidget *StringGrid1;
    QLabel *Label1;
    QPushButton *upBtn1;
    QPushButton *downBtn1;
    QPushButton *Button3;
    QPushButton *Button4;

    // Lists, in field order, the stored fields that can be sorted by (no
    // memo or blob, nothing concealed), the hidden ones too when allFields is
    // set.
    void LoadFields(TDataSet *dataSet, bool allFields);
    // "Code ASC,BuyDate DESC": the sorted rows from top to bottom; empty when
    // nothing is sorted.
    QString SortString() const;
    void SetSortString(const QString &text);

    // Field names and directions ("ASC", "DESC" or empty) in row order.
    const QStringList &FieldNames() const { return m_names; }
    const QStringList &Directions() const { return m_dirs; }

public slots:
    // Cycles the direction of the current row: none, ascending, descending.
    void StringGrid1DblClick();
    void upBtn1Click();
    void downBtn1Click();

private:
    void moveRow(int from, int to);
    void fillGrid();
    void updateButtons();

    QStringList m_loadedNames;
    QStringList m_loadedLabels;
    QStringList m_names;
    QStringList m_labels;
    QStringList m_dirs;
};
