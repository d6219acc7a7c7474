#include "ProjRep.h"

#include "ReporterFrm.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "forms/ReportRenderer.h"
#include "proj/Company.h"
#include "proj/Operator.h"

#include <QAction>
#include <QDateTime>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

QString pdfName(QString file)
{
    if (!file.isEmpty() && !file.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        file += u".pdf"_s;
    return file;
}

// The preview: Qt's preview window with its print command, and an export of
// the same pages to a PDF file.
void showPreview(QWidget *parent, const QString &html, const QString &title)
{
    TReportRenderer renderer(html);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(renderer.PageLayout());
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(u"ReportPreviewFrm"_s);
    dialog.setWindowTitle(u"打印预览 - "_s + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&renderer](QPrinter *p) { renderer.Print(p); });
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(u"导出PDF"_s);
        pdf->setObjectName(u"actExportPdf1"_s);
        pdf->setToolTip(u"把报表导出为 PDF 文件"_s);
        QObject::connect(pdf, &QAction::triggered, &dialog, [&renderer, &title] {
            const QString file = pdfName(GPrompter().SaveFile(u"导出PDF"_s, title, u"PDF 文件 (*.pdf)"_s));
            if (file.isEmpty())
                return;
            try {
                renderer.PrintToPdf(file);
            } catch (const EZqError &e) {
                GPrompter().Message(Prompter::Icon::Warning, e.Message());
            }
        });
    }
    dialog.resize(900, 700);
    dialog.exec();
}

} // namespace

TRep::TRep() = default;
TRep::~TRep() = default;

void TRep::AddDataSet(const QString &name, const TDataSet *dataSet)
{
    if (name.isEmpty() || !dataSet)
        return;
    m_template.AddDataSet(name, dataSet);
    m_dataSets.append({ name, dataSet });
}

void TRep::AddDataSets(const QList<const TDataSet *> &dataSets)
{
    for (qsizetype i = 0; i < dataSets.size(); ++i)
        AddDataSet(u"d%1"_s.arg(i), dataSets.at(i));
}

void TRep::ClearDataSets()
{
    m_template.ClearDataSets();
    m_dataSets.clear();
}

bool TRep::Load(int id)
{
    m_row = TReportRow();
    TReportRow row;
    if (!TReportStore::Load(id, row))
        return false;
    m_row = row;
    return true;
}

QString TRep::Expand(const QString &templateText) const
{
    return m_template.Expand(templateText);
}

void TRep::Preview(int id, QWidget *parent)
{
    m_row = TReportStore::LoadForPrinting(id);
    showPreview(parent, Expand(m_row.Text), m_row.Title);
}

TProjRep::TProjRep()
{
    // an operator without a name is shown by the login name
    QString operatorName = CurrentOperator ? CurrentOperator->Name : QString();
    if (operatorName.isEmpty() && CurrentOperator)
        operatorName = CurrentOperator->LoginId;
    Template().AddStandardVariables(GCompany ? *GCompany : TCompany(), operatorName, QDateTime::currentDateTime());
}

std::function<bool(TProjRep &, int)> TProjRep::DialogHook;
std::function<void(TProjRep &, int)> TProjRep::DirectHook;

bool TProjRep::PrintDialog(QWidget *parent, const QList<const TDataSet *> &dataSets, int groupId)
{
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::Print);
    TProjRep rep;
    rep.AddDataSets(dataSets);
    if (DialogHook)
        return DialogHook(rep, groupId);
    TReporterFrm dialog(parent);
    dialog.SetCanDesign(!CurrentOperator || CurrentOperator->HasRight(Rights::PrintDesign));
    dialog.SetReper(&rep);
    dialog.SetGroupId(groupId);
    dialog.exec();
    return dialog.Designed();
}

void TProjRep::PrintDirect(QWidget *parent, const QList<const TDataSet *> &dataSets, int reportId)
{
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::Print);
    TProjRep rep;
    rep.AddDataSets(dataSets);
    if (DirectHook)
        return DirectHook(rep, reportId);
    rep.Preview(reportId, parent);
}

bool TRep::Design(int id, QWidget *parent)
{
    Q_UNUSED(parent);
    Load(id);
    throw EZqError(u"模板设计器还没有安装。"_s);
}
