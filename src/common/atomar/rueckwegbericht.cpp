// The words of the taking back of held runs, and where they go: one message per start (or
// per folder outside a start), the error output off the program's own thread, and the run's
// protocol.
#include "common/atomar/rueckwegbericht.h"
#include "common/ausgabekanal.h"

#include "common/atomar.h"
#include "common/atomar/intern.h"
#include "common/meldung.h"
#include "common/zitat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// A path is at most this long; a longer text is no name the program gave.
constexpr qsizetype kNamenlänge = 4096;

// How many texts the run's protocol keeps.
constexpr qsizetype kBerichte = 64;

QString Weitere(qint64 n) { return QStringLiteral("… und ") + QString::number(n) + QStringLiteral(" weitere"); }

// The first names of a list and how many more there are.
QString Namen(const QStringList& pfade)
{
    QStringList t;
    for (const QString& p : pfade.mid(0, kRückwegErste))
        t << Namenstext(p);
    if (pfade.size() > kRückwegErste)
        t << Weitere(pfade.size() - kRückwegErste);
    return t.join(QStringLiteral(", "));
}

// What holds a kept output's name, as the start says it.
QString Belegungsworte(Belegung b)
{
    switch (b) {
    case Belegung::Frei: return QStringLiteral("steht keine Datei mehr");
    case Belegung::EigeneDatei: return QStringLiteral("bleibt Ihre Datei");
    case Belegung::FremdeDatei: return QStringLiteral("steht inzwischen die Datei eines anderen Benutzers, die bleibt");
    case Belegung::Verknüpfung: return QStringLiteral("steht inzwischen eine Verknüpfung, die bleibt");
    case Belegung::FremdeVerknüpfung:
        return QStringLiteral("steht inzwischen eine Verknüpfung eines anderen Benutzers, die bleibt");
    case Belegung::Ordner: return QStringLiteral("steht inzwischen ein Ordner, der bleibt");
    case Belegung::Anderes: return QStringLiteral("steht inzwischen eine andere Datei, die bleibt");
    }
    return QString();
}

// One key for one path, however it is spelled.
QString Schlüssel(const QString& pfad) { return QDir::cleanPath(QFileInfo(pfad).absoluteFilePath()); }

// What the run's protocol keeps of one thing said: a text as it stands, a take-back's report, or
// a file left as the user's that got a second name. The last two are put into words when the
// protocol is taken, by what holds then.
struct Eintrag
{
    QString text;
    std::shared_ptr<const Rückwegbericht> bericht;
    std::shared_ptr<const ZweiterName> zweiter;
};

struct Berichtsstand
{
    QMutex sperre;
    std::vector<Eintrag> einträge;
    qsizetype texte = 0;              // the texts they say
    qint64 weitere = 0;               // texts past the bound
    std::unique_ptr<Rückwegbericht> sammlung;   // while a start gathers
};

Berichtsstand& Stand()
{
    static Berichtsstand s;
    return s;
}

// Keeps `e` for the run's protocol, where it says `texte` texts, while the bound allows.
void Behalten(Eintrag e, qsizetype texte)
{
    Berichtsstand& s = Stand();
    QMutexLocker halten(&s.sperre);
    if (s.texte + texte <= kBerichte) {
        s.einträge.push_back(std::move(e));
        s.texte += texte;
    } else {
        s.weitere += texte;
    }
}

// Says `texte` in one message where the program's own thread runs this, else on the error
// output.
void Sagen(const QStringList& texte)
{
    if (texte.isEmpty())
        return;
    if (atomar::AufDemProgrammfaden()) {
        Meldungen().Zeigen(texte.join(QStringLiteral("\n\n")) + QStringLiteral("   "), QStringLiteral("Katavo"),
                           Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    } else {
        for (const QString& t : texte)
            FehlerausgabeZeile(t);
    }
}

// Says what the report `b` says, and keeps it for the run's protocol, which puts it into words
// again when it is taken. Answers the texts said.
QStringList Aussprechen(const Rückwegbericht& b)
{
    const QStringList texte = b.Texte();
    if (texte.isEmpty())
        return texte;
    Eintrag e;
    e.bericht = std::make_shared<const Rückwegbericht>(b);
    Behalten(std::move(e), texte.size());
    Sagen(texte);
    return texte;
}

// Whether the file `datei` (device, inode) stands at `pfad` (bytes).
bool Steht(const QByteArray& pfad, const std::pair<dev_t, ino_t>& datei)
{
    struct stat st;
    return ::lstat(pfad.constData(), &st) == 0 && st.st_dev == datei.first && st.st_ino == datei.second;
}

// What holds a name that the file a start left there no longer holds.
QString JetztAmNamen(const QString& ziel)
{
    struct stat st;
    return ::lstat(QFile::encodeName(ziel).constData(), &st) != 0 && errno == ENOENT
               ? QStringLiteral("steht jetzt keine Datei")
               : QStringLiteral("steht jetzt eine andere Datei");
}

}  // namespace

bool atomar::AufDemProgrammfaden()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString Namenstext(const QString& pfad) { return PfadText(pfad, kNamenlänge); }

QString Namenstext(const QByteArray& pfad) { return NamensText(pfad, kNamenlänge); }

QString RücknahmeWorte(const Rücknahme& t, const ZweiteNamen* zweite)
{
    const QString ziel = Namenstext(t.ziel);
    if (t.art != Rücknahmeart::Behalten)
        return ziel;
    // The file left at the name as the user's got a second name (at the take-back, or again as a
    // run put a file there): what is said now of the name is what holds now.
    const ZweiterName* z = zweite ? zweite->value(Schlüssel(t.ziel)).get() : nullptr;
    if (!z)
        z = t.zweiter.get();
    QString nachher;
    QString s = QStringLiteral("An ") + ziel + QLatin1Char(' ');
    if (!z) {
        s += Belegungsworte(t.belegung);
        if (!t.ohneZweiten.isEmpty())
            nachher = QStringLiteral("; Ihre Datei bekommt keinen zweiten Namen (") + t.ohneZweiten +
                      QStringLiteral("): sichern Sie sie, bevor ein späterer Lauf seine Ausgabe an ihren Namen setzt");
    } else if (Steht(QFile::encodeName(t.ziel), z->datei)) {
        s += Belegungsworte(t.belegung);
        nachher = Steht(z->name, z->zweite) ? QStringLiteral("; Ihre Datei liegt jetzt auch unter ") + Namenstext(z->name) +
                                                  QStringLiteral(", wo ein späterer Lauf sie nicht ersetzt")
                                            : QStringLiteral("; unter ") + Namenstext(z->name) +
                                                  QStringLiteral(" steht Ihre Datei nicht mehr");
    } else {
        s += JetztAmNamen(t.ziel);
        nachher = Steht(z->name, z->zweite)
                      ? QStringLiteral("; Ihre Datei, die der Start dort ließ, liegt jetzt unter ") + Namenstext(z->name)
                      : QStringLiteral("; Ihre Datei, die der Start dort ließ, steht auch unter ") + Namenstext(z->name) +
                            QStringLiteral(" nicht mehr");
    }
    if (!t.früher.isEmpty())
        s += QStringLiteral("; die frühere Ausgabe liegt jetzt unter ") + Namen(t.früher);
    else if (!t.frühere)
        s += QStringLiteral("; vor dem Lauf stand dort keine Datei");
    if (!t.andere.isEmpty())
        s += QStringLiteral("; eine Datei, die währenddessen an den Namen kam, liegt jetzt unter ") + Namen(t.andere);
    return s + nachher;
}

void Rückwegbericht::Liste::Aufnehmen(const QString& eintrag)
{
    if (!Voll())
        erste << eintrag;
    ++anzahl;
}

void Rückwegbericht::Liste::Übernehmen(const Liste& l)
{
    for (const QString& e : l.erste)
        if (!Voll())
            erste << e;
    anzahl += l.anzahl;
}

QString Rückwegbericht::Liste::Text(const QString& trenner) const
{
    QString t = erste.join(trenner);
    if (anzahl > erste.size())
        t += trenner + Weitere(anzahl - erste.size());
    return t;
}

QString Rückwegbericht::Ausgaben::Text(const QString& trenner, const ZweiteNamen* zweite) const
{
    QStringList t;
    for (const Rücknahme& r : erste)
        t << RücknahmeWorte(r, zweite);
    if (anzahl > qint64(erste.size()))
        t << Weitere(anzahl - qint64(erste.size()));
    return t.join(trenner);
}

Rückwegbericht::Ausgaben& Rückwegbericht::Art(Rücknahmeart a)
{
    return a == Rücknahmeart::WieVorher ? wieVorher : a == Rücknahmeart::Behalten ? behalten : offeneZiele;
}

void Rückwegbericht::Einreihen(const Rücknahme& t)
{
    // Only what a list shows is kept: a note of many outputs costs no text for the rest.
    const size_t h = qHash(t.ziel);
    if (!ziele.contains(h)) {
        ziele.insert(h);
        Ausgaben& l = Art(t.art);
        if (!l.Voll())
            l.erste.push_back(t);
        ++l.anzahl;
        return;
    }
    for (const Rücknahmeart a : {Rücknahmeart::WieVorher, Rücknahmeart::Behalten, Rücknahmeart::Offen}) {
        Ausgaben& l = Art(a);
        for (size_t i = 0; i < l.erste.size(); ++i) {
            if (l.erste[i].ziel != t.ziel)
                continue;
            Rücknahme m = l.erste[i];
            m.früher += t.früher;
            m.früher.removeDuplicates();
            m.andere += t.andere;
            m.andere.removeDuplicates();   // runs side by side on one target say their take-back each
            m.frühere = m.frühere || t.frühere;
            if (t.zweiter || !t.ohneZweiten.isEmpty()) {
                m.zweiter = t.zweiter;
                m.ohneZweiten = t.ohneZweiten;
            }
            m.NachherFesthalten();   // what the take-backs together left at the name
            if (int(t.art) >= int(m.art)) {
                m.art = t.art;
                m.belegung = t.belegung;   // what holds the name after the later take-back
            }
            if (m.art == a) {
                l.erste[i] = m;
                return;
            }
            l.erste.erase(l.erste.begin() + qsizetype(i));
            --l.anzahl;
            Ausgaben& z = Art(m.art);
            if (!z.Voll())
                z.erste.push_back(m);
            ++z.anzahl;
            return;
        }
    }
    // Named before among those past the list's first: counted once already.
}

void Rückwegbericht::Aufnehmen(const QString& lauf, const Rücknahme& t)
{
    läufe.insert(lauf);
    Einreihen(t);
}

void Rückwegbericht::Offen(const QString& vermerk) { offeneVermerke.Aufnehmen(offeneVermerke.Voll() ? QString() : Namenstext(vermerk)); }

void Rückwegbericht::UnlesbarAufnehmen(Unlesbarer u)
{
    ++unlesbarAnzahl;
    if (qsizetype(unlesbar.size()) < kRückwegErste && !u.text.isEmpty()) {
        unlesbar.push_back(std::move(u));
    } else {
        weitereEntfernt += u.entfernt ? 1 : 0;
        weitereSichtbar += u.sichtbar;
    }
}

void Rückwegbericht::Unlesbar(const QString& vermerk, const QString& grund, const QList<QByteArray>& sichtbar,
                              Vermerkverbleib verbleib, bool unvollständig)
{
    Unlesbarer u;
    u.entfernt = verbleib != Vermerkverbleib::Bleibt;
    u.sichtbar = sichtbar.size();
    if (qsizetype(unlesbar.size()) < kRückwegErste) {
        QString& text = u.text;
        text = QStringLiteral("Der Vermerk ") + Namenstext(vermerk) +
               QStringLiteral(" eines abgebrochenen Laufs kann nicht gelesen werden (") + grund + QStringLiteral("). ");
        switch (verbleib) {
        case Vermerkverbleib::Entfernt: text += QStringLiteral("Entfernt wurde nur der Vermerk selbst"); break;
        case Vermerkverbleib::VerknüpfungEntfernt:
            text += QStringLiteral("An seinem Namen stand eine Verknüpfung; entfernt wurde nur sie, nicht, worauf sie zeigt");
            break;
        case Vermerkverbleib::Bleibt:
            text += unvollständig ? QStringLiteral("Nichts davon wurde entfernt")
                                  : QStringLiteral("Nichts davon wurde entfernt, auch der Vermerk bleibt");
            break;
        }
        if (sichtbar.isEmpty()) {
            text += QLatin1Char('.');
        } else {
            Liste namen;
            for (const QByteArray& s : sichtbar)
                namen.Aufnehmen(namen.Voll() ? QString() : Namenstext(s));
            text += QStringLiteral("; die verborgenen Dateien seines Laufs liegen jetzt unter:\n") +
                    namen.Text(QStringLiteral("\n"));
        }
        if (unvollständig)
            text += QStringLiteral("\nWeitere verborgene Dateien und der Vermerk bleiben, bis sie einen Namen bekommen können.");
    }
    UnlesbarAufnehmen(std::move(u));
}

void Rückwegbericht::Übernehmen(const Rückwegbericht& b)
{
    läufe += b.läufe;
    for (const Ausgaben* l : {&b.wieVorher, &b.behalten, &b.offeneZiele})
        for (const Rücknahme& t : l->erste)
            Einreihen(t);
    wieVorher.anzahl += b.wieVorher.anzahl - qint64(b.wieVorher.erste.size());
    behalten.anzahl += b.behalten.anzahl - qint64(b.behalten.erste.size());
    offeneZiele.anzahl += b.offeneZiele.anzahl - qint64(b.offeneZiele.erste.size());
    ziele += b.ziele;
    offeneVermerke.Übernehmen(b.offeneVermerke);
    for (const Unlesbarer& u : b.unlesbar)
        UnlesbarAufnehmen(u);
    unlesbarAnzahl += b.unlesbarAnzahl - qint64(b.unlesbar.size());
    weitereEntfernt += b.weitereEntfernt;
    weitereSichtbar += b.weitereSichtbar;
}

bool Rückwegbericht::Leer() const
{
    return wieVorher.anzahl == 0 && behalten.anzahl == 0 && offeneZiele.anzahl == 0 && offeneVermerke.anzahl == 0 &&
           unlesbarAnzahl == 0;
}

bool Rückwegbericht::NenntBehalten(const QString& schlüssel) const
{
    for (const Rücknahme& r : behalten.erste)
        if (Schlüssel(r.ziel) == schlüssel)
            return true;
    return false;
}

QStringList Rückwegbericht::Texte(const ZweiteNamen* zweite) const
{
    QStringList t;
    const bool einer = läufe.size() <= 1;
    // What the user must act on first: the outputs kept as someone's, then what stays hidden or
    // cannot be read; what is as before the run only informs, and comes last.
    if (behalten.anzahl > 0)
        t << (einer ? QStringLiteral("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\n")
                    : QStringLiteral("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\n")) +
                 behalten.Text(QStringLiteral("\n"), zweite);
    if (offeneVermerke.anzahl > 0) {
        QString s = offeneVermerke.anzahl == 1
                        ? QStringLiteral("Ein abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine "
                                         "verborgenen Dateien bleiben, bis ein späterer Start es kann.")
                        : QStringLiteral("Abgebrochene Läufe können noch nicht ganz zurückgenommen werden; ihre "
                                         "verborgenen Dateien bleiben, bis ein späterer Start es kann.");
        if (offeneZiele.anzahl > 0)
            s += QStringLiteral(" Noch nicht zurück: ") + offeneZiele.Text(QStringLiteral(", ")) + QLatin1Char('.');
        s += (offeneVermerke.anzahl == 1 ? QStringLiteral(" Vermerk: ") : QStringLiteral(" Vermerke: ")) +
             offeneVermerke.Text(QStringLiteral(", "));
        t << s;
    }
    for (const Unlesbarer& u : unlesbar)
        t << u.text;
    const qint64 weitere = unlesbarAnzahl - qint64(unlesbar.size());
    if (weitere > 0) {
        QString s = Weitere(weitere) + QStringLiteral(" Vermerke abgebrochener Läufe können nicht gelesen werden; ");
        if (weitereEntfernt == weitere)
            s += QStringLiteral("entfernt wurden nur diese Vermerke selbst");
        else if (weitereEntfernt == 0)
            s += QStringLiteral("nichts davon wurde entfernt, auch sie bleiben");
        else
            s += QStringLiteral("entfernt wurden nur Vermerke selbst, ") + QString::number(weitereEntfernt) +
                 QStringLiteral(" von ") + QString::number(weitere) + QStringLiteral(", die anderen bleiben");
        if (weitereEntfernt > 0)
            s += QStringLiteral(" (stand an einem Vermerknamen eine Verknüpfung, nur sie, nicht, worauf sie zeigt)");
        if (weitereSichtbar > 0)
            s += QStringLiteral("; ") + QString::number(weitereSichtbar) +
                 (weitereSichtbar == 1 ? QStringLiteral(" verborgene Datei ihrer Läufe liegt")
                                       : QStringLiteral(" verborgene Dateien ihrer Läufe liegen")) +
                 QStringLiteral(" jetzt unter sichtbaren Namen („<Name>.gerettet“) neben ihren Ausgaben");
        t << s + QLatin1Char('.');
    }
    if (wieVorher.anzahl > 0) {
        // Said of each name only while it holds what the take-back left (a later run may have
        // put its output there since).
        QStringList noch, seitdem;
        for (const Rücknahme& r : wieVorher.erste)
            (r.NochWieNachher() ? noch : seitdem) << Namenstext(r.ziel);
        if (wieVorher.anzahl > qint64(wieVorher.erste.size()))
            noch << Weitere(wieVorher.anzahl - qint64(wieVorher.erste.size()));
        QString s = einer ? QStringLiteral("Ein abgebrochener Lauf wurde zurückgenommen")
                          : QStringLiteral("Abgebrochene Läufe wurden zurückgenommen");
        if (!noch.isEmpty())
            s += (einer ? QStringLiteral("; wieder wie vor ihm: ") : QStringLiteral("; wieder wie vor ihnen: ")) +
                 noch.join(QStringLiteral(", "));
        if (!seitdem.isEmpty())
            s += (einer ? QStringLiteral("; nach der Rücknahme wieder wie vor ihm, seitdem geändert: ")
                        : QStringLiteral("; nach der Rücknahme wieder wie vor ihnen, seitdem geändert: ")) +
                 seitdem.join(QStringLiteral(", "));
        t << s;
    }
    return t;
}

void RückwegBerichten(const QString& text)
{
    Eintrag e;
    e.text = text;
    Behalten(std::move(e), 1);
}

QStringList RückwegBerichteNehmen()
{
    std::vector<Eintrag> einträge;
    qint64 weitere = 0;
    {
        Berichtsstand& s = Stand();
        QMutexLocker halten(&s.sperre);
        einträge.swap(s.einträge);
        weitere = s.weitere;
        s.texte = 0;
        s.weitere = 0;
    }
    // Put into words now, by what holds now: a file a start left as the user's that got a
    // second name is said with the words about its name, else on its own.
    ZweiteNamen zweite;
    for (const Eintrag& e : einträge)
        if (e.zweiter)
            zweite.insert(Schlüssel(e.zweiter->ziel), e.zweiter);
    QStringList b;
    for (const Eintrag& e : einträge) {
        if (e.bericht) {
            b += e.bericht->Texte(&zweite);
        } else if (e.zweiter) {
            // the last said of a file only: a run that puts its file there says it again
            const QString k = Schlüssel(e.zweiter->ziel);
            if (zweite.value(k) != e.zweiter)
                continue;
            bool genannt = false;
            for (const Eintrag& f : einträge)
                genannt = genannt || (f.bericht && f.bericht->NenntBehalten(k));
            if (!genannt)
                b << ZweiterNameWorte(*e.zweiter);
        } else {
            b << e.text;
        }
    }
    if (weitere > 0)
        b << Weitere(weitere) + QStringLiteral(" Meldungen zu abgebrochenen Läufen.");
    return b;
}

QString ZweiterNameWorte(const ZweiterName& z)
{
    const QString ziel = Namenstext(z.ziel), name = Namenstext(z.name);
    const bool amZiel = Steht(QFile::encodeName(z.ziel), z.datei), amZweiten = Steht(z.name, z.zweite);
    if (amZiel && amZweiten)
        return QStringLiteral("Ihre Datei an ") + ziel + QStringLiteral(", die der Start dort ließ, liegt jetzt auch unter ") +
               name + QLatin1Char('.');
    if (amZiel)
        return QStringLiteral("Ihre Datei an ") + ziel + QStringLiteral(", die der Start dort ließ, steht dort noch, unter ") +
               name + QStringLiteral(" nicht mehr.");
    if (amZweiten)
        return QStringLiteral("Ihre Datei, die der Start an ") + ziel + QStringLiteral(" ließ, liegt jetzt unter ") + name +
               QStringLiteral("; an ihrem Namen ") + JetztAmNamen(z.ziel) + QLatin1Char('.');
    return QStringLiteral("Ihre Datei, die der Start an ") + ziel + QStringLiteral(" ließ, steht weder dort noch unter ") +
           name + QLatin1Char('.');
}

void RückwegZweiterNameVermerken(std::shared_ptr<const ZweiterName> z)
{
    Eintrag e;
    e.zweiter = std::move(z);
    Behalten(std::move(e), 1);
}

std::shared_ptr<const ZweiterName> ZweiterNameVon(const QString& ziel, const QByteArray& name, const struct stat& datei,
                                                  const struct stat& zweite)
{
    auto z = std::make_shared<ZweiterName>();
    z->ziel = ziel;
    z->name = name;
    z->datei = {datei.st_dev, datei.st_ino};
    z->zweite = {zweite.st_dev, zweite.st_ino};
    return z;
}

void RückwegZweiterName(const QString& ziel, const QByteArray& name, const struct stat& datei, const struct stat& zweite)
{
    RückwegZweiterNameVermerken(ZweiterNameVon(ziel, name, datei, zweite));
    // said before the run puts its file at the name
    Sagen({QStringLiteral("Ihre Datei an ") + Namenstext(ziel) +
           QStringLiteral(", die der Start dort ließ, liegt jetzt auch unter ") + Namenstext(name) +
           QStringLiteral(": dieser Lauf setzt seine Ausgabe an ihren Namen.")});
}

void RückwegMelden(const Rückwegbericht& b)
{
    if (b.Leer())
        return;
    {
        Berichtsstand& s = Stand();
        QMutexLocker halten(&s.sperre);
        if (s.sammlung) {
            s.sammlung->Übernehmen(b);
            return;
        }
    }
    Aussprechen(b);
}

RückwegMeldungen::RückwegMeldungen()
{
    Berichtsstand& s = Stand();
    QMutexLocker halten(&s.sperre);
    if (!s.sammlung) {
        s.sammlung = std::make_unique<Rückwegbericht>();
        eigene = true;
    }
}

RückwegMeldungen::~RückwegMeldungen() { Zeigen(); }

QStringList RückwegMeldungen::Zeigen()
{
    if (!eigene)
        return {};
    eigene = false;
    std::unique_ptr<Rückwegbericht> b;
    {
        Berichtsstand& s = Stand();
        QMutexLocker halten(&s.sperre);
        b.swap(s.sammlung);
    }
    return Aussprechen(*b);
}
