#!/bin/sh
# Runs a command on a fresh X server with the openbox window manager, which
# (unlike a bare server) minimises, restores and activates windows as a
# desktop does.  with-openbox.sh COMMAND [ARGUMENTS...]
if [ -z "${WITH_OPENBOX_INNER-}" ]; then
    WITH_OPENBOX_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Ready once it has announced itself on the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ $tries -gt 500 ] && { echo "openbox did not start" >&2; kill $wm; exit 1; }
    sleep 0.02
done
"$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $status
