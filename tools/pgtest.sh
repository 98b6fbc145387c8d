#!/usr/bin/env bash
# Runs the tests of a store on a database server (ctest's pg.… tests, labelled server_store) on a
# throwaway PostgreSQL cluster: a fresh cluster in a temporary folder on a port of its own, no fsync,
# reached over 127.0.0.1, stopped and removed however the run ends. The server refuses to run as root:
# as root (CI) the cluster belongs to the `postgres` user, which the postgresql package makes.
#
#   tools/pgtest.sh                              # every server_store test of build/
#   tools/pgtest.sh -R '^pg\.platform\.db\.'     # arguments go to ctest and narrow them
#   POS_PG_PORT=55475 tools/pgtest.sh            # another port (default 55474)
#   POS_BUILD_DIR=build-sanitize tools/pgtest.sh # the tests of another build folder (default build)
#
# The tests find the cluster through POS_PG_HOST, POS_PG_PORT and POS_PG_USER; the restart tests stop
# and start it through POS_PG_DATA, POS_PG_LOG, POS_PG_BIN and POS_PG_OWNER.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${POS_PG_PORT:-55474}
bin=$(pg_config --bindir)
dir=$(mktemp -d)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U pos --auth=trust -E UTF8 --locale=C.UTF-8 --lc-collate=C \
  --lc-ctype=C >/dev/null
# One role signs on with a password, as a store's stations do, for the tests of a wrong password: its
# line comes before the trust lines, which match first otherwise.
"${as_owner[@]}" sed -i '1i host all pos_pwtest 127.0.0.1/32 scram-sha-256' "$dir/data/pg_hba.conf"
# Where it listens goes in its settings, so that a plain `pg_ctl start` brings it back as it was.
# No autovacuum: its analyze takes transaction ids, which the restart tests count on.
printf "port = %s\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '%s'\nfsync = off\nautovacuum = off\n" "$port" "$dir" |
  "${as_owner[@]}" tee -a "$dir/data/postgresql.conf" >/dev/null
"${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w start >/dev/null
export POS_PG_HOST=127.0.0.1 POS_PG_PORT=$port POS_PG_USER=pos
# The tests of a server restart stop and start the cluster themselves (ctest runs them alone): its
# folder, log, programs and the user they run as (empty: this one).
export POS_PG_DATA="$dir/data" POS_PG_LOG="$dir/log" POS_PG_BIN="$bin" POS_PG_OWNER=
if [ "$(id -u)" -eq 0 ]; then POS_PG_OWNER=postgres; fi
export QT_QPA_PLATFORM=offscreen
cd "${POS_BUILD_DIR:-build}"
status=0
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" -L server_store "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- the server's log ---"
  tail -n 50 "$dir/log" || true
fi
exit "$status"
