#!/usr/bin/env bash
# The window's own icons: the game's window carries the large and the small
# icon of the data kit in _NET_WM_ICON (32 x 32, then 16 x 16) from its first
# showing, with a window manager, without one, and under Xwayland. An icon
# file that is missing or damaged leaves the window without icons, with a
# line on standard error, and the game plays (a window manager may show a
# stand-in of its own). The icons are written out as
# PNG files into the output folder for a look.
#   window_icon_e2e.sh <plinkora program> <output folder> <game folder> <wm|bare|xwayland>
set -uo pipefail
source "$(dirname "$0")/harness.sh"

program=$1
e2e_init "$2"
game_folder=$3
desktop=$4
export XDG_DATA_HOME="$E2E_OUT/data home"
readonly NO_ICON="is missing or damaged; the window has no icon"

# xprop and xdotool on the display the program runs on.
on_program_display() { DISPLAY=${E2E_XWAYLAND_DISPLAY:-$DISPLAY} "$@"; }

# The program's window there, shown (under Xwayland the harness's search
# keeps to Xvfb); sets window.
window=""
program_window_shown() {
  e2e_program_alive "its window showed"
  local found
  for found in $(on_program_display xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2> /dev/null); do
    [ "$(on_program_display xdotool getwindowname "$found" 2> /dev/null)" = Plinkora ] || continue
    window=$found
    return 0
  done
  return 1
}

# The items of the window's _NET_WM_ICON, one a line; none without it.
icon_items() {
  on_program_display xprop -id "$window" -notype 32c _NET_WM_ICON 2> /dev/null |
    sed -n 's/^_NET_WM_ICON = //p' | tr ',' '\n' | tr -d ' '
}

# Each icon as a PNG file, enlarged 8 times, over a grey backdrop; prints
# "WIDTHxHEIGHT" of each in order.
icons_to_png() { # name
  local items width height index=0 count=0
  mapfile -t items < <(icon_items)
  while ((index + 2 <= ${#items[@]})); do
    width=${items[index]} height=${items[index + 1]}
    index=$((index + 2))
    ((width > 0 && height > 0 && index + width * height <= ${#items[@]})) || {
      echo "bad"
      return
    }
    {
      printf 'P3\n%d %d\n255\n' "$width" "$height"
      local pixel
      for pixel in "${items[@]:index:width * height}"; do
        local alpha=$((pixel >> 24 & 255))
        printf '%d %d %d\n' $(((pixel >> 16 & 255) * alpha / 255 + 128 * (255 - alpha) / 255)) \
          $(((pixel >> 8 & 255) * alpha / 255 + 128 * (255 - alpha) / 255)) \
          $(((pixel & 255) * alpha / 255 + 128 * (255 - alpha) / 255))
      done
    } > "$E2E_OUT/$1-$count.ppm"
    e2e_convert "$E2E_OUT/$1-$count.ppm" -scale 800% "$E2E_OUT/$1-${width}x$height.png" ||
      e2e_fail "cannot write $1-${width}x$height.png"
    # Not one flat colour: the pieces are drawn.
    [ "$(printf '%s\n' "${items[@]:index:width * height}" | sort -u | wc -l)" -gt 8 ] || {
      echo "flat"
      return
    }
    index=$((index + width * height))
    count=$((count + 1))
    echo "${width}x$height"
  done
}

start_with() { # what [environment...]
  rm -rf "$XDG_DATA_HOME"
  window=""
  e2e_start_program "$E2E_OUT" env "${@:2}" "$program"
  e2e_until "$E2E_WAIT_SECONDS" program_window_shown || e2e_fail "$1: no window showed"
}

end_program() { # what
  e2e_stop_program || e2e_fail "$1: the program did not end at SIGTERM"
  E2E_PROGRAM_PID=""
}

e2e_start_display 1024 768
case $desktop in
  wm) e2e_start_window_manager ;;
  bare) ;;
  xwayland) e2e_start_xwayland ;;
  *) e2e_fail "unknown desktop $desktop" ;;
esac

# --- The data kit's icons. ---
start_with "the build's data"
# The window is found once shown: whatever it holds then was set before.
shown=$(icons_to_png icon | tr '\n' ' ')
[ "$shown" = "32x32 16x16 " ] ||
  e2e_fail "the window's _NET_WM_ICON holds '$shown', not a 32 x 32 and a 16 x 16 icon:" \
    "$(on_program_display xprop -id "$window" _NET_WM_ICON | head -n 3)"
! e2e_logged "$NO_ICON" || e2e_fail "the build's icon file was said to be missing"
end_program "the build's data"

# --- No icon file, and a damaged one: no icons, a line, and the game plays. ---
for broken in missing damaged; do
  data="$E2E_OUT/data $broken"
  rm -rf "$data"
  cp -r "$game_folder" "$data" || e2e_fail "cannot copy $game_folder"
  if [ "$broken" = missing ]; then
    rm "$data/clp/icon.clp"
  else
    head -c 100 "$game_folder/clp/icon.clp" > "$data/clp/icon.clp"
  fi
  start_with "a $broken icon file" PLINKORA_DATA="$data"
  e2e_until "$E2E_WAIT_SECONDS" e2e_logged "clp/icon.clp $NO_ICON" ||
    e2e_fail "a $broken icon file: not said on standard error"
  # A window manager may put a stand-in of its own there (openbox does).
  shown=$(icons_to_png "$broken" | tr '\n' ' ')
  [[ " $shown" != *" 32x32 "* && " $shown" != *" 16x16 "* ]] ||
    e2e_fail "a $broken icon file: the window has icons '$shown'"
  e2e_wait_ticks 5
  end_program "a $broken icon file"
done
echo "window icon e2e ($desktop): the window carries the 32 x 32 and 16 x 16 icons" \
  "(icon-32x32.png, icon-16x16.png); without a usable icon file it has none and says so"
