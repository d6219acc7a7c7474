/*
 * Tests the asset import wizard with an operator "li" who holds only the import right,
 * unrestricted code rights and one seeded equipment category. Source files are written into a
 * temporary folder. The wizard's pages are numbered 0 to 3: file, sheet preview, column mapping
 * and the rows checked by the importer. Tests click buttons, trigger actions, queue answers on the
 * prompter and then count rows in the equipments table. TearDown clears the key read hook and
 * points the operator and code-right globals back at what they held before.
 */
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "data/WorkbookReader.h"
#include "forms/ExecModal.h"
#include "grids/DataSetModel.h"
#include "grids/ZqDBGrid.h"
#include "ledger/AssetImporter.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/ImportWizardFrm.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class ImportWizardTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The globals are pointed at the fixture's own members below, so the previous pointers are
        // kept for TearDown.
        m_savedOperator = CurrentOperator;
        m_savedRight = CurrentCodeRight;
        op.LoginId = u"li"_s;
        // Only the import right is granted, which lets the command test show that the add right
        // alone is refused.
        op.Rights = RightsText({ Rights::AssetImport });
        CurrentOperator = &op;
        right = UnrestrictedCodeRight(u"li"_s);
        CurrentCodeRight = &right;
        // Category Id 1 carries the name that Sheet's good rows use, so those rows resolve to
        // CataId 1 while other names are rejected.
        db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId) values(1, '1.', '机床', 1)"_s);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The hook is reset so a hook set by one test cannot reach later ones.
        TNewKeys::SetReadHook({});
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        // The raw bytes are written as given, and the path is returned even when the open fails,
        // which is then reported as a test failure.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Four rows (and a blank one): the second has an unknown category, the
    // fourth a date that is none.
    QString Sheet()
    {
        return WriteFile(u"equipments.csv"_s,
                         u"设备编号,名称,设备分类,购置日期\r\n"
                         u"N1,车床,机床,2024-03-05\r\n"
                         u"N2,铣床,飞机,2024-03-06\r\n"
                         u",,,\r\n"
                         u"N3,钻床,,\r\n"
                         u"N4,刨床,机床,去年\r\n"_s.toUtf8());
    }
    // Selects the rows of the data set's view and focuses the field's column.
    void Select(TImportWizardFrm &w, const QList<int> &rows, const QString &field)
    {
        QTableView *view = w.Grid1->View;
        view->clearSelection();
        // A negative column would mean the field is not shown in the grid.
        const int column = w.Grid1->ColumnOf(w.Grid1->DataSet()->FieldByName(field));
        ASSERT_GE(column, 0);
        for (int row : rows) {
            // Data-set rows are mapped through ModelRow, because the view's row order can differ
            // from the data set's.
            const QModelIndex index = view->model()->index(w.Grid1->Model->ModelRow(row), column);
            // The current index is moved without touching the selection, and then the whole row is
            // added, so the focus ends in the field's column on the last listed row.
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Goes from page 1 to the rows of page 4 with the file.
    void ToRows(TImportWizardFrm &w, const QString &file)
    {
        w.edtFile1->setText(file);
        w.btnNext1->click();
        // The prompter's last text is printed on failure to show why the file was refused.
        ASSERT_EQ(w.Page(), 1) << prompter->LastText().toStdString();
        w.btnNext1->click();
        ASSERT_EQ(w.Page(), 2);
        // Target field 1 is not matched automatically from the sheet's "名称" title, so it is mapped
        // by hand here.
        w.SetMapping(1, u"名称"_s);
        w.btnNext1->click();
        ASSERT_EQ(w.Page(), 3);
    }
    // Reads the first value of the query as an int.
    int Count(const QString &sql) { return Scalar(sql).toInt(); }

    TOperator op;
    TCodeRightData right;
    QTemporaryDir dir;

private:
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};

TEST_P(ImportWizardTest, BadFilesStayOnTheFirstPageWithAMessage)
{
    TAssetImporter importer;
    TImportWizardFrm w(&importer, {});
    EXPECT_TRUE(w.btnTemplate1->isHidden()); // no template offered
    const QString missing = dir.filePath(u"none.xlsx"_s);
    w.edtFile1->setText(missing);
    w.btnNext1->click();
    EXPECT_EQ(w.Page(), 0);
    // A missing file gets a warning with its path, and the wizard stays on page 0.
    EXPECT_EQ(prompter->LastText(), u"\r\n源文件%1不存在,请检查."_s.arg(missing));
    EXPECT_EQ(prompter->Entries().back().icon, Prompter::Icon::Warning);

    // a broken workbook is named, never a crash
    const QString broken = WriteFile(u"broken.xlsx"_s, QByteArray("PK\x03\x04 not really a workbook"));
    w.edtFile1->setText(broken);
    w.btnNext1->click();
    EXPECT_EQ(w.Page(), 0);
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n无法读取源文件%1:\r\n"_s.arg(broken)))
        << prompter->LastText().toStdString();

    // "..." takes the chosen file
    prompter->QueueFile(broken);
    w.btnBrowse1->click();
    EXPECT_EQ(w.edtFile1->text(), broken);
}

TEST_P(ImportWizardTest, ThePagesLeadFromTheFileToTheSavedRows)
{
    TAssetImporter importer;
    TImportWizardFrm w(&importer, {});
    w.edtFile1->setText(Sheet());
    w.btnNext1->click();
    ASSERT_EQ(w.Page(), 1);
    EXPECT_EQ(w.cbSheet1->count(), 1);
    // the rows of the sheet by their numbers there; the blank one is none
    EXPECT_EQ(w.SourceGrid1->model()->rowCount(), 4);
    EXPECT_EQ(w.SourceGrid1->model()->headerData(3, Qt::Vertical).toInt(), 6);
    EXPECT_EQ(w.SourceGrid1->model()->headerData(1, Qt::Horizontal).toString(), u"名称"_s);

    // the mapping: titles equal to a label are chosen, the others blank
    w.btnNext1->click();
    ASSERT_EQ(w.Page(), 2);
    // Mapping is indexed by target field, and each entry holds the chosen source title or is
    // empty.
    QStringList mapping = w.Mapping();
    EXPECT_EQ(mapping.value(0), u"设备编号"_s);
    EXPECT_EQ(mapping.value(1), QString());
    EXPECT_EQ(mapping.value(9), u"设备分类"_s);
    EXPECT_EQ(mapping.value(12), u"购置日期"_s);
    // Only three targets match a source title, and all the others stay blank.
    EXPECT_EQ(mapping.count(QString()), mapping.size() - 3);
    w.SetMapping(1, u"名称"_s);

    w.btnNext1->click();
    ASSERT_EQ(w.Page(), 3);
    TDataSet *rows = importer.Rows();
    EXPECT_EQ(rows->RecordCount(), 4);
    // N2's unknown category and N4's invalid date are the two rejected rows.
    EXPECT_EQ(importer.RejectedCount(), 2);
    EXPECT_TRUE(w.lblRejected1->text().contains(u"有2行不能导入"_s)) << w.lblRejected1->text().toStdString();
    // the reason stands in the first column, the row in red
    const int reasonColumn = w.Grid1->ColumnOf(rows->FieldByName(u"ImportProblem"_s));
    EXPECT_EQ(w.Grid1->View->horizontalHeader()->visualIndex(reasonColumn), 0);
    // Row 1 is N2, and its reason names the label and the category that was not found.
    EXPECT_EQ(w.Grid1->Model->index(1, reasonColumn).data().toString(), u"设备分类: 没有名为“飞机”的设备分类"_s);
    EXPECT_EQ(w.Grid1->Model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_NE(w.Grid1->Model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // "确定" is refused while rejected rows remain
    w.btnOk1->click();
    EXPECT_EQ(prompter->LastText(), u"\r\n还有2行不能导入(红色显示的行),请修改或删除这些行后再导入.\t"_s);
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
    // A refused OK writes nothing to the equipments table.
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 0);

    // "上一步" forgets the rows; they are built again from the mapping
    w.btnPrior1->click();
    EXPECT_EQ(w.Page(), 2);
    // The same data set is emptied rather than replaced, and the mapping survives going back.
    EXPECT_EQ(rows->RecordCount(), 0);
    EXPECT_EQ(w.Mapping().value(1), u"名称"_s);
    w.btnNext1->click();
    EXPECT_EQ(rows->RecordCount(), 4);

    // the category of the selected rows mended at once, checked again
    Select(w, { 0, 1 }, u"CataName"_s);
    prompter->QueueInput(u"机床"_s);
    w.BatchAction1->trigger();
    // After the category is set on rows 0 and 1, only N4's date is still rejected.
    EXPECT_EQ(importer.RejectedCount(), 1);
    EXPECT_EQ(rows->CellText(1, rows->FieldByName(u"CataName"_s)->Index()), u"机床"_s);
    EXPECT_TRUE(w.lblRejected1->text().contains(u"有1行不能导入"_s));
    // a column that is not imported is not changed
    Select(w, { 0 }, u"Id"_s);
    w.BatchAction1->trigger();
    // Id is not an imported column, so the batch edit is refused with a message.
    EXPECT_EQ(prompter->LastText(), u"\r\n\"ID\"一栏不能修改, 请选择要导入的一栏.\t"_s);

    // "删除" asks first
    Select(w, { 3 }, u"Code"_s);
    // The first "no" must leave all four rows in place.
    prompter->QueueOk(false);
    w.DeleteAction1->trigger();
    EXPECT_EQ(prompter->LastText(), u"确定要删除所选中的行吗?"_s);
    EXPECT_EQ(rows->RecordCount(), 4);
    prompter->QueueOk(true);
    w.DeleteAction1->trigger();
    // Deleting N4 removes the last rejected row, which also clears the label.
    EXPECT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(importer.RejectedCount(), 0);
    EXPECT_TRUE(w.lblRejected1->text().isEmpty());

    w.btnOk1->click();
    EXPECT_EQ(prompter->LastText(), u"\r\n恭喜,数据导入成功.\t\t"_s);
    EXPECT_EQ(prompter->Entries().back().icon, Prompter::Icon::Information);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    TRecordSet set(db);
    set.OpenSql(u"select Code, EqiName, CataId, Addman from equipments order by Id"_s);
    QStringList stored;
    for (int r = 0; r < set.RecordCount(); ++r)
        stored << QStringList { set.DataSet()->CellText(r, 0), set.DataSet()->CellText(r, 1),
                                set.DataSet()->CellText(r, 2), set.DataSet()->CellText(r, 3) }
                      .join(u':');
    // N3 has no category, so its CataId is empty, and Addman holds the operator's login on every
    // row.
    EXPECT_EQ(stored, (QStringList { u"N1:车床:1:li"_s, u"N2:铣床:1:li"_s, u"N3:钻床::li"_s }));
}

// The reason of a rejected row is read from its first character: the
// column starts right of the row numbers, shown, not scrolled under them.
TEST_P(ImportWizardTest, TheReasonColumnStartsBesideTheRowNumbers)
{
    TAssetImporter importer;
    TImportWizardFrm w(&importer, {});
    w.resize(640, 480);
    w.show();
    ToRows(w, Sheet());
    QTableView *view = w.Grid1->View;
    const int reason = w.Grid1->ColumnOf(importer.Rows()->FieldByName(u"ImportProblem"_s));
    ASSERT_GE(reason, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->horizontalHeader()->visualIndex(reason), 0);
    // A viewport position of 0 puts the column's left edge right after the row-number header.
    EXPECT_EQ(view->horizontalHeader()->sectionViewportPosition(reason), 0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    // built again after going back, and with the cursor moved, it stays
    w.btnPrior1->click();
    w.btnNext1->click();
    ASSERT_EQ(w.Page(), 3);
    // Moving to the last record and back could scroll the view, so the position is checked again
    // afterwards.
    importer.Rows()->Last();
    importer.Rows()->First();
    QApplication::processEvents();
    EXPECT_EQ(view->horizontalHeader()->sectionViewportPosition(reason), 0);
}

TEST_P(ImportWizardTest, AFailedSaveKeepsTheRowsOnTheLastPage)
{
    TAssetImporter importer;
    TImportWizardFrm w(&importer, {});
    ToRows(w, WriteFile(u"two.csv"_s, u"设备编号,名称\r\nA,甲\r\nB,乙\r\n"_s.toUtf8()));
    // The hook inserts a row with Id 2 while new keys are read, so the save fails; the count of
    // zero below shows that this row is undone along with the others.
    TNewKeys::SetReadHook(
        [](TDatabase &d, const QString &) { d.ExecSql(u"insert into equipments(Id, Code) values(2, 'X')"_s); });
    w.btnOk1->click();
    EXPECT_TRUE(prompter->LastText().startsWith(u"\r\n数据导入失败, 没有导入任何数据:\r\n"_s))
        << prompter->LastText().toStdString();
    EXPECT_EQ(w.Page(), 3);
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
    // Both rows stay in the data set after the failure, so the operator can try again.
    EXPECT_EQ(importer.Rows()->RecordCount(), 2);
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 0);
}

TEST_P(ImportWizardTest, TheCommandChecksTheRightAndWritesTheTemplate)
{
    QTemporaryDir home;
    const QString previousFolder = ZqPaths::DataFolder();
    // The data folder points at a temporary folder so the written template does not land in the
    // real one.
    ZqPaths::SetDataFolder(home.path());
    const QString file = WriteFile(u"one.csv"_s, u"设备编号,设备名称\r\nK1,空压机\r\n"_s.toUtf8());
    QString shownTemplate;
    // Three Nexts go from the file to the rows without any hand mapping, because the file's titles
    // match target labels.
    const ExecModalHook old = SetExecModalHook([&](QDialog *d) {
        auto *w = qobject_cast<TImportWizardFrm *>(d);
        if (!w)
            return int(QDialog::Rejected);
        shownTemplate = w->edtTemplate1->text();
        w->edtFile1->setText(file);
        w->btnNext1->click();
        w->btnNext1->click();
        w->btnNext1->click();
        w->btnOk1->click();
        return w->result();
    });
    // Holding only the add right, the command shows message 121 and aborts.
    op.Rights = RightsText({ Rights::AssetAdd });
    EXPECT_THROW(ImportAssets(), EAbort);
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(121).\t"_s);
    op.Rights = RightsText({ Rights::AssetImport });
    EXPECT_TRUE(ImportAssets());
    // The previous modal hook is restored before the checks that follow.
    SetExecModalHook(old);
    EXPECT_EQ(Count(u"select count(*) from equipments where Code='K1'"_s), 1);

    // the template: the target labels as titles, readable only by its owner
    EXPECT_EQ(shownTemplate, QDir(home.path()).filePath(u"equipments.xlsx"_s));
    const QFileInfo info(shownTemplate);
    ASSERT_TRUE(info.exists());
    // Masking with the group and other bits must give no permissions, which leaves access to the
    // owner only.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(TAssetImporter::TemplatePath(), shownTemplate);
    const std::unique_ptr<TWorkbookReader> reader = TWorkbookReader::Open(shownTemplate);
    const TSheetData sheet = reader->ReadSheet(0);
    TAssetImporter importer;
    // The template's titles are exactly the importer's target labels, and the sheet has no data
    // rows.
    EXPECT_EQ(sheet.Titles, importer.TargetLabels());
    EXPECT_TRUE(sheet.Rows.empty());
    // The previous folder is restored only when one had been set.
    if (!previousFolder.isEmpty())
        ZqPaths::SetDataFolder(previousFolder);
}

ZQ_INSTANTIATE_ENGINES(ImportWizardTest);
