#!/usr/bin/env bash
# Crash test, run by hand: 2,000 recipients through 4 simulated modems while the program is killed
# with SIGKILL at random moments 20 times and started again each time. At the end every recipient
# must be in state 2 or 3 exactly once, and the modems must have sent each number at most once, plus
# at most one extra per device and kill: a number a modem had accepted while the program died before
# recording it is sent again after the restart; with four devices up to four are in flight at once.
#   bench/kill_test.sh [BUILD_DIR] [RECIPIENTS] [KILLS]
set -euo pipefail
BUILD=${1:-build}
RECIPIENTS=${2:-2000}
KILLS=${3:-20}
WORK=$(mktemp -d)
# Private copies, so that rebuilding while the test runs changes nothing under it.
mkdir -p "$WORK/bin"
cp "$BUILD/bin/modemsim" "$BUILD/bin/morvica-headless" "$WORK/bin/"
BIN="$WORK/bin"
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

devices=""
for i in 1 2 3 4; do
  : > "$WORK/COM$i.control"
  "$BIN/modemsim" --kind 0 --link "$WORK/ttyCOM$i" --record "$WORK/COM$i.jsonl" --control "$WORK/COM$i.control" > /dev/null &
  pids+=($!)
  devices+="COM$i|GSM MODEM(模块)|0|115200|所有网络用户|+8613800100500|最快速度|0|0|99"$'\r\n'
done
sleep 0.5
{
  printf '[SYSTEM_SET_INFO]\r\nAUTO_DAYNIGHT=False\r\n[general conventions]\r\nAutoJoint=True\r\n[Ports]\r\n'
  for i in 1 2 3 4; do printf 'COM%d=%s\r\n' "$i" "$WORK/ttyCOM$i"; done
} | iconv -f UTF-8 -t GBK > "$HOME_DIR/SYSTEM_SET.ini"
printf '%s' "$devices" | iconv -f UTF-8 -t GBK > "$HOME_DIR/JointEquipment.DAT"

first="--queue-recipients $RECIPIENTS"
for k in $(seq 1 "$KILLS"); do
  "$BIN/morvica-headless" --home "$HOME_DIR" --quiet $first &
  runner=$!
  first=""
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 3 + rand() * 6 }')"
  kill -9 "$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  echo "kill $k done"
done
timeout 900 "$BIN/morvica-headless" --home "$HOME_DIR" --quiet --exit-when-done

python3 - "$HOME_DIR/SMSdb.mdb" "$WORK" "$RECIPIENTS" "$KILLS" <<'PY'
import json, sqlite3, sys, glob, collections
db, work, recipients, kills = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
con = sqlite3.connect(db)
states = collections.Counter(s for (s,) in con.execute("select SMS_State from NUM_INFO"))
rows = con.execute("select count(*), count(distinct HandSet_NO) from NUM_INFO").fetchone()
wf, yf, err, sort = con.execute("select SEND_WF, SEND_YF, SEND_Err, Info_Sort from SJNote").fetchone()
sent = collections.Counter()
for f in glob.glob(work + "/COM*.jsonl"):
    for line in open(f, encoding="utf-8"):
        r = json.loads(line)
        if r.get("result") == "ok":
            sent[r["to"]] += 1
extra = sum(c - 1 for c in sent.values() if c > 1)
print(f"recipients: {rows[0]} rows, {rows[1]} distinct numbers; states: {dict(states)}")
print(f"message: Info_Sort={sort} SEND_WF={wf} SEND_YF={yf} SEND_Err={err}")
print(f"modems sent {sum(sent.values())} messages to {len(sent)} numbers; numbers sent more than once: "
      f"{sum(1 for c in sent.values() if c > 1)} ({extra} extra sends, {extra / max(kills, 1):.2f} per kill) after {kills} kills")
devices = 4
ok = (rows[0] == recipients and states.get(2, 0) + states.get(3, 0) == recipients and len(sent) == states.get(2, 0)
      and extra <= kills * devices and sort == 4 and wf == 0 and yf + err == recipients)
print("RESULT:", "PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
