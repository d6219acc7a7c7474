#include "DocEditorFrm.h"

#include "data/Prompter.h"
#include "forms/StaleSave.h"
#include "proj/Doc.h"
#include "ui_DocEditorFrm.h"

using namespace Qt::StringLiterals;

void ShowInputProblems(const QStringList &problems)
{
    QString text = u"请按以下提示完成各项内容:\t\r"_s;
    for (const QString &p : problems)
        text += u'\r' + p;
    text += u'.';
    GPrompter().Message(Prompter::Icon::Information, text, u"提示"_s);
}

TDocEditorFrm::TDocEditorFrm(TDoc *doc, QWidget *parent)
    : TADlgFrm(parent)
    , ui(new Ui::DocEditorFrm)
    , m_doc(doc)
{
    ui->setupUi(ClientArea);
    setObjectName(u"DocEditorFrm"_s);
    setWindowTitle(u"文档属性"_s);
    ui->edtTitle1->setText(doc->Title);
    ui->edtNote1->setText(doc->Note);
    ui->lblSource1->setText(doc->Source);
    ui->edtTitle1->setFocus();
}

TDocEditorFrm::~TDocEditorFrm()
{
    delete ui;
}

bool TDocEditorFrm::CloseQuery()
{
    const QString title = ui->edtTitle1->text().trimmed();
    if (title.isEmpty()) {
        ShowInputProblems({ u"\"标题\" 不能为空"_s });
        ui->edtTitle1->setFocus();
        return false;
    }
    // stored only when the row is written: a failure leaves the document as it was
    TDoc doc = *m_doc;
    doc.Title = title;
    doc.Note = ui->edtNote1->text();
    // changed elsewhere since it was read: the words, and on request the
    // document as it is now, to be changed again
    const auto reload = [this] {
        TDoc now;
        if (!now.LoadById(m_doc->Id))
            return;
        *m_doc = std::move(now);
        ui->edtTitle1->setText(m_doc->Title);
        ui->edtNote1->setText(m_doc->Note);
        ui->lblSource1->setText(m_doc->Source);
    };
    if (!SaveOrReload(
            [&doc] {
                if (doc.Id == -1)
                    doc.Insert();
                else
                    doc.UpdateInfo();
                return true;
            },
            reload))
        return false;
    *m_doc = std::move(doc);
    return true;
}
