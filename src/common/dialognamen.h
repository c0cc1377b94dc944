#pragma once
// The names a file dialog lists, shown through the escape as every other place shows a name:
// Qt's list shows a name with a line feed as two lines and lets a right-to-left override
// reorder it ("Foto_<U+202E>gpj.xml" would read "Foto_lmx.jpg"). Only what is drawn changes:
// the dialog's model keeps the names, so that what the user picks is the very file.
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFileDialog;

class NamenDelegat : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text the entry is drawn with.
    QString Gezeigt(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The dialog's list and detail view draw their names through the escape.
void DialogNamenEscapen(QFileDialog& d);
// A list of paths that the program reads back (the files chosen for a job) draws them
// through the escape; its entries keep the paths.
void PfadlisteEscaptZeigen(QAbstractItemView* liste);
