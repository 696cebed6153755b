// The updater's pure rules: version order, the feed document, Ed25519
// verification and where an update is written.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include "webshell/updater/feed.h"
#include "webshell/updater/install.h"
#include "webshell/updater/signature.h"
#include "webshell/updater/version.h"

namespace webshell::updater {
namespace {

// Two digits make one byte, so "af82" gives 2 bytes. The empty text is valid and gives an empty
// vector, which the first signature vector needs for its message.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> out(hex.size() / 2);
    std::size_t n = 0;
    EXPECT_EQ(sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &n, nullptr), 0);
    out.resize(n);
    return out;
}

std::string base64(const unsigned char* data, std::size_t size) {
    // The length libsodium gives includes the closing NUL: 32 bytes need 44 characters and so 45
    // places. The NUL is cut off again below, or it would end up inside the PEM text.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A public key as Node and OpenSSL write it: SubjectPublicKeyInfo in PEM.
std::string pemOf(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> der = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
    // The 12 fixed bytes are followed by the 32 of the key, 44 in all, which is 60 characters in
    // base64.
    der.insert(der.end(), raw.begin(), raw.end());
    return "-----BEGIN PUBLIC KEY-----\n" + base64(der.data(), der.size()) + "\n-----END PUBLIC KEY-----\n";
}

// A text that does not parse is recorded as a failure, but a default Version is returned so that
// the rest of the test still runs.
Version v(const char* text) {
    auto parsed = parseVersion(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(Version{});
}

// Among the pairs: beta.2 comes before beta.11 because numbers compare as numbers, alpha.1 before
// alpha.beta because a number ranks below a word, and a pre-release before its release.
TEST(UpdaterVersion, OrdersAsSemanticVersions) {
    // Each row is strictly older than the next.
    const std::vector<const char*> ascending = {
        "0.0.9",      "0.1.0-alpha",  "0.1.0-alpha.1", "0.1.0-alpha.beta",
        "0.1.0-beta", "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1",
        "0.1.0",      "0.1.1",        "0.2.0",         "0.10.0",
        "1.0.0",      "10.0.0",
    };
    // Neighbours are compared both ways round, so a comparison that gives the same sign for either
    // order fails. The bound is written i + 1 < size because size() - 1 would wrap round for an
    // empty list.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(compareVersions(v(ascending[i]), v(ascending[i + 1])), 0)
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(compareVersions(v(ascending[i + 1]), v(ascending[i])), 0)
            << ascending[i + 1] << " > " << ascending[i];
    }
    // Build data after the plus sign does not count in the order, and a leading v is accepted.
    EXPECT_EQ(compareVersions(v("1.2.3+build.7"), v("v1.2.3")), 0);
}

// Covers too few and too many parts, leading zeros in a part or in a numeric pre-release, empty
// identifiers, and a trailing space, which is refused and not trimmed.
TEST(UpdaterVersion, RefusesWhatIsNotAVersion) {
    for (const char* bad : {"", "dev", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01",
                            "1.2.3-a..b", "1.2.3+", "-1.2.3", "1.2.3 "}) {
        EXPECT_FALSE(parseVersion(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(UpdaterSignature, VerifiesTheRfc8032Vectors) {
    struct Vector {
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    const Vector vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25"
         "bf5f0595bbe24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387"
         "b2eaeb4302aeeb00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7"
         "c15e9716ed28dc027beceea1ec40a"},
    };
    // Each vector must verify as it stands before it is altered; otherwise the refusals further
    // down would prove nothing.
    for (const auto& vec : vectors) {
        // Through the same path a release takes: PEM key, base64 signature.
        auto key = parsePublicKeyPem(pemOf(fromHex(vec.publicKey)));
        ASSERT_TRUE(key.ok()) << key.error().message();
        const auto rawSig = fromHex(vec.signature);
        const auto sig = parseSignatureBase64(base64(rawSig.data(), rawSig.size()));
        ASSERT_TRUE(sig.has_value());
        auto message = fromHex(vec.message);
        EXPECT_TRUE(verifySignature(key.value(), message, *sig)) << vec.publicKey;

        // One changed bit anywhere makes it fail.
        auto badSig = *sig;
        // Flips the lowest bit of one byte in a copy. The good signature is left alone because the
        // checks below use it again.
        badSig[7] ^= 0x01;
        EXPECT_FALSE(verifySignature(key.value(), message, badSig));
        auto longer = message;
        // A zero byte at the end makes a different message, so the length counts as well as the
        // content. For the first vector the message grows from 0 bytes to 1.
        longer.push_back(0x00);
        EXPECT_FALSE(verifySignature(key.value(), longer, *sig));
        auto otherKey = key.value();
        // The changed bytes may or may not still be a usable key; in either case the answer must
        // be a refusal.
        otherKey[0] ^= 0x01;
        EXPECT_FALSE(verifySignature(otherKey, message, *sig));
    }
}

TEST(UpdaterSignature, RefusesKeysThatAreNotEd25519PublicKeys) {
    const auto raw = fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const std::string good = pemOf(raw);
    // The same raw bytes are accepted when correctly wrapped, so the refusals below come from the
    // wrapping and not from the key itself.
    EXPECT_TRUE(parsePublicKeyPem(good).ok());
    // An X25519 key has another algorithm id (1.3.101.110).
    std::vector<unsigned char> x25519 = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03,
                                         0x2b, 0x65, 0x6e, 0x03, 0x21, 0x00};
    // The key bytes are the same as in the good key; the algorithm id is the one difference, so a
    // parser that checks only the length would accept this.
    x25519.insert(x25519.end(), raw.begin(), raw.end());
    // The entries fail at different steps: no PEM frame, a body that is not base64, another
    // algorithm, and a bare 32-byte key without the structure around it.
    const std::vector<std::string> bad = {
        "",
        "MCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=",  // no PEM block
        "-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\n" + base64(x25519.data(), x25519.size()) +
            "\n-----END PUBLIC KEY-----\n",
        "-----BEGIN PUBLIC KEY-----\n" + base64(raw.data(), raw.size()) + "\n-----END PUBLIC KEY-----\n",
    };
    for (const auto& pem : bad) {
        auto key = parsePublicKeyPem(pem);
        ASSERT_FALSE(key.ok()) << pem;
        EXPECT_TRUE(key.error().message().starts_with("updater: invalid public key: "))
            << key.error().message();
    }
    EXPECT_FALSE(parseSignatureBase64(base64(raw.data(), raw.size())).has_value());  // 32 bytes, not 64
}

// A well-formed signature (64 zero bytes); these feeds are never verified.
std::string sig64() {
    // Each A stands for six zero bits. 64 bytes are 512 bits, which take 86 characters, and two
    // padding signs bring the text to 88.
    return std::string(86, 'A') + "==";
}

// Builds one release entry. The platforms text is pasted in as it is, so several artifacts are
// joined with a comma by the caller, and nothing is escaped.
std::string release(const std::string& version, const std::string& platforms) {
    return R"({"version":")" + version + R"(","notes":"n","pub_date":"2026-12-01T00:00:00Z","platforms":{)" +
           platforms + "}}";
}
// The size is pasted without quotes, so a case can pass "-1" as a number or a quoted 10 as text.
// The defaults make a valid entry, and a case replaces just the part it wants to break.
std::string artifact(const std::string& platform, const std::string& url = "https://u.example/f",
                     const std::string& size = "10", const std::string& sig = sig64()) {
    return "\"" + platform + R"(":{"url":")" + url + R"(","size":)" + size + R"(,"signature":")" + sig +
           "\"}";
}
// Takes the entries of the list as raw text, so "1" gives a list that holds a number instead of a
// release.
std::string feed(const std::string& releases) {
    return R"({"channel":"stable","releases":[)" + releases + "]}";
}

FeedRules rules() {
    return {"stable", "linux-x86_64", false};
}

// One bad entry refuses the whole feed, even beside a good one. The message names the place,
// counting from zero: a bad second release is reported as releases[1].
TEST(UpdaterFeed, RefusesBadDocumentsAsAWhole) {
    struct Case {
        const char* what;
        std::string doc;
        const char* reason;
    };
    const std::string good = release("0.1.1", artifact("linux-x86_64"));
    const std::vector<Case> cases = {
        {"not JSON", "{", "not JSON"},
        {"a list", "[]", "not an object"},
        {"other channel", R"({"channel":"beta","releases":[]})", "channel"},
        {"no releases", R"({"channel":"stable"})", "releases must be a list"},
        {"release not an object", feed("1"), "releases[0] is not an object"},
        {"bad version", feed(good + "," + release("1.0", artifact("linux-x86_64"))), "releases[1].version"},
        {"no platforms", feed(R"({"version":"0.1.1"})"), "platforms"},
        {"notes not text", feed(R"({"version":"0.1.1","notes":3,"platforms":{}})"), "notes"},
        {"http file", feed(release("0.1.1", artifact("linux-x86_64", "http://u.example/f"))), "url"},
        {"relative file", feed(release("0.1.1", artifact("linux-x86_64", "/f"))), "url"},
        {"negative size", feed(release("0.1.1", artifact("linux-x86_64", "https://u/f", "-1"))), "size"},
        {"size as text", feed(release("0.1.1", artifact("linux-x86_64", "https://u/f", "\"10\""))), "size"},
        {"short signature", feed(release("0.1.1", artifact("linux-x86_64", "https://u/f", "10", "AAAA"))),
         "signature"},
        {"signature not base64", feed(release("0.1.1", artifact("linux-x86_64", "https://u/f", "10", "@@"))),
         "signature"},
        // A broken entry for another platform still makes the feed suspect.
        {"other platform broken",
         feed(release("0.1.1", artifact("linux-x86_64") + "," + artifact("win-x64", "x"))),
         "platforms.win-x64.url"},
    };
    for (const auto& c : cases) {
        auto parsed = parseFeed(c.doc, rules());
        ASSERT_FALSE(parsed.ok()) << c.what;
        EXPECT_TRUE(parsed.error().message().starts_with("updater: invalid feed: "))
            << parsed.error().message();
        // The reason may stand anywhere after the common prefix, so these cases fix which field is
        // blamed but not the full wording.
        EXPECT_NE(parsed.error().message().find(c.reason), std::string::npos)
            << c.what << ": " << parsed.error().message();
    }
}

// A running 0.1.0 could take 0.1.1, 0.2.0 or 0.2.1-rc.1, and the last is the newest. 0.3.0 is
// higher but has no file for linux-x86_64.
TEST(UpdaterFeed, OffersOnlyTheNewestStrictlyNewerReleaseForThisPlatform) {
    // The release to offer is the fourth of five, so taking the first or the last entry of the
    // list would fail.
    const std::string doc = feed(release("0.1.1", artifact("linux-x86_64", "https://u/011")) + "," +
                                 release("0.3.0", artifact("linux-aarch64", "https://u/030")) + "," +
                                 release("0.2.0", artifact("linux-x86_64", "https://u/020", "77")) + "," +
                                 release("0.2.1-rc.1", artifact("linux-x86_64", "https://u/021rc")) + "," +
                                 release("0.0.9", artifact("linux-x86_64", "https://u/009")));
    auto releases = parseFeed(doc, rules());
    ASSERT_TRUE(releases.ok()) << releases.error().message();

    struct Case {
        const char* running;
        const char* offered;  // nullptr: nothing
    };
    // The same version is not an update, and 0.2.1 is already past its own rc.1. The beta is older
    // than that rc, so it is offered it.
    for (const Case& c : {Case{"0.1.0", "0.2.1-rc.1"}, Case{"0.2.1-rc.1", nullptr}, Case{"0.2.1", nullptr},
                          Case{"0.2.1-beta", "0.2.1-rc.1"}, Case{"9.0.0", nullptr}}) {
        const auto found = newestUpdate(releases.value(), v(c.running));
        if (c.offered == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.running << " was offered " << (found ? found->version : "");
        } else {
            ASSERT_TRUE(found.has_value()) << c.running;
            EXPECT_EQ(found->version, c.offered) << c.running;
            // Both rows that get an offer expect the same release, so one address serves for them.
            EXPECT_EQ(found->artifact->url, "https://u/021rc");
        }
    }
    // The aarch64-only release is never offered here, however new.
    auto withoutRc = parseFeed(feed(release("0.2.0", artifact("linux-x86_64", "https://u/020", "77")) + "," +
                                    release("0.3.0", artifact("linux-aarch64"))),
                               rules());
    ASSERT_TRUE(withoutRc.ok());
    const auto found = newestUpdate(withoutRc.value(), v("0.1.0"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->version, "0.2.0");
    // 77 differs from the default of 10, so the size must come from the chosen release's own
    // artifact.
    EXPECT_EQ(found->artifact->size, 77U);
    EXPECT_EQ(found->notes, "n");
}

TEST(UpdaterFeed, AcceptsPlainHttpOnlyOnLoopbackWhenAllowed) {
    struct Case {
        const char* url;
        bool allowed;      // with loopback http allowed
        bool allowedProd;  // without
    };
    for (const Case& c :
         {Case{"https://updates.example/a", true, true}, Case{"HTTPS://x/a", true, true},
          Case{"http://127.0.0.1:8080/f", true, false}, Case{"http://localhost/f", true, false},
          Case{"http://[::1]:9/f", true, false}, Case{"http://127.0.0.1.evil.example/f", false, false},
          Case{"http://user@127.0.0.1/f", true, false}, Case{"http://example.com/f", false, false},
          Case{"ftp://127.0.0.1/f", false, false}, Case{"file:///etc/passwd", false, false},
          Case{"https:///nohost", false, false}, Case{"127.0.0.1/f", false, false}}) {
        EXPECT_EQ(urlAllowed(c.url, true), c.allowed) << c.url;
        EXPECT_EQ(urlAllowed(c.url, false), c.allowedProd) << c.url;
    }
}

// Before a restart's execv: children that already ended, that end when asked and that
// refuse to are all gone and collected, so none can pass to the new image as a zombie.
TEST(UpdaterRestart, EndsAndCollectsEveryChildProcess) {
    // Ends at once and stays a zombie until someone waits for it. The children leave through _exit
    // so that they do not run the test program's exit handlers or flush its buffers a second time.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    // Sleeps with the default handling of SIGTERM, so the request alone ends it.
    const pid_t polite = ::fork();
    if (polite == 0) {
        ::pause();
        ::_exit(0);
    }
    // Lets the parent wait until the stubborn child ignores SIGTERM. Without it the signal could
    // come before the handler is set, and the child would end like the polite one.
    std::array<int, 2> ready{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    const pid_t stubborn = ::fork();
    if (stubborn == 0) {
        ::signal(SIGTERM, SIG_IGN);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) {
            ::_exit(1);
        }
        // pause() returns after a handled signal, so the loop keeps the child alive until it is
        // killed by a signal it cannot ignore.
        for (;;) {
            ::pause();
        }
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    siginfo_t info{};
    // WNOWAIT waits for the child to end but leaves it uncollected, so it is still there for
    // endChildProcesses() to gather.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);  // a zombie now
    ::close(ready[0]);
    ::close(ready[1]);

    // The 200 ms are the time given to children that were asked to end; the stubborn one outlasts
    // it and has to be killed.
    const auto children = endChildProcesses(std::chrono::milliseconds(200));
    // The three children are the ones forked above. The count covers the whole process, so another
    // child left over from an earlier test would change it.
    EXPECT_EQ(children.collected, 3);
    EXPECT_EQ(children.terminated, 2);
    EXPECT_EQ(children.killed, 1);
    // The result tells the cases apart: 0 would mean a child is still running and a pid that a
    // zombie was left. -1 with ECHILD means there are no children; errno is read before another
    // call can change it.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The four paths are worked out from the executable's path. The temporary file shares its folder,
// so moving it into place need not cross file systems.
TEST(UpdaterInstall, WritesBesideTheExecutableAndKeepsThePreviousOne) {
    const auto plan = planInstall("/opt/app/bin/virelant");
    EXPECT_EQ(plan.target, "/opt/app/bin/virelant");
    EXPECT_EQ(plan.previous, "/opt/app/bin/virelant.previous");
    EXPECT_EQ(plan.folder, "/opt/app/bin");
    EXPECT_EQ(plan.tempPrefix, "/opt/app/bin/.virelant-update-");
}

}  // namespace
}  // namespace webshell::updater
