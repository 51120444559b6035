#!/usr/bin/env bash
# Fault soak, run by hand: morvica-headless sends to 5,000 recipients and receives 500 messages
# through four simulated modems that misbehave at random (status lines of their own before answers,
# after the prompt and at intervals, hung sends, send and read errors, deliveries in the middle of
# sends, vanishing and coming back), while the database is locked at random for a few seconds by
# another program, the disk fills up once, and the program is killed with SIGKILL a few times and
# started again. At the end it compares the modems' records with the database:
#   recipients sent exactly once, sent twice (allowed only for the piece in flight on each device at
#   each SIGKILL), lost (must be 0), received messages filed exactly once (must be all), and the
#   message's counters (must match the numbers' states).
# Exit 0 when all of that holds, 1 on a violation.
#   bench/fault_soak.sh [--quick] [--postgres] [BUILD_DIR]
# --quick: 600 recipients, 60 received messages, one kill, one lock: well under a minute of chaos.
# --postgres: the database is on a throw-away PostgreSQL server (tests/support/pgcluster.sh) instead
# of the SQLite file; the locks are table locks held by another session, and the server is also
# restarted twice in the middle of sending (stopped as an administrator would, started again a few
# seconds later), and stopped once more while the program gets SIGTERM: the results it holds then go
# to the journal of results in the data folder, which the next start writes to the database.
# The disk is filled on a small tmpfs mounted over the data folder (needs root); where mounting is
# not allowed that phase is skipped and the report says so.
set -euo pipefail
QUICK=0
POSTGRES=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --quick) QUICK=1 ;;
    --postgres) POSTGRES=1 ;;
    *) echo "usage: $0 [--quick] [--postgres] [BUILD_DIR]" >&2; exit 2 ;;
  esac
  shift
done
BUILD=${1:-build}
PGCLUSTER="$(cd "$(dirname "$0")/.." && pwd)/tests/support/pgcluster.sh"
if ((QUICK)); then
  RECIPIENTS=600 INCOMING=60 KILLS=1 LOCKS=1 CHAOS_SECONDS=40
else
  RECIPIENTS=5000 INCOMING=500 KILLS=4 LOCKS=4 CHAOS_SECONDS=150
fi
DEVICES=4
RESEND=1
WORK=$(mktemp -d /tmp/morvica-soak.XXXXXX)
mkdir -p "$WORK/bin"
cp "$BUILD/bin/modemsim" "$BUILD/bin/morvica-headless" "$WORK/bin/"
BIN="$WORK/bin"
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
LOG="$WORK/soak.log"
: > "$LOG"
say() { printf '%s %s\n' "$(date +%T)" "$*" | tee -a "$LOG"; }

TMPFS=0
if mount -t tmpfs -o size=48m morvica-soak "$HOME_DIR" 2>/dev/null; then
  TMPFS=1
fi

pids=()
runner=""
cleanup() {
  [[ -n $runner ]] && kill -9 "$runner" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if ((TMPFS)); then umount "$HOME_DIR" 2>/dev/null || true; fi
  if ((POSTGRES)); then bash "$PGCLUSTER" stop "$WORK/pg" > /dev/null 2>&1 || true; fi
}
trap cleanup EXIT

# The PostgreSQL server and its database, and psql against it.
if ((POSTGRES)); then
  bash "$PGCLUSTER" start "$WORK/pg" > /dev/null
  # shellcheck disable=SC1091
  source "$WORK/pg/env"
  if [[ -n ${MORVICA_PG_SKIP:-} ]]; then
    echo "fault soak: $MORVICA_PG_SKIP" >&2
    exit 1
  fi
  export PGHOST PGPORT PGUSER
  PGDATABASE=soak
  "$PGBIN/psql" -q -d postgres -c "CREATE DATABASE $PGDATABASE"
  export PGDATABASE
fi
pg() { "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 "$@"; }

# Each modem gets its own random mix of the faults that are switched on from the start.
rand() { echo $((RANDOM % $1)); }
devices=""
for i in $(seq 1 $DEVICES); do
  : > "$WORK/COM$i.control"
  faults=()
  (($(rand 2))) && faults+=(--unsolicited-every $((2000 + $(rand 4000))))
  (($(rand 3) == 0)) && faults+=(--unsolicited-before)
  (($(rand 3) == 0)) && faults+=(--unsolicited-after-prompt)
  (($(rand 3) == 0)) && faults+=(--read-error 500:2)
  (($(rand 3) == 0)) && faults+=(--error 500:3)
  say "COM$i faults from the start: ${faults[*]:-none}"
  "$BIN/modemsim" --kind 0 --link "$WORK/ttyCOM$i" --record "$WORK/COM$i.jsonl" --control "$WORK/COM$i.control" \
    "${faults[@]}" > /dev/null 2>> "$WORK/modemsim.err" &
  pids+=($!)
  devices+="COM$i|GSM MODEM(模块)|0|115200|所有网络用户|+8613800100500|最快速度|0|$RESEND|99"$'\r\n'
done
sleep 0.5
{
  printf '[SYSTEM_SET_INFO]\r\nAUTO_DAYNIGHT=False\r\n[general conventions]\r\nAutoJoint=True\r\n[Ports]\r\n'
  for i in $(seq 1 $DEVICES); do printf 'COM%d=%s\r\n' "$i" "$WORK/ttyCOM$i"; done
  if ((POSTGRES)); then
    printf '[Database]\r\nEngine=PostgreSQL\r\nHost=%s\r\nPort=%s\r\nName=%s\r\nUser=%s\r\n' \
      "$PGHOST" "$PGPORT" "$PGDATABASE" "$PGUSER"
  fi
} | iconv -f UTF-8 -t GBK > "$HOME_DIR/SYSTEM_SET.ini"
printf '%s' "$devices" | iconv -f UTF-8 -t GBK > "$HOME_DIR/JointEquipment.DAT"

start_runner() {
  "$BIN/morvica-headless" --home "$HOME_DIR" --quiet "$@" >> "$WORK/headless.out" 2>&1 &
  runner=$!
}

# Another program holding the database for a few seconds, as a backup or a viewer would; on
# PostgreSQL a session that holds the numbers' and messages' tables.
lock_database() {
  if ((POSTGRES)); then
    pg -c "BEGIN; LOCK TABLE NUM_INFO, SJNote IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep($1); ROLLBACK;" > /dev/null
    return
  fi
  python3 - "$HOME_DIR/SMSdb.mdb" "$1" <<'PY'
import sqlite3, sys, time
con = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)
con.execute("BEGIN EXCLUSIVE")
time.sleep(float(sys.argv[2]))
con.execute("ROLLBACK")
PY
}

# How far the modems are: their records of sends so far.
sends_so_far() { cat "$WORK"/COM*.jsonl 2> /dev/null | wc -l; }
# A server restart is worth something only while the devices send: wait (up to 30 s) until they do.
wait_for_sending() {
  local end=$((SECONDS + 30)) before
  while ((SECONDS < end)); do
    before=$(sends_so_far)
    sleep 1
    (($(sends_so_far) > before)) && return 0
  done
  say "the devices are not sending"
}

# The PostgreSQL server stops as an administrator would stop it, and starts again `$1` seconds later.
restart_server() {
  bash "$PGCLUSTER" halt "$WORK/pg"
  sleep "$1"
  bash "$PGCLUSTER" resume "$WORK/pg"
}

# The server stops; while it is away the program is told to end (SIGTERM) and keeps what it could
# not write in the journal; the server starts again, and so does the program, which writes the
# journal first.
term_during_outage() {
  bash "$PGCLUSTER" halt "$WORK/pg"
  sleep 2
  local t0=$SECONDS code=0
  kill -TERM "$runner" 2> /dev/null || true
  wait "$runner" 2> /dev/null || code=$?
  local journal=no
  [[ -s "$HOME_DIR/SendResults.journal" ]] && journal="yes, $(wc -l < "$HOME_DIR/SendResults.journal") lines"
  say "SIGTERM during the outage: exit code $code after $((SECONDS - t0)) s; journal of results: $journal"
  echo "$code" >> "$WORK/term_codes"
  sleep 1
  bash "$PGCLUSTER" resume "$WORK/pg"
  start_runner
}

# The disk fills up, stays full for a few seconds, and is freed again.
fill_disk() {
  dd if=/dev/zero of="$HOME_DIR/filler" bs=1M 2> /dev/null || true
  sleep "$1"
  rm -f "$HOME_DIR/filler"
}

# Received messages: each modem gets its share at random moments, some announced in the middle of
# a send; the texts are numbered so that each can be found in the inbox.
feed_incoming() {
  local gap
  gap=$(awk -v s="$CHAOS_SECONDS" -v n="$INCOMING" 'BEGIN { printf "%.3f", s * 0.8 / n }')
  for k in $(seq 1 "$INCOMING"); do
    local i=$((1 + $(rand DEVICES)))
    local during=false
    (($(rand 3) == 0)) && during=true
    printf '{"cmd":"deliver","from":"1380013%04d","text":"来信 %d 号","duringSend":%s}\n' "$k" "$k" "$during" \
      >> "$WORK/COM$i.control"
    echo "$(date +%T.%N | cut -c1-12) COM$i 来信 $k 号" >> "$WORK/deliveries.log"
    sleep "$gap"
  done
}

# Faults that come and go while the program runs.
stir_modems() {
  local end=$((SECONDS + CHAOS_SECONDS * 8 / 10))
  while ((SECONDS < end)); do
    sleep $((3 + $(rand 6)))
    local i=$((1 + $(rand DEVICES)))
    local fault
    case $(rand 5) in
      0) fault='{"cmd":"hang","count":1}' ;;
      1) fault='{"cmd":"error","code":500,"count":2}' ;;
      2) fault='{"cmd":"vanish","back":'$((1000 + $(rand 4000)))'}' ;;
      3) fault='{"cmd":"unsolicited","text":"^BOOT:12345,0,0,0,6"}' ;;
      4) fault='{"cmd":"readError","code":321,"count":1}' ;;
    esac
    printf '%s\n' "$fault" >> "$WORK/COM$i.control"
    echo "$(date +%T) COM$i: $fault" >> "$LOG"
  done
}

say "work folder $WORK; data folder on tmpfs: $((TMPFS))"
start_runner --queue-recipients "$RECIPIENTS"
feed_incoming &
feeder=$!
stir_modems &
stirrer=$!

# The schedule: kills, locks and the one full disk at random moments within the chaos time.
events=()
for _ in $(seq 1 "$KILLS"); do events+=("$((5 + $(rand $((CHAOS_SECONDS - 10))))) kill"); done
for _ in $(seq 1 "$LOCKS"); do events+=("$((5 + $(rand $((CHAOS_SECONDS - 10))))) lock"); done
((TMPFS)) && events+=("$((CHAOS_SECONDS / 3 + $(rand $((CHAOS_SECONDS / 3))))) full")
if ((POSTGRES)); then
  # Early enough that the devices are still sending: two restarts and the SIGTERM in an outage.
  events+=("$((5 + $(rand $((CHAOS_SECONDS / 5))))) restart")
  events+=("$((CHAOS_SECONDS / 4 + $(rand $((CHAOS_SECONDS / 5))))) restart")
  events+=("$((CHAOS_SECONDS / 2 + $(rand $((CHAOS_SECONDS / 5))))) term")
fi
mapfile -t events < <(printf '%s\n' "${events[@]}" | sort -n)
kills_done=0
for event in "${events[@]}"; do
  at=${event%% *}
  what=${event#* }
  while ((SECONDS < at)); do sleep 0.2; done
  case $what in
    kill)
      kill -9 "$runner" 2> /dev/null || true
      wait "$runner" 2> /dev/null || true
      kills_done=$((kills_done + 1))
      say "SIGKILL $kills_done"
      sleep 1
      start_runner
      ;;
    lock)
      seconds=$((2 + $(rand 5)))
      say "database locked for $seconds s"
      lock_database "$seconds" || say "could not lock the database"
      ;;
    full)
      say "disk full for 5 s"
      fill_disk 5
      ;;
    restart)
      wait_for_sending
      seconds=$((3 + $(rand 5)))
      say "PostgreSQL server restarted, away for $seconds s ($(sends_so_far) sends so far)"
      restart_server "$seconds"
      ;;
    term)
      wait_for_sending
      say "PostgreSQL server stopped, then SIGTERM ($(sends_so_far) sends so far)"
      term_during_outage
      ;;
  esac
done
while ((SECONDS < CHAOS_SECONDS)); do sleep 0.5; done
wait "$feeder" "$stirrer" 2> /dev/null || true
say "chaos over; the program finishes the queue"
# The last run starts afresh (it lists what the modems still hold) and ends when nothing is left.
kill -TERM "$runner" 2> /dev/null || true
wait "$runner" 2> /dev/null || true
sleep 6 # deliveries held for a send come in within 5 s
set +e
timeout 900 "$BIN/morvica-headless" --home "$HOME_DIR" --quiet --exit-when-done >> "$WORK/headless.out" 2>&1
final=$?
set -e
runner=""
say "last run ended with exit code $final"

# The database is kept beside the modems' records (the data folder may be a tmpfs that goes away).
if ((POSTGRES)); then
  DB="postgres:$PGBIN/psql"
  [[ -s "$HOME_DIR/SendResults.journal" ]] && say "the journal of results is still there after the last run"
  say "SIGTERM exit codes: $(tr '\n' ' ' < "$WORK/term_codes" 2> /dev/null)"
else
  cp "$HOME_DIR"/SMSdb.mdb* "$WORK/"
  DB="$WORK/SMSdb.mdb"
fi
python3 - "$DB" "$WORK" "$RECIPIENTS" "$INCOMING" "$kills_done" "$DEVICES" "$RESEND" <<'PY'
import collections, glob, json, re, sqlite3, subprocess, sys
db, work = sys.argv[1], sys.argv[2]
recipients, incoming, kills, devices, resend = map(int, sys.argv[3:])

class Psql:
    # The same queries through psql on the test server (PGHOST etc. come from the environment).
    def __init__(self, program):
        self.program = program
    def execute(self, sql, params=()):
        for p in params:
            value = str(p) if isinstance(p, int) else "'" + str(p).replace("'", "''") + "'"
            sql = sql.replace("?", value, 1)
        out = subprocess.run([self.program, "-X", "-A", "-t", "-F", "\x1f", "-v", "ON_ERROR_STOP=1", "-c", sql],
                             check=True, capture_output=True, text=True).stdout
        # Every value comes as text; the caller turns what it counts into numbers.
        return Rows([tuple(line.split("\x1f")) for line in out.splitlines() if line])

class Rows(list):
    def fetchone(self):
        return self[0] if self else None
    def fetchall(self):
        return list(self)

# A modem that vanishes may take a piece and never get its answer out: the program cannot know it
# went, so it records it failed rather than risk sending it twice. One such piece per vanishing.
vanishes = sum(line.count('"cmd":"vanish"') for line in open(work + "/soak.log", encoding="utf-8"))
con = Psql(db[len("postgres:"):]) if db.startswith("postgres:") else sqlite3.connect(db)
msg = con.execute("select ID, SEND_WF, SEND_YF, SEND_Err, Info_Sort from SJNote where Info_Sort <> 1").fetchone()
mid, wf, yf, err, sort = map(int, msg)
states = {n: int(st) for n, st in con.execute("select HandSet_NO, SMS_State from NUM_INFO where NO_Relation=?", (mid,))}
accepted, submitted, unanswered = collections.Counter(), collections.Counter(), collections.Counter()
attempts = collections.defaultdict(list)
for f in glob.glob(work + "/COM*.jsonl"):
    for line in open(f, encoding="utf-8"):
        r = json.loads(line)
        attempts[r["to"]].append((r.get("time", "")[11:23], f.rsplit("/", 1)[-1][:4], r.get("result")))
        if r.get("submitted"):
            submitted[r["to"]] += 1
        if r.get("result") == "ok":
            accepted[r["to"]] += 1
        elif r.get("result") == "no answer":
            unanswered[r["to"]] += 1
once = sum(1 for n, s in states.items() if s == 2 and accepted[n] == 1)
twice = sum(1 for n in states if accepted[n] >= 2)
extra = sum(accepted[n] - 1 for n in states if accepted[n] >= 2)
failed = sum(1 for n, s in states.items() if s == 3 and accepted[n] == 0)
lost_open = [n for n, s in states.items() if s not in (2, 3)]
lost_unsent = [n for n, s in states.items() if s == 2 and accepted[n] == 0]
accepted_failed = [n for n, s in states.items() if s == 3 and accepted[n] > 0]
# A piece in flight at a SIGKILL is handed out again with its tries afresh: that many numbers may
# go over the resend count, no more.
over = [n for n in states if submitted[n] > 1 + resend]
lost = len(lost_open) + len(lost_unsent)
filed = collections.Counter()
for (text,) in con.execute("select Send_Info from SJNote where Info_Sort = 1"):
    m = re.fullmatch(r"来信 (\d+) 号", text or "")
    if m:
        filed[int(m.group(1))] += 1
filed_once = sum(1 for k in range(1, incoming + 1) if filed[k] == 1)
filed_twice = sum(1 for k in filed if filed[k] > 1)
missing = sum(1 for k in range(1, incoming + 1) if filed[k] == 0)
counters = (len(states) == recipients and wf == 0 and sort == 4
            and yf == sum(1 for s in states.values() if s == 2) and err == sum(1 for s in states.values() if s == 3))
print(f"recipients: {len(states)} of {recipients}; sent exactly once {once}; recorded failed {failed}")
print(f"sent twice: {twice} numbers ({extra} extra sends; allowed up to {kills * devices} for {kills} SIGKILLs x {devices} devices)")
print(f"lost: {lost} ({len(lost_open)} without a result, {len(lost_unsent)} recorded sent but never sent)")
print(f"accepted by a modem but recorded failed: {len(accepted_failed)} "
      f"(allowed up to {vanishes}: the piece a modem took as it vanished, its answer lost with the line)")
print(f"submitted more than {1 + resend} times: {len(over)} numbers (allowed up to {kills * devices}); "
      f"sends taken without an answer: {sum(unanswered.values())}")
print(f"received: {filed_once} of {incoming} filed exactly once; {filed_twice} filed more than once; {missing} missing")
def history(n):
    return "; ".join(f"{t} {port} {res}" for t, port, res in sorted(attempts[n]))
for n in accepted_failed:
    print(f"  accepted but recorded failed: {n}: {history(n)}")
delivered = {}
for line in open(work + "/deliveries.log", encoding="utf-8"):
    when, port, text = line.split(" ", 2)
    delivered[int(re.search(r"(\d+)", text).group(1))] = f"{when} {port}"
for k in range(1, incoming + 1):
    if filed[k] == 0:
        print(f"  missing: 来信 {k} 号, delivered {delivered.get(k, '?')}")
for k in sorted(k for k in filed if filed[k] > 1):
    rows = con.execute("select ID, SA_DateTime from SJNote where Info_Sort = 1 and Send_Info = ?",
                       (f"来信 {k} 号",)).fetchall()
    print(f"  filed more than once: 来信 {k} 号: {rows}")
print(f"counters: Info_Sort={sort} SEND_WF={wf} SEND_YF={yf} SEND_Err={err}: {'exact' if counters else 'WRONG'}")
# A piece a modem accepted just before a SIGKILL is handed out again after the restart: it goes twice,
# or (when the second try fails) it is recorded failed. Both come out of the same allowance.
kill_pieces = extra + max(0, len(accepted_failed) - vanishes)
print(f"pieces in flight at a SIGKILL that went again: {kill_pieces} (allowed up to {kills * devices})")
ok = (lost == 0 and kill_pieces <= kills * devices and len(over) <= kills * devices
      and filed_once == incoming and counters)
print("RESULT:", "PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
