// The ".err" log of a failed unattended run names its delivery as one text: the log keeps its
// code page, and a character outside it is written as its reference, so deliveries whose names
// differ only there leave logs that differ there.
#include "support/pfade.h"
#include "support/programmlauf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ErrNamen : public Lieferordner
{
};

// "Dvořák.xml", "Dvo?ák.xml" and "Dvo&#x159;ák.xml" (the reference's text as a name), each a
// delivery that the run refuses (a point of four values): three logs, each naming its delivery
// in its own bytes, "ř" by its reference, "á" by its Windows-1252 byte, the text "&#x159;"
// with its "&" escaped; a name with a terminal's controls, a line feed and a right-to-left
// override by their references, the log's line whole.
TEST_F(ErrNamen, EachDeliverysNameIsItsOwnTextInTheLog)
{
    QByteArray text = Lesen(Quellordner("/samples/bestandsdatenauszug.xml"));
    const QByteArray punkt = "<gml:pos>412000.000 5712000.000</gml:pos>";
    ASSERT_EQ(text.count(punkt), 1);
    text.replace(punkt, "<gml:pos>412000.000 5712000.000 1 1</gml:pos>");
    const struct
    {
        const char* stamm;
        QByteArray gezeigt;
    } fälle[] = {
        {"Dvořák", "Dvo&#x159;\xE1k"},
        {"Dvo?ák", "Dvo?\xE1k"},
        {"Dvo&#x159;ák", "Dvo&amp;#x159;\xE1k"},
        // a terminal's controls, a line feed and a right-to-left override: one line
        {"Dvo\x1b]0;t\x07\n\xe2\x80\xae" "kar", "Dvo&#x1B;]0;t&#x7;&#xA;&#x202E;kar"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.stamm);
        const QString stamm = dir.filePath(QString::fromUtf8(f.stamm));
        xml = stamm + QStringLiteral(".xml");
        QFile lieferung(xml);
        ASSERT_TRUE(lieferung.open(QIODevice::WriteOnly));
        ASSERT_EQ(lieferung.write(text), text.size());
        lieferung.close();
        const Stapelergebnis e = Laufen({QStringLiteral("/ggout"), QStringLiteral("/still")});
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, 1) << e.fehlerausgabe.toStdString();
        const QByteArray err = Lesen(stamm + QStringLiteral(".out.err"));
        EXPECT_EQ(err.count(", Datei: \"" + f.gezeigt + ".xml\"\r\n"), 1) << err.left(400).toStdString();
        EXPECT_EQ(err.count(", Datei: "), 1) << err.left(400).toStdString();
    }
}

}  // namespace
