// Test servers on 127.0.0.1 with ephemeral ports: HTTP and HTTPS servers (cpp-httplib) with a
// certificate authority made here with the OpenSSL API, and a raw server that answers every
// connection with fixed bytes (for bodies without a length or shorter than their length).
// Every loop is bounded and every wait short.
#pragma once

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace nettest {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

struct Identity {
    CertPtr cert;
    KeyPtr key;
};

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `cn` with the subject names `san` ("IP:127.0.0.1,DNS:localhost"), signed
// by the issuer (self-signed when the issuer is null), valid from an hour ago for a day.
inline Identity MakeIdentity(const char* cn, const char* san, const Identity* issuer, bool ca) {
    Identity id;
    id.key.reset(EVP_EC_gen("P-256"));
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    X509_set_version(cert, 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    AddExtension(cert, issuerCert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (ca) AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (san) AddExtension(cert, issuerCert, NID_subject_alt_name, san);
    X509_sign(cert, issuer ? issuer->key.get() : id.key.get(), EVP_sha256());
    return id;
}

inline void WritePem(const std::string& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    PEM_write_X509(f, cert);
    std::fclose(f);
}

// A certificate authority and a server certificate for 127.0.0.1 (and one for another name).
struct TestPki {
    Identity ca = MakeIdentity("Test CA", nullptr, nullptr, true);
    Identity server = MakeIdentity("127.0.0.1", "IP:127.0.0.1,DNS:localhost", &ca, false);
    Identity otherName = MakeIdentity("other.invalid", "DNS:other.invalid", &ca, false);
};

// Runs an httplib server on 127.0.0.1 at an ephemeral port until destroyed.
template <class ServerType>
class Running {
public:
    template <class... Args>
    explicit Running(Args&&... args) : server(std::forward<Args>(args)...) {
        server.set_read_timeout(2, 0);
        server.set_write_timeout(2, 0);
        server.set_keep_alive_max_count(1);
    }
    ~Running() { Stop(); }
    void Start() {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Until it accepts, however long a busy machine takes to start the thread.
        const auto longest = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!server.is_running() && std::chrono::steady_clock::now() < longest)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void Stop() {
        if (thread.joinable()) {
            server.stop();
            thread.join();
        }
    }
    std::string Base(const char* scheme) const { return std::string(scheme) + "://127.0.0.1:" + std::to_string(port); }

    ServerType server;
    int port = 0;

private:
    std::thread thread;
};

// A socket listening on 127.0.0.1 at an ephemeral port, which goes into `port`.
inline int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("loopback server");
    port = ntohs(addr.sin_port);
    return fd;
}

// Listens on 127.0.0.1 at an ephemeral port until it is destroyed; for each connection it reads
// the request head (unless `readHead` is false: the answer reads what it needs), hands the
// connection to `answer` and closes it. `stop` is set when it is destroyed, for answers that wait
// or stream.
class LoopbackListener {
public:
    using Answer = std::function<void(int client, const std::atomic<bool>& stop)>;
    explicit LoopbackListener(Answer answer, bool readHead = true) : answer_(std::move(answer)), readHead_(readHead) {
        fd_ = ListenOnLoopback(port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackListener() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }

    int port = 0;

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            if (readHead_) ReadHead(client);
            answer_(client, stop_);
            close(client);
        }
    }
    static void ReadHead(int client) {
        std::string head;
        char buffer[1024];
        for (int i = 0; i < 50 && head.find("\r\n\r\n") == std::string::npos && head.size() < 16384; ++i) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<size_t>(n));
        }
    }

    Answer answer_;
    bool readHead_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers each connection with the same bytes after reading the request head, then keeps the
// connection open for `holdMs` (a stalled server) and closes it.
class RawServer {
public:
    explicit RawServer(std::string answer, int holdMs = 0)
        : listener_([answer = std::move(answer), holdMs](int client, const std::atomic<bool>& stop) {
              send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
              for (int waited = 0; waited < holdMs && !stop; waited += 20)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }),
          port(listener_.port) {}
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    LoopbackListener listener_;

public:
    const int port;
};

// Answers each connection over TLS (the given identity) with the same bytes once the request has
// come, then ends it with TLS's close_notify or, without `closeNotify`, closes the connection
// without it, as a connection cut between two records looks to the client. Either way the
// connection closes cleanly underneath (the server's end first, then the client's), so that the
// client reads every byte sent.
class RawTlsServer {
public:
    RawTlsServer(const Identity& identity, std::string answer, bool closeNotify)
        : context_(MakeContext(identity)),
          listener_([this, answer = std::move(answer), closeNotify](
                        int client, const std::atomic<bool>&) { Answer(client, answer, closeNotify); },
                    false),
          port(listener_.port) {}
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port); }

private:
    using Context = std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)>;
    static Context MakeContext(const Identity& identity) {
        Context context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        SSL_CTX_use_certificate(context.get(), identity.cert.get());
        SSL_CTX_use_PrivateKey(context.get(), identity.key.get());
        return context;
    }
    void Answer(int client, const std::string& answer, bool closeNotify) {
        const timeval longest = {2, 0};  // a client that stops talking never holds the server
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &longest, sizeof longest);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &longest, sizeof longest);
        SSL* ssl = SSL_new(context_.get());
        SSL_set_fd(ssl, client);
        char request[4096];
        if (SSL_accept(ssl) == 1 && SSL_read(ssl, request, sizeof request) > 0 &&
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size())) > 0 && closeNotify)
            SSL_shutdown(ssl);
        shutdown(client, SHUT_WR);
        for (int i = 0; i < 100 && recv(client, request, sizeof request, 0) > 0; ++i) {
        }
        SSL_free(ssl);
    }

    Context context_;
    LoopbackListener listener_;

public:
    const int port;
};

// Serves each connection a body of `size` bytes made on the fly from one 64 KB block (no copy of
// the body is ever held), with a Content-Length or chunked.
class StreamServer {
public:
    StreamServer(size_t size, bool chunked)
        : listener_([this, size, chunked](int client, const std::atomic<bool>& stop) {
              Answer(client, stop, size, chunked);
          }),
          port(listener_.port) {}

private:
    bool Send(int client, const std::atomic<bool>& stop, const char* data, size_t n) {
        while (n > 0 && !stop) {
            pollfd p{client, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t sent = send(client, data, n, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            n -= static_cast<size_t>(sent);
        }
        return n == 0;
    }
    void Answer(int client, const std::atomic<bool>& stop, size_t size, bool chunked) {
        char head[128];
        std::snprintf(head, sizeof head,
                      chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              : "HTTP/1.1 200 OK\r\nContent-Length: %zu\r\n\r\n",
                      size);
        if (!Send(client, stop, head, std::strlen(head))) return;
        for (size_t left = size; left > 0;) {
            const size_t n = std::min(left, block_.size());
            char line[32];
            std::snprintf(line, sizeof line, "%zx\r\n", n);
            if (chunked && !Send(client, stop, line, std::strlen(line))) return;
            if (!Send(client, stop, block_.data(), n) || (chunked && !Send(client, stop, "\r\n", 2))) return;
            left -= n;
        }
        if (chunked) Send(client, stop, "0\r\n\r\n", 5);
    }

    std::string block_ = std::string(65536, 'x');
    LoopbackListener listener_;

public:
    const int port;
};

// A body of `size` bytes that differ from chunk to chunk.
inline std::string PatternBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return body;
}

}  // namespace nettest
