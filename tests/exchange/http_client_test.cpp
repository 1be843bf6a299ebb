// Win32Http on libcurl against the loopback fake server: the request text on
// the wire, each transport fault, cancel at each phase,
// time-outs, the size cap, redirects, proxies and certificate refusals.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "exchange/http.h"
#include "exchange/stream_memory.h"
#include "exchange/win32_http.h"
#include "http_fake_server.h"
#include "support/test_env.h"

namespace tallowmere::exchange {
namespace {

using namespace std::chrono_literals;
using test::FakeConnection;
using test::FakeHttpServer;
using test::FakeRequest;
using test::TestCertificates;

// These are the lower-case and upper-case proxy variables. The suite clears them all so that a
// proxy set on the machine cannot reroute the loopback tests.
const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy",
                                       "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};

// Returns the test certificate set made from the certs folder under the test root. Each call
// passes the same folder.
const TestCertificates& Certificates() {
    return TestCertificates::Make(test::TestRoot() + "/certs");
}

// Reads a stream to its end, appending each block as soon as ReadBlock hands it back.
std::string ReadAll(Stream& stream) {
    std::string out;
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    while (stream.ReadBlock(data, length))
        out.append(reinterpret_cast<const char*>(data), length);
    return out;
}

std::string StreamText(HttpResponse& response) {
    if (!response.stream || !response.stream->Seek(0))
        return "<none>";
    return ReadAll(*response.stream);
}

std::string BodyText(HttpResponse& response) {
    Stream* body = GetBody(response);
    return body ? ReadAll(*body) : std::string("<none>");
}

// Entries of $TMPDIR: the response's temporary file never outlives it and is
// gone at once on every failure.
int TempEntries() {
    // Counts the entries of TMPDIR, or of /tmp when TMPDIR is unset. A folder that cannot be
    // opened gives -1 both at SetUp and at TearDown, so the two counts still match.
    const char* dir = getenv("TMPDIR");
    DIR* d = opendir(dir != nullptr ? dir : "/tmp");
    if (d == nullptr)
        return -1;
    int n = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // "." and ".." are left out, so the count covers only real files and folders.
        if (name != "." && name != "..")
            ++n;
    }
    closedir(d);
    return n;
}

// Builds a complete reply whose Content-Length is the body's size. extra goes just before the
// blank line, so it must be whole header lines, each ending in CR LF.
std::string Ok(std::string_view body, std::string_view extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extra) + "\r\n" + std::string(body);
}

// Builds a redirect with an empty body. The caller picks the code, and the reason text is always
// "Moved".
std::string Redirect(int code, std::string_view location) {
    return "HTTP/1.1 " + std::to_string(code) + " Moved\r\nLocation: " + std::string(location) +
           "\r\nContent-Length: 0\r\n\r\n";
}

// A progress callback that asks a function.
struct Asker {
    std::function<bool()> keepGoing;
    std::atomic<int> calls{0};
    // Static so that it fits the callback's plain function pointer and void pointer. It checks
    // that the client always reports done 0 and total -1, and counts each call. It returns true to
    // go on, so an Asker with no keepGoing never cancels.
    static bool Callback(void* self, int done, int total) {
        auto* a = static_cast<Asker*>(self);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(total, -1);
        ++a->calls;
        return !a->keepGoing || a->keepGoing();
    }
};

class HttpClientTest : public ::testing::Test {
  protected:
    // Runs once before any test. Making the certificates here means every test finds them ready
    // before it starts its server.
    static void SetUpTestSuite() {
        // The tests choose their proxy themselves.
        for (const char* name : kProxyVariables)
            unsetenv(name);
        Certificates();
    }

    // Each test gets its own client: a 5 s connect limit, a 3 s stall limit, and trust in the test
    // CA through testExtraCaFile. Tests that need other limits copy Settings, change them and call
    // SetSettings on this client.
    void SetUp() override {
        HttpSettings settings;
        settings.connectTimeout = 5s;
        settings.stallTime = 3s;
        settings.testExtraCaFile = Certificates().caFile;
        http_ = std::make_unique<Win32Http>(settings);
        // The TMPDIR count taken here is the baseline for TearDown, so a temporary file left
        // behind by any exchange fails the test.
        baseTempEntries_ = TempEntries();
    }

    // TearDown runs after the test body's locals are gone, so every response has been destroyed by
    // then and its temporary file must have gone with it.
    void TearDown() override { EXPECT_EQ(TempEntries(), baseTempEntries_); }

    // Sends a GET. A URL that SetUrl refuses is recorded as a test failure without stopping the
    // send.
    std::unique_ptr<HttpResponse> Get(const std::string& url, Asker* asker = nullptr) {
        HttpRequest request;
        request.SetMethod("GET");
        EXPECT_TRUE(request.SetUrl(url)) << url;
        if (asker != nullptr)
            request.SetProgressCallback(&Asker::Callback, asker);
        auto response = http_->Send(request);
        EXPECT_NE(response, nullptr);
        return response;
    }

    // Sends body as an HTTP/1.0 POST with the OFX content type, passing it through a memory
    // stream. An optional Asker turns on progress callbacks.
    std::unique_ptr<HttpResponse> Post(const std::string& url, const std::string& body,
                                       Asker* asker = nullptr) {
        HttpRequest request;
        request.SetMethod("POST");
        request.SetVersion("1.0");
        EXPECT_TRUE(request.SetUrl(url)) << url;
        request.SetContentType("application/x-ofx");
        auto stream = CreateMemoryStream();
        EXPECT_TRUE(stream->WriteText(body));
        request.SetBody(std::move(stream));
        if (asker != nullptr)
            request.SetProgressCallback(&Asker::Callback, asker);
        auto response = http_->Send(request);
        EXPECT_NE(response, nullptr);
        return response;
    }

    static FakeHttpServer::Options Tls(const std::string& cert, const std::string& key) {
        FakeHttpServer::Options options;
        options.certFile = cert;
        options.keyFile = key;
        return options;
    }

    // Checks the shape of every failed exchange: the error code is set, no stream is kept,
    // GetStatus gives the same code as errorCode, and there is no body.
    static void ExpectFailed(HttpResponse& response, int code) {
        EXPECT_EQ(response.errorCode, code) << response.errorText;
        EXPECT_EQ(response.stream, nullptr);
        EXPECT_EQ(GetStatus(response), code);
        EXPECT_EQ(GetBody(response), nullptr);
    }

    std::unique_ptr<Win32Http> http_;
    int baseTempEntries_ = 0;
};

// ---- The request text on the wire ----

TEST_F(HttpClientTest, GetRequestTextIsExact) {
    // Get never calls SetVersion, yet the request line says HTTP/1.0 and a "Content-Type: text"
    // header is sent. Both come from the request's defaults.
    FakeHttpServer server;
    server.Reply("/server/ombrel.php", Ok("<xml/>"));
    auto response = Get(server.Url("/server/ombrel.php?Action=banklist&Version=0"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    // GetStatus gives 0 for a 200 reply, so success reads as zero here; a 404 is returned as it
    // stands.
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(BodyText(*response), "<xml/>");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& r = requests[0];
    EXPECT_EQ(r.requestLine, "GET /server/ombrel.php?Action=banklist&Version=0 HTTP/1.0");
    // The request header block less what libcurl writes itself; no Accept,
    // User-Agent or Expect of libcurl's own.
    EXPECT_EQ(r.headerLines, (std::vector<std::string>{
                                 "Host: 127.0.0.1:" + std::to_string(server.Port()),
                                 "Content-Type: text",
                             }));
    EXPECT_EQ(r.body, "");
}

TEST_F(HttpClientTest, PostRequestTextAndBodyAreExact) {
    FakeHttpServer server;
    std::string reply = "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>";
    server.Reply("/ofx", Ok(reply, "Content-Type: application/x-ofx\r\n"));

    std::string body = "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><SIGNONMSGSRQV1>";
    for (int i = 0; i < 256; ++i)
        body += static_cast<char>(i);  // every byte value, NUL and CR/LF included
    body += std::string(100000, 'x');  // past libcurl's first send

    HttpRequest request;
    request.SetMethod("POST");
    request.SetVersion("1.0");
    ASSERT_TRUE(request.SetUrl(server.Url("/ofx")));
    request.SetContentType("application/x-ofx");
    // These lines go out in the order they were added, after Host and Content-Type.
    const char* lines[] = {
        "Accept: application/x-ofx, */*", "Accept-Language: en", "Connection: close",
        "User-Agent: Mozilla/5.0 (compatible; MSIE 5.01; Windows 2000; Tallowmere 4.0)"};
    for (const char* line : lines)
        ASSERT_TRUE(request.AddHeader(line));
    auto stream = CreateMemoryStream();
    ASSERT_TRUE(stream->Write(body.data(), body.size()));
    request.SetBody(std::move(stream));
    Asker asker;
    request.SetProgressCallback(&Asker::Callback, &asker);
    auto response = http_->Send(request);
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(BodyText(*response), reply);
    // An upload of over 100000 bytes must ask at least twice, and each call must pass the checks
    // in Asker::Callback.
    EXPECT_GE(asker.calls, 2);
    // The stored stream keeps the status line and headers ahead of the body that BodyText returns.
    EXPECT_EQ(StreamText(*response).substr(0, 17), "HTTP/1.1 200 OK\r\n");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& r = requests[0];
    EXPECT_EQ(r.requestLine, "POST /ofx HTTP/1.0");
    // The header order (Host, Content-Type, the four lines); libcurl puts
    // its Content-Length after the lines it was given.
    EXPECT_EQ(r.headerLines, (std::vector<std::string>{
                                 "Host: 127.0.0.1:" + std::to_string(server.Port()),
                                 "Content-Type: application/x-ofx",
                                 lines[0],
                                 lines[1],
                                 lines[2],
                                 lines[3],
                                 "Content-Length: " + std::to_string(body.size()),
                             }));
    // bodyComplete shows the server read the whole announced length. Since the body holds every
    // byte value, the equality check shows no NUL or line end was cut or changed.
    EXPECT_TRUE(r.bodyComplete);
    EXPECT_EQ(r.body, body);
}

// Each request here fails in Send with a specific code. The cases are a header holding a line
// break, the DELETE method, no URL, an ftp URL and a URL with user info. Where SetUrl returns
// false, Send reports the reason for that refusal.
TEST_F(HttpClientTest, RequestsTheClientWillNotSend) {
    HttpRequest injected;
    injected.SetMethod("GET");
    ASSERT_TRUE(injected.SetUrl("http://127.0.0.1:9/"));
    // AddHeader's result is not checked. Send must refuse the request whether or not the header
    // was stored.
    injected.AddHeader("X-A: 1\r\nX-Injected: 2");
    auto a = http_->Send(injected);
    ExpectFailed(*a, kHttpErrorInvalidParameter);

    HttpRequest method;
    method.SetMethod("DELETE");
    ASSERT_TRUE(method.SetUrl("http://127.0.0.1:9/"));
    ExpectFailed(*http_->Send(method), kHttpErrorInvalidParameter);

    HttpRequest noUrl;
    ExpectFailed(*http_->Send(noUrl), kInternetInvalidUrl);

    HttpRequest scheme;
    EXPECT_FALSE(scheme.SetUrl("ftp://127.0.0.1/x"));
    ExpectFailed(*http_->Send(scheme), kInternetUnrecognizedScheme);

    HttpRequest bad;
    EXPECT_FALSE(bad.SetUrl("http://u@127.0.0.1/x"));
    ExpectFailed(*http_->Send(bad), kInternetInvalidUrl);
}

// ---- Status and header parsing of real exchanges ----

TEST_F(HttpClientTest, NotFoundGivesTheStatus) {
    // No reply is set for /missing, so the fake server answers 404 with "not found". A 404 is
    // still a finished exchange, so errorCode stays 0.
    FakeHttpServer server;
    auto response = Get(server.Url("/missing"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 404);
    EXPECT_EQ(BodyText(*response), "not found");
}

TEST_F(HttpClientTest, InterimContinueIsDropped) {
    FakeHttpServer server;
    // The 100 interim reply is read and thrown away. The stored stream starts at the 200 reply, as
    // if no 100 had been sent.
    server.Reply("/ofx", "HTTP/1.1 100 Continue\r\n\r\n" + Ok("<OFX>final"));
    auto response = Post(server.Url("/ofx"), "<OFX>");
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(StreamText(*response), Ok("<OFX>final"));
    EXPECT_EQ(BodyText(*response), "<OFX>final");
}

TEST_F(HttpClientTest, BareLfHeadersAreNormalised) {
    FakeHttpServer server;
    // Header lines ended by a bare LF are stored with CR LF, while the LF bytes of the body are
    // kept as sent.
    server.Reply("/lf",
                 "HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 7\n\nab\ncd\n\n");
    auto response = Get(server.Url("/lf"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(StreamText(*response),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nab\ncd\n\n");
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(BodyText(*response), "ab\ncd\n\n");
}

TEST_F(HttpClientTest, ChunkedBodyIsDecoded) {
    FakeHttpServer server;
    // The body holds only the decoded chunk data: 5 bytes, then 0x1a = 26 bytes. The trailer after
    // the last chunk stays out of the stream.
    server.Reply("/chunked",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\n<OFX>\r\n1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\n");
    auto response = Get(server.Url("/chunked"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(BodyText(*response), "<OFX>abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(StreamText(*response).find("X-Trailer"), std::string::npos);
}

TEST_F(HttpClientTest, UnparseableStatusIsAnError) {
    FakeHttpServer server;
    // Each reply must fail as an invalid server response. The cases are a non-numeric status, a
    // four-digit status, status 700, a reply with no status line, and a connection closed with
    // nothing sent.
    server.Reply("/abc", "HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nok");
    server.Reply("/long", "HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok");
    server.Reply("/high", "HTTP/1.1 700 Odd\r\nContent-Length: 2\r\n\r\nok");
    server.Reply("/garbage", "<OFX><SIGNONMSGSRSV1>\r\n\r\n");
    server.Reply("/empty", "");
    for (const char* path : {"/abc", "/long", "/high", "/garbage", "/empty"}) {
        SCOPED_TRACE(path);
        auto response = Get(server.Url(path));
        ExpectFailed(*response, kHttpInvalidServerResponse);
    }
}

// ---- Bodies cut short or too large ----

TEST_F(HttpClientTest, CloseMidBodyOfAnnouncedLengthFails) {
    FakeHttpServer server;
    // The server sends only 400 of the 1000 bytes it announced and closes, so the exchange fails
    // as a reset connection and nothing is kept.
    server.Reply("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'a'));
    auto response = Get(server.Url("/cut"));
    ExpectFailed(*response, kInternetConnectionReset);
}

TEST_F(HttpClientTest, CloseMidChunkFails) {
    FakeHttpServer server;
    // The close comes inside a chunk announced as 0x100 bytes. The test asks only that IsFailure
    // count the code as a failure, not which code it is.
    server.Reply("/cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nabc");
    auto response = Get(server.Url("/cut"));
    EXPECT_NE(response->errorCode, 0);
    EXPECT_TRUE(http_->IsFailure(response->errorCode));
    EXPECT_EQ(response->stream, nullptr);
}

TEST_F(HttpClientTest, CloseDelimitedBodyEndsWhereTheServerStopped) {
    // Without a length the close is the end: the body is complete but short,
    // and the OFX parser upstream must refuse it.
    FakeHttpServer server;
    server.Reply("/short",
                 "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS>");
    auto response = Get(server.Url("/short"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    EXPECT_EQ(BodyText(*response), "<OFX><SIGNONMSGSRSV1><SONRS>");
}

TEST_F(HttpClientTest, ResponseOverTheCapFails) {
    // With a 64 KiB cap, 60000 bytes fit. The too-large error must come however the size shows
    // itself: announced in Content-Length, summed over chunks (50 × 4096 = 204800 bytes), or seen
    // only as bytes keep coming until the close.
    HttpSettings settings = http_->Settings();
    settings.maxResponseBytes = 64 * 1024;
    http_->SetSettings(settings);
    FakeHttpServer server;
    server.Reply("/fits", Ok(std::string(60000, 'f')));
    server.Reply("/announced", Ok(std::string(200000, 'a')));
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 50; ++i)
        chunked += "1000\r\n" + std::string(4096, 'c') + "\r\n";
    chunked += "0\r\n\r\n";
    server.Reply("/chunked", chunked);
    server.Reply("/unannounced", "HTTP/1.0 200 OK\r\n\r\n" + std::string(200000, 'u'));

    auto fits = Get(server.Url("/fits"));
    ASSERT_EQ(fits->errorCode, 0) << fits->errorText;
    EXPECT_EQ(BodyText(*fits).size(), 60000u);
    fits.reset();
    for (const char* path : {"/announced", "/chunked", "/unannounced"}) {
        SCOPED_TRACE(path);
        auto response = Get(server.Url(path));
        ExpectFailed(*response, kHttpErrorTooLarge);
    }
}

TEST_F(HttpClientTest, TenMegabyteBodyGoesToTheTemporaryFile) {
    FakeHttpServer server;
    // The body repeats the alphabet, so a lost or reordered block would change the comparison.
    std::string big(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    server.Reply("/big", Ok(big));
    auto response = Get(server.Url("/big"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    // EXPECT_TRUE over == keeps gtest from printing ten megabytes when the bodies differ.
    EXPECT_TRUE(BodyText(*response) == big);
    // The file has no name left in TMPDIR while the response holds it.
    EXPECT_EQ(TempEntries(), baseTempEntries_);
}

// ---- Redirects ----

TEST_F(HttpClientTest, HttpToHttpRedirectIsFollowed) {
    FakeHttpServer server;
    // The 302 has a body of its own, which must not reach the stored stream.
    server.Reply("/old",
                 "HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 12\r\n\r\nmoved body!!");
    server.Reply("/new", Ok("<OFX>new"));
    auto response = Post(server.Url("/old"), "<OFX>request");
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(GetStatus(*response), 0);
    // Only the final response is kept.
    EXPECT_EQ(StreamText(*response), Ok("<OFX>new"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "POST /old HTTP/1.0");
    EXPECT_EQ(requests[1].requestLine, "GET /new HTTP/1.0");  // as WinINet did after a 302
}

TEST_F(HttpClientTest, HttpsToHttpRedirectIsRefused) {
    FakeHttpServer plain;
    plain.Reply("/ofx", Ok("<OFX>plain"));
    FakeHttpServer secure(Tls(Certificates().goodCert, Certificates().goodKey));
    // Two downgrades are refused: a Location pointing to the plain server, and one with the scheme
    // in upper case. So the scheme check ignores case.
    secure.Reply("/ofx", Redirect(302, plain.Url("/ofx")));
    secure.Reply("/upper",
                 Redirect(301, "HTTP://127.0.0.1:" + std::to_string(plain.Port()) + "/ofx"));
    for (const char* path : {"/ofx", "/upper"}) {
        SCOPED_TRACE(path);
        auto response = Post(secure.Url(path), "<OFX>secret");
        ExpectFailed(*response, kInternetHttpsToHttpOnRedirect);
    }
    EXPECT_EQ(plain.HeadsRead(), 0);  // the request never went out in the clear
}

TEST_F(HttpClientTest, HttpToHttpsToHttpIsRefused) {
    FakeHttpServer plain;
    FakeHttpServer secure(Tls(Certificates().goodCert, Certificates().goodKey));
    // The first plain request is allowed and the step up to https is followed, but the hop back to
    // plain is refused. So the plain server reads exactly one request head.
    plain.Reply("/start", Redirect(302, secure.Url("/hop")));
    secure.Reply("/hop", Redirect(302, plain.Url("/end")));
    plain.Reply("/end", Ok("end"));
    auto response = Get(plain.Url("/start"));
    ExpectFailed(*response, kInternetHttpsToHttpOnRedirect);
    EXPECT_EQ(plain.HeadsRead(), 1);
}

TEST_F(HttpClientTest, HttpsRedirectsAreFollowed) {
    FakeHttpServer secure(Tls(Certificates().goodCert, Certificates().goodKey));
    // A relative 307 on the secure server keeps POST and the body. The second half shows that a
    // plain server may still redirect up to https, and that redirect is followed.
    secure.Reply("/a", Redirect(307, "/b"));
    secure.Reply("/b", Ok("<OFX>b"));
    auto response = Post(secure.Url("/a"), "<OFX>again");
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(BodyText(*response), "<OFX>b");
    const auto requests = secure.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, "POST /b HTTP/1.0");  // 307 keeps the method and body
    EXPECT_EQ(requests[1].body, "<OFX>again");

    FakeHttpServer plain;
    plain.Reply("/up", Redirect(302, secure.Url("/b")));
    auto upgraded = Get(plain.Url("/up"));
    ASSERT_EQ(upgraded->errorCode, 0) << upgraded->errorText;
    EXPECT_EQ(BodyText(*upgraded), "<OFX>b");
}

TEST_F(HttpClientTest, RedirectLoopAndOtherSchemesFail) {
    FakeHttpServer server;
    server.Reply("/loop", Redirect(302, "/loop"));
    server.Reply("/ftp", Redirect(302, "ftp://127.0.0.1/x"));
    server.Reply("/file", Redirect(302, "file:///etc/passwd"));
    // A redirect to itself fails with kHttpRedirectFailed once the follow limit is passed.
    // Redirects to ftp or file fail as unrecognised schemes.
    auto loop = Get(server.Url("/loop"));
    ExpectFailed(*loop, kHttpRedirectFailed);
    EXPECT_EQ(server.HeadsRead(), 6);  // the first request and five redirects
    for (const char* path : {"/ftp", "/file"}) {
        SCOPED_TRACE(path);
        auto response = Get(server.Url(path));
        ExpectFailed(*response, kInternetUnrecognizedScheme);
    }
}

// ---- Time-outs ----

TEST_F(HttpClientTest, StallAfterTheHeadersTimesOut) {
    HttpSettings settings = http_->Settings();
    // With a 1 s stall time, a server that sends the head and five of 1000 body bytes and then
    // waits must end in a time-out well inside 5 s. WaitForPeerClose holds the connection open
    // until the client gives up.
    settings.stallTime = 1s;
    http_->SetSettings(settings);
    FakeHttpServer server;
    server.Handle("/stall", [](FakeConnection& c, const FakeRequest&) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<OFX>");
        c.WaitForPeerClose();
    });
    const auto start = test::SteadyClock::now();
    auto response = Get(server.Url("/stall"));
    ExpectFailed(*response, kInternetTimeout);
    EXPECT_LT(test::SteadyClock::now() - start, 5s);
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
    HttpSettings settings = http_->Settings();
    settings.stallTime = 1s;
    http_->SetSettings(settings);
    FakeHttpServer server;
    // This server reads the request and sends nothing, so the stall limit also covers the wait for
    // the first byte of a reply.
    server.Handle("/mute", [](FakeConnection& c, const FakeRequest&) { c.WaitForPeerClose(); });
    const auto start = test::SteadyClock::now();
    auto response = Post(server.Url("/mute"), "<OFX>");
    ExpectFailed(*response, kInternetTimeout);
    EXPECT_LT(test::SteadyClock::now() - start, 5s);
}

TEST_F(HttpClientTest, HandshakeThatNeverCompletesTimesOut) {
    HttpSettings settings = http_->Settings();
    settings.connectTimeout = 1s;
    http_->SetSettings(settings);
    FakeHttpServer::Options options;
    // A silent server accepts the connection and never answers the TLS hello, so the 1 s connect
    // limit must cover the handshake as well.
    options.silent = true;
    FakeHttpServer server(options);
    const auto start = test::SteadyClock::now();
    auto response = Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/ofx");
    ExpectFailed(*response, kInternetTimeout);
    EXPECT_LT(test::SteadyClock::now() - start, 6s);
}

TEST_F(HttpClientTest, RefusedConnection) {
    int port = 0;
    {
        FakeHttpServer server;  // a port that was just free, now closed
        port = server.Port();
    }
    // A refused connection must come back as kInternetCannotConnect, not as a time-out.
    auto response = Get("http://127.0.0.1:" + std::to_string(port) + "/");
    ExpectFailed(*response, kInternetCannotConnect);
}

// ---- Cancel at each phase ----

TEST_F(HttpClientTest, CancelBeforeConnecting) {
    FakeHttpServer server;
    Asker asker;
    // A callback that says stop at once ends the exchange after one question, before the server
    // accepts any connection.
    asker.keepGoing = [] { return false; };
    auto response = Post(server.Url("/ofx"), "<OFX>", &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
    EXPECT_EQ(asker.calls, 1);
    EXPECT_EQ(server.Accepted(), 0);  // no connection was made
}

TEST_F(HttpClientTest, CancelDuringTheTlsHandshake) {
    FakeHttpServer::Options options;
    options.silent = true;
    FakeHttpServer server(options);
    Asker asker;
    // keepGoing turns false once the silent server has accepted, so the cancel lands during the
    // handshake. The 3 s bound shows the client does not wait out its 5 s connect limit.
    asker.keepGoing = [&] { return server.Accepted() == 0; };
    const auto start = test::SteadyClock::now();
    auto response = Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/ofx", &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
    EXPECT_LT(test::SteadyClock::now() - start, 3s);
}

TEST_F(HttpClientTest, CancelDuringTheUpload) {
    FakeHttpServer server;
    // The server reads the header lines and then nothing: the body fills the
    // socket buffers and the upload stalls half-way.
    server.Handle(
        "/ofx", [](FakeConnection& c, const FakeRequest&) { c.Idle(); },
        /*readBody=*/false);
    Asker asker;
    // The cancel comes once the server has read the header lines, while most of the 32 MiB body is
    // still stuck.
    asker.keepGoing = [&] { return server.HeadsRead() == 0; };
    const std::string body(32 * 1024 * 1024, 'b');
    const auto start = test::SteadyClock::now();
    auto response = Post(server.Url("/ofx"), body, &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
    EXPECT_LT(test::SteadyClock::now() - start, 4s);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The server got less than the whole body, so the cancel stopped the upload midway.
    EXPECT_LT(requests[0].body.size(), body.size());
}

TEST_F(HttpClientTest, CancelWhileWaitingForTheResponse) {
    FakeHttpServer server;
    server.Handle("/ofx", [](FakeConnection& c, const FakeRequest&) { c.WaitForPeerClose(); });
    Asker asker;
    // The cancel comes once the server holds the full request and sends nothing back. bodyComplete
    // shows the upload finished before the cancel.
    asker.keepGoing = [&] { return server.Requests().empty(); };
    const auto start = test::SteadyClock::now();
    auto response = Post(server.Url("/ofx"), "<OFX>", &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
    EXPECT_LT(test::SteadyClock::now() - start, 3s);
    EXPECT_TRUE(server.Requests()[0].bodyComplete);
}

TEST_F(HttpClientTest, CancelDuringADribbledDownload) {
    FakeHttpServer server;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n";
    server.Handle("/slow", [&](FakeConnection& c, const FakeRequest&) {
        c.Send(head);
        c.Dribble(std::string(200, 'd'), 50ms);  // a byte every 50 ms
    });
    Asker asker;
    // The cancel comes once the head and three body bytes have gone out. At 50 ms a byte, all 200
    // bytes would take about 10 s, so ending inside 4 s shows the cancel lands mid-body.
    asker.keepGoing = [&] { return server.Sent() < static_cast<long>(head.size()) + 3; };
    const auto start = test::SteadyClock::now();
    auto response = Get(server.Url("/slow"), &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
    EXPECT_LT(test::SteadyClock::now() - start, 4s);
    EXPECT_GT(asker.calls, 3);
}

TEST_F(HttpClientTest, ServerThatSaysNothingIsAskedOftenEnoughForCancel) {
    // The client connects and sends, and the server never answers. The
    // question must come many times a second: cancelled after 20 questions,
    // the exchange ends as cancelled before the stall time-out, which it
    // would reach first if the client asked only once a second. The stall
    // time leaves room for a loaded machine.
    HttpSettings settings = http_->Settings();
    settings.stallTime = 10s;
    http_->SetSettings(settings);
    // Both plain and TLS connections must ask often enough while the server is silent.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        FakeHttpServer server(secure ? Tls(Certificates().goodCert, Certificates().goodKey)
                                     : FakeHttpServer::Options{});
        server.Handle("/ofx", [](FakeConnection& c, const FakeRequest&) { c.WaitForPeerClose(); });
        Asker asker;
        // Questions are counted only once the server has seen the request, so those asked while
        // connecting and sending do not count toward the 20.
        std::atomic<int> afterRequest{0};
        asker.keepGoing = [&] {
            if (!server.Requests().empty())
                ++afterRequest;
            return afterRequest < 20;
        };
        auto response = Post(server.Url("/ofx"), "<OFX>", &asker);
        ExpectFailed(*response, kHttpErrorCancelled);
        EXPECT_EQ(afterRequest, 20);
    }
}

TEST_F(HttpClientTest, SilentConnectionIsAskedOftenEnoughForCancel) {
    // A server that accepts and never says a word: the TLS handshake waits.
    HttpSettings settings = http_->Settings();
    settings.stallTime = 3s;
    settings.connectTimeout = 3s;
    http_->SetSettings(settings);
    FakeHttpServer::Options options;
    options.silent = true;
    FakeHttpServer server(options);
    Asker asker;
    std::atomic<int> afterAccept{0};
    // Questions are counted only after accept. Reaching 20 before the 3 s connect and stall limits
    // shows the handshake wait asks many times a second.
    asker.keepGoing = [&] {
        if (server.Accepted() > 0)
            ++afterAccept;
        return afterAccept < 20;
    };
    auto response = Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/ofx", &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
}

TEST_F(HttpClientTest, CancelAfterTheLastByteStillCounts) {
    // The reply ends only when the server closes, and the server closes only
    // after the flag is up, so the last check always sees it.
    FakeHttpServer server;
    std::atomic<bool> allSent{false};
    server.Handle("/ofx", [&](FakeConnection& c, const FakeRequest&) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<OFX>");
        allSent = true;
    });
    Asker asker;
    // The first check after allSent turns true asks to stop even though the reply is complete. The
    // result must still be cancelled, not success.
    asker.keepGoing = [&] { return !allSent; };
    auto response = Get(server.Url("/ofx"), &asker);
    ExpectFailed(*response, kHttpErrorCancelled);
}

TEST_F(HttpClientTest, DribbledDownloadCompletes) {
    FakeHttpServer server;
    server.Handle("/slow", [](FakeConnection& c, const FakeRequest&) {
        // The 43-byte reply comes one byte every 5 ms, so the callback is asked many times during
        // the read. The exchange must still finish with the body intact.
        c.Dribble("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 5ms);
    });
    Asker asker;
    auto response = Get(server.Url("/slow"), &asker);
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(BodyText(*response), "hello");
    EXPECT_GT(asker.calls, 5);
}

// ---- Proxies from the environment ----

class ProxyScope {
  public:
    // Sets one environment variable for the scope and unsets it at the end. The suite clears the
    // proxy variables first, so unsetting returns to the state the test began with.
    ProxyScope(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ProxyScope() { unsetenv(name_); }

  private:
    // Not copied, so the name must outlive the scope; the tests pass string literals.
    const char* name_;
};

TEST_F(HttpClientTest, HttpProxyFromTheEnvironment) {
    FakeHttpServer proxy;
    // The host is never resolved here: only the proxy is contacted.
    proxy.Reply("http://tallowmere-proxy-test.invalid/ofx", Ok("<OFX>via proxy"));
    ProxyScope scope("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    // The fake proxy answers for the absolute URL. Through a proxy the request line carries the
    // full URL rather than the path alone.
    auto response = Post("http://tallowmere-proxy-test.invalid/ofx", "<OFX>");
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(BodyText(*response), "<OFX>via proxy");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST http://tallowmere-proxy-test.invalid/ofx HTTP/1.0");
    EXPECT_EQ(requests[0].body, "<OFX>");
}

TEST_F(HttpClientTest, NoProxyIsHonoured) {
    FakeHttpServer proxy;
    FakeHttpServer server;
    server.Reply("/ofx", Ok("direct"));
    ProxyScope scope("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    ProxyScope bypass("no_proxy", "127.0.0.1");
    auto response = Get(server.Url("/ofx"));
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(BodyText(*response), "direct");
    EXPECT_EQ(proxy.Accepted(), 0);
}

// ---- Certificates: always verified ----

TEST_F(HttpClientTest, TrustedTestCaPasses) {
    // The good certificate passes because SetUp trusts the test CA file through testExtraCaFile.
    FakeHttpServer server(Tls(Certificates().goodCert, Certificates().goodKey));
    server.Reply("/ofx", Ok("<OFX>secure"));
    auto response = Post(server.Url("/ofx"), "<OFX>");
    ASSERT_EQ(response->errorCode, 0) << response->errorText;
    EXPECT_EQ(BodyText(*response), "<OFX>secure");
    // localhost is in the leaf too.
    auto byName = Get("https://localhost:" + std::to_string(server.Port()) + "/ofx");
    ASSERT_EQ(byName->errorCode, 0) << byName->errorText;
}

TEST_F(HttpClientTest, ExpiredCertificateIsRefused) {
    // An expired leaf fails with a date error before the server reads any request, so the secret
    // body never went out.
    FakeHttpServer server(Tls(Certificates().expiredCert, Certificates().expiredKey));
    server.Reply("/ofx", Ok("<OFX>"));
    auto response = Post(server.Url("/ofx"), "<OFX>secret");
    ExpectFailed(*response, kInternetCertDateInvalid);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, WrongNameIsRefused) {
    // A certificate whose name does not match the host fails with a name error, again before any
    // request is read.
    FakeHttpServer server(Tls(Certificates().wrongCert, Certificates().wrongKey));
    server.Reply("/ofx", Ok("<OFX>"));
    auto response = Post(server.Url("/ofx"), "<OFX>secret");
    ExpectFailed(*response, kInternetCertNameInvalid);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused) {
    // A certificate from a CA the client does not trust fails with kInternetInvalidCa before any
    // request is read.
    FakeHttpServer server(Tls(Certificates().selfCert, Certificates().selfKey));
    server.Reply("/ofx", Ok("<OFX>"));
    auto response = Post(server.Url("/ofx"), "<OFX>secret");
    ExpectFailed(*response, kInternetInvalidCa);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, TestCaIsNotTrustedWithoutTheTestSetting) {
    HttpSettings settings = http_->Settings();
    settings.testExtraCaFile.clear();  // the system store only
    // With testExtraCaFile cleared, only the system store is trusted, so the good test certificate
    // is refused as well. The test CA is therefore trusted only through that setting.
    http_->SetSettings(settings);
    FakeHttpServer server(Tls(Certificates().goodCert, Certificates().goodKey));
    server.Reply("/ofx", Ok("<OFX>"));
    auto response = Post(server.Url("/ofx"), "<OFX>secret");
    ExpectFailed(*response, kInternetInvalidCa);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, TlsOlderThan12IsRefused) {
    FakeHttpServer::Options options = Tls(Certificates().goodCert, Certificates().goodKey);
    // The server offers at most TLS 1.1, so the handshake fails with a secure channel error and no
    // request reaches it.
    options.maxTlsVersion = TLS1_1_VERSION;
    FakeHttpServer server(options);
    server.Reply("/ofx", Ok("<OFX>"));
    auto response = Post(server.Url("/ofx"), "<OFX>secret");
    ExpectFailed(*response, kInternetSecureChannelError);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace tallowmere::exchange
