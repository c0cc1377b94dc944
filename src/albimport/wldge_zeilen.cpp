#include "albimport/wldge_zeilen.h"

#include "common/codepage.h"

#include <QFile>
#include <array>

namespace {

// -1: the byte is dropped.
std::array<int, 256> ReparaturTabelle()
{
    std::array<int, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = i;
    t[142] = 0xC4;  // Ä
    t[154] = 0xDC;  // Ü
    t[153] = 0xD6;  // Ö
    t[132] = 0xE4;  // ä
    t[129] = 0xFC;  // ü
    t[148] = 0xF6;  // ö
    t[225] = 0xDF;  // ß
    t['{'] = 0xE4;
    t['|'] = 0xF6;
    t['}'] = 0xFC;
    t['~'] = 0xDF;
    t[26] = -1;
    t[';'] = ',';
    return t;
}

const std::array<int, 256>& Tabelle()
{
    static const std::array<int, 256> t = ReparaturTabelle();
    return t;
}

}  // namespace

QByteArray WLDGEZeileReparieren(std::string_view zeile)
{
    const auto& t = Tabelle();
    QByteArray aus;
    aus.reserve(qsizetype(zeile.size()));
    for (unsigned char c : zeile)
        if (t[c] >= 0)
            aus.append(char(t[c]));
    return aus;
}

bool WLDGEZeilen::Laden(const QString& datei, QString* fehler)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    Setzen(f.readAll());
    return true;
}

void WLDGEZeilen::Setzen(const QByteArray& inhalt)
{
    const auto& t = Tabelle();
    puffer = QByteArray();
    puffer.reserve(inhalt.size());
    anfang.clear();
    länge.clear();
    // Repaired in place into the one buffer; line ends are not kept.
    const char* p = inhalt.constData();
    const qsizetype n = inhalt.size();
    qsizetype start = 0;
    qsizetype zeilenAnfang = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i] != '\n')
            continue;
        qsizetype ende = i;
        if (ende > start && p[ende - 1] == '\r')
            --ende;
        if (i == n && ende == start)
            break;  // no empty line after the last line end
        zeilenAnfang = puffer.size();
        for (qsizetype j = start; j < ende; ++j) {
            const int c = t[static_cast<unsigned char>(p[j])];
            if (c >= 0)
                puffer.append(char(c));
        }
        anfang.push_back(zeilenAnfang);
        länge.push_back(int(puffer.size() - zeilenAnfang));
        start = i + 1;
    }
}

std::string_view SpaltenRoh(std::string_view zeile, int von, int bis)
{
    if (von < 1)
        von = 1;
    if (size_t(von) > zeile.size())
        return {};
    size_t ende = bis < 0 ? zeile.size() : std::min(zeile.size(), size_t(bis));
    if (ende < size_t(von))
        return {};
    return zeile.substr(size_t(von - 1), ende - size_t(von - 1));
}

QString Spalten(std::string_view zeile, int von, int bis)
{
    const std::string_view s = SpaltenRoh(zeile, von, bis);
    return VonAnsi(s.data(), qsizetype(s.size()));
}

bool SpaltenGleich(std::string_view zeile, int von, std::string_view text)
{
    return SpaltenRoh(zeile, von, von + int(text.size()) - 1) == text;
}
