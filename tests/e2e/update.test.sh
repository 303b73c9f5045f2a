#!/bin/bash
# End-to-end checks of check_app_update through veloran-cmd against a loopback HTTPS server
# whose self-signed certificate is made for this run. Touches no network beyond 127.0.0.1.
# Usage: tests/e2e/update.test.sh path/to/veloran-cmd
set -u

cmd=${1:-${VELORAN_CMD:-}}
if [[ -z "$cmd" || ! -x "$cmd" ]]; then
  echo "usage: $0 path/to/veloran-cmd" >&2
  exit 2
fi
cmd=$(realpath "$cmd")
for tool in openssl /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" ||
  { cat "$work/openssl.log" >&2; exit 2; }

platform="linux-$(uname -m)"
mkdir "$work/site"
release() {  # release VERSION PLATFORM_KEY
  cat <<EOF
{"version": "$1", "notes": "Faster spectrograms.", "pub_date": "2024-05-01 14:30:00.5 +02:00",
 "platforms": {"$2": {"url": "https://example.org/veloran-$1.AppImage", "signature": "c2ln"}}}
EOF
}
release 1.4.0 "$platform" >"$work/site/newer.json"
release 1.3.0 "$platform" >"$work/site/equal.json"
release 1.2.9 "$platform" >"$work/site/older.json"
release 1.4.0 "plan9-mips" >"$work/site/other-platform.json"
printf '{"version": "1.4.0", "platforms": ' >"$work/site/malformed.json"
# The newer document padded with white space to exactly the 1 MiB the check reads, and one
# byte more.
for size in 1048576 1048577; do
  /usr/bin/python3 -c 'import sys; d = open(sys.argv[1]).read(); sys.stdout.write(d + " " * (int(sys.argv[2]) - len(d)))' \
    "$work/site/newer.json" "$size" >"$work/site/padded-$size.json"
done

/usr/bin/python3 "$(dirname "$0")/update_server.py" "$work/site" "$work/cert.pem" "$work/key.pem" \
  "$work/port" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
[[ -s "$work/port" ]] || { echo "the HTTPS server did not start" >&2; cat "$work/server.log" >&2; exit 2; }
read -r https_port plain_port <"$work/port"
base="https://127.0.0.1:$https_port"
# A loopback port with nothing listening: bound, then released.
closed_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

passed=0
failed=0
# check NAME ENDPOINT CA_FILE EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR
# The expected standard error is a bash pattern (so "*" ends a text whose tail is the TLS
# library's own words).
check() {
  local name=$1 endpoint=$2 ca_file=$3 want_status=$4 want_out=$5 want_err=$6
  local out err status
  out=$(VELORAN_UPDATE_ENDPOINT="$endpoint" VELORAN_UPDATE_CA_FILE="$ca_file" \
    "$cmd" check_app_update 2>"$work/stderr")
  status=$?
  err=$(cat "$work/stderr")
  # shellcheck disable=SC2053 # the expected error is a pattern on purpose
  if [[ $status == "$want_status" && "$out" == "$want_out" && "$err" == $want_err ]]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    echo "     status $status (wanted $want_status)"
    echo "     stdout: $out"
    echo "     wanted: $want_out"
    echo "     stderr: $err"
    echo "     wanted: $want_err"
  fi
}

ca="$work/cert.pem"
newer_record='{"body":"Faster spectrograms.","currentVersion":"1.3.0","date":"2024-05-01T14:30:00.5+02:00","downloadUrl":"https://example.org/veloran-1.4.0.AppImage","version":"1.4.0"}'

check "a newer release answers the record, fields in order" "$base/newer.json" "$ca" 0 \
  "$newer_record" ""
check "the same version answers null" "$base/equal.json" "$ca" 0 "null" ""
check "an older version answers null" "$base/older.json" "$ca" 0 "null" ""
check "a document that is not JSON is an error" "$base/malformed.json" "$ca" 1 "" \
  "The release document could not be read: it is not valid JSON."
check "no entry for this system is an error, not null" "$base/other-platform.json" "$ca" 1 "" \
  "The release document has no download for $platform."
check "a missing document is an HTTP error" "$base/absent.json" "$ca" 1 "" \
  "The update server answered with HTTP status 404 File not found."
check "an answer of exactly 1 MiB is read" "$base/padded-1048576.json" "$ca" 0 \
  "$newer_record" ""
check "an answer one byte over 1 MiB is refused" "$base/padded-1048577.json" "$ca" 1 "" \
  "The update server's answer is larger than 1 MiB."
check "an endless answer is refused at 1 MiB" "$base/endless" "$ca" 1 "" \
  "The update server's answer is larger than 1 MiB."
check "a redirect to HTTPS is followed" "$base/redirect?to=$base/newer.json" "$ca" 0 \
  "$newer_record" ""
check "a redirect to plain HTTP is refused" \
  "$base/redirect?to=http://127.0.0.1:$plain_port/newer.json" "$ca" 1 "" \
  "The update server redirected to \"http://127.0.0.1:$plain_port/newer.json\", which does not use HTTPS."
if [[ -e "$work/plain-hits" ]]; then
  failed=$((failed + 1))
  echo "FAIL the refused redirect still connected to the plain HTTP address"
else
  passed=$((passed + 1))
  echo "ok   the refused redirect never connected to the plain HTTP address"
fi
check "an untrusted certificate is refused" "$base/newer.json" "" 1 "" \
  "The update server could not be reached: *"
check "a plain HTTP endpoint is refused before any request" \
  "http://127.0.0.1:$closed_port/newer.json" "$ca" 1 "" \
  "The update address \"http://127.0.0.1:$closed_port/newer.json\" does not use HTTPS."
check "an unreadable certificate file is an error" "$base/newer.json" "$work/absent.pem" 1 "" \
  "The update certificates could not be read: *"
check "a server that is down answers an error, never null" \
  "https://127.0.0.1:$closed_port/newer.json" "$ca" 1 "" \
  "The update server could not be reached: *"
check "a server that never answers hits the deadline" "$base/stall" "$ca" 1 "" \
  "The update server did not answer within 15 seconds."

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
