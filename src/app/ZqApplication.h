#pragma once

#include "forms/Command.h"

#include <QApplication>

// The application object. Every error that escapes an event handler ends up in
// notify, which hands it to the global exception handler (silent aborts are
// swallowed there).
class TZqApplication : public QApplication
{
    Q_OBJECT

public:
    TZqApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
