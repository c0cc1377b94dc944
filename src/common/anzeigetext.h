#pragma once
// Labels, window titles, list entries and status lines are channels as the error output is:
// behind the escape of each name and value, the last guard (AusgabeText) shows a control or
// bidi character that a site missed by its reference, so that a name can neither break a
// label into two lines of its own nor reverse the rest of a title.
#include <QLabel>
#include <QString>
#include <QStringList>

class QWidget;

// The label shows `text` as written (never as markup), guarded.
void AnzeigeSetzen(QLabel* label, const QString& text);
// The window's title, guarded.
void TitelSetzen(QWidget* fenster, const QString& titel);

// Entries of a combo box that are words from outside (the services of a list), escaped as a
// message's sentence shows them; the box is then looked up by position, never by its text.
QStringList AnzeigeWorte(const QStringList& worte);

// A label of a window's head or status line that shows names and values of a delivery: an
// escaped path can be a thousand characters long, and a label that asks for its width would
// widen the window past the screen, its buttons off it. This one takes the width the window
// gives it and cuts a longer text in its middle, the name's end (the file) kept; the whole
// text is its tool tip and stays its text().
class NamenLabel : public QLabel
{
public:
    explicit NamenLabel(const QString& text = QString(), QWidget* eltern = nullptr);
    // The text as the label shows it at its present width.
    QString Gezeigt() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};
