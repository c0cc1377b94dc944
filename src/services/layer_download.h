#pragma once
// Downloads of the layer request run, side by side in the user-interface thread's event
// loop, through the shared parallel downloader. Each download writes into a temporary file beside its target that replaces the
// target only when the transfer was complete with a 2xx status, so a file that is there is
// always whole. Time-outs on every transfer, TLS verification on, only http and https,
// login data never sent to another host after a redirect.
#include <QObject>
#include <QString>
#include <memory>

struct LayerLadeErgebnis
{
    int kennung = 0;
    bool erfolg = false;
    bool hostUnbekannt = false;   // the host name could not be resolved
    QString fehler;               // German description, without address or login
};

// What the run needs of a downloader (tests put a fake one in its place).
class LayerLader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~LayerLader() override = default;
    virtual void Starten(int kennung, const QString& url, const QString& datei, const QString& benutzer,
                         const QString& passwort) = 0;
    // Stops every running download; their targets stay as they were.
    virtual void AlleAbbrechen() = 0;
    virtual int Laufend() const = 0;
signals:
    void Fertig(const LayerLadeErgebnis& ergebnis);
};

class CurlLayerLader : public LayerLader
{
    Q_OBJECT
public:
    explicit CurlLayerLader(QObject* eltern = nullptr);
    ~CurlLayerLader() override;
    void Starten(int kennung, const QString& url, const QString& datei, const QString& benutzer,
                 const QString& passwort) override;
    void AlleAbbrechen() override;
    int Laufend() const override;

    long verbindenMs = 15000;
    long gesamtMs = 120000;
    qint64 maxGröße = qint64(512) << 20;

private:
    struct Intern;
    std::unique_ptr<Intern> d;
    void Treiben();
};
