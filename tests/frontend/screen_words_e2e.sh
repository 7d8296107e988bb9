#!/usr/bin/env bash
# Every page a new player reads, in the real program on a display of its
# own, one picture each: the options, the End Game / Quit question, the
# controls, the save and the load screen, the inventory, the character
# sheet, the spell book, the map of mark and recall and the help pages.
# Usage: screen_words_e2e.sh PROGRAM DEMO_DIR OUT_DIR
set -u
program="$1" demo="$2" out="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_start "$out"
# Mark and recall (spell 25) is the only spell known, so the book opens on it.
e2e_run "$out" --data "$demo" --level l1.kv6 --spells 25 --size 640x480
e2e_wait_level
still
shot "$out/play.png"
press Escape
shot "$out/options.png"
click 496 448          # Quit
shot "$out/quit.png"
press n
click 347 449          # Controls
shot "$out/controls.png"
press Escape
click 409 408          # Save
shot "$out/save.png"
press Escape
press Escape
click 373 404          # the HUD's Options, then Load
click 343 408
shot "$out/load.png"
press Escape
press i
shot "$out/inventory.png"
press Escape
press F9
shot "$out/sheet.png"
press Escape
press F12
shot "$out/book.png"
click 597 401          # Cast: the map opens
shot "$out/teleport.png"
press Escape
click 20 466           # the HUD's help
shot "$out/help.png"
click 527 452          # the next page
shot "$out/help2.png"
e2e_finish "$out"
exit 0
