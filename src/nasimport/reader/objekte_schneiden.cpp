// The object loop: the file read and cut into objects on a reading thread.
#include "nasimport/reader/fliessband.h"

#include "common/steuerelemente.h"
#include "common/zitat.h"

namespace nasleser {

namespace {
// Lines with a GML element: where a reference system may be named.
constexpr std::string_view GeometrieMarke = "<gml:";
}  // namespace

QString AbweichendesSystem(std::string_view zeile, const QString& deklariert)
{
    // No end of the mark is the start of another, so each search goes on behind the mark
    // before: the line is searched forward once.
    constexpr std::string_view marke = "srsName=\"urn:adv:crs:";
    // The element of each attribute: the last "<" before it, looked for only behind the
    // attribute before, so that the line is searched backward once as well.
    std::size_t lt = std::string_view::npos, gesucht = 0;
    for (std::size_t p = zeile.find(marke); p != std::string_view::npos; p = zeile.find(marke, p + marke.size())) {
        if (const std::size_t v = zeile.substr(gesucht, p - gesucht).rfind('<'); v != std::string_view::npos)
            lt = gesucht + v;
        gesucht = p;
        // only an attribute of a GML element
        if (lt == std::string_view::npos || zeile.compare(lt, GeometrieMarke.size(), GeometrieMarke) != 0)
            continue;
        const std::size_t an = p + marke.size();
        const std::size_t e = zeile.find('"', an);
        const QString name = Q(zeile.substr(an, e == std::string_view::npos ? std::string_view::npos : e - an));
        if (name != deklariert && !name.contains(QStringLiteral("dhhn"), Qt::CaseInsensitive))
            return name;
    }
    return QString();
}

void NasLeser::Objektschleife()
{
    std::FILE* f = std::fopen(QFile::encodeName(nasPfad_).constData(), "rb");
    if (!f)
        throw NasFehler(53, QStringLiteral("Datei nicht gefunden: ") + PfadText(nasPfad_));
    struct Schließer
    {
        std::FILE* f;
        ~Schließer() { std::fclose(f); }
    } schließer{f};

    Fließband band(*this);
    band.Ausführen([&] { Lesen(band, f); });
    if (gestoppt_.load())
        erg_.nachDemStopp = stelle_.load() - stelleBeimStopp_;
    // 27
    Balken1(0, 100);
    Balken2(100, 100);
    Label1(QStringLiteral("Import: Abbruch mit [ESC], lese ALKIS-Objekte... ") + QString::number(prozent_) +
           QStringLiteral("% eingelesen"));
    Ereignisse(true);
}

bool NasLeser::StoppFragen()
{
    if (gestoppt_.load())
        return true;
    if (!AbbruchAngefordert())
        return false;
    BildschirmMauszeiger(0);
    Ereignisse(true);
    const bool ja = Frage(QStringLiteral("Wollen Sie den Import wirklich abbrechen?   "), QStringLiteral("Import"), true);
    AbbruchAnfordern(false);
    if (ja) {
        Log(QStringLiteral(", Abbruch DAO_ALKISEinlesen"));
        erg_.abgebrochen = true;
        gestoppt_.store(true);
        stelleBeimStopp_ = stelle_.load();
    } else {
        BildschirmMauszeiger(11);
    }
    return ja;
}

// On the reading thread: the lines of the file, cut into objects. What belongs to the main
// thread goes there through the band, in file order.
void NasLeser::Lesen(Fließband& band, std::FILE* f)
{
    // The file is read into one buffer; an object's lines stay in place there until the
    // object ends (the buffer grows only for an object larger than itself). A file smaller
    // than the buffer's usual 4 MB gets one just large enough to be read in one go, as the
    // usual buffer would read it.
    constexpr std::size_t Rand = 64;   // readable bytes after the data
    constexpr std::size_t LangeZeile = std::size_t(1) << 20;
    constexpr std::size_t Puffergröße = std::size_t(4) << 20, KleinsterPuffer = std::size_t(64) << 10;
    std::size_t kapazität = Puffergröße;
    if (dateiGröße_ < static_cast<double>(Puffergröße))
        kapazität = std::max(KleinsterPuffer, static_cast<std::size_t>(dateiGröße_) + 1);
    std::vector<char> puffer(kapazität + Rand, 0);
    long long basis = 0;               // file offset of puffer[0]
    std::size_t länge = 0, pos = 0;    // valid bytes; start of the next line
    bool dateiEnde = false;
    bool imObjekt = false, objektZuGroß = false;
    std::size_t objektAnfang = 0;      // buffer index of the object's first line
    long long objektStart = 0;
    bool wurzelGeschlossen = false, vorErstemObjekt = true;
    const std::string_view crsMarke = "href=\"urn:adv:crs:";
    // The header's elements carry the root's prefix exactly as the objects' names do.
    const std::string blockMarke = "<" + präfix_ + "AA_Koordinatenreferenzsystemangaben>";
    const std::string standardMarke = "<" + präfix_ + "standard>true</" + präfix_ + "standard>";
    QString crsKandidat;
    bool standardGefunden = false;
    QString epsg = EPSGNeu;   // the declared system as the main thread will have it

    long long zeilen = 0;   // lines read (zeile_ follows the objects carried out)
    // the markers of a line, looked for once per line
    enum : unsigned { MAA = 1, MPunkt = 2, MDoctype = 4, MEntity = 8, MStart = 16, MWurzelEnde = 32, MEnde = 64 };
    Markenfilter zeilenMarken;
    zeilenMarken.Setzen({Sicht(blockMarke), GeometrieMarke, "<!DOCTYPE", "<!ENTITY",
                         Sicht(wrapperStart_), Sicht(wurzelEnde_), Sicht(wrapperEnde_)});
    Markenfilter filter;
    bool filterGültig = false;
    auto filterSetzen = [&] {
        std::vector<std::string_view> m = {Sicht(wrapperStart_), Sicht(wrapperEnde_), Sicht(blockMarke)};
        if (!wurzelGeschlossen)
            m.push_back(Sicht(wurzelEnde_));
        if (!mehrereSysteme_)
            m.push_back(GeometrieMarke);
        if (vorErstemObjekt) {
            m.push_back("<!DOCTYPE");
            m.push_back("<!ENTITY");
        }
        filter.Setzen(m);
        filterGültig = true;
    };

    const std::size_t höchstgröße = opt_.objektHöchstgröße > 0 ? opt_.objektHöchstgröße : ObjektHöchstgröße;
    auto größePrüfen = [&](std::size_t bis) {
        if (imObjekt && !objektZuGroß && bis - objektAnfang > höchstgröße)
            objektZuGroß = true;
    };
    // The line at `pos` was begun by an earlier piece (a line longer than the buffer is
    // looked at in pieces): it is counted already.
    bool fortsetzung = false;
    // "Ja" came while a line was cut: the reading ended at the last object cut, not at the
    // end of the line.
    bool inZeileGestoppt = false;

    // A position in another system goes to the main thread behind the object that holds it
    // (in a line of several objects, behind the first that ends there): there, in file order,
    // it counts only when no stop came before.
    QString systemOffen;
    auto systemÜbergeben = [&] {
        if (systemOffen.isEmpty())
            return;
        band.AufHaupt([this, name = systemOffen] {
            if (gestoppt_.load())
                return;
            abweichendesSystem_ = name;
            mehrereSystemeGelesen_ = true;
        });
        systemOffen.clear();
    };

    // One line [a, nl) that may hold a marker (nl: its line feed, or the end of the data),
    // or a piece of a long line ending before `nl` (`teil`).
    auto zeileVerarbeiten = [&](std::size_t a, std::size_t nl, bool teil = false) {
        // 2
        if (!fortsetzung)
            ++zeilen;
        fortsetzung = teil;
        std::string_view z(puffer.data() + a, nl - a);
        if (!teil && !z.empty() && z.back() == '\r')
            z.remove_suffix(1);
        const unsigned marken = zeilenMarken.Maske(z.data(), z.data() + z.size());
        auto hat = [&](unsigned bit, std::string_view marke) { return (marken & bit) && Enthält(z, marke); };
        // what changes the declared system applies to the objects after this line only
        const bool imBlock = InKoordinatenreferenzsystemangaben || hat(MAA, blockMarke);
        bool epsgNeu = false;
        const bool vorher[3] = {wurzelGeschlossen, mehrereSysteme_, vorErstemObjekt};
        // 4: the declared reference system
        // Once a block marked as the standard has named the system, a later block (the
        // height system, not the standard) no longer replaces it.
        if (hat(MAA, blockMarke)) {
            InKoordinatenreferenzsystemangaben = true;
            crsKandidat.clear();
        }
        if (InKoordinatenreferenzsystemangaben) {
            const std::size_t p = z.find(crsMarke);
            if (p != std::string_view::npos) {
                const std::size_t an = p + crsMarke.size();
                const std::size_t e = z.find('"', an);
                crsKandidat = Q(z.substr(an, e == std::string_view::npos ? std::string_view::npos : e - an));
                if (!standardGefunden) {
                    epsg = crsKandidat;
                    epsgNeu = true;
                }
            }
            if (Enthält(z, standardMarke)) {
                InKoordinatenreferenzsystemangaben = false;
                if (!crsKandidat.isEmpty()) {
                    epsg = crsKandidat;
                    epsgNeu = true;
                }
                standardGefunden = true;
            }
        }
        // Only a change is handed over: a block that no standard line closes (the height
        // system's) keeps the flag on to the end of the file, and a hand-off per line would
        // wake the main thread for every line of every object.
        if (imBlock && epsgNeu)
            band.AufHaupt([this, zeilen, epsg] {
                if (gestoppt_.load())
                    return;
                zeile_ = zeilen;
                EPSGNeu = epsg;
                epsgCacheGültig_ = false;
            });
        // 5: positions in another system. GML lets the system stand on the geometry element
        // (gml:Point, gml:Surface ...) or on its gml:pos/gml:posList: every srsName of a GML
        // element counts.
        if ((marken & MPunkt) && !mehrereSysteme_) {
            const QString name = AbweichendesSystem(z, epsg);
            if (!name.isEmpty()) {
                systemOffen = name;
                mehrereSysteme_ = true;
            }
        }
        // Declarations before the first object are refused (entities are never expanded).
        if (vorErstemObjekt && (hat(MDoctype, "<!DOCTYPE") || hat(MEntity, "<!ENTITY"))) {
            band.AufHauptWarten([this, zeilen] {
                zeile_ = zeilen;
                Meldung(QStringLiteral("Fehler: [Die NAS-Datei enthält eine DOCTYPE- oder ENTITY-Deklaration. Solche "
                                       "Dateien werden nicht eingelesen.]\nAbbruch Funktion!   "),
                        Titel, Symbol::Fehler);
                Log(QStringLiteral(", Fehler: [DOCTYPE/ENTITY-Deklaration in der NAS-Datei], Import abgebrochen..."));
                throw FrüherAbbruch{};
            });
        }
        // 6-8: the objects, cut at their wrapper elements wherever these stand in the line
        // (a file without line breaks holds all its objects in one line). An object that
        // begins with the line starts at the line's beginning, and one that ends the line
        // ends with it, so that a pretty-printed file gives the objects as its lines.
        const std::size_t ende = !teil && nl < länge ? nl + 1 : nl;
        if (!(marken & (MStart | MEnde | MWurzelEnde))) {
            if (imObjekt)
                größePrüfen(ende);
        } else {
            const std::size_t npos = std::string_view::npos;
            auto suchen = [&](unsigned bit, std::string_view marke, std::size_t ab) {
                return (marken & bit) ? z.find(marke, ab) : npos;
            };
            std::size_t i = 0;
            bool ersterStart = true;
            std::size_t nächsterStart = suchen(MStart, wrapperStart_, 0);
            for (;;) {
                const std::size_t e = imObjekt ? suchen(MEnde, wrapperEnde_, i) : npos;
                if (nächsterStart != npos && (e == npos || nächsterStart < e)) {
                    if (!imObjekt && !wurzelGeschlossen) {
                        const std::size_t w = suchen(MWurzelEnde, wurzelEnde_, i);
                        if (w != npos && w < nächsterStart)
                            wurzelGeschlossen = true;
                    }
                    vorErstemObjekt = false;
                    imObjekt = true;
                    objektZuGroß = false;
                    objektAnfang = ersterStart ? a : a + nächsterStart;
                    objektStart = zeilen;
                    ersterStart = false;
                    i = nächsterStart + wrapperStart_.size();
                    nächsterStart = suchen(MStart, wrapperStart_, i);
                    continue;
                }
                if (e != npos) {
                    // After "Ja" the line is not cut further: a line may hold every object.
                    if (gestoppt_.load()) {
                        inZeileGestoppt = true;
                        break;
                    }
                    imObjekt = false;
                    i = e + wrapperEnde_.size();
                    // how far the reading has come, also inside a line of many objects
                    stelle_.store(basis + static_cast<long long>(a + i));
                    const std::size_t objektEnde = nächsterStart == npos ? ende : a + i;
                    größePrüfen(objektEnde);
                    if (objektZuGroß) {
                        band.AufHaupt([this, zeilen, objektStart] {
                            if (gestoppt_.load())
                                return;
                            zeile_ = zeilen;
                            Log(QStringLiteral(", Fehler: Objekt ab Zeile ") + QString::number(objektStart) +
                                QStringLiteral(" ist zu groß und wird übersprungen..."));
                        });
                    } else {
                        band.Objekt(std::string_view(puffer.data() + objektAnfang, objektEnde - objektAnfang), objektStart,
                                    zeilen, basis + static_cast<long long>(objektEnde));
                    }
                    systemÜbergeben();
                    continue;
                }
                break;
            }
            if (imObjekt)
                größePrüfen(ende);
            else if (!wurzelGeschlossen && suchen(MWurzelEnde, wurzelEnde_, i) != npos)
                wurzelGeschlossen = true;
        }
        if (!imObjekt)
            systemÜbergeben();
        if (vorher[0] != wurzelGeschlossen || vorher[1] != mehrereSysteme_ || vorher[2] != vorErstemObjekt)
            filterGültig = false;
    };

    bool abbrechen = false;
    auto abbruchPrüfen = [&]() -> bool {
        if (!inZeileGestoppt)
            stelle_.store(basis + static_cast<long long>(pos));
        // 1: the cancel request, asked on the main thread after the objects cut so far; the
        // main thread may have asked it already at one of them.
        if (gestoppt_.load()) {
            abbrechen = true;
            return true;
        }
        if (!AbbruchAngefordert())
            return false;
        bool ja = false;
        band.AufHauptWarten([&] {
            if (AbbruchAngefordert())
                zeile_ = zeilen;
            ja = StoppFragen();
        });
        abbrechen = ja;
        return abbrechen;
    };

    while (!abbrechen) {
        // the complete lines in the buffer: [pos, bis)
        std::size_t bis = pos;
        if (länge > pos) {
            const void* letzte = memrchr(puffer.data() + pos, '\n', länge - pos);
            if (letzte)
                bis = static_cast<std::size_t>(static_cast<const char*>(letzte) - puffer.data()) + 1;
        }
        while (pos < bis) {
            if (abbruchPrüfen())
                break;
            if (!filterGültig)
                filterSetzen();
            std::size_t kandidat;
            if (InKoordinatenreferenzsystemangaben) {
                kandidat = pos;   // every line of the block is looked at
            } else {
                kandidat = static_cast<std::size_t>(filter.Suchen(puffer.data() + pos, puffer.data() + bis) - puffer.data());
                // the lines before the candidate's line hold no marker: only counted
                std::size_t zeilenAnfang = pos;
                if (kandidat > pos) {
                    const void* v = memrchr(puffer.data() + pos, '\n', kandidat - pos);
                    if (v)
                        zeilenAnfang = static_cast<std::size_t>(static_cast<const char*>(v) - puffer.data()) + 1;
                }
                if (zeilenAnfang > pos) {
                    zeilen += static_cast<long long>(Zeilenvorschübe(puffer.data() + pos, puffer.data() + zeilenAnfang));
                    if (fortsetzung) {
                        --zeilen;   // its first line feed ends the long line counted already
                        fortsetzung = false;
                    }
                }
                pos = zeilenAnfang;
                größePrüfen(pos);
                if (kandidat >= bis)
                    break;
            }
            const std::size_t nl = static_cast<std::size_t>(
                static_cast<const char*>(std::memchr(puffer.data() + kandidat, '\n', bis - kandidat)) - puffer.data());
            zeileVerarbeiten(pos, nl);
            pos = nl + 1;
        }
        if (abbrechen)
            break;
        if (!dateiEnde && länge - pos >= LangeZeile) {
            // A long line is looked at in pieces, so that the buffer holds no more than the
            // current object however long its lines are (a file without line breaks is one
            // line). A piece ends before a "<" that does not begin an end tag: no marker
            // then lies across its end.
            std::size_t schnitt = länge;
            const char* q = static_cast<const char*>(memrchr(puffer.data() + pos + 1, '<', länge - pos - 1));
            const char* letzter = q;
            while (q && q[1] == '/')
                q = q > puffer.data() + pos + 1
                        ? static_cast<const char*>(memrchr(puffer.data() + pos + 1, '<', static_cast<std::size_t>(q - puffer.data()) - pos - 1))
                        : nullptr;
            if (!q)
                q = letzter;
            if (q)
                schnitt = static_cast<std::size_t>(q - puffer.data());
            if (!abbruchPrüfen()) {
                zeileVerarbeiten(pos, schnitt, true);
                pos = schnitt;
            }
            if (abbrechen)
                break;
        }
        if (dateiEnde) {
            // the last line without a line feed
            if (pos < länge && !abbruchPrüfen())
                zeileVerarbeiten(pos, länge);
            pos = länge;
            break;
        }
        // refill: the unfinished line, and the object's lines while they are kept
        const std::size_t behalten = imObjekt && !objektZuGroß ? std::min(objektAnfang, pos) : pos;
        if (behalten > 0) {
            std::memmove(puffer.data(), puffer.data() + behalten, länge - behalten);
            länge -= behalten;
            pos -= behalten;
            if (imObjekt && !objektZuGroß)
                objektAnfang -= behalten;
            basis += static_cast<long long>(behalten);
        }
        if (länge == kapazität) {
            kapazität *= 2;
            puffer.resize(kapazität + Rand, 0);
        }
        const std::size_t n = std::fread(puffer.data() + länge, 1, kapazität - länge, f);
        länge += n;
        std::memset(puffer.data() + länge, 0, Rand);
        if (n == 0)
            dateiEnde = true;
    }
    if (!inZeileGestoppt)
        stelle_.store(basis + static_cast<long long>(pos));
    // a file that ends inside an object, or without the end of its root element
    band.AufHaupt([this, zeilen, imObjekt, wurzelGeschlossen, objektStart] {
        zeile_ = zeilen;
        if (!erg_.abgebrochen && (imObjekt || !wurzelGeschlossen)) {
            erg_.unvollständig = true;
            const QString wo = imObjekt ? QStringLiteral("das Objekt ab Zeile ") + QString::number(objektStart) +
                                              QStringLiteral(" ist nicht abgeschlossen")
                                        : QStringLiteral("das Ende des Elements AX_Bestandsdatenauszug fehlt");
            Log(QStringLiteral(", Fehler: Datei unvollständig, ") + wo + QStringLiteral("..."));
            Meldung(QStringLiteral("Fehler: [Die NAS-Datei ist unvollständig: ") + wo +
                        QStringLiteral(".]\nEs wurden nur die vollständigen Objekte eingelesen. Bitte überprüfen Sie die Datei!   "),
                    Titel, Symbol::Warnung);
        }
    });
}

}  // namespace nasleser
