// By statements, the key records between the lines of the current parcel row: the row is
// stored only when it is finished, so each record's statement reaches the stored rows, and
// the record reaches the row in memory, tested and written as its statement tests and
// writes a stored row. Each costs what the record and the row's new lines hold: a list's
// items are taken from what it gained, and the limit's count follows the names.
//
// A statement sees a text as SQLite does: length() and substr() end at a NUL, and the
// NOCASE collation compares two texts of one length only up to a NUL they share. The
// conditions here do alike, so that the row comes out as the statements would write it.
#include "albimport/wldge_komplett_intern.h"

#include <sqlite3.h>

namespace {

using A = SchlüsselArt;

// substr(feld, 1, n) = schlüssel: Null equals nothing; substr() ends at a NUL and compares
// byte for byte.
bool AnfangGleich(const FlurstücksZeile& f, int feld, qsizetype n, const QString& schlüssel)
{
    if (!f.gesetzt.test(size_t(feld)))
        return false;
    QStringView anfang = QStringView(f.Text(feld)).left(n);
    if (const qsizetype nul = anfang.indexOf(QChar(0)); nul >= 0)
        anfang = anfang.left(nul);
    return anfang == schlüssel;
}

// `feld = schlüssel` on a NOCASE column, by SQLite's own comparison of the UTF-8 bytes: Null
// equals nothing.
bool NocaseGleich(const FlurstücksZeile& f, int feld, const QString& schlüssel)
{
    if (!f.gesetzt.test(size_t(feld)))
        return false;
    const QByteArray a = f.Text(feld).toUtf8(), b = schlüssel.toUtf8();
    return a.size() == b.size() && sqlite3_strnicmp(a.constData(), b.constData(), int(a.size())) == 0;
}

// The list whose items serve the records of a kind (see ListenAnhängen).
std::optional<Liste> ListeDerArt(A art)
{
    switch (art) {
    case A::Straße: return Liste::Straßenschlüssel;
    case A::Hinweis: return Liste::Hinweis;
    case A::Nutzung: return Liste::Nutzungsart;
    case A::Klassifizierung: return Liste::Klassifizierung;
    default: return std::nullopt;
    }
}

}  // namespace

void WLDGEKomplettImport::ZwischenAnwenden(const SchlüsselEintrag& e)
{
    if (!flurstückDa || !ZwischenTrifft(e))
        return;
    const std::optional<Liste> liste = ListeDerArt(e.art);
    SchlüsselSchreiben(e, flurstück, [&](int feld) { ZwischenAnhängen(feld, e.name, liste); });
}

// The conditions of the statements in Schlüsselsatz, on the current row.
bool WLDGEKomplettImport::ZwischenTrifft(const SchlüsselEintrag& e)
{
    const FlurstücksZeile& f = flurstück;
    switch (e.art) {
    case A::Katasteramt: return true;
    case A::Gemarkung: return AnfangGleich(f, FS::IDKeyFlst, 6, e.schlüssel);
    case A::Landkreis: return AnfangGleich(f, FS::Gemeindeschlüssel, 5, e.schlüssel);
    case A::Straße:
        return ZwischenListeEnthält(Liste::Straßenschlüssel, FS::Straßenschlüssel, e.schlüssel) &&
               NocaseGleich(f, FS::Gemeindeschlüssel, e.wert2);
    case A::Hinweis:   // the row's whole hint text is its item
        return WLDGEEnthält(f, FS::Schlüssel_Bezeichnung_Hinweis_Flurstück, e.schlüssel);
    case A::Nutzung: return ZwischenListeEnthält(Liste::Nutzungsart, FS::Nutzungsart, e.schlüssel);
    case A::Klassifizierung: return ZwischenListeEnthält(Liste::Klassifizierung, FS::Klassifizierung, e.schlüssel);
    default: {
        const int feld = WLDGESchlüsselfeld(e.art);
        return feld >= 0 && NocaseGleich(f, feld, e.schlüssel);   // none: the records of owner rows
    }
    }
}

// A key that the items answer lies in a list exactly when it is one of them, unless the list
// is irregular (it is listed under "*"): then, and for any other key, the statement tests the
// list's whole text, and so does this.
bool WLDGEKomplettImport::ZwischenListeEnthält(Liste liste, int feld, const QString& schlüssel)
{
    if (!ÜberEinträge(liste, schlüssel))
        return WLDGEEnthält(flurstück, feld, schlüssel);
    WLDGEZwischenstand::Einträge& e = zwischen.listen[size_t(liste) - 1];
    const QString& text = flurstück.Text(feld);
    if (!flurstück.Leer(feld) && text.size() != e.bis) {
        // What the list gained: the whole text at first, then "; " and its new entries.
        Q_ASSERT(e.bis == 0 || QStringView(text).sliced(e.bis, 2) == u"; ");
        ListenStück(liste, e.bis == 0 ? text : text.mid(e.bis + 2), e.regelmäßig,
                    [&](const QString& t) { e.menge.insert(t); });
        e.bis = text.size();
    }
    return e.regelmäßig ? e.menge.contains(schlüssel) : WLDGEEnthält(flurstück, feld, schlüssel);
}

// The name after what the field holds (concat(): Null is empty), up to the limit. The limit
// counts what the table would count of a stored row: its field as it was when the first name
// since the row's last line came, as length() counts it, and every name since.
void WLDGEKomplettImport::ZwischenAnhängen(int feld, const QString& name, std::optional<Liste> liste)
{
    FlurstücksZeile& f = flurstück;
    WLDGEZwischenstand& z = zwischen;
    const size_t i = size_t(feld);
    if (!f.gesetzt.test(i))
        f.Setzen(feld, QString());
    QString& text = f.wert[i];
    if (!z.angehängt.test(i)) {
        z.angehängt.set(i);
        z.ungezählt[i] = z.erstesNul[i] >= 0 ? text.size() - z.erstesNul[i] : 0;
    }
    // Records append to fields that no line of the parcel writes, so the first NUL of what
    // they appended is the field's.
    const qsizetype vorher = text.size();
    const bool cut = BegrenztAnhängen(text, -z.ungezählt[i], name);
    if (z.erstesNul[i] < 0)
        if (const qsizetype nul = QStringView(text).sliced(vorher).indexOf(QChar(0)); nul >= 0)
            z.erstesNul[i] = vorher + nul;
    if (cut && !z.gekürzt.test(i)) {
        z.gekürzt.set(i);
        GekürztMelden(feld, FlurstücksBezeichnung(f.Text(FS::IDKeyFlst)));
        // A stored row gives up the items of the list then (see ZeilenAnhängen).
        if (liste)
            z.ohneEinträge.set(size_t(*liste));
    }
}

void WLDGEKomplettImport::ZwischenWeitergeben(qint64 rowid)
{
    if (zwischen.angehängt.none())
        return;
    for (int feld = 0; feld < FS::Anzahl; ++feld) {
        const size_t i = size_t(feld);
        if (!zwischen.angehängt.test(i))
            continue;
        // Nothing waits: the names are in the row.
        Anhang& h = anhänge[AnhangSchlüssel(rowid, feld)];
        h.davor = flurstück.Text(feld).size() - zwischen.ungezählt[i];
        h.gekürzt = zwischen.gekürzt.test(i);
    }
}
