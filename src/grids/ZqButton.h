#pragma once

#include <QPushButton>

// The system's push button. It adds nothing to the standard one; forms use
// it so that the whole family of edit controls comes from one place.
class TzqButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TzqButton(QWidget *parent = nullptr);
    explicit TzqButton(const QString &text, QWidget *parent = nullptr);
};
