#pragma once
// What a user sees of a message box on the screen: every line of its text as its label lays
// it out (the label's font, width and wrap), whether each line lies inside the label, the label
// inside the box and the box inside the screen, with its details open too, and what the open
// details show.
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>

struct Kastenblick
{
    QString titel, text, details;
    QStringList zeilen;        // every line of the text as the label lays it out
    QStringList außerhalb;     // the lines that run past the label's edge or below its end
    bool labelImKasten = false;
    bool kastenImSchirm = false;
    bool mitDetailsImSchirm = false;   // the box with its details open (as shown: no details)
    bool knöpfeImSchirm = false;       // every button inside the box and on the screen, details open too
    QString detailsGezeigt;            // what the open details show
    // A window manager's title bar over the box shows its title whole: in bold, beside the
    // window's icon and three buttons as wide as the bar is high.
    bool titelGanz = false;
    // The lines together: the text without the line breaks of the text and the box.
    QString Zusammen() const { return zeilen.join(QString()); }
};

// The text without its line breaks, as the lines of a box hold it together.
inline QString OhneUmbrüche(QString t) { return t.remove(QLatin1Char('\n')); }

// Whether the text `gezeigt` a box shows (its lines together) names the name `name` as the
// program wrote it: whole, or cut in its middle, its start shown, the words of the cut with the
// length of what the box cut (the name, or its part after a blank of its own), and at least
// its last `ende` characters (by default its file, what follows its last "/"), each bounded by
// what stands around a name in a sentence (or by the line of words where the box leaves lines
// out, which ends in "…").
inline bool KastenNennt(const QString& gezeigt, const QString& name, qsizetype ende = -1)
{
    if (ende < 0)
        ende = name.size() - std::max<qsizetype>(name.lastIndexOf(u'/'), 0);
    const auto davor = [&](qsizetype p) { return p == 0 || gezeigt[p - 1] == u' ' || gezeigt[p - 1] == u'…'; };
    const auto danach = [&](qsizetype p) { return p >= gezeigt.size() || QStringLiteral(" ,;\n").contains(gezeigt[p]); };
    for (qsizetype s = gezeigt.indexOf(name); s >= 0; s = gezeigt.indexOf(name, s + 1))
        if (davor(s) && danach(s + name.size()))
            return true;
    for (qsizetype lauf = 0; lauf < name.size(); ++lauf) {
        if (lauf > 0 && name[lauf - 1] != u' ')
            continue;
        const QString worte = QStringLiteral("… (") + QString::number(name.size() - lauf) +
                              QStringLiteral(" Zeichen, hier in der Mitte gekürzt; ganz unter Details) …");
        for (qsizetype s = gezeigt.indexOf(worte); s >= 0; s = gezeigt.indexOf(worte, s + 1)) {
            bool anfang = false;
            for (qsizetype k = lauf + 1; k <= std::min(s, name.size()) && !anfang; ++k)
                anfang = gezeigt.mid(s - k, k) == name.left(k) && davor(s - k);
            const qsizetype n = s + worte.size();
            bool schluss = false;
            for (qsizetype k = std::min(name.size() - lauf, gezeigt.size() - n); k >= std::min(ende, name.size()) && !schluss; --k)
                schluss = gezeigt.mid(n, k) == name.right(k) && danach(n + k);
            if (anfang && schluss)
                return true;
        }
    }
    return false;
}

// Whether every button of `fenster` shown lies inside it and on its screen.
inline bool KnöpfeImSchirm(QWidget* fenster)
{
    const QRect schirm = fenster->screen()->availableGeometry();
    for (QAbstractButton* k : fenster->findChildren<QAbstractButton*>()) {
        if (!k->isVisibleTo(fenster))
            continue;
        const QRect ort(k->mapTo(fenster, QPoint(0, 0)), k->size());
        if (!fenster->rect().contains(ort) || !schirm.contains(QRect(k->mapToGlobal(QPoint(0, 0)), k->size())))
            return false;
    }
    return true;
}

// Looks at the text of `label` in the window `fenster` shown.
inline Kastenblick LabelAnsehen(QWidget* fenster, QLabel* label)
{
    QApplication::processEvents();
    Kastenblick a;
    a.titel = fenster->windowTitle();
    a.text = label->text();
    const int m = label->margin();
    const QRect innen = label->contentsRect().adjusted(m, m, -m, -m);
    QTextOption art;
    art.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    qreal y = 0;
    for (const QString& absatz : a.text.split(QLatin1Char('\n'))) {
        QTextLayout satz(absatz, label->font());
        satz.setTextOption(art);
        satz.beginLayout();
        for (QTextLine z = satz.createLine(); z.isValid(); z = satz.createLine()) {
            z.setLineWidth(innen.width());
            z.setPosition(QPointF(0, y));
            y += z.height();
            const QString t = absatz.mid(z.textStart(), z.textLength());
            a.zeilen << t;
            if (z.naturalTextWidth() > innen.width() || y > innen.height() + 1)
                a.außerhalb << t;
        }
        satz.endLayout();
    }
    a.labelImKasten = fenster->rect().contains(label->geometry());
    a.kastenImSchirm = fenster->screen()->availableGeometry().contains(fenster->frameGeometry());
    a.mitDetailsImSchirm = a.kastenImSchirm;
    a.knöpfeImSchirm = KnöpfeImSchirm(fenster);
    QFont fett = QApplication::font("QMdiSubWindowTitleBar");
    fett.setBold(true);
    const QFontMetrics titelschrift(fett);
    const int knöpfe = 4 * (titelschrift.height() + 8) + 16;
    a.titelGanz = fenster->width() >= titelschrift.horizontalAdvance(a.titel) + knöpfe;
    return a;
}

// Looks at the box shown; opens its details, where it has some.
inline Kastenblick KastenAnsehen(QMessageBox* box)
{
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return {};
    Kastenblick a = LabelAnsehen(box, label);
    a.details = box->detailedText();
    const QRect schirm = box->screen()->availableGeometry();
    if (!a.details.isEmpty()) {
        // the details' button is the box's one button that answers nothing
        for (QAbstractButton* k : box->buttons())
            if (box->buttonRole(k) == QMessageBox::ActionRole)
                k->click();
        QApplication::processEvents();
        const auto* details = box->findChild<QTextEdit*>();
        a.detailsGezeigt = details && details->isVisible() ? details->toPlainText() : QString();
        a.mitDetailsImSchirm = schirm.contains(box->frameGeometry());
        a.knöpfeImSchirm = a.knöpfeImSchirm && KnöpfeImSchirm(box);
    }
    return a;
}

// Whether the user sees all of a box: every line of its text inside the label, the label in
// the box, the box and its buttons (with its details open too) on the screen, as wide as its
// title needs.
inline void GanzZuSehen(const Kastenblick& b)
{
    EXPECT_EQ(b.außerhalb, QStringList()) << b.text.toStdString();
    EXPECT_TRUE(b.labelImKasten);
    EXPECT_TRUE(b.kastenImSchirm);
    EXPECT_TRUE(b.mitDetailsImSchirm);
    EXPECT_TRUE(b.knöpfeImSchirm);
    EXPECT_TRUE(b.titelGanz) << b.titel.toStdString();
}
