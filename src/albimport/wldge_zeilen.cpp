#include "albimport/wldge_zeilen.h"

#include "common/codepage.h"

#include <QFile>
#include <array>
#include <cstring>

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
    // Mapped, not copied: the repair reads the file's pages once.
    const qint64 größe = f.size();
    if (größe == 0) {
        Setzen(QByteArray());
        return true;
    }
    if (uchar* karte = f.map(0, größe)) {
        Setzen(reinterpret_cast<const char*>(karte), qsizetype(größe));
        f.unmap(karte);
    } else
        Setzen(f.readAll());
    return true;
}

void WLDGEZeilen::Setzen(const QByteArray& inhalt)
{
    Setzen(inhalt.constData(), inhalt.size());
}

void WLDGEZeilen::Setzen(const char* p, qsizetype n)
{
    const auto& t = Tabelle();
    anfang.clear();
    länge.clear();
    // Repaired into the one buffer, which never grows longer than the input; line ends
    // are not kept.
    puffer = QByteArray(n, Qt::Uninitialized);
    char* ziel = puffer.data();
    anfang.reserve(size_t(n / 60 + 1));
    länge.reserve(size_t(n / 60 + 1));
    qsizetype geschrieben = 0;
    qsizetype start = 0;
    while (start < n) {
        const char* lf = static_cast<const char*>(std::memchr(p + start, '\n', size_t(n - start)));
        const qsizetype i = lf ? qsizetype(lf - p) : n;
        qsizetype ende = i;
        if (ende > start && p[ende - 1] == '\r')
            --ende;
        const qsizetype zeilenAnfang = geschrieben;
        for (qsizetype j = start; j < ende; ++j) {
            const int c = t[static_cast<unsigned char>(p[j])];
            if (c >= 0)
                ziel[geschrieben++] = char(c);
        }
        anfang.push_back(zeilenAnfang);
        länge.push_back(int(geschrieben - zeilenAnfang));
        start = i + 1;
    }
    puffer.truncate(geschrieben);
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
