// A TCP forwarder between a station and the test server, in a thread of its own, standing for the link
// between them. It passes bytes both ways until told to stall: it then passes nothing and closes nothing,
// in both directions and for connections made meanwhile (their handshake gets no answer), as a link that
// went silent does; resume() passes on what was held. refuse() closes every connection made afterwards at
// once, as a server that is away (those open go on); refuse(false) ends that. throttle(n) passes what the
// station sends at n bytes a second at most, as a slow link does (0: at once). cutAfter(n) closes each
// connection once n bytes of the server's have passed on it from then on, as a link that fails in the
// middle of an answer (0: never). cutBefore(b) passes the server's bytes up to the first `b` among them
// and then closes that connection, as a link that fails just before that part of an answer (an empty `b`:
// never; `b` is looked for within each read). holdNew() leaves connections made afterwards waiting
// unanswered (their handshake done, nothing passed), as a server slow to take a session does, while those
// open pass on; holdNew(false) takes them. failStalledAfter(d) makes a stall a pulled cable as the
// station's own TCP finds it: a connection on which the station sent bytes that could not pass is reset
// `d` after the first of them (its unacknowledged bytes past its user timeout), while the server's end
// hears nothing (0: never, the link only frozen).
//
//   testsupport::Forwarder link("127.0.0.1", 55474);
//   db::testing::ReachServerThrough("127.0.0.1", std::to_string(link.port()));
//   link.stall(); ... link.resume();
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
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
        for (int s : orphans_) ::close(s);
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
    void holdNew(bool on = true) { set(holding_, on); }
    void failStalledAfter(std::chrono::milliseconds after) {
        failAfter_ = after.count();
        poke();
    }
    void throttle(long bytesPerSecond) {
        throttle_ = bytesPerSecond;
        poke();
    }
    void cutAfter(long long bytes) {
        cutAfter_ = bytes;
        ++cutTurn_;
        poke();
    }
    void cutBefore(const std::string& bytes) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            cutBefore_ = bytes;
        }
        poke();
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Pair {
        int station, server;
        Clock::time_point due{};      // a throttled station's bytes pass again from then on
        long long answered = 0;       // the server's bytes passed since the cut was set
        long cutTurn = 0;             // the cut they count for
        Clock::time_point held{};     // stalled: when bytes of the station's first could not pass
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
    // Passes what `from` has to `to`, `most` bytes at most; the bytes passed, or -1 once either side closed
    // (or, with `before`, once it came: what preceded it is passed).
    static ssize_t pass(int from, int to, size_t most = 65536, const std::string& before = {}) {
        char buf[65536];
        ssize_t n = ::read(from, buf, std::min(most, sizeof buf));
        if (n <= 0) return -1;
        bool cut = false;
        if (!before.empty()) {
            const std::string_view seen(buf, size_t(n));
            if (const size_t at = seen.find(before); at != std::string_view::npos) {
                n = ssize_t(at);
                cut = true;
            }
        }
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::write(to, buf + at, size_t(n - at));
            if (w <= 0) return -1;
            at += w;
        }
        return cut ? -1 : n;
    }
    void run() {
        while (!done_) {
            ++turns_;  // before the state is read: set() waits for a turn that reads what it set
            const bool stalled = stalled_;
            const long long failAfter = failAfter_;
            const long throttle = throttle_;
            const long long cutAfter = cutAfter_;
            const long cutTurn = cutTurn_;
            std::string cutBefore;
            {
                std::lock_guard<std::mutex> g(mutex_);
                cutBefore = cutBefore_;
            }
            const Clock::time_point now = Clock::now();
            int wait = 1000;
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
            if (stalled && failAfter > 0) {
                wait = 20;
                failStalled(now, std::chrono::milliseconds(failAfter));
            }
            if (!stalled) {
                for (Pair& p : pairs_) p.held = {};
                for (int s : orphans_) ::close(s);
                orphans_.clear();
                // Connections that came while new ones were held wait in the backlog until it ends.
                fds.push_back({listen_, short(holding_ ? 0 : POLLIN), 0});
                for (const Pair& p : pairs_) {
                    // A throttled station's bytes are not looked at before they are due.
                    const bool due = throttle <= 0 || p.due <= now;
                    if (!due)
                        wait = std::min<int>(wait, int(std::chrono::duration_cast<std::chrono::milliseconds>(p.due - now).count()) + 1);
                    fds.push_back({p.station, short(due ? POLLIN : 0), 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), wait) <= 0) continue;
            if (fds[0].revents) {
                char c[64];
                while (::read(wake_[0], c, sizeof c) > 0) {
                }
                continue;  // the state may have changed: poll again as it now says
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                Pair& p = pairs_[i];
                bool open = true;
                if (fds[2 + 2 * i].revents) {
                    // Throttled: a hundredth of a second's bytes, then a pause as long as they take.
                    const size_t most = throttle > 0 ? size_t(std::max<long>(1, throttle / 100)) : 65536;
                    const ssize_t n = pass(p.station, p.server, most);
                    open = n >= 0;
                    if (open && throttle > 0)
                        p.due = Clock::now() + std::chrono::microseconds(n * 1000000LL / throttle);
                }
                if (open && fds[3 + 2 * i].revents) {
                    const ssize_t n = pass(p.server, p.station, 65536, cutBefore);
                    open = n >= 0;
                    if (p.cutTurn != cutTurn) {
                        p.cutTurn = cutTurn;
                        p.answered = 0;
                    }
                    p.answered += std::max<ssize_t>(n, 0);
                    if (cutAfter > 0 && p.answered >= cutAfter) open = false;
                }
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
                if (server >= 0) pairs_.push_back({station, server, {}, 0, cutTurn});
                else if (station >= 0) ::close(station);
            }
        }
    }

    // A stalled connection whose station's bytes wait past `after` is reset at the station's end (as its TCP
    // gives up); the server's end is kept open and silent until the stall ends.
    void failStalled(Clock::time_point now, std::chrono::milliseconds after) {
        std::vector<Pair> kept;
        for (Pair& p : pairs_) {
            int waiting = 0;
            if (p.held == Clock::time_point{} && ::ioctl(p.station, FIONREAD, &waiting) == 0 && waiting > 0) p.held = now;
            if (p.held != Clock::time_point{} && now - p.held >= after) {
                const linger reset{1, 0};
                ::setsockopt(p.station, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::close(p.station);
                orphans_.push_back(p.server);
            } else {
                kept.push_back(p);
            }
        }
        pairs_ = std::move(kept);
    }

    std::string host_;
    int serverPort_;
    int port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> done_{false}, stalled_{false}, refusing_{false}, holding_{false};
    std::atomic<long long> failAfter_{0};
    std::vector<int> orphans_;  // the server's ends of connections reset in a stall
    std::atomic<long> throttle_{0}, cutTurn_{0};
    std::atomic<long long> cutAfter_{0};
    std::mutex mutex_;  // guards cutBefore_
    std::string cutBefore_;
    std::atomic<long> turns_{0};
    std::vector<Pair> pairs_;  // the forwarder's thread alone touches it while it runs
    std::thread thread_;
};

}  // namespace testsupport
