#pragma once
// MapServer's `mapserv` as a CGI program behind the test server: a route hands a request
// to `MapServerCgi`, which runs one `mapserv` process with the request's query and turns
// its CGI answer into an HTTP answer. The map file is named by a configuration file of the
// test's own (MAPSERVER_CONFIG_FILE), so a request cannot choose another one.
#include "support/testserver.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline const char* MapServerProgramm() { return "/usr/lib/cgi-bin/mapserv"; }

// Whether `mapserv` is installed (package cgi-mapserver).
inline bool MapServerDa() { return ::access(MapServerProgramm(), X_OK) == 0; }

// `text` (a path below TMPDIR) as a string of the map file's and the configuration file's
// syntax: in double quotes, where a backslash takes the next double quote or backslash as it
// stands (any other character stands for itself, a line break too).
inline std::string MapText(const std::string& text)
{
    std::string s = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            s += '\\';
        s += c;
    }
    return s + '"';
}

// Writes the configuration file `konfigDatei` that fixes the map file; answers its path.
inline std::string MapServerKonfigSchreiben(const std::string& konfigDatei, const std::string& mapDatei)
{
    std::ofstream f(konfigDatei, std::ios::binary | std::ios::trunc);
    f << "CONFIG\n  ENV\n    MS_MAPFILE " << MapText(mapDatei) << "\n    MS_ERRORFILE \"stderr\"\n  END\nEND\n";
    return konfigDatei;
}

struct MapServerErgebnis
{
    int status = 200;
    std::string kopf;   // CGI header lines, CR LF each, without Status
    std::string inhalt;
};

// Runs `mapserv` for one query string (without "?"); `host` is given to MapServer as the
// server's own address, so capabilities name the test server.
inline MapServerErgebnis MapServerAusführen(const std::string& konfigDatei, const std::string& abfrage,
                                            const std::string& host = "127.0.0.1")
{
    MapServerErgebnis e;
    // The child's environment is made here: between fork and exec (the test server is
    // threaded) only async-signal-safe calls are allowed, so no setenv and no allocation.
    const size_t d = host.find(':');
    const std::vector<std::string> eigene = {
        "MAPSERVER_CONFIG_FILE=" + konfigDatei,
        "REQUEST_METHOD=GET",
        "QUERY_STRING=" + abfrage,
        "GATEWAY_INTERFACE=CGI/1.1",
        "SCRIPT_NAME=/wms",
        "SERVER_NAME=" + host.substr(0, d),
        "SERVER_PORT=" + (d == std::string::npos ? std::string("80") : host.substr(d + 1)),
        "HTTP_HOST=" + host,
    };
    std::vector<std::string> umgebung;
    for (char** v = environ; *v; ++v) {
        const std::string eintrag = *v;
        const std::string name = eintrag.substr(0, eintrag.find('=') + 1);
        bool ersetzt = false;
        for (const std::string& x : eigene)
            ersetzt |= x.compare(0, name.size(), name) == 0;
        if (!ersetzt)
            umgebung.push_back(eintrag);
    }
    umgebung.insert(umgebung.end(), eigene.begin(), eigene.end());
    std::vector<char*> envp;
    for (std::string& eintrag : umgebung)
        envp.push_back(eintrag.data());
    envp.push_back(nullptr);
    char name[] = "mapserv";
    char* argv[] = {name, nullptr};
    int aus[2];
    if (::pipe(aus) != 0) {
        e.status = 500;
        return e;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(aus[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);
        ::close(aus[0]);
        ::close(aus[1]);
        ::execve(MapServerProgramm(), argv, envp.data());
        ::_exit(127);
    }
    ::close(aus[1]);
    std::string roh;
    char b[65536];
    for (;;) {
        const ssize_t n = ::read(aus[0], b, sizeof b);
        if (n <= 0)
            break;
        roh.append(b, size_t(n));
    }
    ::close(aus[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    size_t trenn = roh.find("\r\n\r\n");
    size_t länge = 4;
    if (trenn == std::string::npos) {
        trenn = roh.find("\n\n");
        länge = 2;
    }
    if (trenn == std::string::npos) {
        e.status = 500;
        e.inhalt = roh;
        return e;
    }
    const std::string kopf = roh.substr(0, trenn);
    e.inhalt = roh.substr(trenn + länge);
    size_t pos = 0;
    while (pos <= kopf.size()) {
        size_t z = kopf.find('\n', pos);
        if (z == std::string::npos)
            z = kopf.size();
        std::string zeile = kopf.substr(pos, z - pos);
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        if (zeile.rfind("Status:", 0) == 0)
            e.status = std::atoi(zeile.c_str() + 7);
        else if (!zeile.empty() && zeile.rfind("Content-Length:", 0) != 0)
            e.kopf += zeile + "\r\n";
        pos = z + 1;
    }
    return e;
}

// Answers a test server request through `mapserv`.
inline void MapServerCgi(const TestAnfrage& a, TestVerbindung& v, const std::string& konfigDatei)
{
    const std::string host = a.Kopf("host").empty() ? "127.0.0.1" : a.Kopf("host");
    const MapServerErgebnis e = MapServerAusführen(konfigDatei, a.Abfrage(), host);
    v.Senden("HTTP/1.1 " + std::to_string(e.status) + " X\r\n" + e.kopf + "Content-Length: " +
             std::to_string(e.inhalt.size()) + "\r\nConnection: close\r\n\r\n" + e.inhalt);
}
