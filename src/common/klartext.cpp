#include "common/klartext.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

void KlartextLabel(QLabel* label)
{
    if (label)
        label->setTextFormat(Qt::PlainText);
}

QLabel* KlartextLabelNeu(const QString& text, QWidget* eltern)
{
    auto* label = new QLabel(eltern);
    KlartextSetzen(label, text);
    return label;
}

void KlartextSetzen(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void KlartextSetzen(QMessageBox* box, const QString& text)
{
    if (!box)
        return;
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
}

void KlartextSetzen(QInputDialog* dialog, const QString& text)
{
    if (!dialog)
        return;
    // The dialog makes its label on the first text: make it with an empty one, so that the
    // real text never meets a label that reads markup.
    dialog->setLabelText(QString());
    for (QLabel* l : dialog->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        l->setTextFormat(Qt::PlainText);
    dialog->setLabelText(text);
}

QString KlartextTipp(const QString& text)
{
    // A tool tip has no text format of its own: one that Qt would read as markup is given
    // as markup that says the text.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
