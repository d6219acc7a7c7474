#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;
class TDataSet;

// "过滤": restricts a data set to the rows whose chosen text field contains a
// keyword. The first panel picks the field, the second takes the keyword.
class TFltrDlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TFltrDlgFrm(TDataSet *dataSet, QWidget *parent = nullptr);

    QStackedWidget *Panels;
    QWidget *Panel1;
    QLabel *Label1;
    QListWidget *ListBox1;
    QLabel *Label2;
    QPushButton *Button1;
    QPushButton *Button2;
    QWidget *Panel2;
    QLabel *Label3;
    QLineEdit *Edit1;
    QPushButton *Button3;
    QPushButton *Button4;

public slots:
    // Shows the keyword panel when a field is chosen.
    void Button1Click();
    // Filters the data set and closes with OK.
    void Button3Click();

private:
    TDataSet *m_dataSet;
};
