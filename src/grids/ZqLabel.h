#pragma once

#include <QLabel>

class QEnterEvent;
class QEvent;
class QMouseEvent;

// A label that can act as a link: blue text and a hand cursor, red and
// underlined while the mouse is over it. The lists use it for their quick
// filters and connect to clicked().
class TzqLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TzqLabel(QWidget *parent = nullptr);
    explicit TzqLabel(const QString &text, QWidget *parent = nullptr);

    void SetLink(bool on);
    bool IsLink() const { return m_link; }

signals:
    // A left click on the label (press and release inside it).
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setLook(const QColor &color, bool underline);

    bool m_link = false;
    bool m_pressed = false;
};
