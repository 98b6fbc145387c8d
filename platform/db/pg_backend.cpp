// PostgreSQL behind the layer: the connection to a store on a server (libpq), its statements (values bound
// with their types, text as citext), the store's tables and definitions, and the server's errors as the
// layer's numbers.
#include "platform/db/pg_backend.h"
#include "platform/db/query_bounds.h"

#include <libpq-fe.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/db/internal.h"
#include "platform/db/pg_functions.h"
#include "platform/db/read_seam.h"
#include "platform/db/server_testing.h"
#include "platform/db/sql_translate.h"
#include "platform/db/typed_run.h"
#include "platform/files/reading.h"
#include "platform/runtime/ansi.h"

namespace db::detail {

namespace {

// The class of the advisory lock that keeps one writer at a time on a store.
constexpr int64_t kStoreWriterLock = 0x504f53;
// Round trips to servers so far, and the statements they carried (db::testing::ServerRoundTrips and
// ServerStatements).
std::atomic<long long> gRoundTrips{0};
std::atomic<long long> gStatements{0};
std::atomic<long long> gValues{0};  // db::testing::ServerValues
// A test's function called before each call to a server (db::testing::SetServerCallHook).
std::atomic<db::testing::ServerCallHook> gServerCallHook{nullptr};
void BeforeServerCall(const char* what) {
    if (db::testing::ServerCallHook hook = gServerCallHook.load()) hook(what);
}
// The other hooks of the tests (server_testing.h).
std::atomic<int> gCutNextCommit{0};  // a db::testing::CommitCut for the next commit on a server
std::mutex gHooksMutex;              // guards the three below
std::string gThroughHost, gThroughPort;  // db::testing::ReachServerThrough
db::testing::SilenceBounds gSilence;
std::vector<int> gKeptSockets;  // the sockets of sessions that a cut keeps alive

// Links found dead so far: a connection of this process whose own socket gave up on the server (its
// keepalives or unacknowledged bytes past their bounds), or whose session the server said was gone or
// waiting for this station while nothing came. The process's other connections to the server share the
// link: one that has not heard the server since is taken for lost too (the lock connection's holds are
// taken again on a new one), never used or waited for again.
std::atomic<long> gLinkDeaths{0};
// gLinkDeaths when a connection of this process last heard the server: the link is known dead while it
// is less than gLinkDeaths (no connection heard the server since the last death was found).
std::atomic<long> gLinkHeard{0};
bool LinkKnownDead() { return gLinkHeard.load() != gLinkDeaths.load(); }

// Workspace transactions that write, numbered across the process (PgConn::txn_), and the one this thread
// began last and has not ended (0: none).
std::atomic<uint64_t> gWritingTransactions{0};
thread_local uint64_t tWriting = 0;
// The look of that transaction at the session that keeps a store's holds (PgLocks::lost): the session
// was looked at for it, and these keys were asked about since; its COMMIT looks again (PgLocks::refused).
struct LockLooks {
    uint64_t transaction = 0;
    std::string file;  // the store's server file
    std::vector<std::string> keys;
};
thread_local LockLooks tLockLooks;

db::testing::SilenceBounds Silence() {
    std::lock_guard<std::mutex> g(gHooksMutex);
    return gSilence;
}

// Whether a connection's own socket shows the link at work: bytes of ours not yet taken that the peer
// acknowledged lately (it takes them, slowly), or bytes of the peer's received lately. A socket that is no
// TCP one (a local socket) cannot tell, and shows nothing.
bool SocketShowsProgress(int fd, std::chrono::milliseconds recent) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
    int queued = 0;  // bytes sent and not yet acknowledged, and those not sent yet
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) queued = 0;
    const auto within = [&](uint32_t ago) { return std::chrono::milliseconds(ago) < recent; };
    return (queued > 0 && within(info.tcpi_last_ack_recv)) || within(info.tcpi_last_data_recv);
}

bool SocketGaveUp(int fd);
// The same of a socket poll found ready: a closed TCP socket polls as hung up, so one that does not is
// not asked.
bool GaveUp(const pollfd& p) { return (p.revents & (POLLHUP | POLLERR)) != 0 && SocketGaveUp(p.fd); }

// Whether a connection's TCP socket was closed under it by its own end: reset, or given up on (keepalives
// unanswered, bytes unacknowledged past the user timeout). A server that closes its end in order (a
// restart, a session it ended) leaves it closing, not closed; a socket that is no TCP one cannot tell.
bool SocketGaveUp(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    return fd >= 0 && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
}

// A typed statement's cancel request, sent from a thread of its own (reaching a server over a link that
// went silent takes as long as the link takes to be found out, and the window must not wait for it), and
// shared with that thread: the typed statement now running on the session (a number of its own, 0 when
// none runs), and whether a request is still on its way. A request is sent only while the statement it
// was made for still runs, and the session's next statement waits for one still on its way
// (PgConn::settleCancel), so that a late one never reaches it.
struct CancelState {
    std::atomic<long> statement{0};
    std::atomic<bool> underWay{false};
};

class PgConn;

// A statement the user typed, while it runs on this thread: its answer is awaited without blocking the
// window, its run's stop (the time, the user's stop check) cancels it on the server, and a read's rows
// come one at a time, counted against the memory bound (TypedBounds sets these). They hold for the
// connection it runs on alone.
thread_local bool tTypedRunning = false;
thread_local PgConn* tTypedConn = nullptr;  // the connection it runs on
thread_local TypedRun* tTypedRun = nullptr;
thread_local bool tTypedRows = false;       // the statement reads rows: one at a time, counted
thread_local bool tTypedCancelled = false;  // the run said stop and the server was asked to cancel
thread_local int tTypedStopWith = 0;        // why the run said stop (3059, 3712)
thread_local bool tTypedOverflow = false;   // the rows passed the memory bound

// The typed statement's state on the thread, kept aside while it lives and put back after it: for what
// the layer itself sends on the statement's connection meanwhile (the fate of its commit, a rollback, the
// check of a hold), which no stop of the typed run may cancel; and for a typed statement of another
// connection that runs meanwhile.
class TypedState {
public:
    TypedState()
        : running_(tTypedRunning), conn_(tTypedConn), run_(tTypedRun), rows_(tTypedRows), cancelled_(tTypedCancelled),
          stopWith_(tTypedStopWith), overflow_(tTypedOverflow) {
        Clear();
    }
    ~TypedState() {
        tTypedRunning = running_;
        tTypedConn = conn_;
        tTypedRun = run_;
        tTypedRows = rows_;
        tTypedCancelled = cancelled_;
        tTypedStopWith = stopWith_;
        tTypedOverflow = overflow_;
    }
    TypedState(const TypedState&) = delete;
    TypedState& operator=(const TypedState&) = delete;
    static void Clear() {
        tTypedRunning = false;
        tTypedConn = nullptr;
        tTypedRun = nullptr;
        tTypedRows = false;
        tTypedCancelled = false;
        tTypedStopWith = 0;
        tTypedOverflow = false;
    }

private:
    bool running_;
    PgConn* conn_;
    TypedRun* run_;
    bool rows_, cancelled_;
    int stopWith_;
    bool overflow_;
};

// The typed run of the statement on this connection, if one runs on it now.
TypedRun* TypedRunOn(const PgConn& c) { return tTypedRunning && tTypedConn == &c ? tTypedRun : nullptr; }

// Asks the server to cancel the statement running on the connection, from a thread of its own (CancelState),
// again once the last request is done and `cancelled` lies 250 ms back or more (a request that reaches the
// server between two statements of a round trip is lost); the statement is then not run again should its
// connection break. Defined below PgConn.
void CancelTyped(PgConn& c, std::chrono::steady_clock::time_point& cancelled);

class PgConn;
// Until the server's next answer on the connection can be read at once (its definition follows PgConn's).
void AwaitAnswer(PgConn& c);
PGresult* NextResult(PgConn& c);
// The rows of a typed read, taken one at a time (its definition follows PgConn's).
PGresult* CollectRows(PgConn& c);

// Type ids of the server's built-in types.
constexpr Oid kOidBool = 16, kOidBytea = 17, kOidInt8 = 20, kOidInt2 = 21, kOidInt4 = 23, kOidText = 25,
              kOidFloat4 = 700, kOidFloat8 = 701, kOidVarchar = 1043, kOidTimestamp = 1114, kOidNumeric = 1700,
              kOidInt4Array = 1007, kOidUuid = 2950, kOidUuidArray = 2951;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace

// The server file: `key=value` lines naming where the store is. Only these keys: a password never goes in
// a file of the shared data folder (libpq takes it from the user's own password file).
// The file is read as the file layer reads a settings file: a plain file only (never waiting on a FIFO put
// at its name), never longer than a server file can be.
ServerAddress ReadServerFile(const std::string& path) {
    std::string bytes;
    try {
        bytes = files::ReadWholeFile(path, 64 * 1024);
    } catch (const rt::RuntimeError& e) {
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) Fail(err::kFileNotFound, path);
        throw rt::RuntimeError(err::kDatabaseDamaged, ErrorText(err::kDatabaseDamaged, path) + " " + e.description());
    }
    ServerAddress a;
    for (size_t at = 0; at < bytes.size();) {
        // CR LF, LF or CR ends a line, as in every settings file: a line ended by a CR alone is never read
        // into the value before it.
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line[start] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) Fail(err::kDatabaseDamaged, path);
        std::string key = Lower(line.substr(start, eq - start));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (key == "host") a.host = value;
        else if (key == "port") a.port = value;
        else if (key == "dbname") a.dbname = value;
        else if (key == "user") a.user = value;
        else if (key == "sslmode") a.sslmode = value;
        else
            throw rt::RuntimeError(3029, ErrorText(3029) + " The server file '" + path + "' names '" + key +
                                             "': it may name only host, port, dbname, user and sslmode (a password "
                                             "never goes in a shared file).");
    }
    if (a.dbname.empty()) Fail(err::kDatabaseDamaged, path);
    return a;
}

namespace {

// Whether the server file is missing (the store moved back into a file, or its folder went): a file that
// cannot be looked at for another reason is not taken for gone.
bool ServerFileGone(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string StationName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "STATION";
    std::string out;
    for (char* p = host; *p && *p != '.' && out.size() < 15; ++p)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return out.empty() ? "STATION" : out;
}

std::string SqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

// ---- the dialect ---------------------------------------------------------------------------------------

bool PgWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

bool PgStartsWith(std::string_view sql, std::string_view word) {
    size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    return IEquals(sql.substr(i, word.size()), word) && (i + word.size() == sql.size() || !PgWordChar(sql[i + word.size()]));
}

class PgConn;

// ---- statements ----------------------------------------------------------------------------------------

class PgStmt final : public Stmt {
public:
    PgStmt(PgConn* conn, std::string sql, Scope scope);
    ~PgStmt() override;

    void bind(int index, const Variant& value, std::optional<FieldType> as = std::nullopt) override;
    void bindInt(int index, int64_t value) override { set(index, std::to_string(value), kOidInt8); }
    void bindText(int index, std::string_view value) override;
    void bindNull(int index) override { setNull(index); }
    bool step(LockUse use = LockUse::Read) override;
    // A typed read whose steps are held comes as its caller steps too, its bounds kept while its rows come
    // (the server's time for it, the stop check asked while a row is awaited); the caller counts the rows
    // it keeps against the memory bound. Let go of part-read, it is cancelled on the server.
    void holdSteps(bool on) override {
        held_ = on;
        if (!on && typedHold_) endStream();
    }
    void reset() override;
    void rewind() override {
        endStream();
        result_.reset();
        row_ = -1;
    }
    int columnCount() const override;
    int64_t columnInt(int i) const override;
    bool columnIsNull(int i) const override;
    std::string columnText(int i) const override;
    int64_t columnBytes(int i) const override { return PQgetlength(result_.get(), row_, physical(i)); }
    Variant column(int i, std::optional<FieldType> as) const override;
    bool readOnly() const override { return readOnly_; }
    Origin origin(int i) const override;

    // A read's rows come from the server as its caller steps to them (libpq's single-row mode), so that
    // a read of a whole table holds one row at a time, and the first row is there as soon as the server
    // has it. While they come the connection is the read's: before anything else is sent on it, the rest
    // of the rows are read into the statement (takeRest), which hands them to its next steps as before;
    // a failure after the first row (the link broke, an error of a later row) is told at the step that
    // reaches it. A run ended part-read (reset, rewind, the statement's end) reads what is left and lets it
    // go, so that the connection serves the next statement. Either way the rows are the statement's as of
    // its start, one run on the server.
    void takeRest();
    // The connection went under the rows still to come: the step that reaches them says so.
    void streamCut();
    void endRun() override { endStream(true); }

private:
    void set(int index, std::string value, Oid type, int format = 0);
    void setNull(int index);
    // The result that describes the columns: the last run's, or the statement's description.
    const PGresult* shape() const;
    void prepareFor(const std::string& signature) const { prepareText(signature, pgSql_, types_); }
    // Prepares `sql` with the types under `key` (prepared_) on the connection, unless it is there.
    void prepareText(const std::string& key, const std::string& sql, const std::vector<Oid>& types) const;
    // A write inside the caller's transaction with its tables' hold check folded into it (FoldHoldCheck);
    // none when the write is of no shape that folds (the caller checks it in a savepoint).
    std::optional<PgResult> runFolded(LockUse use, const std::vector<std::string>& holds,
                                      const std::vector<int32_t>& holdKeys, const char* const* values,
                                      const int* lengths);
    int physical(int i) const { return visible_.at(size_t(i)); }
    void mapColumns(const PGresult* r) const;
    // The types bound now as a key of prepared_, made again only when a type changed.
    const std::string& signature() const {
        if (signatureStale_) {
            signature_.clear();
            for (Oid t : types_) signature_.append(std::to_string(t)).push_back(',');
            signatureStale_ = false;
        }
        return signature_;
    }
    void typeAt(size_t at, Oid type) {
        if (types_[at] != type) signatureStale_ = true;
        types_[at] = type;
    }
    // The lock key of a table this statement names (worked out once a table).
    int32_t lockKey(const std::string& table) const;
    // The table of `holds` whose key the check's answer names first (the first of them when none).
    std::string heldTableOf(const PGresult* held, const std::vector<std::string>& holds) const {
        for (int i = 0; held && i < PQntuples(held); ++i)
            for (const std::string& t : holds)
                if (std::to_string(lockKey(t)) == PQgetvalue(held, i, 0)) return t;
        return holds.front();
    }
    // The keys of `tables` as the server's array of them.
    std::string lockKeys(const std::vector<std::string>& tables) const;
    // Runs the statement once (its result in result_; a read's first row, the others to come: streaming_).
    void execute(LockUse use, const std::vector<std::string>& holds);
    // The next row of the rows still to come (a result of one row), null after the last; the run's error
    // when it failed.
    PgResult nextStreamed();
    // The rows still to come read and let go (a typed read's cancelled first). `tellLost`: a connection
    // lost meanwhile is thrown (endRun).
    void endStream(bool tellLost = false);
    // A run whose first row came (`first`, PGRES_SINGLE_TUPLE) with the others still to come: the
    // connection is this statement's until they are read. `state`: the session's as the run began.
    bool beginStream(const PGresult* first, LockUse use, PGTransactionStatusType state, bool pipelined);
    // Tells the read watcher the row stepped to, a report for each table it holds columns of.
    void reportRow(seam::ReadWatcher watcher) const;
    // A run that needs more than the statement, all in one round trip: the store's writer lock and the
    // COMMIT of a write outside a transaction, the deny-read check of its tables.
    PgResult runGuarded(LockUse use, bool implicit, const std::vector<std::string>& holds, const char* const* values,
                        const int* lengths, const std::string& schema);

    // The schema the connection's path must name as it runs: none, since the translator qualifies every
    // table of a Database's statement with its schema (the path keeps "public", where the text type's
    // operators are). So no path is set between the statements of several databases, and none is
    // parsed again on the server for a path that changed since it was prepared.
    std::string runSchema() const { return std::string(); }

    PgConn* conn_;
    std::string pgSql_;
    int parameters_ = 0;
    bool readOnly_ = false;
    bool insert_ = false;
    bool returns_ = false;  // an UPDATE … RETURNING: its steps give the rows
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    std::vector<int> formats_;
    mutable std::map<std::string, std::string> prepared_;  // type signature -> name on the server
    mutable std::optional<std::string> folded_;            // the text with the hold check folded in ("": none)
    mutable std::optional<std::string> foldedOne_;         // the same with the check of one key
    mutable int generation_ = 0;                           // of the connection they were prepared on
    mutable PgResult described_;
    mutable std::string describedFor_;
    mutable std::vector<int> visible_;  // the result's columns callers see (a table's "~rowid" is hidden)
    mutable std::string signature_;
    mutable bool signatureStale_ = true;
    mutable std::vector<std::pair<std::string, int32_t>> lockKeys_;
    PgResult result_;
    int row_ = -1;
    int clock_ = 0;  // the parameter that takes rt::Now() at every run
    bool streaming_ = false;       // rows of the run still to come on the connection
    bool streamPipelined_ = false;  // and after them the end of its round trip (Pipeline::streamLast)
    LockUse streamUse_ = LockUse::Read;
    PgResult rest_;                // rows read ahead by takeRest, handed after result_'s
    std::exception_ptr restError_;  // the run's failure after them
    bool held_ = false;             // holdSteps
    std::shared_ptr<void> typedHold_;  // a typed read's bounds (TypedBounds) while its rows come
};

// ---- connection ----------------------------------------------------------------------------------------

// Which store a connection reached: the server's cluster (its system identifier, where the server lets its
// users read it; the query is not run where it does not) and the database's id there. A store laid again in
// a new database, or on another server, under the same server file is another store.
constexpr const char* kIdentitySql =
    "coalesce(CASE WHEN has_function_privilege('pg_catalog.pg_control_system()', 'EXECUTE') THEN "
    "(xpath('/row/s/text()', query_to_xml('SELECT system_identifier AS s FROM pg_catalog.pg_control_system()', "
    "false, true, '')))[1]::text END, '') || '/' || (SELECT oid::text FROM pg_catalog.pg_database WHERE datname "
    "= current_database())";

class PgConn final : public Conn {
public:
    explicit PgConn(const std::string& path);
    // Not connected yet: the first use connects (askFate, waiting for a server that is not there yet).
    struct Unconnected {};
    PgConn(const std::string& path, Unconnected);
    ~PgConn() override;

    std::unique_ptr<Stmt> prepareStatement(std::string sql, Scope scope) override {
        return std::make_unique<PgStmt>(this, std::move(sql), std::move(scope));
    }
    void exec(const std::string& sql, LockUse use = LockUse::Write, std::chrono::milliseconds bound = {}) override;
    void begin() override;
    // BEGIN and the store's writer lock, waiting up to the bound; past it the lock number for `use`.
    void beginWriting(std::chrono::milliseconds bound, LockUse use);
    void commit() override;
    void rollback() override;
    // A workspace transaction whose connection broke stays open here until the caller ends it (its Rollback
    // never fails): the caller's own steps say when it is over, as they do on a file store.
    bool inTransaction() const override { return connected() ? sessionState() != PQTRANS_IDLE : open_; }
    std::optional<db::CommitDoubt> commitInDoubt() const override {
        if (!open_ || mark_.empty() || !connected()) return std::nullopt;
        return doubtOf(xid_, mark_, pid_, started_);
    }
    bool connected() const { return c_ && PQstatus(c_) == CONNECTION_OK; }
    // A connection that broke outside a workspace transaction (the server restarted, or ended the session)
    // is made again before the next statement; inside one, statements fail until the caller rolls back.
    // What the server said meanwhile is read first, so that a session it ended is found before anything
    // is sent on it; inside a transaction nothing is made again, and the statement's own answer says so
    // (its socket is not looked at for each statement of a transaction).
    void revive() {
        mayUse();
        checkIdle(!c_ || PQtransactionStatus(c_) != PQTRANS_INTRANS);
        if (!connected() && !open_) reconnect();
    }
    // A statement of this connection is in flight while its typed run asks its stop check, which lets the
    // window's events run: work they start on the same connection is refused (3219), since it would take
    // the answers of the statement in flight, or let go of the connection under it. A cancel request of the
    // last typed statement still on its way is settled first (settleCancel).
    void mayUse() {
        if (inStopCheck_ > 0) FailConnectionBusy();
        settleStream();
        settleCancel();
    }
    // The read whose rows still come on the connection (PgStmt::takeRest), and the session's transaction
    // state as it began (while rows come libpq says "active"): its rows are read into it before anything
    // else is sent, or the session is looked at.
    PgStmt* stream = nullptr;
    PGTransactionStatusType streamState = PQTRANS_IDLE;
    void settleStream() {
        if (stream) stream->takeRest();
    }
    PGTransactionStatusType sessionState() const { return stream ? streamState : PQtransactionStatus(c_); }
    // A cancel request still on its way could reach the server while the next statement runs: it is waited
    // for a moment, and past that the session goes (the next statement runs on a new one, which the request
    // cannot reach).
    void settleCancel() {
        if (!cancel_->underWay) return;
        const auto until = std::chrono::steady_clock::now() + kCancelSettling;
        while (cancel_->underWay && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (cancel_->underWay) lose();
    }
    static constexpr std::chrono::milliseconds kCancelSettling{1000};
    // A typed statement begins or ends on the session (CancelState).
    void typedBegins() {
        cancel_->statement = ++typedStatements_;
        stopSentAt = {};
    }
    void typedEnds() { cancel_->statement = 0; }
    // Sends the cancel request of the typed statement running now, unless one is on its way.
    void sendCancel();
    // When the typed statement's run said stop and its cancel was first sent: its answer is awaited within
    // the silence bound from then on, whatever the link.
    std::chrono::steady_clock::time_point stopSentAt{};
    // Asks the typed run whether it must stop, the connection marked busy meanwhile (mayUse).
    int askStop(TypedRun& run) {
        ++inStopCheck_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{inStopCheck_};
        return run.stop();
    }
    bool busy() const { return inStopCheck_ > 0; }
    // Whether a statement that failed may run once more on a new connection: the connection broke outside
    // a workspace transaction, so the failed statement changed nothing.
    bool brokeOutsideTransaction() const { return !connected() && !open_; }
    // Whether a failed answer means that the connection is gone: libpq says so; the failure is libpq's own
    // (no SQLSTATE: a link that failed, which libpq may still take for "connected"); or the server ended
    // the session (a FATAL, or an 08 state). An empty answer counts as gone.
    bool endedWith(const PGresult* r) const;
    // The same, and a connection gone is let go of: connected() says so from now on (open_ stays as it is).
    bool lostWith(const PGresult* r) {
        if (!endedWith(r)) return false;
        noteLoss(r);
        lose();
        return true;
    }
    // A connection lost with `r` (its failed answer, if any): when its own socket gave up while the server
    // said nothing (no state of the server's in the answer, no FATAL to the idle connection), its link died.
    void noteLoss(const PGresult* r) {
        if (socketGaveUp && !ended_ && (!r || SqlState(r).empty())) linkDied();
        socketGaveUp = false;
    }
    // The connection's socket was found closed under it as its answer was read (SocketGaveUp).
    bool socketGaveUp = false;
    void lose();
    // Reads what the server said to an idle connection; one it ended, or whose link failed, is lost.
    // `look`: its socket is looked at as well (a link found dead elsewhere is always heeded).
    void checkIdle(bool look = true);
    // While an answer is awaited and the link has been silent past its bound: whether it is dead. The
    // server is asked about this connection's session on a connection of its own, made within the probe's
    // bound: dead when the server finds the session gone or waiting for this station while nothing moves on
    // this connection's socket. A probe that gets no answer in time says nothing (a server slow to take a
    // session, a link that is down): the link's own socket judges it (its keepalives and user timeout).
    // The probe ends early when this connection's socket speaks, or when a typed statement's run (`run`)
    // says stop.
    bool silentLinkDead(TypedRun* run);
    // The statement in flight was given up from another thread (Conn::interrupt, seen by AwaitAnswer): the
    // server is asked to cancel it, from a thread of its own, and the connection is closed under it (its
    // close is the answer, and the statement does not run again on a new connection).
    void abandon() {
        if (PGcancel* request = c_ ? PQgetCancel(c_) : nullptr) {
            std::thread([request] {
                char error[256];
                PQcancel(request, error, sizeof error);
                PQfreeCancel(request);
            }).detach();
        }
        runStopped = true;
        cutLink(false);
    }
    // Closes a connection while an answer is awaited: libpq reads the close as the answer. `dead`: its link
    // was found dead (linkDied).
    void cutLink(bool dead) {
        if (dead) linkDied();
        if (c_) ::shutdown(PQsocket(c_), SHUT_RDWR);
    }
    // This connection's link was found dead: the process's other connections that have not heard the server
    // since are taken for lost at their next use, and this one is not made again at once for the statement
    // that met it (a BeginTrans, a read): its error is the answer, and the next try connects again.
    void linkDied() {
        linkFailed_ = true;
        deathsHeard_ = ++gLinkDeaths;
    }
    bool linkFailed() const { return linkFailed_; }
    // The server was heard on this connection (after any link found dead so far).
    void noteHeard() {
        deathsHeard_ = gLinkDeaths.load();
        gLinkHeard = deathsHeard_;
    }
    // The typed run of the statement said stop and the server was asked to cancel it: the statement does
    // not run again on a new connection should this one break.
    bool runStopped = false;
    // Sends `sql` (several statements at most) and awaits its answer, as PQexec would.
    PGresult* execAwaited(const char* sql);
    // The answer to what was sent, awaited as AwaitAnswer does: the last result, or the first error; none
    // when nothing was sent.
    PGresult* awaitResult(bool sent);
    // Whether the last implicit write's round trip is known not to have reached its transaction (the server
    // ended the session before answering it): it may run once more on a new connection.
    bool writeUnrun = false;
    int64_t lastInsertRowid() const override { return lastInsert_; }
    int64_t changes() const override { return changes_; }
    int64_t totalChanges() const override { return total_; }
    // The server's snapshot as last asked here: any commit of another session moves it. Not asked with every
    // read: one taken after a read may be older than the rows it gave, which only makes a position read
    // again once more.
    uint64_t versionSeen(const std::string&) override { return snapshotSeen_; }
    uint64_t versionNow(const std::string&) override {
        PgResult r = run("SELECT pg_current_snapshot()::text");
        const std::string snapshot = PQgetisnull(r.get(), 0, 0) ? "" : PQgetvalue(r.get(), 0, 0);
        snapshotSeen_ = std::hash<std::string>{}(snapshot) | 1;
        return snapshotSeen_;
    }
    const std::string& fileOf(std::string_view) const override { return path_; }
    std::string acquire(const std::string& path) override {
        if (path != path_) return {};
        ++users_;
        return "public";
    }
    void release(const std::string&) override {
        if (users_ > 0) --users_;
    }
    int users() const override { return users_; }
    void detachUnused() override {}
    bool sameFile() const override { return connected(); }
    bool settle() override { return users_ == 0 && !inTransaction() && connected(); }
    std::shared_ptr<const FileCatalog> catalog(const std::string& schema) override;
    std::vector<std::string> objectNames(const std::string& schema) override;
    void makeTableCopy(const std::string& schema, const std::string& table, const std::string& copy) override;
    void switchTableCopy(const std::string& schema, const std::string& table, const std::string& copy,
                         const std::string& old) override;
    bool addIndex(const std::string& schema, const std::string& table, const IndexDef& index) override;
    // A table's files go at once when it is dropped: nothing to delete first.
    int64_t deleteSomeRows(const std::string&, const std::string&, int64_t) override { return 0; }
    void dropTable(const std::string& schema, const std::string& table) override;
    int pageRows() const override { return 32; }
    bool updateReturnsRows() const override { return true; }
    // Every write takes the store's writer lock, which a workspace transaction holds from its BEGIN.
    uint64_t writingTransaction() const override {
        return sessionState() == PQTRANS_INTRANS ? writing_ : 0;
    }

    PGconn* pg() const { return c_; }
    // The link fails from now on (db::testing::FailServerLinks).
    void failLink();
    // Runs SQL with text values (internal SQL and the definitions), throwing the layer's errors.
    PgResult run(const std::string& sql, const std::vector<std::optional<std::string>>& values = {},
                 LockUse use = LockUse::Read, const Scope* scope = nullptr);
    // Checks a result; throws the layer's error for a failed one.
    PgResult check(PGresult* r, const Scope* scope, LockUse use, std::string_view what);
    // Unqualified names of the statements that follow name the tables of this schema.
    void useSchema(const std::string& schema);
    bool onSchema(const std::string& schema) const { return schema.empty() || schema == schema_; }
    class Pipeline;
    // The search path set in the next round trip: the schema's, as useSchema would.
    void searchPathIn(Pipeline& p, const std::string& schema);
    // Ends the transaction on the server; a search path it set goes with it.
    void rollBackHere() {
        TypedState layers;  // the layer's own: no stop of a typed run cancels it
        writing_ = 0;
        BeforeServerCall("rollback");
        PQclear(execAwaited("ROLLBACK"));
        schema_.clear();
    }
    std::string nextName() { return "p" + std::to_string(++statements_); }
    // Where a result column comes from: the table's schema and name and the column's.
    bool columnOrigin(Oid table, int column, std::string* schema, std::string* name, std::string* field);
    void noteChanges(int64_t n, std::optional<int64_t> inserted) {
        changes_ = n;
        total_ += n;
        if (inserted) lastInsert_ = *inserted;
    }
    Oid citext() const { return citext_; }
    bool closing = false;
    // Statements sent together in one round trip (libpq's pipeline mode): add them, then run() gives their
    // results in order, a statement after a failed one as PGRES_PIPELINE_ABORTED (nothing at all when the
    // connection broke).
    class Pipeline final {
    public:
        explicit Pipeline(PgConn& c) : c_(c) {}
        int add(const std::string& sql, const std::vector<std::optional<std::string>>& values = {});
        int addPrepared(const std::string& name, int n, const char* const* values, const int* lengths, const int* formats);
        // Prepares a statement under `name` in the round trip (its answer: PGRES_COMMAND_OK once prepared).
        int addPrepare(const char* name, const char* sql, int n, const Oid* types);
        // The statement at `at` is a typed read: its rows are taken one at a time (CollectRows).
        void rowsOneAtATime(int at) { rowsAt_ = at; }
        // The statement at `at`, the last, is a read whose rows its caller takes as they come: run() ends at
        // its first row (PGRES_SINGLE_TUPLE), and the rest of its rows and the round trip's end are left
        // on the connection for the caller (PgStmt::nextStreamed, then finishStreamed).
        void streamLast(int at) { streamAt_ = at; }
        // `commits`: the round trip ends with a COMMIT (where a test may cut the connection).
        std::vector<PgResult> run(bool commits = false);

    private:
        void start();
        PgConn& c_;
        int count_ = 0;
        bool started_ = false;
        int rowsAt_ = -1;
        int streamAt_ = -1;
    };
    // The end of a round trip whose last read was streamed (Pipeline::streamLast), its rows all read: back
    // to one statement at a time.
    void finishStreamed();
    // Ends a transaction whose COMMIT may not have reached the server or been answered: a connection that
    // broke is made again, and the server says whether the transaction (`xid`) committed. It did; or it
    // did not (3197); or it is still in progress, and is waited for, its old session ended past a moment
    // (the station went without the session knowing); or no answer comes within the bound of a BeginTrans
    // (3720, not known).
    void commitOrAsk(const std::string& xid, const std::string& mark, PGresult* commitResult);
    // Whether the commit in doubt was saved: its mark is on the server (the transaction wrote it, so it is
    // there only if that very transaction committed: a server that restarted may give its id to another).
    // While the session that ran it still runs it, it is waited for, and ended past a moment. Asked on this
    // connection (made again as needed) until `until`; 3720 when no answer comes in time.
    // `sameStore`, when given, is asked of each connection made with the store it reached (identity()):
    // false ends the asking (false) at once.
    bool askFate(const db::CommitDoubt& doubt, std::chrono::steady_clock::time_point until,
                 const std::function<bool(const std::string& reached)>& sameStore = {});
    // What asks about the transaction of this session with `xid` and `mark` later.
    db::CommitDoubt doubtOf(const std::string& xid, const std::string& mark, int pid, const std::string& started) const {
        return db::CommitDoubt{path_, mark, xid, pid, started, identity_};
    }
    // The store this connection reached: its server's cluster and database (CommitDoubt::server).
    const std::string& identity() const { return identity_; }
    db::CommitDoubt doubtHere(const std::string& xid, const std::string& mark) const {
        return doubtOf(xid, mark, pid_, started_);
    }
    // The statement after BEGIN, prepared once a connection: it takes the store's writer lock within the
    // bound ($1), puts the statements' lock wait back ($3) and reads the transaction's id; and writes the
    // transaction's mark ($4), which its commit makes last.
    static constexpr const char* kBegin = "pos_begin";
    static constexpr const char* kBeginSql =
        "WITH mark AS (INSERT INTO pos_meta.commits (token) VALUES ($4)) SELECT set_config('lock_timeout', $1, true), "
        "pg_advisory_xact_lock($2, 0), set_config('lock_timeout', $3, true), pg_current_xact_id()";
    static constexpr int kXidColumn = 3;
    // Clears the marks of this process's transactions known to be saved ($1): now and then, in a
    // transaction's first round trip (BeginIn), and as the connection closes. A mark is never cleared for
    // its age: a station may ask about it a month or a year later (a doubt kept until the same work comes
    // again, a server whose clock went forward); the doubt that settles it clears it (db::ForgetCommit).
    static constexpr const char* kClearMarks = "pos_clear_marks";
    static constexpr const char* kClearMarksSql = "DELETE FROM pos_meta.commits WHERE token = ANY ($1)";
    // Saved marks kept before they are cleared: at most this many, and those of a connection's first writing
    // transaction besides.
    static constexpr size_t kMarksKept = 32;
    // What BeginIn added to a round trip: where the statement that took the lock answers.
    struct Begun {
        int prepareAt = -1, prepareClearAt = -1, lockAt = -1, clearAt = -1;
    };
    // Adds BEGIN, its statement (prepared first on a new connection) and, now and then, the clearing of
    // marks to the round trip: the writer lock waited for up to `bound`, `mark` written.
    Begun BeginIn(Pipeline& p, std::chrono::milliseconds bound, const std::string& mark);
    // Notes what the round trip BeginIn added to did (`results`: its answers).
    void begunWith(const Begun& b, const std::vector<PgResult>& results);
    // A new transaction's mark, and one known to be saved (cleared with others later).
    std::string newMark();
    // Forgets the saved marks not cleared yet: they stay on the server (a doubt asked about later).
    void keepMarks() {
        marksDone_.clear();
        marksClearing_.clear();
    }
    void keepSavedMark(const std::string& mark) override {
        std::erase(marksDone_, mark);
        std::erase(marksClearing_, mark);
    }
    void savedMark(const std::string& mark) {
        marksDone_.push_back(mark);
        marksClearing_.clear();  // their clearing went with a transaction that committed
    }
    static std::string WaitText(std::chrono::milliseconds ms) {
        return std::to_string(std::max<int64_t>(ms.count(), 1)) + "ms";
    }
    // How long the old session of a COMMIT whose connection broke is left to finish it before it is ended.
    static constexpr std::chrono::milliseconds kCommitFinishing{1000};
    // Connections made so far: a statement prepared on an earlier one is prepared again.
    int generation() const { return generation_; }
    // Table keys whose deny-read check this transaction has passed with a write: the shared lock the
    // check took stays until the transaction ends, so no other station can take the table meanwhile.
    bool checkedInTransaction(int32_t key) {
        if (heldFor_ != xid_ || xid_.empty() || !inTransaction()) heldShared_.clear();
        return heldShared_.count(key) > 0;
    }
    void noteCheckedInTransaction(const std::vector<int32_t>& keys) {
        if (xid_.empty() || !inTransaction()) return;
        if (heldFor_ != xid_) heldShared_.clear();
        heldFor_ = xid_;
        heldShared_.insert(keys.begin(), keys.end());
    }
    // The deny-read checks, prepared once a connection (named kHeldElsewhere and kHoldShared).
    void prepareChecks();
    static constexpr const char* kHeldElsewhere = "pos_held_elsewhere";
    static constexpr const char* kHoldShared = "pos_hold_shared";

private:
    void connect();
    void reconnect();
    // As the connection closes: the marks of its saved transactions cleared (~PgConn).
    void clearMarksAsItCloses();
    // Lets go of a broken connection: what it held went with it.
    void drop();
    PGconn* c_ = nullptr;
    bool open_ = false;  // a workspace transaction begun and not yet ended by the caller
    ServerAddress address_;  // where the connection was made
    int pid_ = 0;            // its session on the server, and when that began
    std::string started_;
    std::string identity_;   // the store it reached (identity())
    bool ended_ = false;  // the server said it ends the session (a FATAL to the idle connection)
    long deathsHeard_ = 0;  // gLinkDeaths when the server was last heard on this connection
    bool linkFailed_ = false;  // the connection was lost with its link found dead (linkDied)
    std::shared_ptr<CancelState> cancel_ = std::make_shared<CancelState>();  // the session's cancel requests
    long typedStatements_ = 0;
    int generation_ = 0;
    std::string xid_;  // the open transaction's id
    std::string heldFor_;  // the transaction heldShared_ belongs to
    std::set<int32_t> heldShared_;
    int checksPrepared_ = 0;  // the generation the deny-read checks were prepared on
    int beginPrepared_ = 0;   // the generations kBegin and kClearMarks were prepared on
    int clearPrepared_ = 0;
    int marksSwept_ = 0;      // the generation whose first writing transaction cleared the marks
    std::string mark_;        // the open transaction's mark
    // Marks known to be saved, not cleared yet; and those whose clearing the open transaction carries (back
    // to the first should it not commit).
    std::vector<std::string> marksDone_, marksClearing_;
    int inStopCheck_ = 0;     // a typed run's stop check is being asked (mayUse)
    uint64_t writing_ = 0, transactions_ = 0;  // the workspace transaction holding the writer lock, if any
    uint64_t txn_ = 0;  // its number in the process (tWriting)
    // Ends this connection's writing transaction as the thread's own.
    void endWriting() {
        if (txn_ && tWriting == txn_) tWriting = 0;
        txn_ = 0;
    }
    int users_ = 0;
    int64_t lastInsert_ = 0, changes_ = 0, total_ = 0;
    uint64_t snapshotSeen_ = 0;  // versionSeen: the last snapshot asked for, hashed (never 0 once asked)
    int statements_ = 0;
    std::string schema_;
    Oid citext_ = kOidText;
    std::map<std::string, std::shared_ptr<const FileCatalog>> catalogs_;
    struct ColumnName {
        std::string schema, table, column;
    };
    std::map<std::pair<Oid, int>, ColumnName> origins_;
};

[[noreturn]] void ThrowPg(PgConn* conn, const PGresult* r, const Scope* scope, LockUse use, std::string_view what) {
    const std::string state = SqlState(r);
    std::string msg = r ? PQresultErrorMessage(r) : "";
    if (msg.empty() && conn) msg = conn->pg() ? PQerrorMessage(conn->pg()) : "The connection to the server was lost.";
    // libpq adds "invalid socket" when an answer is asked of a connection it closed on a failed read: the
    // failure before it is the one to tell.
    for (size_t at; (at = msg.find("\ninvalid socket")) != std::string::npos;) msg.erase(at, 15);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    const bool user = scope && scope->mode == Scope::Mode::User;
    const char* constraint = r ? PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    const char* column = r ? PQresultErrorField(r, PG_DIAG_COLUMN_NAME) : nullptr;
    if (state == "55P03") {
        switch (use) {
            case LockUse::Save: Fail(err::kSaveLocked, "another station", "Admin");
            case LockUse::Commit: Fail(err::kChangeConflict);
            default: Fail(err::kUpdateLocked, "another station", "Admin");
        }
    }
    if (state == "40001" || state == "40P01") Fail(err::kChangeConflict);
    // A connection lost meanwhile is told as lost whatever the typed run said (rows past the memory bound, a
    // stop): Retry runs it again on a new one.
    const bool typed = conn && TypedRunOn(*conn);
    if (typed && conn->lostWith(r)) throw rt::RuntimeError(err::kDiskError, ErrorText(err::kDiskError) + " " + msg);
    if (typed && tTypedOverflow) Fail(err::kQueryTooManyRows);  // the rows passed the memory bound (whatever came then)
    if (typed && state == "57014" && tTypedCancelled)
        Fail(tTypedStopWith ? tTypedStopWith : err::kQueryStopped);  // the run's stop
    if (state == "57014" && user) Fail(err::kQueryTooLong);           // statement_timeout
    if (state == "23505") Fail(err::kDuplicateKey);
    if (state == "23502") Fail(err::kRequired, column ? column : "");
    if (state == "23514") {
        std::string name = constraint ? constraint : "";
        if (name.rfind("len:", 0) == 0) Fail(user ? err::kConversion : err::kFieldTooSmall);
        if (name.rfind("zls:", 0) == 0) Fail(err::kZeroLength, name.substr(4));
        Fail(err::kConversion);
    }
    if (state == "22001" || state == "22003" || state == "22P02" || state == "22007" || state == "22008")
        Fail(err::kConversion);
    if (state == "42P01") {
        std::string name;
        if (size_t a = msg.find('"'); a != std::string::npos)
            if (size_t b = msg.find('"', a + 1); b != std::string::npos) name = msg.substr(a + 1, b - a - 1);
        Fail(err::kUnknownTable, name);
    }
    if (state == "42703") Fail(err::kTooFewParameters, "1");
    if (state == "42601") Fail(err::kSyntaxInQuery, what);
    if (state == "42883") Fail(3085);
    if (state == "P0005") Fail(5);
    if (state == "P0006") Fail(6);
    if (state == "P0011" || state == "22012") Fail(11);
    if (state == "P0013") Fail(13);
    if (state == "P0094") Fail(94);
    if (state == "28P01" || state == "28000") Fail(3029);
    if (state == "25006") Fail(err::kReadOnly);
    // A lost connection: the server ended the session, or the link failed (libpq's own errors have no
    // SQLSTATE, and after some of them libpq still takes the connection for sound).
    if (conn ? conn->lostWith(r) : state.empty() || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0)
        throw rt::RuntimeError(err::kDiskError, ErrorText(err::kDiskError) + " " + msg);
    if (state == "53100") Fail(err::kDiskFull);
    Fail(err::kReserved, msg);
}

bool PgConn::endedWith(const PGresult* r) const {
    if (!connected() || ended_ || !r) return true;
    if (PQresultStatus(r) != PGRES_FATAL_ERROR) return false;
    const std::string state = SqlState(r);
    const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    return state.empty() || state.rfind("08", 0) == 0 ||
           (severity && (std::string_view(severity) == "FATAL" || std::string_view(severity) == "PANIC"));
}

void PgConn::lose() {
    if (stream) stream->streamCut();
    writing_ = 0;
    if (c_) PQfinish(c_);
    c_ = nullptr;
    schema_.clear();
    // A cancel request still on its way is for the session that went.
    cancel_ = std::make_shared<CancelState>();
}

void PgConn::checkIdle(bool look) {
    settleStream();
    if (!connected()) return;
    if (gLinkDeaths.load() != deathsHeard_) {
        ended_ = true;  // its link was found dead since it last heard
        linkFailed_ = true;
    }
    pollfd p{PQsocket(c_), POLLIN, 0};
    if (look && !ended_ && ::poll(&p, 1, 0) > 0) {
        const bool gaveUp = GaveUp(p);
        // Read and parsed: a FATAL the server sent reaches the notice receiver.
        const bool read = PQconsumeInput(c_) != 0;
        PQisBusy(c_);
        if (!read) {
            if (gaveUp && !ended_) linkDied();
            ended_ = true;
        }
    }
    if (ended_ || PQstatus(c_) != CONNECTION_OK) lose();
}

PGresult* PgConn::awaitResult(bool sent) {
    if (!sent) return nullptr;
    PGresult* kept = nullptr;  // the last result, or the first error
    while (PGresult* r = NextResult(*this)) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
    }
    return kept;
}

PGresult* PgConn::execAwaited(const char* sql) {
    mayUse();
    // Each of the statements it holds (the layer's own texts, which hold no semicolon of their own).
    gStatements += 1 + std::count(sql, sql + std::strlen(sql), ';');
    return awaitResult(c_ && PQsendQuery(c_, sql) == 1);
}

void CancelTyped(PgConn& c, std::chrono::steady_clock::time_point& cancelled) {
    const auto now = std::chrono::steady_clock::now();
    if (tTypedCancelled && now - cancelled < std::chrono::milliseconds(250)) return;
    if (!tTypedCancelled) c.stopSentAt = now;
    tTypedCancelled = true;
    c.runStopped = true;
    cancelled = now;
    c.sendCancel();
}

void PgConn::sendCancel() {
    if (cancel_->underWay) return;  // sent again once that one is done
    PGcancel* request = c_ ? PQgetCancel(c_) : nullptr;
    if (!request) return;
    const long statement = cancel_->statement;
    cancel_->underWay = true;
    std::thread([request, state = cancel_, statement] {
        // Only while its statement still runs: one that ended meanwhile is not cancelled, nor the next.
        if (statement != 0 && state->statement == statement) {
            char error[256];
            PQcancel(request, error, sizeof error);  // one that fails is sent again; the time bound holds meanwhile
        }
        PQfreeCancel(request);
        state->underWay = false;
    }).detach();
}

bool PgConn::silentLinkDead(TypedRun* run) {
    using Clock = std::chrono::steady_clock;
    // A typed statement whose run said stop is answered within the silence bound from its first cancel
    // request, whatever the probe: the probe ends by then (AwaitAnswer then closes the connection).
    auto until = Clock::now() + Silence().probe;
    if (run && tTypedCancelled && stopSentAt != Clock::time_point{}) until = std::min(until, stopSentAt + Silence().silence);
    auto left = [&] {
        return int(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
    };
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const std::string& v) {
        if (v.empty()) return;
        keys.push_back(k);
        values.push_back(v.c_str());
    };
    add("host", address_.host);
    add("port", address_.port);
    add("dbname", address_.dbname);
    add("user", address_.user);
    add("sslmode", address_.sslmode);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* probe = PQconnectStartParams(keys.data(), values.data(), 0);
    struct Finish {
        PGconn* p;
        ~Finish() { PQfinish(p); }
    } finish{probe};
    if (!probe || PQstatus(probe) == CONNECTION_BAD) return false;
    const int own = c_ ? PQsocket(c_) : -1;
    // The probe's answer within the bound; false as soon as this connection's own socket speaks (its answer,
    // or its TCP giving up), or a typed run says stop, which the caller then sees to.
    auto answered = [&](short events) {
        for (;;) {
            pollfd f[2] = {{PQsocket(probe), events, 0}, {own, POLLIN, 0}};
            const int wait = run ? std::min(left(), 50) : left();
            if (f[0].fd < 0 || ::poll(f, 2, wait) < 0) return false;
            if (f[1].revents) return false;
            if (f[0].revents) return true;
            if (left() <= 0) return false;
            if (run && !tTypedCancelled && (tTypedStopWith = askStop(*run)) != 0) return false;
        }
    };
    // The link at work on this connection's own socket (the peer takes what it is sent, slowly, or sends):
    // alive, whatever else is slow.
    const auto moving = [&] { return SocketShowsProgress(own, Silence().silence); };
    // No answer to the probe within its bound says nothing of the link (the server may be slow to take a
    // session while the statement computes): the link's own socket stays the judge. A refusal is no
    // verdict either (the server's host, or the server, is there to refuse).
    auto noAnswer = [] { return false; };
    for (PostgresPollingStatusType st = PGRES_POLLING_WRITING; st != PGRES_POLLING_OK; st = PQconnectPoll(probe)) {
        if (st == PGRES_POLLING_FAILED) return false;
        if (!answered(st == PGRES_POLLING_READING ? POLLIN : POLLOUT)) return noAnswer();
    }
    const std::string pid = std::to_string(pid_);
    const char* params[] = {pid.c_str(), started_.empty() ? nullptr : started_.c_str()};
    if (PQsendQueryParams(probe,
                          "SELECT state, wait_event FROM pg_catalog.pg_stat_activity WHERE pid = $1::int AND "
                          "($2::timestamptz IS NULL OR backend_start = $2::timestamptz)",
                          2, nullptr, params, nullptr, nullptr, 0) != 1)
        return false;
    while (PQisBusy(probe)) {
        if (!answered(POLLIN)) return noAnswer();
        if (PQconsumeInput(probe) == 0) return false;
    }
    PgResult r(PQgetResult(probe));
    while (PGresult* more = PQgetResult(probe)) PQclear(more);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
    if (PQntuples(r.get()) == 1) {
        const std::string state = PQgetisnull(r.get(), 0, 0) ? "" : PQgetvalue(r.get(), 0, 0);
        const std::string wait = PQgetisnull(r.get(), 0, 1) ? "" : PQgetvalue(r.get(), 0, 1);
        // Still at work on it: alive. A state that says neither (the server does not track its sessions'
        // activity) cannot tell: not dead.
        const bool waitsForUs = state == "idle" || state == "idle in transaction" ||
                                state == "idle in transaction (aborted)" || (state == "active" && wait == "ClientRead");
        if (!waitsForUs) return false;
    }
    // The session is gone, or waits for this station: what we send may still be on its way over a slow
    // link (alive); otherwise its answer went out (a moment more for one on its way), or what was sent never
    // came whole.
    if (moving()) return false;
    pollfd mine{own, POLLIN, 0};
    if (mine.fd >= 0 && ::poll(&mine, 1, 200) > 0) return false;
    linkDied();
    return true;
}

void AwaitAnswer(PgConn& c) {
    using Clock = std::chrono::steady_clock;
    // On a typed statement its run (the time, the user's stop check) is asked every 50 ms meanwhile, and
    // once it says stop the server is asked to cancel the statement (CancelTyped). The answer is then the
    // server's 57014, or the statement's own result when it ended first.
    TypedRun* run = TypedRunOn(c);
    // On any statement, a link silent past its bound is looked into (PgConn::silentLinkDead); a dead one is
    // closed, and its close is the answer.
    // A statement whose run said stop gets its answer within the silence bound from the first cancel
    // request, or its connection is closed: the cancel's answer cannot come over a silent link either, and
    // the window is not held for it (the run's own stop is its answer).
    const std::chrono::milliseconds silence = Silence().silence;
    Clock::time_point heard = Clock::now(), cancelled;
    for (;;) {
        // Read again at each turn: the connection is the statement's as long as it lasts (mayUse).
        PGconn* pg = c.pg();
        if (!pg || !PQisBusy(pg)) return;
        pollfd p{PQsocket(pg), POLLIN, 0};
        if (p.fd < 0) return;
        if (c.interrupted) {
            c.abandon();
            return;
        }
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heard);
        // Looked at every 50 ms at most: another thread may give the statement up meanwhile (interrupt); a
        // stopped run's bound is looked at as it comes.
        auto due = silence - quiet;
        if (run && tTypedCancelled)
            due = std::min(due, std::chrono::duration_cast<std::chrono::milliseconds>(c.stopSentAt + silence - Clock::now()));
        const int wait = int(std::clamp<int64_t>(due.count(), 0, 50));
        const int ready = ::poll(&p, 1, wait);
        if (ready > 0) {
            const bool gaveUp = GaveUp(p);
            if (PQconsumeInput(pg) == 0) {  // broken: PQgetResult says so (and whether the server spoke first)
                c.socketGaveUp = gaveUp;
                return;
            }
            heard = Clock::now();
            c.noteHeard();
            continue;
        }
        if (ready < 0 && errno != EINTR) return;
        if (run) {
            if (!tTypedCancelled && !tTypedStopWith) tTypedStopWith = c.askStop(*run);
            if (tTypedCancelled || tTypedStopWith) CancelTyped(c, cancelled);
            if (tTypedCancelled && Clock::now() - c.stopSentAt >= silence) {
                c.cutLink(false);
                return;
            }
        }
        if (Clock::now() - heard < silence) continue;
        if (c.silentLinkDead(run)) {
            c.cutLink(false);  // found dead: linkDied said so
            return;
        }
        heard = Clock::now();
    }
}

PGresult* NextResult(PgConn& c) {
    AwaitAnswer(c);
    return c.pg() ? PQgetResult(c.pg()) : nullptr;
}

// The rows of a typed read, taken one at a time (single-row mode, set for the statement just before)
// into one result, their bytes counted as they arrive. At the run's stop between two rows the server is
// asked to cancel the statement (its answer is then the server's 57014, or all its rows when it ended
// first); past the memory bound as well, and what still comes is read and let go (tTypedOverflow). The
// result: the rows (as one result of them all), or the statement's error.
PGresult* CollectRows(PgConn& c) {
    // The rows stay held as they came while the caller copies them: they count in the run's bound beside
    // what it keeps (what it kept before them as well).
    TypedRun* const run = TypedRunOn(c);
    const int64_t bound = run ? run->memory() - run->kept() : TypedQueryBounds().memory;
    int64_t bytes = 0;
    PGresult* kept = nullptr;
    bool failed = false;
    std::chrono::steady_clock::time_point cancelled;
    for (;;) {
        if (!tTypedCancelled && run) {
            if (const int stop = c.askStop(*run)) {
                tTypedStopWith = stop;
                CancelTyped(c, cancelled);
            }
        }
        PGresult* r = NextResult(c);
        if (!r) break;
        const ExecStatusType status = PQresultStatus(r);
        const bool rows = status == PGRES_SINGLE_TUPLE || (status == PGRES_TUPLES_OK && PQntuples(r) > 0);
        if (rows && !failed && !tTypedOverflow) {
            // A row of the result: its place in the list of rows (which doubles as it grows), a length
            // and a pointer for each value, and each value's bytes with their end, aligned.
            const int fields = PQnfields(r);
            for (int row = 0; row < PQntuples(r); ++row) {
                bytes += int64_t(2 * sizeof(void*)) + fields * int64_t(2 * sizeof(void*));
                for (int f = 0; f < fields; ++f) bytes += (PQgetlength(r, row, f) + 1 + 7) / 8 * 8;
            }
            if (bytes > bound) {
                tTypedOverflow = true;
                CancelTyped(c, cancelled);
            } else if (status == PGRES_TUPLES_OK && !kept) {
                kept = r;  // every row at once (single-row mode was not taken)
                continue;
            } else {
                if (!kept) kept = PQcopyResult(r, PG_COPYRES_ATTRS);
                for (int row = 0; kept && row < PQntuples(r); ++row) {
                    const int at = PQntuples(kept);
                    for (int f = 0; f < fields; ++f)
                        PQsetvalue(kept, at, f, PQgetisnull(r, row, f) ? nullptr : PQgetvalue(r, row, f),
                                   PQgetisnull(r, row, f) ? -1 : PQgetlength(r, row, f));
                }
            }
            PQclear(r);
            continue;
        }
        // The end of the rows (an empty result), or a failure: the first failure is the answer.
        if (rows || failed || (status == PGRES_TUPLES_OK && kept)) {
            PQclear(r);
            continue;
        }
        failed = status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
        PQclear(kept);
        kept = r;
    }
    if (run && !failed && !tTypedOverflow) run->keep(bytes);  // within the bound: checked as they came
    return kept;
}

// A prepared statement run and awaited as AwaitAnswer does (a typed read's rows as CollectRows takes them).
// `stream`: a read of the code whose rows its caller takes one at a time (PgStmt::takeRest): the answer is
// its first row (PGRES_SINGLE_TUPLE, the others still to come), or, when it gave none, its end or failure.
PGresult* ExecPrepared(PgConn& c, const std::string& name, int n, const char* const* values, const int* lengths,
                       const int* formats, bool stream = false) {
    c.mayUse();
    ++gStatements;
    const bool sent = c.pg() && PQsendQueryPrepared(c.pg(), name.c_str(), n, values, lengths, formats, 0) == 1;
    const bool typedRows = TypedRunOn(c) && tTypedRows;
    if (sent && stream && !typedRows && PQsetSingleRowMode(c.pg()) == 1) {
        PGresult* first = NextResult(c);
        if (!first || PQresultStatus(first) == PGRES_SINGLE_TUPLE) return first;
        while (PGresult* more = NextResult(c)) PQclear(more);
        return first;
    }
    if (!sent || !typedRows) return c.awaitResult(sent);
    PQsetSingleRowMode(c.pg());
    return CollectRows(c);
}

// The connections open in this process (db::testing::FailServerLinks reaches them all).
std::mutex gOpenMutex;
std::set<PgConn*> gOpen;

PgConn::PgConn(const std::string& path) : Conn(path) {
    connect();
    std::lock_guard<std::mutex> g(gOpenMutex);
    gOpen.insert(this);
}

PgConn::PgConn(const std::string& path, Unconnected) : Conn(path) {
    std::lock_guard<std::mutex> g(gOpenMutex);
    gOpen.insert(this);
}

void PgConn::failLink() {
    // A pipe whose writer is gone stands in for the socket: poll finds it ready, and every read and write
    // on it fails with an error that is not the server closing.
    int pipe[2];
    if (!c_ || PQsocket(c_) < 0 || ::pipe2(pipe, O_CLOEXEC) != 0) return;
    ::close(pipe[1]);
    ::dup2(pipe[0], PQsocket(c_));
    ::close(pipe[0]);
}

void PgConn::connect() {
    ++generation_;
    ServerAddress a = ReadServerFile(path_);
    {
        std::lock_guard<std::mutex> g(gHooksMutex);
        if (!gThroughHost.empty()) {
            a.host = gThroughHost;
            a.port = gThroughPort;
        }
    }
    const std::string station = StationName();
    std::vector<const char*> keys, values;
    std::deque<std::string> held;  // the values' texts, in place until the connection is made
    auto add = [&](const char* k, std::string v) {
        if (v.empty()) return;
        keys.push_back(k);
        values.push_back(held.emplace_back(std::move(v)).c_str());
    };
    // A silent link is found out on both ends within the bounds (server_testing.h): the server ends a
    // transaction left idle past its bound (so that a dead station's hold on the store goes), and both
    // ends' TCP keepalives and user timeout give up on a peer that stopped answering.
    const db::testing::SilenceBounds bounds = Silence();
    const auto seconds = [](std::chrono::milliseconds ms) { return std::to_string(std::max<int64_t>(1, (ms.count() + 999) / 1000)); };
    const std::string idle = seconds(bounds.silence), interval = seconds(bounds.probe / 3), probes = "3",
                      unanswered = std::to_string((bounds.silence + bounds.probe).count());
    const std::string options = "-c idle_in_transaction_session_timeout=" + std::to_string(bounds.idleInTransaction.count()) +
                                " -c client_connection_check_interval=" + std::to_string(bounds.silence.count()) +
                                " -c tcp_keepalives_idle=" + idle + " -c tcp_keepalives_interval=" + interval +
                                " -c tcp_keepalives_count=" + probes + " -c tcp_user_timeout=" + unanswered;
    add("host", a.host);
    add("port", a.port);
    add("dbname", a.dbname);
    add("user", a.user);
    add("sslmode", a.sslmode);
    add("application_name", station);
    add("options", options);
    add("keepalives", "1");
    add("keepalives_idle", idle);
    add("keepalives_interval", interval);
    add("keepalives_count", probes);
    add("tcp_user_timeout", unanswered);
    add("connect_timeout", "10");
    add("client_encoding", "UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    BeforeServerCall("connect");
    c_ = PQconnectdbParams(keys.data(), values.data(), 0);
    address_ = a;
    ended_ = false;
    linkFailed_ = false;
    socketGaveUp = false;
    // Notices are not shown; one that ends the session (the server tells an idle connection why it closes
    // it) is noted, so that nothing more is sent on it.
    if (c_)
        PQsetNoticeReceiver(
            c_,
            [](void* self, const PGresult* r) {
                const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
                const std::string state = SqlState(r);
                if ((severity && (std::string_view(severity) == "FATAL" || std::string_view(severity) == "PANIC")) ||
                    state.rfind("57P", 0) == 0)
                    static_cast<PgConn*>(self)->ended_ = true;
            },
            this);
    if (PQstatus(c_) != CONNECTION_OK) {
        std::string msg = c_ ? PQerrorMessage(c_) : "";
        const bool password = c_ && (PQconnectionNeedsPassword(c_) || PQconnectionUsedPassword(c_) ||
                                     msg.find("authentication failed") != std::string::npos ||
                                     msg.find("does not exist") != std::string::npos);
        PQfinish(c_);
        c_ = nullptr;
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        // No database of that name: the server file names the wrong one, or the store was never laid there.
        if (msg.find("database \"" + a.dbname + "\" does not exist") != std::string::npos)
            throw rt::RuntimeError(err::kFileNotFound,
                                   "The database '" + a.dbname + "' that the server file '" + path_ +
                                       "' names does not exist on the server" +
                                       (a.host.empty() ? std::string() : " " + a.host) +
                                       (a.port.empty() ? std::string() : " (port " + a.port + ")") +
                                       ": correct the server file's dbname, or lay the store on the server.");
        if (password) Fail(3029);
        throw rt::RuntimeError(err::kDiskError, ErrorText(err::kDiskError) + " " + msg);
    }
    pid_ = PQbackendPID(c_);
    started_.clear();
    noteHeard();
    try {
        // The store's function version, when the session began and which store this is (the server's
        // cluster, where its owner lets it be read, and the database) ride in the same round trip.
        PgResult r = run("SELECT to_regtype('public.citext')::oid, "
                         "set_config('lock_timeout', $1, false), set_config('search_path', 'public', false), (" +
                             std::string(PgFunctionsVersionQuery()) +
                             "), (SELECT backend_start::text FROM pg_catalog.pg_stat_activity WHERE pid = "
                             "pg_backend_pid()), " + std::string(kIdentitySql),
                         {std::to_string(StatementWait().count()) + "ms"});
        if (!PQgetisnull(r.get(), 0, 0)) citext_ = Oid(std::strtoul(PQgetvalue(r.get(), 0, 0), nullptr, 10));
        schema_ = "public";
        if (!PQgetisnull(r.get(), 0, 4)) started_ = PQgetvalue(r.get(), 0, 4);
        identity_ = PQgetisnull(r.get(), 0, 5) ? "" : PQgetvalue(r.get(), 0, 5);
        if (!PQgetisnull(r.get(), 0, 3)) CheckPgFunctionsVersion(std::atoi(PQgetvalue(r.get(), 0, 3)), path_);
    } catch (...) {
        PQfinish(c_);
        c_ = nullptr;
        throw;
    }
}

PgConn::~PgConn() {
    {
        std::lock_guard<std::mutex> g(gOpenMutex);
        gOpen.erase(this);
    }
    if (stream) stream->streamCut();
    closing = true;  // the server drops the connection's statements with it
    forgetStatements();
    if (counted) {
        rollBackHere();
        open_ = false;
        SyncTransactionCount(*this);
    }
    clearMarksAsItCloses();
    PQfinish(c_);
}

void PgConn::clearMarksAsItCloses() {
    // The marks of saved transactions not cleared yet go with the connection: sent, and not waited for (the
    // server runs the statement before it reads the close that follows it). Over a link found dead, or
    // inside a transaction, they stay (a mark says nothing to anyone but a doubt that asks about it).
    marksDone_.insert(marksDone_.end(), marksClearing_.begin(), marksClearing_.end());
    marksClearing_.clear();
    if (marksDone_.empty() || !connected() || ended_ || gLinkDeaths.load() != deathsHeard_ ||
        PQtransactionStatus(c_) != PQTRANS_IDLE || PQisBusy(c_))
        return;
    std::string tokens = "{";
    for (const std::string& m : marksDone_) tokens += (tokens.size() > 1 ? "," : "") + m;
    tokens += "}";
    const char* values[] = {tokens.c_str()};
    BeforeServerCall("statement");
    ++gRoundTrips;
    ++gStatements;
    PQsendQueryParams(c_, kClearMarksSql, 1, nullptr, values, nullptr, nullptr, 0);
    PQflush(c_);
    marksDone_.clear();
}

PgResult PgConn::check(PGresult* raw, const Scope* scope, LockUse use, std::string_view what) {
    PgResult r(raw);
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return r;
    ThrowPg(this, r.get(), scope, use, what);
}

PgResult PgConn::run(const std::string& sql, const std::vector<std::optional<std::string>>& values, LockUse use,
                     const Scope* scope) {
    mayUse();
    std::vector<const char*> v;
    for (auto& x : values) v.push_back(x ? x->c_str() : nullptr);
    ++gRoundTrips;
    ++gStatements;
    BeforeServerCall("statement");
    return check(awaitResult(c_ && PQsendQueryParams(c_, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr,
                                                     nullptr, 0) == 1),
                 scope, use, sql);
}

void PgConn::exec(const std::string& sql, LockUse use, std::chrono::milliseconds) { run(sql, {}, use); }

void PgConn::useSchema(const std::string& schema) {
    if (schema.empty() || schema == schema_) return;
    run("SELECT set_config('search_path', $1, false)", {Quote(schema) + ", public"});
    schema_ = schema;
}

void PgConn::searchPathIn(Pipeline& p, const std::string& schema) {
    p.add("SELECT set_config('search_path', $1, false)", {Quote(schema) + ", public"});
    schema_ = schema;
}

void PgConn::begin() {
    revive();
    try {
        beginWriting(BeginWait(), LockUse::Begin);
    } catch (const rt::RuntimeError&) {
        // The server ended the idle session (a restart): nothing began, so a new connection begins once more.
        // A link found dead is not waited for again: its error is the answer (the next BeginTrans connects).
        if (!brokeOutsideTransaction() || linkFailed_) throw;
        reconnect();
        beginWriting(BeginWait(), LockUse::Begin);
    }
    open_ = true;
}

void PgConn::beginWriting(std::chrono::milliseconds bound, LockUse use) {
    // One writer at a time on the store, as SQLite's write lock has it, waiting up to the bound; the
    // transaction's id, to ask about it should the connection break at its COMMIT. One round trip.
    // Its mark, which only its commit makes last, tells later whether it committed.
    const std::string mark = newMark();
    Pipeline p(*this);
    const Begun begun = BeginIn(p, bound, mark);
    std::vector<PgResult> results = p.run();
    begunWith(begun, results);
    for (PgResult& r : results) {
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) continue;
        if (PQstatus(c_) == CONNECTION_OK && PQtransactionStatus(c_) != PQTRANS_IDLE) rollBackHere();
        ThrowPg(this, r.get(), nullptr, use, "BEGIN");
    }
    xid_ = PQgetvalue(results[size_t(begun.lockAt)].get(), 0, kXidColumn);
    mark_ = mark;
    writing_ = ++transactions_;
    txn_ = ++gWritingTransactions;
    tWriting = txn_;
}

void PgConn::commit() {
    settleStream();
    writing_ = 0;
    open_ = false;
    const uint64_t txn = txn_;
    endWriting();
    checkIdle();
    if (!connected()) {
        // The connection broke before the COMMIT was sent: the server ended the transaction with it.
        drop();
        throw rt::RuntimeError(err::kChangeConflict, "The connection to the server broke during the transaction, "
                                                     "and the server did not save the changes.");
    }
    // A statement that failed inside the transaction ended it on the server: COMMIT would roll it back and
    // answer as if it had committed.
    if (PQtransactionStatus(c_) == PQTRANS_INERROR) {
        rollBackHere();
        Fail(err::kChangeConflict);
    }
    // The holds its statements relied on, looked at once more: one the server let go of with the session
    // that kept it, and another station took since, lets nothing of the transaction be saved.
    if (txn && tLockLooks.transaction == txn) {
        const LockLooks looks = std::move(tLockLooks);
        tLockLooks = LockLooks();
        if (const std::optional<std::string> key = PgLocksOf(looks.file)->refused(looks.keys)) {
            rollBackHere();
            if (key->rfind("t:", 0) == 0) Fail(err::kTableLocked, key->substr(2), "Admin", "another station");
            Fail(err::kChangeConflict);
        }
    }
    // Should the answer not come back, the server is asked about the transaction's id.
    Pipeline p(*this);
    const int commitAt = p.add("COMMIT");
    std::vector<PgResult> results = p.run(true);
    commitOrAsk(xid_, mark_, results[size_t(commitAt)].release());
}

PgConn::Begun PgConn::BeginIn(Pipeline& p, std::chrono::milliseconds bound, const std::string& mark) {
    Begun b;
    // Marks whose clearing a transaction carried that did not commit are cleared with the next ones.
    marksDone_.insert(marksDone_.end(), marksClearing_.begin(), marksClearing_.end());
    marksClearing_.clear();
    p.add("BEGIN");
    if (beginPrepared_ != generation_) {
        static const Oid beginTypes[] = {kOidText, kOidInt4, kOidText, kOidUuid};
        b.prepareAt = p.addPrepare(kBegin, kBeginSql, 4, beginTypes);
    }
    if (clearPrepared_ != generation_) {
        static const Oid clearTypes[] = {kOidUuidArray};
        b.prepareClearAt = p.addPrepare(kClearMarks, kClearMarksSql, 1, clearTypes);
    }
    const std::string wait = WaitText(bound), lock = std::to_string(kStoreWriterLock),
                      statements = WaitText(StatementWait());
    const char* values[] = {wait.c_str(), lock.c_str(), statements.c_str(), mark.c_str()};
    b.lockAt = p.addPrepared(kBegin, 4, values, nullptr, nullptr);
    if (marksDone_.size() >= kMarksKept || marksSwept_ != generation_) {
        std::string tokens = "{";
        for (const std::string& m : marksDone_) tokens += (tokens.size() > 1 ? "," : "") + m;
        tokens += "}";
        const char* clear[] = {tokens.c_str()};
        b.clearAt = p.addPrepared(kClearMarks, 1, clear, nullptr, nullptr);
        marksClearing_ = std::move(marksDone_);
        marksDone_.clear();
    }
    return b;
}

void PgConn::begunWith(const Begun& b, const std::vector<PgResult>& results) {
    auto ok = [&](int at) {
        return at >= 0 && size_t(at) < results.size() && results[size_t(at)] &&
               PQresultStatus(results[size_t(at)].get()) == PGRES_COMMAND_OK;
    };
    if (ok(b.prepareAt)) beginPrepared_ = generation_;
    if (ok(b.prepareClearAt)) clearPrepared_ = generation_;
    if (ok(b.clearAt)) marksSwept_ = generation_;
}

std::string PgConn::newMark() {
    // 122 random bits in the form of a version 4 UUID.
    static std::mutex mutex;
    static std::random_device device;
    uint32_t words[4];
    {
        std::lock_guard<std::mutex> g(mutex);
        for (uint32_t& w : words) w = device();
    }
    words[1] = (words[1] & 0xffff0fffu) | 0x00004000u;
    words[2] = (words[2] & 0x3fffffffu) | 0x80000000u;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16, words[1] & 0xffffu,
                  words[2] >> 16, words[2] & 0xffffu, words[3]);
    return text;
}

void PgConn::commitOrAsk(const std::string& xid, const std::string& mark, PGresult* commitResult) {
    PgResult r(commitResult);
    // What is sent from here on is the layer's own: no stop of a typed run cancels it.
    TypedState layers;
    if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK && connected()) {
        savedMark(mark);
        return;
    }
    if (r && !endedWith(r.get())) {
        // The server refused the COMMIT itself: the transaction is gone.
        if (PQtransactionStatus(c_) != PQTRANS_IDLE) rollBackHere();
        ThrowPg(this, r.get(), nullptr, LockUse::Commit, "COMMIT");
    }
    // The connection broke around the COMMIT: a new one asks what became of the transaction. A server that
    // restarts is waited for up to the bound of a BeginTrans, so that the answer is known. A link found dead
    // (here, or on another connection since this one last heard the server) is not asked over again: the
    // commit's fate is not known now, at once, and its doubt is asked about later.
    const db::CommitDoubt doubt = doubtOf(xid, mark, pid_, started_);
    const bool dead = linkFailed_ || gLinkDeaths.load() != deathsHeard_;
    std::string lost = c_ ? PQerrorMessage(c_) : "";
    if (lost.empty() && r) lost = PQresultErrorMessage(r.get());
    lose();
    if (dead) {
        for (size_t at; (at = lost.find("\ninvalid socket")) != std::string::npos;) lost.erase(at, 15);
        while (!lost.empty() && (lost.back() == '\n' || lost.back() == ' ')) lost.pop_back();
        throw db::CommitNotKnown(ErrorText(err::kSaveNotKnown) + " (" +
                                     (lost.empty() ? std::string("the link to the server stopped answering") : lost) + ")",
                                 doubt);
    }
    if (askFate(doubt, std::chrono::steady_clock::now() + BeginWait())) return;
    // No other user was involved: the words say what happened (the number keeps the box's Retry).
    throw rt::RuntimeError(err::kChangeConflict, "The connection to the server broke as the changes were being "
                                                 "saved, and the server did not save them.");
}

bool PgConn::askFate(const db::CommitDoubt& doubt, std::chrono::steady_clock::time_point until,
                     const std::function<bool(const std::string& reached)>& sameStore) {
    using Clock = std::chrono::steady_clock;
    const auto asked = Clock::now();
    auto notKnown = [&](std::string reason) {
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw db::CommitNotKnown(ErrorText(err::kSaveNotKnown) + (reason.empty() ? "" : " (" + reason + ")"), doubt);
    };
    // The session that ran it, on the server that ran it (a restarted server has no session of that start):
    // while it still runs the transaction (by its id, when known), the answer is not final.
    const std::string inProgress =
        "SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE pid = $1::int AND ($2 = '' OR backend_start = "
        "nullif($2, '')::timestamptz) AND ($3 = '' OR backend_xid = nullif($3, '')::xid8::xid) AND ($2 <> '' OR $3 <> '')";
    const std::vector<std::optional<std::string>> session = {std::to_string(doubt.pid), doubt.started, doubt.xid};
    bool endedOld = false;
    for (;;) {
        if (!connected()) {
            try {
                reconnect();
            } catch (const rt::RuntimeError& e) {
                // Asked later (`sameStore` given): the server file gone, or the database it names, is a
                // store that moved, and no wait brings it back.
                if (e.number() == err::kFileNotFound && sameStore) throw;
                if (e.number() != err::kDiskError || Clock::now() >= until) notKnown(e.description());
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                continue;
            }
            if (sameStore && !sameStore(identity_)) return false;
        }
        bool running = false, saved = false;
        try {
            // First whether the session still runs it, then (a later look) whether its mark is there: a
            // transaction that had ended by the first look shows its mark in the second if it committed.
            running = std::atoi(PQgetvalue(run(inProgress, session).get(), 0, 0)) > 0;
            saved = std::atoi(PQgetvalue(run("SELECT count(*) FROM pos_meta.commits WHERE token = $1::uuid", {doubt.mark})
                                             .get(),
                                         0, 0)) > 0;
        } catch (const rt::RuntimeError& e) {
            if (connected() || Clock::now() >= until) notKnown(e.description());
            continue;  // the new connection broke too: another one asks
        }
        if (saved) {
            savedMark(doubt.mark);
            return true;
        }
        if (!running) return false;
        // Still running: the old session is finishing its COMMIT, or never heard that the station went and
        // waits for it, holding the store. It is given a moment, then ended: its transaction then either
        // committed or did not, and its mark says which.
        if (Clock::now() >= until) notKnown("the server still runs the transaction");
        if (!endedOld && Clock::now() - asked >= kCommitFinishing) {
            endedOld = true;
            try {
                run("SELECT pg_terminate_backend(pid, $4) FROM pg_catalog.pg_stat_activity WHERE pid = $1::int AND "
                    "backend_start = nullif($2, '')::timestamptz AND ($3 = '' OR backend_xid = nullif($3, '')::xid8::xid)",
                    {std::to_string(doubt.pid), doubt.started, doubt.xid, std::to_string(StatementWait().count())});
            } catch (const rt::RuntimeError&) {
                // Asked again below all the same.
            }
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PgConn::reconnect() {
    // The statements prepared on the old connection went with it (each prepares again on this one).
    drop();
    connect();
}

void PgConn::drop() {
    open_ = false;
    lose();
}

void PgConn::Pipeline::start() {
    if (started_) return;
    c_.mayUse();
    if (PQenterPipelineMode(c_.c_) != 1) ThrowPg(&c_, nullptr, nullptr, LockUse::Read, "");
    started_ = true;
}

int PgConn::Pipeline::add(const std::string& sql, const std::vector<std::optional<std::string>>& values) {
    start();
    std::vector<const char*> v;
    for (auto& x : values) v.push_back(x ? x->c_str() : nullptr);
    PQsendQueryParams(c_.c_, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    ++gStatements;
    return count_++;
}

int PgConn::Pipeline::addPrepare(const char* name, const char* sql, int n, const Oid* types) {
    start();
    PQsendPrepare(c_.c_, name, sql, n, types);
    return count_++;
}

int PgConn::Pipeline::addPrepared(const std::string& name, int n, const char* const* values, const int* lengths,
                                  const int* formats) {
    start();
    PQsendQueryPrepared(c_.c_, name.c_str(), n, values, lengths, formats, 0);
    ++gStatements;
    return count_++;
}

std::vector<PgResult> PgConn::Pipeline::run(bool commits) {
    std::vector<PgResult> out(static_cast<size_t>(count_));
    if (!started_) return out;
    PGconn* pg = c_.c_;
    const int cut = commits ? gCutNextCommit.exchange(0) : 0;
    ++gRoundTrips;
    BeforeServerCall(commits ? "commit" : "pipeline");
    // A test's cut: the connection's socket is replaced by one that reaches nowhere. The server sees the
    // connection close, unless the session is to stay alive: its socket is then kept open here.
    using db::testing::CommitCut;
    const bool alive = cut == int(CommitCut::BeforeCommitSessionAlive) || cut == int(CommitCut::AfterCommitSentSessionAlive);
    auto cutHere = [&] {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        if (alive) {
            std::lock_guard<std::mutex> g(gHooksMutex);
            gKeptSockets.push_back(::dup(PQsocket(pg)));
        }
        ::dup2(pair[0], PQsocket(pg));
        ::close(pair[0]);
        ::close(pair[1]);
    };
    if (cut == int(CommitCut::BeforeCommit) || cut == int(CommitCut::BeforeCommitSessionAlive)) cutHere();
    PQpipelineSync(pg);
    if (commits) BeforeServerCall("commit sent");  // the server commits whatever becomes of this process
    if (cut == int(CommitCut::AfterCommitSent)) {
        // The server reads the COMMIT, commits, and finds no one to answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cutHere();
    }
    if (cut == int(CommitCut::AfterCommitSentSessionAlive)) cutHere();  // it runs the COMMIT meanwhile
    bool answered = true;
    for (int i = 0; i < count_ && answered; ++i) {
        if (i == streamAt_ && i == count_ - 1) {
            PQsetSingleRowMode(pg);
            PGresult* first = NextResult(c_);
            out[size_t(i)].reset(first);
            if (first && PQresultStatus(first) == PGRES_SINGLE_TUPLE) return out;
            while (PGresult* r = NextResult(c_)) PQclear(r);
        } else if (i == rowsAt_) {
            PQsetSingleRowMode(pg);
            out[size_t(i)].reset(CollectRows(c_));
        } else {
            while (PGresult* r = NextResult(c_)) {
                if (!out[size_t(i)]) out[size_t(i)].reset(r);
                else PQclear(r);
            }
        }
        // No answer, or a failure that is not the statement's: the connection broke.
        const PGresult* r = out[size_t(i)].get();
        answered = r && (PQresultStatus(r) != PGRES_FATAL_ERROR || !c_.endedWith(r));
    }
    // The end of the round trip, then back to one statement at a time.
    while (answered && PQstatus(pg) == CONNECTION_OK) {
        PGresult* r = NextResult(c_);
        if (!r) break;
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    if (answered && PQstatus(pg) == CONNECTION_OK) PQexitPipelineMode(pg);
    // A connection that broke goes (libpq may still take it for sound, halfway through the round trip).
    if (!answered) {
        const PGresult* failed = nullptr;
        for (const PgResult& r : out) {
            if (r && PQresultStatus(r.get()) != PGRES_FATAL_ERROR) continue;
            failed = r.get();
            break;
        }
        c_.noteLoss(failed);
        c_.lose();
    }
    return out;
}

void PgConn::finishStreamed() {
    while (connected()) {
        PGresult* r = NextResult(*this);
        if (!r) break;
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    if (connected()) PQexitPipelineMode(c_);
}

void PgConn::rollback() {
    settleStream();
    writing_ = 0;
    open_ = false;
    endWriting();
    // A connection that broke took its transaction with it: it goes, and the next statement makes a new
    // one (a rollback never waits for a server that is away).
    if (!connected()) return drop();
    try {
        run("ROLLBACK", {}, LockUse::Write);
    } catch (const rt::RuntimeError&) {
        if (connected()) throw;
        return drop();
    }
    schema_.clear();
}

bool PgConn::columnOrigin(Oid table, int column, std::string* schema, std::string* name, std::string* field) {
    if (table == InvalidOid || column <= 0) return false;
    auto key = std::make_pair(table, column);
    auto it = origins_.find(key);
    if (it == origins_.end()) {
        PgResult r = run("SELECT n.nspname, c.relname, a.attname FROM pg_catalog.pg_class c "
                         "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                         "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = $2 WHERE c.oid = $1",
                         {std::to_string(table), std::to_string(column)});
        if (PQntuples(r.get()) != 1) return false;
        it = origins_.emplace(key, ColumnName{PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1),
                                              PQgetvalue(r.get(), 0, 2)})
                 .first;
    }
    *schema = it->second.schema;
    *name = it->second.table;
    *field = it->second.column;
    return true;
}

std::shared_ptr<const FileCatalog> PgConn::catalog(const std::string& schema) {
    auto& held = catalogs_[schema];
    if (held) return held;
    revive();
    FileCatalog out;
    PgResult t = run("SELECT tbl, db FROM pos_meta.tables WHERE sch = $1 ORDER BY ord", {schema});
    for (int i = 0; i < PQntuples(t.get()); ++i) {
        FileTable& ft = out[PQgetvalue(t.get(), i, 0)];
        ft.def.name = PQgetvalue(t.get(), i, 0);
        ft.database = PQgetvalue(t.get(), i, 1);
    }
    PgResult f = run("SELECT tbl, name, type, size, required, autoinc, allowzero, dflt FROM pos_meta.fields "
                     "WHERE sch = $1 ORDER BY tbl, ord",
                     {schema});
    for (int i = 0; i < PQntuples(f.get()); ++i) {
        auto it = out.find(PQgetvalue(f.get(), i, 0));
        if (it == out.end()) continue;
        FieldDef d;
        d.name = PQgetvalue(f.get(), i, 1);
        d.type = static_cast<FieldType>(std::atoi(PQgetvalue(f.get(), i, 2)));
        d.size = std::atoi(PQgetvalue(f.get(), i, 3));
        d.required = PQgetvalue(f.get(), i, 4)[0] == 't';
        d.autoIncrement = PQgetvalue(f.get(), i, 5)[0] == 't';
        d.allowZeroLength = PQgetvalue(f.get(), i, 6)[0] == 't';
        if (!PQgetisnull(f.get(), i, 7)) d.defaultValue = PQgetvalue(f.get(), i, 7);
        it->second.def.fields.push_back(std::move(d));
    }
    PgResult x = run("SELECT tbl, name, sqlname, uniq, prim, fields FROM pos_meta.indexes WHERE sch = $1 "
                     "ORDER BY tbl, ord",
                     {schema});
    for (int i = 0; i < PQntuples(x.get()); ++i) {
        auto it = out.find(PQgetvalue(x.get(), i, 0));
        if (it == out.end()) continue;
        IndexDef ix;
        ix.name = PQgetvalue(x.get(), i, 1);
        ix.unique = PQgetvalue(x.get(), i, 3)[0] == 't';
        ix.primary = PQgetvalue(x.get(), i, 4)[0] == 't';
        const std::string fields = PQgetvalue(x.get(), i, 5);
        size_t at = 0;
        while (at < fields.size()) {
            size_t nl = fields.find('\n', at);
            if (nl == std::string::npos) nl = fields.size();
            if (nl > at) ix.fields.push_back(IndexField{fields.substr(at + 1, nl - at - 1), fields[at] == 'D'});
            at = nl + 1;
        }
        it->second.indexSqlNames[ix.name] = PQgetvalue(x.get(), i, 2);
        it->second.def.indexes.push_back(std::move(ix));
    }
    held = std::make_shared<const FileCatalog>(std::move(out));
    return held;
}

// ---- statements ----------------------------------------------------------------------------------------

PgStmt::PgStmt(PgConn* conn, std::string sql, Scope scope) : Stmt(std::move(sql), std::move(scope)), conn_(conn) {
    readOnly_ = PgStartsWith(sql_, "SELECT");
    insert_ = PgStartsWith(sql_, "INSERT");
    const bool write = insert_ || PgStartsWith(sql_, "UPDATE") || PgStartsWith(sql_, "DELETE");
    if (!readOnly_ && !write) {
        // Only SELECT, INSERT, UPDATE and DELETE reach a store on a server (no definitions by SQL).
        if (scope_.mode != Scope::Mode::Internal) Fail(scope_.readOnly ? err::kReadOnly : err::kInvalidSqlStatement);
        pgSql_ = sql_;
        return;
    }
    if (write && scope_.readOnly && scope_.mode != Scope::Mode::Internal) Fail(err::kReadOnly);
    // The translator's server printer: the Database's tables only, with their schema, names as spelled.
    ServerNames names;
    names.schema = scope_.schema;
    names.confined = scope_.mode != Scope::Mode::Internal && scope_.tables;
    if (names.confined) names.tables.assign(scope_.tables->begin(), scope_.tables->end());
    const auto catalog = conn_->catalog(scope_.schema);
    for (const auto& [table, t] : *catalog) {
        if (names.confined && !scope_.tables->count(table)) continue;
        for (const FieldDef& f : t.def.fields) {
            names.columns.emplace_back(f.name, f.type == FieldType::Text || f.type == FieldType::Memo);
            switch (f.type) {
                case FieldType::Boolean:
                case FieldType::Byte:
                case FieldType::Integer:
                case FieldType::Long:
                case FieldType::Currency:
                case FieldType::Single:
                case FieldType::Double: names.numbers.push_back(f.name); break;
                default: break;
            }
        }
    }
    for (const std::string& table : names.tables) {
        std::vector<std::string>& columns = names.tableColumns.emplace_back();
        if (auto it = catalog->find(table); it != catalog->end())
            for (const FieldDef& f : it->second.def.fields) columns.push_back(f.name);
    }
    ServerSql server = TranslateSql(sql_, Dialect::Postgres, names);
    pgSql_ = std::move(server.text);
    parameters_ = std::max(server.parameters, server.clock);
    clock_ = server.clock;
    for (const std::string& name : server.tables) scope_.read.insert(name);
    for (const std::string& name : server.written) scope_.written.insert(name);
    if (insert_ && server.insertsValues) pgSql_ += " RETURNING \"~rowid\"";
    returns_ = server.returnsRows;
    values_.assign(size_t(parameters_), std::nullopt);
    types_.assign(size_t(parameters_), 0);
    formats_.assign(size_t(parameters_), 0);
}

PgStmt::~PgStmt() {
    endStream();
    if (conn_->stream == this) conn_->stream = nullptr;
    if (conn_->closing || conn_->busy() || !conn_->pg() || PQstatus(conn_->pg()) != CONNECTION_OK ||
        conn_->inTransaction())
        return;
    for (auto& [signature, name] : prepared_) {
        const std::string sql = "DEALLOCATE " + Quote(name);
        BeforeServerCall("deallocate");
        PQclear(conn_->execAwaited(sql.c_str()));
    }
}

void PgStmt::set(int index, std::string value, Oid type, int format) {
    if (index < 1 || index > parameters_) Fail(err::kTooFewParameters, std::to_string(parameters_));
    values_[size_t(index - 1)] = std::move(value);
    typeAt(size_t(index - 1), type);
    formats_[size_t(index - 1)] = format;
}

void PgStmt::setNull(int index) {
    if (index < 1 || index > parameters_) Fail(err::kTooFewParameters, std::to_string(parameters_));
    values_[size_t(index - 1)] = std::nullopt;
    // A Null keeps the type the parameter had, so that the statement is not prepared again for it.
}

void PgStmt::bindText(int index, std::string_view value) { set(index, std::string(value), conn_->citext()); }

namespace {
// A date as rt::ToIso writes it ("2026-12-13", or "2026-12-13 10:30:00" with a time of day), put together
// digit by digit: a sale binds one on every row it adds.
std::string IsoText(rt::Date d) {
    const rt::DateParts p = rt::SplitDate(d);  // a year of 100 to 9999
    const bool time = p.hour != 0 || p.minute != 0 || p.second != 0;
    std::string out(time ? 19 : 10, '-');
    auto two = [&](size_t at, int v) {
        out[at] = char('0' + v / 10);
        out[at + 1] = char('0' + v % 10);
    };
    two(0, p.year / 100);
    two(2, p.year % 100);
    two(5, p.month);
    two(8, p.day);
    if (time) {
        out[10] = ' ';
        two(11, p.hour);
        out[13] = ':';
        two(14, p.minute);
        out[16] = ':';
        two(17, p.second);
    }
    return out;
}

// The server's type a field's value is bound as (as PgStmt::bind sends it).
Oid PgTypeOf(FieldType type, Oid text) {
    switch (type) {
        case FieldType::Boolean:
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: return kOidInt8;
        case FieldType::Currency: return kOidNumeric;
        case FieldType::Single:
        case FieldType::Double: return kOidFloat8;
        case FieldType::Date: return kOidTimestamp;
        case FieldType::Binary:
        case FieldType::LongBinary: return kOidBytea;
        case FieldType::Text:
        case FieldType::Memo: break;
    }
    return text;
}
}  // namespace

void PgStmt::bind(int index, const Variant& v, std::optional<FieldType> as) {
    if (v.IsNull()) {
        setNull(index);
        // A field's Null is of the field's type: the server must not take it for text (a snapshot's first
        // row bound into a criteria whose other rows compare as numbers or dates).
        if (as && index >= 1 && index <= parameters_) {
            const bool binary = *as == FieldType::Binary || *as == FieldType::LongBinary;
            typeAt(size_t(index - 1), PgTypeOf(*as, conn_->citext()));
            formats_[size_t(index - 1)] = binary ? 1 : 0;
        }
        return;
    }
    try {
        auto money = [&](Money m) { set(index, m.toString(), kOidNumeric); };
        auto date = [&](rt::Date d) { set(index, IsoText(d), kOidTimestamp); };
        auto bytes = [&](const std::string& b) { set(index, b, kOidBytea, 1); };
        auto number = [&](double d) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", d);
            set(index, buf, kOidFloat8);
        };
        if (as) {
            switch (*as) {
                case FieldType::Boolean: set(index, v.toBool() ? "-1" : "0", kOidInt8); return;
                case FieldType::Byte:
                case FieldType::Integer:
                case FieldType::Long: set(index, std::to_string(v.toInt64()), kOidInt8); return;
                case FieldType::Currency: money(v.toMoney()); return;
                case FieldType::Single:
                case FieldType::Double: number(v.toDouble()); return;
                case FieldType::Date: date(v.toDate()); return;
                case FieldType::Text:
                case FieldType::Memo: bindText(index, v.toText()); return;
                case FieldType::Binary:
                case FieldType::LongBinary: bytes(v.toBytes().data); return;
            }
        }
        switch (v.kind()) {
            case VarKind::Boolean:
            case VarKind::Byte:
            case VarKind::Integer:
            case VarKind::Long: set(index, std::to_string(v.toInt64()), kOidInt8); return;
            case VarKind::Currency: money(v.toMoney()); return;
            case VarKind::Single:
            case VarKind::Double: number(v.toDouble()); return;
            case VarKind::Date: date(v.toDate()); return;
            case VarKind::Binary: bytes(v.toBytes().data); return;
            default: bindText(index, v.toText()); return;
        }
    } catch (const rt::RuntimeError& e) {
        if (e.number() == 13 || e.number() == 6) Fail(err::kConversion);
        throw;
    }
}

void PgStmt::prepareText(const std::string& signature, const std::string& sql, const std::vector<Oid>& types) const {
    if (generation_ != conn_->generation()) {
        prepared_.clear();
        described_.reset();
        describedFor_.clear();
        generation_ = conn_->generation();
    }
    if (prepared_.count(signature)) return;
    conn_->mayUse();
    const std::string name = conn_->nextName();
    ++gRoundTrips;
    BeforeServerCall("prepare");
    conn_->check(conn_->awaitResult(conn_->pg() && PQsendPrepare(conn_->pg(), name.c_str(), sql.c_str(),
                                                                 int(types.size()), types.data()) == 1),
                 &scope_, LockUse::Read, sql_);
    prepared_[signature] = name;
}

void PgStmt::mapColumns(const PGresult* r) const {
    visible_.clear();
    for (int i = 0; i < PQnfields(r); ++i)
        if (std::string_view(PQfname(r, i)) != "~rowid") visible_.push_back(i);
}

namespace {

// A word of a server statement's text outside strings and quoted names: where it begins and how deep
// in parentheses.
struct SqlWord {
    std::string word;  // in capitals
    size_t at;
    int depth;
};

// The words of a statement's text; none when the text holds what is not read here (several statements,
// comments, dollar quotes, escaped strings, unbalanced parentheses). `strings`: whether it holds a string.
std::optional<std::vector<SqlWord>> SqlWords(std::string_view sql, bool& strings) {
    std::vector<SqlWord> out;
    int depth = 0;
    strings = false;
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i], next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            strings = strings || c == '\'';
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= sql.size()) return std::nullopt;
                if (sql[j] != c) continue;
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    ++j;
                    continue;
                }
                break;
            }
            i = j + 1;
            continue;
        }
        if (c == ';' || (c == '-' && next == '-') || (c == '/' && next == '*') ||
            (c == '$' && !std::isdigit(static_cast<unsigned char>(next))))
            return std::nullopt;
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            if (depth < 0) return std::nullopt;
            ++i;
            continue;
        }
        if (PgWordChar(c)) {
            size_t j = i;
            while (j < sql.size() && PgWordChar(sql[j])) ++j;
            if (j < sql.size() && sql[j] == '\'') return std::nullopt;  // E'…', U&'…', B'…'
            if (!std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || sql[i - 1] != '$')) {
                std::string w(sql.substr(i, j - i));
                for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                out.push_back({std::move(w), i, depth});
            }
            i = j;
            continue;
        }
        ++i;
    }
    if (depth != 0) return std::nullopt;
    return out;
}

// The keys of those held exclusively by another session (a lock of ours that conflicts is refused; one
// that does not is let go at once).
constexpr const char* kHeldElsewhereSql =
    "SELECT k FROM unnest($2::int4[]) AS k WHERE NOT CASE WHEN pg_try_advisory_lock_shared($1, k) "
    "THEN pg_advisory_unlock_shared($1, k) ELSE false END";
}  // namespace

int32_t PgStmt::lockKey(const std::string& table) const {
    for (const auto& [name, key] : lockKeys_)
        if (name == table) return key;
    const int32_t key = PgLockKey(TableKey(table));
    lockKeys_.emplace_back(table, key);
    return key;
}

std::string PgStmt::lockKeys(const std::vector<std::string>& tables) const {
    std::string out = "{";
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(lockKey(tables[i]));
    }
    return out + "}";
}

void PgConn::prepareChecks() {
    if (checksPrepared_ == generation_) return;
    // A write's check: the shared locks taken stay until the transaction ends; one that cannot be had
    // divides by zero.
    const std::string sql = std::string("PREPARE ") + kHeldElsewhere + " (int4, int4[]) AS " + kHeldElsewhereSql +
                            "; PREPARE " + kHoldShared +
                            " (int4, int4[]) AS SELECT 1 / CASE WHEN bool_and(pg_try_advisory_xact_lock_shared($1, k)) "
                            "THEN 1 ELSE 0 END FROM unnest($2::int4[]) AS k";
    ++gRoundTrips;
    BeforeServerCall("prepare");
    check(execAwaited(sql.c_str()), nullptr, LockUse::Read, "PREPARE");
    checksPrepared_ = generation_;
}

std::optional<PgResult> PgStmt::runFolded(LockUse use, const std::vector<std::string>& holds,
                                          const std::vector<int32_t>& holdKeys, const char* const* values,
                                          const int* lengths) {
    // One table's key goes as itself where the text takes it so.
    const bool one = holds.size() == 1 && insert_;
    std::optional<std::string>& folded = one ? foldedOne_ : folded_;
    if (!folded) folded = FoldHoldCheck(pgSql_, parameters_, one);
    // An INSERT's values are read as a SELECT's, where a value of no type would be taken for text.
    if (folded->empty() || (insert_ && std::count(types_.begin(), types_.end(), Oid(0)) > 0)) return std::nullopt;
    const std::string key = (one ? "hold1:" : "hold:") + signature();
    if (generation_ != conn_->generation() || !prepared_.count(key)) {
        std::vector<Oid> types = types_;
        types.insert(types.end(), {kOidInt4, one ? kOidInt4 : kOidInt4Array});
        prepareText(key, *folded, types);
    }
    static const std::string openLocks = std::to_string(kPgOpenLocks);
    const std::string checked = one ? std::to_string(holdKeys.front()) : lockKeys(holds);
    std::vector<const char*> v;
    std::vector<int> l, f;
    v.reserve(size_t(parameters_) + 2);
    l.reserve(size_t(parameters_) + 2);
    f.reserve(size_t(parameters_) + 2);
    v.assign(values, values + parameters_);
    l.assign(lengths, lengths + parameters_);
    f.assign(formats_.begin(), formats_.end());
    for (const std::string* x : {&openLocks, &checked}) {
        v.push_back(x->c_str());
        l.push_back(int(x->size()));
        f.push_back(0);
    }
    ++gRoundTrips;
    BeforeServerCall("statement");
    PgResult r = conn_->check(ExecPrepared(*conn_, prepared_.find(key)->second, parameters_ + 2, v.data(), l.data(), f.data()),
                              &scope_, use, sql_);
    const char* n = PQcmdTuples(r.get());
    if (n && *n && std::string_view(n) != "0") {
        conn_->noteCheckedInTransaction(holdKeys);
        return r;
    }
    // No row written: the condition found a key held (and a holder may have let go since), or was never
    // asked (no row to write), or every key was had. The keys are taken now where they are free: one held
    // elsewhere refuses the write; with every one had, the write (which wrote nothing) runs once more.
    std::string held;
    {
        TypedState layers;  // the layer's own: no stop of a typed run cancels it
        PgResult after = conn_->run("SELECT ARRAY(SELECT k FROM unnest($2::int4[]) AS k WHERE NOT "
                                    "pg_try_advisory_xact_lock_shared($1, k))",
                                    {openLocks, lockKeys(holds)});
        held = PQgetvalue(after.get(), 0, 0);
    }
    held = held.size() >= 2 ? held.substr(1, held.size() - 2) : std::string();
    if (held.empty()) {
        conn_->noteCheckedInTransaction(holdKeys);
        ++gRoundTrips;
        BeforeServerCall("statement");
        return conn_->check(
            ExecPrepared(*conn_, prepared_[signature()], parameters_, values, lengths, formats_.data()), &scope_,
            use, sql_);
    }
    const std::string first = held.substr(0, held.find(','));
    for (const std::string& t : holds)
        if (std::to_string(lockKey(t)) == first) Fail(err::kTableLocked, t, "Admin", "another station");
    Fail(err::kTableLocked, holds.front(), "Admin", "another station");
}

PgResult PgStmt::runGuarded(LockUse use, bool implicit, const std::vector<std::string>& tables,
                            const char* const* values, const int* lengths, const std::string& schema) {
    // Each table once; inside the caller's transaction, not those a write of it has checked already.
    std::vector<std::string> holds;
    std::vector<int32_t> holdKeys;
    for (const std::string& t : tables) {
        const int32_t key = lockKey(t);
        if (std::find(holdKeys.begin(), holdKeys.end(), key) != holdKeys.end()) continue;
        if (!implicit && conn_->checkedInTransaction(key)) continue;
        holds.push_back(t);
        holdKeys.push_back(key);
    }
    if (holds.empty() && !implicit && conn_->onSchema(schema)) {
        ++gRoundTrips;
        BeforeServerCall("statement");
        return conn_->check(
            ExecPrepared(*conn_, prepared_[signature()], parameters_, values, lengths, formats_.data()),
            &scope_, use, sql_);
    }
    // Inside the caller's transaction a write's check goes into the write itself.
    if (!implicit && !readOnly_ && conn_->onSchema(schema))
        if (std::optional<PgResult> r = runFolded(use, holds, holdKeys, values, lengths)) return std::move(*r);
    if (!holds.empty()) conn_->prepareChecks();
    conn_->settleStream();
    const PGTransactionStatusType state = conn_->pg() ? PQtransactionStatus(conn_->pg()) : PQTRANS_UNKNOWN;
    PgConn::Pipeline p(*conn_);
    // Set before the transaction begins, so that a rollback of it leaves the path as it is.
    if (!conn_->onSchema(schema)) conn_->searchPathIn(p, schema);
    const std::string keys = lockKeys(holds), openLocks = std::to_string(kPgOpenLocks);
    const char* checkValues[] = {openLocks.c_str(), keys.c_str()};
    int lockAt = -1, checkAt = -1, saveAt = -1, commitAt = -1;
    const std::string mark = implicit ? conn_->newMark() : std::string();
    PgConn::Begun begun;
    if (implicit) {
        begun = conn_->BeginIn(p, StatementWait(), mark);
        lockAt = begun.lockAt;
    }
    if (!holds.empty()) {
        if (readOnly_) {
            checkAt = p.addPrepared(PgConn::kHeldElsewhere, 2, checkValues, nullptr, nullptr);
        } else {
            // A write must not run past a hold: the check fails (at once) and the rest of the round trip
            // with it. Inside the caller's transaction it fails alone, in a savepoint.
            if (!implicit) saveAt = p.add("SAVEPOINT pos_hold");
            checkAt = p.addPrepared(PgConn::kHoldShared, 2, checkValues, nullptr, nullptr);
            if (!implicit) p.add("RELEASE pos_hold");
        }
    }
    const int stmtAt = p.addPrepared(prepared_[signature()], parameters_, values, lengths, formats_.data());
    if (tTypedRows) p.rowsOneAtATime(stmtAt);
    else if (readOnly_ && !implicit) p.streamLast(stmtAt);
    if (implicit) commitAt = p.add("COMMIT");
    std::vector<PgResult> results = p.run(implicit);
    if (beginStream(results[size_t(stmtAt)].get(), use, state, true)) {
        // Every statement before it answered; a table held elsewhere ends the read before its rows.
        if (checkAt >= 0 && PQntuples(results[size_t(checkAt)].get()) > 0) {
            endStream();
            Fail(err::kTableLocked, heldTableOf(results[size_t(checkAt)].get(), holds), "Admin", "another station");
        }
        return std::move(results[size_t(stmtAt)]);
    }
    if (implicit) conn_->begunWith(begun, results);
    auto failed = [](const PgResult& r) {
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK;
    };
    int at = -1;
    for (size_t i = 0; i < results.size(); ++i)
        if (failed(results[i])) {
            at = int(i);
            break;
        }
    auto heldTable = [&](const PGresult* held) { return heldTableOf(held, holds); };
    if (at < 0) {
        if (implicit) conn_->savedMark(mark);
        if (readOnly_ && checkAt >= 0 && PQntuples(results[size_t(checkAt)].get()) > 0)
            Fail(err::kTableLocked, heldTable(results[size_t(checkAt)].get()), "Admin", "another station");
        if (!readOnly_ && !implicit && checkAt >= 0) conn_->noteCheckedInTransaction(holdKeys);
        return std::move(results[size_t(stmtAt)]);
    }
    if (at == commitAt) {
        conn_->commitOrAsk(PQgetvalue(results[size_t(lockAt)].get(), 0, PgConn::kXidColumn), mark, results[size_t(commitAt)].release());
        return std::move(results[size_t(stmtAt)]);
    }
    // The connection itself failed (the round trip let go of it), or one statement on a sound one.
    const bool lost = !conn_->connected();
    if (lost && implicit) {
        if (!failed(results[size_t(lockAt)])) {
            // The connection broke after the lock was taken: the server is asked whether the write committed.
            conn_->commitOrAsk(PQgetvalue(results[size_t(lockAt)].get(), 0, PgConn::kXidColumn), mark, nullptr);
            if (!failed(results[size_t(stmtAt)])) return std::move(results[size_t(stmtAt)]);
            return PgResult(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK));
        }
        // The write's transaction was not answered. The server ending the session in its place (a FATAL comes
        // after whatever the server said before it) ran none of it: the write may run once more. With no word
        // from the server at all, it may have run, and is never sent again; its mark tells later.
        const PGresult* first = results[size_t(at)].get();
        if (!first || SqlState(first).empty()) {
            std::string reason = first ? PQresultErrorMessage(first) : "";
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
            throw db::CommitNotKnown(ErrorText(err::kSaveNotKnown) + (reason.empty() ? "" : " (" + reason + ")"),
                                     conn_->doubtHere("", mark));
        }
        conn_->writeUnrun = true;
    }
    if (!lost && implicit && PQtransactionStatus(conn_->pg()) != PQTRANS_IDLE) conn_->rollBackHere();
    if (!lost && at == checkAt && SqlState(results[size_t(at)].get()) == "22012") {
        TypedState layers;  // the layer's own: no stop of a typed run cancels it
        if (saveAt >= 0) {
            BeforeServerCall("rollback");
            PQclear(conn_->execAwaited("ROLLBACK TO SAVEPOINT pos_hold; RELEASE pos_hold"));
        }
        PgResult held = conn_->connected() ? conn_->run(kHeldElsewhereSql, {openLocks, keys}) : PgResult();
        Fail(err::kTableLocked, heldTable(held.get()), "Admin", "another station");
    }
    ThrowPg(conn_, results[size_t(at)].get(), &scope_, at == lockAt && use == LockUse::Read ? LockUse::Write : use, sql_);
}

namespace {

// The server's statement_timeout (what is left of the statement's run) and work_mem for one typed
// statement, set back to the session's own afterwards (in a transaction that the timeout aborted, its
// rollback sets them back); while it lives the statement's answer is awaited with the run (AwaitAnswer),
// and a read's rows are taken one at a time against the memory bound (CollectRows).
class TypedBounds {
public:
    // `stopOnly`: a read of the code that the stop check alone ends (StoppableRead), with none of the
    // server's bounds set for it.
    TypedBounds(PgConn& c, bool typed, bool reads, bool stopOnly = false)
        : c_(typed || stopOnly ? &c : nullptr), stopOnly_(stopOnly && !typed) {
        if (!c_) return;
        if (!TypedRun::Current()) {
            if (stopOnly_) own_.emplace(TypedRun::StopOnly{});
            else own_.emplace();
        }
        TypedRun* run = TypedRun::Current();
        if (const int stop = run->stop()) Fail(stop);
        const QueryBounds b = TypedQueryBounds();
        // A typed statement that runs meanwhile (another connection's, from the window's events) keeps
        // its own state and leaves this one's as it found it.
        outer_.emplace();
        c_->typedBegins();
        tTypedRunning = true;
        tTypedConn = c_;
        tTypedRun = run;
        tTypedRows = false;
        // The bounds' own round trip is the run's as well: a stop while it is under way (a link gone silent
        // then) is answered as the statement's would be. A stop said once it is done cancels the statement.
        if (!stopOnly_) {
            try {
                c_->run("SELECT set_config('statement_timeout', $1, false), set_config('work_mem', $2, false)",
                        {std::to_string(std::max<int64_t>(run->left().count(), 1)),
                         std::to_string(b.serverSortMemory) + "kB"});
            } catch (...) {
                c_->typedEnds();
                throw;
            }
        }
        tTypedRows = reads;
    }
    ~TypedBounds() {
        if (!c_ || !outer_) return;
        c_->typedEnds();
        TypedState::Clear();
        if (c_->connected() && !c_->busy() && !stopOnly_) {
            BeforeServerCall("statement");
            PQclear(c_->execAwaited("RESET statement_timeout; RESET work_mem"));
        }
        outer_.reset();
    }
    TypedBounds(const TypedBounds&) = delete;
    TypedBounds& operator=(const TypedBounds&) = delete;

    // Rows that passed the memory bound (the statement itself may have ended well before the cancel
    // reached it): its result is not the whole answer.
    void checkRows() const {
        if (c_ && tTypedOverflow) Fail(err::kQueryTooManyRows);
    }

private:
    PgConn* c_;
    bool stopOnly_;
    std::optional<TypedRun> own_;
    std::optional<TypedState> outer_;  // the state before this statement's, put back after it
};

}  // namespace

const PGresult* PgStmt::shape() const {
    if (result_) return result_.get();
    const std::string& signature = this->signature();
    if (!described_ || describedFor_ != signature) {
        auto describe = [&] {
            conn_->revive();
            conn_->runStopped = false;
            // A statement the user typed is prepared and described within its run, as it is run: a stop
            // meanwhile (a link gone silent then) is answered as the statement's would be.
            std::optional<TypedBounds> watched;
            if (scope_.mode == Scope::Mode::User && TypedRun::Current()) watched.emplace(*conn_, false, false, true);
            conn_->useSchema(runSchema());
            prepareFor(signature);
            ++gRoundTrips;
            BeforeServerCall("describe");
            described_ = conn_->check(
                conn_->awaitResult(conn_->pg() && PQsendDescribePrepared(conn_->pg(), prepared_[signature].c_str()) == 1),
                &scope_, LockUse::Read, sql_);
        };
        try {
            describe();
        } catch (const rt::RuntimeError&) {
            // As a read (step): once more on a new connection when the server ended the idle session,
            // never after its run said stop.
            if (!conn_->brokeOutsideTransaction() || conn_->runStopped || conn_->linkFailed()) throw;
            describe();
        }
        describedFor_ = signature;
        mapColumns(described_.get());
    }
    return described_.get();
}

bool PgStmt::step(LockUse use) {
    const std::vector<std::string> holds = std::move(holdChecks);
    holdChecks.clear();
    if (!result_) {
        conn_->revive();
        try {
            execute(use, holds);
        } catch (const rt::RuntimeError&) {
            // A read outside a transaction whose session the server ended meanwhile (a restart) changed
            // nothing, and neither did a write the server ended the session before running: either runs once
            // more on a new connection.
            if (!(readOnly_ || conn_->writeUnrun) || !conn_->brokeOutsideTransaction() || conn_->runStopped ||
                conn_->linkFailed())
                throw;
            conn_->revive();
            execute(use, holds);
        }
        if (!readOnly_ && !returns_) return false;
    }
    ++row_;
    bool more = row_ < PQntuples(result_.get());
    if (!more && rest_) {
        result_ = std::move(rest_);
        row_ = 0;
        more = PQntuples(result_.get()) > 0;
    }
    if (!more && streaming_) {
        if (PgResult next = nextStreamed()) {
            result_ = std::move(next);
            row_ = 0;
            more = true;
        }
    }
    if (!more && restError_) std::rethrow_exception(std::exchange(restError_, nullptr));
    if (more && readOnly_)
        if (const seam::ReadWatcher watcher = seam::CurrentReadWatcher()) reportRow(watcher);
    return more;
}

void PgStmt::reportRow(seam::ReadWatcher watcher) const {
    const PGresult* r = result_.get();
    std::map<std::string, seam::ReadRow> rows;  // by table
    for (int p = 0; p < PQnfields(r); ++p) {
        std::string schema, table, column;
        if (!conn_->columnOrigin(PQftable(r, p), PQftablecol(r, p), &schema, &table, &column)) continue;
        // The store's own catalogue is no station's work.
        if (table.empty() || table[0] == '~' || schema == "pos_meta" || schema == "pg_catalog" ||
            schema == "information_schema")
            continue;
        seam::ReadRow& row = rows[table];
        if (column == "~rowid") {
            if (!PQgetisnull(r, row_, p)) row.rowid = std::strtoll(PQgetvalue(r, row_, p), nullptr, 10);
            continue;
        }
        seam::ReadValue v;
        v.column = column;
        v.type = PQftype(r, p);
        v.null = PQgetisnull(r, row_, p) != 0;
        if (!v.null) v.text.assign(PQgetvalue(r, row_, p), size_t(PQgetlength(r, row_, p)));
        row.values.push_back(std::move(v));
    }
    for (auto& [table, row] : rows) {
        row.store = conn_->path();
        row.sql = sql_;
        row.table = table;
        if (row.rowid >= 0) row.values.clear();
        watcher(row);
    }
}

void PgStmt::execute(LockUse use, const std::vector<std::string>& holds) {
    // Another read's rows still to come are read first: its bounds (a typed read's) end before these begin.
    conn_->settleStream();
    conn_->writeUnrun = false;
    conn_->runStopped = false;
    const std::string schema = runSchema();
    if (clock_) set(clock_, IsoText(rt::Now()), kOidTimestamp);
    const std::string& signature = this->signature();
    // A statement a user typed runs under the server's bounds of time and sort memory; its preparing is
    // the run's as well (a stop while it is under way is answered as the statement's would be).
    // A typed read whose steps are held streams under bounds that stay while its rows come (holdSteps).
    std::optional<TypedBounds> local;
    std::shared_ptr<TypedBounds> kept;
    if (held_ && scope_.mode == Scope::Mode::User && readOnly_ && !returns_)
        kept = std::make_shared<TypedBounds>(*conn_, true, false);
    else
        local.emplace(*conn_, scope_.mode == Scope::Mode::User, readOnly_, readOnly_ && StoppableRead::Now());
    TypedBounds& bounds = kept ? *kept : *local;
    if (generation_ != conn_->generation() || !prepared_.count(signature)) {
        conn_->useSchema(schema);  // names resolve as the statement is prepared
        prepareFor(signature);
    }
    std::vector<const char*> v;
    std::vector<int> lengths;
    v.reserve(values_.size());
    lengths.reserve(values_.size());
    for (auto& x : values_) {
        v.push_back(x ? x->data() : nullptr);
        lengths.push_back(x ? int(x->size()) : 0);
    }
    // A write outside a transaction takes the store's writer lock in one of its own, as every write does.
    const bool implicit = !readOnly_ && scope_.mode != Scope::Mode::Internal && !conn_->inTransaction();
    PgResult result;
    if (implicit || !holds.empty() || !conn_->onSchema(schema)) {
        // (a statement whose checks were all passed already in this transaction runs alone)
        result = runGuarded(use, implicit, holds, v.data(), lengths.data(), schema);
    } else {
        ++gRoundTrips;
        BeforeServerCall("statement");
        conn_->settleStream();
        const PGTransactionStatusType state = conn_->pg() ? PQtransactionStatus(conn_->pg()) : PQTRANS_UNKNOWN;
        PGresult* answer = ExecPrepared(*conn_, prepared_[signature], parameters_, v.data(), lengths.data(),
                                        formats_.data(), readOnly_ && !returns_);
        if (beginStream(answer, use, state, false)) result.reset(answer);
        else result = conn_->check(answer, &scope_, use, sql_);
    }
    // Rows cut short at the memory bound are no answer: none of them is kept.
    bounds.checkRows();
    if (streaming_ && kept) typedHold_ = std::move(kept);
    result_ = std::move(result);
    mapColumns(result_.get());
    row_ = -1;
    gValues += int64_t(PQntuples(result_.get())) * PQnfields(result_.get());
    if (!readOnly_) {
        const char* n = PQcmdTuples(result_.get());
        std::optional<int64_t> inserted;
        if (insert_ && PQntuples(result_.get()) > 0 && PQnfields(result_.get()) > 0)
            inserted = std::strtoll(PQgetvalue(result_.get(), PQntuples(result_.get()) - 1, 0), nullptr, 10);
        conn_->noteChanges(n && *n ? std::strtoll(n, nullptr, 10) : 0, inserted);
    }
}

void PgStmt::reset() {
    endStream();
    result_.reset();
    row_ = -1;
    for (auto& v : values_) v = std::nullopt;
}

bool PgStmt::beginStream(const PGresult* first, LockUse use, PGTransactionStatusType state, bool pipelined) {
    if (!first || PQresultStatus(first) != PGRES_SINGLE_TUPLE) return false;
    streaming_ = true;
    streamPipelined_ = pipelined;
    streamUse_ = use;
    conn_->stream = this;
    conn_->streamState = state;
    return true;
}

PgResult PgStmt::nextStreamed() {
    PGresult* r = NextResult(*conn_);
    if (r && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        gValues += PQnfields(r);
        return PgResult(r);
    }
    // A typed read's bounds go once its end or failure is told (which they shape).
    struct Release {
        std::shared_ptr<void>& hold;
        ~Release() { hold.reset(); }
    } release{typedHold_};
    // The run's end, or its failure (the first is the answer): the connection is free again.
    streaming_ = false;
    conn_->stream = nullptr;
    while (PGresult* more = NextResult(*conn_)) PQclear(more);
    if (streamPipelined_) conn_->finishStreamed();
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK) {
        PQclear(r);
        return nullptr;
    }
    conn_->check(r, &scope_, streamUse_, sql_);  // throws (none: the connection was lost)
    return nullptr;
}

void PgStmt::takeRest() {
    PGresult* kept = nullptr;
    try {
        while (streaming_) {
            PgResult r = nextStreamed();
            if (!r) break;
            if (!kept) kept = PQcopyResult(r.get(), PG_COPYRES_ATTRS);
            if (!kept) throw std::bad_alloc();
            // A typed read's rows held here count against its memory bound as they would in its caller.
            if (TypedRun* run = typedHold_ ? TypedRunOn(*conn_) : nullptr) {
                int64_t bytes = 2 * int64_t(sizeof(void*)) * (1 + PQnfields(r.get()));
                for (int f = 0; f < PQnfields(r.get()); ++f) bytes += (PQgetlength(r.get(), 0, f) + 1 + 7) / 8 * 8;
                run->keep(bytes);
            }
            const int at = PQntuples(kept);
            for (int f = 0; f < PQnfields(r.get()); ++f)
                if (PQsetvalue(kept, at, f, PQgetisnull(r.get(), 0, f) ? nullptr : PQgetvalue(r.get(), 0, f),
                               PQgetisnull(r.get(), 0, f) ? -1 : PQgetlength(r.get(), 0, f)) == 0)
                    throw std::bad_alloc();
        }
    } catch (...) {
        restError_ = std::current_exception();
        if (streaming_) {
            // Rows that could not be kept: the rest goes, and the run is told as failed where they began.
            endStream();
            restError_ = std::current_exception();
        }
    }
    rest_.reset(kept);
}

void PgStmt::endStream(bool tellLost) {
    if (streaming_ && typedHold_) {
        std::chrono::steady_clock::time_point cancelled;
        CancelTyped(*conn_, cancelled);
    }
    std::exception_ptr lost;
    while (streaming_) {
        try {
            nextStreamed();
        } catch (const rt::RuntimeError& e) {
            // A run given up fails no further (its cancel, its rows' own failure): the connection's state
            // (lost, or free) is the next statement's, and a lost one is the caller's to tell.
            if (e.number() == err::kDiskError && !conn_->connected()) lost = std::current_exception();
        }
    }
    rest_.reset();
    restError_ = nullptr;
    typedHold_.reset();
    if (tellLost && lost) std::rethrow_exception(lost);
}

void PgStmt::streamCut() {
    if (!streaming_) return;
    streaming_ = false;
    typedHold_.reset();
    if (conn_->stream == this) conn_->stream = nullptr;
    if (!restError_)
        restError_ = std::make_exception_ptr(rt::RuntimeError(
            err::kDiskError, ErrorText(err::kDiskError) + " The connection to the server was lost."));
}

int PgStmt::columnCount() const {
    shape();
    return int(visible_.size());
}

int64_t PgStmt::columnInt(int i) const {
    const char* p = PQgetvalue(result_.get(), row_, physical(i));
    return p ? std::strtoll(p, nullptr, 10) : 0;
}

bool PgStmt::columnIsNull(int i) const { return PQgetisnull(result_.get(), row_, physical(i)) != 0; }

std::string PgStmt::columnText(int i) const {
    return std::string(PQgetvalue(result_.get(), row_, physical(i)), size_t(PQgetlength(result_.get(), row_, physical(i))));
}

namespace {

std::string FromHex(std::string_view text) {
    // bytea's text form: \x followed by two hex digits a byte.
    std::string out;
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text);
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 2; i + 1 < text.size(); i += 2) out += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
    return out;
}

// `s`: a value's text as libpq holds it, ended by a NUL.
Variant NumberText(std::string_view s, Oid type) {
    if (type == kOidInt2 || type == kOidInt4 || type == kOidInt8) return Variant(static_cast<long long>(std::strtoll(s.data(), nullptr, 10)));
    if (type == kOidNumeric && s.find_first_of(".eE") == std::string_view::npos) {
        errno = 0;
        long long n = std::strtoll(s.data(), nullptr, 10);
        if (errno == 0) return Variant(n);
    }
    return Variant(std::strtod(s.data(), nullptr));
}

// Two digits at `at` as a number; -1 when they are not digits.
int TwoDigits(std::string_view s, size_t at) {
    const unsigned a = unsigned(s[at] - '0'), b = unsigned(s[at + 1] - '0');
    return a < 10 && b < 10 ? int(a * 10 + b) : -1;
}

// A timestamp's text as the server writes it ("2026-12-13" or "2026-12-13 10:30:00"), read as rt::FromIso
// reads it; any other text goes to rt::FromIso.
std::optional<rt::Date> DateText(std::string_view s) {
    if ((s.size() == 10 || s.size() == 19) && s[4] == '-' && s[7] == '-' &&
        (s.size() == 10 || (s[10] == ' ' && s[13] == ':' && s[16] == ':'))) {
        const int hi = TwoDigits(s, 0), lo = TwoDigits(s, 2), mo = TwoDigits(s, 5), d = TwoDigits(s, 8);
        const int h = s.size() == 19 ? TwoDigits(s, 11) : 0, mi = s.size() == 19 ? TwoDigits(s, 14) : 0,
                  sec = s.size() == 19 ? TwoDigits(s, 17) : 0;
        if (hi >= 0 && lo >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && sec >= 0) {
            const int y = hi * 100 + lo;
            if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
            return rt::MakeDate(y, mo, d, h, mi, sec);
        }
    }
    return rt::FromIso(s);
}

}  // namespace

Variant PgStmt::column(int i, std::optional<FieldType> as) const {
    const int p = physical(i);
    const PGresult* r = result_.get();
    if (PQgetisnull(r, row_, p)) return Variant();
    // Ended by a NUL, as libpq holds every value.
    const std::string_view s(PQgetvalue(r, row_, p), size_t(PQgetlength(r, row_, p)));
    const Oid type = PQftype(r, p);
    const bool number = type == kOidInt2 || type == kOidInt4 || type == kOidInt8 || type == kOidNumeric ||
                        type == kOidFloat4 || type == kOidFloat8;
    auto text = [&] { return rt::IsValidUtf8(s) ? std::string(s) : rt::FromAnsi(s); };
    if (as) {
        switch (*as) {
            case FieldType::Boolean:
                if (number) return Variant(std::strtod(s.data(), nullptr) != 0);
                if (type == kOidBool) return Variant(s == "t");
                break;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long: {
                Variant n = NumberText(s, type);
                if (n.kind() == VarKind::Double || !number) break;
                return Variant::Integral(*as == FieldType::Byte      ? VarKind::Byte
                                         : *as == FieldType::Integer ? VarKind::Integer
                                                                     : VarKind::Long,
                                         n.toInt64());
            }
            case FieldType::Currency:
                if (number) {
                    if (auto m = Money::parse(s)) return Variant(*m);
                    return Variant(Money::fromDouble(std::strtod(s.data(), nullptr)));
                }
                break;
            case FieldType::Single:
                if (number) return Variant(static_cast<float>(std::strtod(s.data(), nullptr)));
                break;
            case FieldType::Double:
                if (number) return Variant(std::strtod(s.data(), nullptr));
                break;
            case FieldType::Date:
                if (auto d = DateText(s)) return Variant(*d);
                break;
            case FieldType::Text:
            case FieldType::Memo:
                if (type != kOidBytea) return Variant(text());
                break;
            case FieldType::Binary:
            case FieldType::LongBinary:
                if (type == kOidBytea) return Variant(Bytes{FromHex(s)});
                break;
        }
    }
    if (number) return NumberText(s, type);
    if (type == kOidBool) return Variant(s == "t");
    if (type == kOidBytea) return Variant(Bytes{FromHex(s)});
    if (type == kOidTimestamp) {
        if (auto d = DateText(s)) return Variant(*d);
    }
    return Variant(text());
}

Stmt::Origin PgStmt::origin(int i) const {
    const PGresult* r = shape();
    const int p = physical(i);
    Origin o;
    o.name = PQfname(r, p);
    std::string schema, table, column;
    if (conn_->columnOrigin(PQftable(r, p), PQftablecol(r, p), &schema, &table, &column)) {
        o.schema = schema;
        o.table = table;
        o.column = column;
    }
    return o;
}

// ---- making a store ------------------------------------------------------------------------------------

std::string PgType(const FieldDef& f) {
    switch (f.type) {
        case FieldType::Boolean:
        case FieldType::Byte:
        case FieldType::Integer: return "smallint";
        case FieldType::Long: return "integer";
        case FieldType::Currency: return "numeric(19,4)";
        case FieldType::Single: return "real";
        case FieldType::Double: return "double precision";
        case FieldType::Date: return "timestamp(0)";
        case FieldType::Binary:
        case FieldType::LongBinary: return "bytea";
        case FieldType::Text:
        case FieldType::Memo: return "public.citext";
    }
    return "public.citext";
}

// One index of table `t` (the `order`th of its schema) made with its definition, at place `ord` among the
// table's indexes.
void CreatePgIndex(PgConn& c, const std::string& schema, const TableDef& t, const IndexDef& ix, int order, int ord,
                   const std::string& indexSuffix = {}) {
    const bool rowidOrder = ix.fields.size() == 1 && std::any_of(t.fields.begin(), t.fields.end(), [&](const FieldDef& f) {
                                return f.autoIncrement && IEquals(f.name, ix.fields[0].name);
                            });
    const std::string sqlName =
        rowidOrder ? std::string() : "i" + std::to_string(order) + "_" + std::to_string(ord) + indexSuffix;
    if (!rowidOrder) {
        std::string cols;
        for (size_t i = 0; i < ix.fields.size(); ++i)
            cols += (i ? ", " : "") + Quote(ix.fields[i].name) +
                    (ix.fields[i].descending ? " DESC NULLS LAST" : " NULLS FIRST");
        c.run(std::string("CREATE ") + (ix.unique || ix.primary ? "UNIQUE " : "") + "INDEX " + Quote(sqlName) +
                  " ON " + Quote(schema) + "." + Quote(t.name) + " (" + cols + ")",
              {}, LockUse::Write);
    }
    std::string fields;
    for (auto& f : ix.fields) fields += std::string(f.descending ? "D" : "A") + f.name + "\n";
    c.run("INSERT INTO pos_meta.indexes VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
          {schema, t.name, std::to_string(ord), ix.name, sqlName, ix.unique ? "t" : "f", ix.primary ? "t" : "f", fields},
          LockUse::Write);
}

// `indexSuffix` follows the names of its indexes (a copy's, beside the table's own).
void CreatePgTable(PgConn& c, const std::string& schema, const std::string& database, const TableDef& t, int order,
                   const std::string& indexSuffix = {}) {
    const std::string qt = Quote(schema) + "." + Quote(t.name);
    std::string sql = "CREATE TABLE " + qt + " (\"~rowid\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    for (const FieldDef& f : t.fields) {
        const std::string q = Quote(f.name);
        sql += ", " + q + " " + PgType(f);
        if (f.autoIncrement) sql += " GENERATED BY DEFAULT AS IDENTITY";
        if (f.required) sql += " NOT NULL";
        if (auto d = DefaultExpression(f, "LOCALTIMESTAMP(0)", "CURRENT_DATE::timestamp(0)"); d && !f.autoIncrement) sql += " DEFAULT " + *d;
        auto named = [&](const char* kind) { return " CONSTRAINT " + Quote(std::string(kind) + f.name) + " "; };
        switch (f.type) {
            case FieldType::Text:
                sql += named("len:") + "CHECK (length(" + q + ") <= " + std::to_string(f.size > 0 ? f.size : 255) + ")";
                break;
            case FieldType::Boolean: sql += named("type:") + "CHECK (" + q + " IN (-1, 0))"; break;
            case FieldType::Byte: sql += named("type:") + "CHECK (" + q + " BETWEEN 0 AND 255)"; break;
            default: break;
        }
        if ((f.type == FieldType::Text || f.type == FieldType::Memo) && !f.allowZeroLength)
            sql += named("zls:") + "CHECK (" + q + " <> '')";
    }
    sql += ")";
    c.run(sql, {}, LockUse::Write);
    // A Yes/No field keeps -1 for any true value written to it (SQL's 1, 5 …), as the engine does.
    std::string yesNo;
    for (const FieldDef& f : t.fields)
        if (f.type == FieldType::Boolean)
            yesNo += "NEW." + Quote(f.name) + " := CASE WHEN NEW." + Quote(f.name) + " <> 0 THEN -1 ELSE NEW." +
                     Quote(f.name) + " END; ";
    if (!yesNo.empty()) {
        const std::string fn = Quote(schema) + "." + Quote("~yesno:" + t.name);
        c.run("CREATE OR REPLACE FUNCTION " + fn + "() RETURNS trigger LANGUAGE plpgsql AS $pos$BEGIN " + yesNo +
                  "RETURN NEW; END$pos$",
              {}, LockUse::Write);
        c.run("CREATE TRIGGER \"~yesno\" BEFORE INSERT OR UPDATE ON " + qt + " FOR EACH ROW EXECUTE FUNCTION " + fn + "()",
              {}, LockUse::Write);
    }
    int ord = 0;
    for (const IndexDef& ix : t.indexes) CreatePgIndex(c, schema, t, ix, order, ord++, indexSuffix);
    c.run("INSERT INTO pos_meta.tables VALUES ($1, $2, $3, $4)", {schema, t.name, database, std::to_string(order)},
          LockUse::Write);
    ord = 0;
    for (const FieldDef& f : t.fields) {
        c.run("INSERT INTO pos_meta.fields VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
              {schema, t.name, std::to_string(ord++), f.name, std::to_string(int(f.type)),
               std::to_string(f.type == FieldType::Text ? (f.size > 0 ? f.size : 255) : f.size),
               f.required ? "t" : "f", f.autoIncrement ? "t" : "f", f.allowZeroLength ? "t" : "f", f.defaultValue},
              LockUse::Write);
    }
}

std::vector<std::string> PgConn::objectNames(const std::string& schema) {
    PgResult r = run("SELECT c.relname::text FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                     "n.oid = c.relnamespace WHERE n.nspname = $1 UNION ALL SELECT p.proname::text FROM "
                     "pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = $1",
                     {schema});
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
    return out;
}

void PgConn::makeTableCopy(const std::string& schema, const std::string& table, const std::string& copy) {
    std::shared_ptr<const FileCatalog> cat = catalog(schema);
    auto it = cat->find(table);
    if (it == cat->end()) Fail(err::kUnknownTable, table);
    TableDef def = it->second.def;
    def.name = copy;
    PgResult order = run("SELECT ord FROM pos_meta.tables WHERE sch = $1 AND tbl = $2", {schema, table});
    CreatePgTable(*this, schema, it->second.database, def, PQntuples(order.get()) ? std::atoi(PQgetvalue(order.get(), 0, 0)) : 0,
                  copy.substr(table.size()));
    // The AutoNumber counters go on from the table's, as they would after its rows were deleted.
    for (const FieldDef& f : def.fields)
        if (f.autoIncrement)
            run("SELECT setval(pg_get_serial_sequence($1, $3), nextval(pg_get_serial_sequence($2, $3)), false)",
                {Quote(schema) + "." + Quote(copy), Quote(schema) + "." + Quote(table), f.name}, LockUse::Write);
    catalogs_.erase(schema);
}

bool PgConn::addIndex(const std::string& schema, const std::string& table, const IndexDef& index) {
    std::shared_ptr<const FileCatalog> cat = catalog(schema);
    auto it = cat->find(table);
    if (it == cat->end()) Fail(err::kUnknownTable, table);
    const TableDef def = it->second.def;
    // Read as the server holds it now, under the store's writer lock: another station may have made it
    // since this connection read its definitions.
    PgResult held = run("SELECT 1 FROM pos_meta.indexes WHERE sch = $1 AND tbl = $2 AND lower(name) = lower($3)",
                        {schema, def.name, index.name});
    if (PQntuples(held.get()) > 0) return false;
    PgResult order = run("SELECT ord FROM pos_meta.tables WHERE sch = $1 AND tbl = $2", {schema, def.name});
    PgResult ord = run("SELECT coalesce(max(ord) + 1, 0) FROM pos_meta.indexes WHERE sch = $1 AND tbl = $2",
                       {schema, def.name});
    CreatePgIndex(*this, schema, def, index, PQntuples(order.get()) ? std::atoi(PQgetvalue(order.get(), 0, 0)) : 0,
                  std::atoi(PQgetvalue(ord.get(), 0, 0)));
    catalogs_.erase(schema);
    return true;
}

void PgConn::switchTableCopy(const std::string& schema, const std::string& table, const std::string& copy,
                             const std::string& old) {
    // Renaming takes each table from every other station for a moment: a station reading it now is
    // waited for a little, never queued behind for long.
    run("SELECT set_config('lock_timeout', $1, true)", {WaitText(std::chrono::milliseconds(200))});
    const std::string s = Quote(schema) + ".";
    // The indexes as the definitions name them, ord by ord: the table's take the old name's ending, the
    // copy's the table's names.
    auto indexNames = [&](const std::string& t) {
        PgResult r = run("SELECT sqlname FROM pos_meta.indexes WHERE sch = $1 AND tbl = $2 ORDER BY ord", {schema, t});
        std::vector<std::string> out;
        for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
        return out;
    };
    const std::vector<std::string> ours = indexNames(table), theirs = indexNames(copy);
    const std::string oldEnd = old.substr(table.size());
    run("ALTER TABLE " + s + Quote(table) + " RENAME TO " + Quote(old), {}, LockUse::Write);
    BetweenSwitchRenames();
    run("ALTER TABLE " + s + Quote(copy) + " RENAME TO " + Quote(table), {}, LockUse::Write);
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (ours[i].empty() || theirs[i].empty()) continue;
        run("ALTER INDEX " + s + Quote(ours[i]) + " RENAME TO " + Quote(ours[i] + oldEnd), {}, LockUse::Write);
        run("ALTER INDEX " + s + Quote(theirs[i]) + " RENAME TO " + Quote(ours[i]), {}, LockUse::Write);
        run("UPDATE pos_meta.indexes SET sqlname = $3 WHERE sch = $1 AND tbl = $2 AND sqlname = $4",
            {schema, table, ours[i] + oldEnd, ours[i]}, LockUse::Write);
        run("UPDATE pos_meta.indexes SET sqlname = $3 WHERE sch = $1 AND tbl = $2 AND sqlname = $4",
            {schema, copy, ours[i], theirs[i]}, LockUse::Write);
    }
    PgResult yesNo = run("SELECT to_regprocedure($1) IS NOT NULL", {s + Quote("~yesno:" + table) + "()"});
    if (PQgetvalue(yesNo.get(), 0, 0)[0] == 't') {
        run("ALTER FUNCTION " + s + Quote("~yesno:" + table) + "() RENAME TO " + Quote("~yesno:" + old), {}, LockUse::Write);
        run("ALTER FUNCTION " + s + Quote("~yesno:" + copy) + "() RENAME TO " + Quote("~yesno:" + table), {}, LockUse::Write);
    }
    for (const char* meta : {"pos_meta.tables", "pos_meta.fields", "pos_meta.indexes"}) {
        run(std::string("UPDATE ") + meta + " SET tbl = $3 WHERE sch = $1 AND tbl = $2", {schema, table, old}, LockUse::Write);
        run(std::string("UPDATE ") + meta + " SET tbl = $3 WHERE sch = $1 AND tbl = $2", {schema, copy, table}, LockUse::Write);
    }
    catalogs_.erase(schema);
}

void PgConn::dropTable(const std::string& schema, const std::string& table) {
    const std::string s = Quote(schema) + ".";
    run("DROP TABLE " + s + Quote(table), {}, LockUse::Write);
    run("DROP FUNCTION IF EXISTS " + s + Quote("~yesno:" + table) + "()", {}, LockUse::Write);
    for (const char* meta : {"pos_meta.tables", "pos_meta.fields", "pos_meta.indexes"})
        run(std::string("DELETE FROM ") + meta + " WHERE sch = $1 AND tbl = $2", {schema, table}, LockUse::Write);
    catalogs_.erase(schema);
}

class PgEngine final : public Backend {
public:
    std::shared_ptr<Conn> connect(const std::string& path) override { return std::make_shared<PgConn>(path); }

    // Lays the store into the server database the file names; one that holds a store already is refused (58).
    void create(const std::string& path, const std::vector<std::pair<std::string, const TableDef*>>& tables) override {
        PgConn c(path);
        PgResult held = c.run("SELECT to_regnamespace('pos_meta') IS NOT NULL");
        if (PQgetvalue(held.get(), 0, 0)[0] == 't') throw rt::RuntimeError(rt::err::kFileAlreadyExists);
        c.run("BEGIN", {}, LockUse::Write);
        try {
            c.run("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public", {}, LockUse::Write);
            c.run("CREATE SCHEMA pos_meta", {}, LockUse::Write);
            c.run("CREATE TABLE pos_meta.layer (version integer NOT NULL)", {}, LockUse::Write);
            c.run("INSERT INTO pos_meta.layer VALUES ($1)", {std::to_string(kPgLayerVersion)}, LockUse::Write);
            for (const std::string& statement : PgFunctionStatements()) c.run(statement, {}, LockUse::Write);
            c.run("CREATE TABLE pos_meta.tables (sch text, tbl public.citext, db text, ord integer, "
                  "PRIMARY KEY (sch, tbl))",
                  {}, LockUse::Write);
            c.run("CREATE TABLE pos_meta.fields (sch text, tbl public.citext, ord integer, name text, type integer, "
                  "size integer, required boolean, autoinc boolean, allowzero boolean, dflt text, "
                  "PRIMARY KEY (sch, tbl, ord))",
                  {}, LockUse::Write);
            c.run("CREATE TABLE pos_meta.indexes (sch text, tbl public.citext, ord integer, name text, sqlname text, "
                  "uniq boolean, prim boolean, fields text, PRIMARY KEY (sch, tbl, ord))",
                  {}, LockUse::Write);
            std::set<std::string> schemas;
            int order = 0;
            for (auto& [database, t] : tables) {
                const std::string schema = PgSchemaOf(database);
                if (schemas.insert(schema).second) c.run("CREATE SCHEMA " + Quote(schema), {}, LockUse::Write);
                CreatePgTable(c, schema, database, *t, order++);
            }
            c.run("COMMIT", {}, LockUse::Commit);
        } catch (...) {
            BeforeServerCall("rollback");
            PQclear(c.execAwaited("ROLLBACK"));
            throw;
        }
    }
};

}  // namespace

// A write's text with its tables' hold check folded in, its two values after the statement's `parameters`:
// the class of the open locks and the keys. The rows it writes pass a condition, asked before the first of
// them, that takes a shared lock of each key for the rest of the transaction: a key another session holds
// exclusively lets no row be written, and nothing fails (a failure would end the caller's transaction on
// the server). A run that wrote no row is looked into by its caller (PgStmt::runFolded). Empty for a text
// of another shape: INSERT … VALUES of one row whose values hold no string, Null or default (each one's
// type stays the one bound), UPDATE and DELETE. The check of one key in a one-row INSERT is the lock
// function itself, asked once for its one row: the server runs no subquery over an array for it.
std::string FoldHoldCheck(const std::string& sql, int parameters, bool oneKey) {
    bool strings = false;
    const std::optional<std::vector<SqlWord>> words = SqlWords(sql, strings);
    if (!words || words->empty() || (*words)[0].depth != 0) return {};
    const std::string c = "$" + std::to_string(parameters + 1), k = "$" + std::to_string(parameters + 2);
    const std::string guard =
        oneKey ? "pg_try_advisory_xact_lock_shared(" + c + "::int4, " + k + "::int4)"
               : "(SELECT bool_and(pg_try_advisory_xact_lock_shared(" + c + "::int4, k)) FROM unnest(" + k + "::int4[]) AS k)";
    const std::string& verb = (*words)[0].word;
    size_t returning = sql.size(), where = std::string::npos, values = std::string::npos;
    int valuesSeen = 0;
    for (const SqlWord& w : *words) {
        if (w.depth != 0) continue;
        if (w.word == "WITH" || w.word == "ON" || w.word == "DEFAULT" || w.word == "SELECT" || w.word == "CURRENT")
            return {};
        if (w.word == "RETURNING" && returning == sql.size()) returning = w.at;
        if (w.word == "WHERE" && where == std::string::npos && returning == sql.size()) where = w.at;
        if (w.word == "VALUES") {
            values = w.at;
            ++valuesSeen;
        }
    }
    const std::string rest = returning < sql.size() ? " " + sql.substr(returning) : std::string();
    auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text.erase(0, text.find_first_not_of(' '));
        return text;
    };
    if (verb == "INSERT") {
        if (valuesSeen != 1 || strings) return {};
        for (const SqlWord& w : *words)
            if (w.at > values && w.at < returning && (w.word == "NULL" || w.word == "DEFAULT")) return {};
        // One row: "(" … ")" and nothing else before RETURNING.
        const size_t open = sql.find_first_not_of(' ', values + 6);
        if (open == std::string::npos || sql[open] != '(') return {};
        int depth = 0;
        size_t close = open;
        for (; close < returning; ++close) {
            if (sql[close] == '(') ++depth;
            if (sql[close] == ')' && --depth == 0) break;
        }
        if (close >= returning || sql.find_first_not_of(' ', close + 1) < returning) return {};
        return trimmed(sql.substr(0, values)) + " SELECT " + sql.substr(open + 1, close - open - 1) + " WHERE " + guard +
               rest;
    }
    if ((verb != "UPDATE" && verb != "DELETE") || valuesSeen || oneKey) return {};
    if (where == std::string::npos) return trimmed(sql.substr(0, returning)) + " WHERE " + guard + rest;
    return sql.substr(0, where) + "WHERE " + guard + " AND (" + trimmed(sql.substr(where + 5, returning - where - 5)) +
           ")" + rest;
}

bool IsServerFile(const std::string& path) { return IEquals(FileName(path), kServerFileName); }

std::string PgSchemaOf(const std::string& logical) {
    std::string s = Lower(logical);
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".mdb") == 0) s.resize(s.size() - 4);
    return s;
}

Backend& PgBackend() {
    static PgEngine engine;
    return engine;
}

}  // namespace db::detail

// ---- exclusive and deny-read opens ---------------------------------------------------------------------

namespace db::detail {

int32_t PgLockKey(const std::string& key) {
    uint32_t h = 2166136261u;
    for (unsigned char c : Lower(key)) {
        h ^= c;
        h *= 16777619u;
    }
    return int32_t(h & 0x7fffffff);
}

struct PgLocks::Impl {
    std::string file;
    std::mutex mutex;
    std::unique_ptr<Conn> conn;  // a PgConn
    struct Key {
        std::map<const void*, int> holders;  // holder -> 1 shared, 2 exclusive
        bool shared = false, exclusive = false;  // what this process's session holds on the server
        bool lost = false;  // the server let go of it with a session that broke, and it could not be had again
    };
    std::map<std::string, Key> keys;

    // The lock connection broke since its holds were taken (they went with its session), and they have not
    // been taken again yet; and whether its link's death was told to a use already (`deathTold`).
    bool retake = false, deathTold = false;
    PgConn& connection() {
        if (conn) {
            PgConn& c = static_cast<PgConn&>(*conn);
            c.checkIdle();
            if (c.connected()) return c;
            // Lost with its link found dead (here, or on another connection of the station since it last heard
            // the server): not made again for the use that finds it, which would wait out the connect timeout
            // over the dead link; its error is the answer, and the next use connects again.
            if (c.linkFailed() && !deathTold && LinkKnownDead()) {
                deathTold = true;
                throw rt::RuntimeError(err::kDiskError, ErrorText(err::kDiskError) +
                                                            " The connection to the server was lost: its link "
                                                            "stopped answering.");
            }
            conn.reset();
            retake = true;
        }
        // A connection that cannot be made leaves the holds to be taken again by the next one.
        conn = std::make_unique<PgConn>(file);
        deathTold = false;
        if (std::exchange(retake, false)) {
            // The server let go of the old session's locks: the holds here are taken again where they can be;
            // one another station took meanwhile is lost, and its holders are refused at their next use.
            for (auto& [name, k] : keys) {
                if (k.shared && !ask("SELECT pg_try_advisory_lock_shared($1, $2)", PgLockKey(name))) {
                    k.shared = false;
                    k.lost = true;
                }
                if (k.exclusive && !ask("SELECT pg_try_advisory_lock($1, $2)", PgLockKey(name))) {
                    k.exclusive = false;
                    k.lost = true;
                }
            }
        }
        return static_cast<PgConn&>(*conn);
    }
    bool ask(const char* sql, int32_t key) {
        PgConn& c = connection();
        std::optional<PgResult> r;
        try {
            r.emplace(c.run(sql, {std::to_string(kPgOpenLocks), std::to_string(key)}));
        } catch (const rt::RuntimeError&) {
            if (c.connected()) throw;
            // Its link found dead: this use fails (the next one connects again), never waiting for the dead
            // link once more.
            if (c.linkFailed()) {
                deathTold = true;
                throw;
            }
            // The server ended the session meanwhile (a restart): a new one takes the holds again and asks.
            r.emplace(connection().run(sql, {std::to_string(kPgOpenLocks), std::to_string(key)}));
        }
        return PQgetvalue(r->get(), 0, 0)[0] == 't';
    }
    // Lets go of a lock on the server. A lock connection that broke let go of its locks with it, and is not
    // made again for this (a dead link would be waited for at each one).
    void letGo(const char* sql, int32_t key) {
        if (!conn) return;
        PgConn& c = static_cast<PgConn&>(*conn);
        c.checkIdle();
        if (!c.connected()) return;
        try {
            c.run(sql, {std::to_string(kPgOpenLocks), std::to_string(key)});
        } catch (const rt::RuntimeError&) {
            if (c.connected()) throw;
        }
    }
};

PgLocks::PgLocks(const std::string& serverFile) : impl_(std::make_unique<Impl>()) { impl_->file = serverFile; }
PgLocks::~PgLocks() = default;

bool PgLocks::set(const void* holder, const std::string& key, int mode) {
    std::lock_guard<std::mutex> g(impl_->mutex);
    Impl::Key& k = impl_->keys[Lower(key)];
    const int32_t id = PgLockKey(key);
    bool otherShared = false, otherExclusive = false;
    for (auto& [h, m] : k.holders) {
        if (h == holder) continue;
        otherShared = otherShared || m == 1;
        otherExclusive = otherExclusive || m == 2;
    }
    if (mode == 2 && (otherShared || otherExclusive)) return false;
    if (mode == 1 && otherExclusive) return false;
    // Taken on the server first: a refusal there changes nothing here.
    if (mode == 2 && !k.exclusive) {
        if (!impl_->ask("SELECT pg_try_advisory_lock($1, $2)", id)) return false;
        k.exclusive = true;
        k.lost = false;
    }
    if (mode == 1 && !k.shared) {
        if (!impl_->ask("SELECT pg_try_advisory_lock_shared($1, $2)", id)) return false;
        k.shared = true;
        k.lost = false;
    }
    if (mode == 0) k.holders.erase(holder);
    else k.holders[holder] = mode;
    // What no holder needs any more goes on the server too.
    bool wantShared = false, wantExclusive = false;
    for (auto& [h, m] : k.holders) {
        wantShared = wantShared || m == 1;
        wantExclusive = wantExclusive || m == 2;
    }
    if (k.shared && !wantShared) {
        k.shared = false;
        impl_->letGo("SELECT pg_advisory_unlock_shared($1, $2)", id);
    }
    if (k.exclusive && !wantExclusive) {
        k.exclusive = false;
        impl_->letGo("SELECT pg_advisory_unlock($1, $2)", id);
    }
    if (k.holders.empty()) impl_->keys.erase(Lower(key));
    return true;
}

bool PgLocks::lost(const std::string& key) {
    std::lock_guard<std::mutex> g(impl_->mutex);
    std::string lower = Lower(key);
    auto it = impl_->keys.find(lower);
    if (it == impl_->keys.end()) return false;
    LockLooks& looks = tLockLooks;
    if (tWriting && looks.transaction != tWriting) looks = LockLooks{tWriting, impl_->file, {}};
    if (!tWriting || looks.transaction != tWriting || looks.file != impl_->file || looks.keys.empty())
        impl_->connection();  // a session that broke is made again here, its holds taken again where they can be
    if (tWriting && looks.transaction == tWriting && looks.file == impl_->file &&
        std::find(looks.keys.begin(), looks.keys.end(), lower) == looks.keys.end())
        looks.keys.push_back(std::move(lower));
    return it->second.lost;
}

std::optional<std::string> PgLocks::refused(const std::vector<std::string>& keys) {
    std::lock_guard<std::mutex> g(impl_->mutex);
    if (!impl_->conn) return std::nullopt;  // never made: nothing was held
    impl_->connection();
    for (const std::string& k : keys)
        if (auto it = impl_->keys.find(k); it != impl_->keys.end() && it->second.lost) return k;
    return std::nullopt;
}

bool PgLocks::heldElsewhere(const void* holder, const std::string& key, bool exclusiveOnly) {
    std::lock_guard<std::mutex> g(impl_->mutex);
    bool mine = false;
    if (auto it = impl_->keys.find(Lower(key)); it != impl_->keys.end()) {
        for (auto& [h, m] : it->second.holders) {
            if (h == holder) mine = mine || m == 2;
            else if (m == 2 || !exclusiveOnly) return true;
        }
    }
    if (mine) return false;  // held exclusively here: no other session can have it
    // Another session's lock: a lock of ours that would conflict with it is refused (and is let go at once
    // when it is not). Locks this session holds itself never conflict with it.
    return !impl_->ask(exclusiveOnly
                           ? "SELECT CASE WHEN pg_try_advisory_lock_shared($1, $2) THEN pg_advisory_unlock_shared($1, $2) "
                             "ELSE false END"
                           : "SELECT CASE WHEN pg_try_advisory_lock($1, $2) THEN pg_advisory_unlock($1, $2) ELSE false END",
                       PgLockKey(key));
}

int64_t PgDatabaseSize(const std::string& serverFile, const std::string& logical) {
    PgConn c(serverFile);
    PgResult r = c.run("SELECT coalesce(sum(pg_total_relation_size(c.oid)), 0) FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relkind = 'r'",
                       {PgSchemaOf(logical)});
    return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
}

namespace {
std::string QualifiedTables(PgConn& c, const std::string& schema) {
    std::string out;
    for (auto& [name, t] : *c.catalog(schema)) out += (out.empty() ? "" : ", ") + Quote(schema) + "." + Quote(t.def.name);
    return out;
}
}  // namespace

void PgCompact(const std::string& serverFile, const std::string& logical) {
    PgConn c(serverFile);
    const std::string tables = QualifiedTables(c, PgSchemaOf(logical));
    if (!tables.empty()) c.run("VACUUM (ANALYZE) " + tables, {}, LockUse::Write);
}

void PgRepair(const std::string& serverFile, const std::string& logical) {
    PgConn c(serverFile);
    const std::string schema = PgSchemaOf(logical);
    if (c.catalog(schema)->empty()) Fail(err::kDatabaseDamaged, logical);
    c.run("REINDEX SCHEMA " + Quote(schema), {}, LockUse::Write);
}

std::shared_ptr<PgLocks> PgLocksOf(const std::string& serverFile) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<PgLocks>> open;
    std::lock_guard<std::mutex> g(mutex);
    std::weak_ptr<PgLocks>& w = open[serverFile];
    if (auto held = w.lock()) return held;
    auto made = std::make_shared<PgLocks>(serverFile);
    w = made;
    return made;
}

}  // namespace db::detail

namespace db {

CommitFate AskCommitFate(const CommitDoubt& doubt, std::string* why) {
    if (doubt.empty()) return CommitFate::NotSaved;
    auto moved = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return CommitFate::Moved;
    };
    // The store in a file again: its server file put aside (or the folder gone).
    if (detail::ServerFileGone(doubt.store))
        return moved("the store's server file " + doubt.store + " is no longer there");
    try {
        // Made within the loop of askFate: a server that restarts, or is not reached yet, is waited for up
        // to the statement bound as a statement's own wait is.
        detail::PgConn c(doubt.store, detail::PgConn::Unconnected{});
        const auto until = std::chrono::steady_clock::now() + detail::StatementWait();
        bool saved = false;
        std::optional<std::string> other;  // the store reached is another one
        saved = c.askFate(doubt, until, [&](const std::string& reached) {
            if (!doubt.server.empty() && reached != doubt.server) other = reached;
            return !other;
        });
        // The mark stays for the caller to take off once its doubt is kept nowhere (ForgetCommit): not
        // cleared as this connection closes.
        c.keepMarks();
        if (other) return moved("the server file " + doubt.store + " names another store now");
        return saved ? CommitFate::Saved : CommitFate::NotSaved;
    } catch (const rt::RuntimeError& e) {
        // The server says the database the server file names is not there: the store was laid elsewhere.
        if (e.number() == err::kFileNotFound) return moved(e.description());
        if (why) *why = e.description();
        return CommitFate::NotKnown;
    }
}

bool ForgetCommit(const CommitDoubt& doubt) {
    if (doubt.empty() || detail::ServerFileGone(doubt.store)) return false;
    try {
        detail::PgConn c(doubt.store);
        if (!doubt.server.empty() && c.identity() != doubt.server) return false;
        c.run("DELETE FROM pos_meta.commits WHERE token = $1::uuid", {doubt.mark}, detail::LockUse::Write);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

}  // namespace db

namespace db::testing {

void CutNextServerCommit(CommitCut where) { detail::gCutNextCommit = int(where); }

void FailServerLinks() {
    std::lock_guard<std::mutex> g(detail::gOpenMutex);
    for (detail::PgConn* c : detail::gOpen) c->failLink();
}

void ReachServerThrough(const std::string& host, const std::string& port) {
    std::lock_guard<std::mutex> g(detail::gHooksMutex);
    detail::gThroughHost = host;
    detail::gThroughPort = port;
}

void SetSilenceBounds(const SilenceBounds& bounds) {
    std::lock_guard<std::mutex> g(detail::gHooksMutex);
    detail::gSilence = bounds;
}

long long ServerRoundTrips() { return detail::gRoundTrips.load(); }

long long ServerStatements() { return detail::gStatements.load(); }

long long ServerValues() { return detail::gValues.load(); }

void SetServerCallHook(ServerCallHook hook) { detail::gServerCallHook = hook; }

}  // namespace db::testing
