/*
 * Shows outside text in widgets after escaping it, and draws labels that cut a text too long for
 * their width. NamenLabel keeps the whole text in text(); Gezeigt works out the cut form anew from
 * the present width and font at each call. Painting and the tool tip both ask Gezeigt, so the
 * tip's test matches what is drawn and a resize leaves no stale cut behind.
 */
#include "common/anzeigetext.h"

#include "common/dialognamen.h"
#include "common/klartext.h"
#include "common/zitat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

void AnzeigeSetzen(QLabel* label, const QString& text)
{
    if (label)
        KlartextSetzen(label, AusgabeText(text));
}

void TitelSetzen(QWidget* fenster, const QString& titel)
{
    if (fenster)
        fenster->setWindowTitle(AusgabeText(titel));
}

QStringList AnzeigeWorte(const QStringList& worte)
{
    QStringList aus;
    aus.reserve(worte.size());
    for (const QString& w : worte)
        aus << NamensAnzeige(w, Listenart::Wort);
    return aus;
}

NamenLabel::NamenLabel(const QString& text, QWidget* eltern) : QLabel(eltern)
{
    KlartextSetzen(this, AusgabeText(text));
    // With Ignored the layout disregards the text's width, so a long path cannot widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString NamenLabel::Gezeigt() const
{
    // each line of its own: a stop's words can take two
    const int breite = std::max(1, contentsRect().width() - 2 * std::max(0, indent()));
    // Guarded again here, because a plain setText() bypasses the constructor's guard.
    QStringList zeilen = AusgabeText(text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    const QFontMetrics m = fontMetrics();
    for (QString& z : zeilen) {
        if (m.horizontalAdvance(z) <= breite)
            continue;
        // A path's last part (the file and what follows it) stays whole where it fits: the
        // cut falls into the folders before it.
        const qsizetype schnitt = z.lastIndexOf(QLatin1Char('/'));
        // "/a/b/plan.pdf" has its last slash at 4: "/plan.pdf" is kept and "/a/b" may be cut. With
        // no slash, or only a leading one, the end stays empty and the whole line is cut in its
        // middle.
        const QString ende = schnitt > 0 ? z.mid(schnitt) : QString();
        const int rest = breite - m.horizontalAdvance(ende);
        if (!ende.isEmpty() && rest > m.horizontalAdvance(QStringLiteral("/\u2026/")))
            z = m.elidedText(z.left(schnitt), Qt::ElideMiddle, rest) + ende;
        else
            z = m.elidedText(z, Qt::ElideMiddle, breite);
    }
    return zeilen.join(QLatin1Char('\n'));
}

void NamenLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // QLabel's indent is -1 unless set, which must not widen the rectangle.
    const QRect r = contentsRect().adjusted(std::max(0, indent()), 0, -std::max(0, indent()), 0);
    style()->drawItemText(&p, r, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), Gezeigt(), foregroundRole());
}

bool NamenLabel::event(QEvent* e)
{
    // The tool tip holds the whole text only where the label cuts it.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString ganz = AusgabeText(text());
        if (Gezeigt() != ganz) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), KlartextTipp(ganz), this);
            return true;
        }
    }
    return QLabel::event(e);
}
