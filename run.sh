#!/usr/bin/env bash
# Installs what is missing, builds the release client, starts the development server and the
# update endpoint on loopback, and runs the headless client with its transcript.
#   ./run.sh [host options...]     e.g. ./run.sh --snapshot run/snapshots --script my-road.txt
# RUN_DIR (default ./run) holds the world file, the writable folder, the logs and the pictures.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=${BUILD_DIR:-build/release}
# The host resolves its data folder from where it runs: give it a full path.
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
echo "== build ($BUILD)"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_SANITIZE=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target game_host packaged_data >/dev/null

RUN_DIR=$(mkdir -p "${RUN_DIR:-run}" && cd "${RUN_DIR:-run}" && pwd)
WRITABLE="$RUN_DIR/writable"
mkdir -p "$WRITABLE"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

wait_file() {
  for _ in $(seq 1 200); do [ -s "$1" ] && return 0; sleep 0.05; done
  echo "run.sh: $2 did not start (see $RUN_DIR/*.log)" >&2
  exit 1
}

echo "== development server (loopback)"
rm -f "$RUN_DIR/devserver.ready" "$RUN_DIR/update.ready"
world=()
# The world file keeps accounts and players between runs, once the server has one.
if python3 tools/devserver/devserver.py --help 2>/dev/null | grep -q -- '--world'; then
  world=(--world "$RUN_DIR/world.sqlite")
fi
python3 tools/devserver/devserver.py --config tools/devserver/dev-host.json --host 127.0.0.1 \
  --login-port 0 --game-port 0 --control-port 0 --ready-file "$RUN_DIR/devserver.ready" \
  --log-file "$RUN_DIR/devserver.log" --new-account-guide-step "${NEW_ACCOUNT_GUIDE_STEP:-0}" \
  --neighbours "${NEIGHBOURS:-5}" "${world[@]}" 2>/dev/null &
pids+=($!)
python3 tools/devserver/update_http.py --host 127.0.0.1 --port 0 --root "$RUN_DIR" \
  --ready-file "$RUN_DIR/update.ready" 2>"$RUN_DIR/update.log" &
pids+=($!)
wait_file "$RUN_DIR/devserver.ready" "the development server"
wait_file "$RUN_DIR/update.ready" "the update endpoint"
# Every run is a new server day with the first world boss just appeared (forward only).
python3 tools/devserver/clock_step.py --control "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["control"])' "$RUN_DIR/devserver.ready")"

# The development settings with the ports the servers took.
python3 - "$RUN_DIR" <<'PY'
import json, sys
run = sys.argv[1]
config = json.load(open("tools/devserver/dev-host.json", encoding="utf-8"))
game = json.load(open(run + "/devserver.ready"))
update = json.load(open(run + "/update.ready"))
config["loginServer"]["port"] = game["login"]
config["updateServer"]["port"] = update["port"]
json.dump(config, open(run + "/host.json", "w", encoding="utf-8"), indent=2)
PY

# The road: a new account plays the tutorial (story, nickname, camp, the scripted first battle,
# then the home part: the main camp's upgrade and the task line; host/roads/tutorial.txt), then
# the campaign battle from the home screen to its result and back home (host/roads/campaign.txt).
# A returning player goes straight home and into the campaign road. Then the heroes road: the
# roster, the first hero's information dialog with its training and skills
# (host/roads/heroes.txt); the reports road: the neighbour's raid during the campaign battle, its
# revenge, and the ranking (host/roads/reports.txt); the weapons factory's equipment dialog
# (host/roads/equipment.txt); a house, a barracks and an institute with production and a research
# (host/roads/troops.txt); the world-boss road: the list, a hearten, the boss battle, the ranking
# (host/roads/boss.txt); the armies road: the army camp (built first where it is missing), joining
# the neighbour's army, its ranking, search, welfare and soldier support, and leaving it again
# (host/roads/armies.txt); the activities road: the quiz
# answered to its end (host/roads/activities.txt); the sign-in calendar, a gift code and the
# first-purchase offer (host/roads/activities2.txt). NEW_ACCOUNT_GUIDE_STEP=2 starts new accounts
# past the story, the camp and the scripted battle (host/roads/login.txt).
login=host/roads/login.txt
[ "${NEW_ACCOUNT_GUIDE_STEP:-0}" = 0 ] && login=host/roads/tutorial.txt
cat "$login" host/roads/campaign.txt host/roads/heroes.txt host/roads/reports.txt host/roads/equipment.txt \
  host/roads/troops.txt host/roads/boss.txt host/roads/armies.txt host/roads/activities.txt \
  host/roads/activities2.txt >"$RUN_DIR/road.txt"
echo "== client"
"$BUILD/game" --config "$RUN_DIR/host.json" --writable "$WRITABLE" --resources "$BUILD/packaged" \
  --until-script-end --stay "${HOME_SECONDS:-5}" --seconds 900 --script "$RUN_DIR/road.txt" "$@"
