/*
 * Both constructors pass their arguments straight on to QPushButton.
 */
#include "ZqButton.h"

TzqButton::TzqButton(QWidget *parent)
    : QPushButton(parent)
{ }

TzqButton::TzqButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{ }
