# The build compiles assets/greetings.txt only if every line is exactly ten
# lowercase letters or spaces and there are 24 lines; this runs that check
# on the real text and on broken copies of it.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() {
    cmake -DINPUT="$1" -DOUTPUT="$work/out.h" -P "$SOURCE_DIR/cmake/greetings.cmake" >"$work/log" 2>&1
}
text="$SOURCE_DIR/assets/greetings.txt"
check "$text" || { cat "$work/log"; echo "the real text was rejected"; exit 1; }
grep -q '"greetings "' "$work/out.h" || { echo "generated header lacks the first line"; exit 1; }

fail=0
reject() {  # $1: why; the broken text is in $work/bad.txt
    if check "$work/bad.txt"; then echo "accepted: $1"; fail=1; fi
}
sed '3s/ $//' "$text" >"$work/bad.txt"; reject "a line one character short (trailing space stripped)"
sed "5s/^./X/" "$text" >"$work/bad.txt"; reject "an uppercase letter"
sed '7s/^./1/' "$text" >"$work/bad.txt"; reject "a digit"
sed '2s/^./;/' "$text" >"$work/bad.txt"; reject "a semicolon"
sed '4s/$/ x/' "$text" >"$work/bad.txt"; reject "a line too long"
sed '$d' "$text" >"$work/bad.txt"; reject "23 lines"
{ cat "$text"; sed -n 1p "$text"; } >"$work/bad.txt"; reject "25 lines"
sed '6s/.*//' "$text" >"$work/bad.txt"; reject "an empty line"
exit $fail
