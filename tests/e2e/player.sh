# What the player-level e2e scripts share: where things are on the game
# screen and in the dialogs (client pixels of the 800 x 600 window), and the
# steps and picture comparisons they are made of. Source it after harness.sh
# and e2e_init; `program` names the program under test.

# Places on the game screen and in the dialogs, in client pixels.
readonly BOARD=10 CELL=58 COLUMNS=10 ROWS=10
readonly OPTIONS_BUTTON="704 91" TOP10_BUTTON="704 124" DEMO_BUTTON="704 189" HELP_BUTTON="720 20" EXIT_BUTTON="777 20"
readonly AWAY="700 560"            # a point of the side panel that shows nothing that moves
readonly GAME_OVER_FIELD="160 200" # inside the game-over dialog's picture, plain screen colour
readonly SCREEN_COLOUR=A4A4FC
readonly TOP10_ROW1="145 106 200 22" TOP10_ROW2="145 146 200 22"  # name fields: x y w h
readonly HELP_TEXT="72 102 470 380"
readonly BOARD_AREA="10 10 580 580"
readonly SKIN_PICKER_0="196 371"
readonly SOUND_BOX="246 426" SOUND_BOX_AREA="236 416 20 20"  # the options dialog's Sound box
readonly OPTIONS_OK="205 527"

# The middle of each cell, row by row; a piece's colour is read left of its
# middle, off its sign.
cell_points=()
for ((r = 0; r < ROWS; r++)); do
  for ((c = 0; c < COLUMNS; c++)); do
    cell_points+=("$((BOARD + c * CELL + 8)),$((BOARD + r * CELL + CELL / 2))")
  done
done

# A dealt board is full: its colours are the pieces' colours, and any other
# colour on a later board is an empty cell.
declare -A piece_colours=()
learn_piece_colours() { # name
  local colour
  while read -r colour; do piece_colours[$colour]=1; done < <(e2e_pixels "$1" "${cell_points[@]}")
}

# A piece of the screenshot's board whose right or lower neighbour has the same
# colour: a cluster of two or more. Prints "x y" of its middle, in client pixels.
# With a client rectangle, only a piece whose cell lies wholly outside it.
find_cluster() { # name [x y w h]
  local r c colours=() x=${2:-0} y=${3:-0} w=${4:-0} h=${5:-0}
  mapfile -t colours < <(e2e_pixels "$1" "${cell_points[@]}")
  for ((r = 0; r < ROWS; r++)); do
    for ((c = 0; c < COLUMNS; c++)); do
      local here=${colours[r * COLUMNS + c]}
      [ -n "${piece_colours[$here]:-}" ] || continue
      local left=$((BOARD + c * CELL)) top=$((BOARD + r * CELL))
      ((left + CELL <= x || left >= x + w || top + CELL <= y || top >= y + h)) || continue
      if { ((c + 1 < COLUMNS)) && [ "$here" = "${colours[r * COLUMNS + c + 1]}" ]; } ||
         { ((r + 1 < ROWS)) && [ "$here" = "${colours[(r + 1) * COLUMNS + c]}" ]; }; then
        echo "$((BOARD + c * CELL + CELL / 2)) $((BOARD + r * CELL + CELL / 2))"
        return 0
      fi
    done
  done
  return 1
}

# A part of screenshot `name` (client x y w h) as its own picture.
crop() { # name x y w h -> $E2E_OUT/name-crop-x-y.png
  local name=$1 x=$(($2 + E2E_WINDOW_X)) y=$(($3 + E2E_WINDOW_Y))
  e2e_convert "$E2E_OUT/$name.png" -crop "${4}x${5}+${x}+${y}" +repage \
    "$E2E_OUT/$name-crop-$2-$3.png" || e2e_fail "cannot crop $name"
  echo "$E2E_OUT/$name-crop-$2-$3.png"
}

# The number of pixels in which two pictures of one size differ (in the C
# locale, as e2e_convert, for the number it writes).
pixels_differing() { # a.png b.png
  LC_ALL=C compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# Whether a colour (RRGGBB; "-" or nothing for a point outside the display)
# lies within `tolerance` of another in every channel (the dialog pictures are
# JPEG-coded).
colour_near() { # got RRGGBB tolerance
  local got=$1 want=$2 i
  [ "${#got}" = 6 ] || return 1
  for i in 0 2 4; do
    local d=$((16#${got:i:2} - 16#${want:i:2}))
    [ "${d#-}" -le "$3" ] || return 1
  done
}

# Whether a pixel of screenshot `name` lies within `tolerance` of the colour.
pixel_near() { # name x y RRGGBB tolerance
  colour_near "$(e2e_pixel "$1" "$2" "$3")" "$4" "$5"
}

pixel_near_now() { # name x y RRGGBB
  e2e_grab "$1" && pixel_near "$1" "$2" "$3" "$4" 8
}

wait_pixel_near() { # name x y RRGGBB timeout-seconds
  e2e_until_shot "$1" "$5" pixel_near_now "$1" "$2" "$3" "$4" \
    || e2e_fail "$1.png at ($2, $3) is $(e2e_pixel "$1" "$2" "$3"), not near $4"
}

park_away() { xdotool mousemove --window "$E2E_WINDOW" ${AWAY}; }

# The mouse away from anything it would light, then a wait until the window's
# picture holds still. (The argument, once a number of seconds to sleep, is
# no longer needed.)
settle() { # [seconds]
  park_away
  e2e_wait_region_still settled 0 0 "$E2E_WINDOW_W" "$E2E_WINDOW_H"
}

click_away() { # x y
  e2e_click "$1" "$2"
  park_away
}

# A click or a key that changes the window's picture (a dialog opens or
# closes, a move plays out), then a wait until the picture has changed and come
# to rest; screenshot `name` (by default "settled") shows it then.
click_settled() { # x y [name]
  e2e_act "${3:-settled}" 0 0 "$E2E_WINDOW_W" "$E2E_WINDOW_H" click_away "$1" "$2"
}
key_settled() { # X key name [name]
  e2e_act "${2:-settled}" 0 0 "$E2E_WINDOW_W" "$E2E_WINDOW_H" e2e_key "$1"
}

# Game data that the data kit makes from the shipped tuning as the awk rules
# change it, in $E2E_OUT/tuned-data-game, which PLINKORA_DATA then names. The
# rules see `path`, the section a line stands in ("/CollapseGame/easy").
tuned_data() { # data-kit data-sources awk-rules [awk options...]
  local tuned=$E2E_OUT/tuned-data
  rm -rf "$tuned" "$tuned-game"
  mkdir -p "$tuned"
  LC_ALL=C awk "${@:4}" '
    / = \{$/ { path = path "/" $1 }
    '"$3"'
    { print }
    /^[[:space:]]*\}$/ { sub(/\/[^\/]*$/, "", path) }
  ' "$2/plnkgame.cfg.txt" > "$tuned/plnkgame.cfg.txt" || e2e_fail "the tuning could not be changed"
  "$1" "$tuned" "$tuned-game" > "$E2E_OUT/datakit.log" 2>&1 \
    || e2e_fail "the data kit could not make the tuned data (see datakit.log)"
  export PLINKORA_DATA=$tuned-game
}

start_program() {
  e2e_start_program "$E2E_OUT" "$program"
  e2e_wait_window "Plinkora"
}

# Waits until the window has the size (and the place, when given); sets the
# geometry variables.
wait_window_size() { # width height timeout-seconds [x y]
  e2e_wait_geometry "$@"
}

exit_program() {
  click_settled ${EXIT_BUTTON}
  e2e_key Return
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" = 0 ] || e2e_fail "exit confirmation ended with code $E2E_EXIT_CODE"
}

# Where the 800 x 600 picture lies in full screen on a screen of the size: as
# large as it holds it with its aspect, centred (picture_w, picture_h, left,
# top). fit_x and fit_y give the screen pixel showing the middle of a game
# pixel, picture_x and picture_y the game pixel a screen pixel shows (nearest
# pixel).
fit_screen() { # width height
  if [ $(($1 * 600)) -gt $(($2 * 800)) ]; then
    picture_w=$(($2 * 800 / 600)) picture_h=$2
  else
    picture_w=$1 picture_h=$(($1 * 600 / 800))
  fi
  left=$((($1 - picture_w) / 2)) top=$((($2 - picture_h) / 2))
}
fit_x() { echo $((left + (2 * $1 + 1) * picture_w / 1600)); }
fit_y() { echo $((top + (2 * $1 + 1) * picture_h / 1200)); }
picture_x() { echo $(((2 * ($1 - left) + 1) * 800 / (2 * picture_w))); }
picture_y() { echo $(((2 * ($1 - top) + 1) * 600 / (2 * picture_h))); }

# The colours of game points in the last windowed screenshot: `reference`.
declare -A reference=()
learn_reference() { # points...
  local point colour i=0 colours
  mapfile -t colours < <(e2e_pixels windowed "$@")
  for point in "$@"; do reference[$point]=${colours[i++]}; done
}

# The windowed colours of every game pixel that a full screen of the size
# shows for the points.
learn_for_full_screen() { # width height points...
  local point x y wanted=()
  fit_screen "$1" "$2"
  shift 2
  for point in "$@"; do
    x=$(picture_x "$(fit_x "${point%,*}")") y=$(picture_y "$(fit_y "${point#*,}")")
    wanted+=("$x,$y")
  done
  learn_reference "${wanted[@]}"
}

# Each point shows in full screen what the window showed of it.
expect_whole_picture() { # name points...
  local name=$1 point shown=() wanted=() i colours
  shift
  for point in "$@"; do
    local x=$(fit_x "${point%,*}") y=$(fit_y "${point#*,}")
    shown+=("$x,$y")
    wanted+=("$(picture_x "$x"),$(picture_y "$y")")
  done
  mapfile -t colours < <(e2e_pixels "$name" "${shown[@]}")
  for ((i = 0; i < ${#shown[@]}; i++)); do
    [ -n "${reference[${wanted[i]}]:-}" ] || e2e_fail "no windowed colour of ${wanted[i]}"
    [ "${colours[i]}" = "${reference[${wanted[i]}]}" ] ||
      e2e_fail "$name.png at ${shown[i]} (game ${wanted[i]}): ${colours[i]}, windowed ${reference[${wanted[i]}]}"
  done
}
