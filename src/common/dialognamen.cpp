#include "common/dialognamen.h"

#include "common/zitat.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QStyleOptionComboBox>
#include <QStylePainter>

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
        auto* box = static_cast<QComboBox*>(o);
        if (e->type() != QEvent::Paint || box->isEditable())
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
}
