#!/usr/bin/env bash
# make demo: the program on a fresh data folder with two simulated modems already configured and
# connected at start-up, a few contacts and a queued message. Log in as 系统管理员 (no password):
# the message goes out through both modems and their delivery reports come back (COM1's at once,
# COM2's a quarter of a minute later); 李四 answers "ＴＤ" and gets the unsubscribe confirmation; a
# second message, queued from outside with morvica-queue, skips 李四 as 已退订; and about half a
# minute in a customer's message comes in and is answered automatically. No hardware needed.
# FAULTS=1 (make demo FAULTS=1): the modems misbehave mildly, as modems in the field do: status
# lines of their own every few seconds, one send that is never answered, and a message that comes
# in while a send is under way.
set -euo pipefail
BUILD=${1:-build}
BIN="$(cd "$BUILD/bin" && pwd)"
DEMO=$(mktemp -d /tmp/morvica-demo.XXXXXX)
HOME_DIR="$DEMO/home"
mkdir -p "$HOME_DIR"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

faults1=() faults2=()
if [[ ${FAULTS:-0} == 1 ]]; then
  faults1=(--unsolicited "^RSSI:17" --unsolicited-every 4000 --hang 1)
  faults2=(--unsolicited "^RSSI:21" --unsolicited-every 5000 --deliver-during-send "13800138000:刚才的短信收到了，谢谢。")
  echo "Fault mix: status lines every few seconds, one hung send on COM1, a delivery during a send on COM2."
fi
for i in 1 2; do
  : > "$DEMO/COM$i.control"
  faults="faults$i[@]"
  reports=(--reports delivered)
  [[ $i == 2 ]] && reports=(--reports late:15)
  "$BIN/modemsim" --kind 0 --link "$DEMO/ttyCOM$i" --record "$DEMO/COM$i.jsonl" --control "$DEMO/COM$i.control" \
    "${reports[@]}" "${!faults}" > /dev/null &
  pids+=($!)
done
{
  printf '[SYSTEM_SET_INFO]\r\nAUTO_PLAY_WAVE=True\r\nAUTO_Restore=True\r\n'
  printf 'AUTO_Restore_INFO=您好，您的短信已收到，我们会尽快与您联系。\r\n'
  printf '[general conventions]\r\nAutoJoint=True\r\nJointTop=False\r\n[Ports]\r\n'
  printf 'COM1=%s\r\nCOM2=%s\r\n' "$DEMO/ttyCOM1" "$DEMO/ttyCOM2"
} | iconv -f UTF-8 -t GBK > "$HOME_DIR/SYSTEM_SET.ini"
{
  printf 'COM1|GSM MODEM(模块)|0|115200|移动GSM用户|+8613800100500|最快速度|0|2|3\r\n'
  printf 'COM2|GSM MODEM(模块)|0|115200|所有网络用户|+8613800100500|最快速度|0|2|3\r\n'
} | iconv -f UTF-8 -t GBK > "$HOME_DIR/JointEquipment.DAT"
# Both modems ask for delivery reports.
printf '[COM1]\r\nStatusReports=True\r\n[COM2]\r\nStatusReports=True\r\n' > "$HOME_DIR/JointEquipment.ini"
"$BIN/morvica-headless" --home "$HOME_DIR" --seed-demo

# 李四 unsubscribes; the next message, queued by another program, leaves him out.
( sleep 20; printf '%s\n' '{"cmd":"deliver","from":"13012345678","text":"ＴＤ"}' >> "$DEMO/COM2.control"
  sleep 8
  "$BIN/morvica-queue" --home "$HOME_DIR" --text "#N#您好！周日加场，欢迎再次光临。" \
    --to 13912345678 --to 13012345678 --to 13312345678 > /dev/null ) &
pids+=($!)

# A customer writes in a little later; the program files it and answers automatically.
( sleep 35; printf '%s\n' '{"cmd":"deliver","from":"13912345678","text":"请问店庆活动到几点结束？"}' >> "$DEMO/COM2.control" ) &
pids+=($!)

echo "Demo data folder: $HOME_DIR"
echo "Log in as 系统管理员 with an empty password. Messages the modems sent: $DEMO/COM1.jsonl, $DEMO/COM2.jsonl"
"$BIN/morvica-sms" --home "$HOME_DIR"
