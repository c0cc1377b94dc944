// Service addresses: the origin a login belongs to (as libcurl connects, not as the text
// looks), and the masked form for protocols and messages.
#include "common/dienste/adresse.h"

#include <gtest/gtest.h>

namespace {

TEST(Adresse, Ursprung)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"http://127.0.0.1:8080/wms?x=1", "http://127.0.0.1:8080"},
        {"HTTP://Geo.Example.ORG/wms", "http://geo.example.org:80"},
        {"https://geo.example.org/wms", "https://geo.example.org:443"},
        {"https://geo.example.org:443/x", "https://geo.example.org:443"},
        // The host after the last "@" is the one connected to.
        {"http://geo.example.org@fremd.example.net/wms", "http://fremd.example.net:80"},
        {"http://nutzer:pw@geo.example.org/wms", "http://geo.example.org:80"},
        // A backslash goes to the request encoded: the host after "@" is the one connected to.
        {"http://fremd.example.net\\@geo.example.org/", "http://geo.example.org:80"},
        {"ftp://geo.example.org/x", ""},
        {"file:///etc/passwd", ""},
        {"geo.example.org/wms", ""},
        // The zone of a link-local address names the interface, and so another host.
        {"http://[fe80::1%25eth0]:8080/wms", "http://[fe80::1%25eth0]:8080"},
        {"http://[FE80::1]/wms", "http://[fe80::1]:80"},
        {"", ""},
    };
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(AdresseUrsprung(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;

    EXPECT_TRUE(GleicherUrsprung("http://127.0.0.1:8080/wms", "http://127.0.0.1:8080/legende?a=b"));
    EXPECT_TRUE(GleicherUrsprung("http://geo.example.org/wms", "http://GEO.example.org:80/x"));
    EXPECT_FALSE(GleicherUrsprung("http://127.0.0.1:8080/wms", "http://127.0.0.1:8081/wms"));
    EXPECT_FALSE(GleicherUrsprung("http://geo.example.org/wms", "https://geo.example.org/wms"));
    // A prefix of the text is no proof: "geo.example.org.fremd.net" is another host.
    EXPECT_FALSE(GleicherUrsprung("http://geo.example.org", "http://geo.example.org.fremd.net/wms"));
    EXPECT_FALSE(GleicherUrsprung("", ""));
    EXPECT_FALSE(GleicherUrsprung("http://[fe80::1%25eth0]:8080/wms", "http://[fe80::1%25eth1]:8080/wms"));
    EXPECT_FALSE(GleicherUrsprung("http://[fe80::1%25eth0]:8080/wms", "http://[fe80::1]:8080/wms"));
    EXPECT_TRUE(GleicherUrsprung("http://[fe80::1%25eth0]:8080/wms", "http://[fe80::1%25eth0]:8080/legende"));
}

TEST(Adresse, Maskieren)
{
    const std::pair<const char*, const char*> fälle[] = {
        {"http://nutzer:geheim@host:81/wms?REQUEST=GetMap", "http://***:***@host:81/wms?REQUEST=GetMap"},
        {"https://nutzer@host/wms", "https://***@host/wms"},
        {"http://host/wms?USERNAME=a&PASSWORD=geheim&apikey=k1&token=t&x=1",
         "http://host/wms?USERNAME=a&PASSWORD=***&apikey=***&token=***&x=1"},
        // An "@" in the query is no login.
        {"http://host/wms?mail=a@b", "http://host/wms?mail=a@b"},
        {"http://127.0.0.1:8080/wms?SERVICE=WMS&LAYERS=a,b", "http://127.0.0.1:8080/wms?SERVICE=WMS&LAYERS=a,b"},
        // After ";" and "#" as after "&"; the fragment of a sign-in answer included.
        {"http://host/wms?a=1;pw=geheim;b=2", "http://host/wms?a=1;pw=***;b=2"},
        {"http://host/wms?a=1#token=t1&x=2", "http://host/wms?a=1#token=***&x=2"},
        {"https://host/#access_token=t1", "https://host/#access_token=***"},
        {"http://u:p@host#sig=s", "http://***:***@host#sig=***"},
        // Without a scheme.
        {"//nutzer:geheim@host/wms?x=1", "//***:***@host/wms?x=1"},
        // An "@" in a path after the host is no login.
        {"http://host/a@b?c=1", "http://host/a@b?c=1"},
        // libcurl logs in with one to three slashes after the scheme.
        {"http:/nutzer:geheim@host/wms", "http:/***:***@host/wms"},
        {"HTTPS:/nutzer@host/wms", "HTTPS:/***@host/wms"},
        {"http:///nutzer:geheim@host/wms?x=1", "http:///***:***@host/wms?x=1"},
        {"http:/\\nutzer:geheim@host/wms", "http:/***:***@host/wms"},
        // Servers decode a parameter's name before they read it, also twice encoded.
        {"http://host/wms?pass%77ord=geheim&x=1", "http://host/wms?pass%77ord=***&x=1"},
        {"http://host/wms?%74oken=t1", "http://host/wms?%74oken=***"},
        {"http://host/wms?%2574oken=t1&%41PIKEY=k", "http://host/wms?%2574oken=***&%41PIKEY=***"},
        {"http://host/wms?%70w=geheim;la%79ers=a", "http://host/wms?%70w=***;la%79ers=a"},
        // A further "?" in the query separates parameters as "&" does.
        {"http://host/wms?a=1?token=t1", "http://host/wms?a=1?token=***"},
        {"http://host/wms?a=1?b=2?pw=geheim&c=3", "http://host/wms?a=1?b=2?pw=***&c=3"},
        {"http:/u:p@host/w?a=1?pass%77ord=x", "http:/***:***@host/w?a=1?pass%77ord=***"},
        // Where libcurl guesses the scheme it logs in as well: without a scheme, and after a
        // scheme without slash (the whole start is then the login).
        {"amtsnutzer:Geheim@host/wms?x=1", "***:***@host/wms?x=1"},
        {"amtsnutzer@host:8080/wms", "***@host:8080/wms"},
        {"http:amtsnutzer:Geheim@host/wms", "***:***@host/wms"},
        {"HTTPS:amtsnutzer@host/wms", "***:***@host/wms"},
        {"  amtsnutzer:Geheim@host/wms", "  ***:***@host/wms"},
        // Encoded letters before the "@" (the request's bytes differ from the text there).
        {"nützer:gehéim@hóst/wms?a=ü", "***:***@hóst/wms?a=ü"},
        {"http://nützer:geh eim@host/", "http://***:***@host/"},
        // What http takes as the user, ";" and all; the options of a scheme that has them.
        {"http://u;AUTH=x:pw@h/", "http://***:***@h/"},
        {"imap://u;AUTH=x:pw@h/", "imap://***:***@h/"},
        {"http://:pw@h/", "http://***:***@h/"},
        // libcurl refuses these, but they go to the protocol as written.
        {"http://u:pw@h:abc/wms", "http://***:***@h:abc/wms"},
        {"http://u:pw@h@x/wms", "http://***:***@x/wms"},
        // An address later in the query does not hide the parameters before it.
        {"host/wms?token=t1&next=http://x/y", "host/wms?token=***&next=http://x/y"},
        {"amtsnutzer:Geheim@host/wms?jwt=e.y.z&SID=4711&code=c1&LAYERS=a",
         "***:***@host/wms?jwt=***&SID=***&code=***&LAYERS=a"},
    };
    for (const auto& [ein, aus] : fälle)
        EXPECT_EQ(AdresseMaskieren(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;

    // Every name that carries a secret, in any case; a short name only as a whole, so its
    // neighbours stay readable.
    const std::pair<const char*, bool> namen[] = {
        {"Passwort", true}, {"passwd", true},   {"password", true}, {"pw", true},       {"PW", true},
        {"pwd", true},      {"pass", true},     {"token", true},    {"ACCESS_TOKEN", true}, {"key", true},
        {"apiKey", true},   {"keys", true},     {"kennwort", true}, {"KENNWORT", true}, {"auth", true},
        {"Authorization", true}, {"sig", true}, {"Sig", true},      {"signature", true}, {"X-Amz-Signature", true},
        {"secret", true},   {"pwx", false},     {"apw", false},     {"sigma", false},   {"passage", false},
        {"layers", false},  {"user", false},    {"service", false},
        {"jwt", true},      {"id_jwt", true},   {"bearer", true},   {"Bearer_Token", true}, {"session", true},
        {"SESSIONID", true}, {"sid", true},     {"SID", true},      {"code", true},     {"Code", true},
        {"side", false},    {"sidx", false},    {"codec", false},   {"encode", false},  {"zipcode", false},
    };
    for (const auto& [name, geheim] : namen) {
        const QString n = QString::fromUtf8(name);
        EXPECT_EQ(AdresseMaskieren("http://h/w?x=1&" + n + "=wert7&y=2"),
                  "http://h/w?x=1&" + n + (geheim ? "=***&y=2" : "=wert7&y=2"))
            << name;
    }

    EXPECT_EQ(AdressenMaskieren("12:00, Ebene: URL: http://u:pw@h/w?a=1\r\nName: c:/x"),
              "12:00, Ebene: URL: http://***:***@h/w?a=1\r\nName: c:/x");
    EXPECT_EQ(AdressenMaskieren("Anfrage: //u:pw@h/w?key=k1 und a//b"), "Anfrage: //***:***@h/w?key=*** und a//b");
    EXPECT_EQ(AdressenMaskieren("Fehler 404 bei http:/u:pw@h/w?a=1?%74oken=t"),
              "Fehler 404 bei http:/***:***@h/w?a=1?%74oken=***");
}

}  // namespace
