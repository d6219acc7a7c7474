#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataSet;

// "导出...": a two-page wizard that writes the rows of a data set to a file.
// The first page picks the columns and their order (every field of the data
// set, hidden ones too), the second the format and the file. Closing with OK
// checks the choices, writes the file and offers to open it.
class TDataExporterFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TDataExporterFrm(TDataSet *dataSet, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QLabel *Label1;
    QListWidget *ListBox1;
    QPushButton *AddBtn1;
    QPushButton *RemoveBtn1;
    QLabel *Label2;
    QListWidget *ListBox2;
    QPushButton *upBtn1;
    QPushButton *downBtn1;
    QLabel *Label4;
    QWidget *TabSheet2;
    QGroupBox *RadioGroup1;
    QButtonGroup *RadioGroup1Items; // ids 0 to 3 in the order of the choices
    QLabel *Label3;
    QLineEdit *edtFileName1;
    QPushButton *Button2;
    QPushButton *PriBtn1;
    QPushButton *NxtBtn1;
    QPushButton *Button1;
    QPushButton *Button6;

    // The chosen labels, one per line (CR LF between them).
    QString SelectedFields() const;
    // Moves each named label, in the given order, from the available to the
    // chosen list; names that are not available are skipped.
    void SetSelectedFields(const QString &text);
    // The chosen format's position in the radio group, -1 for none.
    int FormatIndex() const;
    void SetFormatIndex(int index);

    // Runs the checks, writes the file and offers to open it; the dialog
    // stays open when a check fails or the file cannot be written.
    void accept() override;

public slots:
    void AddBtn1Click();
    void RemoveBtn1Click();
    void ListBox1DblClick();
    void ListBox2DblClick();
    void upBtn1Click();
    void downBtn1Click();
    void RadioGroup1Click();
    void Button2Click();
    void PriBtn1Click();
    void NxtBtn1Click();

private:
    bool CloseQuery();
    bool Execute();
    void moveItem(QListWidget *from, QListWidget *to, bool fromButton);
    void updateButtons();
    void showPage(int index);

    TDataSet *m_dataSet;
    QString m_filter;
    QString m_defaultExt;
};
