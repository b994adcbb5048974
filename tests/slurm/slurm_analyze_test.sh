#!/usr/bin/env bash
# Starts a one-node Slurm cluster on this machine (its own munged, slurmctld and slurmd,
# with their configuration, key, socket, state and logs in a temporary folder and
# ports that nothing else uses), runs an analysis of the Graduale in 8 shards (and its
# stretches in 4) through scripts/slurm-analyze, and compares the merged result with
# one analyze, byte for byte. Every daemon it started is stopped at the end, also when it fails.
#
#   slurm_analyze_test.sh SOURCE-DIR PROGRAM-FOLDER
# Exit status 77 (skipped) only when not root, or when slurm-wlm or munge is missing.
set -euo pipefail
source_dir=$1
programs=$2
cli="$programs/tesselo-cli"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "starting slurmctld and slurmd needs root"
for tool in munged mungekey slurmctld slurmd sbatch sinfo scancel; do
    command -v "$tool" >/dev/null ||
        skip "$tool is missing: scripts/install-deps --test installs slurm-wlm and munge"
done
graduale="$source_dir/../shared/data/gregobase/graduale-romanum-1961"
if [ ! -d "$graduale" ]; then
    echo "SKIPPED: the Graduale is not in ../shared/data"
    exit 77
fi

tmp=$(mktemp -d /tmp/tesselo-slurm-test.XXXXXX)
chmod 755 "$tmp"
export SLURM_CONF="$tmp/slurm.conf"

stop() {
    local status=$?
    set +e
    if [ -f "$tmp/slurmctld.pid" ]; then
        scancel --full --quiet --user=root 2>/dev/null
    fi
    for daemon in slurmd slurmctld munge/munged; do
        if [ -f "$tmp/$daemon.pid" ]; then
            pid=$(cat "$tmp/$daemon.pid")
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null
        fi
    done
    if [ "$status" -ne 0 ]; then
        for log in "$tmp"/slurmctld.log "$tmp"/slurmd.log "${work:-$tmp}"/logs/*; do
            [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
        done
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap stop EXIT
# A test stopped from outside still stops its daemons.
trap 'exit 143' TERM
trap 'exit 130' INT

# munged as the munge user, with a key and a socket of its own.
mkdir -p "$tmp/munge" "$tmp/munge-run"
mungekey -c -k "$tmp/munge/munge.key"
chown -R munge:munge "$tmp/munge" "$tmp/munge-run"
chmod 711 "$tmp/munge"
su -s /bin/sh munge -c "/usr/sbin/munged --socket=$tmp/munge-run/socket \
    --key-file=$tmp/munge/munge.key --pid-file=$tmp/munge/munged.pid \
    --log-file=$tmp/munge/munged.log --seed-file=$tmp/munge/munged.seed"

# Two ports that nothing listens on.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("", 0))
print(*[s.getsockname()[1] for s in sockets])')
node=$(hostname -s)
# A work folder whose name the shell and Slurm would read as code or patterns if it
# were not passed as data.
work="$tmp/work dir 'q' \$x;%a"
mkdir -p "$tmp/state" "$tmp/spool" "$work" "$tmp/home"
cat >"$SLURM_CONF" <<CONF
ClusterName=tesselotest
SlurmctldHost=$node
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$tmp/munge-run/socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
MpiDefault=none
ReturnToService=2
# sbatch --wait polls at 2 s while that is under half of MinJobAge, and at up to 32 s
# otherwise (300 s, the default, makes a run of seconds wait 42 s).
MinJobAge=4
NodeName=$node CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for _ in $(seq 100); do
    [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && break
    sleep 0.2
done
[ "$(sinfo -h -o %t)" = idle ] || { echo "the node did not come up"; exit 1; }

# The Graduale as one chant file, and the analysis once on this machine.
export HOME="$tmp/home"
"$cli" import-gabc "$graduale"/*.gabc -o "$tmp/graduale.cht" 2>/dev/null
options=(--similarity-cutoff 40 --cluster-limit 70)
"$cli" analyze --json --threads 4 "${options[@]}" "$tmp/graduale.cht" >"$tmp/single.json"

start=$SECONDS
timeout 240 "$source_dir/scripts/slurm-analyze" --shards 8 --second-shards 4 --work "$work" \
    --wait --cpus 2 \
    --cli "$cli" -- --json "${options[@]}" "$tmp/graduale.cht"
echo "slurm-analyze took $((SECONDS - start)) s"
ls "$work/parts"
[ "$(ls "$work/parts" | wc -l)" -eq 12 ] || { echo "not 8 + 4 parts"; exit 1; }
[ -f "$work/logs/merge.out" ] || { echo "no merge log in the work folder"; exit 1; }
cmp "$tmp/single.json" "$work/result.json"
echo "the merged result equals the single run ($(wc -c <"$tmp/single.json") bytes)"

# A shard that fails (its chant file is not there): the merge never runs, and the
# script says so and fails.
status=0
timeout 120 "$source_dir/scripts/slurm-analyze" --shards 2 --work "$tmp/failing" --wait \
    --cli "$cli" -- "$tmp/no such file.cht" >"$tmp/failing.out" 2>&1 || status=$?
cat "$tmp/failing.out"
[ "$status" -ne 0 ] || { echo "a failed shard was reported as success"; exit 1; }
[ ! -e "$tmp/failing/result.json" ] || { echo "a result without its shards"; exit 1; }
grep -q "a shard failed" "$tmp/failing.out"
