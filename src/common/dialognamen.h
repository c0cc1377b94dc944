#pragma once
// The names a file dialog lists, shown through the escape as every other place shows a name:
// Qt's list shows a name with a line feed as two lines and lets a right-to-left override
// reorder it ("Foto_<U+202E>gpj.xml" would read "Foto_lmx.jpg"). Only what is drawn changes:
// the dialog's model keeps the names, so that what the user picks is the very file.
#include <QStyledItemDelegate>

class QAbstractItemView;
class QComboBox;
class QFileDialog;

// What a list's entries are: paths or file names (shown by the bytes they name, the first
// column alone, the others being the dialog's own words), or words from outside (a service's
// layer, a table's or a column's name), shown as a sentence shows them.
enum class Listenart { Pfad, Wort };

// The text an entry of this kind is drawn with.
QString NamensAnzeige(const QString& text, Listenart art);

class NamenDelegat : public QStyledItemDelegate
{
public:
    explicit NamenDelegat(QObject* eltern = nullptr, Listenart art = Listenart::Pfad);
    // The text the entry is drawn with.
    QString Gezeigt(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Listenart art_;
};

// The dialog's list, detail view, sidebar, "Suchen in" box and the completion of its name
// field draw their names through the escape; the name field shows the files chosen in the
// list or by the completion so too, and the dialog still returns those very files.
void DialogNamenEscapen(QFileDialog& d);
// A list whose entries the program reads back (the files chosen for a job, a service's
// layers before their ";") draws them through the escape, as names of its kind; its entries
// keep their text.
void ListeEscaptZeigen(QAbstractItemView* liste, Listenart art = Listenart::Pfad);

// A combo box whose entries are names or words from outside and whose text the program reads
// back: its list draws each entry through the escape, and a box that is not editable draws
// its current entry so too; its items keep their text. An editable box's field holds what the
// user edits and the program reads, so it stays the real text there.
void KombiEscaptZeigen(QComboBox* box, Listenart art = Listenart::Wort);
// The current entry as the box shows it.
QString KombiGezeigt(const QComboBox* box);
