#!/bin/bash
# End-to-end checks of the dialog commands through veloran-cmd, answered by the fake portal on
# a private session bus: what each command answers for a choice, a cancel and a missing portal,
# and the names and filters each dialog was opened with.
# Usage: tests/e2e/dialogs.test.sh path/to/veloran-cmd
set -u

here=$(dirname "$(realpath "$0")")
cmd=${1:-${VELORAN_CMD:-}}
if [[ -z "$cmd" || ! -x "$cmd" ]]; then
  echo "usage: $0 path/to/veloran-cmd" >&2
  exit 2
fi
cmd=$(realpath "$cmd")

# Never talk to the user's own portal: run on a bus of our own.
if [[ -z "${VELORAN_E2E_PRIVATE_BUS:-}" ]]; then
  VELORAN_E2E_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$cmd"
fi

work=$(mktemp -d)
portal_pid=""
stop_portal() {
  if [[ -n "$portal_pid" ]]; then
    kill "$portal_pid" 2>/dev/null
    wait "$portal_pid" 2>/dev/null
    portal_pid=""
  fi
}
cleanup() {
  stop_portal
  rm -rf "$work"
}
trap cleanup EXIT

queue="$work/queue.json"
log="$work/log.jsonl"
/usr/bin/python3 "$here/../fake-portal/fake_portal.py" --queue "$queue" --log "$log" \
  >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!
for _ in $(seq 100); do grep -q ready "$work/portal.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/portal.out" || { echo "the fake portal did not start" >&2; cat "$work/portal.err" >&2; exit 2; }

# The last call the fake portal received, handle token left out, keys sorted.
last_call() {
  tail -n 1 "$log" | /usr/bin/python3 -c '
import json, sys
call = json.loads(sys.stdin.read())
call["options"].pop("handle_token", None)
print(json.dumps({"method": call["method"], "options": call["options"]}, sort_keys=True))'
}

passed=0
failed=0
result() {  # result NAME OK DETAILS...
  local name=$1 ok=$2
  shift 2
  if [[ $ok == yes ]]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '     %s\n' "$@"
  fi
}

# dialog NAME ANSWER COMMAND ARGS WANT_STATUS WANT_STDOUT WANT_STDERR WANT_CALL
# ANSWER is the fake portal's queue entry; WANT_CALL the logged call ("" when none is expected).
dialog() {
  local name=$1 answer=$2 command=$3 args=$4 want_status=$5 want_out=$6 want_err=$7 want_call=$8
  local out err status call=""
  printf '[%s]' "$answer" >"$queue"
  : >"$log"
  out=$("$cmd" "$command" "$args" 2>"$work/stderr")
  status=$?
  err=$(cat "$work/stderr")
  [[ -s "$log" ]] && call=$(last_call)
  if [[ $status == "$want_status" && "$out" == "$want_out" && "$err" == "$want_err" &&
    "$call" == "$want_call" ]]; then
    result "$name" yes
  else
    result "$name" no "status $status (wanted $want_status)" "stdout: $out" "wanted: $want_out" \
      "stderr: $err" "wanted: $want_err" "call:   $call" "wanted: $want_call"
  fi
}

wave='["Wave audio", [[0, "*.[wW][aA][vV]"]]]'
table_open='["Table CSV", [[0, "*.[cC][sS][vV]"], [0, "*.[tT][xX][tT]"]]]'
table_save='["Table CSV", [[0, "*.[cC][sS][vV]"]]]'
png='["Image du graphique", [[0, "*.[pP][nN][gG]"]]]'
open_wave='{"method": "OpenFile", "options": {"current_filter": '$wave', "filters": ['$wave'], "modal": true}}'
save_wave() { echo '{"method": "SaveFile", "options": {"current_filter": '"$wave"', "current_name": "'"$1"'", "filters": ['"$wave"'], "modal": true}}'; }
folder='{"method": "OpenFile", "options": {"directory": true, "modal": true}}'

mkdir -p "$work/rec/sub" "$work/out"
: >"$work/rec/b.wav"
: >"$work/rec/sub/a.WAV"
printf 'id;file\n1;b.wav\n' >"$work/table.csv"

dialog "open WAV: the chosen file as a node" "{\"uris\": [\"file://$work/rec/b.wav\"]}" \
  select_audio_file '{}' 0 \
  "{\"name\":\"b.wav\",\"path\":\"$work/rec/b.wav\",\"kind\":\"file\",\"children\":[]}" "" \
  "$open_wave"
dialog "open WAV: cancel answers null" '{"cancel": true}' select_audio_file '{}' 0 "null" "" \
  "$open_wave"
dialog "folder: OpenFile in directory mode, the tree answered" \
  "{\"uris\": [\"file://$work/rec\"]}" select_audio_directory '{}' 0 \
  "{\"name\":\"rec\",\"path\":\"$work/rec\",\"kind\":\"directory\",\"children\":[{\"name\":\"sub\",\"path\":\"$work/rec/sub\",\"kind\":\"directory\",\"children\":[{\"name\":\"a.WAV\",\"path\":\"$work/rec/sub/a.WAV\",\"kind\":\"file\",\"children\":[]}]},{\"name\":\"b.wav\",\"path\":\"$work/rec/b.wav\",\"kind\":\"file\",\"children\":[]}]}" \
  "" "$folder"
dialog "folder: cancel answers null" '{"cancel": true}' select_audio_directory '{}' 0 "null" "" \
  "$folder"
dialog "save WAV without a path: default name, .wav appended" \
  "{\"uris\": [\"file://$work/out/take\"]}" save_audio_file \
  '{"path": null, "bytes": [1, 2, 3], "saveAs": true}' 0 "\"$work/out/take.wav\"" "" \
  "$(save_wave Veloran_file.wav)"
written=$(od -An -tu1 "$work/out/take.wav" 2>/dev/null | tr -s ' ')
result "save WAV: the bytes were written to the chosen file" \
  "$([[ "$written" == " 1 2 3" ]] && echo yes || echo no)" "content: '$written'"
dialog "save WAV as: the current name is offered" '{"cancel": true}' save_audio_file \
  '{"path": "/recordings/Night 01.wav", "bytes": [], "saveAs": true}' 1 "" "dialog-cancelled" \
  "$(save_wave 'Night 01.wav')"
dialog "open table: both extensions in the filter" \
  "{\"uris\": [\"file://$work/table.csv\"]}" select_csv_file '{}' 0 \
  "{\"name\":\"table.csv\",\"path\":\"$work/table.csv\",\"content\":\"id;file\\n1;b.wav\\n\",\"encoding\":\"utf-8\"}" "" \
  '{"method": "OpenFile", "options": {"current_filter": '"$table_open"', "filters": ['"$table_open"'], "modal": true}}'
dialog "save table: cancel answers dialog-cancelled" '{"cancel": true}' save_csv_file \
  '{"path": null, "content": "a;b", "saveAs": false}' 1 "" "dialog-cancelled" \
  '{"method": "SaveFile", "options": {"current_filter": '"$table_save"', "current_name": "Veloran_table.csv", "filters": ['"$table_save"'], "modal": true}}'
dialog "save figure: its own filter and default name" '{"cancel": true}' save_canvas_file \
  '{"format": "png", "bytes": [137, 80]}' 1 "" "dialog-cancelled" \
  '{"method": "SaveFile", "options": {"current_filter": '"$png"', "current_name": "Veloran_canva.png", "filters": ['"$png"'], "modal": true}}'
dialog "a portal failure is an error text" '{"response": 2}' select_audio_file '{}' 1 "" \
  "The file dialog ended without a choice (portal response 2)." "$open_wave"

stop_portal
dialog "no portal on the bus: no dialog is available" '{"cancel": true}' select_audio_file '{}' \
  1 "" "No file dialog is available in this program." ""

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
