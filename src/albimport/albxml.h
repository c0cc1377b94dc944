#pragma once
// The ALB XML extract reader: an own tag scanner over text lines (one element per line),
// not an XML parser. A file is cut into features at the end tag of its feature wrapper
// ("gml:featureMember" or "wfs:member"); each feature's lines give one record, and every
// owner (every booking in format "30", the parcel itself for an empty list of bookings)
// becomes one row.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

struct AlbXmlOptionen
{
    bool nameVornameUmdrehen = false;
};

// The state of the reader across features: the record, its reference system (kept from
// feature to feature) and the rows written.
class AlbXmlLeser
{
public:
    explicit AlbXmlLeser(AlbXmlOptionen optionen = {}) : optionen(optionen) {}

    // Called with the record for every row to write; the record maps column keys to values.
    std::function<void(const QHash<QString, QString>&)> zeileSchreiben;

    // Decodes the bytes of a file: UTF-8 when declared or when the bytes are valid UTF-8,
    // Windows-1252 otherwise. Answers the lines (LF or CR LF).
    static QStringList DateiZeilen(const QByteArray& inhalt);

    // The wrapper element of a file's lines; empty when no line names one.
    static QString ObjektElement(const QStringList& zeilen);

    // Reads every feature of the lines. Answers the number of features.
    int Lesen(const QStringList& zeilen);
    // Hears, after every 20th feature but the first, the number of features read and the
    // number of features of the lines.
    std::function<void(int gelesen, int anzahl)> objektFortschritt;

    // One feature's lines.
    void ZeileAuswerten(const QStringList& puffer);

    const QString& Bezugssystem() const { return bezugssystem; }

private:
    AlbXmlOptionen optionen;
    QString gmlPräfix = QStringLiteral("gml");
    QString bezugssystem;
    QHash<QString, QString> satz;

    QString& F(const char* schlüssel) { return satz[QString::fromUtf8(schlüssel)]; }
    void Schreiben();
    void Abschnitt(const QStringList& p, const QString& start, const std::function<void(const QString&)>& regel);
    void Bestände(const QStringList& p);
};

// Derived cells: numerator and denominator of "00012/003" without leading zeros ("12", "3");
// "0" for an empty parcel number.
QString FlurstückZähler(const QString& flurstück);
QString FlurstückNenner(const QString& flurstück);
