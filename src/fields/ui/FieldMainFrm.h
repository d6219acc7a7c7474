#pragma once

#include "fields/FieldRecords.h"
#include "forms/BaseForms.h"

#include <memory>

class QAction;
class QModelIndex;
class QToolBar;
class TFieldSet;
class TzqGridcx;

// "字段列表": the fields of one data table. User fields are added, changed,
// deleted (with their column and values) and reordered here, and the fields
// a box is to show are ticked in the "选择" column.
class TFieldMainFrm : public TADlgFrm
{
    Q_OBJECT

public:
    static constexpr int GridKey = 151;

    explicit TFieldMainFrm(QWidget *parent = nullptr);
    ~TFieldMainFrm() override;

    // Takes the field set, opens it (the extension's set adds its missing
    // system fields) and shows it in the grid with its stored layout.
    void Init(std::unique_ptr<TFieldSet> set);
    TFieldSet *FieldSet() const { return m_set.get(); }

    RFields CheckedFields() const;
    void SetCheckedFields(const RFields &fields);

    QToolBar *ToolBar1;
    QAction *NewAction1;
    QAction *EditAction1;
    QAction *DeleteAction1;
    QAction *UpAction1;
    QAction *DownAction1;
    TzqGridcx *Grid1 = nullptr;

private:
    void newField();
    void editField();
    void deleteField();
    void moveField(int step);
    void cellClicked(const QModelIndex &index);
    void editInDialog(RField field);
    void updateActions();

    std::unique_ptr<TFieldSet> m_set;
    QWidget *m_gridArea;
};
