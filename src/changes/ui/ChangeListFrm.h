#pragma once

#include "ChangeEditFrm.h"
#include "forms/BaseForms.h"

#include <QList>
#include <functional>
#include <memory>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;
class TFilterLayout;
class TGridcx;
class TzqDateTimePicker;
class TzqEdit;
class TzqRecEdit;

// Base of the lists (台账) of transfers, status changes, discards and
// rentals: a toolbar ("申请"/"新增", "查看"/"打开", "打印", "退出"), a filter
// panel with "查找" and "重置", the quick labels and the grid over the kind's
// set. The list follows every save, delete, approval and revocation made in
// any editor of its kind, and so do the counts of its quick labels.
class TChangeListFrm : public TListFrm
{
    Q_OBJECT

public:
    ~TChangeListFrm() override;

    TChangeKind Kind() const { return m_kind; }
    TChangeSet *Set() const { return m_set.get(); }

    QToolBar *ToolBar1;
    QAction *actNew1;
    QAction *actOpen1;
    QAction *actPrint1;
    QAction *actExit1;
    QWidget *pnlFilter1;
    QGridLayout *FilterGrid; // the kind's boxes: label, box, label, box, ...
    QPushButton *btnFind1;
    QPushButton *btnReset1;
    QWidget *pnlLabels1;
    TGridcx *Grid1;

    // The commands.
    void FindAction();
    void ResetAction();
    void NewAction();
    void OpenAction();
    // The print dialog for the kind's list templates with the list's rows
    // and its filter (no right of the kind).
    void PrintAction();

    // Reads the list again with the same filter, staying on the same row,
    // and counts the quick labels again.
    void Reload();
    // The caption of a quick label with its count, as shown.
    QString QuickLabelText(const QString &name) const;
    // Clicks the quick label with the object name.
    void ClickQuickLabel(const QString &name);

protected:
    TChangeListFrm(TChangeKind kind, const QString &caption, std::unique_ptr<TChangeSet> set, int layoutKey,
                   const QString &newText, const QString &openText, QWidget *parent);

    // A clickable label under "快捷标签:" whose caption ("待审核(%d)") shows the
    // number of records the filter lets through.
    void AddQuickLabel(const QString &name, const QString &caption, std::function<void(TChangeWhere *)> filter);
    // Opens the list with the kind's first filter and counts the labels: the
    // kind's constructor ends with it.
    void Finish(const std::function<void(TChangeWhere *)> &firstFilter);

    // Filter boxes: a label and a box at a place of the filter grid; a box
    // followed by its "..." button; an empty date box; the equipment code
    // box whose "..." puts the picked item's code into it.
    void AddFilter(const QString &label, QWidget *box, int row, int column, int span = 1);
    QWidget *WithButton(QWidget *box, QPushButton *button);
    TzqDateTimePicker *NewDateBox(const QString &name);
    TzqEdit *NewAssetCodeBox(QPushButton *&button);
    // A read-only box holding a department, with its "..." picker.
    TzqRecEdit *NewDeptBox(const QString &name, QPushButton *&button);

    // The kind's part.
    virtual std::unique_ptr<TChangeSet> MakeSet() const = 0;
    // Copies the filter boxes into the (cleared) filter.
    virtual void CopyFilter(TChangeWhere *where) = 0;
    virtual void ClearFilterBoxes() = 0;
    // An editor of the kind, not yet shown.
    virtual TChangeEditFrm *MakeEditor() = 0;

private:
    struct TQuickLabel
    {
        QLabel *Label;
        QString Caption;
        std::function<void(TChangeWhere *)> Filter;
        QString Text; // the caption with its count
    };
    void countLabels();
    void bind(TChangeEditFrm *editor);
    void changed(TChangeKind kind);

    TChangeKind m_kind;
    std::unique_ptr<TChangeSet> m_set;
    std::unique_ptr<TFilterLayout> m_filter;
    QHBoxLayout *m_labelsLayout;
    QList<TQuickLabel> m_labels;
};

// Date criteria of whole days: the start of the first day and the end of
// the last, so that a range always includes its last day whole. Null for a
// Null day.
QVariant DayStart(const QVariant &day);
QVariant DayEnd(const QVariant &day);
// The current month and the current week (Sunday to Saturday) by the local
// clock, as ranges of whole days.
QDate MonthFirstDay(const QDate &today = QDate::currentDate());
QDate MonthLastDay(const QDate &today = QDate::currentDate());
QDate WeekFirstDay(const QDate &today = QDate::currentDate());
