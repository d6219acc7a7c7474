#pragma once

#include "data/WorkbookReader.h"
#include "forms/BaseForms.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class TImportTarget;
class TzqDBGrid;
class TSheetModel;

// "导入": the four pages of an import from a workbook. Page 1 chooses the
// file (and offers the template), page 2 the sheet, page 3 maps the sheet's
// columns to the target fields, page 4 shows the rows built, rejected ones in
// red with the reason, to be mended, deleted and saved. The window knows only
// the target it fills (TImportTarget): its fields, its rows and its save.
class TImportWizardFrm : public TaFrm
{
    Q_OBJECT

public:
    // templatePath gives the template workbook's path, writing it when
    // needed; empty: no template is offered.
    TImportWizardFrm(TImportTarget *target, std::function<QString()> templatePath, QWidget *parent = nullptr);
    ~TImportWizardFrm() override;

    QStackedWidget *PageControl1;
    // page 1
    QLineEdit *edtFile1;
    QPushButton *btnBrowse1; // "..."
    QLineEdit *edtTemplate1;
    QPushButton *btnTemplate1; // "打开"
    // page 2
    QComboBox *cbSheet1;
    QTableView *SourceGrid1;
    // page 3
    QTableWidget *MappingGrid1;
    // page 4
    TzqDBGrid *Grid1; // rejected rows in red
    QLabel *lblRejected1;
    QAction *BatchAction1; // "批量修改选中行的该栏值"
    QAction *DeleteAction1; // "删除"

    QProgressBar *ProgressBar1;
    QPushButton *btnPrior1;
    QPushButton *btnNext1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;

    int Page() const;
    // The source column chosen for each target ("" for none).
    QStringList Mapping() const;
    void SetMapping(int target, const QString &source);

    void btnBrowse1Click();
    void btnTemplate1Click();
    void btnPrior1Click();
    void btnNext1Click();
    void btnOk1Click();
    void cbSheet1Change(int index);
    void BatchModifyClick();
    void DeleteRowsClick();

private:
    void showPage(int page);
    bool openWorkbook();
    void readSheet(int index);
    void fillMapping();
    void buildRows();
    void updateRejected();
    void closeWorkbook();
    // Progress of a long step; keeps the window painted.
    void progress(int done, int total);

    TImportTarget *m_target;
    std::function<QString()> m_templatePath;
    std::unique_ptr<TWorkbookReader> m_reader;
    TSheetData m_sheet;
    TSheetModel *m_sheetModel;
};

// The equipment import of the main window: right 121, the wizard on the
// ledger's importer; true when rows were saved.
bool ImportAssets(QWidget *owner = nullptr);
