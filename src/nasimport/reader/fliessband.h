#pragma once
// The object loop's band of threads and the marker search of the reading thread.
#include "nasimport/reader/nasleser.h"

namespace nasleser {

inline std::size_t Zeilenvorschübe(const char* p, const char* e)
{
    std::size_t n = 0;
#ifdef __SSE2__
    const __m128i nl = _mm_set1_epi8('\n');
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        n += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))));
        p += 16;
    }
#endif
    for (; p < e; ++p)
        n += *p == '\n';
    return n;
}

// The markers a line of the NAS file is looked at for. Every marker begins with "<"; a line
// holding none of them changes nothing but the line count, so the loop passes over such
// lines in one go and looks at the others one by one, exactly as before. Up to eight
// bytes of each marker are compared at every "<" (a match is only a candidate: the line
// is then examined in full).
class Markenfilter
{
public:
    void Setzen(const std::vector<std::string_view>& marken)
    {
        anzahl_ = 0;
        for (std::string_view m : marken) {
            if (m.empty() || anzahl_ == std::size(wert_))
                continue;
            const std::size_t n = std::min<std::size_t>(m.size(), 8);
            std::uint64_t w = 0, maske = 0;
            std::memcpy(&w, m.data(), n);
            std::memset(&maske, 0xFF, n);
            wert_[anzahl_] = w;
            maske_[anzahl_] = maske;
            ++anzahl_;
        }
    }
    // The first "<" in [p, e) at which a marker may begin, or e. Eight bytes after e must
    // be readable.
    const char* Suchen(const char* p, const char* e) const
    {
#ifdef __SSE2__
        const __m128i lt = _mm_set1_epi8('<');
        while (e - p >= 16) {
            unsigned m = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lt)));
            while (m) {
                const char* q = p + __builtin_ctz(m);
                if (Passt(q))
                    return q;
                m &= m - 1;
            }
            p += 16;
        }
#endif
        for (; p < e; ++p)
            if (*p == '<' && Passt(p))
                return p;
        return e;
    }

    // Which markers may occur in the line [p, e): bit i for marker i of Setzen. A marker
    // whose bit is clear surely does not occur.
    unsigned Maske(const char* p, const char* e) const
    {
        unsigned maske = 0;
        for (const char* q = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(e - p))); q;
             q = static_cast<const char*>(std::memchr(q + 1, '<', static_cast<std::size_t>(e - q - 1)))) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            for (std::size_t i = 0; i < anzahl_; ++i)
                if ((w & maske_[i]) == wert_[i])
                    maske |= 1u << i;
            if (q + 1 >= e)
                break;
        }
        return maske;
    }

private:
    bool Passt(const char* q) const
    {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        bool ja = false;
        for (std::size_t i = 0; i < anzahl_; ++i)
            ja |= (w & maske_[i]) == wert_[i];
        return ja;
    }
    std::uint64_t wert_[8] = {}, maske_[8] = {};
    std::size_t anzahl_ = 0;
};

// The file is read and cut into objects on a thread of its own; the objects go to worker
// threads in packets, and their results are carried out on the main thread strictly in
// file order, together with what the reading thread asks of the main thread (messages,
// questions, the declared system) at its place in that order. Packets are reused and
// their number is bounded, so the memory does not grow with the file.
class NasLeser::Fließband
{
public:
    explicit Fließband(NasLeser& l) : l_(l)
    {
        const unsigned kerne = std::thread::hardware_concurrency();
        unsigned arbeiter = kerne > 2 ? std::min(kerne - 2, 6u) : 0u;
        // No more workers than the file fills packets: a file of one packet is parsed on
        // the reading thread, which would otherwise only wait for the one worker.
        arbeiter = static_cast<unsigned>(std::min<double>(arbeiter, std::floor(l.dateiGröße_ / PaketGröße)));
        höchstens_ = 4 * arbeiter + 6;
        for (unsigned i = 0; i < arbeiter; ++i)
            threads_.emplace_back([this] { Arbeiten(); });
    }
    ~Fließband()
    {
        Anhalten();
        if (leser_.joinable())
            leser_.join();
        for (std::thread& t : threads_)
            t.join();
    }
    Fließband(const Fließband&) = delete;
    Fließband& operator=(const Fließband&) = delete;

    // The reading thread runs `lesen`; this thread carries out the results until it ends.
    // A file smaller than one packet is read on this thread: every packet and every request
    // is then carried out at once, which is the file order too.
    template <class F>
    void Ausführen(F lesen)
    {
        if (l_.dateiGröße_ < PaketGröße && threads_.empty()) {
            direkt_ = true;
            lesen();
            Abgeben();
            return;
        }
        leser_ = std::thread([this, lesen]() mutable {
            std::exception_ptr fehler;
            try {
                lesen();
                Abgeben();
            } catch (const Angehalten&) {
            } catch (...) {
                fehler = std::current_exception();
            }
            Auftrag a;
            a.ende = true;
            a.fehler = fehler;
            Einreihen(std::move(a));
        });
        try {
            Hauptschleife();
        } catch (...) {
            Anhalten();
            leser_.join();
            throw;
        }
        leser_.join();
    }

    // Reading thread: one object.
    void Objekt(std::string_view text, long long start, long long ende, long long gelesen)
    {
        if (text.size() > GroßesObjekt) {
            // a very large object is not copied: it is worked there while this thread waits
            AufHauptWarten([&] {
                ObjektErgebnis& e = einzeln_;
                e.Leeren();
                Eintragen(e, start, ende, gelesen);
                l_.Vorverarbeiten(kontextHaupt_, text, e);
                l_.Nachverarbeiten(e);
            });
            return;
        }
        if (!aktuell_)
            aktuell_ = NeuesPaket();
        Paket& p = *aktuell_;
        if (p.anzahl == p.einträge.size())
            p.einträge.emplace_back();
        Paket::Eintrag& e = p.einträge[p.anzahl++];
        e.off = p.text.size();
        e.len = text.size();
        p.text.append(text);
        e.ergebnis.Leeren();
        Eintragen(e.ergebnis, start, ende, gelesen);
        if (p.text.size() >= PaketGröße || p.anzahl >= 512)
            Abgeben();
    }
    // Reading thread: `f` runs on the main thread after every object given so far.
    void AufHaupt(std::function<void()> f)
    {
        Abgeben();
        Auftrag a;
        a.f = std::move(f);
        Einreihen(std::move(a));
    }
    // ... and this thread waits until it has run.
    void AufHauptWarten(std::function<void()> f)
    {
        Abgeben();
        bool erledigt = false;
        Auftrag a;
        a.f = std::move(f);
        a.erledigt = &erledigt;
        Einreihen(std::move(a));
        std::unique_lock<std::mutex> g(m_);
        fertig_.wait(g, [&] { return erledigt || angehalten_; });
        if (!erledigt)
            throw Angehalten{};
    }

private:
    static constexpr std::size_t PaketGröße = std::size_t(128) * 1024;
    static constexpr std::size_t GroßesObjekt = std::size_t(4) << 20;
    struct Angehalten
    {
    };
    struct Paket
    {
        struct Eintrag
        {
            std::size_t off = 0, len = 0;
            ObjektErgebnis ergebnis;
        };
        std::string text;
        std::vector<Eintrag> einträge;
        std::size_t anzahl = 0;
        bool fertig = false;
    };
    struct Auftrag
    {
        Paket* paket = nullptr;
        std::function<void()> f;
        bool* erledigt = nullptr;
        bool ende = false;
        std::exception_ptr fehler;
    };

    static void Eintragen(ObjektErgebnis& e, long long start, long long ende, long long gelesen)
    {
        e.startZeile = start;
        e.endZeile = ende;
        e.gelesen = gelesen;
    }
    void Bearbeiten(Arbeitskontext& k, Paket& p) const
    {
        for (std::size_t i = 0; i < p.anzahl; ++i) {
            Paket::Eintrag& e = p.einträge[i];
            l_.Vorverarbeiten(k, std::string_view(p.text).substr(e.off, e.len), e.ergebnis);
        }
    }
    void Arbeiten()
    {
        Arbeitskontext k;
        for (;;) {
            Paket* p = nullptr;
            {
                std::unique_lock<std::mutex> g(m_);
                arbeit_.wait(g, [&] { return ende_ || !warteschlange_.empty(); });
                if (ende_)
                    return;
                p = warteschlange_.front();
                warteschlange_.pop_front();
            }
            Bearbeiten(k, *p);
            {
                std::lock_guard<std::mutex> g(m_);
                p->fertig = true;
            }
            fertig_.notify_all();
        }
    }
    void Vorladen(const ObjektErgebnis& e) const
    {
        for (const Schritt& s : e.schritte)
            if (s.art == Schritt::Art::Zeile && s.hash)
                l_.idFilter_.Vorladen(s.hash);
    }
    void Anhalten()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            ende_ = true;
            angehalten_ = true;
            warteschlange_.clear();
        }
        arbeit_.notify_all();
        fertig_.notify_all();
        frei_cv_.notify_all();
    }
    void Einreihen(Auftrag a)
    {
        if (direkt_) {
            Erledigen(a);
            return;
        }
        {
            std::lock_guard<std::mutex> g(m_);
            reihe_.push_back(std::move(a));
        }
        reihe_cv_.notify_one();
    }
    // Reading thread: a packet to fill, waiting while all are in use.
    Paket* NeuesPaket()
    {
        Paket* p = nullptr;
        {
            std::unique_lock<std::mutex> g(m_);
            if (frei_.empty() && alle_.size() < höchstens_) {
                alle_.push_back(std::make_unique<Paket>());
                p = alle_.back().get();
            } else {
                frei_cv_.wait(g, [&] { return !frei_.empty() || angehalten_; });
                if (angehalten_)
                    throw Angehalten{};
                p = frei_.back();
                frei_.pop_back();
            }
        }
        p->text.clear();
        p->anzahl = 0;
        p->fertig = false;
        return p;
    }
    // Reading thread: the packet being filled goes to the workers and into the order.
    void Abgeben()
    {
        if (!aktuell_)
            return;
        Paket* p = aktuell_;
        aktuell_ = nullptr;
        if (p->anzahl == 0) {
            std::lock_guard<std::mutex> g(m_);
            frei_.push_back(p);
            return;
        }
        if (threads_.empty()) {
            Bearbeiten(kontextLeser_, *p);
            std::lock_guard<std::mutex> g(m_);
            p->fertig = true;
        } else {
            {
                std::lock_guard<std::mutex> g(m_);
                warteschlange_.push_back(p);
            }
            arbeit_.notify_one();
        }
        Auftrag a;
        a.paket = p;
        Einreihen(std::move(a));
    }
    // Main thread: everything in file order, until the reading thread ends.
    void Hauptschleife()
    {
        for (;;) {
            Auftrag a;
            {
                std::unique_lock<std::mutex> g(m_);
                while (reihe_.empty()) {
                    g.unlock();
                    l_.Ereignisse();
                    g.lock();
                    reihe_cv_.wait_for(g, std::chrono::milliseconds(50), [&] { return !reihe_.empty(); });
                }
                a = std::move(reihe_.front());
                reihe_.pop_front();
            }
            if (a.ende) {
                if (a.fehler)
                    std::rethrow_exception(a.fehler);
                return;
            }
            Erledigen(a);
        }
    }
    // Main thread: one packet or request, its turn come.
    void Erledigen(Auftrag& a)
    {
        if (a.paket) {
            Paket* p = a.paket;
            {
                std::unique_lock<std::mutex> g(m_);
                while (!p->fertig) {
                    g.unlock();
                    l_.Ereignisse();
                    g.lock();
                    fertig_.wait_for(g, std::chrono::milliseconds(50), [&] { return p->fertig; });
                }
            }
            constexpr std::size_t Voraus = 8;
            for (std::size_t i = 0; i < std::min(Voraus, p->anzahl); ++i)
                Vorladen(p->einträge[i].ergebnis);
            for (std::size_t i = 0; i < p->anzahl; ++i) {
                if (i + Voraus < p->anzahl)
                    Vorladen(p->einträge[i + Voraus].ergebnis);
                l_.Nachverarbeiten(p->einträge[i].ergebnis);
            }
            {
                std::lock_guard<std::mutex> g(m_);
                frei_.push_back(p);
            }
            frei_cv_.notify_one();
            l_.Ereignisse();
            return;
        }
        a.f();
        if (a.erledigt) {
            {
                std::lock_guard<std::mutex> g(m_);
                *a.erledigt = true;
            }
            fertig_.notify_all();
        }
    }

    NasLeser& l_;
    std::vector<std::thread> threads_;
    std::thread leser_;
    std::mutex m_;
    std::condition_variable arbeit_, fertig_, frei_cv_, reihe_cv_;
    std::deque<Paket*> warteschlange_;   // waiting for a worker
    std::deque<Auftrag> reihe_;          // for the main thread, in file order
    std::vector<std::unique_ptr<Paket>> alle_;
    std::vector<Paket*> frei_;
    Paket* aktuell_ = nullptr;           // reading thread
    std::size_t höchstens_ = 3;
    bool ende_ = false, angehalten_ = false;
    bool direkt_ = false;                // the reading runs on the main thread
    Arbeitskontext kontextLeser_, kontextHaupt_;
    ObjektErgebnis einzeln_;
};

}  // namespace nasleser
