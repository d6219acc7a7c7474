#pragma once

#include <QIcon>
#include <QObject>

class QAction;

// The shared resource module: the global exception handler, the icons the
// windows share and the two shared view actions.
class TPubFrm : public QObject
{
    Q_OBJECT

public:
    explicit TPubFrm(QObject *parent = nullptr);
    ~TPubFrm() override;

    // The global exception handler: the error box with Yes and No; Yes opens
    // the defect-report form.
    void ApplicationEvents1Exception(const QString &message, const QString &className);
    static QString ExceptionText(const QString &message);

    QAction *menuTreeAction1; // "导航栏"
    QAction *mainTabAction1; // "标题栏"

    // Small (16) and large (32) pictures by name.
    QIcon Icon(const QString &name) const;
};

extern TPubFrm *PubFrm;
