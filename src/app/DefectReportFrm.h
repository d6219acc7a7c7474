#pragma once

#include <QDialog>

class QPlainTextEdit;
class QLineEdit;

// "错误与缺陷报告": the error's message, where it happened and what the user
// was doing, saved as a text file in the data folder's "reports" folder.
class TDefectReportFrm : public QDialog
{
    Q_OBJECT

public:
    TDefectReportFrm(const QString &message, const QString &className, QWidget *parent = nullptr);

    QPlainTextEdit *memMessage;
    QLineEdit *edtClass;
    QPlainTextEdit *memSteps;

    // Writes the report owner-only in reports/ of the data folder; answers the
    // file's path. Throws EZqError when it cannot be written.
    QString SaveReport();
    QString SavedPath() const { return m_savedPath; }

private:
    QString m_savedPath;
};
