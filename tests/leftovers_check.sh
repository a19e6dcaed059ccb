#!/bin/sh
# Runs after every other test of the suite: lists what its tests left behind and fails when
# anything is. A process of theirs (orvik, nmea-replay, an Xvfb, the holder of a pseudo-terminal)
# carries the suite's mark in its environment; a receiver link left in the user's own ports
# folder points at a pseudo-terminal that is gone.
# leftovers_check.sh BUILD_TREE
set -u
mark="ORVIK_TEST_TREE=$1"
left=0
for environ in /proc/[0-9]*/environ; do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  [ "$pid" = "$$" ] && continue
  if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$mark"; then
    echo "still running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    left=1
  fi
done
ports="${XDG_CONFIG_HOME:-$HOME/.config}/orvik/ports"
for link in "$ports"/*; do
  [ -L "$link" ] || continue
  case "$(readlink "$link")" in
  /dev/pts/*) [ -e "$link" ] || { echo "link to a gone pseudo-terminal: $link"; left=1; } ;;
  esac
done
exit $left
