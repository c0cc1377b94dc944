#pragma once
// The please-wait frame that floats over the middle of its parent: a label with the text of
// the operation that shows it and a running wait bar. It takes the size its text needs (at
// least its own 249 × 81, at most its parent's width), whatever text it is given while shown,
// and stays centred over its parent.
#include <QFrame>

class QLabel;
class QProgressBar;

class WarteRahmen : public QFrame
{
public:
    WarteRahmen(const QString& text, QWidget* eltern);
    QLabel* label = nullptr;
    QProgressBar* balken = nullptr;
    // Sized to the text and centred over the parent.
    void Anpassen();

protected:
    bool event(QEvent* e) override;
};
