// The read pass of the DXF export: every GRAFBAT line through the shared splitter into the
// staging tables GGPK (points and attribute lines), GGLI (lines), GGTE (text lines) and
// GGSCH (outline points of hatch records).
#include "common/codepage.h"
#include "common/zitat.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "exchange/dxf/dxflayer.h"
#include "exchange/dxf/dxfnebenlaeufig.h"
#include "exchange/grafbat_zerlegen.h"

#include <QFile>
#include <unordered_map>

#include "common/textdatei.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool BeginntMit(std::string_view s, std::string_view a) { return s.substr(0, a.size()) == a; }

QString Text(const std::string& s) { return VonAnsi(s.data(), qsizetype(s.size())); }


// The staging rows of a stretch of the file, handed from the reading thread to the one that
// stores them: field bytes in one buffer, each field with its kind.
struct Stapel
{
    enum class Art : std::uint8_t { Null, Ansi, Utf8, Zahl };
    struct Feld
    {
        std::uint32_t anfang, länge;
        Art art;
    };
    struct Zeile
    {
        std::uint8_t tabelle, anzahl;
        std::uint32_t erstes;
    };
    std::string bytes;
    std::vector<Feld> felder;
    std::vector<Zeile> zeilen;

    void Anhängen(Art art, const char* daten, size_t länge)
    {
        felder.push_back({std::uint32_t(bytes.size()), std::uint32_t(länge), art});
        bytes.append(daten, länge);
    }
};

// The inserts of the staging tables, run on the worker: every field bound without a copy
// (text from Windows-1252 converted to UTF-8), NULL for a field the record leaves without
// value.
class Speicher
{
public:
    void Anweisung_(Datenbank& db, const QString& sql) { anweisungen.push_back(db.Vorbereiten(sql)); }
    void Schreiben(const Stapel& s)
    {
        for (const Stapel::Zeile& z : s.zeilen) {
            Anweisung& a = anweisungen[z.tabelle];
            for (int k = 0; k < z.anzahl; ++k) {
                const Stapel::Feld& f = s.felder[z.erstes + size_t(k)];
                const char* d = s.bytes.data() + f.anfang;
                switch (f.art) {
                case Stapel::Art::Null: a.BindenNull(k + 1); break;
                case Stapel::Art::Ansi: {
                    const std::string_view v = AnsiAlsUtf8(std::string_view(d, f.länge), puffer[size_t(k)]);
                    a.BindenUtf8(k + 1, v.data(), int(v.size()));
                    break;
                }
                case Stapel::Art::Utf8: a.BindenUtf8(k + 1, d, int(f.länge)); break;
                case Stapel::Art::Zahl: {
                    double w = 0;
                    std::memcpy(&w, d, sizeof w);
                    a.Binden(k + 1, w);
                    break;
                }
                }
            }
            a.Ausführen();
        }
    }

private:
    std::vector<Anweisung> anweisungen;
    std::string puffer[16];
};

// Collects the rows on the reading thread and hands them over in stretches: the file is
// read while the rows before are stored. A file of one stretch or less has nothing to read
// meanwhile: its rows are stored on the reading thread at the end, and no worker starts.
class Stapelwerk
{
public:
    explicit Stapelwerk(std::shared_ptr<Speicher> s) : speicher(std::move(s)) { Neu(); }
    Stapel& Aktuell() { return *stapel; }
    // The fields since the end of the row before make the row (a row is given whole).
    void Ende(std::uint8_t tabelle)
    {
        stapel->zeilen.push_back({tabelle, std::uint8_t(stapel->felder.size() - erstes), erstes});
        erstes = std::uint32_t(stapel->felder.size());
        if (stapel->zeilen.size() >= 8192) {
            if (!arbeiter)
                arbeiter = std::make_unique<DXFArbeiter>(4);
            Abgeben();
        }
    }
    // Every row stored; a failure of the storing side comes back here.
    void Beenden()
    {
        if (!arbeiter) {
            speicher->Schreiben(*stapel);
            stapel->zeilen.clear();
            return;
        }
        Abgeben();
        arbeiter->Beenden();
    }

private:
    // The first stretch grows with the rows, so that a small file never sets aside the room
    // of a full stretch; every later one, in a file large enough to fill one, takes that
    // room at once.
    void Neu(const Stapel* vorher = nullptr)
    {
        erstes = 0;
        stapel = std::make_shared<Stapel>();
        if (vorher) {
            stapel->bytes.reserve(1 << 20);
            stapel->felder.reserve(8192 * 8);
            stapel->zeilen.reserve(8192);
        }
    }
    void Abgeben()
    {
        if (stapel->zeilen.empty())
            return;
        std::shared_ptr<Stapel> fertig = std::move(stapel);
        std::shared_ptr<Speicher> s = speicher;
        Neu(fertig.get());
        arbeiter->Geben([s, fertig] { s->Schreiben(*fertig); });
    }
    std::shared_ptr<Speicher> speicher;
    std::shared_ptr<Stapel> stapel;
    std::uint32_t erstes = 0;
    std::unique_ptr<DXFArbeiter> arbeiter;
};

// One staging table's insert as the reading side sees it: fields in order, then Speichern.
class Einfüger
{
public:
    // `befehl`: "INSERT" or, where the first row of a key stays, "INSERT OR IGNORE".
    Einfüger(Datenbank& db, Speicher& speicher, Stapelwerk& werk, std::uint8_t tabelle, const QString& name,
             const QStringList& felder, const char* befehl = "INSERT")
        : werk(werk), tabelle(tabelle)
    {
        QStringList f, w;
        for (const QString& s : felder) {
            f << Bezeichner(s);
            w << QStringLiteral("?");
        }
        speicher.Anweisung_(db, QString::fromLatin1(befehl) + QStringLiteral(" INTO ") + Bezeichner(name) + QStringLiteral(" (") +
                                    f.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                    w.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    Einfüger& Feld(int, const std::string& ansi)
    {
        werk.Aktuell().Anhängen(Stapel::Art::Ansi, ansi.data(), ansi.size());
        return *this;
    }
    Einfüger& Feld(int, const QString& text)
    {
        const QByteArray u = text.toUtf8();
        werk.Aktuell().Anhängen(Stapel::Art::Utf8, u.constData(), size_t(u.size()));
        return *this;
    }
    Einfüger& Zahl(int, double wert)
    {
        char b[sizeof wert];
        std::memcpy(b, &wert, sizeof wert);
        werk.Aktuell().Anhängen(Stapel::Art::Zahl, b, sizeof b);
        return *this;
    }
    Einfüger& Null(int)
    {
        werk.Aktuell().Anhängen(Stapel::Art::Null, nullptr, 0);
        return *this;
    }
    void Speichern() { werk.Ende(tabelle); }

private:
    Stapelwerk& werk;
    std::uint8_t tabelle;
};

class Leser
{
public:
    Leser(DXFLauf& l, Speicher& s, Stapelwerk& w)
        : lauf(l),
          pk(l.db, s, w, 0, QStringLiteral("GGPK"), {"PK", "Nr", "EbeneArt", "Y", "X", "Sachdaten1", "Sachdaten2", "Sachdaten3"}),
          erster(l.db, s, w, 1, QStringLiteral("GGPKErster"), {"PK", "Y", "X"}, "INSERT OR IGNORE"),
          li(l.db, s, w, 2, QStringLiteral("GGLI"), {"LI", "Layer", "PK1", "PK2", "EbeneArt", "Radius", "Richtung"}),
          te(l.db, s, w, 3, QStringLiteral("GGTE"), {"TE", "EbeneArt", "Y", "X", "bY", "bX", "TX", "Winkel"}),
          sch(l.db, s, w, 4, QStringLiteral("GGSCH"), {"SCH", "Layer", "Winkel", "Y", "X"})
    {
    }

    void Zeile(std::string_view z)
    {
        ++nr;
        if (nr % 1000 == 0) {
            lauf.f->Text(QStringLiteral("GG-OUT Import, Zeile: %1").arg(nr));
            lauf.f->Balken1(int(qMin<qint64>(nr, INT_MAX)));
            lauf.Ereignisse();
        }
        try {
            Schritt(z);
        } catch (const DXFFehler& e) {
            throw DXFEingabeFehler(Satz(z) + QStringLiteral(": ") + e.meldung);
        } catch (const DXFEingabeFehler& e) {
            throw DXFEingabeFehler(Satz(z) + QStringLiteral(": ") + e.meldung);
        }
    }

    qint64 nr = 0;

private:
    QString Satz(std::string_view z) const
    {
        QString t = VonAnsi(z.data(), qsizetype(qMin<size_t>(z.size(), 120)));
        return QStringLiteral("Zeile %1 \"%2\"").arg(nr).arg(t);
    }

    QString Layer(const std::string& code)
    {
        auto it = layer.find(code);
        if (it != layer.end())
            return it->second;
        const QString l = DXFLayerAusObjektart(Text(code));
        layer.emplace(code, l);
        return l;
    }

    static double Zahl(const std::string& s, const char* feld)
    {
        double w = 0;
        if (!ZahlLesen(QString::fromLatin1(s.data(), qsizetype(s.size())), &w) || !std::isfinite(w))
            throw DXFEingabeFehler(QStringLiteral("%1 \"%2\" ist keine Zahl.").arg(QLatin1String(feld), Text(s)));
        return w;
    }

    void Schritt(std::string_view z)
    {
        if (!kafPlot && z.find("* erstellt mit GeografOutWriter") != std::string_view::npos) {
            kafPlot = true;
            lauf.variante = QStringLiteral("KafPlot");
        }
        const std::string_view art = GrafbatArt(z);
        const bool folge = BeginntMit(z, "  ");
        if (art == "PK")
            Punkt(z);
        else if (art == "DA" && BeginntMit(z, "DA:"))
            Attribut(z);
        else if (art == "LI")
            Linie(z);
        else if (art == "TE")
            TextSatz(z);
        else if (art == "SCH")
            Schraffur(z);
        if (folge) {
            if (vorherigeArt == "TE")
                TextZeile(z);
            else if (vorherigeArt == "SCH")
                PosZeile(z);
        } else {
            vorherigeArt.assign(art);
        }
    }

    void Punkt(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        GrafbatFeld(z, 2, ':', rumpf);
        const std::string id = GrafbatElementnummer(kopf, "PK");
        GrafbatFeld(rumpf, 1, ',', pNr);
        GrafbatFeld(rumpf, 2, ',', pCode);
        GrafbatFeld(rumpf, 3, ',', pY);
        GrafbatFeld(rumpf, 4, ',', pX);
        GrafbatFeld(rumpf, 5, ',', f1);
        const QString l = Layer(pCode);
        const double y = Zahl(pY, "Rechtswert"), x = Zahl(pX, "Hochwert");
        // A "set" flag, not the value 0: a point at easting 0 must not restart the extents.
        if (!lauf.ausdehnungGesetzt) {
            lauf.yMin = lauf.yMax = y;
            lauf.xMin = lauf.xMax = x;
            lauf.ausdehnungGesetzt = true;
        }
        lauf.yMin = qMin(lauf.yMin, y);
        lauf.yMax = qMax(lauf.yMax, y);
        lauf.xMin = qMin(lauf.xMin, x);
        lauf.xMax = qMax(lauf.xMax, x);
        (void)l;  // the code must give a layer, even though the point group finds its own
        pk.Feld(1, id).Feld(2, pNr).Feld(3, pCode).Feld(4, pY).Feld(5, pX);
        pk.Feld(6, leer).Feld(7, leer).Feld(8, leer).Speichern();
        // The first point of each identifier is the one a line ends at: kept apart, so that
        // a line's end is one search. The numbers are those the line group would read.
        erster.Feld(1, id).Zahl(2, y).Zahl(3, x).Speichern();
        letzterNr = pNr;
        letzterCode = pCode;
        letzterY = pY;
        letzterX = pX;
    }

    void Attribut(std::string_view z)
    {
        GrafbatFeld(z, 2, ':', rumpf);
        std::string sauber;
        for (char c : rumpf)
            if (c != '"')
                sauber.push_back(c);
        std::string w[7];
        for (int i = 1; i <= 6; ++i)
            GrafbatFeld(sauber, i, ',', w[i]);
        std::string notiz;
        GrafbatFeld(z, 7, ',', notiz);
        for (size_t p = notiz.find("\" \""); p != std::string::npos; p = notiz.find("\" \"", p + 2))
            notiz.replace(p, 3, "\"\"");
        const std::string s3 = letzterCode + ";ABM=" + w[2] + ";GST=" + w[4] + ";GWT=" + w[5] + ";LZK=" + w[6] + ";BEM=" + notiz;
        pk.Null(1).Feld(2, letzterNr).Feld(3, null0).Feld(4, letzterY).Feld(5, letzterX);
        pk.Feld(6, w[5]).Feld(7, leer).Feld(8, s3).Speichern();
    }

    void Linie(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        GrafbatFeld(z, 2, ':', rumpf);
        const bool mitPk = rumpf.find("PK=") != std::string::npos;
        std::string pk1, pk2;
        GrafbatFeld(rumpf, 1, ',', pk1);
        GrafbatFeld(rumpf, 2, ',', pk2);
        if (mitPk) {
            pk1 = GrafbatFeld(pk1, 2, '=');
            pk2 = GrafbatFeld(pk2, 2, '=');
        }
        GrafbatFeld(rumpf, 3, ',', f1);
        GrafbatFeld(rumpf, 4, ',', f2);
        GrafbatFeld(rumpf, 5, ',', f3);
        li.Feld(1, GrafbatElementnummer(kopf, "LI")).Feld(2, Layer(f1)).Feld(3, pk1).Feld(4, pk2).Feld(5, f1);
        li.Feld(6, f2).Feld(7, f3).Speichern();
    }

    void TextSatz(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        GrafbatFeld(z, 2, ':', rumpf);
        teNr = GrafbatElementnummer(kopf, "TE");
        GrafbatFeld(rumpf, 2, ',', teCode);
        GrafbatFeld(rumpf, 3, ',', teY);
        GrafbatFeld(rumpf, 4, ',', teX);
        GrafbatFeld(rumpf, 5, ',', f1);
        teBY = ZahlText(Zahl(f1, "2. Rechtswert"));
        GrafbatFeld(rumpf, 6, ',', f1);
        teBX = ZahlText(Zahl(f1, "2. Hochwert"));
        GrafbatFeld(rumpf, 7, ',', f1);
        teWinkel = ZahlText(Zahl(f1, "Winkel"));
    }

    void Schraffur(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        GrafbatFeld(z, 2, ':', rumpf);
        schNr = GrafbatElementnummer(kopf, "SCH");
        GrafbatFeld(rumpf, 1, ',', schCode);
        GrafbatFeld(rumpf, 4, ',', f1);
        schWinkel = Zahl(f1, "Winkel");

    }

    void Hinweis(const QString& text, bool& gezeigt)
    {
        lauf.f->Protokoll(QStringLiteral(", ") + text + QStringLiteral(" (Zeile %1)").arg(nr));
        // One box per kind and run, none when unattended; every occurrence is logged.
        if (!gezeigt) {
            lauf.f->Hinweis(text);
            if (!BatchStill)
                Meldung(text);
        }
        gezeigt = true;
    }

    void TextZeile(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        if (!BeginntMit(kopf, "TX"))
            Hinweis(QStringLiteral("TX-Fehler: Kein Text zu TE vorhanden!"), txGezeigt);
        GrafbatFeld(z, 2, ':', rumpf);
        (void)Layer(teCode);  // a code that gives no layer fails here, as for every record
        te.Feld(1, teNr).Feld(2, teCode).Feld(3, teY).Feld(4, teX).Feld(5, teBY).Feld(6, teBX).Feld(7, rumpf);
        te.Feld(8, teWinkel).Speichern();
    }

    void PosZeile(std::string_view z)
    {
        GrafbatFeld(z, 1, ':', kopf);
        if (!BeginntMit(kopf, "POS"))
            Hinweis(QStringLiteral("SCH-Fehler: Keine POS zu SCH vorhanden!"), posGezeigt);
        const QString l = Layer(schCode);
        // Building hatches at a right angle to the grid get a hair more, as the hatching
        // of the drawing expects.
        if (l == QLatin1String("AMTL_GEBAEUDE") &&
            (schWinkel == 0 || schWinkel == 100 || schWinkel == 200 || schWinkel == 300 || schWinkel == 400))
            schWinkel += 0.0001;
        GrafbatFeld(z, 2, ':', rumpf);
        GrafbatFeld(rumpf, 1, ',', f1);
        GrafbatFeld(rumpf, 2, ',', f2);
        sch.Feld(1, schNr).Feld(2, l).Feld(3, ZahlText(schWinkel)).Feld(4, f1).Feld(5, f2).Speichern();
    }

    DXFLauf& lauf;
    Einfüger pk, erster, li, te, sch;
    std::unordered_map<std::string, QString> layer;
    bool kafPlot = false;
    std::string vorherigeArt;
    std::string kopf, rumpf, f1, f2, f3;
    std::string pNr, pCode, pY, pX;
    std::string letzterNr, letzterCode, letzterY, letzterX;
    const std::string leer;
    const std::string null0 = "0";
    std::string teNr, teCode, teY, teX;
    QString teBY, teBX, teWinkel;
    std::string schNr, schCode;
    double schWinkel = 0;
    bool txGezeigt = false, posGezeigt = false;
};

}  // namespace

void DXFLesen(DXFLauf& lauf, const QString& grafbat)
{
    QFile f(grafbat);
    if (!f.open(QIODevice::ReadOnly))
        throw DXFEingabeFehler(QStringLiteral("Die GRAFBAT-Datei \"%1\" kann nicht gelesen werden: %2").arg(grafbat, f.errorString()));
    qint64 zeilen = 0;
    if (!RohzeilenLesen(f, [&](std::string_view) { ++zeilen; }))
        throw DXFEingabeFehler(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(PfadText(f.fileName()), f.errorString()));
    lauf.f->Balken1Maximum(int(qMin<qint64>(zeilen, INT_MAX)));
    lauf.f->Balken1(0);
    f.seek(0);
    auto speicher = std::make_shared<Speicher>();
    Stapelwerk werk(speicher);
    Leser leser(lauf, *speicher, werk);
    try {
        if (!RohzeilenLesen(f, [&](std::string_view z) { leser.Zeile(z); }))
            throw DXFEingabeFehler(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(PfadText(f.fileName()), f.errorString()));
    } catch (...) {
        // Rows before the failing line that could not be stored failed first.
        werk.Beenden();
        throw;
    }
    werk.Beenden();
}
