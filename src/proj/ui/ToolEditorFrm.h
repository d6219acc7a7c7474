#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class ToolEditorFrm;
}
class TLink;

// "工具属性": one link of the tools menu, a web address or a document or
// program. OK checks the input and stores the link: a new one (Id -1) as a
// new row, a stored one in its row.
class TToolEditorFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TToolEditorFrm(TLink *link, QWidget *parent = nullptr);
    ~TToolEditorFrm() override;

    Ui::ToolEditorFrm *ui;
    TLink *Link() const { return m_link; }

    // The problems of the input, in the order the box lists them.
    QStringList Problems() const;

protected:
    bool CloseQuery() override;

private:
    // Shows the link in the boxes.
    void showLink(const TLink &link);
    void kindChanged();
    void browse();
    TLink *m_link;
    QString m_file; // the file box's text while a web link shows the marker
};
