#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class DocEditorFrm;
}
class TDoc;

// "文档属性": the title and the description of one document. OK stores the
// document: a new one (Id -1) as a new row, a stored one's title and
// description only.
class TDocEditorFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TDocEditorFrm(TDoc *doc, QWidget *parent = nullptr);
    ~TDocEditorFrm() override;

    Ui::DocEditorFrm *ui;
    TDoc *Doc() const { return m_doc; }

protected:
    bool CloseQuery() override;

private:
    TDoc *m_doc;
};

// The box of an editor whose input is incomplete: "请按以下提示完成各项内容:"
// and each problem on a line of its own.
void ShowInputProblems(const QStringList &problems);
