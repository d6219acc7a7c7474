#pragma once

#include "forms/BaseForms.h"
#include "ledger/CodeRight.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// "高级权限": which equipment each operator (except "sa") may see and which of
// its values. The operators are listed on the left; every change of a
// control goes at once into the selected operator's record, and "确定"
// stores all records together.
class TCodeRightEditorFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TCodeRightEditorFrm(QWidget *parent = nullptr);

    QTreeWidget *ListBox1; // the operators
    QLabel *lblOperator1;
    QGroupBox *GroupBox1;
    QRadioButton *RadioButton1; // "不限制"
    QRadioButton *RadioButton2;
    QLineEdit *Edit1; // the prefix
    QGroupBox *GroupBox2;
    QTreeWidget *ListView1; // the allowed departments
    QPushButton *btnAdd1;
    QPushButton *btnDelete1;
    QGroupBox *GroupBox3;
    QCheckBox *CheckBox1; // ValueVisible
    QCheckBox *CheckBox2; // PartnoVisible
    QCheckBox *CheckBox3; // FactoryVisible
    QCheckBox *CheckBox4; // DayEdit
    QCheckBox *CheckBox5; // ChangeHint
    QPushButton *OkBtn1;
    QPushButton *CancelBtn1;

    // The records in list order, with every edit made so far.
    const TCodeRightDatas &Records() const { return m_rights; }
    // The record of the selected operator, or nullptr.
    TCodeRightData *Selected();

    // Selects the operator; false when he is not listed.
    bool SelectOperator(const QString &loginId);
    void btnAdd1Click();
    void btnDelete1Click();
    void btnOk1Click();

private:
    void showSelected();
    void showDepts(const TDeptDatas &depts);
    void write(const std::function<void(TCodeRightData &)> &change);
    // Reads the settings of every operator again and shows them.
    void reload();

    TCodeRightDatas m_rights;
    TCodeRightDatas m_loaded; // as read, to save only what changed
    bool m_showing = false;
};

// "设备权限控制设置": right 110 (aborting), then the editor.
void EditCodeRights(QWidget *parent = nullptr);
