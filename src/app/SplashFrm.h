#pragma once

#include <QWidget>

class QLabel;

// The borderless window shown while the program connects and loads.
class TSplashFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashFrm(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;

    // A non-empty text replaces the label's text; an empty one appends ".".
    void ShowHint(const QString &text);

private:
    void FormCreate();
};
