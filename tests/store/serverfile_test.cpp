// The server file as the stations read it: the five keys reach the store; a password, a password file or
// any other key is refused before anything is sent; a wrong password, no server and a hung server give
// their numbers; a folder holding both kinds of store is refused naming both. On the test server
// (tools/pgtest.sh), whose pg_hba.conf asks the role pos_pwtest for its password over 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"
#include "tests/store/serverdb.h"
#include "tests/support/server_store.h"
#include "tests/support/support.h"

namespace {

const char* const kPasswordRole = "pos_pwtest";  // pg_hba.conf: scram-sha-256 over 127.0.0.1

// A TCP port on 127.0.0.1 that takes connections into its queue and never answers: a server that hangs.
// Whether anything connected shows in the queue.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no listening socket");
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }
    bool Connected() {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return false;
        ::close(c);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port where nothing listens: bound, then let go.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ServerFileOpen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on the test server (pg.store.…)";
        store::RegisterWithLayer();
        server_.emplace(dir_.str());
        pgpass_ = dir_ / "pgpass";
        ::setenv("PGPASSFILE", pgpass_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("PGPASSFILE"); }

    // Opens the products database of the folder through the layer: "" when it opens and reads, else the
    // error's number and text.
    std::string Open() {
        try {
            db::Workspace ws;
            db::Database d = ws.OpenDatabase(dir_.str() + "/" + std::string(suite::fn::Products));
            d.OpenRecordset("SELECT count(*) AS n FROM [product1]", db::dbOpenSnapshot);
            return "";
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
    }
    void File(const std::string& text) { testsupport::WriteBytes(dir_.path() / "storeserver.ini", text); }
    std::string Host() const { return testsupport::EmptyServerDatabase::Host(); }
    std::string Port() const { return testsupport::EmptyServerDatabase::Port(); }
    std::string Database() const { return server_->database(); }

    // The password role, its password `password` (made once per run; the cluster's pg_hba.conf asks it
    // for its password). False when the cluster does not ask it.
    bool PasswordRole(const std::string& password) {
        using testsupport::EmptyServerDatabase;
        EmptyServerDatabase::Admin(std::string("DO $$BEGIN CREATE ROLE ") + kPasswordRole +
                                   " LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END$$");
        EmptyServerDatabase::Admin(std::string("GRANT pos TO ") + kPasswordRole);
        EmptyServerDatabase::Admin(std::string("ALTER ROLE ") + kPasswordRole + " PASSWORD '" + password + "'");
        return EmptyServerDatabase::Admin("SELECT count(*) FROM pg_hba_file_rules WHERE $1 = ANY(user_name) AND "
                                          "auth_method = 'scram-sha-256'",
                                          {kPasswordRole}) != "0";
    }

    testsupport::TempDir dir_;
    std::optional<testsupport::ServerStore> server_;
    std::string pgpass_;
};

TEST_F(ServerFileOpen, OnlyTheFiveKeysAreReadAndAnyOtherIsRefusedBeforeAnythingIsSent) {
    const std::string refused =
        "3029 Not a valid account name or password. The server file '" + dir_.str() +
        "/storeserver.ini' names '|': it may name only host, port, dbname, user and sslmode (a password never goes "
        "in a shared file).";
    auto refusal = [&](const std::string& key) {
        std::string text = refused;
        return text.replace(text.find('|'), 1, key);
    };
    struct Case {
        std::string lines;  // after host= and port= of the silent port
        std::string opened;
    };
    const std::vector<Case> cases = {
        {"password=secret\r\n", refusal("password")},
        {"passfile=/tmp/pgpass\r\n", refusal("passfile")},
        {"service=store\r\n", refusal("service")},
        {"Password = secret\r\n", refusal("password")},
        {"colour=red\r\n", refusal("colour")},
        {"options=-c search_path=x\r\n", refusal("options")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SilentPort silent;
        File("host=127.0.0.1\r\nport=" + std::to_string(silent.port()) + "\r\ndbname=" + Database() + "\r\n" +
             c.lines + "user=" + testsupport::EmptyServerDatabase::User() + "\r\n");
        EXPECT_EQ(Open(), c.opened);
        EXPECT_FALSE(silent.Connected()) << "a connection was begun";
    }
    // The five keys, in any case and order, with comments and blanks: the store opens.
    File("; the store's server\r\nSSLMODE=prefer\r\n User = " + testsupport::EmptyServerDatabase::User() +
         "\r\ndbname=" + Database() + "\r\n# where\r\nhost=" + Host() + "\r\nport=" + Port() + "\r\n");
    EXPECT_EQ(Open(), "");
}

// A server file grown to 64 GB (a sparse file) is refused by its length, never read into memory, and
// nothing is sent to any server.
TEST_F(ServerFileOpen, AServerFileGrownHugeIsRefusedUnread) {
    SilentPort silent;
    File("host=127.0.0.1\r\nport=" + std::to_string(silent.port()) + "\r\ndbname=" + Database() + "\r\n");
    std::filesystem::resize_file(dir_.path() / "storeserver.ini", std::uintmax_t(64) << 30);
    const std::string path = dir_.str() + "/storeserver.ini";
    EXPECT_EQ(Open(), "3049 Can't open database '" + path +
                          "'. It may not be a database that your application recognizes, or the file may be corrupt. " +
                          path +
                          " is 68,719,476,736 bytes long, more than the 65,536 bytes a file of its kind holds: it is "
                          "damaged, or not the file its name says.");
    EXPECT_FALSE(silent.Connected()) << "a connection was begun";
}

TEST_F(ServerFileOpen, AWrongOrMissingPasswordIsRefusedAndTheUsersPasswordFileIsRead) {
    if (!PasswordRole("right-password")) GTEST_SKIP() << "the cluster does not ask pos_pwtest for a password";
    File("host=127.0.0.1\r\nport=" + Port() + "\r\ndbname=" + Database() + "\r\nuser=" + kPasswordRole + "\r\n");
    const std::string line = "127.0.0.1:" + Port() + ":*:" + kPasswordRole + ":";
    struct Case {
        const char* what;
        std::optional<std::string> password;  // the password file's; none: no file
        std::string opened;
    };
    const std::vector<Case> cases = {
        {"no password file", std::nullopt, "3029 Not a valid account name or password."},
        {"a wrong password", "wrong-password", "3029 Not a valid account name or password."},
        {"the right password", "right-password", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(pgpass_);
        if (c.password) {
            testsupport::WriteBytes(pgpass_, line + *c.password + "\n");
            std::filesystem::permissions(pgpass_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        EXPECT_EQ(Open(), c.opened);
    }
}

TEST_F(ServerFileOpen, ADatabaseTheServerDoesNotHaveIsNamedAsSuchNotAsAPassword) {
    File("host=" + Host() + "\r\nport=" + Port() + "\r\ndbname=pos_no_such_store\r\nuser=" +
         testsupport::EmptyServerDatabase::User() + "\r\n");
    EXPECT_EQ(Open(), "3024 The database 'pos_no_such_store' that the server file '" + dir_.str() +
                          "/storeserver.ini' names does not exist on the server " + Host() + " (port " + Port() +
                          "): correct the server file's dbname, or lay the store on the server.");
    // A user the server does not know is still an account problem.
    File("host=" + Host() + "\r\nport=" + Port() + "\r\ndbname=" + Database() + "\r\nuser=pos_no_such_user\r\n");
    EXPECT_EQ(Open().substr(0, 5), "3029 ");
}

TEST_F(ServerFileOpen, NoServerOrAHungServerGives3043WithinTheConnectBound) {
    const int closed = ClosedPort();
    SilentPort hung;
    for (int port : {closed, hung.port()}) {
        SCOPED_TRACE(port == closed ? "nothing listens" : "a server that never answers");
        File("host=127.0.0.1\r\nport=" + std::to_string(port) + "\r\ndbname=" + Database() + "\r\nuser=pos\r\n");
        const auto start = std::chrono::steady_clock::now();
        const std::string opened = Open();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(opened.substr(0, 28), "3043 Disk or network error. ") << opened;
        EXPECT_LT(seconds, port == closed ? 8.0 : 20.0);
    }
}

TEST_F(ServerFileOpen, AFolderWithBothTheStoreFileAndTheServerFileIsRefusedNamingBoth) {
    testsupport::WriteBytes(dir_.path() / "store.db", "");
    EXPECT_EQ(Open(), "3049 Can't open database '" + dir_.str() + "/store.db' and '" + dir_.str() +
                          "/storeserver.ini'. It may not be a database that your application recognizes, or the "
                          "file may be corrupt.");
}

}  // namespace
