#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests that need a real server.
#
#   pg_cluster.sh start DIR   initdb into DIR (when it holds no cluster yet) and
#                             start the server on a free port of 127.0.0.1;
#                             prints nothing. Already running: does nothing.
#   pg_cluster.sh stop DIR    stops the server and removes DIR.
#
# DIR/port holds the port, DIR/admin the superuser's name and DIR/admin.pw its
# password (random, made at initdb). When run as root the server runs as the
# unprivileged user "nobody", which then owns DIR. Connections: TCP on
# 127.0.0.1 only, passwords checked (scram-sha-256); the role "tlsonly" is
# refused without TLS, which lets the tests see a server that demands it.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?the cluster folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "pg_cluster: no PostgreSQL server binaries under /usr/lib/postgresql" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

running() {
    [ -f "$dir/data/postmaster.pid" ] && as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
}

case "$action" in
start)
    mkdir -p "$dir"
    exec 9>"$dir/lock"
    flock 9
    if running; then
        exit 0
    fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        rm -rf "$dir/data"
        head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$dir/admin.pw"
        echo korvane_admin >"$dir/admin"
        if [ "$(id -u)" -eq 0 ]; then
            chown -R nobody "$dir"
        fi
        chmod 700 "$dir"
        chmod 600 "$dir/admin.pw"
        as_owner "$bin/initdb" -D "$dir/data" -U korvane_admin --pwfile="$dir/admin.pw" \
            --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
            { cat "$dir/initdb.log" >&2; exit 1; }
        cat >"$dir/data/pg_hba.conf" <<'HBA'
hostnossl all tlsonly 127.0.0.1/32 reject
host all all 127.0.0.1/32 scram-sha-256
HBA
    fi
    # A free port: let the server try ports until one binds.
    for _ in $(seq 1 20); do
        port=$((20000 + RANDOM % 30000))
        if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
            -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories= -c fsync=off -c lc_messages=C -c max_connections=40" \
            start >/dev/null 2>&1 9>&-; then
            echo "$port" >"$dir/port"
            chmod 644 "$dir/port"
            exit 0
        fi
    done
    echo "pg_cluster: the server would not start; see $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    exit 1
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "pg_cluster: start or stop" >&2
    exit 2
    ;;
esac
