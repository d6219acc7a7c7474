#pragma once

#include <QString>

class QWidget;

// Screen readers announce an input by its accessible name. Every input
// control of the program takes the text of the label that stands for it:
// the label whose buddy it is, its label in a form layout, or the label just
// before it in its grid or box layout. A name set in the code stays.
//
// Installed once for the whole program (the base forms and ExecModal do it);
// each input is named when it is first shown.
void InstallAccessibleNames();

// The label text of an input as a screen reader should say it: without the
// mnemonic "&" and a closing colon; empty when no label stands for it.
QString LabelTextFor(const QWidget *input);

// Whether the widget is an input control that needs a name.
bool IsNamedInput(const QWidget *widget);
