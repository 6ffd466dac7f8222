# The unit tests, built for Windows, run under wine.
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
trap wine_done EXIT
wine "$UNIT_TESTS" --gtest_brief=1
