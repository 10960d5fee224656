#!/usr/bin/env bash
# Smoke test of the real window under Xvfb, with a temporary HOME:
#   - without a display, kelva prints "Error: " and the reason, and still exits with status 0;
#   - a visible window titled "kelva" maps, with a minimum size of 880 by 560;
#   - the page renders: its paper colour and its own text colour are on screen;
#   - the page reaches the service through the bridge: finishing the welcome guide from the
#     keyboard (Return on its focused button, three times) records onboarding in settings.json and
#     starts a quick scan of the Desktop, which ends in history.json;
#   - Ctrl+Q quits with status 0 within a few seconds;
#   - afterwards the page's local storage under that HOME holds "kelva:scanOptions".
# Usage: tests/smoke/window_smoke.sh [path/to/kelva]   (default: build/kelva)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
kelva=${1:-$root/build/kelva}

# The page's colours: the paper behind everything and the ink of its text.
paper="#F6E8F8"
ink="#15123F"

fail() {
  echo "window smoke test: FAILED: $*" >&2
  if [ -s "${work:-/nonexistent}/kelva.log" ]; then
    echo "--- kelva's output ---" >&2
    cat "$work/kelva.log" >&2
  fi
  exit 1
}

[ -x "$kelva" ] || fail "$kelva: no such program (build it first)"
for tool in Xvfb xdotool xprop import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (run scripts/setup)"
done

work=$(mktemp -d)
xvfb_pid=""
kelva_pid=""
cleanup() {
  [ -n "$kelva_pid" ] && kill "$kelva_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home/Desktop"
# One pair of identical files for the quick scan to find.
head -c 100000 /dev/urandom >"$work/home/Desktop/report.pdf"
cp "$work/home/Desktop/report.pdf" "$work/home/Desktop/report (1).pdf"

# Only HOME and the display reach the program; nothing of the caller's environment leaks in.
run_kelva() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" GTK_A11Y=none NO_AT_BRIDGE=1 \
    GSETTINGS_BACKEND=memory "$@" "$kelva"
}

# No display: the shell fails, the error is reported, the exit status is still 0.
status=0
run_kelva >"$work/nodisplay.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "without a display kelva exited with status $status, not 0"
grep -q '^Error: ' "$work/nodisplay.log" ||
  fail "without a display kelva printed no 'Error: ' line: $(cat "$work/nodisplay.log")"

# A private X server on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

run_kelva DISPLAY="$DISPLAY" >"$work/kelva.log" 2>&1 &
kelva_pid=$!

alive() { kill -0 "$kelva_pid" 2>/dev/null; }

# The window: visible, titled exactly "kelva".
window=""
for _ in $(seq 1 300); do
  alive || fail "kelva ended before its window appeared"
  window=$(xdotool search --onlyvisible --name '^kelva$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no visible window titled 'kelva' within 60 s"

# GTK may map the window before it settles its size hints: give them a moment.
for _ in $(seq 1 50); do
  hints=$(xprop -id "$window" WM_NORMAL_HINTS 2>&1 || true)
  grep -q 'minimum size: 880 by 560' <<<"$hints" && break
  sleep 0.2
done
grep -q 'minimum size: 880 by 560' <<<"$hints" ||
  fail "the window's minimum size is not 880 by 560: $hints"

# The page: wait until a screenshot of the window shows the paper and enough ink to be text.
rendered=""
for _ in $(seq 1 120); do
  alive || fail "kelva ended while the page loaded"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/screen.png" 2>/dev/null || true
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
    -format %c histogram:info:- >"$work/colours.txt" 2>/dev/null || true
  # Lines read "  COUNT: (R,G,B) #RRGGBB srgb(...)".
  paper_pixels=$(awk -v c="$paper" '$3 == c { sub(":", "", $1); print $1 }' "$work/colours.txt")
  ink_pixels=$(awk -v c="$ink" '$3 == c { sub(":", "", $1); print $1 }' "$work/colours.txt")
  other_colours=$(awk -v p="$paper" '{ n = $1; sub(":", "", n) } $3 != p && n >= 20' \
    "$work/colours.txt" | wc -l)
  if [ "${paper_pixels:-0}" -ge $((WIDTH * HEIGHT / 4)) ] && [ "${ink_pixels:-0}" -ge 50 ] &&
    [ "$other_colours" -ge 2 ]; then
    rendered=yes
    break
  fi
  sleep 0.5
done
[ -n "$rendered" ] || fail "the page did not render within 60 s (paper pixels: ${paper_pixels:-0}," \
  "ink pixels: ${ink_pixels:-0}, other colours: $other_colours)"

# The bridge: the welcome guide focuses its primary button; three presses finish it.
xdotool windowfocus "$window" 2>/dev/null || true
sleep 0.3
for _ in 1 2 3; do
  xdotool key Return 2>/dev/null || true
  sleep 0.5
done
settings="$work/home/.config/kelva/settings.json"
history="$work/home/.config/kelva/history.json"
for _ in $(seq 1 100); do
  alive || fail "kelva ended while the welcome guide was finished"
  grep -q '"onboarded": true' "$settings" 2>/dev/null && [ -s "$history" ] && break
  sleep 0.2
done
grep -q '"onboarded": true' "$settings" 2>/dev/null ||
  fail "finishing the welcome guide did not reach the service: $settings does not record it"
[ -s "$history" ] || fail "the quick scan started from the welcome guide left no $history"

# Ctrl+Q quits, with status 0, within a few seconds.
xdotool key ctrl+q 2>/dev/null || true
for _ in $(seq 1 50); do
  alive || break
  sleep 0.2
done
alive && fail "kelva still runs 10 s after Ctrl+Q"
status=0
wait "$kelva_pid" || status=$?
kelva_pid=""
[ "$status" -eq 0 ] || fail "kelva exited with status $status after Ctrl+Q, not 0"
if grep -E -q '^Error: |CRITICAL' "$work/kelva.log"; then
  fail "kelva reported errors"
fi

storage="$work/home/.local/share/kelva/storage"
grep -r -q -a -F 'kelva:scanOptions' "$storage" 2>/dev/null ||
  fail "the page's local storage under HOME ($storage) holds no kelva:scanOptions"

echo "window smoke test: passed (window, minimum size, page, bridge, Ctrl+Q, local storage)"
