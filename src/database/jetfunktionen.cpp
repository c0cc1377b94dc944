// Jet's functions of the SQL dialect, registered on every connection with Jet's meaning.
#include "database/dao.h"

#include "common/zahl.h"

namespace {
using Args = std::vector<Wert>;

bool Wahr(const Wert& w)
{
    if (w.IstNull())
        return false;
    return w.Zahl() != 0;
}

// Jet's Mid/Left/Right work on characters, Null in gives Null out.
Wert Mid(const Args& a)
{
    if (a[0].IstNull())
        return Wert();
    QString s = a[0].Text();
    std::int64_t start = a[1].Ganzzahl();
    if (start < 1)
        throw DBFehler(5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"));
    if (a.size() > 2) {
        std::int64_t n = a[2].Ganzzahl();
        if (n < 0)
            throw DBFehler(5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"));
        return Wert(s.mid(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(n)));
    }
    return Wert(s.mid(static_cast<qsizetype>(start - 1)));
}

void NullVerbieten(const Wert& w)
{
    if (w.IstNull())
        throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null"));
}

// The number of a value for CDbl and CLng: a text must be a number as a whole.
double Zahlwert(const Wert& w)
{
    double z = 0;
    if (w.art() == Wert::Art::Text) {
        if (!ZahlLesen(w.Text().trimmed(), &z))
            throw DBFehler(13, QStringLiteral("Typen unverträglich"));
        return z;
    }
    NullVerbieten(w);
    return w.Zahl();
}
}  // namespace

void JetFunktionenRegistrieren(Datenbank& db)
{
    db.FunktionRegistrieren(QStringLiteral("IIf"), 3, [](const Args& a) { return Wahr(a[0]) ? a[1] : a[2]; });
    db.FunktionRegistrieren(QStringLiteral("Nz"), 1,
                            [](const Args& a) { return a[0].IstNull() ? Wert(QString()) : a[0]; });
    db.FunktionRegistrieren(QStringLiteral("Nz"), 2, [](const Args& a) { return a[0].IstNull() ? a[1] : a[0]; });
    db.FunktionRegistrieren(QStringLiteral("Mid"), 2, Mid);
    db.FunktionRegistrieren(QStringLiteral("Mid"), 3, Mid);
    db.FunktionRegistrieren(QStringLiteral("Left"), 2, [](const Args& a) {
        if (a[0].IstNull())
            return Wert();
        return Wert(a[0].Text().left(static_cast<qsizetype>(std::max<std::int64_t>(0, a[1].Ganzzahl()))));
    });
    db.FunktionRegistrieren(QStringLiteral("Right"), 2, [](const Args& a) {
        if (a[0].IstNull())
            return Wert();
        return Wert(a[0].Text().right(static_cast<qsizetype>(std::max<std::int64_t>(0, a[1].Ganzzahl()))));
    });
    db.FunktionRegistrieren(QStringLiteral("Len"), 1, [](const Args& a) {
        if (a[0].IstNull())
            return Wert();
        return Wert(static_cast<std::int64_t>(a[0].Text().size()));
    });
    db.FunktionRegistrieren(QStringLiteral("Val"), 1, [](const Args& a) {
        NullVerbieten(a[0]);
        if (a[0].art() == Wert::Art::Ganzzahl || a[0].art() == Wert::Art::Zahl)
            return Wert(a[0].Zahl());
        return Wert(Val(a[0].Text()));
    });
    db.FunktionRegistrieren(QStringLiteral("Format"), 1, [](const Args& a) { return Wert(a[0].Text()); });
    db.FunktionRegistrieren(QStringLiteral("Format"), 2, [](const Args& a) {
        if (a[0].IstNull())
            return Wert(QString());
        double z = 0;
        bool zahl = a[0].art() == Wert::Art::Ganzzahl || a[0].art() == Wert::Art::Zahl;
        if (!zahl && ZahlLesen(a[0].Text().trimmed(), &z))
            zahl = true;
        else if (zahl)
            z = a[0].Zahl();
        if (!zahl)
            return Wert(a[0].Text());
        return Wert(ZahlFormat(z, a[1].Text()));
    });
    db.FunktionRegistrieren(QStringLiteral("UCase"), 1,
                            [](const Args& a) { return a[0].IstNull() ? Wert() : Wert(a[0].Text().toUpper()); });
    db.FunktionRegistrieren(QStringLiteral("LCase"), 1,
                            [](const Args& a) { return a[0].IstNull() ? Wert() : Wert(a[0].Text().toLower()); });
    // InStr compares like Jet's text comparison: without regard to case. 0 when not found.
    auto inStr = [](std::int64_t start, const Wert& s1, const Wert& s2) {
        if (s1.IstNull() || s2.IstNull())
            return Wert();
        if (start < 1)
            throw DBFehler(5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"));
        QString a = s1.Text(), b = s2.Text();
        if (start > a.size() + 1 && !b.isEmpty())
            return Wert(0);
        if (b.isEmpty())
            return Wert(start > a.size() ? (a.isEmpty() && start == 1 ? 1 : 0) : start);
        qsizetype i = a.indexOf(b, static_cast<qsizetype>(start - 1), Qt::CaseInsensitive);
        return Wert(static_cast<std::int64_t>(i + 1));
    };
    db.FunktionRegistrieren(QStringLiteral("InStr"), 2, [inStr](const Args& a) { return inStr(1, a[0], a[1]); });
    db.FunktionRegistrieren(QStringLiteral("InStr"), 3,
                            [inStr](const Args& a) { return inStr(a[0].Ganzzahl(), a[1], a[2]); });
    db.FunktionRegistrieren(QStringLiteral("CStr"), 1, [](const Args& a) {
        NullVerbieten(a[0]);
        return Wert(a[0].Text());
    });
    db.FunktionRegistrieren(QStringLiteral("CDbl"), 1, [](const Args& a) { return Wert(Zahlwert(a[0])); });
    db.FunktionRegistrieren(QStringLiteral("CLng"), 1, [](const Args& a) {
        const double z = Zahlwert(a[0]);
        return Wert(static_cast<std::int64_t>(GanzzahlGerade(z)));   // Jet rounds halves to even
    });
    // Jet's & join: Null parts count as the empty text.
    db.FunktionRegistrieren(QStringLiteral("concat"), -1, [](const Args& a) {
        QString s;
        for (const Wert& w : a)
            s += w.Text();
        return Wert(s);
    });
}
