#include "common/dialognamen.h"

#include "common/zitat.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <utility>

QString NamensAnzeige(const QString& text, Listenart art)
{
    return art == Listenart::Pfad ? PfadText(text) : SatzText(text, kNamensLänge);
}

NamenDelegat::NamenDelegat(QObject* eltern, Listenart art) : QStyledItemDelegate(eltern), art_(art) {}

QString NamenDelegat::Gezeigt(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // a file dialog's other columns (size, kind, date) are its own words
    return art_ == Listenart::Wort || index.column() == 0 ? NamensAnzeige(text, art_) : text;
}

void NamenDelegat::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = Gezeigt(index);
}

void ListeEscaptZeigen(QAbstractItemView* liste, Listenart art)
{
    if (liste && !dynamic_cast<NamenDelegat*>(liste->itemDelegate()))
        liste->setItemDelegate(new NamenDelegat(liste, art));
}

namespace {

// The kind of the box's entries, where it shows them escaped.
constexpr char kArtEigenschaft[] = "katavoListenart";

// Draws the box as QComboBox does, its current text through the escape and cut in its middle
// to the field's width, as a file dialog's "Suchen in" box cuts a path.
class KombiMaler : public QObject
{
public:
    explicit KombiMaler(QComboBox* box) : QObject(box) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only a paint is the box's; the events of its destruction (a focus leaving it) reach
        // the filter when the object is no longer a QComboBox.
        if (e->type() != QEvent::Paint)
            return false;
        auto* box = qobject_cast<QComboBox*>(o);
        if (!box || box->isEditable())
            return false;
        QStylePainter p(box);
        p.setPen(box->palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = false;
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        if (box->view() && box->view()->isVisible())
            opt.state |= QStyle::State_On;
        const int i = box->currentIndex();
        opt.currentIcon = box->itemIcon(i);
        opt.iconSize = box->iconSize();
        const QRect feld = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        const int breite = feld.width() - (opt.currentIcon.isNull() ? 0 : opt.iconSize.width() + 4);
        opt.currentText = opt.fontMetrics.elidedText(KombiGezeigt(box), Qt::ElideMiddle, qMax(breite, 0));
        if (i < 0 && !box->placeholderText().isEmpty())
            opt.currentText = box->placeholderText();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
        return true;
    }
};

// The dialog's "Dateiname:" field. What the dialog itself puts there (the files chosen in its
// list) and what its completion puts there are names of files, shown through the escape as the
// list shows them; the field then holds the shown text. The dialog returns the files selected
// in its list while any is selected, else the field's text: each shown name therefore selects
// its very file there, after the dialog's own selecting by the field's text, which knows no
// shown name. What the user types stays as he types it; where he edits a shown name back to
// what it was, it selects its file again, unless a file is called by that very text.
class Dateinamenfeld : public QObject
{
public:
    Dateinamenfeld(QFileDialog& d, QLineEdit* feld, QAbstractItemView* liste, QFileSystemModel* modell)
        : QObject(feld), d(d), feld(feld), liste(liste), modell(modell)
    {
        connect(feld, &QLineEdit::textEdited, this, [this] { getippt = true; });
        connect(feld, &QLineEdit::textChanged, this, [this](const QString& t) { Geändert(t); });
        Geändert(feld->text());   // the file the dialog was started at
    }

private:
    // The field's names as the dialog reads them: the whole text, or with a '"' in it the
    // parts between pairs of quotes ("a" "b"); the names stand at odd places then.
    void Geändert(const QString& text)
    {
        const bool vonHand = std::exchange(getippt, false);
        QStringList teile = text.contains(QLatin1Char('"')) ? text.split(QLatin1Char('"')) : QStringList{text};
        const qsizetype schritt = teile.size() > 1 ? 2 : 1;
        bool gezeigt = false;
        for (qsizetype i = schritt - 1; i < teile.size(); i += schritt) {
            QString& name = teile[i];
            if (name.isEmpty())
                continue;
            if (!vonHand && !setzt) {
                // the dialog's own or a completion: a real name
                const QString anzeige = NamensAnzeige(name, Listenart::Pfad);
                if (anzeige != name && Index(name).isValid()) {
                    echt.insert(anzeige, name);
                    name = anzeige;
                    gezeigt = true;
                }
            } else if (const auto e = echt.constFind(name); e != echt.cend() && !Index(name).isValid()) {
                Wählen(Index(*e));
            }
        }
        if (gezeigt) {
            setzt = true;
            feld->setText(teile.join(QLatin1Char('"')));
            setzt = false;
        }
    }

    // The list's entry of a name of the field (relative to the folder shown, or a path).
    QModelIndex Index(const QString& name) const
    {
        const QString pfad = QFileInfo(name).isAbsolute() ? name : d.directory().absolutePath() + QLatin1Char('/') + name;
        const QModelIndex i = modell->index(pfad);
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(liste->model()))
            return proxy->mapFromSource(i);
        return i;
    }

    void Wählen(const QModelIndex& i)
    {
        QItemSelectionModel* auswahl = liste->selectionModel();
        if (i.isValid() && auswahl && !auswahl->isSelected(i))
            auswahl->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QFileDialog& d;
    QLineEdit* feld;
    QAbstractItemView* liste;
    QFileSystemModel* modell;
    QHash<QString, QString> echt;   // a name as the field shows it -> the name
    bool getippt = false, setzt = false;
};

}  // namespace

void KombiEscaptZeigen(QComboBox* box, Listenart art)
{
    if (!box || box->property(kArtEigenschaft).isValid())
        return;
    box->setProperty(kArtEigenschaft, int(art));
    box->setItemDelegate(new NamenDelegat(box, art));
    box->installEventFilter(new KombiMaler(box));
}

QString KombiGezeigt(const QComboBox* box)
{
    if (!box)
        return {};
    const QVariant art = box->property(kArtEigenschaft);
    if (!art.isValid() || box->isEditable())
        return box->currentText();
    return NamensAnzeige(box->currentText(), Listenart(art.toInt()));
}

void DialogNamenEscapen(QFileDialog& d)
{
    for (const char* name : {"listView", "treeView", "sidebar"})
        ListeEscaptZeigen(d.findChild<QAbstractItemView*>(QLatin1String(name)));
    KombiEscaptZeigen(d.findChild<QComboBox*>(QStringLiteral("lookInCombo")), Listenart::Pfad);
    auto* feld = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* liste = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* modell = d.findChild<QFileSystemModel*>();
    if (!feld || !liste || !modell || feld->property(kArtEigenschaft).isValid())
        return;
    feld->setProperty(kArtEigenschaft, int(Listenart::Pfad));
    new Dateinamenfeld(d, feld, liste, modell);
    if (QCompleter* c = feld->completer(); c && c->popup())
        ListeEscaptZeigen(c->popup(), Listenart::Pfad);
}
