#pragma once
// A small HTTP server of a test's own on 127.0.0.1: a free port, one thread per
// connection, every request recorded (request line, headers in lower case), stopped by its
// destructor. It speaks just enough HTTP/1.1 for libcurl, GDAL and the program's own
// clients: one request per connection, the answer ends with the connection.
//
// A server never lives longer than its life time (default ten minutes), so a test that
// forgets it cannot hang a run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct TestAnfrage
{
    std::string methode;   // "GET"
    std::string pfad;      // path with query, as sent ("/wms?SERVICE=WMS&...")
    std::map<std::string, std::string> kopf;  // header names in lower case

    // The path without its query, and the query without "?".
    std::string Pfad() const { return pfad.substr(0, pfad.find('?')); }
    std::string Abfrage() const
    {
        const size_t f = pfad.find('?');
        return f == std::string::npos ? std::string() : pfad.substr(f + 1);
    }
    std::string Kopf(const std::string& nameKlein) const
    {
        const auto it = kopf.find(nameKlein);
        return it == kopf.end() ? std::string() : it->second;
    }
};

class TestServer;

// What a route handler may do with its connection.
class TestVerbindung
{
public:
    TestVerbindung(int fd, TestServer& server) : fd(fd), server(server) {}
    // Sends raw bytes; false once the peer has gone.
    bool Senden(const std::string& daten)
    {
        size_t weg = 0;
        while (weg < daten.size()) {
            const ssize_t n = ::send(fd, daten.data() + weg, daten.size() - weg, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            weg += size_t(n);
        }
        return true;
    }
    // A whole answer with Content-Length; `extra` holds further header lines, each ending
    // in CR LF.
    void Antwort(int status, const std::string& text, const std::string& typ = "text/plain",
                 const std::string& extra = "")
    {
        Senden("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + typ +
               "\r\nContent-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n" + extra +
               "\r\n" + text);
    }
    // Waits, but returns at once when the server stops.
    inline void Warten(int ms);
    // Whether the client has closed its end, so that no answer can reach it any more (it gave
    // the request up); waits at most `ms` for that.
    bool Aufgegeben(int ms)
    {
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
            return true;
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

private:
    int fd;
    TestServer& server;
};

class TestServer
{
public:
    using Handler = std::function<void(const TestAnfrage&, TestVerbindung&)>;

    explicit TestServer(Handler h, int lebensdauerSekunden = 600)
        : handler(std::move(h)), lebensdauer(lebensdauerSekunden)
    {
        lausch = ::socket(AF_INET, SOCK_STREAM, 0);
        int ja = 1;
        ::setsockopt(lausch, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(lausch, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(lausch, 128) != 0)
            throw std::runtime_error("Testserver: bind/listen");
        socklen_t l = sizeof a;
        ::getsockname(lausch, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
        annehmen = std::thread([this] { Schleife(); });
    }
    ~TestServer()
    {
        {
            std::lock_guard<std::mutex> g(m);
            stopp = true;
        }
        cv.notify_all();
        annehmen.join();
        for (auto& a : arbeiter)
            a.faden.join();
        ::close(lausch);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port; }
    std::string Basis(const std::string& host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(port);
    }
    // The requests received so far, in order of arrival.
    std::vector<TestAnfrage> Anfragen()
    {
        std::lock_guard<std::mutex> g(m);
        return anfragen;
    }
    void AnfragenLeeren()
    {
        std::lock_guard<std::mutex> g(m);
        anfragen.clear();
    }
    bool WartenBisGestoppt(int ms)
    {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::milliseconds(ms), [this] { return stopp; });
    }

private:
    struct Arbeiter
    {
        std::thread faden;
        std::shared_ptr<std::atomic<bool>> fertig;
    };

    void Schleife()
    {
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(lebensdauer);
        while (std::chrono::steady_clock::now() < ende) {
            {
                std::lock_guard<std::mutex> g(m);
                if (stopp)
                    return;
            }
            Aufräumen();
            pollfd p{lausch, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(lausch, nullptr, nullptr);
            if (fd < 0)
                continue;
            auto fertig = std::make_shared<std::atomic<bool>>(false);
            std::lock_guard<std::mutex> g(m);
            arbeiter.push_back({std::thread([this, fd, fertig] {
                                    Bedienen(fd);
                                    *fertig = true;
                                }),
                                fertig});
        }
    }
    // Joins the threads of finished connections, so that a long benchmark run does not
    // pile up thousands of them.
    void Aufräumen()
    {
        std::lock_guard<std::mutex> g(m);
        for (auto it = arbeiter.begin(); it != arbeiter.end();) {
            if (*it->fertig) {
                it->faden.join();
                it = arbeiter.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Bedienen(int fd)
    {
        std::string puffer;
        char b[4096];
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (puffer.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < ende) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, b, sizeof b, 0);
            if (n <= 0)
                break;
            puffer.append(b, size_t(n));
        }
        TestAnfrage a;
        const size_t zeilenEnde = puffer.find("\r\n");
        const std::string erste = puffer.substr(0, zeilenEnde);
        const size_t s1 = erste.find(' '), s2 = erste.rfind(' ');
        if (s1 != std::string::npos) {
            a.methode = erste.substr(0, s1);
            if (s2 > s1)
                a.pfad = erste.substr(s1 + 1, s2 - s1 - 1);
        }
        size_t pos = zeilenEnde == std::string::npos ? puffer.size() : zeilenEnde + 2;
        while (pos < puffer.size()) {
            const size_t e = puffer.find("\r\n", pos);
            if (e == std::string::npos || e == pos)
                break;
            const std::string z = puffer.substr(pos, e - pos);
            const size_t d = z.find(':');
            if (d != std::string::npos) {
                std::string name = z.substr(0, d);
                for (auto& c : name)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                size_t w = d + 1;
                while (w < z.size() && z[w] == ' ')
                    ++w;
                a.kopf[name] = z.substr(w);
            }
            pos = e + 2;
        }
        {
            std::lock_guard<std::mutex> g(m);
            anfragen.push_back(a);
        }
        TestVerbindung v(fd, *this);
        handler(a, v);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    Handler handler;
    int lebensdauer;
    int lausch = -1;
    int port = 0;
    std::thread annehmen;
    std::list<Arbeiter> arbeiter;
    std::vector<TestAnfrage> anfragen;
    std::mutex m;
    std::condition_variable cv;
    bool stopp = false;
};

inline void TestVerbindung::Warten(int ms) { server.WartenBisGestoppt(ms); }

// "user:password" as the value of an Authorization header for Basic authentication.
inline std::string TestBasicKopf(const std::string& benutzerUndPasswort)
{
    static const char* zeichen = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string aus;
    int wert = 0, bits = -6;
    for (unsigned char c : benutzerUndPasswort) {
        wert = (wert << 8) + c;
        bits += 8;
        while (bits >= 0) {
            aus.push_back(zeichen[(wert >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6)
        aus.push_back(zeichen[((wert << 8) >> (bits + 8)) & 0x3F]);
    while (aus.size() % 4)
        aus.push_back('=');
    return "Basic " + aus;
}
