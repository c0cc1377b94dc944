// The Word extract: the .docx filler on the test template (split placeholders, letter
// case, escaping, the picture inside a word, the header) and the four layout templates,
// each turned into PDF by LibreOffice and read back by poppler.
#include "common/zitat.h"
#include "kartendruckhilfe.h"
#include "output/docx.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zip.h>

namespace {

const QString Testvorlage = Testdaten("/output/Auszug_Test.docx");

// Converts the .docx files to PDF beside them; LibreOffice keeps its profile and caches in `ordner`.
void NachPDF(const QString& ordner, const QStringList& dateien)
{
    const PeerErgebnis r =
        LibreOffice(ordner + U("/lo"), QStringList{U("--convert-to"), U("pdf"), U("--outdir"), ordner} + dateien, 180);
    EXPECT_EQ(r.code, 0) << r.fehler.toStdString();
}

QString PDFText(const QString& pdf) { return QString::fromUtf8(Peer(U("pdftotext"), {U("-layout"), pdf, U("-")}).aus); }

int Bildanzahl(const QString& pdf)
{
    return int(QString::fromLatin1(Peer(U("pdfimages"), {U("-list"), pdf}).aus).split(u'\n', Qt::SkipEmptyParts).size()) - 2;
}

QString Seitengröße(const QString& pdf)
{
    const QString info = QString::fromLatin1(Peer(U("pdfinfo"), {pdf}).aus);
    const QRegularExpressionMatch m = QRegularExpression(U("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    return m.hasMatch() ? QString::number(std::lround(m.captured(1).toDouble())) + U("x") +
                              QString::number(std::lround(m.captured(2).toDouble()))
                        : info;
}

TEST(DocxDokument, PlatzhalterÜberLäufeUndBildImWort)
{
    Testordner ordner;
    DocxDokument d;
    QString fehler;
    ASSERT_TRUE(d.Laden(Testvorlage, &fehler)) << fehler.toStdString();
    // Letter case ignored, one split over two runs: three in one paragraph.
    EXPECT_EQ(d.Ersetzen(U("amtlicherMaßstab#"), U("1:1000 <&>")), 3);
    EXPECT_EQ(d.Ersetzen(U("AzgVom#"), U("14.03.2026")), 2);   // body and header (split there)
    EXPECT_EQ(d.Ersetzen(U("Liegenschaftskarte#"), U("Dienst \"A\" | B")), 1);
    EXPECT_EQ(d.Ersetzen(U("FlstBez#"), QString()), 1);
    EXPECT_EQ(d.Ersetzen(U("fehlt#"), U("x")), 0);
    EXPECT_TRUE(d.Text().contains(U("Maßstab 1:1000 <&> / 1:1000 <&> und 1:1000 <&>\n")));
    // The first "Bitmap", in other letter case inside a word over three runs.
    ASSERT_TRUE(d.BildEinfügen(U("Bitmap"), Quadrantenbild(400, 300), 200, 150, 0.5));
    EXPECT_TRUE(d.Text().contains(U("Die Kartenbild-Stelle\nBitmap zwei\n")));
    const QString datei = ordner.path() + U("/ergebnis.docx");
    ASSERT_TRUE(d.Speichern(datei, &fehler)) << fehler.toStdString();
    EXPECT_FALSE(QFile::exists(datei + U(".teil")));
    // The template itself is unchanged.
    DocxDokument nochmal;
    ASSERT_TRUE(nochmal.Laden(Testvorlage, &fehler));
    EXPECT_TRUE(nochmal.Text().contains(U("AMTLICHERMAßSTAB#")));

    NachPDF(ordner.path(), {datei});
    const QString pdf = ordner.path() + U("/ergebnis.pdf");
    const QString text = PDFText(pdf);
    EXPECT_FALSE(text.contains(u'#')) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Kopf vom 14.03.2026")));
    EXPECT_TRUE(text.contains(U("1:1000 <&> / 1:1000 <&> und 1:1000 <&>")));
    EXPECT_TRUE(text.contains(U("Dienst \"A\" | B")));
    EXPECT_TRUE(text.contains(U("Die Karten")));
    EXPECT_TRUE(text.contains(U("bild-Stelle")));
    EXPECT_TRUE(text.contains(U("Bitmap zwei")));
    EXPECT_EQ(Bildanzahl(pdf), 1);
    const PeerErgebnis l = Peer(U("pdfimages"), {U("-list"), pdf});
    // 400 pixels over 200 points: 144 ppi.
    EXPECT_TRUE(l.aus.contains("   400   300 ")) << l.aus.toStdString();
    // LibreOffice lays the frame's half point inside the picture: within one ppi.
    const QStringList z = QString::fromLatin1(l.aus).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(z.size(), 3);
    const QStringList f = z[2].split(u' ', Qt::SkipEmptyParts);
    EXPECT_NEAR(f[f.size() - 4].toInt(), 144, 1) << l.aus.toStdString();
}

// A template made here: the parts of a minimal document, `document.xml` padded by `füllung`
// blanks, and a picture entry of `bildBytes` zero bytes.
QString VorlageBauen(const QString& pfad, qint64 füllung, qint64 bildBytes)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(z, nullptr);
    static std::vector<QByteArray> halter;
    halter.clear();
    auto hinzu = [&](const char* name, QByteArray inhalt) {
        halter.push_back(std::move(inhalt));
        zip_source_t* s = zip_source_buffer(z, halter.back().constData(), zip_uint64_t(halter.back().size()), 0);
        EXPECT_GE(zip_file_add(z, name, s, ZIP_FL_OVERWRITE), 0) << name;
    };
    hinzu("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    hinzu("word/document.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
          "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>FlstBez#</w:t></w:r></w:p>" +
              QByteArray(füllung, ' ') + "</w:body></w:document>");
    if (bildBytes > 0)
        hinzu("word/media/gross.bin", QByteArray(bildBytes, '\0'));
    EXPECT_EQ(zip_close(z), 0);
    return pfad;
}

// A template whose edited part inflates far beyond its packed size is refused before it is
// unpacked, with a clear message; entries that are not edited are never inflated and go
// into the result exactly as they were packed.
TEST(DocxDokument, EntpackbombeUndUnveränderteEinträge)
{
    Testordner ordner;
    QString fehler;
    {
        DocxDokument d;
        // Ten megabytes from a template of some ten kilobytes: a thousand to one.
        const QString bombe = VorlageBauen(ordner.path() + U("/bombe.docx"), qint64(10) << 20, 0);
        EXPECT_LT(QFileInfo(bombe).size(), 100 << 10);
        EXPECT_FALSE(d.Laden(bombe, &fehler));
        EXPECT_TRUE(fehler.startsWith(U("Vorlage ") + PfadText(bombe) + U(": word/document.xml: Eintrag ungewöhnlich stark gepackt")))
            << fehler.toStdString();
        EXPECT_FALSE(d.Speichern(ordner.path() + U("/aus.docx"), &fehler));
        EXPECT_FALSE(QFile::exists(ordner.path() + U("/aus.docx")));
    }
    {
        // The limits hold on both sides: at the ratio, and at the total of the parts read.
        const QString knapp = VorlageBauen(ordner.path() + U("/knapp.docx"), 3 << 20, 0);
        DocxGrenzen g;
        g.verhältnis = 1e9;
        g.gesamt = 3 << 20;
        DocxDokument d;
        EXPECT_FALSE(d.Laden(knapp, &fehler, g));
        EXPECT_TRUE(fehler.contains(U("Eintrag zu groß"))) << fehler.toStdString();
        g.gesamt = 4 << 20;
        EXPECT_TRUE(d.Laden(knapp, &fehler, g)) << fehler.toStdString();
    }
    const QString vorlage = VorlageBauen(ordner.path() + U("/bild.docx"), 0, qint64(40) << 20);
    DocxDokument d;
    DocxGrenzen eng;
    eng.gesamt = 1 << 20;   // the picture alone is forty times that
    ASSERT_TRUE(d.Laden(vorlage, &fehler, eng)) << fehler.toStdString();
    EXPECT_EQ(d.Ersetzen(U("FlstBez#"), U("Flur 7")), 1);
    const QString aus = ordner.path() + U("/aus.docx");
    ASSERT_TRUE(d.Speichern(aus, &fehler)) << fehler.toStdString();
    auto eintrag = [](const QString& datei, const char* name) {
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(datei).constData(), ZIP_RDONLY, &code);
        zip_stat_t st;
        zip_stat_init(&st);
        const bool da = z && zip_stat(z, name, 0, &st) == 0;
        if (z)
            zip_discard(z);
        return da ? std::make_tuple(st.size, st.comp_size, st.crc) : std::make_tuple(zip_uint64_t(0), zip_uint64_t(0), 0u);
    };
    EXPECT_EQ(eintrag(aus, "word/media/gross.bin"), eintrag(vorlage, "word/media/gross.bin"));
    EXPECT_EQ(std::get<0>(eintrag(aus, "word/media/gross.bin")), zip_uint64_t(40) << 20);
    DocxDokument wieder;
    ASSERT_TRUE(wieder.Laden(aus, &fehler)) << fehler.toStdString();
    EXPECT_TRUE(wieder.Text().contains(U("Flur 7")));
    // The picture entry inflates to its bytes (checked by the peer's CRC test).
    const PeerErgebnis t = Peer(U("python3"), {U("-c"), U("import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)"), aus});
    EXPECT_EQ(t.code, 0) << t.aus.toStdString() << t.fehler.toStdString();
}

TEST(DocxDokument, KaputteVorlageMeldetSich)
{
    Testordner ordner;
    const QString kaputt = ordner.path() + U("/kaputt.docx");
    Anlegen(kaputt, "kein Zip");
    DocxDokument d;
    QString fehler;
    EXPECT_FALSE(d.Laden(kaputt, &fehler));
    EXPECT_TRUE(fehler.startsWith(U("Vorlage "))) << fehler.toStdString();
    EXPECT_FALSE(d.Laden(ordner.path() + U("/fehlt.docx"), &fehler));
}

// A program folder with the four layout templates of the program.
void VorlagenKopieren(Kartenumgebung& u)
{
    QDir().mkpath(u.Pfad(U("config")));
    for (const char* n : {"Auszug_LayoutA4_hoch.docx", "Auszug_LayoutA4_quer.docx", "Auszug_LayoutA3_hoch.docx",
                          "Auszug_LayoutA3_quer.docx"})
        ASSERT_TRUE(QFile::copy(Quellordner("/config/") + U(n), u.Pfad(U("config/")) + U(n)));
}

TEST(MapAuszugWord, VierFormateNachLibreOffice)
{
    Kartenumgebung u(2400, 2000);
    VorlagenKopieren(u);
    MapTitel = U("Gemarkung Nord, Flur 3");
    struct Fall
    {
        const char *format, *art, *seite, *flst;
    };
    const std::vector<Fall> fälle = {
        {"A4 hoch", "btnMapDruckenZA", "595x842", ""},
        {"A4 quer", "btnMapDruckenPNG", "842x595", "Kreis: K, Gemeinde: G, Gemarkung: M, Flur: 1, Flst: 7"},
        {"A3 hoch", "btnMapDruckenZA", "842x1191", ""},
        {"A3 quer", "btnMapDruckenZA", "1191x842", ""},
    };
    QStringList dateien;
    for (const Fall& f : fälle) {
        u.druck.comboMapFormat = U(f.format);
        u.druck.comboMapFormat_Click();
        MapDruckArt = U(f.art);
        OrtssucheErgebnisText = U(f.flst);
        QString geöffnet;
        u.druck.öffnen = [&](const QString& p) { geöffnet = p; };
        const WordErgebnis e = u.druck.MapAuszugWord();
        ASSERT_TRUE(e.geschrieben) << e.fehler.toStdString();
        EXPECT_EQ(geöffnet, e.datei);
        EXPECT_TRUE(QFileInfo(e.datei).fileName().contains(
            QRegularExpression(U("^Tessaro_[0-9]{14}_") + EigenerProzess() + U("(_[0-9]+)?\\.docx$"))));
        // Each is kept under its format's name for the conversion.
        const QString name = u.Pfad(QString(U(f.format)).replace(u' ', u'_') + U(".docx"));
        ASSERT_TRUE(QFile::rename(e.datei, name));
        dateien << name;
    }
    OrtssucheErgebnisText.clear();
    EXPECT_EQ(u.ausgabe.aufrufe, 1);   // the services variant only
    EXPECT_TRUE(QFile::exists(u.Pfad(U("#MapSpeichernAsBitmap#_") + EigenerProzess() + U(".bmp"))));
    NachPDF(u.ordner.path(), dateien);
    for (size_t i = 0; i < fälle.size(); ++i) {
        const QString pdf = QString(dateien[int(i)]).replace(U(".docx"), U(".pdf"));
        const QString text = PDFText(pdf);
        EXPECT_FALSE(text.contains(u'#')) << fälle[i].format << text.toStdString();
        EXPECT_EQ(Seitengröße(pdf), U(fälle[i].seite)) << fälle[i].format;
        EXPECT_EQ(Bildanzahl(pdf), 1) << fälle[i].format;
        EXPECT_TRUE(text.contains(U("1:1000"))) << fälle[i].format;
        EXPECT_TRUE(text.contains(U("Testdienst | Zweiter"))) << fälle[i].format;
        EXPECT_TRUE(text.contains(U("14.03.2026"))) << fälle[i].format;
        const QString flst = *fälle[i].flst ? U(fälle[i].flst) : MapTitel;
        EXPECT_TRUE(text.simplified().contains(flst)) << fälle[i].format << text.toStdString();
        // The picture takes the map field: 96 ppi for print pictures of w × h points at 96 dpi.
        const PeerErgebnis l = Peer(U("pdfimages"), {U("-list"), pdf});
        EXPECT_TRUE(l.aus.contains(" 96    96 ")) << fälle[i].format << l.aus.toStdString();
    }
}

TEST(MapAuszugWord, FehlerNennenDenSchrittUndRäumenAuf)
{
    Kartenumgebung u(1200, 1000);
    u.druck.comboMapFormat = U("A4 hoch");
    u.druck.comboMapFormat_Click();
    MapDruckArt = U("btnMapDruckenPNG");
    {   // No template: the empty step name, the picture of the services removed.
        const WordErgebnis e = u.druck.MapAuszugWord();
        EXPECT_FALSE(e.geschrieben);
        EXPECT_TRUE(e.fehler.startsWith(U("Fehler: \r\nError-Nr: 53\r\nDie Vorlage "))) << e.fehler.toStdString();
        EXPECT_EQ(u.Meldungstexte(), QStringList{e.fehler});
        EXPECT_FALSE(QFile::exists(u.Pfad(U("#MapSpeichernAsBitmap#_") + EigenerProzess() + U(".png"))));
    }
    VorlagenKopieren(u);
    {   // No services picture: the insertion step is named.
        u.ausgabe.gelingt = false;
        const WordErgebnis e = u.druck.MapAuszugWord();
        EXPECT_FALSE(e.geschrieben);
        EXPECT_TRUE(e.fehler.startsWith(U("Fehler: Selection.InlineShapes.AddPicture\r\nError-Nr: 53\r\n")))
            << e.fehler.toStdString();
        EXPECT_TRUE(QDir(u.ordner.path()).entryList({U("Tessaro_*")}).isEmpty());
    }
}

}  // namespace
