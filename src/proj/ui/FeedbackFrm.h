#pragma once

#include "forms/BaseForms.h"

class QLineEdit;
class QPlainTextEdit;

// "在线反馈": the user's suggestion or question, saved with the program's
// version and the operator as a text file in the data folder's "reports"
// folder, readable by its owner only.
class TFeedbackFrm : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TFeedbackFrm(QWidget *parent = nullptr);

    QLineEdit *edtVersion1;
    QLineEdit *edtOperator1;
    QLineEdit *edtContact1;
    QPlainTextEdit *memFeedback1;

    // The text saved and mailed.
    QString ReportText() const;
    // Writes the feedback owner-only in reports/ of the data folder; answers
    // the file's path. Throws EZqError when it cannot be written.
    QString SaveFeedback();
    QString SavedPath() const { return m_savedPath; }
    QString SavedText() const { return m_savedText; }

protected:
    // OK needs a text and saves it; a failed save keeps the window open.
    bool CloseQuery() override;

private:
    QString m_savedPath;
    QString m_savedText;
};

// The help menu's command: the form, then, when a mail address is set, the
// offer to mail what was saved.
void ShowFeedback();
