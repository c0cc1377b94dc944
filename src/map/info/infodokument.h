#pragma once
// The document behind every page of a service answer the map shows (the information
// window and the map's own page, HTML and text view alike). It answers every resource a
// page names with nothing (a picture with an empty, transparent one): no picture, style
// sheet or frame is read, neither from the disk (a local path, a device such as /dev/zero)
// nor from the network.
#include <QStringList>
#include <QTextDocument>

class InfoDokument : public QTextDocument
{
public:
    // `protokoll` (optional) collects the addresses the page asked for.
    explicit InfoDokument(QObject* eltern = nullptr, QStringList* protokoll = nullptr);

protected:
    QVariant loadResource(int typ, const QUrl& name) override;

private:
    QStringList* protokoll;
};
