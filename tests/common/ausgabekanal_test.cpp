// The last guard of the message channels: every control and bidi character of a text that
// reaches the error output, a protocol or a box without its escape is shown by its
// reference; the text's own line breaks and everything already escaped pass as they are.
#include "common/anzeigetext.h"
#include "common/ausgabekanal.h"
#include "common/codepage.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/zitat.h"
#include "support/testordner.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

QString U(const char16_t* t) { return QString::fromUtf16(t); }

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

TEST(AusgabeText, SteuerUndRichtungszeichenWerdenZuReferenzen)
{
    const struct
    {
        const char16_t* text;
        const char16_t* gezeigt;
    } fälle[] = {
        {u"", u""},
        {u"Datei lage.xml", u"Datei lage.xml"},
        {u"a\x1b]0;titel\x07z", u"a&#x1B;]0;titel&#x7;z"},           // ESC and BEL: a terminal's title
        {u"Zeile 1\nZeile 2\r\nZeile 3", u"Zeile 1\nZeile 2\r\nZeile 3"},   // the text's own line breaks
        {u"a\rb", u"a&#xD;b"},                                          // a carriage return alone forges a line
        {u"a\r", u"a&#xD;"},
        {u"\t\x01\x1f", u"&#x9;&#x1;&#x1F;"},
        {u"a\x7f" u"b\x85" u"c\x9b" u"d\x9f", u"a&#x7F;b&#x85;c&#x9B;d&#x9F;"},   // DEL and the C1 controls
        {u"x\x202ey", u"x&#x202E;y"},                                   // right-to-left override
        {u"\x200e\x200f\x061c", u"&#x200E;&#x200F;&#x61C;"},           // the marks
        {u"\x202a\x202b\x202c\x202d", u"&#x202A;&#x202B;&#x202C;&#x202D;"},   // embeddings and the pop
        {u"\x2066\x2067\x2068\x2069", u"&#x2066;&#x2067;&#x2068;&#x2069;"},   // the isolates
        {u"a\x2028" u"b\x2029" u"c", u"a&#x2028;b&#x2029;c"},          // line and paragraph separators
        // what the escape wrote passes unchanged: no "&" is escaped twice
        {u"a&amp;b &#x1B; M\\xFCller \"x\"", u"a&amp;b &#x1B; M\\xFCller \"x\""},
        {u"a&b", u"a&b"},
        // letters, a pair outside the BMP, a soft hyphen, a joiner and a BOM are no controls
        {u"Gr\xfc\xdf" u"e \xd83d\xde00 a\xad" u"b\x200d" u"c\xfeff", u"Gr\xfc\xdf" u"e \xd83d\xde00 a\xad" u"b\x200d" u"c\xfeff"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(AusgabeText(U(f.text)), U(f.gezeigt)) << U(f.text).toStdString();
    EXPECT_EQ(AusgabeText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("a&#x0;b"));
    // An escaped name passes as the escape wrote it.
    const QByteArray name("a&b\x1b[31m\x07\n\xe2\x80\xae\xfc.xml");
    EXPECT_EQ(AusgabeText(NamensZitat(name)), U(u"\"a&amp;b&#x1B;[31m&#x7;&#xA;&#x202E;\\xFC.xml\""));
}

// The error output: a line of the text, its controls as references.
TEST(Ausgabekanal, FehlerausgabeZeigtSteuerzeichenAlsReferenz)
{
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int alt = ::dup(2);
    const int neu = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(neu, 0);
    ::dup2(neu, 2);
    ::close(neu);
    FehlerausgabeZeile(U(u"Fehler: [Die NAS-Datei a\x1b[2J\x07\rb\x202e.xml]\nAbbruch"));
    // Qt's messages (qWarning of the program and of Qt itself) take the same way.
    QtMessageHandler vorher = qInstallMessageHandler(nullptr);
    QtMeldungenSchützen();
    qWarning().noquote() << U(u"Nutzungszeile: x\x1b]0;t\x07y");
    qInstallMessageHandler(vorher);
    std::fflush(stderr);
    ::dup2(alt, 2);
    ::close(alt);
    EXPECT_EQ(Lesen(pfad), QByteArray("Fehler: [Die NAS-Datei a&#x1B;[2J&#x7;&#xD;b&#x202E;.xml]\nAbbruch\n"
                                      "Nutzungszeile: x&#x1B;]0;t&#x7;y\n"));
}

// The protocol files: each way of writing one guards its text; CR LF stays. A character outside
// Windows-1252 is written as its reference, so that "Dvořák" and "Dvo?ák" stay two texts.
TEST(Ausgabekanal, ProtokolleZeigenSteuerzeichenAlsReferenz)
{
    Testordner dir;
    const QString prn = dir.filePath(QStringLiteral("lage.xml.prn"));
    ProtokollSchreiben(prn, U(u"08:00:00, Datei: a\x1b[31m Dvo\x159\xe1k"));
    ProtokollAnhängen(prn, U(u"08:00:01, System: b\x07\x202e Dvo?\xe1k"));
    ProtokollListeAnhängen(prn, {U(u"08:00:02, c\x9b" u"1m \x159"), U(u"08:00:03, d\r\ne")});
    EXPECT_EQ(Lesen(prn), QByteArray("08:00:00, Datei: a&#x1B;[31m Dvo&#x159;\xe1k\r\n"
                                     "08:00:01, System: b&#x7;&#x202E; Dvo?\xe1k\r\n"
                                     "08:00:02, c&#x9B;1m &#x159;\r\n"
                                     "08:00:03, d\r\ne\r\n"));
    const QString vorn = dir.filePath(QStringLiteral("_MAP-Anfrage.prn"));
    ProtokollVoranstellen(vorn, U(u"1.Ebene: Name: x\x1b\x159"));
    EXPECT_TRUE(Lesen(vorn).startsWith("1.Ebene: Name: x&#x1B;&#x159;\r\n")) << Lesen(vorn).toStdString();
    EXPECT_EQ(ProtokollAlsAnsi({U(u"\xfc\x1b\xd83d\xde00")}), QByteArray("\xfc&#x1B;&#x1F600;\r\n"));
}

// Labels and window titles are channels too: a text that reached them without its escape
// shows its controls and bidi characters by their references, its own line breaks stay;
// the label of a window's head guards what it draws even when set directly.
TEST(Ausgabekanal, LabelsUndTitelZeigenSteuerzeichenAlsReferenz)
{
    const QString roh = U(u"Datei a\x1b]0;t\x07\x202e" u"b\nZeile 2");
    const QString gezeigt = QStringLiteral("Datei a&#x1B;]0;t&#x7;&#x202E;b\nZeile 2");
    QLabel label;
    AnzeigeSetzen(&label, roh);
    EXPECT_EQ(label.text(), gezeigt);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    QWidget fenster;
    TitelSetzen(&fenster, roh);
    EXPECT_EQ(fenster.windowTitle(), gezeigt);
    NamenLabel kopf;
    kopf.resize(2000, 60);
    kopf.setText(roh);
    EXPECT_EQ(kopf.Gezeigt(), gezeigt);
}

// Runs `prüfen` with the first box or input dialog that is shown, once it stands; the
// dialog is closed after it.
class BeimZeigen : public QObject
{
public:
    explicit BeimZeigen(std::function<void(QDialog*)> prüfen) : prüfen_(std::move(prüfen))
    {
        qApp->installEventFilter(this);
    }
    ~BeimZeigen() override { qApp->removeEventFilter(this); }
    bool gesehen = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* d = qobject_cast<QDialog*>(o);
        if (!gesehen && d && e->type() == QEvent::Show && (qobject_cast<QMessageBox*>(d) || qobject_cast<QInputDialog*>(d))) {
            gesehen = true;
            QTimer::singleShot(0, d, [this, d] {
                prüfen_(d);
                d->reject();
            });
        }
        return false;
    }

private:
    std::function<void(QDialog*)> prüfen_;
};

// A box, and an input box, show a text that missed its escape with references: the label,
// the title and the details read as the user sees them.
TEST(Ausgabekanal, KastenZeigtSteuerzeichenAlsReferenz)
{
    auto alt = MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
    QString text, titel;
    {
        BeimZeigen b([&](QDialog* d) {
            text = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            titel = d->windowTitle();
        });
        Meldung(U(u"Die Datei a\x1b[31m\x07.xml\nkann nicht gelesen werden (\x202e" u"lmx.)"),
                U(u"Info - a\x1b]0;x\x07"), Symbol::Fehler);
        EXPECT_TRUE(b.gesehen);
    }
    EXPECT_EQ(text, U(u"Die Datei a&#x1B;[31m&#x7;.xml\nkann nicht gelesen werden (&#x202E;lmx.)"));
    EXPECT_EQ(titel, U(u"Info - a&#x1B;]0;x&#x7;"));
    {
        BeimZeigen b([&](QDialog* d) {
            text = static_cast<QInputDialog*>(d)->labelText();
            titel = d->windowTitle();
        });
        bool abgebrochen = false;
        Meldungen().Eingabe(U(u"Das Koordinatenreferenzsystem x\x1b[8m\x202e ist nicht bekannt."), U(u"K\x07"),
                            QString(), &abgebrochen);
        EXPECT_TRUE(b.gesehen);
        EXPECT_TRUE(abgebrochen);
    }
    EXPECT_EQ(text, U(u"Das Koordinatenreferenzsystem x&#x1B;[8m&#x202E; ist nicht bekannt."));
    EXPECT_EQ(titel, U(u"K&#x7;"));
    MeldungsDienstSetzen(std::move(alt));
}

}  // namespace
