#pragma once

#include "fields/FieldRecords.h"
#include "forms/BaseForms.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TzqMemo;

// "字段": one field definition. The type of a field that exists already is
// fixed (its column has that type). OK checks the caption and the type and
// hands the record to the save operation; the dialog closes only when that
// stored it.
class TFieldEditFrm : public TADlgFrm
{
    Q_OBJECT

public:
    using SaveOperation = std::function<bool(RField &)>;

    explicit TFieldEditFrm(QWidget *parent = nullptr);

    QLineEdit *edtFieldLabel1;
    QComboBox *edtFieldType1;
    TzqMemo *edtFieldNote1;
    QComboBox *ComboBox1; // the drop-down list of the field
    QPushButton *Button3; // "...": the drop-down lists
    QSpinBox *Edit1; // decimal places, changed only by its arrows
    QCheckBox *CheckBox1; // "只能选择"

    // Fills the dialog from the field and shows it; answers how it ended.
    // After OK the field holds what was stored.
    int EditField(RField &field, SaveOperation save);
    // Fills the drop-down choice: "(无)" first, then every list in id order;
    // the list of the id is selected ("(无)" when there is none).
    void FillPickLists(int pickId);
    // The record as the dialog shows it.
    RField Field() const;

protected:
    bool CloseQuery() override;

private:
    void editPickLists();
    void setField(const RField &field);

    RField m_field;
    SaveOperation m_save;
};
