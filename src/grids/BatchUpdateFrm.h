#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "修改": asks for one field and one value; the grid then writes the value
// into every selected row. OK needs a chosen field.
class TBatchUpdateFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TBatchUpdateFrm(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QComboBox *ComboBox1;
    QLabel *Label2;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

    // Adds an entry of the field list: the label shown, the field name kept.
    void AddItem(const QString &label, const QString &fieldName);
    // The chosen entry, -1 for none (as at opening).
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The field name of the chosen entry; empty when none is chosen.
    QString FieldName() const;
    QString Value() const;
    void SetValue(const QString &value);

    // Closes with OK only when a field is chosen.
    void accept() override;

public slots:
    void Button1Click() { accept(); }
};
