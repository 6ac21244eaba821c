# What the e2e scripts that meet the program's message box share. Source it
# after harness.sh.

# The message box: a dialog window that the display shows, whatever its title
# (xdotool finds no name in the one SDL gives it); sets E2E_WINDOW and its
# geometry to it.
message_box_shown() {
  local window
  for window in $(xdotool search --onlyvisible --class '' 2> /dev/null); do
    if xprop -id "$window" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
      E2E_WINDOW=$window
      e2e_window_geometry && [ "$E2E_WINDOW_W" -gt 100 ] && [ "$E2E_WINDOW_H" -gt 40 ] && return 0
    fi
  done
  e2e_program_alive "its message box showed"
  return 1
}

# Its text, light on dark, is drawn in screenshot `name`: the picture is not
# one plain colour.
message_box_text_drawn() { # name
  e2e_grab "$1"
  [ "$(e2e_count_near "$1" 0 0 "$E2E_WINDOW_W" "$E2E_WINDOW_H" D1CFCD 48)" -ge 100 ]
}

box_gone() { ! xprop -id "$1" WM_NAME > /dev/null 2>&1; }
process_gone() { [[ "$(ps -o stat= -p "$1")" != *[!Z]* ]]; } # none, or a zombie

# The signal to the program while its box shows (found by message_box_shown):
# the program ends at once with the exit code, and the box with it. SDL shows
# the box from a child process, which must end too.
expect_signal_ends_box() { # signal exit-code what
  local box=$E2E_WINDOW children child
  children=$(ps -o pid= --ppid "$E2E_PROGRAM_PID" | tr -d ' ')
  [ -n "$children" ] || e2e_fail "$3: the message box has no process of its own"
  kill "-$1" "$E2E_PROGRAM_PID"
  # At once: a program that does not end at all would end only by the
  # cleanup's SIGTERM, so the bound is for that hang.
  e2e_until "$E2E_WAIT_SECONDS" e2e_program_ended ||
    e2e_fail "$3: the program still runs after $E2E_WAIT_SECONDS s"
  e2e_wait_exit
  [ "$E2E_EXIT_CODE" -eq "$2" ] || e2e_fail "$3: exit code $E2E_EXIT_CODE, not $2"
  for child in $children; do
    e2e_until "$E2E_WAIT_SECONDS" process_gone "$child" ||
      e2e_fail "$3: its process $child still runs: $(ps -o pid,stat,args -p "$child")"
  done
  e2e_until "$E2E_WAIT_SECONDS" box_gone "$box" || e2e_fail "$3: the box still shows"
}

# The options' OK where the save shows the box (player.sh's places): the box
# holds the loop before the program reports the click's events, so the box
# that shows confirms it.
options_ok_to_box() { # name
  click_settled ${OPTIONS_BUTTON} "$1"
  e2e_pointer_ready ${OPTIONS_OK}
  xdotool click 1 || e2e_fail "the click on the options' OK failed"
}
