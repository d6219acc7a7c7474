#pragma once

#include <QWidget>

class QTextBrowser;

// The program's help: the pages compiled into the program, one per topic,
// shown in one window that stays open beside the others.
class THelpViewer : public QWidget
{
    Q_OBJECT

public:
    // Opens (or raises) the viewer on a topic; an unknown topic shows the
    // contents page.
    static void ShowTopic(const QString &topic);
    // The page of a topic, or the contents page when there is none.
    static QString PageOf(const QString &topic);
    // The topic shown last (for the window tests).
    static QString LastTopic();
    static THelpViewer *Instance();

    QTextBrowser *Browser;

private:
    explicit THelpViewer(QWidget *parent);
};
