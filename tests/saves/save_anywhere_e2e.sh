#!/usr/bin/env bash
# Whatever the program reaches, it saves: each level LEVELS.TXT lists is
# entered with --level and saved into slot 3 of a saves folder of its own;
# an old save with extreme values is loaded and saved; a save under a
# file-size limit fails and says so while the program plays on; a slot
# folder spelled "save4" loads from the load screen; and the start-up
# refusals: --level into a level with no stage, --saves naming the
# installation, and a GAME.KVS that is a FIFO.
# Usage: save_anywhere_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
here="$(dirname "${BASH_SOURCE[0]}")"
inst="$out/inst"

# The demo installation, with an old save in SAVE4 and one more level in
# LEVELS.TXT whose name gives it no stage.
mkdir -p "$inst/GAMEDATA"
for f in "$demo"/*; do
    [ "$(basename "$f")" = GAMEDATA ] && continue
    ln -s "$(cd "$(dirname "$f")" && pwd)/$(basename "$f")" "$inst/$(basename "$f")"
done
for f in "$demo"/GAMEDATA/*; do ln -s "$(cd "$(dirname "$f")" && pwd)/$(basename "$f")" "$inst/GAMEDATA/"; done
rm "$inst/GAMEDATA/LEVELS.TXT"
cp "$demo/GAMEDATA/LEVELS.TXT" "$inst/GAMEDATA/LEVELS.TXT"
grep '^l1store.kv6 ' "$demo/GAMEDATA/LEVELS.TXT" | sed 's/^l1store.kv6 /xstore.kv6  /' >>"$inst/GAMEDATA/LEVELS.TXT"
printf '%s' '{"character": {"name": "Far\nWren", "level": 150, "health_max": 2000000000,
    "attributes": [5000, 40, 40, 40, 40, 40, 40, -3], "position": [512, -160, 384]},
  "spells": [[3, "Fireball"]], "effects": [{"spell": "Fireball", "icon": 200}],
  "items": [{"id": 80001, "holder": 50000, "base": 3, "quantity": 5000000},
            {"id": 80002, "holder": 50000, "base": 3, "quantity": -5}]}' >"$out/extreme.json"
python3 "$here/oldsave_writer.py" "$out/extreme.json" "$inst/SAVE4" || exit 1

. "$here/../support/e2e.sh"
# Should a start fail, what the program said tells why.
trap 'code=$?; [ "$code" -ne 0 ] && { echo "--- stderr at the failure"; tail -n 40 "$out/stderr.txt"; }' EXIT
e2e_start "$out"
saved_lines() { grep -c -e '^\[info\] saved ' -e 'save into slot' "$out/stderr.txt"; }
# Starts the program with its arguments and waits until it plays a level.
start() {
    e2e_run "$out" --size 640x480 --no-intro "$@"
    e2e_wait_level
    still 400x330+0+0
}
# Escape, Save, slot 3, a name, Return; waits until the program says how it went.
save_now() {
    local before
    before="$(saved_lines)"
    press Escape
    click 410 408          # Save
    click 426 218          # slot 3
    press Return
    xdotool type --delay 30 "$1"
    press Return
    for _ in $(seq 150); do
        [ "$(saved_lines)" -gt "$before" ] && break
        sleep 0.2
    done
}

for level in $(awk 'NF { print $1 }' "$demo/GAMEDATA/LEVELS.TXT"); do
    echo "=== $level" >>"$out/stderr.txt"
    if [ "$level" = l1.kv6 ]; then
        # No --saves and an empty XDG_DATA_HOME: the saves go to the home folder's.
        XDG_DATA_HOME= HOME="$out/home" start --data "$demo" --level "$level"
    else
        start --data "$demo" --saves "$out/saves-$level" --level "$level"
    fi
    save_now "At $level"
    e2e_stop_program
done

# A save made in a level of a campaign loads into that level keeping the
# campaign's entry: the window names the campaign, and a new save keeps it.
echo "=== campaign" >>"$out/stderr.txt"
mkdir -p "$out/campaign"
sed 's/^level = l1store.kv6$/level = l1store.kv6\ncampaign = l1.kv6/' "$out/saves-l1store.kv6/SAVE3/GAME.KVS" \
    >"$out/campaign/GAME.KVS"
start --data "$demo" --saves "$out/saves-campaign" --load "$out/campaign"
echo "campaign title: $(xdotool getwindowname "$wid")"
save_now "Campaign"
e2e_stop_program

echo "=== old" >>"$out/stderr.txt"
start --data "$inst" --saves "$out/saves-old" --load 4
save_now "From old"
e2e_stop_program

# Under a file-size limit too small for the thumbnail: the save fails, said
# so, and the program plays on (it answers a screenshot afterwards).
echo "=== limit" >>"$out/stderr.txt"
cp -r "$out/saves-l1b.kv6" "$out/saves-limit"
# The program's standard error goes through a pipe, which no limit stops.
printf '#!/usr/bin/env bash\nexec "%s" "$@" 2> >(exec cat >&2)\n' "$program" >"$out/piped.sh"
chmod +x "$out/piped.sh"
real_program="$program"
program="$out/piped.sh"
start --data "$demo" --saves "$out/saves-limit" --level l1b.kv6
program="$real_program"
prlimit --fsize=4096 --pid "$pid"
save_now "Limited"
kill -0 "$pid" 2>/dev/null && echo "alive after the limited save"
e2e_stop_program

# A slot folder named in lower case loads from the load screen.
echo "=== lower" >>"$out/stderr.txt"
mkdir -p "$out/saves-lower"
cp -r "$out/saves-l1store.kv6/SAVE3" "$out/saves-lower/save4"
start --data "$demo" --saves "$out/saves-lower" --level l1.kv6
press Escape
click 344 408          # Load
for _ in 1 2 3 4; do press Right; done
press Return
for _ in $(seq 100); do
    grep -q -e '^\[info\] loading l1store.kv6' -e 'cannot be loaded' "$out/stderr.txt" && break
    sleep 0.2
done
e2e_stop_program

for run in "--level xstore.kv6" "--saves $inst --level l1.kv6"; do
    # shellcheck disable=SC2086
    timeout -s KILL 30 "$program" --data "$inst" --size 640x480 $run >/dev/null 2>"$out/refused.txt"
    echo "refused exit: $?"
    cat "$out/refused.txt"
done
mkdir -p "$out/fifo"
mkfifo "$out/fifo/GAME.KVS"
timeout -s KILL 30 "$program" --data "$demo" --size 640x480 --load "$out/fifo" >/dev/null 2>"$out/fifo.txt"
echo "fifo exit: $?"
cat "$out/fifo.txt"
e2e_finish "$out"
