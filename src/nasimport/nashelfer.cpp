/*
 * Helpers that reshape coordinate text, find XML attributes, compute a digit checksum, write text
 * files and name protocol files. They are independent of one another, apart from two pairs: the
 * QString form of posUmring runs the string_view form, and NasProtokollDatei hands over to
 * ProtokollImArbeitsordner when nothing goes beside the data file. NasProtokollDatei reads
 * ImportDatei and tempArbeitsverzeichnis at each call, so its answer follows them.
 */
#include "nasimport/nashelfer.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/global.h"
#include "common/rohname.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

// Cuts the list into views of `ring` first, then joins them in pairs, so the digits are copied
// unchanged and never converted to numbers.
std::string posUmring(std::string_view ring)
{
    // Runs of blanks become one blank; line breaks and tabs inside a coordinate list are
    // separators as well.
    std::vector<std::string_view> zahlen;
    {
        std::size_t i = 0;
        const std::size_t n = ring.size();
        auto istTrenner = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        // leading separator run: one empty number
        if (n > 0 && istTrenner(ring[0])) {
            // The empty entry shifts the pairing: " 1 2" gives "", "1", "2", an odd count that
            // throws.
            zahlen.emplace_back();
            while (i < n && istTrenner(ring[i]))
                ++i;
        }
        while (i < n) {
            const std::size_t a = i;
            while (i < n && !istTrenner(ring[i]))
                ++i;
            zahlen.push_back(ring.substr(a, i - a));
            if (i < n) {
                while (i < n && istTrenner(ring[i]))
                    ++i;
                if (i == n)
                    zahlen.emplace_back();   // trailing blank: one empty number
            }
        }
    }
    if (ring.empty())
        return {};
    std::string ergebnis;
    ergebnis.reserve(ring.size() + 2);
    std::size_t letzterAnfang = 0, letzteLänge = 0;
    bool erster = true;
    for (std::size_t k = 0; k < zahlen.size(); k += 2) {
        if (k + 1 >= zahlen.size()) {
            // the points so far, each with its ";" (as the caller's variable then holds them)
            std::string bisher;
            // Repeated points are kept here, unlike in the result: "1 2 1 2 3" throws with ";1 2;1
            // 2".
            for (std::size_t j = 0; j + 1 < zahlen.size(); j += 2) {
                bisher += ';';
                bisher.append(zahlen[j]);
                bisher += ' ';
                bisher.append(zahlen[j + 1]);
            }
            throw PosUmringFehler(bisher);
        }
        // Taken before the ";" so that dropping a repeated point removes its separator too.
        const std::size_t start = ergebnis.size();
        if (!erster)
            ergebnis += ';';
        const std::size_t punktAnfang = ergebnis.size();
        ergebnis.append(zahlen[k]);
        ergebnis += ' ';
        ergebnis.append(zahlen[k + 1]);
        const std::size_t länge = ergebnis.size() - punktAnfang;
        // Compared as text with the last point kept, so "1.0 2" and "1 2" differ. Only neighbours
        // count: the closing point of "0 0 1 0 0 0" stays, giving "0 0;1 0;0 0".
        if (!erster && länge == letzteLänge
            && ergebnis.compare(punktAnfang, länge, ergebnis, letzterAnfang, letzteLänge) == 0) {
            ergebnis.resize(start);
            continue;
        }
        erster = false;
        letzterAnfang = punktAnfang;
        letzteLänge = länge;
    }
    return ergebnis;
}

QString posUmring(QString& ring)
{
    // When the inner call throws, `ring` still holds its old text, because it is assigned only
    // afterwards.
    const QByteArray u = ring.toUtf8();
    ring = QString::fromUtf8(posUmring(std::string_view(u.constData(), static_cast<std::size_t>(u.size()))));
    return ring;
}

pugi::xml_attribute GetNodeAttributeByName(const pugi::xml_node& node, const QString& name)
{
    const QString soll = name.toLower();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (QString::fromUtf8(a.name()).toLower() == soll)
            return a;
    return {};
}

QString Prüfsumme(const QString& text)
{
    QString ergebnis;
    int summe = 0;
    for (QChar c : text) {
        const QByteArray b = NachAnsi(QString(c));
        for (char byte : b) {
            // The cast keeps bytes above 127 positive where char is signed. For "abc" the sums are
            // 97, 195 and 294 % 256 = 38.
            summe = (summe + static_cast<unsigned char>(byte)) % 256;
            ergebnis += QString::number(summe);
        }
    }
    return ergebnis;
}

void TextInDateiSchreiben(const QString& text, const QString& datei)
{
    if (datei.isEmpty())
        throw std::runtime_error("Kein Dateiname angegeben");
    AtomarDatei f(datei);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(f.errorString().toStdString());
    // A text that already ends in CR LF splits into a last empty part, so "a" CR LF is written
    // with one more empty line.
    for (const QString& zeile : text.split(QStringLiteral("\r\n")))
        f.write(NachAnsi(zeile + QStringLiteral("\r\n")));
    if (!f.commit())
        throw std::runtime_error(f.errorString().toStdString());
}

int ListenIndexSuchen(const QStringList& liste, const QString& text)
{
    for (int i = 0; i < liste.size(); ++i)
        if (liste[i] == text)
            return i;
    // The same answer as a match at the first entry, and no valid index for an empty list.
    return 0;
}

QString ProtokollImArbeitsordner(const QString& datei, const QString& arbeitsordner)
{
    // a held delivery (its name is no text) by its shown name, which is text; any other by its
    // own name, unescaped, since the escape is for showing, not for naming a file
    const QString name = GehaltenerPfad(datei).isEmpty() ? datei : PfadAnzeige(datei);
    // Joined without a separator, hence the "/" that `arbeitsordner` must end in.
    return arbeitsordner + QFileInfo(name).fileName() + QStringLiteral(".prn");
}

QString NasProtokollDatei()
{
    return GehaltenerPfad(ImportDatei).isEmpty() ? ImportDatei + QStringLiteral(".prn")
                                                 : ProtokollImArbeitsordner(ImportDatei, tempArbeitsverzeichnis);
}
