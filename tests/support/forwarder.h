// A TCP forwarder between a station and the test server, in a thread of its own, standing for the link
// between them. It passes bytes both ways until told to stall: it then passes nothing and closes nothing,
// in both directions and for connections made meanwhile (their handshake gets no answer), as a link that
// went silent does; resume() passes on what was held. refuse() closes every connection made afterwards at
// once, as a server that is away (those open go on); refuse(false) ends that.
//
//   testsupport::Forwarder link("127.0.0.1", 55474);
//   db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
//   link.stall(); ... link.resume();
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class Forwarder {
public:
    Forwarder(const std::string& host, int port) : host_(host), serverPort_(port) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the forwarder cannot listen");
        port_ = ntohs(a.sin_port);
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("the forwarder has no pipe");
        thread_ = std::thread([this] { run(); });
    }
    ~Forwarder() {
        done_ = true;
        poke();
        thread_.join();
        for (const Pair& p : pairs_) {
            ::close(p.station);
            ::close(p.server);
        }
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    int port() const { return port_; }
    void stall() { set(stalled_, true); }
    void resume() { set(stalled_, false); }
    void refuse(bool on = true) { set(refusing_, on); }

private:
    struct Pair {
        int station, server;
    };
    void set(std::atomic<bool>& flag, bool value) {
        flag = value;
        poke();
        // Back once the thread has seen it: nothing passes after stall() returns.
        const long seen = turns_.load();
        while (turns_.load() == seen && !done_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void poke() {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
    int reachServer() const {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(serverPort_));
        ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
    // Passes what `from` has to `to`; false once either side closed.
    static bool pass(int from, int to) {
        char buf[65536];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) return false;
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::write(to, buf + at, size_t(n - at));
            if (w <= 0) return false;
            at += w;
        }
        return true;
    }
    void run() {
        while (!done_) {
            ++turns_;  // before the state is read: set() waits for a turn that reads what it set
            const bool stalled = stalled_;
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
            if (!stalled) {
                fds.push_back({listen_, POLLIN, 0});
                for (const Pair& p : pairs_) {
                    fds.push_back({p.station, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
            if (fds[0].revents) {
                char c[64];
                while (::read(wake_[0], c, sizeof c) > 0) {
                }
                continue;  // the state may have changed: poll again as it now says
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                const Pair& p = pairs_[i];
                bool open = true;
                if (fds[2 + 2 * i].revents) open = pass(p.station, p.server);
                if (open && fds[3 + 2 * i].revents) open = pass(p.server, p.station);
                if (open) {
                    kept.push_back(p);
                } else {
                    ::close(p.station);
                    ::close(p.server);
                }
            }
            pairs_ = std::move(kept);
            if (fds[1].revents) {
                const int station = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = station < 0 || refusing_ ? -1 : reachServer();
                if (server >= 0) pairs_.push_back({station, server});
                else if (station >= 0) ::close(station);
            }
        }
    }

    std::string host_;
    int serverPort_;
    int port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> done_{false}, stalled_{false}, refusing_{false};
    std::atomic<long> turns_{0};
    std::vector<Pair> pairs_;  // the forwarder's thread alone touches it while it runs
    std::thread thread_;
};

}  // namespace testsupport
