#include "common/dialognamen.h"

#include "common/zitat.h"

#include <QAbstractItemView>
#include <QFileDialog>

QString NamenDelegat::Gezeigt(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // the other columns (size, kind, date) are the dialog's own words
    return index.column() == 0 ? PfadText(text) : text;
}

void NamenDelegat::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = Gezeigt(index);
}

void PfadlisteEscaptZeigen(QAbstractItemView* liste)
{
    if (liste && !dynamic_cast<NamenDelegat*>(liste->itemDelegate()))
        liste->setItemDelegate(new NamenDelegat(liste));
}

void DialogNamenEscapen(QFileDialog& d)
{
    for (const char* name : {"listView", "treeView"})
        PfadlisteEscaptZeigen(d.findChild<QAbstractItemView*>(QLatin1String(name)));
}
