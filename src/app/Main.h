#pragma once

#include <QObject>

// The application facade: opens the lists and editors of the other windows
// and runs the start-up's loading step.
class TMain : public QObject
{
    Q_OBJECT

public:
    explicit TMain(QObject *owner = nullptr);
    // Loads the company information, the options, the captions and the
    // departments into the process-wide objects.
    virtual void Init();
    // Asks for an operator; answers whether one logged in.
    virtual bool Login();
};

class TMainty : public TMain
{
    Q_OBJECT

public:
    explicit TMainty(QObject *owner = nullptr);
};

extern TMainty *MainFacade;
