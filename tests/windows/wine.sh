# Sourced by the Windows tests: runs the Windows build under wine with no
# display and no sound driver (so the show takes its silent clocked path),
# in a wine prefix of the build's own, made once and reused. Each test
# shuts its wine server down when it ends, so no test leaves one behind.
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
export WINEPREFIX="$BUILD_DIR/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv=d"
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # No .NET or HTML engine: their installers would ask for a download.
    WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i > /dev/null 2>&1
    wineserver -w
fi
wine_done() { wineserver -k 2> /dev/null || true; }
